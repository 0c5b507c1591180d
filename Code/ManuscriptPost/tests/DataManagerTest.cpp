// The task manager in process: its start-up load over real journal files, copy requests
// de-duplicated by key, its window's answers and a shut-down that stops a running copy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/DbManager.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Common/CipherDb/CipherDb.h"
#include "Platform/Window/WindowFunctions.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

void WriteJournalFixture() {
    WriteFile(ProductDir() / "config.xml",
              "<root><UpdateCfgUrl checkState=\"0\"/><sqls><sql id=\"c\">create table t(p_id text, v text)</sql></sqls>"
              "<DatabaseTables><DatabaseTable id=\"t\" filename=\"t.db\" tablename=\"t\" sqlCreate=\"c\"/>"
              "</DatabaseTables></root>");
    vemo::db::CipherDb db;
    ASSERT_TRUE(db.Open((ProductDir() / "t.db").wstring(), ""));
    ASSERT_TRUE(db.Exec("create table t(p_id text, v text); insert into t values('1','a'),('2','b');"));
}

TEST(DataManager, StartUpLoadRunsOnceAndTablesAreShared) {
    WriteJournalFixture();
    auto first = CreateDataManager();
    EXPECT_EQ(first->LoadFlag(), 0);
    first->Start();
    first->WaitLoaded();
    EXPECT_EQ(CDbManager::Instance().State(), 1);
    auto table = first->GetNamedObject("t");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_FALSE(first->GetNamedObject("none"));
    // A second manager finds the tables loaded: its load changes nothing.
    table->DeleteByKey("1");
    auto second = CreateDataManager();
    second->Start();
    second->WaitLoaded();
    EXPECT_EQ(second->GetNamedObject("t"), table);
    EXPECT_EQ(table->GetRowCount(), 1);
}

TEST(DataManager, WindowAnswersItsFourMessages) {
    auto m = CreateDataManager();
    HWND h = FindWindowW(nullptr, L"DataManger");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h, m->m_hWnd);
    for (UINT msg = 1123; msg <= 1126; ++msg) EXPECT_EQ(SendMessageW(h, msg, 7, 7), 1) << msg;
    EXPECT_EQ(SendMessageW(h, 1127, 0, 0), 0);
}

// A FIFO as the source keeps the first copy running until the test writes to it.
TEST(DataManager, CopyRequestsWithOneKeyMakeOneCopy) {
    fs::path fifo = Root() / "source.fifo", target = Root() / "out" / "target.pdf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto m = CreateDataManager();
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<std::string, std::string>> finished;
    m->SetCopyFinishNotify([&](const std::string& from, const std::string& to) {
        std::lock_guard<std::mutex> g(lock);
        finished.emplace_back(from, to);
        changed.notify_all();
    });
    m->AddCopyTask(fifo.string(), target.string(), "k", 1);
    m->AddCopyTask(fifo.string(), target.string(), "k", 2);  // still running: dropped
    EXPECT_EQ(m->RunningTasks(), 1u);
    {
        int fd = open(fifo.c_str(), O_WRONLY);  // the copy holds the other end
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "hello", 5), 5);
        close(fd);
    }
    m->WaitNoRunningTasks();
    EXPECT_EQ(ReadFile(target), "hello");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], std::make_pair(fifo.string(), target.string()));
    // After its end the key may run again.
    fs::path plain = Root() / "plain.txt";
    WriteFile(plain, "second");
    m->AddCopyTask(plain.string(), target.string(), "k", 3);
    m->WaitNoRunningTasks();
    EXPECT_EQ(ReadFile(target), "second");
    EXPECT_EQ(finished.size(), 2u);
}

TEST(DataManager, ShutDownStopsARunningCopyWithoutKillingIt) {
    signal(SIGPIPE, SIG_IGN);
    fs::path fifo = Root() / "endless.fifo", target = Root() / "never.bin";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto m = CreateDataManager();
    std::atomic<bool> reported{false};
    m->SetCopyFinishNotify([&](const std::string&, const std::string&) { reported = true; });
    m->AddCopyTask(fifo.string(), target.string(), "endless", 0);
    int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::thread feeder([fd] {
        std::string chunk(65536, 'x');
        while (write(fd, chunk.data(), chunk.size()) > 0) {
        }
        close(fd);
    });
    m.reset();  // asks the copy to stop and waits for the pool
    feeder.join();
    EXPECT_TRUE(reported);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

}  // namespace
}  // namespace vemo::test
