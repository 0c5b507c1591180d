// The result pages of the searches: one Baidu Scholar page of 50 results read into records
// (target: under 30 ms), and one brief result table of the literature site with 50 rows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Services/BaiduScholar.h"
#include "Code/CloudGate/Services/Url_BriefSearch.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/BriefSiteDouble.h"
#include "tests/webservice/ScholarSitesDouble.h"

namespace {

using vemo::test::ScholarSitesDouble;

std::wstring BaiduPage() {
    std::vector<ScholarSitesDouble::BaiduResult> results;
    std::string summary(400, 'a');
    summary.append(" 关键词：检索/学习/文献");
    for (int i = 1; i <= 50; ++i) {
        ScholarSitesDouble::BaiduResult& r = results.emplace_back();
        r.title = "基于深度学习的文献检索方法研究 " + std::to_string(i);
        r.link = "http://paper.example/" + std::to_string(i);
        r.authorsLine = "张三, 李四, Wang Wu - 计算机学报 - 2020";
        r.time = "2020, (3)";
        r.abstractText = summary;
        r.keywords = "关键词：检索/学习/文献";
        r.cited = std::to_string(i);
    }
    return vemo::text::Utf8ToWide(ScholarSitesDouble::BaiduPage(results, 1, 50, 123456));
}

void BM_BaiduResultPage50(benchmark::State& state) {
    const std::wstring page = BaiduPage();
    CGlobalRes::Instance().SetScholarConfig(vemo::text::Utf8ToWide(ScholarSitesDouble::PageClassesConfig()));
    const SBaiduPageClasses classes = SBaiduPageClasses::FromConfiguration();
    for (auto _ : state) {
        CHttpSession session;
        session.m_firstWantedNo = 1;
        session.m_pageSize = 50;
        session.m_endNo = 50;
        std::vector<std::shared_ptr<SLiteratureInfo>> out;
        ParseBaiduScholarPage(session, page, classes, out);
        if (out.size() != 50) state.SkipWithError("not every result was read");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BaiduResultPage50)->Unit(benchmark::kMillisecond);

void BM_BriefResultTable50(benchmark::State& state) {
    std::vector<vemo::test::BriefSiteDouble::Row> rows;
    for (int i = 0; i < 50; ++i) rows.push_back({"FILE" + std::to_string(i), "CJFD2020"});
    const std::wstring page = vemo::text::Utf8ToWide(vemo::test::BriefSiteDouble::ResultPage(rows));
    for (auto _ : state) {
        std::vector<std::shared_ptr<SLiteratureInfo>> out;
        Url_BriefSearch::ParseResultPage(page, out);
        if (out.size() != 50) state.SkipWithError("not every row was read");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BriefResultTable50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
