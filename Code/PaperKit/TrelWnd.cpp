/*
 * Shows the pushes of one record in a child pane and imports the lines the user picks.
 * SetLiterature keeps the record's keys, LoadLiterature asks the switchboard or the courier's
 * search, and ShowState chooses the visible face from what it then finds; a matching notice starts
 * again at SetLiterature. Clicks in the list reach OnListEvent, which keeps the check boxes in
 * step or calls ImportRecords. A line's position, its control ID less kTrelFirstItemId and its
 * index in m_records are one and the same number, and the import relies on that. Create attaches
 * the pane to both notice sources; Close detaches it.
 */
#include "Code/PaperKit/TrelWnd.h"

#include <mutex>
#include <set>

#include "Code/PaperKit/PaneText.h"
#include "Code/PaperKit/PushFormat.h"
#include "Code/PaperKit/PushImport.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"

namespace paperkit {

namespace {

constexpr wchar_t kClassName[] = L"PaperKitTrelWnd";
constexpr int kListWindow = 90023, kEmptyWindow = 90024, kContainer = 900031, kSelectAll = 900032,
              kImportChecked = 900030, kEmptyText = 900082;
// These IDs repeat in each line of the list, so a check box or import button does not tell its
// row; only the line's own ID, set in FillPushList, does.
constexpr int kItem = 80011, kItemText = 80114, kItemCheck = 800112, kItemImport = 800113;
constexpr wchar_t kNoFolder[] = {wchar_t(0xFFFF), 0};
constexpr int kImportUsageBase = 800;

// An empty pointer gives null here too, so callers test the result only.
Oru::ICtrlContainer* AsContainer(const std::shared_ptr<Oru::ICtrlUnit>& c) {
    return dynamic_cast<Oru::ICtrlContainer*>(c.get());
}

// The pointer returned is borrowed: the local owner ends with the call, so it may be used only
// while the item stays in its container.
Oru::ICtrlCheckItem* ItemCheck(const std::shared_ptr<Oru::ICtrlUnit>& item) {
    std::shared_ptr<Oru::ICtrlUnit> check;
    if (auto* box = AsContainer(item)) box->FindChild(check, kItemCheck, TRUE);
    return dynamic_cast<Oru::ICtrlCheckItem*>(check.get());
}

}  // namespace

// Runs before the members are destroyed, so m_wait and m_select still exist while DestroyWindow
// takes their child windows down. The user data is cleared first, which keeps WM_DESTROY from
// writing to this object.
TrelWndImpl::~TrelWndImpl() {
    if (m_attached) Close();
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

int TrelWndImpl::Create(HWND parent, const RECT* rect) {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &TrelWndImpl::WndProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
    });
    const RECT r = rect ? *rect : RECT{0, 0, 0, 0};
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r.left, r.top,
                    r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, this);
    // WndProc sets m_hWnd during WM_NCCREATE, so the result of CreateWindowExW is not needed. The
    // return value is 1 on failure as well; a caller cannot tell from it whether there is a
    // window.
    if (!m_hWnd) return 1;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    if (auto factory = CUIFactoryHolder::Instance().GetUIFactory()) {
        m_list = factory->CreateUIWindow(kListWindow, nullptr, TRUE);
        if (m_list) {
            m_list->SetEventHandler([this](Oru::EVENTTYPE e, const std::shared_ptr<Oru::ICtrlUnit>& c, UINT, LPARAM) {
                return OnListEvent(e, c);
            });
            m_list->Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, &client);
        }
        m_empty = factory->CreateUIWindow(kEmptyWindow, nullptr, TRUE);
        if (m_empty) m_empty->Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, &client);
    }
    m_wait.Create(m_hWnd, client, WS_CHILD | WS_VISIBLE);
    // The player starts with its window, so it is paused before the window is hidden; ShowState
    // resumes it for the wait face alone.
    m_wait.PauseAnimation(TRUE);
    ShowWindow(m_wait.GetHWND(), SW_HIDE);
    m_select.Create(m_hWnd, client, WS_CHILD | WS_VISIBLE);
    // Attached last, when the windows a notice may show or hide have been made.
    if (INetCourier* courier = INetCourier::Running()) courier->AttachNotify(this);
    ISwitchboard::Instance().AttachDataNotice(this);
    m_attached = true;
    return 1;
}

LRESULT CALLBACK TrelWndImpl::WndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* self = static_cast<TrelWndImpl*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->m_hWnd = h;
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (m == WM_CREATE) return 0;
    if (m == WM_DESTROY) {
        // When the parent destroys the window first, the null handle makes the destructor skip
        // DestroyWindow and turns later ShowState calls into no-ops.
        if (auto* self = reinterpret_cast<TrelWndImpl*>(GetWindowLongPtrW(h, GWLP_USERDATA))) self->m_hWnd = nullptr;
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// Ends the notices and drops the data, but leaves the window standing; the destructor destroys it.
int TrelWndImpl::Close() {
    if (INetCourier* courier = INetCourier::Running()) courier->DetachNotify(this);
    ISwitchboard::Instance().DetachDataNotice(this);
    m_attached = false;
    m_records.clear();
    m_candidates.clear();
    return 1;
}

int TrelWndImpl::ReloadIfHidden(int pushKind) {
    // IsWindowVisible also looks at the ancestors, so candidates in a hidden pane do not stop the
    // reload. When they do stop it, the new kind is not stored.
    if (m_select.GetHWND() && IsWindowVisible(m_select.GetHWND())) return 1;
    return SetLiterature(m_vunGuid, m_literGuid, pushKind);
}

// Reloads pass the members themselves as arguments; assigning a string to itself is harmless. Each
// call, a reload included, also resets m_folder to kNoFolder.
int TrelWndImpl::SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid, int pushKind) {
    m_vunGuid = vunGuid;
    m_literGuid = literGuid;
    m_kind = pushKind;
    m_folder = kNoFolder;
    ShowState(LoadLiterature() != 0);
    return 1;
}

BOOL TrelWndImpl::Show(BOOL show) { return m_hWnd ? ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE) : FALSE; }

BOOL TrelWndImpl::Move(const RECT* rect) {
    if (!rect || !m_hWnd) return FALSE;
    BOOL moved = MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The skin windows and the candidate window fill the client area; the wait window goes through
    // Layout, which also places its picture and text. The result is that of the last MoveWindow
    // made.
    for (const auto& w : {m_list, m_empty})
        if (w) moved = MoveWindow(w->GetHWND(), 0, 0, client.right, client.bottom, TRUE);
    m_wait.Layout(client);
    if (m_select.GetHWND()) moved = MoveWindow(m_select.GetHWND(), 0, 0, client.right, client.bottom, TRUE);
    return moved;
}

// Only as many characters of the notice's unit are compared as m_vunGuid has: with 36 stored, a
// notice of 40 matches on its first 36. A shorter one does not match. The record's GUID must be
// equal exactly.
bool TrelWndImpl::Matches(const std::wstring& vunGuid, const std::wstring& literGuid) const {
    return literGuid == m_literGuid && EqualsNoCase(vunGuid.substr(0, m_vunGuid.size()), m_vunGuid);
}

void TrelWndImpl::OnTrelDataNotify(const std::wstring&, const std::wstring&, int32_t) { ShowState(false); }

void TrelWndImpl::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    if (liter && Matches(liter->sVunGuid, liter->sLiterGuid)) SetLiterature(m_vunGuid, m_literGuid, m_kind);
}

void TrelWndImpl::OnNotice10206(Text vunGuid, Text literGuid) {
    if (Matches(vunGuid, literGuid)) SetLiterature(m_vunGuid, m_literGuid, m_kind);
}

void TrelWndImpl::OnNotice10207(Text vunGuid, Text literGuid, int pushKind) {
    if (Matches(vunGuid, literGuid) && pushKind == m_kind) SetLiterature(m_vunGuid, m_literGuid, m_kind);
}

// Returns 1 when ShowState may show the wait face and 0 when it should go to the empty face if
// nothing is stored. A platform link gives 1, a link to elsewhere 0, and a record without a link
// is searched for and gives 1.
int TrelWndImpl::LoadLiterature() {
    if (m_vunGuid.empty() || m_literGuid.empty()) return 0;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = CurrentUser();
    std::shared_ptr<SLiteratureInfo> record;
    if (sb.GetLiteratureInfo(record, m_vunGuid, user, m_literGuid, -1, -1) != 0 || !record) return 0;
    m_records.clear();
    m_candidates.clear();
    if (ParseDetailLink(record->sLink, true, false).Identified()) {
        sb.GetPushInfo(m_records, m_vunGuid, user, m_kind, m_literGuid);
        return 1;
    }
    if (!record->sLink.empty()) return 0;
    if (INetCourier* courier = INetCourier::Running()) courier->SearchLiterature(m_vunGuid, user, m_literGuid, m_candidates);
    return 1;
}

// Hides every face first and then shows one, in the order candidates, stored pushes, wait, empty.
// Candidates win even when pushes are stored, and `wait` counts only when both are missing.
void TrelWndImpl::ShowState(bool wait) {
    if (!m_hWnd) return;
    if (m_list) ShowWindow(m_list->GetHWND(), SW_HIDE);
    ShowWindow(m_select.GetHWND(), SW_HIDE);
    m_wait.PauseAnimation(TRUE);
    ShowWindow(m_wait.GetHWND(), SW_HIDE);
    if (m_empty) ShowWindow(m_empty->GetHWND(), SW_HIDE);
    if (!m_candidates.empty()) {
        m_select.SetCandidates(m_vunGuid, m_literGuid, m_candidates);
        ShowWindow(m_select.GetHWND(), SW_SHOW);
        m_face = EFace::kCandidates;
        return;
    }
    std::vector<std::shared_ptr<SPushLiterature>> records;
    ISwitchboard::Instance().GetPushInfo(records, m_vunGuid, CurrentUser(), m_kind, m_literGuid);
    if (!records.empty()) {
        // Must hold exactly the records about to be listed, because ImportRecords looks rows up
        // here.
        m_records = records;
        FillPushList(records);
        if (m_list) ShowWindow(m_list->GetHWND(), SW_SHOW);
        m_face = EFace::kList;
        return;
    }
    if (wait) {
        m_wait.PauseAnimation(FALSE);
        ShowWindow(m_wait.GetHWND(), SW_SHOWNORMAL);
        m_face = EFace::kWait;
        return;
    }
    if (m_empty) {
        std::shared_ptr<Oru::ICtrlUnit> text;
        m_empty->FindCtrl(text, kEmptyText);
        if (text) text->SetTextRes(m_kind == 2 ? 40100 : 40101);
        ShowWindow(m_empty->GetHWND(), SW_SHOW);
    }
    m_face = EFace::kEmpty;
}

void TrelWndImpl::FillPushList(const std::vector<std::shared_ptr<SPushLiterature>>& records) {
    if (!m_list) return;
    std::shared_ptr<Oru::ICtrlUnit> containerCtrl;
    m_list->FindCtrl(containerCtrl, kContainer);
    auto* container = AsContainer(containerCtrl);
    if (!container) return;
    container->RemoveAllChildren();
    for (size_t i = 0; i < records.size(); ++i) {
        std::shared_ptr<Oru::ICtrlUnit> item, text;
        // The ID carries the row: the third line gets 110001 + 2 = 110003, and OnListEvent
        // subtracts the base again.
        container->AddWidget(item, kTrelFirstItemId + static_cast<int>(i), kItem);
        if (auto* box = AsContainer(item)) box->FindChild(text, kItemText, TRUE);
        if (text) text->SetText(FormatPushLine(*records[i], m_kind, static_cast<int>(i)).c_str());
    }
    // The select-all box outlives the old lines, so its state is worked out anew from the new
    // ones.
    SyncChecks(0);
    m_list->PostRelayout(1);
}

// Empty past the last line, which is how CheckedRows and SyncChecks find the end.
std::shared_ptr<Oru::ICtrlUnit> TrelWndImpl::Item(int row) {
    if (!m_list || row < 0) return nullptr;
    std::shared_ptr<Oru::ICtrlUnit> containerCtrl, item;
    m_list->FindCtrl(containerCtrl, kContainer);
    if (auto* container = AsContainer(containerCtrl)) container->GetChildAt(item, row);
    return item;
}

std::vector<int> TrelWndImpl::CheckedRows() {
    std::vector<int> rows;
    for (int row = 0;; ++row) {
        auto item = Item(row);
        if (!item) break;
        if (auto* check = ItemCheck(item); check && check->GetCheck()) rows.push_back(row);
    }
    return rows;
}

// Mode 1 checks all lines, 2 clears them, and 0 leaves them and derives the select-all box: with 2
// of 3 checked it is cleared, with 3 of 3 set. Modes 1 and 2 return before that, since the box
// itself gave the order. A line without a check box counts as an item but never as checked.
void TrelWndImpl::SyncChecks(int mode) {
    int items = 0, checked = 0;
    for (int row = 0;; ++row) {
        auto item = Item(row);
        if (!item) break;
        ++items;
        auto* check = ItemCheck(item);
        if (!check) continue;
        if (mode == 1) check->SetCheck(1);
        if (mode == 2) check->SetCheck(0);
        checked += check->GetCheck() ? 1 : 0;
    }
    if (mode != 0 || !m_list) return;
    std::shared_ptr<Oru::ICtrlUnit> all;
    m_list->FindCtrl(all, kSelectAll);
    if (auto* box = dynamic_cast<Oru::ICtrlCheckItem*>(all.get())) box->SetCheck(checked == items ? 1 : 0);
}

// The event type is ignored; the control's ID alone decides.
int TrelWndImpl::OnListEvent(Oru::EVENTTYPE, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (!ctrl) return 1;
    switch (ctrl->GetID()) {
        case kSelectAll: {
            auto* box = dynamic_cast<Oru::ICtrlCheckItem*>(ctrl.get());
            SyncChecks(box && box->GetCheck() ? 1 : 2);
            break;
        }
        case kItemCheck: SyncChecks(0); break;
        case kItemImport: {
            std::shared_ptr<Oru::ICtrlUnit> item;
            // The button's direct parent is taken as the line, so the skin must not put another
            // container between them.
            ctrl->GetParent(item);
            if (item) ImportRecords(item->GetID() - kTrelFirstItemId);
            break;
        }
        case kImportChecked: ImportRecords(-1); break;
        default: break;
    }
    return 1;
}

void TrelWndImpl::ImportRecords(int row) {
    std::vector<int> rows;
    if (row < 0) rows = CheckedRows();
    else rows.push_back(row);
    if (rows.empty()) {
        MessageBoxW(m_hWnd, L"当前未选中文献。", L"提示", MB_ICONWARNING);
        return;
    }
    // The shown record's detail link, read before the chooser may move the pane to another unit.
    std::wstring shownLink;
    {
        std::shared_ptr<SLiteratureInfo> shown;
        if (ISwitchboard::Instance().GetLiteratureInfo(shown, m_vunGuid, CurrentUser(), m_literGuid, -1, -1) == 0 &&
            shown) {
            // The link is rebuilt from its database code and file name, so the usage record gets
            // the platform's form of it. It stays empty for a record not identified, and no usage
            // is then sent.
            const SDetailKeys keys = ParseDetailLink(shown->sLink, false, true);
            if (keys.Identified()) shownLink = PlatformDetailLink(keys.dbCode, keys.fileName);
        }
    }
    SImportTarget target;
    // False ends the import before anything is added.
    if (!ChooseImportTarget(m_vunGuid, m_literGuid, m_folder, m_hWnd, L"下载文献", target)) return;
    RecordList<SLiteratureInfo> records;
    // Rows outside m_records are dropped: with 3 records, row 3 is left out.
    for (int r : rows)
        if (r >= 0 && r < static_cast<int>(m_records.size())) records.push_back(PushToLiteratureInfo(*m_records[r]));
    if (records.empty()) return;
    const int rc = ISwitchboard::Instance().AddMultiLiterature(records, target.unit, CurrentUser(), target.folder, 0);
    // A failure is only logged, and neither the usage record nor FinishImport follows.
    if (rc != 0) {
        CXLOG_WARN(L"adding %d pushed records failed (%d)", static_cast<int>(records.size()), rc);
        return;
    }
    // Collected after the add; records without a GUID are left out and equal ones count once.
    std::set<std::wstring> guids;
    for (const auto& r : records)
        if (r && !r->sLiterGuid.empty()) guids.insert(r->sLiterGuid);
    // The usage record of an import from this kind's list: the kind plus 800, with the shown
    // record's detail link.
    if (!shownLink.empty()) INetCourier::Instance().OperationCollect(m_kind + kImportUsageBase, shownLink);
    FinishImport(m_hWnd, target, guids);
}

}  // namespace paperkit
