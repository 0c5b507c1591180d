// The UnitRefresh program as the main program starts it (its whole command line the encoded
// element, through host-pipeprobe spawn), headless, driven by VEMO_UI_SCRIPT and watched
// through VEMO_UI_TRACE, the script's dumps of its controls and its snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;

namespace {

// Dialog units of the template to pixels of the headless surface (8-point "MS Shell Dlg").
constexpr double kX = 560.0 / 320.0, kY = 350.0 / 200.0;
int Px(int du) { return static_cast<int>(du * kX + 0.5); }
int Py(int du) { return static_cast<int>(du * kY + 0.5); }

std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The program from a folder of this test's own: other tests end the updaters started from
// build/bin by name, which must not reach these.
fs::path Program() {
    const fs::path dir = vemo::test::Root() / "bin";
    fs::create_directories(dir);
    if (!fs::exists(dir / "UnitRefresh")) fs::create_hard_link(vemo::test::BinDir() / "UnitRefresh", dir / "UnitRefresh");
    return dir / "UnitRefresh";
}

class UnitRefreshDialog : public ::testing::Test {
protected:
    vemo::test::TempDir work{"unitdlg"};
    fs::path Work(const std::string& name) { return work.path() / name; }

    void Remember(const std::string& login) {
        ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-login", {"remember", login}), 0);
    }
    std::string Encode(const std::string& path) {
        std::string line = ProgramOutput("host-unitrefresh-probe", {"encode", path});
        while (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    // Runs the program with `line` as its whole command line and `script`; its exit status.
    int Run(const std::string& line, const std::string& script) {
        vemo::test::WriteFile(Work("script.txt"), script);
        fs::remove(Work("trace.txt"));
        const std::string command =
            "cd " + Quoted(work.str()) + " && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt timeout 120 " +
            Quoted((vemo::test::TestBinDir() / "host-pipeprobe").string()) + " spawn " +
            Quoted(Program().string()) + " " + Quoted(line) + " >spawn.txt 2>stderr";
        return vemo::test::RunProgram("/bin/sh", {"-c", command});
    }
    std::string Trace() { return ReadFile(Work("trace.txt")); }
    std::string Dumped(const std::string& name) { return ReadFile(Work(name)); }
    // Whether a part of the snapshot holds pixels other than the dialog's face (text, borders,
    // a bar's groove); the face is the colour of the top-left corner.
    bool Drawn(const fs::path& png, int x, int y, int w, int h) {
        const auto face = vemo::test::displayed::Rgb(png, 0, 0, 1, 1);
        const auto px = vemo::test::displayed::Rgb(png, x, y, w, h);
        if (face.empty()) return false;
        for (uint32_t c : px)
            if (c != face[0]) return true;
        return false;
    }
};

TEST_F(UnitRefreshDialog, ShowsTheUnitAndTheAccountAtTheTemplatesPlaces) {
    Remember("alice");
    const std::string path = (work.path() / "物理 单元.vun").string();
    ASSERT_EQ(Run(Encode(path), "snap d.png\ndump 1005 account.txt\ndump 1000 path.txt\nkey Return\n"
                                "dump 1000 after-enter.txt\nclose\n"),
              0);
    EXPECT_NE(Trace().find("\t#32770\t学习单元导入\t"), std::string::npos) << Trace();
    EXPECT_EQ(Dumped("account.txt"), "当前账号：alice");
    EXPECT_EQ(Dumped("path.txt"), path);
    EXPECT_EQ(Dumped("after-enter.txt"), path);  // Enter closed nothing
    const fs::path png = Work("d.png");
    struct Part {
        const char* what;
        int x, y, w, h;
    } parts[] = {
        {"account line", 7, 7, 60, 8},  {"label", 7, 21, 97, 8},       {"path box", 7, 36, 281, 14},
        {"...", 293, 36, 20, 14},       {"bar", 7, 60, 306, 14},        {"开始导入", 263, 84, 50, 36},
        {"取消", 263, 179, 50, 14},
    };
    for (const Part& p : parts) EXPECT_TRUE(Drawn(png, Px(p.x), Py(p.y), Px(p.w), Py(p.h))) << p.what;
    // Between the label and the path box, and between the bar and the buttons, nothing is drawn.
    EXPECT_FALSE(Drawn(png, Px(120), Py(21), Px(150), Py(8)));
    EXPECT_FALSE(Drawn(png, Px(7), Py(76), Px(306), Py(6)));
}

TEST_F(UnitRefreshDialog, TheAccountLineLeavesOutTheLocalAccounts) {
    struct Case {
        const char* login;
        const char* line;
    } cases[] = {{"locallumio", "当前账号："}, {"VemoLumio", "当前账号："}, {"LOCALLUMIO", "当前账号："}, {"Bob", "当前账号：Bob"}};
    for (const Case& c : cases) {
        Remember(c.login);
        ASSERT_EQ(Run(Encode("/x.vun"), "dump 1005 account.txt\nclose\n"), 0);
        EXPECT_EQ(Dumped("account.txt"), c.line) << c.login;
    }
}

TEST_F(UnitRefreshDialog, WithoutAnElementItOpensOnlyForARememberedLogin) {
    for (const std::string& line : {std::string(""), std::string("garbage%ZZ"), Encode("").substr(0, 12)}) {
        fs::remove(Work("trace.txt"));
        ASSERT_EQ(Run(line, "close\n"), 0);
        EXPECT_EQ(Trace().find("shown"), std::string::npos) << line;
        EXPECT_EQ(ReadFile(Work("spawn.txt")).find("0"), 0u) << ReadFile(Work("spawn.txt"));
    }
    Remember("alice");
    ASSERT_EQ(Run("not-encoded", "dump 1000 path.txt\nclose\n"), 0);
    EXPECT_NE(Trace().find("学习单元导入"), std::string::npos);
    EXPECT_EQ(Dumped("path.txt"), "");
}

TEST_F(UnitRefreshDialog, StartWantsAnExistingUnitAndTheChooserFillsThePath) {
    Remember("alice");
    const std::string start = "click " + std::to_string(Px(288)) + " " + std::to_string(Py(102)) + "\n";
    const std::string choose = "click " + std::to_string(Px(303)) + " " + std::to_string(Py(43)) + "\n";
    const std::string chosen = (work.path() / "chosen.vun").string();
    ASSERT_EQ(Run(Encode(""), "answer IDOK\n" + start + "answer " + chosen + "\n" + choose +
                                  "dump 1000 path.txt\nanswer IDOK\n" + start + "close\n"),
              0);
    const std::string trace = Trace();
    const size_t empty = trace.find("学习单元升级\t请打开一个学习单元，才能进行升级");
    const size_t missing = trace.find("学习单元升级\t学习单元不存在");
    EXPECT_NE(empty, std::string::npos) << trace;
    EXPECT_NE(missing, std::string::npos) << trace;
    EXPECT_LT(empty, missing);
    EXPECT_EQ(Dumped("path.txt"), chosen);
}

TEST_F(UnitRefreshDialog, ARunLogsTheReportsAndEndsWithDone) {
    recordvault_test::VaultWithSwitchboard vault;
    std::string why;
    ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    Remember("alice");
    const fs::path unit = Work("run.vun");
    ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"new", unit.string(), "--guid", "0123456789ABCDEF0123456789ABCDEF"}), 0);
    // The same reports the probe prints for a copy, one per line; the copy is prepared only, so
    // its import does not take the unit's name.
    const fs::path copy = Work("copy.vun");
    fs::copy_file(unit, copy);
    std::string expected;
    std::istringstream reports(ProgramOutput("host-unitrefresh-probe", {"prepare", copy.string(), "--no-import", "--user", "alice"}));
    for (std::string line; std::getline(reports, line);)
        if (line.rfind("report ", 0) == 0) expected += line.substr(line.find(' ', line.find(' ', 7) + 1) + 1) + "\r\n";
    const std::string start = "click " + std::to_string(Px(288)) + " " + std::to_string(Py(102)) + "\n";
    ASSERT_EQ(Run(Encode(unit.string()), start + "dump 1004 log.txt\ndump 2 button.txt\nsnap end.png\nclose\n"), 0);
    // The preparation's reports, then the import's, ending with its success.
    const std::string log = Dumped("log.txt");
    EXPECT_EQ(log.substr(0, expected.size()), expected);
    EXPECT_NE(expected.find("开始更新学习单元版本..."), std::string::npos);
    EXPECT_NE(log.find("导入学习单元《run》\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), std::string("更新学习单元完成\r\n").size())),
              "更新学习单元完成\r\n")
        << log;
    RecordList<SVunInfo> units;
    ASSERT_EQ(vault.sb().GetAllVun(units, L"alice", -1), 0);
    EXPECT_TRUE(std::any_of(units.begin(), units.end(), [](const auto& u) { return u->sVunName == L"run"; }));
    EXPECT_EQ(Dumped("button.txt"), "完成");
    // The log box shows the lines, the button its new text.
    EXPECT_TRUE(Drawn(Work("end.png"), Px(7), Py(84), Px(249), Py(86)));
    EXPECT_TRUE(Drawn(Work("end.png"), Px(263), Py(179), Px(50), Py(14)));
    // A refused unit: the owner's report is the log's last line, and the button reads 完成 too.
    Remember("bob");
    const fs::path owned = Work("owned.vun");
    ProgramOutput("/usr/bin/sqlcipher",
                  {owned.string(), "create table VersionInfo (ID Integer primary key, VersionNum Integer, VunId Text,"
                                   " Userkey Text); insert into VersionInfo values (1, 16, '', 'alice');"});
    ASSERT_EQ(Run(Encode(owned.string()), start + "dump 1004 log.txt\nclose\n"), 0);
    EXPECT_NE(Dumped("log.txt").find("导入学习单元失败，您没有权限读取该学习单元数据。\r\n"), std::string::npos) << Dumped("log.txt");
}

TEST(UnitRefreshDisplayed, TheDialogShowsOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "no xvfb-run or import here";
    vemo::test::TempDir dir{"unitdisp"};
    ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-login", {"remember", "alice"}), 0);
    std::string line = ProgramOutput("host-unitrefresh-probe", {"encode", "/tmp/物理 单元.vun"});
    line.pop_back();
    vemo::test::displayed::RunDisplayed(dir.path(), Program(), {line},
                                        "snap done.png\nwait 600000\n");
    EXPECT_NE(ReadFile(dir.path() / "trace.txt").find("学习单元导入"), std::string::npos) << ReadFile(dir.path() / "stderr");
    const auto [x, y] = vemo::test::displayed::FindPicture(dir.path() / "root.png", dir.path() / "done.png", 60);
    EXPECT_GE(x, 0) << "the dialog's picture is not on the screen";
}

}  // namespace
