// The web-access program's hot paths of its resources: parsing one scholar search page of 50
// articles (target: at most 2 ms), and a 10,000-record literature list in the port-7991
// layout, encoded and decoded (target: 300,000 records/s each way).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Common/Stream/WebRecords.h"
#include "Header/HostBook/IHostBook.h"

namespace {

class Book : public IHostBook {
public:
    std::wstring GetValueById(int) override { return {}; }
    std::wstring GetFileType(const std::wstring&) override { return {}; }
    std::wstring GetValue(const std::wstring& key) override {
        return key == L"VextaUrl" ? L"http://lit.test/detail.aspx?dbname=%s&filename=%s&dbcode=%s" : L"";
    }
};

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out.push_back(c);
    }
    return out;
}

std::string Page() {
    std::string articles;
    for (int i = 0; i < 50; ++i) {
        std::string n = std::to_string(i);
        auto f = [](const std::string& name, const std::string& value) {
            return "<field name=\"" + name + "\">" + Escape(value) + "</field>";
        };
        articles += "<article type=\"Journal\">" + f("title", "神经网络 研究 graph learning " + n) +
                    f("title_en", "Neural networks " + n) + f("author", "张三,李四,王五,Smith J") +
                    f("keyword", "关键词：深度学习，图，引文") + f("abstract", "<正>本文研究了引文网络的结构与演化。" + n) +
                    f("ds", "计算机学报") + f("year", "2021") + f("issue", "03") + f("pages", "12-30") +
                    f("table_name", "VJFD2021") + f("filename", "JSJX2021" + n) + f("down_times", "120") +
                    f("cited_times", "8") + "</article>";
    }
    std::string inner = "<superlink><request/><response><success>true</success><data><token>t</token>"
                        "<maxcount>500</maxcount><pagesize>50</pagesize><articleSet>" +
                        articles + "</articleSet></data></response></superlink>";
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><ExecuteResponse>"
           "<ExecuteResult>" + Escape(inner) + "</ExecuteResult></ExecuteResponse></s:Body></s:Envelope>";
}

void BM_ParseScholarPage(benchmark::State& state) {
    static Book book;
    CGlobalRes res(&book);
    std::string page = Page();
    auto task = std::make_shared<LiteratureSearchTask>();
    for (auto _ : state) {
        std::vector<std::shared_ptr<SLiteratureInfo>> out;
        res.ParseScholarXML(task, page, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ParseScholarPage)->Unit(benchmark::kMillisecond);

std::vector<std::shared_ptr<SLiteratureInfo>> Records() {
    std::vector<std::shared_ptr<SLiteratureInfo>> v;
    for (int i = 0; i < 10000; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sVunGuid = L"8F2C1D3E4B5A69788796A5B4C3D2E1F0";
        r->sLiterGuid = L"0F1E2D3C4B5A69788796A5B4C3D2E1F" + std::to_wstring(i % 10);
        r->sTitle = L"神经网络 研究 graph learning " + std::to_wstring(i);
        r->sETitle = L"Neural networks and citation graphs " + std::to_wstring(i);
        r->sAuthors = L"张三;李四;王五;Smith J";
        r->sSummary = std::wstring(300, L'文');
        r->sKeyWord = L"深度学习;图;引文";
        r->sSource = L"计算机学报";
        r->sFileName = L"JSJX2021" + std::to_wstring(i);
        r->sWebField63 = L"web";
        v.push_back(std::move(r));
    }
    return v;
}

void BM_EncodeLiteratureListWeb(benchmark::State& state) {
    auto records = Records();
    for (auto _ : state) {
        CMsgBuffer buf(1 << 20);
        WriteLiteratureListWeb(buf, records);
        benchmark::DoNotOptimize(buf.GetData());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_EncodeLiteratureListWeb)->Unit(benchmark::kMillisecond);

void BM_DecodeLiteratureListWeb(benchmark::State& state) {
    auto records = Records();
    CMsgBuffer buf(1 << 20);
    WriteLiteratureListWeb(buf, records);
    for (auto _ : state) {
        buf.SetCursor(0);
        std::vector<std::shared_ptr<SLiteratureInfo>> out;
        ReadLiteratureListWeb(buf, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_DecodeLiteratureListWeb)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Keep freed heap in the process between iterations, so that an iteration measures the
    // codec rather than the kernel handing pages back.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
