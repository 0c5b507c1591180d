/*
 * Shows one item of a string list and lets the user change it with the wheel or a drop-down
 * window. Parsing or SetItems fills the list, and the selected item's string object becomes the
 * control's text. A left press builds a temporary window of item rows, blocks in it, and takes the
 * result as the new selection. The selection index may lie outside the list, so it is checked with
 * Valid before it is used as a subscript.
 */
#include "Code/PaneWorks/CtrlCombox.h"

#include <algorithm>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/UIWindow.h"
#include "Code/PaneWorks/ValueText.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"

namespace Oru {

namespace {

// WS_POPUP with the drop-shadow bit, shown without activation.
constexpr DWORD kDropDownStyle = 0x80020000;
constexpr DWORD kDropDownExStyle = 0x08000000;

}  // namespace

CCtrlCombox::~CCtrlCombox() = default;

void CCtrlCombox::PoolReset() {
    m_sel = 0;
    m_items.clear();
    m_itemTemplate.reset();
    m_open = nullptr;
    CCtrlUnit::PoolReset();
}

BOOL CCtrlCombox::InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) {
    CCtrlUnit::InitFromXml(doc, mgr, window);
    ParseAttrStringList(&m_items, L"value", doc, mgr);
    ParseAttrInt(&m_sel, L"select", doc, mgr);
    // DropDown clones its rows from this. They take default draw set 4, while the control takes 3
    // and the popup 5.
    if (!m_itemTemplate) {
        m_itemTemplate = std::make_shared<CCtrlUnit>();
        m_itemTemplate->ParsePosition(L"l:0,t:?,W:%100,h:20");
        if (mgr) m_itemTemplate->SetDrawSet(mgr->GetDefaultDrawSet(4));
    }
    // A text the base has already set wins over the selected item's text.
    if (!m_text && Valid(m_sel)) m_text = m_items[static_cast<size_t>(m_sel)];
    if (!m_drawSet && mgr) m_drawSet = mgr->GetDefaultDrawSet(3);
    return TRUE;
}

BOOL CCtrlCombox::SetItems(const wchar_t* items) {
    const std::wstring text = TrimText(items ? items : L"");
    if (text.empty()) return FALSE;
    ParseStringListText(&m_items, text, m_mgr);
    // An "@" reference that names no string leaves the list empty and the text as it was.
    if (text[0] == L'@' && m_items.empty()) return TRUE;
    // The index survives a change of list: with index 3 and the new list "A|B" the old text stays.
    if (Valid(m_sel)) m_text = m_items[static_cast<size_t>(m_sel)];
    Invalidate(FALSE);
    return TRUE;
}

BOOL CCtrlCombox::SetCurSel(int index) {
    // Limited to the list: 5 with three items gives 2, and an empty list gives -1, which leaves
    // the text alone. No change event is raised from here.
    long long sel = std::max(index, 0);
    if (sel >= static_cast<long long>(m_items.size())) sel = static_cast<long long>(m_items.size()) - 1;
    m_sel = static_cast<int>(sel);
    if (Valid(m_sel)) SetTextObject(m_items[static_cast<size_t>(m_sel)]);
    return TRUE;
}

void CCtrlCombox::RaiseChange() {
    if (m_wnd && m_wnd->eventFunction && (m_eventMask & UIEVENT_COMBO_SEL_CHANGE))
        m_wnd->eventFunction(UIEVENT_COMBO_SEL_CHANGE, shared_from_this(), static_cast<UINT>(m_id), 0);
}

int CCtrlCombox::DropDown() {
    // Made for this opening and released with it: no window, rows or buffer stay behind.
    auto popup = std::make_shared<CUIWindow>();
    popup->SetLayout(1);
    popup->SetScrollType(1);
    if (m_mgr) popup->SetDrawSet(m_mgr->GetDefaultDrawSet(5));
    for (size_t i = 0; i < m_items.size(); ++i) {
        std::shared_ptr<CCtrlUnit> row;
        if (m_itemTemplate) m_itemTemplate->Clone(row, nullptr);
        if (!row) continue;
        row->SetTextObject(m_items[i]);
        popup->AddCtrl(row);
        // The row reports its item's index, which stays right even when an earlier row could not
        // be cloned.
        row->SetReturnValue(static_cast<int>(i));
        row->SetID(static_cast<int>(i));
    }
    popup->SetFocus();
    RECT screen{};
    GetRect(&screen, 3);
    // One pixel in from each side, overlapping the control by one and 200 high: a control at
    // 100,50,300,74 gives 101,73,299,273.
    const RECT at{screen.left + 1, screen.bottom - 1, screen.right - 1, screen.bottom + 199};
    popup->SetDropDownAnchor(screen);
    m_open = popup.get();
    const int result = popup->ShowPopup(m_wnd ? m_wnd->hwnd : nullptr, kDropDownStyle, kDropDownExStyle, &at, TRUE);
    m_open = nullptr;
    return result;
}

int CCtrlCombox::ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
    if (msg == WM_MOUSEWHEEL) {
        // The high word is signed: -120 moves to the next item, and zero counts as a turn up.
        const int delta = static_cast<short>(HIWORD(wParam));
        const long long count = static_cast<long long>(m_items.size());
        long long next = delta < 0 ? static_cast<long long>(m_sel) + 1 : static_cast<long long>(m_sel) - 1;
        // On the last of three items 3 is held at 2, and the event is still raised. In an empty
        // list the step ends at -1, which Valid refuses.
        if (delta < 0 && next >= count) next = count - 1;
        if (delta >= 0 && next < 0) next = 0;
        m_sel = static_cast<int>(next);
        if (Valid(m_sel)) {
            SetTextObject(m_items[static_cast<size_t>(m_sel)]);
            RaiseChange();
        }
        return CCtrlUnit::ProcessUIMessage(msg, wParam, lParam, handled);
    }
    if (msg == WM_LBUTTONDOWN) {
        RECT r{};
        GetRect(&r, 1);
        const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom)
            return CCtrlUnit::ProcessUIMessage(msg, wParam, lParam, handled);
        if (m_items.empty()) return TRUE;
        // The control must outlive a host that drops it while the list is open.
        std::shared_ptr<CCtrlUnit> keep = shared_from_this();
        const int result = DropDown();
        // The list may have been replaced while the popup ran, so the result is checked against
        // the current items.
        if (Valid(result)) {
            const bool changed = result != m_sel;
            // Stored before the event, so a handler that calls GetCurSel gets the new index.
            m_sel = result;
            SetTextObject(m_items[static_cast<size_t>(result)]);
            if (changed) RaiseChange();
        }
        return TRUE;
    }
    return CCtrlUnit::ProcessUIMessage(msg, wParam, lParam, handled);
}

void CCtrlCombox::Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) {
    if (!target) target = CUIObjPool<CCtrlCombox>::Create();
    if (auto box = std::dynamic_pointer_cast<CCtrlCombox>(target)) {
        // The clone shares the row template and the string objects, but has a vector of its own.
        box->m_itemTemplate = m_itemTemplate;
        box->m_items = m_items;
        // The clone shows the template's item: it selects it too.
        box->m_sel = m_sel;
    }
    CCtrlUnit::Clone(target, window);
}

}  // namespace Oru
