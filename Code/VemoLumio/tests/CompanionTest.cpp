// Ending the companions and starting the unit importer, against the sleeper programs of
// tests/sleepers (each writes how it was started to VEMO_ROOT/sleepers/<name>.<pid>).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Xml/Markup.h"
#include "Code/VemoLumio/tests/PercentDecode.h"
#include "Code/VemoLumio/tests/StartSleeper.h"
#include "Code/VemoLumio/tests/UnitRefreshWatch.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using recordvault_test::WaitUntil;

namespace {

// Ends every process that runs under `root` when the test ends.
struct EndProcessesOfRoot {
    std::string root;
    ~EndProcessesOfRoot() { vemo::test::EndProcessesOfRoot(root); }
};

struct Sleeper {
    HANDLE process = nullptr;
    DWORD pid = 0;
    fs::path record;
};

fs::path SleeperDir() { return vemo::test::Root() / "sleepers"; }

// Starts a program (a sleeper of build/bin, or a copy elsewhere; `name` the sleeper it is) and
// waits until it is ready.
Sleeper Start(const fs::path& program, const std::string& name) {
    PROCESS_INFORMATION pi = StartSleeper(program, name);
    Sleeper s;
    if (!pi.hProcess) {
        ADD_FAILURE() << "could not start " << program;
        return s;
    }
    s.process = pi.hProcess;
    s.pid = pi.dwProcessId;
    s.record = SleeperDir() / (name + "." + std::to_string(s.pid));
    EXPECT_TRUE(fs::exists(s.record.string() + ".ready")) << program;
    return s;
}

// The folder of this program, which stands in for the main program's: its companions lie
// there (hard links the build makes).
fs::path OwnProgramsFolder() { return fs::path(vemo::text::WideToUtf8(vemo::platform::ExecutableDir())); }

bool Ended(const Sleeper& s, DWORD waitMs = 10000) { return WaitForSingleObject(s.process, waitMs) == WAIT_OBJECT_0; }

TEST(Companions, EndingByNameAsksFirstIgnoresCaseAndKeepsToTheProgramsFolder) {
    // Copies of a sleeper in another folder (one of them in other letters), the sleeper of the
    // program's folder, and another program. (The Bulletin stand-in under its own name: the
    // program folder's Bulletin is the real one, which other tests run side by side.)
    fs::path dir = vemo::test::Root() / "copies";
    fs::create_directories(dir);
    fs::copy_file(vemo::test::BinDir() / "vemo_standin_Bulletin", dir / "vemo_standin_Bulletin");
    fs::copy_file(vemo::test::BinDir() / "vemo_standin_Bulletin", dir / "VEMO_STANDIN_BULLETIN");
    setenv("LD_LIBRARY_PATH", vemo::test::BinDir().c_str(), 1);
    struct EndLeftovers {
        ~EndLeftovers() {
            CGlobalRes::Instance().TerminateProcessByName(L"vemo_standin_Bulletin.exe");
            CGlobalRes::Instance().TerminateProcessByName(L"vemo_standin_SafeKeep.exe");
        }
    } endLeftovers;
    Sleeper ours = Start(OwnProgramsFolder() / "vemo_standin_Bulletin", "Bulletin");
    Sleeper a = Start(dir / "vemo_standin_Bulletin", "Bulletin");
    Sleeper b = Start(dir / "VEMO_STANDIN_BULLETIN", "Bulletin");
    Sleeper other = Start(OwnProgramsFolder() / "vemo_standin_SafeKeep", "SafeKeep");

    EXPECT_EQ(CGlobalRes::Instance().TerminateProcessByName(L"vemo_standin_bulletin.EXE"), 1);
    ASSERT_TRUE(Ended(ours));
    // It was asked (a shut-down request it did not handle ends it by its signal), not killed.
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(ours.process, &code));
    EXPECT_EQ(code, 128u + 15u);
    // Programs of that name from another folder are not ours; nor is another program.
    EXPECT_FALSE(Ended(a, 0));
    EXPECT_FALSE(Ended(b, 0));
    EXPECT_FALSE(Ended(other, 0));
    EXPECT_EQ(CGlobalRes::Instance().TerminateProcessByName(L"vemo_standin_SafeKeep.exe"), 1);
    EXPECT_TRUE(Ended(other));
    // Nothing of that name: still 1.
    EXPECT_EQ(CGlobalRes::Instance().TerminateProcessByName(L"NoSuchProgram.exe"), 1);
    for (const Sleeper* s : {&a, &b}) TerminateProcess(s->process, 0);
    for (HANDLE h : {ours.process, a.process, b.process, other.process}) CloseHandle(h);
}

// Ending by name reaches every process of that name in the programs' folder, so each program is
// used by one test only (ctest runs the tests side by side). The download service here is the
// real one of build/bin, its trace in the root it runs under.
TEST(Companions, TheDownloadServiceIsAskedFirstWhenItsWindowIsThereElseEndedUnasked) {
    // The data server counts as running, so the service's registration starts none.
    HANDLE dataServer = CreateMutexW(nullptr, FALSE, L"Global\\DataSrvDBStart");
    auto startService = [](const fs::path& root) {
        const std::string trace = (root / "fetchhub-trace.txt").string();
        setenv("VEMO_HEADLESS", "1", 1);
        setenv("VEMO_FETCHHUB_TRACE", trace.c_str(), 1);
        const std::string ownRoot = vemo::test::Root().string();
        setenv("VEMO_ROOT", root.c_str(), 1);
        const std::wstring program = vemo::text::Utf8ToWide((OwnProgramsFolder() / "FetchHub").string());
        std::wstring line = vemo::platform::QuoteArgument(program);
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        const bool started =
            CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != FALSE;
        setenv("VEMO_ROOT", ownRoot.c_str(), 1);
        unsetenv("VEMO_FETCHHUB_TRACE");
        EXPECT_TRUE(started);
        if (pi.hThread) CloseHandle(pi.hThread);
        return pi.hProcess;
    };
    auto traceOf = [](const fs::path& root) { return vemo::test::ReadFile(root / "fetchhub-trace.txt"); };

    HANDLE service = startService(vemo::test::Root());
    // The service traces its frame's first paint: wait for that line (a loaded machine may take
    // long to start it), and stop at once should the service end instead.
    ASSERT_TRUE(WaitUntil(recordvault_test::kStartDeadline, [&] {
        return traceOf(vemo::test::Root()).find("painted\n") != std::string::npos ||
               WaitForSingleObject(service, 0) == WAIT_OBJECT_0;
    }));
    ASSERT_NE(FindWindowW(L"CSimpleFrame", L"下载管理"), nullptr) << traceOf(vemo::test::Root());
    CGlobalRes::Instance().ExitDowndProcess();
    ASSERT_EQ(WaitForSingleObject(service, 10000), WAIT_OBJECT_0);
    // It ended by itself on the text it was sent.
    EXPECT_NE(traceOf(vemo::test::Root()).find("received\texit\t12\nexit\tordered\n"), std::string::npos);
    CloseHandle(service);

    // A service whose window this program cannot see (it runs under another root, with a data
    // server mutex of its own held by a sleeper there) is ended unasked.
    vemo::test::TempDir other("fetchhub-other");
    EndProcessesOfRoot endOther{other.str()};
    fs::create_directories(other.path() / "sleepers");
    vemo::test::WriteFile(other.path() / "sleepers" / "Bulletin.hold", "Global\\DataSrvDBStart\n");
    fs::create_directories(other.path() / "bin");
    fs::create_hard_link(vemo::test::BinDir() / "vemo_standin_Bulletin", other.path() / "bin" / "Bulletin");
    const std::string ownRoot = vemo::test::Root().string();
    setenv("VEMO_ROOT", other.str().c_str(), 1);
    PROCESS_INFORMATION holder{};
    {
        std::wstring line = vemo::platform::QuoteArgument(vemo::text::Utf8ToWide((other.path() / "bin" / "Bulletin").string()));
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &holder);
    }
    setenv("VEMO_ROOT", ownRoot.c_str(), 1);
    ASSERT_TRUE(holder.hProcess);
    ASSERT_TRUE(WaitUntil(30s, [&] {
        return fs::exists(other.path() / "sleepers" / ("Bulletin." + std::to_string(holder.dwProcessId) + ".ready"));
    }));
    service = startService(other.path());
    ASSERT_TRUE(WaitUntil(30s, [&] { return traceOf(other.path()).find("start\t") != std::string::npos; }));
    CGlobalRes::Instance().ExitDowndProcess();
    ASSERT_EQ(WaitForSingleObject(service, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(traceOf(other.path()).find("received"), std::string::npos);
    EXPECT_FALSE(DownloadLiterature::ExitDownload());  // no service: nothing sent
    CloseHandle(service);
    TerminateProcess(holder.hProcess, 0);
    WaitForSingleObject(holder.hProcess, 10000);
    CloseHandle(holder.hProcess);
    if (holder.hThread) CloseHandle(holder.hThread);
    CloseHandle(dataServer);
}

TEST(Companions, TheUnitImporterGetsTheEncodedElementAsItsWholeCommandLine) {
    std::vector<std::pair<int, std::wstring>> records;
    SetUsageRecorder([&](int code, const std::wstring& text) { records.emplace_back(code, text); });
    const std::wstring path = L"D:\\我的 文献\\Tom's \"unit\" & <more>.vun";
    struct EndImporters {
        ~EndImporters() { CGlobalRes::Instance().TerminateProcessByName(L"UnitRefresh.exe"); }
    } endImporters;
    // The real updater shows its dialog with the path it read from its command line.
    UnitRefreshWatch watch(vemo::test::Root() / "importers");
    watch.Arm("first.txt");
    CGlobalRes::Instance().StartUnitImport(path);
    watch.Disarm();
    ASSERT_TRUE(WaitUntil(20s, [&] { return fs::exists(watch.File("first.txt")); }));
    watch.Arm("second.txt");
    CGlobalRes::Instance().StartUnitImport(L"");
    watch.Disarm();
    ASSERT_TRUE(WaitUntil(20s, [&] { return fs::exists(watch.File("second.txt")); }));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (std::pair<int, std::wstring>{13, L""}));
    EXPECT_EQ(vemo::test::ReadFile(watch.File("first.txt")), vemo::text::WideToUtf8(path));
    EXPECT_EQ(vemo::test::ReadFile(watch.File("second.txt")), "");
    EXPECT_EQ(watch.Shown(), 2);
    // The command line itself: letters, digits and percent escapes only, which read back as
    // the element with the path.
    const std::string line = vemo::text::WideToUtf8(UnitImportCommand(path));
    EXPECT_EQ(line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%"), std::string::npos);
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc(vemo::text::Utf8ToWide(PercentDecode(line)).c_str()));
    ASSERT_TRUE(xml.FindElem(L"ImportVun"));
    EXPECT_EQ(xml.GetAttrib(L"path"), path);
    SetUsageRecorder(nullptr);
}

}  // namespace
