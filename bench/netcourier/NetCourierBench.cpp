// NetCourier: command round trips through the client to an in-process stand-in for CloudGate
// on loopback, and the decoding of 5,000 full SLiteratureInfo records in the port-7991
// layout (alone, and as one reply through the client), and a page of 400 attachment records
// as the web sync fetches it. Targets: a round trip under 100 µs, the 5,000-record decode
// under 30 ms, the 400-attachment page under 2 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Code/NetCourier/DataRecvClient.h"
#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/CSocketWrap.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"

namespace {

constexpr int kListCommand = 1002;
constexpr int kRecords = 5000;

std::wstring Text(size_t n, wchar_t c) { return std::wstring(n, c); }

// Every field present and filled: about 2 KB per record on the wire.
SLiteratureInfo FullRecord(int i) {
    SLiteratureInfo r;
    std::wstring SLiteratureInfo::*fields[] = {
        &SLiteratureInfo::sDOI, &SLiteratureInfo::sSource, &SLiteratureInfo::sStyle, &SLiteratureInfo::sType,
        &SLiteratureInfo::sPubTime, &SLiteratureInfo::sKeyWord, &SLiteratureInfo::sPath, &SLiteratureInfo::sLink,
        &SLiteratureInfo::sYear, &SLiteratureInfo::sPeriod, &SLiteratureInfo::sPageCount, &SLiteratureInfo::sPage,
        &SLiteratureInfo::sReferenceNum, &SLiteratureInfo::sVolume, &SLiteratureInfo::sCity,
        &SLiteratureInfo::sDegree, &SLiteratureInfo::sTeacher, &SLiteratureInfo::sImportant,
        &SLiteratureInfo::sMediaEn, &SLiteratureInfo::sEPubLocate, &SLiteratureInfo::sEPublisher,
        &SLiteratureInfo::sETitle, &SLiteratureInfo::sMedia, &SLiteratureInfo::sISSN, &SLiteratureInfo::sCountry,
        &SLiteratureInfo::sVersions, &SLiteratureInfo::sPrints, &SLiteratureInfo::sPubLocate,
        &SLiteratureInfo::sEAuthor, &SLiteratureInfo::sCountryEn, &SLiteratureInfo::sVersionEn,
        &SLiteratureInfo::sMediaAddressEn, &SLiteratureInfo::sDegreeType, &SLiteratureInfo::sDepartment,
        &SLiteratureInfo::sApplicationNum, &SLiteratureInfo::sPublicationDate,
        &SLiteratureInfo::sInternationalClassification, &SLiteratureInfo::sDutyPersonEn,
        &SLiteratureInfo::sModifiedDate, &SLiteratureInfo::sPublisher, &SLiteratureInfo::sAccessedTime,
        &SLiteratureInfo::sLCID, &SLiteratureInfo::sInternationalDOI, &SLiteratureInfo::sFileName,
        &SLiteratureInfo::sTableName, &SLiteratureInfo::sKnowledgeID, &SLiteratureInfo::sSchool,
        &SLiteratureInfo::sOdataCode, &SLiteratureInfo::sServerModifyTime, &SLiteratureInfo::sLocalModifyTime,
        &SLiteratureInfo::sWebField63, &SLiteratureInfo::sWebField64, &SLiteratureInfo::sWebField65,
        &SLiteratureInfo::sWebField66, &SLiteratureInfo::sWebField67, &SLiteratureInfo::sWebField68,
        &SLiteratureInfo::sWebField69, &SLiteratureInfo::sWebField70, &SLiteratureInfo::sWebField71,
        &SLiteratureInfo::sWebField72, &SLiteratureInfo::sWebField78, &SLiteratureInfo::sWebField79,
        &SLiteratureInfo::sWebField80, &SLiteratureInfo::sWebField81, &SLiteratureInfo::sWebField82,
        &SLiteratureInfo::sWebField83, &SLiteratureInfo::sWebField84, &SLiteratureInfo::sWebField85,
        &SLiteratureInfo::sWebField86, &SLiteratureInfo::sWebField87, &SLiteratureInfo::sWebField88,
        &SLiteratureInfo::sWebField89, &SLiteratureInfo::sWebField90};
    for (auto f : fields) r.*f = Text(6, L'x');
    r.sTitle = L"第" + std::to_wstring(i) + L"篇 " + Text(36, L't');
    r.sAuthors = Text(24, L'a');
    r.sSummary = Text(200, L's');
    r.sVunGuid = L"{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    r.sLiterGuid = L"{" + std::to_wstring(100000 + i) + L"-8B86-D011-B42D-00C04FC964FF}";
    r.sUserId = L"user";
    return r;
}

const CMsgBuffer& EncodedList() {
    static CMsgBuffer buf = [] {
        std::vector<std::shared_ptr<SLiteratureInfo>> v;
        for (int i = 0; i < kRecords; ++i) v.push_back(std::make_shared<SLiteratureInfo>(FullRecord(i)));
        CMsgBuffer b(1 << 20);
        WriteRecordVectorWeb(b, v);
        return b;
    }();
    return buf;
}

constexpr int kAdjunctPage = 400;

// One page of the web sync's attachment download (command 150): the records and the result.
const CMsgBuffer& EncodedAdjunctPage() {
    static CMsgBuffer buf = [] {
        std::vector<std::shared_ptr<SAdjunctInfo>> v;
        for (int i = 0; i < kAdjunctPage; ++i) {
            auto a = std::make_shared<SAdjunctInfo>();
            a->nServerId = 100000 + i;
            a->sUserId = L"user";
            a->sAdjunctGuid = L"{" + std::to_wstring(200000 + i) + L"-8B86-D011-B42D-00C04FC964FF}";
            a->sLiteratureGuid = L"{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
            a->sFileName = L"全文" + std::to_wstring(i) + L".pdf";
            a->sMd5 = Text(32, L'f');
            a->sServerModifyTime = L"2026-12-17 08:00:00";
            a->nFileSize = 1 << 20;
            v.push_back(a);
        }
        CMsgBuffer b(1 << 17);
        WriteRecordVectorWeb(b, v);
        WriteRecordWeb(b, SWebApiResult{});
        return b;
    }();
    return buf;
}

// The stand-in: holds CloudGate's two mutexes and answers command 0, the list command and
// the attachment page.
class Peer : public IDataRecvNotify {
public:
    Peer() {
        m_instance = CreateMutexW(nullptr, FALSE, L"Global\\CloudGate.exe");
        const std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(7991));
        m_listener.CreateSocket(L"127.0.0.1", port.c_str(), AF_INET, SOCK_STREAM, SOCKWRAP_REUSEADDR);
        m_ready = CreateMutexW(nullptr, FALSE, L"Global\\WebServerStart");
        m_thread = std::thread([this] { Serve(); });
    }
    ~Peer() {
        m_listener.Close();
        m_connection.Close();
        if (m_thread.joinable()) m_thread.join();
        CloseHandle(m_ready);
        CloseHandle(m_instance);
    }

    void OnFullDataReceived(CMsgBuffer& f, SOCKET s) override {
        f.ReadInt32();
        int32_t seq = f.ReadInt32();
        int32_t id = f.ReadInt32();
        m_reply.Reset();
        m_reply.WriteInt32(0).WriteInt32(1).WriteInt32(seq).WriteInt32(id).WriteInt32(1);
        if (id == kListCommand) {
            const CMsgBuffer& list = EncodedList();
            m_reply.WriteBytes(list.GetData(), list.GetLength());
        } else if (id == 150) {
            const CMsgBuffer& page = EncodedAdjunctPage();
            m_reply.WriteBytes(page.GetData(), page.GetLength());
        }
        m_reply.SendFrame(s);
    }

private:
    void Serve() {
        SOCKET s = CSocketWrap::AcceptConnection(m_listener.GetSocket());
        if (s == INVALID_SOCKET) return;
        m_connection.Attach(s);
        CDataRecvHelper helper(this);
        std::vector<BYTE> buf(65536);
        for (;;) {
            int n = m_connection.Receive(buf.data(), static_cast<DWORD>(buf.size()));
            if (n <= 0 || !helper.Append(buf.data(), static_cast<DWORD>(n), s)) break;
        }
    }

    HANDLE m_instance = nullptr;
    HANDLE m_ready = nullptr;
    CSocketWrap m_listener;
    CSocketWrap m_connection;
    CMsgBuffer m_reply{1 << 16};
    std::thread m_thread;
};

struct Session {
    Peer peer;
    CDataRecvClient* client = nullptr;
    Session() {
        INetCourier::Initialize();
        client = static_cast<CDataRecvClient*>(&INetCourier::Instance());
    }
    ~Session() { INetCourier::Uninitialize(); }
};

std::unique_ptr<Session> g_session;

Session& TheSession() {
    if (!g_session) g_session = std::make_unique<Session>();
    return *g_session;
}

void BM_CommandRoundTrip(benchmark::State& state) {
    CDataRecvClient* client = TheSession().client;
    if (client->ConnectToWebServer() != 0) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        if (client->ConnectToWebServer() != 0) state.SkipWithError("command failed");
    }
}
BENCHMARK(BM_CommandRoundTrip)->UseRealTime();

void BM_DecodeLiteratureList5000(benchmark::State& state) {
    CMsgBuffer buf = EncodedList();
    std::vector<std::shared_ptr<SLiteratureInfo>> out;
    for (auto _ : state) {
        buf.SetCursor(0);
        ReadRecordVectorWeb(buf, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["records"] = static_cast<double>(out.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * buf.GetLength());
}
BENCHMARK(BM_DecodeLiteratureList5000)->Unit(benchmark::kMillisecond);

// Transport, frame assembly and decoding into the caller's vector, as a reply.
void BM_ListReply5000(benchmark::State& state) {
    CDataRecvClient* client = TheSession().client;
    EncodedList();  // built before the clock runs
    std::vector<std::shared_ptr<SLiteratureInfo>> out;
    auto output = MakeCmdOutput([&](CMsgBuffer& b) { ReadRecordVectorWeb(b, out); });
    for (auto _ : state) {
        if (client->Command(kListCommand, &output) != 0) state.SkipWithError("command failed");
    }
    state.counters["records"] = static_cast<double>(out.size());
}
BENCHMARK(BM_ListReply5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// INetCourier::GetUserAdjunctInfo with a reply of one full page.
void BM_AdjunctPage400(benchmark::State& state) {
    CDataRecvClient* client = TheSession().client;
    EncodedAdjunctPage();
    std::vector<std::shared_ptr<SAdjunctInfo>> page;
    auto result = std::make_shared<SWebApiResult>();
    for (auto _ : state) {
        if (client->GetUserAdjunctInfo(page, L"user", L"", 0, L"", 1, kAdjunctPage, result) != 0)
            state.SkipWithError("command failed");
    }
    state.counters["records"] = static_cast<double>(page.size());
}
BENCHMARK(BM_AdjunctPage400)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // A private root and port offset unless the caller chose them.
    std::string ownRoot;
    if (!std::getenv("VEMO_ROOT")) {
        char dir[] = "/tmp/vemo-bench-netcourier-XXXXXX";
        if (mkdtemp(dir)) {
            ownRoot = dir;
            setenv("VEMO_ROOT", dir, 1);
        }
    }
    if (!std::getenv("VEMO_PORT_OFFSET")) {
        setenv("VEMO_PORT_OFFSET", std::to_string(20000 + (getpid() % 1000) * 20).c_str(), 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_session.reset();
    if (!ownRoot.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ownRoot, ec);
    }
    return 0;
}
