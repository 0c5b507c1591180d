/*
 * Shows the report documents recorded for one unit in a grid and runs the commands on them.
 * ShowItem loads the stored list and makes a row for each entry. Column 15 of a row holds the
 * document's full path, and the commands get from the selected row keys to the files through it.
 * m_setPaths holds the same paths for the duplicate check when a document is added, so adding and
 * deleting must keep the stored list, the set and the grid in step.
 */
#include "Code/VemoLumio/Views/ViewThesisProposalList.h"

#include <cwctype>
#include <vector>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/ReportList.h"
#include "Code/VemoLumio/Workspace/SystemOptions.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Controls/Menus.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/Text/Format.h"

namespace View {

namespace {

constexpr wchar_t kClassName[] = L"CViewThesisProposalList";
constexpr wchar_t kAddCaption[] = L"添加报告文档";
constexpr wchar_t kOpenCaption[] = L"打开报告文档";
constexpr size_t kShellPathChars = 259;  // the shell's source buffer, less its two zeros
// The skin window that asks before deleting, and in it the check box that decides whether the
// files go to the recycle bin too.
constexpr int kDeleteWindow = 900102;
constexpr int kDeleteCheck = 3;

// Only the last extension is cut: "D:\a\plan.v2.docx" gives "plan.v2". A name whose only dot comes
// first, such as ".rtf", is kept whole.
std::wstring FileStem(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0) name.resize(dot);
    return name;
}

std::wstring FileName(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// A path of one separator is kept, but a drive root loses its own: "C:\" becomes "C:". Results are
// therefore fit for comparing and for putting "\name" after them.
std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

// The folder comes out in the same form as a stripped folder path: "C:\a.doc" gives "C:", which
// matches a chosen "C:\" in SameFolder. A path without a separator gives an empty string.
std::wstring FolderOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : WithoutTrailingSeparators(path.substr(0, cut + 1));
}

// Compares the text only and does not look at the disk: "D:/Out/" equals "d:\out", while a short
// name or a mapped drive for the same folder counts as different.
bool SameFolder(const std::wstring& a, const std::wstring& b) {
    std::wstring x = WithoutTrailingSeparators(a), y = WithoutTrailingSeparators(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        wchar_t c = x[i], d = y[i];
        if (c == L'/') c = L'\\';
        if (d == L'/') d = L'\\';
        if (std::towlower(c) != std::towlower(d)) return false;
    }
    return true;
}

int BrowseStart(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
    // TRUE says that data is a path string and not an item list. The selection can be set only
    // once the dialog reports that it is initialized.
    if (msg == BFFM_INITIALIZED && data) SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

}  // namespace

// Shared by all views of this class and kept until the process ends, so the next export starts in
// the folder chosen last.
std::wstring& CViewThesisProposalList::LastExportFolder() {
    static std::wstring folder;
    return folder;
}

CViewThesisProposalList::CViewThesisProposalList() {
    m_spUIFactory = CGlobalRes::Instance().GetUIFactory();
    // The switchboard gets the bare object pointer, so the destructor has to take it back.
    ISwitchboard::Instance().AttachDataNotice(this);
}

CViewThesisProposalList::~CViewThesisProposalList() {
    // Detaching comes first, so that no data notice reaches an object being taken apart. The user
    // data is cleared before DestroyWindow for the same reason: the messages sent during
    // destruction must not find this object.
    ISwitchboard::Instance().DetachDataNotice(this);
    m_spGridView.reset();
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

HWND CViewThesisProposalList::Create(HWND parent) {
    static const bool registered =
        RegisterObjectClass<CViewThesisProposalList>(kClassName, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!registered) return nullptr;
    // WM_CREATE arrives inside this call, so the grid is already made when it returns. The default
    // sizes mean zero for a child window; the grid gets its real size from the WM_SIZE that
    // follows a move by the host.
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, this);
    return m_hWnd;
}

int CViewThesisProposalList::OnCreate() {
    m_spGridView = IGridView::NewObj();
    // Returning 0 lets the window be created even without a grid (-1 would stop it), which is why
    // the other methods test m_spGridView or m_hGridWnd.
    if (!m_spGridView) return 0;
    const wchar_t* name = m_spUIFactory ? m_spUIFactory->GetStringText(40062, 0) : nullptr;
    m_hGridWnd = m_spGridView->Create(m_hWnd, name ? name : L"");
    m_spGridView->SetNotifyCallback([this](std::wstring key, EListCtrlNotify kind, unsigned a, int b) {
        return OnListNotify(std::move(key), kind, a, b);
    });
    OnSize();
    return 0;
}

void CViewThesisProposalList::OnSize() {
    if (!m_hGridWnd) return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    MoveWindow(m_hGridWnd, 0, 0, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    ShowWindow(m_hGridWnd, SW_SHOW);
}

// Needs an existing grid, which its callers check. Row keys are counted up as "r0", "r1" and so
// on, independent of the path, and the unit key is the second key.
int CViewThesisProposalList::AppendRow(const std::wstring& path, int number) {
    const std::wstring key = L"r" + std::to_wstring(m_nNextKey++);
    const int row = m_spGridView->InsertRow(m_spGridView->GetItemCount(), 5, FileStem(path), L"", 0xffff, key, m_strKey);
    std::wstring created, written;
    uint64_t size = 0;
    FileFacts(path, created, written, size);
    m_spGridView->SetCellText(row, 15, path, L"", 0xffff);
    m_spGridView->SetCellText(row, 13, created, L"", 0xffff);
    m_spGridView->SetCellText(row, 14, written, L"", 0xffff);
    m_spGridView->SetCellText(row, 12, std::to_wstring(number), L"", 0xffff);
    m_spGridView->SetCellText(row, 16, FormatFileSize(size), L"", 0xffff);
    return row;
}

int CViewThesisProposalList::ShowItem(std::shared_ptr<SItemData> item, int) {
    m_setPaths.clear();
    m_strKey = item ? item->sVunGuid : std::wstring();
    m_bDamaged = false;
    if (!m_spGridView) return 0;
    // The old rows must go before the key counter restarts, or new rows would get keys that are
    // still in use.
    m_spGridView->ClearList();
    m_nNextKey = 0;
    SReportList list;
    if (!ReportList::Load(list, m_strKey)) return 0;
    // A list can load and still be marked damaged; the entries that were read are shown all the
    // same. Only a failed load leaves the grid empty and returns 0.
    m_bDamaged = list.damaged;
    if (list.damaged) CXLOG_WARN(L"report list damaged: %hs", list.fault.c_str());
    for (const SReportEntry& e : list.entries) {
        m_setPaths.insert(e.path);
        AppendRow(e.path, e.number);
    }
    return 1;
}

// The selection comes grouped by second key, so the count is the sum of the group sizes. Without a
// grid it is 0 and the map handed out is empty.
int CViewThesisProposalList::SelectedCount(GridKeyMap* out) {
    GridKeyMap keys;
    if (m_spGridView) m_spGridView->GetSelectedKeys(keys);
    int n = 0;
    for (const auto& [second, set] : keys) n += static_cast<int>(set.size());
    if (out) *out = std::move(keys);
    return n;
}

std::wstring CViewThesisProposalList::PathOfKey(const std::wstring& key) {
    std::wstring path;
    if (m_spGridView) m_spGridView->GetCellTextByKey(path, 15, key);
    return path;
}

// With nothing selected the menu has only the add command; opening, deleting and exporting need at
// least one row, and the properties exactly one. The caller destroys the menu.
HMENU CViewThesisProposalList::BuildContextMenu() {
    const int n = SelectedCount();
    HMENU menu = CreatePopupMenu();
    if (n > 0) {
        AppendMenuW(menu, MF_STRING, kCmdOpenThesis, L"打开报告文档");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    AppendMenuW(menu, MF_STRING, kCmdAddThesis, L"添加报告文档");
    if (n > 0) {
        AppendMenuW(menu, MF_STRING, kCmdDeleteThesis, L"删除报告文档");
        AppendMenuW(menu, MF_STRING, kCmdExportThesis, L"导出报告文档");
    }
    if (n == 1) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kCmdThesisProperties, L"属性");
    }
    return menu;
}

void CViewThesisProposalList::OnContextMenu(int x, int y) {
    if (!m_hGridWnd) return;
    RECT list;
    GetWindowRect(m_hGridWnd, &list);
    const POINT pt{x, y};
    if (!PtInRect(&list, pt)) return;
    HMENU menu = BuildContextMenu();
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, CGlobalRes::MenuPointX(x, y), y, 0, m_hWnd, nullptr);
    // The chosen command arrives as a WM_COMMAND message to m_hWnd and does not need the menu any
    // more.
    DestroyMenu(menu);
}

void CViewThesisProposalList::OnCommand(UINT id) {
    switch (id) {
        case kCmdOpenThesis: OpenSelected(); break;
        case kCmdAddThesis: AddThesis(); break;
        case kCmdDeleteThesis: OnDeleteThesis(); break;
        case kCmdExportThesis: ExportSelected(); break;
        case kCmdThesisProperties: ShowProperties(); break;
        default: break;
    }
}

int CViewThesisProposalList::OnListNotify(std::wstring, EListCtrlNotify kind, unsigned int, int) {
    if (kind == eListNotifyOpen) {
        GridKeyMap keys;
        // Opening from the list acts on a single selected row only and shows the document
        // normally, unlike OpenSelected, which takes the whole selection.
        if (SelectedCount(&keys) == 1)
            for (const auto& [second, set] : keys)
                for (const std::wstring& key : set) OpenDocument(PathOfKey(key), SW_SHOWDEFAULT);
        return 1;
    }
    if (kind == eListNotifySelect) {
        GridKeyMap keys;
        // If the selection cannot be read, the two command states in the main frame stay as they
        // were.
        if (!m_spGridView || !m_spGridView->GetSelectedKeys(keys)) return 0;
        int n = 0;
        for (const auto& [second, set] : keys) n += static_cast<int>(set.size());
        CGlobalRes::Instance().NotifyFrameCommand(kCmdDeleteThesis, n > 0 ? 1 : 0, false);
        CGlobalRes::Instance().NotifyFrameCommand(kCmdExportThesis, n > 0 ? 1 : 0, false);
        return 1;
    }
    return 1;
}

void CViewThesisProposalList::OpenDocument(const std::wstring& path, INT show) {
    // The path comes from a stored list and the shell would start whatever it names, so only the
    // report document types get past this check.
    if (!IsReportDocument(path)) {
        CGlobalRes::Instance().MessageBox(
            nullptr, vemo::text::FormatW(L"《%s》不是报告文档（.doc、.docx、.dot、.docm、.rtf、.dotx），未打开。", path.c_str()).c_str(),
            kOpenCaption, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
        return;
    }
    ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, show);
}

void CViewThesisProposalList::AddThesis() {
    std::wstring chosen;
    // Asks again until the user cancels or picks a path that is not in the set yet.
    for (;;) {
        if (!ReportList::ChooseReportDocument(GetActiveWindow(), chosen)) return;
        if (!m_setPaths.count(chosen)) break;
        CGlobalRes::Instance().MessageBox(nullptr, L"该文档已经添加，请重新选择。", kAddCaption, MB_OK | MB_ICONINFORMATION);
    }
    const ReportList::EChange r = ReportList::Append(chosen, m_strKey);
    if (r == ReportList::eDamaged) {
        // Append reports only that the list is damaged; loading it again gives the fault text for
        // the message.
        SReportList list;
        ReportList::Load(list, m_strKey);
        const std::wstring file = ReportList::FilePath(ZySysUser::Instance().GetUser());
        CGlobalRes::Instance().MessageBox(nullptr, ReportList::DamagedMessage(file, list.fault).c_str(), kAddCaption,
                                          MB_OK | MB_ICONWARNING);
        return;
    }
    // The set and the grid change only after the stored list did, so a refused or failed addition
    // leaves the view as it was.
    if (r != ReportList::eChanged || !m_spGridView) return;
    m_setPaths.insert(chosen);
    const int row = AppendRow(chosen, 0);
    m_spGridView->SelectRows({row});
}

void CViewThesisProposalList::OpenSelected() {
    GridKeyMap keys;
    SelectedCount(&keys);
    for (const auto& [second, set] : keys)
        for (const std::wstring& key : set) {
            const std::wstring path = PathOfKey(key);
            // Documents open minimized and without taking the focus, so a selection of several
            // does not bring one window after another to the front. A missing file gives a message
            // and the loop goes on with the next.
            if (PathFileExistsW(path.c_str())) OpenDocument(path, SW_SHOWMINNOACTIVE);
            else CGlobalRes::Instance().MessageBox(nullptr, L"原文档不存在", kOpenCaption, MB_TASKMODAL);
        }
}

void CViewThesisProposalList::OnDeleteThesis() {
    GridKeyMap keys;
    if (SelectedCount(&keys) == 0) return;
    int toBin = 0;
    std::shared_ptr<Oru::IUIWindow> ask = m_spUIFactory ? m_spUIFactory->CreateUIWindow(kDeleteWindow, nullptr, FALSE)
                                                        : nullptr;
    if (ask) {
        // Any result but 1 cancels before anything is changed. Without the question window toBin
        // stays 0, so only the list entries are removed and the files remain.
        if (ask->DoModal(m_hWnd, WS_OVERLAPPEDWINDOW, WS_EX_DLGMODALFRAME, nullptr) != 1) return;
        std::shared_ptr<Oru::ICtrlUnit> check;
        ask->FindCtrl(check, kDeleteCheck);
        if (auto* item = dynamic_cast<Oru::ICtrlCheckItem*>(check.get())) toBin = item->GetCheck() != 0 ? 1 : 0;
    }
    for (const auto& [second, set] : keys)
        for (const std::wstring& key : set) {
            const std::wstring path = PathOfKey(key);
            if (toBin) {
                int code;
                if (path.size() > kShellPathChars) {
                    // The shell's buffer would cut the path into another one: refused.
                    code = ERROR_FILENAME_EXCED_RANGE;
                } else {
                    std::wstring from = path;
                    // pFrom is a list of strings that ends with an empty one. Without the extra
                    // zeros the shell would read on past the path.
                    from.append(2, L'\0');
                    SHFILEOPSTRUCTW op{};
                    op.hwnd = m_hWnd;
                    op.wFunc = FO_DELETE;
                    op.pFrom = from.c_str();
                    // Undo permission is what sends the file to the recycle bin. The shell's own
                    // question and error windows are turned off because the user has already been
                    // asked and failures are reported below.
                    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI;
                    op.lpszProgressTitle = L"文档删除";
                    code = SHFileOperationW(&op);
                }
                // The function returns its error code directly. The message for a failure does not
                // end the loop: the entry still leaves the stored list and the remaining rows are
                // handled.
                if (code != 0) {
                    const std::wstring text =
                        code == 2 ? vemo::text::FormatW(L"要删除的报告《%s》文档不存在", path.c_str())
                        : code == ERROR_FILENAME_EXCED_RANGE
                            ? vemo::text::FormatW(L"报告文档《%s》的路径过长，不能移到回收站", path.c_str())
                            : vemo::text::FormatW(L"删除报告文档《%s》到回收站失败，错误码%d", path.c_str(), code);
                    CXLOG_ERR(L"ViewThesisProposalList View::CViewThesisProposalList::OnDeleteThesis %s", text.c_str());
                    CGlobalRes::Instance().MessageBox(CGlobalRes::Instance().GetMainWnd(), text.c_str(), L"删除文档",
                                                      MB_OK);
                }
            }
            ReportList::RemoveFromReportList(path, m_strKey);
            m_setPaths.erase(path);
        }
    // The rows go last because PathOfKey reads each path from the grid; removed earlier, their
    // paths could no longer be found.
    m_spGridView->RemoveItems(keys);
}

void CViewThesisProposalList::ExportSelected() {
    GridKeyMap keys;
    if (SelectedCount(&keys) == 0) return;
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = GetActiveWindow();
    info.pszDisplayName = name;
    info.lpszTitle = L"请选择导出路径";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = &BrowseStart;
    // The pointer goes into a static string that is not changed until the dialog has closed, so
    // BrowseStart can still read it.
    info.lParam = LastExportFolder().empty() ? 0 : reinterpret_cast<LPARAM>(LastExportFolder().c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return;
    wchar_t buffer[MAX_PATH * 4] = {};
    const bool got = SHGetPathFromIDListW(chosen, buffer) != FALSE;
    // The item list belongs to the caller and is freed before the result is tested, so the early
    // return does not leak it.
    ILFree(chosen);
    if (!got) return;
    const std::wstring folder = WithoutTrailingSeparators(buffer);
    LastExportFolder() = folder;
    int exported = 0;
    for (const auto& [second, set] : keys)
        for (const std::wstring& key : set) {
            const std::wstring source = PathOfKey(key);
            // A document already in the chosen folder counts as exported without a copy; otherwise
            // its own file would be found as the target and a second one made under a new name.
            if (SameFolder(FolderOf(source), folder)) {
                ++exported;
                continue;
            }
            std::wstring target = vemo::text::FormatW(L"%s\\%s", folder.c_str(), FileName(source).c_str());
            if (PathFileExistsW(target.c_str())) target = MakeUniqueFileName(target);
            // TRUE makes the copy fail if the target exists, so a file that appeared after the
            // check is not overwritten. Failed copies are just not counted: of three documents,
            // one already there, one copied and one missing, the message reports 2.
            if (CopyFileW(source.c_str(), target.c_str(), TRUE)) ++exported;
        }
    CGlobalRes::Instance().MessageBox(
        nullptr, vemo::text::FormatW(L"成功导出 %d 篇文档到\r\n %s ", exported, folder.c_str()).c_str(), L"导出报告文档",
        MB_OK | MB_ICONINFORMATION);
}

void CViewThesisProposalList::ShowProperties() {
    // One report selected: the properties of its file.
    GridKeyMap keys;
    if (SelectedCount(&keys) != 1) return;
    for (const auto& [second, set] : keys) {
        // With one row selected, the first group that is not empty holds its key.
        if (set.empty()) continue;
        if (auto property = IProperty::NewObj()) property->ShowFileProperty(m_hWnd, PathOfKey(*set.begin()));
        return;
    }
}

LRESULT CViewThesisProposalList::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            return OnCreate();
        case WM_SIZE:
            OnSize();
            return 0;
        case WM_CONTEXTMENU:
            // The position is in screen coordinates and can be negative on a monitor left of or
            // above the main one, so the sign must be kept.
            OnContextMenu(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam);
            // The range test relies on the ids of this view's commands lying between these two; a
            // command added outside them would go to DefWindowProcW and do nothing here.
            if (id >= kCmdAddThesis && id <= kCmdThesisProperties) {
                OnCommand(id);
                return 0;
            }
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        }
        case WM_NCDESTROY: {
            HWND gone = m_hWnd;
            // Both handles are cleared because the grid window is gone with its parent. OnSize and
            // OnContextMenu then return at once, and the destructor does not destroy the window
            // again.
            m_hWnd = nullptr;
            m_hGridWnd = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

}  // namespace View
