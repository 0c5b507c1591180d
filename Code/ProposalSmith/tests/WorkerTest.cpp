// The worker as a process: started with an encoded command, against the real data server and a
// real pipe server, its exit codes, its decoding and its restart of the main program.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Code/ProposalSmith/tests/WorkerSupport.h"
#include "Common/WordJob/DataFile.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/ProcessLog.h"

using namespace worker_test;
using namespace std::chrono_literals;

namespace {

class WorkerRun : public ::testing::Test {
protected:
    void SetUp() override {
        DetailLogOn();
        std::string why;
        ASSERT_TRUE(m_vault.Start(vemo::test::Root().string(), &why)) << why;
    }
    recordvault_test::VaultWithSwitchboard m_vault;
};

TEST_F(WorkerRun, CommandWordsAndExitCodes) {
    struct Case {
        const wchar_t* xml;  // the pipe name is filled in
        int exit;
        bool connects;  // the worker reaches the pipe
    } cases[] = {
        {L"<DocBridge><PipeName>%s</PipeName><Datas>x</Datas></DocBridge>", 0, true},
        {L"<DocBridge type=\"Unknown\"><PipeName>%s</PipeName></DocBridge>", 0, true},
        {L"<DocBridge type=\"SaveAsPdf\"><PipeName>%s</PipeName><Datas>x</Datas></DocBridge>", 0, true},
        {L"<DocBridge type=\"saveaspdf\"><PipeName>%s</PipeName></DocBridge>", 0, true},
        {L"<DocBridge type=\"showword\"><PipeName>%s</PipeName></DocBridge>", 0, true},
        {L"<Other type=\"ShowWord\"><PipeName>%s</PipeName></Other>", 0, false},  // default pipe
        // Handlers that fail report it in the exit code.
        {L"<DocBridge type=\"ShowWord\"><PipeName>%s</PipeName><Datas></Datas></DocBridge>", 21, true},
        {L"<DocBridge type=\"SaveAsWord\"><PipeName>%s</PipeName><Datas>x</Datas></DocBridge>", 20, true},
        {L"<DocBridge type=\"OpenDocument\"><PipeName>%s</PipeName><Datas>/x.docx</Datas></DocBridge>", 1, true},
        // Report commands: no report data is the normal end, unreadable report data 2.
        {L"<DocBridge type=\"ProposalSmith\"><PipeName>%s</PipeName><Datas>plain</Datas></DocBridge>", 0, true},
        {L"<DocBridge type=\"OpenReportDot\"><PipeName>%s</PipeName><Datas><WordOperations><ProposalSmiths>"
         L"<!--x--></ProposalSmiths></WordOperations></Datas></DocBridge>", 2, true},
        {L"<DocBridge type=\"InsertNotes\"><PipeName>%s</PipeName><Datas><VunUuids/></Datas></DocBridge>", 0, true},
        // Refused before anything is reached.
        {L"<!DOCTYPE d [<!ENTITY e \"x\">]><DocBridge type=\"ShowWord\"><PipeName>%s</PipeName></DocBridge>", 2, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "WorkerCase" + std::to_string(++n);
        PipeServer pipe(name);
        ASSERT_TRUE(pipe.ready());
        std::wstring xml = c.xml;
        xml.replace(xml.find(L"%s"), 2, pipe.FullName());
        EXPECT_EQ(RunWorker(xml), c.exit) << vemo::text::WideToUtf8(xml);
        if (!c.connects) pipe.Stop();
        bool closed = false;
        pipe.Reads(&closed);
        EXPECT_EQ(closed, c.connects) << vemo::text::WideToUtf8(xml);
    }
    // Lines that are no command at all: the normal end, after the check and the default pipe.
    for (const wchar_t* line : {L"", L"%3CDocBridge", L"%FF%FE%", L"%3", L"plain text"}) {
        PipeServer fallback("InsertReferencePipe");
        ASSERT_TRUE(fallback.ready());
        EXPECT_EQ(RunRaw(Worker(), line), 0) << vemo::text::WideToUtf8(line);
        bool closed = false;
        fallback.Reads(&closed);
        EXPECT_TRUE(closed) << vemo::text::WideToUtf8(line);
    }
}

TEST_F(WorkerRun, DataReachTheWorkerUnchanged) {
    const std::wstring data = L"C:\\论文 & 笔记\\a+b \"x\" 'y' 100%.docx";
    std::wstring xml;
    ASSERT_TRUE(docbridge::BuildOperationXml(L"SaveAsPdf", L"\\\\.\\pipe\\nobody", data, L"", &xml));
    EXPECT_EQ(RunWorker(xml), 0);
    const std::string log = WorkerLog();
    EXPECT_NE(log.find(vemo::text::WideToUtf8(xml.substr(0, xml.find(L"</Datas>")))), std::string::npos) << log;
    // Nobody serves that pipe: the worker says so and works on.
    EXPECT_NE(log.find("管道连接失败"), std::string::npos);
}

TEST_F(WorkerRun, DataTooLongForTheCommandLineTravelInAFile) {
    std::wstring big = L"<WordOperations><ProposalSmiths><S ShowLabel=\"x\"><I id=\"u\">";
    while (big.size() < 40000) big += L"<NoteId>{00000000-0000-0000-0000-000000000000}</NoteId>";
    big += L"</I><!--not an element--></S></ProposalSmiths></WordOperations>";
    std::wstring path, why;
    ASSERT_TRUE(docbridge::WriteDataFile(big, &path, &why)) << vemo::text::WideToUtf8(why);
    EXPECT_EQ(fs::status(vemo::text::WideToUtf8(path)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::wstring xml;
    ASSERT_TRUE(docbridge::BuildOperationXml(L"ProposalSmith", L"\\\\.\\pipe\\nobody", L"", path, &xml));
    // The worker read the data (unreadable report data: 2) and deleted the file.
    EXPECT_EQ(RunWorker(xml), 2);
    EXPECT_FALSE(fs::exists(vemo::text::WideToUtf8(path)));
    // A file outside the bridge's folder is not read.
    const fs::path outside = vemo::test::Root() / "data_1_1.xml";
    vemo::test::WriteFile(outside, "<WordOperations/>");
    ASSERT_TRUE(docbridge::BuildOperationXml(L"ProposalSmith", L"p", L"", vemo::text::Utf8ToWide(outside.string()), &xml));
    EXPECT_EQ(RunWorker(xml), 2);
    EXPECT_TRUE(fs::exists(outside));
}

// A program folder of the test's own: the worker and the main program's stand-in.
fs::path RestartFolder() {
    const fs::path dir = vemo::test::Root() / "bin";
    fs::create_directories(dir);
    for (const auto& [from, to] : {std::pair{"ProposalSmith", "ProposalSmith"}, {"host-docbridge-standin", "Vemo Lumio"}})
        if (!fs::exists(dir / to)) fs::create_hard_link(vemo::test::ProgramPath(from), dir / to);
    return dir;
}

// The pids of the main program's stand-ins started so far.
std::vector<std::string> StandIns() {
    std::vector<std::string> found;
    const fs::path dir = vemo::test::Root() / "standin";
    if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("Vemo Lumio.", 0) == 0 && e.path().extension() != ".part")
                found.push_back(e.path().filename().string());
    return found;
}

TEST(WorkerRestart, StartsTheMainProgramOnceItsMutexIsGone) {
    const fs::path dir = RestartFolder();
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Global\\MutexToProtect Vemo Lumio");
    ASSERT_TRUE(mutex);
    const auto start = std::chrono::steady_clock::now();
    HANDLE worker = StartRaw(dir / "ProposalSmith", docbridge::EncodeCommand(docbridge::BuildBareCommandXml(L"RestartLumio")));
    ASSERT_TRUE(worker);
    std::this_thread::sleep_for(2s);  // the main program ends two seconds later
    EXPECT_TRUE(StandIns().empty());
    CloseHandle(mutex);
    ASSERT_TRUE(recordvault_test::WaitUntil(8s, [] { return !StandIns().empty(); }));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, 8s);  // long before the worker would end the main program
    EXPECT_EQ(WaitForSingleObject(worker, 5000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(worker, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(worker);
    const std::vector<std::string> started = StandIns();
    ASSERT_EQ(started.size(), 1u);
    const DWORD pid = static_cast<DWORD>(std::stoul(started[0].substr(started[0].find('.') + 1)));
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(h, 0);
        WaitForSingleObject(h, 10000);
        CloseHandle(h);
    }
}

TEST(WorkerRestart, EndsAMainProgramThatDoesNotEndAndStartsItAgain) {
    const fs::path dir = RestartFolder();
    setenv("VEMO_TEST_HOLD_MUTEX", "1", 1);
    HANDLE lumio = StartRaw(dir / "Vemo Lumio", L"");
    ASSERT_TRUE(lumio);
    ASSERT_TRUE(recordvault_test::WaitUntil(10s, [] { return StandIns().size() == 1; }));
    const std::vector<std::string> first = StandIns();
    const DWORD pid = GetProcessId(lumio);
    HANDLE worker =
        StartRaw(dir / "ProposalSmith", docbridge::EncodeCommand(docbridge::BuildBareCommandXml(L"RestartLumio", pid)));
    ASSERT_TRUE(worker);
    // The worker waits about ten seconds, ends that process and starts the program again.
    EXPECT_EQ(WaitForSingleObject(lumio, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(worker, 30000), WAIT_OBJECT_0);
    CloseHandle(worker);
    CloseHandle(lumio);
    ASSERT_TRUE(recordvault_test::WaitUntil(10s, [] { return StandIns().size() == 2; }));
    for (const std::string& name : StandIns()) {
        if (name == first[0]) continue;
        const DWORD again = static_cast<DWORD>(std::stoul(name.substr(name.find('.') + 1)));
        if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, again)) {
            TerminateProcess(h, 0);
            WaitForSingleObject(h, 10000);
            CloseHandle(h);
        }
    }
    unsetenv("VEMO_TEST_HOLD_MUTEX");
}

}  // namespace
