// The pushed-literature pane's freshness across real processes: the test host's pane, the
// data server, the web-access program and the push services' double. Fresh pushes show at
// once with no web request; a stale type is the only one asked for, and the lists appear once
// its notification arrives.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <sstream>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/DiscoveryFixture.h"
#include "tests/harness/FastMyIni.h"
#include "tests/harness/ReadyDatabase.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/VaultSeed.h"
#include "tests/support/TestSupport.h"

using namespace cloudgate::test;
using PushItem = vemo::test::DiscoveryDouble::PushItem;
namespace rv = recordvault_test;

namespace {

const std::wstring kUser = L"paneuser";
const char kFile[] = "qbxb202104001";

std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

std::vector<std::vector<std::string>> Lines(const std::string& out, const std::string& kind) {
    std::vector<std::vector<std::string>> items;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        if (!f.empty() && f[0] == kind) items.push_back(f);
    }
    return items;
}

// A "Y-M-D H:M:S" local time one day later.
std::string DayLater(const std::wstring& time) {
    std::tm t{};
    std::sscanf(U(time).c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_mday += 1;
    t.tm_isdst = -1;
    std::mktime(&t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%d:%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                  t.tm_sec);
    return buf;
}

std::shared_ptr<SPushLiterature> Stored(const std::string& title, const std::string& file) {
    auto p = std::make_shared<SPushLiterature>();
    p->sTitle = vemo::text::Utf8ToWide(title);
    p->sSrcDatabase = L"CJFD";
    p->sFileName = vemo::text::Utf8ToWide(file);
    return p;
}

class PushPaneScenario : public DiscoveryProgramTest {
protected:
    static std::string Root() { return vemo::test::Root().string(); }

    void SetUp() override {
        DiscoveryProgramTest::SetUp();
        if (HasFatalFailure()) return;
        rv::WriteFastMyIni(Root());
        rv::PlaceReadyDatabase(Root());
        ASSERT_TRUE(vault.Start(rv::Program("RecordVault"), {}, Root() + "/vault-output.txt"));
        ASSERT_TRUE(rv::WaitForMutex(L"Global\\DataSrvDBStart", rv::kStartDeadline, &vault));
        ISwitchboard::Initialize(-1);
        sb = &ISwitchboard::Instance();
        unit = rv::SeedUnit(*sb, kUser, L"推送单元");
        const std::wstring folder = rv::SeedFolder(*sb, kUser, unit, unit, L"文献夹");
        auto l = std::make_shared<SLiteratureInfo>();
        l->sTitle = L"一篇";
        l->sLink = L"http://search.vemolumio.example/vexta/detail/detail.aspx?dbname=CJFD2021&filename=QBXB202104001";
        liter = rv::SeedRecord(*sb, kUser, unit, folder, l);
        PushItem rec;
        rec.title = "网上推荐";
        rec.creator = "甲;乙";
        rec.source = "期刊";
        rec.year = "2020";
        rec.fileName = "rec1";
        discovery.SetPushList("recommend", kFile, {rec});
        discovery.SetPushList("recommend-all", kFile, {rec});
    }
    void TearDown() override {
        if (sb) ISwitchboard::Uninitialize();
        vault.Signal(SIGTERM);
        if (vault.Wait(rv::kDeadline) == -1) vault.Kill();
        program.reset();
    }
    // Recommendations first; the other three types from the next second on, so that a day
    // after the recommendations' time only they are 24 hours old.
    void SaveWithRecommendationsOlder() {
        ASSERT_EQ(sb->SavePushInfo(unit, kUser, 8, liter, {Stored("旧推荐", "old1")}), 0);
        ASSERT_EQ(sb->GetPushInfoUpdateTime(recommended, unit, kUser, 8, liter), 0);
        ASSERT_FALSE(recommended.empty());
        ASSERT_TRUE(rv::WaitUntil(rv::kDeadline, [&] {
            std::wstring probe;
            sb->SavePushInfo(unit, kUser, 1, liter, {Stored("参考", "ref1")});
            sb->GetPushInfoUpdateTime(probe, unit, kUser, 1, liter);
            return probe != recommended;
        }));
        ASSERT_EQ(sb->SavePushInfo(unit, kUser, 2, liter, {}), 0);
        ASSERT_EQ(sb->SavePushInfo(unit, kUser, 4, liter, {Stored("相似", "sim1")}), 0);
    }
    std::string Pane(const std::vector<std::string>& more) {
        std::vector<std::string> args{"push", "--user", U(kUser), "--unit", U(unit), "--literature", U(liter), "--dump"};
        args.insert(args.end(), more.begin(), more.end());
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-paperkit-pane", args, &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    static std::string ItemLine(const std::string& out, int position) {
        for (const auto& f : Lines(out, "item"))
            if (f.size() > 4 && f[1] == std::to_string(position)) return f[4];
        return "";
    }

    rv::ChildProcess vault;
    ISwitchboard* sb = nullptr;
    std::wstring unit, liter, recommended;
};

}  // namespace

TEST_F(PushPaneScenario, FreshPushesShowAtOnceAndAStaleTypeIsTheOnlyOneAsked) {
    SaveWithRecommendationsOlder();
    // Now: every type is fresh.
    std::string out = Pane({});
    EXPECT_EQ(Lines(out, "state")[0][1], "list") << out;
    EXPECT_EQ(Lines(out, "mask")[0][1], "0");
    EXPECT_TRUE(discovery.RequestsTo("/v20/api/").empty());
    EXPECT_TRUE(discovery.RequestsTo("/api/").empty());
    // A day after the recommendations were stored: only they are asked for, and the lists show
    // what the web service answered once its notification came.
    out = Pane({"--now", DayLater(recommended), "--wait-push", "30000"});
    EXPECT_EQ(Lines(out, "state")[0][1], "list") << out;
    EXPECT_EQ(Lines(out, "mask")[0][1], "8");
    EXPECT_FALSE(discovery.RequestsTo("/v20/api/recommend/").empty());
    EXPECT_TRUE(discovery.RequestsTo("/v20/api/relation/").empty());
    EXPECT_TRUE(discovery.RequestsTo("/v20/api/similar/").empty());
    // references 1 (header 0, row 1), citing none (header 2, row 3), similar 1 (header 4, row
    // 5), recommendations (header 6, row 7)
    EXPECT_NE(ItemLine(out, 7).find("网上推荐"), std::string::npos) << out;
    EXPECT_NE(ItemLine(out, 1).find("参考"), std::string::npos) << out;
}
