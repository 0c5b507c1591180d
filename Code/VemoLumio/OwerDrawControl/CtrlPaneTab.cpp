/*
 * Keeps side-pane tabs in the view tab strip: AddPane stores the pane kind in the item's spare
 * slot, and KindAt reads it back for FindKind's search.
 */
#include "Code/VemoLumio/OwerDrawControl/CtrlPaneTab.h"

namespace OwerDrawControl {

HWND CCtrlPaneTab::Create(HWND parent, UINT id) {
    RECT client{};
    ::GetClientRect(parent, &client);
    const RECT rc{0, 0, client.right, kCreatedHeight};
    HWND hwnd = CCtrlViewTab::Create(parent, rc, kStyle, id);
    if (hwnd) SetBackground(kBackground);
    return hwnd;
}

int CCtrlPaneTab::AddPane(int kind, const std::wstring& title, bool select) {
    auto item = std::make_unique<CCtrlViewTabItem>();
    item->text = title;
    item->toolTip = title;
    item->image = 0;
    item->spare = std::make_shared<CCtrlPaneTabItem>(CCtrlPaneTabItem{kind});
    return InsertItem(GetItemCount(), std::move(item), select);
}

int CCtrlPaneTab::FindKind(int kind) {
    for (int i = 0; i < GetItemCount(); ++i)
        if (KindAt(i) == kind) return i;
    return -1;
}

int CCtrlPaneTab::KindAt(int pos) {
    CCtrlViewTabItem* item = GetItem(pos);
    // A tab inserted through the base class without a spare also answers 0, so callers cannot tell
    // it from a position outside the strip.
    if (!item || !item->spare) return 0;
    return static_cast<CCtrlPaneTabItem*>(item->spare.get())->nKind;
}

}  // namespace OwerDrawControl
