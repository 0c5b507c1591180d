// The word processor stand-in against documents of the limits: load and save of a document
// whose main part is 12.5 MB (paragraphs, citation fields with data, bookmarks, a table and
// content controls; target 1 s), and the refusal of hostile packages of about 611 KB (a main
// part of ten million empty runs, or of six million empty paragraphs, which took 2 GB and 6 s
// to load; target 0.5 s and 200 MB), each refusal in a
// process of its own whose peak memory is reported ("peak_MB"; measured first, before the
// large document has grown the process). The host program opens and paints a paragraph of
// 100,000 fields and 10,000 fields nested in one another, each run in a process of its own
// (wordhost --snap --quit: start, load, one painting of the window, end), with its processor
// time and peak memory (no target of their own: a paint once took over 20 s; the run is mostly
// the load of the 25 MB part), and the load of a document at the element bound with its peak
// memory; documents of other shapes just within the memory a document may take, and a hostile
// package of 3.2 MB beyond it; the dump of 10,000 fields nested in codes or in results. The figures with a target are printed beside it ("target_*").

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Platform/Word/Docx.h"
#include "Platform/Word/Package.h"
#include "Platform/Word/Word.h"
#include "bench/BenchInRoot.h"
#include "bench/BuildFolders.h"

namespace {

using namespace vemo::platform::word;

std::string g_large, g_hostile, g_hostileParagraphs, g_manyFields, g_nestedFields, g_nestedResults, g_root;
long g_hostileBytes[2] = {};
std::string g_atTheBound;
long g_atTheBoundBytes = 0;

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
                              "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
constexpr const char* kTail = "<w:sectPr/></w:body></w:document>";

std::string Begin() { return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"; }
std::string Instr(const std::string& code) { return "<w:r><w:instrText xml:space=\"preserve\">" + code + "</w:instrText></w:r>"; }
std::string SepAndResult(const std::string& result) {
    return "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + result + "</w:t></w:r>";
}
std::string End() { return "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"; }

// A paragraph of `n` citation fields one after another.
std::string ManyFields(int n) {
    std::string body = "<w:p>";
    for (int i = 1; i <= n; ++i)
        body += Begin() + Instr("ADDIN VemoSM.Ref.{" + std::to_string(i) + "}") + SepAndResult("[" + std::to_string(i) + "]") + End();
    return kHead + body + "</w:p>" + kTail;
}

// A paragraph of `n` fields, each in the result of the one before.
std::string NestedResults(int n) {
    std::string body = "<w:p>";
    for (int i = 0; i < n; ++i) body += Begin() + Instr("ADDIN X") + SepAndResult("r");
    for (int i = 0; i < n; ++i) body += End();
    return kHead + body + "</w:p>" + kTail;
}

// A paragraph of `n` fields, each inside the one before.
std::string NestedFields(int n) {
    std::string body = "<w:p>";
    for (int i = 0; i < n; ++i) body += Begin() + Instr("ADDIN X");
    for (int i = 0; i < n; ++i) body += SepAndResult("r") + End();
    return kHead + body + "</w:p>" + kTail;
}

bool WriteMain(const std::string& path, std::string xml) {
    DocxFile f;
    f.New();
    Package p = f.package();
    p.Put("word/document.xml", std::move(xml));
    std::string error;
    if (WritePackage(path, p, &error)) return true;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
}

std::filesystem::path OwnFolder() { return vemo::bench::ProductBin(); }

// wordhost opens the document, paints its window once into a picture and ends; the run's
// processor time and peak memory come from its rusage.
void HostPaints(benchmark::State& state, const std::string& document) {
    const std::string host = (OwnFolder() / "wordhost").string();
    const std::string png = g_root + "/paint.png";
    std::vector<std::string> args = {host, document, "--no-addins", "--snap", png, "--quit"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    long peakKb = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        pid_t pid = -1;
        if (posix_spawn(&pid, host.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("wordhost did not start");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("wordhost did not paint the document");
            break;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
        cpuMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}

void BM_HostPaints100000Fields(benchmark::State& state) { HostPaints(state, g_manyFields); }
BENCHMARK(BM_HostPaints100000Fields)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_HostPaints10000NestedFields(benchmark::State& state) { HostPaints(state, g_nestedFields); }
BENCHMARK(BM_HostPaints10000NestedFields)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

std::string LargePart(std::size_t targetBytes) {
    const std::string data = EncodeFieldData(std::u16string(200, u'字'));
    std::string body;
    int n = 0;
    while (body.size() < targetBytes) {
        ++n;
        body += "<w:p><w:bookmarkStart w:id=\"" + std::to_string(n) + "\" w:name=\"_Ref" + std::to_string(n) +
                "\"/><w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\"/></w:rPr><w:t xml:space=\"preserve\">The text of "
                "paragraph " + std::to_string(n) + " before its citation </w:t></w:r><w:bookmarkEnd w:id=\"" +
                std::to_string(n) + "\"/><w:r><w:fldChar w:fldCharType=\"begin\"><w:fldData>" + data +
                "</w:fldData></w:fldChar></w:r><w:r><w:instrText xml:space=\"preserve\">ADDIN VemoSM.Ref.{" +
                std::to_string(n) + "}</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>[" +
                std::to_string(n) + "]</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
        if (n % 100 == 0)
            body += "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                    "<w:sdt><w:sdtPr/><w:sdtContent><w:p><w:r><w:t>control</w:t></w:r></w:p></w:sdtContent></w:sdt>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           body + "<w:sectPr/></w:body></w:document>";
}

// A hostile package of about 611 KB: a main part of `count` empty elements (empty runs in a
// paragraph, or empty paragraphs: tens of megabytes that deflate to little) beside a picture of
// random bytes, so that it inflates to just under 100 times its size.
std::string HostilePackage(const std::string& path, const std::string& open, const std::string& element,
                           const std::string& close, std::size_t count, std::size_t pictureBytes) {
    DocxFile base;
    base.New();
    Package p = base.package();
    std::string xml = "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                      "2006/main\"><w:body>" + open;
    xml.reserve(count * element.size() + 200);
    for (std::size_t i = 0; i < count; ++i) xml += element;
    xml += close + "</w:body></w:document>";
    p.Put("word/document.xml", std::move(xml));
    std::string picture(pictureBytes, '\0');
    unsigned state = 12345;
    for (char& c : picture) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    p.Put("word/media/image1.png", std::move(picture));
    std::string error;
    if (!WriteUncheckedPackage(path, p, "", "", &error)) std::fprintf(stderr, "%s\n", error.c_str());
    return path;
}

void BM_RefuseHostile611KB(benchmark::State& state) {
    long peakKb = 0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            DocxFile f;
            std::string error;
            _exit(f.Load(state.range(0) == 0 ? g_hostile : g_hostileParagraphs, &error) ? 1 : 0);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the hostile document was not refused");
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["package_KB"] = static_cast<double>(g_hostileBytes[state.range(0)]) / 1024.0;
    state.counters["target_ms"] = 500;
    state.counters["target_peak_MB"] = 200;
}
BENCHMARK(BM_RefuseHostile611KB)->Arg(0)->Arg(1)->ArgName("runs0_paragraphs1")->Unit(benchmark::kMillisecond);

// The most a document within the bounds takes: 1,999,990 empty paragraphs (12 MB that deflate
// to 20 KB, under the ratio's free allowance) loaded in a process of its own (no target: the
// model's two to four hundred bytes an element).
void BM_LoadAtTheElementBound(benchmark::State& state) {
    long peakKb = 0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            DocxFile f;
            std::string error;
            _exit(f.Load(g_atTheBound, &error) ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the document at the bound did not load");
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["package_KB"] = static_cast<double>(g_atTheBoundBytes) / 1024.0;
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_LoadAtTheElementBound)->Unit(benchmark::kMillisecond)->Iterations(2);

// Documents just within the memory a document may take, each of another shape (an element of
// 9.2 million attributes, 92 MB of text in one run, 250 MB of text kept in a drawing, 1.99
// million kept elements with text between them), and the hostile package of 3.2 MB whose main
// part is 250 MB of attributes (it took 4.8 GB and 15 s to open), each loaded in a process of
// its own: the documents within take at most 1 GB (target_peak_MB), the hostile one is refused.
const char* const kMemoryShapes[] = {"attributes", "story text", "kept text", "kept elements", "hostile 3.2 MB"};
std::string g_memoryShapes[5];
long g_memoryShapeBytes[5] = {};

void BM_LoadWithinTheMemoryBound(benchmark::State& state) {
    const auto shape = static_cast<std::size_t>(state.range(0));
    state.SetLabel(kMemoryShapes[shape]);
    const bool refused = shape == 4;
    long peakKb = 0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            DocxFile f;
            std::string error;
            _exit(f.Load(g_memoryShapes[shape], &error) ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != (refused ? 1 : 0))
            state.SkipWithError(refused ? "the hostile document was not refused" : "the document did not load");
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["package_KB"] = static_cast<double>(g_memoryShapeBytes[shape]) / 1024.0;
    state.counters["target_peak_MB"] = refused ? 400 : 1024;
    if (refused) state.counters["target_ms"] = 1000;
}
BENCHMARK(BM_LoadWithinTheMemoryBound)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

// The dump of 10,000 fields nested in one another's codes (0) or results (1): 22 s and 1 GB of
// lines when each result was shown up to 65,536 characters (target 2 s).
void BM_Dump10000NestedFields(benchmark::State& state) {
    const std::string& file = state.range(0) == 0 ? g_nestedFields : g_nestedResults;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::string> lines;
        std::string error;
        if (!DumpFile(std::wstring(file.begin(), file.end()), false, &lines, &error)) state.SkipWithError(error.c_str());
        bytes = 0;
        for (const std::string& l : lines) bytes += l.size() + 1;
    }
    state.counters["dump_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["target_ms"] = 2000;
}
BENCHMARK(BM_Dump10000NestedFields)->Arg(0)->Arg(1)->ArgName("codes0_results1")->Unit(benchmark::kMillisecond);

void BM_LoadAndSave12MB(benchmark::State& state) {
    const std::string out = g_large + ".out.docx";
    for (auto _ : state) {
        DocxFile f;
        std::string error;
        if (!f.Load(g_large, &error) || !f.Save(out, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(f.story().Length());
    }
    state.counters["target_ms"] = 1000;
}
BENCHMARK(BM_LoadAndSave12MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(argc, argv, [](const std::string& root) {
        DocxFile f;
        f.New();
        Package p = f.package();
        p.Put("word/document.xml", LargePart(12500u << 10));
        g_large = root + "/large.docx";
        std::string error;
        if (!WritePackage(g_large, p, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        // Inside the bounds of the zip directory, refused for their elements.
        g_hostile = HostilePackage(root + "/hostile.docx", "<w:p>", "<w:r/>", "</w:p>", 9'900'000, 510u << 10);
        g_hostileParagraphs = HostilePackage(root + "/hostile-paragraphs.docx", "", "<w:p/>", "", 5'990'000, 555u << 10);
        int k = 0;
        for (const std::string& file : {g_hostile, g_hostileParagraphs}) {
            struct stat st{};
            stat(file.c_str(), &st);
            g_hostileBytes[k++] = static_cast<long>(st.st_size);
            std::fprintf(stderr, "%s: %lld bytes\n", file.c_str(), static_cast<long long>(st.st_size));
        }
        g_atTheBound = HostilePackage(root + "/at-the-bound.docx", "", "<w:p/>", "", 1'999'990, 0);
        struct stat bound{};
        stat(g_atTheBound.c_str(), &bound);
        g_atTheBoundBytes = static_cast<long>(bound.st_size);
        // Beside random bytes of a hundredth of the part, so that each inflates to less than 100
        // times its size.
        const struct {
            const char* open;
            const char* element;
            const char* close;
            std::size_t count;
        } shapes[] = {
            {"<w:p><w:r><w:rPr", " a=\"\"", "/></w:r></w:p>", 9'200'000},
            {"<w:p><w:r><w:t>", "x", "</w:t></w:r></w:p>", 92u << 20},
            {"<w:p><w:r><w:drawing>", "x", "</w:drawing></w:r></w:p>", 250u << 20},
            {"<w:p><w:r><w:drawing>", "x<a/>", "</w:drawing></w:r></w:p>", 1'990'000},
            {"<w:p><w:r><w:rPr", " a=\"\"", "/></w:r></w:p>", 50'000'000},
        };
        for (std::size_t i = 0; i < std::size(shapes); ++i) {
            const auto& s = shapes[i];
            const std::size_t bytes = s.count * std::strlen(s.element);
            g_memoryShapes[i] = HostilePackage(root + "/memory-" + std::to_string(i) + ".docx", s.open, s.element, s.close,
                                               s.count, i == 4 ? 2'600'000 : bytes / 90);
            struct stat st{};
            stat(g_memoryShapes[i].c_str(), &st);
            g_memoryShapeBytes[i] = static_cast<long>(st.st_size);
        }
        g_root = root;
        g_manyFields = root + "/many-fields.docx";
        g_nestedFields = root + "/nested-fields.docx";
        g_nestedResults = root + "/nested-results.docx";
        return WriteMain(g_manyFields, ManyFields(100000)) && WriteMain(g_nestedFields, NestedFields(10000)) &&
               WriteMain(g_nestedResults, NestedResults(10000));
    });
}
