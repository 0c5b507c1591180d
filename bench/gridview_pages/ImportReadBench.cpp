// What the import dialog does with a chosen file, without a window: the encoding detection
// over 100 MB (UTF-8 to the last byte, the slowest case: every byte is looked at) and the
// reading of a 5 MB RIS file of 10,000 entries for the preview.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Header/CiteForge/ReferenceFile.h"
#include "Platform/Text/Unicode.h"

namespace {

std::filesystem::path TempFile(const char* name) {
    return std::filesystem::temp_directory_path() / ("vemo-bench-import-" + std::to_string(::getpid()) + "-" + name);
}

void BM_DetectEncodingOf100MB(benchmark::State& state) {
    const auto path = TempFile("utf8.txt");
    {
        std::string block;
        while (block.size() < (1 << 20)) block += "Title: Caf\xC3\xA9 au lait, \xE4\xB8\xAD\xE6\x96\x87 text\n";
        block.resize(1 << 20);
        while ((static_cast<unsigned char>(block.back()) & 0xC0) == 0x80 || static_cast<unsigned char>(block.back()) >= 0xC0)
            block.back() = ' ';
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 100; ++i) out << block;
    }
    const std::wstring wide = vemo::text::Utf8ToWide(path.string());
    unsigned cp = 0;
    for (auto _ : state) {
        cp = DetectFileCodePage(wide);
        benchmark::DoNotOptimize(cp);
    }
    if (cp != 65001) state.SkipWithError("the file was not taken for UTF-8");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 * (1 << 20));
    std::filesystem::remove(path);
}
BENCHMARK(BM_DetectEncodingOf100MB)->Unit(benchmark::kMillisecond);

void BM_PreviewRis10000Entries(benchmark::State& state) {
    const auto path = TempFile("entries.ris");
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 10000; ++i)
            out << "TY  - JOUR\r\nTI  - A study of reading number " << i
                << " with a title long enough to be a real one in a journal of the field\r\nAU  - Smith, John\r\n"
                   "AU  - Doe, Jane\r\nAU  - Roe, Richard\r\nPY  - 2001\r\nJO  - Journal of Examples\r\nVL  - 12\r\n"
                   "IS  - 3\r\nSP  - 100\r\nEP  - 120\r\nKW  - reading\r\nKW  - study\r\nDO  - 10.1000/example."
                << i << "\r\nAB  - An abstract of some length that says what the study found and how it was done, "
                        "written out over a line or two as abstracts are in real exports.\r\nER  - \r\n\r\n";
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    const std::wstring wide = vemo::text::Utf8ToWide(path.string());
    size_t records = 0;
    for (auto _ : state) {
        SReferenceReadResult result;
        ReadReferenceFile(wide, DetectFileCodePage(wide), DetectReferenceFormat(wide), result);
        records = result.vecLiterature.size();
        benchmark::DoNotOptimize(records);
    }
    if (records != 10000) state.SkipWithError("not every entry was read");
    std::filesystem::remove(path);
}
BENCHMARK(BM_PreviewRis10000Entries)->Unit(benchmark::kMillisecond);

}  // namespace
