// The add-in's editing commands in the word processor against a data server of 10,000 records:
// a document of 300 citation fields citing 200 of them. Measured, each as a whole run of
// wordhost (load, command, end) against a run that only loads and ends:
//   UpdateRef (the library's 10,000 records fetched and matched, every field rewritten, the
//   list rebuilt), with the data server's own share measured apart (LibraryRequests: the same
//   requests from this process);
//   EditRef in place (one record's title changed through the dialogs in a document the run has
//   just numbered) against the numbering run alone;
//   InsertReferences of 20 DOIs into the running word processor, called from this process
//   across the automation boundary.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Code/WordLinkX64/CitationData.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Header/CiteForge/StyleFile.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Remoting.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Word.h"
#include "bench/BenchOverVault.h"

namespace {

namespace fs = std::filesystem;
namespace rv = recordvault_test;
using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;
using vemo::platform::word::InvokeByName;

const std::wstring kUser = L"基准用户";
constexpr int kLibrary = 10000, kCited = 200, kFields = 300;

struct State {
    fs::path root, bin, doc;
    std::wstring unit;
    std::vector<std::wstring> guids, dois;
    long firstFieldEnd = 0;
    std::string editScript;
};
State g;

std::string Q(const std::string& s) { return "'" + s + "'"; }

int Shell(const std::string& command, std::string* out = nullptr) {
    int status = 0;
    std::string text = CommandOutput(command, &status);
    if (out) *out = text;
    return status;
}

SLiteratureInfo Record(int i) {
    SLiteratureInfo r;
    r.sTitle = L"A study of editing number " + std::to_wstring(i);
    r.sAuthors = L"Smith, John;Doe, Jane";
    r.sYear = std::to_wstring(1990 + i % 30);
    r.sMedia = L"Journal " + std::to_wstring(i % 20);
    r.sStyle = L"5";
    r.sLCID = L"1033";
    r.sVolume = L"12";
    r.sPeriod = L"3";
    r.sPage = L"100-120";
    r.sDOI = L"10.5555/" + std::to_wstring(i);
    return r;
}

VARIANT Call(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args = {}) {
    VARIANT v;
    VariantInit(&v);
    InvokeByName(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, &v);
    for (auto& a : args)
        if (a.vt == VT_BSTR) VariantClear(&a);
    return v;
}

// The document: the style field, then 300 citation fields of 1 to 3 of the first 200 records.
bool MakeDocument() {
    IDispatch* app = vemo::platform::word::CreateApplication();
    VARIANT docs = Call(app, L"Documents");
    VARIANT doc = Call(docs.pdispVal, L"Add");
    VARIANT fields = Call(doc.pdispVal, L"Fields");
    literalstyle::Style style;
    std::string encoded;
    if (!citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), style) ||
        !citeforge::EncodeStyleForDocument(style, encoded))
        return false;
    auto add = [&](long at, const std::wstring& code, const std::wstring& result, const std::wstring& data) {
        VARIANT range = Call(doc.pdispVal, L"Range", {IntVariant(at), IntVariant(at)});
        VARIANT field;
        VariantInit(&field);
        VARIANT lent;
        VariantInit(&lent);
        lent.vt = VT_DISPATCH;
        lent.pdispVal = range.pdispVal;
        InvokeByName(fields.pdispVal, L"Add", DISPATCH_METHOD, {lent, IntVariant(93)}, &field);
        VARIANT codeRange = Call(field.pdispVal, L"Code");
        InvokeByName(codeRange.pdispVal, L"Text", DISPATCH_PROPERTYPUT, {TextVariant(code)}, nullptr);
        InvokeByName(field.pdispVal, L"Data", DISPATCH_PROPERTYPUT, {TextVariant(data)}, nullptr);
        VARIANT resultRange = Call(field.pdispVal, L"Result");
        InvokeByName(resultRange.pdispVal, L"Text", DISPATCH_PROPERTYPUT, {TextVariant(result)}, nullptr);
        VARIANT end = Call(resultRange.pdispVal, L"End");
        const long e = end.lVal + 1;
        for (VARIANT* v : {&codeRange, &resultRange, &field, &range}) VariantClear(v);
        return e;
    };
    add(0, L"ADDIN VemoSM.UserStyle", L"", vemo::text::Utf8ToWide(encoded));
    for (int i = 0; i < kFields; ++i) {
        VARIANT content = Call(doc.pdispVal, L"Content");
        VARIANT end = Call(content.pdispVal, L"End");
        const long at = end.lVal - 1;
        VariantClear(&content);
        VARIANT range = Call(doc.pdispVal, L"Range", {IntVariant(at), IntVariant(at)});
        InvokeByName(range.pdispVal, L"Text", DISPATCH_PROPERTYPUT, {TextVariant(L"正文 ")}, nullptr);
        VariantClear(&range);
        wordlink::CitationKeys keys;
        wordlink::CitationEntries entries;
        for (int k = 0; k < 1 + i % 3; ++k) {
            const int n = (i * 7 + k * 13) % kCited;
            SLiteratureInfo r = Record(n);
            r.sLiterGuid = g.guids[static_cast<size_t>(n)];
            r.sVunGuid = g.unit;
            if (entries.count(r.sLiterGuid)) continue;
            keys.push_back(r.sLiterGuid);
            *entries[r.sLiterGuid].record = r;
        }
        const long e = add(at + 3, wordlink::NewCitationFieldCode(), L"[1]", wordlink::CreateXML(entries, keys));
        if (i == 0) g.firstFieldEnd = e - 1;
    }
    VARIANT saved = Call(doc.pdispVal, L"SaveAs", {TextVariant(g.doc.wstring())});
    const bool ok = fs::exists(g.doc);
    for (VARIANT* v : {&saved, &fields, &doc, &docs}) VariantClear(v);
    app->Release();
    return ok;
}

// The centre of a control or list row of a wordlink-dialog dump ("control ID" / "row ID N").
std::map<std::string, std::pair<int, int>> DialogPoints(const std::string& args) {
    std::string out;
    Shell("unset VEMO_UI_SCRIPT; " + Q((g.bin / "wordlink-dialog").string()) + " " + args + " --dump 2>/dev/null", &out);
    std::map<std::string, std::pair<int, int>> points;
    std::map<std::string, std::vector<int>> lists;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream cells(line);
        for (std::string c; std::getline(cells, c, '\t');) f.push_back(c);
        if (f.size() < 4) continue;
        int l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(f[3].c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4) continue;
        if (f[0] == "control") {
            lists[f[1]] = {l, t};
            points.emplace("control " + f[1], std::make_pair((l + r) / 2, (t + b) / 2));
            // A field grid's first row (the record's title), below its header.
            points.emplace("first " + f[1], std::make_pair(l + 150, t + 30));
        } else if (f[0] == "row" && lists.count(f[1])) {
            points.emplace("row " + f[1] + " " + f[2], std::make_pair(lists[f[1]][0] + 2 + 60, lists[f[1]][1] + 2 + (t + b) / 2));
        }
    }
    return points;
}

std::string Click(const std::map<std::string, std::pair<int, int>>& p, const std::string& what, const char* how = "") {
    const auto it = p.find(what);
    if (it == p.end()) return "";
    return "click " + std::to_string(it->second.first) + " " + std::to_string(it->second.second) + (*how ? " " : "") + how + "\n";
}

bool Prepare(rv::VaultWithSwitchboard& vault) {
    g.root = getenv("VEMO_ROOT");
    g.bin = fs::read_symlink("/proc/self/exe").parent_path();
    g.doc = g.root / "bench.docx";
    const fs::path docs = g.root / "Documents/Ostar/Vemo Lumio";
    fs::create_directories(docs);
    std::FILE* ini = std::fopen((docs / "SyncroSet.ini").c_str(), "w");
    if (!ini) return false;
    std::fprintf(ini, "[SyncroSet]\r\nSyncPath=%s/\r\n", (g.root / "Sync").c_str());
    std::fclose(ini);
    const fs::path addin = g.root / "addin";
    fs::create_directories(addin);
    fs::create_symlink(g.bin / "libWordLinkX64.so", addin / "libWordLinkX64.so");
    for (const char* tool : {"Restyler", "HandIn"}) fs::create_symlink(g.bin / "wordlink-tooldouble", addin / tool);
    if (Shell(Q((g.bin / "vemo-regsvr").string()) + " " + Q((addin / "libWordLinkX64.so").string()) + " >/dev/null") != 0) {
        std::fprintf(stderr, "the add-in cannot be registered\n");
        return false;
    }
    SetSyncroName(kUser);
    ISwitchboard& sb = *vault.get();
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"基准单元";
    if (sb.AddVun(unit, kUser, 0, 1) != 0) return false;
    g.unit = unit->sVunGuid;
    auto folderInfo = std::make_shared<SLiteratureFolder>();
    folderInfo->sCategoryName = L"文献夹";
    folderInfo->sParentGuid = folderInfo->sVunGuid = g.unit;
    if (sb.AddCategory(folderInfo, g.unit, kUser, 1) != 0) return false;
    const std::wstring folder = folderInfo->sCategoryGuid;
    g.guids.resize(kLibrary);
    if (!ForEachInParallel(kLibrary, [&](int i) {
            auto r = std::make_shared<SLiteratureInfo>(Record(i));
            return sb.AddLiterature(r, g.unit, kUser, folder, 0, 1) == 0 && !(g.guids[static_cast<size_t>(i)] = r->sLiterGuid).empty();
        })) {
        std::fprintf(stderr, "the library cannot be seeded\n");
        return false;
    }
    for (int i = kCited; i < kCited + 20; ++i) g.dois.push_back(Record(i).sDOI);
    if (!MakeDocument()) {
        std::fprintf(stderr, "the document cannot be made\n");
        return false;
    }
    // The edit: the first field's record, its title in the record dialog.
    const std::string field = "--docx " + Q(g.doc.string()) + " --field 2";
    const auto cite = DialogPoints("citations " + field), record = DialogPoints("record " + field);
    g.editScript = Click(cite, "row 249 0") + Click(cite, "control 3") + Click(record, "first 250") +
                   "key ctrl+a\ntype Edited title\n" + Click(record, "control 1") + Click(cite, "control 1");
    std::ofstream(g.root / "edit.txt") << g.editScript;
    return true;
}

// One wordhost run over the document; its wall time in seconds.
double HostRun(const std::string& commands, const std::string& script = "") {
    const std::string env = script.empty() ? "unset VEMO_UI_SCRIPT; " : "VEMO_UI_SCRIPT=" + Q((g.root / script).string()) + " ";
    const auto t0 = std::chrono::steady_clock::now();
    Shell(env + Q((g.bin / "wordhost").string()) + " " + Q(g.doc.string()) + " " + commands + " --quit >/dev/null 2>&1");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_OpenOnly(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(HostRun(""));
}
BENCHMARK(BM_OpenOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UpdateRef(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(HostRun("--press UpdateRef"));
}
BENCHMARK(BM_UpdateRef)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibraryRequests(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    for (auto _ : state) {
        std::vector<std::shared_ptr<SVunInfo>> units;
        sb.GetAllVun(units, kUser, -1);
        size_t n = 0;
        for (const auto& u : units) {
            std::vector<std::shared_ptr<SLiteratureInfo>> records;
            sb.GetLiteratureOfCategory(records, u->sVunGuid, kUser, L"", -1, -1);
            n += records.size();
        }
        state.counters["records"] = static_cast<double>(n);
    }
}
BENCHMARK(BM_LibraryRequests)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NumberedOnly(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(HostRun("--press UpdateRef --select " + std::to_string(g.firstFieldEnd - 1)));
}
BENCHMARK(BM_NumberedOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NumberedThenEditRefInPlace(benchmark::State& state) {
    // The edit must have been made: the saved document holds the new title.
    const fs::path edited = g.root / "edited.docx";
    HostRun("--press UpdateRef --select " + std::to_string(g.firstFieldEnd - 1) + " --press EditRef --save " + Q(edited.string()),
            "edit.txt");
    std::vector<std::string> lines;
    std::string error;
    vemo::platform::word::DumpFile(edited.wstring(), false, &lines, &error);
    int changed = 0;
    for (const auto& line : lines) changed += line.find("Edited title") != std::string::npos;
    if (changed < 2) state.SkipWithError("the record was not edited");
    state.counters["fields"] = changed;
    for (auto _ : state)
        state.SetIterationTime(HostRun("--press UpdateRef --select " + std::to_string(g.firstFieldEnd - 1) + " --press EditRef",
                                       "edit.txt"));
}
BENCHMARK(BM_NumberedThenEditRefInPlace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertReferencesCrossProcess(benchmark::State& state) {
    const fs::path copy = g.root / "insert.docx";
    fs::copy_file(g.doc, copy, fs::copy_options::overwrite_existing);
    std::string xml = "<VunUuids><VunUuid id=\"" + vemo::text::WideToUtf8(g.unit) + "\">";
    for (const auto& d : g.dois) xml += "<DOI>" + vemo::text::WideToUtf8(d) + "</DOI>";
    xml += "</VunUuid></VunUuids>";
    const std::string host = "unset VEMO_UI_SCRIPT; " + Q((g.bin / "wordhost").string()) + " " + Q(copy.string()) +
                             " --select 2 --automation >/dev/null 2>&1 & echo $!";
    std::string pid;
    Shell(host, &pid);
    IDispatch* object = nullptr;
    for (int i = 0; i < 1500 && !object; ++i) {
        IDispatch* app = nullptr;
        if (SUCCEEDED(vemo::platform::com::GetRunningObject(L"Word.Application", &app)) && app) {
            VARIANT addIns = Call(app, L"COMAddIns");
            VARIANT addIn = Call(addIns.pdispVal, L"Item", {TextVariant(L"VemoReferenceAddinX64.Connect")});
            VARIANT obj = Call(addIn.pdispVal, L"Object");
            if (obj.vt == VT_DISPATCH && obj.pdispVal) object = obj.pdispVal;
            else VariantClear(&obj);
            VariantClear(&addIn);
            VariantClear(&addIns);
            app->Release();
        }
        if (!object) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!object) {
        state.SkipWithError("the word processor does not serve");
    } else {
        for (auto _ : state) {
            VARIANT result;
            VariantInit(&result);
            const HRESULT hr = InvokeByName(object, L"InsertReferences", DISPATCH_METHOD, {TextVariant(vemo::text::Utf8ToWide(xml))}, &result);
            if (FAILED(hr)) state.SkipWithError("InsertReferences failed");
            VariantClear(&result);
        }
        object->Release();
    }
    Shell("kill " + pid + " 2>/dev/null; wait " + pid + " 2>/dev/null");
}
BENCHMARK(BM_InsertReferencesCrossProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("wordlink_edit", argc, argv, Prepare); }
