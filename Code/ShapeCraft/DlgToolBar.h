#pragma once
// The tool bar the pages put in their dialogs (tool bar resource 142: bold 32771, italic 32772,
// underline 32773, align left 32768, centre 32769, right 32770): on the idle update message,
// while visible, its buttons are enabled and checked by its parent dialog's update entries.

#include "Platform/Controls/AfxViews.h"

namespace shapecraft {

constexpr UINT kToolBarResource = 142;
constexpr UINT kBold = 32771, kItalic = 32772, kUnderline = 32773;
constexpr UINT kAlignLeft = 32768, kAlignCenter = 32769, kAlignRight = 32770;

class CMFCDlgToolBar : public CMFCToolBar {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_IDLEUPDATECMDUI) {
            if (IsWindowVisible()) OnUpdateCmdUI(GetParent(), static_cast<BOOL>(wParam));
            return 0;
        }
        return CMFCToolBar::WindowProc(message, wParam, lParam);
    }
};

}  // namespace shapecraft
