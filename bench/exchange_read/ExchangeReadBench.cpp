// Reading speed and memory of the RIS and BibTeX readers on generated files of 10,000
// records (journal articles, books, theses and conference papers; half of them Chinese; 3 to
// 8 authors, two in three of the others' names with diacritics (LaTeX accents in BibTeX),
// and a 500-character abstract each), and citeforge-exchange reading the RIS file as a whole
// process, against the same read in this process, and RIS and BibTeX files of 100 MB.
//
// Parse: the readers on the text in memory; Read: the file loaded, converted and read.
// Counters: records/s; peak_heap_x = the most heap memory in use during load and read,
// divided by the file size. Targets: RIS >= 50,000 records/s, BibTeX >= 20,000 records/s on
// one core (CPU time, loading and converting the file included), peak memory <= 6 x the
// file size, the process <= 0.5 s and within 1.5 x the in-process read of the same file
// (in_process_x), the 100 MB files read in bounded memory (peak_rss_MB at most
// target_rss_MB), and so the files of 200 MB that are one large record in each format.
//
// BM_ProcessReadRisAgainstCitationJs reads the first 6,500 and all 10,000 RIS records as a
// whole process beside citation-js (Node.js) reading the same file into its records and writing
// them as JSON lines, both timed in the same iterations: citation_js_x is citation-js's time
// over ours (target at least 4). citation-js is looked for in the folder VEMO_CITATION_JS
// names (default /tmp/citation-js), installed there with
//   npm install --prefix /tmp/citation-js @citation-js/core @citation-js/plugin-ris
// and never part of the tree; without it (or without node) the label says so and only our
// figure is printed.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <thread>

#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "bench/BuildFolders.h"

namespace {

// Heap use, counted by the global allocation functions below.
std::atomic<size_t> g_inUse{0}, g_peak{0};

}  // namespace

void* operator new(size_t n) {
    void* p = std::malloc(n + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<size_t*>(p) = n;
    size_t now = g_inUse.fetch_add(n) + n;
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + 16;
}
// The block this operator new took from malloc goes back to free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (!p) return;
    void* base = static_cast<char*>(p) - 16;
    g_inUse.fetch_sub(*static_cast<size_t*>(base));
    std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kRecords = 10000;

struct SGenerated {
    std::wstring ris, bib;
};

const SGenerated& Generated() {
    static const SGenerated g = [] {
        std::mt19937 rng(2024);
        const std::wstring zh = L"研究基于深度学习的文献引文推荐方法数据模型系统分析实验结果表明提出了一种新的";
        const std::wstring en = L"study of citation recommendation methods data model system analysis results ";
        auto text = [&](bool chinese, size_t length) {
            std::wstring s;
            while (s.size() < length) {
                const std::wstring& src = chinese ? zh : en;
                size_t at = rng() % src.size();
                s += src.substr(at, std::min<size_t>(src.size() - at, length - s.size()));
            }
            return s;
        };
        const wchar_t* risTypes[] = {L"JOUR", L"BOOK", L"THES", L"CONF"};
        const wchar_t* bibTypes[] = {L"article", L"book", L"phdthesis", L"inproceedings"};
        SGenerated g;
        for (int i = 0; i < kRecords; ++i) {
            const bool chinese = i % 2 == 0;
            const int kind = i % 4;
            const int authors = 3 + static_cast<int>(rng() % 6);
            const std::wstring title = text(chinese, 40);
            const std::wstring abstract = text(chinese, 500);
            const std::wstring year = std::to_wstring(1990 + rng() % 35);
            const int first = 1 + static_cast<int>(rng() % 500);
            std::wstring ris = L"TY  - " + std::wstring(risTypes[kind]) + L"\r\nTI  - " + title + L"\r\n";
            std::wstring names;
            for (int a = 0; a < authors; ++a) {
                // Diacritics as the formats' exporters write them: letters in RIS, LaTeX in BibTeX.
                const wchar_t* risNames[] = {L"Author", L"Schröder", L"Šimić"};
                const wchar_t* bibNames[] = {L"Author", L"Schr{\\\"o}der", L"{\\v{S}}imi{\\'c}"};
                const std::wstring given = std::to_wstring(a) + L", A. B.";
                const std::wstring name = chinese ? text(true, 3) : risNames[a % 3] + given;
                ris += L"AU  - " + name + L"\r\n";
                names += (a ? L" and " : L"") + (chinese ? name : bibNames[a % 3] + given);
            }
            ris += L"JO  - " + text(chinese, 12) + L"\r\nPY  - " + year + L"\r\nDA  - " + year + L"/05/03/\r\nVL  - 12\r\nIS  - 3\r\nSP  - " +
                   std::to_wstring(first) + L"\r\nEP  - " + std::to_wstring(first + 9) + L"\r\nKW  - " + text(chinese, 6) +
                   L"\r\nKW  - " + text(chinese, 6) + L"\r\nAB  - " + abstract + L"\r\nDO  - 10.1000/x." + std::to_wstring(i) +
                   L"\r\nER  - \r\n\r\n";
            g.ris += ris;
            g.bib += L"@" + std::wstring(bibTypes[kind]) + L"{key" + std::to_wstring(i) + L",\n  title = {" + title +
                     L"},\n  author = {" + names + L"},\n  journal = {" + text(chinese, 12) + L"},\n  year = {" + year +
                     L"},\n  month = may,\n  volume = {12},\n  number = {3},\n  pages = {" + std::to_wstring(first) + L"--" +
                     std::to_wstring(first + 9) + L"},\n  keywords = {" + text(chinese, 13) + L"},\n  abstract = {" + abstract +
                     L"},\n  doi = {10.1000/x." + std::to_wstring(i) + L"}\n}\n\n";
        }
        return g;
    }();
    return g;
}

std::filesystem::path WriteTemp(const std::string& name, const std::string& bytes) {
    auto p = std::filesystem::temp_directory_path() / ("exchange-bench-" + std::to_string(getpid()) + "-" + name);
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

void ReadFormat(benchmark::State& state, const std::wstring& text, int format, const char* name) {
    // The file as the readers get it: UTF-8 bytes on disk, loaded and converted.
    const std::string bytes = vemo::text::WideToUtf8(text);
    const auto path = WriteTemp(name, bytes);
    size_t records = 0, peak = 0;
    for (auto _ : state) {
        const size_t base = g_inUse.load();
        g_peak = base;
        SReferenceReadResult r;
        // As the import dialog's preview reads it: a file above the size loaded whole (these
        // are) a piece at a time, its records kept.
        ReadReferenceFile(path.wstring(), 65001, format, r);
        records += r.vecLiterature.size();
        peak = std::max(peak, g_peak.load() - base);
        benchmark::DoNotOptimize(r);
    }
    std::filesystem::remove(path);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["peak_heap_x"] = static_cast<double>(peak) / static_cast<double>(bytes.size());
}

// The readers alone, on the text as loaded.
void ParseFormat(benchmark::State& state, const std::wstring& text, int format) {
    size_t records = 0;
    for (auto _ : state) {
        SReferenceReadResult r;
        ReadReferenceText(text, format, r);
        records += r.vecLiterature.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void BM_ParseRis(benchmark::State& state) { ParseFormat(state, Generated().ris, eRefFormatRis); }
void BM_ParseBibTex(benchmark::State& state) { ParseFormat(state, Generated().bib, eRefFormatBibTex); }

void BM_ReadRis(benchmark::State& state) { ReadFormat(state, Generated().ris, eRefFormatRis, "ris"); }
void BM_ReadBibTex(benchmark::State& state) { ReadFormat(state, Generated().bib, eRefFormatBibTex, "bib"); }

// The tool beside this program (build/bin).
std::string Tool() {
    return (vemo::bench::ProductBin() / "citeforge-exchange").string();
}

// The high-water mark of a process's resident memory in kB (0 when it cannot be read). It
// belongs to the program it runs: the pages of this process that a forked child shares until
// it runs the program do not count, as they do in the child's rusage.
long PeakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// citeforge-exchange read of the file as a whole process, its output to /dev/null; the wall
// time in ms and, with `peakMb`, the program's peak resident memory in MB (sampled while it
// runs). False when it failed.
bool RunRead(const std::filesystem::path& path, double& ms, double* peakMb = nullptr) {
    const std::string tool = Tool();
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execl(tool.c_str(), tool.c_str(), "read", "--codepage", "65001", path.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    long peakKb = 0;
    if (peakMb) {
        // The program's own mark, once it runs (its name in /proc then is the tool's).
        while (waitpid(pid, &status, WNOHANG) == 0) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            if (std::getline(comm, name) && tool.find(name) != std::string::npos)
                peakKb = std::max(peakKb, PeakResidentKb(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        *peakMb = static_cast<double>(peakKb) / 1024.0;
    } else {
        waitpid(pid, &status, 0);
    }
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// citeforge-exchange read of the 10,000 RIS records (about 14 MB) as a whole process against
// the same file read in this process (loaded, converted and read): in_process_x is the
// process's time over the in-process read's, measured side by side in each iteration
// (target at most 1.5).
void BM_ProcessReadRis(benchmark::State& state) {
    const std::string bytes = vemo::text::WideToUtf8(Generated().ris);
    const auto path = WriteTemp("process.ris", bytes);
    double processMs = 0, inProcessMs = 0;
    for (auto _ : state) {
        double ms = 0;
        if (!RunRead(path, ms)) state.SkipWithError("citeforge-exchange failed");
        processMs += ms;
        const auto t0 = std::chrono::steady_clock::now();
        SReferenceReadResult r;
        ReadReferenceFileInPieces(path.wstring(), 65001, eRefFormatRis, [&](SReferenceReadResult& piece) {
            r.vecLiterature.insert(r.vecLiterature.end(), piece.vecLiterature.begin(), piece.vecLiterature.end());
            return true;
        });
        inProcessMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(r);
    }
    std::filesystem::remove(path);
    state.counters["records"] = kRecords;
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["in_process_ms"] = inProcessMs / static_cast<double>(state.iterations());
    state.counters["in_process_x"] = inProcessMs > 0 ? processMs / inProcessMs : 0;
}

// The generated RIS text of its first `records` records.
std::wstring FirstRisRecords(int records) {
    const std::wstring& all = Generated().ris;
    const std::wstring end = L"ER  - \r\n\r\n";
    size_t at = 0;
    for (int i = 0; i < records && at != std::wstring::npos; ++i) {
        at = all.find(end, at);
        if (at != std::wstring::npos) at += end.size();
    }
    return at == std::wstring::npos ? all : all.substr(0, at);
}

// The folder citation-js was installed into, empty when it is not there (or node is missing).
std::string CitationJsFolder(std::string& why) {
    const char* set = std::getenv("VEMO_CITATION_JS");
    const std::string folder = set && *set ? set : "/tmp/citation-js";
    if (std::system("node --version >/dev/null 2>&1") != 0) {
        why = "node not found";
        return {};
    }
    for (const char* module : {"core", "plugin-ris"}) {
        if (!std::filesystem::exists(folder + "/node_modules/@citation-js/" + module + "/package.json")) {
            why = "citation-js not found in " + folder + " (VEMO_CITATION_JS)";
            return {};
        }
    }
    return folder;
}

// Runs a command line with its output to /dev/null; the wall time in ms, false when it failed.
bool RunTimed(const std::string& command, double& ms) {
    const auto t0 = std::chrono::steady_clock::now();
    const int status = std::system((command + " >/dev/null").c_str());
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return status == 0;
}

void BM_ProcessReadRisAgainstCitationJs(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::string bytes = vemo::text::WideToUtf8(FirstRisRecords(records));
    const auto path = WriteTemp("peer-" + std::to_string(records) + ".ris", bytes);
    std::string why;
    const std::string folder = CitationJsFolder(why);
    std::filesystem::path script;
    if (!folder.empty()) {
        // The peer's read: the file parsed into its records, each written as a JSON line.
        script = WriteTemp("citation-js-read.js",
                           "const fs = require('fs');\n"
                           "const { plugins } = require('@citation-js/core');\n"
                           "require('@citation-js/plugin-ris');\n"
                           "const items = plugins.input.chain(fs.readFileSync(process.argv[2], 'utf8'),\n"
                           "  { forceType: '@ris/file', generateGraph: false });\n"
                           "let out = '';\n"
                           "for (const item of items) out += JSON.stringify(item) + '\\n';\n"
                           "process.stdout.write(out);\n");
    }
    double ours = 0, peer = 0;
    for (auto _ : state) {
        double ms = 0;
        if (!RunRead(path, ms)) state.SkipWithError("citeforge-exchange failed");
        ours += ms;
        if (!folder.empty()) {
            if (!RunTimed("NODE_PATH='" + folder + "/node_modules' node '" + script.string() + "' '" + path.string() + "'", ms))
                state.SkipWithError("citation-js failed");
            peer += ms;
        }
    }
    std::filesystem::remove(path);
    if (!script.empty()) std::filesystem::remove(script);
    const double n = static_cast<double>(state.iterations());
    state.counters["records"] = records;
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["ours_ms"] = ours / n;
    if (folder.empty()) {
        state.SetLabel(why);
        return;
    }
    state.counters["citation_js_ms"] = peer / n;
    state.counters["citation_js_x"] = ours > 0 ? peer / ours : 0;
    state.counters["target_x"] = 4;
}

// citeforge-exchange read of a file of about 100 MB (the generated records again and again;
// argument 0 RIS, 1 BibTeX, whose macros are gathered in a pass of their own), written for
// the run and removed after it: records/s and the process's peak resident memory
// (peak_rss_MB), which stays bounded whatever the file's size (target_rss_MB: 64 MB, the
// program's own libraries and a piece's text and records; the file held whole would take
// 4 bytes a character).
void BM_ProcessRead100MB(benchmark::State& state) {
    const bool bib = state.range(0) == 1;
    const std::string bytes = vemo::text::WideToUtf8(bib ? Generated().bib : Generated().ris);
    const auto path = std::filesystem::temp_directory_path() /
                      ("exchange-bench-" + std::to_string(getpid()) + (bib ? "-100mb.bib" : "-100mb.ris"));
    size_t copies = 0, written = 0;
    {
        std::ofstream out(path, std::ios::binary);
        for (; written < 100000000; ++copies, written += bytes.size())
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    double peakMb = 0, ms = 0;
    for (auto _ : state) {
        if (!RunRead(path, ms, &peakMb)) state.SkipWithError("citeforge-exchange failed");
    }
    std::filesystem::remove(path);
    state.SetLabel(bib ? "bibtex" : "ris");
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(copies * kRecords * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = static_cast<double>(written) / 1e6;
    state.counters["peak_rss_MB"] = peakMb;
    state.counters["target_rss_MB"] = 64;
}

// citeforge-exchange read of a file of 200 MB that is one record of a 200 MB value between two
// small ones (argument: RIS with its title never ended by a line end, a RIS abstract, BibTeX,
// EndNote, NoteExpress, the XML file; they took 2.3 to 5.1 GB): the large record is refused and
// passed over, in peak resident memory that does not grow with it (target_rss_MB: 160 MB).
void BM_ProcessReadOneRecordOf200MB(benchmark::State& state) {
    static const struct {
        const char* name;
        const char* before;
        const char* after;
    } kShapes[] = {
        {"ris-title-unended.ris", "TY  - JOUR\nTI  - Before\nER  - \nTY  - JOUR\nTI  - ", ""},
        {"ris.ris", "TY  - JOUR\nTI  - Before\nER  - \nTY  - JOUR\nTI  - t\nAB  - ",
         "\nER  - \nTY  - JOUR\nTI  - After\nER  - \n"},
        {"bibtex.bib", "@article{a,\n  title = {Before}\n}\n@article{b,\n  title = {t},\n  abstract = {",
         "}\n}\n@article{c,\n  title = {After}\n}\n"},
        {"endnote.enw", "%0 Journal Article\n%T Before\n\n%0 Journal Article\n%T t\n%X ",
         "\n\n%0 Journal Article\n%T After\n"},
        {"noteexpress.net", "{Reference Type}: Journal\n{Title}: Before\n\n{Reference Type}: Journal\n{Title}: t\n{Abstract}: ",
         "\n\n{Reference Type}: Journal\n{Title}: After\n"},
        {"vemonote.xml", "<?xml version='1.0' encoding='utf-8'?>\n<VEMONOTE><DATA><Title>Before</Title></DATA><DATA><Title>t</Title><Summary>",
         "</Summary></DATA><DATA><Title>After</Title></DATA></VEMONOTE>\n"},
    };
    const auto& shape = kShapes[state.range(0)];
    const auto path = std::filesystem::temp_directory_path() / ("exchange-bench-" + std::to_string(getpid()) + "-" + shape.name);
    {
        std::ofstream out(path, std::ios::binary);
        out << shape.before;
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 200; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        out << shape.after;
    }
    double peakMb = 0, ms = 0;
    for (auto _ : state) {
        if (!RunRead(path, ms, &peakMb)) state.SkipWithError("citeforge-exchange read no record");
    }
    std::filesystem::remove(path);
    state.SetLabel(shape.name);
    state.counters["peak_rss_MB"] = peakMb;
    state.counters["target_rss_MB"] = 160;
}

}  // namespace

BENCHMARK(BM_ParseRis)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParseBibTex)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadRis)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadBibTex)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProcessReadRis)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ProcessReadRisAgainstCitationJs)->Arg(6500)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ProcessRead100MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ProcessReadOneRecordOf200MB)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
