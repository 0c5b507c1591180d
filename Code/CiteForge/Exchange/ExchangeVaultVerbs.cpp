// The verbs of citeforge-exchange that reach the running data server or the styles:
// duplicates, import, export and export-logs (what each does: ExchangeMain.cpp). The program
// loads this module only for them.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Code/CiteForge/Duplicate/DuplicateFinder.h"
#include "Code/CiteForge/Duplicate/VaultRecords.h"
#include "Code/CiteForge/Exchange/ExchangeCommon.h"
#include "Code/CiteForge/Transfer/ImportNames.h"
#include "Code/CiteForge/Transfer/LogExport.h"
#include "Code/CiteForge/Transfer/ProgressTask.h"
#include "Code/CiteForge/Transfer/ReferenceExport.h"
#include "Header/Switchboard/ISwitchboard.h"

using namespace exchange_tool;

namespace {

// The program's standard output, as its ResultOutput() gave it (this module's own copy of that
// stream would be the standard error the program made descriptor 1).
FILE* g_out = stdout;
// Read at the moment of each write, because CiteForgeExchangeVaultVerb replaces g_out before it
// runs a verb. Results go through here, while warnings go straight to stderr.
FILE* Out() { return g_out; }

// Writes one line per group, its guids separated by single spaces, then a totals line. Groups
// {A,B} and {C,D,E} give "A B", "C D E" and "groups 2 records 5"; with no groups only "groups 0
// records 0" appears. The record total is the sum of the group sizes.
void PrintGroups(const citeforge::DuplicateGroups& groups) {
    std::string out;
    size_t records = 0;
    for (const auto& g : groups) {
        for (size_t i = 0; i < g.size(); ++i) {
            if (i) out += ' ';
            out += Narrow(g[i]->sLiterGuid);
        }
        out += '\n';
        records += g.size();
    }
    out += "groups " + std::to_string(groups.size()) + " records " + std::to_string(records) + "\n";
    std::fwrite(out.data(), 1, out.size(), Out());
    // Flushed so the groups are out before the warnings that VaultDuplicates writes to stderr
    // afterwards.
    std::fflush(Out());
}

// What a search of the vault found and how complete it was. Both strings empty means that nothing
// failed; when one is set, the groups still hold what was found in the records that could be read.
struct SVaultSearch {
    citeforge::DuplicateGroups groups;
    std::string loadFailure;  // the requests for records that failed
    std::string lost;         // the data server went away during the search
};

SVaultSearch SearchVault(const citeforge::SDuplicateQuery& base, const std::wstring& user, const std::wstring& unit) {
    ISwitchboard::Initialize(-1);
    // Declared before the load and the query, so that its destructor runs after theirs: locals are
    // destroyed in reverse order, and the switchboard must stay up while they use it.
    struct SRelease {
        ~SRelease() { ISwitchboard::Uninitialize(); }
    } release;
    ISwitchboard& sb = ISwitchboard::Instance();
    citeforge::SVaultLoad load = citeforge::LoadVaultRecords(sb, user, unit);
    // Fatal only when requests failed and not one record arrived. Some records with some failures
    // are searched all the same and reported through loadFailure; no failures and no records is
    // simply an empty vault.
    if (load.failures && load.records == 0) {
        Fail("the records of " + Narrow(user) + " cannot be read: " + Narrow(sb.GetErrorText(load.firstError)));
    }
    SVaultSearch result;
    if (load.failures) {
        result.loadFailure = std::to_string(load.failures) + " request(s) for records failed, the first: " +
                             Narrow(sb.GetErrorText(load.firstError));
    }
    // This is a reference to a flag that outlives the call, so it is cleared before the search.
    // The folder counter and FindDuplicates get the same flag, and a stop set once reaches both.
    std::atomic<int32_t>& stop = citeforge::DuplicateStopFlag();
    stop = 0;
    std::atomic<int> lost{0};
    // A copy, since base is const and the folder counter is added here. That counter is handed the
    // local atomics stop and lost, so the query must not be used after this function ends.
    citeforge::SDuplicateQuery query = base;
    if (query.folders) query.folderCount = citeforge::VaultFolderCounter(sb, user, stop, lost);
    result.groups = citeforge::FindDuplicates(load.units, query, stop);
    // Zero means the connection held. The code is turned into text here because GetErrorText needs
    // the switchboard, which is closed on return.
    if (lost.load()) result.lost = Narrow(sb.GetErrorText(lost.load()));
    return result;
}

// The records of the user's units on the data server.
int VaultDuplicates(const citeforge::SDuplicateQuery& query, const std::wstring& user, const std::wstring& unit) {
    SVaultSearch result;
    {
        result = SearchVault(query, user, unit);
        PrintGroups(result.groups);
    }
    // The groups are printed whatever happened; status 2 tells the caller that they come from
    // incomplete data. Both warnings can appear in one run.
    int status = 0;
    if (!result.loadFailure.empty()) {
        std::fprintf(stderr, "citeforge-exchange: %s\n", result.loadFailure.c_str());
        status = 2;
    }
    if (!result.lost.empty()) {
        std::fprintf(stderr, "citeforge-exchange: the data server went away during the search: %s\n",
                     result.lost.c_str());
        status = 2;
    }
    return status;
}

// Works in two forms: on the vault of --user, with no plain words, or on one file named by a plain
// word. Both need --conditions and end in PrintGroups.
int Duplicates(const SArgs& a) {
    const std::string* conditions = a.Option("conditions");
    const std::string* user = a.Option("user");
    const std::string* unit = a.Option("unit");
    const bool folders = a.Option("folders") != nullptr;
    for (const auto& [k, v] : a.options) {
        if (k != "conditions" && k != "user" && k != "unit" && k != "folders") return Usage();
    }
    if (!conditions) return Usage();
    // With --user there must be no file and the name must not be empty; without it there must be
    // exactly one file, and --unit and --folders are refused because they only apply to a vault. A
    // file name together with --folders therefore gives the usage text.
    if (user ? !a.words.empty() || user->empty() : a.words.size() != 1 || unit || folders) return Usage();
    citeforge::SDuplicateQuery query;
    if (!citeforge::ParseDuplicateConditions(Wide(*conditions), query.mask1)) Fail("unknown conditions: " + *conditions);
    // As in the dialog: something to look for.
    if (query.mask1 == 0 && !folders) Fail("no condition: give conditions, --folders or both");
    query.folders = folders;
    if (user) return VaultDuplicates(query, Wide(*user), unit ? Wide(*unit) : std::wstring());

    // A file: the records numbered from 1, as one unit.
    SReferenceReadResult result = ReadFileRecords(a.words[0], -1, 0);
    citeforge::UnitRecords units;
    auto& list = units[L""];
    for (size_t i = 0; i < result.vecLiterature.size(); ++i) {
        // The guid is overwritten with the record's position, so that PrintGroups shows positions:
        // a line "1 3" means that the first and third records read are duplicates. Entries the
        // reader could not take are not in this list and get no number.
        result.vecLiterature[i]->sLiterGuid = std::to_wstring(i + 1);
        list.push_back(result.vecLiterature[i]);
    }
    // Required by FindDuplicates, but nothing in this branch sets it, so the search of a file runs
    // to its end.
    std::atomic<int32_t> stop{0};
    PrintGroups(citeforge::FindDuplicates(units, query, stop));
    return 0;
}

// The results of the worker as the progress window receives them: posted, in order.
class CPostedResults : public citeforge::IProgressSink {
public:
    // Runs on the worker's thread while WaitEnd waits on another, hence the lock around the list.
    void PostProgressResult(uintptr_t code, intptr_t value) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_posted.emplace_back(code, value);
        m_changed.notify_all();
    }
    // Waits for the worker's last message (code 1, or for task 0 its 0 or 2).
    std::vector<std::pair<uintptr_t, intptr_t>> WaitEnd() {
        std::unique_lock<std::mutex> l(m_lock);
        // Only the newest message is examined, so the worker must post nothing after its closing
        // one. Codes above 2 keep the wait going: after codes 5, 5, 1 it ends at the third. The
        // test also runs before the first sleep, so a message posted earlier is not missed.
        m_changed.wait(l, [&] { return !m_posted.empty() && m_posted.back().first <= 2; });
        return m_posted;
    }

private:
    // Guards m_posted, which the worker fills and the waiting thread reads.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::pair<uintptr_t, intptr_t>> m_posted;
};

// The data middle layer for one command; its start and end lines go to standard error.
class CVaultSession {
public:
    // Initialize has to come before Instance, which is why m_sb is set in the body. Whatever uses
    // sb() must be destroyed before the session, so declare the session first.
    CVaultSession() {
        ISwitchboard::Initialize(-1);
        m_sb = &ISwitchboard::Instance();
    }
    ~CVaultSession() { ISwitchboard::Uninitialize(); }
    ISwitchboard& sb() { return *m_sb; }
    std::string ErrorText(int code) { return Narrow(m_sb->GetErrorText(static_cast<uint32_t>(code))); }

private:
    ISwitchboard* m_sb;
};

// Text is collected here rather than printed, so Import can write it once the session is closed
// and keep the two output streams apart.
struct SImportRun {
    std::string printed;    // the lines for standard output
    std::string notStored;  // the records not stored, for standard error
    std::string problem;    // for standard error, exit status 2
};

// Gives the records to store: calls `store` with each part of the file's records (with the
// entries of that part the reader could not take) until it answers false.
using RecordFeed = std::function<void(const std::function<bool(const Records&, int32_t unread)>& store)>;

// Makes the unit and folder asked for (or checks the given ones) and stores the records of
// `feed` into the folder, each part as the import worker stores a file's records. `entries`:
// every entry of the file, read or not; what an import that ended early did not reach counts
// as failed.
SImportRun RunImport(const SArgs& a, const RecordFeed& feed, int64_t entries) {
    // Options are dereferenced without a test: Import has already made sure that --user is there
    // and that exactly one of each pair, --unit or --new-unit and --folder or --new-folder, was
    // given.
    const std::wstring user = Wide(*a.Option("user"));
    const std::string* unit = a.Option("unit");
    const std::string* newUnit = a.Option("new-unit");
    const std::string* folder = a.Option("folder");
    const std::string* newFolder = a.Option("new-folder");
    SImportRun run;
    CVaultSession session;
    ISwitchboard& sb = session.sb();

    std::wstring vunGuid;
    if (newUnit) {
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = Wide(*newUnit);
        if (int rc = sb.AddVun(v, user, 1, 1)) Fail("the learning unit cannot be made: " + session.ErrorText(rc));
        // The guid was not set above; AddVun fills it in, so it may be read only after the call
        // succeeded.
        vunGuid = v->sVunGuid;
    } else {
        vunGuid = Wide(*unit);
        auto v = std::make_shared<SVunInfo>();
        // The unit's data is not used further. The lookup is there to stop on a wrong guid before
        // any record is stored; the folder below is checked the same way.
        if (int rc = sb.GetVun(v, vunGuid, user, -1, 0)) Fail("learning unit " + *unit + ": " + session.ErrorText(rc));
    }
    std::wstring folderGuid;
    if (newFolder) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = Wide(*newFolder);
        // Parent and unit are the same guid, which places the new folder directly under the unit.
        f->sParentGuid = vunGuid;
        f->sVunGuid = vunGuid;
        if (int rc = sb.AddCategory(f, vunGuid, user, 1)) Fail("the folder cannot be made: " + session.ErrorText(rc));
        folderGuid = f->sCategoryGuid;
    } else {
        folderGuid = Wide(*folder);
        auto f = std::make_shared<SLiteratureFolder>();
        if (int rc = sb.GetCategoryInfo(f, vunGuid, user, folderGuid, -1)) {
            Fail("folder " + *folder + ": " + session.ErrorText(rc));
        }
    }

    const int code = a.Option("download") ? citeforge::eProgressImportDownload : citeforge::eProgressImport;
    const int pace = IntOption(a, "pace-ms", 10, 0, 60000);
    int64_t added = 0, present = 0, failed = 0, reached = 0;
    int lost = 0;
    feed([&](const Records& records, int32_t unread) {
        // Each part gets its own task, message list and thread, so the task's counts cover that
        // part alone and are added to the totals below.
        citeforge::CProgressTask task(sb, user);
        task.SetTask(vunGuid, folderGuid, code, L"", L"", L"导入题录", records);
        task.SetPace(std::chrono::milliseconds(pace));
        task.SetUnreadRecords(unread);
        CPostedResults posted;
        std::thread worker([&] { task.WordProc(posted); });
        // The closing message comes from inside WordProc, so the thread may still be running when
        // the wait ends. The join must follow before the task's results are read and before task
        // and posted are destroyed.
        posted.WaitEnd();
        worker.join();
        for (const auto& [title, guid] : task.PresentRecords())
            run.printed += "present " + Narrow(guid) + " " + Narrow(title) + "\n";
        for (const auto& [title, rc] : task.FailedRecords())
            run.notStored += "not stored: " + Narrow(title) + ": " + session.ErrorText(rc) + "\n";
        added += task.Added();
        present += task.Present();
        failed += task.Failed();
        // Counts every entry handed over, stored or not. Of 50000 entries, if the server is lost
        // in the second part after 20000 were handed over, the remaining 30000 are added to
        // failed; a complete run adds 0. This needs the feed to deliver the same entries that were
        // counted beforehand.
        reached += static_cast<int64_t>(records.size()) + unread;
        lost = task.LostCode();
        // False tells the feed to stop, so no further piece is read once the server is lost.
        return lost == 0;
    });
    // The entries an import that ended early never reached failed too.
    failed += entries - reached;
    // The worker's closing message, over all parts.
    if (added + present == 0) {
        run.printed += Narrow(L"导入题录失败，是否重新选择？") + "\n";
    } else {
        run.printed += Narrow(citeforge::ImportDoneText(code, static_cast<int32_t>(added), static_cast<int32_t>(present),
                                                        static_cast<int32_t>(failed))) +
                       "\n";
    }
    // Printed after a failed import too. It carries the guids, so a caller learns those of a unit
    // or folder made by this run.
    run.printed += "added " + std::to_string(added) + " present " + std::to_string(present) + " failed " +
                   std::to_string(failed) + " unit " + Narrow(vunGuid) + " folder " + Narrow(folderGuid) + "\n";
    // Only a lost server sets the problem and with it exit status 2. Records refused one by one
    // are listed in notStored and leave the status at 0.
    if (lost) run.problem = "the import ended early: " + session.ErrorText(lost);
    return run;
}

int Import(const SArgs& a) {
    if (a.words.size() != 1 ||
        !OnlyOptions(a, {"format", "user", "unit", "new-unit", "folder", "new-folder", "codepage", "download", "pace-ms"})) {
        return Usage();
    }
    const std::string* user = a.Option("user");
    if (!user || user->empty()) return Usage();
    // Comparing the two tests for equality catches both wrong cases at once: neither option given
    // and both given.
    if ((a.Option("unit") != nullptr) == (a.Option("new-unit") != nullptr)) return Usage();
    if ((a.Option("folder") != nullptr) == (a.Option("new-folder") != nullptr)) {
        Fail("the records go into a folder: give --folder or --new-folder");
    }
    // New names are checked before the file is read and before a session is opened, so a bad name
    // costs nothing and leaves nothing behind.
    if (const std::string* n = a.Option("new-unit")) {
        std::wstring why = citeforge::ValidateVunName(Wide(*n));
        if (!why.empty()) Fail(Narrow(why));
    }
    if (const std::string* n = a.Option("new-folder")) {
        std::wstring why = citeforge::ValidateFolderName(Wide(*n));
        if (!why.empty()) Fail(Narrow(why));
    }
    const std::string& path = a.words[0];
    const std::wstring wpath = Wide(path);
    const int format = FormatOption(a, "format", false);
    // A file above the size loaded whole (of any format) is read twice, piece by piece: once
    // for the preview's counts, once to store each piece's records as they are read.
    unsigned codePage = CodePageOption(a);
    int pieceFormat = format;
    bool inPieces = false;
    switch (CheckReferenceFile(wpath)) {
    case EReferenceFileState::Readable:
        break;
    case EReferenceFileState::Missing:
        Fail(path + ": " + Narrow(L"您选择的文件不存在或无法共享读，请选择有效文件。"));
    case EReferenceFileState::TooLarge:
        // Code page 0 and a negative format mean "detect". The code page comes first because the
        // head of the file must be decoded before its format can be recognised. Both are settled
        // here so that the two passes read the file alike.
        if (codePage == 0) codePage = DetectFileCodePage(wpath);
        if (pieceFormat < 0) pieceFormat = DetectTextFormat(LoadTextHead(wpath, codePage));
        inPieces = true;
        if (LooksBinary(LoadTextHead(wpath, codePage, 32768))) Fail(path + ": not a text file");
    }
    // For a file read in pieces only nFailed is filled in and vecLiterature stays empty, so use
    // accepted, not the list's size, for the number of records.
    SReferenceReadResult read;
    size_t accepted = 0;
    if (inPieces) {
        // The first pass only counts and drops each piece's records, keeping memory use down.
        // Rejected entries are reported here and not in the second pass, so they appear once.
        if (!ReadReferenceFileInPieces(wpath, codePage, pieceFormat, [&](SReferenceReadResult& piece) {
                ReportRejected(path, piece);
                accepted += piece.vecLiterature.size();
                read.nFailed += piece.nFailed;
                return true;
            }))
            Fail(path + ": " + Narrow(L"您选择的文件不存在或无法共享读，请选择有效文件。"));
    } else {
        read = ReadFileRecords(path, format, codePage);
        accepted = read.vecLiterature.size();
    }
    if (accepted == 0) {
        // Nothing to store: no unit or folder is made either.
        std::fprintf(Out(), "%s\n", Narrow(L"没有找到匹配的记录，请确认您选择了正确的过滤器").c_str());
        std::fflush(Out());
        RequireRecords(path, read);
    }
    // What the preview shows: the records read and the entries that could not be read.
    std::fprintf(Out(), "%s\n", Narrow(L"预览结果：成功" + std::to_wstring(accepted) + L"条，失败" +
                                std::to_wstring(read.nFailed) + L"条。（提示：若导入出现乱码，则尝试更改文件编码）")
                             .c_str());
    // Flushed now so that the preview counts are visible while the import, which may take long, is
    // still running.
    std::fflush(Out());
    // A file read whole is one part, so the answer of store does not matter. For pieces that
    // answer is passed back to the reader, whose callback returned true throughout the first pass
    // to go on.
    RecordFeed feed = [&](const std::function<bool(const Records&, int32_t)>& store) {
        if (!inPieces) {
            store(read.vecLiterature, read.nFailed);
            return;
        }
        ReadReferenceFileInPieces(wpath, codePage, pieceFormat,
                                  [&](SReferenceReadResult& piece) { return store(piece.vecLiterature, piece.nFailed); });
    };
    SImportRun run = RunImport(a, feed, static_cast<int64_t>(accepted) + read.nFailed);
    std::fwrite(run.printed.data(), 1, run.printed.size(), Out());
    std::fflush(Out());
    // Splits the text so that each line gets the program's prefix. Every entry in notStored ends
    // with a line feed, so find succeeds each time: "a\nb\n" is cut at 1 and 3, and the loop ends
    // at 4.
    for (size_t at = 0; at < run.notStored.size();) {
        const size_t end = run.notStored.find('\n', at);
        std::fprintf(stderr, "citeforge-exchange: %s\n", run.notStored.substr(at, end - at).c_str());
        at = end + 1;
    }
    if (!run.problem.empty()) {
        std::fprintf(stderr, "citeforge-exchange: %s\n", run.problem.c_str());
        return 2;
    }
    return 0;
}

// "citation" is tested first and maps to the citation text. Of the formats ReferenceFormatFromName
// knows, only the three named here can be written; anything else ends the command.
int ExportFormat(const std::string& name) {
    if (name == "citation") return eRefFormatCitationText;
    int f = ReferenceFormatFromName(Wide(name));
    if (f != eRefFormatXml && f != eRefFormatEndNote && f != eRefFormatNoteExpress) Fail("unknown output format: " + name);
    return f;
}

int Export(const SArgs& a) {
    if (a.words.size() != 1 || !OnlyOptions(a, {"user", "unit", "folder", "select", "scope", "format", "style"})) {
        return Usage();
    }
    const std::string* user = a.Option("user");
    const std::string* unit = a.Option("unit");
    const std::string* format = a.Option("format");
    if (!user || user->empty() || !unit || !format || !a.Option("scope")) return Usage();
    // The default 0 lies outside the range 1 to 4 but is not used, because a missing --scope has
    // already led to the usage text.
    const int scope = IntOption(a, "scope", 0, 1, 4);
    const int f = ExportFormat(*format);
    const std::string* folder = a.Option("folder");
    if ((scope == 3 || scope == 4) && !folder) Fail("scope " + std::to_string(scope) + " needs --folder");
    std::set<std::wstring> selected;
    if (const std::string* list = a.Option("select")) {
        std::wstring rest = Wide(*list);
        // Empty items are skipped: "a,,b," yields a and b. The set also merges repeated guids, so
        // the count passed to SetExportSource is that of distinct ones. The <= lets the last item,
        // which has no comma after it, be handled like the others.
        for (size_t at = 0; at <= rest.size();) {
            size_t comma = rest.find(L',', at);
            if (comma == std::wstring::npos) comma = rest.size();
            if (comma > at) selected.insert(rest.substr(at, comma - at));
            at = comma + 1;
        }
    }
    if (scope == 2 && selected.empty()) Fail(Narrow(L"当前未选中题录，请重新选择。"));

    std::string problem;
    std::string printed;
    {
        CVaultSession session;
        citeforge::CReferenceExport exporter(session.sb(), Wide(*user));
        // Keeps the exporter's message for the time after the session is closed; a later message
        // replaces an earlier one. The handler refers to the local problem, which is declared
        // outside the block and so outlives the exporter.
        exporter.SetMessageHandler([&](const std::wstring& text) { problem = Narrow(text); });
        exporter.SetExportSource(Wide(*unit), folder ? Wide(*folder) : L"", selected,
                                 static_cast<int32_t>(selected.size()), scope);
        if (const std::string* style = a.Option("style")) {
            if (!exporter.LoadStyle(Wide(*style))) Fail(*style + ": not a readable style file");
        } else {
            exporter.LoadDefaultStyle();
        }
        exporter.SetPath(Wide(a.words[0]));
        const std::wstring text = exporter.BuildExportText(scope, f);
        if (exporter.WriteExportFile(text, f)) {
            // TargetPath is printed instead of the path given, since the name written to depends
            // on the format as well.
            printed = "exported " + std::to_string(exporter.RecordsWritten()) + " " + Narrow(exporter.TargetPath(f)) + "\n";
        }
    }
    // printed is filled only when the file was written, so an empty string stands for failure, and
    // the exporter's last message explains it.
    if (printed.empty()) Fail(problem);
    std::fwrite(printed.data(), 1, printed.size(), Out());
    return 0;
}

int ExportLogs(const SArgs& a) {
    if (a.words.size() != 1 || !a.options.empty()) return Usage();
    std::wstring archive;
    // The archive's path comes back through the last argument and is used in all three outcomes.
    // The first two cases have no break: they rely on Fail not returning.
    switch (citeforge::ExportLogArchive(Wide(a.words[0]), citeforge::DefaultLogSources(), &archive)) {
        case citeforge::ELogExport::Exists: Fail("the archive exists already: " + Narrow(archive));
        case citeforge::ELogExport::Failed: Fail("the archive cannot be written: " + Narrow(archive));
        case citeforge::ELogExport::Written: break;
    }
    std::fprintf(Out(), "%s\n", Narrow(archive).c_str());
    return 0;
}

}  // namespace

// Exported under its plain C name so that the program can look it up after loading the module.
// argv[1] is the verb, and its arguments start at index 2.
extern "C" __attribute__((visibility("default"))) int CiteForgeExchangeVaultVerb(int argc, char** argv, FILE* out) {
    // Must come before anything is printed. With a null stream the module's own stdout stays in
    // use.
    if (out) g_out = out;
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    SArgs a = ParseArgs(argc, argv, 2);
    if (a.bad) return Usage();
    return RunVerb([&] {
        if (verb == "duplicates") return Duplicates(a);
        if (verb == "import") return Import(a);
        if (verb == "export") return Export(a);
        if (verb == "export-logs") return ExportLogs(a);
        // Marks a verb this module does not know, distinct from the 0 and 2 that the verbs above
        // return for success and for incomplete work.
        return -1;
    });
}
