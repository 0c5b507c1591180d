// The account page against the real servers: the data server's attachment size of the remembered
// user and CloudGate's total space shown as text, percentage and bar and published on the
// process's notify bus; a total CloudGate does not answer still publishes the notice and keeps
// the resource texts; a new account applied is checked once by CloudGate and is the account
// every other process reads afterwards (the settings reader, CloudGate taking its proxy, the
// data server's browser plug-in filing records for it).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <json/json.h>

#include <array>
#include <atomic>
#include <sstream>
#include <thread>

#include "Code/SystemOptions/Options/SetPage.h"
#include "Code/SystemOptions/tests/OptionsHost.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/System/Base64.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Base/Root.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"

namespace {

using namespace inspector_test;
using vemo::test::AccountDouble;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

constexpr int kUsedKb = 786432, kTotalKb = 1048576;

struct SSizes : IZyMoudleNotify {
    SSizes() { IZyMoudle::Instance().AttachNotice(this); }
    ~SSizes() { IZyMoudle::Instance().DetachNotice(this); }
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
        if (auto sizes = std::dynamic_pointer_cast<SNotifyTotalSizeData>(data))
            seen.push_back({static_cast<int>(type), sizes->nUsedSize, sizes->nTotalSize});
    }
    std::vector<std::array<int, 3>> seen;
};

// The page made in this process under an owner window of its own.
struct SPageHere {
    SPageHere() {
        owner = CreateWindowExW(0, L"Static", L"owner", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr);
        page = CreateSetPage(owner, 40202);
        if (page) page->SetCallbacks([] {}, [this](ESysOptionNotify v) {
            notifies.push_back(static_cast<int>(v));
            return 0;
        });
    }
    ~SPageHere() {
        if (page && page->GetHwnd()) DestroyWindow(page->GetHwnd());
        DestroyWindow(owner);
    }
    std::string Text(int id) const {
        wchar_t buf[256] = {};
        GetDlgItemTextW(page->GetHwnd(), id, buf, 256);
        return WideToUtf8(buf);
    }
    int BarPosition() const { return static_cast<int>(SendDlgItemMessageW(page->GetHwnd(), 1033, PBM_GETPOS, 0, 0)); }

    HWND owner = nullptr;
    std::shared_ptr<ICommonSetPage> page;
    std::vector<int> notifies;
};

// A listener on CloudGate's command port that takes each connection and closes it at once: a
// web-access process that answers nothing.
class DeadCloudGatePort {
public:
    DeadCloudGatePort() {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(vemo::platform::LoopbackPort(7991)));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_bound = bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(m_fd, 8) == 0;
        m_thread = std::thread([this] {
            for (;;) {
                const int c = accept(m_fd, nullptr, nullptr);
                if (c < 0 || m_stop) {
                    if (c >= 0) close(c);
                    return;
                }
                ++m_accepted;
                close(c);
            }
        });
    }
    ~DeadCloudGatePort() {
        m_stop = true;
        shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        close(m_fd);
    }
    bool Bound() const { return m_bound; }
    int Accepted() const { return m_accepted; }

private:
    int m_fd = -1;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

// The data server with one record of 张三 whose attachments take kUsedKb.
class AccountOverServers : public ::testing::Test {
protected:
    void SetUp() override {
        cloudgate::test::UseLogFolder();
        SetSyncroName(L"张三");
        SetSyncroPassword(L"zs-pw-0");
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        int status = -1;
        const std::string seeded = vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", "张三", "--records", "1"}, &status);
        ASSERT_EQ(status, 0) << seeded;
        Json::Value seed;
        std::istringstream in(seeded);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) << seeded;
        auto adjunct = std::make_shared<SAdjunctInfo>();
        adjunct->sUserId = L"张三";
        adjunct->sLiteratureGuid = Utf8ToWide(seed["units"][0]["folders"][0]["records"][0]["guid"].asString());
        adjunct->sFileName = L"a.pdf";
        adjunct->nAdjunctType = 0;
        adjunct->nFileSize = kUsedKb;
        ASSERT_EQ(vault.sb().AddAdjunctInfo(adjunct, L"张三"), 0);
        int used = -1;
        ASSERT_EQ(vault.sb().GetAdjunctFileSize(used, L"张三"), 0);
        ASSERT_EQ(used, kUsedKb);
        vault.ReleaseCloudGateStandIn();
    }
    void StartCloudGate() {
        accounts.AddAccount("李四", "ls-pw-1", 8);
        accounts.SetIpAccount("李四");
        // The total space the web service grants (the host book's value).
        auto configuration = accounts.Configuration();
        configuration["TotalSize"] = std::to_string(kTotalKb);
        web.Install(configuration);
        program = std::make_unique<cloudgate::test::CloudGateProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitReady());
    }

    recordvault_test::VaultWithSwitchboard vault;
    AccountDouble accounts;
    vemo::test::CloudGateWebDouble web;
    std::unique_ptr<cloudgate::test::CloudGateProgram> program;
};

TEST_F(AccountOverServers, ShowsTheUsedShareOfTheTotalAndPublishesBothSizes) {
    StartCloudGate();
    {
        SSizes bus;
        SPageHere here;
        ASSERT_TRUE(here.page);
        EXPECT_EQ(bus.seen, (std::vector<std::array<int, 3>>{{11, kUsedKb, kTotalKb}}));
        EXPECT_EQ(here.Text(1006), "张三");
        EXPECT_EQ(here.Text(1032), "您当前使用了 768.00MB / 1.00GB");
        EXPECT_EQ(here.Text(1034), "75%");
        EXPECT_EQ(here.BarPosition(), 75);
    }

    // As drawn by the options program: the same texts and a bar filled three quarters.
    const std::filesystem::path png = vemo::test::Root() / "account.png";
    const SRun shown = RunHost({"page", "40202", "--png", png.string()}, "");
    EXPECT_NE(shown.out.find("bus 11 786432 1048576\n"), std::string::npos) << shown.out;
    ASSERT_TRUE(shown.page.count(1033)) << shown.out;
    EXPECT_EQ(shown.page.at(1032).text, "您当前使用了 768.00MB / 1.00GB");
    EXPECT_EQ(shown.page.at(1034).text, "75%");
    for (int id : {1006, 1021, 1024, 1025}) EXPECT_TRUE(shown.page.at(id).visible) << id;
    for (int id : {1023, 1005}) EXPECT_FALSE(shown.page.at(id).visible) << id;
    CImage image;
    ASSERT_EQ(image.Load(png.wstring().c_str()), S_OK);
    const SControl& bar = shown.page.at(1033);
    int green = 0;
    for (int x = bar.left; x < bar.right; ++x) green += image.GetPixel(x, bar.cy()) == RGB(6, 176, 37);
    const double share = static_cast<double>(green) / (bar.right - bar.left);
    EXPECT_GT(share, 0.70) << green;
    EXPECT_LT(share, 0.78) << green;
}

TEST_F(AccountOverServers, ATotalThatIsNotAnsweredStillPublishesTheNoticeAndKeepsTheResourceTexts) {
    DeadCloudGatePort dead;
    ASSERT_TRUE(dead.Bound());
    SSizes bus;
    SPageHere here;
    ASSERT_TRUE(here.page);
    EXPECT_GE(dead.Accepted(), 1) << "the total was asked of the port";
    EXPECT_EQ(bus.seen, (std::vector<std::array<int, 3>>{{11, kUsedKb, 0}}));
    EXPECT_EQ(here.Text(1032), "您当前使用了   XX/XX");
    EXPECT_EQ(here.Text(1034), "10%");
    EXPECT_EQ(here.BarPosition(), 0);
}

TEST_F(AccountOverServers, ANewAccountIsCheckedOnceStoredProtectedAndReadByTheOtherProcesses) {
    StartCloudGate();
    // 李四 sends CloudGate's requests through a proxy; 张三 does not.
    SetProxyType(0, L"李四");
    SetProxyIP(L"127.0.0.1", L"李四");
    SetProxyPort(Utf8ToWide(std::to_string(accounts.Proxy().Port())), L"李四");
    SetProxyUse(1, L"李四");

    SPageHere here;
    ASSERT_TRUE(here.page);
    const size_t logins = accounts.RequestsTo("/v20/api/login").size();
    SetDlgItemTextW(here.page->GetHwnd(), 1006, L"李四");
    SetDlgItemTextW(here.page->GetHwnd(), 1005, L"ls-pw-1");
    EXPECT_TRUE(here.page->Apply());
    EXPECT_EQ(here.notifies, std::vector<int>{SYSOPT_ACCOUNT});
    EXPECT_EQ(accounts.RequestsTo("/v20/api/login").size(), logins + 1) << "one account check";
    // Applying again without a change stores and asks nothing.
    EXPECT_TRUE(here.page->Apply());
    EXPECT_EQ(here.notifies.size(), 1u);

    int status = -1;
    EXPECT_EQ(vemo::test::ProgramOutput("host-vemolumio-settings", {"account"}, &status), "李四\n");
    EXPECT_EQ(vemo::test::ProgramOutput("host-inspector-settings", {"check-password", "SyncroPassword", "ls-pw-1"}, &status),
              "match\n");
    EXPECT_EQ(Stored("SyncroSet", "SyncroPassword").find("ls-pw-1"), std::string::npos);

    // CloudGate works for the new account: its next request to the web takes 李四's proxy.
    INetCourier::Initialize();
    auto info = std::make_shared<SUserInfo>();
    INetCourier::ResultPtr result = std::make_shared<SWebApiResult>();
    EXPECT_EQ(INetCourier::Instance().GetOdataUserInfo(info, L"", L"", result, -1), 0);
    INetCourier::Uninitialize();
    EXPECT_FALSE(accounts.Proxy().Requests().empty()) << "CloudGate did not take the new account's proxy";

    // The data server's browser plug-in files what a browser hands it for the new account.
    const std::string json = R"([{"uuid":"ABCD0000ABCD1111ABCD2222ABCD3333","sTitle":"李四的题录"}])";
    std::string refs;
    for (char c : vemo::platform::Base64Encode(json, vemo::platform::Base64Lines::Mime))
        refs += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
    const auto body = vemo::test::Root() / "refs.txt";
    vemo::test::WriteFile(body, "Refs=" + refs);
    const std::string answer = vemo::test::ProgramOutput(
        "/usr/bin/curl", {"-s", "--max-time", "60", "-H", "Expect:", "--data-binary", "@" + body.string(),
                          "http://127.0.0.1:" + std::to_string(vemo::platform::LoopbackPort(7998)) + "/SaveRefs"},
        &status);
    EXPECT_NE(answer.find("\"ok\""), std::string::npos) << answer;
    std::shared_ptr<SLiteratureInfo> filed;
    EXPECT_EQ(vault.sb().GetLiteratureInfo(filed, L"BroswerImport", L"李四", L"ABCD0000ABCD1111ABCD2222ABCD3333", -1, -1), 0);
    ASSERT_TRUE(filed);
    EXPECT_EQ(filed->sTitle, L"李四的题录");
    // Filed for 李四, not for the former account.
    for (const auto& [user, count] : {std::pair{L"李四", 1u}, {L"张三", 0u}}) {
        RecordList<SLiteratureInfo> imported;
        vault.sb().GetLiteratureOfCategory(imported, L"BroswerImport", user, L"BroswerImport", -1, -1);
        EXPECT_EQ(imported.size(), count) << WideToUtf8(user);
    }

    const std::string logs = cloudgate::test::ReadLogs();
    EXPECT_EQ(logs.find("ls-pw-1"), std::string::npos);
}

}  // namespace
