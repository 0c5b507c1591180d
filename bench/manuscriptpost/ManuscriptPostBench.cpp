// (The tasks and the server: ServiceBench.cpp.) Journal tables and views at the size of the shipped journal data: 30,000 rows of 40
// columns. Targets: load <= 1 s, key lookup <= 2 us, Insert/Update <= 5 ms alone and
// <= 100 us inside a transaction, 1,000 deletes <= 2 s, subject views <= 200 ms, sorting
// 30,000 keys <= 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Common/CipherDb/CipherDb.h"
#include "Platform/System/Path.h"
#include "bench/BenchInRoot.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRows = 30000, kColumns = 40;
std::string g_product, g_db;

// Benchmarks that write work on their own copy, so g_db keeps exactly kRows rows, which BM_Load
// checks. An older copy of the same name is overwritten. Needs the paths that Prepare sets.
std::string Copy(const std::string& name) {
    std::string to = g_product + name;
    fs::copy_file(g_db, to, fs::copy_options::overwrite_existing);
    return to;
}

bool Prepare(const std::string&) {
    // File names are appended to this directly, so the path has to end in a separator.
    g_product = vemo::platform::NativePath(GetProductDocumentsPathW());
    fs::create_directories(g_product);
    g_db = g_product + "journals.db";
    vemo::db::CipherDb db;
    if (!db.Open(vemo::platform::WidePath(g_db), "")) return false;
    std::string create = "create table journal(p_id text, p_name text, p_sub_type text, p_sub_type_name text, p_count integer";
    // The five named columns are numbers 0 to 4, so c5 to c39 bring the table to 40.
    for (int c = 5; c < kColumns; ++c) create += ", c" + std::to_string(c) + " text";
    db.Exec(create + ")");
    db.Begin();
    std::string insert = "insert into journal values(?,?,?,?,?";
    for (int c = 5; c < kColumns; ++c) insert += ",?";
    auto st = db.Prepare(insert + ")");
    // Codes and names pair up by index and by position within the list: "d;e;J" goes with "p|q|r",
    // so e is named q.
    const char* codes[] = {"a;C", "b", "d;e;J", "k"};
    const char* names[] = {"x|y", "z", "p|q|r", "u"};
    for (int r = 0; r < kRows; ++r) {
        // Keys run from 1000000002 to 1000030001. The benchmarks rebuild them with the same sum,
        // so a change here must be made there too.
        st.BindUtf8(1, std::to_string(1000000002 + r));
        // 7919 shares no factor with 30,000, so every row gets a different name in scattered
        // order: row 1 gets 7919, row 4 gets 31676 % 30000 = 1676.
        st.BindUtf8(2, "Journal of things " + std::to_string(r * 7919 % kRows));
        st.BindUtf8(3, codes[r % 4]);
        st.BindUtf8(4, names[r % 4]);
        // Counts run from 0 to 999 and each occurs 30 times, so sorting by this column meets many
        // ties.
        st.Bind(5, static_cast<int64_t>(r * 31 % 1000));
        // Parameters count from 1 and columns from 0, hence c + 1.
        for (int c = 5; c < kColumns; ++c) st.BindUtf8(c + 1, "value of column " + std::to_string(c));
        if (!st.Run()) return false;
        st.Reset();
    }
    // Lets go of the prepared insert before the index is built and the transaction committed.
    st = vemo::db::Statement();
    // The shipped journal files index their key column (their create statements say so).
    db.Exec("create index journal_key on journal(p_id)");
    db.Commit();
    std::string config = "<root><UpdateCfgUrl checkState=\"0\"/><DatabaseTables><DatabaseTable id=\"j\" "
                         "filename=\"journals.db\" tablename=\"journal\"/></DatabaseTables></root>";
    FILE* f = std::fopen((g_product + "config.xml").c_str(), "wb");
    if (!f) return false;
    std::fwrite(config.data(), 1, config.size(), f);
    std::fclose(f);
    return true;
}

void BM_Load(benchmark::State& state) {
    // A new table object each time, so no iteration finds rows already loaded; its destruction is
    // timed as well.
    for (auto _ : state) {
        CDBTableData t(g_db, "journal");
        if (!t.Load() || t.GetRowCount() != kRows) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_KeyLookup(benchmark::State& state) {
    CDBTableData t(g_db, "journal");
    t.Load();
    int i = 0;
    std::vector<std::string> keys;
    // Every seventh key, made into text beforehand so that the formatting is not timed.
    for (int r = 0; r < kRows; r += 7) keys.push_back(std::to_string(1000000002 + r));
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.Data(keys[i++ % keys.size()], "p_name"));
    }
}
BENCHMARK(BM_KeyLookup);

// With inside set, one transaction spans all iterations and its EndTransaction falls after the
// timed loop; otherwise each call stands alone. The table grows by one row per iteration, and each
// run starts again from a fresh copy.
void Changes(benchmark::State& state, bool inside) {
    CDBTableData t(Copy(inside ? "inside.db" : "alone.db"), "journal");
    t.Load();
    if (inside) t.BeginTransaction();
    int n = 0;
    for (auto _ : state) {
        auto row = t.NewRow();
        (*row)[0] = std::make_shared<std::string>(std::to_string(t.m_nMaxKey + 1));
        (*row)[1] = std::make_shared<std::string>("new");
        if (t.Insert(row) < 0) state.SkipWithError("insert failed");
        if (t.Update({{"p_name", std::make_shared<std::string>("changed")}}, *(*row)[0]) != 1)
            state.SkipWithError("update failed");
        ++n;
    }
    if (inside) t.EndTransaction();
    state.SetLabel("one insert and one update per iteration");
}
void BM_InsertUpdateAlone(benchmark::State& state) { Changes(state, false); }
void BM_InsertUpdateInside(benchmark::State& state) { Changes(state, true); }
BENCHMARK(BM_InsertUpdateAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertUpdateInside)->Unit(benchmark::kMicrosecond);

void BM_Delete1000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<CDBTableData>(Copy("delete.db"), "journal");
        t->Load();
        state.ResumeTiming();
        t->BeginTransaction();
        // The largest offset is 999 * 29 = 28971, below kRows, so all 1,000 keys are distinct and
        // present.
        for (int r = 0; r < 1000; ++r) t->DeleteByKey(std::to_string(1000000002 + r * 29));
        t->EndTransaction();
        state.PauseTiming();
        // The table is destroyed before the next iteration overwrites its file, and outside the
        // timing.
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Delete1000)->Unit(benchmark::kMillisecond);

void BM_SubjectViews(benchmark::State& state) {
    auto loader = CreateDataManager();
    loader->Start();
    // Waiting here keeps the load begun by Start out of the timed loop.
    loader->WaitLoaded();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh manager each time, so that J is configured anew; only OnTableConfig is timed.
        auto m = CreateDataManager();
        state.ResumeTiming();
        m->OnTableConfig("J", "j", "j", 0, 4, L"", "");
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SubjectViews)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
    auto loader = CreateDataManager();
    loader->Start();
    loader->WaitLoaded();
    auto m = CreateDataManager();
    m->OnTableConfig("all", "j", "j", 0, 5, L"", "");
    auto view = m->GetTableTool("all");
    // Argument 1 sorts the distinct names, 0 the repeating integer counts.
    bool text = state.range(0) == 1;
    const int column = view->GetTable(0)->GetColumnIndex(text ? "p_name" : "p_count");
    for (auto _ : state) view->Sort(column, text ? 5 : 1, true);
    state.SetLabel(text ? "text column" : "integer column");
}
BENCHMARK(BM_Sort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv, Prepare); }
