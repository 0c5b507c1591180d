#include "Platform/System/Console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/System/Error.h"

namespace vemo::platform {

namespace {

struct ConsoleState {
    std::mutex lock;
    std::vector<PHANDLER_ROUTINE> handlers;  // in the order added
    bool ignoreCtrlC = false;
    bool installed = false;
};

ConsoleState& State() {
    static auto* s = new ConsoleState();
    return *s;
}

int g_pipe[2] = {-1, -1};

void OnConsoleSignal(int sig) {
    int saved = errno;
    unsigned char b = static_cast<unsigned char>(sig);
    if (g_pipe[1] >= 0) {
        ssize_t r = write(g_pipe[1], &b, 1);
        (void)r;
    }
    errno = saved;
}

DWORD EventOf(int sig) {
    switch (sig) {
    case SIGINT: return CTRL_C_EVENT;
    case SIGHUP: return CTRL_CLOSE_EVENT;
    default: return CTRL_SHUTDOWN_EVENT;
    }
}

void Dispatch(int sig) {
    DWORD event = EventOf(sig);
    std::vector<PHANDLER_ROUTINE> handlers;
    {
        std::lock_guard<std::mutex> g(State().lock);
        if (event == CTRL_C_EVENT && State().ignoreCtrlC) return;
        handlers.assign(State().handlers.rbegin(), State().handlers.rend());
    }
    bool ends = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (ends) {
        // The handlers get a limited time; after it the process ends without them.
        int limitMs = event == CTRL_CLOSE_EVENT ? 5000 : 20000;
        std::thread([sig, limitMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(limitMs));
            _exit(128 + sig);
        }).detach();
    }
    bool handled = false;
    for (PHANDLER_ROUTINE h : handlers) {
        if (h(event)) {
            handled = true;
            break;
        }
    }
    if (!handled || ends) std::exit(128 + sig);
}

void DispatchLoop() {
    for (;;) {
        unsigned char b;
        ssize_t n = read(g_pipe[0], &b, 1);
        if (n == 1) {
            Dispatch(b);
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

// Installs the signal handlers and starts the dispatch thread, once.
bool InstallLocked() {
    if (State().installed) return true;
    if (pipe2(g_pipe, O_CLOEXEC) != 0) return false;
    std::thread(DispatchLoop).detach();
    struct sigaction sa {};
    sa.sa_handler = OnConsoleSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGHUP, SIGTERM}) sigaction(sig, &sa, nullptr);
    State().installed = true;
    return true;
}

}  // namespace

}  // namespace vemo::platform

using namespace vemo::platform;

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
    std::lock_guard<std::mutex> g(State().lock);
    if (!handler) {
        State().ignoreCtrlC = add != FALSE;
        if (add && !InstallLocked()) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        return TRUE;
    }
    auto& list = State().handlers;
    if (add) {
        if (!InstallLocked()) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        list.push_back(handler);
        return TRUE;
    }
    auto it = std::find(list.rbegin(), list.rend(), handler);
    if (it == list.rend()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    list.erase(std::next(it).base());
    return TRUE;
}
