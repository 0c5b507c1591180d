// The newer controls and services, headless: a 40-row owner-drawn list view painted (target:
// under 5 ms), a CScrollWindowImpl scrolled by one line and repainted (under 2 ms),
// EnumFontFamiliesExW over every family the first time (under 50 ms) and from the cache (under
// 1 ms), OleLoadPicture of a 256 x 256 JPEG (under 5 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Controls/AtlScroll.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Gdi/OlePicture.h"
#include "Platform/System/GlobalMemory.h"

namespace {

constexpr int kRowHeight = 20;

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = kRowHeight;
        return TRUE;
    }
    if (m == WM_DRAWITEM) {
        const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        FillRect(di->hDC, &di->rcItem, GetSysColorBrush((di->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        RECT t = di->rcItem;
        t.left += 4;
        DrawTextW(di->hDC, L"第 1 条题录：作者. 题名[J]. 刊名, 2020.", -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        return TRUE;
    }
    return DefWindowProcW(h, m, w, l);
}

HWND Top() {
    static HWND top = [] {
        setenv("VEMO_HEADLESS", "1", 0);
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = TopProc;
        wc.lpszClassName = L"PlatformControlsBenchTop";
        RegisterClassExW(&wc);
        return CreateWindowExW(0, L"PlatformControlsBenchTop", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 900, nullptr, nullptr,
                               nullptr, nullptr);
    }();
    return top;
}

void OwnerDrawnListPaint(benchmark::State& state) {
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, 0, 0, 600,
                                40 * kRowHeight + 30, Top(), reinterpret_cast<HMENU>(5), nullptr, nullptr);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<LPWSTR>(L"题录");
    col.cx = 580;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    for (int i = 0; i < 40; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(L"行");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    UpdateWindow(list);
    for (auto _ : state) {
        InvalidateRect(list, nullptr, FALSE);
        UpdateWindow(list);
    }
    DestroyWindow(list);
}
BENCHMARK(OwnerDrawnListPaint)->Unit(benchmark::kMillisecond);

class Grid : public WTL::CScrollWindowImpl<Grid> {
public:
    DECLARE_WND_CLASS(L"PlatformControlsBenchGrid")
    void DoPaint(WTL::CDCHandle dc) {
        RECT box;
        GetClipBox(dc, &box);
        FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        for (int x = (box.left / 50) * 50; x < box.right; x += 50) {
            RECT r{x, box.top, x + 1, box.bottom};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        }
        for (int y = (box.top / 50) * 50; y < box.bottom; y += 50) {
            RECT r{box.left, y, box.right, y + 1};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        }
    }
    BEGIN_MSG_MAP(Grid)
        CHAIN_MSG_MAP(WTL::CScrollWindowImpl<Grid>)
    END_MSG_MAP()
};

void ScrollWindowLine(benchmark::State& state) {
    Grid grid;
    RECT r{0, 0, 600, 600};
    grid.Create(Top(), r, nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 1u);
    grid.SetScrollSize(20000, 20000);
    UpdateWindow(grid);
    bool down = true;
    for (auto _ : state) {
        SendMessageW(grid, WM_VSCROLL, down ? SB_LINEDOWN : SB_LINEUP, 0);
        down = !down;
        UpdateWindow(grid);
    }
    grid.DestroyWindow();
}
BENCHMARK(ScrollWindowLine)->Unit(benchmark::kMillisecond);

int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return 1;
}

int EnumerateAll() {
    HDC screen = GetDC(nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    int faces = 0;
    EnumFontFamiliesExW(screen, &lf, CountFace, reinterpret_cast<LPARAM>(&faces), 0);
    ReleaseDC(nullptr, screen);
    return faces;
}

void FontFamiliesFirstTime(benchmark::State& state) {
    for (auto _ : state) {
        vemo::platform::gdi::FontFamiliesForTests();  // read again, as the first call does
        benchmark::DoNotOptimize(EnumerateAll());
    }
}
BENCHMARK(FontFamiliesFirstTime)->Unit(benchmark::kMillisecond);

void FontFamiliesCached(benchmark::State& state) {
    EnumerateAll();
    for (auto _ : state) benchmark::DoNotOptimize(EnumerateAll());
}
BENCHMARK(FontFamiliesCached)->Unit(benchmark::kMicrosecond);

// The 256 x 256 JPEG beside the benchmark (written by ImageMagick: convert -size 256x256
// plasma:fractal -quality 90), or the file VEMO_BENCH_JPEG names.
std::vector<unsigned char> Jpeg256() {
    const char* path = std::getenv("VEMO_BENCH_JPEG");
    std::string file = path ? path : std::string(VEMO_BENCH_JPEG_FILE);
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        unsigned char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

void OleLoadPictureJpeg(benchmark::State& state) {
    const std::vector<unsigned char> bytes = Jpeg256();
    if (bytes.empty()) {
        state.SkipWithError("no JPEG");
        return;
    }
    for (auto _ : state) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        IStream* stream = nullptr;
        CreateStreamOnHGlobal(block, TRUE, &stream);
        IPicture* picture = nullptr;
        if (OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture)) != S_OK) {
            state.SkipWithError("not loaded");
            stream->Release();
            return;
        }
        picture->Release();
        stream->Release();
    }
}
BENCHMARK(OleLoadPictureJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
