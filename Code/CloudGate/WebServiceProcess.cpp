#include "Common/Settings/CommonSettings.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Code/CloudGate/WebServiceProcess.h"

#include <cstdio>
#include <exception>
#include <thread>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/UpdateCitationDlg.h"
#include "Common/Log/CxLog.h"
#include "Platform/Base/Root.h"
#include "Platform/Firewall/Firewall.h"
#include "Platform/Http/XmlHttp.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Xml/XmlDom.h"
#include "Platform/System/CaughtException.h"

CAppModule _Module;

namespace cloudgate {

const wchar_t kDefaultScholarConfigUrl[] = L"http://www.vemolumio.example/ScholarSearch.xml";

namespace {

const wchar_t kProgramFile[] = L"CloudGate.exe";

// <common documents>\Ostar\Vemo Lumio (the product folder without its closing separator)
std::wstring ProductFolder() {
    std::wstring folder = GetProductFolder();
    folder.pop_back();  // without its closing separator
    return folder;
}

// The data server, the main program and the other companions are reached through
// Switchboard, which this program sets up for its process.
void InitializeSwitchboard() {
    CXLOG_MSG(L"初始化Switchboard");
    ISwitchboard::Initialize(-1);
    CXLOG_MSG(L"Switchboard初始化完成");
}

}  // namespace

std::wstring FormatRecordTime(const SYSTEMTIME& t) {
    return vemo::text::FormatW(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                               t.wMinute, t.wSecond);
}

bool CreateGlobalMutex(const std::wstring& name, bool openToEveryone) {
    const std::wstring full = vemo::text::FormatW(L"Global\\%s", name.c_str());
    HANDLE existing = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, full.c_str());
    if (existing) {
        CloseHandle(existing);
        return false;
    }
    // The layer's named mutexes are visible to every account of the machine; the attributes
    // ask for that and for an inheritable handle.
    SECURITY_ATTRIBUTES everyone = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE created = CreateMutexW(openToEveryone ? &everyone : nullptr, FALSE, full.c_str());
    if (created && GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another process made it between the two calls.
        CloseHandle(created);
        return false;
    }
    if (!created) CXLOG_ERR(L"CreateMutex %s: %d", full.c_str(), static_cast<int>(GetLastError()));
    return true;
}

int AddFirewallException(const std::wstring& imagePath, const std::wstring& name) {
    namespace fw = vemo::platform::firewall;
    if (!fw::IsApplicationAuthorized(imagePath)) {
        HRESULT hr = fw::AddAuthorizedApplication(imagePath, name);
        if (FAILED(hr)) {
            std::printf("adding the authorised application failed: 0x%08x\n", static_cast<unsigned>(hr));
            return 0;
        }
    }
    // The program only listens on the loopback interface and opens no port to the network.
    return 0;
}

void WriteProcessRecord(const std::wstring& fileName, const std::wstring& userName) {
    const std::wstring folder = ProductFolder();
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring path = vemo::text::FormatW(L"%s\\%s.ini", folder.c_str(), fileName.c_str());
    const wchar_t* section = fileName.c_str();
    WritePrivateProfileStringW(section, L"ProcessName", fileName.c_str(), path.c_str());
    WritePrivateProfileStringW(section, L"ProcessId",
                               vemo::text::FormatW(L"%d", static_cast<int>(GetCurrentProcessId())).c_str(),
                               path.c_str());
    WritePrivateProfileStringW(section, L"UserName", userName.c_str(), path.c_str());
    SYSTEMTIME now;
    GetLocalTime(&now);
    WritePrivateProfileStringW(section, L"Time", FormatRecordTime(now).c_str(), path.c_str());
}

int GetXmlIniFromWeb() {
    CXLOG_MSG(L"服务器上获取配置文件");
    try {
        const std::wstring folder = ProductFolder();
        if (!PathFileExistsW(folder.c_str())) SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        const std::wstring configUrlIni = folder + L"\\ConfigUrl.ini";
        const std::wstring savedCopy = folder + L"\\XueshuSearch.ini";
        wchar_t url[2048] = {};
        GetPrivateProfileStringW(L"XueShuSearchIni", L"BaiduXueIni", kDefaultScholarConfigUrl, url, 2048,
                                 configUrlIni.c_str());

        IXMLHTTPRequestPtr request = CreateXMLHTTPRequest();
        long status = 0;
        if (request && SUCCEEDED(request->open(L"GET", url, false)) && SUCCEEDED(request->send())) {
            status = request->status();
        }
        if (status == 200) {
            CXLOG_MSG(L"服务器上获取配置文件请求成功");
            const std::wstring text = request->responseText();
            CGlobalRes::Instance().SetScholarConfig(text);
            IXMLDOMDocumentPtr document = CreateDOMDocument();
            if (document && document->loadXML(text) == VARIANT_TRUE) {
                CXLOG_MSG(L"保存配置文件");
                document->save(savedCopy);
                CXLOG_MSG(L"保存配置文件完成");
            }
            return 1;
        }
        CXLOG_MSG(L"服务器上获取配置文件请求失败");
        IXMLDOMDocumentPtr document = CreateDOMDocument();
        if (!document) {
            CXLOG_MSG(L"创建document对象失败");
            return 0;
        }
        if (document->load(savedCopy) != VARIANT_TRUE) {
            CXLOG_MSG(L"打开本地配置文件失败");
            return 0;
        }
        const std::wstring text = document->xml();
        CXLOG_MSG(L"获取本地配置文件");
        CGlobalRes::Instance().SetScholarConfig(text);
        CXLOG_MSG(L"获取配置文件完成");
        return 1;
    } catch (...) {
        CXLOG_ERR(L"reading the configuration failed: %s", vemo::platform::CaughtExceptionText().c_str());
        CXLOG_MSG(L"获取配置文件完成");
        return 1;
    }
}

int Run(LPWSTR, int) {
    CXLOG_MSG(L"运行");
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);

    CXLOG_MSG(L"创建题录对比窗口");
    auto dialog = std::make_unique<CUpdateCitationDlg>(CWebServiceMgrSrv::Instance());
    if (!dialog->Create(nullptr)) {
        CXLOG_MSG(L"创建题录对比窗口失败：%d", static_cast<int>(GetLastError()));
        _Module.RemoveMessageLoop();
        return 0;
    }
    CXLOG_MSG(L"创建题录对比窗口完成");
    dialog->SetIcon(LoadIconW(_Module.GetResourceInstance(), MAKEINTRESOURCEW(128)), TRUE);
    CXLOG_MSG(L"题录对比窗口加载图标完成");

    std::thread(GetXmlIniFromWeb).detach();

    int exitCode = loop.Run();
    _Module.RemoveMessageLoop();
    CXLOG_MSG(L"运行完成");
    dialog.reset();
    return exitCode;
}

}  // namespace cloudgate

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShowCmd) {
    using namespace cloudgate;

    wchar_t user[MAX_PATH + 1] = {};
    DWORD userSize = MAX_PATH + 1;
    GetUserNameW(user, &userSize);
    wchar_t modulePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
    std::wstring fileName = PathFindFileNameW(modulePath);
    // Records and mutexes carry the Windows program name.
    if (fileName.size() < 4 || fileName.compare(fileName.size() - 4, 4, L".exe") != 0) fileName += L".exe";

    if (!CreateGlobalMutex(kProgramFile, true)) {
        MessageBoxW(nullptr, L"WebService服务已经在运行", L"提示", MB_OK | MB_TASKMODAL);
        return 0;
    }

    WriteProcessRecord(fileName, user);

    CXLOG_MSG(L"将WebService服务加入防火墙");
    AddFirewallException(modulePath, kProgramFile);
    CXLOG_MSG(L"Webservice服务添加完成");

    DefWindowProcW(nullptr, 0, 0, 0);
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    _Module.Init(nullptr, hInstance);

    InitializeSwitchboard();

    InitializeCurl();

    CXLOG_MSG(L"获取服务器配置文件");
    CGlobalRes::Instance().GetHostBookValue(L"PelagoAction");
    CXLOG_MSG(L"获取服务器配置文件完成");

    CWebServiceMgrSrv::Instance().AttachDataNotices();
    CXLOG_MSG(L"启动Webservice各服务");
    const std::wstring port = vemo::text::FormatW(L"%d", vemo::platform::LoopbackPort(7991));
    // A copy started right after the last one ended must be able to listen while that one's
    // connections linger in TIME_WAIT (Windows allows it by default; Linux only with
    // SO_REUSEADDR, which here never lets a second listener share the port).
    CWebServiceMgrSrv::Instance().Start(L"localhost", port.c_str(), AF_INET, SOCK_STREAM, SOCKWRAP_REUSEADDR);
    CXLOG_MSG(L"启动Webservice各服务完成");

    Run(lpCmdLine, nShowCmd);

    CleanupCurl();
    _Module.Term();
    ISwitchboard::Instance();
    ISwitchboard::Uninitialize();
    return 0;
}
