/*
 * Shows the recycle bins: a root page whose three entries send the frame to the unit, literature
 * or note bin, and the grid lists of the first two. A list window makes its grid and attaches to
 * the data server's notices when it is created; ShowItem then fills the rows. Selecting rows
 * switches the restore and delete commands, and a chosen command reaches the derived list's
 * OnCommand, which calls the data server directly or runs a batch through RunOperation. Later
 * notices add or remove single rows and recount the selection, until WM_DESTROY or the destructor
 * detaches the list.
 */
#include "Code/VemoLumio/Views/ViewRecycle.h"

#include <algorithm>
#include <cwctype>

#include "Code/VemoLumio/Panes/DelFileTip.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Text/Format.h"

namespace View {

namespace {

constexpr wchar_t kRootClass[] = L"CViewRecycleRoot";
constexpr wchar_t kListClass[] = L"CViewRecycleList";
constexpr int kRootPage = 900119;
constexpr wchar_t kRestoreCaption[] = L"还原状态提示";

// Made at the first use and empty until SetBinOperationRunner fills it; while it is empty,
// RunOperation goes to the progress window.
BinOperationRunner& Runner() {
    static BinOperationRunner runner;
    return runner;
}

DeleteQuestion& Question() {
    static DeleteQuestion question;
    return question;
}

// The bins' batch operations in the progress window, which reports their outcome itself.
int RunInProgressWindow(int operation, const GridKeyMap& selection, int count, HWND owner) {
    CProgressDlg dlg;
    switch (operation) {
        case eProgressEmptyLiteratureBin: return dlg.EmptyLiteratureRecycleBin(operation, owner);
        case eProgressDeleteFromRecycleBin: return dlg.DeleteFromRecycleBin(operation, selection, count, owner);
        case eProgressRestoreAllLiterature: return dlg.RestoreAllLiterature(operation, owner);
        case eProgressRestoreLiterature: return dlg.RestoreLiterature(operation, selection, count, owner);
        case eProgressRestoreAllVuns: return dlg.RestoreAllVuns(operation, owner);
        case eProgressEmptyVunBin: return dlg.EmptyVunRecycleBin(operation, owner);
        case eProgressDeleteRecycledVuns: return dlg.DeleteRecycledVuns(operation, selection, count, owner);
        default: return 0;
    }
}

// The delete-for-good question, unless the user switched it off ("DelFileTip").
bool AskDeleteForGood(HWND owner, int count) {
    const std::wstring text = count == 1 ? std::wstring(L"确实要彻底删除此项吗？")
                                         : vemo::text::FormatW(L"确实要彻底删除这%d项吗？", count);
    return ConfirmDeleteForGood(text, owner);
}

// Gives the extension in lower case with its dot, so .PDF and .pdf share one cached icon:
// D:\a\Report.PDF gives .pdf. In D:\a.b\paper the last dot stands before the last separator and
// belongs to a folder, so the result is empty.
std::wstring Extension(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (cut != std::wstring::npos && dot < cut)) return {};
    std::wstring ext = path.substr(dot);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    return ext;
}

}  // namespace

void SetBinOperationRunner(BinOperationRunner runner) { Runner() = std::move(runner); }
void SetDeleteQuestion(DeleteQuestion question) { Question() = std::move(question); }

// ---- The bin root ----

CViewRecycleRoot::~CViewRecycleRoot() {
    m_spPage.reset();
    if (m_hWnd && IsWindow(m_hWnd)) {
        // The user data is cleared before DestroyWindow, because the destruction sends messages
        // while this object is already being torn down.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

HWND CViewRecycleRoot::Create(HWND parent) {
    // The class is registered once for the process; a failure is remembered as well, and later
    // calls return null without trying again.
    static const bool registered =
        RegisterObjectClass<CViewRecycleRoot>(kRootClass, 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!registered) return nullptr;
    CreateWindowExW(0, kRootClass, L"", WS_CHILD, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent,
                    nullptr, nullptr, this);
    // m_hWnd is returned in place of the result of CreateWindowExW, so it has to be set while the
    // window is being created, from the pointer passed as its parameter.
    return m_hWnd;
}

int CViewRecycleRoot::OnControlEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT, LPARAM) {
    if (event != Oru::UIEVENT_LBUTTONUP || !ctrl) return 0;
    int kind = -1;
    switch (ctrl->GetID()) {
        case 90085: kind = eItemRecycleVun; break;
        case 90086: kind = eItemRecycleLiterature; break;
        case 90087: kind = eItemRecycleNote; break;
        default: return 0;
    }
    auto item = std::make_shared<SItemData>();
    item->nCount = -1;
    item->nType = kind;
    CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
    return 0;
}

LRESULT CViewRecycleRoot::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            auto factory = CGlobalRes::Instance().GetUIFactory();
            if (factory) m_spPage = factory->CreateUIWindow(kRootPage, nullptr, TRUE);
            if (m_spPage) {
                m_spPage->SetEventHandler([this](Oru::EVENTTYPE e, const std::shared_ptr<Oru::ICtrlUnit>& c, UINT w,
                                                 LPARAM l) { return OnControlEvent(e, c, w, l); });
                RECT r{0, 0, 800, 700};
                m_hPage = m_spPage->Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, &r);
            }
            // Zero lets the creation go on even when the page couldn't be made; the view then
            // stays blank, and WM_SIZE skips the missing page.
            return 0;
        }
        case WM_SIZE:
            // The page fills the view, however large the view is (made at 800 x 700).
            if (m_hPage && IsWindow(m_hPage))
                SetWindowPos(m_hPage, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        // The last message of a window. The handle is cleared so the destructor doesn't destroy
        // the window again, and the saved copy serves the final DefWindowProcW call.
        case WM_NCDESTROY: {
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            m_hPage = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

// ---- What the two lists share ----

CViewRecycleList::CViewRecycleList(int configString, UINT restoreId, UINT deleteId, UINT restoreAllId, UINT emptyId,
                                   const wchar_t* restoreAllText, const wchar_t* emptyText)
    : m_nConfigString(configString), m_restoreId(restoreId), m_deleteId(deleteId), m_restoreAllId(restoreAllId),
      m_emptyId(emptyId), m_restoreAllText(restoreAllText), m_emptyText(emptyText) {
    m_spUIFactory = CGlobalRes::Instance().GetUIFactory();
}

// The data server was given a pointer to this object in OnCreate, so it has to be detached before
// the object goes. m_attached keeps this and WM_DESTROY from detaching twice.
CViewRecycleList::~CViewRecycleList() {
    if (m_attached) ISwitchboard::Instance().DetachDataNotice(this);
    m_attached = false;
    m_spGridView.reset();
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

HWND CViewRecycleList::Create(HWND parent) {
    static const bool registered =
        RegisterObjectClass<CViewRecycleList>(kListClass, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!registered) return nullptr;
    // The pointer reaches the window procedure untyped, so it is passed as the class
    // RegisterObjectClass was given, and both bins can share one window class.
    CreateWindowExW(0, kListClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, static_cast<CViewRecycleList*>(this));
    return m_hWnd;
}

std::wstring CViewRecycleList::User() const { return ZySysUser::Instance().GetUser(); }

// Runs while CreateWindowExW is still at work, and needs m_hWnd already set as the grid's parent.
// Attaching comes last, so the first notice finds the grid in place. Without a grid the window
// still opens, and the notice handlers test for it.
int CViewRecycleList::OnCreate() {
    m_spGridView = IGridView::NewObj();
    if (m_spGridView) {
        const wchar_t* name = m_spUIFactory ? m_spUIFactory->GetStringText(m_nConfigString, 0) : nullptr;
        m_hGridWnd = m_spGridView->Create(m_hWnd, name ? name : L"");
        m_spGridView->SetNotifyCallback([this](std::wstring key, EListCtrlNotify kind, unsigned a, int b) {
            return OnListNotify(std::move(key), kind, a, b);
        });
        m_spGridView->SetListFlag(1);
        OnSize();
    }
    ISwitchboard::Instance().AttachDataNotice(this);
    m_attached = true;
    return 0;
}

void CViewRecycleList::OnSize() {
    if (!m_hGridWnd) return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    MoveWindow(m_hGridWnd, 0, 0, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    ShowWindow(m_hGridWnd, SW_SHOW);
}

// Adds up the selection over all outer keys: two rows under one and one under another give 3. out
// may be null; otherwise it receives the keys and loses what it held.
int CViewRecycleList::SelectedCount(GridKeyMap* out) {
    GridKeyMap keys;
    if (m_spGridView) m_spGridView->GetSelectedKeys(keys);
    int n = 0;
    for (const auto& [second, set] : keys) n += static_cast<int>(set.size());
    if (out) *out = std::move(keys);
    return n;
}

// Tells the frame whether the restore and delete commands have something to act on. It has to run
// after each change of rows or selection, or the two would keep their old state.
void CViewRecycleList::Recount() {
    GridKeyMap keys;
    if (!m_spGridView || !m_spGridView->GetSelectedKeys(keys)) return;
    int n = 0;
    for (const auto& [second, set] : keys) n += static_cast<int>(set.size());
    m_bSelected = n > 0;
    CGlobalRes::Instance().NotifyFrameCommand(m_restoreId, m_bSelected ? 1 : 0, false);
    CGlobalRes::Instance().NotifyFrameCommand(m_deleteId, m_bSelected ? 1 : 0, false);
}

int CViewRecycleList::OnListNotify(std::wstring, EListCtrlNotify kind, unsigned int, int) {
    if (kind != eListNotifySelect) return 1;
    GridKeyMap keys;
    if (!m_spGridView || !m_spGridView->GetSelectedKeys(keys)) return 0;
    Recount();
    return 1;
}

HMENU CViewRecycleList::BuildContextMenu() {
    GridKeyMap keys;
    // An empty bin gets no menu at all, so the two whole-bin entries aren't offered with nothing
    // to act on. The caller destroys the menu it gets.
    if (!m_spGridView || !m_spGridView->GetSelectedKeys(keys) || m_spGridView->GetItemCount() < 1) return nullptr;
    int n = 0;
    for (const auto& [second, set] : keys) n += static_cast<int>(set.size());
    HMENU menu = CreatePopupMenu();
    if (n > 0) {
        AppendMenuW(menu, MF_STRING, m_restoreId, L"还原");
        AppendMenuW(menu, MF_STRING, m_deleteId, L"彻底删除");
    }
    AppendMenuW(menu, MF_STRING, m_restoreAllId, m_restoreAllText);
    AppendMenuW(menu, MF_STRING, m_emptyId, m_emptyText);
    return menu;
}

// The choice doesn't come back from TrackPopupMenu here: it arrives at m_hWnd as WM_COMMAND, and
// OnMessage passes it to the derived class's OnCommand.
void CViewRecycleList::OnContextMenu() {
    HMENU menu = BuildContextMenu();
    if (!menu) return;
    POINT pt{};
    GetCursorPos(&pt);
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, CGlobalRes::MenuPointX(pt.x, pt.y), pt.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

int CViewRecycleList::RunOperation(int operation, const GridKeyMap& selection, int count) {
    HWND owner = m_hGridWnd ? m_hGridWnd : m_hWnd;
    return Runner() ? Runner()(operation, selection, count, owner) : RunInProgressWindow(operation, selection, count, owner);
}

// Nothing selected means no question. A question set from outside takes the place of the built-in
// one, and whichever is used has to answer true before the operation runs.
void CViewRecycleList::DeleteSelected(int operation) {
    GridKeyMap keys;
    const int n = SelectedCount(&keys);
    if (n == 0) return;
    if (Question() ? !Question()(m_hWnd, n) : !AskDeleteForGood(m_hWnd, n)) return;
    RunOperation(operation, keys, n);
}

LRESULT CViewRecycleList::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            return OnCreate();
        case WM_SIZE:
            OnSize();
            return 0;
        case WM_CONTEXTMENU:
            OnContextMenu();
            return 0;
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam);
            if (id == m_restoreId || id == m_deleteId || id == m_restoreAllId || id == m_emptyId) {
                OnCommand(id);
                return 0;
            }
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        }
        // Detaches while the window still stands, so the notices end before the grid's window is
        // destroyed; lowering the flag leaves the destructor nothing to detach.
        case WM_DESTROY:
            if (m_attached) ISwitchboard::Instance().DetachDataNotice(this);
            m_attached = false;
            return 0;
        case WM_NCDESTROY: {
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            // The grid's window is gone by now: children are destroyed between WM_DESTROY and
            // WM_NCDESTROY. With this handle null, a later OnSize returns at once.
            m_hGridWnd = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

// ---- The unit bin ----

CViewRecycleVun::CViewRecycleVun()
    : CViewRecycleList(40064, kCmdRestoreVun, kCmdDeleteVun, kCmdRestoreAllVun, kCmdEmptyVun, L"还原所有学习单元",
                       L"清空学习单元回收站") {}

// Needs a grid, which the callers check first. The cells are filled through the row InsertRow
// returns rather than through position, and the time goes into column 19, the one ShowItem marks
// as sorted.
void CViewRecycleVun::InsertVunRow(int position, const SVunInfo& vun) {
    const int row =
        m_spGridView->InsertRow(position, 1, std::to_wstring(position), L"", 11, vun.sVunGuid, vun.sUserId);
    m_spGridView->SetCellText(row, 5, vun.sVunName, L"", 0xffff);
    m_spGridView->SetCellText(row, 19, vun.sLocalModifyTime, L"", 0xffff);
}

// Keeps the item and flag even without a grid. The old rows are cleared before the request, so a
// failed read leaves an empty list and returns 0.
int CViewRecycleVun::ShowItem(std::shared_ptr<SItemData> item, int flag) {
    m_spItem = std::move(item);
    m_nFlag = flag;
    if (!m_spGridView) return 1;
    if (m_hWnd) {
        m_spGridView->ClearList();
        RecordList<SVunInfo> vuns;
        if (ISwitchboard::Instance().GetAllRecycleVun(vuns, User(), -1) != 0) return 0;
        int position = 0;
        for (const auto& v : vuns)
            if (v) InsertVunRow(position++, *v);
    }
    m_spGridView->SetSortMark(19, 1);
    return 1;
}

// Restores unit by unit, straight at the data server and without the progress window. The rows
// stay here until OnRecycleVunNotice removes them.
void CViewRecycleVun::RestoreSelected() {
    GridKeyMap keys;
    if (SelectedCount(&keys) == 0) return;
    for (const auto& [second, set] : keys)
        for (const std::wstring& vun : set) ISwitchboard::Instance().RestoreRecycleVun(vun, User());
}

void CViewRecycleVun::OnCommand(UINT id) {
    switch (id) {
        case kCmdRestoreVun: RestoreSelected(); break;
        case kCmdDeleteVun: DeleteSelected(12); break;
        case kCmdRestoreAllVun: RunOperation(10, {}, 0); break;
        case kCmdEmptyVun: RunOperation(11, {}, 0); break;
        default: break;
    }
}

void CViewRecycleVun::OnRecycleVunNotice(Text vunGuid, Text) {
    if (!m_spGridView) return;
    m_spGridView->RemoveItems({{vunGuid, {vunGuid}}});
    Recount();
}

void CViewRecycleVun::AppendUnit(const std::wstring& vunGuid) {
    if (!m_spGridView) return;
    // The rows run from 0, so the count is the place behind the last one: with 5 rows the new one
    // goes in at 5.
    const int position = m_spGridView->GetItemCount();
    std::shared_ptr<SVunInfo> vun;
    if (ISwitchboard::Instance().GetVun(vun, vunGuid, User(), -1, 1) != 0 || !vun) return;
    // A unit already listed keeps its one row.
    if (m_spGridView->FindRowByKey(vun->sVunGuid, vun->sUserId, FALSE) >= 0) return;
    InsertVunRow(position, *vun);
    Recount();
}

void CViewRecycleVun::OnDeleteVunNotice(Text vunGuid, Text) {
    if (m_hWnd) AppendUnit(vunGuid);
}

void CViewRecycleVun::OnNotice10155(Text vunGuid, Text) { AppendUnit(vunGuid); }

// ---- The literature bin ----

CViewRecycleLiterature::CViewRecycleLiterature()
    : CViewRecycleList(40063, kCmdRestoreLiterature, kCmdDeleteLiterature, kCmdRestoreAllLiterature,
                       kCmdEmptyLiterature, L"还原所有资料", L"清空资料回收站") {}

// Adds the row of one deleted item: kind 1 is literature, kind 0 a folder. The record can come
// ready from ReadTrashRecords; when it is null it is read here, and literature whose record can't
// be read gets no row. The row's keys are the item's own guid and its unit's, by which the check
// for doubles in OnNotice10193 finds it again.
void CViewRecycleLiterature::InsertTrashRow(int position, const STrash& item, std::shared_ptr<SLiteratureInfo> record) {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    int row = -1;
    if (item.nType == 1) {
        if (!record && (sb.GetLiteratureInfo(record, item.sVunGuid, user, item.sLiterGuid, 514, 0) != 0 || !record))
            return;
        int value = 2;
        if (!record->sPath.empty()) {
            // The system icon depends on the extension alone: asked once per extension.
            const std::wstring ext = Extension(record->sPath);
            auto it = m_iconOfExtension.find(ext);
            if (it == m_iconOfExtension.end())
                it = m_iconOfExtension.emplace(ext, m_spGridView->GetFileIcon(record->sPath)).first;
            const int index = it->second;
            // The low 16 bits carry the icon index, and an index above 12 also sets 0x60000: 5
            // stays 5, while 20 becomes 0x60014.
            value = (index & 0xffff) | (index > 12 ? 0x60000 : 0);
        }
        row = m_spGridView->InsertRow(position, 1, std::to_wstring(position), L"", value, item.sCategoryLiteraGuid,
                                      item.sVunGuid);
        // Ties the row's key to the literature it shows, so OnUpdateLiteratureInfoNotice can get
        // from a changed record to its rows.
        m_mapLiterature[item.sCategoryLiteraGuid] = item.sLiterGuid;
        m_spGridView->SetCellText(row, 5, record->sTitle, L"", 0xffff);
        m_spGridView->SetCellText(row, 18, L"文献", L"", 0xffff);
    } else if (item.nType == 0) {
        row = m_spGridView->InsertRow(position, 1, std::to_wstring(position), L"", 3, item.sCategoryGuid,
                                      item.sVunGuid);
        std::shared_ptr<SLiteratureFolder> folder;
        if (sb.GetCategoryInfo(folder, item.sVunGuid, user, item.sCategoryGuid, -1) == 0 && folder) {
            m_spGridView->SetCellText(row, 5, folder->sCategoryName, L"", 0xffff);
            m_spGridView->SetCellText(row, 18, L"文献夹", L"", 0xffff);
        }
    } else {
        // An item of another kind is not listed.
        return;
    }
    m_spGridView->SetCellText(row, 17, item.sPath, L"", 0xffff);
    m_spGridView->SetCellText(row, 19, item.sModifyTime, L"", 0xffff);
}

// Reads a unit's literature records ahead in batches, keyed by literature guid, to spare ShowItem
// a request for each row. The result may lack records: a failed batch ends the reading, and those
// read before it are still returned.
std::map<std::wstring, std::shared_ptr<SLiteratureInfo>> CViewRecycleLiterature::ReadTrashRecords(
    const std::wstring& vunGuid, const std::vector<std::shared_ptr<STrash>>& items) {
    // Keys a request: the rows of a bin come in a few requests, none of them large.
    constexpr size_t kBatch = 200;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    std::vector<std::wstring> keys;
    for (const auto& t : items)
        if (t && t->nType == 1) keys.push_back(t->sLiterGuid);
    std::map<std::wstring, std::shared_ptr<SLiteratureInfo>> records;
    // 450 keys make three requests, of 200, 200 and 50; std::min stops the last at the end of
    // keys. No keys, no request.
    for (size_t at = 0; at < keys.size(); at += kBatch) {
        const std::vector<std::wstring> batch(keys.begin() + static_cast<std::ptrdiff_t>(at),
                                              keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), at + kBatch)));
        RecordList<SLiteratureInfo> read;
        if (sb.GetMultiLiteratureInfo(read, vunGuid, user, batch, 514, 0) != 0) {
            // A data server without the request: InsertTrashRow reads the rest one by one.
            CXLOG_MSG(L"the bin's records are read one by one: the batch request failed (0x%X)",
                      static_cast<unsigned>(GetLastError()));
            break;
        }
        for (const auto& r : read)
            if (r) records[r->sLiterGuid] = r;
    }
    return records;
}

int CViewRecycleLiterature::ShowItem(std::shared_ptr<SItemData> item, int flag) {
    m_spItem = std::move(item);
    m_nFlag = flag;
    if (!m_spGridView) return 1;
    if (m_hWnd) {
        // The maps describe the rows about to be cleared, and m_vuns decides later which units'
        // notices count, so all of it starts empty.
        m_vuns.clear();
        m_mapLiterature.clear();
        m_iconOfExtension.clear();
        m_spGridView->ClearList();
        ISwitchboard& sb = ISwitchboard::Instance();
        const std::wstring user = User();
        RecordList<SVunInfo> vuns;
        if (sb.GetAllVun(vuns, user, -1) != 0) return 0;
        for (const auto& v : vuns)
            if (v) m_vuns.push_back(v);
        for (const auto& v : m_vuns) {
            RecordList<STrash> items;
            if (sb.GetMultiRecycleInfo(items, v->sVunGuid, user, -1) != 0) return 0;
            const auto records = ReadTrashRecords(v->sVunGuid, items);
            int position = 0;
            for (const auto& t : items) {
                if (!t) continue;
                // Folders, and literature the batches didn't bring, end up with a null record; for
                // the latter InsertTrashRow makes its own request.
                auto found = t->nType == 1 ? records.find(t->sLiterGuid) : records.end();
                InsertTrashRow(position++, *t, found == records.end() ? nullptr : found->second);
            }
        }
    }
    m_spGridView->SetSortMark(19, 1);
    return 1;
}

// Limits the notices to units read by the last ShowItem, which puts no null entries into m_vuns,
// so none are tested for here.
bool CViewRecycleLiterature::IsLoadedUnit(const std::wstring& vunGuid) const {
    for (const auto& v : m_vuns)
        if (v->sVunGuid == vunGuid) return true;
    return false;
}

// Restores the selection, asking first about each closed unit. A unit that isn't closed, or can't
// be read, is kept without a question; a refused one is taken out of keys with its items. With 2
// items in an open unit and 3 in a closed one, a refusal leaves a total of 2.
void CViewRecycleLiterature::RestoreSelected() {
    GridKeyMap keys;
    if (!m_spGridView || !m_spGridView->GetSelectedKeys(keys)) return;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    int total = 0;
    std::set<std::wstring> toOpen;
    for (auto it = keys.begin(); it != keys.end();) {
        const std::wstring& vunGuid = it->first;
        std::shared_ptr<SVunInfo> vun;
        if (it->second.empty() || sb.GetVun(vun, vunGuid, user, -1, 0) != 0 || !vun || vun->nIsClosed != 1) {
            total += static_cast<int>(it->second.size());
            ++it;
            continue;
        }
        std::wstring name, label;
        std::shared_ptr<STrash> first;
        if (sb.GetRecycleInfo(first, vunGuid, user, *it->second.begin(), -1) == 0 && first) {
            if (first->nType == 1) {
                std::shared_ptr<SLiteratureInfo> record;
                if (sb.GetLiteratureInfo(record, first->sVunGuid, user, first->sLiterGuid, 2, 0) == 0 && record)
                    name = record->sTitle;
                label = vemo::text::FormatW(L"文献<%s>", name.c_str());
            } else {
                std::shared_ptr<SLiteratureFolder> folder;
                if (sb.GetCategoryInfo(folder, first->sVunGuid, user, first->sCategoryGuid, -1) == 0 && folder)
                    name = folder->sCategoryName;
                label = vemo::text::FormatW(L"文献夹<%s>", name.c_str());
            }
        }
        const std::wstring question =
            name.empty()
                ? vemo::text::FormatW(L"部分资料所在学习单元<%s>为关闭状态，是否激活并还原？", vun->sVunName.c_str())
                : vemo::text::FormatW(L"%s所属学习单元<%s>为关闭状态，是否激活并还原？", label.c_str(),
                                      vun->sVunName.c_str());
        if (CGlobalRes::Instance().MessageBox(m_hWnd, question.c_str(), kRestoreCaption,
                                              MB_YESNO | MB_ICONQUESTION) == IDYES) {
            toOpen.insert(vunGuid);
            total += static_cast<int>(it->second.size());
            ++it;
        } else {
            it = keys.erase(it);
        }
    }
    // Zero when nothing was selected or each unit was refused.
    if (total <= 0) return;
    RunOperation(4, keys, total);
    // Comes after the operation has returned, so the units the user agreed to open are sent to the
    // frame once the progress window is done.
    for (const std::wstring& vun : toOpen) CGlobalRes::Instance().SendTextToFrame(vun, 1);
}

void CViewRecycleLiterature::OnCommand(UINT id) {
    switch (id) {
        case kCmdRestoreLiterature: RestoreSelected(); break;
        case kCmdDeleteLiterature: DeleteSelected(2); break;
        case kCmdRestoreAllLiterature: RunOperation(3, {}, 0); break;
        case kCmdEmptyLiterature: RunOperation(0, {}, 0); break;
        default: break;
    }
}

void CViewRecycleLiterature::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    if (!liter || !m_spGridView) return;
    // One literature can stand under several keys, each with its own row, so the loop goes on
    // after a hit. A key without a row is passed over.
    for (const auto& [key, literGuid] : m_mapLiterature) {
        if (literGuid != liter->sLiterGuid) continue;
        const int row = m_spGridView->FindRowByKey(key, L"", FALSE);
        if (row < 0) continue;
        m_spGridView->SetCellText(row, 5, liter->sTitle, L"", 0xffff);
        m_spGridView->UpdateItem(key);
    }
}

void CViewRecycleLiterature::OnNotice10193(Text itemId, Text vunGuid, Text) {
    if (!m_hWnd || !m_spGridView || !IsLoadedUnit(vunGuid) || !IsWindowVisible(m_hWnd)) return;
    const int position = m_spGridView->GetItemCount();
    std::shared_ptr<STrash> item;
    if (ISwitchboard::Instance().GetRecycleInfo(item, vunGuid, User(), itemId, -1) != 0 || !item) return;
    // The unit's guid is the row's second key, needed both for the check for doubles and for the
    // row itself, so an empty one is filled from the notice.
    if (item->sVunGuid.empty()) item->sVunGuid = vunGuid;
    // The notice of an item the list already shows (read with the list, or told twice) adds
    // no second row.
    const std::wstring& key = item->nType == 1 ? item->sCategoryLiteraGuid : item->sCategoryGuid;
    if (m_spGridView->FindRowByKey(key, item->sVunGuid, FALSE) >= 0) return;
    InsertTrashRow(position, *item);
    Recount();
}

// A hidden list takes removals as well, while OnNotice10193 adds rows just to a visible one.
void CViewRecycleLiterature::OnRecycleItemNotice(Text itemId, Text vunGuid, Text, int kind) {
    if (!m_hWnd || !m_spGridView || !IsLoadedUnit(vunGuid)) return;
    m_spGridView->RemoveItems({{vunGuid, {itemId}}});
    Recount();
    // Drops the entry with its row, so a later update doesn't look for a row that is gone. Folders
    // have no entry here.
    if (kind == 1) m_mapLiterature.erase(itemId);
}

}  // namespace View
