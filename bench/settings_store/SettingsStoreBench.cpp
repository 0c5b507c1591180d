// The settings store on the registry stand-in: one RegReadAppString of an existing value
// (target at most 20 µs) and of a value whose section must be made (at most 200 µs), the 60
// reads the options dialog makes when it opens (at most 5 ms together), a download counter
// read and write (ISysOption::GetDownInfo + SetDownInfo, at most 1 ms), and the stand-in's raw
// RegQueryValueExW on an open key as the floor. Runs under a fresh VEMO_ROOT of its own.
#include <benchmark/benchmark.h>

#include <string>

#include "Common/Settings/SettingsStore.h"
#include "Header/SystemOptions/ISysOption.h"
#include "bench/BenchInRoot.h"

namespace {

const std::wstring kUser = L"张三";

void Setup() {
    SetSyncroName(kUser);
    SetProxyUse(1, kUser);
    SetProxyType(1, kUser);
    SetProxyIP(L"代理服务器.example", kUser);
    SetProxyPort(L"1080", kUser);
    SetProxyUserName(L"代理用户", kUser);
    SetProxyPassword(L"secret", kUser);
    SetDownUserName(L"down", kUser);
    SetDownPassword(L"secret", kUser);
    SetBkColor(0xC0FFEE);
    ISysOption::SetDownInfo(L"2026-12-19", 12, kUser);
}

void BM_RawQueryValueExW(benchmark::State& state) {
    HKEY key = RegOpenAppSubKey(L"BkClr");
    wchar_t buf[64];
    for (auto _ : state) {
        DWORD size = sizeof(buf), type = 0;
        benchmark::DoNotOptimize(RegQueryValueExW(key, L"BkColor", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size));
    }
    RegCloseKey(key);
}
BENCHMARK(BM_RawQueryValueExW);

void BM_RegReadAppStringExisting(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RegReadAppString(L"BkClr", L"BkColor", L""));
}
BENCHMARK(BM_RegReadAppStringExisting);

// Each read makes its section; the section is deleted again outside the timing, so the hive
// keeps the size the options leave in it.
void BM_RegReadAppStringNewSection(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(RegReadAppString(L"BenchSection", L"Value", L"default"));
        state.PauseTiming();
        RegWriteAppString(L"BenchSection", nullptr, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RegReadAppStringNewSection);

// What the options dialog and its pages read when it opens: every store value of the pages,
// per user for the remembered login, and the option pages' own values.
void OpenOptionsDialog() {
    const std::wstring user = GetSyncroName();
    int state = 0;
    for (int round = 0; round < 2; ++round) {
        benchmark::DoNotOptimize(GetProxyUse(user, 0));
        benchmark::DoNotOptimize(GetProxyType(user));
        benchmark::DoNotOptimize(GetProxyIP(user));
        benchmark::DoNotOptimize(GetProxyPort(user));
        benchmark::DoNotOptimize(GetProxyUserName(user));
        benchmark::DoNotOptimize(GetProxyPassword(user));
        benchmark::DoNotOptimize(GetShowCompareDlg(0));
        benchmark::DoNotOptimize(GetUpdateAllFields(0));
        benchmark::DoNotOptimize(GetHighlightNoteSet(1));
        benchmark::DoNotOptimize(GetDelFileTip());
        benchmark::DoNotOptimize(GetDelFileSet());
        benchmark::DoNotOptimize(GetBackupSet());
        benchmark::DoNotOptimize(GetForceBkColor());
        benchmark::DoNotOptimize(GetBkColor());
        benchmark::DoNotOptimize(GetKnowledgeSet(L"<Knowledges/>"));
        benchmark::DoNotOptimize(GetDownUserName(user));
        benchmark::DoNotOptimize(GetDownPassword(user));
        benchmark::DoNotOptimize(GetUseIPAccount(user));
        benchmark::DoNotOptimize(GetDownState(user));
        benchmark::DoNotOptimize(GetAutoDownload(user));
        benchmark::DoNotOptimize(GetDownPath(state, L"D:\\Docs\\", user));  // two reads
        benchmark::DoNotOptimize(GetDownCloseSet(user));
        benchmark::DoNotOptimize(GetAutoIgnoreDownload());
        for (const wchar_t* name : {L"FloatbarNoteSet", L"ExitProgramSet", L"UIFrameSet", L"UIToolbarSet",
                                    L"UIDetailShowSet", L"UITabCtrlState"})
            benchmark::DoNotOptimize(RegReadAppString(L"MainSetting", name, L"1"));
    }
}

void BM_OptionsDialogOpen60Reads(benchmark::State& state) {
    for (auto _ : state) OpenOptionsDialog();
}
BENCHMARK(BM_OptionsDialogOpen60Reads)->Unit(benchmark::kMicrosecond);

void BM_DownInfoGetAndSet(benchmark::State& state) {
    for (auto _ : state) {
        std::wstring date;
        int count = 0;
        ISysOption::GetDownInfo(date, count, kUser);
        ISysOption::SetDownInfo(L"2026-12-19", count + 1, kUser);
    }
}
BENCHMARK(BM_DownInfoGetAndSet)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(argc, argv, [](const std::string&) {
        Setup();
        return true;
    });
}
