// The display a program gets and what it loads for it: headless, GTK and the libraries it brings
// stay out of the process (the GTK back end is a library of its own, loaded when the display is
// chosen); on a display they are there once a window is shown; without the back end's library a
// program on a display says so and goes on headless.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/OwnXServer.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The helper started by the shell, its standard error in its output.
std::string Helper() { return "'" + (vemo::test::TestBinDir() / "host-display-libraries").string() + "' 2>&1"; }

// What a shell command wrote.
std::string RunShell(const std::string& command) {
    int status = -1;
    std::string out = vemo::test::ProgramOutput("/bin/sh", {"-c", command}, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

}  // namespace

TEST(DisplayChoice, HeadlessProgramsMapNoPartOfGtk) {
    // No display, and a display named with VEMO_HEADLESS=1 (not even opened).
    for (const std::string& env : {std::string("unset DISPLAY VEMO_HEADLESS;"), std::string("VEMO_HEADLESS=1 DISPLAY=:0")}) {
        EXPECT_EQ(RunShell(env + " " + Helper()), "display headless\n") << env;
    }
}

TEST(DisplayChoice, AWindowShownOnADisplayLoadsGtk) {
    const std::string out = RunShell(vemo::test::displayed::OnOwnXServer("unset VEMO_HEADLESS; " + Helper(), "640x480x24"));
    EXPECT_EQ(out, "display gtk\nmaps libgtk-3\nmaps libgdk-3\nmaps libepoxy\n");
}

TEST(DisplayChoice, WithoutTheBackEndsLibraryADisplayedProgramGoesOnHeadless) {
    // The libraries of build/bin but the back end's, found first (LD_LIBRARY_PATH): the window
    // layer looks for the back end beside the copy it was loaded from.
    vemo::test::TempDir dir("vemo-display-choice");
    for (const auto& entry : fs::directory_iterator(vemo::test::BinDir())) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".so" && name != "libPlatformDisplayGtk.so")
            fs::create_symlink(entry.path(), dir.path() / name);
    }
    const std::string out = RunShell(vemo::test::displayed::OnOwnXServer(
        "unset VEMO_HEADLESS; LD_LIBRARY_PATH='" + dir.str() + "' " + Helper(), "640x480x24"));
    EXPECT_NE(out.find("the display's library cannot be loaded: "), std::string::npos) << out;
    EXPECT_NE(out.find("libPlatformDisplayGtk.so"), std::string::npos) << out;
    EXPECT_NE(out.find("\ndisplay headless\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("maps "), std::string::npos) << out;
}
