// Records dragged between two programs on one display: the literature list of the views' host
// (one process) drags its selected rows, by XTest input from its UI script, onto a folder of
// the main window's navigation tree (another process); the data server then lists them in
// that folder and no longer in the one they came from.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Code/VemoLumio/tests/frame/FrameFixture.h"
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

}  // namespace

TEST_F(FrameVault, RecordsDraggedFromAnotherProgramsListLandInTheTreesFolder) {
    if (!vemo::test::displayed::OnPath("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元甲");
    const std::wstring from = rv::SeedFolder(sb(), kUser, unit, unit, L"来处");
    const std::wstring to = rv::SeedFolder(sb(), kUser, unit, unit, L"去处");
    std::set<std::wstring> seeded;
    for (const wchar_t* title : {L"第一篇", L"second record"}) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        seeded.insert(rv::SeedRecord(sb(), kUser, unit, from, r));
    }
    ASSERT_EQ(InFolder(sb(), unit, to), std::set<std::wstring>{});

    const fs::path dir = vemo::test::Root() / "drag";
    fs::create_directories(dir);
    const fs::path bin = vemo::test::BinDir();
    const std::string views = Q(bin / "vemolumio-views") + " --user " + U(kUser) + " --unit " + U(unit) + " --folder " +
                              U(from) + " --select all --row-point 0";
    // The list's window lies at 40,40 (script coordinates are its client's), the frame's right
    // of it. The frame prints where the folder's node is once its tree has loaded; the list
    // prints where its first row is; the list's script then drags that row onto the node.
    const std::string run =
        "cd " + Q(dir) + "\nunset VEMO_HEADLESS VEMO_FAKE_CLOCK VEMO_UI_SCRIPT\n" +
        Q(bin / "vemolumio-frame") + " --at 960,40 --size 900x700 --drop-log drops.log --node-point " + U(unit) + "/" +
        U(to) + " > frame.txt 2> frame.err & F=$!\n"
        "n=0; while ! grep -q '^node' frame.txt && [ $n -lt 2400 ]; do sleep 0.05; n=$((n+1)); done\n" +
        views + " > row.txt 2> row.err\n"
        "set -- $(grep '^node' frame.txt); NX=$2; NY=$3\n"
        "set -- $(grep '^row' row.txt); RX=$2; RY=$3\n"
        "printf 'drag %s %s %s %s\\nclose\\n' $RX $RY $((NX - 40)) $((NY - 40)) > script.txt\n"
        "VEMO_UI_SCRIPT=script.txt " + views + " > views.txt 2> views.err\n"
        "echo $? >> views.txt\n"
        // The drop has run when the list's drag has its answer: a frame still waiting took none.
        "n=0; while kill -0 $F 2>/dev/null && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\n"
        "kill $F 2>/dev/null\n"
        "wait $F; echo $? >> frame.txt\n";
    vemo::test::WriteFile(dir / "run.sh", run);
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/timeout",
                                     {"180", "xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", "sh", (dir / "run.sh").string()}),
              0);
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
