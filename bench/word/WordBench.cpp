// The word processor stand-in against documents of the limits: load and save of a document
// whose main part is 12.5 MB (paragraphs, citation fields with data, bookmarks, a table and
// content controls), and the refusal of a hostile 611 KB package (its main part inflates to
// tens of megabytes of empty runs), each refusal in a process of its own whose peak memory is
// reported ("peak_MB"; measured first, before the large document has grown the process).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Word/Docx.h"
#include "Platform/Word/Package.h"
#include "bench/BenchInRoot.h"

namespace {

using namespace vemo::platform::word;

std::string g_large, g_hostile;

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

// A hostile package of about 611 KB: a main part of `runs` empty runs (tens of megabytes that
// deflate to little) beside a picture of random bytes, so that it inflates to just under 100
// times its size.
std::string HostilePackage(const std::string& path, std::size_t runs, std::size_t pictureBytes) {
    DocxFile base;
    base.New();
    Package p = base.package();
    std::string xml = "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                      "2006/main\"><w:body><w:p>";
    xml.reserve(runs * 6 + 200);
    for (std::size_t i = 0; i < runs; ++i) xml += "<w:r/>";
    xml += "</w:p></w:body></w:document>";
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
            _exit(f.Load(g_hostile, &error) ? 1 : 0);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the hostile document was not refused");
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_RefuseHostile611KB)->Unit(benchmark::kMillisecond);

void BM_LoadAndSave12MB(benchmark::State& state) {
    const std::string out = g_large + ".out.docx";
    for (auto _ : state) {
        DocxFile f;
        std::string error;
        if (!f.Load(g_large, &error) || !f.Save(out, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(f.story().Length());
    }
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
        g_hostile = HostilePackage(root + "/hostile.docx", 9'900'000, 510u << 10);
        struct stat st{};
        stat(g_hostile.c_str(), &st);
        std::fprintf(stderr, "hostile package: %lld bytes\n", static_cast<long long>(st.st_size));
        return true;
    });
}
