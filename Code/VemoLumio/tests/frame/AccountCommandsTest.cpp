// The account, sync and settings commands: the reconnection's texts for every result bit, the
// drop-down's items, and the frame's handlers over the real data server (option changes, the
// account switch and log-out, the reconnection, the sync button) and the restart of the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/VemoLumio/Entry/ExitProc.h"
#include "Code/VemoLumio/Frame/AccountCommands.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Workspace/SystemOptions.h"
#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "Code/VemoLumio/tests/RecordedBoxes.h"
#include "Code/VemoLumio/tests/StartSleeper.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Controls/Menus.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/DisplayedRun.h"

namespace {

namespace fs = std::filesystem;
using namespace account_commands;

TEST(ReConnectVerdict, EveryResultBitGivesItsText) {
    const std::wstring kFailed = L"登录失败，请检查网络或稍后尝试";
    SLoginRecord refused;
    refused.flag = 0;
    refused.errorCode = 5023;
    refused.texts[1] = L"密码错误";
    SLoginRecord refusedState = refused;
    refusedState.state = 1;
    const struct {
        int bits;
        SLoginRecord record;
        std::wstring message;
        bool signedIn, online, strip;
    } cases[] = {
        {0, {}, L"", false, false, true},
        {0x04 | 0x20, {}, L"", true, true, true},
        {0x04, {}, kFailed, true, false, true},
        {0x20, {}, L"", false, true, true},  // none of the deciding bits: on to the logged-in check
        {0x02, {}, kFailed, false, false, false},
        {0x02 | 0x80, {}, kFailed, false, false, false},  // the first bit in order decides
        {0x80, {}, L"登录失败，服务器或网络异常，请稍后尝试", false, false, false},
        {0x08, {}, L"登录失败，账号或密码不正确或网络异常，请检查网络或稍后尝试", false, false, false},
        {0x08, refusedState, L"登录失败，账号或密码不正确或网络异常，请检查网络或稍后尝试", false, false, false},
        {0x08, refused, L"密码错误(错误码：5023)", false, false, false},
        {0x10, {}, L"登录失败，您的账号不是Vemo个人账号", false, false, false},
        {0x40, {}, kFailed, false, false, false},
        {0x04 | 0x40 | 0x20, {}, L"", true, true, true},  // verified decides before the failure
    };
    for (const auto& c : cases) {
        const SReconnectVerdict v = ReConnectVerdict(c.bits, c.record);
        EXPECT_EQ(v.message, c.message) << c.bits;
        EXPECT_EQ(v.signedIn, c.signedIn) << c.bits;
        EXPECT_EQ(v.online, c.online) << c.bits;
        EXPECT_EQ(v.strip, c.strip) << c.bits;
    }
}

TEST(AccountMenu, OffersReconnectOnlyOffLineAndLoginWithoutARememberedName) {
    using Items = std::vector<std::pair<UINT, std::wstring>>;
    EXPECT_EQ(AccountMenuItems(true, L"张三"), (Items{{kCmdAccount, L"切换账号"}, {kCmdLogOut, L"退出账号"}}));
    EXPECT_EQ(AccountMenuItems(false, L""),
              (Items{{kCmdReconnect, L"重新连接"}, {kCmdAccount, L"登录"}, {kCmdLogOut, L"退出账号"}}));
    frame_layout::SCaptionButtons buttons;
    for (SIZE& s : buttons.size) s = SIZE{28, 22};
    EXPECT_EQ(AccountMenuPoint(1200, buttons, true).x, 1200 - 84 - 96);
    EXPECT_EQ(AccountMenuPoint(1200, buttons, true).y, 25);
    EXPECT_EQ(AccountMenuPoint(1200, buttons, false).y, 29);
}

TEST(ProgramRestart, StartsTheProgramFileAgainOnlyWhenAskedAndHandsItNoArguments) {
    // Any program will do; the unit updater's stand-in records how it was started.
    const fs::path program = OwnProgramFolder({{"vemo_standin_UnitRefresh", "UnitRefresh"}}) / "UnitRefresh";
    EXPECT_FALSE(StartRequestedRestart(program.wstring()));
    RequestProgramRestart();
    EXPECT_TRUE(ProgramRestartRequested());
    ASSERT_TRUE(StartRequestedRestart(program.wstring()));
    EXPECT_FALSE(ProgramRestartRequested());
    // Its record, whole (not the part it is being written to).
    fs::path record;
    ASSERT_TRUE(recordvault_test::WaitUntil(std::chrono::seconds(10), [&] {
        const std::vector<fs::path> records = SleeperRecords("UnitRefresh");
        if (!records.empty()) record = records.front();
        return !record.empty();
    }));
    const std::string text = vemo::test::ReadFile(record);
    EXPECT_NE(text.substr(0, text.find('\n')).find(program.string()), std::string::npos) << text;
    EXPECT_EQ(text.find("argv ", text.find("argv ") + 1), std::string::npos) << text;  // the program name only
    const DWORD pid = static_cast<DWORD>(std::stoul(record.extension().string().substr(1)));
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
        TerminateProcess(p, 0);
        CloseHandle(p);
    }
}

// The options dialog's double: each change it is told to make goes to the frame's callback.
class ScriptedOptions : public ISysOption {
public:
    explicit ScriptedOptions(std::vector<int> changes, std::vector<std::wstring>& pages)
        : m_changes(std::move(changes)), m_pages(pages) {}
    void SetNotifyCallback(SysOptionNotifyCallback callback) override { m_callback = std::move(callback); }
    int ShowOptionDialog(const std::wstring& page) override {
        m_pages.push_back(page);
        for (int c : m_changes) EXPECT_EQ(m_callback(static_cast<ESysOptionNotify>(c)), 1);
        return 1;
    }
    int ShowDownloadSetting() override { return 2; }
    void GetDownloadAccount(std::wstring&, std::wstring&) override {}
    int ShowProxySetting() override { return 2; }
    int GetUseIPAccount() override { return 1; }
    int GetDownState() override { return 0; }
    int GetAutoDownload() override { return 0; }
    void GetKnowledgeSettings(std::vector<std::shared_ptr<SKnowledgeInfo>>&) override {}

private:
    std::vector<int> m_changes;
    std::vector<std::wstring>& m_pages;
    SysOptionNotifyCallback m_callback;
};

class BusRecorder : public IZyMoudleNotify {
public:
    BusRecorder() { IZyMoudle::Instance().AttachNotice(this); }
    ~BusRecorder() { IZyMoudle::Instance().DetachNotice(this); }
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
        if (type == ENotify_SysOptionChanged)
            if (auto* v = dynamic_cast<SNotifyIntData*>(data.get())) changes.push_back(v->nData);
    }
    std::vector<int> changes;
};

class AccountFrame : public frame_test::MainWindow {
protected:
    void Options(std::vector<int> changes) {
        vemo::lumio::SetSysOptionMakerForTests([this, changes] { return std::make_shared<ScriptedOptions>(changes, pages); });
    }
    void TearDown() override {
        vemo::lumio::SetSysOptionMakerForTests({});
        MainWindow::TearDown();
    }
    bool Closed() { return Serve([&] { return !IsWindow(frame->m_hWnd); }); }
    std::vector<std::wstring> pages;
};

TEST_F(AccountFrame, OptionChangesReachTheBusTheCaptionAndTheRestart) {
    Open();
    BusRecorder bus;
    // 4 and 10 are published; 11 with the title bar off drops the caption and keeps the frame.
    RegWriteAppString(L"MainSetting", L"UIFrameSet", L"0");
    Options({4, 10, 11, 7});
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdSystemSetting, 0);
    EXPECT_EQ(pages, (std::vector<std::wstring>{L""}));
    EXPECT_EQ(bus.changes, (std::vector<int>{4, 10, 11}));
    const LONG style = GetWindowLongW(frame->m_hWnd, GWL_STYLE);
    EXPECT_EQ(style & WS_DLGFRAME, 0);
    EXPECT_NE(style & WS_THICKFRAME, 0);
    EXPECT_NE(style & WS_POPUP, 0);
    EXPECT_EQ(frame->FrameSet(), 0);
    RegWriteAppString(L"MainSetting", L"UIFrameSet", L"1");

    // 9: the data folder changed: the frame closes with the restart mark set.
    Options({9});
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdDownloadSetting, 0);
    EXPECT_EQ(CGlobalRes::Instance().IsExitAllProcess(), 1);
    EXPECT_TRUE(Closed());
    CGlobalRes::Instance().SetExitAllProcess(0);
}

// The system settings command opens the options library's dialog; its layout page hiding the
// title bar (value 11) gives the frame the style without a caption.
class OptionsFromTheFrame : public frame_test::FrameVault {};

TEST_F(OptionsFromTheFrame, TheSystemSettingsCommandOpensTheOptionsDialog) {
    const fs::path script = vemo::test::Root() / "options.txt", trace = vemo::test::Root() / "options-trace.txt";
    // In the dialog's client area: the tree's eighth item (界面设置), the layout page's "隐藏标题栏"
    // (1003) and OK, where the dialog's template puts them.
    vemo::test::WriteFile(script, "click 40 150\nclick 487 77\nclick 364 478\nwait 20\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    int status = -1;
    const std::string out = Host({"--frame-set", "1", "--dump-layout", "--frame-command", std::to_string(kCmdSystemSetting)}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(vemo::test::ReadFile(trace).find("系统设置"), std::string::npos) << vemo::test::ReadFile(trace);
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"UIFrameSet", L"1"), L"0");
    const size_t at = out.find("style ");
    ASSERT_NE(at, std::string::npos) << out;
    const unsigned long style = std::stoul(out.substr(at + 6, 8), nullptr, 16);
    EXPECT_NE(style & WS_POPUP, 0u) << out;
    EXPECT_NE(style & WS_CAPTION, static_cast<unsigned long>(WS_CAPTION)) << out;
}

TEST_F(AccountFrame, ReconnectionShowsItsTextAndPutsTheAccountOnLineOnlyWhenLoggedIn) {
    Open();
    vemo::lumio::test::RecordedBoxes boxes;
    int bits = 0x80;
    frame->loginOperation = [&](SLoginRecord&) { return bits; };
    frame->SetLoginFlags(true, true);
    frame->OnUserCmd(kCmdReconnect);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"Vemo Lumio|登录失败，服务器或网络异常，请稍后尝试");
    EXPECT_EQ(frame->IsSignedIn(), 0);
    bits = 0x24;
    frame->OnUserCmd(kCmdReconnect);
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(frame->IsSignedIn(), 1);
    EXPECT_EQ(frame->IsOnline(), 1);
}

TEST_F(AccountFrame, TheSyncButtonOffLineTellsTheStripAndTheAnimationFollowsTheNotices) {
    Open();
    frame->SetLoginFlags(false, true);
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdSync, 0);
    EXPECT_EQ(frame->IsOnline(), 0);
    EXPECT_FALSE(frame->SyncAnimating());
    frame->OnSyncTaskRunNotice();
    EXPECT_TRUE(frame->SyncAnimating());
    frame->OnSyncTaskStopNotice();
    EXPECT_FALSE(frame->SyncAnimating());
}

TEST_F(AccountFrame, SwitchingGoesThroughTheLoginWindowAndLoggingOutWithoutALoginEndsTheProgram) {
    Open();
    std::vector<std::wstring> prompts;
    frame->loginWindow = [&](HWND owner, const std::wstring& prompt) {
        EXPECT_EQ(owner, frame->m_hWnd);
        prompts.push_back(prompt);
        return 1;  // signed in again as the same (local) account: nothing more
    };
    // An options page asking for the switch, then the drop-down's log-out, cancelled.
    Options({2});
    SendMessageW(frame->m_hWnd, WM_USER_USER_PROGRESS, 0, 0);
    EXPECT_EQ(prompts, (std::vector<std::wstring>{kLoginPrompt}));
    EXPECT_TRUE(IsWindow(frame->m_hWnd));
    vemo::lumio::SaveLoginName(L"someone");
    frame->loginWindow = [&](HWND, const std::wstring& prompt) {
        prompts.push_back(prompt);
        return 2;
    };
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdLogOut, 0);
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(vemo::lumio::ReadSavedLoginName(), L"");
    EXPECT_TRUE(Closed());
}

TEST_F(AccountFrame, TheAccountDropDownIsDrawnBelowTheStripWithItsItems) {
    Open();
    frame->SetLoginFlags(false, true);  // the password was not verified: off line, "重新连接" first
    static fs::path s_png;
    s_png = vemo::test::Root() / "account-menu.png";
    static RECT s_shown{};
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (!menu || !IsWindowVisible(menu)) return;
        KillTimer(nullptr, id);
        GetWindowRect(menu, &s_shown);
        vemo::platform::gdi::SaveWindowSurfacePng(menu, s_png.wstring());
        EndMenu();
    });
    SendMessageW(frame->m_hWnd, WM_USER_USER_INFORMATION, 0, 0);
    EXPECT_EQ(frame->IsOnline(), 0);
    ASSERT_TRUE(fs::exists(s_png));
    RECT client{};
    GetClientRect(frame->m_hWnd, &client);
    POINT expected = AccountMenuPoint(client.right, frame_layout::SCaptionButtons{}, frame->FrameSet() != 0);
    ClientToScreen(frame->m_hWnd, &expected);
    EXPECT_EQ(s_shown.top, expected.y);
    const int w = s_shown.right - s_shown.left, h = s_shown.bottom - s_shown.top;
    ASSERT_GT(w, 40);
    ASSERT_GT(h, 3 * 15);
    const auto px = vemo::test::displayed::Rgb(s_png, 0, 0, w, h);
    ASSERT_EQ(px.size(), static_cast<size_t>(w) * h);
    // Text in each third of the menu: the three items.
    for (int third = 0; third < 3; ++third) {
        int ink = 0;
        for (int y = third * h / 3; y < (third + 1) * h / 3; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = px[static_cast<size_t>(y) * w + x];
                ink += GetRValue(c) + GetGValue(c) + GetBValue(c) < 250;
            }
        EXPECT_GT(ink, 15) << "item " << third;
    }
}

// The system-message pop-up over the frame: the off-line sync button's text slides up at the
// work area's right edge drawn, a second text while it is up is dropped, it fades to nothing
// and goes, and the next text shows the same window again. Time goes by the timer's messages.
TEST_F(AccountFrame, ThePopUpSlidesUpWithItsTextFadesOutAndDropsTextsWhileUp) {
    Open();
    CMsgPopWnd& pop = frame->MsgPop();
    EXPECT_EQ(pop.Window(), nullptr);
    frame->SetLoginFlags(false, true);
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdSync, 0);
    ASSERT_TRUE(Serve([&] { return pop.Showing(); }));
    const HWND w = pop.Window();
    ASSERT_NE(w, nullptr);
    KillTimer(w, CMsgPopWnd::kTimer);  // its ticks come from the test from here on
    wchar_t title[32] = {};
    GetWindowTextW(w, title, 32);
    EXPECT_STREQ(title, L"系统消息");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)) & (WS_POPUP | WS_VISIBLE), static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
    const LONG ex = GetWindowLongW(w, GWL_EXSTYLE);
    EXPECT_NE(ex & WS_EX_TOOLWINDOW, 0);
    EXPECT_NE(ex & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetActiveWindow(), frame->m_hWnd);  // the frame keeps the focus
    auto tickTo = [&](int tick) {
        while (pop.Showing() && pop.Ticks() < tick) SendMessageW(w, WM_TIMER, CMsgPopWnd::kTimer, 0);
    };
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT at{};
    tickTo(20);
    GetWindowRect(w, &at);
    EXPECT_EQ(at.top, work.bottom - 20);
    tickTo(CMsgPopWnd::kSlideTicks);
    GetWindowRect(w, &at);
    EXPECT_EQ(at.left, work.right - 130);
    EXPECT_EQ(at.top, work.bottom - 51);
    EXPECT_EQ(at.right - at.left, 130);
    EXPECT_EQ(at.bottom - at.top, 50);
    RECT skin{};
    GetWindowRect(pop.SkinWindow(), &skin);
    EXPECT_TRUE(EqualRect(&skin, &at));

    // Drawn: the text's ink in the middle, over the white ground inside the frame.
    const fs::path first = vemo::test::Root() / "pop-first.png", second = vemo::test::Root() / "pop-second.png";
    UpdateWindow(w);
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(w, first.wstring()));
    const auto px = vemo::test::displayed::Rgb(first, 0, 0, 130, 50);
    ASSERT_EQ(px.size(), 130u * 50u);
    int ink = 0, ground = 0;
    for (int y = 8; y < 42; ++y)
        for (int x = 8; x < 122; ++x) {
            const uint32_t c = px[static_cast<size_t>(y) * 130 + x];
            ink += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
            ground += c == RGB(255, 255, 255);
        }
    EXPECT_GT(ink, 40);
    EXPECT_GT(ground, 114 * 34 / 2);
    EXPECT_EQ(px[0], RGB(160, 160, 160));  // the frame

    // A second text while it is up changes nothing.
    SendMessageW(frame->m_hWnd, CSimpleFrame::ShowPopupMessage(), reinterpret_cast<WPARAM>(SysAllocString(L"存储空间不足")), 0);
    EXPECT_EQ(SendMessageW(frame->m_hWnd, CSimpleFrame::ShowPopupMessage(), 0, 0), 1);  // a null text: nothing
    UpdateWindow(w);
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(w, second.wstring()));
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(first, second, 130, 50), 0);
    EXPECT_EQ(pop.Ticks(), CMsgPopWnd::kSlideTicks);

    // 2 s opaque, then 2 s fading to nothing, and it is gone with the fade's last tick.
    BYTE alpha = 0;
    DWORD flags = 0;
    tickTo(151);
    ASSERT_TRUE(GetLayeredWindowAttributes(w, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 255);
    tickTo(201);
    GetLayeredWindowAttributes(w, nullptr, &alpha, &flags);
    EXPECT_GT(alpha, 100);
    EXPECT_LT(alpha, 155);
    // A text during the fade is dropped too.
    SendMessageW(frame->m_hWnd, CSimpleFrame::ShowPopupMessage(), reinterpret_cast<WPARAM>(SysAllocString(L"存储空间不足")), 0);
    EXPECT_EQ(pop.Ticks(), 201);
    tickTo(250);
    GetLayeredWindowAttributes(w, nullptr, &alpha, &flags);
    EXPECT_EQ(alpha, 2);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(pop.Showing());
    SendMessageW(w, WM_TIMER, CMsgPopWnd::kTimer, 0);
    GetLayeredWindowAttributes(w, nullptr, &alpha, &flags);
    EXPECT_EQ(alpha, 0);
    EXPECT_FALSE(pop.Showing());
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(pop.Ticks(), 0);

    // The next text comes up in the same window, opaque, from the bottom again.
    SendMessageW(frame->m_hWnd, CSimpleFrame::ShowPopupMessage(), reinterpret_cast<WPARAM>(SysAllocString(L"存储空间不足")), 0);
    EXPECT_TRUE(pop.Showing());
    EXPECT_EQ(pop.Window(), w);
    EXPECT_TRUE(IsWindowVisible(w));
    GetLayeredWindowAttributes(w, nullptr, &alpha, &flags);
    EXPECT_EQ(alpha, 255);
    tickTo(CMsgPopWnd::kSlideTicks);
    UpdateWindow(w);
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(w, second.wstring()));
    EXPECT_GT(vemo::test::displayed::DifferingPixels(first, second, 130, 50), 20);
    ShowWindow(w, SW_HIDE);
    EXPECT_FALSE(pop.Showing());
}

TEST(MsgPopUpShown, TheDisplayShowsThePopUpAtTheWorkAreasBottomRight) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = vemo::test::Root() / "popup-shown";
    fs::create_directories(shown);
    // Up after 51 ticks of 20 ms, opaque for 2 s more: the snap comes within that time.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-account",
                                                  {"popup", "--line", "文件过大不支持同步"},
                                                  "wait 2000\nsnap done.png 系统消息\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::ReadFile(shown / "trace.txt").find("系统消息"), std::string::npos);
    // The screen is one 1920 x 1080 work area without a task bar.
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 50);
    EXPECT_EQ(at, std::make_pair(1920 - 130, 1080 - 51)) << vemo::test::ReadFile(shown / "stderr");
}

}  // namespace
