// The remembered login's stored forms (targets: at most 50 µs each): the shift of a stored
// name both ways, and the password sealed, stored, read and opened again through the
// registry. Runs under a fresh VEMO_ROOT of its own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Error.h"
#include "Platform/System/Protect.h"

namespace {

void BM_ShiftScrambleRoundTrip(benchmark::State& state) {
    const std::wstring name = L"张三 zhang.san@example.org";
    for (auto _ : state) {
        std::wstring stored = vemo::switchboard::ShiftScramble(name);
        benchmark::DoNotOptimize(vemo::switchboard::ShiftUnscramble(stored));
    }
}
BENCHMARK(BM_ShiftScrambleRoundTrip);

void BM_LegacyShiftRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        std::wstring text = L"D:\\Lumio\\zhangsan\\VunInfo.db";
        vemo::switchboard::LegacyShiftScramble(text, 3, vemo::switchboard::LegacyShift::Store);
        vemo::switchboard::LegacyShiftScramble(text, 3, vemo::switchboard::LegacyShift::Read);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LegacyShiftRoundTrip);

void BM_ProtectedPasswordRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        vemo::lumio::SaveLoginPassword(L"s3cret密码");
        benchmark::DoNotOptimize(vemo::lumio::ReadSavedLoginPassword());
    }
}
BENCHMARK(BM_ProtectedPasswordRoundTrip)->Unit(benchmark::kMicrosecond);

// The seal alone, without the registry: the password's units sealed and opened.
void BM_SealAndOpen(benchmark::State& state) {
    BYTE units[] = {'s', 0, '3', 0, 'c', 0, 'r', 0, 'e', 0, 't', 0};
    for (auto _ : state) {
        DATA_BLOB in{sizeof(units), units}, sealed{}, opened{};
        CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed);
        CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &opened);
        LocalFree(sealed.pbData);
        LocalFree(opened.pbData);
    }
}
BENCHMARK(BM_SealAndOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    char dir[] = "/tmp/vemo-bench-login-XXXXXX";
    if (!getenv("VEMO_ROOT") && mkdtemp(dir)) setenv("VEMO_ROOT", dir, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (std::string(getenv("VEMO_ROOT")) == dir) std::filesystem::remove_all(dir);
    return 0;
}
