// bench/capture_parse: the page rewrite of a saved page (1 MB with 1,000 references, 5 MB
// with 5,000), BytesToPageText of a 10 MB GBK page with its peak memory (counter
// "peak_x_input", the growth of the resident peak over the input's size), the same of a page of
// 20,000 long charset declarations read, rewritten and written back as a save does (the
// text of 4-byte characters is four times the page: a peak of five times the page is the page
// and its text, no other copy), and whole-page saves
// of 200 and 2,000 resources from a loopback site (counter "peak_connections").

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Code/CiteForge/Capture/HTMLDownloader.h"
#include "Code/CiteForge/Capture/PageCharset.h"
#include "Code/CiteForge/Capture/PageRewrite.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/SiteDouble.h"

namespace {

namespace fs = std::filesystem;

// A page of about `bytes` characters with `refs` images and style sheets between text.
std::wstring MakePage(size_t bytes, int refs) {
    std::wstring page = L"<html><head><meta charset=\"utf-8\"><title>bench</title></head><body>\n";
    const size_t filler = bytes / static_cast<size_t>(refs);
    const std::wstring text = L"<p>The quick brown fox jumps over the lazy dog, 中文页面的文字。</p>\n";
    for (int i = 0; i < refs; ++i) {
        if (i % 10 == 0) page += L"<link rel=\"stylesheet\" href=\"css/s" + std::to_wstring(i) + L".css\">\n";
        else page += L"<img lz_src=\"img/p" + std::to_wstring(i % 50) + L".png?v=" + std::to_wstring(i) + L"\" alt=\"x\">\n";
        while (page.size() < filler * static_cast<size_t>(i + 1)) page += text;
    }
    return page + L"</body></html>\n";
}

void ParsePageBench(benchmark::State& state) {
    const std::wstring page = MakePage(static_cast<size_t>(state.range(0)) << 20, static_cast<int>(state.range(1)));
    size_t resources = 0;
    for (auto _ : state) {
        std::wstring text = page;
        std::vector<citeforge::SPageResource> res;
        citeforge::CUsedNames used;
        citeforge::ParsePage(text, L"http://site.test/a/b/page.html", L"page", res, used);
        resources = res.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["resources"] = static_cast<double>(resources);
}
BENCHMARK(ParsePageBench)->Args({1, 1000})->Args({5, 5000})->Unit(benchmark::kMillisecond);

long ResidentKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

void BytesToPageTextBench(benchmark::State& state) {
    std::wstring text;
    while (text.size() < 6500000) text += L"<p>中文页面，这是一个测试。我们的文字用于检测编码，保存网页资料。abc 123</p>\n";
    const std::string gbk = "<html><head><title>t</title></head><body>" + vemo::text::ConvertToCodePage(text, 936) + "</body></html>";
    double peak = 0;
    for (auto _ : state) {
        // The resident peak starts again from what is resident now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = ResidentKb("VmRSS:");
        std::wstring out = citeforge::BytesToPageText(gbk);
        benchmark::DoNotOptimize(out.data());
        const long grown = ResidentKb("VmHWM:") - before;
        peak = std::max(peak, static_cast<double>(grown) * 1024.0 / static_cast<double>(gbk.size()));
    }
    state.counters["input_mb"] = static_cast<double>(gbk.size()) / (1 << 20);
    state.counters["peak_x_input"] = peak;
}
BENCHMARK(BytesToPageTextBench)->Unit(benchmark::kMillisecond)->Iterations(5);

// A hostile page: 20,000 declarations of 1 KB each (20 MB), read, rewritten and written back.
void ManyDeclarationsBench(benchmark::State& state) {
    const std::string decl = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + std::string(900, 'x') + "\">\n";
    std::string page = "<html><head>";
    for (int i = 0; i < 20000; ++i) page += decl;
    page += "</head><body>text</body></html>";
    double peak = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = ResidentKb("VmRSS:");
        std::wstring text = citeforge::BytesToPageText(page);
        std::vector<citeforge::SPageResource> resources;
        citeforge::CUsedNames used;
        citeforge::ParsePage(text, L"http://site.test/a/page.html", L"page", resources, used);
        const std::string out = citeforge::Change2OwnEncode(text, L"");
        benchmark::DoNotOptimize(out.data());
        const long grown = ResidentKb("VmHWM:") - before;
        peak = std::max(peak, static_cast<double>(grown) * 1024.0 / static_cast<double>(page.size()));
    }
    state.counters["input_mb"] = static_cast<double>(page.size()) / (1 << 20);
    state.counters["peak_x_input"] = peak;
}
BENCHMARK(ManyDeclarationsBench)->Unit(benchmark::kMillisecond)->Iterations(3);

void SaveResourcesBench(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path site = fs::temp_directory_path() / ("capture-bench-site-" + std::to_string(::getpid()));
    const fs::path out = fs::temp_directory_path() / ("capture-bench-out-" + std::to_string(::getpid()));
    fs::create_directories(site / "img");
    std::string page = "<html><head></head><body>";
    for (int i = 0; i < n; ++i) {
        const std::string name = "img/i" + std::to_string(i) + ".png";
        std::ofstream(site / name, std::ios::binary) << std::string(2048, static_cast<char>('a' + i % 26));
        page += "<img src=\"" + name + "\">";
    }
    std::ofstream(site / "page.html") << page << "</body></html>";
    vemo::test::SiteDouble server(site);
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        citeforge::CHTMLDownloader downloader(false);
        result = downloader.DownloadPage(vemo::text::Utf8ToWide(server.Url("/page.html")),
                                         vemo::text::Utf8ToWide(out.string() + "/"), L"page");
    }
    state.counters["result"] = result;
    state.counters["peak_connections"] = server.PeakConnections();
    fs::remove_all(site);
    fs::remove_all(out);
}
BENCHMARK(SaveResourcesBench)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
