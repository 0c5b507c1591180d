// Test helper: writes and reads registry values and ini keys from a process of its own.
//   reg-set <subkey> <name> <text>        REG_SZ under HKEY_CURRENT_USER\<subkey>
//   reg-get <subkey> <name> <out file>    writes the REG_SZ text (UTF-8) to <out file>
//   reg-many <subkey> <prefix> <count>    <prefix>0 .. <prefix>(count-1), one write each
//   ini-set <file> <section> <key> <text>
//   ini-get <file> <section> <key> <out file>
//   ini-many <file> <section> <prefix> <count>
// Exit code 0 on success.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/System/Ini.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"

namespace {

std::wstring W(const char* s) { return vemo::text::Utf8ToWide(s); }

bool WriteOut(const char* path, const std::wstring& text) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    std::string u = vemo::text::WideToUtf8(text);
    std::fwrite(u.data(), 1, u.size(), f);
    return std::fclose(f) == 0;
}

bool RegSet(const std::wstring& subkey, const std::wstring& name, const std::wstring& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    LSTATUS r = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string cmd = argv[1];
    if (cmd == "reg-set" && argc == 5) return RegSet(W(argv[2]), W(argv[3]), W(argv[4])) ? 0 : 1;
    if (cmd == "reg-get" && argc == 5) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, W(argv[2]).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
        std::vector<wchar_t> buf(1024);
        DWORD size = static_cast<DWORD>(buf.size() * sizeof(WCHAR));
        LSTATUS r = RegQueryValueExW(key, W(argv[3]).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()), &size);
        RegCloseKey(key);
        return r == ERROR_SUCCESS && WriteOut(argv[4], buf.data()) ? 0 : 1;
    }
    if (cmd == "reg-many" && argc == 5) {
        int n = std::atoi(argv[4]);
        for (int i = 0; i < n; ++i) {
            std::wstring name = W(argv[3]) + std::to_wstring(i);
            if (!RegSet(W(argv[2]), name, name)) return 1;
        }
        return 0;
    }
    if (cmd == "ini-set" && argc == 6) {
        return WritePrivateProfileStringW(W(argv[3]).c_str(), W(argv[4]).c_str(), W(argv[5]).c_str(), W(argv[2]).c_str())
                   ? 0
                   : 1;
    }
    if (cmd == "ini-get" && argc == 6) {
        std::vector<wchar_t> buf(2048);
        GetPrivateProfileStringW(W(argv[3]).c_str(), W(argv[4]).c_str(), L"<missing>", buf.data(),
                                 static_cast<DWORD>(buf.size()), W(argv[2]).c_str());
        return WriteOut(argv[5], buf.data()) ? 0 : 1;
    }
    if (cmd == "ini-many" && argc == 6) {
        int n = std::atoi(argv[5]);
        for (int i = 0; i < n; ++i) {
            std::wstring key = W(argv[4]) + std::to_wstring(i);
            if (!WritePrivateProfileStringW(W(argv[3]).c_str(), key.c_str(), key.c_str(), W(argv[2]).c_str())) return 1;
        }
        return 0;
    }
    return 2;
}
