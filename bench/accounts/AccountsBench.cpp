// The login cache and the account request helpers.
// Targets: a session reused from the cache (command 136 within its age) in under 1 ms, with no
// request; the enciphered secret of a 64-character password in under 20 µs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "Code/CloudGate/Services/LoginServer.h"
#include "bench/cloudgate/BenchClient.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateConfig.h"

namespace {

vemo::test::AccountDouble* g_accounts = nullptr;

void CachedSid(benchmark::State& state) {
    LoginServer login;
    std::wstring sid;
    login.GetOdataSID(sid, L"alice", L"pw-a");
    const int before = g_accounts->Logins("name_pass_login");
    for (auto _ : state) {
        login.GetOdataSID(sid, L"alice", L"pw-a");
        benchmark::DoNotOptimize(sid);
    }
    if (g_accounts->Logins("name_pass_login") != before) state.SkipWithError("the cache sent a request");
}

void Encipher(benchmark::State& state) {
    const std::string password(64, 'p');
    for (auto _ : state) benchmark::DoNotOptimize(EncipherToBase64(password, 20140522u));
}

BENCHMARK(CachedSid)->Unit(benchmark::kMicrosecond);
BENCHMARK(Encipher)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::string root = cloudgate::bench::MakeTempRoot();
    setenv("VEMO_ROOT", root.c_str(), 1);
    {
        vemo::test::AccountDouble accounts;
        accounts.AddAccount("alice", "pw-a", 7);
        vemo::test::UseConfiguration(accounts.Server(), accounts.Configuration());
        g_accounts = &accounts;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_accounts = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
