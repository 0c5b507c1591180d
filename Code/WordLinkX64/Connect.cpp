// The connection object: its life with the host (FinalConstruct to FinalRelease), the one
// Invoke of its dispatch faces and the application events.

#include "Code/WordLinkX64/Connect.h"

#include <cwchar>

#include "Code/WordLinkX64/AddInModule.h"
#include "Code/WordLinkX64/ToolBridge.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/System/EndPrograms.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/Resource.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

using vemo::platform::word::InvokeByName;

// The literature-type table: record type number to the string id of its type name.
struct LiteratureType {
    const wchar_t* key;
    UINT stringId;
};
const LiteratureType kLiteratureTypes[] = {{L"1", 103}, {L"2", 105}, {L"3", 106},  {L"4", 118},
                                           {L"5", 102}, {L"6", 110}, {L"7", 101},  {L"8", 109},
                                           {L"9", 104}, {L"10", 107}, {L"11", 108}};

}  // namespace

_ATL_FUNC_INFO CConnect::kOneObject = {CC_STDCALL, VT_EMPTY, 1, {VT_DISPATCH}};
_ATL_FUNC_INFO CConnect::kObjectAndFlag = {CC_STDCALL, VT_EMPTY, 2, {VT_DISPATCH, VT_BYREF | VT_BOOL}};
_ATL_FUNC_INFO CConnect::kTwoObjects = {CC_STDCALL, VT_EMPTY, 2, {VT_DISPATCH, VT_DISPATCH}};

void Trace(const std::wstring& text) { OutputDebugStringW((identity::kTracePrefix + text).c_str()); }

// First in the object map (this file is linked before the task-pane control's).
OBJECT_ENTRY_AUTO(CLSID_Connect, CConnect)

CConnect::CConnect() {
    m_chooseLibraryRecord = [](const std::vector<LibraryCandidate>& candidates) { return ChooseLibraryCandidate(candidates); };
}

CConnect::~CConnect() = default;

// The add-in's log files are named after it (WordLinkX64_<period>.log) and lie where log.cfg
// says, with the other programs' in the user's log folder: the add-in's own folder is the
// installation's.
static void PlaceLog() {
    static const bool placed = [] {
        ::CxLog::Instance().SetModuleName(L"WordLinkX64");
        return true;
    }();
    (void)placed;
}

HRESULT CConnect::FinalConstruct() {
    PlaceLog();
    VEMO_LOG_AS(L"Connect", L"CConnect::FinalConstruct", 0, L"FinalConstruct");
    SetProductKeyWords(L"Ostar", L"Vemo Lumio");
    // The add-in's folder in the data folder of the sync path: <sync>vunlibrary\data\lumio\.
    wchar_t dataFolder[4096];
    std::swprintf(dataFolder, 4096, L"%ls%ls\\data", GetSyncPath().c_str(), L"vunlibrary");
    wchar_t addInFolder[4096];
    std::swprintf(addInFolder, 4096, L"%ls\\lumio\\", dataFolder);
    if (!PathFileExistsW(addInFolder)) SHCreateDirectoryExW(nullptr, addInFolder, nullptr);
    if (!PathFileExistsW(addInFolder)) {
        m_dataNoticeAttached = 0;
        const int answer = MessageBoxW(nullptr, L"数据同步路径不存在，请启动Vemo Lumio，设置同步路径，并同步数据!", L"提示",
                                       MB_OKCANCEL | MB_TOPMOST | MB_TASKMODAL);
        if (answer == IDOK) {
            const std::wstring program = ModuleFolder() + L"Vemo Lumio.exe";
            HINSTANCE result = ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            VEMO_LOG_AS(L"Connect", L"CConnect::FinalConstruct", 0, L"打开路径:%ls，返回结果：%d", program.c_str(),
                        static_cast<int>(reinterpret_cast<intptr_t>(result)));
        }
        return S_FALSE;
    }
    ISwitchboard::Initialize(2);
    wchar_t host[4096] = {};
    GetModuleFileNameW(nullptr, host, 4096);
    if (ISwitchboard::Instance().RegistClient(2, host, L"", 0) != 0) {
        m_dataNoticeAttached = 0;
        const std::wstring error = ISwitchboard::Instance().GetLastErrorText();
        VEMO_LOG_AS(L"Connect", L"CConnect::FinalConstruct", 3, L"%ls", error.c_str());
        // The middle layer stays initialised: commands try the data server on their own, and
        // FinalRelease leaves it.
        m_middleLayerOnly = true;
        return S_FALSE;
    }
    ISwitchboard::Instance().AttachDataNotice(this);
    m_dataNoticeAttached = 1;
    return S_OK;
}

void CConnect::FinalRelease() {
    VEMO_LOG_AS(L"Connect", L"CConnect::FinalRelease", 0, L"FinalRelease");
    if (m_dataNoticeAttached) {
        ISwitchboard::Instance().DetachDataNotice(this);
        ISwitchboard::Uninitialize();
        m_dataNoticeAttached = 0;
    } else if (m_middleLayerOnly) {
        ISwitchboard::Uninitialize();
        m_middleLayerOnly = false;
    }
    CloseAllSubmitWindows();
    EndCompanionsBySetting();
    m_spCtpFactory.Release();
}

void CConnect::CloseAllSubmitWindows() { StartHandIn(L"closeAll|111"); }

namespace {

// How long the companions get to end when asked (a data server closes its database first)
// before they are terminated.
constexpr DWORD kCompanionEndWaitMs = 5000;

// True when a process of this account and machine runs the program of that file name, from
// any folder, and can be opened to be queried and ended.
bool RunsForThisAccount(const wchar_t* fileName) {
    for (DWORD pid : vemo::platform::FindProcessesByName(fileName)) {
        if (pid == GetCurrentProcessId() || !vemo::platform::IsProcessOfCurrentUser(pid) ||
            !vemo::platform::IsProcessOfThisMachine(pid))
            continue;
        if (HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid)) {
            CloseHandle(process);
            return true;
        }
    }
    return false;
}

}  // namespace

void CConnect::EndCompanionsBySetting() {
    if (SettingDecimal(RegReadAppString(L"MainSetting", L"ExitProgramSet", L"0")) != 2) return;
    if (RunsForThisAccount(L"Vemo Lumio.exe") || RunsForThisAccount(L"FetchHub.exe")) return;
    // Only this account's companions of the add-in's own folder, each asked to end first, as
    // the main program ends them.
    const std::wstring folder = ModuleFolder();
    for (const wchar_t* name : {L"Bulletin", L"CloudGate", L"RecordVault"}) {
        vemo::platform::EndProgramOfThisAccount(folder + name, kCompanionEndWaitMs, [&](DWORD pid, bool terminated) {
            VEMO_LOG_AS(L"Connect", L"CConnect::FinalRelease", 0,
                        terminated ? L"terminated %ls.exe %u" : L"ending %ls.exe %u", name, static_cast<unsigned>(pid));
        });
    }
}

HRESULT CConnect::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                         VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (!CallbackFace::NoInterface(riid)) return E_INVALIDARG;
    if (dispIdMember >= 51 && dispIdMember <= 56) {
        const HRESULT hr =
            CallbackDispatch::Invoke(dispIdMember, IID_NULL, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
        if (hr != DISP_E_MEMBERNOTFOUND) return hr;
    }
    return EventSink::Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

HRESULT CConnect::InterfaceSupportsErrorInfo(REFIID riid) {
    return IsEqualIID(riid, IID_ICallbackInterface) ? S_OK : S_FALSE;
}

HRESULT CConnect::OnConnection(IDispatch* application, int connectMode, IDispatch*, tagSAFEARRAY**) {
    Trace(L"开始加载。\r\n");
    m_connectMode = connectMode;
    if (connectMode == 2 || connectMode == 3) {
        Trace(L"加载命令不正确退出。\r\n");
        return S_FALSE;
    }
    if (!application) return E_POINTER;
    m_spApplication = application;

    // This add-in's entry in the host's COMAddIns: its Object is this object's ICallbackInterface
    // face, which other programs call by name.
    CComVariant addIns, entry;
    HRESULT hr = InvokeByName(m_spApplication, L"COMAddIns", DISPATCH_PROPERTYGET, {}, &addIns);
    if (FAILED(hr)) return hr;
    {
        const CComVariant key(kProgId);
        hr = InvokeByName(addIns.pdispVal, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {key}, &entry);
    }
    addIns.Clear();
    if (SUCCEEDED(hr) && entry.vt == VT_DISPATCH && entry.pdispVal) {
        m_spAddInInstance = entry.pdispVal;
        VARIANT self = vemo::platform::com::LentObjectVariant(static_cast<ICallbackInterface*>(this));
        hr = InvokeByName(m_spAddInInstance, L"Object", DISPATCH_PROPERTYPUT, {self}, nullptr);
        if (FAILED(hr)) return hr;
    }
    entry.Clear();

    for (const LiteratureType& t : kLiteratureTypes) m_literatureTypes[t.key] = LoadText(t.stringId);

    CComVariant version;
    hr = InvokeByName(m_spApplication, L"Version", DISPATCH_PROPERTYGET, {}, &version);
    if (FAILED(hr)) return hr;
    const std::wstring versionText = version.vt == VT_BSTR && version.bstrVal ? version.bstrVal : L"";
    version.Clear();
    Trace(L"加载版本" + versionText + L"。\r\n");
    if (wcscasecmp(versionText.c_str(), L"12.0") < 0) {
        CComVariant bars;
        if (FAILED(InvokeByName(m_spApplication, L"CommandBars", DISPATCH_PROPERTYGET, {}, &bars)) ||
            bars.vt != VT_DISPATCH || !bars.pdispVal) {
            Trace(L"获取所有工具条不正确退出。\r\n");
            return S_FALSE;
        }
        bars.Clear();
        hr = BuildCommandBar();
        if (FAILED(hr)) return hr;
    }

    hr = DispEventAdvise(m_spApplication);
    if (FAILED(hr)) return hr;
    Trace(L"加载完毕。\r\n");
    return S_OK;
}

HRESULT CConnect::OnDisconnection(int, tagSAFEARRAY**) {
    TearDownCommandBar();
    if (m_spApplication && m_dwEventCookie != EventSink::kNotAdvised) DispEventUnadvise(m_spApplication);
    m_spCommandBar.Release();
    m_spAddInInstance.Release();
    m_spApplication.Release();
    m_spRibbonUI.Release();
    m_spLabelControl.Release();
    return S_OK;
}

HRESULT CConnect::OnAddInsUpdate(tagSAFEARRAY**) { return S_OK; }
HRESULT CConnect::OnStartupComplete(tagSAFEARRAY**) { return S_OK; }
HRESULT CConnect::OnBeginShutdown(tagSAFEARRAY**) { return S_OK; }

HRESULT CConnect::CTPFactoryAvailable(ICTPFactory* factory) {
    // One reference per factory kept: the same factory again changes nothing (letting it go
    // first could end it), another one replaces it.
    if (factory == m_spCtpFactory) return S_OK;
    m_spCtpFactory = factory;
    return S_OK;
}

void CConnect::OnDocumentOpenRef(IDispatch*) {
    m_styleName = kDefaultStyleName;
    if (!ParseStyleFromField()) {
        if (!LoadDefaultStyle(L""))
            VEMO_LOG_AS(L"Connect", L"CConnect::OnDocumentOpenRef", 0, L"LoadDefaultStyle failed!");
    } else if (m_style.IsInitialized()) {
        m_styleName = StyleName(m_style);
    }
}

void CConnect::OnDocumentBeforeClose(IDispatch* document, VARIANT_BOOL*) {
    if (!document) return;
    CComPtr<IUnknown> identity;
    if (FAILED(document->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return;
    auto it = m_taskPanes.find(identity);
    if (it != m_taskPanes.end()) {
        it->second->put_Visible(VARIANT_FALSE);
        it->second->Delete();
        m_taskPanes.erase(it);
    }
}

void CConnect::OnWindowActivate(IDispatch*, IDispatch*) {
    if (m_style.IsInitialized() && m_spRibbonUI) {
        const CComBSTR id(kStyleLabelId);
        m_spRibbonUI->InvalidateControl(id);
    }
}

int CConnect::DocumentCount() {
    if (!m_spApplication) return 0;
    CComVariant count;
    if (FAILED(vemo::platform::word::GetPropertyPath(m_spApplication, L"Documents.Count", &count))) return 0;
    return count.vt == VT_I4 ? count.lVal : count.vt == VT_I2 ? count.iVal : 0;
}

IDispatch* CConnect::ActiveDocument() {
    if (DocumentCount() <= 0) return nullptr;
    CComVariant document;
    if (FAILED(InvokeByName(m_spApplication, L"ActiveDocument", DISPATCH_PROPERTYGET, {}, &document)) ||
        document.vt != VT_DISPATCH)
        return nullptr;
    // The variant's reference goes to the caller.
    CComPtr<IDispatch> active = document.pdispVal;
    document.Clear();
    return active.Detach();
}

}  // namespace wordlink
