#include "Code/VemoLumio/Frame/UpdateCheck.h"

#include <atomic>
#include <cwctype>
#include <mutex>
#include <thread>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Settings/Browser.h"
#include "Code/VemoLumio/Startup/Companions.h"
#include "Code/VemoLumio/Startup/DialogObject.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Http/XmlHttp.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/CaughtException.h"
#include "Platform/System/Files.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Shell.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Xml/XmlDom.h"
#include "Common/Log/DetailLog.h"

namespace {

void CheckLog(int level, const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"SimpleFrame", L"CSimpleFrame::CheckNewVersionThread", 0, level, text.c_str());
}

// The leading decimal digits as a number (none: 0); saturates instead of overflowing.
long long LeadingNumber(const std::wstring& s) {
    long long v = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9') break;
        if (v < 100000000000000LL) v = v * 10 + (c - L'0');
    }
    return v;
}

// The next component of the text: before its first "." (the text keeps the rest), else all of
// it (the text becomes empty).
std::wstring NextComponent(std::wstring& s) {
    const size_t dot = s.find(L'.');
    std::wstring part;
    if (dot == std::wstring::npos) {
        part.swap(s);
    } else {
        part = s.substr(0, dot);
        s.erase(0, dot + 1);
    }
    return part;
}

std::wstring Trimmed(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

IXMLDOMNodePtr FirstElement(const IXMLDOMDocumentPtr& doc, const wchar_t* name) {
    return doc ? doc->selectSingleNode(std::wstring(L".//") + name) : IXMLDOMNodePtr();
}

std::wstring AttributeOfFirst(const std::wstring& file, const wchar_t* element) {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (file.empty() || doc->load(file) != VARIANT_TRUE) return std::wstring();
    IXMLDOMNodePtr node = FirstElement(doc, element);
    return node ? node->getAttribute(L"ProductVersion") : std::wstring();
}

std::atomic<bool> g_checkRunning{false};

// The link the open dialog remembered for its link control (one for the process).
std::mutex g_linkMutex;
std::wstring g_rememberedLink;

}  // namespace

int CompareVersion(std::wstring a, std::wstring b) {
    for (auto* s : {&a, &b})
        for (wchar_t& c : *s)
            if (c == L',') c = L'.';
    long long va = 0, vb = 0;
    for (;;) {
        if (a.empty()) return -1;
        va = LeadingNumber(NextComponent(a));
        if (b.empty()) return 1;
        vb = LeadingNumber(NextComponent(b));
        if (va != vb) return va < vb ? -1 : 1;
        if (a.find(L'.') == std::wstring::npos && b.find(L'.') == std::wstring::npos) break;
    }
    if (a.empty() && !b.empty()) return LeadingNumber(b) != 0 ? -1 : 0;
    if (b.empty() && !a.empty()) return LeadingNumber(a) != 0 ? 1 : 0;
    va = LeadingNumber(a);
    vb = LeadingNumber(b);
    return va == vb ? 0 : (va < vb ? -1 : 1);
}

int CheckLatestVersion(const std::wstring& installedFile, const std::wstring& latestFile) {
    const std::wstring installed = AttributeOfFirst(installedFile, L"UpdateFiles");
    const std::wstring latest = AttributeOfFirst(latestFile, L"Lumio");
    if (installed.empty() || latest.empty()) return 0;
    if (installed == latest) return 0;
    return CompareVersion(installed, latest) == -1 ? 1 : 0;
}

BOOL ReadLatestVersionInfo(const std::wstring& source, std::wstring& version, std::wstring& link,
                           std::vector<std::wstring>& lines, int isFile) {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if ((isFile ? doc->load(source) : doc->loadXML(source)) != VARIANT_TRUE) return FALSE;
    IXMLDOMNodePtr lumio = FirstElement(doc, L"Lumio");
    if (!lumio) return FALSE;
    version = lumio->getAttribute(L"ProductVersion");
    IXMLDOMNodePtr web = lumio->selectSingleNode(L"WebLink");
    link = web ? web->text() : std::wstring();
    lines.clear();
    if (IXMLDOMNodePtr info = lumio->selectSingleNode(L"Information")) {
        IXMLDOMNodeListPtr children = info->childNodes();
        for (long i = 0; children && i < children->length(); ++i) lines.push_back(children->item(i)->text());
    }
    return TRUE;
}

BOOL CreateFolderIfMissing(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash == 0) return TRUE;
    const std::wstring folder = path.substr(0, slash);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    const int rc = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    SetLastError(static_cast<DWORD>(rc));
    return rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS;
}

bool IsUpdateAddress(const std::wstring& text) {
    if (!IsWebAddress(text)) return false;
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

namespace update_check {

SUpdateCheckServices ProgramServices() {
    SUpdateCheckServices s;
    s.get = [](const std::wstring& url) {
        SHttpAnswer answer;
        IXMLHTTPRequestPtr request = CreateXMLHTTPRequest();
        request->setMaxResponseSize(kMaxAnswerBytes);
        if (FAILED(request->open(L"GET", url, false)) || FAILED(request->send())) return answer;
        answer.answered = true;
        answer.status = request->status();
        answer.text = request->responseText();
        return answer;
    };
    s.tell = [](const wchar_t* text) {
        CGlobalRes::Instance().MessageBox(nullptr, text, kCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    };
    s.showDialog = [](const std::wstring& version, const std::wstring& link, const std::vector<std::wstring>& lines) {
        CCheckVersionDlg dlg;
        dlg.SetVersionInfo(version, link, lines);
        dlg.DoModal(GetActiveWindow());
    };
    s.productFolder = GetProductFolder();
    s.installedFile = CGlobalRes::ProgramFolder() + L"AppVersionInfo.ini";
    std::wstring base = CGlobalRes::Instance().GetHostBookValue(L"QRVProduct");
    while (!base.empty() && (base.back() == L'/' || base.back() == L'\\')) base.pop_back();
    s.updateBase = base;
    s.useLocalUpdateUrl = ISiteSettings::Instance()->UseLocalUpdateUrl();
    return s;
}

namespace {

EOutcome RunCheck(int manual, const SUpdateCheckServices& s) {
    const std::wstring configIni = s.productFolder + L"ConfigUrl.ini";
    CreateFolderIfMissing(configIni);
    const bool baseUsable = IsUpdateAddress(s.updateBase + L"/");
    if (!baseUsable) CheckLog(CXLOG_LEVEL_WARNING, L"产品网站地址不是http(s)地址，不使用内置的升级地址");

    // The addresses of the update service.
    if (baseUsable) {
        const SHttpAnswer info = s.get(s.updateBase + L"/qrv/updateinfo.ini");
        if (info.answered && info.status == 200 && !s.useLocalUpdateUrl) {
            const std::wstring address = Trimmed(info.text);
            if (IsUpdateAddress(address)) {
                WritePrivateProfileStringW(L"QRVUpdate", L"QRVUpdateUrl", address.c_str(), configIni.c_str());
                WritePrivateProfileStringW(L"QRVCheckUpdate", L"QRVCheckUpdateUrl", address.c_str(), configIni.c_str());
            } else {
                CheckLog(CXLOG_LEVEL_WARNING, L"updateinfo.ini 的内容不是http(s)地址，ConfigUrl.ini 不变");
            }
        }
    }
    const std::wstring builtIn = s.updateBase + L"/qrv/LatestVersionInfo.xml";
    wchar_t buffer[2048] = {};
    GetPrivateProfileStringW(L"QRVCheckUpdate", L"QRVCheckUpdateUrl", builtIn.c_str(), buffer, 2048, configIni.c_str());
    std::wstring checkUrl = buffer;
    if (!IsUpdateAddress(checkUrl)) {
        CheckLog(CXLOG_LEVEL_WARNING, L"ConfigUrl.ini 的 QRVCheckUpdateUrl 不是http(s)地址，已忽略");
        checkUrl = builtIn;
    }

    const SHttpAnswer latest = IsUpdateAddress(checkUrl) ? s.get(checkUrl) : SHttpAnswer();
    if (!latest.answered || latest.status != 200) {
        if (manual)
            s.tell(kNetworkText);
        else
            CheckLog(CXLOG_LEVEL_MESSAGE, kNetworkText);
        return EOutcome::NetworkFailure;
    }

    std::wstring latestFile;
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (doc->loadXML(latest.text) == VARIANT_TRUE) {
        const std::wstring path = s.productFolder + L"Update\\LatestVersionInfo.xml";
        CreateFolderIfMissing(path);
        if (SUCCEEDED(doc->save(path))) latestFile = path;
    } else {
        CheckLog(CXLOG_LEVEL_WARNING, L"版本信息不是XML文档：" + doc->parseErrorReason());
    }

    if (!CheckLatestVersion(s.installedFile, latestFile)) {
        if (manual) s.tell(kLatestText);
        return EOutcome::NoNewer;
    }
    std::wstring version, link;
    std::vector<std::wstring> lines;
    const BOOL read = ReadLatestVersionInfo(latestFile, version, link, lines, 1);
    if (!manual) {
        const std::wstring skip = RegReadAppString(L"MainSetting", L"VersionSkip", L"0.0");
        if (read && vemo::text::EqualsNoCaseInLocale(skip, version)) {
            CheckLog(CXLOG_LEVEL_MESSAGE, L"跳过版本：" + version);
            return EOutcome::Skipped;
        }
    }
    if (!read) {
        CheckLog(CXLOG_LEVEL_MESSAGE, L"读取版本信息配置文件出错");
        return EOutcome::BadDescription;
    }
    s.showDialog(version, link, lines);
    return EOutcome::Shown;
}

}  // namespace

EOutcome RunUpdateCheck(int manual, const SUpdateCheckServices& services) {
    bool expected = false;
    if (!g_checkRunning.compare_exchange_strong(expected, true)) {
        if (manual)
            services.tell(kBusyText);
        else
            CheckLog(CXLOG_LEVEL_MESSAGE, L"检测新版本已在进行，本次不再检测");
        return EOutcome::Busy;
    }
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::CheckNewVersionThread", 0, L"Lumio 检测新版本进程(开始)");
    EOutcome outcome = EOutcome::Failed;
    try {
        outcome = RunCheck(manual, services);
    } catch (...) {
        // The check is tried again at the next start or by hand; the running version stays.
        CheckLog(CXLOG_LEVEL_WARNING, L"the version check failed: " + vemo::platform::CaughtExceptionText());
        if (manual)
            services.tell(kNetworkText);
        else
            CheckLog(CXLOG_LEVEL_MESSAGE, L"检测新版本出现异常");
    }
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::CheckNewVersionThread", 0, L"Lumio 检测新版本进程(完毕)");
    g_checkRunning = false;
    return outcome;
}

void StartUpdateCheck(int manual) {
    std::thread([manual] {
        RunUpdateCheck(manual, ProgramServices());
    }).detach();
}

void WakeOrStartUpdater() {
    if (HWND updater = FindWindowW(nullptr, L"Veerlift升级"))
        PostMessageW(updater, kVeerliftWake, 0, 0);
    else
        StartVeerlift();
}

}  // namespace update_check

// ---- the new-version dialog -----------------------------------------------------------------

void CCheckVersionDlg::SetVersionInfo(const std::wstring& version, const std::wstring& link,
                                      const std::vector<std::wstring>& lines) {
    m_version = version;
    m_webLink = link;
    m_lines = lines;
}

INT_PTR CCheckVersionDlg::DoModal(HWND owner) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), owner, &CCheckVersionDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

HWND CCheckVersionDlg::Create(HWND owner) {
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), owner, &CCheckVersionDlg::DialogProc,
                              reinterpret_cast<LPARAM>(this));
}

std::wstring CCheckVersionDlg::DescriptionText() const {
    std::wstring text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i) text += L"\r\n\r\n";
        text += m_lines[i];
    }
    return Trimmed(text);
}

INT_PTR CALLBACK CCheckVersionDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = vemolumio::DialogObject<CCheckVersionDlg>(h, m, l);
    if (!self) return FALSE;
    switch (m) {
        case WM_INITDIALOG:
            self->m_hWnd = h;
            self->OnInitDialog();
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
                self->OnClose(LOWORD(w));
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            self->OnDestroy();
            return FALSE;
        default:
            return FALSE;
    }
}

LRESULT CALLBACK CCheckVersionDlg::LinkProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<CCheckVersionDlg*>(GetWindowLongPtrW(GetParent(h), DWLP_USER));
    if (m == WM_LBUTTONUP) {
        std::wstring link;
        {
            std::lock_guard<std::mutex> lock(g_linkMutex);
            link = g_rememberedLink;
        }
        // Only an http(s) address goes to the browser; anything else is never opened.
        if (IsUpdateAddress(link)) OpenUrlInBrowser(link);
        return 0;
    }
    WNDPROC previous = self ? self->m_linkProc : nullptr;
    return previous ? CallWindowProcW(previous, h, m, w, l) : DefWindowProcW(h, m, w, l);
}

void CCheckVersionDlg::OnInitDialog() {
    {
        std::lock_guard<std::mutex> lock(g_linkMutex);
        g_rememberedLink = m_webLink;
    }
    SetDlgItemTextW(m_hWnd, kIdVersion, m_version.c_str());
    // A link that is no http(s) address is shown as plain text.
    const std::wstring linkText = IsUpdateAddress(m_webLink) ? L"<a>" + m_webLink + L"</a>" : m_webLink;
    SetDlgItemTextW(m_hWnd, kIdLink, linkText.c_str());
    SetDlgItemTextW(m_hWnd, kIdText, DescriptionText().c_str());

    // Over the visible parent, else on the work area of the nearest monitor.
    RECT mine{};
    GetWindowRect(m_hWnd, &mine);
    RECT area{};
    HWND parent = GetWindow(m_hWnd, GW_OWNER);
    if (parent && IsWindowVisible(parent)) {
        GetWindowRect(parent, &area);
    } else {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
        area = info.rcWork;
    }
    const int width = mine.right - mine.left, height = mine.bottom - mine.top;
    SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    m_link = GetDlgItem(m_hWnd, kIdLink);
    if (m_link)
        m_linkProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CCheckVersionDlg::LinkProc)));
}

void CCheckVersionDlg::OnClose(int id) {
    if (IsDlgButtonChecked(m_hWnd, kIdSkip) == BST_CHECKED) {
        wchar_t shown[64] = {};
        GetDlgItemTextW(m_hWnd, kIdVersion, shown, 64);
        RegWriteAppString(L"MainSetting", L"VersionSkip", shown[0] ? shown : L"0.0");
    }
    EndDialog(m_hWnd, id);
}

void CCheckVersionDlg::OnDestroy() {
    if (m_link && m_linkProc &&
        GetWindowLongPtrW(m_link, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CCheckVersionDlg::LinkProc))
        SetWindowLongPtrW(m_link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_linkProc));
    m_link = nullptr;
    m_linkProc = nullptr;
    m_hWnd = nullptr;
}
