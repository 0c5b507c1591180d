#pragma once
// What this test process's own logger (CxLog) wrote, for tests that check a log line.

#include <filesystem>
#include <string>
#include <system_error>

#include "Common/Log/CxLog.h"
#include "tests/support/TestSupport.h"

namespace vemo::test {

// Every ".log" file below the test's root, after the logger's queue is on disk: wherever the
// log settings put the files, they are under the root.
inline std::string ProcessLogText() {
    CxLog::Instance().Flush();
    std::string all;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(Root(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".log") all += ReadFile(it->path());
    return all;
}

}  // namespace vemo::test
