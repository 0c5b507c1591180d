// The download-task sender handing 3,000 GUIDs to a running service (its mutex, its window and
// a listener on its port that reads each connection to its end, as the service's port does):
// 100 texts of 30 (target: at most 1 s).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "Common/Notify/DownloadTask.h"
#include "Platform/Base/Root.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/Window.h"
#include "bench/BenchInRoot.h"

namespace {

// The service as a sender sees it: the mutex, the frame window and the port, whose listener
// counts the connections it has read to their end.
class RunningService {
public:
    RunningService() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_mutex = CreateMutexW(nullptr, FALSE, L"Global\\FetchHub.exe");
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); };
        wc.lpszClassName = L"CSimpleFrame";
        RegisterClassExW(&wc);
        m_window = CreateWindowExW(0, L"CSimpleFrame", L"下载管理", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                   nullptr, nullptr);
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        SOCKADDR_IN a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<WORD>(vemo::platform::LoopbackPort(9530)));
        a.sin_addr.S_un.S_addr = htonl(0x7f000001);
        m_ok = bind(m_listen, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0 && listen(m_listen, 64) == 0;
        if (m_ok) m_thread = std::thread([this] { Accept(); });
    }
    ~RunningService() {
        shutdown(m_listen, SD_BOTH);
        if (m_thread.joinable()) m_thread.join();
        closesocket(m_listen);
        if (m_window) DestroyWindow(m_window);
        if (m_mutex) CloseHandle(m_mutex);
        WSACleanup();
    }
    bool ok() const { return m_ok && m_mutex && m_window; }
    size_t Texts() const { return m_texts; }

private:
    void Accept() {
        for (;;) {
            SOCKET c = accept(m_listen, nullptr, nullptr);
            if (c == INVALID_SOCKET) return;
            char buf[4096];
            while (recv(c, buf, sizeof(buf), 0) > 0) {
            }
            closesocket(c);
            ++m_texts;
        }
    }
    HANDLE m_mutex = nullptr;
    HWND m_window = nullptr;
    SOCKET m_listen = INVALID_SOCKET;
    bool m_ok = false;
    std::thread m_thread;
    std::atomic<size_t> m_texts{0};
};

void BM_AddDownloadTaskOfThreeThousandGuids(benchmark::State& state) {
    RunningService service;
    if (!service.ok()) {
        state.SkipWithError("the stand-in service did not start");
        return;
    }
    std::set<std::wstring> guids;
    for (int i = 0; i < 3000; ++i) guids.insert(vemo::text::FormatW(L"{00000000-0000-4000-8000-%012d}", i));
    size_t calls = 0;
    for (auto _ : state) {
        DownloadLiterature::AddDownloadTask(L"{6F3C0A52-1111-4222-8333-944455556666}", L"bencher", guids);
        ++calls;
    }
    // Each text is read whole before the sender's call returns (it waits for the close).
    if (service.Texts() != calls * 100) state.SkipWithError("texts were lost");
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_AddDownloadTaskOfThreeThousandGuids)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // A port offset of its own, so that no service of this machine takes part.
    setenv("VEMO_PORT_OFFSET", "5300", 0);
    return RunBenchmarksInRoot(argc, argv);
}
