// Reads the main program's settings in a process of its own and prints them, one line per
// request:
//   text SECTION NAME DEFAULT     the text value (RegReadAppString), UTF-8
//   binary SECTION NAME SIZE      the bytes as lower-case hex, or "missing"
//   typed NAME DEFAULT            the typed reader of the setting NAME (AppSettings.h) with the
//                                 integer default, as a decimal number
//   users                         the sub-keys of SyncroSet, one per line
//   account                       the current account as Switchboard reads it

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-settings text SECTION NAME DEFAULT | binary SECTION NAME SIZE | typed NAME DEFAULT | users |\n"
    "       account\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    using vemo::text::Utf8ToWide;
    using vemo::text::WideToUtf8;
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string what = argv[1];
    if (what == "text" && argc == 5) {
        std::printf("%s\n", WideToUtf8(RegReadAppString(Utf8ToWide(argv[2]).c_str(), Utf8ToWide(argv[3]).c_str(),
                                                        Utf8ToWide(argv[4])))
                                .c_str());
    } else if (what == "binary" && argc == 5) {
        std::vector<unsigned char> bytes(std::stoul(argv[4]), 0xEE);
        if (!RegReadAppBinary(Utf8ToWide(argv[2]).c_str(), Utf8ToWide(argv[3]).c_str(), bytes.data(), bytes.size())) {
            std::printf("missing\n");
            return 0;
        }
        for (unsigned char b : bytes) std::printf("%02x", b);
        std::printf("\n");
    } else if (what == "typed" && argc == 4) {
        const STypedSetting* setting = FindTypedSetting(Utf8ToWide(argv[2]));
        if (!setting) {
            std::fprintf(stderr, "host-vemolumio-settings: %s is not a typed setting\n", argv[2]);
            return 2;
        }
        std::printf("%d\n", ReadTypedSetting(*setting, std::atoi(argv[3])));
    } else if (what == "users") {
        std::set<std::wstring> users;
        EnumSyncroUsers(users);
        for (const auto& u : users) std::printf("%s\n", WideToUtf8(u).c_str());
    } else if (what == "account") {
        std::printf("%s\n", WideToUtf8(ZySysUser::Instance().GetUser()).c_str());
    } else {
        return 2;
    }
    return 0;
}
