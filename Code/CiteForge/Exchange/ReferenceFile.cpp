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
#include "Code/CiteForge/Exchange/RisParser.h"
#include "Code/CiteForge/Exchange/VemoParser.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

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
size_t ThroughLastBreak(const std::string& bytes, unsigned codePage, bool markup = false) {
    markup = markup && MarkupEndsCharacter(codePage);
    if (codePage == 1200 || codePage == 1201) {
        for (size_t i = bytes.size() & ~size_t{1}; i >= 2; i -= 2) {
            const char lo = codePage == 1200 ? bytes[i - 2] : bytes[i - 1];
            const char hi = codePage == 1200 ? bytes[i - 1] : bytes[i - 2];
            if ((lo == '\n' || (markup && lo == '>')) && hi == 0) return i;
        }
        return 0;
    }
    const size_t at = markup ? bytes.find_last_of("\n>") : bytes.rfind('\n');
    return at == std::string::npos ? 0 : at + 1;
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

// How a format's file is read in parts: where a part may end, what is gathered over the whole
// file before the reading pass (for BibTeX its macros and cross-referenced entries, for XML
// where its records lie), and how a part is read.
class CPartReader {
public:
    virtual ~CPartReader() = default;
    // Whether gathering pass `pass` (0, 1, ...) is needed before the reading pass; asked in
    // turn until the answer is false.
    virtual bool NeedsPass(int /*pass*/) { return false; }
    // A pass begins (gathering pass `pass`, or the reading pass: -1).
    virtual void BeginPass(int /*pass*/, int64_t /*fileBytes*/) {}
    // How much of the text's start is a whole number of records that read alone as they read
    // in the whole file (0: none yet); `from` is where the text converted last begins, and
    // `atEnd` says the file has no more (what is not handed on then is dropped). The reader
    // may drop text it has no use for from the text's start (the caller then hands on the
    // returned length of what is left).
    virtual size_t Cut(std::wstring& text, size_t from, bool atEnd) = 0;
    virtual void Gather(int /*pass*/, const std::wstring& /*part*/) {}
    virtual void Read(const std::wstring& part, SReferenceReadResult& result) = 0;
    // After the reading pass, with the number of records found in all parts.
    virtual void Finish(int32_t /*found*/, SReferenceReadResult& /*result*/) {}
    // Whether a part may end after ">" as after a line feed.
    virtual bool EndsAtMarkup() const { return false; }
    // Records longer than a record may be, measured by the pass (every format but XML, whose
    // reader measures its own): where the first record of the text begins (npos: none, the
    // text lies between records), and where the record beginning at `start` ends, read alone
    // as in the whole file (npos: not in the text; `atEnd`: the file has no more).
    virtual bool PassMeasuresRecords() const { return true; }
    virtual size_t FirstRecordStart(const std::wstring& /*text*/) { return std::wstring::npos; }
    virtual size_t RecordEnd(const std::wstring& /*text*/, size_t /*start*/, bool /*atEnd*/) { return std::wstring::npos; }
};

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

// One piece of XML markup or text at `at`: its kind, the index after it, a tag's name.
enum class EXmlItem { Incomplete, Start, Empty, End, Other };

bool IsXmlBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

EXmlItem NextXmlItem(std::wstring_view s, size_t at, size_t& after, std::wstring_view& name) {
    constexpr size_t npos = std::wstring_view::npos;
    if (s[at] != L'<') {
        const size_t lt = s.find(L'<', at);
        after = lt == npos ? s.size() : lt;
        return EXmlItem::Other;
    }
    auto through = [&](std::wstring_view close, size_t from) {
        const size_t e = s.find(close, from);
        if (e == npos) return EXmlItem::Incomplete;
        after = e + close.size();
        return EXmlItem::Other;
    };
    if (at + 1 >= s.size()) return EXmlItem::Incomplete;
    if (s[at + 1] == L'?') return through(L"?>", at + 2);
    if (s[at + 1] == L'!') {
        if (s.size() - at < 9) return EXmlItem::Incomplete;
        if (s.compare(at, 4, L"<!--") == 0) return through(L"-->", at + 4);
        if (s.compare(at, 9, L"<![CDATA[") == 0) return through(L"]]>", at + 9);
        // A declaration (the document type, with its internal subset in brackets).
        int brackets = 0;
        wchar_t quote = 0;
        for (size_t i = at + 2; i < s.size(); ++i) {
            const wchar_t c = s[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == L'"' || c == L'\'') {
                quote = c;
            } else if (c == L'[') {
                ++brackets;
            } else if (c == L']') {
                --brackets;
            } else if (c == L'>' && brackets <= 0) {
                after = i + 1;
                return EXmlItem::Other;
            }
        }
        return EXmlItem::Incomplete;
    }
    const bool end = s[at + 1] == L'/';
    const size_t nameAt = at + (end ? 2 : 1);
    size_t i = nameAt;
    while (i < s.size() && !IsXmlBlank(s[i]) && s[i] != L'>' && s[i] != L'/') ++i;
    if (i >= s.size()) return EXmlItem::Incomplete;
    name = s.substr(nameAt, i - nameAt);
    wchar_t quote = 0;
    for (; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (c == L'>') {
            after = i + 1;
            if (end) return EXmlItem::End;
            return i > at && s[i - 1] == L'/' ? EXmlItem::Empty : EXmlItem::Start;
        }
    }
    return EXmlItem::Incomplete;
}

// Follows XML markup over texts handed to it in turn without holding any: where the element
// it comes to first ends (back at the depth it began), or where the first item ends (Item
// mode: a tag, a comment, a declaration), so that a record or item longer than a record may
// be is passed over. An item other than an element at the depth it began ends it too.
class CXmlSkipper {
public:
    explicit CXmlSkipper(bool item = false) : m_item(item) {}

    // The index after the stop in s (fed from `at`), or npos when the stop is not in s yet.
    size_t Feed(std::wstring_view s, size_t at) {
        for (; at < s.size(); ++at) {
            const wchar_t c = s[at];
            switch (m_in) {
            case EIn::Text:
                if (c == L'<') {
                    m_in = EIn::Open;
                    m_open.clear();
                }
                break;
            case EIn::Open:
                m_open += c;
                if (m_open[0] == L'?') {
                    m_in = EIn::Pi;
                } else if (m_open[0] != L'!') {
                    m_in = EIn::Tag;
                    m_endTag = c == L'/';
                    m_quote = 0;
                    m_last = c;
                    if (c == L'>' && Ended(EXmlItem::Start)) return at + 1;
                } else if (m_open == L"!--") {
                    m_in = EIn::Comment;
                } else if (m_open == L"![CDATA[") {
                    m_in = EIn::CData;
                } else if (std::wstring_view(L"!--").substr(0, m_open.size()) != m_open &&
                           std::wstring_view(L"![CDATA[").substr(0, m_open.size()) != m_open) {
                    m_in = EIn::Decl;
                    m_brackets = 0;
                    m_quote = 0;
                    if (c == L'>' && Ended(EXmlItem::Other)) return at + 1;
                }
                m_before = m_last = 0;
                if (m_in == EIn::Tag) m_last = c;
                break;
            case EIn::Tag:
                if (m_quote) {
                    if (c == m_quote) m_quote = 0;
                } else if (c == L'"' || c == L'\'') {
                    m_quote = c;
                } else if (c == L'>') {
                    if (Ended(m_endTag ? EXmlItem::End : m_last == L'/' ? EXmlItem::Empty : EXmlItem::Start)) return at + 1;
                } else {
                    m_last = c;
                }
                break;
            case EIn::Decl:
                if (m_quote) {
                    if (c == m_quote) m_quote = 0;
                } else if (c == L'"' || c == L'\'') {
                    m_quote = c;
                } else if (c == L'[') {
                    ++m_brackets;
                } else if (c == L']') {
                    --m_brackets;
                } else if (c == L'>' && m_brackets <= 0 && Ended(EXmlItem::Other)) {
                    return at + 1;
                }
                break;
            case EIn::Comment:
            case EIn::CData:
            case EIn::Pi: {
                const wchar_t mark = m_in == EIn::Comment ? L'-' : m_in == EIn::CData ? L']' : L'?';
                const bool closes = c == L'>' && m_last == mark && (m_in == EIn::Pi || m_before == mark);
                m_before = m_last;
                m_last = c;
                if (closes && Ended(EXmlItem::Other)) return at + 1;
                break;
            }
            }
        }
        return std::wstring_view::npos;
    }

    // What the stop ended: an element (a record passed over) or another item.
    bool EndedElement() const { return m_element; }
    EXmlItem LastItem() const { return m_ended; }

private:
    enum class EIn { Text, Open, Tag, Comment, CData, Pi, Decl };

    // An item ended: whether that is the stop.
    bool Ended(EXmlItem item) {
        m_in = EIn::Text;
        m_ended = item;
        if (m_item) return true;
        if (item == EXmlItem::Start) {
            ++m_depth;
            return false;
        }
        if (item == EXmlItem::End) --m_depth;
        if (m_depth > 0) return false;
        m_element = item == EXmlItem::Empty || (item == EXmlItem::End && m_depth == 0);
        return true;
    }

    bool m_item;
    EIn m_in = EIn::Text;
    std::wstring m_open;  // what follows "<" until the item's kind is known
    wchar_t m_quote = 0, m_last = 0, m_before = 0;
    int m_brackets = 0;
    bool m_endTag = false;
    int m_depth = 0;
    bool m_element = false;
    EXmlItem m_ended = EXmlItem::Other;
};

// The name of the tag at `at` ("<NAME" or "</NAME"), at most 256 characters of it.
std::wstring_view TagNameAt(std::wstring_view s, size_t at) {
    size_t i = at + 1;
    if (i < s.size() && s[i] == L'/') ++i;
    const size_t from = i;
    while (i < s.size() && i - from < 256 && !IsXmlBlank(s[i]) && s[i] != L'>' && s[i] != L'/') ++i;
    return s.substr(from, i - from);
}

// The XML reference file: its records are the child elements of the document element's first
// "VEMONOTE" child, or of the document element when it has none. A gathering pass tells which,
// and whether the document is well formed (one element, tags that match, nothing left open);
// the reading pass drops everything around the records and hands on whole record elements,
// each part read as a document of its own. A document that is not well formed reads as one
// record tried and not read, as it does whole.
class CXmlParts : public CPartReader {
public:
    bool NeedsPass(int pass) override { return pass == 0; }
    bool EndsAtMarkup() const override { return true; }
    bool PassMeasuresRecords() const override { return false; }
    void BeginPass(int pass, int64_t) override {
        m_gathering = pass >= 0;
        m_at = 0;
        m_depth = 0;
        m_phase = EPhase::Prolog;
        m_lastEnd = 0;
        m_recordsEnd = std::wstring::npos;
        m_skipping = false;
        m_refused = 0;
        if (m_gathering) {
            m_open.clear();
            m_roots = 0;
            m_wellFormed = true;
            m_childRecords = false;
        }
        m_beforeFirst = m_childRecords;
    }
    size_t Cut(std::wstring& text, size_t, bool atEnd) override {
        return m_gathering ? CheckCut(text, atEnd) : RecordsCut(text);
    }
    void Read(const std::wstring& part, SReferenceReadResult& result) override {
        if (!m_wellFormed) return;
        // The records refused for their length before this part come first.
        const int32_t refused = TakeRefused(result);
        if (part.empty()) return;
        std::wstring document = L"<R>";
        document += part;
        document += L"</R>";
        SReferenceReadResult read;
        if (!VemoParser().ReadRecordElements(document, &m_beforeFirst, read)) {
            RejectRecord(read, 1, 0, EReferenceRejection::Unreadable, SLiteratureInfo());
        }
        for (auto& r : read.vecLiterature) result.vecLiterature.push_back(std::move(r));
        for (auto& r : read.vecRejected) {
            r.nRecord += refused;
            result.vecRejected.push_back(std::move(r));
        }
        result.nFailed += read.nFailed;
        m_found += read.vecLiterature.size() + static_cast<size_t>(read.nFailed);
    }
    void Finish(int32_t, SReferenceReadResult& result) override {
        if (m_wellFormed) TakeRefused(result);
        // As a document without records reads: one record tried, and not read.
        if (!m_wellFormed || m_found == 0) RejectRecord(result, 1, 0, EReferenceRejection::Unreadable, SLiteratureInfo());
    }

private:
    enum class EPhase { Prolog, Root, Records, Done };

    // A record element or an item at least this long in the file is passed over, not gathered
    // (one written again longer than kMaxReferenceRecordChars is refused as it is read).
    static constexpr size_t kPassedOver = 2 * kMaxReferenceRecordChars;

    int32_t TakeRefused(SReferenceReadResult& result) {
        const int32_t n = m_refused;
        for (int32_t i = 1; i <= n; ++i)
            RejectRecord(result, i, 0, EReferenceRejection::RecordTooLong, SLiteratureInfo());
        m_found += static_cast<size_t>(n);
        m_refused = 0;
        return n;
    }

    // The gathering pass past an item longer than kPassedOver: it is followed without being
    // held, and counts as its kind and name say (what lies inside it is not checked).
    bool PassOverItem(std::wstring& text) {
        if (!m_skipping) {
            m_skipping = true;
            m_skipper = CXmlSkipper(true);
            m_skippedName.assign(TagNameAt(text, m_at));
        }
        const size_t end = m_skipper.Feed(text, m_at);
        if (end == std::wstring::npos) {
            text.clear();
            m_at = 0;
            return false;
        }
        m_skipping = false;
        const EXmlItem item = m_skipper.LastItem();
        if (item == EXmlItem::Start || item == EXmlItem::Empty) {
            if (m_open.empty()) ++m_roots;
            if (m_open.size() == 1 && m_skippedName == L"VEMONOTE") m_childRecords = true;
            if (item == EXmlItem::Start) m_open.push_back(m_skippedName);
        } else if (item == EXmlItem::End) {
            if (m_open.empty() || m_open.back() != m_skippedName) m_wellFormed = false;
            if (!m_open.empty()) m_open.pop_back();
        }
        text.erase(0, end);
        m_at = 0;
        return true;
    }

    // The gathering pass: every piece of markup; the text scanned is handed on (and not used).
    size_t CheckCut(std::wstring& text, bool atEnd) {
        if (m_skipping && !PassOverItem(text)) return 0;
        std::wstring_view s(text);
        size_t after = 0;
        std::wstring_view name;
        while (m_at < s.size()) {
            const EXmlItem item = NextXmlItem(s, m_at, after, name);
            if (item == EXmlItem::Incomplete) break;
            switch (item) {
            case EXmlItem::Start:
            case EXmlItem::Empty:
                if (m_open.empty()) ++m_roots;
                if (m_open.size() == 1 && name == L"VEMONOTE") m_childRecords = true;
                if (item == EXmlItem::Start) m_open.emplace_back(name);
                break;
            case EXmlItem::End:
                if (m_open.empty() || m_open.back() != name) m_wellFormed = false;
                if (!m_open.empty()) m_open.pop_back();
                break;
            default:
                if (m_open.empty() && s[m_at] != L'<') {
                    for (size_t i = m_at; i < after; ++i)
                        if (!IsXmlBlank(s[i]) && s[i] != 0xFEFF) m_wellFormed = false;
                }
                break;
            }
            m_at = after;
        }
        if (atEnd) {
            if (m_skipping || m_at < s.size() || !m_open.empty() || m_roots != 1) m_wellFormed = false;
            m_beforeFirst = m_childRecords;
            return text.size();
        }
        if (s.size() - m_at > kPassedOver) {
            // An item longer than a record may be: what came before it is handed on, and it is
            // followed from its start.
            const size_t cut = m_at;
            text.erase(0, cut);
            m_at = 0;
            if (!PassOverItem(text)) return 0;
            return CheckCut(text, atEnd);
        }
        const size_t cut = m_at;
        m_at = 0;
        return cut;
    }

    // The reading pass past a record or an item longer than kPassedOver, from the text's start:
    // whether it ended in the text (which then begins after it).
    bool PassOverRecord(std::wstring& text) {
        const size_t end = m_skipper.Feed(text, 0);
        if (end == std::wstring::npos) {
            text.clear();
            return false;
        }
        m_skipping = false;
        const EXmlItem item = m_skipper.LastItem();
        if (m_phase != EPhase::Records) {
            // An item before the records, counted as the loop counts it.
            size_t contentAt = 0;
            Advance(item, m_skippedName, 0, 0, contentAt);
        } else if (m_skipper.EndedElement()) {
            const bool isRecord = !m_beforeFirst || m_skippedName == L"DATA";
            if (isRecord) {
                m_beforeFirst = false;
                ++m_refused;
            }
        } else if (item == EXmlItem::End) {
            m_phase = EPhase::Done;  // the records' element ended
        }
        text.erase(0, end);
        m_at = 0;
        m_depth = 0;
        m_lastEnd = 0;
        return true;
    }

    // The loop's step over one item at `at` (ending at `after`) in the phase it is in.
    void Advance(EXmlItem item, std::wstring_view name, size_t at, size_t after, size_t& contentAt) {
        switch (m_phase) {
        case EPhase::Prolog:
            if (item == EXmlItem::Empty) m_phase = EPhase::Done;
            if (item == EXmlItem::Start) {
                m_phase = m_childRecords ? EPhase::Root : EPhase::Records;
                contentAt = after;
            }
            break;
        case EPhase::Root:
            if (item == EXmlItem::Start) {
                if (m_depth == 0 && name == L"VEMONOTE") {
                    m_phase = EPhase::Records;
                    contentAt = after;
                } else {
                    ++m_depth;
                }
            } else if (item == EXmlItem::Empty && m_depth == 0 && name == L"VEMONOTE") {
                m_phase = EPhase::Done;
            } else if (item == EXmlItem::End) {
                if (m_depth == 0) m_phase = EPhase::Done;
                --m_depth;
            }
            break;
        case EPhase::Records:
            if (item == EXmlItem::Start) {
                if (m_depth == 0) m_recordAt = at;
                ++m_depth;
            } else if (item == EXmlItem::End) {
                if (m_depth == 0) {
                    // The end of the records' element: what follows goes.
                    m_phase = EPhase::Done;
                    m_recordsEnd = at;
                } else if (--m_depth == 0) {
                    m_lastEnd = after;
                }
            } else if (item == EXmlItem::Empty && m_depth == 0) {
                m_lastEnd = after;
            }
            break;
        case EPhase::Done:
            break;
        }
    }

    // The reading pass.
    size_t RecordsCut(std::wstring& text) {
        if (m_skipping && !PassOverRecord(text)) return 0;
        if (m_phase == EPhase::Done) {
            text.clear();
            return 0;
        }
        std::wstring_view s(text);
        size_t after = 0, contentAt = 0;
        std::wstring_view name;
        while (m_at < s.size() && m_phase != EPhase::Done) {
            const EXmlItem item = NextXmlItem(s, m_at, after, name);
            if (item == EXmlItem::Incomplete) break;
            Advance(item, name, m_at, after, contentAt);
            m_at = after;
        }
        if (m_phase == EPhase::Done && m_recordsEnd == std::wstring::npos) {
            // No records' element, or one without records.
            text.clear();
            return 0;
        }
        if (m_phase == EPhase::Prolog || m_phase == EPhase::Root) {
            // Nothing of the records yet: what was looked at goes (an item longer than a
            // record may be is followed from its start).
            text.erase(0, m_at);
            m_at = 0;
            if (text.size() > kPassedOver) StartPassingOver(text, 0, true);
            return 0;
        }
        if (contentAt > 0) {
            // The start tags before the records go.
            text.erase(0, contentAt);
            m_at -= contentAt;
            if (m_lastEnd) m_lastEnd -= contentAt;
            if (m_recordAt >= contentAt) m_recordAt -= contentAt;
            if (m_recordsEnd != std::wstring::npos) m_recordsEnd -= contentAt;
        }
        if (m_phase == EPhase::Done) {
            text.resize(m_recordsEnd);
            return m_recordsEnd;
        }
        // A record (or an item between records) longer than a record may be: the records
        // before it are handed on, and it is followed from its start.
        const size_t from = m_depth > 0 ? m_recordAt : m_at;
        if (text.size() - from > kPassedOver) {
            StartPassingOver(text, from, false);
            m_at = 0;
            m_depth = 0;
            m_lastEnd = 0;
            return from;
        }
        const size_t cut = m_lastEnd;
        m_at -= cut;
        if (m_recordAt >= cut) m_recordAt -= cut;
        m_lastEnd = 0;
        return cut;
    }

    void StartPassingOver(const std::wstring& text, size_t at, bool item) {
        m_skipping = true;
        m_skipper = CXmlSkipper(item);
        m_skippedName.assign(text.size() > at && text[at] == L'<' ? TagNameAt(text, at) : std::wstring_view());
    }

    bool m_gathering = false;
    // Gathered.
    bool m_childRecords = false;
    bool m_wellFormed = true;
    std::vector<std::wstring> m_open;
    int m_roots = 0;
    // Reading.
    size_t m_at = 0;
    int m_depth = 0;
    EPhase m_phase = EPhase::Prolog;
    size_t m_lastEnd = 0;
    size_t m_recordsEnd = std::wstring::npos;
    size_t m_recordAt = 0;  // where the record in progress begins
    bool m_beforeFirst = false;
    // Passing over a record or item longer than a record may be.
    bool m_skipping = false;
    CXmlSkipper m_skipper;
    std::wstring m_skippedName;
    int32_t m_refused = 0;  // records passed over, not yet told
    size_t m_found = 0;
};

std::unique_ptr<CPartReader> PartReaderOf(int format) {
    switch (format) {
    case eRefFormatXml: return std::make_unique<CXmlParts>();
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
        m_part.assign(m_text, 0, n);
        m_text.erase(0, n);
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
        bytes.append(block.data(), n);
        size_t whole = atEnd ? bytes.size() : ThroughLastBreak(bytes, codePage, reader.EndsAtMarkup());
        if (whole == 0 && !atEnd && bytes.size() > kMaxUnbrokenBytes) whole = WholeCharacters(bytes, codePage);
        if (whole > 0 || atEnd) {
            std::string rest = bytes.substr(whole);
            bytes.resize(whole);
            std::wstring& text = pass.Text();
            const size_t from = text.size();
            text += DecodeBytes(bytes, codePage);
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

std::wstring LoadTextHead(const std::wstring& path, unsigned codePage, size_t bytes) {
    CReadFile f(path);
    if (!f.IsOpen()) return std::wstring();
    std::string head(bytes, '\0');
    size_t got = 0;
    for (size_t n; got < head.size() && (n = f.Read(head.data() + got, head.size() - got)) > 0;) got += n;
    head.resize(got);
    if (got == bytes)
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
