#pragma once
// Sleeper programs of tests/sleepers in a test: each writes its record VEMO_ROOT/sleepers/
// <name>.<pid> (through <name>.<pid>.part) and, once it is ready, <name>.<pid>.ready.
//
// StartSleeper starts one (or a copy or link of one elsewhere) with its path as its whole
// command line and waits until it is ready, `name` being the sleeper it is. The process's
// information (the thread handle closed), or an empty one when it could not be started.
// SleeperRecords lists the records of the sleepers named `name` started in the test's root.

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

inline std::vector<std::filesystem::path> SleeperRecords(const std::string& name) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(vemo::test::Root() / "sleepers", ec)) {
        const std::string file = e.path().filename().string();
        if (file.rfind(name + ".", 0) == 0 && file.find('.', name.size() + 1) == std::string::npos)
            found.push_back(e.path());
    }
    return found;
}
