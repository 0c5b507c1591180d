// The journal actions of the table tool: file links (download, unpack, open in the word
// processor or the style editor), deletion, the submission route and writing from a template.
#include "Code/ManuscriptPost/Dialogs/SubmissionActions.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/FileTasks.h"
#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/TaskDialog.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/System/Files.h"
#include "Platform/System/Process.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

using vemo::text::AnsiToWide;
using vemo::text::WideToAnsi;

// Turns a click on a journal's links, or the wish to write for a journal, into downloads, editor
// windows, browser pages and documents. Clicks enter through OnLinkClick, which branches on a word
// inside the link id; file links pass EnsureLocalFile first, so the style editor or the document
// bridge receives a path that exists on disk. Submission goes either to the web service and the
// installed login runner or to an address that SubmissionAddress has accepted. The bridge factory
// and the login runner are process-wide hooks under one lock, copied out before they are called.
// COM errors raised while a bridge or the editor works end in a message box instead of reaching
// the caller.
void Log(const wchar_t* function, const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"SubmissionActions", function, __LINE__, CXLOG_LEVEL_ERROR, text.c_str());
}

// Guards the two hooks below. Readers copy a hook under the lock and call the copy after releasing
// it, so a factory or a modal dialog does not run with the lock held.
std::mutex g_hooksLock;
vemo::manuscript::DocBridgeFactory g_bridgeFactory;
vemo::manuscript::SubmitLoginRunner g_loginRunner;

std::shared_ptr<IDocBridge> NewBridge() {
    // An empty factory selects the real bridge. The result may be null, so each action tests it
    // before the first Execute.
    vemo::manuscript::DocBridgeFactory factory;
    {
        std::lock_guard<std::mutex> g(g_hooksLock);
        factory = g_bridgeFactory;
    }
    return factory ? factory() : IDocBridge::NewObj();
}

// A folder counts as existing too, since only the attributes are asked for. The empty path is
// refused before the system is asked.
bool Exists(const std::string& path) {
    return !path.empty() && GetFileAttributesW(AnsiToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string CellOfKey(const std::shared_ptr<CDBTableData>& table, const std::string& key, const char* column) {
    // A missing table, a missing cell and an empty cell all come out as "", so callers need only
    // one test for "no value".
    if (!table) return {};
    const DBCell& cell = table->DataByKeyAndIndex(key, table->GetColumnIndex(column));
    return cell ? *cell : std::string();
}

void Box(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) { MessageBoxW(owner, text, caption, type); }
void OpenFailed(const std::wstring& text) { Box(nullptr, text.c_str(), L"打开失败", MB_ICONINFORMATION); }
void NotRegistered() { OpenFailed(L"ShapeCraft.dll 没注册！"); }

// "错误码:0x%08x\r\n错误信息:%s" of a caught COM error, at most 1023 characters.
void ShowComError(const _com_error& e) {
    // An error without a description has length 0 and may convert to a null pointer; the length
    // test below puts an empty text in its place, because %ls must not get null.
    const _bstr_t description = e.Description();
    wchar_t text[1024];
    std::swprintf(text, 1024, L"错误码:0x%08x\r\n错误信息:%ls", static_cast<unsigned>(e.Error()),
                  description.length() ? static_cast<const wchar_t*>(description) : L"");
    OpenFailed(text);
}

// Runs the editor on a path (owned by `owner` when one is given) and passes a "path|name"
// result on.
void EditStyle(IStyleEditObj* editor, const std::wstring& path, HWND owner, const LinkResultCallback& result) {
    try {
        BSTR answer = nullptr;
        const _bstr_t file(path.c_str());
        // Window handles carry only 32 significant bits, so the cast to LONG loses nothing.
        // Without an owner the call that takes none is used.
        const HRESULT hr = owner ? editor->ShowEditDlgEx(&answer, file, static_cast<LONG>(reinterpret_cast<intptr_t>(owner)), 0)
                                 : editor->ShowEditDlg(&answer, file, 0);
        // The raw interface reports failure by HRESULT; throwing it here lets one catch serve the
        // editor's errors and those of the wrappers.
        if (FAILED(hr)) _com_issue_error(hr);
        // false attaches the returned BSTR instead of copying it, so the wrapper frees it. An
        // empty answer ends quietly: there is nothing to pass on.
        const _bstr_t text(answer, false);
        if (!text.length() || !result) return;
        std::vector<std::string> parts;
        SplitString(parts, WideToAnsi(std::wstring(text, text.length())), "|");
        // Empty pieces are dropped before counting, so "path||name" still yields two parts, while
        // "path" alone yields one and the callback is not run.
        std::vector<std::string> kept;
        for (auto& p : parts)
            if (!p.empty()) kept.push_back(std::move(p));
        if (kept.size() == 2)
            result(std::make_shared<std::string>(kept[0]), std::make_shared<std::string>(kept[1]));
    } catch (const _com_error& e) {
        const _bstr_t description = e.Description();
        OpenFailed(description.length() ? std::wstring(description, description.length()) : std::wstring());
    }
}

void Execute(IDocBridge& bridge, EWordOperaType op, const std::wstring& path, const wchar_t* caption) {
    bridge.Execute(L"", op, path, caption);
}

// The journal's first style file, else the default style (nothing when both are missing).
void SetReferenceStyle(const CHtmlTableDataTool& tool, IDocBridge& bridge, const std::string& key) {
    std::vector<std::string> styles;
    tool.GetFilePathsByKey(key, styles, 5);
    if (!styles.empty()) {
        Execute(bridge, eSetReferenceStyle, AnsiToWide(styles.front()), L"设置参考文献样式...");
        return;
    }
    // An empty path means that no default style is configured; no style command is sent then.
    const _bstr_t style = GetDefaultStylePath();
    if (style.length()) Execute(bridge, eSetReferenceStyle, std::wstring(style, style.length()), L"设置参考文献样式...");
}


bool StartsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

IStyleEditObj* GetStyleEditor() {
    static std::mutex lock;
    static IStyleEditObj* editor = nullptr;  // kept until the process ends
    // The lock covers both the creation and the AddRef, so two threads calling at once cannot
    // create two editors.
    std::lock_guard<std::mutex> g(lock);
    if (!editor) {
        CLSID clsid{};
        if (FAILED(CLSIDFromProgID(kStyleEditObjProgId, &clsid)) ||
            FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IStyleEditObj, reinterpret_cast<void**>(&editor)))) {
            // The pointer must stay null after a failure, since that is what makes the next call
            // try again.
            editor = nullptr;
            Log(L"GetStyleEditor", L"the style editor cannot be made");
            return nullptr;
        }
    }
    // The static pointer keeps the creation's own reference and the caller gets this extra one.
    // Callers must Release it once; that never drops the process's reference.
    editor->AddRef();
    return editor;
}

_bstr_t GetDefaultStylePath() {
    const std::string name = CGlobalConfig::Instance().GetDefaultStyle();
    // Without this test an empty name would yield the bare "DefaultStyle\" folder, which
    // SetReferenceStyle would take for a configured style.
    if (name.empty()) return _bstr_t();
    return _bstr_t(AnsiToWide(GetProductDocumentsPathA() + "DefaultStyle\\" + name).c_str());
}

namespace vemo::manuscript {

void SetDocBridgeFactoryForTests(DocBridgeFactory factory) {
    std::lock_guard<std::mutex> g(g_hooksLock);
    g_bridgeFactory = std::move(factory);
}

void SetSubmitLoginRunner(SubmitLoginRunner runner) {
    std::lock_guard<std::mutex> g(g_hooksLock);
    g_loginRunner = std::move(runner);
}

INetCourier* WebCourier() {
    // A client that is already running is preferred, whoever started it. Otherwise Initialize runs
    // once; if it returns without leaving a client, later calls do not repeat it but still find
    // one started elsewhere.
    if (INetCourier* running = INetCourier::Running()) return running;
    static std::once_flag once;
    std::call_once(once, [] { INetCourier::Initialize(); });  // kept until the process ends
    return INetCourier::Running();
}

std::wstring SubmissionAddress(const std::string& stored) {
    // These values stand for "no address set", so they return before the check that logs a
    // refusal.
    if (stored.empty() || stored == "http://" || stored == "#") return {};
    std::string address = stored.find("://") == std::string::npos ? "http://" + stored : stored;
    const bool web = StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
    const size_t rest = address.find("://") + 3;
    bool clean = rest < address.size();
    for (unsigned char c : address) clean = clean && c > ' ' && c != 0x7F;
    if (!web || !clean) {
        Log(L"SubmissionAddress", L"refused submission address " + AnsiToWide(stored));
        return {};
    }
    return AnsiToWide(address);
}

TemplatePrompt::TemplatePrompt(const std::wstring& journalName)
    : text(L"将打开《" + journalName + L"》的投稿模板，请按模板格式\r\n撰写或粘贴您的稿件内容！") {
    // ShowTaskDialog compares cbSize with the structure's size and rejects anything else.
    // pszContent points into this object's own text, which is why the type cannot be copied: a
    // copy would point into the other object.
    config.cbSize = sizeof config;
    config.pszWindowTitle = L"提示";
    config.pszMainIcon = TD_INFORMATION_ICON;
    config.pszContent = text.c_str();
    config.dwCommonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
    config.pszVerificationText = L"不再提示！";
}

}  // namespace vemo::manuscript

bool CHtmlTableDataTool::EnsureLocalFile(const std::string& id, std::string& localPath, std::string& code) {
    LinkId link;
    if (!ParseLinkId(id, link)) return false;
    code = link.code;
    if (!m_catalogue) return false;
    const std::string abbr = JournalAbbreviation(m_catalogue, link.key);
    // The personal table may name a different archive for the download address; the local zip and
    // folder are still named after the catalogue's abbreviation.
    std::string archive = CellOfKey(m_personal, link.key, "p_refEname");
    if (archive.empty()) archive = abbr;
    // Label and name come from the link id and the archive name can come from a table, so they are
    // tested before they are joined into a path or a download address.
    if (abbr.empty() || !IsPlainFolderName(archive) || !EntryStaysInside(link.label + link.name)) {
        Log(L"CHtmlTableDataTool::EnsureLocalFile", L"refused file link " + AnsiToWide(id));
        return false;
    }
    const std::string folder = MakeUnzipPath(abbr, code);
    localPath = folder + link.label + link.name;
    // A file unpacked earlier is used as it is, without asking the network.
    if (Exists(localPath)) return true;

    CDownLoadFileTask task;
    task.SetContent(MakeDownloadUrl(archive, code), MakeZipPath(abbr, code), folder, {}, "", 0xFFFFFFFF, {});
    // A zip already on disk is unpacked first and downloaded only if that does not produce the
    // file. Example: an old zip lacks the file, so round one unpacks it in vain, and round two
    // downloads it again and unpacks once more.
    bool download = !Exists(task.File());
    bool retried = false;
    for (;;) {
        // The two calls report success differently: DownLoadFile with 0, UnzipFile with 1. A
        // failed download ends the attempt at once; only a failed or fruitless unpacking gets the
        // second round.
        if (download && task.DownLoadFile() != 0) {
            Box(GetActiveWindow(), L"下载失败", L"错误", MB_ICONERROR);
            return false;
        }
        const bool unpacked = task.UnzipFile() == 1;
        if (unpacked && Exists(localPath)) return true;
        if (!retried) {
            retried = true;
            download = true;
            continue;
        }
        // Reached after the second round only. The text separates an archive that unpacked without
        // the wanted file from one that could not be unpacked.
        Box(nullptr, unpacked ? L"网络数据已更新，无法找到指定文件" : L"下载的文件出现问题", L"错误", MB_ICONERROR);
        return false;
    }
}

int CHtmlTableDataTool::OnLinkClick(const std::string& id, const LinkResultCallback& result) {
    // The tests look for a word anywhere in the id and the first match wins, so their order
    // matters for an id that holds two of them. Each path returns 1, whatever the outcome.
    if (id.find("download") != std::string::npos) {
        std::string path, code;
        if (!EnsureLocalFile(id, path, code)) return 1;
        // The link's code selects the program: "ST" goes to the style editor, "RM" is opened as a
        // document itself, and any other file serves as the template of a new document.
        if (code == "ST") {
            IStyleEditObj* editor = GetStyleEditor();
            if (!editor) {
                NotRegistered();
                return 1;
            }
            EditStyle(editor, AnsiToWide(path), m_hOwner, result);
            // Gives back the reference that GetStyleEditor added; EditStyle catches COM errors
            // itself, so they do not skip this line.
            editor->Release();
            return 1;
        }
        try {
            const std::shared_ptr<IDocBridge> bridge = NewBridge();
            if (!bridge) return 1;
            if (code == "RM") {
                Execute(*bridge, eOpenDocument, AnsiToWide(path), L"打开文档...");
            } else {
                Execute(*bridge, eNewDocumentByTemplate, AnsiToWide(path), L"打开文档...");
                LinkId link;
                // Parsed again only for the key. The result needs no test because EnsureLocalFile
                // has already accepted the same id.
                ParseLinkId(id, link);
                SetReferenceStyle(*this, *bridge, link.key);
            }
        } catch (const _com_error& e) {
            ShowComError(e);
        }
    } else if (id.find("delete") != std::string::npos) {
        // Seven characters are the word and one separator: "delete_12" gives "12". The cut counts
        // from the start of the id, so the word must stand there. "submit" has the same length and
        // is cut the same way.
        const std::string key = id.size() > 7 ? id.substr(7) : std::string();
        if (MessageBoxW(nullptr, L"确实要删除这条记录吗?", L"提示", MB_OKCANCEL | MB_ICONQUESTION) == IDOK && m_personal) {
            m_personal->DeleteByKey(key);
            m_nRefresh = 1;
        }
    } else if (id.find("submit") != std::string::npos) {
        OpenSubmissionPage(id.size() > 7 ? id.substr(7) : std::string());
    } else if (id.find("ID_STYLE") != std::string::npos) {
        IStyleEditObj* editor = GetStyleEditor();
        if (!editor) {
            NotRegistered();
            return 1;
        }
        std::wstring path;
        // Any other ID_STYLE id leaves the path empty, and the editor is called with that.
        if (id == "ID_STYLE_2") path = GetProductDocumentsPathW() + L"DefaultStyle\\国标7714-2005.els";
        if (id == "ID_STYLE_1") path = GetProductDocumentsPathW() + L"DefaultStyle\\Vemo标准样式.els";
        EditStyle(editor, path, nullptr, result);
        editor->Release();
    }
    return 1;
}

int CHtmlTableDataTool::OpenSubmissionPage(const std::string& key) {
    const std::string type = CellOfKey(m_catalogue, key, "p_post_type");
    // Type "1" goes through the submission centre and never reaches the address columns. Type "2"
    // takes the catalogue's address; without one, as for every other type, the personal table's
    // address is used.
    if (type == "1") {
        try {
            const std::wstring abbr = AnsiToWide(CellOfKey(m_catalogue, key, "p_ename"));
            std::wstring status;
            INetCourier* courier = vemo::manuscript::WebCourier();
            // A missing client and a refused query give the same message, but only an existing
            // client has an error text to log. On success the answer in status is handed on to the
            // login dialog.
            if (!courier || courier->GetJournalPicture(status, abbr) != 0) {
                if (courier) Log(L"CHtmlTableDataTool::OpenSubmissionPage", courier->GetErrorText());
                Box(nullptr,
                    L"投稿失败，失败原因可能有以下几点：\r\n1、期刊名称缩写不正确；\r\n2、该期刊未开通投稿服务；\r\n3、网络质量差，请重试。",
                    L"提示", MB_ICONINFORMATION);
                return 0;
            }
            // The runner is copied because it runs a modal dialog; calling it under the lock would
            // block every other user of the hooks until the dialog closes.
            vemo::manuscript::SubmitLoginRunner runner;
            {
                std::lock_guard<std::mutex> g(g_hooksLock);
                runner = g_loginRunner;
            }
            if (!runner) {
                Log(L"CHtmlTableDataTool::OpenSubmissionPage", L"no submission-centre login dialog in this program");
                return 0;
            }
            return runner(status, AnsiToWide(CellOfKey(m_catalogue, key, "p_cname")), abbr, GetActiveWindow()) == 1 ? 1 : 0;
        } catch (const _com_error& e) {
            ShowComError(e);
            return 0;
        }
    }
    std::string address;
    if (type == "2") address = CellOfKey(m_catalogue, key, "p_contributors_address");
    if (address.empty() && m_personal) address = CellOfKey(m_personal, key, "p_submitURL");
    const std::wstring open = vemo::manuscript::SubmissionAddress(address);
    // Empty covers both "no address" and "address refused", so the user sees one message for both;
    // only the refusal is in the log.
    if (open.empty()) {
        Box(nullptr, L"该出版物没有设置投稿地址", L"提示", MB_ICONINFORMATION);
        return 0;
    }
    ShellExecuteW(nullptr, L"open", open.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return 1;
}

int CHtmlTableDataTool::WriteFromTemplate(const std::string& key, int code, int file) {
    std::vector<std::string> templates;
    // For a code above 5 no lookup is made and the list stays empty, which leads to the fallback
    // below.
    if (code <= 5 && m_catalogue) GetFilePathsByKey(key, templates, code);
    try {
        // The index is checked before the list is read. A negative or too large index and a file
        // missing on disk all fall through to the submission notes, and without those to a blank
        // document.
        if (file >= 0 && file < static_cast<int>(templates.size()) && Exists(templates[file])) {
            CGlobalConfig& config = CGlobalConfig::Instance();
            if (config.m_nNotifyWritting == 1) {
                vemo::manuscript::TemplatePrompt prompt(AnsiToWide(UnescapeHtmlStored(CellOfKey(m_catalogue, key, "p_cname"))));
                int button = 0;
                BOOL dontAsk = FALSE;
                // A dialog that could not be shown counts as cancelled: nothing is opened.
                if (FAILED(ShowTaskDialog(&prompt.config, &button, nullptr, &dontAsk)) || button != IDOK) return 0;
                // The tick is stored only together with OK; ticking the box and cancelling leaves
                // the question switched on.
                if (dontAsk) {
                    config.m_nNotifyWritting = 0;
                    config.SaveUserSettings();
                }
            }
            const std::shared_ptr<IDocBridge> bridge = NewBridge();
            if (!bridge) return 0;
            Execute(*bridge, eNewDocumentByTemplate, AnsiToWide(templates[file]), L"打开文档...");
            SetReferenceStyle(*this, *bridge, key);
            return 1;
        }
        // The bridge is made before the question below, so nobody is asked about a document that
        // could not be opened anyway.
        const std::shared_ptr<IDocBridge> bridge = NewBridge();
        if (!bridge) return 0;
        std::vector<std::string> remarks;
        GetFilePathsByKey(key, remarks, 4);
        if (!remarks.empty() && Exists(remarks.front())) {
            if (MessageBoxW(nullptr,
                            L"该出版物没有提供模板，请查看投稿说明。\r\n点确定继续按投稿要求撰写，点取消重新选择出版物。",
                            L"提示", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return 0;
            Execute(*bridge, eOpenDocument, AnsiToWide(remarks.front()), L"打开文档...");
            return 1;
        }
        Execute(*bridge, eNewBlankDocument, L"", L"新建文档...");
        SetReferenceStyle(*this, *bridge, key);
        return 1;
    } catch (const _com_error& e) {
        ShowComError(e);
        return 0;
    }
}
