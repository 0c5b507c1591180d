// Message boxes drawn by the controls layer: the layout of each button set (ids, texts, the
// default button), the drawing (window colour above, button face below, the icon, the text),
// the placement on the owner, and the box running: clicks, Enter, Esc, letters, WM_QUIT.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/MessageBoxes.h"

namespace {

using vemo::platform::controls::CreateMessageBoxWindow;
using vemo::platform::controls::RunMessageBox;

std::wstring Text(HWND h) {
    wchar_t buf[256] = {};
    GetWindowTextW(h, buf, 256);
    return buf;
}

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// What the running box is given, one step a timer tick (the box found by its caption).
std::vector<std::function<void(HWND box)>> g_steps;
size_t g_step = 0;
bool g_ownerEnabledInside = true;

void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowW(L"#32770", L"控件");
    if (!box || g_step >= g_steps.size()) return;
    g_steps[g_step++](box);
}

int RunWith(HWND owner, UINT type, std::vector<std::function<void(HWND)>> steps, RECT* at = nullptr) {
    g_steps = std::move(steps);
    g_step = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, StepTimer);
    const int answer = RunMessageBox(owner, L"保存修改吗？", L"控件", type, at);
    KillTimer(nullptr, timer);
    return answer;
}

void Key(HWND box, WPARAM vk) {
    HWND f = GetFocus();
    PostMessageW(f ? f : box, WM_KEYDOWN, vk, 0);
}

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"BoxTestOwner";
        RegisterClassExW(&wc);
        owner = CreateWindowExW(0, L"BoxTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 300, 200, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
        ShowWindow(owner, SW_SHOW);
    }
    void TearDown() override { DestroyWindow(owner); }
    HWND owner = nullptr;
};

TEST_F(MessageBoxes, ButtonSetsHaveTheirIdsTextsAndDefault) {
    struct Case {
        UINT type;
        std::vector<int> ids;
        std::vector<std::wstring> texts;
        int def;
    };
    const std::vector<Case> cases = {
        {MB_OK, {IDOK}, {L"确定"}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, {L"确定", L"取消"}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, {L"中止(&A)", L"重试(&R)", L"忽略(&I)"}, IDIGNORE},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, {L"是(&Y)", L"否(&N)", L"取消"}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, {L"是(&Y)", L"否(&N)"}, IDNO},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, {L"重试(&R)", L"取消"}, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON4, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, {L"取消", L"重试(&T)", L"继续(&C)"}, IDCANCEL},
    };
    for (const Case& c : cases) {
        HWND box = CreateMessageBoxWindow(nullptr, L"保存修改吗？", L"控件", c.type);
        ASSERT_TRUE(box);
        EXPECT_EQ(Text(box), L"控件");
        EXPECT_EQ(Text(GetDlgItem(box, 0xFFFF)), L"保存修改吗？");
        int lastRight = -1;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            HWND b = GetDlgItem(box, c.ids[i]);
            ASSERT_TRUE(b) << c.type << " " << c.ids[i];
            EXPECT_EQ(Text(b), c.texts[i]);
            const bool isDefault = (GetWindowLongPtrW(b, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
            EXPECT_EQ(isDefault, c.ids[i] == c.def) << c.type << " " << c.ids[i];
            RECT r;
            GetWindowRect(b, &r);
            EXPECT_GT(r.left, lastRight);  // left to right, apart
            lastRight = r.right;
        }
        DestroyWindow(box);
    }
}

TEST_F(MessageBoxes, IsDrawnWithIconTextAndBand) {
    HWND box = CreateMessageBoxWindow(owner, L"保存修改吗？", L"控件", MB_YESNO | MB_ICONHAND);
    ASSERT_TRUE(box);
    ShowWindow(box, SW_SHOW);
    Pump();
    RECT c;
    GetClientRect(box, &c);
    RECT yes;
    GetWindowRect(GetDlgItem(box, IDYES), &yes);
    POINT yesAt{yes.left, yes.top};
    ScreenToClient(box, &yesAt);
    HDC dc = GetDC(box);
    EXPECT_EQ(GetPixel(dc, c.right - 3, 3), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GetPixel(dc, 3, c.bottom - 3), GetSysColor(COLOR_BTNFACE));
    EXPECT_GT(yesAt.y, 20 + 32);  // the buttons below the icon
    // The red of the error icon.
    int red = 0;
    for (int y = 20; y < 52; ++y)
        for (int x = 20; x < 52; ++x) {
            const COLORREF p = GetPixel(dc, x, y);
            red += GetRValue(p) > 150 && GetGValue(p) < 100 && GetBValue(p) < 100;
        }
    EXPECT_GT(red, 100);
    // The text beside it is dark on the window colour.
    RECT t;
    GetWindowRect(GetDlgItem(box, 0xFFFF), &t);
    POINT tl{t.left, t.top};
    ScreenToClient(box, &tl);
    EXPECT_GT(tl.x, 52);
    int dark = 0;
    for (int y = tl.y; y < tl.y + (t.bottom - t.top); ++y)
        for (int x = tl.x; x < tl.x + (t.right - t.left); ++x) {
            const COLORREF p = GetPixel(dc, x, y);
            dark += GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100;
        }
    EXPECT_GT(dark, 20);
    ReleaseDC(box, dc);
    // Centred on the owner.
    RECT w, o;
    GetWindowRect(box, &w);
    GetWindowRect(owner, &o);
    EXPECT_LE(std::abs((w.left + w.right) - (o.left + o.right)), 2);
    EXPECT_LE(std::abs((w.top + w.bottom) - (o.top + o.bottom)), 2);
    DestroyWindow(box);
}

TEST_F(MessageBoxes, LongTextWrapsAndWidensNoFurther) {
    const std::wstring longText(200, L'文');
    HWND box = CreateMessageBoxWindow(nullptr, longText, L"控件", MB_OK);
    RECT t;
    GetWindowRect(GetDlgItem(box, 0xFFFF), &t);
    EXPECT_LE(t.right - t.left, 401);
    EXPECT_GT(t.bottom - t.top, 40);  // several lines
    DestroyWindow(box);
}

TEST_F(MessageBoxes, AClickAnswersAndTheOwnerIsDisabledMeanwhile) {
    RECT at{};
    const int answer = RunWith(owner, MB_YESNOCANCEL | MB_ICONQUESTION,
                               {[this](HWND box) {
                                   g_ownerEnabledInside = IsWindowEnabled(owner) != FALSE;
                                   HWND no = GetDlgItem(box, IDNO);
                                   SendMessageW(no, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
                                   SendMessageW(no, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
                               }},
                               &at);
    EXPECT_EQ(answer, IDNO);
    EXPECT_FALSE(g_ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_GT(at.right - at.left, 200);
    EXPECT_FALSE(FindWindowW(L"#32770", L"控件"));  // gone
}

TEST_F(MessageBoxes, KeysAnswer) {
    // Enter: the focused button, the default one first.
    EXPECT_EQ(RunWith(owner, MB_YESNO | MB_DEFBUTTON2, {[](HWND box) { Key(box, VK_RETURN); }}), IDNO);
    EXPECT_EQ(RunWith(owner, MB_OKCANCEL,
                      {[](HWND box) { SetFocus(GetDlgItem(box, IDCANCEL)); }, [](HWND box) { Key(box, VK_RETURN); }}),
              IDCANCEL);
    // Esc: Cancel, OK of a lone OK, nothing for yes and no (then the letter N).
    EXPECT_EQ(RunWith(owner, MB_YESNOCANCEL, {[](HWND box) { Key(box, VK_ESCAPE); }}), IDCANCEL);
    EXPECT_EQ(RunWith(owner, MB_OK, {[](HWND box) { Key(box, VK_ESCAPE); }}), IDOK);
    EXPECT_EQ(RunWith(owner, MB_YESNO, {[](HWND box) { Key(box, VK_ESCAPE); }, [](HWND box) { Key(box, 'N'); }}), IDNO);
    // Closing is Esc.
    EXPECT_EQ(RunWith(owner, MB_RETRYCANCEL, {[](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); }}), IDCANCEL);
    // Tab moves the focus on; Enter takes it.
    EXPECT_EQ(RunWith(owner, MB_ABORTRETRYIGNORE,
                      {[](HWND box) { Key(box, VK_TAB); }, [](HWND box) { Key(box, VK_RETURN); }}),
              IDRETRY);
}

TEST_F(MessageBoxes, QuitEndsWithTheDefaultAndIsPassedOn) {
    EXPECT_EQ(RunWith(owner, MB_YESNO | MB_DEFBUTTON2, {[](HWND) { PostQuitMessage(3); }}), IDNO);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
}

// A box of a worker thread without an owner runs its own loop there; the UI thread goes on.
TEST_F(MessageBoxes, AWorkerThreadsBoxRunsOnThatThread) {
    int answer = 0;
    std::thread worker([&] {
        answer = RunWith(nullptr, MB_OKCANCEL, {[](HWND box) { Key(box, VK_ESCAPE); }});
    });
    worker.join();
    EXPECT_EQ(answer, IDCANCEL);
    // Headless, MessageBoxExW answers the default button at once, as MessageBoxW does.
    EXPECT_EQ(MessageBoxExW(nullptr, L"t", L"c", MB_YESNO | MB_DEFBUTTON2, 0), IDNO);
}

}  // namespace
