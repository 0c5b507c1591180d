// host-fetchhub-probe: the download service's parts on their own, one command per process on the
// caller's root (test infrastructure; docs/test-hosts.md).
//
//   host-fetchhub-probe entries --user USER
//   host-fetchhub-probe seed-entry --user USER --unit GUID --literature GUID --status N [--expand N]
//                             [--text TEXT] [--error-url URL]
//   host-fetchhub-probe record-link --user USER --unit GUID --literature GUID --link LINK [--year Y]
//   host-fetchhub-probe request --user USER --link LINK --year Y [--uid UID] [--try N] [--pdf-status N]
//                          [--ip-status N] [--ip-verified 0|1]
//   host-fetchhub-probe folder --user USER --unit GUID
//   host-fetchhub-probe unique PATH
//   host-fetchhub-probe limit --user USER
//   host-fetchhub-probe count --user USER
//
// entries prints every stored download entry of the user's units and of "TempRead" and
// "BroswerImport", one a line: unit, literature, status, expand, show text, error URL (tab
// separated). seed-entry stores one entry as another client of the data server would;
// record-link gives a record its download link (and year). request decides the access and
// format of one attempt and builds the publisher request without sending it (the login skipped:
// UID, default "0", is its answer, for a personal account of the user's download settings):
// "access ip|account|fail", "format pdf|dov", "retry 0|1", "url URL", "referer TEXT", or for a
// failed attempt or an empty UID "state N", "expand N", "text TEXT"; a usage record it would
// send is "usage CODE". folder prints the task folder (created), unique the path RenamePath
// gives, limit "yes|no DATE COUNT" as CanDownNext decides with the server clock, count counts
// one download and prints "DATE COUNT". Exit 0, 1 when the data server refused or a folder
// cannot be had, 2 on a usage error.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "Code/FetchHub/DownloadTask.h"
#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/FileDownload.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Common/Console/ResultOutput.h"
#include "Common/LinkParse/LinkParse.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"

namespace {

const char kUsage[] =
    "usage: host-fetchhub-probe entries --user USER\n"
    "       host-fetchhub-probe seed-entry --user USER --unit GUID --literature GUID --status N [--expand N]\n"
    "                                 [--text TEXT] [--error-url URL]\n"
    "       host-fetchhub-probe record-link --user USER --unit GUID --literature GUID --link LINK [--year Y]\n"
    "       host-fetchhub-probe request --user USER --link LINK --year Y [--uid UID] [--try N] [--pdf-status N]\n"
    "                              [--ip-status N] [--ip-verified 0|1]\n"
    "       host-fetchhub-probe folder --user USER --unit GUID\n"
    "       host-fetchhub-probe unique PATH\n"
    "       host-fetchhub-probe limit --user USER\n"
    "       host-fetchhub-probe count --user USER\n";

int Usage(const std::string& why) {
    std::fprintf(stderr, "host-fetchhub-probe: %s\n%s", why.c_str(), kUsage);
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

std::shared_ptr<fetchhub::DownloadTask> TaskOf(const std::wstring& user, const std::wstring& unit) {
    auto task = std::make_shared<fetchhub::DownloadTask>();
    task->sUser = user;
    task->sVunGuid = unit;
    return task;
}

int Request(const std::map<std::string, std::string>& o, const std::wstring& user) {
    auto get = [&](const char* k, const char* d) { return o.count(k) ? o.at(k) : std::string(d); };
    auto task = TaskOf(user, L"");
    int n = 0;
    task->iTryTimes = Number(get("try", "1"), n) ? n : 1;
    task->nPdfStatus = Number(get("pdf-status", "0"), n) ? n : 0;
    task->nIPStatus = Number(get("ip-status", "0"), n) ? n : 0;
    task->bIPVerified = Number(get("ip-verified", "0"), n) ? n : 0;
    fetchhub::FileDownload download(task);
    download.m_sUser = user;
    download.m_usage = [](int code, const std::wstring&) { std::fprintf(g_out, "usage\t%d\n", code); };
    SLiteratureInfo record;
    record.sLink = vemo::text::Utf8ToWide(get("link", ""));
    record.sYear = vemo::text::Utf8ToWide(get("year", ""));
    SDownloadInfo entry;
    auto failure = [&] {
        std::fprintf(g_out, "state\t%d\nexpand\t%d\ntext\t%s\n", task->nStatus, task->nExpand,
                     Field(task->sShowText).c_str());
        return 0;
    };
    if (!download.DownStyle(record, entry)) {
        std::fputs("access\tfail\n", g_out);
        return failure();
    }
    std::fprintf(g_out, "access\t%s\nformat\t%s\n", task->nIPStatus == 1 ? "ip" : "account",
                 task->nPdfStatus == 1 ? "pdf" : "dov");
    const std::wstring uid = vemo::text::Utf8ToWide(get("uid", "0"));
    if (uid.empty()) {
        std::fprintf(g_out, "retry\t%d\n", download.m_bRetry.load());
        download.NoUidOutcome(record);
        return failure();
    }
    const std::wstring login = task->nIPStatus == 2 ? fetchhub::ReadDownloadAccount(user).user : L"";
    const bool unmapped = download.KeepsCodeUnmapped(0, login);
    std::wstring code, file;
    ParseFileNameAndDbCode(record.sLink, code, file, 1, 1, L"");
    std::fprintf(g_out, "retry\t%d\nurl\t%s\nreferer\t%s\n", download.m_bRetry.load(),
                 download.MakeRequestUrl(record, uid, unmapped).c_str(),
                 fetchhub::FileDownload::MakeDownloadReferer(file).c_str());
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
    if (command == "unique") {
        if (argc != 3) return Usage("unique takes one path");
        std::wstring path = vemo::text::Utf8ToWide(argv[2]);
        fetchhub::FileDownload::RenamePath(path);
        std::fprintf(vemo::console::ResultOutput(), "%s\n", vemo::text::WideToUtf8(path).c_str());
        return 0;
    }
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
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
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
    } else if (command == "request") {
        if (auto why = need({"user", "link", "year"}); !why.empty()) return Usage(why);
        rc = Request(options, wide("user"));
    } else if (command == "folder") {
        if (auto why = need({"user", "unit"}); !why.empty()) return Usage(why);
        fetchhub::FileDownload download(TaskOf(wide("user"), wide("unit")));
        const std::wstring folder = download.InitDownloadPath();
        if (!folder.empty()) std::fprintf(g_out, "%s\n", vemo::text::WideToUtf8(folder).c_str());
        rc = folder.empty() ? 1 : 0;
    } else if (command == "limit" || command == "count") {
        if (auto why = need({"user"}); !why.empty()) return Usage(why);
        fetchhub::FileDownload download(TaskOf(wide("user"), L""));
        download.m_sUser = wide("user");
        bool yes = true;
        if (command == "limit") yes = download.CanDownNext();
        else download.DownCountIncrease();
        std::wstring date;
        int count = 0;
        ISysOption::GetDownInfo(date, count, wide("user"));
        if (command == "limit") std::fputs(yes ? "yes\t" : "no\t", g_out);
        std::fprintf(g_out, "%s\t%d\n", vemo::text::WideToUtf8(date).c_str(), count);
        rc = 0;
    } else {
        return Usage("unknown command " + command);
    }
    ISwitchboard::Uninitialize();
    return rc;
}
