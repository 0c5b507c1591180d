/*
 * Starts real helper programs through the Win32-style calls and the vemo::platform functions, then
 * checks the result with those calls, with /proc and with POSIX calls. The helpers report through
 * files: a test waits until an output file exists, which shows that the child is running, and only
 * then looks at its state or ends it. Most helper command lines give an output file, an exit code
 * and a file to wait for, with "-" for no wait, so a test decides when the child ends by creating
 * that file or by terminating the process. The tests share the process's environment, its current
 * folder and the folder Root() names, so the ones that set environment variables put them back or
 * unset them at their end.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/EndPrograms.h"
#include "Platform/System/Error.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vemo::test::BinDir;
using vemo::test::ProgramPath;
using vemo::test::TestBinDir;
using vemo::test::ReadFile;
using vemo::test::Root;

namespace {

// Polls every 2 ms. The condition is tested before the clock, so it runs at least once even with a
// zero limit, and once more after the last sleep before the wait is given up. A false result means
// that the limit passed.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A final newline adds no empty element, but an empty line in the middle is kept: "a\n\nb\n" gives
// "a", "" and "b". The tests need this to see an empty argument that a helper recorded.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// The kernel's view: 'Z' for a zombie, empty once the process is gone and reaped.
std::string ProcState(DWORD pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The program name stands in parentheses and may hold spaces or a ')' itself, so the last ')'
    // is the one that counts. In "12 (a) b) S 1" the state letter S stands two characters after
    // it. Text without a ')' or with nothing behind it gives an empty string.
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? std::string() : stat.substr(close + 2, 1);
}

std::wstring Helper(const char* name) { return ProgramPath(name).wstring(); }

// Owns the two handles of a started child. A test that closes them itself has to set hProcess to
// null, because that field alone decides whether the destructor acts.
struct Started {
    PROCESS_INFORMATION pi{};
    // Terminates before closing, so a test that leaves early through a failed ASSERT does not
    // leave a helper waiting for a file that will not come. For a child that has already ended the
    // call just fails.
    ~Started() {
        if (pi.hProcess) {
            TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }
};

// The line is taken by value because CreateProcessW wants a writable buffer. An empty app is
// passed as null, and the program is then taken from the first word of the line. A null dir leaves
// the child in the caller's folder.
bool Start(const std::wstring& app, std::wstring line, const wchar_t* dir, Started& s) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    return CreateProcessW(app.empty() ? nullptr : app.c_str(), line.data(), nullptr, nullptr, FALSE,
                          CREATE_NO_WINDOW, nullptr, dir, &si, &s.pi) != FALSE;
}

}  // namespace

TEST(Process, ChildRunsInTheCallersFolderWithItsCommandLineAndTheCallerDoesNotWait) {
    vemo::test::TempDir here("vemo-proc-cwd");
    // The child gets no folder of its own, so the relative names out.txt and go.flag on its
    // command line resolve against this one.
    ASSERT_EQ(chdir(here.str().c_str()), 0);
    // A Windows-style line: the program named with ".exe" and backslashes, quoted arguments.
    std::wstring program = Helper("host-record-args");
    std::replace(program.begin(), program.end(), L'/', L'\\');
    // Without the C++ escapes the last arguments read c\"d, "" and "x\\\"y z". They must arrive as
    // c"d, as an empty argument and as x\"y z: of three backslashes before a quote, the first two
    // make one backslash and the third makes the quote literal.
    std::wstring line = L"\"" + program + L".exe\" out.txt 7 go.flag \"a b\" c\\\"d \"\" \"x\\\\\\\"y z\"";
    Started s;
    ASSERT_TRUE(Start(L"", line, nullptr, s)) << GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(here.path() / "out.txt"); }));
    // The child has written its file and now waits for go.flag, so the checks that it is still
    // active cannot race with its end.
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(s.pi.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(s.pi.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(GetProcessId(s.pi.hProcess), s.pi.dwProcessId);

    vemo::test::WriteFile(here.path() / "go.flag", "");
    ASSERT_EQ(WaitForSingleObject(s.pi.hProcess, 20000), WAIT_OBJECT_0);
    // The handle of the main thread is signalled along with the process and yields the same exit
    // code.
    EXPECT_EQ(WaitForSingleObject(s.pi.hThread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(s.pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(GetExitCodeThread(s.pi.hThread, &code));
    EXPECT_EQ(code, 7u);

    auto lines = Lines(ReadFile(here.path() / "out.txt"));
    // One line for the folder, one for argv[0] and seven for the arguments.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(fs::canonical(lines[0]), fs::canonical(here.path()));
    EXPECT_EQ(lines[1], vemo::text::WideToUtf8(program) + ".exe");  // argv[0] as written
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{"out.txt", "7", "go.flag", "a b", "c\"d", "", "x\\\"y z"}));
    // The process handle is still open here, so reaping the child must not depend on CloseHandle.
    EXPECT_EQ(ProcState(s.pi.dwProcessId), "") << "the child was not reaped";
}

TEST(Process, ApplicationNameAndCurrentFolder) {
    vemo::test::TempDir there("vemo-proc-dir");
    std::wstring app = Helper("host-record-args") + L".exe";
    // With an application name given, the first word of the line only becomes argv[0] and need not
    // name a file. The child therefore records "record", although the program run is the one in
    // app.
    std::wstring line = L"record out.txt 3 -";
    Started s;
    ASSERT_TRUE(Start(app, line, there.path().wstring().c_str(), s)) << GetLastError();
    ASSERT_EQ(WaitForSingleObject(s.pi.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(s.pi.hProcess, &code);
    EXPECT_EQ(code, 3u);
    auto lines = Lines(ReadFile(there.path() / "out.txt"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(fs::canonical(lines[0]), fs::canonical(there.path()));
    EXPECT_EQ(lines[1], "record");
}

TEST(Process, StartFailures) {
    Started s;
    EXPECT_FALSE(Start(L"", L"no_such_program_anywhere.exe a", nullptr, s));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The program exists here, so the error has to come from the missing folder and not from the
    // program lookup.
    EXPECT_FALSE(Start(Helper("host-record-args"), L"x out 0 -", L"/no/such/folder", s));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    vemo::test::WriteFile(Root() / "plain.txt", "not a program");
    // The file is found but cannot be run, which must be told apart from a file that is missing.
    EXPECT_FALSE(Start((Root() / "plain.txt").wstring(), L"plain.txt", nullptr, s));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Process, TerminateSetsTheExitCodeAndUnwaitedChildrenAreReaped) {
    std::wstring out = (Root() / "t.txt").wstring();
    Started s;
    // No test creates the "never" file, so this child runs until it is terminated and 55 cannot be
    // confused with its own exit code 0.
    ASSERT_TRUE(Start(L"", vemo::platform::BuildCommandLine({Helper("host-record-args"), out, L"0",
                                                             (Root() / "never").wstring()}),
                      nullptr, s));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Root() / "t.txt"); }));
    EXPECT_TRUE(TerminateProcess(s.pi.hProcess, 55));
    ASSERT_EQ(WaitForSingleObject(s.pi.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(s.pi.hProcess, &code);
    EXPECT_EQ(code, 55u);
    // The process has already ended, so a second attempt has to fail.
    EXPECT_FALSE(TerminateProcess(s.pi.hProcess, 1));

    // Handles closed at once: nobody waits, yet the child does not stay a zombie.
    Started quick;
    ASSERT_TRUE(Start(L"", vemo::platform::BuildCommandLine({Helper("host-record-args"),
                                                             (Root() / "q.txt").wstring(), L"0", L"-"}),
                      nullptr, quick));
    DWORD pid = quick.pi.dwProcessId;
    CloseHandle(quick.pi.hProcess);
    CloseHandle(quick.pi.hThread);
    // The handles are closed already. Null keeps the destructor from using them again.
    quick.pi.hProcess = nullptr;
    // Waits for the helper to do its work first. With "-" it then ends by itself, and the next
    // check needs its /proc entry to vanish altogether: a zombie would still show the state Z.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Root() / "q.txt"); }));
    EXPECT_TRUE(WaitUntil([&] { return ProcState(pid).empty(); })) << "zombie: " << ProcState(pid);
}

TEST(Process, FindByNameToolhelpAndOpenProcessOfANonChild) {
    // A shell starts the helper in the background: the helper is not our child.
    fs::path pidFile = Root() / "grandchild.pid";
    // The ampersand lets the shell end at once while the helper runs on, and $! is the pid of that
    // background process, which the test reads from pidFile.
    std::wstring script = L"\"" + Helper("host-record-args") + L"\" \"" + (Root() / "g.txt").wstring() +
                          L"\" 0 \"" + (Root() / "never").wstring() + L"\" & echo $! > \"" + pidFile.wstring() +
                          L"\"";
    Started shell;
    ASSERT_TRUE(Start(L"/bin/sh", vemo::platform::BuildCommandLine({L"sh", L"-c", script}), nullptr, shell));
    ASSERT_EQ(WaitForSingleObject(shell.pi.hProcess, 20000), WAIT_OBJECT_0);
    // g.txt is written by the helper itself, so once it exists the background process has become
    // the helper. Before that it would still be a copy of the shell and could not be found by the
    // helper's name.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Root() / "g.txt") && !ReadFile(pidFile).empty(); }));
    DWORD pid = static_cast<DWORD>(std::stoul(ReadFile(pidFile)));

    // The search ignores case and accepts the ".exe" ending, although the file on disk is lower
    // case and has no extension.
    auto pids = vemo::platform::FindProcessesByName(L"HOST-RECORD-ARGS.exe");
    EXPECT_NE(std::find(pids.begin(), pids.end(), pid), pids.end());
    EXPECT_TRUE(vemo::platform::FindProcessesByName(L"no_such_program.exe").empty());

    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W pe{};
    // The caller states the size of the structure before the first call, as the Toolhelp interface
    // requires.
    pe.dwSize = sizeof(pe);
    bool found = false, self = false;
    for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
        if (pe.th32ProcessID == pid) {
            found = true;
            EXPECT_STREQ(pe.szExeFile, L"host-record-args.exe");
            EXPECT_EQ(pe.cntThreads, 1u);
        }
        self = self || pe.th32ProcessID == static_cast<DWORD>(getpid());
    }
    // Read straight after the loop, because a later call could replace the last error. This code
    // tells a finished list from a listing that broke off.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(found);
    EXPECT_TRUE(self);
    CloseHandle(snap);

    // This handle comes from a bare pid of a process that the test did not start itself. Waiting,
    // terminating and reading the exit code must work on it as on a child's handle.
    HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(h, 9));
    ASSERT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(h, &code);
    EXPECT_EQ(code, 9u);
    CloseHandle(h);
    // 0x7FFFFFF0 is 2147483632, far above the highest pid Linux hands out (its limit is 4194304),
    // so no process can have it.
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0x7FFFFFF0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Process, ImagePathOwnerAndTheRequestToEnd) {
    Started s;
    ASSERT_TRUE(Start(L"", vemo::platform::BuildCommandLine({Helper("host-record-args"),
                                                             (Root() / "e.txt").wstring(), L"0",
                                                             (Root() / "never").wstring()}),
                      nullptr, s));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Root() / "e.txt"); }));
    wchar_t path[4096];
    DWORD size = 4096;
    ASSERT_TRUE(QueryFullProcessImageNameW(s.pi.hProcess, 0, path, &size));
    EXPECT_EQ(std::wstring(path, size), Helper("host-record-args"));
    // On success the size comes back as the length without the terminator; when the buffer is too
    // small it comes back as the length needed with it. A path of 30 characters gives 30 in the
    // first case and 31 in the second.
    DWORD small = 4;
    EXPECT_FALSE(QueryFullProcessImageNameW(s.pi.hProcess, 0, path, &small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small, size + 1);

    EXPECT_TRUE(vemo::platform::IsProcessOfCurrentUser(s.pi.dwProcessId));
    EXPECT_FALSE(vemo::platform::IsProcessOfCurrentUser(0x7FFFFFF0));

    // Asked to end, a program without a handler of its own ends by the signal.
    EXPECT_TRUE(vemo::platform::AskProcessToEnd(s.pi.hProcess));
    ASSERT_EQ(WaitForSingleObject(s.pi.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(s.pi.hProcess, &code);
    // An end by signal is reported as 128 plus the signal number. SIGTERM is 15, so the code is
    // 143.
    EXPECT_EQ(code, 128u + 15u);
    // Once the process has ended, asking it to end and asking for its image path both fail,
    // although the handle is still open.
    EXPECT_FALSE(vemo::platform::AskProcessToEnd(s.pi.hProcess));
    EXPECT_FALSE(QueryFullProcessImageNameW(s.pi.hProcess, 0, path, &size));
}

TEST(Process, ShellExecuteOpensProgramsFromTheirFolder) {
    vemo::test::TempDir dir("vemo-shell");
    // The link gives the helper another name in a fresh folder, so the calls below can find it
    // only through the folder they pass.
    fs::create_symlink(TestBinDir() / "host-record-args", dir.path() / "SafeKeep");
    std::wstring folder = dir.path().wstring();
    HINSTANCE r = ShellExecuteW(nullptr, L"open", L"SafeKeep.exe", L"out.txt 0 - forcebackup", folder.c_str(), SW_HIDE);
    // ShellExecuteW reports success with a value above 32. Values up to 32 are error codes such as
    // SE_ERR_FNF.
    EXPECT_GT(reinterpret_cast<intptr_t>(r), 32);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir.path() / "out.txt"); }));
    auto lines = Lines(ReadFile(dir.path() / "out.txt"));
    // Folder, argv[0] and the four parameters out.txt, 0, - and forcebackup.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(fs::canonical(lines[0]), fs::canonical(dir.path()));
    EXPECT_EQ(lines.back(), "forcebackup");

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // Asks for the process handle, which the test needs for the wait and the exit code and has to
    // close itself.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = L"SafeKeep";
    info.lpParameters = L"out2.txt 4 -";
    info.lpDirectory = folder.c_str();
    info.nShow = SW_HIDE;
    ASSERT_TRUE(ShellExecuteExW(&info));
    ASSERT_NE(info.hProcess, nullptr);
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 4u);
    CloseHandle(info.hProcess);

    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", L"Missing.exe", nullptr, folder.c_str(), SW_HIDE)),
              SE_ERR_FNF);
    // The program exists, but it has no "print" action, so the verb is what fails.
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"print", L"SafeKeep.exe", nullptr, folder.c_str(), SW_HIDE)),
              SE_ERR_NOASSOC);
}

// Documents, folders and URLs go to the desktop's opener; recorded instead while headless.
TEST(Process, ShellExecuteRecordsDocumentsFoldersAndUrls) {
    vemo::test::TempDir dir("vemo-shell");
    std::wstring folder = dir.path().wstring();
    vemo::test::WriteFile(dir.path() / "paper.pdf", "%PDF");
    // From here to the unsetenv below, calls that would reach the desktop's opener are written to
    // shell.log.
    setenv("VEMO_SHELL_RECORD", "1", 1);
    // The result is 33 for a call that is accepted. A missing file in an existing folder gives
    // SE_ERR_FNF, a missing folder SE_ERR_PNF. The file behind explorer's /select, is checked too,
    // so gone.pdf fails although explorer.exe itself needs no file here.
    struct Case {
        const wchar_t* verb;
        std::wstring file;
        std::wstring params;
        intptr_t result;
    } cases[] = {
        {L"open", L"paper.pdf", L"", 33},
        {nullptr, folder, L"", 33},
        {L"explore", folder, L"", 33},
        {L"Open", L"https://example.org/a?b=c&d", L"", 33},
        {L"open", L"mailto:a@example.org", L"", 33},
        {L"open", L"explorer.exe", L"/select," + folder + L"\\paper.pdf", 33},
        {L"open", L"iexplore.exe", L"http://example.org/x y", 33},
        {L"open", L"missing.pdf", L"", SE_ERR_FNF},
        {L"open", folder + L"/no/such/file.pdf", L"", SE_ERR_PNF},
        {L"open", L"explorer.exe", L"/select," + folder + L"\\gone.pdf", SE_ERR_FNF},
        {L"print", L"paper.pdf", L"", SE_ERR_NOASSOC},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, c.verb, c.file.c_str(), c.params.empty() ? nullptr : c.params.c_str(),
                                                             folder.c_str(), 5 /* SW_SHOW */)),
                  c.result)
            << vemo::text::WideToUtf8(c.file);
    }
    // One line per recorded call: time, pid, verb, file, parameters, folder, show command.
    auto lines = Lines(vemo::test::ReadFile(Root() / "shell.log"));
    // Seven of the eleven cases succeed. The four that fail must leave no line, so the indexes
    // below count accepted calls.
    ASSERT_EQ(lines.size(), 7u);
    const std::string pid = std::to_string(getpid());
    EXPECT_NE(lines[0].find("\t" + pid + "\topen\tpaper.pdf\t\t" + dir.str() + "\t5"), std::string::npos) << lines[0];
    // The verb is logged as the caller wrote it, with its capital letter.
    EXPECT_NE(lines[3].find("\tOpen\thttps://example.org/a?b=c&d\t"), std::string::npos) << lines[3];
    // A backslash in a field is doubled in the log: the parameter holds one before paper.pdf, the
    // line holds two.
    EXPECT_NE(lines[5].find("\t/select," + dir.str() + "\\\\paper.pdf\t"), std::string::npos) << lines[5];
    unsetenv("VEMO_SHELL_RECORD");
}

// With a display the opener gets exactly one argument, whatever the target holds.
TEST(Process, ShellExecuteStartsTheOpenerWithOneArgument) {
    vemo::test::TempDir dir("vemo-opener");
    const auto out = dir.path() / "args.txt";
    // The script writes the argument count and the arguments to a .tmp file and then renames it.
    // The test waits for args.txt to exist, so it cannot read a half-written file.
    vemo::test::WriteFile(dir.path() / "xdg-open",
                          "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + out.string() + ".tmp\"\nmv \"" + out.string() +
                              ".tmp\" \"" + out.string() + "\"\n");
    chmod((dir.path() / "xdg-open").c_str(), 0755);
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* display = std::getenv("DISPLAY");
    const std::string oldDisplay = display ? display : "";
    // The test's folder comes first in PATH, so its xdg-open is found before an installed one.
    setenv("PATH", (dir.str() + ":" + path).c_str(), 1);
    setenv("DISPLAY", ":97", 1);
    unsetenv("VEMO_HEADLESS");
    unsetenv("VEMO_SHELL_RECORD");
    // Passed through a shell, this text would be split at the & and ; and have $HOME and the
    // backquotes expanded. The opener must instead report one argument with the text unchanged.
    const std::wstring url = L"https://example.org/a?b=c&d; rm -rf \"$HOME\" `x`";
    EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, 5 /* SW_SHOW */)), 32);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(out); }));
    EXPECT_EQ(vemo::test::ReadFile(out), "1\n" + vemo::text::WideToUtf8(url) + "\n");
    EXPECT_FALSE(fs::exists(Root() / "shell.log"));
    setenv("PATH", path.c_str(), 1);
    if (oldDisplay.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", oldDisplay.c_str(), 1);
}

// A document with execute bits (an attachment copied from elsewhere, a download) opens with the
// program the desktop associates with it, whatever the file holds; only a file named as a
// program ("X.exe", or a bare name without extension) is run.
TEST(Process, ShellExecuteOpensAnExecutableDocumentWithTheDesktopsProgram) {
    vemo::test::TempDir dir("vemo-opener");
    const auto out = dir.path() / "args.txt";
    // Appends, so a second call of the opener for the same case would show up as an extra line.
    vemo::test::WriteFile(dir.path() / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + out.string() + "\"\n");
    chmod((dir.path() / "xdg-open").c_str(), 0755);
    const auto ran = dir.path() / "ran.txt";
    // Each file is executable and would add its own name to ran.txt if it were run, which shows
    // exactly which ones were.
    for (const char* name : {"paper.pdf", "notes", "run"}) {
        vemo::test::WriteFile(dir.path() / name, "#!/bin/sh\necho " + std::string(name) + " >> \"" + ran.string() + "\"\n");
        chmod((dir.path() / name).c_str(), 0755);
    }
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* display = std::getenv("DISPLAY");
    const std::string oldDisplay = display ? display : "";
    setenv("PATH", (dir.str() + ":" + path).c_str(), 1);
    setenv("DISPLAY", ":97", 1);
    unsetenv("VEMO_HEADLESS");
    unsetenv("VEMO_SHELL_RECORD");
    const std::wstring folder = dir.path().wstring();
    // The way the file is named decides. "notes" has no extension but is given with its folder, so
    // it is opened as a document; "run" is given as a bare name, so it is run, and "run.exe"
    // stands for the same file.
    const struct {
        const wchar_t* verb;
        std::wstring file;
        const wchar_t* directory;
        std::string opened;  // what the opener got (empty: the file ran as a program)
    } cases[] = {
        {L"open", folder + L"/paper.pdf", nullptr, dir.str() + "/paper.pdf"},
        {nullptr, L"paper.pdf", folder.c_str(), dir.str() + "/paper.pdf"},
        {L"open", folder + L"/notes", nullptr, dir.str() + "/notes"},
        {L"open", L"run.exe", folder.c_str(), ""},
        {L"open", L"run", folder.c_str(), ""},
    };
    std::string expectedRuns;
    for (const auto& c : cases) {
        SCOPED_TRACE(vemo::text::WideToUtf8(c.file));
        fs::remove(out);
        // ran.txt is kept across the cases, so a new run shows only as growth beyond this size.
        const size_t runsBefore = vemo::test::ReadFile(ran).size();
        EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, c.verb, c.file.c_str(), nullptr, c.directory, 5 /* SW_SHOW */)), 32);
        if (c.opened.empty()) {
            expectedRuns += "run\n";
            EXPECT_TRUE(WaitUntil([&] { return vemo::test::ReadFile(ran).size() > runsBefore; }));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return fs::exists(out); }));
            // The shell creates the file before printf fills it, so its existence alone does not
            // mean that the line is there.
            EXPECT_TRUE(WaitUntil([&] { return vemo::test::ReadFile(out) == c.opened + "\n"; })) << vemo::test::ReadFile(out);
        }
    }
    // Checked after all cases, so a document that ran late is also noticed. Only the two "run"
    // cases may have left a line.
    EXPECT_EQ(vemo::test::ReadFile(ran), expectedRuns) << "a document ran as a program";
    setenv("PATH", path.c_str(), 1);
    if (oldDisplay.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", oldDisplay.c_str(), 1);
}

TEST(Process, CommandLineSplittingAndQuoting) {
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> args;
    } cases[] = {
        {L"prog a b", {L"prog", L"a", L"b"}},
        {L"\"C:\\Program Files\\x.exe\" \"a b\"  c", {L"C:\\Program Files\\x.exe", L"a b", L"c"}},
        {L"p a\\\\\\\"b c\\d", {L"p", L"a\\\"b", L"c\\d"}},   // 2n+1 backslashes before a quote
        {L"p \"a\\\\\" b", {L"p", L"a\\", L"b"}},              // 2n backslashes, then the closing quote
        {L"p \"\" \"x\"\"y\"", {L"p", L"", L"x\"y"}},
        {L"p\ta\t\t", {L"p", L"a"}},
        {L"\"p q\"r s", {L"p q", L"r", L"s"}},  // the program name ends at its closing quote
    };
    for (const auto& c : cases) {
        int argc = 0;
        LPWSTR* argv = CommandLineToArgvW(c.line, &argc);
        ASSERT_NE(argv, nullptr);
        // Copies the strings, because LocalFree releases the array together with them.
        std::vector<std::wstring> got(argv, argv + argc);
        EXPECT_EQ(got, c.args) << vemo::text::WideToUtf8(c.line);
        // The array ends with a null pointer behind the last argument, as a C argv does.
        EXPECT_EQ(argv[argc], nullptr);
        LocalFree(argv);
        if (c.args.size() > 1) {
            // The round trip through BuildCommandLine compares only what follows the program name,
            // since that name is split by a rule of its own and ends at its closing quote.
            std::vector<std::wstring> rest(c.args.begin() + 1, c.args.end());
            std::wstring rebuilt = vemo::platform::BuildCommandLine(c.args);
            argv = CommandLineToArgvW(rebuilt.c_str(), &argc);
            EXPECT_EQ(std::vector<std::wstring>(argv + 1, argv + argc), rest);
            LocalFree(argv);
        }
    }
    int argc = 0;
    // An empty line yields the path of the running program as the single argument.
    LPWSTR* self = CommandLineToArgvW(L"", &argc);
    ASSERT_EQ(argc, 1);
    EXPECT_EQ(fs::path(self[0]).filename(), "PlatformSystemProcessTest");
    LocalFree(self);
    EXPECT_NE(std::wstring(GetCommandLineW()).find(L"PlatformSystemProcessTest"), std::wstring::npos);
}

// The show command a starter asks for reaches the child's GetStartupInfoW, through
// CreateProcessW's STARTUPINFO and through ShellExecuteW, and never a grandchild.
TEST(Process, TheStartersShowCommandReachesTheChildOnly) {
    vemo::test::TempDir here("vemo-proc-show");
    const std::wstring program = Helper("host-start-show");
    const std::string out = (here.path() / "show.txt").string();
    struct Case {
        const char* what;
        bool useFlag;
        WORD show;
        const char* child;
    } cases[] = {
        {"hidden", true, SW_HIDE, "flags=1 show=0"},
        {"minimised", true, 2 /* SW_SHOWMINIMIZED */, "flags=1 show=2"},
        {"nothing asked", false, 3 /* SW_SHOWMAXIMIZED */, "flags=0 show=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(out);
        fs::remove(out + ".child");
        // The last word, "child", has the helper start a program of its own, whose view is written
        // to the file ending in ".child".
        std::wstring line = vemo::platform::QuoteArgument(program) + L" " + vemo::platform::QuoteArgument(vemo::text::Utf8ToWide(out)) + L" child";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        if (c.useFlag) si.dwFlags = STARTF_USESHOWWINDOW;
        // Set even without the flag: in the third case the value 3 must not get through, and the
        // child sees show=0.
        si.wShowWindow = c.show;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        EXPECT_EQ(ReadFile(out), std::string(c.child) + "\n");
        // Read as soon as the helper has ended, so this relies on the helper not leaving before
        // its own child has written the file.
        EXPECT_EQ(ReadFile(out + ".child"), "flags=0 show=0\n") << "the grandchild inherited it";
    }
    // ShellExecuteW hands its show command on as a starter that asks.
    fs::remove(out);
    const std::wstring params = vemo::platform::QuoteArgument(vemo::text::Utf8ToWide(out));
    ASSERT_GT(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", (program + L".exe").c_str(), params.c_str(), nullptr, SW_HIDE)), 32);
    // There is no process handle to wait on here. The newline ends the helper's line, so its
    // presence means that the line is whole.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(out).find('\n') != std::string::npos; }));
    EXPECT_EQ(ReadFile(out), "flags=1 show=0\n");
}

// An entry the caller keeps from its children (the UI script it replays) reaches none of them,
// whether they get the caller's environment or a block of their own; another value of the same
// variable does.
TEST(Process, AnEntryKeptFromStartedProgramsReachesNoneButAnotherValueDoes) {
    vemo::test::TempDir here("vemo-proc-kept");
    const std::string out = (here.path() / "seen.txt").string();
    // Names a variable together with one value. The pair is what is kept back, so the same
    // variable with "theirs" has to pass.
    vemo::platform::KeepFromStartedPrograms("VEMO_KEPT_TEST", "mine");
    struct Case {
        const char* value;
        bool block;
        const char* seen;
    } cases[] = {
        {"mine", false, "unset"},
        {"mine", true, "unset"},
        {"theirs", false, "theirs"},
        {"theirs", true, "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.block ? " in a block" : " inherited"));
        fs::remove(out);
        setenv("VEMO_KEPT_TEST", c.value, 1);
        std::wstring block;
        if (c.block) {
            // An environment block is each entry followed by a null character, with one more at
            // the end: A=1\0B=2\0\0. It is built after the setenv above, so it holds the value of
            // this case.
            for (char** e = environ; *e; ++e) block += vemo::text::Utf8ToWide(*e) + L'\0';
            block += L'\0';
        }
        // The form ${NAME-unset} prints "unset" only when the variable does not exist. A variable
        // passed on with an empty value would print nothing, so an entry that was merely emptied
        // would fail the test.
        std::wstring line = L"sh -c " + vemo::platform::QuoteArgument(vemo::text::Utf8ToWide(
                                            "printf %s \"${VEMO_KEPT_TEST-unset}\" > '" + out + "'"));
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessW(L"/bin/sh", line.data(), nullptr, nullptr, FALSE,
                                   c.block ? CREATE_UNICODE_ENVIRONMENT : 0, c.block ? block.data() : nullptr, nullptr,
                                   &si, &pi));
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        EXPECT_EQ(ReadFile(out), c.seen);
    }
    unsetenv("VEMO_KEPT_TEST");
}

// A program that does not end when asked (stopped, here) is terminated, and the call returns
// only once it has gone: a program started next does not meet what it held.
// A program started on its own (by the shell's opener, or with no console of the caller's) does
// not hold its starter's output: `x=$(starter)` ends with the starter while the program runs on.
// A child started plainly shares the starter's output, as a child the starter waits for does.
TEST(Process, AProgramStartedOnItsOwnDoesNotHoldTheStartersOutput) {
    vemo::test::TempDir dir("vemo-own");
    struct Case {
        const char* how;
        bool holds;
    } cases[] = {{"shell", false}, {"nowindow", false}, {"plain", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const fs::path out = dir.path() / (std::string(c.how) + ".txt");
        const fs::path release = dir.path() / (std::string(c.how) + ".release");
        const std::string starter = (TestBinDir() / "host-start-on-its-own").string();
        const std::string program = (TestBinDir() / "host-record-args").string() + ".exe";  // named as a program
        const std::string outText = out.string(), releaseText = release.string();
        std::vector<const char*> argv = {starter.c_str(), c.how, program.c_str(), outText.c_str(), "0",
                                         releaseText.c_str(), nullptr};
        // The pipe takes the place that $(starter) would have: the starter's standard output goes
        // in, and the test sees the end of the data once no process holds the writing end any
        // more.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, starter.c_str(), &fa, nullptr, const_cast<char**>(argv.data()), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        // The test's own copy of the writing end has to go, or the read below would not come to an
        // end even after all the others had closed theirs.
        close(fds[1]);
        int status = 0;
        // The starter must have ended first. Whatever still holds the pipe after this is the
        // program it started.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(out); })) << "the program did not start";
        // The starter has ended and the program runs: the output ends now, or not before it does.
        std::string text;
        char buf[256];
        bool ended = false;
        pollfd p{fds[0], POLLIN, 0};
        // When the program shares the output, a zero timeout takes what is already in the pipe and
        // stops, since no end is expected yet. Otherwise the loop waits up to 20 seconds for the
        // end, which read reports as 0.
        while (poll(&p, 1, c.holds ? 0 : 20000) > 0) {
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) {
                ended = true;
                break;
            }
            text.append(buf, static_cast<size_t>(n));
        }
        EXPECT_EQ(text, "started\n");
        EXPECT_EQ(ended, !c.holds);
        // The release file does not exist yet, so the program is still waiting for it and the
        // result above was not caused by the program ending.
        EXPECT_FALSE(fs::exists(release));
        vemo::test::WriteFile(release, "");
        if (c.holds) {
            p.revents = 0;
            // Once released, the program ends and closes the last writing end. poll then reports
            // the hang-up, and read returns 0 with no further text.
            EXPECT_GT(poll(&p, 1, 20000), 0);
            EXPECT_EQ(read(fds[0], buf, sizeof buf), 0) << "the output ends with the program";
        }
        close(fds[0]);
    }
}

TEST(Process, EndingAProgramReturnsOnceItHasGone) {
    vemo::test::TempDir dir("vemo-end");
    const fs::path program = dir.path() / "Stuck";
    // A copy has a path of its own, so ending programs by this path cannot touch helpers started
    // by other tests.
    fs::copy_file(TestBinDir() / "host-record-args", program);
    const fs::path out = dir.path() / "out.txt";
    Started s;
    ASSERT_TRUE(Start(program.wstring(),
                      vemo::platform::BuildCommandLine({program.wstring(), out.wstring(), L"0",
                                                        (dir.path() / "never").wstring()}),
                      nullptr, s));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(out); }));
    // The same program of another machine (another root) is left alone.
    const vemo::test::TempDir otherRoot("vemo-end-root");
    vemo::test::ChildOptions elsewhere;
    elsewhere.env["VEMO_ROOT"] = otherRoot.str();
    const fs::path otherOut = dir.path() / "other.txt";
    // Runs the same file under the same account. Only its VEMO_ROOT differs, so that alone must be
    // what spares it.
    vemo::test::ChildProcess other(program.string(), {otherOut.string(), "0", (dir.path() / "never").string()}, elsewhere);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(otherOut); }));
    // A stopped process does not act on SIGTERM until it is continued, so the polite request has
    // no effect and the call has to go on to terminate it.
    ASSERT_EQ(kill(static_cast<pid_t>(s.pi.dwProcessId), SIGSTOP), 0);
    std::vector<std::pair<DWORD, bool>> reports;
    vemo::platform::EndProgramOfThisAccount(program.wstring(), 100,
                                            [&](DWORD pid, bool terminated) { reports.emplace_back(pid, terminated); });
    // The zero timeout makes this a check and not a wait: the process must already be gone when
    // EndProgramOfThisAccount returns.
    EXPECT_EQ(WaitForSingleObject(s.pi.hProcess, 0), WAIT_OBJECT_0);
    // The same pid is reported twice, first with false for the request to end and then with true
    // for the termination. A report about the process of the other root would make the lists
    // differ.
    const std::vector<std::pair<DWORD, bool>> expected{{s.pi.dwProcessId, false}, {s.pi.dwProcessId, true}};
    EXPECT_EQ(reports, expected);
    EXPECT_TRUE(vemo::test::ProcessRunning(other.pid()));
}
