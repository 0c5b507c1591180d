#pragma once
// Inside the controls library: the tip that unfolds the text of a cell shown cut, as a list
// control with LVS_EX_LABELTIP offers it. The control hands it every mouse message it gets,
// with the cell under the mouse and whether that cell's text is shown whole. While the mouse
// rests on a cut cell the tip shows the whole text after the tooltip's initial delay, below
// the mouse; moving to another cell hides it and starts again; a cell shown whole, a button,
// a key or the mouse leaving the control hide it. The tip is a "tooltips_class32" window of
// the control's (LVM_GETTOOLTIPS), made at the first message and destroyed with the tip.

#include <string>

#include "Platform/Controls/CommCtrl.h"

namespace vemo::platform::controls::detail {

class CellTip {
public:
    CellTip() = default;
    CellTip(const CellTip&) = delete;
    CellTip& operator=(const CellTip&) = delete;
    ~CellTip();

    // The mouse message (WM_MOUSEMOVE, WM_MOUSELEAVE, a button or key message) of `owner`;
    // for WM_MOUSEMOVE the cell under the mouse: its row and column (-1 for none), its
    // rectangle in the owner's client pixels, its whole text and whether it is shown cut.
    void Message(HWND owner, UINT m, WPARAM w, LPARAM l, int row = -1, int column = -1, const RECT& cell = {},
                 const std::wstring& text = {}, bool cut = false);
    HWND Window() const { return tip_; }

private:
    void Relay(HWND owner, UINT m, WPARAM w, LPARAM l);
    void SetTool(HWND owner, const RECT& rect, const std::wstring& text);
    HWND tip_ = nullptr;
    int row_ = -1, column_ = -1;  // the cut cell the tool stands on, -1 for none
};

}  // namespace vemo::platform::controls::detail
