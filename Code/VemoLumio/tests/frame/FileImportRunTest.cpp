// "添加文献" on a folder of the main window over the real data server, as the user runs it: the
// open-file dialog answered by the UI script, the files imported in the progress window (its
// bar and count drawn headless and shown on a display), the failed files named in one box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/System/Path.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;

namespace {

namespace fs = std::filesystem;

class FileImportRun : public FrameVault {
protected:
    void SetUp() override {
        FrameVault::SetUp();
        if (HasFatalFailure()) return;
        unit = rv::SeedUnit(sb(), kUser, L"导入单元");
        folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        disk = vemo::test::Root() / "chosen";
        fs::create_directories(disk);
        vemo::test::WriteFile(disk / "甲.pdf", "%PDF-1.4 one\n%%EOF\n");
        vemo::test::WriteFile(disk / "乙.TXT", "two");
        vemo::test::WriteFile(disk / "空.pdf", "");
    }
    std::vector<std::string> Args(const fs::path& snap) {
        return {"--command", "32776", "--node", U(unit) + "/" + U(folder), "--progress-snap", snap.string()};
    }
    // The chosen files in the dialog's answer: the first one twice (already there the second time).
    std::string Answer() const {
        const std::string a = (disk / "甲.pdf").string();
        return "answer " + a + "|" + (disk / "乙.TXT").string() + "|" + (disk / "空.pdf").string() + "|" + a + "\n";
    }

    std::wstring unit, folder;
    fs::path disk;
};

// The colour counts of one row of a picture.
int CountInRow(const std::vector<uint32_t>& px, int width, int y, uint32_t colour) {
    int n = 0;
    for (int x = 0; x < width; ++x) n += px[static_cast<size_t>(y * width + x)] == colour;
    return n;
}

TEST_F(FileImportRun, TheDialogsFilesAreAddedInTheProgressWindowAndEveryFailedFileIsNamed) {
    const fs::path script = vemo::test::Root() / "import.txt", snap = vemo::test::Root() / "progress.png";
    vemo::test::WriteFile(script, Answer());
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    int status = -1;
    const std::string out = Host(Args(snap), &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("command 32776 done"), std::string::npos) << out;

    // Two records, each pointing at its copy in the unit's folder of the sync tree; the
    // originals stay as they were.
    RecordList<SLiteratureInfo> records;
    ASSERT_EQ(sb().GetLiteratureOfCategory(records, unit, kUser, folder, -1, -1), 0);
    std::set<std::wstring> titles;
    for (const auto& r : records) {
        titles.insert(r->sTitle);
        std::wstring path = r->sPath;
        std::replace(path.begin(), path.end(), L'\\', L'/');
        EXPECT_NE(path.find(L"/locallumio/Literature/导入单元_" + unit + L"/"), std::wstring::npos) << U(path);
        EXPECT_TRUE(fs::exists(vemo::platform::NativePath(r->sPath))) << U(r->sPath);
    }
    EXPECT_EQ(titles, (std::set<std::wstring>{L"甲", L"乙"}));
    EXPECT_EQ(vemo::test::ReadFile(disk / "甲.pdf"), "%PDF-1.4 one\n%%EOF\n");

    // One box names both failed files: the empty one with its reason, the one already there.
    const std::string boxes = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_NE(boxes.find("空.pdf："), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("甲.pdf：文献已经存在"), std::string::npos) << boxes;
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), '\n'), 1) << boxes;

    // The progress window as drawn at its last report: the text line above a bar filled to 99
    // per cent, the stop button to its right.
    CImage png;
    ASSERT_TRUE(SUCCEEDED(png.Load(snap.wstring().c_str())));
    const int w = png.GetWidth(), h = png.GetHeight();
    EXPECT_EQ(w, 300);
    const auto px = vemo::test::displayed::Rgb(snap, 0, 0, w, h);
    ASSERT_EQ(px.size(), size_t(w) * h);
    const uint32_t bar = RGB(63, 150, 230), back = RGB(245, 245, 245);
    int barRow = -1;
    for (int y = 0; y < h && barRow < 0; ++y)
        if (CountInRow(px, w, y, bar) > 100) barRow = y + 4;
    ASSERT_GE(barRow, 0);
    const int filled = CountInRow(px, w, barRow, bar), empty = CountInRow(px, w, barRow, back);
    EXPECT_GT(filled, 180);
    EXPECT_LE(empty, 4);
    int dark = 0;
    for (int y = 0; y < barRow - 8; ++y)
        for (int x = 12; x < w - 12; ++x) {
            const uint32_t c = px[static_cast<size_t>(y * w + x)];
            dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
        }
    EXPECT_GT(dark, 40);
    EXPECT_GT(CountInRow(px, w, barRow, RGB(236, 240, 246)), 20);  // the stop button
}

TEST_F(FileImportRun, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    std::vector<std::string> args = Args(shown / "done.png");
    args.push_back("--progress-hold");
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-frame", args,
                                                  Answer() + "wait 600000\n"),
              0);
    ASSERT_TRUE(fs::exists(shown / "done.png")) << vemo::test::ReadFile(shown / "stderr");
    // The window as the screen shows it is the window as drawn.
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 60);
    EXPECT_GE(at.first, 0);
    EXPECT_GE(at.second, 0);
}

}  // namespace
