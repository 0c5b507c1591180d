// The re-login in the progress window, run by the workspace host as its own process: the
// remembered account goes through the real web-access program (CloudGate, a child of the
// test on its port) to the account and web-API doubles, and the data server of the test's
// root registers the user.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Code/VemoLumio/tests/SignInServices.h"

using namespace views_test;

namespace {

class ProgressLogin : public ::testing::Test {
protected:
    void SetUp() override {
        services.Start();
        // A fatal failure inside Start returns only from Start. Without this check the data server
        // would be started although the services are not running.
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        vemo::lumio::SaveLoginName(L"alice");
        vemo::lumio::SaveLoginPassword(L"pw-a");
    }
    void TearDown() override {
        vault.Stop();
        services.program.reset();
    }
    // Runs the sign-in in a separate process and returns its output by lines. The exit status must
    // be 0 for a refused sign-in too; it starts at -1, so a status that was not set counts as a
    // failure.
    std::vector<std::string> Login() {
        int status = -1;
        const auto out = Lines(vemo::test::ProgramOutput("host-vemolumio-workspace", {"--user", "alice", "login"}, &status));
        EXPECT_EQ(status, 0);
        return out;
    }
    // Drops the progress lines, whose number depends on how long the sign-in takes, and leaves the
    // lines that can be compared exactly.
    static std::vector<std::string> Tail(const std::vector<std::string>& out) {
        std::vector<std::string> tail;
        for (const auto& l : out)
            if (l.rfind("progress ", 0) != 0) tail.push_back(l);
        return tail;
    }
    // The bar never passes 97 and shows the fixed text.
    static void ExpectCreepingBar(const std::vector<std::string>& out) {
        for (const auto& l : out) {
            if (l.rfind("progress ", 0) != 0) continue;
            // "progress " has nine characters. From "progress 12 1 登录中..." this reads 12, 1 and
            // the text, which contains no space and so is read whole.
            std::istringstream in(l.substr(9));
            int percent = -1, count = -1;
            std::string text;
            in >> percent >> count >> text;
            EXPECT_GE(percent, 1) << l;
            EXPECT_LE(percent, 97) << l;
            EXPECT_EQ(text, "登录中...") << l;
        }
    }

    vemo::lumio::test::SignInServices services;
    recordvault_test::VaultWithSwitchboard vault;
};

}  // namespace

TEST_F(ProgressLogin, TheRememberedAccountIsSignedInAndTheDataServerRegistersIt) {
    const auto out = Login();
    EXPECT_EQ(Tail(out), (std::vector<std::string>{"flags=0x24", "record 1 0 0 "}));
    ExpectCreepingBar(out);
    std::wstring time;
    EXPECT_EQ(vault.sb().GetUserLoginTime(L"alice", time), 0);
    EXPECT_FALSE(time.empty());
}

TEST_F(ProgressLogin, ARefusalWithItsSecondCodeOneIsFlaggedAndItsRecordComesBack) {
    // The refusal is set before the host process starts. The 500 set here comes back as the second
    // number of the record line.
    services.accounts->SetLoginStatus(500);
    const auto out = Login();
    EXPECT_EQ(Tail(out), (std::vector<std::string>{"flags=0x80", "record 0 500 1 网络连接失败"}));
    ExpectCreepingBar(out);
    std::wstring time;
    // Passes when the lookup fails or when it succeeds with an empty time; only a stored login
    // time is an error.
    EXPECT_NE(vault.sb().GetUserLoginTime(L"alice", time) == 0 && !time.empty(), true);
}

TEST_F(ProgressLogin, WithoutANetworkNothingIsSentAndTheRecordIsUntouched) {
    vemo::test::WriteFile(vemo::test::Root() / "SiteSettings.ini", "[SiteSettings]\r\nNeedCheckInternet=1\r\n");
    // Names under .invalid are reserved and do not resolve. The changed configuration takes effect
    // only once it is installed again.
    services.config["WebApiIp"] = "http://no-such-host.invalid/api/";
    services.web->Install(services.config);
    // Compared with the count after the run, so sign-ins counted earlier do not matter.
    const int requests = services.accounts->Logins("name_pass_login");
    const auto out = Login();
    EXPECT_EQ(Tail(out), (std::vector<std::string>{"flags=0x02", "record 1 0 0 "}));
    EXPECT_EQ(services.accounts->Logins("name_pass_login"), requests);
    // Removed so that later tests using the same root do not run with the network check switched
    // on.
    std::remove((vemo::test::Root() / "SiteSettings.ini").c_str());
}
