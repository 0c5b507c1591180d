// The main window's run and the workspace object's shared parts: the frame's rectangle,
// styles and start mode, Run against a stand-in frame, the requests that reach the frame,
// the skin factory, the server configuration and the command captions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Entry/StartupSteps.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Platform/Com/Bstr.h"
#include "Platform/System/Path.h"
#include "tests/support/ProcessLog.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

WINDOWPLACEMENT Placement(UINT show, RECT normal) {
    WINDOWPLACEMENT p{};
    p.length = sizeof(p);
    p.showCmd = show;
    p.rcNormalPosition = normal;
    return p;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(MainRun, TheFrameRectangleFromTheStoredPlacement) {
    const RECT def{100, 100, 1052, 750};
    struct Case {
        const char* what;
        bool stored;
        WINDOWPLACEMENT placement;
        RECT rect;
        bool maximize;
    } cases[] = {
        {"missing", false, {}, def, true},
        {"maximised", true, Placement(SW_SHOWMAXIMIZED, {10, 10, 500, 400}), def, true},
        {"normal", true, Placement(SW_SHOWNORMAL, {10, 20, 500, 400}), {10, 20, 500, 400}, false},
        {"right edge 0", true, Placement(SW_SHOWNORMAL, {-300, 20, 0, 400}), def, false},
        {"no width", true, Placement(SW_SHOWNORMAL, {50, 20, 50, 400}), def, false},
        {"no height", true, Placement(SW_SHOWNORMAL, {50, 20, 400, 20}), def, false},
    };
    for (const auto& c : cases) {
        bool maximize = !c.maximize;
        RECT r = FrameRect(c.stored ? &c.placement : nullptr, &maximize);
        EXPECT_TRUE(Same(r, c.rect)) << c.what;
        EXPECT_EQ(maximize, c.maximize) << c.what;
    }
    // The three unusable rectangles are each logged once; a missing or maximised one is not.
    const std::string logs = vemo::test::ProcessLogText();
    size_t logged = 0;
    for (size_t at = logs.find("MainWindowRect holds an unusable rectangle"); at != std::string::npos;
         at = logs.find("MainWindowRect holds an unusable rectangle", at + 1))
        ++logged;
    EXPECT_EQ(logged, 3u);
}

TEST(MainRun, TheTitleBarSettingAndTheStartMode) {
    bool removeCaption = false;
    DWORD framed = FrameStyles(L"1", &removeCaption);
    EXPECT_FALSE(removeCaption);
    EXPECT_EQ(framed, static_cast<DWORD>(WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME |
                                         WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_EQ(FrameStyles(L"7", &removeCaption), framed);
    for (const wchar_t* own : {L"0", L"abc", L""}) {
        DWORD style = FrameStyles(own, &removeCaption);
        EXPECT_TRUE(removeCaption);
        EXPECT_EQ(style, framed | WS_POPUP | WS_BORDER);
    }
    const std::string logs = vemo::test::ProcessLogText();
    EXPECT_NE(logs.find("UIFrameSet \"abc\" is not a number"), std::string::npos);
    EXPECT_NE(logs.find("UIFrameSet \"\" is not a number"), std::string::npos);
    EXPECT_EQ(logs.find("UIFrameSet \"0\""), std::string::npos);
    EXPECT_EQ(logs.find("UIFrameSet \"7\""), std::string::npos);

    fs::path file = vemo::test::Root() / "文献 a.pdf";
    vemo::test::WriteFile(file, "%PDF");
    const std::wstring wide = vemo::text::Utf8ToWide(file.string());
    const std::wstring record =
        L"<OpenLiterInfo><VunGuid>V1</VunGuid><UserName>读者</UserName><LiterGuid>L1</LiterGuid></OpenLiterInfo>";
    struct Case {
        std::wstring line, whole;
        int mode;
        bool missing;
    } cases[] = {
        {L"p -c", L"p -c", 1, false},
        {L"p -o -c", L"p -o -c", 1, false},
        {L"p -o \"" + wide + L"\" -c", L"", 2, false},
        {L"p -o \"" + wide + L".gone\"", L"", 0, true},
        {L"p", record, 3, false},
        {L"p", L"<OpenLiterInfo><VunGuid>V1</VunGuid></OpenLiterInfo>", 0, false},
        {L"p", L"p -x", 0, false},
    };
    for (const auto& c : cases) {
        CmdLineOptions options;
        options.ParseCommandLine(c.line.c_str());
        StartChoice choice = ChooseStartMode(options, c.whole);
        EXPECT_EQ(choice.mode, c.mode) << vemo::text::WideToUtf8(c.line);
        EXPECT_EQ(choice.missingFile, c.missing) << vemo::text::WideToUtf8(c.line);
        if (c.mode == 2) EXPECT_EQ(choice.file, wide);
        if (c.mode == 3) {
            EXPECT_EQ(choice.vunGuid, L"V1");
            EXPECT_EQ(choice.userName, L"读者");
            EXPECT_EQ(choice.literGuid, L"L1");
        }
    }
}

// A frame that makes a plain window of class "CSimpleFrame" and ends the loop with 7 once it
// has its start mode.
struct FrameDouble : IMainFrame {
    struct Seen {
        bool signedIn = false, loginChecked = false;
        DWORD style = 0;
        RECT rect{};
        int mode = -2;
        std::wstring file;
    };
    explicit FrameDouble(Seen* seen) : seen(seen) {}
    void SetLoginFlags(bool s, bool c) override {
        seen->signedIn = s;
        seen->loginChecked = c;
    }
    HWND Create(const RECT& r, const wchar_t* title, DWORD style, DWORD exStyle) override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"CSimpleFrame";
        RegisterClassExW(&wc);
        seen->rect = r;
        wnd = CreateWindowExW(exStyle, L"CSimpleFrame", title, style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        return wnd;
    }
    void SetStartMode(int mode, const std::wstring& file, const std::wstring&, const std::wstring&,
                      const std::wstring&) override {
        seen->mode = mode;
        seen->file = file;
        seen->style = static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE));
        PostQuitMessage(7);
    }
    ~FrameDouble() override { DestroyWindow(wnd); }
    Seen* seen;
    HWND wnd = nullptr;
};

TEST(MainRun, RunShowsTheFrameAndAnswersItsLoopsCode) {
    HANDLE service = CreateMutexW(nullptr, FALSE, L"Global\\FetchHub.exe");  // nothing is started
    FrameDouble::Seen seen;
    InstalledStartupSteps().makeFrame = [&] { return std::make_unique<FrameDouble>(&seen); };

    WINDOWPLACEMENT p = Placement(SW_SHOWNORMAL, {20, 30, 820, 630});
    RegWriteAppBinary(L"MainSetting", L"MainWindowRect", &p, sizeof(p));
    RegWriteAppString(L"MainSetting", L"UIFrameSet", L"0");
    EXPECT_EQ(::Run(L"p -c", SW_SHOW, true, false), 7);
    EXPECT_TRUE(seen.signedIn);
    EXPECT_FALSE(seen.loginChecked);
    EXPECT_EQ(seen.mode, 1);
    EXPECT_TRUE(Same(seen.rect, RECT{20, 30, 820, 630}));
    EXPECT_EQ(seen.style & WS_CAPTION, 0u);  // the frame draws its own caption
    EXPECT_TRUE(seen.style & WS_THICKFRAME);

    // A missing "-o" file: the message, no loop, 0.
    seen = {};
    std::string missing = (vemo::test::Root() / "gone.pdf").string();
    EXPECT_EQ(::Run(vemo::text::Utf8ToWide("p -o " + missing).c_str(), SW_SHOW, true, true), 0);
    EXPECT_EQ(seen.mode, -2);
    std::string boxes = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_NE(boxes.find("要打开的文件：" + missing + " 不存在。"), std::string::npos) << boxes;

    // Without a frame there is no main window.
    InstalledStartupSteps().makeFrame = nullptr;
    EXPECT_EQ(::Run(L"p", SW_SHOW, true, true), 0);
    CloseHandle(service);
}

TEST(StartupSteps, SyncPathLoginStateAndTheWayOn) {
    int dialogs = 0, ended = 0;
    std::vector<std::wstring> written;
    StartupSteps steps;
    fs::path data = vemo::test::Root() / "同步" / "vunlibrary" / "data" / "lumio";
    steps.readSyncPath = [] { return L"S"; };
    steps.getDataDbPath = [&] { return vemo::text::Utf8ToWide(data.string()); };
    steps.writeSyncPath = [&](const std::wstring& s) { written.push_back(s); };
    steps.writeServerOptions = [&](const std::wstring& s) { written.push_back(L"options " + s); };
    steps.syncPathDialog = [&](HWND) { return ++dialogs == 1 ? 1 : 0; };
    auto end = [&] { ++ended; };
    EXPECT_TRUE(SettleSyncPath(steps, end));  // created with its parents
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(written, (std::vector<std::wstring>{L"S", L"options S"}));
    EXPECT_EQ(dialogs + ended, 0);
    // A data folder that cannot be made: the dialog, then the companions end; only a chosen
    // path goes on.
    vemo::test::WriteFile(vemo::test::Root() / "file", "x");
    data = vemo::test::Root() / "file" / "below";
    EXPECT_TRUE(SettleSyncPath(steps, end));
    EXPECT_FALSE(SettleSyncPath(steps, end));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(ended, 2);

    EXPECT_TRUE(MakeLoginCheckState(L"locallumio", L"").localUse);
    EXPECT_TRUE(MakeLoginCheckState(L"vemolumio", L"pw").localUse);
    EXPECT_FALSE(MakeLoginCheckState(L"LocalLumio", L"").localUse);
    EXPECT_FALSE(MakeLoginCheckState(L"LocalLumio", L"").autoLogin);
    EXPECT_TRUE(MakeLoginCheckState(L"LocalLumio", L"pw").autoLogin);
    EXPECT_FALSE(MakeLoginCheckState(L"locallumio", L"pw").autoLogin);
    EXPECT_FALSE(MakeLoginCheckState(L"reader", L"").autoLogin);

    SLoginCheckState s;
    EXPECT_EQ(ChooseLoginOutcome(s), LoginOutcome::NoWindow);
    s.finished = true;
    EXPECT_EQ(ChooseLoginOutcome(s), LoginOutcome::RunChecked);
    s.pending = true;
    EXPECT_EQ(ChooseLoginOutcome(s), LoginOutcome::RunSkipped);
    s.failureText = L"网络连接失败";
    EXPECT_EQ(ChooseLoginOutcome(s), LoginOutcome::RunWithFailure);
    s.showLoginWindow = true;
    EXPECT_EQ(ChooseLoginOutcome(s), LoginOutcome::LoginWindow);
}

// Records what reaches the frame: message, wParam (a BSTR's text for 1005 and 1031, freed as
// the frame does; the pointed text for 100), lParam.
std::vector<std::wstring> g_seen;

LRESULT CALLBACK FrameProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg < WM_USER + 100 || msg > WM_USER + 1034) return DefWindowProcW(wnd, msg, wParam, lParam);
    std::wstring w = std::to_wstring(wParam), l = std::to_wstring(lParam);
    if (msg == WM_USER_SELECT_RECORD || msg == WM_USER_LOAD_VUN_TEXT) {
        w = reinterpret_cast<BSTR>(wParam);
        SysFreeString(reinterpret_cast<BSTR>(wParam));
    } else if (msg == WM_USER_INSERT_REFS_TO_WORD) {
        w = reinterpret_cast<BSTR>(wParam);
        l = reinterpret_cast<BSTR>(lParam);
        SysFreeString(reinterpret_cast<BSTR>(wParam));
        SysFreeString(reinterpret_cast<BSTR>(lParam));
    } else if (msg == WM_USER_FRAME_TEXT) {
        l = reinterpret_cast<const wchar_t*>(lParam);
    }
    g_seen.push_back(std::to_wstring(msg - WM_USER) + L" " + w + L" " + l);
    return 5;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void SendAll() {
    CGlobalRes& res = CGlobalRes::Instance();
    res.SendFrameText(3, L"文本");
    res.PostUpdateUIState(2, 23);
    res.PostCheckMenu(32888, 1);
    EXPECT_EQ(res.NotifyFrameCommand(32889, 0, true), IsWindow(res.GetMainWnd()) ? 5 : 0);
    res.NotifyFrameCommand(32890, 1, false);
    res.PostSelectRecords({L"G2", L"G1"});
    res.PostInsertRefsToWord(SysAllocString(L"a"), SysAllocString(L"b"));
    res.SendNewProject();
    res.SendRefreshNotice();
    res.PostStartMode(3);
    res.SendTextToFrame(L"unit", 1);
    res.SendUserInformation();
    res.SendUserProgress();
    res.SendAccountCheck();
    Pump();
}

TEST(GlobalRes, FrameRequestsReachTheFrameOnlyWhileItExists) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = L"FrameRequests";
    RegisterClassExW(&wc);
    HWND frame = CreateWindowExW(0, L"FrameRequests", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CGlobalRes::Instance().SetMainWnd(frame);
    SendAll();
    // Sent ones arrive at once, posted ones when the queue is pumped.
    std::vector<std::wstring> sent = {L"100 3 文本", L"1004 32889 0", L"1014 0 0", L"1017 0 0", L"1031 unit 1",
                                      L"1032 0 0",   L"1033 0 0",     L"1034 0 0"};
    std::vector<std::wstring> posted = {L"1001 2 23", L"1003 32888 1", L"1004 32890 1", L"1005 G1 0",
                                        L"1005 G2 0", L"1012 a b",     L"1030 3 0"};
    std::vector<std::wstring> all = sent;
    all.insert(all.end(), posted.begin(), posted.end());
    EXPECT_EQ(g_seen, all);

    g_seen.clear();
    DestroyWindow(frame);
    SendAll();
    EXPECT_TRUE(g_seen.empty());
}

TEST(GlobalRes, SkinFactoryServerConfigurationAndCaptions) {
    CGlobalRes& res = CGlobalRes::Instance();
    auto factory = res.GetUIFactory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory, res.GetUIFactory());  // one factory
    ASSERT_TRUE(factory->GetStringText(1, 0));
    EXPECT_EQ(std::wstring(factory->GetStringText(1, 0)), L"Vemo Lumio");  // the program's own skin
    EXPECT_TRUE(factory->GetFont(30000, 0));

    EXPECT_NE(res.GetHostBookValue(L"AddVunUrl").find(L"/api/Vun/AddVun?"), std::wstring::npos);
    EXPECT_EQ(res.GetHostBookValue(L"NoSuchKey"), L"");
    EXPECT_GT(res.GetScreenDpi(), 0);
    EXPECT_EQ(res.m_bQueryAlways, 1);

    res.InitCommandCaptions();
    EXPECT_EQ(res.m_mapCommandCaption.size(), 38u);
    EXPECT_EQ(res.m_mapCommandCaption[32888], L"后退");
    EXPECT_EQ(res.m_mapCommandCaption[32893], res.m_mapCommandCaption[32794]);
    res.m_mapCommandCaption[32888] = L"返回";
    res.InitCommandCaptions();  // only an empty table is filled
    EXPECT_EQ(res.m_mapCommandCaption[32888], L"返回");
}

TEST(GlobalRes, TheReadingCacheIsTheUsersOwnAndIsClearedWhole) {
    fs::path cache = vemo::platform::NativePath(CGlobalRes::ReadingCacheFolder());
    // Below the account's own application data, not the shared temporary folder.
    EXPECT_EQ(cache, vemo::test::Root() / "User" / "AppData" / "Local" / "Ostar" / "Vemo Lumio" / "cache");
    fs::create_directories(cache / "页面" / "deep");
    vemo::test::WriteFile(cache / "页面" / "deep" / "a.html", "x");
    vemo::test::WriteFile(cache / "b.bin", "y");
    fs::path outside = vemo::test::Root() / "outside.txt";
    vemo::test::WriteFile(outside, "keep");
    fs::create_symlink(outside, cache / "link");
    CGlobalRes::ClearReadingCache();
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_EQ(vemo::test::ReadFile(outside), "keep");  // a link is removed, not followed
    CGlobalRes::ClearReadingCache();                    // nothing there: nothing happens
}

}  // namespace
