// A worker thread sends (and posts) to a window of the main thread while the main thread waits
// in one of the window layer's waits, on the display the process gets (GTK under xvfb-run,
// headless with VEMO_HEADLESS=1). Each round: 1,000 SendMessageTimeoutW with a 10 s time-out,
// each answered with its own result, then 1,000 posts each handled before the next is posted.
//
// Rounds, one per wait: 1 GetMessageW, 2 PeekMessageW and WaitMessage, 3 PeekMessageW and
// MsgWaitForMultipleObjects (QS_ALLINPUT), 4 MsgWaitForMultipleObjects (QS_SENDMESSAGE) on the
// worker's handle and PeekMessageW with PM_NOREMOVE (sends only, the loop of a thread that
// waits for its worker to end).
// Exit code 0 when every message was answered or handled in time, else the number of the
// first round that failed (a line on stderr says which message); 9 for a wrong display.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/System/Error.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"
#include "Platform/Window/Window.h"

namespace {

constexpr int kMessages = 1000;
constexpr UINT kTimeoutMs = 10000;
constexpr UINT kSent = WM_APP + 1;
constexpr UINT kPosted = WM_APP + 2;
constexpr UINT kDone = WM_APP + 3;

HANDLE g_handled = nullptr;  // set by each posted message's handler
bool g_done = false;

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case kSent: return l * 2 + 1;
        case kPosted: SetEvent(g_handled); return 0;
        case kDone: g_done = true; return 0;
        default: return DefWindowProcW(h, m, w, l);
    }
}

struct Job {
    HWND target = nullptr;
    bool posts = true;
    std::string failure;  // empty when every message came through
};

DWORD WINAPI Worker(LPVOID p) {
    Job& job = *static_cast<Job*>(p);
    for (int i = 0; i < kMessages && job.failure.empty(); ++i) {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(job.target, kSent, 0, i, SMTO_NORMAL, kTimeoutMs, &result))
            job.failure = "send " + std::to_string(i) + " timed out (error " + std::to_string(GetLastError()) + ")";
        else if (result != static_cast<DWORD_PTR>(i) * 2 + 1)
            job.failure = "send " + std::to_string(i) + " answered " + std::to_string(result);
    }
    for (int i = 0; job.posts && i < kMessages && job.failure.empty(); ++i) {
        if (!PostMessageW(job.target, kPosted, 0, i)) job.failure = "post " + std::to_string(i) + " refused";
        else if (WaitForSingleObject(g_handled, kTimeoutMs) != WAIT_OBJECT_0)
            job.failure = "post " + std::to_string(i) + " not handled in time";
    }
    PostMessageW(job.target, kDone, 0, 0);
    return 0;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

bool Round(HWND h, int round) {
    Job job;
    job.target = h;
    job.posts = round != 4;
    g_done = false;
    HANDLE handle = CreateThread(nullptr, 0, Worker, &job, 0, nullptr);
    if (!handle) return false;
    MSG msg;
    switch (round) {
        case 1:
            while (!g_done && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            break;
        case 2:
            while (!g_done) {
                Pump();
                if (!g_done) WaitMessage();
            }
            break;
        case 3:
            while (!g_done) {
                Pump();
                if (!g_done) MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
            }
            break;
        default:
            while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0)
                PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            break;
    }
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
    Pump();
    if (job.failure.empty()) return true;
    std::fprintf(stderr, "worker_sends: round %d: %s\n", round, job.failure.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const char* want = argc > 1 ? argv[1] : "gtk";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"WorkerSends";
    RegisterClassExW(&wc);
    HWND h = CreateWindowExW(0, L"WorkerSends", L"sends", WS_POPUP, 10, 10, 80, 60, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(h, SW_SHOW);
    if (std::strcmp(vemo::platform::window::DisplayBackend(), want) != 0) {
        std::fprintf(stderr, "worker_sends: display %s, not %s\n", vemo::platform::window::DisplayBackend(), want);
        return 9;
    }
    g_handled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    int failed = 0;
    for (int round = 1; round <= 4 && !failed; ++round)
        if (!Round(h, round)) failed = round;
    CloseHandle(g_handled);
    DestroyWindow(h);
    return failed;
}
