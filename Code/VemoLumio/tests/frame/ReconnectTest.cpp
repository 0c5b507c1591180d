// "重新连接" of the main window's account drop-down as a user has it done: the remembered
// account goes through the progress window's login to the real web-access program (CloudGate)
// and the account and web-API doubles; the data server of the test's root registers the user,
// the progress window was shown over the frame, and a refusal is told in the frame's box.
#include <gtest/gtest.h>

#include "Code/VemoLumio/Frame/AccountCommands.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/tests/RecordedBoxes.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Code/VemoLumio/tests/SignInServices.h"

using namespace frame_test;

namespace {

class Reconnect : public MainWindow {
protected:
    void SetUp() override {
        services.Start();
        if (HasFatalFailure()) return;
        MainWindow::SetUp();
        if (HasFatalFailure()) return;
        vemo::lumio::SaveLoginName(L"alice");
        vemo::lumio::SaveLoginPassword(L"pw-a");
    }
    void TearDown() override {
        MainWindow::TearDown();
        services.program.reset();
    }
    vemo::lumio::test::SignInServices services;
};

TEST_F(Reconnect, TheProgressWindowsLoginSignsTheAccountInAndARefusalIsTold) {
    Open();
    vemo::lumio::test::RecordedBoxes boxes;
    frame->SetLoginFlags(false, false);  // off line: the drop-down offers "重新连接"
    const int before = services.accounts->Logins("name_pass_login");
    SendMessageW(frame->m_hWnd, WM_COMMAND, account_commands::kCmdReconnect, 0);
    EXPECT_TRUE(boxes.texts.empty()) << vemo::text::WideToUtf8(boxes.texts.empty() ? L"" : boxes.texts[0]);
    EXPECT_GT(services.accounts->Logins("name_pass_login"), before);
    EXPECT_EQ(frame->IsSignedIn(), 1);
    EXPECT_EQ(frame->IsOnline(), 1);
    std::wstring time;
    EXPECT_EQ(sb().GetUserLoginTime(L"alice", time), 0);
    EXPECT_FALSE(time.empty());

    // The account service failing: the frame's text for it, and the account stays signed out.
    services.accounts->SetLoginStatus(500);
    frame->SetLoginFlags(false, false);
    SendMessageW(frame->m_hWnd, WM_COMMAND, account_commands::kCmdReconnect, 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"Vemo Lumio|登录失败，服务器或网络异常，请稍后尝试");
    EXPECT_EQ(frame->IsSignedIn(), 0);
}

}  // namespace
