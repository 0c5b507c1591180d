// The note list's order, groups, sort menu, collapsing and search.

#include <algorithm>
#include <cwchar>

#include "Code/VemoLumio/Views/ViewNoteList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Text/Format.h"

namespace View {

namespace {

constexpr wchar_t kNoLiterature[] = L"非文献来源笔记";
constexpr COLORREF kHighlight = 0x0000FF;

std::shared_ptr<Oru::ICtrlUnit> Child(const std::shared_ptr<Oru::ICtrlUnit>& parent, int id) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (auto box = std::dynamic_pointer_cast<Oru::ICtrlContainer>(parent)) box->FindChild(c, id, FALSE);
    return c;
}

// Whether a precedes b in the mode's order, ascending.
bool NoteItemLess(int mode, const NoteListItem& a, const NoteListItem& b) {
    switch (mode) {
        case 0: return CollateUtf16(a.note->sTitle, b.note->sTitle) < 0;
        // Times compare as text, which is order in time as long as the strings share one
        // fixed-width form with the year first.
        case 1: return a.note->sModifyTime < b.note->sModifyTime;
        case 2: return a.note->sCreateTime < b.note->sCreateTime;
        // Locations compare as numbers, so 9 comes before 12. Text after the number is ignored,
        // and a location with no number at its start counts as 0.
        case 3: return std::wcstod(a.note->sLocation.c_str(), nullptr) < std::wcstod(b.note->sLocation.c_str(), nullptr);
        default: return a.literTitle < b.literTitle;
    }
}

}  // namespace

int SNoteGroup::UpdateVisibleCount() const {
    int n = 0;
    for (const auto& item : items)
        if (item && item->visible) ++n;
    return n;
}

void SNoteGroup::RemoveItem(int index) {
    items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& i) { return !i || i->index == index; }),
                items.end());
}

std::shared_ptr<SNoteGroup> CViewNoteList::FindGroup(const std::wstring& key) const {
    for (const auto& g : m_groups)
        if (g->key == key) return g;
    return nullptr;
}

std::shared_ptr<SNoteGroup> CViewNoteList::FindOrAddGroup(const std::wstring& key) {
    if (auto g = FindGroup(key)) return g;
    auto g = std::make_shared<SNoteGroup>();
    g->key = key;
    m_groups.push_back(g);
    return g;
}

// The group owns its items while an item points back weakly, so the two don't keep each other
// alive and clearing m_groups lets the groups go.
void CViewNoteList::AddItemToGroup(const std::wstring& key, const std::shared_ptr<NoteListItem>& item) {
    auto g = FindOrAddGroup(key);
    g->items.push_back(item);
    item->group = g;
}

void CViewNoteList::AddHeader(const std::shared_ptr<SNoteGroup>& group, int count) {
    auto list = List();
    // A group that has a header keeps it, which is why BuildGroupRows resets the header before it
    // calls here.
    if (!list || !group || group->header) return;
    // The book mark in the key tells a literature group from the others: 《A》 gets the literature
    // template, a date key the plain one.
    const bool literature = group->key.find(L'《') != std::wstring::npos;
    list->AddWidget(group->header, -1, literature ? kLiterGroupTemplate : kGroupTemplate);
    if (!group->header) return;
    const int param = static_cast<int>(reinterpret_cast<intptr_t>(group.get()));
    if (auto title = Child(group->header, kGroupTitle)) {
        title->SetText(group->key.c_str());
        title->SetToolTip(group->key.c_str());
        title->SetDrawParam(param);
    }
    group->collapse = Child(group->header, kCollapse);
    group->expand = Child(group->header, kExpand);
    if (group->collapse) group->collapse->SetDrawParam(param);
    if (group->expand) group->expand->SetDrawParam(param);
    if (auto c = Child(group->header, kGroupCount)) c->SetText(vemo::text::FormatW(L"共%d个", count).c_str());
    group->collapsed = false;
}

// Notes with equal keys share a group. By time, the key is the first 11 characters: a 19-character
// time loses its last 8, and a shorter one is taken whole.
std::wstring CViewNoteList::GroupKeyOf(const NoteListItem& item) const {
    switch (m_nSortMode) {
        case 1: return item.note->sModifyTime.substr(0, 11);
        case 2: return item.note->sCreateTime.substr(0, 11);
        default: return item.literTitle.empty() ? std::wstring(kNoLiterature) : L"《" + item.literTitle + L"》";
    }
}

// Rebuilds the whole list from m_items: sort, empty the list, group the cards or add them flat,
// clear the search, then lay out. m_nLayout is 0 during the rebuild and 1 again at both exits. A
// mode outside 0 to 4 returns 0 with the rows untouched.
int CViewNoteList::SortAndGroup() {
    ++m_nRegroups;
    if (m_nSortMode < 0 || m_nSortMode > 4) {
        m_nLayout = 1;
        return 0;
    }
    m_nLayout = 0;
    std::vector<std::shared_ptr<NoteListItem>> all;
    for (const auto& [index, item] : m_items) {
        if (!item) continue;
        all.push_back(item);
        if (item->widget) item->widget->Show(item->visible ? TRUE : FALSE, FALSE, FALSE);
    }
    // Mode 4 skips the sort: its notes stay in the order of m_items within a group, and
    // BuildGroupRows orders the groups.
    if (m_nSortMode != 4) {
        const int mode = m_nSortMode;
        const bool ascending = m_nReverse == 0;
        std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) {
            // Descending order swaps the arguments rather than negating the result. Negating would
            // put equal items before each other, which std::stable_sort doesn't allow; swapped,
            // equal notes keep their m_items order both ways.
            return ascending ? NoteItemLess(mode, *a, *b) : NoteItemLess(mode, *b, *a);
        });
    }
    auto list = List();
    // The items hold their own widgets, so these outlive the removal and can be added again in the
    // new order.
    if (list) list->RemoveAllChildren();
    m_groups.clear();
    // Modes 1, 2 and 4 show groups under headers; 0 and 3 make one flat run of cards with no
    // group, so RemoveNoteItem finds no count to update.
    if (m_nSortMode == 1 || m_nSortMode == 2 || m_nSortMode == 4) {
        for (const auto& item : all) AddItemToGroup(GroupKeyOf(*item), item);
        BuildGroupRows();
    } else if (list) {
        for (const auto& item : all) {
            item->group.reset();
            list->AddChild(item->widget);
        }
    }
    SearchNotes(L"");
    SetSortLabel();
    Relayout();
    m_nLayout = 1;
    return 1;
}

void CViewNoteList::BuildGroupRows() {
    const bool reverse = m_nReverse != 0;
    std::stable_sort(m_groups.begin(), m_groups.end(), [&](const auto& a, const auto& b) {
        const int c = CollateUtf16(a->key, b->key);
        return reverse ? c > 0 : c < 0;
    });
    if (m_nSortMode == 4) {
        // The notes without literature first in ascending order and last in reverse order,
        // moved by their key and only when they are listed.
        const auto found = std::find_if(m_groups.begin(), m_groups.end(), [](const auto& g) { return g->key == kNoLiterature; });
        if (found != m_groups.end()) {
            // The copy keeps the group alive, since erase drops the entry and invalidates the
            // iterator. With literature A and B, ascending order gives no literature, A, B and
            // reverse order gives B, A, no literature.
            auto g = *found;
            m_groups.erase(found);
            if (reverse) m_groups.push_back(g);
            else m_groups.insert(m_groups.begin(), g);
        }
    }
    auto list = List();
    if (!list) return;
    for (const auto& g : m_groups) {
        g->header.reset();
        AddHeader(g, static_cast<int>(g->items.size()));
        for (const auto& item : g->items) {
            list->AddChild(item->widget);
            SetDateText(item);
        }
    }
}

void CViewNoteList::SetSortLabel() {
    // BuildSortMenu reads this text back to find the entry to tick, so it must come from
    // NoteSortName.
    if (auto label = Ctrl(kSortLabel)) label->SetText(NoteSortName(m_nSortMode));
}

void CViewNoteList::SetGroupCollapsed(const std::shared_ptr<SNoteGroup>& group, bool collapsed) {
    if (!group) return;
    m_nLayout = 0;
    group->collapsed = collapsed;
    if (group->collapse) group->collapse->Show(collapsed ? FALSE : TRUE, TRUE, FALSE);
    if (group->expand) group->expand->Show(collapsed ? TRUE : FALSE, TRUE, FALSE);
    // Opening a group shows just the cards the last search left visible.
    for (const auto& item : group->items)
        if (item->widget) item->widget->Show(!collapsed && item->visible ? TRUE : FALSE, FALSE, FALSE);
    if (auto list = List()) list->LayoutChildren();
    Relayout();
    m_nLayout = 1;
}

// Entry ids are 100 plus the sort mode, and 105 is the reverse switch; ApplySortChoice undoes this
// numbering. Mode 3 has no entry. The caller destroys the menu.
HMENU CViewNoteList::BuildSortMenu() {
    HMENU menu = CreatePopupMenu();
    const auto label = Ctrl(kSortLabel);
    const std::wstring current = label ? label->GetText() : L"";
    auto add = [&](int id, const wchar_t* text, bool checked) {
        AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : 0), static_cast<UINT_PTR>(id), text);
    };
    for (int i = 0; i < 3; ++i) add(100 + i, NoteSortName(i), current == NoteSortName(i));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(104, NoteSortName(4), current == NoteSortName(4));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(105, L"倒序排列", m_nReverse != 0);
    return menu;
}

void CViewNoteList::ShowSortMenu() {
    auto label = Ctrl(kSortLabel);
    if (!label || !m_hWnd) return;
    RECT rc{};
    label->GetRect(&rc, 1);
    POINT pt{rc.left, rc.bottom};
    ClientToScreen(m_hWnd, &pt);
    HMENU menu = BuildSortMenu();
    // TPM_RETURNCMD hands the choice back here instead of sending WM_COMMAND. A dismissed menu
    // gives 0, which ApplySortChoice ignores.
    const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, pt.x, pt.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
    ApplySortChoice(chosen);
}

void CViewNoteList::ApplySortChoice(int command) {
    if (command == 105) {
        m_nReverse = m_nReverse ? 0 : 1;
    } else if (command >= 100 && command <= 104) {
        m_nSortMode = command - 100;
        // Choosing the mode already applied changes nothing, so it neither regroups nor writes to
        // the data server.
        if (m_nSortMode == m_nAppliedMode) return;
    } else {
        return;
    }
    SortAndGroup();
    StoreSortInfo();
}

void CViewNoteList::StoreSortInfo() {
    if (!m_sortInfo) return;
    m_sortInfo->nSortID = m_nSortMode;
    m_sortInfo->nSortDesc = m_nReverse;
    m_sortInfo->sSortName = NoteSortName(m_nSortMode);
    m_sortInfo->nMask = 4 | 8;
    m_nAppliedMode = m_nSortMode;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    const std::wstring nodeText = m_sortInfo->sNodeText;
    if (m_nKind == eItemRecycleNote) {
        for (const auto& unit : m_units) sb.UpdateNoteSortInfo(m_sortInfo, unit, user, m_nSortType, nodeText);
    } else if (!m_units.empty()) {
        sb.UpdateNoteSortInfo(m_sortInfo, m_units[0], user, m_nSortType, nodeText);
    }
}

void CViewNoteList::NotFound() {
    CGlobalRes::Instance().MessageBox(m_hWnd, L"未搜索到笔记内容", L"提示", MB_OK);
}

void CViewNoteList::SearchNotes(const std::wstring& text) {
    if (text.empty()) {
        if (auto edit = Ctrl(kSearchEdit)) edit->SetText(L"");
        if (auto clear = Ctrl(kClearButton)) clear->Show(FALSE, TRUE, FALSE);
    }
    // A repeated search isn't run again; it just tells the user once more when it had found
    // nothing. Empty text goes on past this point, since SortAndGroup relies on it to reset the
    // cards.
    if (text == m_lastSearch && !text.empty()) {
        if (!m_bFound) NotFound();
        return;
    }
    m_lastSearch = text;
    bool anyMatch = false;
    for (const auto& [index, item] : m_items) {
        bool match = text.empty();
        auto mark = [&](const std::shared_ptr<Oru::ICtrlUnit>& c) {
            auto edit = dynamic_cast<Oru::ICtrlRichEdit*>(c.get());
            return edit && edit->HighlightKeyword(text.c_str(), kHighlight, TRUE) == 1;
        };
        // Both controls are marked before the results are joined: calling mark inside the || would
        // skip the title, and its highlight, whenever the content matched.
        const bool inContent = mark(item->content);
        const bool inTitle = mark(item->title);
        if (!text.empty()) match = inContent || inTitle;
        item->visible = match ? 1 : 0;
        anyMatch = anyMatch || match;
        if (item->widget) item->widget->Show(match ? TRUE : FALSE, FALSE, FALSE);
    }
    // With groups the answer comes from their visible counts below; without them it is whether a
    // card matched.
    m_bFound = anyMatch && m_groups.empty();
    for (const auto& g : m_groups) {
        const int count = g->UpdateVisibleCount();
        if (g->header) g->header->Show(count > 0 ? TRUE : FALSE, FALSE, FALSE);
        if (count > 0) {
            m_bFound = true;
            // The count follows the matches: a group of 5 with 2 matching notes reads 共2个.
            if (auto c = Child(g->header, kGroupCount)) c->SetText(vemo::text::FormatW(L"共%d个", count).c_str());
        }
        // Each group opens again, or a match could stay hidden in a collapsed one.
        g->collapsed = false;
        if (g->collapse) g->collapse->Show(TRUE, FALSE, FALSE);
        if (g->expand) g->expand->Show(FALSE, FALSE, FALSE);
        for (const auto& item : g->items)
            if (item->widget) item->widget->Show(item->visible ? TRUE : FALSE, FALSE, FALSE);
    }
    if (!m_bFound && !text.empty()) NotFound();
    if (auto list = List()) list->LayoutChildren();
}

}  // namespace View
