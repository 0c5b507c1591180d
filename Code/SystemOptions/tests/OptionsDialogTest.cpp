// The options dialog as a user drives it (host-inspector-options under a UI script), and what its
// pages store as another process reads it back.
#include <gtest/gtest.h>

#include <algorithm>

#include "Code/SystemOptions/tests/OptionsHost.h"
#include "tests/support/DisplayedRun.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

using namespace inspector_test;

const std::vector<std::string> kPagesOfThisBuild = {"启动设置 selected", "帐号信息", "下载设置", "阅读背景色", "文件关联", "删除设置", "数据同步路径",
                                                     "笔记设置", "界面设置", "题录更新", "代理设置"};

TEST(OptionsDialog, OpensOnTheStartPageAndApplyFollowsTheChanges) {
    SetSyncroName(L"alice");
    const SRun first = RunHost({"dialog", "--dump"}, "");
    EXPECT_EQ(first.items, kPagesOfThisBuild) << first.out;
    EXPECT_EQ(first.group, "启动设置");
    EXPECT_EQ(first.apply, 0);
    ASSERT_TRUE(first.page.count(1001)) << first.out;
    EXPECT_EQ(first.page.at(1001).text, "开机自动运行");
    EXPECT_EQ(first.result, 2);  // closed as the close box does
    const SControl& box = first.page.at(1001);
    const SControl& ok = first.dialog.at(IDOK);
    const SControl& apply = first.dialog.at(1003);

    // A change enables Apply; Apply stores, reports and disables it again.
    const SRun changed = RunHost({"dialog", "--dump"}, first.Click(box));
    EXPECT_EQ(changed.apply, 1) << changed.out;
    EXPECT_TRUE(changed.page.at(1001).checked);
    EXPECT_TRUE(changed.notifies.empty());
    const SRun applied = RunHost({"dialog", "--dump"}, first.Click(box) + first.Click(apply));
    EXPECT_EQ(applied.apply, 0) << applied.out;
    // In the ordinal order of the page names; the notes and record update pages report every Apply.
    EXPECT_EQ(applied.notifies, (std::vector<int>{1, 10, 12}));

    // OK applies and ends with 1; Cancel and the close box end with 2 and store nothing.
    const SControl& both = first.page.at(1028);
    const SRun cancelled = RunHost({"dialog"}, first.Click(both) + first.Click(first.dialog.at(IDCANCEL)));
    EXPECT_EQ(cancelled.result, 2);
    const SRun closed = RunHost({"dialog"}, first.Click(both) + "close\n");
    EXPECT_EQ(closed.result, 2);
    EXPECT_EQ(Stored("MainSetting", "ExitProgramSet"), "missing");
    const SRun confirmed = RunHost({"dialog"}, first.Click(both) + first.Click(ok));
    EXPECT_EQ(confirmed.result, 1) << confirmed.out;
    EXPECT_EQ(confirmed.notifies, (std::vector<int>{1, 10, 12}));
    EXPECT_EQ(Stored("MainSetting", "ExitProgramSet"), "2");
}

TEST(OptionsDialog, StartsAtTheNamedPageAndOnNoPageForAnUnknownName) {
    const SRun colour = RunHost({"dialog", "--page", "40204", "--dump"}, "");
    EXPECT_EQ(colour.group, "阅读背景色");
    EXPECT_NE(std::find(colour.items.begin(), colour.items.end(), "阅读背景色 selected"), colour.items.end()) << colour.out;
    EXPECT_TRUE(colour.page.count(1011));

    const SRun unknown = RunHost({"dialog", "--page", "没有这一页", "--dump"}, "");
    EXPECT_EQ(unknown.group, "选项") << unknown.out;
    for (const auto& item : unknown.items) EXPECT_EQ(item.find(" selected"), std::string::npos) << item;
    EXPECT_TRUE(unknown.page.empty());
    EXPECT_EQ(unknown.result, 2);

    // The download and proxy settings hold only their own two pages, starting at theirs.
    const SRun download = RunHost({"download", "--dump"}, "");
    EXPECT_EQ(download.items, (std::vector<std::string>{"下载设置 selected", "代理设置"})) << download.out;
    const SRun proxy = RunHost({"proxy", "--dump"}, "");
    EXPECT_EQ(proxy.items, (std::vector<std::string>{"下载设置", "代理设置 selected"})) << proxy.out;
    EXPECT_EQ(proxy.result, 2);
}

TEST(OptionsDialog, BadArgumentsExitWith2) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"bogus"}, {"page"}, {"page", "abc"}, {"dialog", "--colour", "FF0000"},
          {"colour-button", "--colour", "red"}, {"dialog", "--page"}}) {
        int status = 0;
        vemo::test::ProgramOutput("host-inspector-options", args, &status);
        EXPECT_EQ(status, 2) << (args.empty() ? "" : args[0]);
    }
}

// The picture: the tree, the group box with the page inside it and the three buttons at the
// template's places in dialog units.
TEST(OptionsDialog, ThePictureShowsTheTreeThePageAndTheButtonsWhereTheTemplatePutsThem) {
    const std::filesystem::path png = vemo::test::Root() / "dialog.png";
    const SRun run = RunHost({"dialog", "--dump", "--png", png.string()}, "");
    const SControl &ok = run.dialog.at(IDOK), &cancel = run.dialog.at(IDCANCEL), &apply = run.dialog.at(1003);
    const SControl &tree = run.dialog.at(1000), &group = run.dialog.at(1004);
    // One horizontal and one vertical scale of dialog units for every control.
    // (each place and size rounded on its own: within two pixels)
    const double fx = (apply.right - tree.left) / double(360 - 7), fy = (ok.top - tree.top) / double(266 - 7);
    auto near = [](double a, double b) { return std::abs(a - b) <= 2.5; };
    EXPECT_TRUE(near(ok.left, 183 * fx) && near(cancel.left, 248 * fx) && near(tree.left, 7 * fx)) << run.out;
    EXPECT_TRUE(near(group.left, 116 * fx) && near(group.right, 360 * fx) && near(group.bottom, 254 * fy)) << run.out;
    EXPECT_TRUE(near(ok.right - ok.left, 50 * fx) && near(ok.bottom - ok.top, 14 * fy));
    EXPECT_EQ(ok.top, apply.top);
    // The page lies inside the group box, below its caption.
    const SControl& box = run.page.at(1001);
    EXPECT_GT(box.left, group.left);
    EXPECT_GT(box.top, group.top + 10);
    EXPECT_LT(box.right, group.right);

    CImage image;
    ASSERT_EQ(image.Load(png.wstring().c_str()), S_OK);
    EXPECT_NEAR(image.GetWidth(), 367 * fx, 2.5);
    EXPECT_NEAR(image.GetHeight(), 287 * fy, 2.5);
    // The selected tree item is highlighted; the page's check box and text are drawn inside the
    // group box (dark pixels on the button face), the disabled Apply text is grey.
    auto countWhere = [&](const SControl& c, auto test) {
        int n = 0;
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) n += test(image.GetPixel(x, y));
        return n;
    };
    EXPECT_GT(countWhere(tree, [](COLORREF c) { return c == RGB(0, 120, 215); }), 100);
    EXPECT_GT(countWhere(box, [](COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90; }), 20);
    EXPECT_EQ(countWhere(apply, [](COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60; }), 0);
    EXPECT_GT(countWhere(ok, [](COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60; }), 10);
}

// On a display (Xvfb) the same dialog shows: the screen holds what the headless run drew.
TEST(OptionsDialog, OnADisplayTheScreenShowsTheSameDialog) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::filesystem::path headless = vemo::test::Root() / "headless.png";
    RunHost({"dialog", "--png", headless.string()}, "");
    const std::filesystem::path shown = vemo::test::Root() / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-inspector-options", {"dialog"},
                                                  "wait 500\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::ReadFile(shown / "trace.txt").find("系统设置"), std::string::npos) << vemo::test::ReadFile(shown / "stderr");
    CImage picture;
    ASSERT_EQ(picture.Load(headless.wstring().c_str()), S_OK);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(shown / "done.png", headless, picture.GetWidth(), picture.GetHeight()), 0);
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 60);
    EXPECT_NE(at.first, -1) << "the dialog is not on the screen";
}

// The account page (no login remembered: its login button) and the file association page as
// the dialog shows them on a display.
TEST(OptionsDialog, OnADisplayTheAccountAndAssociationPagesShowAsDrawn) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    SetSyncroName(L"");
    for (const char* page : {"40202", "40205"}) {
        std::string why;
        EXPECT_TRUE(ShownAsDrawn({"dialog", "--page", page}, std::string("page") + page, &why)) << page << ": " << why;
    }
}

// The start page's Run entry: the running program's own quoted path under the name of skin
// string 40090, written and deleted from the check box on every Apply.
std::wstring RunEntry() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"<no key>";
    wchar_t buf[1024] = {};
    DWORD size = sizeof buf, type = 0;
    const LSTATUS rc = RegQueryValueExW(key, L"Vemo Lumio", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::wstring(buf) : L"<none>";
}

TEST(StartPage, TheRunEntryHoldsTheProgramsQuotedPathAndGoesWithTheCheckBox) {
    const SRun layout = RunHost({"page", "40201", "--dump"}, "");
    const SControl& box = layout.page.at(1001);
    const SControl& apply = layout.dialog.at(1003);
    const SRun on = RunHost({"page", "40201"}, layout.Click(box) + layout.Click(apply));
    EXPECT_EQ(on.notifies, std::vector<int>{1}) << on.out;
    const std::wstring program = vemo::text::Utf8ToWide(std::filesystem::canonical(vemo::test::TestBinDir() / "host-inspector-options").string());
    EXPECT_EQ(RunEntry(), L"\"" + program + L"\"");
    const SRun reopened = RunHost({"page", "40201", "--dump"}, "");
    EXPECT_TRUE(reopened.page.at(1001).checked);
    const SRun off = RunHost({"page", "40201"}, layout.Click(box) + layout.Click(apply));
    EXPECT_EQ(off.notifies, std::vector<int>{1});
    EXPECT_EQ(RunEntry(), L"<none>");
}

// A skin without the program's name (40090) and without a page's name: the page is listed
// under its id, and the Run entry is left alone with a log line.
TEST(StartPage, ASkinWithoutTheProgramsNameWritesNoRunEntry) {
    namespace fs = std::filesystem;
    const fs::path dir = vemo::test::Root() / "bin";
    fs::create_directories(dir);
    fs::create_hard_link(vemo::test::TestBinDir() / "host-inspector-options", dir / "host-inspector-options");
    std::string skin = vemo::test::ReadFile(vemo::test::BinDir() / "DownloadUIDes.xml");
    for (const char* id : {"40090", "40208"}) {
        const size_t at = skin.find(std::string("<String id=\"") + id + "\"");
        ASSERT_NE(at, std::string::npos) << id;
        skin.erase(at, skin.find("/>", at) + 2 - at);
    }
    vemo::test::WriteFile(dir / "DownloadUIDes.xml", skin);
    const fs::path logs = vemo::test::Root() / "logs";
    fs::create_directories(vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio");
    vemo::test::WriteFile(vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "log.cfg", "path|" + logs.string() + "/\r\n");
    auto run = [&](const std::vector<std::string>& args, const std::string& script) {
        vemo::test::WriteFile(dir / "script.txt", script + "wait 20\n");
        std::string command = "VEMO_HEADLESS=1 VEMO_UI_SCRIPT='" + (dir / "script.txt").string() + "' '" +
                              (dir / "host-inspector-options").string() + "' --dump";
        for (const auto& a : args) command.insert(command.size() - 7, " '" + a + "'");
        int status = -1;
        return ParseRun(vemo::test::ProgramOutput("/bin/sh", {"-c", command}, &status), status);
    };
    const SRun dialog = run({"dialog"}, "");
    EXPECT_NE(std::find(dialog.items.begin(), dialog.items.end(), "40208"), dialog.items.end()) << dialog.out;
    const SRun layout = run({"page", "40201"}, "");
    const SRun applied = run({"page", "40201"}, layout.Click(layout.page.at(1001)) + layout.Click(layout.dialog.at(1003)));
    EXPECT_EQ(applied.notifies, std::vector<int>{1}) << applied.out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD values = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(values, 0u);
        RegCloseKey(key);
    }
    std::string lines;
    for (const auto& f : fs::recursive_directory_iterator(logs))
        if (f.is_regular_file()) lines += vemo::test::ReadFile(f.path());
    EXPECT_NE(lines.find("40090"), std::string::npos) << "no log line";
}

// Each page's controls for stored values (odd ones included).
TEST(OptionPages, ControlsShowTheStoredValues) {
    struct SCase {
        const char* page;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> stored;  // MainSetting etc. as "Section\\Value"
        std::vector<int> checked, unchecked, disabled;
    };
    const SCase cases[] = {
        {"40201", {}, {1002}, {1001, 1003, 1028}, {}},
        {"40201", {{L"MainSetting\\ExitProgramSet", L"7"}}, {1028}, {1002, 1003}, {}},
        {"40201", {{L"MainSetting\\ExitProgramSet", L"1"}}, {1003}, {1002, 1028}, {}},
        {"40210", {}, {1003, 1001}, {1002}, {}},
        {"40210", {{L"MainSetting\\HighlightNoteSet", L"-1"}, {L"MainSetting\\FloatbarNoteSet", L"0"}}, {1003}, {1002, 1001}, {}},
        {"40210", {{L"MainSetting\\HighlightNoteSet", L"0"}}, {1002}, {1003}, {}},
        {"40212", {}, {1003}, {1002, 1001}, {}},
        {"40212", {{L"UpdateCitationSet\\ShowCompareDlg", L"2"}, {L"UpdateCitationSet\\UpdateAllFields", L"1"}}, {1002}, {1001, 1003}, {}},
        {"40212", {{L"UpdateCitationSet\\ShowCompareDlg", L"1"}}, {1001}, {}, {}},
        {"40211", {}, {1002, 1004, 1041, 1040}, {1003, 1005, 1042}, {1039, 1040}},
        {"40211", {{L"MainSetting\\UIFrameSet", L"5"}, {L"MainSetting\\UIDetailShowSet", L"1"}}, {1042}, {1002, 1003, 1041}, {}},
        {"40208", {{L"DeleteFileSetting\\DelFileTip", L"1"}, {L"DeleteFileSetting\\DelFileSet", L""}}, {1027}, {1026}, {}},
        {"40206", {}, {1094}, {}, {}},
        {"40206", {{L"ContentsSetting\\BackupSet", L""}}, {}, {1094}, {}},
        {"40204", {{L"BkClr\\ForceBkColor", L"1"}}, {1012}, {}, {}},
    };
    int n = 0;
    for (const SCase& c : cases) {
        for (const wchar_t* section : {L"MainSetting", L"UpdateCitationSet", L"DeleteFileSetting", L"ContentsSetting", L"BkClr"})
            RegWriteAppString(section, nullptr, nullptr);
        for (const auto& [path, text] : c.stored) {
            const std::wstring p = path;
            RegWriteAppString(p.substr(0, p.find(L'\\')), p.substr(p.find(L'\\') + 1), text);
        }
        const SRun run = RunHost({"page", c.page, "--dump"}, "", "case" + std::to_string(n++));
        for (int id : c.checked) EXPECT_TRUE(run.page.count(id) && run.page.at(id).checked) << c.page << " " << id << "\n" << run.out;
        for (int id : c.unchecked) EXPECT_TRUE(run.page.count(id) && !run.page.at(id).checked) << c.page << " " << id;
        for (int id : c.disabled) EXPECT_FALSE(run.page.at(id).enabled) << c.page << " " << id;
        EXPECT_FALSE(run.modified) << c.page;  // loading is no change
    }
}

// What Apply stores (read back by host-inspector-settings) and reports, after the clicks given.
TEST(OptionPages, ApplyStoresWhatTheControlsSayAndReportsItsValue) {
    struct SCase {
        const char* page;
        std::vector<std::pair<std::wstring, std::wstring>> before;
        std::vector<int> clicks;
        std::vector<std::tuple<const char*, const char*, const char*>> after;  // section, value, text
        std::vector<int> notifies;
    };
    const SCase cases[] = {
        // Unchanged: the notes and record update pages report all the same, the others not.
        {"40210", {}, {}, {{"MainSetting", "HighlightNoteSet", "missing"}, {"MainSetting", "FloatbarNoteSet", "missing"}}, {10}},
        {"40212", {}, {}, {{"UpdateCitationSet", "UpdateAllFields", "missing"}}, {12}},
        {"40208", {}, {}, {{"DeleteFileSetting", "DelFileTip", "missing"}}, {}},
        {"40211", {}, {}, {{"MainSetting", "UIFrameSet", "missing"}}, {}},
        // Changed.
        {"40208", {}, {1027}, {{"DeleteFileSetting", "DelFileTip", "1"}, {"DeleteFileSetting", "DelFileSet", "0"}}, {8}},
        {"40210", {}, {1002, 1001}, {{"MainSetting", "HighlightNoteSet", "0"}, {"MainSetting", "FloatbarNoteSet", "0"}}, {10}},
        {"40212", {}, {1001}, {{"UpdateCitationSet", "ShowCompareDlg", "1"}, {"UpdateCitationSet", "UpdateAllFields", "0"}}, {12}},
        {"40206", {}, {1094}, {{"ContentsSetting", "BackupSet", "0"}}, {6}},
        {"40201", {{L"ExitProgramSet", L"7"}}, {1003}, {{"MainSetting", "ExitProgramSet", "1"}}, {1}},
        // Picking the option already checked is no change.
        {"40201", {{L"ExitProgramSet", L"7"}}, {1028}, {{"MainSetting", "ExitProgramSet", "7"}}, {1}},
        // A group no button stands for stays as it is; the others are written.
        {"40211", {{L"UIFrameSet", L"5"}}, {1005, 1042, 1039}, {{"MainSetting", "UIFrameSet", "5"}, {"MainSetting", "UIToolbarSet", "0"},
                                                                 {"MainSetting", "UIDetailShowSet", "1"}, {"MainSetting", "UITabCtrlState", "0"}}, {11}},
    };
    int n = 0;
    for (const SCase& c : cases) {
        for (const wchar_t* section : {L"MainSetting", L"UpdateCitationSet", L"DeleteFileSetting", L"ContentsSetting"})
            RegWriteAppString(section, nullptr, nullptr);
        for (const auto& [name, text] : c.before) RegWriteAppString(L"MainSetting", name, text);
        const SRun layout = RunHost({"page", c.page, "--dump"}, "", "layout" + std::to_string(n));
        std::string script;
        for (int id : c.clicks) script += layout.Click(layout.page.at(id));
        script += layout.Click(layout.dialog.at(1003));
        const SRun run = RunHost({"page", c.page}, script, "apply" + std::to_string(n++));
        EXPECT_EQ(run.modified, !c.clicks.empty() && c.clicks != std::vector<int>{1028}) << c.page;
        EXPECT_EQ(run.notifies, c.notifies) << c.page << "\n" << run.out;
        for (const auto& [section, value, text] : c.after) EXPECT_EQ(Stored(section, value), text) << c.page << " " << value;
    }
}

}  // namespace
