/*
 * Shows search hits as entries of a skin window inside the pane and reports the chosen one to the
 * owner. WM_CREATE builds the skin; until that has succeeded, the methods that fill or read it do
 * nothing or return empty values. SetResults gives each hit an entry whose control id is its
 * position, and files the hit in m_mapHits under the same number, which is how OnSkinEvent gets
 * from a checked entry back to its hit. The counter line is built from m_nCount, so the count must
 * be final before SetCounter runs.
 */
#include "Code/VemoLumio/Panes/WndLiteratureSearch.h"

#include "Code/VemoLumio/Workspace/GlobalRes.h"

namespace {

// The longest result, two ints of up to 11 characters around 5 fixed ones, is 27 characters and
// fits the buffer. A pattern with a single %d ignores b.
std::wstring Format(const wchar_t* pattern, int a, int b = 0) {
    wchar_t buf[64];
    swprintf(buf, 64, pattern, a, b);
    return buf;
}

}  // namespace

// The skin window may already have gone together with its parent, hence the IsWindow test.
CWndLiteratureSearch::~CWndLiteratureSearch() {
    m_mapHits.clear();
    if (m_hSkin && IsWindow(m_hSkin)) DestroyWindow(m_hSkin);
    m_hSkin = nullptr;
}

HWND CWndLiteratureSearch::CreatePaneWindow(HWND parent) { return CreatePaneHwnd(parent); }

LRESULT CWndLiteratureSearch::OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    if (msg != WM_CREATE) return CPaneWindow::OnPaneMessage(msg, wParam, lParam, handled);
    std::shared_ptr<Oru::IUIFactory> factory = CGlobalRes::Instance().GetUIFactory();
    // Returning 0 lets the creation of the pane window go on; -1 would make it fail.
    if (!factory) return 0;
    m_spSkin = factory->CreateUIWindow(kWindowId, nullptr, TRUE);
    if (!m_spSkin) return 0;
    m_spSkin->SetEventHandler([this](Oru::EVENTTYPE type, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT, LPARAM) {
        return OnSkinEvent(type, ctrl);
    });
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    m_hSkin = m_spSkin->Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, &rc);
    return 0;
}

std::shared_ptr<Oru::ICtrlUnit> CWndLiteratureSearch::Ctrl(int id) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (m_spSkin && m_hSkin) m_spSkin->FindCtrl(c, id);
    return c;
}

// chosen counts from 1, and 0 means none: with 12 hits, 3 gives "第3/12条结果" and 0 gives "第0/12条结果".
void CWndLiteratureSearch::SetCounter(int chosen) {
    if (auto counter = Ctrl(kCounterId)) {
        const std::wstring text = chosen > 0 ? Format(L"第%d/%d条结果", chosen, m_nCount) : Format(L"第0/%d条结果", m_nCount);
        counter->SetText(text.c_str());
    }
}

std::wstring CWndLiteratureSearch::CounterText() {
    auto counter = Ctrl(kCounterId);
    return counter && counter->GetText() ? counter->GetText() : L"";
}

void CWndLiteratureSearch::SetResults(const std::wstring& keyword, const std::vector<std::shared_ptr<SSearchHit>>& hits) {
    if (!m_hSkin) return;
    m_nCount = 0;
    if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(Ctrl(kEntriesId).get())) {
        box->RemoveAllChildren();
        m_mapHits.clear();
        for (const std::shared_ptr<SSearchHit>& hit : hits) {
            std::shared_ptr<Oru::ICtrlUnit> entry;
            box->AddWidget(entry, m_nCount, kEntryTemplate);
            auto* entryBox = dynamic_cast<Oru::ICtrlContainer*>(entry.get());
            if (entryBox && hit) {
                std::shared_ptr<Oru::ICtrlUnit> text, page;
                entryBox->FindChild(text, kEntryTextId, FALSE);
                entryBox->FindChild(page, kEntryPageId, FALSE);
                if (text) text->SetText(hit->text.c_str());
                if (page) page->SetText(Format(L"第%d页", hit->page).c_str());
                m_mapHits[m_nCount] = hit;
                if (auto* rich = dynamic_cast<Oru::ICtrlRichEdit*>(text.get()))
                    rich->HighlightKeyword(keyword.c_str(), kKeywordColour, TRUE);
            }
            // Counted even for a null hit or an entry that could not be made, so ids stay equal to
            // the positions in hits.
            ++m_nCount;
        }
    }
    SetCounter(0);
    m_spSkin->PostRelayout(1);
}

void CWndLiteratureSearch::Clear() {
    if (!m_hSkin) return;
    m_nCount = 0;
    if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(Ctrl(kEntriesId).get())) {
        box->RemoveAllChildren();
        m_mapHits.clear();
    }
    SetCounter(0);
    m_spSkin->PostRelayout(1);
}

int CWndLiteratureSearch::OnSkinEvent(Oru::EVENTTYPE type, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (!ctrl) return 1;
    if (type == Oru::UIEVENT_COMMAND && ctrl->GetID() == kCloseId) {
        if (m_fnNotify) m_fnNotify(0, 0);
    } else if (type == Oru::UIEVENT_CHECK_ITEM_CHANGE && ctrl->GetID() == kEntriesId) {
        auto* group = dynamic_cast<Oru::ICtrlContainerEx*>(ctrl.get());
        std::shared_ptr<Oru::ICtrlUnit> chosen;
        if (group) group->GetGroupChecked(chosen, -1);
        if (chosen) {
            const int index = chosen->GetID();
            // Ids start at 0 and the counter at 1, while the owner gets the hit's own index: entry
            // 2 whose hit has index 7 is shown as 3 and reported as (1, 7).
            SetCounter(index + 1);
            const auto found = m_mapHits.find(index);
            if (found != m_mapHits.end() && m_fnNotify) m_fnNotify(1, found->second->index);
        }
    }
    return 1;
}

// Calls the handler itself after checking the entry. The handler reads the choice back from the
// group, so SetCheck must come first. Without such an entry it returns false and reports nothing.
bool CWndLiteratureSearch::PickEntry(int index) {
    std::shared_ptr<Oru::ICtrlUnit> entries = Ctrl(kEntriesId);
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(entries.get());
    if (!box) return false;
    std::shared_ptr<Oru::ICtrlUnit> entry;
    box->FindChild(entry, index, TRUE);
    auto* item = dynamic_cast<Oru::ICtrlCheckItem*>(entry.get());
    if (!item) return false;
    item->SetCheck(1);
    box->ScrollToChild(index);
    OnSkinEvent(Oru::UIEVENT_CHECK_ITEM_CHANGE, entries);
    return true;
}

// control is kEntryTextId or kEntryPageId; a missing entry, control or text gives an empty string.
std::wstring CWndLiteratureSearch::EntryText(int index, int control) {
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(Ctrl(kEntriesId).get());
    if (!box) return L"";
    std::shared_ptr<Oru::ICtrlUnit> entry, c;
    box->FindChild(entry, index, TRUE);
    if (auto* entryBox = dynamic_cast<Oru::ICtrlContainer*>(entry.get())) entryBox->FindChild(c, control, FALSE);
    return c && c->GetText() ? c->GetText() : L"";
}
