#include "Code/ManuscriptPost/Server/PaperSubmitObj.h"

#include <utility>
#include <vector>

#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/NewItemDlg.h"
#include "Code/ManuscriptPost/Dialogs/JournalLibraryDlg.h"
#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"
#include "Code/ManuscriptPost/Dialogs/SubmissionActions.h"
#include "Code/ManuscriptPost/Dialogs/SubmitCentreLoginDlg.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/PopupWindows.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

constexpr wchar_t kNoWindow[] = L"找不到对应窗口信息!";
// Entry texts and the other texts of a call: at most 64 Ki characters.
constexpr UINT kMaxText = 64 * 1024;

std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }
bool TooLong(BSTR b) { return SysStringLen(b) > kMaxText; }

// A failure without an error object of its own: none of an earlier call is left on the thread
// to describe it.
HRESULT Refuse(HRESULT hr) {
    SetErrorInfo(0, nullptr);
    return hr;
}

BSTR NewBstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// Holds the object (and so the server) for the length of a call that runs windows: a client
// that goes away meanwhile does not take the object from under the call.
class CallHold {
public:
    explicit CallHold(IUnknown* object) : m_object(object) { m_object->AddRef(); }
    ~CallHold() { m_object->Release(); }
    CallHold(const CallHold&) = delete;
    CallHold& operator=(const CallHold&) = delete;

private:
    IUnknown* m_object;
};

}  // namespace

// ---- window definitions ----

CPaperSubmitObj::SDlgHtmlOper::SDlgHtmlOper(const std::string& firstFocus, const std::wstring& fileName, int kind)
    : m_firstFocus(firstFocus), m_fileName(fileName), m_kind(kind) {
    const std::wstring page = GetProductDocumentsPathW() + L"投稿\\" + fileName;
    if (kind == 1) m_dialog = std::make_shared<CDlgJournallibrary>(page, firstFocus, std::string(), -1, -1);
    else if (kind == 2 || kind == 3) m_dialog = std::make_shared<CDlgNewItem>(page, firstFocus);
    else m_dialog = std::make_shared<CDlgHtmlOper>(page, firstFocus, std::string(), -1, -1);
}

int CPaperSubmitObj::SDlgHtmlOper::Show(bool modal, std::shared_ptr<CDataManager> manager,
                                        std::function<int(unsigned&)> library,
                                        std::function<bool(std::map<std::string, DBCell>&, const std::string&, int&)> item,
                                        std::function<int(CDlgHtmlOper*, unsigned)> check, int mode,
                                        const std::wstring& entry) {
    std::shared_ptr<CDlgHtmlOper> dialog = m_dialog;
    if (!dialog) return -1;
    dialog->SetDataManager(std::move(manager));
    dialog->m_libraryOperation = std::move(library);
    dialog->m_itemOperation = std::move(item);
    dialog->m_checkOperation = std::move(check);
    dialog->m_nMode = mode;
    dialog->m_entry = entry;
    if (auto* publication = dynamic_cast<CDlgNewItem*>(dialog.get()); publication && (!publication->m_values || publication->m_values == &m_values)) {
        m_values.clear();  // shown by ShowWindow: a new journal
        publication->m_key.clear();
        publication->m_values = &m_values;
    }
    if (modal) {
        dialog->Prepare();
        return static_cast<int>(dialog->DoModal(GetActiveWindow()));
    }
    dialog->ShowModeless();
    return 0;
}

// ---- object ----

CPaperSubmitObj::CPaperSubmitObj() : m_events(static_cast<IPaperSubmitObj*>(this), this, DIID__IPaperSubmitObjEvents) {}

CPaperSubmitObj::~CPaperSubmitObj() = default;

HRESULT CPaperSubmitObj::FinalConstruct() {
    vemo::manuscript::InstallSubmitCentreLogin();
    m_manager = CreateDataManager();
    m_manager->Start();
    INetCourier::Initialize();
    m_courier = true;
    VEMO_LOG_AS(L"PaperSubmitObj", L"CPaperSubmitObj::FinalConstruct", CXLOG_LEVEL_MESSAGE, L"INetCourier::Initialize");
    return S_OK;
}

void CPaperSubmitObj::FinalRelease() {
    m_events.DropAll();
    if (m_courier) {
        INetCourier::Uninitialize();
        m_courier = false;
        VEMO_LOG_AS(L"PaperSubmitObj", L"CPaperSubmitObj::FinalRelease", CXLOG_LEVEL_MESSAGE,
                    L"INetCourier::Uninitialize");
    }
    {
        std::lock_guard<std::recursive_mutex> g(m_definitionsLock);
        m_library.reset();
        m_newItem.reset();
        m_editItem.reset();
        m_definitions.clear();
    }
    m_manager.reset();
}

HRESULT CPaperSubmitObj::InterfaceSupportsErrorInfo(REFIID riid) {
    return IsEqualIID(riid, IID_IPaperSubmitObj) ? S_OK : S_FALSE;
}

// One connection point, never fired.
HRESULT CPaperSubmitObj::FindConnectionPoint(REFIID riid, IConnectionPoint** pp) {
    if (!pp) return Refuse(E_POINTER);
    *pp = nullptr;
    if (!IsEqualIID(riid, DIID__IPaperSubmitObjEvents)) return CONNECT_E_NOCONNECTION;
    m_events.AddRef();
    *pp = &m_events;
    return S_OK;
}

void CPaperSubmitObj::LoadWindowDefinitions() {
    std::lock_guard<std::recursive_mutex> g(m_definitionsLock);
    if (!m_definitions.empty()) return;
    CGlobalConfig::Instance().EnumWindows(
        [this](const std::wstring& id, const std::wstring& firstFocus, const std::wstring& fileName, int kind) {
            OnWindowDefinition(id, firstFocus, fileName, kind);
        });
}

void CPaperSubmitObj::OnWindowDefinition(const std::wstring& id, const std::wstring& firstFocus,
                                         const std::wstring& fileName, int kind) {
    auto definition = std::make_shared<SDlgHtmlOper>(vemo::text::WideToAnsi(firstFocus), fileName, kind);
    if (definition->m_dialog) definition->m_dialog->m_takeNextClassify = [this] { return std::exchange(m_nextClassify, {}); };
    m_definitions[id] = definition;
    if (kind == 1) m_library = definition;
    else if (kind == 2) m_newItem = definition;
    else if (kind == 3) m_editItem = definition;
}

std::shared_ptr<CPaperSubmitObj::SDlgHtmlOper> CPaperSubmitObj::Definition(const std::wstring& id) {
    std::lock_guard<std::recursive_mutex> g(m_definitionsLock);
    auto it = m_definitions.find(id);
    return it == m_definitions.end() ? nullptr : it->second;
}

void CPaperSubmitObj::EnsureTables() {
    // The start-up load runs on the pool; calls that come meanwhile are served.
    while (m_manager->LoadFlag() != 1) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!m_manager) return;
    }
    m_manager->EnsureTableTools();
}

HRESULT CPaperSubmitObj::SetLocalCfgPath(BSTR) { return S_OK; }

HRESULT CPaperSubmitObj::CheckUpdate(BSTR, BSTR) { return S_OK; }

HRESULT CPaperSubmitObj::ShowWindow(BSTR bstrWndID, VARIANT_BOOL bShowModal, VARIANT_BOOL* pbExist) {
    if (!pbExist) return Refuse(E_POINTER);
    *pbExist = VARIANT_FALSE;
    if (TooLong(bstrWndID)) return Refuse(E_INVALIDARG);
    CallHold hold(static_cast<IPaperSubmitObj*>(this));
    LoadWindowDefinitions();
    const std::wstring text = Text(bstrWndID);
    std::vector<std::wstring> entries;
    for (size_t at = 0; at < text.size();) {
        const size_t space = text.find(L' ', at);
        const size_t end = space == std::wstring::npos ? text.size() : space;
        if (end > at) entries.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    const bool modal = bShowModal != VARIANT_FALSE;
    std::string handOn;
    for (const std::wstring& entry : entries) {
        const std::wstring id = entry.substr(0, entry.find(L'@'));
        if (HWND open = FindSubmissionWindow(entry); open && IsWindow(open)) {
            SwitchToThisWindow(open, TRUE);
            PostMessageW(open, WM_BRING_TO_FRONT, 0, 0);
            *pbExist = VARIANT_TRUE;
            return S_OK;
        }
        std::shared_ptr<SDlgHtmlOper> definition = Definition(id);
        if (!definition) return Error(kNoWindow, GUID_NULL, DISP_E_EXCEPTION);
        EnsureTables();
        if (!handOn.empty() && definition->m_dialog) {
            definition->m_dialog->m_incoming = handOn;
            handOn.clear();
        }
        const int result = definition->Show(
            modal, m_manager, [this](unsigned& code) { return OnOpenJournalLibrary(code); },
            [this](std::map<std::string, DBCell>& values, const std::string& key, int& code) {
                return OnOpenItemDialog(values, key, code);
            },
            [this](CDlgHtmlOper* dialog, unsigned code) { return OnCheckStyleFile(dialog, code); }, -1, entry);
        if (result != 1) break;
        handOn = definition->m_dialog->HandOnText();
        m_nextClassify = definition->m_dialog->GetNextClassify();
    }
    return S_OK;
}

HRESULT CPaperSubmitObj::SelectNewStyle(BSTR bstrWndID, VARIANT_BOOL bShowModal, BSTR* bstrRet) {
    if (!bstrRet) return Refuse(E_POINTER);
    *bstrRet = nullptr;
    if (TooLong(bstrWndID)) return Refuse(E_INVALIDARG);
    CallHold hold(static_cast<IPaperSubmitObj*>(this));
    LoadWindowDefinitions();
    EnsureTables();
    std::shared_ptr<SDlgHtmlOper> definition = Definition(Text(bstrWndID));
    if (!definition) return Error(kNoWindow, GUID_NULL, DISP_E_EXCEPTION);
    const int result = definition->Show(
        bShowModal != VARIANT_FALSE, m_manager, [this](unsigned& code) { return OnOpenJournalLibrary(code); },
        nullptr, [this](CDlgHtmlOper* dialog, unsigned code) { return OnCheckStyleFile(dialog, code); }, 1,
        std::wstring());
    if (result != 1 || !definition->m_dialog) return S_OK;
    std::shared_ptr<CHtmlTableDataTool> view = definition->m_dialog->TableTool();
    if (!view) return S_OK;
    std::vector<std::string> styles;
    view->GetFilePathsByKey(definition->m_dialog->SelectedRowKey(), styles, 5);
    if (styles.empty()) {
        VEMO_LOG_AS(L"PaperSubmitObj", L"CPaperSubmitObj::SelectNewStyle", CXLOG_LEVEL_ERROR, L" 新样式不存在");
        return S_OK;
    }
    const std::wstring path = vemo::text::AnsiToWide(styles.front());
    VEMO_LOG_AS(L"PaperSubmitObj", L"CPaperSubmitObj::SelectNewStyle", CXLOG_LEVEL_ERROR, L" 新样式路径 ->%s",
                path.c_str());
    *bstrRet = NewBstr(path);
    return S_OK;
}

HRESULT CPaperSubmitObj::GetDefaultStylePath(BSTR* bstrPath) {
    if (!bstrPath) return Refuse(E_POINTER);
    const _bstr_t path = ::GetDefaultStylePath();
    *bstrPath = NewBstr(path.length() ? std::wstring(path, path.length()) : std::wstring());
    return S_OK;
}

HRESULT CPaperSubmitObj::CloseWindow(BSTR bstrID) {
    if (TooLong(bstrID)) return Refuse(E_INVALIDARG);
    if (HWND window = FindSubmissionWindow(Text(bstrID))) CloseRunningWindow(window);
    return S_OK;
}

HRESULT CPaperSubmitObj::IsWindowExist(BSTR bstrID, VARIANT_BOOL* pbExist) {
    if (!pbExist) return Refuse(E_POINTER);
    if (TooLong(bstrID)) return Refuse(E_INVALIDARG);
    HWND window = FindSubmissionWindow(Text(bstrID));
    *pbExist = window && IsWindow(window) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CPaperSubmitObj::CloseWindowContainID(BSTR bstrID, BSTR bstrIDExclude) {
    if (TooLong(bstrID) || TooLong(bstrIDExclude)) return Refuse(E_INVALIDARG);
    CloseSubmissionWindows(Text(bstrID), Text(bstrIDExclude));
    return S_OK;
}

HRESULT CPaperSubmitObj::GetNumContainID(BSTR bstrID, LONG* pNuml) {
    if (!pNuml) return Refuse(E_POINTER);
    if (TooLong(bstrID)) return Refuse(E_INVALIDARG);
    *pNuml = static_cast<LONG>(CountSubmissionWindows(Text(bstrID)));
    return S_OK;
}

// ---- operations handed to the dialogs ----

int CPaperSubmitObj::OnOpenJournalLibrary(unsigned& endCode) {
    std::shared_ptr<SDlgHtmlOper> library = m_library;
    if (!library) return 0;
    endCode = static_cast<unsigned>(library->Show(
        true, m_manager, [this](unsigned& code) { return OnOpenJournalLibrary(code); },
        [this](std::map<std::string, DBCell>& values, const std::string& key, int& code) {
            return OnOpenItemDialog(values, key, code);
        },
        [this](CDlgHtmlOper* dialog, unsigned code) { return OnCheckStyleFile(dialog, code); }, -1, std::wstring()));
    if (endCode == 1 && library->m_dialog) m_nextClassify = library->m_dialog->GetNextClassify();
    return 1;
}

bool CPaperSubmitObj::OnOpenItemDialog(std::map<std::string, DBCell>& values, const std::string& key, int& endCode) {
    std::shared_ptr<SDlgHtmlOper> definition = key.empty() ? m_newItem : m_editItem;
    auto publication = definition ? std::dynamic_pointer_cast<CDlgNewItem>(definition->m_dialog) : nullptr;
    if (!publication) return false;
    publication->m_values = &values;
    publication->m_key = key;
    endCode = definition->Show(true, m_manager, nullptr, nullptr, nullptr, -1, std::wstring());
    publication->m_values = nullptr;  // the caller's map lives no longer than this call
    return true;
}

int CPaperSubmitObj::OnCheckStyleFile(CDlgHtmlOper* dialog, unsigned endCode) {
    if (!dialog || endCode != IDOK) return 1;
    std::shared_ptr<CHtmlTableDataTool> view = dialog->TableTool();
    if (!view) return 1;
    std::vector<std::string> styles;
    view->GetFilePathsByKey(dialog->SelectedRowKey(), styles, 5);
    if (styles.empty()) {
        MessageBoxW(nullptr, L"选择的期刊没有样式文件", L"提示", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    return 1;
}

OBJECT_ENTRY_AUTO(CLSID_PaperSubmitObj, CPaperSubmitObj)
