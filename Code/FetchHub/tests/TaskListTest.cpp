// The task list in this process against the real data server: the status texts, the task
// operations over every state (stop, start, remove while the engine still holds the task,
// clear by list kind) and the record-changed notice.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/tests/TaskListFixture.h"
#include "Platform/System/Sync.h"

namespace fetchhub_test {

using fetchhub::DownloadWnd;
using fetchhub::GetDownloadErrString;

// Which field wins depends on the state. For 0, 3 and 4 the state alone gives the text, so {0, 4}
// still reads as waiting. For the others a known error kind comes first, even over a stored size:
// {1, 7, "1.2MB"} gives the web page error. Kinds without a text of their own, such as 3 and 9,
// fall back to the state's text, and only state 1 shows what was stored.
TEST(TaskStatusText, EveryStateAndErrorKindHasItsText) {
    struct Case {
        int status, expand;
        const wchar_t* stored;
        const wchar_t* text;
    } cases[] = {
        {0, 0, L"", L"等待下载"},         {0, 4, L"", L"等待下载"},
        {3, 2, L"", L"已停止"},           {4, 0, L"", L"已达到每日最大下载量300篇！"},
        {2, 1, L"", L" 链接为空或错误"},  {2, 2, L"", L" 网络连接失败"},
        {2, 4, L"", L" 服务器拒绝访问"},  {2, 7, L"", L" 网页错误"},
        {2, 8, L"", L" 文件保存路径不存在"}, {5, 8, L"", L" 文件保存路径不存在"},
        {2, 3, L"", L"下载失败"},         {2, 9, L"IP登录失败", L"下载失败"},
        {5, 0, L"", L"正在下载"},         {5, 3, L"", L"正在下载"},
        {1, 0, L"1.2MB", L"1.2MB"},       {1, 0, L"", L"下载失败"},
        {1, 7, L"1.2MB", L" 网页错误"},   {9, 0, L"", L"下载失败"},
    };
    for (const auto& c : cases) {
        auto e = std::make_shared<SDownloadInfo>();
        e->nStatus = c.status;
        e->nExpand = c.expand;
        e->sShowText = c.stored;
        EXPECT_EQ(GetDownloadErrString(e), c.text) << c.status << "/" << c.expand;
    }
    // A null entry gets the general failure text, so callers may pass a failed lookup straight in.
    EXPECT_EQ(GetDownloadErrString(nullptr), L"下载失败");
}

namespace {

// The list as a window of this thread, loaded (nothing stored yet).
class ListInProcess : public TaskListTest {
protected:
    // The data server has to be up before the list loads from it. The window belongs to this
    // thread, so loading is awaited by pumping messages; a plain sleep would leave posted ones
    // undelivered.
    void SetUp() override {
        TaskListTest::SetUp();
        m_list = std::make_unique<DownloadWnd>(false, false);
        RECT r{0, 0, 400, 300};
        ASSERT_TRUE(m_list->Create(nullptr, r, L"", WS_POPUP));
        m_list->InitTask();
        ASSERT_TRUE(PumpUntil([&] { return m_list->InitFinished(); }));
    }
    void TearDown() override {
        // The list goes first, while the data server it talks to is still running.
        m_list.reset();
        TaskListTest::TearDown();
    }
    // Null when the pair is not listed, which the tests below use as proof of removal.
    std::shared_ptr<fetchhub::DownloadTask> Task(const std::wstring& unit, const std::wstring& literature) {
        return m_list->GetTaskPtr(unit, literature);
    }
    // Puts a listed task (and its cached entry) into a state as the engine would leave it.
    void Place(const std::shared_ptr<fetchhub::DownloadTask>& task, int status, int percent) {
        auto e = fetchhub::MakeEntry(task->sVunGuid, task->sLiterGuid, status);
        // The cached entry and the task are set to the same state, since stop and start decide by
        // the cached entry while the checks read the task.
        m_list->UpdateCachedDownInfo(e, kUser, task->sVunGuid, task->sLiterGuid);
        task->nStatus = status;
        task->sShowText = GetDownloadErrString(e);
        task->iPersent = percent;
    }
    std::unique_ptr<DownloadWnd> m_list;
};

}  // namespace

TEST_F(ListInProcess, StopAndStartFollowTheStateOfTheCachedEntry) {
    enum Op { kStop, kStart };
    struct Case {
        const char* what;
        Op op;
        int status, percent;
        bool running;
        int expectStatus, expectPercent;
        // Null means that the text must stay as it was before the call.
        const wchar_t* expectText;
        bool fileKept;  // the task's file, when it has one
    } cases[] = {
        {"stop waiting", kStop, 0, 0, false, 3, 0, L"已停止", false},
        {"stop downloading", kStop, 5, 40, true, 3, 0, L"已停止", false},
        {"stop completed", kStop, 1, 100, false, 1, 100, nullptr, true},
        {"stop failed", kStop, 2, 0, false, 2, 0, nullptr, true},
        {"start failed", kStart, 2, 0, false, 0, 0, L"等待下载", true},
        {"start stopped", kStart, 3, 0, false, 0, 0, L"等待下载", true},
        {"start daily maximum", kStart, 4, 0, false, 0, 0, L"等待下载", true},
        {"start succeeded", kStart, 1, 100, false, 1, 100, nullptr, true},  // its row shows it complete
        {"start running", kStart, 5, 40, true, 5, 40, nullptr, true},
    };
    const std::wstring unit = AddUnit(L"单元");
    std::set<std::wstring> guids;
    // The set sorts by GUID, so this vector keeps which record belongs to case i.
    std::vector<std::wstring> order;
    for (const auto& c : cases) {
        order.push_back(AddRecord(unit, vemo::text::Utf8ToWide(c.what)));
        guids.insert(order.back());
    }
    m_list->AddDownloadTask(guids, unit, kUser);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        auto task = Task(unit, order[i]);
        ASSERT_TRUE(task);
        ASSERT_EQ(task->nStatus, 0);
        ASSERT_TRUE(Stored(unit, order[i]));
        Place(task, c.status, c.percent);
        // Only the flag says that the task runs: no engine thread exists here, so StopTask itself
        // has to clear it.
        task->isRunning = c.running ? 1 : 0;
        // Every case gets a real file, so a kept file and a deleted one can be told apart.
        // Stopping the download at 40 percent ends in state 3 at 0 percent with the file gone,
        // while stopping the completed one leaves state, percentage and file alone.
        const fs::path file = FileOf(L"partial-" + std::to_wstring(i));
        task->szTempFileName = vemo::text::Utf8ToWide(file.string());
        const std::wstring before = task->sShowText;
        if (c.op == kStop) m_list->StopTask(task->iUItemID);
        else m_list->StartTask(task->iUItemID, true, true);
        EXPECT_EQ(task->nStatus, c.expectStatus);
        EXPECT_EQ(task->iPersent, c.expectPercent);
        EXPECT_EQ(task->sShowText, c.expectText ? c.expectText : before.c_str());
        EXPECT_EQ(fs::exists(file), c.fileKept);
        if (c.op == kStop) { EXPECT_EQ(task->isRunning, 0); }
    }
    // Ids that are not listed do nothing.
    m_list->StopTask(999);
    m_list->StartTask(-5, true, true);
    m_list->RemoveTask(999, true, true);
    // All nine tasks are still listed: stopping a task does not remove it, and unknown ids take no
    // other task with them.
    EXPECT_EQ(m_list->TaskIds().size(), std::size(cases));
}

TEST_F(ListInProcess, RemovingARunningTaskWaitsForTheEngineWithoutHoldingTheList) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring running = AddRecord(unit, L"running"), idle = AddRecord(unit, L"idle");
    m_list->AddDownloadTask({running, idle}, unit, kUser);
    auto task = Task(unit, running);
    ASSERT_TRUE(task);
    // Auto-reset and initially unsignalled, so a wait on it blocks until the engine thread below
    // sets it.
    task->hDoneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Set before the thread starts, or its loop would end before RemoveTask has asked for
    // anything.
    task->isRunning = 1;
    // The engine: once told to stop it looks the task up (the list's lock, as the worker takes
    // it when it leaves), writes its last fields and only then signals its event.
    std::atomic<bool> left{false};
    std::thread engine([&] {
        while (task->isRunning == 1) Sleep(1);
        // The task must still be listed while its removal waits. If RemoveTask kept the list's
        // lock during that wait, this lookup would block, the event would never be set and both
        // threads would hang.
        EXPECT_TRUE(m_list->GetTaskPtr(unit, running));
        task->nStatus = 3;
        left = true;
        // Signalled last, because the remover may go on as soon as it is set.
        SetEvent(task->hDoneEvent);
    });
    m_list->RemoveTask(task->iUItemID, true, true);
    engine.join();
    EXPECT_TRUE(left);
    EXPECT_FALSE(m_list->GetTaskPtr(unit, running));
    EXPECT_FALSE(Stored(unit, running));
    EXPECT_TRUE(m_list->GetTaskPtr(unit, idle));
    EXPECT_TRUE(Stored(unit, idle));
    // The local shared pointer keeps the task alive after its removal, so its handle can still be
    // closed here.
    CloseHandle(task->hDoneEvent);
}

TEST_F(ListInProcess, ClearingAListKindRemovesExactlyItsTasksAndTheirEntries) {
    const std::wstring a = AddUnit(L"甲"), b = AddUnit(L"乙");
    const std::wstring a1 = AddRecord(a, L"a1"), a2 = AddRecord(a, L"a2"), b1 = AddRecord(b, L"b1"),
                       b2 = AddRecord(b, L"b2");
    m_list->AddDownloadTask({a1, a2}, a, kUser);
    m_list->AddDownloadTask({b1, b2}, b, kUser);
    // One completed task in each unit, at different positions, so clearing has to go through both
    // units and pick by state.
    Place(Task(a, a1), 1, 100);
    Place(Task(b, b2), 1, 100);
    m_list->ClearList(fetchhub::kCompletedTasks);
    EXPECT_FALSE(Task(a, a1));
    EXPECT_FALSE(Task(b, b2));
    EXPECT_FALSE(Stored(a, a1));
    EXPECT_FALSE(Stored(b, b2));
    EXPECT_TRUE(Task(a, a2) && Stored(a, a2));
    EXPECT_TRUE(Task(b, b1) && Stored(b, b1));
    // The two left over are still waiting (state 0) and were never started; this list kind covers
    // them too.
    m_list->ClearList(fetchhub::kDownloadingTasks);
    EXPECT_TRUE(m_list->TaskIds().empty());
    EXPECT_FALSE(Stored(a, a2));
    EXPECT_FALSE(Stored(b, b1));
}

TEST_F(ListInProcess, AChangedRecordWithALinkRestartsItsTaskUnlessItsFileIsThere) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring missing = AddRecord(unit, L"missing"), present = AddRecord(unit, L"present");
    m_list->AddDownloadTask({missing, present}, unit, kUser);
    // Attached only after the request, because a request skips a record that already has its file
    // and no task would be listed.
    SetFile(unit, present, FileOf(L"present"));
    for (const auto& l : {missing, present}) {
        Place(Task(unit, l), 2, 100);
        // A count other than zero makes the reset visible.
        Task(unit, l)->iTryTimes = 2;
    }
    auto record = [&](const std::wstring& literature, const wchar_t* link) {
        std::shared_ptr<SLiteratureInfo> r;
        EXPECT_EQ(sb().GetLiteratureInfo(r, unit, kUser, literature, -1, -1), 0);
        // The link is changed on the fetched record only and not written back, so the direct call
        // to the notice is what acts on the task.
        r->sLink = link;
        return r;
    };
    m_list->OnUpdateLiteratureInfoNotice(record(missing, L""));  // no link: nothing
    EXPECT_EQ(Task(unit, missing)->nStatus, 2);
    m_list->OnUpdateLiteratureInfoNotice(record(missing, L"http://x/detail.aspx?filename=F&dbcode=VJFD"));
    EXPECT_EQ(Task(unit, missing)->nStatus, 0);
    EXPECT_EQ(Task(unit, missing)->iTryTimes, 0);
    m_list->OnUpdateLiteratureInfoNotice(record(present, L"http://x/detail.aspx?filename=F&dbcode=VJFD"));
    EXPECT_EQ(Task(unit, present)->nStatus, 2);  // downloaded: its file is there
    // The try count is cleared even though the task is not restarted.
    EXPECT_EQ(Task(unit, present)->iTryTimes, 0);
}

}  // namespace fetchhub_test
