// citeforge-exchange: reads, recognises, converts and writes reference files from the command
// line, through the same readers and writers the bibliography dialogs use.
//
//   citeforge-exchange detect FILE
//   citeforge-exchange read [--format NAME] [--codepage N] FILE
//   citeforge-exchange write --format xml|endnote|noteexpress [--codepage N] IN.jsonl OUT
//   citeforge-exchange convert --from NAME [--codepage N] IN --to xml|endnote|noteexpress OUT
//   citeforge-exchange duplicates --conditions LIST [--folders] (--user USER [--unit GUID] | FILE)
//   citeforge-exchange import [--format NAME] FILE --user USER (--unit GUID | --new-unit NAME)
//                      (--folder GUID | --new-folder NAME) [--codepage N] [--download] [--pace-ms N]
//   citeforge-exchange export --user USER --unit GUID [--folder GUID] [--select GUID,...]
//                      --scope 1|2|3|4 --format xml|endnote|noteexpress|citation [--style FILE.els] OUT
//   citeforge-exchange export-logs PATH
//
// Format names: xml, endnote, noteexpress, ris, bibtex. `read` prints one JSON object per
// accepted record and then {"accepted": N, "rejected": M}; each rejected record is named on
// standard error with its reason ("FILE: record 3 (line 17): no title: ..."). A RIS file above
// 10,485,760 bytes is read in pieces (ReadReferenceFileInPieces), its records printed as each
// piece is read; a larger file of another format is refused. Exit status 0
// on success, 2 with a one-line message on standard error when a file cannot be read or
// written, 3 when a file yields no record (read, convert, import), 1 for a usage error. Written files: XML in UTF-8 (appended to an existing document), EndNote in UTF-8,
// NoteExpress in the ANSI code page, unless --codepage says otherwise.
//
// `duplicates` runs the duplicate check: LIST is a comma list of title, authors, year,
// source, type and file (empty with --folders alone); the records come from the running data server (all learning units
// of USER, or the one unit) or from a reference file. It prints one group a line, the head
// first, the record GUIDs (1-based record numbers for a file) separated by blanks, then
// "groups <n> records <m>". --folders (data server only) lists the records filed in more
// than one folder as groups of their own. Requests that failed, or a data server that went
// away during the search, are reported on standard error with exit status 2 after what was
// found.
//
// `import` reads the file (refused above 10,485,760 bytes, when it cannot be opened or is
// not text) and stores its records one by one into the folder of the running data server
// (a new unit or folder is made first when asked), pausing --pace-ms milliseconds (10) after
// each; --download then hands the stored records to the download service. It prints the
// preview line (records read, entries that could not be read), one "present <GUID> <title>"
// line per record merged into one the folder held already, the result message and
// "added <n> present <m> failed <k> unit <GUID> folder <GUID>" (added: what the folder
// gained; failed: the entries not read and the records not stored, so the three add up to
// the entries of the file). Entries not read and records not stored are named on standard
// error. A data server or folder that went
// away during the import ends it: the records not stored count as failed, exit status 2.
//
// `export` writes the records of a scope (1 the unit, 2 the selected records, 3 the folder,
// 4 the folder with its sub-folders, sub-folders first) as XML (UTF-8), EndNote (UTF-8),
// NoteExpress (ANSI) or citation text by the default style or --style (ANSI, ".txt"
// appended to OUT, entries numbered over the whole export), and prints
// "exported <records written> <path>".
//
// `export-logs` packs the program's log folder and the data folder's error file as the
// log-export dialog does, PATH being the archive's base path (".zip" appended unless it ends
// so), and prints the archive's path; exit status 2 when the archive exists already or
// cannot be written.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Duplicate/DuplicateFinder.h"
#include "Code/CiteForge/Duplicate/VaultRecords.h"
#include "Code/CiteForge/Exchange/EndNoteParser.h"
#include "Code/CiteForge/Exchange/NoteExpressParser.h"
#include "Code/CiteForge/Exchange/RecordJson.h"
#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Code/CiteForge/Exchange/VemoParser.h"
#include "Code/CiteForge/Transfer/ImportNames.h"
#include "Code/CiteForge/Transfer/LogExport.h"
#include "Code/CiteForge/Transfer/ProgressTask.h"
#include "Code/CiteForge/Transfer/ReferenceExport.h"
#include "Common/Console/ResultOutput.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

using Records = std::vector<std::shared_ptr<SLiteratureInfo>>;

struct SFailure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& message) { throw SFailure{message}; }

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: citeforge-exchange detect FILE\n"
    "       citeforge-exchange read [--format NAME] [--codepage N] FILE\n"
    "       citeforge-exchange write --format xml|endnote|noteexpress [--codepage N] IN.jsonl OUT\n"
    "       citeforge-exchange convert --from NAME [--codepage N] IN --to xml|endnote|noteexpress OUT\n"
    "       citeforge-exchange duplicates --conditions LIST [--folders] (--user USER [--unit GUID] | FILE)\n"
    "       citeforge-exchange import [--format NAME] FILE --user USER (--unit GUID | --new-unit NAME)\n"
    "                          (--folder GUID | --new-folder NAME) [--codepage N] [--download] [--pace-ms N]\n"
    "       citeforge-exchange export --user USER --unit GUID [--folder GUID] [--select GUID,...]\n"
    "                          --scope 1|2|3|4 --format xml|endnote|noteexpress|citation [--style FILE.els] OUT\n"
    "       citeforge-exchange export-logs PATH\n"
    "format names: xml, endnote, noteexpress, ris, bibtex\n"
    "conditions: title, authors, year, source, type, file\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

std::wstring Wide(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string Narrow(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// Options "--name value" and the remaining words, in order.
struct SArgs {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> words;
    bool bad = false;

    const std::string* Option(const char* name) const {
        for (const auto& [k, v] : options) {
            if (k == name) return &v;
        }
        return nullptr;
    }
};

SArgs ParseArgs(int argc, char** argv, int from) {
    SArgs a;
    for (int i = from; i < argc; ++i) {
        std::string w = argv[i];
        if (w == "--folders" || w == "--download") {
            a.options.emplace_back(w.substr(2), "");
        } else if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
            if (i + 1 >= argc) {
                a.bad = true;
                break;
            }
            a.options.emplace_back(w.substr(2), argv[++i]);
        } else {
            a.words.push_back(w);
        }
    }
    return a;
}

int FormatOption(const SArgs& a, const char* name, bool writable) {
    const std::string* v = a.Option(name);
    if (!v) return -1;
    int f = ReferenceFormatFromName(Wide(*v));
    if (f < 0 || (writable && f != eRefFormatXml && f != eRefFormatEndNote && f != eRefFormatNoteExpress)) {
        Fail("unknown " + std::string(writable ? "output " : "") + "format: " + *v);
    }
    return f;
}

unsigned CodePageOption(const SArgs& a) {
    const std::string* v = a.Option("codepage");
    if (!v) return 0;
    char* end = nullptr;
    unsigned long n = std::strtoul(v->c_str(), &end, 10);
    if (v->empty() || *end || n == 0 || n > 65535 || (n != 1200 && n != 1201 && !IsValidCodePage(n))) {
        Fail("unknown code page: " + *v);
    }
    return static_cast<unsigned>(n);
}

// Refuses what the readers cannot take: missing files, files above the size limit.
void CheckReadable(const std::string& path) {
    int64_t size = 0;
    switch (CheckReferenceFile(Wide(path), &size)) {
    case EReferenceFileState::Readable:
        return;
    case EReferenceFileState::Missing:
        Fail(path + ": cannot be opened for reading");
    case EReferenceFileState::TooLarge:
        Fail(path + ": " + std::to_string(size) + " bytes; reference files above " +
             std::to_string(kMaxReferenceFileBytes) + " bytes are not read");
    }
}

// Text of a binary file: a zero character among the first 8000 is not found in text.
bool LooksBinary(const std::wstring& text) {
    size_t n = text.size() < 8000 ? text.size() : 8000;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == 0) return true;
    }
    return false;
}

// The records a reader could not take, one line each on standard error.
void ReportRejected(const std::string& path, const SReferenceReadResult& result) {
    for (const auto& r : result.vecRejected) {
        std::fprintf(stderr, "citeforge-exchange: %s: %s\n", path.c_str(),
                     vemo::text::WideToUtf8(DescribeRejection(r, false)).c_str());
    }
}

// A file of which no record could be read: exit status 3.
struct SNoRecord {
    std::string message;
};

void RequireRecords(const std::string& path, const SReferenceReadResult& result) {
    if (!result.vecLiterature.empty()) return;
    throw SNoRecord{path + ": no record could be read" +
                    (result.nFailed ? " (" + std::to_string(result.nFailed) + " rejected)" : std::string())};
}

SReferenceReadResult ReadFileRecords(const std::string& path, int format, unsigned codePage) {
    CheckReadable(path);
    const std::wstring wpath = Wide(path);
    if (codePage == 0) codePage = DetectFileCodePage(wpath);
    std::wstring text = LoadTextFile(wpath, codePage);
    if (LooksBinary(text)) Fail(path + ": not a text file");
    if (format < 0) format = DetectTextFormat(text);
    SReferenceReadResult result;
    ReadReferenceText(text, format, result);
    ReportRejected(path, result);
    return result;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) Fail(path + ": cannot be written");
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        ok = WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) && wrote > 0;
        done += wrote;
    }
    CloseHandle(h);
    if (!ok) Fail(path + ": cannot be written");
}

void WriteRecords(const Records& records, int format, unsigned codePage, const std::string& out) {
    const std::wstring wout = Wide(out);
    std::wstring text;
    switch (format) {
    case eRefFormatXml: {
        // Appends to the document the file already holds (a new one when it holds none).
        std::wstring existing;
        if (CheckReferenceFile(wout) == EReferenceFileState::Readable) {
            existing = LoadTextFile(wout, DetectFileCodePage(wout));
        }
        text = VemoParser::ExportText(records, existing);
        if (codePage == 0) codePage = CP_UTF8;
        break;
    }
    case eRefFormatEndNote:
        text = EndNoteParser::ExportText(records, L"");
        if (codePage == 0) codePage = CP_UTF8;
        break;
    default:
        text = NoteExpressParser::ExportText(records, L"");
        if (codePage == 0) codePage = GetACP();
        break;
    }
    std::string bytes;
    if (codePage == 1200 || codePage == 1201) {
        std::u16string units = vemo::text::WideToUtf16(text);
        bytes.reserve(2 + units.size() * 2);
        bytes += codePage == 1200 ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t u : units) {
            char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
            bytes += codePage == 1200 ? lo : hi;
            bytes += codePage == 1200 ? hi : lo;
        }
    } else {
        bytes = vemo::text::ConvertToCodePage(text, codePage);
    }
    WriteBytes(out, bytes);
}

// The whole file (a `read` output may be larger than the reference files it came from).
std::string ReadAllBytes(const std::string& path) {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) Fail(path + ": cannot be opened for reading");
    std::string bytes;
    char buffer[1 << 16];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(h);
    return bytes;
}

Records ReadJsonLines(const std::string& path) {
    std::string bytes = ReadAllBytes(path);
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    Records records;
    size_t lineNo = 0;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto rec = std::make_shared<SLiteratureInfo>();
        bool isRecord = false;
        std::string why;
        if (!RecordFromJson(line, *rec, &isRecord, &why)) {
            Fail(path + ":" + std::to_string(lineNo) + ": " + why.substr(0, why.find('\n')));
        }
        if (isRecord) records.push_back(std::move(rec));
    }
    return records;
}

int Detect(const SArgs& a) {
    if (a.words.size() != 1 || !a.options.empty()) return Usage();
    const std::string& path = a.words[0];
    CheckReadable(path);
    const std::wstring wpath = Wide(path);
    int format = DetectReferenceFormat(wpath);
    if (format < 0) Fail(path + ": cannot be opened for reading");
    std::fprintf(vemo::console::ResultOutput(), "%d %ls %u\n", format, ReferenceFormatName(format), DetectFileCodePage(wpath));
    return 0;
}

// The JSON lines of the records, appended to `out`.
void AppendJsonLines(std::string& out, const Records& records) {
    for (const auto& rec : records) {
        out += RecordToJson(*rec);
        out += '\n';
    }
}

// A RIS file of any size, piece by piece: each piece's lines are written as it is read.
int ReadInPieces(const std::string& path, unsigned codePage) {
    const std::wstring wpath = Wide(path);
    if (codePage == 0) codePage = DetectFileCodePage(wpath);
    if (LooksBinary(LoadTextHead(wpath, codePage))) Fail(path + ": not a text file");
    size_t accepted = 0;
    int32_t rejected = 0;
    std::string out;
    const bool opened = ReadReferenceFileInPieces(wpath, codePage, eRefFormatRis, [&](SReferenceReadResult& piece) {
        ReportRejected(path, piece);
        accepted += piece.vecLiterature.size();
        rejected += piece.nFailed;
        out.clear();
        AppendJsonLines(out, piece.vecLiterature);
        std::fwrite(out.data(), 1, out.size(), vemo::console::ResultOutput());
        return true;
    });
    if (!opened) Fail(path + ": cannot be opened for reading");
    out = "{\"accepted\": " + std::to_string(accepted) + ", \"rejected\": " + std::to_string(rejected) + "}\n";
    std::fwrite(out.data(), 1, out.size(), vemo::console::ResultOutput());
    std::fflush(vemo::console::ResultOutput());
    SReferenceReadResult none;
    none.nFailed = rejected;
    if (accepted == 0) RequireRecords(path, none);
    return 0;
}

int Read(const SArgs& a) {
    if (a.words.size() != 1) return Usage();
    const std::string& path = a.words[0];
    const int format = FormatOption(a, "format", false);
    const unsigned codePage = CodePageOption(a);
    int64_t size = 0;
    const EReferenceFileState state = CheckReferenceFile(Wide(path), &size);
    if (state == EReferenceFileState::Missing) Fail(path + ": cannot be opened for reading");
    if (state == EReferenceFileState::TooLarge) {
        // Read in pieces when the format allows it (recognised by the file's first lines).
        const unsigned inCodePage = codePage != 0 ? codePage : DetectFileCodePage(Wide(path));
        const int detected = format >= 0 ? format : DetectTextFormat(LoadTextHead(Wide(path), inCodePage));
        if (!CanReadInPieces(detected))
            Fail(path + ": " + std::to_string(size) + " bytes; " + Narrow(ReferenceFormatName(detected)) +
                 " files above " + std::to_string(kMaxReferenceFileBytes) + " bytes are not read (RIS files of any size are)");
        return ReadInPieces(path, inCodePage);
    }
    SReferenceReadResult result = ReadFileRecords(path, format, codePage);
    std::string out;
    AppendJsonLines(out, result.vecLiterature);
    out += "{\"accepted\": " + std::to_string(result.vecLiterature.size()) +
           ", \"rejected\": " + std::to_string(result.nFailed) + "}\n";
    std::fwrite(out.data(), 1, out.size(), vemo::console::ResultOutput());
    std::fflush(vemo::console::ResultOutput());
    RequireRecords(path, result);
    return 0;
}

int Write(const SArgs& a) {
    if (a.words.size() != 2) return Usage();
    int format = FormatOption(a, "format", true);
    if (format < 0) return Usage();
    WriteRecords(ReadJsonLines(a.words[0]), format, CodePageOption(a), a.words[1]);
    return 0;
}

int Convert(const SArgs& a) {
    // convert --from NAME IN --to NAME OUT: the input file follows --from's value.
    if (a.words.size() != 2) return Usage();
    int to = FormatOption(a, "to", true);
    if (to < 0 || !a.Option("from")) return Usage();
    SReferenceReadResult result = ReadFileRecords(a.words[0], FormatOption(a, "from", false), CodePageOption(a));
    RequireRecords(a.words[0], result);
    WriteRecords(result.vecLiterature, to, 0, a.words[1]);
    std::fprintf(vemo::console::ResultOutput(), "{\"accepted\": %zu, \"rejected\": %d}\n", result.vecLiterature.size(), result.nFailed);
    return 0;
}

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
    std::fwrite(out.data(), 1, out.size(), vemo::console::ResultOutput());
    std::fflush(vemo::console::ResultOutput());
}

struct SVaultSearch {
    citeforge::DuplicateGroups groups;
    std::string loadFailure;  // the requests for records that failed
    std::string lost;         // the data server went away during the search
};

SVaultSearch SearchVault(const citeforge::SDuplicateQuery& base, const std::wstring& user, const std::wstring& unit) {
    ISwitchboard::Initialize(-1);
    struct SRelease {
        ~SRelease() { ISwitchboard::Uninitialize(); }
    } release;
    ISwitchboard& sb = ISwitchboard::Instance();
    citeforge::SVaultLoad load = citeforge::LoadVaultRecords(sb, user, unit);
    if (load.failures && load.records == 0) {
        Fail("the records of " + Narrow(user) + " cannot be read: " + Narrow(sb.GetErrorText(load.firstError)));
    }
    SVaultSearch result;
    if (load.failures) {
        result.loadFailure = std::to_string(load.failures) + " request(s) for records failed, the first: " +
                             Narrow(sb.GetErrorText(load.firstError));
    }
    std::atomic<int32_t>& stop = citeforge::DuplicateStopFlag();
    stop = 0;
    std::atomic<int> lost{0};
    citeforge::SDuplicateQuery query = base;
    if (query.folders) query.folderCount = citeforge::VaultFolderCounter(sb, user, stop, lost);
    result.groups = citeforge::FindDuplicates(load.units, query, stop);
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

int Duplicates(const SArgs& a) {
    const std::string* conditions = a.Option("conditions");
    const std::string* user = a.Option("user");
    const std::string* unit = a.Option("unit");
    const bool folders = a.Option("folders") != nullptr;
    for (const auto& [k, v] : a.options) {
        if (k != "conditions" && k != "user" && k != "unit" && k != "folders") return Usage();
    }
    if (!conditions) return Usage();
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
        result.vecLiterature[i]->sLiterGuid = std::to_wstring(i + 1);
        list.push_back(result.vecLiterature[i]);
    }
    std::atomic<int32_t> stop{0};
    PrintGroups(citeforge::FindDuplicates(units, query, stop));
    return 0;
}

// Options a verb accepts; any other is a usage error.
bool OnlyOptions(const SArgs& a, std::initializer_list<const char*> names) {
    for (const auto& [k, v] : a.options) {
        bool known = false;
        for (const char* n : names) known = known || k == n;
        if (!known) return false;
    }
    return true;
}

int IntOption(const SArgs& a, const char* name, int fallback, int low, int high) {
    const std::string* v = a.Option(name);
    if (!v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    if (v->empty() || *end || n < low || n > high) Fail("bad --" + std::string(name) + ": " + *v);
    return static_cast<int>(n);
}

// The results of the worker as the progress window receives them: posted, in order.
class CPostedResults : public citeforge::IProgressSink {
public:
    void PostProgressResult(uintptr_t code, intptr_t value) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_posted.emplace_back(code, value);
        m_changed.notify_all();
    }
    // Waits for the worker's last message (code 1, or for task 0 its 0 or 2).
    std::vector<std::pair<uintptr_t, intptr_t>> WaitEnd() {
        std::unique_lock<std::mutex> l(m_lock);
        m_changed.wait(l, [&] { return !m_posted.empty() && m_posted.back().first <= 2; });
        return m_posted;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::pair<uintptr_t, intptr_t>> m_posted;
};

// The data middle layer for one command; its start and end lines go to standard error.
class CVaultSession {
public:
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

struct SImportRun {
    std::string printed;    // the lines for standard output
    std::string notStored;  // the records not stored, for standard error
    std::string problem;    // for standard error, exit status 2
};

SImportRun RunImport(const SArgs& a, const Records& records, int32_t unread) {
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
        vunGuid = v->sVunGuid;
    } else {
        vunGuid = Wide(*unit);
        auto v = std::make_shared<SVunInfo>();
        if (int rc = sb.GetVun(v, vunGuid, user, -1, 0)) Fail("learning unit " + *unit + ": " + session.ErrorText(rc));
    }
    std::wstring folderGuid;
    if (newFolder) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = Wide(*newFolder);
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

    citeforge::CProgressTask task(sb, user);
    const int code = a.Option("download") ? citeforge::eProgressImportDownload : citeforge::eProgressImport;
    task.SetTask(vunGuid, folderGuid, code, L"", L"", L"导入题录", records);
    task.SetPace(std::chrono::milliseconds(IntOption(a, "pace-ms", 10, 0, 60000)));
    task.SetUnreadRecords(unread);
    CPostedResults posted;
    std::thread worker([&] { task.WordProc(posted); });
    const auto results = posted.WaitEnd();
    worker.join();
    for (const auto& [title, guid] : task.PresentRecords()) run.printed += "present " + Narrow(guid) + " " + Narrow(title) + "\n";
    for (const auto& [c, v] : results) {
        citeforge::SProgressOutcome outcome = task.OnProgressResult(c, v);
        if (!outcome.text.empty()) run.printed += Narrow(outcome.text) + "\n";
        if (outcome.endCode == 2) run.printed += Narrow(L"导入题录失败，是否重新选择？") + "\n";
        if (outcome.endCode != 0) break;
    }
    run.printed += "added " + std::to_string(task.Added()) + " present " + std::to_string(task.Present()) +
                   " failed " + std::to_string(task.Failed()) + " unit " + Narrow(vunGuid) + " folder " +
                   Narrow(folderGuid) + "\n";
    for (const auto& [title, code] : task.FailedRecords()) {
        run.notStored += "not stored: " + Narrow(title) + ": " + session.ErrorText(code) + "\n";
    }
    if (task.LostCode()) {
        run.problem = "the import ended early: " + session.ErrorText(task.LostCode());
    }
    return run;
}

int Import(const SArgs& a) {
    if (a.words.size() != 1 ||
        !OnlyOptions(a, {"format", "user", "unit", "new-unit", "folder", "new-folder", "codepage", "download", "pace-ms"})) {
        return Usage();
    }
    const std::string* user = a.Option("user");
    if (!user || user->empty()) return Usage();
    if ((a.Option("unit") != nullptr) == (a.Option("new-unit") != nullptr)) return Usage();
    if ((a.Option("folder") != nullptr) == (a.Option("new-folder") != nullptr)) {
        Fail("the records go into a folder: give --folder or --new-folder");
    }
    if (const std::string* n = a.Option("new-unit")) {
        std::wstring why = citeforge::ValidateVunName(Wide(*n));
        if (!why.empty()) Fail(Narrow(why));
    }
    if (const std::string* n = a.Option("new-folder")) {
        std::wstring why = citeforge::ValidateFolderName(Wide(*n));
        if (!why.empty()) Fail(Narrow(why));
    }
    const std::string& path = a.words[0];
    switch (CheckReferenceFile(Wide(path))) {
    case EReferenceFileState::Readable:
        break;
    case EReferenceFileState::Missing:
        Fail(path + ": " + Narrow(L"您选择的文件不存在或无法共享读，请选择有效文件。"));
    case EReferenceFileState::TooLarge:
        Fail(path + ": " + Narrow(L"请选择小于10M的文件。"));
    }
    SReferenceReadResult read = ReadFileRecords(path, FormatOption(a, "format", false), CodePageOption(a));
    if (read.vecLiterature.empty()) {
        // Nothing to store: no unit or folder is made either.
        std::fprintf(vemo::console::ResultOutput(), "%s\n", Narrow(L"没有找到匹配的记录，请确认您选择了正确的过滤器").c_str());
        std::fflush(vemo::console::ResultOutput());
        RequireRecords(path, read);
    }
    // What the preview shows: the records read and the entries that could not be read.
    std::fprintf(vemo::console::ResultOutput(), "%s\n", Narrow(L"预览结果：成功" + std::to_wstring(read.vecLiterature.size()) + L"条，失败" +
                                std::to_wstring(read.nFailed) + L"条。（提示：若导入出现乱码，则尝试更改文件编码）")
                             .c_str());
    std::fflush(vemo::console::ResultOutput());
    SImportRun run = RunImport(a, read.vecLiterature, read.nFailed);
    std::fwrite(run.printed.data(), 1, run.printed.size(), vemo::console::ResultOutput());
    std::fflush(vemo::console::ResultOutput());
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
    const int scope = IntOption(a, "scope", 0, 1, 4);
    const int f = ExportFormat(*format);
    const std::string* folder = a.Option("folder");
    if ((scope == 3 || scope == 4) && !folder) Fail("scope " + std::to_string(scope) + " needs --folder");
    std::set<std::wstring> selected;
    if (const std::string* list = a.Option("select")) {
        std::wstring rest = Wide(*list);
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
            printed = "exported " + std::to_string(exporter.RecordsWritten()) + " " + Narrow(exporter.TargetPath(f)) + "\n";
        }
    }
    if (printed.empty()) Fail(problem);
    std::fwrite(printed.data(), 1, printed.size(), vemo::console::ResultOutput());
    return 0;
}

int ExportLogs(const SArgs& a) {
    if (a.words.size() != 1 || !a.options.empty()) return Usage();
    std::wstring archive;
    switch (citeforge::ExportLogArchive(Wide(a.words[0]), citeforge::DefaultLogSources(), &archive)) {
        case citeforge::ELogExport::Exists: Fail("the archive exists already: " + Narrow(archive));
        case citeforge::ELogExport::Failed: Fail("the archive cannot be written: " + Narrow(archive));
        case citeforge::ELogExport::Written: break;
    }
    std::fprintf(vemo::console::ResultOutput(), "%s\n", Narrow(archive).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The libraries' start lines go to standard error from here on.
    vemo::console::ResultOutput();
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    SArgs a = ParseArgs(argc, argv, 2);
    if (a.bad) return Usage();
    try {
        if (verb == "detect") return Detect(a);
        if (verb == "read") return Read(a);
        if (verb == "write") return Write(a);
        if (verb == "convert") return Convert(a);
        if (verb == "duplicates") return Duplicates(a);
        if (verb == "import") return Import(a);
        if (verb == "export") return Export(a);
        if (verb == "export-logs") return ExportLogs(a);
    } catch (const SFailure& f) {
        std::fprintf(stderr, "citeforge-exchange: %s\n", f.message.c_str());
        return 2;
    } catch (const SNoRecord& f) {
        std::fprintf(stderr, "citeforge-exchange: %s\n", f.message.c_str());
        return 3;
    }
    return Usage();
}
