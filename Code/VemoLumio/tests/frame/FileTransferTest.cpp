// The file transfer window over the real data server: the user's `file_transfer` rows, the
// check boxes, the retry of each kind, the live updates and the clearing of the list; and
// the answer-code mappings and the size text.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/VemoLumio/Frame/FileTransferDlg.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/RecordedBoxes.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Window/Window.h"
#include "tests/support/DisplayedRun.h"

namespace {

namespace fs = std::filesystem;
using namespace file_transfer;

// The same answer code means different things by direction, so each table row carries both
// results. 1002 gives 0 for an upload and 5 for a download, and 1003 has a result of its own (10)
// for uploads while a download gets the general 7. Codes outside the known range, here 0 and -5,
// fall to the general pair 3 and 7.
TEST(FileTransferMappings, AnswerCodesAndSizes) {
    const struct {
        int code, upload, download;
    } codes[] = {{1000, 4, 8}, {1001, 1, 7}, {1002, 0, 5}, {1003, 10, 7}, {1004, 9, 9}, {0, 3, 7}, {-5, 3, 7}};
    for (const auto& c : codes) {
        EXPECT_EQ(UploadErrorOf(c.code), c.upload) << c.code;
        EXPECT_EQ(DownloadErrorOf(c.code), c.download) << c.code;
    }
    // The unit is chosen from the byte count before rounding: 1048575 is one byte short of a
    // megabyte, so it stays in KB, and 1023.999 rounds to 1024.00KB. One byte more gives 1.00MB.
    const struct {
        int64_t bytes;
        const wchar_t* text;
    } sizes[] = {{0, L"0.00KB"}, {1536, L"1.50KB"}, {1048575, L"1024.00KB"}, {1048576, L"1.00MB"},
                 {1073741824, L"1.00GB"}, {5368709120LL, L"5.00GB"}};
    for (const auto& s : sizes) EXPECT_EQ(FormatTransferSize(s.bytes), s.text) << s.bytes;
}

// Handles what is already queued for this thread and returns once the queue is empty; it never
// waits for new messages. The tests call it after creating, clicking or destroying a window, so
// that posted messages are handled before the next check.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Seeds a unit, a folder and one record through the running server, stops it to write the transfer
// rows directly, then starts it again for the tests to open their windows on. The order matters:
// the rows refer to the seeded record's id, and the insert has to fall between Stop and Start.
class FileTransferWindow : public frame_test::FrameVault {
protected:
    const std::wstring user = L"tester";
    fs::path files;
    std::wstring unit, record;

    void SetUp() override {
        FrameVault::SetUp();
        ZySysUser::Instance().SetUser(user);
        unit = recordvault_test::SeedUnit(sb(), user, L"单元");
        const std::wstring folder = recordvault_test::SeedFolder(sb(), user, unit, unit, L"文献夹");
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"题录";
        r->sDOI = L"10.1/transfer";
        record = recordvault_test::SeedRecord(sb(), user, unit, folder, r);
        files = vemo::test::Root() / "files";
        fs::create_directories(files);
        // The sizes are picked for the size column: 1536 bytes shows as 1.50KB and 1048576 as
        // 1.00MB. The two "gone" files in the rows below are deliberately not written here, so
        // their rows point at nothing on disk.
        vemo::test::WriteFile(files / "a.pdf", std::string(1536, 'a'));
        vemo::test::WriteFile(files / "big.bin", std::string(1048576, 'b'));
        vemo::test::WriteFile(files / "note.png", "png");
        // The rows go straight into the stopped server's database, as its own sync writes them.
        vault.Stop();
        // Builds one values tuple; the user, record, adjunct, note and time are the same in each.
        // The texts are joined in as they are, so a path or message given here must not hold a
        // single quote.
        const auto row = [&](const fs::path& path, int type, int error, const std::string& message) {
            return "('" + frame_test::U(user) + "','" + path.string() + "'," + std::to_string(type) + ",'" +
                   frame_test::U(record) + "','adj','note-x'," + std::to_string(error) + ",'" + message +
                   "','2026-01-02 03:04:05')";
        };
        // Five rows for the tester, each with a different adjunct type and error id, and a sixth
        // for another user. That last one must neither appear in the window nor vanish when the
        // tester's list is cleared.
        const std::string sql =
            "insert into file_transfer (user_id,file_path,adjunct_type,literature_id,adjunct_id,note_id,error_id,"
            "error_msg,transfer_time) values " +
            row(files / "a.pdf", 0, 0, "") + "," + row(files / "gone.html", 3, 3, "(500)") + "," +
            row(files / "big.bin", 7, 7, "") + "," + row(files / "Gone.DOC", 2, 4, "") + "," +
            row(files / "note.png", 1, 2, "") + ",('someone-else','/x',0,'l','a','n',0,'','2026-01-01 00:00:00')";
        ASSERT_EQ(vemo::test::RunProgram("host-recordvault-schema", {"query", (vemo::test::Root() / "q.txt").string(), sql}), 0);
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        INetCourier::Initialize();
        ZySysUser::Instance().SetUser(user);
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        // The account name is stored in its scrambled form, not as plain text.
        RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(user).c_str());
    }
    void TearDown() override { INetCourier::Uninitialize(); }
};

// Drives one window through its whole life by messages. The steps build on each other: the retry
// needs all rows checked by the step before, and the live updates overwrite the texts that the
// retry left, so a step cannot be moved or dropped alone.
TEST_F(FileTransferWindow, ShowsTheUsersRowsDrawnAndRetriesUpdatesAndClearsThem) {
    CFileTransferDlg dlg(sb());
    HWND h = dlg.Create(nullptr);
    ASSERT_NE(h, nullptr);
    Pump();
    wchar_t title[64] = {};
    GetWindowTextW(h, title, 64);
    EXPECT_STREQ(title, L"文件同步失败信息");
    ASSERT_EQ(dlg.RowCount(), 5);
    // The reason is the text of the row's error id followed by the stored message: id 3 with
    // "(500)" gives the server error text ending in "(500)". Ids 0, 2, 3 and 4 read as failed
    // uploads, 7 as a failed download.
    const std::vector<std::vector<std::wstring>> expected = {
        {L"1", L"a.pdf", L"文件上传失败：文件过大。", L"1.50KB"},
        {L"2", L"gone.html", L"文件上传失败：服务器错误。(500)", L"0.00KB"},
        {L"3", L"big.bin", L"文件下载失败：服务器错误。", L"1.00MB"},
        {L"4", L"Gone.DOC", L"文件上传失败：不支持的类型。", L"0.00KB"},
        {L"5", L"note.png", L"文件上传失败：超时。", L"0.00KB"},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dlg.CellText(i, 0), expected[i][0]);
        EXPECT_EQ(dlg.CellText(i, 1), expected[i][1]);
        EXPECT_EQ(dlg.CellText(i, 2), expected[i][2]);
        EXPECT_EQ(dlg.CellText(i, 3), L"2026-01-02 03:04:05");
        // Column 5 holds the full path; comparing just the folder part lets one check serve all
        // rows.
        EXPECT_EQ(dlg.CellText(i, 5).substr(0, files.wstring().size()), files.wstring());
    }
    EXPECT_EQ(dlg.CellText(4, 4), L"0.00KB");  // 3 bytes
    HWND list = dlg.List();
    // The mask keeps the four styles the window must have, so further styles on the list do not
    // fail the test.
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) &
                  (LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER),
              LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);

    // Drawn: each row carries text, the list below the last row none.
    const fs::path png = vemo::test::Root() / "transfer.png";
    // RDW_UPDATENOW paints before the call returns, so the picture saved next shows the rows and
    // not an earlier surface.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(h, png.wstring()));
    RECT listRect{};
    GetWindowRect(list, &listRect);
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&listRect), 2);
    // Counts dark pixels in a strip 400 wide, starting just inside the list's left edge. A pixel
    // counts when its three channels add up to less than 200: black does, while a grey of 80, 80,
    // 80 (240) does not, which keeps light grid lines out.
    const auto inked = [&](int top, int bottom) {
        const auto px = vemo::test::displayed::Rgb(png, listRect.left + 2, top, 400, bottom - top);
        int n = 0;
        for (uint32_t c : px) n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
        return n;
    };
    RECT last{};
    for (int i = 0; i < 5; ++i) {
        RECT r{};
        // The message reads from left which rectangle is wanted and then overwrites it with the
        // answer, so it has to be set anew for each row. The answer is relative to the list, hence
        // listRect.top is added below.
        r.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        EXPECT_GT(inked(listRect.top + r.top, listRect.top + r.bottom), 20) << "row " << i;
        last = r;
    }
    // The margins of 2 and 4 pixels keep the last row's edge and the list's border out of the
    // count.
    EXPECT_EQ(inked(listRect.top + last.bottom + 2, listRect.bottom - 4), 0);

    // A click on a row's check box; all of them check "全选", unchecking one clears it.
    const auto clickBox = [&](int row) {
        RECT r{};
        r.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        // Eight pixels in from the row's left edge and halfway down lands on the check box rather
        // than on the text.
        const LPARAM at = MAKELPARAM(r.left + 8, (r.top + r.bottom) / 2);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
        Pump();
    };
    // The state is read before each click, so "全选" is seen unchecked with none to four rows
    // checked; the fifth click alone may set it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(IsDlgButtonChecked(h, CFileTransferDlg::kIdAll), BST_UNCHECKED) << i;
        clickBox(i);
    }
    EXPECT_EQ(IsDlgButtonChecked(h, CFileTransferDlg::kIdAll), BST_CHECKED);
    clickBox(2);
    EXPECT_EQ(IsDlgButtonChecked(h, CFileTransferDlg::kIdAll), BST_UNCHECKED);
    // CheckDlgButton changes the box without notifying the dialog, so the command a real click
    // would send follows by hand. It checks all rows again, including the one just unchecked,
    // which the retry below relies on.
    CheckDlgButton(h, CFileTransferDlg::kIdAll, BST_CHECKED);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(CFileTransferDlg::kIdAll, 0), 0);

    // The retry of each kind, answered by the data server (which syncs no account here).
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(CFileTransferDlg::kIdRetry, 0), 0);
    EXPECT_EQ(dlg.CellText(0, 2), L"上传失败，请重试");  // no unit's folder holds the file
    EXPECT_EQ(dlg.CellText(1, 2), L"正在同步...");      // a web page is queued even when gone
    EXPECT_EQ(dlg.CellText(2, 2), L"处于离线状态无法下载");  // the server counts the user off line
    EXPECT_EQ(dlg.CellText(3, 2), L"本地文件不存在无法上传...");
    EXPECT_EQ(dlg.CellText(4, 2), L"上传失败，请重试");  // the note cannot be read

    // Live updates find their row without regard to case.
    auto failed = std::make_shared<SWebApiResult>();
    // Code 1003 maps to upload error 10, the full-storage text, and the result's message is
    // appended to it. The same object serves the later calls, so "(满)" also ends the download
    // text, where 1002 maps to error 5.
    failed->nIsSuccess = 0;
    failed->nErrorCode = 1003;
    failed->sErrorMessage = L"(满)";
    std::shared_ptr<SAdjunctInfo> adjunct;
    std::wstring upper = (files / "A.PDF").wstring();
    dlg.OnUploadFileNotify(upper, adjunct, failed);
    EXPECT_EQ(dlg.CellText(0, 2), L"用户存储空间已满，请扩容或删除不需要的资料(满)");
    // A live update also replaces the row's time, not just its reason.
    EXPECT_NE(dlg.CellText(0, 3), L"2026-01-02 03:04:05");
    failed->nErrorCode = 1002;
    dlg.OnDownloadFileNotify((files / "big.bin").wstring(), adjunct, failed);
    EXPECT_EQ(dlg.CellText(2, 2), L"文件下载失败：文件过大。(满)");
    // This notice carries a code but no message, so the text ends with the "(500)" the row was
    // loaded with; the retry in between did not erase it.
    dlg.OnUploadFailedNotice(1000, (files / "gone.html").wstring());
    EXPECT_EQ(dlg.CellText(1, 2), L"文件上传失败：不支持的类型。(500)");
    // A result left at its default values counts as success.
    auto ok = std::make_shared<SWebApiResult>();
    dlg.OnUploadFileNotify(upper, adjunct, ok);
    EXPECT_EQ(dlg.CellText(0, 2), L"同步成功");
    dlg.OnUploadFileNotify(L"/nowhere", adjunct, failed);  // no row: nothing changes

    // Clearing removes every record of the user, shown or not.
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(CFileTransferDlg::kIdClear, 0), 0);
    EXPECT_EQ(dlg.RowCount(), 0);
    RecordList<SFileTransferInfo> left;
    sb().GetFileTransferInfo(left, user, 1);  // answers "none" with an error code
    EXPECT_TRUE(left.empty());
    // The other user's row is still there, so the clearing is bound to the window's user.
    EXPECT_EQ(sb().GetFileTransferInfo(left, L"someone-else", 1), 0);
    EXPECT_EQ(left.size(), 1u);
    DestroyWindow(h);
    Pump();
}

// Measures the click positions on a window in this process, then has a separate program replay
// them from a script against the same server. This holds as long as both windows have the same
// layout and list the rows in the same order.
TEST_F(FileTransferWindow, AScriptChecksARowAndRetriesItInTheProgramsWindowAndTheDisplayShowsIt) {
    // Where the second row's check box and "重试勾选" are, from a window of the same template.
    CFileTransferDlg probe(sb());
    HWND h = probe.Create(nullptr);
    ASSERT_NE(h, nullptr);
    Pump();
    ASSERT_EQ(probe.RowCount(), 5);
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageW(probe.List(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    // The row's rectangle is relative to the list and the button's is in screen coordinates; both
    // are brought to the dialog's client area, which the script's clicks use.
    MapWindowPoints(probe.List(), h, reinterpret_cast<POINT*>(&row), 2);
    RECT retry{};
    GetWindowRect(GetDlgItem(h, CFileTransferDlg::kIdRetry), &retry);
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&retry), 2);
    DestroyWindow(h);
    Pump();
    const std::string script = "click " + std::to_string(row.left + 8) + " " + std::to_string((row.top + row.bottom) / 2) +
                               "\nclick " + std::to_string((retry.left + retry.right) / 2) + " " +
                               std::to_string((retry.top + retry.bottom) / 2) + "\n";
    const fs::path dir = vemo::test::Root() / "scripted";
    fs::create_directories(dir);
    vemo::test::WriteFile(dir / "script.txt", script);
    // (Bounded: a run that does not end is a failure with its trace, not a test that hangs.)
    const std::string out = vemo::test::ProgramOutput(
        "/bin/sh", {"-c", "cd '" + dir.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt timeout 120 '" +
                              (vemo::test::TestBinDir() / "host-vemolumio-account").string() + "' transfer --user tester"});
    ASSERT_NE(out.find("result "), std::string::npos) << out << vemo::test::ReadFile(dir / "trace.txt");
    // Only the checked web page was retried.
    EXPECT_NE(out.find("row 2\t正在同步..."), std::string::npos) << out;
    // The program numbers its rows from 1, so this is a.pdf. It was not checked and must keep the
    // text it was seeded with.
    EXPECT_NE(out.find("row 1\t文件上传失败：文件过大。"), std::string::npos) << out;
    EXPECT_NE(out.find("result 2"), std::string::npos) << out;

    // Skipping this late leaves the scripted checks above in force on a machine without a display.
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-account", {"transfer", "--user", "tester"},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::ReadFile(shown / "trace.txt").find("文件同步失败信息"), std::string::npos);
    // A first coordinate of -1 means the drawn window was not found in the picture of the screen.
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 1000).first, -1)
        << vemo::test::ReadFile(shown / "stderr");
}

}  // namespace
