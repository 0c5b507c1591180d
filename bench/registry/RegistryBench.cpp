// Reads of settings as the programs do them: a registry read opens the product key, opens or
// makes the section, asks for the size, reads and closes (target: at most 5 µs per read); an
// ini read parses the file on every call. Runs under a fresh VEMO_ROOT of its own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/System/Ini.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchInRoot.h"

namespace {

// Returns def when the software key cannot be opened, the section cannot be opened or made, or the
// value is missing or unreadable. It is not a pure read: RegCreateKeyExW makes any missing key on
// the way down.
std::wstring ReadAppString(const wchar_t* section, const wchar_t* name, const wchar_t* def) {
    HKEY software = nullptr, company = nullptr, product = nullptr, key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"software", 0, KEY_READ | KEY_WRITE, &software) != ERROR_SUCCESS) return def;
    RegCreateKeyExW(software, L"Ostar", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &company, nullptr);
    RegCreateKeyExW(company, L"Vemo Lumio", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &product,
                    nullptr);
    // An open subkey does not depend on its parents' handles, so these two can be closed before
    // product is used.
    RegCloseKey(software);
    RegCloseKey(company);
    std::wstring out = def;
    if (RegCreateKeyExW(product, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
        DWORD size = 0;
        // With no buffer given, the call only reports the data's size in bytes.
        if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            // The extra element keeps the text terminated even if the stored data has no zero at
            // its end: "1" with its zero is 2 characters, so the buffer holds 3.
            std::vector<wchar_t> buf(size / sizeof(WCHAR) + 1, 0);
            if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()), &size) == ERROR_SUCCESS)
                out = buf.data();
        }
        RegCloseKey(key);
    }
    RegCloseKey(product);
    return out;
}

// Puts 41 values into MainSetting, so the reads look up WriteLogSet among others. Each size is in
// bytes and includes the terminator.
void Setup() {
    HKEY k = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Ostar\\Vemo Lumio\\MainSetting", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &k, nullptr);
    for (int i = 0; i < 40; ++i) {
        std::wstring n = L"Setting" + std::to_wstring(i);
        RegSetValueExW(k, n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"), 2 * sizeof(WCHAR));
    }
    RegSetValueExW(k, L"WriteLogSet", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"), 2 * sizeof(WCHAR));
    RegCloseKey(k);
}

void BM_RegReadAppString(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadAppString(L"MainSetting", L"WriteLogSet", L"0"));
}
BENCHMARK(BM_RegReadAppString);

// Reads the same value through one key opened before the loop, so the difference from
// BM_RegReadAppString is the cost of the opens, the size query and the string.
void BM_RegQueryOpenKey(benchmark::State& state) {
    HKEY k = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ostar\\Vemo Lumio\\MainSetting", 0, KEY_READ, &k);
    wchar_t buf[16];
    for (auto _ : state) {
        // The call overwrites size with the bytes it returned, so it must be set back to the full
        // buffer before each read.
        DWORD size = sizeof(buf);
        benchmark::DoNotOptimize(RegQueryValueExW(k, L"WriteLogSet", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size));
    }
    RegCloseKey(k);
}
BENCHMARK(BM_RegQueryOpenKey);

void BM_RegSetValue(benchmark::State& state) {
    HKEY k = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ostar\\Vemo Lumio\\MainSetting", 0, KEY_ALL_ACCESS, &k);
    int i = 0;
    for (auto _ : state) {
        // The text differs in each iteration, so no write repeats the value before it. Its length
        // varies too: "9" is stored as 2 characters, "10" as 3, zero included.
        std::wstring v = std::to_wstring(i++);
        RegSetValueExW(k, L"Counter", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       static_cast<DWORD>((v.size() + 1) * sizeof(WCHAR)));
    }
    RegCloseKey(k);
}
BENCHMARK(BM_RegSetValue);

void BM_IniRead(benchmark::State& state) {
    // VEMO_ROOT must be set by now, since a std::string cannot be built from a null pointer.
    std::wstring file = vemo::text::Utf8ToWide(std::string(getenv("VEMO_ROOT")) + "/SyncroSet.ini");
    WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", L"D:\\Lumio\\", file.c_str());
    for (int i = 0; i < 20; ++i) {
        std::wstring k = L"k" + std::to_wstring(i);
        WritePrivateProfileStringW(L"other", k.c_str(), L"value", file.c_str());
    }
    wchar_t buf[2048];
    for (auto _ : state) {
        // The size argument counts characters, not bytes, and matches buf's 2048 elements.
        benchmark::DoNotOptimize(GetPrivateProfileStringW(L"SyncroSet", L"SyncPath", L"", buf, 2048, file.c_str()));
    }
}
BENCHMARK(BM_IniRead);

}  // namespace

int main(int argc, char** argv) {
    // The two benchmarks that hold a key open use RegOpenKeyExW, which makes nothing, so
    // MainSetting has to exist before they run.
    return RunBenchmarksInRoot(argc, argv, [](const std::string&) {
        Setup();
        return true;
    });
}
