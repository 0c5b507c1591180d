// The export command's windows through its host: the save dialog's answer, the progress window
// held half-way (its picture, the stop button) and the message box with the outcome; then the
// same windows on a display.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <sstream>

#include "Code/VemoLumio/tests/unitfile/VunTestSupport.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace displayed = vemo::test::displayed;

namespace {

std::string SeedUnit(const std::string& user) {
    return vun_test::SeedUnit({"--user", user, "--units", "1", "--folders", "2", "--records", "2", "--notes", "1"});
}

// The command's host with a UI script and its trace in `dir`; what it printed.
std::string RunCommand(const fs::path& dir, const std::string& unit, const std::string& script,
                       const std::vector<std::string>& more, int* status) {
    fs::create_directories(dir);
    vemo::test::WriteFile(dir / "script.txt", script);
    std::string cmd = "cd " + vun_test::ShellQuote(dir.string()) + " && VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt " +
                      vun_test::ShellQuote((vemo::test::TestBinDir() / "host-vemolumio-vunexport").string()) +
                      " --user windows --unit " + vun_test::ShellQuote(unit);
    for (const auto& m : more) cmd += " " + vun_test::ShellQuote(m);
    cmd += " > out.txt";
    *status = vemo::test::RunProgram("/bin/sh", {"-c", cmd});
    return vemo::test::ReadFile(dir / "out.txt");
}

// How many pixels of a row's span have the colour.
int Count(const std::vector<uint32_t>& row, uint32_t colour) {
    int n = 0;
    for (uint32_t c : row) n += c == colour;
    return n;
}

class UnitExportWindows : public vun_test::VaultTest {
protected:
    void SetUp() override {
        vun_test::VaultTest::SetUp();
        unit = SeedUnit("windows");
    }
    std::string unit;
};

}  // namespace

TEST_F(UnitExportWindows, DialogProgressAndOutcome) {
    const fs::path root = vemo::test::Root();
    int status = -1;

    // Cancelling the dialog changes nothing and is no failure.
    const fs::path cancel = root / "cancel";
    EXPECT_EQ(RunCommand(cancel, unit, "answer IDCANCEL\n", {}, &status), "result 1\n");
    EXPECT_EQ(status, 0);
    EXPECT_NE(vemo::test::ReadFile(cancel / "trace.txt").find("filedialog\tsave\t导出学习单元\tIDCANCEL"),
              std::string::npos);
    EXPECT_EQ(vemo::test::ReadFile(root / "messagebox.log"), "");

    // A name without extension is exported as name.vun and the completion is shown.
    const fs::path done = root / "done";
    EXPECT_EQ(RunCommand(done, unit, "answer " + (done / "report").string() + "\n", {}, &status), "result 1\n");
    EXPECT_TRUE(fs::exists(done / "report.vun"));
    EXPECT_TRUE(fs::is_directory(done / "report_contents"));
    std::string boxes = vemo::test::ReadFile(root / "messagebox.log");
    EXPECT_NE(boxes.find("提示\t学习单元导出完成。"), std::string::npos) << boxes;
    fs::remove(root / "messagebox.log");

    // Held half-way: (the wait lets the dialog take its answer before the script goes on; the
    // window then holds the script until the export is held) the window shows the exporter's text over a bar half filled, with its stop
    // button; pressing stop ends the export, nothing of it stays, and the failure is shown.
    const fs::path held = root / "held";
    const std::string picture = (held / "progress.png").string();
    EXPECT_EQ(RunCommand(held, unit,
                         "answer " + (held / "stopped.vun").string() + "\nwait 50\nsnap " + picture + "\nclick 258 44\n",
                         {"--hold-at", "50"}, &status),
              "result 0\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(held / "stopped.vun"));
    EXPECT_FALSE(fs::exists(held / "stopped_contents"));
    boxes = vemo::test::ReadFile(root / "messagebox.log");
    EXPECT_NE(boxes.find("学习单元导出失败。"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("导出已取消"), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("学习单元导出完成。"), std::string::npos) << boxes;

    // The picture: white ground, the text line in dark grey at the top, the bar (12..220 across,
    // 36..52 down) blue up to its middle and light grey after it, the stop button at the right.
    const uint32_t white = RGB(255, 255, 255), blue = RGB(63, 150, 230), light = RGB(245, 245, 245),
                   button = RGB(236, 240, 246);
    const auto bar = displayed::Rgb(picture, 13, 44, 206, 1);
    ASSERT_EQ(bar.size(), 206u) << "no picture of the window";
    EXPECT_NEAR(Count(bar, blue), 103, 3);
    EXPECT_NEAR(Count(bar, light), 103, 3);
    const auto text = displayed::Rgb(picture, 12, 8, 276, 20);
    int dark = 0;
    for (uint32_t c : text) dark += GetRValue(c) < 128;
    EXPECT_GT(dark, 20) << "the text line is empty";
    EXPECT_GT(Count(displayed::Rgb(picture, 232, 34, 54, 20), button), 500);
    EXPECT_EQ(Count(displayed::Rgb(picture, 2, 60, 296, 8), white), 296 * 8);
}

// On a display: the save dialog is GTK's chooser with the title and the unit's name as the file
// name, and the progress window held half-way shows on the screen as it draws itself.
TEST_F(UnitExportWindows, ShownOnADisplay) {
    if (!displayed::Available() || !displayed::OnPath("xwininfo")) GTEST_SKIP() << "no xvfb-run, import or xwininfo";
    const fs::path dir = vemo::test::Root() / "shown";
    fs::create_directories(dir);
    const std::string host = (vemo::test::TestBinDir() / "host-vemolumio-vunexport").string();
    ASSERT_EQ(displayed::RunDisplayed(dir, host, {"--user", "windows", "--unit", unit, "--hold-at", "50"},
                                      "answer " + (dir / "shown.vun").string() + "\nwait 50\nsnap " +
                                          (dir / "progress.png").string() + "\nsnap done.png\nwait 600000\n"),
              0);
    const std::string trace = vemo::test::ReadFile(dir / "trace.txt");
    EXPECT_NE(trace.find("filechooser\tgtk\t导出学习单元"), std::string::npos) << trace;
    const auto at = displayed::FindPicture(dir / "root.png", dir / "progress.png", 56);
    EXPECT_NE(at.first, -1) << "the progress window is not on the screen";

    // Without a script the chooser waits for its user: the screen while it does.
    const fs::path chooser = vemo::test::Root() / "chooser";
    fs::create_directories(chooser);
    vemo::test::WriteFile(chooser / "run.sh",
                          "cd '" + chooser.string() + "'\n"
                          "unset VEMO_HEADLESS VEMO_FAKE_CLOCK VEMO_UI_SCRIPT\n"
                          "VEMO_UI_TRACE=trace.txt '" + host + "' --user windows --unit '" + unit + "' 2>stderr &\n"
                          "pid=$!\n"
                          // The chooser is up, then drawn: many colours inside its frame (looked for
                          // during at most a minute).
                          "end=$(( $(date +%s) + 60 )); n=0\n"
                          "while [ $n -lt 400 ] && [ $(date +%s) -lt $end ]; do n=$((n+1));\n"
                          "  geo=$(xwininfo -name '导出学习单元' 2>/dev/null | awk '/Absolute upper-left X/{x=$4} "
                          "/Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{if (w) print w\"x\"h\"+\"x\"+\"y}')\n"
                          "  if [ -n \"$geo\" ]; then import -window root screen.png;\n"
                          "    k=$(convert screen.png -crop \"$geo\" -format %k info:); [ \"$k\" -gt 64 ] && break; fi\n"
                          "  sleep 0.05; done\n"
                          "echo \"$geo\" > geometry.txt\n"
                          "xwininfo -name '导出学习单元' > chooser.txt 2>&1\n"
                          "{ kill $pid; wait $pid; } 2>/dev/null\n"
                          "exit 0\n");
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", vemo::test::displayed::OnOwnXServer("sh '" + (chooser / "run.sh").string() + "'")}),
              0);
    const std::string info = vemo::test::ReadFile(chooser / "chooser.txt");
    EXPECT_NE(info.find("\"导出学习单元\""), std::string::npos) << info;
    EXPECT_NE(vemo::test::ReadFile(chooser / "geometry.txt"), "\n");
    EXPECT_TRUE(fs::exists(chooser / "screen.png"));
}
