// The task list's window in this process over the real data server: clicks on a row's
// buttons change the task and its row (delete also the stored entry), clicks while the list
// loads do nothing and the wait window is drawn, a running row shows its progress texts, and
// the engine's file name becomes the row's title.
#include <gtest/gtest.h>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/FileDownload.h"
#include "Code/FetchHub/tests/TaskListFixture.h"
#include "Platform/System/Path.h"
#include "Platform/Window/InputInjection.h"
#include "tests/support/DisplayedRun.h"

namespace fetchhub_test {

namespace {

using fetchhub::DownloadWnd;
using vemo::test::displayed::Rgb;


}  // namespace

class RowsInProcess : public TaskListTest {
protected:
    void TearDown() override {
        m_list.reset();
        TaskListTest::TearDown();
    }
    // The list as a window of this thread; loaded when asked.
    void Make(bool load) {
        m_list = std::make_unique<DownloadWnd>(false, false);
        RECT r{0, 0, 588, 448};
        ASSERT_TRUE(m_list->Create(nullptr, r, L"", WS_POPUP | WS_VISIBLE));
        if (!load) return;
        m_list->InitTask();
        ASSERT_TRUE(PumpUntil([&] { return m_list->InitFinished(); }));
        Pump();
    }
    void Pump() {
        for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&m);
    }
    // A left click on the middle of a control of the skinned window.
    void Click(const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
        ASSERT_TRUE(ctrl);
        RECT r{};
        ctrl->GetRect(&r, 1);
        ASSERT_LT(r.left, r.right);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(m_list->UIWindow(), &p);
        using vemo::platform::window::MouseButton;
        vemo::platform::window::InjectMouseMove(p);
        vemo::platform::window::InjectMouseButton(p, MouseButton::Left, true);
        vemo::platform::window::InjectMouseButton(p, MouseButton::Left, false);
    }
    bool Shown(int row, int ctrl) {
        auto c = m_list->RowCtrl(row, ctrl);
        return c && c->IsVisible();
    }
    std::unique_ptr<DownloadWnd> m_list;
};

TEST_F(RowsInProcess, RowButtonsStopStartAndDeleteAndTheRowFollows) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring stopped = AddRecord(unit, L"停止的"), fresh = AddRecord(unit, L"新的");
    Seed(unit, stopped, fetchhub::kStopped);
    Make(true);
    m_list->AddDownloadTask({fresh}, unit, kUser);
    Pump();
    const int stoppedId = m_list->GetTaskPtr(unit, stopped)->iUItemID, freshId = m_list->GetTaskPtr(unit, fresh)->iUItemID;
    // The waiting row: stop.
    ASSERT_TRUE(Shown(freshId, fetchhub::kRowStopId));
    Click(m_list->RowCtrl(freshId, fetchhub::kRowStopId));
    ASSERT_TRUE(PumpUntil([&] { return m_list->TaskById(freshId)->nStatus == fetchhub::kStopped; }));
    Pump();
    EXPECT_TRUE(Shown(freshId, fetchhub::kRowStartId));
    EXPECT_FALSE(Shown(freshId, fetchhub::kRowStopId));
    EXPECT_EQ(U8(m_list->RowCtrl(freshId, fetchhub::kRowStatusId)->GetText()), "已停止");
    // The stopped row: start.
    Click(m_list->RowCtrl(stoppedId, fetchhub::kRowStartId));
    ASSERT_TRUE(PumpUntil([&] { return m_list->TaskById(stoppedId)->nStatus == fetchhub::kWaiting; }));
    Pump();
    EXPECT_TRUE(Shown(stoppedId, fetchhub::kRowStopId));
    EXPECT_EQ(U8(m_list->RowCtrl(stoppedId, fetchhub::kRowStatusId)->GetText()), "等待下载");
    // Delete: the row, the task and the stored entry go; the other row is numbered 1 now.
    ASSERT_TRUE(Stored(unit, stopped));
    Click(m_list->RowCtrl(stoppedId, fetchhub::kRowDeleteId));
    ASSERT_TRUE(PumpUntil([&] { return !m_list->TaskById(stoppedId); }));
    Pump();
    EXPECT_FALSE(Stored(unit, stopped));
    EXPECT_TRUE(Stored(unit, fresh));
    EXPECT_EQ(m_list->RowCount(), 1);
    EXPECT_EQ(U8(m_list->RowCtrl(freshId, fetchhub::kRowNumberId)->GetText()), "1");
    // Records were read once per task, not at every change of its row: the loaded one by its
    // row, the requested one by the request itself.
    EXPECT_EQ(m_list->RecordReads(), 1);
}

TEST_F(RowsInProcess, ARecordChangedNoticeHasTheRowReadItsTitleAgain) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring literature = AddRecord(unit, L"旧标题");
    Seed(unit, literature, fetchhub::kStopped);
    Make(true);
    const int id = m_list->GetTaskPtr(unit, literature)->iUItemID;
    EXPECT_EQ(U8(m_list->RowCtrl(id, fetchhub::kRowFailedTitleId)->GetText()), "旧标题");
    const int reads = m_list->RecordReads();
    // Shown again without a change: the kept title, no request.
    m_list->ResetItem(id, nullptr);
    EXPECT_EQ(m_list->RecordReads(), reads);
    auto rec = std::make_shared<SLiteratureInfo>();
    rec->sLiterGuid = literature;
    rec->sVunGuid = unit;
    rec->sTitle = L"新标题";
    rec->nMask = 0x2;  // the title alone
    rec->nMask2 = 0;
    ASSERT_EQ(sb().UpdateLiteratureInfo(rec, unit, kUser, m_folders[unit]), 0);
    // The notice comes from the data server; the next showing reads the record again.
    ASSERT_TRUE(PumpUntil([&] {
        m_list->ResetItem(id, nullptr);
        return U8(m_list->RowCtrl(id, fetchhub::kRowFailedTitleId)->GetText()) == "新标题";
    }));
    EXPECT_GT(m_list->RecordReads(), reads);
}

TEST_F(RowsInProcess, ClearTheListRemovesExactlyTheKindShown) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring done1 = AddRecord(unit, L"完成一"), done2 = AddRecord(unit, L"完成二"),
                       failed = AddRecord(unit, L"失败"), stopped = AddRecord(unit, L"停止");
    Seed(unit, done1, fetchhub::kSucceeded);
    Seed(unit, done2, fetchhub::kSucceeded);
    Seed(unit, failed, fetchhub::kFailed, 2);
    Seed(unit, stopped, fetchhub::kStopped);
    Make(true);
    ASSERT_EQ(m_list->RowCount(), 4);
    Click(m_list->SkinCtrl(fetchhub::kFilterCompletedId));
    ASSERT_TRUE(PumpUntil([&] { return m_list->ListKind() == fetchhub::kCompletedTasks; }));
    Pump();
    Click(m_list->SkinCtrl(fetchhub::kClearListId));
    ASSERT_TRUE(PumpUntil([&] { return m_list->RowCount() == 2; }));
    Pump();
    EXPECT_FALSE(Stored(unit, done1));
    EXPECT_FALSE(Stored(unit, done2));
    EXPECT_TRUE(Stored(unit, failed));
    EXPECT_TRUE(Stored(unit, stopped));
    EXPECT_FALSE(m_list->GetTaskPtr(unit, done1));
    EXPECT_TRUE(m_list->GetTaskPtr(unit, stopped));
}

TEST_F(RowsInProcess, OddTitlesAndFilesThatAreNoFilesAreDrawn) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring titles[] = {L"", std::wstring(10000, L'题'), L"<b>标记</b>&amp;", L"a\\b/c.d", L"第一行\r\n第二行"};
    std::vector<std::wstring> literature;
    for (const auto& t : titles) {
        literature.push_back(AddRecord(unit, t));
        Seed(unit, literature.back(), fetchhub::kFailed, 7);
    }
    // Succeeded without a stored text: a file that went missing, and a folder, are 0.00KB.
    const std::wstring missing = AddRecord(unit, L"文件不见了"), folder = AddRecord(unit, L"文件夹");
    const std::wstring empty;
    SetFile(unit, missing, FileOf(L"文件不见了"));
    std::shared_ptr<SLiteratureInfo> stored;
    ASSERT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, missing, -1, -1), 0);
    fs::remove(vemo::platform::NativePath(stored->sPath));
    // The other's path names a folder.
    const fs::path asFolder = vemo::platform::NativePath(SetFile(unit, folder, FileOf(L"文件夹")));
    fs::remove(asFolder);
    fs::create_directories(asFolder);
    Seed(unit, missing, fetchhub::kSucceeded, 0, &empty);
    Seed(unit, folder, fetchhub::kSucceeded, 0, &empty);
    Make(true);
    m_list->ListTypeChanged(fetchhub::kAllTasks);
    Pump();
    ASSERT_EQ(m_list->RowCount(), 7);
    for (size_t i = 0; i < literature.size(); ++i) {
        const int id = m_list->GetTaskPtr(unit, literature[i])->iUItemID;
        EXPECT_EQ(m_list->RowCtrl(id, fetchhub::kRowFailedTitleId)->GetText(), titles[i]);
        EXPECT_TRUE(Shown(id, fetchhub::kRowErrorId));
    }
    for (const auto& l : {missing, folder})
        EXPECT_EQ(U8(m_list->RowCtrl(m_list->GetTaskPtr(unit, l)->iUItemID, fetchhub::kRowStatusId)->GetText()), "0.00KB");
    RedrawWindow(m_list->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    const fs::path png = vemo::test::Root() / "odd.png";
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(m_list->m_hWnd, png.wstring()));
    // Seven rows of 52 pixels fit the list: every title line but the empty one is drawn.
    int titled = 0;
    for (int i = 0; i < 7; ++i) {
        int drawn = 0;
        for (auto c : Rgb(png, 85, 45 + 52 * i, 200, 18)) drawn += c != RGB(255, 255, 255);
        titled += drawn > 20;
    }
    EXPECT_EQ(titled, 6);
}

TEST_F(RowsInProcess, ARunningRowShowsItsProgressAndTheFileNameBecomesItsTitle) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring literature = AddRecord(unit, L"正在下载的");
    Make(true);
    m_list->AddDownloadTask({literature}, unit, kUser);
    Pump();
    auto task = m_list->GetTaskPtr(unit, literature);
    ASSERT_TRUE(task);
    const int id = task->iUItemID;
    auto running = fetchhub::MakeEntry(unit, literature, fetchhub::kDownloading);
    const struct {
        double total, current, speed;
        const char* size;
        const char* rate;
    } cases[] = {
        {500, 250, 100, "250.00KB / 500.00KB", "100.00KB/S"},
        {1024, 512, 1024, "512.00KB / 1024.00KB", "1024.00KB/S"},
        {2048, 1024, 2048, "1.00MB / 2.00MB", "2.00MB/S"},
    };
    task->isRunning = 1;
    task->nStatus = fetchhub::kDownloading;
    for (const auto& c : cases) {
        task->dTotalKB = c.total;
        task->dCurrentKB = c.current;
        task->dSpeedKB = c.speed;
        task->iPersent = 50;
        ASSERT_EQ(m_list->ResetItem(id, running), 1);
        EXPECT_EQ(U8(m_list->RowCtrl(id, fetchhub::kRowSizeId)->GetText()), c.size);
        EXPECT_EQ(U8(m_list->RowCtrl(id, fetchhub::kRowSpeedId)->GetText()), c.rate);
        for (int shown : {fetchhub::kRowProgressId, fetchhub::kRowSizeId, fetchhub::kRowSpeedId, fetchhub::kRowStopId})
            EXPECT_TRUE(Shown(id, shown)) << shown;
        EXPECT_FALSE(Shown(id, fetchhub::kRowStatusId));
        auto* bar = dynamic_cast<Oru::ICtrlProcessBar*>(m_list->RowCtrl(id, fetchhub::kRowProgressId).get());
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->GetPercent(), 50);
    }
    // Drawn: the bar filled to its half in the progress colour, the size and speed texts.
    m_list->ListTypeChanged(fetchhub::kDownloadingTasks);
    Pump();
    RedrawWindow(m_list->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    const fs::path png = vemo::test::Root() / "running.png";
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(m_list->m_hWnd, png.wstring()));
    RECT bar{}, size{};
    m_list->RowCtrl(id, fetchhub::kRowProgressId)->GetRect(&bar, 1);
    m_list->RowCtrl(id, fetchhub::kRowSizeId)->GetRect(&size, 1);
    const int mid = (bar.top + bar.bottom) / 2, half = (bar.right - bar.left) / 2;
    auto filled = [&](int x0, int x1) {
        int n = 0;
        for (auto c : Rgb(png, x0, mid, x1 - x0, 1)) n += c == RGB(60, 170, 90);
        return n;
    };
    EXPECT_GT(filled(bar.left + 2, bar.left + half - 2), half / 2);
    EXPECT_EQ(filled(bar.left + half + 2, bar.right - 2), 0);
    int text = 0;
    for (auto c : Rgb(png, size.left, size.top, size.right - size.left, size.bottom - size.top)) text += c != RGB(255, 255, 255);
    EXPECT_GT(text, 30);
    task->szTempFileName = L"C:\\texts\\正在写的文件.pdf";
    SendMessageW(m_list->m_hWnd, fetchhub::WM_DOWNLOAD_FILENAME, static_cast<WPARAM>(id), 0);
    EXPECT_EQ(U8(m_list->RowCtrl(id, fetchhub::kRowTitleId)->GetText()), "正在写的文件.pdf");
    // Out of range or not running: nothing shown.
    task->iPersent = 101;
    EXPECT_EQ(m_list->RefreshProgress(id), 0);
    task->isRunning = 0;
    task->iPersent = 0;
    EXPECT_EQ(m_list->RefreshProgress(id), 0);
    EXPECT_EQ(m_list->RefreshProgress(12345), 0);
}

TEST_F(RowsInProcess, WhileTheListLoadsTheWaitWindowIsDrawnAndClicksDoNothing) {
    Make(false);
    Pump();
    ASSERT_FALSE(m_list->InitFinished());
    EXPECT_TRUE(m_list->Wait().IsWindowVisible());
    // A click where the "all" filter will be, and the event of that filter itself.
    const int kind = m_list->ListKind();
    POINT p{50, 19};
    ClientToScreen(m_list->m_hWnd, &p);
    vemo::platform::window::InjectMouseButton(p, vemo::platform::window::MouseButton::Left, true);
    vemo::platform::window::InjectMouseButton(p, vemo::platform::window::MouseButton::Left, false);
    Pump();
    EXPECT_EQ(m_list->ListKind(), kind);
    EXPECT_EQ(m_list->OnNotify(Oru::UIEVENT_LBUTTONUP, m_list->SkinCtrl(fetchhub::kFilterAllId), 0, 0), 0);
    EXPECT_EQ(m_list->ListKind(), kind);

    // The animation turns at its place left of the first text; both texts are drawn.
    const RECT gif = m_list->Wait().AnimationRect(), first = m_list->Wait().FirstTextRect(),
               second = m_list->Wait().SecondTextRect();
    EXPECT_EQ(gif.right - gif.left, 32);
    EXPECT_EQ(first.left, gif.right + 5);
    EXPECT_EQ(second.top, gif.bottom + 10);
    EXPECT_EQ(gif.top, 448 / 2 - 36);
    const fs::path png = vemo::test::Root() / "wait.png";
    auto drawn = [&](const RECT& r) {
        int n = 0;
        for (auto c : Rgb(png, r.left, r.top, r.right - r.left, r.bottom - r.top)) n += c != RGB(255, 255, 255);
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] {
        RedrawWindow(m_list->Wait().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return vemo::platform::gdi::SaveWindowSurfacePng(m_list->m_hWnd, png.wstring()) && drawn(gif) > 50;
    }));
    EXPECT_GT(drawn(first), 100);
    EXPECT_GT(drawn(second), 100);
    EXPECT_TRUE(m_list->Wait().Playing());
}

}  // namespace fetchhub_test
