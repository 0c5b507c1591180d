// The main program's standard walk as a new user takes it, from the program's own start: local
// use in the login window, a new learning unit named in the tree, a RIS file imported into its
// folder, the folder's list with its record chosen and three of its detail pages, a PDF added to
// the folder and read with a phrase highlighted (高亮), the unit's notes and the folder again.
// Shown on a display, each step's picture is the one the same walk drew headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Code/VemoLumio/tests/frame/WholeProgramFolder.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

constexpr int kWindowW = 1280, kWindowH = 800;

class StandardWalk : public FrameVault {
protected:
    void SetUp() override {
        FrameVault::SetUp();
        root = vemo::test::Root();
        bin = WholeProgramFolder();
        // A first start (no account remembered).
        PlaceMainWindow(kWindowW, kWindowH);
        ASSERT_TRUE(vemo::platform::reader::testing::WriteTextPdf((root / "essay.pdf").string(), 2, 595, 842,
                                                                  "Germany TUD Contest essay"));
        // One record: records stored in the same second have no order of their own, and a list
        // read again may show them the other way round.
        vemo::test::WriteFile(root / "refs.ris", "TY  - JOUR\nTI  - 第一篇\nAU  - 张三\nPY  - 2024\nJO  - 学报\nER  - \n");
    }

    // The walk, its pictures written into `dir`. The main window's client area from (8, 8) of
    // the window: the tree's rows from y 107 (the units' root, the unit, its folder, its
    // notes), the list from x 202 with its first row at y 190, the detail pages' tabs at y 496.
    std::string Walk(const fs::path& dir) const {
        auto snap = [&](const std::string& name) { return "snap " + (dir / name).string() + "\n"; };
        return "wait 3000\n" + snap("login.png") +
               // 单机使用, then the main window on the units' start page.
               "click 300 432\nwait 3000\n" + snap("start.png") +
               // 新建学习单元 (Ctrl+N), named in the tree's editor.
               "key ctrl+n\nwait 1000\ntype 单元甲\nkey return\nwait 500\n" + snap("unit.png") +
               // Its folder, 导入题录 with the RIS file, 仅导入题录.
               "click 110 161\nwait 800\nclick 319 55\nwait 1500\nanswer " + (root / "refs.ris").string() +
               "\nclick 684 42\nwait 1500\n" + snap("import.png") + "click 475 488\nwait 2000\n" + snap("imported.png") +
               // The first record chosen and three of its pages.
               "click 600 190\nwait 800\n" + snap("chosen.png") + "click 197 496\nwait 500\n" + snap("preview.png") +
               "click 365 496\nwait 500\n" + snap("attach.png") + "click 120 496\nwait 500\n" + snap("fields.png") +
               // 资料管理 → 添加文献... with the PDF, the mouse then off the menu bar (on a display the
               // item under the pointer is lit again once the menu has gone).
               "answer " + (root / "essay.pdf").string() +
               "\nclick 35 12\nwait 500\nkey down\nkey down\nkey down\nkey down\nkey down\nkey return\nmove 600 400\nwait 2500\n" +
               snap("added.png") +
               // Read in its tab, its title line selected and highlighted.
               "click 600 216 double\nwait 3000\n" + snap("read.png") + "drag 150 436 560 436\nwait 500\nclick 398 55\nwait 1500\n" +
               snap("highlight.png") +
               // The navigation tab, the unit's notes, the folder.
               "click 40 94\nwait 500\nclick 90 183\nwait 1000\n" + snap("notes.png") + "click 110 161\nwait 1000\n" +
               snap("folder.png");
    }

    fs::path root, bin;
};

}  // namespace

TEST_F(StandardWalk, ShownOnADisplayItsStepsMatchTheirHeadlessPictures) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    // Both runs start from the same data: the walk makes a unit, imports, adds a file and a
    // note, so the root's files are put back between them; the window layer's live state, the
    // program's folder and the pictures stay.
    const std::vector<std::string> kept = {"mutex", "locks", "window", "head", "shown", "bin", "sleepers"};
    const auto ours = [&](const fs::path& p) {
        return std::find(kept.begin(), kept.end(), p.filename().string()) == kept.end();
    };
    const auto any = [](const fs::path&) { return true; };
    vemo::test::TempDir saved("walk-state");
    vault.Stop();
    ASSERT_TRUE(CopyWhole(root, saved.path(), ours, [&] { return Entries(saved.path(), any); }))
        << "the root's files could not be copied";
    std::string why;
    ASSERT_TRUE(vault.Start(root.string(), &why)) << why;

    const fs::path head = root / "head";
    fs::create_directories(head);
    vemo::test::WriteFile(root / "walk.txt", Walk(head) + "close\n");
    const int status = vemo::test::RunProgram(
        "/bin/sh", {"-c", "cd '" + root.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=walk.txt timeout 120 '" +
                              (bin / "VemoLumio").string() + "' >program.out 2>&1"});
    EXPECT_EQ(status, 0) << vemo::test::ReadFile(root / "program.out");

    vault.Stop();
    const std::vector<fs::path> made = Entries(root, ours);
    ASSERT_TRUE(CopyWhole(saved.path(), root, any, [&] { return made; })) << "the first run's files could not be put back";
    ASSERT_TRUE(vault.Start(root.string(), &why)) << why;
    const fs::path shown = root / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, bin / "VemoLumio", {}, Walk(shown) + "snap done.png\nwait 600000\n"),
              0);

    // The walk did what it says, headless: the import's record and the PDF's in the list, the
    // PDF read, a note in the unit's notes.
    const auto dark = [&](const char* name, int left, int top, int right, int bottom) {
        return vemo::test::displayed::DarkPixels(head / name, left, top, right, bottom);
    };
    EXPECT_GT(dark("imported.png", 262, 182, 540, 198), 20) << "the imported record";
    EXPECT_GT(dark("added.png", 262, 208, 540, 224), 20) << "the PDF's record";
    EXPECT_GT(dark("read.png", 150, 260, 600, 340), 500) << "the PDF read";
    EXPECT_GT(dark("notes.png", 212, 190, 900, 250), 100) << "the highlight's note";

    // Each picture shown on the display is the headless one, but for the note's time of making
    // in the notes' list, which each run stamps with its own clock.
    const RECT madeAt{960, 196, 1110, 218};
    for (const char* name : {"login.png", "start.png", "unit.png", "import.png", "imported.png", "chosen.png", "preview.png",
                             "attach.png", "fields.png", "added.png", "read.png", "highlight.png", "notes.png", "folder.png"}) {
        const auto a = vemo::test::displayed::Rgb(head / name, 0, 0, 1, 1);
        ASSERT_FALSE(a.empty()) << name << " was not drawn headless";
        if (vemo::test::displayed::SameBytes(head / name, shown / name)) continue;
        CImage x, y;
        ASSERT_TRUE(SUCCEEDED(x.Load((head / name).wstring().c_str()))) << name;
        ASSERT_TRUE(SUCCEEDED(y.Load((shown / name).wstring().c_str()))) << name << " was not drawn on the display";
        ASSERT_EQ(x.GetWidth(), y.GetWidth()) << name;
        ASSERT_EQ(x.GetHeight(), y.GetHeight()) << name;
        const auto p = vemo::test::displayed::Rgb(x, 0, 0, x.GetWidth(), x.GetHeight());
        const auto q = vemo::test::displayed::Rgb(y, 0, 0, y.GetWidth(), y.GetHeight());
        const RECT skip = std::string(name) == "notes.png" ? madeAt : RECT{0, 0, 0, 0};
        int differ = 0;
        for (int r = 0; r < x.GetHeight(); ++r)
            for (int c = 0; c < x.GetWidth(); ++c)
                differ += p[size_t(r) * x.GetWidth() + c] != q[size_t(r) * x.GetWidth() + c] && !PtInRect(&skip, POINT{c, r});
        std::string keptAt;
        if (differ != 0) {
            // Both pictures are kept beside the test's build, for a look at what differs.
            const fs::path dir = vemo::test::BinDir().parent_path() / "Testing" / "standard-walk";
            std::error_code ec;
            fs::create_directories(dir, ec);
            fs::copy_file(head / name, dir / ("headless-" + std::string(name)), fs::copy_options::overwrite_existing, ec);
            fs::copy_file(shown / name, dir / ("shown-" + std::string(name)), fs::copy_options::overwrite_existing, ec);
            keptAt = " (headless- and shown-" + std::string(name) + " in " + dir.string() + ")";
        }
        EXPECT_EQ(differ, 0) << name << keptAt;
    }
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 60).first, -1)
        << "the screen does not show the window's last picture";
}
