// The log export of host-citeforge-dialog on a private root, driven by UI scripts headless: the
// archive listed by unzip and extracted byte for byte, the files it must leave alone, the
// question before an existing archive, a chosen name and a target that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct SBox {
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
};

struct SRun {
    int result = -1;
    bool open = false;  // the dialog was still up when the script ended
    std::map<int, SBox> controls;
};

class ExportLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = vemo::test::Root();
        logs = root / "User/AppData/Roaming/Ostar/Vemo Lumio/Log";
        desktop = root / "User/Desktop";
        data = root / "Data";
        fs::create_directories(logs / "old");
        fs::create_directories(desktop);
        fs::create_directories(data / "vunlibrary/data");
        fs::create_directories(root / "Documents/Ostar/Vemo Lumio");
        vemo::test::WriteFile(root / "Documents/Ostar/Vemo Lumio/SyncroSet.ini",
                              "[SyncroSet]\r\nSyncPath=" + data.string() + "/\r\n");
        vemo::test::WriteFile(logs / "lumio.log", "started\r\n日志\r\n");
        vemo::test::WriteFile(logs / "net.bin", std::string("\0\x01\xff\r\n", 5) + std::string(70000, 'x'));
        vemo::test::WriteFile(logs / "old/kept.log", "not packed");
        vemo::test::WriteFile(root / "secret.txt", "outside the log folder");
        std::error_code ec;
        fs::remove(logs / "link.log", ec);
        fs::create_symlink(root / "secret.txt", logs / "link.log");
        vemo::test::WriteFile(data / "vunlibrary/data/Lumio.err", "error 42\n");
        fs::create_directories(temp);
    }

    SRun Run(const std::string& script) {
        vemo::test::WriteFile(work.path() / "script.txt", script);
        const std::string cmd = "cd '" + work.path().string() + "' && TMP='" + temp.string() +
                                "' VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt '" +
                                (vemo::test::TestBinDir() / "host-citeforge-dialog").string() + "' export-logs --dump 2>stderr";
        int rc = -1;
        const std::string out = vemo::test::ProgramOutput("/bin/sh", {"-c", cmd}, &rc);
        EXPECT_EQ(rc, 0) << out;
        SRun r;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream w(line);
            std::string kind;
            w >> kind;
            if (kind == "dialog") r.open = true;
            if (kind == "result") w >> r.result;
            if (kind == "control") {
                int id = 0, en = 0, ch = 0;
                std::string cls;
                SBox b;
                w >> id >> cls >> b.x >> b.y >> b.w >> b.h >> en >> ch;
                std::getline(w >> std::ws, b.text);
                r.controls[id] = b;
            }
        }
        return r;
    }
    static std::string Click(const SBox& b) {
        return "click " + std::to_string(b.x + b.w / 2) + " " + std::to_string(b.y + b.h / 2) + "\n";
    }
    std::string Boxes() { return vemo::test::ReadFile(root / "messagebox.log"); }
    std::string Unzip(const std::string& args) {
        return vemo::test::ProgramOutput("/bin/sh", {"-c", "unzip " + args + " 2>&1"});
    }
    // The names in an archive, as unzip -Z1 lists them.
    std::vector<std::string> Names(const fs::path& zip) {
        std::vector<std::string> names;
        std::istringstream in(Unzip("-Z1 '" + zip.string() + "'"));
        for (std::string n; std::getline(in, n);) names.push_back(n);
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root, logs, desktop, data;
    vemo::test::TempDir work{"export-log"};
    fs::path temp = work.path() / "tmp";
};

TEST_F(ExportLogTest, ExportPacksTheLogFolderAndTheErrorFileAndRemovesOnlyItsOwnCopy) {
    if (!vemo::test::displayed::OnPath("unzip")) GTEST_SKIP() << "unzip is missing";
    // A folder "Log" of the user's own beside the archive stays as it is.
    vemo::test::WriteFile(desktop / "Log/mine.txt", "the user's");
    const SRun open = Run("snap open.png\n");
    ASSERT_EQ(open.controls.count(1035), 1u) << vemo::test::ReadFile(work.path() / "stderr");
    EXPECT_EQ(open.controls.at(1035).text, (desktop / "LumioLog").string());
    EXPECT_EQ(open.controls.at(1).text, "导出");
    EXPECT_EQ(open.controls.at(1036).text, "...");
    // Drawn: the path's text in the edit, the caption of the frame, the buttons' faces.
    const fs::path png = work.path() / "open.png";
    auto dark = [&](const SBox& b) {
        size_t n = 0;
        for (uint32_t c : vemo::test::displayed::Rgb(png, b.x + 2, b.y + 2, b.w - 4, b.h - 4))
            n += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
        return n;
    };
    EXPECT_GT(dark(open.controls.at(1035)), 50u);
    EXPECT_GT(dark(open.controls.at(1)), 10u);
    EXPECT_GT(dark(open.controls.at(2)), 10u);
    const SBox& group = open.controls.at(1034);
    EXPECT_GT(dark(SBox{group.x, group.y, 60, 16, ""}), 10u);

    const SRun done = Run(Click(open.controls.at(1)));
    EXPECT_EQ(done.result, 1);
    EXPECT_FALSE(done.open);
    const fs::path zip = desktop / "LumioLog.zip";
    ASSERT_TRUE(fs::exists(zip)) << vemo::test::ReadFile(work.path() / "stderr");
    EXPECT_EQ(Names(zip), (std::vector<std::string>{"Log/Lumio.err", "Log/lumio.log", "Log/net.bin"}));
    const fs::path out = work.path() / "out";
    Unzip("-q '" + zip.string() + "' -d '" + out.string() + "'");
    EXPECT_EQ(vemo::test::ReadFile(out / "Log/lumio.log"), vemo::test::ReadFile(logs / "lumio.log"));
    EXPECT_EQ(vemo::test::ReadFile(out / "Log/net.bin"), vemo::test::ReadFile(logs / "net.bin"));
    EXPECT_EQ(vemo::test::ReadFile(out / "Log/Lumio.err"), "error 42\n");
    // Left alone: the log folder (no error copy in it), the error file, the user's "Log".
    EXPECT_FALSE(fs::exists(logs / "Lumio.err"));
    EXPECT_TRUE(fs::exists(logs / "old/kept.log"));
    EXPECT_TRUE(fs::is_symlink(logs / "link.log"));
    EXPECT_EQ(vemo::test::ReadFile(root / "secret.txt"), "outside the log folder");
    EXPECT_TRUE(fs::exists(data / "vunlibrary/data/Lumio.err"));
    EXPECT_EQ(vemo::test::ReadFile(desktop / "Log/mine.txt"), "the user's");
    // The copy went to the recycle bin; no temporary folder is left.
    EXPECT_TRUE(fs::is_empty(temp));
    ASSERT_TRUE(fs::is_directory(root / "Trash/info"));
    EXPECT_FALSE(fs::is_empty(root / "Trash/info"));

    // Again on the same name: the question; OK keeps the dialog open, Cancel ends it; the
    // archive is never touched.
    const std::string before = vemo::test::ReadFile(zip);
    const SRun keep = Run("answer IDOK\n" + Click(open.controls.at(1)));
    EXPECT_NE(Boxes().find("该路径下存在同名压缩文件！"), std::string::npos) << Boxes();
    EXPECT_TRUE(keep.open);
    const SRun gaveUp = Run("answer IDCANCEL\n" + Click(open.controls.at(1)));
    EXPECT_FALSE(gaveUp.open);
    EXPECT_EQ(gaveUp.result, 1);
    EXPECT_EQ(vemo::test::ReadFile(zip), before);
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(ExportLogTest, ChosenNameGetsOneExtensionAndAnUnwritableTargetLeavesNoArchive) {
    if (!vemo::test::displayed::OnPath("unzip")) GTEST_SKIP() << "unzip is missing";
    fs::remove_all(logs);  // no log folder: the error file alone is packed
    const SRun open = Run("");
    const fs::path chosen = work.path() / "support.zip";
    const SRun picked = Run("answer " + chosen.string() + "\n" + Click(open.controls.at(1036)));
    EXPECT_EQ(picked.controls.at(1035).text, chosen.string());
    const SRun done = Run("answer " + chosen.string() + "\n" + Click(open.controls.at(1036)) + Click(open.controls.at(1)));
    EXPECT_EQ(done.result, 1);
    EXPECT_FALSE(fs::exists(work.path() / "support.zip.zip"));
    EXPECT_EQ(Names(chosen), (std::vector<std::string>{"Log/Lumio.err"}));

    // A folder that cannot be written (one that is not there): the box, the dialog stays,
    // nothing under the name.
    const fs::path missing = work.path() / "missing";
    const SRun failed = Run("answer " + (missing / "x.zip").string() + "\nanswer IDOK\n" +
                            Click(open.controls.at(1036)) + Click(open.controls.at(1)));
    EXPECT_TRUE(failed.open);
    EXPECT_NE(Boxes().find("日志压缩文件无法写入"), std::string::npos) << Boxes();
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(temp));
}

// The same export without a window: the path printed, the archive complete, never replaced.
TEST_F(ExportLogTest, ExchangeHostExportsTheLogsWithoutAWindow) {
    if (!vemo::test::displayed::OnPath("unzip")) GTEST_SKIP() << "unzip is missing";
    const fs::path base = work.path() / "cli.ZIP";
    const std::string cmd = "TMP='" + temp.string() + "' '" + (vemo::test::BinDir() / "citeforge-exchange").string() +
                            "' export-logs '" + base.string() + "'";
    int rc = -1;
    EXPECT_EQ(vemo::test::ProgramOutput("/bin/sh", {"-c", cmd}, &rc), base.string() + "\n");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Names(base), (std::vector<std::string>{"Log/Lumio.err", "Log/lumio.log", "Log/net.bin"}));
    const std::string before = vemo::test::ReadFile(base);
    vemo::test::ProgramOutput("/bin/sh", {"-c", cmd + " 2>/dev/null"}, &rc);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(vemo::test::ReadFile(base), before);
    EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
