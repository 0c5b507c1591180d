// Notices of child windows reflected back to them by a parent whose message map asks for it.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Controls/Reflection.h"
#include "Platform/Window/WindowImpl.h"

namespace {

class CParent : public CWindowImpl<CParent> {
public:
    DECLARE_WND_CLASS(L"CReflectingParent")
    BEGIN_MSG_MAP(CParent)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

// Answers reflected WM_NOTIFY with 42 and records every reflected message; the rest of them
// get the default processing of the original message.
class CChild : public CWindowImpl<CChild> {
public:
    DECLARE_WND_CLASS(L"CReflectedChild")
    BEGIN_MSG_MAP(CChild)
        MESSAGE_RANGE_HANDLER(OCM__BASE, OCM__LAST, OnReflected)
        MESSAGE_HANDLER(OCM_NOTIFY, OnNotify)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()
    LRESULT OnReflected(UINT m, WPARAM, LPARAM, BOOL& handled) {
        seen.push_back(m);
        handled = FALSE;
        return 0;
    }
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&) { return 42; }
    std::vector<UINT> seen;
};

}  // namespace

TEST(Reflection, ChildrenGetTheirOwnNoticesBack) {
    CParent parent;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, L"p", WS_POPUP));
    CChild child;
    ASSERT_TRUE(child.Create(parent.m_hWnd, nullptr, L"c", WS_CHILD | WS_VISIBLE, 0, 5U));
    HWND c = child.m_hWnd;
    NMHDR hdr{c, 5, NM_CLICK};
    DRAWITEMSTRUCT draw{};
    draw.hwndItem = c;
    MEASUREITEMSTRUCT measure{};
    measure.CtlID = 5;
    DELETEITEMSTRUCT deleted{};
    deleted.hwndItem = c;
    const struct {
        UINT message;
        WPARAM w;
        LPARAM l;
        UINT reflected;  // 0: left to the parent
    } cases[] = {
        {WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&hdr), OCM_NOTIFY},
        {WM_COMMAND, MAKEWPARAM(5, BN_CLICKED), reinterpret_cast<LPARAM>(c), OCM_COMMAND},
        {WM_COMMAND, MAKEWPARAM(100, 0), 0, 0},  // a menu's command
        {WM_DRAWITEM, 5, reinterpret_cast<LPARAM>(&draw), OCM_DRAWITEM},
        {WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw), 0},  // a menu item
        {WM_MEASUREITEM, 5, reinterpret_cast<LPARAM>(&measure), OCM_MEASUREITEM},
        {WM_DELETEITEM, 5, reinterpret_cast<LPARAM>(&deleted), OCM_DELETEITEM},
        {WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(c), OCM_CTLCOLORSTATIC},
        {WM_HSCROLL, 1 /* down a line */, reinterpret_cast<LPARAM>(c), OCM_HSCROLL},
        {WM_VSCROLL, 1 /* down a line */, 0, 0},  // the window's own scroll bar
        {WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, 5), MAKELPARAM(3, 3), OCM_PARENTNOTIFY},
        {WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 5), reinterpret_cast<LPARAM>(c), OCM_PARENTNOTIFY},
    };
    for (const auto& k : cases) {
        child.seen.clear();
        const LRESULT answer = SendMessageW(parent.m_hWnd, k.message, k.w, k.l);
        if (k.reflected) {
            EXPECT_EQ(child.seen, std::vector<UINT>{k.reflected}) << std::hex << k.message;
        } else {
            EXPECT_TRUE(child.seen.empty()) << std::hex << k.message;
        }
        if (k.message == WM_NOTIFY) {
            EXPECT_EQ(answer, 42) << "the child's answer is the parent's";
        }
    }
    parent.DestroyWindow();
}
