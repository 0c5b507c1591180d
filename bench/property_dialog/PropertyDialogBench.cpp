// The property dialog (targets): a record's dialog opened over the real data server (the
// record and its reading record asked, the full text's attributes read, its type description
// looked up; the folder row's two requests too) until its first paint <= 50 ms headless plus
// the requests' time, with the requests alone beside it; IsFileTypeAssociated for the six rows
// <= 1 ms; a bare GetFileAttributesExW of the same file as the floor.
#include <benchmark/benchmark.h>

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Code/SystemOptions/Options/FileAssociationDlg.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/SystemOptions/IProperty.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Files.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"
#include "bench/ModalDialog.h"
#include "bench/BuildFolders.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vemo::text::Utf8ToWide;

std::wstring g_unit, g_record, g_file;
void BM_OpenRecordProperty(benchmark::State& state) {
    for (auto _ : state) {
        Clock::time_point start = Clock::now(), painted{};
        bool shown = false;
        bench_modal::WithModal([] { IProperty::NewObj()->ShowVunProperty(nullptr, g_unit, 4, g_record, 1); },
                               [&](HWND dialog) {
                                   UpdateWindow(dialog);
                                   painted = Clock::now();
                                   shown = dialog != nullptr;
                               });
        if (!shown) state.SkipWithError("no dialog");
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
}
BENCHMARK(BM_OpenRecordProperty)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecordRequestsAlone(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    for (auto _ : state) {
        std::shared_ptr<SLiteratureInfo> record;
        std::shared_ptr<SLiteratureRelate> relate;
        std::vector<std::wstring> folders;
        std::wstring path;
        if (sb.GetLiteratureInfo(record, g_unit, L"bencher", g_record, -1, -1) ||
            sb.GetLiteratureAppendix(relate, g_unit, L"bencher", g_record, -1) ||
            sb.GetVunAllContainedCategory(folders, g_unit, L"bencher", g_record, 0) || folders.empty() ||
            sb.GetCategoryFullPath(path, g_unit, L"bencher", folders.front(), 1, 1, 1))
            state.SkipWithError("a request failed");
    }
}
BENCHMARK(BM_RecordRequestsAlone)->Unit(benchmark::kMillisecond);

void BM_IsFileTypeAssociatedSixRows(benchmark::State& state) {
    for (auto _ : state) {
        int associated = 0;
        for (int row = 0; row < 6; ++row) associated += IsFileTypeAssociated(row) ? 1 : 0;
        if (associated != 6) state.SkipWithError("not every row associated");
    }
}
BENCHMARK(BM_IsFileTypeAssociatedSixRows)->Unit(benchmark::kMicrosecond);

void BM_GetFileAttributesExFloor(benchmark::State& state) {
    for (auto _ : state) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(g_file.c_str(), GetFileExInfoStandard, &data)) state.SkipWithError("no file");
    }
}
BENCHMARK(BM_GetFileAttributesExFloor)->Unit(benchmark::kMicrosecond);

fs::path Bin() { return vemo::bench::ProductBin(); }
// The test hosts' folder beside it (build/test-bin).
fs::path Hosts() { return Bin().parent_path() / "test-bin"; }

bool Prepare(recordvault_test::VaultWithSwitchboard&) {
    const fs::path root = std::getenv("VEMO_ROOT");
    SetSyncroName(L"bencher");
    ZySysUser::Instance().SetUser(L"bencher");
    const fs::path files = root / "files";
    fs::create_directories(files);
    std::ofstream(files / "paper.pdf", std::ios::binary) << std::string(1234567, 'p');
    int status = -1;
    const std::string out = CommandOutput(
        "'" + (Hosts() / "host-vemolumio-seed").string() + "' --user bencher --records 1 --files '" + files.string() + "' 2>/dev/null",
        &status);
    if (status != 0) return std::fprintf(stderr, "seeding failed\n"), false;
    Json::Value seed;
    std::istringstream in(out);
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) return std::fprintf(stderr, "no seed\n"), false;
    const Json::Value& record = seed["units"][0]["folders"][0]["records"][0];
    g_unit = Utf8ToWide(seed["units"][0]["guid"].asString());
    g_record = Utf8ToWide(record["guid"].asString());
    g_file = Utf8ToWide(record["file"].asString());
    // The PDF type's description, and every row associated (each lookup goes the whole way).
    for (int row = 0; row < 6; ++row) AssociateFileType(row);
    HKEY key = nullptr;
    const std::wstring description = L"PDF document";
    RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Lumio.pdf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(description.c_str()),
                   static_cast<DWORD>((description.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return true;
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("inspector_property", argc, argv, Prepare); }
