// host-vemolumio-reportlist: the report list file of a user, through the program's own reader and
// writer (Workspace/ReportList.h).
//
//   host-vemolumio-reportlist path --user NAME       the file of the user (sync folder, user, skin 40080)
//   host-vemolumio-reportlist dump FILE              one line per entry: number, tab, path (UTF-8)
//   host-vemolumio-reportlist add FILE PATH [NUMBER] appends the entry (number 0 unless given)
//
// Exit 0 when done; 2 with a one-line reason on stderr for a damaged file (dump prints the
// entries read completely first; add changes nothing) or one that cannot be read or written;
// 1 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/VemoLumio/Workspace/ReportList.h"
#include "Common/Console/ResultOutput.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-reportlist path --user NAME\n"
    "       host-vemolumio-reportlist dump FILE\n"
    "       host-vemolumio-reportlist add FILE PATH [NUMBER]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "host-vemolumio-reportlist: %s\n", why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The libraries' start lines go to standard error from here on.
    vemo::console::ResultOutput();
    if (argc < 3) return Usage();
    const std::string what = argv[1];
    if (what == "path") {
        if (argc != 4 || std::string(argv[2]) != "--user") return Usage();
        ISwitchboard::Initialize(-1);
        ZySysUser::Instance().SetUser(W(argv[3]));
        const std::wstring path = ReportList::FilePath(W(argv[3]));
        ISwitchboard::Uninitialize();
        if (path.empty()) return Fail("the sync folder is not known");
        vemo::console::ResultLine(vemo::platform::NativePath(path).c_str());
        return 0;
    }
    const std::wstring file = W(argv[2]);
    std::vector<BYTE> bytes;
    if (!ReportList::ReadFileBytes(file, bytes)) return Fail("the file cannot be read");
    SReportList list = ReportList::Decode(bytes.data(), bytes.size());
    if (what == "dump" && argc == 3) {
        for (const SReportEntry& e : list.entries) std::fprintf(vemo::console::ResultOutput(), "%d\t%s\n", e.number, U(e.path).c_str());
        std::fflush(vemo::console::ResultOutput());
        return list.damaged ? Fail("damaged: " + list.fault) : 0;
    }
    if (what == "add" && (argc == 4 || argc == 5)) {
        if (list.damaged) return Fail("damaged, not rewritten: " + list.fault);
        list.entries.push_back({W(argv[3]), argc == 5 ? std::atoi(argv[4]) : 0});
        const std::vector<BYTE> out = ReportList::Encode(list.entries);
        return ReportList::WriteFileBytes(file, out.data(), out.size()) ? 0 : Fail("the file cannot be written");
    }
    return Usage();
}
