// vemo-reg: reads the registry of VEMO_ROOT (it never writes).
//
//   vemo-reg query KEY [/s]
//
// KEY begins with a root, short or long (HKCR, HKCU, HKLM, HKU; HKEY_CLASSES_ROOT, ...), then
// "\"-separated names. Prints the key's line (its full path with the short root name), one
// line per value ("  NAME<TAB>TYPE<TAB>DATA", the default value named "(default)") and then,
// with /s, every key below it the same way, depth first; without /s, one line per direct
// sub-key. Keys and values come in the registry's order. Data: strings as they stand (a
// REG_MULTI_SZ's strings joined by "\0"), REG_DWORD and REG_QWORD as 0x followed by hex
// digits, anything else as hex bytes. Exit 0, 1 when the key does not exist, 2 for bad
// arguments.

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"

namespace {

struct Root {
    const wchar_t* shortName;
    const wchar_t* longName;
    HKEY key;
};
const Root kRoots[] = {{L"HKCR", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                       {L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                       {L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                       {L"HKU", L"HKEY_USERS", HKEY_USERS}};

const char* TypeName(DWORD type) {
    switch (type) {
        case REG_NONE: return "REG_NONE";
        case REG_SZ: return "REG_SZ";
        case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
        case REG_BINARY: return "REG_BINARY";
        case REG_DWORD: return "REG_DWORD";
        case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
        case REG_LINK: return "REG_LINK";
        case REG_MULTI_SZ: return "REG_MULTI_SZ";
        case REG_QWORD: return "REG_QWORD";
        default: return "REG_UNKNOWN";
    }
}

std::string Data(DWORD type, const std::vector<BYTE>& data) {
    char buf[32];
    if ((type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ || type == REG_LINK) &&
        data.size() % sizeof(wchar_t) == 0) {
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
        while (!text.empty() && text.back() == 0) text.pop_back();
        std::string out;
        size_t start = 0;
        for (;;) {
            size_t nul = text.find(L'\0', start);
            out += vemo::text::WideToUtf8(text.substr(start, nul == std::wstring::npos ? nul : nul - start));
            if (nul == std::wstring::npos) break;
            out += "\\0";
            start = nul + 1;
        }
        return out;
    }
    if ((type == REG_DWORD && data.size() == 4) || (type == REG_QWORD && data.size() == 8)) {
        unsigned long long v = 0;
        for (size_t i = data.size(); i-- > 0;) v = (v << 8) | data[i];
        std::snprintf(buf, sizeof buf, "0x%llx", v);
        return buf;
    }
    std::string out;
    for (BYTE b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out;
}

void Print(const std::wstring& line) { std::printf("%s\n", vemo::text::WideToUtf8(line).c_str()); }

std::vector<std::wstring> Subkeys(HKEY key) {
    std::vector<std::wstring> out;
    std::vector<wchar_t> name(1024);
    for (DWORD i = 0;; ++i) {
        DWORD n = static_cast<DWORD>(name.size());
        LSTATUS r = RegEnumKeyExW(key, i, name.data(), &n, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA) {
            name.resize(name.size() * 4);
            --i;
            continue;
        }
        if (r != ERROR_SUCCESS) break;
        out.emplace_back(name.data(), n);
    }
    return out;
}

void Values(HKEY key) {
    DWORD count = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return;
    std::vector<wchar_t> name(maxName + 1);
    std::vector<BYTE> data(maxData + 1);
    for (DWORD i = 0; i < count; ++i) {
        DWORD n = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
        if (RegEnumValueW(key, i, name.data(), &n, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) continue;
        std::wstring shown = n ? std::wstring(name.data(), n) : std::wstring(L"(default)");
        std::printf("  %s\t%s\t%s\n", vemo::text::WideToUtf8(shown).c_str(), TypeName(type),
                    Data(type, std::vector<BYTE>(data.begin(), data.begin() + size)).c_str());
    }
}

void Query(HKEY key, const std::wstring& path, bool recurse) {
    Print(path);
    Values(key);
    for (const std::wstring& sub : Subkeys(key)) {
        if (!recurse) {
            Print(path + L"\\" + sub);
            continue;
        }
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
        Query(child, path + L"\\" + sub, true);
        RegCloseKey(child);
    }
}

int Usage() {
    std::fprintf(stderr, "usage: vemo-reg query KEY [/s]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "/?"))) {
        std::printf("usage: vemo-reg query KEY [/s]\n");
        return 0;
    }
    if (argc < 3 || argc > 4 || std::strcmp(argv[1], "query") != 0) return Usage();
    bool recurse = false;
    if (argc == 4) {
        if (strcasecmp(argv[3], "/s") != 0 && strcasecmp(argv[3], "-s") != 0) return Usage();
        recurse = true;
    }
    std::wstring path = vemo::text::Utf8ToWide(argv[2]);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    const size_t slash = path.find(L'\\');
    const std::wstring rootName = path.substr(0, slash);
    const std::wstring rest = slash == std::wstring::npos ? std::wstring() : path.substr(slash + 1);
    for (const Root& root : kRoots) {
        if (wcscasecmp(rootName.c_str(), root.shortName) != 0 && wcscasecmp(rootName.c_str(), root.longName) != 0)
            continue;
        HKEY key = nullptr;
        if (RegOpenKeyExW(root.key, rest.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            std::fprintf(stderr, "vemo-reg: the key %s does not exist\n", argv[2]);
            return 1;
        }
        Query(key, rest.empty() ? std::wstring(root.shortName) : std::wstring(root.shortName) + L"\\" + rest, recurse);
        RegCloseKey(key);
        return 0;
    }
    return Usage();
}
