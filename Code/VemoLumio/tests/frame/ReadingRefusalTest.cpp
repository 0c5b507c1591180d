// A record's full text whose opening hangs the PDF library, read from the main window as a user
// reads it (a double click on the folder's row): the reader's worker is ended at its time bound,
// the reading tab shows the text of a document that does not open, as for a damaged file, and
// the window goes on answering the clicks after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Code/VemoLumio/Frame/ExitState.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/System/Path.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

// The page tree's first kid a chain of 48 nodes, each holding the next twice and none a page:
// the library walks every path of it before it reaches the one page.
std::string HangingPdf() {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R 3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
    for (int i = 0; i < 48; ++i)
        objects.push_back("<< /Type /Pages /Parent 2 0 R /Kids " +
                          (i + 1 < 48 ? "[" + std::to_string(5 + i) + " 0 R " + std::to_string(5 + i) + " 0 R]" : std::string("[]")) +
                          " /Count 0 >>");
    const fs::path file = vemo::test::Root() / "hangs.pdf";
    EXPECT_TRUE(vemo::platform::reader::testing::WritePdfObjects(file.string(), objects));
    return vemo::test::ReadFile(file);
}

class ReadingRefusal : public FrameVault {
protected:
    // A unit with a folder holding one record whose full text is `bytes`; the last session ended
    // on the folder, so that its list shows at the start.
    void SetUp() override {
        FrameVault::SetUp();
        unit = rv::SeedUnit(sb(), kUser, L"单元甲");
        folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        const auto pdf = vemo::test::Root() / "essay.pdf";
        vemo::test::WriteFile(pdf, "%PDF-1.4\n");
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"第一篇";
        r->sPath = vemo::text::Utf8ToWide(pdf.string());
        record = rv::SeedRecord(sb(), kUser, unit, folder, r);
        std::shared_ptr<SLiteratureInfo> stored;
        ASSERT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, record, -1, -1), 0);
        filed = vemo::platform::NativePath(stored->sPath);
        fs::create_directories(filed.parent_path());
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        SExitState last;
        last.vunGuid = unit;
        last.type = eItemFolder;
        last.objGuid = folder;
        SaveExitStateText(kUser, EncodeExitState(last));
    }
    // The record read with its full text as `bytes`: the reading tab's picture once it shows,
    // and the navigation tab's after a click on it, into `dir`.
    void Read(const std::string& bytes, const fs::path& dir) {
        vemo::test::WriteFile(filed, bytes);
        fs::create_directories(dir);
        const fs::path script = dir / "walk.txt";
        vemo::test::WriteFile(script, "click 600 190\nwait 300\nclick 600 190 double\nwait 1500\nsnap " + (dir / "read.png").string() +
                                          "\nclick 40 94\nwait 300\nsnap " + (dir / "navi.png").string() + "\nclose\n");
        setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
        setenv("VEMO_FAKE_CLOCK", "1", 1);
        setenv("VEMO_READER_SECONDS", "2", 1);
        int status = -1;
        const std::string out = Host({"--frame-set", "1", "--toolbar-set", "1", "--size", "1280x800"}, &status);
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_FAKE_CLOCK");
        unsetenv("VEMO_READER_SECONDS");
        ASSERT_EQ(status, 0) << out;
    }
    std::wstring unit, folder, record;
    fs::path filed;
};

}  // namespace

TEST_F(ReadingRefusal, AFullTextThatHangsTheLibraryIsRefusedAsADamagedOneAndTheWindowAnswers) {
    const fs::path hangs = vemo::test::Root() / "hangs", damaged = vemo::test::Root() / "damaged";
    Read(HangingPdf(), hangs);
    Read("%PDF-1.4\n1 0 obj garbage\n", damaged);
    const auto picture = [](const fs::path& f) { return vemo::test::displayed::Rgb(f, 0, 0, 1280, 800); };
    ASSERT_FALSE(picture(hangs / "read.png").empty()) << "the reading tab was not drawn";
    // The reading tab shows what it shows for a damaged file (its text, its button), and the
    // click after it brought the navigation tab back.
    EXPECT_EQ(picture(hangs / "read.png"), picture(damaged / "read.png"));
    EXPECT_NE(picture(hangs / "read.png"), picture(hangs / "navi.png"));
    EXPECT_EQ(picture(hangs / "navi.png"), picture(damaged / "navi.png"));
    int ink = 0;  // the state text's, grey on the view's ground
    for (uint32_t c : vemo::test::displayed::Rgb(hangs / "read.png", 470, 265, 340, 40)) ink += GetRValue(c) < 160;
    EXPECT_GT(ink, 200) << "no state text";
}
