// The MFC bases: data exchange and validation, dialogs and their initialisation data, window
// objects made from registered classes with message maps and reflected notices, the memory
// device context, and the application object of a program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Controls/Afx.h"
#include "Platform/System/Error.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class DataDialog : public CDialog {
public:
    DataDialog() : CDialog(420u) {}
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, 421, m_float);
        DDV_MinMaxFloat(dx, m_float, 0.0f, 100.0f);
        DDX_Text(dx, 422, m_int);
        DDV_MinMaxInt(dx, m_int, -5, 5);
        DDX_Text(dx, 423, m_text);
    }
    float m_float = 12.5f;
    int m_int = 3;
    CString m_text = L"题录";
};

std::wstring Text(HWND dialog, int id) {
    wchar_t buf[64] = {};
    GetDlgItemTextW(dialog, id, buf, 64);
    return buf;
}

}  // namespace

// Showing writes the members; saving reads them back or fails at the first field that is no
// number or out of its range, with the default beep and the focus on that field.
TEST(Mfc, DataExchangeReadsChecksAndFailsAtTheField) {
    const fs::path trace = vemo::test::Root() / "ddx-trace.txt";
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    DataDialog dlg;
    ASSERT_TRUE(dlg.Create(420u));
    EXPECT_EQ(Text(dlg, 421), L"12.5");
    EXPECT_EQ(Text(dlg, 422), L"3");
    EXPECT_EQ(Text(dlg, 423), L"题录");
    EXPECT_EQ(SendDlgItemMessageW(dlg, 424, CB_GETCOUNT, 0, 0), 2) << "the dialog's initialisation data";
    struct Case {
        const wchar_t* floatText;
        const wchar_t* intText;
        bool ok;
        int focus;  // the field that failed
        float value;
    };
    const Case cases[] = {
        {L"55.5", L"-5", true, 0, 55.5f},  {L"  0  ", L"0", true, 0, 0.0f},    {L"100", L" 5", true, 0, 100.0f},
        {L"200", L"1", false, 421, 0},     {L"-0.5", L"1", false, 421, 0},     {L"abc", L"1", false, 421, 0},
        {L"", L"1", false, 421, 0},        {L"1e1x", L"1", false, 421, 0},     {L".", L"1", false, 421, 0},
        {L"50", L"6", false, 422, 0},      {L"50", L"2.5", false, 422, 0},     {L"50", L"00", true, 0, 50.0f},
        {L"0x10", L"1", false, 421, 0},
    };
    int beeps = 0;
    for (const Case& c : cases) {
        SetDlgItemTextW(dlg, 421, c.floatText);
        SetDlgItemTextW(dlg, 422, c.intText);
        SetFocus(GetDlgItem(dlg, 423));
        EXPECT_EQ(dlg.UpdateData(TRUE) != FALSE, c.ok) << static_cast<int>(&c - cases);
        if (c.ok) {
            EXPECT_FLOAT_EQ(dlg.m_float, c.value);
        } else {
            ++beeps;
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus);
        }
    }
    std::string lines = vemo::test::ReadFile(trace);
    int found = 0;
    for (size_t at = lines.find("beep\tFFFFFFFF\n"); at != std::string::npos; at = lines.find("beep\tFFFFFFFF\n", at + 1)) ++found;
    EXPECT_EQ(found, beeps);
    unsetenv("VEMO_UI_TRACE");
    dlg.DestroyWindow();
}

// Initialisation data cut short, or naming a control the dialog lacks, keeps the dialog from
// running (DoModal -1) with the error; the valid records before are still given.
TEST(Mfc, DamagedInitialisationDataIsRefused) {
    CDialog cut(410u);
    EXPECT_EQ(cut.DoModal(), -1);
    HWND probe = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(411), nullptr, nullptr, 0);
    ASSERT_NE(probe, nullptr);
    SetLastError(0);
    EXPECT_FALSE(vemo::platform::window::ExecuteDialogInit(probe, nullptr, MAKEINTRESOURCEW(411)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
    EXPECT_EQ(SendDlgItemMessageW(probe, 411, CB_GETCOUNT, 0, 0), 1) << "the record after the missing control";
    SetLastError(0);
    EXPECT_FALSE(vemo::platform::window::ExecuteDialogInit(probe, nullptr, MAKEINTRESOURCEW(410)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_TRUE(vemo::platform::window::ExecuteDialogInit(probe, nullptr, MAKEINTRESOURCEW(77))) << "no data, nothing to do";
    DestroyWindow(probe);
}

namespace {

std::vector<std::string> g_seen;

// A tab control object that takes its own selection notice.
class SelfTab : public CTabCtrl {
public:
    void OnChange(NMHDR*, LRESULT* result) {
        g_seen.push_back("child " + std::to_string(GetCurSel()));
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SelfTab, CTabCtrl)
    ON_NOTIFY_REFLECT(TCN_SELCHANGE, &SelfTab::OnChange)
END_MESSAGE_MAP()

// A window of a registered class ("TreeList" style) with its map from the first message.
class Pane : public CWnd {
public:
    int OnCreate(LPCREATESTRUCTW) {
        g_seen.push_back("create");
        return 0;
    }
    void OnParentTab(NMHDR*, LRESULT*) { g_seen.push_back("parent"); }
    void OnPaint() {
        CPaintDC dc(this);
        CRect r(0, 0, 40, 40);
        MFC::CMemDC mem(dc, r);
        mem.FillSolidRect(&r, RGB(0, 128, 0));
        // Nothing reaches the window before the memory context goes.
        pixelBeforeCopy = GetPixel(dc, 5, 5);
    }
    COLORREF pixelBeforeCopy = 0;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Pane, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_NOTIFY(TCN_SELCHANGE, 5, &Pane::OnParentTab)
END_MESSAGE_MAP()

}  // namespace

// AfxRegisterClass + CreateEx: WM_CREATE reaches the map; a child's notice goes to the child's
// ON_NOTIFY_REFLECT first, so the parent's ON_NOTIFY does not see it; CMemDC copies its
// drawing only when it goes.
TEST(Mfc, RegisteredClassesMapsReflectionAndMemoryContext) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"TreeList";
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    ASSERT_TRUE(AfxRegisterClass(&wc));
    ASSERT_TRUE(AfxRegisterClass(&wc)) << "again is fine";
    g_seen.clear();
    Pane pane;
    ASSERT_TRUE(pane.CreateEx(0, L"TreeList", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    EXPECT_EQ(g_seen, std::vector<std::string>{"create"});
    EXPECT_EQ(CWnd::FromHandlePermanent(pane.m_hWnd), &pane);

    HWND tabWindow = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE, 0, 100, 300, 100, pane, reinterpret_cast<HMENU>(5),
                                     nullptr, nullptr);
    for (const wchar_t* t : {L"一", L"二"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(t);
        SendMessageW(tabWindow, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
    }
    RECT second{};
    SendMessageW(tabWindow, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    auto click = [&] {
        SendMessageW(tabWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 5, second.top + 5));
        SendMessageW(tabWindow, TCM_SETCURSEL, 0, 0);
    };
    g_seen.clear();
    click();
    EXPECT_EQ(g_seen, std::vector<std::string>{"parent"}) << "an unbound child: the parent's map";
    SelfTab tab;
    ASSERT_TRUE(tab.SubclassWindow(tabWindow));
    g_seen.clear();
    click();
    EXPECT_EQ(g_seen, std::vector<std::string>{"child 1"}) << "the reflected notice is the child's";

    ::InvalidateRect(pane, nullptr, TRUE);
    ::UpdateWindow(pane);
    EXPECT_NE(pane.pixelBeforeCopy, RGB(0, 128, 0));
    HDC dc = ::GetDC(pane);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 128, 0));
    EXPECT_EQ(GetPixel(dc, 45, 45), GetSysColor(COLOR_WINDOW)) << "only the rectangle";
    ::ReleaseDC(pane, dc);
    tab.UnsubclassWindow();
    pane.DestroyWindow();
    EXPECT_EQ(pane.m_hWnd, nullptr);
}

// A program's InitInstance answering FALSE ends it with the code of the WM_QUIT it posted,
// without a message loop (its posted message is never handled); TRUE runs the loop.
TEST(Mfc, ApplicationEndsWithoutALoopWhenInitInstanceFails) {
    const fs::path dir = vemo::test::Root() / "app";
    fs::create_directories(dir);
    EXPECT_EQ(vemo::test::RunProgram("host-mfc-app", {"stop", "7", (dir / "stopped").string()}), 7);
    EXPECT_FALSE(fs::exists(dir / "stopped"));
    EXPECT_EQ(vemo::test::RunProgram("host-mfc-app", {"run", "5", (dir / "ran").string()}), 5);
    EXPECT_TRUE(fs::exists(dir / "ran"));
    EXPECT_EQ(vemo::test::RunProgram("host-mfc-app", {"stop", "0", (dir / "zero").string()}), 0);
}

// A library's own resources are found while its module state is active (AFX_MANAGE_STATE),
// the program's otherwise; the state ends with its scope.
TEST(Mfc, ModuleStateFindsTheLibrarysOwnResources) {
    HMODULE module = LoadLibraryW((vemo::test::BinDir() / "libvemo_test_mfc_module.so").wstring().c_str());
    ASSERT_NE(module, nullptr);
    auto dialog = reinterpret_cast<int (*)(int)>(GetProcAddress(module, "vemo_test_module_dialog"));
    ASSERT_NE(dialog, nullptr);
    const HINSTANCE before = AfxGetResourceHandle();
    EXPECT_EQ(dialog(1), 1);
    EXPECT_EQ(dialog(0), -1) << "the program has no dialog 500";
    EXPECT_EQ(AfxGetResourceHandle(), before);
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        EXPECT_NE(AfxGetResourceHandle(), nullptr);
    }
    EXPECT_EQ(AfxGetResourceHandle(), before);
}

namespace {

// A modal dialog that presses its own buttons: OK first (kept open when the exchange fails),
// then Cancel.
class PressingDialog : public DataDialog {
public:
    BOOL OnInitDialog() override {
        const BOOL focus = CDialog::OnInitDialog();
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        PostMessage(WM_APP, 0, 0);
        return focus;
    }
    LRESULT OnApp(WPARAM, LPARAM) {
        stillOpen = ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd);
        PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    bool stillOpen = false;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PressingDialog, DataDialog)
    ON_MESSAGE(WM_APP, &PressingDialog::OnApp)
END_MESSAGE_MAP()

}  // namespace

// DoModal: OnOK ends with IDOK when the exchange holds (the members then read back); when a
// field fails the dialog stays, and Cancel ends it with IDCANCEL.
TEST(Mfc, ModalDialogEndsByItsButtons) {
    PressingDialog good;
    good.m_float = 42.0f;
    EXPECT_EQ(good.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(good.m_float, 42.0f);
    EXPECT_EQ(good.m_hWnd, nullptr);
    PressingDialog bad;
    bad.m_float = 200.0f;  // shown, and then out of its range
    EXPECT_EQ(bad.DoModal(), IDCANCEL);
    EXPECT_TRUE(bad.stillOpen);
}

namespace {

// A modal dialog that notes its owner and whether the owner took input while it ran, then
// cancels itself.
class OwnerNotingDialog : public DataDialog {
public:
    BOOL OnInitDialog() override {
        const BOOL focus = CDialog::OnInitDialog();
        PostMessage(WM_APP, 0, 0);
        return focus;
    }
    LRESULT OnApp(WPARAM, LPARAM) {
        owner = ::GetWindow(m_hWnd, GW_OWNER);
        ownerEnabled = owner && ::IsWindowEnabled(owner);
        PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    HWND owner = nullptr;
    bool ownerEnabled = true;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OwnerNotingDialog, DataDialog)
    ON_MESSAGE(WM_APP, &OwnerNotingDialog::OnApp)
END_MESSAGE_MAP()

}  // namespace

// A dialog made without a parent by code with no main window (a library's) is owned by the
// window it was opened from, the thread's active one: disabled while it runs, active again
// after it. Without an active window it has no owner.
TEST(Mfc, AModalDialogWithoutParentIsOwnedByTheActiveWindow) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"MfcOwnerTest";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"MfcOwnerTest", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetActiveWindow(window);
    ASSERT_EQ(GetActiveWindow(), window);
    OwnerNotingDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.owner, window);
    EXPECT_FALSE(dlg.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(GetActiveWindow(), window);

    DestroyWindow(window);
    ASSERT_EQ(GetActiveWindow(), nullptr);
    OwnerNotingDialog alone;
    EXPECT_EQ(alone.DoModal(), IDCANCEL);
    EXPECT_EQ(alone.owner, nullptr);
}
