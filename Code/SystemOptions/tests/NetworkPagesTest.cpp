// The proxy and download pages as a user drives them (host-inspector-options under a UI script),
// with what they store read back by another process (host-inspector-settings).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/SystemOptions/tests/OptionsHost.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"

namespace {

using namespace inspector_test;
namespace fs = std::filesystem;

// One setting of alice's as another process reads it.
std::string Get(const std::string& name, std::vector<std::string> extra = {}) {
    // The extra arguments go after the user, as in DownPath with --state 0.
    std::vector<std::string> args{"get", name, "--user", "alice"};
    args.insert(args.end(), extra.begin(), extra.end());
    int status = -1;
    std::string out = vemo::test::ProgramOutput("host-inspector-settings", args, &status);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The other process compares the given value with the stored password and answers in a word, such
// as match or empty, so the password itself is never printed.
std::string Password(const std::string& name, const std::string& value) {
    int status = -1;
    std::string out = vemo::test::ProgramOutput("host-inspector-settings", {"check-password", name, value, "--user", "alice"}, &status);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Clicks into an edit, selects what is there and types over it.
std::string TypeInto(const SRun& layout, int id, const std::string& text) {
    // The click comes first so that the keys reach this edit. With an empty text there is no type
    // line, and the edit is left empty. The position comes from the layout run, so the script has
    // to be used on the same page.
    return layout.Click(layout.page.at(id)) + "key Home\nkey shift+End\nkey Delete\n" + (text.empty() ? "" : "type " + text + "\n");
}

// The tests of one process share its root: each starts from an empty proxy.
class ProxyPage : public ::testing::Test {
protected:
    void SetUp() override {
        // The pages get no user on their command line; they work on the one named here, so the
        // setters below must write to the same name.
        SetSyncroName(L"alice");
        SetProxyType(0, L"alice");
        SetProxyUse(0, L"alice");
        for (auto set : {SetProxyIP, SetProxyPort, SetProxyUserName, SetProxyPassword}) set(L"", L"alice");
    }
};

TEST_F(ProxyPage, ShowsTheStoredTypeAndOnlyADigitsPort) {
    struct SCase {
        const wchar_t* type;
        const wchar_t* port;
        const char* shownType;
        const char* shownPort;
        const char* typeAfterApply;  // after toggling only the use box
    };
    // A port with anything but digits is shown as empty, yet "80a" must still be in the store
    // after an Apply that didn't touch the edit.
    const SCase cases[] = {
        {L"2", L"8080", "SOCKS4代理", "8080", "2"},
        {L"1", L"80a", "SOCKS5代理", "", "1"},
        {L"7", L"", "HTTP代理", "", "0"},  // outside the three: shown as HTTP, written back as 0
    };
    for (const SCase& c : cases) {
        // Written as raw text and not through SetProxyType, so that the 7 stands in the store as
        // given.
        RegWriteAppString(L"SyncroSet\\alice\\ProxySetting", L"ProxyType", c.type);
        SetProxyPort(c.port, L"alice");
        // The click on 1038 below toggles the use box. The round before left it stored as 1, so
        // without this reset the second round would switch it off and ProxyUse would read 0.
        SetProxyUse(0, L"alice");
        const SRun shown = RunHost({"proxy"}, "");
        // Stops here when the page wasn't shown, before at() would throw on a missing control.
        ASSERT_TRUE(shown.page.count(1037)) << shown.out;
        EXPECT_EQ(shown.page.at(1037).text, c.shownType) << shown.out;
        EXPECT_EQ(shown.page.at(1043).text, c.shownPort);
        EXPECT_EQ(shown.apply, 0);
        const SRun applied = RunHost({"proxy"}, shown.Click(shown.page.at(1038)) + shown.Click(shown.dialog.at(1003)));
        EXPECT_EQ(applied.notifies, std::vector<int>{13}) << applied.out;
        EXPECT_EQ(Get("ProxyUse"), "1");
        EXPECT_EQ(Get("ProxyPort"), vemo::text::WideToUtf8(c.port)) << "an untouched port stays as stored";
        EXPECT_EQ(Get("ProxyType"), c.typeAfterApply);
    }
}

TEST_F(ProxyPage, AnotherTypeEmptiesTheTextsAndApplyStoresThemEmpty) {
    SetProxyType(0, L"alice");
    SetProxyIP(L"10.0.0.1", L"alice");
    SetProxyPort(L"3128", L"alice");
    SetProxyUserName(L"代理用户", L"alice");
    SetProxyPassword(L"秘密pw", L"alice");
    const SRun shown = RunHost({"proxy"}, "");
    EXPECT_EQ(shown.page.at(1046).text, "10.0.0.1");
    EXPECT_EQ(shown.page.at(1006).text, "代理用户");
    // The password field is dumped as its length only.
    EXPECT_EQ(shown.page.at(1005).text, "4");
    // The whole output is searched, so the password may not turn up under another control either.
    EXPECT_EQ(shown.out.find("秘密pw"), std::string::npos) << shown.out;
    // The stored type is 0, HTTP; one Down in the opened list moves to the next entry, SOCKS5,
    // which is stored as 1.
    const std::string pick = shown.Click(shown.page.at(1037)) + "wait 30\nkey Down\nkey Return\n";
    const SRun picked = RunHost({"proxy"}, pick);
    EXPECT_EQ(picked.page.at(1037).text, "SOCKS5代理") << picked.out;
    for (int id : {1046, 1043, 1006}) EXPECT_EQ(picked.page.at(id).text, "") << id;
    EXPECT_EQ(picked.page.at(1005).text, "0");
    // The pick alone enables Apply, while the store still holds the old address.
    EXPECT_EQ(picked.apply, 1);
    EXPECT_EQ(Get("ProxyIP"), "10.0.0.1") << "nothing stored before Apply";

    // Each run loads the page from the store again, so the pick has to be repeated before Apply is
    // clicked.
    const SRun applied = RunHost({"proxy"}, pick + shown.Click(shown.dialog.at(1003)));
    EXPECT_EQ(applied.notifies, std::vector<int>{13}) << applied.out;
    EXPECT_EQ(Get("ProxyType"), "1");
    EXPECT_EQ(Get("ProxyIP"), "");
    EXPECT_EQ(Get("ProxyPort"), "");
    EXPECT_EQ(Get("ProxyUserName"), "");
    // The value "x" doesn't matter here: with no password stored the answer is empty, not a failed
    // match.
    EXPECT_EQ(Password("ProxyPassword", "x"), "empty");
}

TEST_F(ProxyPage, TypedValuesAreStoredThePortTakesOnlyDigitsAndThePasswordIsProtected) {
    const SRun shown = RunHost({"proxy"}, "");
    // Longer than a buffer of MAX_PATH (260) characters, so a host name cut off on its way to the
    // store would show.
    const std::string host(300, 'h');
    const std::string script = TypeInto(shown, 1046, host) + TypeInto(shown, 1043, "8a0b8") + TypeInto(shown, 1006, "代理用户") +
                               TypeInto(shown, 1005, "pässwort") + shown.Click(shown.page.at(1038)) +
                               shown.Click(shown.dialog.at(1003));
    const SRun applied = RunHost({"proxy"}, script);
    // The edit drops the letters as they are typed: 8, a, 0, b, 8 leaves 808.
    EXPECT_EQ(applied.page.at(1043).text, "808") << applied.out;
    EXPECT_EQ(applied.notifies, std::vector<int>{13});
    EXPECT_EQ(Get("ProxyIP"), host);
    EXPECT_EQ(Get("ProxyPort"), "808");
    EXPECT_EQ(Get("ProxyUserName"), "代理用户");
    EXPECT_EQ(Get("ProxyUse"), "1");
    EXPECT_EQ(Password("ProxyPassword", "pässwort"), "match");
    // The raw stored text must not contain the password, though the check above finds that it
    // matches.
    EXPECT_EQ(Stored("SyncroSet\\alice\\ProxySetting", "ProxyPassword").find("pässwort"), std::string::npos);
}

TEST_F(ProxyPage, ThePictureShowsTheControlsAtTheTemplatesPlaces) {
    // The address and the password give their edits something to draw. The port stays empty from
    // SetUp and serves as the blank edit in the pixel counts.
    SetProxyIP(L"127.0.0.1", L"alice");
    SetProxyPassword(L"geheim", L"alice");
    const fs::path png = vemo::test::Root() / "proxy.png";
    const SRun run = RunHost({"dialog", "--page", "40213", "--png", png.string()}, "");
    EXPECT_EQ(run.group, "代理设置") << run.out;
    const SControl &label = run.page.at(1040), &box = run.page.at(1037), &ip = run.page.at(1046), &port = run.page.at(1043);
    const SControl &use = run.page.at(1038), &pw = run.page.at(1005);
    // One scale of dialog units: the label at 12, the type box at 86, the port at 160 (x).
    const double fx = (port.left - label.left) / double(160 - 12);
    // The scale comes from the 148 units between label and port. At 2 pixels a unit, the box would
    // lie 148 pixels right of the label; the 2.5 allows for each place being rounded on its own.
    EXPECT_NEAR(box.left - label.left, (86 - 12) * fx, 2.5);
    EXPECT_NEAR(ip.right - ip.left, 140 * fx, 2.5);
    EXPECT_LT(label.bottom, ip.top);
    EXPECT_LT(ip.bottom, pw.top);
    EXPECT_LT(pw.bottom, use.top);
    auto dark = [&](const SControl& c) { return DarkPixels(png, c); };
    for (const SControl* c : {&label, &box, &ip, &use}) EXPECT_GT(dark(*c), 15) << c->text;
    EXPECT_GT(dark(pw), 5) << "the password's stars";
    EXPECT_EQ(dark(port), 0) << "an empty port edit";
}

TEST_F(ProxyPage, OnADisplayTheDialogShowsTheProxyPage) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    std::string why;
    EXPECT_TRUE(ShownAsDrawn({"dialog", "--page", "40213"}, "proxy", &why)) << why;
}

// Names the user and clears nothing, so a test that expects the defaults needs a store without
// download settings for alice.
class DownloadPage : public ::testing::Test {
protected:
    void SetUp() override { SetSyncroName(L"alice"); }
};

TEST_F(DownloadPage, StartsFromNothingStoredAndStoresTheChosenFolder) {
    const SRun shown = RunHost({"download"}, "");
    EXPECT_EQ(shown.items, (std::vector<std::string>{"下载设置 selected", "代理设置"})) << shown.out;
    EXPECT_EQ(shown.page.at(1006).text, "");
    EXPECT_TRUE(shown.page.at(1010).checked);
    // 1003 means two controls: in page it is the custom folder's button, in dialog it is Apply.
    // Scripts here click both, so the map an id is looked up in matters.
    for (int id : {1008, 1009, 1031, 1003, 1011}) EXPECT_FALSE(shown.page.at(id).checked) << id;
    EXPECT_TRUE(shown.page.at(1002).checked);
    EXPECT_TRUE(shown.page.at(1012).checked);
    EXPECT_FALSE(shown.page.at(1007).enabled);
    EXPECT_FALSE(shown.page.at(206).enabled);
    EXPECT_EQ(shown.page.at(1007).text, "");

    // The custom folder: the default one under the documents first, then the one chosen.
    const SRun custom = RunHost({"download"}, shown.Click(shown.page.at(1003)));
    const std::string documents = (vemo::test::Root() / "User" / "Documents").string();
    EXPECT_EQ(custom.page.at(1007).text, documents + "\\Vemo Lumio\\ContentFiles\\") << custom.out;
    EXPECT_TRUE(custom.page.at(206).enabled);
    const fs::path chosen = vemo::test::Root() / "下载";
    fs::create_directories(chosen);
    // The custom folder is picked first because 206, which opens the chooser, is disabled while
    // the sync folder is chosen.
    const std::string choose = shown.Click(shown.page.at(1003)) + "answer " + chosen.string() + "\n" +
                               shown.Click(shown.page.at(206)) + "wait 50\n";
    const SRun picked = RunHost({"download"}, choose + shown.Click(shown.dialog.at(1003)));
    // The page adds the closing backslash; the script's answer has none.
    EXPECT_EQ(picked.page.at(1007).text, chosen.string() + "\\") << picked.out;
    EXPECT_EQ(picked.notifies, std::vector<int>{3});
    // The state passed in is the opposite of the one expected, here and after switching back, so
    // the state in the answer must come from the store.
    EXPECT_EQ(Get("DownPath", {"--state", "0"}), "state=1 path=" + chosen.string() + "\\");

    // Back to the sync folder: state 0 stored, the folder kept.
    const SRun back = RunHost({"download"}, shown.Click(shown.page.at(1002)) + shown.Click(shown.dialog.at(1003)));
    EXPECT_EQ(back.notifies, std::vector<int>{3}) << back.out;
    EXPECT_EQ(Get("DownPath", {"--state", "1"}), "state=0 path=" + chosen.string() + "\\");
    // The folder stays stored under state 0, so choosing the sync folder doesn't lose it.
    EXPECT_EQ(Stored("SyncroSet\\alice\\DownloadSetting", "DownPath"), chosen.string() + "\\");
    // Applying with no change stores nothing and reports nothing.
    const SRun idle = RunHost({"download"}, shown.Click(shown.dialog.at(1003)));
    EXPECT_TRUE(idle.notifies.empty()) << idle.out;
}

// (The account, whose change CloudGate checks, is in ProxyOverCloudGateTest.cpp.)
TEST_F(DownloadPage, TheOptionsAreStoredForOtherProcesses) {
    const SRun shown = RunHost({"download"}, "");
    // Of the five boxes clicked, 1010 alone starts checked. Its click clears it while the others
    // are set, which is why one setting comes back as 0 among the 1s.
    const std::string script = shown.Click(shown.page.at(1008)) + shown.Click(shown.page.at(1010)) +
                               shown.Click(shown.page.at(1009)) + shown.Click(shown.page.at(1031)) +
                               shown.Click(shown.page.at(1011)) + shown.Click(shown.dialog.at(1003));
    const SRun applied = RunHost({"download"}, script);
    EXPECT_EQ(applied.notifies, std::vector<int>{3}) << applied.out;
    EXPECT_EQ(Get("DownState"), "1");
    EXPECT_EQ(Get("UseIPAccount"), "0");
    EXPECT_EQ(Get("AutoDownload"), "1");
    EXPECT_EQ(Get("DownCloseSet"), "1");
    // Read in this process through the settings function, which takes no user name.
    EXPECT_EQ(GetAutoIgnoreDownload(), 1);
    // A new process shows them again.
    const SRun again = RunHost({"download"}, "");
    // Opened without a script, so what is checked here was loaded from the store.
    EXPECT_TRUE(again.page.at(1008).checked && again.page.at(1009).checked && again.page.at(1031).checked);
    EXPECT_FALSE(again.page.at(1010).checked);
    EXPECT_TRUE(again.page.at(1011).checked);
}

}  // namespace
