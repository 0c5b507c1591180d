// The text services' hot paths.
// Targets: building, streaming in and drawing a 10,000-character highlighted document under
// 20 ms; one keystroke in a 10,000-character multi-line text (insert, notice, redraw of the
// changed line) under 2 ms; select-all and copy of 1 M characters under 50 ms.

#include <benchmark/benchmark.h>

#include <string>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/TextServ.h"
#include "Platform/Controls/tests/FakeHost.h"
#include "Platform/Controls/tests/HighlightDocument.h"
#include "Platform/Text/CodePage.h"
#include "bench/MemoryBuffer.h"

namespace {

using Buffer = MemoryBuffer;

// Returns exactly n characters, with a line break about every 400. The unit has 40 characters: ten
// make 400, remainder 0, so a break follows as character 401; the next comes at 801, remainder 1.
// Comparing with the unit's size rather than 0 allows for this drift.
std::wstring Text(size_t n) {
    const std::wstring unit = L"文献管理 reference 检索 keyword and more text ";
    std::wstring t;
    while (t.size() < n) {
        t += unit;
        if (t.size() % 400 < unit.size()) t += L'\n';
    }
    t.resize(n);
    return t;
}

// Host, engine and RTF document are made anew in each iteration and so belong to the figure; the
// plain text and the buffer are made once.
void BM_StreamInAndDrawHighlighted10k(benchmark::State& state) {
    const std::wstring text = Text(10000);
    Buffer buf(800, 600);
    for (auto _ : state) {
        vemo::test::FakeHost host;
        host.bits |= TXTBIT_MULTILINE | TXTBIT_WORDWRAP;
        host.client = RECT{0, 0, 800, 600};
        vemo::test::Engine e(host, 0);
        e.StreamIn(vemo::test::HighlightDocument(text, L"检索", RGB(255, 0, 0), L"宋体", -12), SF_RTF, nullptr, 4096);
        RECTL b{0, 0, 800, 600};
        e->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, buf.dc, nullptr, &b, nullptr, nullptr, nullptr, 0, TXTVIEW_ACTIVE);
    }
}
BENCHMARK(BM_StreamInAndDrawHighlighted10k)->Unit(benchmark::kMillisecond);

void BM_KeystrokeIn10k(benchmark::State& state) {
    vemo::test::FakeHost host;
    host.bits |= TXTBIT_MULTILINE | TXTBIT_WORDWRAP;
    host.client = RECT{0, 0, 800, 600};
    vemo::test::Engine e(host);
    e->TxSetText(Text(10000).c_str());
    e.Send(EM_SETSEL, 5000, 5000);
    Buffer buf(800, 600);
    RECTL b{0, 0, 800, 600};
    // Draws everything once before the loop, so the first full drawing is not charged to a
    // keystroke.
    e->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, buf.dc, nullptr, &b, nullptr, nullptr, nullptr, 0, TXTVIEW_ACTIVE);
    for (auto _ : state) {
        e.Send(WM_CHAR, 'x', 1);
        POINT p{};
        // The position comes back through the pointer in WPARAM; its y is the top of the line
        // holding character 5000.
        e.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 5000);
        // As the update rectangle, this 20-pixel strip limits the redraw to the edited line
        // instead of the whole client area.
        RECT line{0, p.y, 800, p.y + 20};
        e->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, buf.dc, nullptr, &b, nullptr, &line, nullptr, 0, TXTVIEW_ACTIVE);
        // The host keeps the notices it gets; emptying the list now and then bounds its memory
        // over a long run.
        if (host.notices.size() > 100000) host.notices.clear();
    }
}
BENCHMARK(BM_KeystrokeIn10k)->Unit(benchmark::kMicrosecond);

void BM_SelectAllAndCopy1M(benchmark::State& state) {
    vemo::test::FakeHost host;
    host.bits |= TXTBIT_MULTILINE;
    vemo::test::Engine e(host);
    e->TxSetText(Text(1000000).c_str());
    for (auto _ : state) {
        e.Send(EM_SETSEL, 0, -1);
        e.Send(WM_COPY);
        // Collapses the selection, so that the next round's select-all has to change it again.
        e.Send(EM_SETSEL, 0, 0);
    }
}
BENCHMARK(BM_SelectAllAndCopy1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
