// The proxy and download pages' settings where they take effect: CloudGate, running for the
// remembered user, sends its next request to the web through the proxy the page stored, and
// directly once the page turned it off; the download page's account check reaches it.
#include <gtest/gtest.h>

#include <string>

#include "Code/SystemOptions/tests/OptionsHost.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/System/Base64.h"
#include "Header/NetCourier/INetCourier.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"

namespace {

using namespace inspector_test;
using vemo::test::AccountDouble;

std::string Basic(const std::string& account) {
    return "Basic " + vemo::platform::Base64Encode(account, vemo::platform::Base64Lines::Mime);
}

std::string TypeInto(const SRun& layout, int id, const std::string& text) {
    return layout.Click(layout.page.at(id)) + "key Home\nkey shift+End\nkey Delete\ntype " + text + "\n";
}

class ProxyOverCloudGate : public ::testing::Test {
protected:
    void SetUp() override {
        cloudgate::test::UseLogFolder();
        SetSyncroName(L"张三");
        accounts.AddAccount("下载号", "dl-pw-1", 7);
        web.Install(accounts.Configuration());
        program = std::make_unique<cloudgate::test::CloudGateProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitReady());
    }

    // The download page with a new account password applied: one account check.
    SRun ApplyDownloadAccount(const std::string& password) {
        const SRun layout = RunHost({"download"}, "");
        return RunHost({"download"}, TypeInto(layout, 1006, "下载号") + TypeInto(layout, 1005, password) +
                                         layout.Click(layout.dialog.at(1003)));
    }

    AccountDouble accounts;
    vemo::test::CloudGateWebDouble web;
    std::unique_ptr<cloudgate::test::CloudGateProgram> program;
};

// The account check of the address's account (an empty name): CloudGate asks the public
// address first, through the proxy when one is on.
int AddressAccountCheck() {
    INetCourier::Initialize();
    auto info = std::make_shared<SUserInfo>();
    auto result = std::make_shared<SWebApiResult>();
    const int rc = INetCourier::Instance().GetOdataUserInfo(info, L"", L"", result, -1);
    INetCourier::Uninitialize();
    return rc;
}

TEST_F(ProxyOverCloudGate, TheNextRequestGoesThroughTheStoredProxyUntilItIsTurnedOff) {
    accounts.SetIpAccount("下载号");
    const std::string port = std::to_string(accounts.Proxy().Port());
    const SRun layout = RunHost({"proxy"}, "");
    const SRun set = RunHost({"proxy"}, TypeInto(layout, 1046, "127.0.0.1") + TypeInto(layout, 1043, port) +
                                            TypeInto(layout, 1006, "代理用户") + TypeInto(layout, 1005, "代理密码:9") +
                                            layout.Click(layout.page.at(1038)) + layout.Click(layout.dialog.at(1003)));
    ASSERT_EQ(set.notifies, std::vector<int>{13}) << set.out;

    ASSERT_EQ(AddressAccountCheck(), 0);
    const auto proxied = accounts.Proxy().Requests();
    ASSERT_EQ(proxied.size(), 1u) << "the request did not go through the proxy";
    EXPECT_EQ(proxied[0].target, accounts.Server().Url("/ip"));
    EXPECT_EQ(proxied[0].headers.at("proxy-authorization"), Basic("代理用户:代理密码:9"));
    EXPECT_TRUE(accounts.RequestsTo("/ip").empty());

    // Turned off: the next request goes directly, the proxy sees nothing more.
    const SRun off = RunHost({"proxy"}, layout.Click(layout.page.at(1038)) + layout.Click(layout.dialog.at(1003)));
    ASSERT_EQ(off.notifies, std::vector<int>{13}) << off.out;
    ASSERT_EQ(AddressAccountCheck(), 0);
    EXPECT_EQ(accounts.Proxy().Requests().size(), 1u);
    EXPECT_EQ(accounts.RequestsTo("/ip").size(), 1u);

    // The download page checks a changed account once, and an unchanged one not at all.
    const size_t logins = accounts.RequestsTo("/v20/api/login").size();
    const SRun checked = ApplyDownloadAccount("dl-pw-1");
    EXPECT_EQ(checked.notifies, std::vector<int>{3}) << checked.out;
    EXPECT_EQ(accounts.RequestsTo("/v20/api/login").size(), logins + 1);
    int status = -1;
    EXPECT_EQ(vemo::test::ProgramOutput("host-inspector-settings", {"get", "DownUserName", "--user", "张三"}, &status), "下载号\n");
    EXPECT_EQ(vemo::test::ProgramOutput("host-inspector-settings", {"check-password", "DownPassword", "dl-pw-1", "--user", "张三"}, &status),
              "match\n");
    const SRun d = RunHost({"download"}, "");
    const SRun unchanged = RunHost({"download"}, d.Click(d.page.at(1008)) + d.Click(d.dialog.at(1003)));
    EXPECT_EQ(unchanged.notifies, std::vector<int>{3}) << unchanged.out;
    EXPECT_EQ(accounts.RequestsTo("/v20/api/login").size(), logins + 1);

    // No password reaches a log of the root.
    const std::string logs = cloudgate::test::ReadLogs();
    for (const char* secret : {"代理密码:9", "dl-pw-1"}) EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
}

}  // namespace
