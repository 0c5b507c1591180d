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
// standard error with its reason ("FILE: record 3 (line 17): no title: ..."). A file of any
// size and format is read in pieces (ReadReferenceFileInPieces), its records printed on a
// thread of their own as each piece is read, in memory that does not grow with the file; only
// a file of at most 10,485,760 bytes whose format its first megabyte does not settle (no
// --format given) is loaded whole to tell it, and read so. Exit status 0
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
// `import` reads the file (refused when it cannot be opened or is not text; one above
// 10,485,760 bytes is read once for the preview's counts and again piece by piece, each
// piece's records stored as they are read) and stores its records
// one by one into the folder of the running data server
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
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Code/CiteForge/Exchange/EndNoteParser.h"
#include "Code/CiteForge/Exchange/ExchangeCommon.h"
#include "Code/CiteForge/Exchange/NoteExpressParser.h"
#include "Code/CiteForge/Exchange/RecordJson.h"
#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Code/CiteForge/Exchange/VemoParser.h"
#include "Common/Console/ResultOutput.h"
#include "Platform/System/Files.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

using namespace exchange_tool;

namespace {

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
        // Appends to the document the file already holds (a new one when it holds none),
        // whatever its size: the document is rebuilt whole.
        std::wstring existing;
        if (CheckReferenceFile(wout) != EReferenceFileState::Missing) {
            existing = LoadTextFile(wout, DetectFileCodePage(wout), INT64_MAX);
            if (existing.empty() && CheckReferenceFile(wout) == EReferenceFileState::TooLarge)
                Fail(out + ": cannot be read to append to");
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
        AppendRecordJson(out, *rec);
        out += '\n';
    }
}

// Writes the JSON lines of the pieces handed to it on a thread of its own, in the order they
// came, while the reader goes on with the next piece: a whole-process read then takes about
// as long as the reading alone. At most kWaiting pieces wait, so memory stays bounded by a
// few pieces whatever the file's size. The records written go back to the reading thread to
// be freed there (freed on the writer's thread, each block would go back to the reader's
// arena under its lock, against the reader's own allocations).
class CPieceWriter {
public:
    explicit CPieceWriter(FILE* out) : m_out(out), m_thread([this] { Run(); }) {}
    ~CPieceWriter() { Finish(); }

    void Hand(Records records) {
        std::deque<Records> written;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_room.wait(lock, [&] { return m_waiting.size() < kWaiting; });
            m_waiting.push_back(std::move(records));
            written.swap(m_written);
        }
        m_ready.notify_one();
    }

    // Every piece handed is written when this returns.
    void Finish() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_done) return;
            m_done = true;
        }
        m_ready.notify_one();
        m_thread.join();
    }

private:
    static constexpr size_t kWaiting = 2;

    void Run() {
        std::string out;
        for (;;) {
            Records records;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_ready.wait(lock, [&] { return m_done || !m_waiting.empty(); });
                if (m_waiting.empty()) return;
                records = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            m_room.notify_one();
            out.clear();
            AppendJsonLines(out, records);
            std::fwrite(out.data(), 1, out.size(), m_out);
            std::lock_guard<std::mutex> lock(m_lock);
            m_written.push_back(std::move(records));
        }
    }

    FILE* m_out;
    std::mutex m_lock;
    std::condition_variable m_ready, m_room;
    std::deque<Records> m_waiting, m_written;
    bool m_done = false;
    std::thread m_thread;
};

// Whether the text's first character (after a byte-order mark and blanks) may open markup: a
// text that begins so may be an XML document, whatever its first lines hold.
bool MayBeMarkup(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c == 0xFEFF || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || std::iswspace(static_cast<wint_t>(c)))
            continue;
        return c == L'<';
    }
    return false;
}

// The format of a file read in pieces, by its first lines: what a file above 10,485,760 bytes
// is read as; for a smaller one, what its whole text would be recognised as, or -1 when its
// first megabyte does not settle that (the test of a later format could hold further on, or
// the whole may be an XML document).
int FormatByHead(const std::wstring& path, int64_t size, unsigned codePage) {
    const std::wstring head = LoadTextHead(path, codePage);
    const int format = DetectTextFormat(head);
    if (size > kMaxReferenceFileBytes || size < static_cast<int64_t>(kFormatHeadBytes)) return format;
    // RIS is the first test after XML's, which only a text that may be markup passes.
    return format == eRefFormatRis && !MayBeMarkup(head) ? format : -1;
}

// The binary test of the whole text (its first 8,000 characters) on the file's first 32,768
// bytes, which hold them, taken as they stand (not cut at a line end).
bool HeadLooksBinary(const std::wstring& path, unsigned codePage) {
    return LooksBinary(LoadTextHead(path, codePage, 32768, false));
}

// A file of any size, piece by piece: each piece's lines are written as it is read.
int ReadInPieces(const std::string& path, unsigned codePage, int format) {
    const std::wstring wpath = Wide(path);
    size_t accepted = 0;
    int32_t rejected = 0;
    FILE* const output = vemo::console::ResultOutput();
    bool opened;
    {
        CPieceWriter writer(output);
        opened = ReadReferenceFileInPieces(wpath, codePage, format, [&](SReferenceReadResult& piece) {
            ReportRejected(path, piece);
            accepted += piece.vecLiterature.size();
            rejected += piece.nFailed;
            writer.Hand(std::move(piece.vecLiterature));
            return true;
        });
    }
    if (!opened) Fail(path + ": cannot be opened for reading");
    const std::string out =
        "{\"accepted\": " + std::to_string(accepted) + ", \"rejected\": " + std::to_string(rejected) + "}\n";
    std::fwrite(out.data(), 1, out.size(), output);
    std::fflush(output);
    SReferenceReadResult none;
    none.nFailed = rejected;
    if (accepted == 0) RequireRecords(path, none);
    return 0;
}

int Read(const SArgs& a) {
    if (a.words.size() != 1) return Usage();
    const std::string& path = a.words[0];
    const std::wstring wpath = Wide(path);
    int format = FormatOption(a, "format", false);
    unsigned codePage = CodePageOption(a);
    int64_t size = 0;
    if (CheckReferenceFile(wpath, &size) == EReferenceFileState::Missing) Fail(path + ": cannot be opened for reading");
    if (codePage == 0) codePage = DetectFileCodePage(wpath);
    if (size > 0) {
        const int known = format >= 0 ? format : FormatByHead(wpath, size, codePage);
        if (known >= 0) {
            if (HeadLooksBinary(wpath, codePage)) Fail(path + ": not a text file");
            return ReadInPieces(path, codePage, known);
        }
    }
    // Loaded whole to be recognised; an empty file reads as no record.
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

bool IsVaultVerb(const std::string& verb) {
    return verb == "duplicates" || verb == "import" || verb == "export" || verb == "export-logs";
}

// The module: beside the program, or, for a program copied elsewhere, beside the readers'
// library it runs on.
HMODULE LoadVaultModule() {
    if (HMODULE module = LoadLibraryW(L"libCiteForgeExchangeVault")) return module;
    HMODULE readers = nullptr;
    std::wstring path(4096, L'\0');
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&ReadReferenceText)), &readers))
        return nullptr;
    path.resize(GetModuleFileNameW(readers, path.data(), static_cast<DWORD>(path.size())));
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return nullptr;
    return LoadLibraryW((path.substr(0, slash + 1) + L"libCiteForgeExchangeVault.so").c_str());
}

// Runs a verb of the module; status 2 when it cannot be loaded.
int RunVaultVerb(int argc, char** argv) {
    HMODULE module = LoadVaultModule();
    auto entry = module ? reinterpret_cast<VaultVerbEntry>(reinterpret_cast<void*>(GetProcAddress(module, kVaultVerbEntry)))
                        : nullptr;
    if (!entry) {
        std::fprintf(stderr, "citeforge-exchange: the module of %s (libCiteForgeExchangeVault) cannot be loaded\n", argv[1]);
        return 2;
    }
    return entry(argc, argv, vemo::console::ResultOutput());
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
    if (IsVaultVerb(verb)) return RunVaultVerb(argc, argv);
    return RunVerb([&] {
        if (verb == "detect") return Detect(a);
        if (verb == "read") return Read(a);
        if (verb == "write") return Write(a);
        if (verb == "convert") return Convert(a);
        return -1;
    });
}
