// The folder import window across processes: the tree host imports a generated disk tree into
// the selected folder of a unit in the real data server (read back here through a second
// client), its progress window is drawn (headless and on an X display), a stop keeps what was
// imported, and the failures of choosing and making the target folder each end as they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;
namespace fs = std::filesystem;

namespace {

const std::wstring kUser = L"importer";

std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The "imported=N" line of the host; -1 without one.
int ImportedOf(const std::string& out) {
    for (const std::string& l : Lines(out))
        if (l.rfind("imported=", 0) == 0) return std::stoi(l.substr(9));
    return -1;
}

// A tree of `files` visible files over three levels below `top`, and one hidden file.
void WriteTree(const fs::path& top, int files) {
    const fs::path dirs[] = {top, top / "一", top / "一" / "二", top / "一" / "二" / "三", top / "b"};
    for (const fs::path& d : dirs) fs::create_directories(d);
    for (int i = 0; i < files; ++i)
        vemo::test::WriteFile(dirs[i % 5] / ("f" + std::to_string(i) + ".txt"), "file " + std::to_string(i));
    vemo::test::WriteFile(top / ".hidden.pdf", "hidden");
}

class FolderImport : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        ZySysUser::Instance().SetUser(kUser);
        RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
        unit = rv::SeedUnit(vault.sb(), kUser, L"单元甲");
        folder = rv::SeedFolder(vault.sb(), kUser, unit, unit, L"文献夹一");
    }
    std::string Host(const std::vector<std::string>& args, const std::string& script, int* status) {
        const fs::path file = vemo::test::Root() / "script.txt";
        vemo::test::WriteFile(file, script);
        setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        std::vector<std::string> all{"--user", U(kUser), "--select", "3:" + U(folder), "--import-folder"};
        all.insert(all.end(), args.begin(), args.end());
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-navitree", all, status);
        unsetenv("VEMO_UI_SCRIPT");
        return out;
    }
    // The sub-folders of a folder by name.
    std::vector<std::pair<std::wstring, std::wstring>> Children(const std::wstring& parent) {
        RecordList<SLiteratureFolder> folders;
        EXPECT_EQ(vault.sb().GetLiteratureFolder(folders, unit, kUser, parent, -1), 0);
        std::vector<std::pair<std::wstring, std::wstring>> out;
        for (const auto& f : folders)
            if (f) out.emplace_back(f->sCategoryName, f->sCategoryGuid);
        std::sort(out.begin(), out.end());
        return out;
    }
    size_t RecordsIn(const std::wstring& f) {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(vault.sb().GetLiteratureOfCategory(records, unit, kUser, f, 3, 0), 0);
        return records.size();
    }
    // Records in a folder and every folder below it.
    size_t RecordsBelow(const std::wstring& f) {
        size_t n = RecordsIn(f);
        for (const auto& [name, guid] : Children(f)) n += RecordsBelow(guid);
        return n;
    }

    rv::VaultWithSwitchboard vault;
    std::wstring unit, folder;
};

TEST_F(FolderImport, ATreeBecomesAFolderWithSubFoldersAndOneRecordPerVisibleFile) {
    const fs::path disk = vemo::test::Root() / "disk" / "资料库";
    WriteTree(disk, 200);
    int status = -1;
    const std::string out = Host({"--import-pause", "0", "--progress"}, "answer " + (disk.string() + "/") + "\n", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(ImportedOf(out), 200);

    // The new folder is named after the disk folder (its trailing separator dropped) and
    // mirrors its sub-folders; the hidden file stayed out.
    const auto top = Children(folder);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].first, L"资料库");
    const auto level1 = Children(top[0].second);
    ASSERT_EQ(level1.size(), 2u);
    EXPECT_EQ(level1[0].first, L"b");
    EXPECT_EQ(level1[1].first, L"一");
    const auto level2 = Children(level1[1].second);
    ASSERT_EQ(level2.size(), 1u);
    ASSERT_EQ(Children(level2[0].second).size(), 1u);
    EXPECT_EQ(Children(level2[0].second)[0].first, L"三");
    EXPECT_EQ(RecordsIn(top[0].second), 40u);
    EXPECT_EQ(RecordsBelow(top[0].second), 200u);

    // The window showed the growing count and never 100 percent; the end says how many.
    int reports = 0, last = 0, highest = 0;
    for (const std::string& l : Lines(out)) {
        int percent = 0, count = 0;
        if (std::sscanf(l.c_str(), "progress\t%d\t%d", &percent, &count) != 2) continue;
        ++reports;
        EXPECT_GE(count, last);
        last = count;
        highest = std::max(highest, percent);
    }
    EXPECT_GT(reports, 0);
    EXPECT_EQ(last, 200);
    EXPECT_EQ(highest, 99);
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "提示|成功导入200篇文献。");
}

// A click on the stop control, or closing the window while the worker is busy reporting, ends
// the import before its next file; what was imported stays and the end says how many.
TEST_F(FolderImport, AStopOrACloseKeepsTheRecordsImportedSoFarAndTheEndSaysHowMany) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int total;
    };
    // The pause between files leaves the click time to land before the next file;
    // without a pause the worker reports as fast as it can while the window is closed.
    const std::vector<Case> cases = {{"stop", {"--stop-after", "3"}, 30},
                                     {"close", {"--close-after", "20", "--import-pause", "0"}, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path disk = vemo::test::Root() / "disk" / c.name;
        WriteTree(disk, c.total);
        int status = -1;
        const std::string out = Host(c.args, "answer " + disk.string() + "\n", &status);
        ASSERT_EQ(status, 0) << out;
        const int imported = ImportedOf(out);
        EXPECT_GE(imported, std::stoi(c.args[1]));
        EXPECT_LT(imported, c.total);
        std::wstring made;
        for (const auto& [name, guid] : Children(folder))
            if (name == W(c.name)) made = guid;
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(RecordsBelow(made), static_cast<size_t>(imported));
        const auto boxes = vemo::test::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "提示|成功导入" + std::to_string(imported) + "篇文献。");
    }
}

// The progress window as the import shows it: 300 x 70 with its caption, the text line with
// the count, the bar filled to the percent, the stop control; the same on an X display.
TEST_F(FolderImport, TheProgressWindowIsDrawnAndShownOnADisplayAlike) {
    const fs::path disk = vemo::test::Root() / "disk" / "drawn";
    WriteTree(disk, 4);
    const fs::path png = vemo::test::Root() / "progress.png";
    int status = -1;
    // A long pause holds the window at the first report until the stop click.
    const std::string out = Host({"--import-pause", "600000", "--snap-at", "1", png.string(), "--stop-after", "1"},
                                 "answer " + disk.string() + "\n", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(ImportedOf(out), 1);
    CImage image;
    ASSERT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
    const int width = image.GetWidth(), height = image.GetHeight();
    EXPECT_EQ(width, 300);
    EXPECT_GT(height, 40);
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, width, height);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * width + x)]; };
    // The bar (from x 12 to width - 80, 16 high at y 36) is a quarter filled with the bar
    // colour, the rest its background.
    const int barLeft = 12, barRight = width - 80, barY = 36 + 8;
    const COLORREF fill = RGB(63, 150, 230), back = RGB(245, 245, 245);
    int filled = 0, empty = 0;
    for (int x = barLeft + 1; x < barRight - 1; ++x) {
        filled += at(x, barY) == fill;
        empty += at(x, barY) == back;
    }
    const int inner = barRight - barLeft - 2;
    EXPECT_NEAR(filled, inner / 4, 3);
    EXPECT_NEAR(empty, inner - inner / 4, 3);
    // The text line holds dark text; the stop control its face colour.
    int dark = 0;
    for (int y = 8; y < 28; ++y)
        for (int x = 12; x < width - 12; ++x) dark += GetRValue(at(x, y)) < 120;
    EXPECT_GT(dark, 30);
    EXPECT_EQ(at(width - 70 + 5, 32 + 5), RGB(236, 240, 246));

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path disk2 = vemo::test::Root() / "disk" / "drawn2";
    WriteTree(disk2, 4);
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-navitree",
                             {"--user", U(kUser), "--select", "3:" + U(folder), "--import-folder", "--import-pause",
                              "600000", "--snap-at", "1", (shown / "done.png").string()},
                             "answer " + disk2.string() + "\n");
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(png, shown / "done.png", width, height), 0);
    const auto where = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", height);
    EXPECT_GE(where.first, 0) << "the window is not on the screen";
}

// A folder that holds the sync folder (where the copies and the data server's files go)
// imports only what lies outside it.
TEST_F(FolderImport, TheSyncFolderIsLeftOutOfTheWalk) {
    fs::path sync(vemo::platform::NativePath(GetSyncPath()));
    if (sync.filename().empty()) sync = sync.parent_path();
    size_t inside = 0;
    for (const auto& e : fs::recursive_directory_iterator(sync))
        inside += e.is_regular_file() && e.path().filename().string()[0] != '.';
    ASSERT_GT(inside, 0u);  // the data server's own files at least
    const fs::path holder = sync.parent_path();
    std::vector<fs::path> outside;
    for (const auto& e : fs::recursive_directory_iterator(holder))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.' &&
            e.path().string().rfind(sync.string() + "/", 0) != 0)
            outside.push_back(e.path());
    vemo::test::WriteFile(holder / "mine" / "a.txt", "mine");
    int status = -1;
    const std::string out = Host({"--import-pause", "0"}, "answer " + holder.string() + "\n", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(ImportedOf(out), static_cast<int>(outside.size()) + 1);
    const auto top = Children(folder);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(RecordsBelow(top[0].second), outside.size() + 1);
    for (const auto& [name, guid] : Children(top[0].second)) EXPECT_NE(U(name), sync.filename().string());
}

// The host acts as its --user, whoever the remembered login is. A file that cannot be copied
// into the sync tree (here the unit's folder there is taken by a file) is still filed, the
// failed copy logged; the progress counts every file handled.
TEST_F(FolderImport, TheHostsUserImportsAndAFileThatCannotBeCopiedKeepsItsDiskPath) {
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(L"someone-else").c_str());
    std::wstring unitFolder;
    ASSERT_EQ(vault.sb().GetLiteratureFileFolder(unitFolder, unit, kUser), 0);
    fs::path blocked(vemo::platform::NativePath(unitFolder));
    if (blocked.filename().empty()) blocked = blocked.parent_path();
    for (const bool copyFails : {false, true}) {
        SCOPED_TRACE(copyFails ? "copy fails" : "copied");
        if (copyFails) {
            fs::remove_all(blocked);
            vemo::test::WriteFile(blocked, "not a folder");
        }
        const fs::path disk = vemo::test::Root() / "disk" / (copyFails ? "kept" : "copied");
        WriteTree(disk, 15);
        int status = -1;
        const std::string out =
            Host({"--import-pause", "0", "--progress"}, "answer " + disk.string() + "\n", &status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(ImportedOf(out), 15) << out;
        std::vector<int> counts;
        for (const std::string& l : Lines(out)) {
            int percent = 0, count = 0;
            if (std::sscanf(l.c_str(), "progress\t%d\t%d", &percent, &count) == 2) counts.push_back(count);
        }
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.back(), 15);
        std::wstring made;
        for (const auto& [name, guid] : Children(folder))
            if (name == disk.filename().wstring()) made = guid;
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(RecordsIn(made), 3u);  // a fifth of the files lie in the top folder
        EXPECT_EQ(RecordsBelow(made), 15u);
        EXPECT_EQ(fs::is_directory(blocked), !copyFails);
        vemo::test::TakeMessageBoxes();
    }
    std::string logs;
    for (const auto& e : fs::recursive_directory_iterator(vemo::test::Root() / "User"))
        if (e.is_regular_file() && e.path().string().find("/Log/") != std::string::npos)
            logs += vemo::test::ReadFile(e.path());
    EXPECT_NE(logs.find("复制文件失败："), std::string::npos);
}

TEST_F(FolderImport, FailuresOfChoosingAndMakingTheTargetFolder) {
    const fs::path empty = vemo::test::Root() / "disk" / "空";
    const fs::path empty2 = vemo::test::Root() / "disk" / "空二";
    fs::create_directories(empty);
    fs::create_directories(empty2);
    fs::create_directories(vemo::test::Root() / "drive_d");
    vemo::test::WriteFile(vemo::test::Root() / "drive_d" / "d1.txt", "on the drive");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string script;
        std::vector<std::string> boxes;
        std::vector<std::wstring> madeFolders;  // below the selected folder afterwards
        int imported;
    };
    const std::string kQuestion = "提示|确认要遍历磁盘跟目录？\\r\\n如果跟目录下文件较多，导入操作将耗很长时间!";
    const std::vector<Case> cases = {
        {"cancelled picker", {}, "answer IDCANCEL\n", {}, {}, 0},
        {"path shorter than 2 characters", {}, "answer /\n", {"提示|路径错误!"}, {}, 0},
        {"drive root answered Cancel", {}, "answer D:\\\nanswer IDCANCEL\n", {kQuestion}, {}, 0},
        {"no GUID returned", {"--no-guid"}, "answer " + empty.string() + "\n", {"提示|导入本地文件夹失败"}, {L"空"}, 0},
        // A second folder of that name under the same parent.
        {"refused by the data server", {}, "answer " + empty.string() + "\n", {"?"}, {L"空"}, 0},
        {"nothing imported", {}, "answer " + empty2.string() + "\n", {}, {L"空", L"空二"}, 0},
        {"drive root answered OK", {"--import-pause", "0"}, "answer D:\\\nanswer IDOK\n",
         {kQuestion, "提示|成功导入1篇文献。"}, {L"D:", L"空", L"空二"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        const std::string out = Host(c.args, c.script, &status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(ImportedOf(out), c.imported);
        const auto boxes = vemo::test::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (c.boxes[i] == "?") {
                // The data layer's text for the refusal.
                EXPECT_EQ(boxes[i].rfind("提示|", 0), 0u) << boxes[i];
                EXPECT_GT(boxes[i].size(), std::string("提示|").size()) << boxes[i];
            } else {
                EXPECT_EQ(boxes[i], c.boxes[i]);
            }
        }
        std::vector<std::wstring> names;
        for (const auto& [name, guid] : Children(folder)) names.push_back(name);
        EXPECT_EQ(names, c.madeFolders);
    }
}

}  // namespace
