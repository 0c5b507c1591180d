// Compare reading from the main program's own menu, as a user reaches it: the program started
// as the remembered local-use account on a folder of two records, "阅读工具" → "对比阅读", both
// records checked in the literature chooser, the tab "对比阅读" with each document's first page
// in its pane (headless and on a display), the usage record at the web service, closing one
// pane's tab; the chooser cancelled, and a record without a full text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Frame/ExitState.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/OwerDrawControl/CtrlViewTab.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ReadCompare.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Code/VemoLumio/tests/frame/WholeProgramFolder.h"
#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Windows.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/support/ChooserLayout.h"
#include "tests/support/DisplayedRun.h"
#include "tests/webservice/UsageCodes.h"

using namespace frame_test;
namespace fs = std::filesystem;
namespace pdf = vemo::platform::reader::testing;

namespace {

constexpr int kWindowW = 1280, kWindowH = 800;
// The main window's client area (1264 x 784): the workspace strip from y 82, the compare view
// below it from y 107, full width; in each pane the reader below its 25-pixel strip, the left
// pane 632 pixels wide, the bar 4, the right pane from x 636.
constexpr int kClientW = 1264, kClientH = 784, kReaderTop = 107 + 25, kLeftW = 632, kRightX = 636;
constexpr int kReaderH = kClientH - kReaderTop;

struct SRecord {
    std::wstring title, guid;
    fs::path file;  // the full text, empty for none
};

// The reader's own drawing of a document in a window of the given size: the control alone,
// opened on the file as a pane opens it.
std::vector<uint32_t> ReaderDrawing(const fs::path& file, int width, int height, const fs::path& png) {
    docreader::RegisterReaderControl();
    HWND top = CreateWindowExW(0, L"Static", L"reader", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    HWND host = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText,
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, width, height, top,
                                nullptr, nullptr, nullptr);
    IUnknown* unk = nullptr;
    IDispatch* reader = nullptr;
    if (host && SUCCEEDED(AtlAxGetControl(host, &unk)) && unk) {
        unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&reader));
        unk->Release();
    }
    std::vector<uint32_t> px;
    if (reader) {
        VARIANT ok;
        VariantInit(&ok);
        CallReader(reader, kReaderOpen, {vemo::platform::com::TextVariant(vemo::text::Utf8ToWide(file.string()))}, &ok);
        CallReader(reader, kReaderOpened, {vemo::platform::com::IntVariant(1)}, nullptr, DISPATCH_PROPERTYPUT);
        ShowWindow(top, SW_SHOWNA);
        demohost::PumpAndPaint(top);
        const bool opened = ok.vt == VT_BOOL && ok.boolVal == VARIANT_TRUE;
        if (opened && vemo::platform::gdi::SaveWindowSurfacePng(top, vemo::text::Utf8ToWide(png.string())))
            px = vemo::test::displayed::Rgb(png, 0, 0, width, height);
        reader->Release();
    }
    DestroyWindow(top);
    return px;
}

// The centre of a pane's close box for the document's title, in the pane: where a strip of the
// pane's kind, as wide as the pane, puts it.
POINT PaneCloseBox(const std::wstring& title, int paneWidth) {
    HWND top = CreateWindowExW(0, L"Static", L"pane", WS_POPUP | WS_CLIPCHILDREN, 0, 0, paneWidth, 200, nullptr,
                               nullptr, nullptr, nullptr);
    OwerDrawControl::CCtrlViewTab strip;
    strip.Create(top, RECT{0, 0, paneWidth, CReadCompareLiterature::kStripHeight},
                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x4454, CReadCompareLiterature::kStripId);
    strip.InsertItem(0, CReadCompareLiterature::TabText(title), 0, title, true);
    const RECT box = strip.CloseRect(0);
    DestroyWindow(top);
    return POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

int Ink(const std::vector<uint32_t>& px) {
    return static_cast<int>(std::count_if(px.begin(), px.end(), [](uint32_t c) {
        return GetRValue(c) < 120 && GetGValue(c) < 120 && GetBValue(c) < 120;
    }));
}

// How many pixels of the picture's rectangle at (x, y) differ from `expected` (its size).
int Differing(const std::vector<uint32_t>& picture, int pictureW, int x, int y, const std::vector<uint32_t>& expected,
              int w, int h) {
    int n = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            n += picture[size_t(y + r) * pictureW + x + c] != expected[size_t(r) * w + c];
    return n;
}

class CompareReadingRun : public FrameVault {
protected:
    void SetUp() override {
        FrameVault::SetUp();
        if (HasFatalFailure()) return;
        root = vemo::test::Root();
        bin = WholeProgramFolder();
        // The remembered local-use account goes straight to the main window.
        StartInLocalUse(kUser, kWindowW, kWindowH);
        unit = rv::SeedUnit(sb(), kUser, L"对比单元");
        folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        // The chooser's search field is a registered control.
        int status = -1;
        ASSERT_EQ(vemo::test::ProgramOutput("vemo-regsvr", {(vemo::test::BinDir() / "libQueryField.so").string()}, &status),
                  "DllRegisterServer 0x00000000\n");
        ASSERT_TRUE(vemo::test::chooser::Measure(&chooser));
    }

    // A record of the folder; with `pages`, its full text a PDF of that many pages filed where
    // the data server keeps it, its pages saying `text`.
    SRecord Record(const std::wstring& title, int pages, const std::string& text = "") {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        if (pages > 0) {
            const fs::path source = root / ("src-" + std::to_string(++records) + ".pdf");
            vemo::test::WriteFile(source, "x");
            r->sPath = vemo::text::Utf8ToWide(source.string());
        }
        SRecord made{title, rv::SeedRecord(sb(), kUser, unit, folder, r), {}};
        if (pages <= 0) return made;
        std::shared_ptr<SLiteratureInfo> stored;
        EXPECT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, made.guid, 512, 0), 0);
        std::string path = U(stored->sPath);
        std::replace(path.begin(), path.end(), '\\', '/');
        made.file = path;
        fs::create_directories(made.file.parent_path());
        EXPECT_TRUE(pdf::WriteTextPdf(path, pages, pdf::kA4Width, pdf::kA4Height, text));
        return made;
    }

    // The user's way to the chooser: "阅读工具" on the menu bar, its seventh item "对比阅读"
    // (those before it are disabled on a folder).
    static std::string OpenChooser() {
        std::string keys;
        for (int i = 0; i < 7; ++i) keys += "key down\n";
        return "click 153 12\nwait 500\n" + keys + "key return\nwait 2000\n";
    }
    // And through it: the unit checked (all its records), "确定".
    std::string ChooseBoth() const {
        return OpenChooser() + chooser.Click(chooser.CheckBox(0, 0)) + chooser.Click(chooser.Ok()) + "wait 2000\n";
    }

    // The program run headless with the script (trace in trace.txt); its exit status.
    int RunHeadless(const std::string& script) {
        vemo::test::WriteFile(root / "script.txt", script);
        return vemo::test::RunProgram("/bin/sh", {"-c", "cd '" + root.string() +
                                                             "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt "
                                                             "VEMO_UI_TRACE=trace.txt timeout 120 '" +
                                                             (bin / "VemoLumio").string() + "' >program.out 2>&1"});
    }
    // The folder shown at the next start, as the last close left it.
    void StartOnTheFolder() {
        SExitState shown;
        shown.vunGuid = unit;
        shown.type = eItemFolder;
        shown.objGuid = folder;
        SaveExitStateText(kUser, EncodeExitState(shown));
    }

    fs::path root, bin;
    std::wstring unit, folder;
    vemo::test::chooser::Layout chooser;
    int records = 0;
};

}  // namespace

TEST_F(CompareReadingRun, TwoRecordsSideBySideFromTheMenuAndAClosedPaneLeavesTheOtherInAReadingTab) {
    const SRecord a = Record(L"对比的第一篇", 2, "Alpha text"), b = Record(L"对比的第二篇文献的题名很长", 3, "Beta text");
    // The chooser lists a unit's records by their ids: the left pane shows the first.
    const SRecord& left = a.guid < b.guid ? a : b;
    const SRecord& right = a.guid < b.guid ? b : a;
    // The usage record goes through the web-access program to the web service.
    vault.ReleaseCloudGateStandIn();
    vemo::test::UsageCodes usage;
    cloudgate::test::CloudGateProgram gate;
    ASSERT_TRUE(gate.Started());
    ASSERT_TRUE(gate.WaitReady());
    // The left pane's tab closed by its close box, which leaves the right document.
    const POINT cross = PaneCloseBox(left.title, kLeftW);
    auto walk = [&](const fs::path& dir) {
        return "wait 4000\n" + ChooseBoth() + "snap " + (dir / "compare.png").string() + "\nclick " +
               std::to_string(cross.x) + " " + std::to_string(kReaderTop - 25 + cross.y) + "\nwait 2000\nsnap " +
               (dir / "closed.png").string() + "\n";
    };
    StartOnTheFolder();
    const fs::path head = root / "head";
    fs::create_directories(head);
    ASSERT_EQ(RunHeadless(walk(head) + "close\n"), 0) << vemo::test::ReadFile(root / "program.out");
    const std::string trace = vemo::test::ReadFile(root / "trace.txt");
    EXPECT_NE(trace.find("选择对比文献"), std::string::npos) << trace;

    // Each pane's reader shows its document's first page as the reader draws it on its own.
    const auto shot = vemo::test::displayed::Rgb(head / "compare.png", 0, 0, kClientW, kClientH);
    ASSERT_EQ(shot.size(), size_t(kClientW) * kClientH);
    const auto leftPage = ReaderDrawing(left.file, kLeftW, kReaderH, root / "left-alone.png");
    const auto rightPage = ReaderDrawing(right.file, kClientW - kRightX, kReaderH, root / "right-alone.png");
    EXPECT_GT(Ink(leftPage), 500);
    EXPECT_GT(Ink(rightPage), 500);
    EXPECT_EQ(Differing(shot, kClientW, 0, kReaderTop, leftPage, kLeftW, kReaderH), 0);
    EXPECT_EQ(Differing(shot, kClientW, kRightX, kReaderTop, rightPage, kClientW - kRightX, kReaderH), 0);

    // The usage record 83 with both titles, in the panes' order, each followed by "|".
    std::string found;
    EXPECT_TRUE(cloudgate::test::Eventually([&] {
        for (const std::string& r : usage.Records())
            if (r.rfind("83 ", 0) == 0) found = r;
        return !found.empty();
    }));
    EXPECT_EQ(found, "83 " + U(left.title) + "|" + U(right.title) + "|");

    // The left tab closed: the right document in its reading tab, the one the program left
    // current when it closed.
    SExitState state;
    ASSERT_TRUE(DecodeExitState(ReadExitStateText(kUser), state));
    EXPECT_EQ(state.type, eItemLiterature);
    EXPECT_EQ(state.objGuid, right.guid);
    EXPECT_EQ(state.vunGuid, unit);
    EXPECT_GT(vemo::test::displayed::DarkPixels(head / "closed.png", 0, kReaderTop, kClientW, kClientH), 500);
    EXPECT_EQ(vemo::test::ReadFile(root / "messagebox.log"), "");

    // On a display the same walk draws the same pictures.
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "Xvfb or imagemagick is not installed";
    StartOnTheFolder();
    const fs::path shown = root / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, bin / "VemoLumio", {}, walk(shown) + "snap done.png\nwait 600000\n"),
              0);
    for (const char* name : {"compare.png", "closed.png"})
        EXPECT_EQ(vemo::test::displayed::DifferingPixels(head / name, shown / name, kClientW, kClientH), 0) << name;
}

// The chooser cancelled opens nothing: the main window is as it was. A record without a full
// text shows the pane's empty state beside the other document, and no message.
TEST_F(CompareReadingRun, ACancelledChooserOpensNothingAndARecordWithoutFullTextShowsThePanesEmptyState) {
    const SRecord withText = Record(L"有全文的文献", 2, "Some text"), without = Record(L"没有全文的文献", 0);
    const bool emptyLeft = without.guid < withText.guid;
    const fs::path head = root / "head";
    fs::create_directories(head);
    auto snap = [&](const char* name) { return "move 600 700\nsnap " + (head / name).string() + "\n"; };
    const POINT cancel = chooser.Dlu(383 + 25, 235 + 7);
    StartOnTheFolder();
    ASSERT_EQ(RunHeadless("wait 4000\n" + snap("before.png") + OpenChooser() + chooser.Click(cancel) + "wait 1000\n" +
                          snap("cancelled.png") + ChooseBoth() + snap("compare.png") + "close\n"),
              0)
        << vemo::test::ReadFile(root / "program.out");
    int choosers = 0;
    for (const std::string& line : Lines(vemo::test::ReadFile(root / "trace.txt")))
        choosers += line.rfind("shown\t", 0) == 0 && line.find("\t选择对比文献\t") != std::string::npos;
    EXPECT_EQ(choosers, 2);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(head / "before.png", head / "cancelled.png", kClientW, kClientH), 0);

    // The empty pane: its picture over the pane and "全文不存在" in the middle; the other
    // pane's reader with its document.
    const int emptyX = emptyLeft ? 0 : kRightX, emptyW = emptyLeft ? kLeftW : kClientW - kRightX;
    const auto shot = vemo::test::displayed::Rgb(head / "compare.png", 0, 0, kClientW, kClientH);
    ASSERT_EQ(shot.size(), size_t(kClientW) * kClientH);
    const COLORREF picture = RGB(242, 245, 250);
    EXPECT_EQ(shot[size_t(kReaderTop + 100) * kClientW + emptyX + 20], picture);
    const int middleY = (kReaderTop - 25 + kClientH) / 2;
    int message = 0, elsewhere = 0;
    for (int y = kReaderTop; y < kClientH; ++y)
        for (int x = emptyX; x < emptyX + emptyW; ++x) {
            const bool middle = std::abs(y - middleY) < 20 && std::abs(x - (emptyX + emptyW / 2)) < 100;
            (middle ? message : elsewhere) += shot[size_t(y) * kClientW + x] != picture;
        }
    EXPECT_GT(message, 20);
    EXPECT_EQ(elsewhere, 0);
    const int textX = emptyLeft ? kRightX : 0, textW = emptyLeft ? kClientW - kRightX : kLeftW;
    const auto page = ReaderDrawing(withText.file, textW, kReaderH, root / "alone.png");
    EXPECT_GT(Ink(page), 500);
    EXPECT_EQ(Differing(shot, kClientW, textX, kReaderTop, page, textW, kReaderH), 0);
    EXPECT_EQ(vemo::test::ReadFile(root / "messagebox.log"), "");
}
