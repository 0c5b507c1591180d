// The web page window on saved pages: shown silently through the browser object, drawn, the
// page's scripts, pop-ups and context menu never happening, on every page shown.

#include <gtest/gtest.h>

#include <string>

#include "Code/VemoLumio/Reading/WebWnd.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring W(const std::filesystem::path& p) { return vemo::text::Utf8ToWide(p.string()); }

// Counts through the LPARAM because a lambda must capture nothing to convert to the callback
// EnumWindows takes; returning TRUE keeps the enumeration going. Child windows are not enumerated,
// so the page inside the view never alters the count.
int TopWindows() {
    int n = 0;
    EnumWindows([](HWND, LPARAM l) -> BOOL { ++*reinterpret_cast<int*>(l); return TRUE; }, reinterpret_cast<LPARAM>(&n));
    return n;
}

// Takes over the string: it is copied, then freed, so the caller must not use `b` afterwards. Null
// gives an empty string, and SysFreeString accepts null.
std::wstring Bstr(BSTR b) {
    std::wstring s = b ? b : L"";
    SysFreeString(b);
    return s;
}

class WebWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"WebWndTestView";
        // Runs before each test; in a process that has already registered the class the call
        // fails, and the earlier registration serves.
        RegisterClassExW(&wc);
        view = CreateWindowExW(0, wc.lpszClassName, L"view", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                               nullptr, nullptr);
        // Created at 200 x 200 and then resized to fill the view, so the pixel checked at (600,
        // 400) lies in the page only if the page follows its host's size.
        RECT rc{0, 0, 200, 200};
        ASSERT_TRUE(web.Create(view, rc, L"Shell.Explorer", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_LEFT));
        ASSERT_TRUE(web.m_spBrowser);
        ::MoveWindow(web.m_hWnd, 0, 0, 640, 480, TRUE);
        web.ShowWindow(SW_SHOW);
    }
    // Destroying the view also destroys the web window, its child, unless the test has already
    // done so.
    void TearDown() override { DestroyWindow(view); }
    HWND Page() { return ::GetWindow(web.m_hWnd, GW_CHILD); }

    HWND view = nullptr;
    CWebWnd web;
    vemo::test::TempDir dir{"webwnd"};
};

TEST_F(WebWndTest, ASavedPageIsShownSilentlyAndItsScriptsNeverRun) {
    EXPECT_EQ(web.m_strUrl, L"about:blank");
    const auto page = dir.path() / "保存的页面.html";
    vemo::test::WriteFile(page,
                          "<html><head><title>论文页面</title><script>window.open('http://example.org/');"
                          "document.write('SCRIPTED');</script></head>"
                          "<body onload=\"alert('x')\" oncontextmenu=\"return true\"><p>Abstract text of the paper.</p>"
                          "<iframe src=\"http://example.org/frame\"></iframe><object data=\"x.swf\"></object></body></html>");
    // Taken with the view already open, so only windows opened by the navigation would make a
    // difference.
    const int before = TopWindows();
    web.ShowNewUrl(W(page));
    EXPECT_EQ(web.m_strUrl, W(page));
    VARIANT_BOOL silent = VARIANT_FALSE;
    web.m_spBrowser->get_Silent(&silent);
    EXPECT_EQ(silent, VARIANT_TRUE);
    // No messages are pumped after ShowNewUrl, so the load must be complete by the time that call
    // returns.
    READYSTATE state = READYSTATE_UNINITIALIZED;
    web.m_spBrowser->get_ReadyState(&state);
    EXPECT_EQ(state, READYSTATE_COMPLETE);
    ASSERT_TRUE(web.m_spDoc);
    BSTR title = nullptr;
    web.m_spDoc->get_title(&title);
    EXPECT_EQ(Bstr(title), L"论文页面");
    const std::wstring text = web.m_spDoc->Page()->body().innerText();
    EXPECT_NE(text.find(L"Abstract text of the paper."), std::wstring::npos);
    EXPECT_EQ(text.find(L"SCRIPTED"), std::wstring::npos);
    EXPECT_EQ(TopWindows(), before);  // no pop-up, no alert

    // Drawn: the page's text in ink on white.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // RDW_UPDATENOW paints before the call returns; the pixels read next need that.
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(Page());
    // Adds one for each pixel whose red is below 100, over 52 rows of 292 columns. A pixel that
    // can't be read is CLR_INVALID, whose red is 255, so it never counts as ink.
    int ink = 0;
    for (int y = 8; y < 60; ++y)
        for (int x = 8; x < 300; ++x) ink += GetRValue(GetPixel(dc, x, y)) < 100;
    EXPECT_EQ(GetPixel(dc, 600, 400), RGB(255, 255, 255));
    ReleaseDC(Page(), dc);
    EXPECT_GT(ink, 100);
}

TEST_F(WebWndTest, NoContextMenuOnAnyPageAndEmptyAddressesAreBlank) {
    vemo::test::WriteFile(dir.path() / "one.html", "<p>one</p>");
    vemo::test::WriteFile(dir.path() / "two.html", "<p>two</p>");
    web.ShowNewUrl(W(dir.path() / "one.html"));
    // Holds no reference, so it serves only for the comparison after the next navigation.
    IHTMLDocument2* first = web.m_spDoc;
    // SendMessageW returns once the click is handled, so the counter can be read at once.
    SendMessageW(Page(), WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(web.m_nContextMenusRefused, 1);
    web.ShowNewUrl(L"file://" + W(dir.path() / "two.html"));
    EXPECT_NE(web.m_spDoc, first);
    SendMessageW(Page(), WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(web.m_nContextMenusRefused, 2);  // once per click: the old page is no longer connected
    EXPECT_EQ(web.m_spDoc->Page()->body().innerText(), L"two");
    // A click on the host window itself, not on the page, leaves the count alone.
    SendMessageW(web.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(web.m_nContextMenusRefused, 2);

    web.ShowNewUrl(L"");
    EXPECT_EQ(web.m_strUrl, L"about:blank");
    BSTR url = nullptr;
    web.m_spBrowser->get_LocationURL(&url);
    EXPECT_EQ(Bstr(url), L"about:blank");
    web.DestroyWindow();
    EXPECT_EQ(web.m_spBrowser, nullptr);
    EXPECT_EQ(web.m_spDoc, nullptr);
    web.ShowNewUrl(L"http://example.org/");  // no browser: nothing
    EXPECT_EQ(web.m_strUrl, L"about:blank");
}

}  // namespace
