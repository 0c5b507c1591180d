// The note model where saving and loading meet it (targets): the plain text of a 1 MB body
// with 20,000 tags (<= 5 ms) and of a 10 KB body (<= 50 us), each beside a plain copy of the
// same text (the floor); converting 1,000 notes whose comments hold 1 KB each into entries,
// requests left out (<= 100 ms); the storage form of a body of 100,000 pictures shown from the
// note's folder, half of them from another note's (<= 100 ms: it took 170 s when each value
// was looked for in the whole rest of the body).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Code/Marginalia/NoteHtml.h"
#include "Code/Marginalia/NoteRecord.h"
#include "Header/Marginalia/NoteText.h"

namespace {

// A body of at least `chars` characters with `tags` tags: lines of text in bold runs, two
// entities a line.
std::wstring Body(size_t chars, size_t tags) {
    const size_t pairs = tags / 2;
    const size_t text = chars / pairs > 33 ? chars / pairs - 33 + 1 : 8;
    std::wstring piece = L"<b class=\"em\">";
    for (size_t i = 0; i < text; ++i) piece += i % 17 == 16 ? L' ' : static_cast<wchar_t>(L'a' + i % 26);
    piece += L"&nbsp;笔记&amp;</b>\r\n";
    std::wstring body;
    for (size_t i = 0; i < pairs; ++i) body += piece;
    return body;
}

void BM_NoteHtmlToText(benchmark::State& state) {
    const std::wstring body = Body(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(NoteHtmlToText(body));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size() * sizeof(wchar_t)));
    state.counters["chars"] = static_cast<double>(body.size());
}
BENCHMARK(BM_NoteHtmlToText)->Args({1 << 20, 20000})->Args({10 << 10, 200})->Unit(benchmark::kMicrosecond);

void BM_CopyFloor(benchmark::State& state) {
    const std::wstring body = Body(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
    for (auto _ : state) {
        std::wstring copy = body;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size() * sizeof(wchar_t)));
}
BENCHMARK(BM_CopyFloor)->Args({1 << 20, 20000})->Args({10 << 10, 200})->Unit(benchmark::kMicrosecond);

// 1,000 notes of three pages, each package 1 KB: the anchor and four further items.
std::vector<std::shared_ptr<SNoteInfo>> Notes() {
    std::vector<std::shared_ptr<SNoteInfo>> out;
    for (int n = 0; n < 1000; ++n) {
        auto note = std::make_shared<SNoteInfo>();
        note->sPosID = L"{" + std::to_wstring(n) + L"-0}";
        note->sTitle = L"笔记";
        note->sHtmlContent = L"<P>正文</P>";
        note->sCreateTime = L"2018-08-03 08:46:29";
        note->nTypeId = 1 + n % 4;
        std::wstring xml = L"<Comments><Note-Package FileID=\"10.1000/x\"><NoteItems Author=\"Default\">";
        for (int i = 0; i < 5; ++i)
            xml += L"<Item id=\"{" + std::to_wstring(n) + L"-" + std::to_wstring(i) + L"}\" Page=\"" +
                   std::to_wstring(1 + n % 3) + L"\" IsComment=\"1\" Type=\"Highlight\" Color=\"00FF00FF\" "
                   L"Text=\"a few marked words of the page, as the reader gives them\">"
                   L"<RC l=\"7200\" t=\"" + std::to_wstring(720 * n) + L"\" r=\"21600\" b=\"" + std::to_wstring(720 * n + 700) +
                   L"\"/></Item>";
        xml += L"</NoteItems></Note-Package></Comments>";
        note->sComments = xml;
        out.push_back(note);
    }
    return out;
}

void BM_Convert1000Notes(benchmark::State& state) {
    const auto notes = Notes();
    size_t bytes = 0;
    for (const auto& n : notes) bytes += n->sComments.size();
    for (auto _ : state) {
        NoteEntries entries;
        ConvertNoteRecords(notes, entries, 96);
        if (entries.linked.size() != 4000) state.SkipWithError("items lost");
        benchmark::DoNotOptimize(entries);
    }
    state.counters["comment_chars_per_note"] = static_cast<double>(bytes) / 1000.0;
}
BENCHMARK(BM_Convert1000Notes)->Unit(benchmark::kMillisecond);

void BM_ImagePathsForStorage100000(benchmark::State& state) {
    std::wstring body;
    for (int i = 0; i < 100000; ++i)
        body += L"<img src=\"file:///home/u/data/Notes/" + std::wstring(i % 2 ? L"{K}" : L"{OTHER}") + L"/Note/" +
                std::to_wstring(i) + L".bmp\">";
    size_t relative = 0;
    for (auto _ : state) {
        std::wstring html = body;
        ImagePathsForStorage(html, L"{K}");
        relative = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["chars"] = static_cast<double>(body.size());
    state.counters["stored_chars"] = static_cast<double>(relative);
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_ImagePathsForStorage100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
