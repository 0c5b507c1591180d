// The skin engine's hot paths, on one core.
// Targets: pool create and release at least 10 M/s; an anchor-form CalcRect at least 10 M/s;
// a CPosExp evaluation (tokenised once) at least 3 M/s; a generated skin of 5,000 elements
// loads in at most 150 ms; 500 draw lists (nine-grid picture, filled and edged rectangle, line,
// text) painted into a 1280x800 back buffer in at most 16 ms; a container of 1,000 text
// children laid out in at most 3 ms warm and 20 ms cold; 500 mixed controls of a container
// painted into a 1280x800 back buffer in at most 16 ms; in a 1280x800 window of 500 controls,
// one hover move with its WM_PAINT in at most 16 ms and its routing alone in at most 0.2 ms;
// CreateUIWindow of a new instance of that window in at most 5 ms; one wheel step over a
// 40-row scrolled list of a 1280x800 window, with its repaint, in at most 16 ms; a combo box's
// drop-down of 1,000 items opened (and dismissed) in at most 50 ms; 2,000 characters of rich
// text mark-up laid out in a 300-pixel box in at most 10 ms; 1 MB of mark-up (dense tags,
// unclosed font and link tags, CR LF lines or one unbroken line) read and laid out in that box
// in at most 0.5 s with the peak resident size at most 100 MB higher, 10 MB in at most 5 s and
// 600 MB (measured: 1 MB 0.07-0.26 s and 4-50 MB, 10 MB 0.5-2.3 s and 76-443 MB, the dense
// tags the most); a keyword highlighted in a rich
// edit of 10,000 characters (document built, streamed in, edit drawn) in at most 20 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Code/PaneWorks/CtrlCombox.h"
#include "Code/PaneWorks/CtrlRichEdit.h"
#include "Code/PaneWorks/CtrlRichText.h"
#include "Code/PaneWorks/UIConfig.h"
#include "Code/PaneWorks/CtrlContainer.h"
#include "Code/PaneWorks/ObjPool.h"
#include "Code/PaneWorks/Position.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/ResValues.h"
#include "Code/PaneWorks/UIWindow.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowStyles.h"
#include "Code/PaneWorks/SkinElements.h"
#include "Platform/Gdi/ImageCodec.h"
#include "Platform/Text/Unicode.h"
#include "bench/MemoryBuffer.h"

using namespace Oru;

static void BM_PoolCreateRelease(benchmark::State& state) {
    for (auto _ : state) {
        auto s = CUIObjPool<CResColor>::Create();
        benchmark::DoNotOptimize(s.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolCreateRelease);

static void BM_AnchorCalcRect(benchmark::State& state) {
    CUIPositionEx pos;
    pos.InitFromStr(L"L:%100-17,t:?,W:%50+3,h:?>20<200");
    const RECT p = {10, 20, 310, 220}, b = {10, 20, 110, 50}, c = {0, 0, 40, 16}, u = {10, 20, 110, 50};
    for (auto _ : state) benchmark::DoNotOptimize(pos.CalcRect(p, b, c, u));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnchorCalcRect);

static void BM_ExpressionEvaluate(benchmark::State& state) {
    CPosExp e("pl+(pw-cw)/2+min(ph,bh*2)");
    const RECT p = {10, 20, 310, 220}, b = {10, 20, 110, 50}, c = {0, 0, 40, 16};
    for (auto _ : state) benchmark::DoNotOptimize(e.Evaluate(&p, &b, &c));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionEvaluate);

// 5,000 elements: resources of every kind in two packs.
static std::wstring GeneratedSkin() {
    std::wstring s = L"<Root><ResourcePack><Pack id=\"1\" respath=\"skin\">";
    for (int i = 0; i < 4996; ++i) {
        const std::wstring id = std::to_wstring(i);
        switch (i % 5) {
        case 0: s += L"<Color id=\"" + id + L"\" val=\"255," + std::to_wstring(i % 256) + L",0,0\"/>"; break;
        case 1: s += L"<String id=\"" + id + L"\" val=\"文献 " + id + L"\\r\\nline\"/>"; break;
        case 2: s += L"<Font id=\"" + id + L"\" val=\"f:Arial,h:" + std::to_wstring(10 + i % 9) + L",b:1\"/>"; break;
        case 3: s += L"<Image id=\"" + id + L"\" val=\"img/" + id + L".png#4\"/>"; break;
        default: s += L"<GifImage id=\"" + id + L"\" val=\"gif/" + id + L".gif\"/>"; break;
        }
    }
    s += L"</Pack><Pack id=\"2\" respath=\"other.zip\" restype=\"1\"/></ResourcePack><DrawObjects/></Root>";
    return s;
}

static void BM_LoadGeneratedSkin(benchmark::State& state) {
    const std::wstring text = GeneratedSkin();
    for (auto _ : state) {
        CUIResMgr mgr;
        mgr.InitFromDOC(text, nullptr);
        benchmark::DoNotOptimize(mgr.Packs().size());
    }
}
BENCHMARK(BM_LoadGeneratedSkin)->Unit(benchmark::kMillisecond);

// A skin in a folder of its own with one 30x30 picture, drawn as a nine-grid button face.
static void BM_PaintDrawLists(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("paneworks-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<uint8_t> bgra(30 * 30 * 4, 0xFF);
    for (size_t i = 0; i < bgra.size(); i += 4) bgra[i] = static_cast<uint8_t>(i % 251);
    std::vector<unsigned char> png;
    vemo::platform::gdi::detail::EncodePngBgra(bgra.data(), 30, 30, 120, png);
    std::ofstream(dir / "face.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    const std::wstring skin = L"<Root><ResourcePack><Pack id=\"1\" respath=\"" + dir.wstring() +
                              L"\"><Color id=\"1\" val=\"navy\"/><Image id=\"1\" val=\"face.png\"/></Pack>"
                              L"</ResourcePack><DrawObjects><DrawImage id=\"1\" image=\"@1\" align=\"0\" edge=\"3\"/>"
                              L"<DrawRect id=\"2\" fillcolor=\"@1\" edgecolor=\"@1\" edgewidth=\"1\"/>"
                              L"<DrawLine id=\"3\" color=\"@1\" align=\"4\"/><DrawText id=\"4\" color=\"@1\"/>"
                              L"</DrawObjects></Root>";
    CUIResMgr mgr;
    mgr.InitFromDOC(skin, nullptr);
    std::shared_ptr<CUIDrawSet> sets[4];
    for (int i = 0; i < 4; ++i) {
        sets[i] = NewDrawSet();
        sets[i]->Add(mgr.GetDrawObject(i + 1));
    }
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1280, -800, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP buffer = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, buffer);
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            const LONG x = (i % 20) * 64, y = (i / 20) * 32;
            sets[i % 4]->Draw(dc, RECT{x, y, x + 60, y + 24}, 0x100, L"Item text", 0);
        }
        GdiFlush();
    }
    SelectObject(dc, old);
    DeleteObject(buffer);
    DeleteDC(dc);
    fs::remove_all(dir);
}
BENCHMARK(BM_PaintDrawLists)->Unit(benchmark::kMillisecond);

// A container of text children flowing down, each measured by its text (content width) and
// lit when hot; with
// rows, children fill rows of 25 that flow down, so 500 of them cover 1280x800.
static std::wstring TextChildrenSkin(int count, bool rows) {
    std::wstring xml = L"<Root><DrawObjects><DrawText id=\"1\"/><DrawRect id=\"2\" fillcolor=\"255,0,0,128\" "
                       L"edgecolor=\"255,0,0,0\" edgewidth=\"1\"/><DrawRect id=\"3\" fillcolor=\"255,0,0,255\" "
                       L"state=\"DRAWSTATE_HOT\"/></DrawObjects><Widgets><CtrlContainer id=\"1\" "
                       L"pos=\"l=pl,t=pt,r=pr,b=pb\" layout=\"1\" scrolltype=\"0\">";
    for (int i = 0; i < count; ++i) {
        if (rows && i % 25 == 0) {
            if (i) xml += L"</CtrlContainer>";
            xml += L"<CtrlContainer pos=\"l=pl,t=bb,r=pr,h=40\" layout=\"2\" scrolltype=\"0\">";
        }
        xml += L"<CtrlUnit id=\"" + std::to_wstring(100 + i) + L"\" draw=\"@3|@" + std::to_wstring(1 + i % 2) +
               L"\" text=\"Item " + std::to_wstring(i) + L"\" pos=\"" +
               (rows ? L"l=br+1,t=pt+2,w=50,h=36" : L"l=pl,t=bb,w=cw+8,h=20") + L"\"/>";
    }
    if (rows && count) xml += L"</CtrlContainer>";
    return xml + L"</CtrlContainer></Widgets></Root>";
}

struct SBenchTree {
    CUIResMgr mgr;
    std::shared_ptr<CUIWndInfo> wnd = NewWndInfo();
    std::shared_ptr<CCtrlUnit> root;
    explicit SBenchTree(int count, bool rows = false) {
        mgr.InitFromDOC(TextChildrenSkin(count, rows), nullptr);
        auto tmpl = std::dynamic_pointer_cast<CCtrlUnit>(mgr.GetWidgetTemplate(1));
        tmpl->Clone(root, wnd);
        root->AttachWindow(wnd);
    }
    ~SBenchTree() {
        root->DetachWindow();
        wnd->Clear();
    }
};

static void BM_LayoutTextChildrenWarm(benchmark::State& state) {
    SBenchTree t(1000);
    t.root->Layout(RECT{0, 0, 1280, 800}, RECT{}, RECT{});
    auto* box = static_cast<CCtrlContainer*>(t.root.get());
    for (auto _ : state) box->LayoutChildren();
}
BENCHMARK(BM_LayoutTextChildrenWarm)->Unit(benchmark::kMillisecond);

// A fresh tree each time: every text is measured once.
static void BM_LayoutTextChildrenCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<SBenchTree>(1000);
        state.ResumeTiming();
        t->root->Layout(RECT{0, 0, 1280, 800}, RECT{}, RECT{});
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutTextChildrenCold)->Unit(benchmark::kMillisecond);

static void BM_PaintControls(benchmark::State& state) {
    SBenchTree t(500, true);
    t.root->Layout(RECT{0, 0, 1280, 800}, RECT{}, RECT{});
    MemoryBuffer buffer(1280, 800);
    for (auto _ : state) {
        t.root->Paint(buffer.dc, -1);
        GdiFlush();
    }
}
BENCHMARK(BM_PaintControls)->Unit(benchmark::kMillisecond);

// The 500 controls as window 1 of a skin file.
struct SBenchWindow {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("paneworks-bench-window-" + std::to_string(getpid()) + ".xml");
    std::shared_ptr<IUIFactory> factory = IUIFactory::NewUIFactory(0);
    SBenchWindow() {
        std::wstring xml = TextChildrenSkin(500, true);
        const size_t open = xml.find(L"<Widgets><CtrlContainer id=\"1\"");
        xml.replace(open, std::wstring(L"<Widgets><CtrlContainer id=\"1\"").size(), L"<Windows><Window id=\"1\"");
        const size_t close = xml.rfind(L"</CtrlContainer></Widgets>");
        xml.replace(close, std::wstring(L"</CtrlContainer></Widgets>").size(), L"</Window></Windows>");
        std::ofstream(file) << vemo::text::WideToUtf8(xml);
        factory->SetSkinFile(file.wstring().c_str());
    }
    ~SBenchWindow() { std::filesystem::remove(file); }
};

static void BM_CreateWindowInstance(benchmark::State& state) {
    SBenchWindow skin;
    skin.factory->CreateUIWindow(1, nullptr, FALSE);  // loaded once
    for (auto _ : state) benchmark::DoNotOptimize(skin.factory->CreateUIWindow(1, nullptr, TRUE));
}
BENCHMARK(BM_CreateWindowInstance)->Unit(benchmark::kMillisecond);

// Moves between two controls: the routing alone, or with the repaint it causes.
static void HoverMoves(benchmark::State& state, bool paint) {
    SBenchWindow skin;
    auto window = skin.factory->CreateUIWindow(1, nullptr, TRUE);
    RECT r{0, 0, 1280, 800};
    HWND h = window->Create(nullptr, WS_POPUP | WS_VISIBLE, 0, &r);
    UpdateWindow(h);
    int i = 0;
    for (auto _ : state) {
        const int x = (i++ & 1) ? 30 : 90;
        SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(x, 20));
        if (paint) UpdateWindow(h);
    }
    DestroyWindow(h);
}
static void BM_HoverMoveWithPaint(benchmark::State& state) { HoverMoves(state, true); }
static void BM_HoverRouting(benchmark::State& state) { HoverMoves(state, false); }
BENCHMARK(BM_HoverMoveWithPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverRouting)->Unit(benchmark::kMicrosecond);

// A 1280x800 window whose list of 40 rows of 40 px scrolls by the wheel, 20 px a notch.
static void BM_WheelStepWithPaint(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("paneworks-bench-wheel-" + std::to_string(getpid()) + ".xml");
    std::ofstream(file) << R"(<Root><DrawObjects><DrawRect id="1" fillcolor="255,160,208,255" edgecolor="255,0,0,0"
        edgewidth="1"/><DrawText id="2" color="255,0,0,0"/></DrawObjects><Windows><Window id="1" pos="w=1280,h=800">
        <CtrlContainer id="10" pos="l=pl,t=pt,r=pr,b=pb" layout="1" scrolltype="1" linesize="20">
        <CtrlUnit id="11" pos="l=pl,t=bb,r=pr,h=40" text="A row of the list" draw="@1|@2" repeat="40"/>
        </CtrlContainer></Window></Windows></Root>)";
    auto factory = IUIFactory::NewUIFactory(0);
    factory->SetSkinFile(file.wstring().c_str());
    auto window = factory->CreateUIWindow(1, nullptr, TRUE);
    RECT r{0, 0, 1280, 800};
    HWND h = window->Create(nullptr, WS_POPUP | WS_VISIBLE, 0, &r);
    UpdateWindow(h);
    SendMessageW(h, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 50));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    int i = 0;
    for (auto _ : state) {
        const short delta = (i++ & 1) ? 120 : -120;
        SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(50, 50));
        UpdateWindow(h);
    }
    DestroyWindow(h);
    fs::remove(file);
}
BENCHMARK(BM_WheelStepWithPaint)->Unit(benchmark::kMillisecond);

// Window 1 of a skin written to a temporary file, shown as a popup and painted once; the
// file goes with the object.
struct SBenchSkinWindow {
    std::filesystem::path file;
    std::shared_ptr<IUIFactory> factory = IUIFactory::NewUIFactory(0);
    std::shared_ptr<IUIWindow> window;
    HWND hwnd = nullptr;
    SBenchSkinWindow(const char* name, const char* xml)
        : file(std::filesystem::temp_directory_path() /
               (std::string("paneworks-bench-") + name + "-" + std::to_string(getpid()) + ".xml")) {
        std::ofstream(file) << xml;
        factory->SetSkinFile(file.wstring().c_str());
        window = factory->CreateUIWindow(1, nullptr, TRUE);
        hwnd = window->Create(nullptr, WS_POPUP | WS_VISIBLE, 0, nullptr);
        UpdateWindow(hwnd);
    }
    ~SBenchSkinWindow() {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        std::filesystem::remove(file);
    }
    template <class T>
    std::shared_ptr<T> Find(int id) {
        std::shared_ptr<ICtrlUnit> c;
        window->FindCtrl(c, id);
        return std::dynamic_pointer_cast<T>(c);
    }
};

// The owner's procedure, wrapped: WM_APP ends the open drop-down from inside its loop.
static WNDPROC g_ownerProc = nullptr;
static CCtrlCombox* g_combo = nullptr;
static LRESULT CALLBACK EndingOwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_APP && g_combo && g_combo->OpenDropDown()) {
        PostMessageW(g_combo->OpenDropDown()->GetHWND(), UIMessages().endPopWnd, static_cast<WPARAM>(-1), 0);
        return 0;
    }
    return CallWindowProcW(g_ownerProc, h, msg, wParam, lParam);
}

static void BM_ComboOpen1000(benchmark::State& state) {
    SBenchSkinWindow skin("combo", R"(<Root><Windows><Window id="1" pos="w=400,h=300">
        <CtrlCombox id="10" pos="l=pl+10,t=pt+10,w=200,h=24"/></Window></Windows></Root>)");
    HWND h = skin.hwnd;
    auto combo = skin.Find<CCtrlCombox>(10);
    std::wstring items;
    for (int i = 0; i < 1000; ++i) items += L"Item " + std::to_wstring(i) + L"|";
    combo->SetItems(items.c_str());
    g_combo = combo.get();
    g_ownerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EndingOwnerProc)));
    for (auto _ : state) {
        PostMessageW(h, WM_APP, 0, 0);
        SendMessageW(h, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 20));
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(50, 20));
    }
    g_combo = nullptr;
}
BENCHMARK(BM_ComboOpen1000)->Unit(benchmark::kMillisecond);

// Mark-up of about 2,000 characters: tagged Latin and Chinese text, links, breaks and one long
// run of Chinese that wraps over many lines.
static std::wstring LongMarkup() {
    std::wstring s;
    for (int i = 0; i < 12; ++i) s += L"中文字符按字断行的一段文字，";
    s += L"[br]";
    for (int i = 0; s.size() < 2000; ++i) {
        s += L"[b]Paragraph " + std::to_wstring(i) + L"[/b] of a text about citations and 文献管理 in libraries, ";
        s += L"[font height=16 color=255,0,96,0]with a larger phrase[/font] and [a href=cmd:" + std::to_wstring(i) +
             L"]a command[/a] &amp; 中文字符按字断行的一段文字。[br]";
    }
    return s;
}

static void BM_RichTextLayout2000(benchmark::State& state) {
    const std::wstring markup = LongMarkup();
    auto text = CUIObjPool<CCtrlRichText>::Create();
    MemoryBuffer buffer(300, 100);
    for (auto _ : state) {
        text->SetText(markup.c_str());
        text->EnsureLayout(buffer.dc, 0, 0, 300, 100000);
        benchmark::DoNotOptimize(text->Pieces().size());
    }
    state.counters["chars"] = static_cast<double>(markup.size());
}
BENCHMARK(BM_RichTextLayout2000)->Unit(benchmark::kMillisecond);

// Large mark-up texts, 1 MB and 10 MB (characters): tags between short words, font and link
// tags pushed without their closings, lines of text joined by CR LF, and one line of words
// without any break; laid out in a 300-pixel box (one iteration each). peak_MB is how far the
// process's peak resident size rose while the text was read and laid out.
static std::wstring LargeMarkup(int kind, size_t size) {
    static const wchar_t* const kUnits[] = {
        L"[b]bold[/b] plain [i]italic[/i] &amp; [u]under[/u] 文献 ",
        L"[font height=13 color=255,0,96,0][a href=cmd:7]x",
        L"A line of plain text about citations, 文献管理 and libraries.\r\n",
        L"words of one line without a break 中文字符 ",
    };
    std::wstring s;
    s.reserve(size + 64);
    while (s.size() < size) s += kUnits[kind];
    s.resize(size);
    return s;
}

static long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

static void BM_RichTextLayoutLarge(benchmark::State& state) {
    const std::wstring markup = LargeMarkup(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    MemoryBuffer buffer(300, 100);
    size_t pieces = 0;
    long peak = 0;
    for (auto _ : state) {
        auto text = CUIObjPool<CCtrlRichText>::Create();
        text->SetText(markup.c_str());
        { std::ofstream("/proc/self/clear_refs") << "5"; }  // the peak starts again from here
        const long before = PeakResidentKb();
        text->EnsureLayout(buffer.dc, 0, 0, 300, 100000);
        pieces = text->Pieces().size();
        peak = PeakResidentKb() - before;
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["chars"] = static_cast<double>(markup.size());
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(markup.size()));
}
BENCHMARK(BM_RichTextLayoutLarge)
    ->ArgsProduct({{0, 1, 2, 3}, {1 << 20, 10 << 20}})
    ->ArgNames({"kind", "chars"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A 400x300 window with one multi-line rich edit holding 10,000 characters.
static void BM_HighlightKeyword10000(benchmark::State& state) {
    SBenchSkinWindow skin("edit", R"(<Root><Windows><Window id="1" pos="w=400,h=300">
        <CtrlRichEdit id="10" pos="l=pl,t=pt,r=pr,b=pb" style="ES_MULTILINE|ES_WANTRETURN"/></Window></Windows></Root>)");
    auto edit = skin.Find<CCtrlRichEdit>(10);
    std::wstring text;
    for (int i = 0; text.size() < 10000; ++i)
        text += L"Line " + std::to_wstring(i) + L" names a keyword {in braces} \\ and 关键词 KEYWORD again.\r\n";
    text.resize(10000);
    edit->SetText(text.c_str());
    MemoryBuffer buffer(400, 300);
    RECT r{};
    edit->GetRect(&r, 0);
    for (auto _ : state) {
        edit->HighlightKeyword(L"keyword", RGB(255, 0, 0), TRUE);
        edit->DrawContent(buffer.dc, r, 0);
        GdiFlush();
    }
    state.counters["rtf_bytes"] = static_cast<double>(edit->LastRtf().size());
}
BENCHMARK(BM_HighlightKeyword10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
