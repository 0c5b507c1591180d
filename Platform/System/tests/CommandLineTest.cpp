// Whole command lines handed from one process to the next and exit codes coming back, through
// two real starts: the test starts the probe's "spawn", which starts the probe with the text.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

using vemo::test::ChildProcess;

namespace {

std::string Probe() { return (vemo::test::TestBinDir() / "host-pipeprobe").string(); }

// What `host-pipeprobe spawn PROBE text` printed, and its exit status.
std::vector<std::string> Spawned(const std::string& text, int* status) {
    ChildProcess spawn("host-pipeprobe", {"spawn", Probe(), text});
    auto lines = spawn.RemainingLines();
    *status = spawn.Wait();
    return lines;
}

// Starts the probe from this process and returns what the child printed (its standard output
// is this process's, sent to a file for the while) and its exit code.
std::string StartHere(const wchar_t* app, std::wstring line, DWORD* code, BOOL* started) {
    std::string out = (vemo::test::Root() / "child.out").string();
    std::fflush(stdout);
    int saved = dup(1);
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, 1);
    close(fd);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    *started = CreateProcessW(app, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    DWORD error = GetLastError();
    dup2(saved, 1);
    close(saved);
    if (*started) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    SetLastError(error);
    return vemo::test::ReadFile(out);
}

}  // namespace

TEST(CommandLine, TheChildGetsItsWholeLineUnchanged) {
    const std::string texts[] = {
        "%3CDocBridge%20type%3D%22CheckWordBit%22%2F%3E",
        "two  spaces and a tab\there",
        "\"quoted \\\"inner\\\" text\" \"unclosed",
        "C:\\Program Files\\Word\\ \\\\server\\share\\\\ trailing\\",
        "中文 文献 \"引用\"",
        " leading blank",
    };
    for (const auto& text : texts) {
        int status = -1;
        auto lines = Spawned(text, &status);
        EXPECT_EQ(status, 0) << text;
        EXPECT_EQ(lines, (std::vector<std::string>{"[" + text + "]", "0"})) << text;
    }
}

TEST(CommandLine, ExitCodesComeBackUnchanged) {
    for (int code : {0, 2, 20, 21, 32, 64}) {
        int status = -1;
        std::string text = "<DocBridge/> --exit " + std::to_string(code);
        auto lines = Spawned(text, &status);
        EXPECT_EQ(lines, (std::vector<std::string>{"[" + text + "]", std::to_string(code)})) << code;
    }
}

TEST(CommandLine, LengthLimitEmbeddedZeroAndStartsWithoutAnApplicationName) {
    const std::wstring probe = vemo::text::Utf8ToWide(Probe());
    DWORD code = 0;
    BOOL started = FALSE;
    // 32,767 characters pass whole; one more is refused, as the platform does.
    std::wstring longest = L"x --exit 7 " + std::wstring(32767 - 11, L'y');
    std::string out = StartHere(probe.c_str(), longest, &code, &started);
    ASSERT_TRUE(started) << GetLastError();
    EXPECT_EQ(out, "[" + vemo::text::WideToUtf8(longest) + "]\n");
    EXPECT_EQ(code, 7u);
    StartHere(probe.c_str(), longest + L"y", &code, &started);
    EXPECT_FALSE(started);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    StartHere(nullptr, L"\"" + probe + L"\" argv " + std::wstring(32768, L'z'), &code, &started);
    EXPECT_FALSE(started);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // The line ends at an embedded zero.
    std::wstring withZero = L"before --exit 3";
    withZero.push_back(L'\0');
    withZero += L" after";
    out = StartHere(probe.c_str(), withZero, &code, &started);
    ASSERT_TRUE(started);
    EXPECT_EQ(out, "[before --exit 3]\n");
    EXPECT_EQ(code, 3u);

    // Without an application name the child's line is rebuilt from its arguments, as before.
    out = StartHere(nullptr, L"\"" + probe + L"\"  argv   --exit 4", &code, &started);
    ASSERT_TRUE(started);
    EXPECT_EQ(out, "[" + Probe() + " argv --exit 4]\n");
    EXPECT_EQ(code, 4u);
}
