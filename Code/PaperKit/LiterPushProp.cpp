/*
 * Shows the literature pushed for one record in four lists and imports chosen rows into a unit and
 * folder. The frame window holds three children, the skin lists, the wait animation and the
 * candidate selection, and ShowState makes at most one of them visible. Load decides what is
 * needed: a record with an identified link gets its stale push data requested, one without a link
 * is searched for, and a single usable candidate is merged into it. Answers arrive through the
 * courier and data notices, which lead back to ShowState or restart the load. Rows are addressed
 * by their position in the container, headers included, so BuildLists and PushPositionRecord must
 * count alike.
 */
#include "Code/PaperKit/LiterPushProp.h"

#include <cstdio>
#include <mutex>

#include "Code/PaperKit/LiteratureMerge.h"
#include "Code/PaperKit/PaneText.h"
#include "Code/PaperKit/PushFormat.h"
#include "Code/PaperKit/PushImport.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"

namespace paperkit {

namespace {

constexpr wchar_t kClassName[] = L"CWndLiterPushProp";
constexpr int kSkinWindow = 900141, kContainer = 9001410, kSelectAll = 9001411, kImportAll = 9001412;
// Index k means the same list in these arrays, in kPushTypes and in m_lists, m_counts and
// m_groups; their orders must stay equal.
constexpr int kHeaders[4] = {80041, 80042, 80043, 80044};
constexpr int kCollapse[4] = {800410, 800420, 800430, 800440};
constexpr int kExpand[4] = {800411, 800421, 800431, 800441};
constexpr int kCountText[4] = {800413, 800423, 800433, 800443};
constexpr int kItem = 80011, kItemText = 80114, kItemCheck = 800112, kItemImport = 800113;
constexpr int kEmptyRow = 80045, kEmptyText = 800451;
constexpr wchar_t kEmptyListText[] = L"没有相符的推送文献";
// Import counts this result of AddLiterature as a success, like 0.
constexpr int kAlreadyThere = 0x20001F4A;

// One clock for every pane; while it is empty, Now uses the system's local time.
std::function<SYSTEMTIME()> g_clock;

SYSTEMTIME Now() {
    if (g_clock) return g_clock();
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return t;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // The year is counted from March, so that a leap day falls at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too, which plain division would not.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and February month 11. For 1970-01-01 the year is 1969, era 4, yoe 369
    // and doy 306, so doe is 135080; 584388 + 135080 - 719468 gives 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Knows no time zone, so only the difference of two values from the same zone means anything.
long long Seconds(int y, int mo, int d, int h, int mi, int s) {
    return DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400LL + h * 3600LL + mi * 60LL + s;
}

Oru::ICtrlContainer* AsContainer(const std::shared_ptr<Oru::ICtrlUnit>& c) {
    return dynamic_cast<Oru::ICtrlContainer*>(c.get());
}

// Null for a row that is no container or has no check child; callers use this to pass over headers
// and the rows of empty lists.
Oru::ICtrlCheckItem* CheckOf(const std::shared_ptr<Oru::ICtrlUnit>& row) {
    auto* box = AsContainer(row);
    if (!box) return nullptr;
    std::shared_ptr<Oru::ICtrlUnit> check;
    box->FindChild(check, kItemCheck, TRUE);
    return dynamic_cast<Oru::ICtrlCheckItem*>(check.get());
}

std::shared_ptr<Oru::ICtrlUnit> Child(const std::shared_ptr<Oru::ICtrlUnit>& parent, int id) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (auto* box = AsContainer(parent)) box->FindChild(c, id, TRUE);
    return c;
}

int IndexOf(const int (&ids)[4], int id) {
    for (int i = 0; i < 4; ++i)
        if (ids[i] == id) return i;
    return -1;
}

}  // namespace

// Undoes the numbering of BuildLists. With sizes 2, 0, 3, 1 the headers are at 0, 3, 5 and 9, the
// empty list's row at 4, and position 7 is list 2, index 1. Headers, empty rows and positions past
// the end give false and leave the outputs untouched.
bool PushPositionRecord(const std::array<int, 4>& sizes, int position, int* list, int* index) {
    int start = 1;  // the references' first row; their header is 0
    for (int k = 0; k < 4; ++k) {
        const int rows = sizes[k] > 0 ? sizes[k] : 1;
        if (position >= start && position < start + rows) {
            if (position - start >= sizes[k]) return false;  // an empty list's row
            *list = k;
            *index = position - start;
            return true;
        }
        start += rows + 1;  // the next header, then its first row
    }
    return false;
}

bool IsStalePushTime(const std::wstring& time, const SYSTEMTIME& now) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Six numbers are needed: an empty time, or a date without a time of day, counts as stale and
    // leads to a new request.
    if (time.empty() || std::swscanf(time.c_str(), L"%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return true;
    // Keeps the month within what DaysFromCivil can compute with.
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return true;
    const long long diff =
        Seconds(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond) - Seconds(y, mo, d, h, mi, s);
    // Whole hours are compared: 86399 seconds are 23 hours and still fresh, 86400 are 24 and
    // stale. A time ahead of now gives a negative difference and counts as fresh.
    return diff >= 0 && diff / 3600 >= 24;
}

void CWndLiterPushProp::SetClockForTests(std::function<SYSTEMTIME()> now) { g_clock = std::move(now); }

// Notices can arrive from here on, before Create, so the handlers have to cope with a null m_hWnd.
// If no courier is running, the pane gets no courier notices.
CWndLiterPushProp::CWndLiterPushProp() {
    if (INetCourier* courier = INetCourier::Running()) courier->AttachNotify(this);
    ISwitchboard::Instance().AttachDataNotice(this);
}

// Detaches before the window goes, so no notice meets a half-destroyed pane.
CWndLiterPushProp::~CWndLiterPushProp() {
    if (INetCourier* courier = INetCourier::Running()) courier->DetachNotify(this);
    ISwitchboard::Instance().DetachDataNotice(this);
    if (m_hWnd && IsWindow(m_hWnd)) {
        // DestroyWindow sends messages to WndProc; with the pointer cleared they no longer reach
        // this object.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

// Returns the skin window's handle, not the frame's; it is null without a UI factory even though
// the frame exists.
HWND CWndLiterPushProp::Create(HWND parent) {
    static std::once_flag once;
    // The class is registered once per process, however many panes are made.
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = &CWndLiterPushProp::WndProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
    });
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The return value is not needed: WndProc stores the handle in m_hWnd during WM_NCCREATE, so
    // it is already valid for messages sent while the window is being created.
    CreateWindowExW(0, kClassName, L"", style, 0, 0, 0, 0, parent, nullptr, nullptr, this);
    if (!m_hWnd) return nullptr;
    if (auto factory = CUIFactoryHolder::Instance().GetUIFactory()) {
        // A window of its own: two panes never share their lists.
        m_window = factory->CreateUIWindow(kSkinWindow, nullptr, TRUE);
        if (m_window) {
            m_window->SetEventHandler([this](Oru::EVENTTYPE e, const std::shared_ptr<Oru::ICtrlUnit>& c, UINT, LPARAM) {
                return OnEvent(e, c);
            });
            const RECT r{0, 0, 700, 150};
            m_skinHwnd = m_window->Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, &r);
            // The three children start hidden; ShowState later picks the one to show.
            ShowWindow(m_skinHwnd, SW_HIDE);
        }
    }
    const RECT small{0, 0, 100, 100};
    m_wait.Create(m_hWnd, small, style);
    m_wait.PauseAnimation(TRUE);
    ShowWindow(m_wait.GetHWND(), SW_HIDE);
    m_select.Create(m_hWnd, small, style);
    ShowWindow(m_select.GetHWND(), SW_HIDE);
    return m_skinHwnd;
}

LRESULT CALLBACK CWndLiterPushProp::WndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* self = static_cast<CWndLiterPushProp*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->m_hWnd = h;
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Null for messages before WM_NCCREATE and after the destructor cleared it. WM_NCCREATE itself
    // goes on to DefWindowProcW, whose result lets the creation continue.
    auto* self = reinterpret_cast<CWndLiterPushProp*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    switch (m) {
        case WM_CREATE:
        case WM_SIZE:
            return 0;
        case WM_DESTROY:
            // The parent may destroy the frame before this object dies; a null handle then makes
            // ShowState, MoveTo, Show and the destructor leave the window alone.
            if (self) self->m_hWnd = nullptr;
            return 0;
        case kPushLoadedMessage:
            if (self) self->ShowState(false);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

// An empty unit keeps the one set before. m_matched is deliberately not reset here: it has to
// outlast the reload that follows a merge.
void CWndLiterPushProp::SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) {
    if (!vunGuid.empty()) m_vunGuid = vunGuid;
    m_literGuid = literGuid;
    m_counts = {};
    m_upToDate = false;
    m_lastMask = 0;
    m_candidates.clear();
    Load();
}

void CWndLiterPushProp::Load() {
    // The wait face is drawn before the requests below, which run on this thread.
    ShowState(true);
    std::shared_ptr<SLiteratureInfo> record;
    if (ISwitchboard::Instance().GetLiteratureInfo(record, m_vunGuid, CurrentUser(), m_literGuid, -1, -1) != 0 ||
        !record) {
        ShowState(false);
        return;
    }
    m_candidates.clear();
    // Push data is requested only for a record whose link identifies it; the wait face stays until
    // the data notice unless the stored pushes are fresh.
    if (ParseDetailLink(record->sLink, true, false).Identified()) {
        RefreshPushes();
        ShowState(!m_upToDate);
        return;
    }
    // The rfind from position 0 is a "starts with" test: a link that begins with a line break
    // counts as no link. Another link that identifies nothing falls through to the stored lists.
    if (record->sLink.empty() || record->sLink.rfind(L"\r\n", 0) == 0) {
        INetCourier* courier = INetCourier::Running();
        if (!courier) return;
        courier->SearchLiterature(m_vunGuid, CurrentUser(), m_literGuid, m_candidates);
        if (m_candidates.size() == 1) ShowState(true);
        else if (m_candidates.size() > 1) ShowState(false);
        // None yet: the answer comes as notification 2.
        return;
    }
    ShowState(false);
}

// Collects the types whose stored data is stale into one mask and requests them together;
// m_upToDate becomes true only when none is.
void CWndLiterPushProp::RefreshPushes() {
    m_upToDate = false;
    if (m_vunGuid.empty() || m_literGuid.empty()) return;
    const SYSTEMTIME now = Now();
    int mask = 0;
    for (int type : kPushTypes) {
        // Declared anew for each type, so a read that leaves it empty counts as stale instead of
        // reusing the previous type's time.
        std::wstring time;
        ISwitchboard::Instance().GetPushInfoUpdateTime(time, m_vunGuid, CurrentUser(), type, m_literGuid);
        if (IsStalePushTime(time, now)) mask |= type;
    }
    if (mask == 0) {
        m_upToDate = true;
        return;
    }
    m_lastMask = mask;
    if (INetCourier* courier = INetCourier::Running()) {
        // The courier gets a copy, so m_lastMask keeps the mask as computed here.
        int32_t requested = mask;
        courier->LoadPushData(m_vunGuid, CurrentUser(), m_literGuid, requested);
    }
}

// Hides the three children, then picks one. Candidates come before the wait argument: two or more
// are offered, a single one is merged or offered, and only without candidates does wait choose
// between animation and lists.
void CWndLiterPushProp::ShowState(bool wait) {
    if (!m_hWnd) return;
    if (m_skinHwnd) ShowWindow(m_skinHwnd, SW_HIDE);
    ShowWindow(m_select.GetHWND(), SW_HIDE);
    m_wait.PauseAnimation(TRUE);
    ShowWindow(m_wait.GetHWND(), SW_HIDE);
    m_face = EFace::kNone;
    if (m_candidates.size() >= 2) {
        m_select.SetCandidates(m_vunGuid, m_literGuid, m_candidates);
        ShowWindow(m_select.GetHWND(), SW_SHOW);
        m_face = EFace::kCandidates;
        return;
    }
    if (m_candidates.size() == 1) {
        // Each record is merged once at most. Otherwise a record still unidentified after the
        // merge would be searched, merged, stored and reloaded without end.
        if (!m_matched.count(m_literGuid)) {
            if (ParseDetailLink(m_candidates[0]->sLink, true, false).Identified()) {
                MergeSingleCandidate();
                return;
            }
            // A candidate that would leave the record unidentified is only offered.
            m_select.SetCandidates(m_vunGuid, m_literGuid, m_candidates);
            ShowWindow(m_select.GetHWND(), SW_SHOW);
            m_face = EFace::kCandidates;
            return;
        }
        // Merged already and still not identified: the lists as stored.
        m_candidates.clear();
        wait = false;
    }
    if (!wait) {
        BuildLists();
        if (m_skinHwnd) {
            ShowWindow(m_skinHwnd, SW_SHOWNORMAL);
            m_window->PostRelayout(1);
        }
        m_face = EFace::kLists;
        return;
    }
    m_wait.PauseAnimation(FALSE);
    ShowWindow(m_wait.GetHWND(), SW_SHOWNORMAL);
    // RDW_UPDATENOW paints at once; the requests that follow in Load would otherwise hold the
    // painting back.
    RedrawWindow(m_wait.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    m_face = EFace::kWait;
}

void CWndLiterPushProp::MergeSingleCandidate() {
    ISwitchboard& sb = ISwitchboard::Instance();
    std::shared_ptr<SLiteratureInfo> local;
    if (sb.GetLiteratureInfo(local, m_vunGuid, CurrentUser(), m_literGuid, -1, -1) != 0 || !local) return;
    // The merge works on a copy, so the candidate stays as the search gave it. The copy takes the
    // local record's GUID and DOI, so these two cannot come from the candidate.
    auto copy = std::make_shared<SLiteratureInfo>(*m_candidates[0]);
    copy->sLiterGuid = local->sLiterGuid;
    copy->sDOI = local->sDOI;
    MergeLiteratureRecord(copy, local);
    // Marked and cleared before the store: if the change notice arrives during
    // UpdateLiteratureInfo, the reload must find the merge recorded, and clearing afterwards could
    // drop candidates that reload had just found.
    m_matched.insert(m_literGuid);
    m_candidates.clear();
    // The change notice reloads the pane, now with the candidate's link.
    const int rc = sb.UpdateLiteratureInfo(local, m_vunGuid, CurrentUser(), L"");
    if (rc != 0) CXLOG_WARN(L"storing the merged search candidate failed (%d)", rc);
}

// Reads the four lists from the store and rebuilds the rows. The lists are read even without a
// skin window.
void CWndLiterPushProp::BuildLists() {
    ISwitchboard& sb = ISwitchboard::Instance();
    for (int k = 0; k < 4; ++k) {
        // Emptied first, so rows of the previous record cannot remain when the read brings
        // nothing.
        m_lists[k].clear();
        sb.GetPushInfo(m_lists[k], m_vunGuid, CurrentUser(), kPushTypes[k], m_literGuid);
    }
    if (!m_window) return;
    std::shared_ptr<Oru::ICtrlUnit> containerCtrl;
    m_window->FindCtrl(containerCtrl, kContainer);
    auto* container = AsContainer(containerCtrl);
    if (!container) return;
    container->RemoveAllChildren();
    // Runs through headers and rows alike, so a row's id equals its position in the container;
    // Import relies on this for a clicked row.
    int id = 0;
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        SGroup& group = m_groups[k];
        group = SGroup();
        std::shared_ptr<Oru::ICtrlUnit> header;
        if (k > 0) ++id;
        container->AddWidget(header, id, kHeaders[k]);
        // An empty list still takes one row for its text, and PushPositionRecord counts that row
        // as well.
        if (m_lists[k].empty()) {
            std::shared_ptr<Oru::ICtrlUnit> row;
            ++id;
            container->InsertWidget(row, id, kEmptyRow, id);
            if (auto text = Child(row, kEmptyText)) text->SetText(kEmptyListText);
            group.rows.push_back(row);
        }
        for (const auto& record : m_lists[k]) {
            std::shared_ptr<Oru::ICtrlUnit> row;
            ++id;
            container->InsertWidget(row, id, kItem, id);
            if (auto text = Child(row, kItemText)) {
                const std::wstring line = FormatPushCitation(*record);
                text->SetText(line.c_str());
                text->SetToolTip(ResolveSkinEscapes(line).c_str());
            }
            group.rows.push_back(row);
        }
        group.collapse = Child(header, kCollapse[k]);
        group.expand = Child(header, kExpand[k]);
        // The buttons carry their list's index, which OnEvent reads back to find the group.
        if (group.collapse) group.collapse->SetDrawParam(k);
        if (group.expand) group.expand->SetDrawParam(k);
        if (auto count = Child(header, kCountText[k]))
            count->SetText((L"共" + std::to_wstring(m_lists[k].size()) + L"条").c_str());
        // The sizes as shown; Import turns positions into records with them.
        m_counts[k] = static_cast<int>(m_lists[k].size());
        any = any || !m_lists[k].empty();
    }
    std::shared_ptr<Oru::ICtrlUnit> all, import;
    m_window->FindCtrl(all, kSelectAll);
    m_window->FindCtrl(import, kImportAll);
    if (auto* check = dynamic_cast<Oru::ICtrlCheckItem*>(all.get()); check && check->GetCheck()) check->SetCheck(0);
    if (all) all->Enable(any ? TRUE : FALSE);
    if (import) import->Enable(any ? TRUE : FALSE);
}

// Null past the last child, which is what ends the loops over the rows.
std::shared_ptr<Oru::ICtrlUnit> CWndLiterPushProp::Row(int position) {
    if (!m_window) return nullptr;
    std::shared_ptr<Oru::ICtrlUnit> containerCtrl, row;
    m_window->FindCtrl(containerCtrl, kContainer);
    if (auto* container = AsContainer(containerCtrl)) container->GetChildAt(row, position);
    return row;
}

// Reaches the rows of collapsed groups too, since these are hidden but stay in the container.
void CWndLiterPushProp::SetAllChecks(bool checked) {
    for (int p = 0;; ++p) {
        auto row = Row(p);
        if (!row) break;
        if (auto* check = CheckOf(row)) check->SetCheck(checked ? 1 : 0);
    }
}

// Gives container positions, not record indexes; PushPositionRecord translates them.
std::vector<int> CWndLiterPushProp::CheckedPositions() {
    std::vector<int> out;
    for (int p = 0;; ++p) {
        auto row = Row(p);
        if (!row) break;
        if (auto* check = CheckOf(row); check && check->GetCheck()) out.push_back(p);
    }
    return out;
}

// Ticks the select-all box exactly when the checked rows equal the records shown: with 6 records,
// 5 checks clear it and 6 set it.
void CWndLiterPushProp::SyncSelectAll() {
    if (!m_window) return;
    std::shared_ptr<Oru::ICtrlUnit> all;
    m_window->FindCtrl(all, kSelectAll);
    const int total = m_counts[0] + m_counts[1] + m_counts[2] + m_counts[3];
    if (auto* check = dynamic_cast<Oru::ICtrlCheckItem*>(all.get()))
        check->SetCheck(static_cast<int>(CheckedPositions().size()) == total ? 1 : 0);
}

// Returns 0 only when there is no skin window.
int CWndLiterPushProp::OnEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (!m_window || !ctrl) return m_window ? 1 : 0;
    const int id = ctrl->GetID();
    if (event == Oru::UIEVENT_COMMAND) {
        const int collapse = IndexOf(kCollapse, id), expand = IndexOf(kExpand, id);
        if (collapse >= 0 || expand >= 0) {
            const int k = ctrl->GetDrawParam();
            if (k >= 0 && k < 4) {
                SGroup& group = m_groups[k];
                const bool open = expand >= 0;
                // The two buttons swap: after expanding, the collapse button shows and the expand
                // button hides, and the reverse after collapsing. The rows are only hidden, so
                // positions and checks stay valid.
                if (group.collapse) group.collapse->Show(open ? TRUE : FALSE, TRUE, TRUE);
                if (group.expand) group.expand->Show(open ? FALSE : TRUE, TRUE, TRUE);
                for (auto& row : group.rows) row->Show(open ? TRUE : FALSE, TRUE, TRUE);
            }
        } else if (id == kImportAll) {
            // -1 stands for the checked rows. The checks are cleared afterwards, also when the
            // user cancelled.
            Import(-1);
            SetAllChecks(false);
            SyncSelectAll();
        }
        m_window->PostRelayout(1);
        return 1;
    }
    const bool click = event == Oru::UIEVENT_LBUTTONUP || event == Oru::UIEVENT_DBLCLICK;
    // A double-click event alone starts no import, while the check boxes below react to it as well
    // as to the release.
    if (event == Oru::UIEVENT_LBUTTONUP && id == kItemImport) {
        std::shared_ptr<Oru::ICtrlUnit> row;
        ctrl->GetParent(row);
        if (row) Import(row->GetID());
        SetAllChecks(false);
        SyncSelectAll();
    } else if (click && id == kItemCheck) {
        SyncSelectAll();
    } else if (click && id == kSelectAll) {
        auto* check = dynamic_cast<Oru::ICtrlCheckItem*>(ctrl.get());
        // Copies the box's present state to the rows; a control that is no check item clears them.
        SetAllChecks(check && check->GetCheck());
    }
    return 1;
}

void CWndLiterPushProp::Message(const wchar_t* text, const wchar_t* caption, UINT icon) {
    MessageBoxW(m_hWnd, text, caption, icon);
}

void CWndLiterPushProp::Import(int position) {
    std::vector<int> positions;
    if (position >= 0) positions.push_back(position);
    else positions = CheckedPositions();
    if (positions.empty()) {
        Message(L"当前未选中文献。", L"提示", MB_ICONWARNING);
        return;
    }
    SImportTarget target;
    // Returning false ends the import before anything is added.
    if (!ChooseImportTarget(m_vunGuid, m_literGuid, m_importFolder, m_hWnd, L"导入题录", target)) return;
    ISwitchboard& sb = ISwitchboard::Instance();
    std::set<std::wstring> imported;
    for (int p : positions) {
        int list = 0, index = 0;
        // Skips headers and the rows of empty lists. The index is checked again because BuildLists
        // can refresh m_lists and return before it updates m_counts.
        if (!PushPositionRecord(m_counts, p, &list, &index) || index >= static_cast<int>(m_lists[list].size())) continue;
        std::shared_ptr<SLiteratureInfo> record = PushToLiteratureInfo(*m_lists[list][index]);
        const int rc = sb.AddLiterature(record, target.unit, CurrentUser(), target.folder, 0, 1);
        // A record that was already there counts as imported, and the set drops repeated GUIDs.
        if ((rc == 0 || rc == kAlreadyThere) && record && !record->sLiterGuid.empty()) imported.insert(record->sLiterGuid);
    }
    FinishImport(m_hWnd, target, imported);
}

int CWndLiterPushProp::Move(const RECT* rect) { return MoveTo(rect); }

int CWndLiterPushProp::MoveTo(const RECT* rect) {
    if (!rect || !m_hWnd) return 0;
    MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The children fill the frame and are placed in its client coordinates. Hidden ones are sized
    // as well, so ShowState can switch without a new layout.
    if (m_skinHwnd) MoveWindow(m_skinHwnd, 0, 0, client.right, client.bottom, TRUE);
    m_wait.Layout(client);
    if (m_select.GetHWND()) MoveWindow(m_select.GetHWND(), 0, 0, client.right, client.bottom, TRUE);
    return 1;
}

BOOL CWndLiterPushProp::Show(BOOL show) {
    if (!m_hWnd) return FALSE;
    return ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void CWndLiterPushProp::OnSearchLiteratureNotify(const std::wstring& vunGuid, const std::wstring& literGuid,
                                                 std::vector<std::shared_ptr<SLiteratureInfo>>& found) {
    // Only as much of the notice's unit as m_vunGuid is long is compared, without case: "ab12-x"
    // matches "AB12". The record GUID must match exactly.
    if (literGuid != m_literGuid || !EqualsNoCase(vunGuid.substr(0, m_vunGuid.size()), m_vunGuid)) return;
    m_candidates = found;
    // A single candidate goes on to the merge, several to the selection; an empty answer shows the
    // stored lists.
    ShowState(m_candidates.size() == 1);
}

void CWndLiterPushProp::OnLoadPushDataNotify(const std::wstring&, const std::wstring& literGuid, int32_t pushType) {
    if (literGuid != m_literGuid || !m_hWnd) return;
    // Posted, so the lists are rebuilt in the window's thread after this notice has returned.
    // WndProc does not look at the type: each notice rebuilds the four lists.
    PostMessageW(m_hWnd, kPushLoadedMessage, static_cast<WPARAM>(pushType), 0);
}

void CWndLiterPushProp::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    if (!liter || liter->sLiterGuid != m_literGuid) return;
    if (!EqualsNoCase(liter->sVunGuid.substr(0, m_vunGuid.size()), m_vunGuid)) return;
    // Starts over from the stored record; after a merge this is the step that finds the new link
    // and requests the pushes.
    SetLiterature(m_vunGuid, m_literGuid);
}

}  // namespace paperkit
