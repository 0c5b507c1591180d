// A unit of 10 folders, 10,000 records (9,000 with a DOI, the rest without), 10,000 notes and
// 20,000 labels:
//   BM_WriteUnitFromMemory  the export's writing alone, from a source that answers from memory
//                           (target: under 5 s);
//   BM_ExportFromDataServer the same unit exported from the real data server, with the data
//                           requests it made and the time per request (target: under 1 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "Code/VemoLumio/UnitFile/VunExport.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 10, kRecords = 10000, kNotes = 10000, kLabelsPerNote = 2;
const std::wstring kUser = L"vunbench";

std::string g_root;
std::wstring g_unit;

std::wstring Doi(int r) { return r % 10 == 9 ? L"" : L"10.1000/bench." + std::to_wstring(r); }

// The unit in memory, answered as the data middle layer would.
class MemorySource final : public IVunExportSource {
public:
    MemorySource() {
        for (int f = 0; f < kFolders; ++f) {
            auto folder = std::make_shared<SLiteratureFolder>();
            folder->sCategoryGuid = L"{folder-" + std::to_wstring(f) + L"}";
            folder->sCategoryName = L"文献夹" + std::to_wstring(f + 1);
            folder->sParentGuid = kUnit;
            m_folders[folder->sCategoryGuid] = folder;
        }
        for (int r = 0; r < kRecords; ++r) {
            auto rec = std::make_shared<SLiteratureInfo>();
            rec->sLiterGuid = L"{record-" + std::to_wstring(r) + L"}";
            rec->sTitle = L"基准文献 " + std::to_wstring(r);
            rec->sAuthors = L"作者甲;作者乙";
            rec->sDOI = Doi(r);
            rec->sSummary = std::wstring(200, L'摘');
            m_records.push_back(rec);
            m_byFolder[L"{folder-" + std::to_wstring(r % kFolders) + L"}"].push_back(rec);
        }
        for (int n = 0; n < kNotes; ++n) {
            auto note = std::make_shared<SNoteInfo>();
            note->sNoteGuid = L"{note-" + std::to_wstring(n) + L"}";
            note->sLiterGuid = m_records[static_cast<size_t>(n) % m_records.size()]->sLiterGuid;
            note->sTitle = L"笔记" + std::to_wstring(n);
            note->sHtmlContent = L"<p>" + std::wstring(100, L'记') + L"</p>";
            m_notes.push_back(note);
        }
    }
    static inline const std::wstring kUnit = L"{bench-unit}";

    std::wstring GetErrorText(uint32_t) override { return L""; }
    int GetVun(std::shared_ptr<SVunInfo>& vun, const std::wstring&, const std::wstring&, int, int) override {
        vun = std::make_shared<SVunInfo>();
        return 0;
    }
    int GetAllSubCategorys(std::set<std::wstring>& guids, const std::wstring& parent, const std::wstring&,
                           const std::wstring&, int, int) override {
        guids.clear();
        if (parent == kUnit)
            for (const auto& [guid, folder] : m_folders) guids.insert(guid);
        return 0;
    }
    int GetCategoryInfo(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring&, const std::wstring&,
                        const std::wstring& guid, int) override {
        auto it = m_folders.find(guid);
        if (it == m_folders.end()) return 0x20001F41;
        folder = std::make_shared<SLiteratureFolder>(*it->second);
        return 0;
    }
    int GetLiteratureOfCategory(List<SLiteratureInfo>& records, const std::wstring&, const std::wstring&,
                                const std::wstring& folder, int, int) override {
        if (folder.empty()) records = m_records;
        else if (auto it = m_byFolder.find(folder); it != m_byFolder.end()) records = it->second;
        else records.clear();
        return 0;
    }
    int GetLiteratureAppendix(std::shared_ptr<SLiteratureRelate>& relate, const std::wstring&, const std::wstring&,
                              const std::wstring& guid, int) override {
        relate = std::make_shared<SLiteratureRelate>();
        relate->sLiterGuid = guid;
        relate->nReadingProgress = 40;
        return 0;
    }
    int GetNoteInfoByLiterGuid(List<SNoteInfo>& notes, const std::wstring&, const std::wstring&, const std::wstring&,
                               int) override {
        notes = m_notes;
        return 0;
    }
    int GetCommentsByLiterGuid(List<SNoteInfo>& comments, const std::wstring&, const std::wstring&,
                               const std::wstring&, int) override {
        comments.clear();
        return 0;
    }
    int GetSyncRootPath(std::wstring& path, const std::wstring&, const std::wstring&) override {
        path = vemo::text::Utf8ToWide(g_root) + L"/sync/";
        return 0;
    }
    int GetLabelInfoByNote(List<SLabelInfo>& labels, const std::wstring&, const std::wstring&,
                           const std::wstring& note, int) override {
        labels.clear();
        for (int l = 0; l < kLabelsPerNote; ++l) {
            auto label = std::make_shared<SLabelInfo>();
            label->sLabelText = L"标签" + std::to_wstring(l) + note;
            labels.push_back(label);
        }
        return 0;
    }

private:
    std::map<std::wstring, std::shared_ptr<SLiteratureFolder>> m_folders;
    List<SLiteratureInfo> m_records;
    std::map<std::wstring, List<SLiteratureInfo>> m_byFolder;
    List<SNoteInfo> m_notes;
};

// Counts and times the requests another source answers, by request.
class CountingSource final : public IVunExportSource {
public:
    explicit CountingSource(IVunExportSource& inner) : m(inner) {}
    struct Tally {
        long count = 0;
        double seconds = 0;
    };
    std::map<std::string, Tally> tallies;
    long Requests() const {
        long n = 0;
        for (const auto& [name, t] : tallies) n += t.count;
        return n;
    }

    std::wstring GetErrorText(uint32_t code) override { return m.GetErrorText(code); }
    int GetVun(std::shared_ptr<SVunInfo>& a, const std::wstring& b, const std::wstring& c, int d, int e) override {
        return Timed("GetVun", [&] { return m.GetVun(a, b, c, d, e); });
    }
    int GetAllSubCategorys(std::set<std::wstring>& a, const std::wstring& b, const std::wstring& c,
                           const std::wstring& d, int e, int f) override {
        return Timed("GetAllSubCategorys", [&] { return m.GetAllSubCategorys(a, b, c, d, e, f); });
    }
    int GetCategoryInfo(std::shared_ptr<SLiteratureFolder>& a, const std::wstring& b, const std::wstring& c,
                        const std::wstring& d, int e) override {
        return Timed("GetCategoryInfo", [&] { return m.GetCategoryInfo(a, b, c, d, e); });
    }
    int GetLiteratureOfCategory(List<SLiteratureInfo>& a, const std::wstring& b, const std::wstring& c,
                                const std::wstring& d, int e, int f) override {
        return Timed("GetLiteratureOfCategory", [&] { return m.GetLiteratureOfCategory(a, b, c, d, e, f); });
    }
    int GetLiteratureAppendix(std::shared_ptr<SLiteratureRelate>& a, const std::wstring& b, const std::wstring& c,
                              const std::wstring& d, int e) override {
        return Timed("GetLiteratureAppendix", [&] { return m.GetLiteratureAppendix(a, b, c, d, e); });
    }
    int GetNoteInfoByLiterGuid(List<SNoteInfo>& a, const std::wstring& b, const std::wstring& c,
                               const std::wstring& d, int e) override {
        return Timed("GetNoteInfoByLiterGuid", [&] { return m.GetNoteInfoByLiterGuid(a, b, c, d, e); });
    }
    int GetCommentsByLiterGuid(List<SNoteInfo>& a, const std::wstring& b, const std::wstring& c,
                               const std::wstring& d, int e) override {
        return Timed("GetCommentsByLiterGuid", [&] { return m.GetCommentsByLiterGuid(a, b, c, d, e); });
    }
    int GetSyncRootPath(std::wstring& a, const std::wstring& b, const std::wstring& c) override {
        return Timed("GetSyncRootPath", [&] { return m.GetSyncRootPath(a, b, c); });
    }
    int GetLabelInfoByNote(List<SLabelInfo>& a, const std::wstring& b, const std::wstring& c, const std::wstring& d,
                           int e) override {
        return Timed("GetLabelInfoByNote", [&] { return m.GetLabelInfoByNote(a, b, c, d, e); });
    }

private:
    template <class F>
    int Timed(const char* name, F request) {
        const auto start = std::chrono::steady_clock::now();
        const int rc = request();
        Tally& t = tallies[name];
        ++t.count;
        t.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return rc;
    }
    IVunExportSource& m;
};

// One export per iteration into a path of its own; the rows written as counters.
void RunExports(benchmark::State& state, IVunExportSource& source, const std::wstring& unit, const char* name) {
    int run = 0;
    VunExportReport report;
    for (auto _ : state) {
        const fs::path file = fs::path(g_root) / (std::string(name) + std::to_string(run++) + ".vun");
        if (const uint32_t rc = ExportVun(source, file.wstring(), unit, kUser, nullptr, &report); rc != 0) {
            state.SkipWithError(("the export failed: " + vemo::text::WideToUtf8(report.reason)).c_str());
            return;
        }
    }
    state.counters["records"] = report.records;
    state.counters["notes"] = report.notes;
    state.counters["labels"] = report.labels;
}

void BM_WriteUnitFromMemory(benchmark::State& state) {
    MemorySource source;
    RunExports(state, source, MemorySource::kUnit, "memory");
}
BENCHMARK(BM_WriteUnitFromMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ExportFromDataServer(benchmark::State& state) {
    auto server = SwitchboardExportSource(ISwitchboard::Instance());
    CountingSource source(*server);
    RunExports(state, source, g_unit, "server");
    const double iterations = static_cast<double>(state.iterations());
    double waited = 0;
    for (const auto& [name, t] : source.tallies) {
        waited += t.seconds;
        // The requests made many times, each with its mean round trip.
        if (t.count >= 1000) state.counters["ms_per_" + name] = t.seconds * 1000.0 / static_cast<double>(t.count);
    }
    state.counters["requests"] = static_cast<double>(source.Requests()) / iterations;
    state.counters["ms_per_request"] = waited * 1000.0 / static_cast<double>(source.Requests());
    state.counters["s_waiting"] = waited / iterations;
}
BENCHMARK(BM_ExportFromDataServer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One round trip alone: a record's reading state.
void BM_RoundTrip(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    RecordList<SLiteratureInfo> records;
    if (sb.GetLiteratureOfCategory(records, g_unit, kUser, L"", -1, -1) != 0 || records.empty()) {
        state.SkipWithError("no records");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        std::shared_ptr<SLiteratureRelate> relate;
        sb.GetLiteratureAppendix(relate, g_unit, kUser, records[i++ % records.size()]->sLiterGuid, -1);
        benchmark::DoNotOptimize(relate);
    }
}
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

bool Prepare(recordvault_test::VaultWithSwitchboard& vault) {
    g_root = getenv("VEMO_ROOT");
    ISwitchboard& sb = vault.sb();
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"导出基准";
    if (sb.AddVun(unit, kUser, 0, 0) != 0) {
        std::fprintf(stderr, "the unit could not be made\n");
        return false;
    }
    g_unit = unit->sVunGuid;
    std::vector<std::wstring> records;
    for (int f = 0; f < kFolders; ++f) {
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = L"文献夹" + std::to_wstring(f + 1);
        folder->sVunGuid = g_unit;
        folder->sParentGuid = g_unit;
        if (sb.AddCategory(folder, g_unit, kUser, 0) != 0) {
            std::fprintf(stderr, "a folder could not be made\n");
            return false;
        }
        RecordList<SLiteratureInfo> batch;
        for (int r = f; r < kRecords; r += kFolders) {
            auto rec = std::make_shared<SLiteratureInfo>();
            rec->sTitle = L"基准文献 " + std::to_wstring(r);
            rec->sAuthors = L"作者甲;作者乙";
            rec->sDOI = Doi(r);
            batch.push_back(rec);
        }
        if (sb.AddMultiLiterature(batch, g_unit, kUser, folder->sCategoryGuid, 0) != 0) {
            std::fprintf(stderr, "records could not be made\n");
            return false;
        }
        for (const auto& rec : batch)
            if (rec) records.push_back(rec->sLiterGuid);
    }
    if (records.empty()) return false;
    return ForEachInParallel(kNotes, [&](int n) {
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = g_unit;
        note->sTitle = L"笔记" + std::to_wstring(n);
        note->sLiterGuid = records[static_cast<size_t>(n) % records.size()];
        std::vector<std::wstring> labels;
        for (int l = 0; l < kLabelsPerNote; ++l) labels.push_back(L"标签" + std::to_wstring(n * kLabelsPerNote + l));
        if (ISwitchboard::Instance().AddNote(note, labels, g_unit, kUser, 0) == 0) return true;
        std::fprintf(stderr, "a note could not be made\n");
        return false;
    });
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault("host-vemolumio-vun", argc, argv, Prepare, {}, recordvault_test::VaultDbOptions::kLargeData);
}
