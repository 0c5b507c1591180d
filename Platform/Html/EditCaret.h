#pragma once
// EditCaret: the window layer's caret kept at an editor's caret box, for the page view and the
// note editor's body. Not a public header.
//
// Place shows the caret at the box (client coordinates of the window) while the caret is
// wanted, making it again when the box's height changes and moving it when the box moves, and
// takes it away when it is not wanted; Forget takes it away when the window loses the focus or
// goes. One window's caret at a time, as the platform has one caret per thread.

#include <algorithm>
#include <climits>

#include "Platform/Window/WindowFunctions.h"

namespace vemo::platform::html {

class EditCaret {
public:
    // True when the caret was put at a new place (a caller may move an input method's window
    // along).
    bool Place(HWND window, bool wanted, const RECT& box) {
        if (!wanted) {
            Forget();
            return false;
        }
        const int height = std::max<int>(box.bottom - box.top, 1);
        if (!m_made || height != m_height) {
            CreateCaret(window, nullptr, 1, height);
            ShowCaret(window);
            m_made = true;
            m_height = height;
            m_at = {INT_MIN, INT_MIN};
        }
        if (box.left == m_at.x && box.top == m_at.y) return false;
        m_at = {box.left, box.top};
        SetCaretPos(box.left, box.top);
        return true;
    }

    void Forget() {
        if (m_made) DestroyCaret();
        m_made = false;
    }

    bool Made() const { return m_made; }

private:
    bool m_made = false;
    int m_height = 0;
    POINT m_at{INT_MIN, INT_MIN};
};

}  // namespace vemo::platform::html
