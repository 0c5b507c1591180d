/*
 * Turns a node of the navigation tree into a list of note cards, and holds the text, date and
 * lookup helpers this needs. ShowItem drives it: it settles the units, loads the sort setting,
 * sends the request for the node's kind and builds cards from the records that come back. The sort
 * setting has to be there before the request, because the mode and direction are sent with it. A
 * card and its widget are tied by one number, which is both the key in m_items and the id given to
 * the list control. Create makes the real window and a message-only window through which a pending
 * regrouping is run.
 */
#include "Code/VemoLumio/Views/ViewNoteList.h"

#include <cwchar>

#include <algorithm>

#include "Code/VemoLumio/Panes/WndAddLabel.h"
#include "Code/VemoLumio/Panes/WndLabelList.h"
#include "Code/VemoLumio/Reading/WndNoteEdit.h"
#include "Code/VemoLumio/Views/DateTimeDlg.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"

namespace View {

namespace {

constexpr wchar_t kNotifyClass[] = L"VemoNoteListNotify";
constexpr wchar_t kNoLiterature[] = L"非文献来源笔记";

// Asked anew at each call instead of being kept, so a request carries the user of that moment.
std::wstring User() { return ZySysUser::Instance().GetUser(); }

// Shared by every view in the process. TimeBounds looks at the first one alone to decide whether
// the dialog is skipped, then takes both.
std::wstring g_answerFrom, g_answerTo;

// Month and day are padded to two digits (March gives "03"), so comparing two such texts also
// compares their dates.
std::wstring DayText(const SYSTEMTIME& t) {
    return vemo::text::FormatW(L"%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
}

// The local date `days` days before today.
std::wstring LocalDayBefore(int days) {
    const int64_t ms = vemo::platform::UnixTimeMs();
    SYSTEMTIME now = vemo::platform::LocalTimeFromUnixMs(ms);
    // Today needs no arithmetic, so it skips the conversion to milliseconds and back.
    if (days == 0) return DayText(now);
    // Noon of today, moved by whole days, never crosses a day twice on a clock change.
    SYSTEMTIME noon = now;
    noon.wHour = 12;
    noon.wMinute = noon.wSecond = noon.wMilliseconds = 0;
    // The product is taken in 64 bits: 29 days are 2505600000 ms, more than a 32-bit int holds. If
    // the clock moved by an hour in between, the result is 11:00 or 13:00 of the wanted day, still
    // the right date.
    const int64_t back = vemo::platform::UnixMsFromLocalTime(noon) - int64_t{days} * 86400000;
    return DayText(vemo::platform::LocalTimeFromUnixMs(back));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Texts

std::wstring NoteHtmlToText(const std::wstring& html) {
    // Tags out: each "<" with the first ">" after it; a "<" without a later ">" ends the pass
    // (it and all that follows stay). The text kept before a tag never holds a "<", so the
    // first "<" of what is left is always the next one of the pass: one pass gives what
    // erasing the first pair again and again gives.
    std::wstring tagless;
    // Taking tags out can only shorten the text, so this one allocation is enough.
    tagless.reserve(html.size());
    size_t i = 0;
    const size_t n = html.size();
    while (i < n) {
        const size_t open = html.find(L'<', i);
        if (open == std::wstring::npos) {
            tagless.append(html, i, std::wstring::npos);
            break;
        }
        const size_t close = html.find(L'>', open + 1);
        if (close == std::wstring::npos) {
            // Copies from i, not from the "<", so the text before the unclosed bracket is kept
            // too. "a<b>c<d" gives "a" in the first round, then finds no ">" after the second "<"
            // and appends "c<d", for "ac<d" in all.
            tagless.append(html, i, std::wstring::npos);
            break;
        }
        tagless.append(html, i, open - i);
        i = close + 1;
    }
    // Then every "&nbsp;" as one blank.
    static const std::wstring kNbsp = L"&nbsp;";
    // Runs on the text without tags, so an entity that a tag had split counts as well: "&nb<i>sp;"
    // has become "&nbsp;" by now and ends as one blank. Other entities, such as "&amp;", are
    // passed through as they are.
    std::wstring out;
    out.reserve(tagless.size());
    for (size_t p = 0; p < tagless.size();) {
        // The test for "&" spares the compare for most characters. Near the end compare looks only
        // at what is left, so a trailing "&nb" is simply unequal.
        if (tagless[p] == L'&' && tagless.compare(p, kNbsp.size(), kNbsp) == 0) {
            out += L' ';
            p += kNbsp.size();
        } else {
            out += tagless[p++];
        }
    }
    return out;
}

namespace {
// The UTF-16 code units of a text (wchar_t holds whole code points here).
std::u16string Utf16(const std::wstring& s) {
    std::u16string out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        const uint32_t v = static_cast<uint32_t>(c);
        if (v >= 0x10000) {
            // Splits a code point above 0xFFFF into a surrogate pair. For 0x1F600 the offset is
            // 0xF600: its upper part 0x3D gives 0xD83D and its low ten bits 0x200 give 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(v);
        }
    }
    return out;
}
}  // namespace

std::wstring ShortNoteTitle(const std::wstring& title) {
    const std::u16string units = Utf16(title);
    // The limit is 15 but the cut is at 14: a title of 15 letters is shown whole, one of 16
    // becomes 14 letters and the dots. The count is in code units, so a character above 0xFFFF
    // counts as two.
    if (units.size() <= 15) return title;
    // The first 14 code units, as whole characters (a pair cut in two keeps its first half out).
    std::wstring out;
    size_t used = 0;
    for (wchar_t c : title) {
        const size_t w = static_cast<uint32_t>(c) >= 0x10000 ? 2 : 1;
        // Stops at the first character that does not fit, so nothing after it is pulled forward.
        // After 13 letters a character of two units would make 15, so the result is the 13 letters
        // and the dots.
        if (used + w > 14) break;
        out += c;
        used += w;
    }
    return out + L"...";
}

// Comparing units and not code points matters for characters above 0xFFFF: 0x1F600 starts with the
// unit 0xD83D and so sorts before 0xFF01, although its code point is larger.
int CollateUtf16(const std::wstring& a, const std::wstring& b) {
    const std::u16string x = Utf16(a), y = Utf16(b);
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    // Reached when the shorter text is a prefix of the longer one or both are equal; the shorter
    // goes first, so "ab" sorts before "abc".
    return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

const wchar_t* NoteSortName(int mode) {
    // The position in the table is the sort mode, so the order must not change. The texts are
    // static, and a caller may keep the pointer but must not free it.
    static const wchar_t* const kNames[] = {L"笔记标题", L"笔记上次学习时间", L"笔记创建时间", L"空间位置", L"文献标题"};
    return mode >= 0 && mode <= 4 ? kNames[mode] : L"";
}

// LoadSortInfo sends this number to the data server to pick the stored setting, so a changed
// number would ask for a different one. For a kind that yields 0, ShowItem shows its error message
// and fetches nothing.
int NoteSortTypeOfKind(int kind) {
    switch (kind) {
        case eItemNoteRoot:
        case eItemNoteByTime:
        case eItemNoteConflict: return 8;
        case eItemNoteThesis: return 10;
        case eItemNoteDomestic:
        case eItemNoteForeign:
        case eItemNoteBackground:
        case eItemNoteLabel: return 6;
        case eItemNoteLabels: return 5;
        case eItemNoteToday: return 1;
        case eItemNoteWeek: return 2;
        case eItemNoteMonth: return 3;
        case eItemNoteByDate: return 4;
        case eItemNoteImportant: return 11;
        case eItemRecycleNote: return 9;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Life

CViewNoteList::CViewNoteList() : m_addLabel(std::make_unique<CWndAddLabel>()), m_labelList(std::make_unique<CWndLabelList>()) {
    // Registers the bare pointer, which is why the destructor has to detach it.
    ISwitchboard::Instance().AttachDataNotice(this);
    m_factory = CGlobalRes::Instance().GetUIFactory();
    // Makes only the window object; the handle comes in Create. Without a factory m_window stays
    // null, and Ctrl then answers null for every id.
    if (m_factory) m_window = m_factory->CreateUIWindow(kWindow, nullptr, TRUE);
}

CViewNoteList::~CViewNoteList() {
    // Comes first, while the cards, the controls and the window still exist.
    CommitTitleEdit();
    ISwitchboard::Instance().DetachDataNotice(this);
    if (m_hNotify && IsWindow(m_hNotify)) {
        // With the pointer cleared, NotifyProc hands the messages sent during DestroyWindow to
        // DefWindowProcW and no longer reaches the view.
        SetWindowLongPtrW(m_hNotify, GWLP_USERDATA, 0);
        DestroyWindow(m_hNotify);
    }
    // Cards and groups hold shared pointers to controls, so they are let go before the window that
    // contains those controls.
    m_items.clear();
    m_groups.clear();
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    m_window.reset();
}

// May be called again: each part is made only while its handle is null, and the existing window is
// returned.
HWND CViewNoteList::Create(HWND parent) {
    if (m_window && !m_hWnd) {
        // Set before the window is created, so events raised during creation are handled too. The
        // handler captures the bare this and must not be called once the view is gone.
        m_window->SetEventHandler([this](Oru::EVENTTYPE e, const std::shared_ptr<Oru::ICtrlUnit>& c, UINT w, LPARAM l) {
            return OnUIEvent(e, c, w, l);
        });
        // WS_VISIBLE is not among the styles and no size is given, so showing and placing the
        // window is left to the caller.
        m_hWnd = m_window->Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, nullptr);
        if (m_hWnd) m_browser.CreateIn(m_hWnd, RECT{0, 0, 0, 0});
    }
    // A window class is registered once per process, since a second registration under the same
    // name would fail; later views reuse the stored result.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &CViewNoteList::NotifyProc;
        wc.lpszClassName = kNotifyClass;
        return RegisterClassExW(&wc) != 0;
    }();
    if (registered && !m_hNotify) {
        m_hNotify = CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        // Messages that arrive during creation, before this line, find a null pointer in
        // NotifyProc and get the default handling.
        if (m_hNotify) SetWindowLongPtrW(m_hNotify, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    return m_hWnd;
}

// The message-only window: the batched regrouping.
LRESULT CALLBACK CViewNoteList::NotifyProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CViewNoteList*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self && msg == WM_APP + 1) {
        if (self->m_bRegroupPending) {
            // Cleared before the sort, so a regrouping asked for while SortAndGroup runs sets the
            // flag again and is not wiped out afterwards.
            self->m_bRegroupPending = false;
            self->SortAndGroup();
        }
        return 0;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

// Answers null when there is no window or no such control, so callers test the result before they
// use it.
std::shared_ptr<Oru::ICtrlUnit> CViewNoteList::Ctrl(int id) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (m_window) m_window->FindCtrl(c, id);
    return c;
}

std::shared_ptr<Oru::ICtrlContainer> CViewNoteList::List() {
    return std::dynamic_pointer_cast<Oru::ICtrlContainer>(Ctrl(kList));
}

void CViewNoteList::Relayout() {
    if (m_window) m_window->PostRelayout(1);
}

void CViewNoteList::SetDateRangeAnswerForTests(const std::wstring& from, const std::wstring& to) {
    g_answerFrom = from;
    g_answerTo = to;
}

// ---------------------------------------------------------------------------------------------
// Showing a node

int CViewNoteList::ShowItem(std::shared_ptr<SItemData> item, int) {
    if (!item) return 0;
    m_nSortType = 0;
    m_nKind = item->nType;
    m_caption = item->sText;
    // At this point the previous cards and m_nSelected are still in place; the selection is reset
    // just below.
    CommitTitleEdit();
    m_lastSearch.clear();
    m_nSelected = -1;

    m_units.clear();
    if (!item->sVunGuid.empty()) m_units.push_back(item->sVunGuid);
    if (m_nKind == eItemRecycleNote) {
        // The bin spans units, so the node's own unit gives way to the full list. If that request
        // fails m_units stays empty, and LoadSortInfo falls back to its defaults.
        m_units.clear();
        RecordList<SVunInfo> vuns;
        if (ISwitchboard::Instance().GetAllVun(vuns, User(), -1) == 0)
            for (const auto& v : vuns)
                if (v) m_units.push_back(v->sVunGuid);
    }
    m_nNext = 0;
    if (auto prompt = Ctrl(kNewPrompt)) prompt->Show(FALSE, TRUE, FALSE);

    // Must come before FetchNotes, which sends m_nSortMode and m_nReverse with its request, and
    // after m_units is filled, whose first entry is the unit asked about.
    if (!LoadSortInfo(item)) {
        CGlobalRes::Instance().MessageBox(m_hWnd, L"获取笔记排序方式失败", L"笔记素材", MB_OK);
        return 0;
    }
    m_nSortMode = m_sortInfo->nSortID;
    m_nAppliedMode = m_nSortMode;
    m_nReverse = m_sortInfo->nSortDesc;

    GroupRecords groups;
    LabelMap labels;
    if (FetchNotes(item, groups, labels)) {
        auto list = List();
        if (list) list->RemoveAllChildren();
        m_items.clear();
        m_groups.clear();
        if (!groups.empty())
            if (auto prompt = Ctrl(kNewPrompt)) prompt->Show(FALSE, TRUE, FALSE);
        // A note without an entry in the label map has no labels. BuildItem gets this empty set
        // and not null, because null would make it ask the data server for each card.
        static const std::set<std::wstring> kNone;
        for (const auto& record : groups) {
            if (!record) continue;
            std::shared_ptr<SNoteGroup> group;
            // In modes 0 and 3 group stays null, and the cards stand in the list without a header.
            if (m_nSortMode != 0 && m_nSortMode != 3) {
                std::wstring key;
                if (m_nSortMode == 1) key = record->sModifyDate;
                else if (m_nSortMode == 2) key = record->sCreateDate;
                else key = record->sLiterTitle.empty() ? kNoLiterature : L"《" + record->sLiterTitle + L"》";
                group = FindOrAddGroup(key);
                // The header goes in ahead of the cards it heads. The number passed covers this
                // record alone and is replaced once the cards are built.
                AddHeader(group, static_cast<int>(record->vecNotes.size()));
            }
            for (const auto& note : record->vecNotes) {
                if (!note) continue;
                const auto found = labels.find(note->sNoteGuid);
                auto made = BuildItem(note, note->sLiterGuid.empty() ? std::wstring() : record->sLiterTitle,
                                      found == labels.end() ? &kNone : &found->second,
                                      m_nKind == eItemRecycleNote ? kBinItemTemplate : kItemTemplate);
                if (!made) continue;
                if (group) {
                    group->items.push_back(made);
                    // The group owns its cards while a card points back weakly; two strong
                    // pointers would keep both alive for good.
                    made->group = group;
                }
            }
        }
        // The counts once the headers know all their cards (a group's records may repeat).
        for (const auto& g : m_groups)
            if (auto count = std::dynamic_pointer_cast<Oru::ICtrlContainer>(g->header)) {
                std::shared_ptr<Oru::ICtrlUnit> c;
                count->FindChild(c, kGroupCount, FALSE);
                // Counts the cards really built: two records of 2 and 3 notes in one group give 5,
                // less the notes for which BuildItem returned null.
                if (c) c->SetText(vemo::text::FormatW(L"共%d个", static_cast<int>(g->items.size())).c_str());
            }
        if ((m_nKind == eItemNoteRoot || m_nKind == eItemNoteByTime) && groups.empty())
            if (auto prompt = Ctrl(kNewPrompt)) prompt->Show(TRUE, TRUE, FALSE);
        Relayout();
    }
    SetSortLabel();

    if (m_nKind == eItemNoteRoot && !item->sObjGuid.empty()) {
        std::shared_ptr<NoteListItem> found = ItemOfNote(item->sObjGuid);
        // ItemOfNote matches by note id alone, so the unit is checked here before the card is
        // accepted.
        if (found && !m_units.empty() && found->note->sVunGuid == m_units[0]) {
            if (auto check = dynamic_cast<Oru::ICtrlCheckItem*>(found->widget.get())) check->SetCheck(1);
            m_nSelected = found->index;
            if (auto list = List()) list->ScrollToChild(found->index);
            return 0;
        }
        return -1;
    }
    return 0;
}

bool CViewNoteList::LoadSortInfo(const std::shared_ptr<SItemData>& item) {
    m_nSortType = NoteSortTypeOfKind(m_nKind);
    if (m_nSortType == 0) return false;
    if (!m_units.empty()) {
        std::shared_ptr<SNoteSortInfo> info;
        if (ISwitchboard::Instance().GetNoteSortInfo(info, m_units[0], User(), m_nSortType, item->sText) != 0 || !info)
            return false;
        // Mode 3 is shown as mode 4, and the next line does the same for numbers outside 0 to 4,
        // so a stored 3, 7 or -2 ends as 4. This changes only the loaded record; nothing is stored
        // here.
        if (info->nSortID == 3) info->nSortID = 4;
        if (info->nSortID < 0 || info->nSortID > 4) info->nSortID = 4;
        // Assigned only once the request has succeeded, so a failure leaves the previous setting
        // in place.
        m_sortInfo = info;
        return true;
    }
    // Without a unit there is no key to ask the data server with, so the list is sorted by
    // literature, not reversed.
    if (!m_sortInfo) m_sortInfo = std::make_shared<SNoteSortInfo>();
    m_sortInfo->nSortID = 4;
    m_sortInfo->nSortDesc = 0;
    return true;
}

bool CViewNoteList::TimeBounds(int kind, std::wstring& from, std::wstring& to) {
    std::wstring first, last;
    if (kind == eItemNoteByDate) {
        if (!g_answerFrom.empty()) {
            first = g_answerFrom;
            last = g_answerTo;
        } else {
            CDateTimeDlg dlg;
            // Leaving the dialog without OK returns false, which ends FetchNotes before any
            // request or usage record is made.
            if (dlg.DoModal(GetActiveWindow()) != IDOK) return false;
            first = DayText(dlg.m_start);
            last = DayText(dlg.m_end);
        }
    } else {
        last = LocalDayBefore(0);
        // Both ends count, so 6 days back makes a week of seven days and 29 back a month of
        // thirty. On the 20th, the week starts on the 14th.
        first = LocalDayBefore(kind == eItemNoteToday ? 0 : kind == eItemNoteWeek ? 6 : 29);
    }
    // The times widen both dates to whole days, so a range from one day to the same day covers
    // that day in full.
    from = first + L" 00:00:00";
    to = last + L" 23:59:59";
    return true;
}

bool CViewNoteList::FetchNotes(const std::shared_ptr<SItemData>& item, GroupRecords& groups, LabelMap& labels) {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    const std::wstring unit = item->sVunGuid;
    LiteratureTitleMap titles;
    int usage = 0;
    int r = -1;
    switch (m_nKind) {
        case eItemNoteRoot:
        case eItemNoteByTime:
            r = sb.GetSortNoteInfoByLiterGuid(groups, labels, titles, unit, user, L"", m_nSortMode, m_nReverse, -1);
            break;
        case eItemNoteThesis:
        case eItemNoteLabels:
            r = sb.GetNoteInfoBySysLabelEx(groups, labels, titles, unit, user, m_nKind == eItemNoteThesis ? 1 : 0,
                                           m_nSortMode, m_nReverse, -1);
            break;
        case eItemNoteLabel:
            r = sb.GetNoteInfoByLabelEx(groups, labels, titles, unit, user, item->sText, m_nSortMode, m_nReverse, -1);
            break;
        case eItemNoteToday:
        case eItemNoteWeek:
        case eItemNoteMonth:
        case eItemNoteByDate: {
            std::wstring from, to;
            if (!TimeBounds(m_nKind, from, to)) return false;
            // The four time kinds share one request and differ only in their bounds and in the
            // number they are recorded under.
            usage = m_nKind == eItemNoteToday ? 605 : m_nKind == eItemNoteWeek ? 606 : m_nKind == eItemNoteMonth ? 607 : 608;
            r = sb.GetNoteInfoByTimeEx(groups, labels, titles, unit, user, m_nSortMode, m_nReverse, from, to, -1);
            break;
        }
        case eItemNoteImportant:
            usage = 609;
            r = sb.GetNoteInfoByImportanceEx(groups, labels, titles, unit, user, 1, m_nSortMode, m_nReverse, -1);
            // Turns an empty answer into a success, so the list is cleared. Otherwise a unit with
            // no starred notes would go on showing the cards of the node before.
            if (r == kResultNoRecords) r = 0;
            break;
        case eItemRecycleNote:
            if (auto prompt = Ctrl(kNewPrompt)) prompt->Show(FALSE, TRUE, FALSE);
            // No unit is passed, in contrast to the other requests here.
            r = sb.GetMultiRecycleNoteInfoEx(groups, labels, titles, user, m_nSortMode, m_nReverse, -1);
            break;
        case eItemNoteConflict:
            if (auto prompt = Ctrl(kNewPrompt)) prompt->Show(FALSE, TRUE, FALSE);
            r = sb.GetNoteConflictListEx(groups, labels, titles, unit, user, m_nSortMode, m_nReverse);
            break;
        default:
            return false;  // kinds 7 to 9: the list keeps what it showed
    }
    // Kind 17's record goes whatever came back; a failed request (of any kind) keeps the list.
    if (usage && (r == 0 || m_nKind == eItemNoteByDate)) INetCourier::Instance().OperationCollect(usage, unit);
    return r == 0;
}

// ---------------------------------------------------------------------------------------------
// Cards

void CViewNoteList::SetDateText(const std::shared_ptr<NoteListItem>& item) {
    if (!item || !item->date || !item->note) return;
    item->date->SetText((m_nSortMode == 2 ? item->note->sCreateTime : item->note->sModifyTime).c_str());
}

std::shared_ptr<NoteListItem> CViewNoteList::BuildItem(const std::shared_ptr<SNoteInfo>& source,
                                                       const std::wstring& literTitle,
                                                       const std::set<std::wstring>* labels, int templateId) {
    auto list = List();
    if (!list || !source) return nullptr;
    auto item = std::make_shared<NoteListItem>();
    // The card works on its own copy, so the text and number written to it below do not alter the
    // caller's record.
    item->note = std::make_shared<SNoteInfo>(*source);
    // The widget gets m_nNext as its id, the same number the card is stored under at the end.
    // ItemsInListOrder depends on this to get from a child back to its card.
    list->AddWidget(item->widget, m_nNext, templateId);
    if (!item->widget) return nullptr;
    auto box = std::dynamic_pointer_cast<Oru::ICtrlContainer>(item->widget);
    // Gives null for a part the template lacks, so each part is tested before use.
    auto find = [&](int id) {
        std::shared_ptr<Oru::ICtrlUnit> c;
        if (box) box->FindChild(c, id, FALSE);
        return c;
    };
    SNoteInfo& note = *item->note;
    item->title = find(kTitle);
    if (item->title) {
        item->title->SetToolTip(note.sTitle.c_str());
        item->title->SetText(ShortNoteTitle(note.sTitle).c_str());
    }
    item->star = find(kStar);
    // Bin cards show the star as one of two marks, switched by importance; other cards have a
    // control that is checked and carries a tooltip.
    if (m_nKind == eItemRecycleNote) {
        if (auto starred = find(kMarkStarred)) starred->Show(note.nImportance >= 1, FALSE, FALSE);
        if (auto normal = find(kMarkNormal)) normal->Show(note.nImportance < 1, FALSE, FALSE);
    } else if (item->star) {
        const wchar_t* tip = m_factory ? m_factory->GetStringText(note.nImportance < 1 ? 40103 : 40104, 0) : nullptr;
        item->star->SetToolTip(tip ? tip : L"");
        if (note.nImportance > 0)
            if (auto check = dynamic_cast<Oru::ICtrlCheckItem*>(item->star.get())) check->SetCheck(1);
    }
    item->content = find(kContent);
    // A stored plain text wins; the HTML is converted only when there is none, and the result
    // stays in the card's note.
    if (note.sTxtContent.empty()) note.sTxtContent = NoteHtmlToText(note.sHtmlContent);
    if (item->content) item->content->SetText(note.sTxtContent.c_str());
    item->date = find(kDate);
    // Needs both the note and the date control in the card, so it cannot move further up.
    SetDateText(item);
    item->labels = find(kLabels);
    auto strip = std::dynamic_pointer_cast<Oru::ICtrlContainer>(item->labels);
    if (!strip) return nullptr;  // the widget stays, but no card is registered
    if (labels) FillLabelItems(strip, *labels, m_nKind == eItemRecycleNote);
    else FillNoteLabels(strip, item->note, m_nKind == eItemRecycleNote ? 1 : 0);
    item->literTitle = literTitle;
    // Null labels mean the card was not built from a list request, so the literature title is
    // asked for here. If that fails, the title passed in stays.
    if (!labels && !note.sLiterGuid.empty()) {
        std::shared_ptr<SLiteratureInfo> liter;
        if (ISwitchboard::Instance().GetLiteratureInfo(liter, note.sVunGuid, User(), note.sLiterGuid, -1, -1) == 0 && liter)
            item->literTitle = liter->sTitle;
    }
    item->source = find(kSource);
    // With neither a literature nor a source text there is nothing to open, so the control is
    // disabled.
    if (item->source && note.sLiterGuid.empty() && note.sNoteSource.empty()) item->source->Enable(FALSE);
    item->index = m_nNext;
    note.nAux = m_nNext;
    // The number is used up only here. A card given up earlier leaves m_nNext as it was, and the
    // next card takes the same number.
    m_items[m_nNext] = item;
    ++m_nNext;
    return item;
}

std::shared_ptr<NoteListItem> CViewNoteList::ItemOfNote(const std::wstring& noteId) const {
    // Walks the cards by number and returns the first match, so the cost grows with the length of
    // the list.
    for (const auto& [index, item] : m_items)
        if (item && item->note && item->note->sNoteGuid == noteId) return item;
    return nullptr;
}

std::shared_ptr<NoteListItem> CViewNoteList::ItemOfIndex(int index) const {
    const auto found = m_items.find(index);
    return found == m_items.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<NoteListItem>> CViewNoteList::ItemsInListOrder() const {
    std::vector<std::shared_ptr<NoteListItem>> out;
    // Ctrl is not const, hence the cast; looking up the control changes nothing in the view.
    auto list = std::dynamic_pointer_cast<Oru::ICtrlContainer>(const_cast<CViewNoteList*>(this)->Ctrl(kList));
    if (!list) return out;
    for (int i = 0, n = list->GetChildCount(0); i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> child;
        list->GetChildAt(child, i);
        if (!child || child->GetID() < 0) continue;
        // An id alone does not prove the match: a widget left behind by a card that was given up
        // has the same number as the card built after it. Comparing the widget leaves such a child
        // out.
        if (auto item = ItemOfIndex(child->GetID()); item && item->widget == child) out.push_back(item);
    }
    return out;
}

// For the bin this accepts each unit found by ShowItem; with an empty m_units it accepts none.
bool CViewNoteList::UnitListed(const std::wstring& unit) const {
    for (const auto& u : m_units)
        if (u == unit) return true;
    return false;
}

}  // namespace View
