// The tree's unit property command in the main window over the real data server: the library's
// property dialog of the unit opens (traced, snapped and closed by the UI script).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;

namespace {

namespace fs = std::filesystem;

class UnitPropertyCommand : public FrameVault {};

TEST_F(UnitPropertyCommand, TheUnitsPropertyDialogOpensFromItsNode) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"属性单元");
    const fs::path root = vemo::test::Root(), script = root / "script.txt", trace = root / "trace.txt",
                   snap = root / "unit.png";
    vemo::test::WriteFile(script, "wait 300\nsnap " + snap.string() + " 学习单元属性\nkey Escape\nwait 50\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    int status = -1;
    const std::string out = Host({"--command", "32789", "--node", U(unit)}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("command 32789 done"), std::string::npos) << out;
    EXPECT_NE(vemo::test::ReadFile(trace).find("学习单元属性"), std::string::npos) << vemo::test::ReadFile(trace);
    EXPECT_GT(vemo::test::displayed::DarkPixels(snap), 200) << "the dialog's texts drawn";
}

}  // namespace
