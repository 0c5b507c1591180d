// The animated picture window's frame composition: a 200 x 200 GIF of ten frames (full
// screen, then squares with each disposal) played without waits; the time is per frame drawn.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <atomic>
#include <cstring>
#include <string>

#include "Code/CiteForge/Dialogs/PictureExWnd.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/System/Handle.h"
#include "Platform/Windows.h"

namespace {

int Append(GifFileType* gif, const GifByteType* bytes, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), n);
    return n;
}

std::string TenFrames() {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Append, &error);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 200, 200, 8, 0, map);
    GifFreeMapObject(map);
    const int disposals[] = {DISPOSAL_UNSPECIFIED, DISPOSE_DO_NOT, DISPOSE_BACKGROUND, DISPOSE_PREVIOUS};
    for (int i = 0; i < 10; ++i) {
        const int side = i == 0 ? 200 : 100, left = i == 0 ? 0 : (i * 10) % 100, top = i == 0 ? 0 : (i * 7) % 100;
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = disposals[i % 4];
        gcb.DelayTime = 2;
        gcb.TransparentColor = i % 3 == 0 && i ? 3 : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
        EGifPutImageDesc(gif, left, top, side, side, false, nullptr);
        std::string row(side, static_cast<char>(i % 4));
        for (int y = 0; y < side; ++y) EGifPutLine(gif, reinterpret_cast<GifPixelType*>(row.data()), side);
    }
    EGifCloseFile(gif, &error);
    return out;
}

void BM_FrameComposition(benchmark::State& state) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    citeforge::CPictureExWnd picture;
    picture.Create(parent, RECT{10, 10, 150, 50});
    const std::string bytes = TenFrames();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    if (!picture.Load(block, static_cast<DWORD>(bytes.size()))) state.SkipWithError("not loaded");
    GlobalFree(block);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<long long> frames{0};
    long long target = 0;
    picture.SetWaitForTests([](HANDLE exitEvent, DWORD) { return WaitForSingleObject(exitEvent, 0); });
    picture.SetFrameObserver([&](size_t) {
        if (++frames == target) SetEvent(done);
    });
    for (auto _ : state) {
        frames = 0;
        target = 200;
        ResetEvent(done);
        picture.Draw();
        WaitForSingleObject(done, INFINITE);
        picture.Stop();
    }
    state.SetItemsProcessed(state.iterations() * 200);
    state.counters["time_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 200), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    CloseHandle(done);
    DestroyWindow(parent);
}
BENCHMARK(BM_FrameComposition)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
