// The XML reference file read in parts: its markup followed item by item, each record element
// handed on whole, and a record or item longer than a record may be passed over as it is read.
#include <string>
#include <string_view>
#include <vector>

#include "Code/CiteForge/Exchange/ReferenceParts.h"
#include "Code/CiteForge/Exchange/VemoParser.h"

namespace citeforge::exchange {

namespace {

// One piece of XML markup or text at `at`: its kind, the index after it, a tag's name.
enum class EXmlItem { Incomplete, Start, Empty, End, Other };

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

}  // namespace

std::unique_ptr<CPartReader> NewXmlParts() { return std::make_unique<CXmlParts>(); }

}  // namespace citeforge::exchange
