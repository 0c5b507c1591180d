// The tree host's context menus and exit state across processes: a right click draws the
// node's menu (headless, and the same on an X display), a command chosen from it acts on the
// right-clicked node, --dump-menu and --command run as the menu does, and the node shown last
// is stored on close and reopened at the next start (a damaged value opens the units root).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/ExitState.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;
namespace fs = std::filesystem;

namespace {

const std::wstring kUser = L"navi";

std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The rectangle of the first pop-up menu in a UI trace; false without one.
bool MenuRect(const std::string& trace, RECT* r) {
    const size_t at = trace.find("\t#32768\t\t");
    if (at == std::string::npos) return false;
    int v[4];  // LONG is 32 bits wide
    if (std::sscanf(trace.c_str() + at + 9, "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
    *r = {v[0], v[1], v[2], v[3]};
    return true;
}

class NaviTreeMenuHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        unit = rv::SeedUnit(vault.sb(), kUser, L"单元甲");
        folder = rv::SeedFolder(vault.sb(), kUser, unit, unit, L"文献夹一");
    }
    std::string Host(const std::vector<std::string>& args, int* status, const std::string& script = "") {
        const fs::path file = vemo::test::Root() / "script.txt";
        if (!script.empty()) {
            vemo::test::WriteFile(file, script);
            setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        }
        std::vector<std::string> all{"--user", U(kUser)};
        all.insert(all.end(), args.begin(), args.end());
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-navitree", all, status);
        unsetenv("VEMO_UI_SCRIPT");
        return out;
    }
    rv::VaultWithSwitchboard vault;
    std::wstring unit, folder;
};

}  // namespace

// Rows are 22 pixels high; expanded: the units root, the unit, its folder, ...
TEST_F(NaviTreeMenuHost, ARightClickDrawsTheMenuOfTheNodeAndItsChoiceActsOnThatNode) {
    const fs::path dir = vemo::test::Root();
    const fs::path menu = dir / "menu.png", trace = dir / "trace.txt";
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    int status = -1;
    Host({"--expand-all", "--snap-menu", menu.string()}, &status, "click 100 30 right\n");
    unsetenv("VEMO_UI_TRACE");
    ASSERT_EQ(status, 0);
    RECT at{};
    ASSERT_TRUE(MenuRect(vemo::test::ReadFile(trace), &at)) << vemo::test::ReadFile(trace);
    CImage png;
    ASSERT_TRUE(SUCCEEDED(png.Load(menu.wstring().c_str())));
    const int w = png.GetWidth(), h = png.GetHeight();
    EXPECT_EQ(w, at.right - at.left);
    EXPECT_EQ(h, at.bottom - at.top);
    EXPECT_GT(h, 10 * 16) << "ten entries and four separators";
    const auto pixels = vemo::test::displayed::Rgb(menu, 0, 0, w, h);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h);
    // The menu's ground, its texts (dark) in the rows of its entries.
    int ground = 0, rowsWithText = 0;
    for (uint32_t c : pixels) ground += c == RGB(0xF0, 0xF0, 0xF0);
    for (int y = 0; y < h; ++y) {
        int dark = 0;
        for (int x = 0; x < w; ++x) dark += GetRValue(pixels[static_cast<size_t>(y) * w + x]) < 90;
        rowsWithText += dark > 2;
    }
    EXPECT_GT(ground, w * h / 2);
    EXPECT_GT(rowsWithText, 10 * 6);

    // With the folder current, a right click on the unit and "新建文献夹" (the fourth entry)
    // makes the folder in the unit, not in the folder.
    const fs::path log = dir / "frame.log";
    Host({"--expand-all", "--frame-log", log.string()}, &status,
         "click 100 50\nclick 100 30 right\nkey Down\nkey Down\nkey Down\nkey Down\nkey Return\nclose\n");
    ASSERT_EQ(status, 0);
    RecordList<SLiteratureFolder> top, below;
    ASSERT_EQ(vault.sb().GetLiteratureFolder(top, unit, kUser, unit, -1), 0);
    ASSERT_EQ(vault.sb().GetLiteratureFolder(below, unit, kUser, folder, -1), 0);
    // Folders made in the same second have no order between them: look the new one up by name.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_TRUE(top[0]->sCategoryName == L"新建文献夹1" || top[1]->sCategoryName == L"新建文献夹1")
        << U(top[0]->sCategoryName) << " " << U(top[1]->sCategoryName);
    EXPECT_TRUE(below.empty());
}

TEST_F(NaviTreeMenuHost, TheMenuShownOnADisplayIsTheOneDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir dir("navitree-menu-xvfb");
    const fs::path headless = dir.path() / "menu.png";
    int status = -1;
    Host({"--expand-all", "--snap-menu", headless.string()}, &status, "click 100 30 right\n");
    ASSERT_EQ(status, 0);
    const fs::path shown = dir.path() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-navitree",
                                                   {"--user", U(kUser), "--expand-all"},
                                                   "click 100 30 right\nwait 300\nsnap done.png\nwait 600000\n"),
              0);
    RECT at{};
    ASSERT_TRUE(MenuRect(vemo::test::ReadFile(shown / "trace.txt"), &at)) << vemo::test::ReadFile(shown / "trace.txt");
    const int w = at.right - at.left, h = at.bottom - at.top;
    const auto screen = vemo::test::displayed::Rgb(shown / "root.png", at.left, at.top, w, h);
    const auto drawn = vemo::test::displayed::Rgb(headless, 0, 0, w, h);
    ASSERT_EQ(screen.size(), drawn.size());
    ASSERT_FALSE(drawn.empty());
    int differ = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differ += screen[i] != drawn[i];
    EXPECT_EQ(differ, 0);
}

// 重命名 from a folder's menu, then a name typed as a user types it: Chinese through the input
// method (the script's commits), the blank and the Latin letter as keys; headless, and on a
// display through the display's input-method context and XTest keys.
TEST_F(NaviTreeMenuHost, ANameTypedThroughTheInputMethodRenamesTheFolderWhole) {
    const auto folderName = [&] {
        RecordList<SLiteratureFolder> top;
        EXPECT_EQ(vault.sb().GetLiteratureFolder(top, unit, kUser, unit, -1), 0);
        return top.size() == 1 ? top[0]->sCategoryName : L"";
    };
    const std::string steps = "click 100 50 right\nkey Down\nkey Return\nwait 200\ntype 我的单元 A\nkey Return\nwait 300\nclose\n";
    int status = -1;
    Host({"--expand-all"}, &status, steps);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(folderName(), L"我的单元 A");

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir dir("navitree-ime-xvfb");
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir.path(), vemo::test::TestBinDir() / "host-vemolumio-navitree",
                                                   {"--user", U(kUser), "--expand-all"},
                                                   "click 100 50 right\nwait 300\nkey Down\nkey Return\nwait 300\ntype 单元二 B\n"
                                                   "key Return\nwait 1000\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(folderName(), L"单元二 B") << vemo::test::ReadFile(dir.path() / "stderr");
}

TEST_F(NaviTreeMenuHost, DumpMenuAndCommandsRunOnTheSelectedNode) {
    int status = -1;
    std::vector<std::string> menu;
    for (const std::string& l : Lines(Host({"--select", "3:" + U(folder), "--dump-menu"}, &status)))
        if (l == "-" || (l.size() > 6 && l[5] == '\t')) menu.push_back(l);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> expected = {
        "32788\t重命名", "-",           "32776\t添加文献", "32779\t导入本地文件夹", "-",           "32777\t新建文献夹",
        "-",             "32790\t新建题录", "32780\t导入题录", "32781\t导出题录",   "-",           "32791\t删除文献夹",
        "32792\t复制",   "32976\t剪切", "-",               "32980\t导出文献夹所有笔记", "34002\t导出文献夹所有文献"};
    EXPECT_EQ(menu, expected);

    // Commands in order on the selected nodes: the import of a disk folder (carried out
    // elsewhere: logged with its node), a new folder below the folder, the deletion asked and
    // refused. (The new folder is chosen in the tree once the data server announces it, which
    // may come before or after the next command.)
    const fs::path log = vemo::test::Root() / "frame.log";
    Host({"--select", "3:" + U(folder), "--command", "32779", "--command", "32777", "--command", "32791",
          "--wait-notices", "20000", "--until", "新建文献夹1", "--dump", "--frame-log", log.string()},
         &status, "answer IDCANCEL\n");
    ASSERT_EQ(status, 0);
    RecordList<SLiteratureFolder> below;
    ASSERT_EQ(vault.sb().GetLiteratureFolder(below, unit, kUser, folder, -1), 0);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0]->sCategoryName, L"新建文献夹1");
    const std::vector<std::string> frame = Lines(vemo::test::ReadFile(log));
    EXPECT_NE(std::find(frame.begin(), frame.end(), "command\t32779\t3\t" + U(unit) + "\t" + U(folder)), frame.end())
        << vemo::test::ReadFile(log);
    RecordList<SLiteratureFolder> top;
    ASSERT_EQ(vault.sb().GetLiteratureFolder(top, unit, kUser, unit, -1), 0);
    EXPECT_EQ(top.size(), 1u) << "the deletion was refused";
}

// Copy or cut on one folder and paste on another, as --command runs them: the data server
// then holds the folder with its record below the target (copied: also still in its place).
TEST_F(NaviTreeMenuHost, CopyOrCutAndPasteOfAFolderAreCarriedOutOnTheDataServer) {
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"夹中记录";
    rv::SeedRecord(vault.sb(), kUser, unit, folder, record);
    for (const char* command : {"32792", "32976"}) {
        SCOPED_TRACE(command);
        const std::wstring target = rv::SeedFolder(vault.sb(), kUser, unit, unit, W(std::string("目标") + command));
        int status = -1;
        const std::string out = Host({"--select", "3:" + U(folder), "--command", command, "--select",
                                      "3:" + U(target), "--command", "32811", "--close"},
                                     &status);
        ASSERT_EQ(status, 0) << out;
        RecordList<SLiteratureFolder> below;
        ASSERT_EQ(vault.sb().GetLiteratureFolder(below, unit, kUser, target, -1), 0);
        ASSERT_EQ(below.size(), 1u);
        EXPECT_EQ(below[0]->sCategoryName, L"文献夹一");
        RecordList<SLiteratureInfo> records;
        ASSERT_EQ(vault.sb().GetLiteratureOfCategory(records, unit, kUser, below[0]->sCategoryGuid, -1, -1), 0);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->sTitle, L"夹中记录");
        RecordList<SLiteratureFolder> top;
        ASSERT_EQ(vault.sb().GetLiteratureFolder(top, unit, kUser, unit, -1), 0);
        const bool stays = std::any_of(top.begin(), top.end(), [&](const auto& f) { return f->sCategoryGuid == folder; });
        EXPECT_NE(below[0]->sCategoryGuid, folder);
        if (std::string(command) == "32792") {
            EXPECT_TRUE(stays);  // a copy: the original stays where it was
        } else {
            EXPECT_FALSE(stays);  // cut: it left its place
            folder = rv::SeedFolder(vault.sb(), kUser, unit, unit, L"文献夹一");
            rv::SeedRecord(vault.sb(), kUser, unit, folder, record);
        }
    }
}

TEST_F(NaviTreeMenuHost, TheNodeShownLastIsStoredOnCloseAndReopenedAtTheNextStart) {
    int status = -1;
    EXPECT_EQ(Host({"--exit-state"}, &status), "none\n");
    Host({"--select", "3:" + U(folder), "--close"}, &status);
    ASSERT_EQ(status, 0);
    const std::string xml = Host({"--exit-state"}, &status);
    EXPECT_NE(xml.find("<ExitState>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<VunUid>" + U(unit) + "</VunUid>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Type>3</Type>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ID>" + U(folder) + "</ID>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Text>文献夹一</Text>"), std::string::npos) << xml;

    // The stored value: the shared shift of the base64 text of that XML, under the user's section.
    const std::wstring stored = RegReadAppString(L"SyncroSet\\navi", L"ExitState", L"");
    EXPECT_EQ(DecodeExitStateXml(stored), vemo::text::Utf8ToWide(xml.substr(0, xml.size() - 1)));

    const fs::path log = vemo::test::Root() / "frame.log";
    auto reopened = [&] {
        std::remove(log.c_str());
        Host({"--dump", "--frame-log", log.string()}, &status);
        const std::vector<std::string> lines = Lines(vemo::test::ReadFile(log));
        return lines.empty() ? std::string() : lines.front();
    };
    EXPECT_EQ(reopened(), "2026\t3\t" + U(unit) + "\t" + U(folder));

    // A record reopens its reading tab although the tree has no node for it.
    SItemData record;
    record.nType = eItemLiterature;
    record.sVunGuid = unit;
    record.sObjGuid = L"0123456789ABCDEF0123456789ABCDEF";
    ASSERT_TRUE(WriteExitState(kUser, record));
    EXPECT_EQ(reopened(), "2026\t4\t" + U(unit) + "\t0123456789ABCDEF0123456789ABCDEF");

    // Damaged values and another user's value open the units root.
    for (const std::wstring& damaged : {std::wstring(L"%%%"), std::wstring(L"QUJD"), std::wstring(100000, L'A')}) {
        ASSERT_TRUE(RegWriteAppString(L"SyncroSet\\navi", L"ExitState", damaged.c_str()));
        EXPECT_EQ(reopened(), "2026\t0\t\t");
    }
    SItemData other;
    other.nType = eItemFolder;
    other.sVunGuid = unit;
    other.sObjGuid = folder;
    ASSERT_TRUE(WriteExitState(L"other", other));
    RegWriteAppString(L"SyncroSet\\navi", L"ExitState", L"");
    EXPECT_EQ(reopened(), "2026\t0\t\t");
}

TEST(ExitState, EncodingRoundTripsAndRefusesWhatDoesNotDecode) {
    SItemData item;
    item.nType = eItemNoteLabel;
    item.sVunGuid = L"0123456789ABCDEF0123456789ABCDEF";
    item.sText = L"标签 <&> \U0001F600";
    const std::wstring stored = EncodeExitState(item);
    SItemData back;
    ASSERT_TRUE(DecodeExitState(stored, back));
    EXPECT_EQ(back.nType, eItemNoteLabel);
    EXPECT_EQ(back.sVunGuid, item.sVunGuid);
    EXPECT_EQ(back.sText, item.sText);
    EXPECT_TRUE(back.sObjGuid.empty());
    EXPECT_EQ(ExitStateSection(L""), L"LocalExitSet");
    EXPECT_EQ(ExitStateSection(L"张三"), L"SyncroSet\\张三");

    // Not base64, base64 of something that is not the XML, too long: nothing, the record kept.
    const auto scrambled = [](const std::string& text) {
        return vemo::switchboard::ShiftScramble(std::wstring(text.begin(), text.end()));
    };
    SItemData kept;
    kept.nType = eItemFolder;
    for (const std::wstring& bad : {std::wstring(), scrambled("not base64!"), scrambled("PGE+"), scrambled("QUJD=="),
                                    std::wstring(kMaxExitStateChars + 1, L'A'), std::wstring(L"\u4E2D\u6587")}) {
        EXPECT_FALSE(DecodeExitState(bad, kept));
        EXPECT_EQ(kept.nType, eItemFolder);
    }
    // A missing element leaves the default.
    EXPECT_TRUE(ParseExitStateXml(L"<ExitState><VunUid>G</VunUid></ExitState>", kept));
    EXPECT_EQ(kept.nType, eItemFolder);
    EXPECT_EQ(kept.sVunGuid, L"G");
}
