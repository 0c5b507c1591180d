// Window message queues: posted-message throughput between two threads and the round trip
// of a message sent to another thread.
// Targets: at least 1,000,000 posted messages/s; a send round trip under 20 us.

#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <thread>

#include "Platform/Window/Window.h"

namespace {

std::atomic<long> g_handled{0};

LRESULT CALLBACK CountProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_APP) {
        g_handled.fetch_add(1, std::memory_order_relaxed);
        return l + 1;
    }
    return DefWindowProcW(h, m, w, l);
}

// A thread with one message-only window, pumping until WM_QUIT.
class Consumer {
public:
    Consumer() {
        static bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = CountProc;
            wc.lpszClassName = L"BenchWnd";
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        std::promise<HWND> made;
        m_thread = std::thread([&made] {
            made.set_value(CreateWindowExW(0, L"BenchWnd", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        });
        m_hwnd = made.get_future().get();
    }
    ~Consumer() {
        PostThreadMessageW(GetWindowThreadProcessId(m_hwnd, nullptr), WM_QUIT, 0, 0);
        m_thread.join();
    }
    HWND hwnd() const { return m_hwnd; }

private:
    std::thread m_thread;
    HWND m_hwnd = nullptr;
};

void BM_PostedMessagesBetweenThreads(benchmark::State& state) {
    Consumer consumer;
    const long batch = 100000;
    long posted = 0;
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i) {
            while (!PostMessageW(consumer.hwnd(), WM_APP, 0, i)) std::this_thread::yield();  // queue full
        }
        posted += batch;
        while (g_handled.load(std::memory_order_relaxed) < posted) std::this_thread::yield();
    }
    g_handled = 0;
    state.SetItemsProcessed(posted);
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(posted), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PostedMessagesBetweenThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendRoundTripToAnotherThread(benchmark::State& state) {
    Consumer consumer;
    LPARAM v = 0;
    for (auto _ : state) {
        v = SendMessageW(consumer.hwnd(), WM_APP, 0, v);
        benchmark::DoNotOptimize(v);
    }
    g_handled = 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendRoundTripToAnotherThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
