// The drawing layer's hot paths.
// Targets: DrawTextW of 1,000 mixed Chinese/Latin lines into a 1280x800 context under 20 ms
// warm (layouts cached) and under 80 ms cold; GetTextExtentPoint32W at least 200,000 calls/s
// for cached texts; a 1280x800 BitBlt of a back buffer to a window surface under 1.5 ms;
// AlphaBlend of a 256x256 image under 0.5 ms; 500 FillRect + FrameRect pairs under a viewport
// shift under 1 ms; the partial extents of a 10,000-character line in one pass (linear in
// the length: under 5 ms).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/Window.h"
#include "bench/MemoryBuffer.h"

namespace {

using Buffer = MemoryBuffer;

std::vector<std::wstring> Lines(int n, int salt) {
    std::vector<std::wstring> out;
    for (int i = 0; i < n; ++i)
        out.push_back(L"文献 " + std::to_wstring(i + salt) + L" Reference management 管理软件 line");
    return out;
}

void DrawLines(HDC dc, const std::vector<std::wstring>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        RECT r{0, static_cast<LONG>(i % 50) * 16, 1280, static_cast<LONG>(i % 50) * 16 + 16};
        DrawTextW(dc, lines[i].c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_VCENTER);
    }
}

HFONT UiFont() { return CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微软雅黑"); }

void BM_DrawTextWarm(benchmark::State& state) {
    Buffer b(1280, 800);
    HFONT f = UiFont();
    SelectObject(b.dc, f);
    SetBkMode(b.dc, TRANSPARENT);
    const auto lines = Lines(1000, 0);
    DrawLines(b.dc, lines);
    for (auto _ : state) DrawLines(b.dc, lines);
    SelectObject(b.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
BENCHMARK(BM_DrawTextWarm)->Unit(benchmark::kMillisecond);

void BM_DrawTextCold(benchmark::State& state) {
    Buffer b(1280, 800);
    HFONT f = UiFont();
    SelectObject(b.dc, f);
    SetBkMode(b.dc, TRANSPARENT);
    int salt = 1000000;
    for (auto _ : state) {
        state.PauseTiming();
        const auto lines = Lines(1000, salt);
        salt += 1000;
        state.ResumeTiming();
        DrawLines(b.dc, lines);
    }
    SelectObject(b.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
BENCHMARK(BM_DrawTextCold)->Unit(benchmark::kMillisecond);

void BM_TextExtentCached(benchmark::State& state) {
    Buffer b(8, 8);
    HFONT f = UiFont();
    SelectObject(b.dc, f);
    const std::wstring text = L"Reference 文献";
    SIZE s;
    for (auto _ : state) {
        GetTextExtentPoint32W(b.dc, text.c_str(), static_cast<int>(text.size()), &s);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
    SelectObject(b.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
BENCHMARK(BM_TextExtentCached);

void BM_PartialExtents10k(benchmark::State& state) {
    Buffer b(8, 8);
    HFONT f = UiFont();
    SelectObject(b.dc, f);
    std::wstring text;
    while (text.size() < 10000) text += L"文献 Reference management 管理软件 ";
    text.resize(10000);
    std::vector<int> dx(text.size());
    SIZE s;
    int fit = 0;
    for (auto _ : state) {
        GetTextExtentExPointW(b.dc, text.c_str(), static_cast<int>(text.size()), 5000, &fit, dx.data(), &s);
        benchmark::DoNotOptimize(dx.data());
    }
    SelectObject(b.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
BENCHMARK(BM_PartialExtents10k)->Unit(benchmark::kMillisecond);

void BM_BackBufferToWindow(benchmark::State& state) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"GdiBenchWnd";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, L"GdiBenchWnd", L"", WS_POPUP, 0, 0, 1280, 800, nullptr, nullptr, nullptr, nullptr);
    HDC wdc = GetDC(hwnd);
    Buffer b(1280, 800);
    for (auto _ : state) BitBlt(wdc, 0, 0, 1280, 800, b.dc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, wdc);
    DestroyWindow(hwnd);
}
BENCHMARK(BM_BackBufferToWindow)->Unit(benchmark::kMicrosecond);

void BM_AlphaBlend256(benchmark::State& state) {
    Buffer dst(512, 512);
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 256, -256, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* px = static_cast<uint32_t*>(bits);
    for (int i = 0; i < 256 * 256; ++i) px[i] = (static_cast<uint32_t>(i & 0xFF) << 24) | 0x00806040u;
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, dib);
    for (auto _ : state) AlphaBlend(dst.dc, 10, 10, 256, 256, src, 0, 0, 256, 256, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(dib);
}
BENCHMARK(BM_AlphaBlend256)->Unit(benchmark::kMicrosecond);

void BM_FillAndFrameShifted(benchmark::State& state) {
    Buffer b(1280, 800);
    HBRUSH fill = CreateSolidBrush(RGB(240, 240, 240)), frame = CreateSolidBrush(RGB(160, 160, 160));
    SetViewportOrgEx(b.dc, -37, -120, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            RECT r{(i % 20) * 60 + 40, (i / 20) * 30 + 120, (i % 20) * 60 + 96, (i / 20) * 30 + 146};
            FillRect(b.dc, &r, fill);
            FrameRect(b.dc, &r, frame);
        }
    }
    DeleteObject(fill);
    DeleteObject(frame);
}
BENCHMARK(BM_FillAndFrameShifted)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
