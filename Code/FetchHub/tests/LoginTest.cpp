// The login of a download attempt reaches the account services of the publisher double through
// a real CloudGate process: an account login gives the account's uid, a refused one no uid (the
// attempt then ends with its text and usage code), and IP access logs in as the public
// address's account; the request built from the configuration reaches the publisher's page.
#include <gtest/gtest.h>

#include "Code/FetchHub/FileDownload.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/CloudGateProcess.h"
#include "Platform/Http/XmlHttp.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/PublisherDouble.h"

namespace fetchhub_test {

TEST(DownloadLogin, TheAttemptsLoginReachesTheAccountServicesThroughCloudGate) {
    vemo::test::PublisherDouble::Options options;
    options.accounts = {{"alice", "pw-alice"}, {"bob", "pw-bob"}};
    options.ipAccount = 1;
    options.logFile = (vemo::test::Root() / "publisher.log").string();
    vemo::test::PublisherDouble publisher(options);
    publisher.Install();
    vemo::test::AccountDouble& accounts = *publisher.Accounts();
    cloudgate::test::CloudGateProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitReady());
    INetCourier::Initialize();
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(L"reader").c_str());

    struct Case {
        const char* what;
        int ip;
        const wchar_t *account, *password;
        bool force;
        std::string uidOf;  // the account whose uid comes back; empty: none
    } cases[] = {
        {"account", 2, L"alice", L"pw-alice", false, "alice"},
        {"account, fresh login", 2, L"alice", L"pw-alice", true, "alice"},
        {"wrong password", 2, L"bob", L"wrong", false, ""},
        {"IP access", 1, L"", L"", false, "ip-site"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetDownUserName(c.account, L"reader");
        SetDownPassword(c.password, L"reader");
        auto task = std::make_shared<fetchhub::DownloadTask>();
        task->sUser = L"reader";
        task->nIPStatus = c.ip;
        fetchhub::FileDownload download(task);
        download.m_bForceLogin = c.force ? 1 : 0;
        std::vector<int> usage;
        download.m_usage = [&](int code, const std::wstring&) { usage.push_back(code); };
        std::shared_ptr<SUserInfo> info;
        const std::wstring uid = download.Login(info);
        EXPECT_EQ(download.m_bForceLogin, 0);
        if (c.uidOf.empty()) {
            EXPECT_EQ(uid, L"");
            EXPECT_EQ(download.NoUidOutcome(SLiteratureInfo{}), 124);
            EXPECT_EQ(task->sShowText, L"账号验证失败，请确认账号密码是否正确");
            EXPECT_EQ(usage, std::vector<int>{124});
        } else {
            EXPECT_FALSE(uid.empty());
            EXPECT_EQ(vemo::text::WideToUtf8(uid), accounts.AccountOf(c.uidOf).uid);
        }
    }
    EXPECT_GE(accounts.Logins("name_pass_login"), 2);
    EXPECT_GE(accounts.Logins("ip_login"), 1);
    INetCourier::Uninitialize();

    // The request built from the configured server and folder reaches the publisher's page.
    auto task = std::make_shared<fetchhub::DownloadTask>();
    task->nPdfStatus = 1;
    fetchhub::FileDownload download(task);
    SLiteratureInfo record;
    record.sLink = L"http://x/detail.aspx?filename=ABC2021001&dbname=CJFD";
    record.sYear = L"2021";
    IXMLHTTPRequestPtr get = CreateXMLHTTPRequest();
    ASSERT_TRUE(SUCCEEDED(get->open(L"GET", vemo::text::Utf8ToWide(download.MakeRequestUrl(record, L"UID-1", false)))));
    get->setRequestHeader(L"Referer", vemo::text::Utf8ToWide(fetchhub::FileDownload::MakeDownloadReferer(L"abc2021001")));
    ASSERT_TRUE(SUCCEEDED(get->send()));
    EXPECT_EQ(get->status(), 200);
    EXPECT_EQ(get->responseText().rfind(L"%PDF-", 0), 0u);
    const std::string log = vemo::test::ReadFile(options.logFile);
    EXPECT_NE(log.find("GET /vlp/logindigital.aspx?action=Single&Uid=UID-1&p=%2fvlp%2fdocdown%2fdocdownload.aspx"
                       "%3ffilename%3dabc2021001%26dbcode%3dCJFQ%26year%3d2021%26dflag%3dpdfdown 200"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\treferer: Vemo_Pelago "), std::string::npos);
}

}  // namespace fetchhub_test
