// The task list in the FetchHub process over the real data server: loading rewrites the stored
// states as "AutoDownload" says, requests that arrive while it loads are handled after it in
// arrival order, and requests add, skip and restart tasks as their records say. What is stored
// is read back by host-fetchhub-probe, a third process.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/tests/TaskListFixture.h"
#include "Common/Notify/DownloadTask.h"
#include "Platform/System/Files.h"
#include "Platform/Text/Format.h"

namespace fetchhub_test {

namespace {

struct Entry {
    int status = -1, expand = -1;
    std::string text;
};

// host-fetchhub-probe entries: literature → its stored entry.
std::map<std::string, Entry> ProbeEntries() {
    std::map<std::string, Entry> out;
    const std::string command = (vemo::test::TestBinDir() / "host-fetchhub-probe").string() + " entries --user reader 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char line[4096];
    while (fgets(line, sizeof(line), p)) {
        std::vector<std::string> f;
        std::string cur;
        for (const char* c = line; *c && *c != '\n'; ++c) {
            if (*c == '\t') {
                f.push_back(cur);
                cur.clear();
            } else {
                cur += *c;
            }
        }
        f.push_back(cur);
        if (f.size() == 6) out[f[1]] = Entry{std::stoi(f[2]), std::stoi(f[3]), f[4]};
    }
    pclose(p);
    return out;
}


std::string TaskText(const std::wstring& unit, const std::wstring& user, const std::set<std::wstring>& guids) {
    return U8(DownloadLiterature::ConstructCmdTxt(unit, user, guids));
}

}  // namespace

class TaskListProcess : public TaskListTest {
protected:
    // The list on its own: the service downloads nothing here.
    void SetUp() override {
        TaskListTest::SetUp();
        setenv("VEMO_FETCHHUB_WORKER", "0", 1);
    }
    void TearDown() override {
        unsetenv("VEMO_FETCHHUB_WORKER");
        TaskListTest::TearDown();
    }
    // The trace's "task-state" lines: field 2 (id) ... as split fields.
    std::vector<std::vector<std::string>> States() {
        std::vector<std::vector<std::string>> out;
        for (const auto& l : TraceLines()) {
            if (l.rfind("task-state\t", 0) != 0) continue;
            std::vector<std::string> f;
            size_t at = 0;
            for (size_t tab; (tab = l.find('\t', at)) != std::string::npos; at = tab + 1) f.push_back(l.substr(at, tab - at));
            f.push_back(l.substr(at));
            out.push_back(f);
        }
        return out;
    }
    // The index of the first trace line that begins with `prefix`, or -1.
    int LineOf(const std::string& prefix) {
        const auto lines = TraceLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }
    void EndService(ChildProcess& service) {
        ASSERT_TRUE(OrderExit());
        EXPECT_EQ(service.Wait(kDeadline), 0);
    }
};

TEST_F(TaskListProcess, LoadingRewritesTheStoredStatesAsAutoDownloadSays) {
    const std::wstring one = AddUnit(L"一"), two = AddUnit(L"二"), temp = fetchhub::kTempReadUnit;
    const std::wstring waitingText = L"等待下载", stoppedText = L"已停止", empty, size = L"1.2MB";
    struct Seeded {
        std::wstring unit, literature;
        int status, expand;
        const std::wstring* text;
        int offStatus;  // after a start with AutoDownload 0
        const char* offText;
        int onStatus;  // after a further start with AutoDownload 1
        const char* onText;
    } seeded[] = {
        {one, L"L-waiting", 0, 0, &waitingText, 3, "已停止", 0, "等待下载"},
        {one, L"L-succeeded", 1, 0, &size, 1, "1.2MB", 1, "1.2MB"},
        {one, L"L-failed", 2, 2, nullptr, 2, " 网络连接失败", 0, "等待下载"},
        {one, L"L-stopped-empty", 3, 0, &empty, 3, "已停止", 0, "等待下载"},
        {one, L"L-stopped-waiting", 3, 4, &waitingText, 3, "已停止", 0, "等待下载"},
        {two, L"L-stopped", 3, 7, &stoppedText, 3, "已停止", 0, "等待下载"},
        {two, L"L-downloading", 5, 0, nullptr, 3, "已停止", 0, "等待下载"},
        {temp, L"L-temp-waiting", 0, 0, &waitingText, 3, "已停止", 0, "等待下载"},
        {temp, L"L-temp-daily", 4, 0, nullptr, 4, "已达到每日最大下载量300篇！", 0, "等待下载"},
    };
    for (const auto& s : seeded) Seed(s.unit, s.literature, s.status, s.expand, s.text);
    const std::string loaded = "loaded\t" + std::to_string(std::size(seeded));

    for (int autoOn : {0, 1}) {
        SCOPED_TRACE(autoOn ? "AutoDownload 1" : "AutoDownload 0");
        std::error_code ec;
        fs::remove(m_trace, ec);
        SetAutoDownload(autoOn);
        ChildProcess& service = Start({});
        ASSERT_TRUE(WaitLine(loaded)) << vemo::test::ReadFile(m_trace);
        // One task per entry, listed in ascending id order.
        const auto states = States();
        ASSERT_EQ(states.size(), std::size(seeded));
        std::set<std::string> listed;
        for (size_t i = 0; i < states.size(); ++i) {
            EXPECT_EQ(states[i][1], std::to_string(i));
            listed.insert(states[i][3]);
        }
        EXPECT_EQ(listed.size(), std::size(seeded));
        // With AutoDownload one general request is queued, at the end of loading.
        EXPECT_EQ(Count("queue\t-1"), autoOn ? 1 : 0);
        if (autoOn) EXPECT_GT(LineOf("queue\t-1"), LineOf("task-state\t" + std::to_string(states.size() - 1) + "\t"));
        // What the data server holds now, read by a third process; the kind is kept.
        const auto stored = ProbeEntries();
        for (const auto& s : seeded) {
            SCOPED_TRACE(U8(s.literature));
            auto it = stored.find(U8(s.literature));
            ASSERT_NE(it, stored.end());
            EXPECT_EQ(it->second.status, autoOn ? s.onStatus : s.offStatus);
            EXPECT_EQ(it->second.text, autoOn ? s.onText : s.offText);
            EXPECT_EQ(it->second.expand, s.expand);
        }
        EndService(service);
    }
}

TEST_F(TaskListProcess, RequestsThatArriveWhileLoadingAreHandledAfterItInArrivalOrder) {
    const std::wstring unit = AddUnit(L"单元");
    for (int i = 0; i < 30; ++i) Seed(unit, L"stored-" + std::to_wstring(i), 3, 0, nullptr);
    const std::wstring first = AddRecord(unit, L"first"), second = AddRecord(unit, L"second");
    setenv("VEMO_FETCHHUB_PACE_MS", "100", 1);  // 3 s of loading
    ChildProcess& service = Start({});
    ASSERT_TRUE(WaitCount("task-state\t0\t" + U8(unit), 1));
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return SendPieces(TaskText(unit, kUser, {second})); }));
    ASSERT_TRUE(SendPieces(TaskText(unit, kUser, {first})));
    ASSERT_TRUE(WaitCount("task\treader\t", 2));
    ASSERT_EQ(LineOf("loaded\t"), -1) << "loading ended before both requests arrived";
    ASSERT_TRUE(WaitLine("loaded\t30"));
    ASSERT_TRUE(WaitCount("task-state\t", 32));
    const int loadedAt = LineOf("loaded\t");
    const int secondAt = LineOf("task-state\t30\t" + U8(unit) + "\t" + U8(second) + "\t0\t");
    const int firstAt = LineOf("task-state\t31\t" + U8(unit) + "\t" + U8(first) + "\t0\t");
    EXPECT_GT(secondAt, loadedAt);
    EXPECT_GT(firstAt, secondAt);
    EndService(service);
}

TEST_F(TaskListProcess, RequestsAddSkipAndRestartTasksAsTheirRecordsSay) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring noFile = AddRecord(unit, L"no-file"), withFile = AddRecord(unit, L"with-file", true),
                       later = AddRecord(unit, L"later");
    // Sorts before the others: a record that does not exist, met first.
    const std::wstring gone = L"{00000000-0000-0000-0000-000000000000}";
    ChildProcess& service = Start({});
    ASSERT_TRUE(WaitLine("loaded\t0"));

    // Another user's request and an empty one change nothing.
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return SendPieces(TaskText(unit, L"someone", {noFile})); }));
    ASSERT_TRUE(SendPieces(TaskText(unit, kUser, {})));
    // The user's request: the record without a file is listed and stored, the one with a file
    // and the one that does not exist are skipped (the missing one does not stop the rest).
    ASSERT_TRUE(SendPieces(TaskText(unit, kUser, {gone, noFile, withFile})));
    // (A task's state is traced before it is queued: the queue's line follows.)
    ASSERT_TRUE(WaitLine("task-state\t0\t" + U8(unit) + "\t" + U8(noFile) + "\t0\t0\t0\t等待下载"));
    EXPECT_TRUE(WaitLine("queue\t0"));
    auto stored = ProbeEntries();
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[U8(noFile)].status, 0);
    EXPECT_EQ(stored[U8(noFile)].text, "等待下载");
    ASSERT_TRUE(Stored(unit, noFile));
    EXPECT_FALSE(Stored(unit, noFile)->sDownloadTime.empty());

    // The literature got its file: asking again adds and starts nothing (a later request is
    // the mark that it was handled).
    const std::wstring copy = SetFile(unit, noFile, FileOf(L"no-file"));
    ASSERT_TRUE(SendPieces(TaskText(unit, kUser, {noFile})));
    ASSERT_TRUE(SendPieces(TaskText(unit, kUser, {later})));
    ASSERT_TRUE(WaitLine("task-state\t1\t" + U8(unit) + "\t" + U8(later) + "\t0\t0\t0\t等待下载"));
    EXPECT_EQ(Count("task-state\t0\t"), 1);
    // Its file deleted, the same request restarts the task as waiting.
    ASSERT_TRUE(DeleteFileW(copy.c_str()));
    ASSERT_TRUE(SendPieces(TaskText(unit, kUser, {noFile})));
    ASSERT_TRUE(WaitCount("task-state\t0\t", 2));
    ASSERT_TRUE(WaitCount("queue\t0", 2));
    EXPECT_EQ(Count("queue\t0"), 2);
    EXPECT_EQ(States().size(), 3u);
    EXPECT_EQ(ProbeEntries().size(), 2u);
    EndService(service);
}

TEST_F(TaskListProcess, ARecordGivenItsLinkByAnotherClientRestartsItsTask) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring literature = AddRecord(unit, L"linked");
    ChildProcess& service = Start({TaskText(unit, kUser, {literature})});
    ASSERT_TRUE(WaitCount("task-state\t0\t", 1));
    ASSERT_TRUE(WaitLine("queue\t0"));
    // Another client of the data server gives the record its link: the notice restarts the task.
    const std::string probe = (vemo::test::TestBinDir() / "host-fetchhub-probe").string() + " record-link --user reader --unit '" +
                              U8(unit) + "' --literature '" + U8(literature) +
                              "' --link 'http://x/detail.aspx?filename=F1&dbname=CJFD' --year 2020 >/dev/null 2>&1";
    ASSERT_EQ(std::system(probe.c_str()), 0);
    EXPECT_TRUE(WaitCount("queue\t0", 2)) << vemo::test::ReadFile(m_trace);
    EXPECT_EQ(Count("task-state\t0\t"), 2);
    std::shared_ptr<SLiteratureInfo> record;
    ASSERT_EQ(sb().GetLiteratureInfo(record, unit, kUser, literature, -1, -1), 0);
    EXPECT_EQ(record->sYear, L"2020");
    EndService(service);
}

TEST_F(TaskListProcess, ThousandsOfStoredEntriesAndACommandLineOfAThousandGuidsAreListedOnce) {
    const std::wstring stored = AddUnit(L"存储"), asked = AddUnit(L"请求");
    RecordList<SDownloadInfo> entries;
    for (int i = 0; i < 3000; ++i)
        entries.push_back(fetchhub::MakeEntry(stored, vemo::text::FormatW(L"{S%07d}", i), i % 2 ? 3 : 2,
                                              fetchhub::EntryTimeNow()));
    // Stored oddities: an entry without literature, an unknown state and kind.
    entries.push_back(fetchhub::MakeEntry(stored, L"", 0));
    auto odd = fetchhub::MakeEntry(stored, L"{ODD}", 9);
    odd->nExpand = 99;
    entries.push_back(odd);
    ASSERT_EQ(sb().AddDownloadInfo(entries, stored, kUser), 0);
    RecordList<SLiteratureInfo> records;
    for (int i = 0; i < 1000; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"记录" + std::to_wstring(i);
        records.push_back(r);
    }
    ASSERT_EQ(sb().AddMultiLiterature(records, asked, kUser, m_folders[asked], 0), 0);
    std::set<std::wstring> guids;
    for (const auto& r : records) guids.insert(r->sLiterGuid);
    ASSERT_EQ(guids.size(), 1000u);

    ChildProcess& service = Start({TaskText(asked, kUser, guids)});
    ASSERT_TRUE(WaitLine("loaded\t3001"));
    ASSERT_TRUE(WaitCount("task-state\t", 4001));
    const auto states = States();
    std::set<std::string> ids;
    for (const auto& f : states) ids.insert(f[1]);
    EXPECT_EQ(ids.size(), 4001u);
    ASSERT_TRUE(WaitCount("queue\t", 1000));  // the last one's follows its state
    EXPECT_EQ(Count("queue\t"), 1000);
    const auto all = ProbeEntries();
    EXPECT_GE(all.size(), 4001u);  // an entry without literature is skipped, not deleted
    EXPECT_EQ(all.at("{ODD}").status, 9);  // an unknown state is listed and kept as it is
    EXPECT_EQ(all.at(U8(*guids.begin())).status, 0);
    EndService(service);
}

}  // namespace fetchhub_test
