// The word-processor jobs: the command protocol and the processes of one job.
//   EncodeDecodeReport: the command of a 200-note report built, encoded as the command line,
//     decoded and read as the worker reads it (target: 1 ms or less).
//   ReportData2000: the report data of 2,000 notes written and read back (target: 20 ms or
//     less).
//   CheckWordBitProcess: the worker run with "CheckWordBit" to its end while the word processor
//     stand-in runs, the data server up (target: 300 ms or less).
//   ExecuteShowWord: host-docbridge-run --op 9 started and waited for, its worker a double that
//     writes "2", "20", "35" into the pipe and ends (target: 1.5 s or less end to end).
//   BridgeShowWord: host-docbridge-run --op 9 with the real worker beside it (bitness test, worker,
//     progress window) against the running stand-in (target: 1.5 s or less end to end).
//   WorkerShowWord: the worker itself run with "ShowWord" against the running stand-in, which
//     holds a document (target: 1.5 s or less).
//   WorkerInsertNotes200: the worker run with "InsertNotes" on the same 200 sourced notes, each
//     typed at the cursor of the running stand-in and cited by the recording add-in (target:
//     10 s or less).
//   WorkerReport200: the worker run with "ProposalSmith" on 200 sourced notes of the data
//     server, each typed into the report template and cited by the recording add-in loaded in
//     the running stand-in (target: 10 s or less).
//   WorkerSaveAsWord: the worker run with "SaveAsWord" on a page of about 200 KB (headings,
//     paragraphs with runs, a table), the .docx written (target: 1 s or less).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <json/json.h>

#include "Common/Settings/SettingsStore.h"
#include "Common/WordJob/CommandProtocol.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Common/WordJob/ReportData.h"
#include "Platform/Com/Remoting.h"
#include "Platform/System/Process.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchInRoot.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "bench/BuildFolders.h"

namespace fs = std::filesystem;

namespace {

fs::path BinDir() { return vemo::bench::ProductBin(); }

// The test hosts' folder beside it (build/test-bin).
fs::path TestBinDir() { return BinDir().parent_path() / "test-bin"; }

std::wstring Guid(int i) {
    wchar_t text[64];
    swprintf(text, 64, L"{%08X-0000-4000-8000-%012X}", static_cast<unsigned>(i), static_cast<unsigned>(i * 7919));
    return text;
}

docbridge::ReportSections Sections(int notes) {
    docbridge::ReportSections sections;
    const std::wstring unit = Guid(1);
    for (int i = 0; i < notes; ++i) sections[docbridge::kReportLabels[i % 3]][unit].push_back(Guid(1000 + i));
    return sections;
}

void EncodeDecodeReport(benchmark::State& state) {
    const std::wstring data = docbridge::BuildReportDataXml(Sections(200));
    for (auto _ : state) {
        std::wstring xml;
        docbridge::BuildOperationXml(L"ProposalSmith", L"\\\\.\\pipe\\ProposalSmith_1_1", data, L"", &xml);
        const std::wstring line = docbridge::EncodeCommand(xml);
        docbridge::WorkerCommand command;
        docbridge::ParseCommand(docbridge::DecodeCommandLine(line), &command, nullptr);
        benchmark::DoNotOptimize(command.data.size());
        state.counters["chars"] = static_cast<double>(line.size());
    }
}
BENCHMARK(EncodeDecodeReport)->Unit(benchmark::kMicrosecond);

void ReportData2000(benchmark::State& state) {
    const docbridge::ReportSections sections = Sections(2000);
    for (auto _ : state) {
        const std::wstring xml = docbridge::BuildReportDataXml(sections);
        docbridge::ReportData data;
        docbridge::ReadReportData(data, xml);
        benchmark::DoNotOptimize(data.size());
    }
}
BENCHMARK(ReportData2000)->Unit(benchmark::kMillisecond);

DWORD RunToEnd(const fs::path& program, const std::wstring& commandLine) {
    std::wstring line = commandLine;
    line.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(vemo::text::Utf8ToWide(program.string()).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi))
        return 0xFFFFFFFFu;
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code;
}

void SetText(const std::wstring& key, const std::wstring& value, HKEY root = HKEY_CLASSES_ROOT) {
    HKEY k = nullptr;
    RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

std::unique_ptr<recordvault_test::VaultWithSwitchboard> g_vault;
HANDLE g_word = nullptr;

void CheckWordBitProcess(benchmark::State& state) {
    if (!g_word) {
        state.SkipWithError("the word processor stand-in did not start");
        return;
    }
    const std::wstring line = docbridge::EncodeCommand(docbridge::BuildBareCommandXml(L"CheckWordBit"));
    for (auto _ : state) {
        if (RunToEnd(BinDir() / "ProposalSmith", line) != 64) state.SkipWithError("the bitness test failed");
    }
}
BENCHMARK(CheckWordBitProcess)->Unit(benchmark::kMillisecond)->Iterations(10);

// host-docbridge-run --op 9 from a folder, its result line kept off the benchmark's output.
bool BridgeShowWordFrom(const fs::path& folder) {
    const std::string command = "'" + (folder / "host-docbridge-run").string() + "' --op 9 > /dev/null";
    return std::system(command.c_str()) == 0;
}

void ExecuteShowWord(benchmark::State& state) {
    const fs::path folder = fs::path(getenv("VEMO_ROOT")) / "bin";
    for (auto _ : state) {
        if (!BridgeShowWordFrom(folder)) state.SkipWithError("host-docbridge-run failed");
    }
}
BENCHMARK(ExecuteShowWord)->Unit(benchmark::kMillisecond)->Iterations(10);

void BridgeShowWord(benchmark::State& state) {
    if (!g_word) {
        state.SkipWithError("the word processor stand-in did not start");
        return;
    }
    // The test double's progress is for the bridge of the root's own folder only.
    unsetenv("VEMO_TEST_PROGRESS");
    for (auto _ : state) {
        if (!BridgeShowWordFrom(TestBinDir())) state.SkipWithError("host-docbridge-run failed");
    }
    setenv("VEMO_TEST_PROGRESS", "2,20,35", 1);
}
BENCHMARK(BridgeShowWord)->Unit(benchmark::kMillisecond)->Iterations(10);

void WorkerShowWord(benchmark::State& state) {
    if (!g_word) {
        state.SkipWithError("the word processor stand-in did not start");
        return;
    }
    const std::wstring line = docbridge::EncodeCommand(docbridge::BuildBareCommandXml(L"ShowWord"));
    for (auto _ : state) {
        if (RunToEnd(BinDir() / "ProposalSmith", line) != 0) state.SkipWithError("ShowWord failed");
    }
}
BENCHMARK(WorkerShowWord)->Unit(benchmark::kMillisecond)->Iterations(10);

std::wstring g_reportData, g_notesData;

// 200 notes of one record with a DOI, the report data naming them under one label.
bool SeedReport() {
    const std::wstring user = L"bench-report";
    SetSyncroName(user);
    FILE* seed = popen((TestBinDir() / "host-vemolumio-seed").string().append(" --user bench-report --folders 1 --records 1").c_str(), "r");
    if (!seed) return false;
    std::string json;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, seed)) > 0;) json.append(buffer, n);
    if (pclose(seed) != 0) return false;
    Json::Value root;
    if (!Json::Reader().parse(json, root)) return false;
    const std::wstring unit = vemo::text::Utf8ToWide(root["units"][0]["guid"].asString());
    const std::wstring record = vemo::text::Utf8ToWide(root["units"][0]["folders"][0]["records"][0]["guid"].asString());
    auto rec = std::make_shared<SLiteratureInfo>();
    rec->sLiterGuid = record;
    rec->sVunGuid = unit;
    rec->sDOI = L"10.1000/bench.1";
    rec->nMask = 1;
    rec->nMask2 = 0;
    if (ISwitchboard::Instance().UpdateLiteratureInfo(rec, unit, user, L"") != 0) return false;
    docbridge::ReportSections sections;
    for (int i = 0; i < 200; ++i) {
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = unit;
        note->sNoteGuid = Guid(5000 + i);
        note->sTitle = L"笔记";
        note->sTxtContent = L"第" + std::to_wstring(i) + L"条笔记的正文，有来源。";
        note->sLiterGuid = record;
        if (ISwitchboard::Instance().AddNote(note, {}, unit, user, 1) != 0) return false;
        sections[L"国内发展现状"][unit].push_back(note->sNoteGuid);
    }
    g_reportData = docbridge::BuildReportDataXml(sections);
    g_notesData = L"<VunUuids><VunUuid id=\"" + unit + L"\">";
    for (const std::wstring& id : sections[L"国内发展现状"][unit]) g_notesData += L"<NoteId>" + id + L"</NoteId>";
    g_notesData += L"</VunUuid></VunUuids>";
    return true;
}

// The worker run with a command on the seeded notes, each iteration to its end.
void RunOnNotes(benchmark::State& state, const wchar_t* type, const std::wstring& data) {
    if (!g_word || data.empty()) {
        state.SkipWithError("the word processor stand-in or the notes are missing");
        return;
    }
    std::wstring xml;
    docbridge::BuildOperationXml(type, L"\\\\.\\pipe\\nobody", data, L"", &xml);
    const std::wstring line = docbridge::EncodeCommand(xml);
    for (auto _ : state) {
        if (RunToEnd(BinDir() / "ProposalSmith", line) != 0) state.SkipWithError("the command failed");
    }
}

void WorkerReport200(benchmark::State& state) { RunOnNotes(state, L"ProposalSmith", g_reportData); }
BENCHMARK(WorkerReport200)->Unit(benchmark::kMillisecond)->Iterations(3);

void WorkerInsertNotes200(benchmark::State& state) { RunOnNotes(state, L"InsertNotes", g_notesData); }
BENCHMARK(WorkerInsertNotes200)->Unit(benchmark::kMillisecond)->Iterations(3);

void WorkerSaveAsWord(benchmark::State& state) {
    if (!g_word) {
        state.SkipWithError("the word processor stand-in did not start");
        return;
    }
    const fs::path root = getenv("VEMO_ROOT");
    const fs::path page = root / "page.html", target = root / "page.docx";
    std::string html = "<html><body><h1>开题报告</h1>";
    for (int i = 0; html.size() < 200 * 1024; ++i)
        html += "<p>第" + std::to_string(i) + "段 <b>加粗</b> 与 <i>斜体</i> 的正文 text of the page.</p>" +
                (i % 50 == 0 ? "<table><tr><td>作者</td><td>年份</td></tr><tr><td>张三</td><td>2020</td></tr></table>" : "");
    html += "</body></html>";
    FILE* f = std::fopen(page.c_str(), "wb");
    if (!f) {
        state.SkipWithError("the page cannot be written");
        return;
    }
    std::fwrite(html.data(), 1, html.size(), f);
    std::fclose(f);
    std::wstring xml;
    docbridge::BuildOperationXml(L"SaveAsWord", L"\\\\.\\pipe\\nobody",
                                 L"<SaveAsDocs><SaveSrcPath>" + vemo::text::Utf8ToWide(page.string()) +
                                     L"</SaveSrcPath><SaveDstPath>" + vemo::text::Utf8ToWide(target.string()) +
                                     L"</SaveDstPath></SaveAsDocs>",
                                 L"", &xml);
    const std::wstring line = docbridge::EncodeCommand(xml);
    for (auto _ : state) {
        if (RunToEnd(BinDir() / "ProposalSmith", line) != 0) state.SkipWithError("SaveAsWord failed");
    }
    state.counters["page_bytes"] = static_cast<double>(html.size());
}
BENCHMARK(WorkerSaveAsWord)->Unit(benchmark::kMillisecond)->Iterations(10);

bool Prepare(const std::string& root) {
    setenv("VEMO_HEADLESS", "1", 1);
    setenv("VEMO_TEST_PROGRESS", "2,20,35", 1);
    g_vault = std::make_unique<recordvault_test::VaultWithSwitchboard>();
    std::string why;
    if (!g_vault->Start(root, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return false;
    }
    // The worker double beside host-docbridge-run in a folder of the root.
    const fs::path bin = fs::path(root) / "bin";
    fs::create_directories(bin);
    for (const auto& [from, to] : {std::pair{TestBinDir() / "host-docbridge-run", "host-docbridge-run"},
                                   {BinDir() / "QRVUIDes.xml", "QRVUIDes.xml"}, {BinDir() / "log.cfg", "log.cfg"},
                                   {TestBinDir() / "host-docbridge-standin", "ProposalSmith"}})
        fs::create_hard_link(from, bin / to);
    // The word processor stand-in as "WINWORD", serving automation.
    const fs::path office = fs::path(root) / "Office";
    fs::create_directories(office);
    fs::create_hard_link(BinDir() / "wordhost", office / "WINWORD");
    const std::wstring clsid = L"{000209FF-0000-0000-C000-000000000046}";
    SetText(L"Word.Application\\CLSID", clsid);
    SetText(L"CLSID\\" + clsid + L"\\LocalServer32", vemo::text::Utf8ToWide((office / "WINWORD").string()) + L" --automation");
    SetText(L"Word.Application\\CurVer", L"Word.Application.16");
    // The recording add-in of the worker's tests, loaded by the stand-in.
    const std::wstring addIn = L"{7B3A9E10-5C2D-4F61-9A0B-1D2E3F405161}";
    SetText(L"VemoReferenceAddin.Connect\\CLSID", addIn);
    SetText(L"CLSID\\" + addIn + L"\\InprocServer32", vemo::text::Utf8ToWide((BinDir() / "docbridge-testaddin.so").string()));
    {
        HKEY k = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Office\\Word\\Addins\\VemoReferenceAddin.Connect", 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        const DWORD load = 3;
        RegSetValueExW(k, L"LoadBehavior", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&load), sizeof load);
        RegCloseKey(k);
    }
    if (!SeedReport()) std::fprintf(stderr, "the report's notes could not be stored\n");
    std::wstring line = L"WINWORD --automation";
    line.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(vemo::text::Utf8ToWide((office / "WINWORD").string()).c_str(), line.data(), nullptr, nullptr, FALSE,
                       0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CLSID word{};
        CLSIDFromProgID(L"Word.Application", &word);
        for (int i = 0; i < 300; ++i) {
            IUnknown* unk = nullptr;
            if (SUCCEEDED(GetActiveObject(word, nullptr, &unk)) && unk) {
                unk->Release();
                g_word = pi.hProcess;
                break;
            }
            Sleep(100);
        }
    }
    return true;
}

void Finish() {
    if (g_word) {
        TerminateProcess(g_word, 0);
        WaitForSingleObject(g_word, 10000);
        CloseHandle(g_word);
    }
    g_vault.reset();
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv, Prepare, Finish); }
