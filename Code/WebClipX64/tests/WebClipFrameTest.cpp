// The clipper end to end on a display: the real main program (host-vemolumio-frame over the data
// server: its window with the property "Vemo Lumio" and its notify port) and the browser host
// with the clipper, two processes of one X display; choosing the note entry opens the main
// program's note window over the selection, which it read from the display's clipboard that
// the browser's process serves.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "Header/Switchboard/ISwitchboard.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace fs = std::filesystem;
namespace rv = recordvault_test;

namespace {

TEST(WebClipFrame, TheNoteEntryOpensTheMainProgramsNoteWindowOverTheSelection) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or import missing";
    rv::VaultWithSwitchboard vault;
    std::string why;
    ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    rv::SeedUnit(vault.sb(), L"clipper", L"剪藏单元");
    int status = -1;
    vemo::test::ProgramOutput("vemo-regsvr", {(vemo::test::BinDir() / "libWebClipX64.so").string()}, &status);
    ASSERT_EQ(status, 0);
    vemo::test::LoopbackHttpServer web;
    web.Route("/p.html", vemo::test::HttpResponse::Answer(
                             200, "<html><head><title>剪藏</title></head><body><p>before</p><div id=\"x\"><b>Bold</b> 选中的文字</div></body></html>",
                             "text/html; charset=utf-8"));
    const fs::path dir = vemo::test::Root() / "displayed";
    fs::create_directories(dir);
    auto bin = [](const char* p) { return "'" + vemo::test::ProgramPath(p).string() + "'"; };
    // Each step waits for what the trace tells (at most 60 s each).
    auto until = [](const std::string& what) {
        return "n=0; until grep -q '" + what + "' trace.txt 2>/dev/null || [ $n -ge 1200 ]; do sleep 0.05; n=$((n+1)); done\n";
    };
    vemo::test::WriteFile(dir / "run.sh",
                          "cd '" + dir.string() + "'\n"
                          "unset VEMO_HEADLESS VEMO_FAKE_CLOCK VEMO_UI_SCRIPT\n"
                          "VEMO_UI_TRACE=trace.txt " + bin("host-vemolumio-frame") + " --user clipper 2>frame.err & f=$!\n" +
                          until("\tCSimpleFrame\t") +
                          "VEMO_UI_TRACE=trace.txt " + bin("host-webclip") + " --url '" + web.Url("/p.html") +
                          "' --select-id x --menu 保存选中内容为笔记 --stay >host.out 2>host.err & h=$!\n" +
                          until("\t保存笔记\t") +
                          // The window is traced as it is shown; its text is drawn after that:
                          // the screen is taken until its title line has ink (at most 30 s).
                          "set -- $(sed -n 's/.*\\tCUIWindow\\t保存笔记\\t\\([0-9-]*\\),\\([0-9-]*\\),.*/\\1 \\2/p' trace.txt | head -n 1)\n"
                          "x=$(( ${1:-0} + 90 )); y=$(( ${2:-0} + 40 ))\n"
                          "import -window root root.png; n=0\n"
                          "while [ $n -lt 300 ] && [ \"$(convert root.png -crop 160x22+$x+$y +repage -colorspace Gray "
                          "-format '%[fx:minima<0.35]' info:)\" != 1 ]; do sleep 0.1; import -window root root.png; n=$((n+1)); done\n"
                          "{ kill $h $f; wait $h $f; } 2>/dev/null\n"
                          "exit 0\n");
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir / "run.sh").string() + "'")}),
              0);
    const std::string trace = vemo::test::ReadFile(dir / "trace.txt");
    EXPECT_NE(vemo::test::ReadFile(dir / "host.out").find("menu 保存选中内容为笔记 done 0x00000000"), std::string::npos)
        << vemo::test::ReadFile(dir / "host.err");
    // The note window is the main program's (the browser's process shows only its own window).
    const size_t at = trace.find("\tCUIWindow\t保存笔记\t");
    ASSERT_NE(at, std::string::npos) << trace << vemo::test::ReadFile(dir / "frame.err");
    std::istringstream rect(trace.substr(at + std::string("\tCUIWindow\t保存笔记\t").size()));
    int l = 0, t = 0, r = 0, b = 0;
    char comma = 0;
    rect >> l >> comma >> t >> comma >> r >> comma >> b;
    // Its title line holds the selection's first characters, its source line the page.
    EXPECT_GT(vemo::test::displayed::DarkPixels(dir / "root.png", l + 90, t + 40, l + 250, t + 62), 60) << l << "," << t;
    EXPECT_GT(vemo::test::displayed::DarkPixels(dir / "root.png", l + 80, t + 80, l + 260, t + 98), 60);
}

}  // namespace
