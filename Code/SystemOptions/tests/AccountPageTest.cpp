// The account page: the usage arithmetic at its limits, and the page without a remembered
// login as the dialog shows it.
#include <gtest/gtest.h>

#include <algorithm>

#include "Code/SystemOptions/Options/AccountSetDlg.h"
#include "Code/SystemOptions/tests/OptionsHost.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Text/Unicode.h"

namespace {

using namespace inspector_test;

TEST(AccountUsage, TextAndPercentAtTheLimits) {
    struct SCase {
        int64_t used, total;
        bool known;
        const char* text;
        int percent;
    };
    const SCase cases[] = {
        {786432, 1048576, true, "您当前使用了 768.00MB / 1.00GB", 75},
        {512, 1048576, true, "您当前使用了 512KB / 1.00GB", 0},
        {2048, 1024, true, "您当前使用了 1.00MB / 1.00MB", 100},  // above the total: the total, 100 %
        {30LL * 1024 * 1024, 40LL * 1024 * 1024, true, "您当前使用了 30.00GB / 40.00GB", 75},  // past 32 bits × 100
        {10, 0, false, "", 0},                                                               // no total
        {10, -5, false, "", 0},
    };
    for (const SCase& c : cases) {
        const SAccountUsage u = AccountUsage(c.used, c.total);
        EXPECT_EQ(u.known, c.known) << c.used << "/" << c.total;
        EXPECT_EQ(vemo::text::WideToUtf8(u.text), c.text) << c.used << "/" << c.total;
        EXPECT_EQ(u.percent, c.percent) << c.used << "/" << c.total;
    }
}

TEST(AccountPage, WithoutARememberedLoginOnlyTheLoginButtonAndTheResourceTexts) {
    SetSyncroName(L"");
    const std::filesystem::path png = vemo::test::Root() / "account.png";
    const SRun shown = RunHost({"page", "40202", "--png", png.string()}, "");
    ASSERT_TRUE(shown.page.count(1023)) << shown.out;
    EXPECT_TRUE(shown.page.at(1023).visible);
    for (int id : {1024, 1006, 1021, 1025, 1005}) EXPECT_FALSE(shown.page.at(id).visible) << id;
    EXPECT_EQ(shown.page.at(1032).text, "您当前使用了   XX/XX");
    EXPECT_EQ(shown.page.at(1034).text, "10%");
    EXPECT_GT(DarkPixels(png, shown.page.at(1023)), 15);
    EXPECT_GT(DarkPixels(png, shown.page.at(1032)), 15);

    // "登录" closes the dialog and reports the account without storing anything.
    const SRun inDialog = RunHost({"dialog", "--page", "40202"}, "");
    ASSERT_TRUE(inDialog.page.count(1023)) << inDialog.out;
    const SRun login = RunHost({"dialog", "--page", "40202"}, inDialog.Click(inDialog.page.at(1023)) + "wait 50\n");
    EXPECT_NE(std::find(login.notifies.begin(), login.notifies.end(), 2), login.notifies.end()) << login.out;
    EXPECT_EQ(login.result, 2);
}

}  // namespace
