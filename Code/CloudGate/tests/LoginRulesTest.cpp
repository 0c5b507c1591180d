// The reuse rules of the login cache, in process against the account services double, with
// the wall clock moved by the test.
#include <gtest/gtest.h>

#include <atomic>

#include "Code/CloudGate/Services/LoginServer.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"

using vemo::test::AccountDouble;

namespace {

class LoginRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        accounts.AddAccount("alice", "pw-a", 7);
        accounts.AddAccount("bob", "pw-b", 8);
        web.Install(accounts.Configuration());
        base = vemo::platform::UnixTimeMs();
        vemo::platform::SetClockForTests([this] { return base + shift.load() * 1000; });
    }
    void TearDown() override { vemo::platform::SetClockForTests({}); }

    int Account() const { return accounts.Logins("name_pass_login"); }

    vemo::test::CloudGateWebDouble web;
    AccountDouble accounts;
    int64_t base = 0;
    std::atomic<int64_t> shift{0};
};

}  // namespace

TEST_F(LoginRulesTest, SessionsAreReusedByTheirAge) {
    LoginServer login;
    std::wstring sid;
    ASSERT_EQ(login.GetOdataSID(sid, L"alice", L"pw-a"), 1);
    EXPECT_EQ(vemo::text::WideToUtf8(sid), accounts.AccountOf("alice").sid);
    EXPECT_EQ(Account(), 1);

    // Command 136: the SID within 7200 seconds, a new log-in after.
    shift = 7200;
    ASSERT_EQ(login.GetOdataSID(sid, L"alice", L"pw-a"), 1);
    EXPECT_EQ(Account(), 1);
    shift = 7201;
    ASSERT_EQ(login.GetOdataSID(sid, L"alice", L"pw-a"), 1);
    EXPECT_EQ(Account(), 2);
    EXPECT_EQ(vemo::text::WideToUtf8(sid), accounts.AccountOf("alice").sid);

    // Command 171: within 1800 seconds of this account's own log-in nothing is asked.
    SUserInfo user;
    shift = 7201 + 1800;
    ASSERT_EQ(login.GetOdataUserInfoByLogin(user, L"alice", L"pw-a", 1), 1);
    EXPECT_EQ(Account(), 2);
    // Another account's log-in does not renew alice's age.
    ASSERT_EQ(login.GetOdataUserInfoByLogin(user, L"bob", L"pw-b", 1), 1);
    EXPECT_EQ(Account(), 3);
    shift = 7201 + 1801;
    ASSERT_EQ(login.GetOdataUserInfoByLogin(user, L"alice", L"pw-a", 1), 1);
    EXPECT_EQ(Account(), 4);
    EXPECT_EQ(vemo::text::WideToUtf8(user.sUid), accounts.AccountOf("alice").uid);

    // Command 172: refreshed through the SID while young, logged in anew when old.
    SWebApiResult result;
    shift = 7201 + 1801 + 7200;
    ASSERT_EQ(login.GetOdataUserInfo(user, L"alice", L"pw-a", result, 1), 1);
    EXPECT_EQ(accounts.Logins("sid_login"), 1);
    EXPECT_EQ(Account(), 4);
    shift = 7201 + 1801 + 7201;
    ASSERT_EQ(login.GetOdataUserInfo(user, L"alice", L"pw-a", result, 1), 1);
    EXPECT_EQ(Account(), 5);
    EXPECT_EQ(result.nIsSuccess, 1);
    EXPECT_EQ(accounts.Rejected(), 0);
}

TEST_F(LoginRulesTest, AFailedIpLoginIsNotRepeatedUntilCommand172) {
    LoginServer login;
    std::wstring sid;
    EXPECT_EQ(login.GetOdataSID(sid, L"", L""), 0);  // no account for the public address
    EXPECT_TRUE(sid.empty());
    const int ipLogins = accounts.Logins("ip_login");
    EXPECT_GE(ipLogins, 1);
    EXPECT_EQ(login.GetOdataSID(sid, L"", L""), 0);
    EXPECT_EQ(accounts.Logins("ip_login"), ipLogins);  // nothing sent

    accounts.SetIpAccount("bob");
    SUserInfo user;
    SWebApiResult result;
    EXPECT_EQ(login.GetOdataUserInfo(user, L"", L"", result, 0), 1);
    EXPECT_GT(accounts.Logins("ip_login"), ipLogins);
    EXPECT_EQ(user.sUserId, L"8");
    EXPECT_EQ(user.nLoginType, 1);
    EXPECT_EQ(login.GetOdataSID(sid, L"", L""), 1);
    EXPECT_EQ(vemo::text::WideToUtf8(sid), accounts.AccountOf("bob").sid);
    // Log-in type 0 is the public address's log-in, whatever name comes with it.
    EXPECT_EQ(login.GetOdataUserInfoByLogin(user, L"alice", L"pw-a", 0), 1);
    EXPECT_EQ(user.sUserId, L"8");
    EXPECT_EQ(accounts.Logins("name_pass_login"), 0);
}
