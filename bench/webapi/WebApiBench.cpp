// Web-API bodies and answers, and the command-90 round trip through the command server.
// Targets: a 100-record batch body in under 25 ms; a 1,000-record literature page read in
// under 80 ms; at least 100 command-90 round trips a second against an answer that comes at once.
#include <benchmark/benchmark.h>

#include <json/json.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/Services/ParseWebApi.h"
#include "Code/CloudGate/Services/WebApiJson.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/WebRecords.h"
#include "bench/cloudgate/BenchClient.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace {

int g_port = 0;

const char* const kKeys[] = {
    "LiteratureId", "VunId", "UserId", "Doi", "Title", "Author", "Source", "KeyWord", "Summary", "Etitle",
    "Eauthor", "PubYear", "Period", "Issn", "FileName", "PubTime", "SrcDataBase", "PageCount", "Publisher",
    "FilePath", "DataType", "Link", "Page", "ReferenceNum", "Degree", "Teacher", "ImpotanceDegree", "MediaEn",
    "Epublocate", "EPublisher", "Media", "Country", "Versions", "Prints", "CountryEn", "VersionEn",
    "MediaAddressEn", "DegreeType", "DepartMent", "ApplicationNum", "PublicationDate",
    "InternationalClassification", "DutyPersonEn", "ModifiedDate", "Lcid", "Roll", "City", "PubLocate",
    "RecentReadTime", "TableName", "KnowledgeId", "LocalModifyTime", "ServerModifyTime"};

std::shared_ptr<SLiteratureInfo> Record(int i) {
    auto r = std::make_shared<SLiteratureInfo>();
    std::wstring n = std::to_wstring(i);
    r->sLiterGuid = L"0F3C2A7E9B1D4C6E8A0B2D4F6A8C" + n;
    r->sVunGuid = L"VUN-0001";
    r->sUserId = L"user-01";
    r->sTitle = L"引文网络分析在科学计量中的应用研究 " + n;
    r->sAuthors = L"张三;李四;王五";
    r->sSource = L"情报学报";
    r->sKeyWord = L"引文网络;科学计量;知识图谱";
    r->sSummary = std::wstring(120, L'摘');
    r->sYear = L"2017";
    r->sLink = L"https://example.org/detail?id=" + n;
    r->sPath = L"D:\\Literature\\" + n + L".pdf";
    r->nDownloadNum = i;
    return r;
}

void BatchBody100(benchmark::State& state) {
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    for (int i = 0; i < 100; ++i) records.push_back(Record(i));
    size_t bytes = 0;
    for (auto _ : state) {
        WTree tree;
        LiteratureListToJson(records, tree);
        std::string body = BatchArrayText(PtreeToJsonUtf8(tree));
        bytes = body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["body_bytes"] = static_cast<double>(bytes);
}

std::string PageAnswer(int count) {
    Json::Value root(Json::objectValue);
    root["Total"] = count;
    Json::Value result(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        Json::Value r(Json::objectValue);
        for (const char* key : kKeys) r[key] = std::string("文献字段内容 ") + key + " " + std::to_string(i);
        r["IsModify"] = false;
        r["DownloadNum"] = i;
        result.append(r);
    }
    root["Result"] = result;
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, root);
}

void PageRead1000(benchmark::State& state) {
    const std::string answer = PageAnswer(1000);
    ParseWebApi parser;
    for (auto _ : state) {
        WebRecords<SLiteratureInfo> out;
        int total = 0;
        if (parser.ParseJsonLiterature(answer, out, total) != 0 || out.size() != 1000) {
            state.SkipWithError("page not read");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["answer_bytes"] = static_cast<double>(answer.size());
}

void Command90(benchmark::State& state) {
    cloudgate::bench::BenchClient client;
    if (!client.Connect(g_port)) {
        state.SkipWithError("cannot connect");
        return;
    }
    CMsgBuffer args;
    WriteRecordWeb(args, *Record(1));
    args.WriteString(L"user-01").WriteInt32(1).WriteString(L"2019-01-01 10:00:00");
    std::vector<uint8_t> bytes(args.GetData(), args.GetData() + args.GetLength());
    int32_t sequence = 0;
    for (auto _ : state) {
        if (client.RoundTrip(++sequence, 90, bytes) != 1) {
            state.SkipWithError("command 90 failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BatchBody100)->Unit(benchmark::kMillisecond);
BENCHMARK(PageRead1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Command90)->Unit(benchmark::kMillisecond)->UseRealTime();

// A root whose configuration points the web API (and its clock) at the loopback answer.
std::string PrepareRoot(const std::string& base) {
    std::string root = cloudgate::bench::MakeTempRoot();
    setenv("VEMO_ROOT", root.c_str(), 1);
    std::filesystem::path folder = std::filesystem::path(root) / "Documents" / "Ostar" / "Vemo Lumio";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Vemo Lumio.ini") << "<?xml version=\"1.0\" encoding=\"utf-8\"?><Config><OdataUrlWeb>" << base
                                             << "</OdataUrlWeb><WebApiIp>" << base << "</WebApiIp></Config>";
    std::ofstream(folder / "ConfigUrl.ini") << "[PelagoIni]\r\nPelagoIniUrl=http://127.0.0.1:1/PelagoIni.xml\r\n";
    return root;
}

std::string HttpDateNow() {
    time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof(buf), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    vemo::test::LoopbackHttpServer web;
    vemo::test::HttpResponse date = vemo::test::HttpResponse::Answer(200, "ok", "text/plain");
    date.headers.emplace_back("Date", HttpDateNow());
    web.Route("/lumio", date);
    web.Route("/lumio/api/Literature/UpdateLiterature",
              vemo::test::HttpResponse::Answer(
                  200, R"({"IsSuccess":true,"ErrorCode":0,"ErrorMessage":"","ServerModifyTime":"2019-01-01 10:00:00","Key":""})",
                  "application/json; charset=utf-8"));
    const std::string root = PrepareRoot(web.Url("/lumio"));
    auto server = std::make_unique<CWebServiceMgrSrv>();
    if (!server->Start(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0)) return 1;
    g_port = server->ListeningPort();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.reset();
    web.Stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
