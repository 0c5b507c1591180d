// The record sheet over the real data server under the test's root: the view's records read
// by key, and the record-fields page writing one field per edit, the type change and the
// notice that follows, the title check, unchanged values, the lock box, and notices about
// other records.
#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/MultiLineListView.h"
#include "Code/GridView/PreviewDlg.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

using GridView::CMultiLineListCtrl;

namespace {

// The one account behind the seeding, the process's current user and the direct reads and writes
// on the data server.
const std::string kUser = "sheeter";

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

// Runs this thread's message loop until done returns true or ms milliseconds have passed, and
// returns the last answer of done. Notices reach the page while messages are dispatched here, so a
// test that waits for one has to pump instead of sleeping.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // WaitMessage has no timeout of its own. A timer message every 10 ms wakes it, so the deadline
    // is still checked when nothing else arrives.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    bool ok = false;
    while (!(ok = done()) && std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        // The messages just dispatched may have met the condition, so it is asked again before the
        // thread blocks.
        if ((ok = done())) break;
        WaitMessage();
    }
    KillTimer(nullptr, timer);
    return ok;
}

// Counts the record notices that reach this process.
struct SNoticeCounter : IZyDataNotice {
    // Each notice that carries a record adds its key, repeats included, so the list is also a
    // count.
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override {
        if (liter) keys.push_back(liter->sLiterGuid);
    }
    std::vector<std::wstring> keys;
};

// Every test gets its own data server with one folder of three seeded records: keys[0] becomes a
// journal article, keys[1] a book, and keys[2] stays as seeded. Tests change the store directly
// through Write and SetStoredLock, act on the page through Click and Edit, and read the result
// back from the store, not from the page.
class RecordSheetVault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        SetSyncroName(W(kUser));
        ZySysUser::Instance().SetUser(W(kUser));
        // Starts at -1, so the check for 0 can't pass unless the program's exit status was really
        // filled in.
        int status = -1;
        const std::string out =
            vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", kUser, "--folders", "1", "--records", "3"}, &status);
        ASSERT_EQ(status, 0);
        Json::Value seed;
        std::istringstream in(out);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) << out;
        unit = W(seed["units"][0]["guid"].asString());
        for (const Json::Value& r : seed["units"][0]["folders"][0]["records"]) keys.push_back(W(r["guid"].asString()));
        // Tests index keys up to 2. A fatal failure here makes gtest skip the test body, though
        // TearDown still runs.
        ASSERT_EQ(keys.size(), 3u);
        // A journal article and a book.
        Write(keys[0], [](SLiteratureInfo& r) {
            r.sStyle = L"5";
            r.sMedia = r.sSource = L"旧刊名";
            // A field is written only when its bit is in the mask: 0x10 goes with sStyle, as in
            // the book's write below, and the other two go with sMedia and sSource.
            r.nMask = 0x10 | 0x08 | 0x2000000;
        });
        Write(keys[1], [](SLiteratureInfo& r) {
            r.sStyle = L"1";
            r.nMask = 0x10;
        });
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"RecordSheetVaultHost";
        // The result is not checked because the class stays registered: when several tests run in
        // one process, later calls fail and the existing class is used.
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 420, 560, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(host, SW_SHOW);
        // Answers each message box with OK instead of letting it block the test, and keeps its
        // text as "caption|text" for the checks.
        vemo::platform::window::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
            boxes.push_back(caption + L"|" + text);
            return IDOK;
        });
    }
    void TearDown() override {
        // The responder captures this fixture, so it is removed before the fixture goes away.
        vemo::platform::window::SetMessageBoxResponder(nullptr);
        // The page was created on host, so it is released before that window is destroyed.
        page.reset();
        DestroyWindow(host);
    }
    // Writes straight to the data server, past the page, which is how tests imitate a change made
    // elsewhere. Both masks start at 0, so change must set the mask bits as well as the values. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    void Write(const std::wstring& key, const std::function<void(SLiteratureInfo&)>& change) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->nMask = r->nMask2 = 0;
        r->sLiterGuid = key;
        change(*r);
        ASSERT_EQ(vault.sb().UpdateLiteratureInfo(r, unit, W(kUser), L""), 0);
    }
    // Never returns null: a failed read is reported by the EXPECT, and the caller gets an empty
    // record it can still dereference.
    std::shared_ptr<SLiteratureInfo> Stored(const std::wstring& key) {
        std::shared_ptr<SLiteratureInfo> r;
        EXPECT_EQ(vault.sb().GetLiteratureInfo(r, unit, W(kUser), key, -1, -1), 0);
        return r ? r : std::make_shared<SLiteratureInfo>();
    }
    // Returns -1 when there is no row, which matches neither the locked 1 nor the unlocked 0.
    int StoredLock(const std::wstring& key) {
        std::shared_ptr<SLiteratureRelate> r;
        EXPECT_EQ(vault.sb().GetLiteratureAppendix(r, unit, W(kUser), key, -1), 0);
        return r ? r->nLocked : -1;
    }
    // Call it before Open when the page should start out locked, since the page isn't told of this
    // write by the test.
    void SetStoredLock(const std::wstring& key, int locked) {
        auto r = std::make_shared<SLiteratureRelate>();
        r->sLiterGuid = key;
        r->nLocked = locked;
        r->nMask = 0x80;
        ASSERT_EQ(vault.sb().UpdateLiteratureAppendix(r, unit, W(kUser), L"", 1), 0);
    }
    // Needs the stored state to be ready, because SetLiterature loads the record and its lock.
    // List, Row, Click and Edit work only after it.
    void Open(const std::wstring& key) {
        page = std::make_unique<GridView::CPreviewDlg>();
        ASSERT_TRUE(page->CreatePage(host));
        MoveWindow(page->m_hWnd, 0, 0, 420, 560, TRUE);
        ShowWindow(page->m_hWnd, SW_SHOW);
        ASSERT_EQ(page->SetLiterature(unit, key, 1), 0);
        PumpUntil([] { return false; }, 0);
    }
    CMultiLineListCtrl& List() { return page->View().List(); }
    // Negative when no row has the label. Look the row up again after a type change, since the
    // rows are rebuilt.
    int Row(const std::wstring& label) { return List().FindItem(label.c_str()); }
    void Click(int row, int column) {
        RECT r{};
        ASSERT_TRUE(List().GetCellRect(row, column, &r));
        // Halfway across the cell and 5 pixels below its top, so a tall cell is hit near its first
        // line. A cell with left 100, right 300 and top 40 is clicked at (200, 45).
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, r.top + 5);
        // SendMessageW returns only after the list has handled the click, so an editor is open or
        // committed by the next line.
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, at);
    }
    void Edit(const std::wstring& label, const std::wstring& text) {
        const int row = Row(label);
        ASSERT_GE(row, 0);
        Click(row, 1);
        ASSERT_TRUE(List().IsEditing());
        SetWindowTextW(List().GetEditorHwnd(), text.c_str());
        // Leaving the editor commits it, so the click must land on another row: row 0, or row 1
        // when row 0 is the one edited. Column 0 holds the label.
        Click(row == 0 ? 1 : 0, 0);
    }

    // Declared before page, so it is destroyed after it.
    recordvault_test::VaultWithSwitchboard vault;
    std::wstring unit;
    std::vector<std::wstring> keys;
    HWND host = nullptr;
    std::unique_ptr<GridView::CPreviewDlg> page;
    // In the order shown; empty means that no message box came up.
    std::vector<std::wstring> boxes;
};

}  // namespace

// SetUp stored the old name in both sMedia and sSource, so finding the new one in both shows that
// a single row edit wrote the two fields.
TEST_F(RecordSheetVault, AMediaEditWritesMediaAndSourceTogetherAndClearsTheLock) {
    SetStoredLock(keys[0], 1);
    Open(keys[0]);
    EXPECT_TRUE(page->LockChecked());
    EXPECT_EQ(List().GetItemText(Row(L"刊名"), 1), L"旧刊名");
    Edit(L"刊名", L"新刊名");
    const auto r = Stored(keys[0]);
    EXPECT_EQ(r->sMedia, L"新刊名");
    EXPECT_EQ(r->sSource, L"新刊名");
    EXPECT_EQ(StoredLock(keys[0]), 0);
    EXPECT_FALSE(page->LockChecked());
    EXPECT_TRUE(boxes.empty());
}

// Comparing values can't tell a skipped write from one that stored the same text. The lock can: a
// real field edit clears it, so a lock still at 1 shows that nothing was written.
TEST_F(RecordSheetVault, AnUnchangedValueWritesNothingAndKeepsTheLock) {
    SetStoredLock(keys[0], 1);
    Open(keys[0]);
    const std::wstring before = Stored(keys[0])->sAuthors;
    // Into the authors and away, and into the media and away.
    Click(Row(L"作者"), 1);
    Click(0, 0);
    Click(Row(L"刊名"), 1);
    Click(0, 0);
    EXPECT_EQ(StoredLock(keys[0]), 1);
    EXPECT_TRUE(page->LockChecked());
    EXPECT_EQ(Stored(keys[0])->sAuthors, before);
}

TEST_F(RecordSheetVault, ATypeChangeWritesTheStyleAndTheNoticeRebuildsTheRows) {
    Open(keys[0]);
    ASSERT_GE(Row(L"刊名"), 0);
    // Row 0 holds the record type, and its editor is a combo box.
    Click(0, 1);
    ASSERT_TRUE(List().IsEditing());
    HWND combo = List().GetEditorHwnd();
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // Picks the entry by its item data, the type number, so the test doesn't depend on the order
    // of the list. 1 is the book's style.
    for (int i = 0; i < count; ++i)
        if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 1)
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // CB_SETCURSEL sends no selection notification to the parent, so the choice is committed with
    // the Return key.
    SendMessageW(combo, WM_KEYDOWN, VK_RETURN, 0);
    // The style is stored by the time the key message returns, but the rows change only when the
    // notice arrives, hence the pumping below.
    EXPECT_EQ(Stored(keys[0])->sStyle, L"1");
    // The notice of the change brings the book's rows.
    ASSERT_TRUE(PumpUntil([&] { return Row(L"刊名") < 0; }));
    EXPECT_GE(Row(L"出版者"), 0);
    EXPECT_EQ(List().GetItemText(0, 1), L"图书");
}

TEST_F(RecordSheetVault, ABlankTitleIsRefusedAndWritesNothing) {
    SetStoredLock(keys[0], 1);
    Open(keys[0]);
    const std::wstring title = Stored(keys[0])->sTitle;
    ASSERT_FALSE(title.empty());
    // Blanks get past the row and are refused by the page, which shows the message.
    Edit(L"标题", L"   ");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"更新题录|标题不能为空");
    EXPECT_EQ(Stored(keys[0])->sTitle, title);
    EXPECT_EQ(StoredLock(keys[0]), 1);
    EXPECT_EQ(List().GetItemText(Row(L"标题"), 1), title);  // the row shows the stored title again
    // An empty one is refused by the row itself, without a message.
    Edit(L"标题", L"");
    // Still the one message from the blank title above.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Stored(keys[0])->sTitle, title);
}

TEST_F(RecordSheetVault, TheLockBoxWritesTheLock) {
    Open(keys[0]);
    EXPECT_FALSE(page->LockChecked());
    HWND box = GetDlgItem(page->m_hWnd, GridView::CPreviewDlg::IDC_LOCK);
    // BM_SETCHECK changes the box without a click notification, so the test sends the WM_COMMAND
    // itself.
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(GridView::CPreviewDlg::IDC_LOCK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(StoredLock(keys[0]), 1);
    EXPECT_TRUE(page->LockChecked());
    SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(GridView::CPreviewDlg::IDC_LOCK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(StoredLock(keys[0]), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RecordSheetVault, ANoticeAboutAnotherRecordChangesNothing) {
    Open(keys[0]);
    // Proves that the notice about the other record got here. Without it, an unchanged title could
    // just mean that the notice was still on its way.
    SNoticeCounter counter;
    vault.sb().AttachDataNotice(&counter);
    const std::wstring shownTitle = List().GetItemText(Row(L"标题"), 1);
    Write(keys[2], [](SLiteratureInfo& r) {
        r.sTitle = L"别的记录";
        r.nMask = 0x02;
    });
    EXPECT_TRUE(PumpUntil([&] { return !counter.keys.empty(); }));
    // The counter is a local, so it must be detached before the test ends. The wait above is an
    // EXPECT, not an ASSERT, so that a timeout still reaches this line.
    vault.sb().DetachDataNotice(&counter);
    EXPECT_EQ(List().GetItemText(Row(L"标题"), 1), shownTitle);
    // A notice about its own record refreshes it.
    Write(keys[0], [](SLiteratureInfo& r) {
        r.sTitle = L"另一个进程改的标题";
        r.nMask = 0x02;
    });
    EXPECT_TRUE(PumpUntil([&] { return List().GetItemText(Row(L"标题"), 1) == L"另一个进程改的标题"; }));
}

// Uses a viewer of its own, without the page, so the columns that the page would set up are
// inserted here.
TEST_F(RecordSheetVault, ShowLiteratureRebuildsForAnotherTypeAndKeepsTheRowsForAMissingKey) {
    auto viewer = IMultiLineListViewer::NewObj();
    RECT r{0, 0, 420, 560};
    ASSERT_NE(viewer->Create(host, &r, 100), nullptr);
    viewer->InsertColumn(0, L"字段", 0, 100);
    viewer->InsertColumn(1, L"内容", 0, 300);
    viewer->ShowLiterature(unit, keys[0]);
    auto& list = dynamic_cast<GridView::CMultiLineListView&>(*viewer).List();
    ASSERT_GE(list.FindItem(L"刊名"), 0);
    // The book gets the book's rows, not the article's with its values.
    viewer->ShowLiterature(unit, keys[1]);
    EXPECT_LT(list.FindItem(L"刊名"), 0);
    EXPECT_GE(list.FindItem(L"出版者"), 0);
    EXPECT_EQ(viewer->GetCellText(0, 1), L"图书");
    // Snapshot of the book's rows, to compare with those left after asking for a key that has no
    // record.
    const auto rows = MultiLineViewRows(viewer.get());
    viewer->ShowLiterature(unit, L"0123456789ABCDEF0123456789ABCDEF");
    const auto after = MultiLineViewRows(viewer.get());
    ASSERT_EQ(after.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(after[i].value, rows[i].value);
}

TEST_F(RecordSheetVault, TheHostShowsTheRecordOnThePageWithItsLock) {
    SetStoredLock(keys[0], 1);
    int status = -1;
    // The sheet runs in another process, so the record and its lock can reach it only through the
    // data server.
    const std::string out = vemo::test::ProgramOutput(
        "host-gridview-sheet",
        {"--user", kUser, "--unit", vemo::text::WideToUtf8(unit), "--literature", vemo::text::WideToUtf8(keys[0]),
         "--page", "--dump"},
        &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("0\t文献类型\t期刊\t2\n"), std::string::npos) << out;
    // Rows are dumped as tab-separated index, label, value and a number. The index is left out
    // here, so the row may stand anywhere.
    EXPECT_NE(out.find("\t刊名\t旧刊名\t4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("locked 1\n"), std::string::npos) << out;
}

TEST_F(RecordSheetVault, ARefusedWriteShowsTheErrorReloadsTheRowAndKeepsTheLock) {
    SetStoredLock(keys[0], 1);
    Open(keys[0]);
    const int row = Row(L"卷");
    ASSERT_GE(row, 0);
    const std::wstring before = List().GetItemText(row, 1);
    // A value far longer than the field's column: the data server refuses it.
    const std::wstring huge(200000, L'9');
    // Puts the text in the row and commits it directly, without an editor. As the row now holds
    // the huge value, finding the old one later proves that it was reloaded.
    List().SetItemText(row, 1, huge.c_str(), 0);
    page->CommitFieldEdit(huge, static_cast<unsigned>(row));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0], L"|");  // the data server's error text
    EXPECT_EQ(List().GetItemText(row, 1), before);
    EXPECT_EQ(Stored(keys[0])->sVolume, before);
    EXPECT_EQ(StoredLock(keys[0]), 1);
    EXPECT_TRUE(page->LockChecked());
}

TEST_F(RecordSheetVault, ALinkEditDeletesTheRecordsPushRows) {
    RecordList<SPushLiterature> pushes;
    auto p = std::make_shared<SPushLiterature>();
    p->sTitle = L"参考文献一";
    pushes.push_back(p);
    ASSERT_EQ(vault.sb().SavePushInfo(unit, W(kUser), 1, keys[0], pushes), 0);
    RecordList<SPushLiterature> before;
    ASSERT_EQ(vault.sb().GetPushInfo(before, unit, W(kUser), 1, keys[0]), 0);
    // Makes sure there is a row to delete, or the empty list after the edit would prove nothing.
    ASSERT_EQ(before.size(), 1u);
    Open(keys[0]);
    Edit(L"获取和访问路径", L"http://example.org/a");
    EXPECT_EQ(Stored(keys[0])->sLink, L"http://example.org/a");
    RecordList<SPushLiterature> after;
    ASSERT_EQ(vault.sb().GetPushInfo(after, unit, W(kUser), 1, keys[0]), 0);
    EXPECT_TRUE(after.empty());
    // Another field's edit leaves them.
    ASSERT_EQ(vault.sb().SavePushInfo(unit, W(kUser), 1, keys[0], pushes), 0);
    Edit(L"刊名", L"别的刊名");
    RecordList<SPushLiterature> kept;
    ASSERT_EQ(vault.sb().GetPushInfo(kept, unit, W(kUser), 1, keys[0]), 0);
    EXPECT_EQ(kept.size(), 1u);
}

TEST_F(RecordSheetVault, ThePageGivesTheContentColumnTheRestOfItsWidth) {
    Open(keys[0]);
    HWND header = page->View().GetHeaderHwnd();
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    RECT client{};
    GetClientRect(page->m_hWnd, &client);
    // Column 0 takes 100 and another 25 stays free: a client width of 420 leaves 295 for the
    // content.
    EXPECT_EQ(item.cxy, client.right - 100 - 25);
    RECT view{};
    GetWindowRect(page->View().m_hWnd, &view);
    // A RECT is two points, so a count of 2 turns both corners from screen into page coordinates.
    MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&view), 2);
    RECT box{};
    GetWindowRect(GetDlgItem(page->m_hWnd, GridView::CPreviewDlg::IDC_LOCK), &box);
    MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(view.left, 5);
    EXPECT_EQ(view.top, box.bottom + 5);
    EXPECT_EQ(view.bottom, client.bottom);
}

TEST_F(RecordSheetVault, AChangeFromElsewhereDuringAnEditRevertsTheEditorToTheStoredValue) {
    SetStoredLock(keys[0], 1);
    Open(keys[0]);
    const int row = Row(L"刊名");
    Click(row, 1);
    ASSERT_TRUE(List().IsEditing());
    SetWindowTextW(List().GetEditorHwnd(), L"正在输入");
    // Goes past the page while its editor is open. A direct write like this leaves the lock alone;
    // only the page's own edit clears it.
    Write(keys[0], [](SLiteratureInfo& r) {
        r.sMedia = r.sSource = L"别处改的刊名";
        r.nMask = 0x08 | 0x2000000;
    });
    // The notice refreshes the rows in place; the open editor takes the stored value.
    ASSERT_TRUE(PumpUntil([&] { return List().GetItemText(row, 1) == L"别处改的刊名"; }));
    ASSERT_TRUE(List().IsEditing());
    std::vector<wchar_t> text(100);
    // The count of 100 includes the terminating null, so the text always ends inside the buffer.
    GetWindowTextW(List().GetEditorHwnd(), text.data(), 100);
    EXPECT_EQ(std::wstring(text.data()), L"别处改的刊名");
    // Committed unchanged, it writes nothing and the lock stays.
    Click(0, 0);
    EXPECT_EQ(Stored(keys[0])->sMedia, L"别处改的刊名");
    EXPECT_EQ(StoredLock(keys[0]), 1);
}
