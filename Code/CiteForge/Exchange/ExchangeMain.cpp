// citeforge-exchange: reads, recognises, converts and writes reference files from the command
// line, through the same readers and writers the bibliography dialogs use.
//
//   citeforge-exchange detect FILE
//   citeforge-exchange read [--format NAME] [--codepage N] FILE
//   citeforge-exchange write --format xml|endnote|noteexpress [--codepage N] IN.jsonl OUT
//   citeforge-exchange convert --from NAME [--codepage N] IN --to xml|endnote|noteexpress OUT
//
// Format names: xml, endnote, noteexpress, ris, bibtex. `read` prints one JSON object per
// accepted record and then {"accepted": N, "rejected": M}. Exit status 0 on success, 2 with a
// one-line message on standard error when a file cannot be read or written, 1 for a usage
// error. Written files: XML in UTF-8 (appended to an existing document), EndNote in UTF-8,
// NoteExpress in the ANSI code page, unless --codepage says otherwise.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Exchange/EndNoteParser.h"
#include "Code/CiteForge/Exchange/NoteExpressParser.h"
#include "Code/CiteForge/Exchange/RecordJson.h"
#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Code/CiteForge/Exchange/VemoParser.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

using Records = std::vector<std::shared_ptr<SLiteratureInfo>>;

struct SFailure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& message) { throw SFailure{message}; }

int Usage() {
    std::fputs(
        "usage: citeforge-exchange detect FILE\n"
        "       citeforge-exchange read [--format NAME] [--codepage N] FILE\n"
        "       citeforge-exchange write --format xml|endnote|noteexpress [--codepage N] IN.jsonl OUT\n"
        "       citeforge-exchange convert --from NAME [--codepage N] IN --to xml|endnote|noteexpress OUT\n"
        "format names: xml, endnote, noteexpress, ris, bibtex\n",
        stderr);
    return 1;
}

std::wstring Wide(const std::string& s) { return vemo::text::Utf8ToWide(s); }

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
        if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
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

SReferenceReadResult ReadFileRecords(const std::string& path, int format, unsigned codePage) {
    CheckReadable(path);
    const std::wstring wpath = Wide(path);
    if (codePage == 0) codePage = DetectFileCodePage(wpath);
    std::wstring text = LoadTextFile(wpath, codePage);
    if (LooksBinary(text)) Fail(path + ": not a text file");
    if (format < 0) format = DetectTextFormat(text);
    SReferenceReadResult result;
    ReadReferenceText(text, format, result);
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
    std::printf("%d %ls %u\n", format, ReferenceFormatName(format), DetectFileCodePage(wpath));
    return 0;
}

int Read(const SArgs& a) {
    if (a.words.size() != 1) return Usage();
    SReferenceReadResult result = ReadFileRecords(a.words[0], FormatOption(a, "format", false), CodePageOption(a));
    std::string out;
    for (const auto& rec : result.vecLiterature) {
        out += RecordToJson(*rec);
        out += '\n';
    }
    out += "{\"accepted\": " + std::to_string(result.vecLiterature.size()) +
           ", \"rejected\": " + std::to_string(result.nFailed) + "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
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
    WriteRecords(result.vecLiterature, to, 0, a.words[1]);
    std::printf("{\"accepted\": %zu, \"rejected\": %d}\n", result.vecLiterature.size(), result.nFailed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    SArgs a = ParseArgs(argc, argv, 2);
    if (a.bad) return Usage();
    try {
        if (verb == "detect") return Detect(a);
        if (verb == "read") return Read(a);
        if (verb == "write") return Write(a);
        if (verb == "convert") return Convert(a);
    } catch (const SFailure& f) {
        std::fprintf(stderr, "citeforge-exchange: %s\n", f.message.c_str());
        return 2;
    }
    return Usage();
}
