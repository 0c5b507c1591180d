// Drags between programs on one display, onto the navigation tree of the main window's test
// host: the literature list of the views' host (another process) drags its selected rows, by
// XTest input from its UI script, onto a folder, and the data server then lists them in that
// folder and no longer in the one they came from; a plain GTK program drags a document file
// onto the tree, and the frame reads it in.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

std::set<std::wstring> InFolder(ISwitchboard& sb, const std::wstring& unit, const std::wstring& folder) {
    RecordList<SLiteratureInfo> records;
    EXPECT_EQ(sb.GetLiteratureOfCategory(records, unit, kUser, folder, -1, -1), 0);
    std::set<std::wstring> out;
    for (const auto& r : records) out.insert(r->sLiterGuid);
    return out;
}

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// The frame at 960,40 showing the folder's node, started in the background of a shell script
// (F its process), which goes on once the frame has printed where the node is (NX, NY).
std::string StartFrame(const fs::path& dir, const std::wstring& unit, const std::wstring& folder) {
    return "cd " + Q(dir) + "\nunset VEMO_HEADLESS VEMO_FAKE_CLOCK VEMO_UI_SCRIPT\n" +
           Q(vemo::test::TestBinDir() / "host-vemolumio-frame") + " --at 960,40 --size 900x700 --drop-log drops.log --node-point " +
           U(unit) + "/" + U(folder) +
           " > frame.txt 2> frame.err & F=$!\n"
           "n=0; while ! grep -q '^node' frame.txt && [ $n -lt 2400 ]; do sleep 0.05; n=$((n+1)); done\n"
           "set -- $(grep '^node' frame.txt); NX=$2; NY=$3\n";
}

// After the drag: the drop has run when the dragging program has its answer, so a frame still
// waiting took none and is ended; its exit status follows its output.
const char kEndFrame[] =
    "n=0; while kill -0 $F 2>/dev/null && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\n"
    "kill $F 2>/dev/null\n"
    "wait $F; echo $? >> frame.txt\n";

int RunOnDisplay(const fs::path& dir, const std::string& script) {
    vemo::test::WriteFile(dir / "run.sh", script);
    return vemo::test::RunProgram("/usr/bin/timeout", {"180", "/bin/sh", "-c",
                                                      vemo::test::displayed::OnOwnXServer("sh '" + (dir / "run.sh").string() + "'")});
}

// A unit with two folders, two records in the first.
struct SDragUnit {
    std::wstring unit, from, to;
    std::set<std::wstring> records;
};
SDragUnit SeedDragUnit(ISwitchboard& sb, const std::wstring& name) {
    SDragUnit u;
    u.unit = rv::SeedUnit(sb, kUser, name);
    u.from = rv::SeedFolder(sb, kUser, u.unit, u.unit, L"来处");
    u.to = rv::SeedFolder(sb, kUser, u.unit, u.unit, L"去处");
    for (const wchar_t* title : {L"第一篇", L"second record"}) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        u.records.insert(rv::SeedRecord(sb, kUser, u.unit, u.from, r));
    }
    return u;
}

}  // namespace

TEST_F(FrameVault, RecordsDraggedFromAnotherProgramsListLandInTheTreesFolder) {
    if (!vemo::test::displayed::OnPath("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const auto [unit, from, to, seeded] = SeedDragUnit(sb(), L"单元甲");
    ASSERT_EQ(InFolder(sb(), unit, to), std::set<std::wstring>{});

    const fs::path dir = vemo::test::Root() / "drag";
    fs::create_directories(dir);
    const std::string views = Q(vemo::test::TestBinDir() / "host-vemolumio-views") + " --user " + U(kUser) + " --unit " + U(unit) + " --folder " +
                              U(from) + " --select all --row-point 0";
    // The list's window lies at 40,40 (script coordinates are its client's), the frame's right
    // of it. The list prints where its first row is; its script then drags that row onto the
    // node.
    const std::string run = StartFrame(dir, unit, to) + views + " > row.txt 2> row.err\n"
                            "set -- $(grep '^row' row.txt); RX=$2; RY=$3\n"
                            "printf 'drag %s %s %s %s\\nclose\\n' $RX $RY $((NX - 40)) $((NY - 40)) > script.txt\n"
                            "VEMO_UI_SCRIPT=script.txt " + views + " > views.txt 2> views.err\n"
                            "echo $? >> views.txt\n" + kEndFrame;
    ASSERT_EQ(RunOnDisplay(dir, run), 0);
    const std::string diagnostics = vemo::test::ReadFile(dir / "frame.err") + vemo::test::ReadFile(dir / "views.err") +
                                    vemo::test::ReadFile(dir / "script.txt");
    const auto frame = Lines(vemo::test::ReadFile(dir / "frame.txt"));
    ASSERT_EQ(frame.size(), 3u) << diagnostics;
    EXPECT_EQ(frame[1], "dropped");
    EXPECT_EQ(frame[2], "0");
    EXPECT_EQ(Lines(vemo::test::ReadFile(dir / "views.txt")).back(), "0") << diagnostics;
    // The tree took the literature format and moved the records (no key held).
    EXPECT_EQ(Lines(vemo::test::ReadFile(dir / "drops.log")), std::vector<std::string>{"tree VemoClipbrdData move"})
        << diagnostics;
    EXPECT_EQ(InFolder(sb(), unit, to), seeded);
    EXPECT_EQ(InFolder(sb(), unit, from), std::set<std::wstring>{});
}

TEST_F(FrameVault, AFileDraggedFromAnotherProgramIsReadIn) {
    if (!vemo::test::displayed::OnPath("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const fs::path source = vemo::test::TestBinDir() / "host-xdnd-source";
    if (!vemo::test::Needs(fs::exists(source), "built without GTK")) GTEST_SKIP() << "built without GTK";
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元乙");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    const fs::path dir = vemo::test::Root() / "file";
    fs::create_directories(dir);
    const fs::path pdf = dir / "拖来的 文献.pdf";
    ASSERT_TRUE(vemo::platform::reader::testing::WriteTextPdf(pdf.string(), 1, 300, 400, "dragged"));
    // The other program's window lies at the screen's top left; it drags the file by XTest to
    // the node and lets go once the frame has answered. It offers a copy only, so the tree's
    // choice without a key (a move where the source allows one) is the copy.
    const std::string run = StartFrame(dir, unit, folder) + Q(source) + " $NX $NY files " + Q(pdf) +
                            " > source.txt 2> source.err\n" + kEndFrame;
    ASSERT_EQ(RunOnDisplay(dir, run), 0);
    const std::string diagnostics = vemo::test::ReadFile(dir / "frame.err") + vemo::test::ReadFile(dir / "source.err");
    const auto frame = Lines(vemo::test::ReadFile(dir / "frame.txt"));
    ASSERT_EQ(frame.size(), 3u) << diagnostics;
    EXPECT_EQ(frame[1], "dropped");
    EXPECT_EQ(frame[2], "0");
    EXPECT_EQ(vemo::test::ReadFile(dir / "source.txt"), "finished copy\n") << diagnostics;
    EXPECT_EQ(Lines(vemo::test::ReadFile(dir / "drops.log")), std::vector<std::string>{"tree CF_HDROP copy"}) << diagnostics;
    RecordList<SLiteratureInfo> read;
    ASSERT_EQ(sb().GetLiteratureOfCategory(read, L"TempRead", kUser, L"TempRead", -1, -1), 0);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front()->sTitle, L"拖来的 文献");
}

// Inside one main window on the display: the folder's list drags its rows onto another folder
// of the same window's tree, through the display's drag as between programs.
TEST_F(FrameVault, RecordsDraggedFromTheFramesOwnListLandInTheTreesFolder) {
    if (!vemo::test::displayed::OnPath("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const auto [unit, from, to, seeded] = SeedDragUnit(sb(), L"单元丙");
    const fs::path dir = vemo::test::Root() / "inside";
    fs::create_directories(dir);
    // A first run says where the row, the node and the client area are (the layout is the
    // same in every run); the second one drags by its script.
    const std::string frameRun = Q(vemo::test::TestBinDir() / "host-vemolumio-frame") +
                                 " --at 200,40 --size 1200x800 --drop-log drops.log --node-point " + U(unit) + "/" + U(to) +
                                 " --list-folder " + U(unit) + "/" + U(from);
    const std::string run =
        "cd " + Q(dir) + "\nunset VEMO_HEADLESS VEMO_FAKE_CLOCK VEMO_UI_SCRIPT\n" + frameRun +
        " > first.txt 2> first.err & P=$!\n"
        "n=0; while ! grep -q '^node' first.txt && [ $n -lt 2400 ]; do sleep 0.05; n=$((n+1)); done\n"
        "kill $P; wait $P\n"
        "set -- $(grep '^origin' first.txt); OX=$2; OY=$3\n"
        "set -- $(grep '^row' first.txt); RX=$2; RY=$3\n"
        "set -- $(grep '^node' first.txt); NX=$2; NY=$3\n"
        "printf 'drag %s %s %s %s\\n' $RX $RY $((NX - OX)) $((NY - OY)) > script.txt\n"
        "VEMO_UI_SCRIPT=script.txt " + frameRun + " > frame.txt 2> frame.err & F=$!\n"
        // Started again: the drag's time counts from when it is up, as the other tests' from
        // StartFrame.
        "n=0; while ! grep -q '^node' frame.txt && [ $n -lt 2400 ]; do sleep 0.05; n=$((n+1)); done\n" +
        kEndFrame;
    ASSERT_EQ(RunOnDisplay(dir, run), 0);
    const std::string diagnostics = vemo::test::ReadFile(dir / "first.txt") + vemo::test::ReadFile(dir / "frame.err") +
                                    vemo::test::ReadFile(dir / "script.txt");
    const auto frame = Lines(vemo::test::ReadFile(dir / "frame.txt"));
    ASSERT_EQ(frame.size(), 5u) << diagnostics;  // origin, row, node, dropped, the exit status
    EXPECT_EQ(frame[3], "dropped");
    EXPECT_EQ(frame[4], "0");
    EXPECT_EQ(Lines(vemo::test::ReadFile(dir / "drops.log")), std::vector<std::string>{"tree VemoClipbrdData move"})
        << diagnostics;
    EXPECT_EQ(InFolder(sb(), unit, to), seeded);
    EXPECT_EQ(InFolder(sb(), unit, from), std::set<std::wstring>{});
}
