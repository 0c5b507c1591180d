#include "Header/CiteForge/ReferenceFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Code/CiteForge/Exchange/BibTexParser.h"
#include "Code/CiteForge/Exchange/EndNoteParser.h"
#include "Code/CiteForge/Exchange/NoteExpressParser.h"
#include "Code/CiteForge/Exchange/ReferenceParts.h"
#include "Code/CiteForge/Exchange/RisParser.h"
#include "Code/CiteForge/Exchange/VemoParser.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Text/Utf8.h"

namespace {

using citeforge::exchange::CPartReader;
using citeforge::exchange::IsXmlBlank;
using citeforge::exchange::NewXmlParts;

// A file opened for reading with shared read access, closed when it goes.
class CReadFile {
public:
    explicit CReadFile(const std::wstring& path)
        : m_h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~CReadFile() {
        if (IsOpen()) CloseHandle(m_h);
    }
    CReadFile(const CReadFile&) = delete;
    CReadFile& operator=(const CReadFile&) = delete;

    bool IsOpen() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    int64_t Size() const {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(m_h, &size)) return -1;
        return size.QuadPart;
    }
    // Up to `length` bytes; the count read (0 at the end or on an error).
    size_t Read(char* buffer, size_t length) {
        DWORD got = 0;
        if (!ReadFile(m_h, buffer, static_cast<DWORD>(length), &got, nullptr)) return 0;
        return got;
    }

private:
    HANDLE m_h;
};

// The UTF-8 test over a stream of bytes.
class CUtf8Check {
public:
    void Feed(const unsigned char* p, size_t n) {
        size_t i = 0;
        while (i < n && m_ok) {
            if (m_pending > 0) {
                const unsigned char c = p[i++];
                if (c < 0x80 || c > 0xBF) m_ok = false;
                --m_pending;
                continue;
            }
            // Plain bytes eight at a time.
            while (i + 8 <= n) {
                uint64_t word;
                std::memcpy(&word, p + i, 8);
                if (word & 0x8080808080808080ULL) break;
                i += 8;
            }
            if (i >= n) break;
            const unsigned char c = p[i++];
            if (c < 0x80) continue;
            m_high = true;
            // The 1-bits after the highest one: 0xC0 to 0xDF 1, ..., 0xFF 7; 0x80 to 0xBF none.
            const int count = __builtin_clz((static_cast<unsigned>(static_cast<unsigned char>(~c)) << 24) | 0x00FFFFFFu) - 1;
            if (count == 0) m_ok = false;
            m_pending = count;
        }
    }
    bool Result() const { return m_ok && m_pending == 0 && m_high; }

private:
    bool m_ok = true;
    bool m_high = false;
    int m_pending = 0;
};

// Bytes of the file as wide text in the code page (1200 UTF-16LE, 1201 UTF-16BE).
std::wstring DecodeBytes(std::string& bytes, unsigned codePage) {
    if (codePage == 1200 || codePage == 1201) {
        if (codePage == 1201) {
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
        }
        return vemo::text::DecodeUtf16LE(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / 2);
    }
    return vemo::text::ConvertCodePage(bytes, codePage);
}

// The bytes decoded as DecodeBytes does, appended to `out`.
void AppendDecoded(std::string& bytes, unsigned codePage, std::wstring& out) {
    if (codePage == 65001) {
        vemo::text::AppendWideFromUtf8(bytes, out, vemo::text::Utf8Surrogates::Replace);
    } else {
        out += DecodeBytes(bytes, codePage);
    }
}

// Whether a ">" byte ends a character wherever it stands in bytes of the code page, as a line
// feed does: so in UTF-8, UTF-16 and the single- and double-byte code pages, not in Johab
// (a trail byte may be 3E) or the ISO-2022 and HZ encodings (which shift in and out).
bool MarkupEndsCharacter(unsigned codePage) {
    return codePage != 1361 && codePage != 52936 && !(codePage >= 50220 && codePage <= 50229);
}

// The length of the bytes up to and with their last line feed (or, with `markup`, their last
// line feed or ">"; a whole UTF-16 unit for 1200 and 1201), 0 when they hold none. Such a
// byte never lies inside a character of the code pages the files come in, so what comes
// before it converts alone as it does in the whole.
// Only the bytes from `from` on are looked at (those before it are known to hold none), so
// that bytes gathered piece by piece without a break are looked at once.
size_t ThroughLastBreak(const std::string& bytes, unsigned codePage, bool markup = false, size_t from = 0) {
    markup = markup && MarkupEndsCharacter(codePage);
    if (codePage == 1200 || codePage == 1201) {
        const size_t first = (from & ~size_t{1}) + 2;
        for (size_t i = bytes.size() & ~size_t{1}; i >= first; i -= 2) {
            const char lo = codePage == 1200 ? bytes[i - 2] : bytes[i - 1];
            const char hi = codePage == 1200 ? bytes[i - 1] : bytes[i - 2];
            if ((lo == '\n' || (markup && lo == '>')) && hi == 0) return i;
        }
        return 0;
    }
    const std::string_view rest = std::string_view(bytes).substr(std::min(from, bytes.size()));
    const size_t at = markup ? rest.find_last_of("\n>") : rest.rfind('\n');
    return at == std::string_view::npos ? 0 : from + at + 1;
}

size_t ThroughLastLineFeed(const std::string& bytes, unsigned codePage) { return ThroughLastBreak(bytes, codePage); }

// Line breaks of a text as the readers count lines (CR LF, CR or LF once each).
int32_t LineBreaks(std::wstring_view text) {
    int32_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\n' || (c == L'\r' && (i + 1 >= text.size() || text[i + 1] != L'\n'))) ++n;
    }
    return n;
}


// RIS: a part ends before a "TY" line.
class CRisParts : public CPartReader {
public:
    size_t Cut(std::wstring& text, size_t from, bool atEnd) override {
        if (atEnd) return text.size();
        const size_t cut = RIS_Parser::LastRecordStart(text, from);
        return cut == std::wstring::npos ? 0 : cut;
    }
    void Read(const std::wstring& part, SReferenceReadResult& result) override { RIS_Parser().ReadRis(part, result); }
    size_t FirstRecordStart(const std::wstring& text) override { return RIS_Parser::FirstRecordStart(text); }
    size_t RecordEnd(const std::wstring& text, size_t start, bool atEnd) override {
        const size_t end = RIS_Parser::RecordEnd(text, start);
        return end == std::wstring::npos && atEnd ? text.size() : end;
    }
};

// The formats of the generic record loop: a part ends where the loop would look for the
// record after the last one that ends before the text does (the last may go on).
size_t BeforeLastRecord(ReferenceParser& parser, const std::wstring& text) {
    long start = 0;
    std::wstring record;
    for (;;) {
        record.clear();
        const long at = parser.FindNextRecord(text, start, record);
        if (at < 0 || record.empty()) return static_cast<size_t>(start);
        const size_t end = static_cast<size_t>(at) + record.size();
        if (end >= text.size()) return static_cast<size_t>(start);
        start = static_cast<long>(end);
    }
}

template <class Parser>
class CLoopParts : public CPartReader {
public:
    size_t Cut(std::wstring& text, size_t, bool atEnd) override {
        return atEnd ? text.size() : BeforeLastRecord(m_parser, text);
    }
    void Read(const std::wstring& part, SReferenceReadResult& result) override { Parser().ReadRecords(part, result); }
    size_t FirstRecordStart(const std::wstring& text) override {
        std::wstring record;
        const long at = m_parser.FindNextRecord(text, 0, record);
        return at < 0 || record.empty() ? std::wstring::npos : static_cast<size_t>(at);
    }
    size_t RecordEnd(const std::wstring& text, size_t start, bool atEnd) override {
        std::wstring record;
        const long at = m_parser.FindNextRecord(text, static_cast<long>(start), record);
        if (at < 0 || record.empty()) return atEnd ? text.size() : std::wstring::npos;
        const size_t end = static_cast<size_t>(at) + record.size();
        return end < text.size() || atEnd ? end : std::wstring::npos;
    }

protected:
    Parser m_parser;
};

// BibTeX: the macros (and the keys "crossref" fields name) over the whole file first, then,
// when some entry names another, the entries named; each part is read with all of them.
class CBibTexParts : public CLoopParts<RefBibTexParser> {
public:
    bool NeedsPass(int pass) override { return pass == 0 || (pass == 1 && !m_named.empty()); }
    void BeginPass(int pass, int64_t fileBytes) override {
        if (pass >= 0) m_parser.StartGathering(static_cast<size_t>(std::max<int64_t>(fileBytes, 0)));
    }
    void Gather(int pass, const std::wstring& part) override {
        if (pass == 0) {
            m_parser.GatherMacros(part, m_named);
        } else {
            m_parser.GatherEntries(part, m_named);
        }
    }
    void Read(const std::wstring& part, SReferenceReadResult& result) override { m_parser.ReadGathered(part, result); }

private:
    std::set<std::wstring> m_named;
};

std::unique_ptr<CPartReader> PartReaderOf(int format) {
    switch (format) {
    case eRefFormatXml: return NewXmlParts();
    case eRefFormatEndNote: return std::make_unique<CLoopParts<EndNoteParser>>();
    case eRefFormatNoteExpress: return std::make_unique<CLoopParts<NoteExpressParser>>();
    case eRefFormatRis: return std::make_unique<CRisParts>();
    case eRefFormatBibTex: return std::make_unique<CBibTexParts>();
    default: return nullptr;
    }
}

// Bytes without a line break (or, in XML, a ">") past this many hold a line longer than a
// record may be: what of them converts is taken as it stands (a character cut at its end is
// of no account, as the record is refused).
constexpr size_t kMaxUnbrokenBytes = 4 * kMaxReferenceRecordChars + 4;

// The length of the bytes' start that converts without a character cut at its end.
size_t WholeCharacters(const std::string& bytes, unsigned codePage) {
    size_t n = bytes.size();
    if (codePage == 1200 || codePage == 1201) return n & ~size_t{1};
    if (codePage == 65001) {
        while (n > 0 && (static_cast<unsigned char>(bytes[n - 1]) & 0xC0) == 0x80) --n;
        return n > 0 && static_cast<unsigned char>(bytes[n - 1]) >= 0xC0 ? n - 1 : n;
    }
    return n > 0 && static_cast<unsigned char>(bytes[n - 1]) >= 0x80 ? n - 1 : n;  // a lead byte perhaps
}

// Where the last two lines of the text begin (what tells where a record begins: a blank line,
// a tag line); the end when they are longer than a boundary's lines are.
size_t LastLinesStart(const std::wstring& text) {
    size_t at = text.size();
    for (int breaks = 0; at > 0; --at) {
        const wchar_t c = text[at - 1];
        if (c == L'\n' || c == L'\r') {
            if (++breaks == 3) break;
            if (c == L'\n' && at >= 2 && text[at - 2] == L'\r') --at;
        }
        if (text.size() - at > 65536) return text.size();
    }
    return at;
}

// One pass over a file's text as it is converted: after each piece the reader's cut says how
// much of the text to hand to `take`. A record longer than kMaxReferenceRecordChars is not
// gathered: the text before it is handed on, `drop` is told a record refused begins where the
// text dropped does, and its text is dropped as it is read (but for the last lines, which tell
// where the next record begins) until the reader finds its end. Text between records is
// dropped the same way once it is longer than a record may be. `drop` gets the line breaks of
// each stretch dropped.
class CTextPass {
public:
    using Take = std::function<bool(std::wstring&)>;
    using Drop = std::function<bool(int32_t lineBreaks, bool refused)>;

    CTextPass(CPartReader& reader, const Take& take, const Drop& drop) : m_reader(reader), m_take(take), m_drop(drop) {}

    std::wstring& Text() { return m_text; }

    // The text converted from `from` on was appended; false when `take` or `drop` ends the pass.
    bool Converted(size_t from, bool atEnd) {
        if (m_skipping) {
            if (!SkipOn(atEnd)) return m_going;
            from = 0;
        }
        if (!HandOn(m_reader.Cut(m_text, from, atEnd))) return false;
        if (atEnd || !m_reader.PassMeasuresRecords() || m_text.size() <= kMaxReferenceRecordChars) return m_going;
        return Measure();
    }

private:
    bool HandOn(size_t n) {
        if (n == 0) return true;
        if (n >= m_text.size() / 2) {
            // Most of the text: it becomes the part, and what is left is copied back.
            m_part.swap(m_text);
            m_text.assign(m_part, n, std::wstring::npos);
            m_part.resize(n);
        } else {
            m_part.assign(m_text, 0, n);
            m_text.erase(0, n);
        }
        if (!m_take(m_part)) return false;
        if (m_laterBreaks > 0 && !m_drop(std::exchange(m_laterBreaks, 0), false)) m_going = false;
        return m_going;
    }

    void DropStart(size_t n, bool refused) {
        const int32_t breaks = LineBreaks(std::wstring_view(m_text).substr(0, n)) + std::exchange(m_laterBreaks, 0);
        m_text.erase(0, n);
        if (!m_drop(breaks, refused)) m_going = false;
    }

    // A text longer than a record may be, whose start no cut handed on.
    bool Measure() {
        const size_t start = m_reader.FirstRecordStart(m_text);
        if (start == std::wstring::npos) {  // between records
            DropStart(LastLinesStart(m_text), false);
            return m_going;
        }
        if (!HandOn(start)) return false;
        const size_t end = m_reader.RecordEnd(m_text, 0, false);
        if (end != std::wstring::npos) {
            // The record ends here (RIS: its "ER" line): read or refused, and what follows lies
            // between records.
            if (end > kMaxReferenceRecordChars) {
                DropStart(end, true);
            } else if (!HandOn(end)) {
                return false;
            }
            DropStart(LastLinesStart(m_text), false);
            return m_going;
        }
        const size_t length = RecordLength(m_text);
        if (length <= kMaxReferenceRecordChars) {
            // Blank lines after the record: dropped but for the last ones, their breaks told
            // once the record is handed on.
            const size_t blank = std::max(length, LastLinesStart(m_text));
            m_laterBreaks += LineBreaks(std::wstring_view(m_text).substr(length, blank - length));
            m_text.erase(length, blank - length);
            return m_going;
        }
        // Longer than a record may be and not ended: refused, its first line kept to find its
        // end by.
        const size_t lineEnd = m_text.find_first_of(L"\r\n");
        m_head.assign(m_text, 0, std::min<size_t>(lineEnd == std::wstring::npos ? m_text.size() : lineEnd, 4096));
        m_head += L'\n';
        m_skipping = true;
        DropStart(LastLinesStart(m_text), true);
        return m_going;
    }

    // In a refused record: whether its end is in the text (then dropped up to it).
    bool SkipOn(bool atEnd) {
        const size_t end = m_reader.RecordEnd(m_head + m_text, 0, atEnd);
        if (end == std::wstring::npos) {
            DropStart(LastLinesStart(m_text), false);
            return false;
        }
        DropStart(std::min(m_text.size(), end > m_head.size() ? end - m_head.size() : 0), false);
        m_skipping = false;
        return m_going;
    }

    CPartReader& m_reader;
    const Take& m_take;
    const Drop& m_drop;
    std::wstring m_text;  // converted, not yet handed on (a record perhaps not complete)
    std::wstring m_part;
    std::wstring m_head;  // the first line of the refused record being dropped
    bool m_skipping = false;
    bool m_going = true;
    int32_t m_laterBreaks = 0;  // of blank lines dropped inside the text not yet handed on
};

// One pass over the file: `pieceBytes` read at a time, converted up to the last place a
// character cannot go on, appended to the text of a CTextPass. `progress` gets the bytes
// read. False when `take` or `drop` ends the pass.
bool PassOverFile(CReadFile& f, unsigned codePage, size_t pieceBytes, CPartReader& reader,
                  const CTextPass::Take& take, const CTextPass::Drop& drop, const std::function<void(int64_t)>& progress) {
    std::string bytes;  // read, not yet converted (a character, a line not yet complete)
    CTextPass pass(reader, take, drop);
    int64_t done = 0;
    std::vector<char> block(pieceBytes);
    for (;;) {
        const size_t n = f.Read(block.data(), block.size());
        done += static_cast<int64_t>(n);
        const bool atEnd = n == 0;
        const size_t searched = bytes.size();  // what is left of the bytes before holds no break
        bytes.append(block.data(), n);
        size_t whole = atEnd ? bytes.size() : ThroughLastBreak(bytes, codePage, reader.EndsAtMarkup(), searched);
        if (whole == 0 && !atEnd && bytes.size() > kMaxUnbrokenBytes) whole = WholeCharacters(bytes, codePage);
        if (whole > 0 || atEnd) {
            std::string rest = bytes.substr(whole);
            bytes.resize(whole);
            std::wstring& text = pass.Text();
            const size_t from = text.size();
            AppendDecoded(bytes, codePage, text);
            bytes = std::move(rest);
            if (!pass.Converted(from, atEnd)) return false;
        }
        if (progress) progress(done);
        if (atEnd) return true;
    }
}

}  // namespace

bool CanReadInPieces(int format) { return format >= eRefFormatXml && format <= eRefFormatBibTex; }

bool ReadReferenceFileInPieces(const std::wstring& path, unsigned codePage, int format,
                               const std::function<bool(SReferenceReadResult&)>& piece,
                               const std::function<void(int64_t, int64_t)>& progress, size_t pieceBytes) {
    std::unique_ptr<CPartReader> reader = PartReaderOf(format);
    if (!reader) return false;
    int64_t total = 0;
    {
        CReadFile f(path);
        if (!f.IsOpen()) return false;
        total = std::max<int64_t>(f.Size(), 0);
    }
    pieceBytes = std::max<size_t>(pieceBytes, 64);
    // Progress over all passes, as a share of the file's bytes that never goes back (a pass
    // may find that another is needed: BibTeX's cross-referenced entries).
    double shown = 0;
    auto report = [&](int pass, int passes, int64_t done) {
        if (!progress || total <= 0) return;
        const double share = (static_cast<double>(pass) * static_cast<double>(total) +
                              static_cast<double>(std::min(done, total))) /
                             (static_cast<double>(passes + 1) * static_cast<double>(total));
        shown = std::max(shown, share);
        progress(static_cast<int64_t>(shown * static_cast<double>(total)), total);
    };
    int passes = 0;
    while (reader->NeedsPass(passes)) ++passes;
    for (int pass = 0; pass < passes; ++pass) {
        CReadFile f(path);
        if (!f.IsOpen()) return false;
        reader->BeginPass(pass, total);
        PassOverFile(
            f, codePage, pieceBytes, *reader,
            [&](std::wstring& part) {
                reader->Gather(pass, part);
                return true;
            },
            [](int32_t, bool) { return true; }, [&](int64_t done) { report(pass, passes, done); });
        if (pass + 1 == passes && reader->NeedsPass(passes)) ++passes;
    }
    CReadFile f(path);
    if (!f.IsOpen()) return false;
    reader->BeginPass(-1, total);
    int32_t recordsBefore = 0, linesBefore = 0;
    const bool read = PassOverFile(
        f, codePage, pieceBytes, *reader,
        [&](std::wstring& part) {
            SReferenceReadResult r;
            reader->Read(part, r);
            for (auto& rejected : r.vecRejected) {
                rejected.nRecord += recordsBefore;
                if (rejected.nLine > 0) rejected.nLine += linesBefore;
            }
            recordsBefore += static_cast<int32_t>(r.vecLiterature.size()) + r.nFailed;
            linesBefore += LineBreaks(part);
            return piece(r);
        },
        [&](int32_t lineBreaks, bool refused) {
            bool going = true;
            if (refused) {
                SReferenceReadResult r;
                RejectRecord(r, ++recordsBefore, linesBefore + 1, EReferenceRejection::RecordTooLong, SLiteratureInfo());
                going = piece(r);
            }
            linesBefore += lineBreaks;
            return going;
        },
        [&](int64_t done) { report(passes, passes, done); });
    if (read) {
        SReferenceReadResult r;
        reader->Finish(recordsBefore, r);
        for (auto& rejected : r.vecRejected) rejected.nRecord += recordsBefore;
        if (r.nFailed > 0 || !r.vecLiterature.empty()) piece(r);
    }
    return true;
}

EReferenceFileState CheckReferenceFile(const std::wstring& path, int64_t* size) {
    CReadFile f(path);
    if (!f.IsOpen()) return EReferenceFileState::Missing;
    int64_t n = f.Size();
    if (size) *size = n;
    if (n < 0) return EReferenceFileState::Missing;
    return n > kMaxReferenceFileBytes ? EReferenceFileState::TooLarge : EReferenceFileState::Readable;
}

std::wstring LoadTextFile(const std::wstring& path, unsigned codePage, int64_t maxBytes) {
    CReadFile f(path);
    if (!f.IsOpen()) return std::wstring();
    int64_t size = f.Size();
    if (size < 0 || size > maxBytes) return std::wstring();
    std::string bytes;
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (got < bytes.size()) {
        size_t n = f.Read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return DecodeBytes(bytes, codePage);
}

bool IsUtf8Text(const void* bytes, size_t length) {
    if (!bytes || length == 0) return false;
    CUtf8Check check;
    check.Feed(static_cast<const unsigned char*>(bytes), length);
    return check.Result();
}

unsigned DetectFileCodePage(const std::wstring& path) {
    const unsigned ansi = GetACP();
    CReadFile f(path);
    if (!f.IsOpen()) return ansi;
    std::vector<char> buffer(1 << 16);
    size_t n = f.Read(buffer.data(), buffer.size());
    if (n == 0) return ansi;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer.data());
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return 65001;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return 1200;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return 1201;
    CUtf8Check check;
    while (n > 0) {
        check.Feed(b, n);
        n = f.Read(buffer.data(), buffer.size());
    }
    return check.Result() ? 65001 : ansi;
}

int DetectTextFormat(const std::wstring& text) {
    if (VemoParser().IsMyFormat(text)) return eRefFormatXml;
    if (RIS_Parser().IsMyFormat(text)) return eRefFormatRis;
    if (EndNoteParser().IsMyFormat(text)) return eRefFormatEndNote;
    if (NoteExpressParser().IsMyFormat(text)) return eRefFormatNoteExpress;
    if (RefBibTexParser().IsMyFormat(text)) return eRefFormatBibTex;
    return eRefFormatXml;
}

int DetectReferenceFormat(const std::wstring& path) {
    int64_t size = 0;
    {
        CReadFile f(path);
        if (!f.IsOpen()) return -1;
        size = f.Size();
    }
    const unsigned codePage = DetectFileCodePage(path);
    if (size <= kMaxReferenceFileBytes) return DetectTextFormat(LoadTextFile(path, codePage));
    // A larger file by its first lines: markup first and a "VEMONOTE" start tag make the XML
    // file (its first lines alone are no document the XML test would take).
    const std::wstring head = LoadTextHead(path, codePage);
    size_t i = 0;
    while (i < head.size() && (head[i] == 0xFEFF || IsXmlBlank(head[i]))) ++i;
    if (i < head.size() && head[i] == L'<') {
        for (size_t at = head.find(L"<VEMONOTE", i); at != std::wstring::npos; at = head.find(L"<VEMONOTE", at + 1)) {
            const size_t after = at + 9;
            if (after < head.size() && (head[after] == L'>' || head[after] == L'/' || IsXmlBlank(head[after])))
                return eRefFormatXml;
        }
    }
    return DetectTextFormat(head);
}

std::wstring LoadTextHead(const std::wstring& path, unsigned codePage, size_t bytes, bool wholeLines) {
    CReadFile f(path);
    if (!f.IsOpen()) return std::wstring();
    std::string head(bytes, '\0');
    size_t got = 0;
    for (size_t n; got < head.size() && (n = f.Read(head.data() + got, head.size() - got)) > 0;) got += n;
    head.resize(got);
    if (got == bytes && wholeLines)
        if (const size_t whole = ThroughLastLineFeed(head, codePage)) head.resize(whole);
    return DecodeBytes(head, codePage);
}

void ReadReferenceText(const std::wstring& text, int format, SReferenceReadResult& result) {
    if (text.empty()) return;
    switch (format) {
    case eRefFormatXml:
        VemoParser().ReadRecords(text, result);
        break;
    case eRefFormatEndNote:
        EndNoteParser().ReadRecords(text, result);
        break;
    case eRefFormatNoteExpress:
        NoteExpressParser().ReadRecords(text, result);
        break;
    case eRefFormatRis:
        RIS_Parser().ReadRis(text, result);
        break;
    case eRefFormatBibTex:
        RefBibTexParser().ReadRecords(text, result);
        break;
    default:
        break;
    }
}

int ReadReferenceFile(const std::wstring& path, unsigned codePage, int format, SReferenceReadResult& result) {
    if (CheckReferenceFile(path) != EReferenceFileState::TooLarge) {
        ReadReferenceText(LoadTextFile(path, codePage), format, result);
        return 0;
    }
    // A larger file piece by piece: only its records are held.
    ReadReferenceFileInPieces(path, codePage, format, [&](SReferenceReadResult& piece) {
        for (auto& r : piece.vecLiterature) result.vecLiterature.push_back(std::move(r));
        for (auto& r : piece.vecRejected) result.vecRejected.push_back(std::move(r));
        result.nFailed += piece.nFailed;
        return true;
    });
    return 0;
}
