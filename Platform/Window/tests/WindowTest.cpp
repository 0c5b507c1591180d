// Window classes, creation and destruction, window state, publication, message boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Handle.h"
#include "Platform/Window/PopupWindows.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace {

// Drives the window layer through its Win32 calls and checks return values, last errors and the
// order of messages. One window procedure appends chosen messages to a global list and takes its
// creation answers from globals, so a test sets the answers, makes or destroys windows, then reads
// the list. The fixture resets the list and the answers before each test but destroys no window.
// Each fixture test therefore ends with its own windows gone, which the publication tests rely on
// when they expect only theirs on the desktop and in the folder. The message box test needs no
// window and stands outside the fixture.
DWORD LastError() { return vemo::platform::LastErrorValue(); }

struct Event {
    HWND hwnd;
    UINT msg;
};
std::vector<Event> g_events;
// Filter for g_events. Messages not named here are still handled but leave no entry, so tests can
// demand exact counts and positions.
std::vector<UINT> g_recorded = {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_SHOWWINDOW};
// Answer to WM_CREATE: 0 lets the creation go on, -1 makes it fail.
LRESULT g_createResult = 0;
// The marker must differ from both TRUE and FALSE, since FALSE is an answer a test gives.
LRESULT g_ncCreateResult = -2;  // -2: default processing
// Holds the parameter of the latest WM_CREATE only. SetUp does not reset it.
void* g_lastCreateParam = nullptr;

// Records before it answers, so a refused creation still leaves its messages, and with them the
// handle. The list has no lock: the test that creates a window on a second thread joins that
// thread before going on.
LRESULT CALLBACK RecordProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (std::find(g_recorded.begin(), g_recorded.end(), m) != g_recorded.end()) g_events.push_back({h, m});
    if (m == WM_NCCREATE && g_ncCreateResult != -2) return g_ncCreateResult;
    if (m == WM_CREATE) {
        g_lastCreateParam = reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams;
        return g_createResult;
    }
    return DefWindowProcW(h, m, w, l);
}

// Returns 0 when the registration fails and leaves the last error for the caller to check. The
// extra bytes are per window and bound the offsets that window longs accept.
ATOM RegisterRecord(LPCWSTR name, int extra = 0) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = RecordProc;
    wc.cbWndExtra = extra;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Win32 takes a system colour index plus one here, so that index 0 is not confused with a null
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = name;
    return RegisterClassExW(&wc);
}

HWND Make(LPCWSTR cls, LPCWSTR title, DWORD style, HWND parent, void* param = nullptr, DWORD ex = 0) {
    return CreateWindowExW(ex, cls, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           parent, nullptr, nullptr, param);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so the class is registered once per process: a second try under the same name
        // would return 0. The 16 extra bytes hold two 8-byte window longs, at offsets 0 and 8.
        static bool registered = RegisterRecord(L"RecordWnd", 16) != 0;
        ASSERT_TRUE(registered);
        g_events.clear();
        g_createResult = 0;
        g_ncCreateResult = -2;
    }
};

TEST_F(WindowTest, ClassRegistration) {
    // Differs from the registered name in case only, and still counts as a duplicate. The first
    // registration stays in force, as the 16 extra bytes below show.
    EXPECT_EQ(RegisterRecord(L"recordwnd"), 0);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    WNDCLASSEXW info{};
    EXPECT_TRUE(GetClassInfoExW(nullptr, L"RECORDWND", &info));
    EXPECT_EQ(info.lpfnWndProc, RecordProc);
    EXPECT_EQ(info.cbWndExtra, 16);

    EXPECT_EQ(Make(L"NoSuchClass", L"", WS_POPUP, nullptr), nullptr);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(Make(L"RecordWnd", L"", WS_CHILD, nullptr), nullptr);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));

    ATOM atom = RegisterRecord(L"ShortLived");
    ASSERT_NE(atom, 0);
    HWND h = Make(MAKEINTATOM(atom), L"", WS_POPUP, nullptr);
    ASSERT_NE(h, nullptr);
    wchar_t name[8];
    // The name has 10 letters; a buffer of 8 takes 7 and the terminator.
    EXPECT_EQ(GetClassNameW(h, name, 8), 7);  // cut to the buffer
    EXPECT_EQ(std::wstring(name), L"ShortLi");
    // Refused while a window of the class exists. The same call succeeds once the window is
    // destroyed, and fails with another error when the class is gone.
    EXPECT_FALSE(UnregisterClassW(L"ShortLived", nullptr));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassW(L"ShortLived", nullptr));
    EXPECT_FALSE(UnregisterClassW(L"ShortLived", nullptr));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(WindowTest, CreationAndDestructionOrder) {
    int param = 5;
    HWND top = Make(L"RecordWnd", L"Top", WS_OVERLAPPEDWINDOW, nullptr, &param);
    ASSERT_NE(top, nullptr);
    // Checked before the children are made, because each of their WM_CREATE messages overwrites
    // the global with null.
    EXPECT_EQ(g_lastCreateParam, &param);
    HWND c1 = Make(L"RecordWnd", L"", WS_CHILD, top);
    HWND g1 = Make(L"RecordWnd", L"", WS_CHILD, c1);
    HWND c2 = Make(L"RecordWnd", L"", WS_CHILD, top);
    ASSERT_TRUE(c1 && g1 && c2);
    EXPECT_EQ(GetParent(g1), c1);
    EXPECT_TRUE(IsChild(top, g1));
    // Children keep creation order, c1 before c2, unlike top-level windows, which are listed
    // newest first.
    EXPECT_EQ(GetWindow(top, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    // Drops the creation messages, so that index 0 is the first message of the destruction.
    g_events.clear();
    ASSERT_TRUE(DestroyWindow(top));
    // WM_DESTROY goes down the tree, parent before child and a whole branch before the next
    // sibling. WM_NCDESTROY comes afterwards with children before their parent, so top is first in
    // one pass and last in the other. Four windows with two messages each give 8 entries.
    std::vector<std::pair<HWND, UINT>> want = {
        {top, WM_DESTROY},  {c1, WM_DESTROY},    {g1, WM_DESTROY},   {c2, WM_DESTROY},
        {g1, WM_NCDESTROY}, {c1, WM_NCDESTROY}, {c2, WM_NCDESTROY}, {top, WM_NCDESTROY},
    };
    ASSERT_EQ(g_events.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(g_events[i].hwnd, want[i].first) << i;
        EXPECT_EQ(g_events[i].msg, want[i].second) << i;
    }
    for (HWND h : {top, c1, g1, c2}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTest, FailedCreation) {
    g_createResult = -1;
    EXPECT_EQ(Make(L"RecordWnd", L"", WS_POPUP, nullptr), nullptr);
    // WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY: a window refused at WM_CREATE is taken
    // down in full.
    ASSERT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events[2].msg, static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(g_events[3].msg, static_cast<UINT>(WM_NCDESTROY));
    // Make returned null, so the recorded message is the only source of the handle.
    HWND failed = g_events[0].hwnd;
    EXPECT_FALSE(IsWindow(failed));

    g_events.clear();
    g_createResult = 0;
    // Refusing at WM_NCCREATE ends the creation earlier: neither WM_CREATE nor WM_DESTROY is sent,
    // which leaves two messages instead of four.
    g_ncCreateResult = FALSE;
    EXPECT_EQ(Make(L"RecordWnd", L"", WS_POPUP, nullptr), nullptr);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].msg, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(g_events[1].msg, static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(WindowTest, CloseOwnershipAndThreads) {
    HWND owner = Make(L"RecordWnd", L"", WS_OVERLAPPEDWINDOW, nullptr);
    HWND popup = Make(L"RecordWnd", L"", WS_POPUP, owner);
    HWND overlapped = Make(L"RecordWnd", L"", WS_OVERLAPPED, owner);
    EXPECT_EQ(GetParent(popup), owner);      // a pop-up's owner
    EXPECT_EQ(GetParent(overlapped), nullptr);
    // GetParent gives an owner for pop-ups only; for an overlapped window the owner has to be
    // asked for by GW_OWNER.
    EXPECT_EQ(GetWindow(overlapped, GW_OWNER), owner);
    // The enabled pop-up: an owned window shown and enabled, else the window itself.
    EXPECT_EQ(GetWindow(owner, GW_ENABLEDPOPUP), owner);
    ShowWindow(popup, SW_SHOWNA);
    EXPECT_EQ(GetWindow(owner, GW_ENABLEDPOPUP), popup);
    EnableWindow(popup, FALSE);
    // The disabled pop-up no longer qualifies, and the other owned window was never shown, so the
    // answer falls back to the owner.
    EXPECT_EQ(GetWindow(owner, GW_ENABLEDPOPUP), owner);
    EnableWindow(popup, TRUE);
    EXPECT_EQ(GetWindow(popup, GW_ENABLEDPOPUP), popup);

    // Only the owning thread destroys a window.
    std::thread([owner] {
        EXPECT_FALSE(DestroyWindow(owner));
        // Read inside the thread, because the last error belongs to the thread whose call failed.
        EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }).join();

    // WM_CLOSE: the default procedure destroys, owned windows first.
    g_events.clear();
    // RecordProc passes WM_CLOSE on to the default procedure. The call returns only when the
    // destruction is over, so the handles can be checked at once.
    SendMessageW(owner, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_FALSE(IsWindow(overlapped));
    ASSERT_FALSE(g_events.empty());
    // Leaves open which of the two owned windows goes first; only the owner's place at the end is
    // fixed.
    EXPECT_NE(g_events.front().hwnd, owner);
    EXPECT_EQ(g_events.back().hwnd, owner);
    EXPECT_EQ(g_events.back().msg, static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(WindowTest, LongsTextAndProperties) {
    HWND h = Make(L"RecordWnd", L"标题 title", WS_POPUP, nullptr);
    ASSERT_NE(h, nullptr);
    // Window longs; a success that returns 0 leaves the last error alone.
    vemo::platform::SetLastErrorValue(1234);
    // The return value is the previous one, here 0, which could also mean failure. Only the
    // untouched last error tells the two apart.
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 77), 0);
    EXPECT_EQ(LastError(), 1234u);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 77);
    EXPECT_EQ(SetWindowLongPtrW(h, 8, 0x55), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, 8), 0x55);
    // An 8-byte value at offset 9 would end at byte 17, past the 16 extra bytes; at offset 8 it
    // just fits.
    EXPECT_EQ(GetWindowLongPtrW(h, 9), 0);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));

    // Subclassing through GWLP_WNDPROC.
    static WNDPROC s_prev;
    // The plus sign turns the lambda into a plain function pointer. Such a lambda cannot capture,
    // so the previous procedure is kept in a static for CallWindowProcW.
    s_prev = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND hh, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER) return 9;
            return CallWindowProcW(s_prev, hh, m, w, l);
        })));
    EXPECT_EQ(s_prev, RecordProc);
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 9);

    // Text: from creation, changed, cut to the buffer.
    wchar_t buf[64];
    // Two Chinese characters, a space and five letters: the length counts UTF-16 units, not bytes.
    EXPECT_EQ(GetWindowTextW(h, buf, 64), 8);
    EXPECT_EQ(std::wstring(buf), L"标题 title");
    EXPECT_TRUE(SetWindowTextW(h, L"abcdef"));
    EXPECT_EQ(GetWindowTextLengthW(h), 6);
    EXPECT_EQ(GetWindowTextW(h, buf, 4), 3);
    EXPECT_EQ(std::wstring(buf), L"abc");
    // From another thread the text is fetched by a message the owner serves.
    auto other = std::async(std::launch::async, [h] {
        wchar_t b[16];
        int n = GetWindowTextW(h, b, 16);
        return std::wstring(b, static_cast<size_t>(n));
    });
    // Waiting on the future alone would deadlock, as the other thread waits for this one to answer
    // its message. PeekMessageW delivers sent messages even with PM_NOREMOVE, and takes no posted
    // one off the queue.
    while (other.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    EXPECT_EQ(other.get(), L"abcdef");

    // Properties: names without case, atoms as names.
    HANDLE v = reinterpret_cast<HANDLE>(0x4321);
    EXPECT_TRUE(SetPropW(h, L"Vemo Lumio", v));
    EXPECT_EQ(GetPropW(h, L"vemo lumio"), v);
    EXPECT_TRUE(SetPropW(h, MAKEINTATOM(0xC123), reinterpret_cast<HANDLE>(1)));
    EXPECT_EQ(GetPropW(h, MAKEINTATOM(0xC123)), reinterpret_cast<HANDLE>(1));
    EXPECT_EQ(RemovePropW(h, L"VEMO LUMIO"), v);
    EXPECT_EQ(GetPropW(h, L"Vemo Lumio"), nullptr);
    DestroyWindow(h);
}

TEST_F(WindowTest, ShowWindowAndPaint) {
    HWND top = Make(L"RecordWnd", L"", WS_OVERLAPPEDWINDOW, nullptr);
    HWND child = Make(L"RecordWnd", L"", WS_CHILD | WS_VISIBLE, top);
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    // The child's own style bit is set all the same; IsWindowVisible also asks for every ancestor
    // to be visible.
    EXPECT_NE(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE, 0);
    MSG msg;
    EXPECT_TRUE(InvalidateRect(top, nullptr, TRUE));
    EXPECT_FALSE(PeekMessageW(&msg, top, WM_PAINT, WM_PAINT, PM_NOREMOVE));  // hidden: no paint

    g_events.clear();
    // ShowWindow returns whether the window was visible before, not whether the call worked: FALSE
    // the first time, TRUE the second.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(ShowWindow(top, SW_SHOW));
    ASSERT_EQ(g_events.size(), 1u);  // WM_SHOWWINDOW once, when the state changes
    EXPECT_EQ(g_events[0].msg, static_cast<UINT>(WM_SHOWWINDOW));
    EXPECT_TRUE(IsWindowVisible(child));

    // WM_PAINT waits for the posted messages and stays until the window is validated.
    PostMessageW(top, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageW(&msg, top, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    // PM_REMOVE does not use up WM_PAINT, which comes from the update region and not from a queue
    // entry.
    ASSERT_TRUE(PeekMessageW(&msg, top, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    RECT r;
    EXPECT_TRUE(GetUpdateRect(top, &r, FALSE));
    // The default width is 800 and the frame takes 8 on each side, which leaves 784.
    EXPECT_EQ(r.right, 800 - 2 * 8);  // the client area: the sizing frame is not in it
    DispatchMessageW(&msg);  // the default procedure validates
    EXPECT_FALSE(PeekMessageW(&msg, top, 0, 0, PM_REMOVE));

    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));
    DestroyWindow(top);
}

TEST_F(WindowTest, PublishedWindowsAreFoundUntilDestroyed) {
    HWND hidden = Make(L"RecordWnd", L"CNotifyWnd", WS_POPUP, nullptr, nullptr, WS_EX_NOACTIVATE);
    HWND other = Make(L"RecordWnd", L"Other", WS_POPUP, nullptr);
    HWND msgOnly = Make(L"RecordWnd", L"OnlyMessages", 0, HWND_MESSAGE);
    ASSERT_TRUE(hidden && other && msgOnly);
    EXPECT_EQ(GetParent(msgOnly), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, L"cnotifywnd"), hidden);
    EXPECT_EQ(FindWindowW(L"RecordWnd", L"Other"), other);
    // Both pop-ups are of this class, so the order of the search decides.
    EXPECT_EQ(FindWindowW(L"RecordWnd", nullptr), other);  // newest first
    // The search resumes behind the given window, so it reaches the older pop-up.
    EXPECT_EQ(FindWindowExW(nullptr, other, L"RecordWnd", nullptr), hidden);
    // Message-only windows are not among the top-level ones and are found only when HWND_MESSAGE
    // is given as the parent.
    EXPECT_EQ(FindWindowW(nullptr, L"OnlyMessages"), nullptr);
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, nullptr, L"OnlyMessages"), msgOnly);

    // The walk from the desktop sees the top-level windows, newest first.
    std::vector<HWND> walk;
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) walk.push_back(h);
    ASSERT_EQ(walk.size(), 2u);
    EXPECT_EQ(walk[0], other);
    EXPECT_EQ(walk[1], hidden);

    DestroyWindow(other);
    EXPECT_EQ(FindWindowW(nullptr, L"Other"), nullptr);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), hidden);
    DestroyWindow(hidden);
    DestroyWindow(msgOnly);
    EXPECT_TRUE(std::filesystem::is_empty(vemo::test::Root() / "window" / "top"));
}

// Each change of a top window's title publishes its entry again: the entry holds the last
// title, and the folder only the entries (no temporary left behind).
TEST_F(WindowTest, AWindowPublishedAgainKeepsOneEntryWithItsLastTitle) {
    HWND h = Make(L"RecordWnd", L"Title 0", WS_POPUP, nullptr);
    ASSERT_TRUE(h);
    for (int i = 1; i <= 30; ++i) ASSERT_TRUE(SetWindowTextW(h, (L"Title " + std::to_wstring(i)).c_str()));
    const auto top = vemo::test::Root() / "window" / "top";
    std::vector<std::string> names;
    // Collects every name in the folder, so a leftover temporary file would make the comparison
    // below fail.
    for (const auto& e : std::filesystem::directory_iterator(top)) names.push_back(e.path().filename().string());
    char own[16];
    // An entry's file name is the window handle in upper-case hex, padded with zeros to 8 digits:
    // 0x1A2B would give 00001A2B.
    std::snprintf(own, sizeof own, "%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
    ASSERT_EQ(names, std::vector<std::string>{own});
    std::ifstream in(top / own);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line breaks on both sides make the whole line match, so a longer or shorter title does
    // not pass.
    EXPECT_NE(text.find("\ntitle=Title 30\n"), std::string::npos) << text;
    DestroyWindow(h);
    EXPECT_TRUE(std::filesystem::is_empty(top));
}

TEST_F(WindowTest, WindowsOfAnEndingThreadGo) {
    HWND h = nullptr;
    // The join makes reading h safe from a race and ensures that the thread's end, which destroys
    // its windows, is past.
    std::thread([&h] { h = Make(L"RecordWnd", L"Leaving", WS_POPUP, nullptr); }).join();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(FindWindowW(nullptr, L"Leaving"), nullptr);
}

TEST(MessageBox, DefaultAnswersAreLoggedAndTheResponderReplacesThem) {
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK | MB_TASKMODAL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON4, IDYES},  // no fourth button: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
    };
    // With no responder set, the answer is the button the MB_DEFBUTTON flag picks, counted from
    // the left: the second of Abort, Retry, Ignore is Retry.
    for (const Case& c : cases) EXPECT_EQ(MessageBoxW(nullptr, L"x", L"y", c.type), c.answer) << c.type;

    std::string log = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    // One line per box. The count also requires that nothing in this process or root logged a box
    // before.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6);
    MessageBoxW(nullptr, L"WebService服务已经在运行\nline", L"提示", MB_OK | MB_TASKMODAL);
    log = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    // Tabs separate caption, text, type and answer. A line break in the text is written as a
    // backslash and n, which keeps each box on one line. MB_OK is 0 and MB_TASKMODAL 0x2000, hence
    // the type shown; the final 1 is IDOK.
    EXPECT_NE(log.find("\t提示\tWebService服务已经在运行\\nline\t0x00002000\t1\n"), std::string::npos) << log;

    std::wstring seenText, seenCaption;
    UINT seenType = 0;
    vemo::platform::window::SetMessageBoxResponder(
        [&](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
            seenText = text;
            seenCaption = caption;
            seenType = type;
            return IDNO;
        });
    EXPECT_EQ(MessageBoxW(nullptr, L"Delete?", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(seenText, L"Delete?");
    // A null caption reaches the responder as the default one.
    EXPECT_EQ(seenCaption, L"Error");
    EXPECT_EQ(seenType, static_cast<UINT>(MB_YESNO));
    // The responder refers to locals of this test, so it must be removed before they go out of
    // scope.
    vemo::platform::window::SetMessageBoxResponder(nullptr);
    // The log is as it was before the responder was set: a box it answers is not logged.
    EXPECT_EQ(vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"), log);

    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&icc));
    EXPECT_EQ(DefWindowProcW(nullptr, 0, 0, 0), 0);
}

}  // namespace
