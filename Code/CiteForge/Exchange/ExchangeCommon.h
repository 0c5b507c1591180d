#pragma once
// What the two halves of citeforge-exchange share: its options, its failures (a message and
// exit status 2, or 3 for a file without a record), its usage text and reading a reference
// file whole. The program runs detect, read, write and convert itself; the verbs that reach
// the data server or the styles (duplicates, import, export, export-logs) live in the module
// libCiteForgeExchangeVault, loaded only for them (ExchangeVaultVerbs.cpp), so that a read
// does not start the libraries those need.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace exchange_tool {

using Records = std::vector<std::shared_ptr<SLiteratureInfo>>;

struct SFailure {
    std::string message;
};

[[noreturn]] inline void Fail(const std::string& message) { throw SFailure{message}; }

// What --help prints, and a usage error on standard error.
inline constexpr char kUsage[] =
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

inline int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

inline std::wstring Wide(const std::string& s) { return vemo::text::Utf8ToWide(s); }
inline std::string Narrow(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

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

inline SArgs ParseArgs(int argc, char** argv, int from) {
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

inline int FormatOption(const SArgs& a, const char* name, bool writable) {
    const std::string* v = a.Option(name);
    if (!v) return -1;
    int f = ReferenceFormatFromName(Wide(*v));
    if (f < 0 || (writable && f != eRefFormatXml && f != eRefFormatEndNote && f != eRefFormatNoteExpress)) {
        Fail("unknown " + std::string(writable ? "output " : "") + "format: " + *v);
    }
    return f;
}

inline unsigned CodePageOption(const SArgs& a) {
    const std::string* v = a.Option("codepage");
    if (!v) return 0;
    char* end = nullptr;
    unsigned long n = std::strtoul(v->c_str(), &end, 10);
    if (v->empty() || *end || n == 0 || n > 65535 || (n != 1200 && n != 1201 && !IsValidCodePage(n))) {
        Fail("unknown code page: " + *v);
    }
    return static_cast<unsigned>(n);
}

// Refuses what the readers cannot take: files that cannot be opened for reading.
inline void CheckReadable(const std::string& path) {
    if (CheckReferenceFile(Wide(path)) == EReferenceFileState::Missing) Fail(path + ": cannot be opened for reading");
}

// Text of a binary file: a zero character among the first 8000 is not found in text.
inline bool LooksBinary(const std::wstring& text) {
    size_t n = text.size() < 8000 ? text.size() : 8000;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == 0) return true;
    }
    return false;
}

// The records a reader could not take, one line each on standard error.
inline void ReportRejected(const std::string& path, const SReferenceReadResult& result) {
    for (const auto& r : result.vecRejected) {
        std::fprintf(stderr, "citeforge-exchange: %s: %s\n", path.c_str(),
                     vemo::text::WideToUtf8(DescribeRejection(r, false)).c_str());
    }
}

// A file of which no record could be read: exit status 3.
struct SNoRecord {
    std::string message;
};

inline void RequireRecords(const std::string& path, const SReferenceReadResult& result) {
    if (!result.vecLiterature.empty()) return;
    throw SNoRecord{path + ": no record could be read" +
                    (result.nFailed ? " (" + std::to_string(result.nFailed) + " rejected)" : std::string())};
}

inline SReferenceReadResult ReadFileRecords(const std::string& path, int format, unsigned codePage) {
    CheckReadable(path);
    const std::wstring wpath = Wide(path);
    if (codePage == 0) codePage = DetectFileCodePage(wpath);
    if (CheckReferenceFile(wpath) == EReferenceFileState::TooLarge) {
        // Not loaded whole: recognised by its first lines, read a piece at a time.
        const std::wstring head = LoadTextHead(wpath, codePage);
        if (LooksBinary(head)) Fail(path + ": not a text file");
        if (format < 0) format = DetectTextFormat(head);
        SReferenceReadResult result;
        ReadReferenceFile(wpath, codePage, format, result);
        ReportRejected(path, result);
        return result;
    }
    std::wstring text = LoadTextFile(wpath, codePage);
    if (LooksBinary(text)) Fail(path + ": not a text file");
    if (format < 0) format = DetectTextFormat(text);
    SReferenceReadResult result;
    ReadReferenceText(text, format, result);
    ReportRejected(path, result);
    return result;
}

// Options a verb accepts; any other is a usage error.
inline bool OnlyOptions(const SArgs& a, std::initializer_list<const char*> names) {
    for (const auto& [k, v] : a.options) {
        bool known = false;
        for (const char* n : names) known = known || k == n;
        if (!known) return false;
    }
    return true;
}

inline int IntOption(const SArgs& a, const char* name, int fallback, int low, int high) {
    const std::string* v = a.Option(name);
    if (!v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    if (v->empty() || *end || n < low || n > high) Fail("bad --" + std::string(name) + ": " + *v);
    return static_cast<int>(n);
}

// Runs a verb (a function answering its exit status, or -1 for a verb it does not know) with
// the tool's failures reported: a usage error for an unknown verb, status 2 or 3 with the
// failure's line on standard error.
template <class Verb>
int RunVerb(Verb&& verb) {
    try {
        const int status = verb();
        return status >= 0 ? status : Usage();
    } catch (const SFailure& f) {
        std::fprintf(stderr, "citeforge-exchange: %s\n", f.message.c_str());
        return 2;
    } catch (const SNoRecord& f) {
        std::fprintf(stderr, "citeforge-exchange: %s\n", f.message.c_str());
        return 3;
    }
}

// The module's entry: runs argv[1] (one of its verbs) with the options from argv[2] on, its
// result lines written to `out` (the program's ResultOutput()), and answers the exit status,
// its failures written to standard error as the program writes its own.
using VaultVerbEntry = int (*)(int argc, char** argv, FILE* out);
inline constexpr char kVaultVerbEntry[] = "CiteForgeExchangeVaultVerb";

}  // namespace exchange_tool
