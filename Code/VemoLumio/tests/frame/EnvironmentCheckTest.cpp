// The environment check: the report's rows for made-up computers (the converter component's
// states), the dialog 209 over a stand-in component drawn headless (columns, rows, the shown
// text, the download link of the add-in row) and its failure text when the component cannot be
// made, and the same dialog shown by the main window on a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/hosts/ConverterStandIn.h"
#include "Code/VemoLumio/Frame/TestResultDlg.h"
#include "Code/VemoLumio/tests/RecordedBoxes.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"

namespace {

namespace fs = std::filesystem;
using converter_standin::SStates;
using frame_test::FrameVault;
using frame_test::Lines;

// Rows are compared whole with this text, and the click test looks in shell.log for the address at
// its end, so the remedy and that expectation have to change together.
constexpr wchar_t kDownloadRemedy[] = L"推荐安装转换插件，插件下载地址：https://www.microsoft.com/zh-cn/download/details.aspx?id=7";
constexpr wchar_t kSpooler[] = L"推荐到“服务”中启动“Print Spooler”";

// The arguments stand in the order of the check's kinds, because the state array is indexed by
// kind: 0 Word, 1 Excel, 2 PowerPoint, 3 add-in, 4 spooler, 5 NoteExpress. The first three are
// Office major versions, with 0 for not installed, 11 for 2003, 12 for 2007, 14 for 2010 and 15
// for 2013; the others are 0 or 1. The default -1 for `failing` matches no kind, so each question
// is answered.
SStates States(BYTE word, BYTE excel, BYTE powerPoint, BYTE addIn, BYTE spooler, BYTE noteExpress, int failing = -1) {
    SStates s;
    s.state = {word, excel, powerPoint, addIn, spooler, noteExpress};
    s.failingKind = failing;
    return s;
}

// The add-in byte counts only for Word 12: Word 14 with add-in 0 gives no row. A stopped spooler
// gives a row to Excel and PowerPoint from version 12 on, while a missing or older program gets
// its install remedy instead.
TEST(EnvironmentCheck, RowsForEachComputer) {
    const struct {
        const char* what;
        SStates states;
        bool complete;
        std::vector<SEnvironmentRow> rows;
    } cases[] = {
        {"Word 2007 without the add-in, Excel 2003, PowerPoint 2010 without the spooler",
         States(12, 11, 14, 0, 0, 0), true,
         {{L"Word版本为2007，但是没有安装转换插件", kDownloadRemedy, true},
          {L"Excel版本低于2007", L"推荐安装\"Microsoft Office Excel 2007\"以上版本"},
          {L"PowerPoint版本为2007以上版本，但是没有启动打印服务", kSpooler}}},
        {"Office 2010 with a running spooler", States(14, 14, 14, 0, 1, 0), true, {}},
        {"no Word, Excel 2003, PowerPoint 2013 without the spooler", States(0, 11, 15, 1, 0, 0), true,
         {{L"没有安装Word", L"推荐安装\"Microsoft Office Word 2007\"以上版本"},
          {L"Excel版本低于2007", L"推荐安装\"Microsoft Office Excel 2007\"以上版本"},
          {L"PowerPoint版本为2007以上版本，但是没有启动打印服务", kSpooler}}},
        {"Office 2007 with the add-in, spooler stopped; Word gets no spooler row", States(12, 12, 0, 1, 0, 0), true,
         {{L"Excel版本为2007，但是没有启动打印服务", kSpooler},
          {L"没有安装PowerPoint", L"推荐安装\"Microsoft Office PowerPoint 2007\"以上版本"}}},
        {"the NoteExpress add-in", States(15, 15, 15, 0, 1, 1), true,
         {{L"安装了NoteExpress的插件，可能会导致转换失败", L"推荐到Word的选项中去禁用该加载项"}}},
        {"the spooler question fails after Word's row", States(5, 14, 14, 0, 0, 0, 4), false,
         {{L"Word版本低于2007", L"推荐安装\"Microsoft Office Word 2007\"以上版本"}}},
    };
    for (const auto& c : cases) {
        // The lambda stands where the converter component would answer. The failing kind returns
        // before `state` is written, as a failed call leaves no answer.
        CEnvironmentCheck check([&](int kind, BYTE* state) {
            if (kind == c.states.failingKind) return E_FAIL;
            *state = c.states.state[static_cast<size_t>(kind)];
            return S_OK;
        });
        // A failed question makes the result false but keeps the rows found before it. In the last
        // case Word 5 gives a row, Excel 14 and PowerPoint 14 wait on the spooler, kind 4 fails,
        // and Word's row alone is left.
        EXPECT_EQ(check.CheckAll(), c.complete) << c.what;
        EXPECT_EQ(check.Rows(), c.rows) << c.what;
    }
}

// The dialog as it opens: the controls read and the client area written to a picture, then
// `act` (clicks) and OK.
struct SShownDialog {
    std::vector<int> widths;
    std::vector<int> formats;
    std::vector<std::vector<std::wstring>> rows;
    // Each row's lParam; 1 marks the row whose remedy can be clicked to open the download page, 0
    // the others.
    std::vector<LPARAM> data;
    bool problemsShown = false, allClearShown = false;
    // In the dialog's client coordinates, so that it can be used directly on the pixels of the
    // picture.
    RECT listRect{};
    fs::path picture;
};

// A timer procedure has no parameter for a caller's pointer, so Show hands its result and the
// clicks to Inspect through these two. They are set only while one dialog runs, which rules out
// nested calls of Show.
SShownDialog* g_shown = nullptr;
std::function<void(HWND)> g_act;

// Called from the dialog's own modal loop, since DoModal does not return to the test until the
// dialog is closed. The state is read first, then the picture is written, then `act` runs, so that
// clicks and tips can't alter what was recorded.
void CALLBACK Inspect(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dlg = FindWindowW(nullptr, L"环境检测报告");
    // The timer starts before the dialog exists; returning here leaves it running, and the next
    // tick looks again.
    if (!dlg || !IsWindowVisible(dlg)) return;
    // Stopped before anything else, so that a later tick can't add the columns and rows a second
    // time.
    KillTimer(nullptr, timer);
    SShownDialog& s = *g_shown;
    HWND list = GetDlgItem(dlg, CTestResultDlg::kIdList);
    for (int c = 0; c < 3; ++c) {
        s.widths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0)));
        LVCOLUMNW col{};
        col.mask = LVCF_FMT;
        SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
        // Only the justification bits are kept; other format flags of the column would spoil the
        // comparison with LVCFMT_LEFT and LVCFMT_CENTER.
        s.formats.push_back(col.fmt & LVCFMT_JUSTIFYMASK);
    }
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < count; ++r) {
        std::vector<std::wstring> row;
        for (int c = 0; c < 3; ++c) {
            wchar_t text[512] = {};
            LVITEMW item{};
            item.iSubItem = c;
            item.pszText = text;
            item.cchTextMax = 512;
            // This message takes the row from wParam and the column from iSubItem, whereas
            // LVM_GETITEMW below takes the row from iItem.
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
            row.push_back(text);
        }
        s.rows.push_back(row);
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = r;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        s.data.push_back(item.lParam);
    }
    // IsWindowVisible also asks about the parents, so these two answers mean something only
    // because the dialog itself was found visible above.
    s.problemsShown = IsWindowVisible(GetDlgItem(dlg, CTestResultDlg::kIdProblemsText));
    s.allClearShown = IsWindowVisible(GetDlgItem(dlg, CTestResultDlg::kIdAllClearText));
    GetWindowRect(list, &s.listRect);
    // A RECT is passed as its two corner points, hence the count of 2; a null source window means
    // screen coordinates.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&s.listRect), 2);
    // Paints at once, children included, so the picture doesn't depend on paint messages still
    // waiting.
    RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vemo::platform::gdi::SaveWindowSurfacePng(dlg, s.picture.wstring());
    if (g_act) g_act(list);
    // Posted rather than sent, so the dialog closes from its own loop after this procedure has
    // returned.
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
}

SShownDialog Show(const fs::path& picture, std::function<void(HWND)> act = {}) {
    SShownDialog shown;
    shown.picture = picture;
    g_shown = &shown;
    g_act = std::move(act);
    // With no window the system picks the timer's id and the thread's message loop calls Inspect.
    // It has to be set before DoModal, which blocks.
    SetTimer(nullptr, 0, 10, &Inspect);
    CTestResultDlg dialog;
    EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
    // `shown` is a local, so the pointer must not outlive this call.
    g_shown = nullptr;
    g_act = {};
    return shown;
}

// Clicks the cell of the list (row, sub-item) at its middle.
void ClickCell(HWND list, int row, int sub) {
    RECT r{};
    // LVM_GETSUBITEMRECT reads its question from the rectangle it fills: `top` holds the sub-item
    // and `left` the part wanted. The answer is in the list's client coordinates, which the mouse
    // messages expect too.
    r.top = sub;
    r.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
}

class EnvironmentDialog : public ::testing::Test {
protected:
    void TearDown() override { converter_standin::Unregister(); }
};

TEST_F(EnvironmentDialog, TheFindingsAreNumberedRowsAndTheAddInsRemedyOpensItsPage) {
    converter_standin::Register(States(12, 11, 15, 0, 0, 0));
    // Removed so that the single entry expected below can only come from this test's clicks.
    fs::remove(vemo::test::Root() / "shell.log");
    const fs::path png = vemo::test::Root() / "report.png";
    std::wstring unfolded;
    RECT tipRect{};
    const SShownDialog s = Show(png, [&](HWND list) {
        ClickCell(list, 0, 1);  // the reason: nothing
        ClickCell(list, 1, 2);  // a remedy without the link: nothing
        ClickCell(list, 0, 2);  // the download hint
        // The mouse resting on the third reason, cut at its column: a tip shows it whole.
        RECT r{LVIR_BOUNDS, 1, 0, 0};
        SendMessageW(list, LVM_GETSUBITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
        SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        HWND tip = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETTOOLTIPS, 0, 0));
        // Brings the tip up now instead of after the hover delay.
        SendMessageW(tip, TTM_POPUP, 0, 0);
        vemo::platform::controls::ShownToolTip(tip, &unfolded, nullptr);
        GetWindowRect(tip, &tipRect);
    });
    EXPECT_EQ(unfolded, L"PowerPoint版本为2007以上版本，但是没有启动打印服务");
    EXPECT_GT(tipRect.right - tipRect.left, 140) << "wider than the column that cuts it";
    EXPECT_EQ(s.widths, (std::vector<int>{40, 140, 260}));
    EXPECT_EQ(s.formats, (std::vector<int>{LVCFMT_CENTER, LVCFMT_LEFT, LVCFMT_LEFT}));
    ASSERT_EQ(s.rows.size(), 3u);
    EXPECT_EQ(s.rows[0], (std::vector<std::wstring>{L"1", L"Word版本为2007，但是没有安装转换插件", kDownloadRemedy}));
    EXPECT_EQ(s.rows[1][0], L"2");
    EXPECT_EQ(s.rows[2], (std::vector<std::wstring>{L"3", L"PowerPoint版本为2007以上版本，但是没有启动打印服务", kSpooler}));
    EXPECT_EQ(s.data, (std::vector<LPARAM>{1, 0, 0}));
    EXPECT_TRUE(s.problemsShown);
    EXPECT_FALSE(s.allClearShown);
    const auto shell = Lines(vemo::test::ReadFile(vemo::test::Root() / "shell.log"));
    // Three cells were clicked, and only the download hint may have reached the shell.
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_NE(shell[0].find("\thttps://www.microsoft.com/zh-cn/download/details.aspx?id=7\t"), std::string::npos);

    // The picture: the text above the list in ink, the list's three rows in ink, white below.
    CImage image;
    ASSERT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
    const int w = image.GetWidth(), h = image.GetHeight();
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, w, h);
    ASSERT_EQ(px.size(), size_t(w) * h);
    // Counts the pixels whose red is below 110; the right and bottom edges are left out.
    auto inkIn = [&](int l, int t, int r, int b) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += GetRValue(px[size_t(y) * w + x]) < 110;
        return n;
    };
    const RECT& list = s.listRect;
    EXPECT_GT(inkIn(10, 8, w - 10, list.top - 4), 100);             // text 1016
    // The columns are 40 and 140 wide, so x from 42 to 180 lies within the reasons and leaves out
    // the row numbers.
    EXPECT_GT(inkIn(list.left + 42, list.top + 24, list.left + 180, list.top + 70), 100);  // reasons
    EXPECT_EQ(inkIn(list.left + 4, list.bottom - 30, list.right - 4, list.bottom - 4), 0);   // no fourth row
}

TEST_F(EnvironmentDialog, AllPresentShowsTheAllClearTextAndAMissingComponentItsMessage) {
    vemo::lumio::test::RecordedBoxes boxes;
    converter_standin::Register(States(14, 14, 14, 0, 1, 0));
    SShownDialog s = Show(vemo::test::Root() / "clear.png");
    EXPECT_TRUE(s.rows.empty());
    EXPECT_TRUE(s.allClearShown);
    EXPECT_FALSE(s.problemsShown);
    EXPECT_TRUE(boxes.texts.empty());

    // No component, one without the interface, one whose call fails after Word's row.
    const std::wstring failed = L"提示|转换文件组件创建失败，请修复后重试。";
    for (int variant = 0; variant < 3; ++variant) {
        boxes.texts.clear();
        // Clears the previous registration; for variant 0 this is the whole setup.
        converter_standin::Unregister();
        if (variant == 1) {
            SStates states = States(14, 14, 14, 0, 1, 0);
            states.noInterface = true;
            converter_standin::Register(states);
        }
        // Word 0 gives the row for a missing Word, then kind 1, Excel, fails. The dialog therefore
        // shows one row and the problems text besides the message, while the other variants have
        // neither row nor text.
        if (variant == 2) converter_standin::Register(States(0, 14, 14, 0, 1, 0, 1));
        s = Show(vemo::test::Root() / "failed.png");
        EXPECT_EQ(boxes.texts, (std::vector<std::wstring>{failed})) << variant;
        EXPECT_EQ(s.rows.size(), variant == 2 ? 1u : 0u) << variant;
        EXPECT_EQ(s.problemsShown, variant == 2) << variant;
    }
}

// The real component (libFolio.so registered in the test root) answers for the machine, from
// the office stand-ins the converter drives: the word processor alone registered, then its
// spreadsheet and presentation siblings too (as tools/install-root lays them), which export
// through the layout engine; without that engine their PDF export cannot run.
TEST_F(EnvironmentDialog, TheRegisteredComponentAnswersForTheMachine) {
    vemo::lumio::test::RecordedBoxes boxes;
    ASSERT_EQ(vemo::test::ProgramOutput("vemo-regsvr", {(vemo::test::BinDir() / "libFolio.so").string()}),
              "DllRegisterServer 0x00000000\n");
    ASSERT_EQ(vemo::test::RunProgram("wordhost", {"-RegServer"}), 0);
    SShownDialog s = Show(vemo::test::Root() / "real.png");
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0][1], L"没有安装Excel");
    EXPECT_EQ(s.rows[1][1], L"没有安装PowerPoint");
    EXPECT_TRUE(s.problemsShown);

    ASSERT_EQ(vemo::test::RunProgram("wordhost", {"--app", "excel", "-RegServer"}), 0);
    ASSERT_EQ(vemo::test::RunProgram("wordhost", {"--app", "powerpoint", "-RegServer"}), 0);
    s = Show(vemo::test::Root() / "whole.png");
    // The message names the first unexpected reason; the inner test keeps it from indexing an
    // empty list.
    EXPECT_TRUE(s.rows.empty()) << vemo::text::WideToUtf8(s.rows.empty() ? L"" : s.rows[0][1]);
    EXPECT_TRUE(s.allClearShown);

    setenv("VEMO_OFFICE_ENGINE", "/nonexistent/soffice", 1);
    s = Show(vemo::test::Root() / "no-engine.png");
    // Unset before the ASSERT, which would otherwise leave the variable set for later tests when
    // it fails. Word is installed here too but gets no row, as a missing print service is reported
    // only for Excel and PowerPoint.
    unsetenv("VEMO_OFFICE_ENGINE");
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0][1], L"Excel版本为2007以上版本，但是没有启动打印服务");
    EXPECT_EQ(s.rows[1][1], L"PowerPoint版本为2007以上版本，但是没有启动打印服务");
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FrameVault, TheMainWindowShowsTheReportOnTheDisplayAsDrawnHeadless) {
    // Headless: F3 in the main window, the report snapped and closed.
    const fs::path dir = vemo::test::Root();
    // The first close ends the report, the second the main window, so that the host can exit.
    vemo::test::WriteFile(dir / "head.txt", "key F3\nsnap " + (dir / "headless.png").string() + "\nclose\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "head.txt").c_str(), 1);
    int status = -1;
    // The six numbers follow the order of States: Word 2007 without the add-in, Excel 2003 and
    // PowerPoint 2013 without the spooler, the computer of the three-row test above.
    Host({"--converter", "12,11,15,0,0,0", "--size", "1280x800"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    CImage head;
    ASSERT_TRUE(SUCCEEDED(head.Load((dir / "headless.png").wstring().c_str())));
    const int w = head.GetWidth(), h = head.GetHeight();
    EXPECT_GT(w, 400);
    EXPECT_GT(h, 200);

    // Skipped only here, so the headless half is checked on machines without a display as well.
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = dir / "shown";
    fs::create_directories(shown);
    // This script has no close: the long wait keeps the report open after its snap.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-frame",
                                                  {"--converter", "12,11,15,0,0,0", "--size", "1280x800"},
                                                  "key F3\nwait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "headless.png", shown / "done.png", w, h), 0);
    // The report must also be found within the picture of the whole screen; -1 means it was not.
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", dir / "headless.png", 60).first, -1);
}

}  // namespace
