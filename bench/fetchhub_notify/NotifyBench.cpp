// The download service's notify port: 30-GUID task texts sent over loopback, each read to its
// end, posted to a window of this thread, parsed and counted (target: at least 2,000 a
// second); and the reader on a 10,000-GUID command line (target: at most 20 ms).
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "Code/FetchHub/GlobalRes.h"
#include "Code/FetchHub/NotifySrv.h"
#include "Common/Notify/DownloadTask.h"
#include "Platform/Base/Root.h"
#include "Platform/Net/SocketExtras.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "bench/BenchInRoot.h"

namespace {

// Sends one generated task text at a time over loopback to a notify server in this process and
// counts what reaches a window of the same thread. The loop sends, then dispatches messages until
// the window procedure has raised the shared counter g_tasks to the number sent, so a measured
// step covers the whole path from connect to parsed set. The window has to exist before the
// server, which is given its handle, and the server is stopped before the window goes. The second
// benchmark calls the parser directly, without socket or window.
std::set<std::wstring> Guids(size_t n) {
    std::set<std::wstring> guids;
    // The last group is the plain index, so n rounds give n distinct GUIDs and the set holds
    // exactly n; i = 1 gives {00001EEF-0000-4000-8000-000000000001}.
    for (size_t i = 0; i < n; ++i) guids.insert(vemo::text::FormatW(L"{%08zX-0000-4000-8000-%012zX}", i * 7919, i));
    return guids;
}

// Needs no lock: the window procedure runs inside DispatchMessageW, on the thread that also reads
// the counter.
int g_tasks = 0;

LRESULT CALLBACK Receiver(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == fetchhub::RegistClientMessage()) {
        // The text arrives as a heap array owned by the receiver; the array form of unique_ptr
        // frees it with delete[] whether or not it parses.
        std::unique_ptr<wchar_t[]> text(reinterpret_cast<wchar_t*>(l));
        std::wstring vun, user;
        std::set<std::wstring> guids;
        if (fetchhub::CGlobalRes::ParseDownloadTask(text.get(), vun, user, guids) && guids.size() == 30) ++g_tasks;
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

bool Send(const std::string& bytes) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(vemo::platform::LoopbackPort(9530)));
    a.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
    // True only if the connection stood and one send call took the whole text; a partial send
    // counts as a failure.
    bool ok = connect(s, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0 &&
              send(s, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
    vemo::platform::net::AwaitServerClose(s, 10000);
    closesocket(s);
    return ok;
}

void BM_NotifyTextsReceivedParsedAndHandedOver(benchmark::State& state) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Receiver;
    wc.lpszClassName = L"NotifyBenchReceiver";
    RegisterClassExW(&wc);
    // A message-only window: it is never shown and gets no broadcasts, but posted messages reach
    // it.
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    fetchhub::CNotifySrv server(window);
    if (!server.Start()) {
        state.SkipWithError("the notify port cannot be opened");
        return;
    }
    const std::string text =
        vemo::text::WideToUtf8(DownloadLiterature::ConstructCmdTxt(L"{UNIT}", std::wstring(40, L'u'), Guids(30)));
    g_tasks = 0;
    int sent = 0;
    for (auto _ : state) {
        if (!Send(text)) {
            state.SkipWithError("a text could not be sent");
            break;
        }
        // Raised before the pump, so after the third send the loop dispatches until g_tasks, still
        // 2, becomes 3.
        ++sent;
        MSG m;
        while (g_tasks < sent && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    }
    server.Stop();
    DestroyWindow(window);
    // Counts the texts that were parsed with all 30 GUIDs, not the texts sent.
    state.SetItemsProcessed(g_tasks);
    state.SetBytesProcessed(static_cast<int64_t>(g_tasks) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_NotifyTextsReceivedParsedAndHandedOver)->UseRealTime();

void BM_ParseTaskOf10000Guids(benchmark::State& state) {
    const std::set<std::wstring> guids = Guids(10000);
    const std::wstring text = DownloadLiterature::ConstructCmdTxt(L"{UNIT}", L"user", guids);
    for (auto _ : state) {
        std::wstring vun, user;
        // A fresh set for each run, so the size check below speaks for this parse alone.
        std::set<std::wstring> read;
        benchmark::DoNotOptimize(fetchhub::CGlobalRes::ParseDownloadTask(text, vun, user, read));
        if (read.size() != guids.size()) state.SkipWithError("the set came back short");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ParseTaskOf10000Guids)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv); }
