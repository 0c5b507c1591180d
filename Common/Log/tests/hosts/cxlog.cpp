// Logs what the logger's tests ask for, then ends:
//   host-cxlog [--date YYYY-MM-DD] <command> [arguments]
// The log.cfg of the environment's VEMO_ROOT applies. --date fixes the clock at 10:20:30.456
// local time of that day.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Common/Log/CxLog.h"
#include "Common/Log/DetailLog.h"
#include "Platform/System/Error.h"
#include "Platform/System/Time.h"

namespace {

// Path of the marker file. main fills it in before registering an exit handler, and the handlers
// read it. It is constructed before main starts, so it outlives every handler registered there.
std::string g_marker;

// Asks for the logger once its lifetime is over and leaves the outcome in the marker file: the
// exception's text, or "no exception" when Instance returns. The file is needed because main has
// already ended.
void AfterExit() {
    try {
        CxLog::Instance();
        std::ofstream(g_marker) << "no exception";
    } catch (const std::runtime_error& e) {
        std::ofstream(g_marker) << e.what();
    }
}

// Logs after the logger is gone, the way a library's last thread or a static object's
// destructor does; the marker says whether every call returned and left the last error alone.
void LogAfterExit() {
    // An arbitrary value to recognise later: a logging call that changed the last error would show
    // as a different number in the marker.
    SetLastError(1234);
    VEMO_LOG(CXLOG_LEVEL_ERROR, L"after exit %d", 1);
    CXLOG_MSG(L"after exit %d", 2);
    VEMO_LOG_FROM("Source", CXLOG_LEVEL_WARNING, L"after exit %d", 3);
    VEMO_LOG_AS(L"Source", L"Class::Method", CXLOG_LEVEL_MESSAGE, L"after exit %d", 4);
    std::ofstream(g_marker) << "returned, last error " << GetLastError();
}

}  // namespace

namespace demo {
struct Reporter {
    void Levels() const {
        CXLOG_MSG(L"level%d", 0);
        CXLOG_WARN(L"level%d", 1);
        CXLOG_EXC(L"level%d", 2);
        CXLOG_ERR(L"level%d", 3);
    }
    void Sources() const {
        // The closing entry of this method reads "last error 77" as long as the three entries
        // before it leave the thread's last error alone.
        SetLastError(77);
        VEMO_LOG(CXLOG_LEVEL_MESSAGE, L"own file %s", L"a");
        VEMO_LOG_FROM("SyncTask", CXLOG_LEVEL_WARNING, L"named source %d", 2);
        VEMO_LOG_AS(L"Connect", L"CConnect::Insert", CXLOG_LEVEL_ERROR, L"named function %d", 3);
        VEMO_LOG(CXLOG_LEVEL_MESSAGE, L"last error %lu", static_cast<unsigned long>(GetLastError()));
    }
    void Details() const {
        VEMO_DETAIL(L"Connect", L"CConnect::Insert", L"wide names %d", 1);
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"own file %d", 2);
        VEMO_DETAIL("SyncTask", __PRETTY_FUNCTION__, L"named source %d", 3);
        VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnClose", 0, L"line of its own %d", 4);
        // The text comes ready made with no arguments, so its "%d%s" has to reach the log as plain
        // characters.
        VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnClose", 0, std::wstring(L"as it stands: 100%d%s"));
        // Formatted once, this gives "wide names, then %s text". A second formatting pass would
        // take the "%s" that came in with the argument for a conversion.
        VEMO_DETAIL(L"Connect", L"CConnect::Insert", L"wide names, then %s", std::wstring(L"%s text").c_str());
        CXLOG_MSG(L"always %d", 5);
    }
};
}  // namespace demo

static void LogThreads(int threads, int entries) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run. With
        // 2 threads and 2 entries the texts are "t0 0", "t0 1", "t1 0" and "t1 1"; the order is
        // fixed only within one thread.
        pool.emplace_back([t, entries] {
            for (int j = 0; j < entries; ++j) CXLOG_MSG(L"t%d %d", t, j);
        });
    }
    // Destroying a joinable std::thread ends the process, and main's Flush has to come after the
    // last entry.
    for (auto& th : pool) th.join();
}

int main(int argc, char** argv) {
    int i = 1;
    // Only recognised as the first argument and with a value after it. A lone "--date" is taken as
    // the command and ends in exit code 2.
    if (i + 1 < argc && std::strcmp(argv[i], "--date") == 0) {
        int y = 0, m = 0, d = 0;
        std::sscanf(argv[i + 1], "%d-%d-%d", &y, &m, &d);
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(y);
        st.wMonth = static_cast<WORD>(m);
        st.wDay = static_cast<WORD>(d);
        st.wHour = 10;
        st.wMinute = 20;
        st.wSecond = 30;
        st.wMilliseconds = 456;
        int64_t ms = vemo::platform::UnixMsFromLocalTime(st);
        // The lambda holds one precomputed instant, so the clock stands still for the whole run.
        // It is installed before any command logs.
        vemo::platform::SetClockForTests([ms] { return ms; });
        i += 2;
    }
    std::string cmd = i < argc ? argv[i] : "";
    if (cmd == "levels") {
        demo::Reporter().Levels();
    } else if (cmd == "sources") {
        demo::Reporter().Sources();
    } else if (cmd == "details") {
        demo::Reporter().Details();
    } else if (cmd == "crlf") {
        CXLOG_MSG(L"first\r\n");
        CXLOG_MSG(L"second");
    } else if (cmd == "dump") {
        // The count is 16 printable characters, three control bytes and "z", without the
        // terminating NUL. The "\x7F" escape ends there because "z" is no hex digit.
        CxLog::Instance().Write(L"C:\\src\\Dump.cpp", L"Dump::Run", 7, CXLOG_LEVEL_MESSAGE, L"dump",
                                "0123456789ABCDEF\x01\x02\x7Fz", 20);
    } else if (cmd == "text" && i + 1 < argc) {
        // The argument is passed as data, not as the format, so percent signs in it are not
        // interpreted.
        CXLOG_MSG(L"%S", argv[i + 1]);
    } else if (cmd == "long") {
        std::wstring t(6000, L'x');
        CXLOG_MSG(L"%s", t.c_str());
    } else if (cmd == "threads" && i + 2 < argc) {
        LogThreads(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
    } else if (cmd == "exit" && i + 1 < argc) {
        int n = std::atoi(argv[i + 1]);
        for (int j = 0; j < n; ++j) CXLOG_MSG(L"exit %d", j);
        return 0;  // no Flush: the logger's destruction must write them
    } else if (cmd == "flushed-then-exit") {
        // A batch written while the program runs, then one the logger's destruction writes.
        CXLOG_MSG(L"while running");
        CxLog::Instance().Flush();
        CXLOG_MSG(L"at exit");
        return 0;
    } else if (cmd == "after-exit" && i + 1 < argc) {
        g_marker = argv[i + 1];
        std::atexit(AfterExit);  // runs after the logger (constructed later) is destroyed
        CXLOG_MSG(L"before exit");
        return 0;
    } else if (cmd == "log-after-exit" && i + 1 < argc) {
        g_marker = argv[i + 1];
        std::atexit(LogAfterExit);
        // Has to stay below the atexit call: exit handlers and static destructors run in reverse
        // order, so a logger first created here is gone when LogAfterExit runs.
        CXLOG_MSG(L"before exit");
        return 0;
    } else {
        std::fprintf(stderr, "host-cxlog: unknown command\n");
        return 2;
    }
    // Reached by the commands that do not test the exit path; those return earlier so that their
    // last entries are still pending.
    CxLog::Instance().Flush();
    return 0;
}
