#pragma once
// Starts a sleeper program of tests/sleepers (or a copy or link of one elsewhere) with its
// path as its whole command line and waits until it is ready: VEMO_ROOT/sleepers/<name>.<pid>
// with ".ready" is there, `name` being the sleeper it is. The process's information (the
// thread handle closed), or an empty one when it could not be started.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Windows.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/TestSupport.h"

inline PROCESS_INFORMATION StartSleeper(const std::filesystem::path& program, const std::string& name) {
    std::wstring line = vemo::platform::QuoteArgument(vemo::text::Utf8ToWide(program.string()));
    std::vector<wchar_t> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(vemo::text::Utf8ToWide(program.string()).c_str(), buf.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &si, &pi))
        return PROCESS_INFORMATION{};
    CloseHandle(pi.hThread);
    pi.hThread = nullptr;
    std::filesystem::path ready =
        vemo::test::Root() / "sleepers" / (name + "." + std::to_string(pi.dwProcessId) + ".ready");
    recordvault_test::WaitUntil(std::chrono::seconds(10), [&] { return std::filesystem::exists(ready); });
    return pi;
}
