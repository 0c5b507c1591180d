// host-citeforge-settings: prints what the settings helpers find under the current VEMO_ROOT.
//   host-citeforge-settings sync-path                the user's data folder
//   host-citeforge-settings progid-version PROGID    the ProgID's version number
//   host-citeforge-settings ie-version               Internet Explorer's major version
//   host-citeforge-settings largest-drive            the fixed drive with the most free space, or
//                                               an empty line
#include <cstdio>
#include <cstring>
#include <string>

#include "Common/Settings/CommonSettings.h"
#include "Platform/Text/Unicode.h"

namespace {

int Print(const std::wstring& text) {
    std::string bytes = vemo::text::WideToUtf8(text);
    std::printf("%s\n", bytes.c_str());
    return 0;
}

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-citeforge-settings sync-path | progid-version PROGID | ie-version | largest-drive\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2) return Usage();
    const char* what = argv[1];
    if (std::strcmp(what, "sync-path") == 0 && argc == 2) return Print(GetSyncPath());
    if (std::strcmp(what, "progid-version") == 0 && argc == 3)
        return Print(std::to_wstring(GetProgIdVersion(vemo::text::Utf8ToWide(argv[2]))));
    if (std::strcmp(what, "ie-version") == 0 && argc == 2) return Print(std::to_wstring(GetIEVersion()));
    if (std::strcmp(what, "largest-drive") == 0 && argc == 2) {
        std::wstring drive;
        FindLargestFixedDrive(drive);
        return Print(drive);
    }
    return Usage();
}
