// The desktop's file types from the main program as a user reaches them, read back by the
// desktop's own tools in the root's XDG folders: a root laid out as an installation lays it
// (tools/install-root) opens unit files with the program; in the options (F2) the association
// page's "PDF文件(*.pdf)" ticked and OK makes the program the default application of PDF files
// (xdg-mime), unticked and OK gives that back; a unit file opened through xdg-open then reaches
// the running program (a second start hands it over), whose importer UnitRefresh, with a UI
// script of its own, imports it, and the unit appears in the navigation tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/UnitFile/VunDB.h"
#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Code/VemoLumio/tests/frame/WholeProgramFolder.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/NeededTools.h"
#include "tests/support/OwnXServer.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// What the desktop's own tool says (xdg-utils, the generic back end).
std::string XdgMime(const std::vector<std::string>& args) {
    std::vector<std::string> line = {"-c", "XDG_CURRENT_DESKTOP=X-Generic exec xdg-mime \"$@\"", "sh"};
    line.insert(line.end(), args.begin(), args.end());
    return Trimmed(vemo::test::ProgramOutput("/bin/sh", line));
}

// Whether the desktop's tools the test reads back with are installed (and Xvfb, for xdg-open).
bool DesktopTools() {
    bool all = true;
    for (const char* tool : {"xdg-mime", "xdg-open", "mimetype", "update-mime-database", "update-desktop-database", "Xvfb"})
        all = vemo::test::displayed::OnPath(tool) && all;
    return all;
}

class FileTypesRun : public FrameVault {
protected:
    void SetUp() override {
        FrameVault::SetUp();
        if (HasFatalFailure()) return;
        root = vemo::test::Root();
        bin = WholeProgramFolder();
        OwnProgramFolder({{"UnitRefresh", "UnitRefresh"}, {"DownloadUIDes.xml", "DownloadUIDes.xml"}});
        StartInLocalUse(kUser, 1280, 800);
        unit = root / "单元乙.vun";
        CVunDB db;
        ASSERT_EQ(db.NewVun(vemo::text::Utf8ToWide(unit.string()), L"{0123}", nullptr), 1) << db.Error();
    }

    // Waits up to a minute for `done`; false when it never held.
    static bool Until(const std::function<bool()>& done) {
        return rv::WaitUntil(std::chrono::seconds(60), done);
    }
    // The script's go-ahead (its "await").
    void GoOn(const char* name) const { GoAhead(root, name); }
    static void GoAhead(const fs::path& root, const char* name) { vemo::test::WriteFile(root / name, ""); }
    std::string Choices() const { return vemo::test::ReadFile(root / ".config" / "mimeapps.list"); }

    // The n-th go-ahead of a picture of the tree (the picture: the same with ".png").
    fs::path Look(int n) const { return root / ("look-" + std::to_string(n)); }
    static constexpr int kLooks = 40;

    fs::path root, bin, unit;
};

}  // namespace

TEST_F(FileTypesRun, ThePageSetsAndTakesBackTheDesktopsChoiceAndAUnitFileOpenedThereIsImported) {
    if (!DesktopTools()) GTEST_SKIP() << "the desktop's tools are missing";
    // Installed, the unit file is the program's type: the desktop names the installed program.
    std::string installed;
    ASSERT_TRUE(vemo::test::InstallRoot(&installed)) << installed;
    EXPECT_EQ(XdgMime({"query", "filetype", unit.string()}), "application/x-lumio-vun");
    EXPECT_EQ(XdgMime({"query", "default", "application/x-lumio-vun"}), "VemoLumio.desktop");
    EXPECT_NE(XdgMime({"query", "default", "application/pdf"}), "VemoLumio.desktop");
    const fs::path entry = root / "applications" / "VemoLumio.desktop";
    EXPECT_NE(vemo::test::ReadFile(entry).find("Exec=" + (vemo::test::BinDir() / "VemoLumio").string() + " -o %f\n"),
              std::string::npos)
        << vemo::test::ReadFile(entry);

    // The main window's F2 opens the options on the start page; in the dialog's client area the
    // tree's fourth item (文件关联: a local account has no account page) at (40, 76), the page's
    // 1015 at (331, 151), OK at (364, 478).
    // The unit's row under "学习单元" is compared in pictures of the window before and after the
    // import: the data server's notice reaches the program when it will, so the script takes a
    // picture each time the test says so ("look-N"), until one shows the row.
    const std::string options = "key f2\nclick 40 76\nclick 331 151\nclick 364 478\n";
    std::string main = "wait 3000\nsnap " + (root / "before.png").string() + " Vemo Lumio\n" + options + "await " +
                       (root / "ticked").string() + "\n" + options + "await " + (root / "unticked").string() + "\n";
    for (int n = 0; n < kLooks; ++n)
        main += "await " + Look(n).string() + "\nsnap " + Look(n).string() + ".png Vemo Lumio\n";
    vemo::test::WriteFile(root / "main.txt", main + "close\n");
    // The importer's own script: "开始导入", then its button's text once the import has ended.
    vemo::test::WriteFile(root / "unit.txt", "click 504 179\ndump 2 " + (root / "import-button.txt").string() + "\nclose\n");
    int status = -1;
    std::thread program([&] {
        status = vemo::test::RunProgram(
            "/bin/sh", {"-c", "cd '" + root.string() +
                                  "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=main.txt VEMO_UI_SCRIPT_UnitRefresh=unit.txt "
                                  "VEMO_UI_TRACE=trace.txt timeout 180 '" +
                                  (bin / "VemoLumio").string() + "' >program.out 2>&1"});
    });
    // Whatever fails below, the script goes on to its end and the program closes.
    struct Finish {
        fs::path root;
        std::thread& program;
        ~Finish() {
            for (const char* name : {"ticked", "unticked"}) GoAhead(root, name);
            for (int n = 0; n < kLooks; ++n) GoAhead(root, ("look-" + std::to_string(n)).c_str());
            if (program.joinable()) program.join();
        }
    } finish{root, program};

    // OK with the box ticked: the program that runs is the default of PDF files and still of
    // unit files, its entry naming it.
    EXPECT_TRUE(Until([&] { return Choices().find("application/pdf=VemoLumio.desktop;") != std::string::npos; }))
        << Choices() << vemo::test::ReadFile(root / "program.out");
    EXPECT_EQ(XdgMime({"query", "default", "application/pdf"}), "VemoLumio.desktop");
    EXPECT_EQ(XdgMime({"query", "default", "application/x-lumio-vun"}), "VemoLumio.desktop");
    EXPECT_NE(vemo::test::ReadFile(entry).find("Exec=" + (bin / "VemoLumio").string() + " -o %f\n"), std::string::npos)
        << vemo::test::ReadFile(entry);
    GoOn("ticked");
    // Unticked: PDF files are no longer the program's; unit files stay (their row has no box).
    EXPECT_TRUE(Until([&] { return Choices().find("application/pdf=") == std::string::npos; })) << Choices();
    EXPECT_NE(XdgMime({"query", "default", "application/pdf"}), "VemoLumio.desktop");
    EXPECT_EQ(XdgMime({"query", "default", "application/x-lumio-vun"}), "VemoLumio.desktop");
    GoOn("unticked");

    // Opened on the desktop: xdg-open's generic back end starts the entry's program with the
    // file (a second instance, which hands it to the running one and ends). It reads the desktop
    // entries only where a display is (else it tries text browsers): one of the test's own.
    int opened = -1;
    const std::string out = vemo::test::ProgramOutput(
        "/bin/sh", {"-c", vemo::test::displayed::OnOwnXServer("XDG_CURRENT_DESKTOP=X-Generic VEMO_HEADLESS=1 xdg-open '" +
                                                              unit.string() + "' 2>&1")},
        &opened);
    EXPECT_EQ(opened, 0) << out;
    EXPECT_TRUE(Until([&] { return fs::exists(root / "import-button.txt"); })) << vemo::test::ReadFile(root / "trace.txt");
    EXPECT_EQ(vemo::test::ReadFile(root / "import-button.txt"), "完成");
    // The tree shows it: a unit's row carries the units' green square, which the tree (its 192
    // pixels' width below the tabs) holds none of before; -1 while a picture is still being
    // written (it does not load).
    const auto unitSquares = [&](const fs::path& png) {
        const std::vector<uint32_t> tree = vemo::test::displayed::Rgb(png, 8, 106, 192, 600);
        return tree.empty() ? -1 : static_cast<int>(std::count(tree.begin(), tree.end(), RGB(40, 150, 70)));
    };
    EXPECT_EQ(unitSquares(root / "before.png"), 0);
    bool shown = false;
    for (int n = 0; n < kLooks && !shown; ++n) {
        if (n > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        GoAhead(root, Look(n).filename().c_str());
        const fs::path png = Look(n).string() + ".png";
        EXPECT_TRUE(Until([&] { return unitSquares(png) >= 0; })) << png;
        shown = unitSquares(png) >= 100;
    }
    EXPECT_TRUE(shown);
    for (int n = 0; n < kLooks; ++n) GoAhead(root, Look(n).filename().c_str());
    program.join();
    EXPECT_EQ(status, 0) << vemo::test::ReadFile(root / "program.out");

    // The importer's window was shown once: one start, with the file.
    const std::string trace = vemo::test::ReadFile(root / "trace.txt");
    int importers = 0;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("shown\t", 0) == 0 && line.find("\t学习单元导入\t") != std::string::npos) ++importers;
    EXPECT_EQ(importers, 1) << trace;
    RecordList<SVunInfo> units;
    ASSERT_EQ(sb().GetAllVun(units, kUser, -1), 0);
    EXPECT_TRUE(std::any_of(units.begin(), units.end(), [](const auto& u) { return u->sVunName == L"单元乙"; }));
}
