/*
 * Reads and writes ini files behind the private-profile calls. Nothing is cached: a call loads the
 * file into a Doc of lines, and Classify interprets each line when it is looked at. The getters
 * load without the lock and copy their result out through CopyValue or CopyList. The writers pass
 * a change to Update, which locks, loads, applies the change and replaces the file only if
 * something was changed. The first section and the first key of a name win, compared without case.
 */
#include "Platform/System/Ini.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/FileSupport.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Path.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/Text/Unicode.h"

using namespace vemo::platform;
namespace fs = vemo::platform::filesupport;

namespace {

// ---------------------------------------------------------------------------------------------
// An ini file as lines. Lines read from an 8-bit file keep their bytes, so a rewrite leaves
// every line it does not change exactly as it was.

enum class Encoding { kAnsi, kUtf8Bom, kUtf16 };

// text is what lookups and edits work on. While keepRaw is set, Serialise writes raw instead, so
// whoever changes text must clear keepRaw or the change is lost.
struct Line {
    std::wstring text;
    std::string raw;  // original bytes (8-bit files) while the line is unchanged
    bool keepRaw = false;
    std::string eol;  // "\r\n", "\n" or "" (last line without a break)
};

struct Doc {
    Encoding enc = Encoding::kAnsi;
    std::vector<Line> lines;
    std::string eol = "\r\n";  // for new lines
};

// Splits the bytes at "\n" and picks the encoding from the byte order mark. "a\r\nb" gives two
// lines, "a" with eol "\r\n" and "b" with an empty eol; a break at the very end adds no empty
// line.
void ParseInto(const std::string& bytes, Doc& doc) {
    doc.lines.clear();
    bool firstEol = true;
    auto eolOf = [&](bool cr) {
        std::string e = cr ? "\r\n" : "\n";
        // The first break in the file decides the break used for new lines; later ones are kept
        // line by line but do not change it.
        if (firstEol) {
            doc.eol = e;
            firstEol = false;
        }
        return e;
    };
    // UTF-16 lines keep no raw bytes, so Serialise encodes them again from text.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        doc.enc = Encoding::kUtf16;
        std::wstring all = vemo::text::DecodeUtf16LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 2, (bytes.size() - 2) / 2);
        size_t pos = 0;
        while (pos < all.size()) {
            size_t end = all.find(L'\n', pos);
            Line l;
            if (end == std::wstring::npos) {
                l.text = all.substr(pos);
                pos = all.size();
            } else {
                bool cr = end > pos && all[end - 1] == L'\r';
                l.text = all.substr(pos, end - pos - (cr ? 1 : 0));
                l.eol = eolOf(cr);
                pos = end + 1;
            }
            doc.lines.push_back(std::move(l));
        }
        return;
    }
    size_t pos = 0;
    doc.enc = Encoding::kAnsi;
    // The mark is skipped here so that it does not become part of the first line, where it would
    // hide a "[" from Classify. Serialise puts it back.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        doc.enc = Encoding::kUtf8Bom;
        pos = 3;
    }
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        Line l;
        if (end == std::string::npos) {
            l.raw = bytes.substr(pos);
            pos = bytes.size();
        } else {
            bool cr = end > pos && bytes[end - 1] == '\r';
            l.raw = bytes.substr(pos, end - pos - (cr ? 1 : 0));
            l.eol = eolOf(cr);
            pos = end + 1;
        }
        l.text = doc.enc == Encoding::kUtf8Bom ? vemo::text::Utf8ToWide(l.raw) : fs::AnsiToWide(l.raw);
        l.keepRaw = true;
        doc.lines.push_back(std::move(l));
    }
}

std::string Serialise(const Doc& doc) {
    std::string out;
    if (doc.enc == Encoding::kUtf16) {
        std::wstring all;
        for (const auto& l : doc.lines) {
            all += l.text;
            all += vemo::text::Utf8ToWide(l.eol);
        }
        std::u16string u = vemo::text::WideToUtf16(all);
        out = "\xFF\xFE";
        // Low byte first, to match the FF FE mark written above.
        for (char16_t c : u) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        return out;
    }
    if (doc.enc == Encoding::kUtf8Bom) out = "\xEF\xBB\xBF";
    for (const auto& l : doc.lines) {
        if (l.keepRaw) out += l.raw;
        else out += doc.enc == Encoding::kUtf8Bom ? vemo::text::WideToUtf8(l.text) : fs::WideToAnsi(l.text);
        out += l.eol;
    }
    return out;
}

inline bool Blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return s;
}

enum class Kind { kBlank, kComment, kSection, kEntry };

// The views point into the string given to Classify, so they hold only while that string lives and
// is not changed.
struct Parsed {
    Kind kind = Kind::kBlank;
    std::wstring_view name;   // section or key
    std::wstring_view value;  // trimmed, quotes kept
};

// Sorts a line by its first non-blank character. "a = b = c" is an entry with name "a" and value
// "b = c", as the first "=" divides. A ";" makes a comment only at the start of a line; after a
// value it belongs to the value.
Parsed Classify(const std::wstring& text) {
    Parsed p;
    std::wstring_view t = Trim(text);
    if (t.empty()) return p;
    if (t[0] == L';') {
        p.kind = Kind::kComment;
        return p;
    }
    if (t[0] == L'[') {
        p.kind = Kind::kSection;
        std::wstring_view in = t.substr(1);
        // A header without "]" is accepted, its name running to the end of the line. Text after
        // the "]" is ignored.
        size_t close = in.find(L']');
        p.name = Trim(close == std::wstring_view::npos ? in : in.substr(0, close));
        return p;
    }
    p.kind = Kind::kEntry;
    size_t eq = t.find(L'=');
    // A line without "=" is still an entry, with the whole line as its name and an empty value.
    if (eq == std::wstring_view::npos) {
        p.name = t;
    } else {
        p.name = Trim(t.substr(0, eq));
        p.value = Trim(t.substr(eq + 1));
    }
    return p;
}

// Takes off one pair of equal quotes, single or double. The length test keeps a lone quote from
// counting as both ends.
std::wstring_view Unquote(std::wstring_view v) {
    if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// Index of the first header of the section, or -1.
long FindSection(const Doc& doc, std::wstring_view section) {
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        Parsed p = Classify(doc.lines[i].text);
        if (p.kind == Kind::kSection && fs::EqualNoCase(p.name, section)) return static_cast<long>(i);
    }
    return -1;
}

// One past the last line of the section that begins at `header`.
size_t SectionEnd(const Doc& doc, size_t header) {
    size_t i = header + 1;
    while (i < doc.lines.size() && Classify(doc.lines[i].text).kind != Kind::kSection) ++i;
    return i;
}

long FindKey(const Doc& doc, size_t header, std::wstring_view key) {
    size_t end = SectionEnd(doc, header);
    for (size_t i = header + 1; i < end; ++i) {
        Parsed p = Classify(doc.lines[i].text);
        if (p.kind == Kind::kEntry && fs::EqualNoCase(p.name, key)) return static_cast<long>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Files

std::string IniPath(LPCWSTR fileName) {
    std::wstring_view f = fileName;
    // A bare name such as "app.ini" belongs to the Windows folder under the root; with a separator
    // or a drive letter it is taken as a path.
    bool bare = f.find_first_of(L"\\/") == std::wstring_view::npos && !HasDriveLetter(f);
    if (bare) return RootSubdir("Windows") + "/" + vemo::text::WideToUtf8(f);
    return NativePath(f);
}

// Reads the file; false (with the last error) when it cannot be read. A missing file is
// an empty document.
bool Load(const std::string& native, Doc& doc, bool* existed = nullptr) {
    std::string bytes;
    int e = fs::ReadWholeFile(native, bytes);
    if (existed) *existed = e == 0;
    if (e == ENOENT) {
        SetLastErrorValue(fs::MissingFileError(native));
        // Reset on this path and the next, so callers that ignore the result work on an empty
        // document.
        doc = Doc();
        return true;
    }
    if (e) {
        SetLastErrorValue(fs::ErrorFromErrnoValue(e));
        doc = Doc();
        return false;
    }
    ParseInto(bytes, doc);
    return true;
}

// The lock shared by every writer of one file: a lock file below the root named after the
// file's full path.
std::string LockPathFor(const std::string& native) {
    std::string dir = ".", base = native;
    size_t slash = native.rfind('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : native.substr(0, slash);
        base = native.substr(slash + 1);
    }
    char real[PATH_MAX];
    // Only the folder is resolved, since the file itself may not exist yet. Different spellings of
    // one folder thus lead to the same lock. If realpath fails, the folder is used as it was
    // given.
    std::string full = (realpath(dir.c_str(), real) ? std::string(real) : dir) + "/" + base;
    // "/ini-" (5), 16 hex digits and ".lock" (5) make 26 characters plus the terminator, which
    // fits in 32.
    char name[32];
    snprintf(name, sizeof(name), "/ini-%016llx.lock", static_cast<unsigned long long>(fs::Fnv1a(full)));
    return RootSubdir("locks") + name;
}

// Reads, changes and writes back the file under its lock. `change` returns false when it
// changed nothing (then nothing is written).
template <class F>
BOOL Update(LPCWSTR fileName, F change) {
    std::string native = IniPath(fileName);
    // Empty for a path without a slash or with just the leading one; the folder check below is
    // then skipped.
    std::string dir = native.substr(0, native.rfind('/') == std::string::npos ? 0 : native.rfind('/'));
    struct stat st;
    if (!dir.empty() && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        SetLastErrorValue(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (stat(native.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) {
        SetLastErrorValue(ERROR_ACCESS_DENIED);  // a folder, or a read-only file
        return FALSE;
    }
    // Taken before Load and held until the return. If the file were read first, two writers could
    // start from the same content and the later one would undo the other's change.
    fs::ExclusiveFileLock lock(LockPathFor(native));
    if (lock.error()) {
        SetLastErrorValue(fs::ErrorFromErrnoValue(lock.error()));
        return FALSE;
    }
    Doc doc;
    if (!Load(native, doc)) return FALSE;
    // A change that alters nothing, such as deleting a key that is not there, still counts as
    // success.
    if (!change(doc)) {
        SetLastErrorValue(ERROR_SUCCESS);
        return TRUE;
    }
    // Written as i + 1 because size() - 1 would wrap round on an empty document.
    for (size_t i = 0; i + 1 < doc.lines.size(); ++i) {  // only the last line may lack a break
        if (doc.lines[i].eol.empty()) doc.lines[i].eol = doc.eol;
    }
    if (const std::error_code e = vemo::platform::ReplaceFileAtomically(native, Serialise(doc))) {
        SetLastErrorValue(fs::ErrorFromErrnoValue(e.value()));
        return FALSE;
    }
    SetLastErrorValue(ERROR_SUCCESS);
    return TRUE;
}

Line NewLine(const Doc& doc, std::wstring text) {
    Line l;
    l.text = std::move(text);
    l.eol = doc.eol;
    return l;
}

// Inserts a line at the end of the section's content (before the blank lines that close it).
void InsertInSection(Doc& doc, size_t header, Line line) {
    size_t end = SectionEnd(doc, header);
    size_t at = end;
    while (at > header + 1 && Trim(doc.lines[at - 1].text).empty()) --at;
    // The line before may be the last of the file and lack a break; the new text would run on from
    // it.
    if (at > 0 && doc.lines[at - 1].eol.empty()) doc.lines[at - 1].eol = doc.eol;
    doc.lines.insert(doc.lines.begin() + static_cast<long>(at), std::move(line));
}

void AppendSection(Doc& doc, std::wstring_view section) {
    if (!doc.lines.empty() && doc.lines.back().eol.empty()) doc.lines.back().eol = doc.eol;
    doc.lines.push_back(NewLine(doc, L"[" + std::wstring(section) + L"]"));
}

bool HasLineBreak(LPCWSTR s) { return s && (wcschr(s, L'\r') || wcschr(s, L'\n')); }

// Copies a NUL-separated list (each entry terminated, one more terminator at the end) with the
// platform's truncation: a list cut to fit ends in two terminators and returns nSize - 2.
DWORD CopyList(const std::vector<std::wstring>& items, LPWSTR out, DWORD nSize) {
    if (!out || nSize == 0) return 0;
    std::wstring all;
    for (const auto& s : items) {
        all += s;
        all += L'\0';
    }
    // The entries "ab" and "c" make 5 characters with their terminators and need nSize 6; the
    // result is 5. With nSize 5, "ab" and its terminator are copied, two more terminators follow,
    // and the result is 3.
    if (all.size() + 1 <= nSize) {
        wmemcpy(out, all.data(), all.size());
        out[all.size()] = 0;
        // An empty list has no entry terminator of its own, so the second one is added here when
        // there is room.
        if (all.empty() && nSize >= 2) out[1] = 0;
        return static_cast<DWORD>(all.size());
    }
    if (nSize < 2) {
        out[0] = 0;
        return 0;
    }
    wmemcpy(out, all.data(), nSize - 2);
    out[nSize - 2] = 0;
    out[nSize - 1] = 0;
    return nSize - 2;
}

// Copies one value, cut to fit and terminated. "hello" with nSize 4 gives "hel" and returns 3;
// with nSize 6 it fits and returns 5.
DWORD CopyValue(std::wstring_view v, LPWSTR out, DWORD nSize) {
    if (!out || nSize == 0) return 0;
    if (v.size() < nSize) {
        wmemcpy(out, v.data(), v.size());
        out[v.size()] = 0;
        return static_cast<DWORD>(v.size());
    }
    wmemcpy(out, v.data(), nSize - 1);
    out[nSize - 1] = 0;
    return nSize - 1;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName) {
    if (!lpFileName || !*lpFileName) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Doc doc;
    // The result is not needed: after a failed load the document is empty, and the call ends in an
    // empty list or the default.
    Load(IniPath(lpFileName), doc);
    // A null section asks for the section names, and a null key below for the keys of one section.
    // Names that occur twice are listed twice.
    if (!lpAppName) {
        std::vector<std::wstring> names;
        for (const auto& l : doc.lines) {
            Parsed p = Classify(l.text);
            if (p.kind == Kind::kSection) names.emplace_back(p.name);
        }
        return CopyList(names, lpReturnedString, nSize);
    }
    long header = FindSection(doc, Trim(lpAppName));
    if (!lpKeyName) {
        std::vector<std::wstring> keys;
        if (header >= 0) {
            size_t end = SectionEnd(doc, static_cast<size_t>(header));
            for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
                Parsed p = Classify(doc.lines[i].text);
                if (p.kind == Kind::kEntry) keys.emplace_back(p.name);
            }
        }
        return CopyList(keys, lpReturnedString, nSize);
    }
    long at = header >= 0 ? FindKey(doc, static_cast<size_t>(header), Trim(lpKeyName)) : -1;
    if (at >= 0) {
        SetLastErrorValue(ERROR_SUCCESS);
        return CopyValue(Unquote(Classify(doc.lines[static_cast<size_t>(at)].text).value), lpReturnedString, nSize);
    }
    // The default loses its trailing blanks but keeps the leading ones: "  x  " is returned as "
    // x".
    std::wstring_view def = lpDefault ? std::wstring_view(lpDefault) : std::wstring_view();
    while (!def.empty() && Blank(def.back())) def.remove_suffix(1);
    SetLastErrorValue(ERROR_FILE_NOT_FOUND);
    return CopyValue(def, lpReturnedString, nSize);
}

UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
    std::vector<wchar_t> buf(256);
    DWORD n = GetPrivateProfileStringW(lpAppName, lpKeyName, L"", buf.data(), static_cast<DWORD>(buf.size()), lpFileName);
    // An empty value gives the default, just like a missing key. A null section or key would have
    // put a list of names in the buffer, not a number.
    if (n == 0 || !lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
    const wchar_t* p = buf.data();
    while (*p == L' ' || *p == L'\t') ++p;
    bool negative = false;
    if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
    uint64_t v = 0;
    // Stops at the first character that is not a digit: "12abc" gives 12, and "abc" gives 0, not
    // the default.
    while (*p >= L'0' && *p <= L'9') {
        v = v * 10 + static_cast<uint64_t>(*p - L'0');
        // Keeps the low 32 bits, so v * 10 never overflows 64 bits however long the number is;
        // "4294967296" gives 0.
        if (v > 0xFFFFFFFFull) v &= 0xFFFFFFFFull;
        ++p;
    }
    uint32_t r = static_cast<uint32_t>(v);
    // Negation modulo 2^32: "-5" gives 4294967291, which is -5 again when read as an INT.
    return negative ? static_cast<UINT>(0u - r) : static_cast<UINT>(r);
}

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
    if (!lpAppName && !lpKeyName && !lpString) return TRUE;  // flush: writes are never held back
    if (!lpAppName || !lpFileName || !*lpFileName || HasLineBreak(lpAppName) || HasLineBreak(lpKeyName)) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring section = std::wstring(Trim(lpAppName));
    std::wstring key = lpKeyName ? std::wstring(Trim(lpKeyName)) : std::wstring();
    std::wstring value;
    if (lpString) {
        value = lpString;
        // A value is cut at its first line break, as the rest would become a line of its own in
        // the file. Section and key names with a break are refused above.
        size_t br = value.find_first_of(L"\r\n");
        if (br != std::wstring::npos) value.resize(br);
    }
    return Update(lpFileName, [&](Doc& doc) {
        long header = FindSection(doc, section);
        if (!lpKeyName) {  // delete the section
            if (header < 0) return false;
            size_t end = SectionEnd(doc, static_cast<size_t>(header));
            // Removes the header with everything up to the next header, comments and blank lines
            // included. A later section of the same name stays.
            doc.lines.erase(doc.lines.begin() + header, doc.lines.begin() + static_cast<long>(end));
            return true;
        }
        long at = header >= 0 ? FindKey(doc, static_cast<size_t>(header), key) : -1;
        if (!lpString) {  // delete the key
            if (at < 0) return false;
            doc.lines.erase(doc.lines.begin() + at);
            return true;
        }
        if (at >= 0) {
            Line& l = doc.lines[static_cast<size_t>(at)];
            Parsed p = Classify(l.text);
            // Keeps the key as the file spells it, but drops the blanks around it and the "=":
            // "Name = old" becomes "Name=new". The string is built before l.text is assigned,
            // because p.name points into l.text.
            std::wstring text = std::wstring(p.name) + L"=" + value;
            // An identical line reports no change, which spares the rewrite.
            if (text == l.text) return false;
            l.text = text;
            l.keepRaw = false;
            return true;
        }
        if (header < 0) {
            AppendSection(doc, section);
            // The header just appended is the last line, and the entry is inserted after it.
            header = static_cast<long>(doc.lines.size()) - 1;
        }
        InsertInSection(doc, static_cast<size_t>(header), NewLine(doc, key + L"=" + value));
        return true;
    });
}

DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
    if (!lpAppName || !lpFileName || !*lpFileName) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Doc doc;
    Load(IniPath(lpFileName), doc);
    std::vector<std::wstring> lines;
    long header = FindSection(doc, Trim(lpAppName));
    if (header >= 0) {
        size_t end = SectionEnd(doc, static_cast<size_t>(header));
        for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
            // Entries are returned as whole trimmed lines with any quotes kept; comments and blank
            // lines are left out.
            if (Classify(doc.lines[i].text).kind == Kind::kEntry) lines.emplace_back(Trim(doc.lines[i].text));
        }
    }
    return CopyList(lines, lpReturnedString, nSize);
}

BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
    if (!lpAppName || !lpFileName || !*lpFileName || HasLineBreak(lpAppName)) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::wstring> entries;
    if (lpString) {
        // The list ends at an empty string: "a=1\0b=2\0\0" gives two entries.
        for (const wchar_t* p = lpString; *p; p += wcslen(p) + 1) {
            std::wstring e = p;
            size_t br = e.find_first_of(L"\r\n");
            if (br != std::wstring::npos) e.resize(br);
            entries.push_back(std::move(e));
        }
    }
    std::wstring section = std::wstring(Trim(lpAppName));
    return Update(lpFileName, [&](Doc& doc) {
        long header = FindSection(doc, section);
        // A null list removes the section, while an empty one keeps or creates the header and
        // leaves no entries under it.
        if (!lpString) {  // no list: the section goes
            if (header < 0) return false;
            size_t end = SectionEnd(doc, static_cast<size_t>(header));
            doc.lines.erase(doc.lines.begin() + header, doc.lines.begin() + static_cast<long>(end));
            return true;
        }
        if (header < 0) {
            AppendSection(doc, section);
            header = static_cast<long>(doc.lines.size()) - 1;
        } else {
            size_t end = SectionEnd(doc, static_cast<size_t>(header));
            size_t from = static_cast<size_t>(header) + 1;
            // the section's content goes; the blank lines that close it stay
            size_t to = end;
            while (to > from && Trim(doc.lines[to - 1].text).empty()) --to;
            doc.lines.erase(doc.lines.begin() + static_cast<long>(from), doc.lines.begin() + static_cast<long>(to));
        }
        size_t at = static_cast<size_t>(header) + 1;
        // The header may be the last line of the file without a break; the first entry would be
        // joined to it.
        if (doc.lines[static_cast<size_t>(header)].eol.empty()) doc.lines[static_cast<size_t>(header)].eol = doc.eol;
        // at moves on with each insertion, so the entries keep the order of the list.
        for (auto& e : entries) doc.lines.insert(doc.lines.begin() + static_cast<long>(at++), NewLine(doc, e));
        return true;
    });
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
    // The null section name selects the list of section names, with its truncation and its check
    // of the file name.
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}
