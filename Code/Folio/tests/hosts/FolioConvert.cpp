// host-folio-convert: the converter component driven as a client drives it (docs/test-hosts.md).
//
//   host-folio-convert convert SRC TARGET [--id N] [--timeout-ms N] [--window HANDLE]
//       queues one request to a window of its own (or to HANDLE, a number) and prints
//       "result CODE flags 0xHH id N" when WM_CONVERT_RESULT arrives; exit 0, 3 when no result
//       came in time (default 180000 ms), 1 when the request was refused (prints "hr 0x...").
//   host-folio-convert info [--null]
//       prints "kind N value V" for GetApplicationInfo 0 to 5 (--null: "hr 0x..." of a call
//       with a null result pointer).
//   host-folio-convert queue SRC... [--out DIR] [--release-after N] [--timeout-ms N]
//       queues every SRC (target DIR/NAME.pdf, else SRC.pdf) with the ids 0, 1, ...; prints
//       each result as it comes; after N results (default all) releases the object and prints
//       "released MS" (how long the release took), then "late N" with the results that still
//       came within the next 500 ms.
// Exit 2 on bad arguments, 1 when the component cannot be created (its HRESULT on standard
// error).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Header/Folio/IConverterHelper.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Window/Window.h"

namespace {

constexpr UINT_PTR kTimeoutTimer = 1;
int g_results = 0;
bool g_timedOut = false;

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CONVERT_RESULT) {
        auto* info = reinterpret_cast<ConvertResultInfo*>(w);
        std::printf("result %d flags 0x%02X id %u\n", info ? info->result : -1,
                    static_cast<unsigned>(info && info->flags ? *info->flags : 0u), static_cast<unsigned>(l));
        std::fflush(stdout);
        FreeConvertResultInfo(info);
        ++g_results;
        return 0;
    }
    if (m == WM_TIMER && w == kTimeoutTimer) {
        g_timedOut = true;
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

HWND MakeWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"FolioConvertClient";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"FolioConvertClient", L"host-folio-convert", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                           nullptr, nullptr, nullptr);
}

// Serves messages until `want` results came or the time is up; false on time-out.
bool WaitResults(HWND window, int want, long timeoutMs) {
    g_timedOut = false;
    SetTimer(window, kTimeoutTimer, static_cast<UINT>(timeoutMs), nullptr);
    MSG msg;
    while (g_results < want && !g_timedOut && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(window, kTimeoutTimer);
    return g_results >= want;
}

IConverterHelper* Create() {
    IUnknown* unknown = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ConverterHelper, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (SUCCEEDED(hr)) hr = OleRun(unknown);
    IConverterHelper* helper = nullptr;
    if (SUCCEEDED(hr)) hr = unknown->QueryInterface(IID_IConverterHelper, reinterpret_cast<void**>(&helper));
    if (unknown) unknown->Release();
    if (FAILED(hr)) {
        std::fprintf(stderr, "host-folio-convert: the converter cannot be created: 0x%08X\n", static_cast<unsigned>(hr));
        return nullptr;
    }
    return helper;
}

int Usage() {
    std::fputs("usage: host-folio-convert convert SRC TARGET [--id N] [--timeout-ms N] [--window HANDLE]\n"
               "       host-folio-convert info [--null]\n"
               "       host-folio-convert queue SRC... [--out DIR] [--release-after N] [--timeout-ms N]\n",
               stderr);
    return 2;
}

bool Number(const char* s, long* out) {
    char* end = nullptr;
    *out = std::strtol(s, &end, 10);
    return end != s && *end == 0 && *out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    std::vector<std::string> plain;
    long id = 0, timeoutMs = 180000, releaseAfter = -1, window = -1;
    std::string out;
    bool null = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](long* v) { return i + 1 < argc && Number(argv[++i], v); };
        if (a == "--id") {
            if (!value(&id)) return Usage();
        } else if (a == "--timeout-ms") {
            if (!value(&timeoutMs) || timeoutMs == 0) return Usage();
        } else if (a == "--release-after") {
            if (!value(&releaseAfter)) return Usage();
        } else if (a == "--window") {
            if (!value(&window)) return Usage();
        } else if (a == "--out") {
            if (i + 1 >= argc) return Usage();
            out = argv[++i];
        } else if (a == "--null") {
            null = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            plain.push_back(a);
        }
    }
    if (verb == "info") {
        if (!plain.empty()) return Usage();
        IConverterHelper* helper = Create();
        if (!helper) return 1;
        if (null) {
            std::printf("hr 0x%08X\n", static_cast<unsigned>(helper->GetApplicationInfo(0, nullptr)));
        } else {
            for (long kind = 0; kind <= 5; ++kind) {
                unsigned char v = 0;
                helper->GetApplicationInfo(kind, &v);
                std::printf("kind %ld value %u\n", kind, static_cast<unsigned>(v));
            }
        }
        helper->Release();
        return 0;
    }
    if (verb == "convert") {
        if (plain.size() != 2) return Usage();
        IConverterHelper* helper = Create();
        if (!helper) return 1;
        HWND own = MakeWindow();
        HWND target = window >= 0 ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(window)) : own;
        const HRESULT hr = helper->AsynAddFileReq(plain[0].data(), plain[1].data(), 2, static_cast<ULONG>(id),
                                                  WindowArgument(target));
        if (hr != S_OK) {
            std::printf("hr 0x%08X\n", static_cast<unsigned>(hr));
            helper->Release();
            return 1;
        }
        const bool came = WaitResults(own, 1, timeoutMs);
        helper->Release();
        DestroyWindow(own);
        return came ? 0 : 3;
    }
    if (verb == "queue") {
        if (plain.empty()) return Usage();
        IConverterHelper* helper = Create();
        if (!helper) return 1;
        HWND own = MakeWindow();
        ULONG next = 0;
        for (std::string& src : plain) {
            std::string name = src.substr(src.find_last_of('/') + 1);
            std::string dst = out.empty() ? src + ".pdf" : out + "/" + name + ".pdf";
            const HRESULT hr = helper->AsynAddFileReq(src.data(), dst.data(), 2, next++, WindowArgument(own));
            if (hr != S_OK) std::printf("hr 0x%08X\n", static_cast<unsigned>(hr));
        }
        const int want = releaseAfter >= 0 ? static_cast<int>(releaseAfter) : static_cast<int>(plain.size());
        const bool came = want == 0 || WaitResults(own, want, timeoutMs);
        const auto start = std::chrono::steady_clock::now();
        helper->Release();
        const long ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        std::printf("released %ld\n", ms);
        std::fflush(stdout);
        const int before = g_results;
        WaitResults(own, before + 1, 500);
        std::printf("late %d\n", g_results - before);
        DestroyWindow(own);
        return came ? 0 : 3;
    }
    return Usage();
}
