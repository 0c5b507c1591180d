// Printing from the main program as a user reaches it: the program started as the remembered
// local-use account on a record being read, "资料管理" → "打印文献... Ctrl+P" and the Ctrl+P key
// each open the print dialog; cancelled it prints nothing, answered with a page range it prints
// those pages through the file printer: headless the platform's, on a display GTK's (its print
// dialog shown).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Frame/ExitState.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Code/VemoLumio/tests/frame/WholeProgramFolder.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;
namespace fs = std::filesystem;
namespace pdf = vemo::platform::reader::testing;

namespace {

class PrintRun : public FrameVault {
protected:
    void SetUp() override {
        FrameVault::SetUp();
        if (HasFatalFailure()) return;
        root = vemo::test::Root();
        bin = WholeProgramFolder();
        StartInLocalUse(kUser, 1280, 800);
        const std::wstring unit = rv::SeedUnit(sb(), kUser, L"打印单元");
        const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"要打印的文献";
        const fs::path source = root / "source.pdf";
        vemo::test::WriteFile(source, "x");
        r->sPath = vemo::text::Utf8ToWide(source.string());
        const std::wstring guid = rv::SeedRecord(sb(), kUser, unit, folder, r);
        std::shared_ptr<SLiteratureInfo> stored;
        ASSERT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, guid, 512, 0), 0);
        std::string path = U(stored->sPath);
        std::replace(path.begin(), path.end(), '\\', '/');
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(pdf::WriteTextPdf(path, 3, pdf::kA4Width, pdf::kA4Height, "printed from the menu"));
        // The last session ended reading the record: its reading view opens at the start.
        SExitState shown;
        shown.vunGuid = unit;
        shown.type = eItemLiterature;
        shown.objGuid = guid;
        SaveExitStateText(kUser, EncodeExitState(shown));
        setenv("VEMO_PRINT_TO", printed().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VEMO_PRINT_TO");
        FrameVault::TearDown();
    }

    fs::path printed() const { return root / "printed.pdf"; }

    // "资料管理" on the menu bar, then from its top up past "关闭 Ctrl+Q" and "格式转换..." to
    // "打印文献... Ctrl+P"; then, on the reader, Ctrl+P. Each dialog takes the answer before it.
    static std::string Walk(const std::string& menuAnswer, const std::string& keyAnswer) {
        return "wait 4000\nanswer " + menuAnswer + "\nclick 35 12\nwait 500\nkey up\nkey up\nkey up\nkey return\nwait 2000\n" +
               "answer " + keyAnswer + "\nclick 600 400\nkey ctrl+p\nwait 2000\n";
    }

    std::vector<std::string> Dialogs(const fs::path& trace) const {
        std::vector<std::string> out;
        for (const std::string& line : Lines(vemo::test::ReadFile(trace)))
            if (line.rfind("printdialog", 0) == 0 || line.rfind("printchooser", 0) == 0) out.push_back(line);
        return out;
    }

    fs::path root, bin;
};

}  // namespace

TEST_F(PrintRun, TheMenuItemAndCtrlPOpenThePrintDialogAndACancelPrintsNothing) {
    // Headless: the menu item's dialog prints pages 2 to 3 through the file printer, Ctrl+P's
    // is cancelled.
    vemo::test::WriteFile(root / "script.txt", Walk("pages=2-3", "IDCANCEL") + "close\n");
    const int status = vemo::test::RunProgram(
        "/bin/sh", {"-c", "cd '" + root.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt "
                                                   "timeout 120 '" +
                              (bin / "VemoLumio").string() + "' >program.out 2>&1"});
    ASSERT_EQ(status, 0) << vemo::test::ReadFile(root / "program.out");
    EXPECT_EQ(Dialogs(root / "trace.txt"),
              (std::vector<std::string>{"printdialog\tPrint to File\t2-3\t1", "printdialog\tIDCANCEL"}));
    auto doc = vemo::platform::reader::PdfDocument::Open(printed().wstring());
    ASSERT_TRUE(doc) << "the menu item printed nothing";
    EXPECT_EQ(doc->PageCount(), 2);
    EXPECT_EQ(doc->PageText(1).substr(0, 6), L"Page 2");
    fs::remove(printed());

    // On a display both open GTK's print dialog: the menu item's is cancelled there and
    // prints nothing; Ctrl+P's prints page 3 through GTK's own file printer, which VEMO_PRINT_TO
    // chose and which writes its file.
    ASSERT_TRUE(vemo::test::displayed::Available()) << "xvfb-run and imagemagick are needed";
    const fs::path shown = root / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, bin / "VemoLumio", {},
                                                  Walk("IDCANCEL", "pages=3") + "wait 3000\nsnap done.png\nwait 600000\n"),
              0);
    const std::vector<std::string> dialogs = Dialogs(shown / "trace.txt");
    ASSERT_EQ(dialogs.size(), 4u) << vemo::test::ReadFile(shown / "trace.txt");
    EXPECT_EQ(dialogs[0], "printchooser\tgtk");
    EXPECT_EQ(dialogs[1], "printdialog\tIDCANCEL");
    EXPECT_EQ(dialogs[2], "printchooser\tgtk");
    EXPECT_EQ(dialogs[3].rfind("printdialog\t", 0), 0u);
    EXPECT_NE(dialogs[3].find("\t3-3\t1"), std::string::npos) << dialogs[3];
    auto shownDoc = vemo::platform::reader::PdfDocument::Open(printed().wstring());
    ASSERT_TRUE(shownDoc) << "GTK's file printer wrote nothing\n" << vemo::test::ReadFile(shown / "stderr");
    EXPECT_EQ(shownDoc->PageCount(), 1);
    EXPECT_EQ(shownDoc->PageText(1).substr(0, 6), L"Page 3");
    int listing = -1;
    const std::string pictures = vemo::test::ProgramOutput("/usr/bin/pdfimages", {"-list", printed().string()}, &listing);
    ASSERT_EQ(listing, 0) << "pdfimages (poppler-utils) is needed";
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '\n'), 2) << "the page is no picture:\n" << pictures;
}
