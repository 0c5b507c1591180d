// fetchhub-probe: the download service's parts on their own, one command per process on the
// caller's root (test infrastructure; docs/tools.md).
//
//   fetchhub-probe entries --user USER
//   fetchhub-probe seed-entry --user USER --unit GUID --literature GUID --status N [--expand N]
//                             [--text TEXT] [--error-url URL]
//   fetchhub-probe record-link --user USER --unit GUID --literature GUID --link LINK [--year Y]
//
// entries prints every stored download entry of the user's units and of "TempRead" and
// "BroswerImport", one a line: unit, literature, status, expand, show text, error URL (tab
// separated). seed-entry stores one entry as another client of the data server would;
// record-link gives a record its download link (and year). Exit 0, 1 when the data server
// refused, 2 on a usage error.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "Code/FetchHub/DownloadTask.h"
#include "Code/FetchHub/DownloadWnd.h"
#include "Common/Console/ResultOutput.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"

namespace {

const char kUsage[] =
    "usage: fetchhub-probe entries --user USER\n"
    "       fetchhub-probe seed-entry --user USER --unit GUID --literature GUID --status N [--expand N]\n"
    "                                 [--text TEXT] [--error-url URL]\n"
    "       fetchhub-probe record-link --user USER --unit GUID --literature GUID --link LINK [--year Y]\n";

int Usage(const std::string& why) {
    std::fprintf(stderr, "fetchhub-probe: %s\n%s", why.c_str(), kUsage);
    return 2;
}

std::string Field(const std::wstring& text) {
    std::string out;
    for (char c : vemo::text::WideToUtf8(text)) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

bool Number(const std::string& text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end) return false;
    out = static_cast<int>(v);
    return true;
}

FILE* g_out = stdout;

int Entries(ISwitchboard& sb, const std::wstring& user) {
    RecordList<SVunInfo> vuns;
    if (sb.GetAllVun(vuns, user, -1) != 0) return 1;
    std::vector<std::wstring> units;
    for (const auto& v : vuns) units.push_back(v->sVunGuid);
    units.push_back(fetchhub::kTempReadUnit);
    units.push_back(fetchhub::kBrowserImportUnit);
    for (const auto& unit : units) {
        RecordList<SDownloadInfo> entries;
        if (sb.GetAllDownloadInfo(entries, unit, user, -1) != 0) return 1;
        for (const auto& e : entries)
            std::fprintf(g_out, "%s\t%s\t%d\t%d\t%s\t%s\n", Field(unit).c_str(), Field(e->sLiterGuid).c_str(), e->nStatus,
                        e->nExpand, Field(e->sShowText).c_str(), Field(e->sErrUrl).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("no command");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::map<std::string, std::string> options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0 || i + 1 >= argc) return Usage("bad option " + arg);
        options[arg.substr(2)] = argv[++i];
    }
    auto wide = [&](const char* name) { return vemo::text::Utf8ToWide(options[name]); };
    auto need = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (!options.count(n)) return std::string("--") + n + " is required";
        return std::string();
    };
    g_out = vemo::console::ResultOutput();  // what the middle layer prints goes to standard error
    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    int rc = 2;
    if (command == "entries") {
        if (auto why = need({"user"}); !why.empty()) return Usage(why);
        rc = Entries(sb, wide("user"));
    } else if (command == "seed-entry") {
        if (auto why = need({"user", "unit", "literature", "status"}); !why.empty()) return Usage(why);
        int status = 0, expand = 0;
        if (!Number(options["status"], status)) return Usage("--status needs a number");
        if (options.count("expand") && !Number(options["expand"], expand)) return Usage("--expand needs a number");
        auto entry = fetchhub::MakeEntry(wide("unit"), wide("literature"), status, fetchhub::EntryTimeNow());
        entry->nExpand = expand;
        if (options.count("text")) entry->sShowText = wide("text");
        entry->sErrUrl = wide("error-url");
        rc = sb.AddDownloadInfo({entry}, wide("unit"), wide("user")) == 0 ? 0 : 1;
    } else if (command == "record-link") {
        if (auto why = need({"user", "unit", "literature", "link"}); !why.empty()) return Usage(why);
        std::shared_ptr<SLiteratureInfo> record;
        if (sb.GetLiteratureInfo(record, wide("unit"), wide("user"), wide("literature"), -1, -1) != 0 || !record) {
            rc = 1;
        } else {
            record->sLink = wide("link");
            if (options.count("year")) record->sYear = wide("year");
            record->nMask = -1;
            record->nMask2 = -1;
            rc = sb.UpdateLiteratureInfo(record, wide("unit"), wide("user"), L"") == 0 ? 0 : 1;
        }
    } else {
        return Usage("unknown command " + command);
    }
    ISwitchboard::Uninitialize();
    return rc;
}
