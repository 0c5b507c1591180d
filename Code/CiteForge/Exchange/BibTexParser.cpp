#include "Code/CiteForge/Exchange/BibTexParser.h"

#include <string_view>
#include <vector>

#include "Code/CiteForge/Exchange/ExchangeText.h"
#include "Code/CiteForge/Exchange/LatexText.h"
#include "Platform/Text/Format.h"

using namespace citeforge::exchange;

namespace {

constexpr size_t npos = std::wstring_view::npos;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0xFEFF || c == 0x3000; }
bool IsBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// The "(" that opens an entry written "@type(key, ...)", as BibTeX allows: right after the
// type (blanks between); npos when the entry is not written so.
size_t ParenOpen(std::wstring_view s, size_t at) {
    size_t i = at + 1;
    while (i < s.size() && ((s[i] >= L'a' && s[i] <= L'z') || (s[i] >= L'A' && s[i] <= L'Z'))) ++i;
    if (i == at + 1) return npos;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return i < s.size() && s[i] == L'(' ? i : npos;
}

bool EntryLine(std::wstring_view line) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    return i < line.size() && line[i] == L'@' && (line.find(L'{', i + 1) != npos || ParenOpen(line, i) != npos);
}

// The opening delimiter of the entry whose "@" is at `at`: its "(" or its first "{".
size_t EntryOpen(std::wstring_view s, size_t at) {
    const size_t paren = ParenOpen(s, at);
    return paren != npos ? paren : s.find(L'{', at);
}

// The index after the ")" that closes the "(" at `open` (parentheses inside braces and
// quotes do not count); npos when it stays open.
size_t MatchParen(std::wstring_view s, size_t open) {
    int depth = 0, braces = 0;
    bool quoted = false;
    for (size_t i = open; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (c == L'{') {
            ++braces;
        } else if (c == L'}') {
            if (braces > 0) --braces;
        } else if (c == L'"' && braces == 0) {
            quoted = !quoted;
        } else if (braces == 0 && !quoted) {
            if (c == L'(') {
                ++depth;
            } else if (c == L')' && --depth == 0) {
                return i + 1;
            }
        }
    }
    return npos;
}

// The end of the line that starts at `at` (its CR, LF or the end of the text).
size_t LineEnd(std::wstring_view text, size_t at) {
    while (at < text.size() && !IsBreak(text[at])) ++at;
    return at;
}

// The start of the line after the one holding `at`, or the end of the text.
size_t NextLineStart(std::wstring_view text, size_t at) {
    at = LineEnd(text, at);
    while (at < text.size() && IsBreak(text[at])) ++at;
    return at;
}

// The index after the brace that closes the one at `open`; npos when it stays open.
size_t MatchBrace(std::wstring_view s, size_t open) {
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == L'{') {
            ++depth;
        } else if (s[i] == L'}' && --depth == 0) {
            return i + 1;
        }
    }
    return npos;
}

// The index after the double quote that closes the one at `open` (quotes inside braces do
// not close it); npos when none does.
size_t MatchQuote(std::wstring_view s, size_t open) {
    int depth = 0;
    for (size_t i = open + 1; i < s.size(); ++i) {
        if (s[i] == L'{') {
            ++depth;
        } else if (s[i] == L'}') {
            if (depth > 0) --depth;
        } else if (s[i] == L'"' && depth == 0) {
            return i + 1;
        }
    }
    return npos;
}

// Braces around the whole text go ("{{Title}}" gives "Title"); others stay. One pass, however
// deep the braces are nested.
std::wstring_view StripOuterBraces(std::wstring_view v) {
    v = TrimView(v);
    if (v.size() < 2 || v[0] != L'{' || v.back() != L'}') return v;
    // match[i]: the closing brace of the opening one at i (npos when it has none).
    std::vector<size_t> match(v.size(), npos), open;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == L'{') {
            open.push_back(i);
        } else if (v[i] == L'}' && !open.empty()) {
            match[open.back()] = i;
            open.pop_back();
        }
    }
    size_t b = 0, e = v.size();  // the text is v[b, e)
    while (e - b >= 2 && v[b] == L'{' && match[b] == e - 1) {
        ++b;
        --e;
        while (b < e && IsSpace(v[b])) ++b;
        while (e > b && IsSpace(v[e - 1])) --e;
    }
    return v.substr(b, e - b);
}

// White space holding a line break becomes one space; the result is trimmed unless `trim`
// is false (the text of a macro, which may begin or end with a blank it means).
std::wstring JoinLines(std::wstring_view v, bool trim = true) {
    if (trim) v = TrimView(v);
    std::wstring out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size();) {
        if (IsSpace(v[i])) {
            size_t j = i;
            bool lineBreak = false;
            while (j < v.size() && IsSpace(v[j])) lineBreak |= IsBreak(v[j++]);
            if (lineBreak) {
                out += L' ';
            } else {
                out.append(v.substr(i, j - i));
            }
            i = j;
        } else {
            out += v[i++];
        }
    }
    return out;
}

bool IsKeyChar(wchar_t c) {
    return !IsSpace(c) && c != L'=' && c != L',' && c != L'{' && c != L'}' && c != L'"' && c != L'#' && c != L'(' &&
           c != L')';
}

// The start of the next line after `from` that begins a pair ("name =" after blanks); npos.
size_t NextPairLine(std::wstring_view s, size_t from) {
    for (size_t at = NextLineStart(s, from); at < s.size(); at = NextLineStart(s, at)) {
        size_t i = at;
        while (i < s.size() && IsBlank(s[i])) ++i;
        size_t k = i;
        while (k < s.size() && IsKeyChar(s[k])) ++k;
        if (k == i) continue;
        while (k < s.size() && IsBlank(s[k])) ++k;
        if (k < s.size() && s[k] == L'=') return at;
    }
    return npos;
}

// Whether `needle` (ASCII, lower case) occurs in the text, ignoring the case of ASCII letters.
bool ContainsNoCase(std::wstring_view text, std::wstring_view needle) {
    if (needle.empty() || text.size() < needle.size()) return needle.empty();
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (AsciiLower(text[i]) != needle[0]) continue;
        if (EqualsNoCase(text.substr(i, needle.size()), needle)) return true;
    }
    return false;
}

bool IsNonReference(std::wstring_view type) {
    return EqualsNoCase(type, L"comment") || EqualsNoCase(type, L"string") || EqualsNoCase(type, L"preamble");
}

const wchar_t* const kMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                  L"July",    L"August",   L"September", L"October", L"November", L"December"};

}  // namespace

bool IsBibEntryLine(const std::wstring& line) { return EntryLine(line); }

bool IsBibFieldLine(const std::wstring& line) {
    std::wstring_view t = TrimView(line);
    if (t.size() < 3) return false;
    size_t eq = t.find(L'=', 1);
    return eq != npos && eq < t.size() - 1;
}

bool RefBibTexParser::IsMyFormat(const std::wstring& text) {
    if (text.empty()) return false;
    const std::wstring_view s(text);
    for (size_t at = 0; at < s.size(); at = NextLineStart(s, at)) {
        if (EntryLine(s.substr(at, LineEnd(s, at) - at))) return true;
    }
    return false;
}

long RefBibTexParser::FindNextRecord(const std::wstring& text, long start, std::wstring& record) {
    if (start < 0) return -1;
    const std::wstring_view s(text);
    size_t begin = npos;
    for (size_t at = static_cast<size_t>(start); at < s.size();) {
        while (at < s.size() && IsBreak(s[at])) ++at;
        if (at >= s.size()) break;
        size_t end = LineEnd(s, at);
        if (EntryLine(s.substr(at, end - at))) {
            if (begin != npos) {
                record.assign(s.substr(begin, at - begin));
                return static_cast<long>(begin);
            }
            begin = at;
        }
        at = end;
    }
    if (begin == npos) return -1;
    record.assign(s.substr(begin));
    return static_cast<long>(begin);
}

long RefBibTexParser::NextEntry(const std::wstring& record, long start, std::wstring& entry) {
    if (start < 0) return -1;
    const std::wstring_view s(record);
    for (size_t at = static_cast<size_t>(start); at < s.size(); at = NextLineStart(s, at)) {
        size_t end = LineEnd(s, at);
        if (!EntryLine(s.substr(at, end - at))) continue;
        size_t p = s.find(L'@', at);
        const size_t open = EntryOpen(s, p);
        size_t close = s[open] == L'(' ? MatchParen(s, open) : MatchBrace(s, open);
        entry.assign(s.substr(p, close == npos ? npos : close - p));
        return static_cast<long>(p);
    }
    return -1;
}

long RefBibTexParser::NextKeyValue(const std::wstring& entry, long start, std::wstring& key, std::wstring& value,
                                   const Macros* macros, bool trim) {
    const std::wstring_view s(entry);
    key.clear();
    value.clear();
    size_t i = start < 0 ? s.size() : static_cast<size_t>(start);
    while (i < s.size() && (IsSpace(s[i]) || s[i] == L',')) ++i;
    if (i >= s.size() || s[i] == L'}' || s[i] == L')') return -1;
    auto resync = [&](size_t from) -> long {
        key.clear();
        value.clear();
        size_t at = NextPairLine(s, from);
        return at == npos ? -1 : static_cast<long>(at);
    };
    size_t k = i;
    while (k < s.size() && IsKeyChar(s[k])) ++k;
    std::wstring_view name = s.substr(i, k - i);
    while (k < s.size() && IsBlank(s[k])) ++k;
    if (name.empty() || k >= s.size() || s[k] != L'=') return resync(i);
    i = k + 1;
    std::wstring joined;
    int parts = 0;
    bool braced = false;
    for (;; ++parts) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        if (i >= s.size()) break;
        if (s[i] == L'{') {
            size_t e = MatchBrace(s, i);
            if (e == npos) return resync(i);
            // Its own braces go, and those around the whole of a value given alone; a
            // text joined to others by "#" is taken as it stands.
            joined.append(s.substr(i + 1, e - i - 2));
            braced = parts == 0;
            i = e;
        } else if (s[i] == L'"') {
            size_t e = MatchQuote(s, i);
            if (e == npos) return resync(i);
            joined.append(s.substr(i + 1, e - i - 2));
            i = e;
        } else {
            size_t e = i;
            while (e < s.size() && s[e] != L',' && s[e] != L'}' && s[e] != L')' && s[e] != L'#' && !IsBreak(s[e])) ++e;
            const std::wstring_view word = TrimView(s.substr(i, e - i));
            // A bare word names a macro (numbers stand for themselves).
            const std::wstring* text = nullptr;
            if (macros && !word.empty() && !(word[0] >= L'0' && word[0] <= L'9')) {
                auto macro = macros->text.find(LowerAscii(word));
                if (macro != macros->text.end() && macro->second.size() <= macros->budget) {
                    macros->budget -= macro->second.size();
                    text = &macro->second;
                }
            }
            joined.append(text ? std::wstring_view(*text) : word);
            i = e;
        }
        size_t after = i;
        while (after < s.size() && IsSpace(s[after])) ++after;
        if (after < s.size() && s[after] == L'#') {
            i = after + 1;
            continue;
        }
        i = after;
        break;
    }
    key.assign(name);
    value = JoinLines(braced && parts == 0 && trim ? StripOuterBraces(joined) : std::wstring_view(joined), trim);
    if (i < s.size() && s[i] == L',') ++i;
    return static_cast<long>(i);
}

RefBibTexParser::Pairs RefBibTexParser::EntryToMap(const std::wstring& entry, const Macros* macros) {
    Pairs pairs;
    const std::wstring_view s = TrimView(entry);
    size_t i = 0;
    if (!s.empty() && s[0] == L'@') {
        size_t brace = EntryOpen(s, 0);
        if (brace == npos) return pairs;
        std::wstring type = Trim(s.substr(1, brace - 1));
        pairs.emplace_back(L"@", type);
        i = brace + 1;
        if (EqualsNoCase(type, L"string")) {
            // "@string{name = value}": the macro as a pair.
        } else if (IsNonReference(type)) {
            return pairs;
        } else {
            // The citation key, unless the entry goes straight to its fields.
            size_t mark = s.find_first_of(L",=})", i);
            if (mark == npos || s[mark] == L'}' || s[mark] == L')') return pairs;
            if (s[mark] == L',') i = mark + 1;
        }
    }
    const std::wstring body(s);
    const bool macro = !pairs.empty() && EqualsNoCase(pairs[0].second, L"string");
    std::wstring key, value;
    // Each pair that does not parse may look through the rest of the entry for its end:
    // after a few of them the entry is left, so damaged text cannot take quadratic time.
    int damaged = 0;
    for (long at = static_cast<long>(i); at >= 0;) {
        long next = NextKeyValue(body, at, key, value, macros, !macro);
        if (next >= 0 && next <= at) break;  // no progress: nothing more to read
        if (key.empty() && ++damaged > 8) break;
        if (!key.empty() && !value.empty()) pairs.emplace_back(key, value);
        at = next;
    }
    return pairs;
}

std::wstring RefBibTexParser::EntryKey(const std::wstring& entry) {
    const std::wstring_view s = TrimView(entry);
    if (s.empty() || s[0] != L'@') return std::wstring();
    const size_t brace = EntryOpen(s, 0);
    if (brace == npos) return std::wstring();
    const size_t mark = s.find_first_of(L",=})", brace + 1);
    if (mark == npos || s[mark] != L',') return std::wstring();
    return Trim(s.substr(brace + 1, mark - brace - 1));
}

void RefBibTexParser::StartGathering(size_t chars) {
    m_macros.text.clear();
    m_macros.budget = 8 * chars + (1u << 20);
    for (int i = 0; i < 12; ++i) m_macros.text[LowerAscii(std::wstring_view(kMonths[i]).substr(0, 3))] = kMonths[i];
}

void RefBibTexParser::GatherMacros(const std::wstring& text, std::set<std::wstring>& named) {
    std::wstring record, entry;
    for (long start = 0;;) {
        record.clear();
        const long at = FindNextRecord(text, start, record);
        if (at < 0 || record.empty()) break;
        start = at + static_cast<long>(record.size());
        // Only records that define macros or name another entry matter here.
        const bool defines = ContainsNoCase(record, L"@string");
        if (!defines && !ContainsNoCase(record, L"crossref")) continue;
        for (long e = NextEntry(record, 0, entry); e >= 0;
             e = NextEntry(record, e + std::max<long>(1, static_cast<long>(entry.size())), entry)) {
            Pairs pairs = EntryToMap(entry, &m_macros);
            if (pairs.empty() || pairs[0].first != L"@") continue;
            if (EqualsNoCase(pairs[0].second, L"string")) {
                for (size_t i = 1; i < pairs.size(); ++i) m_macros.text[LowerAscii(pairs[i].first)] = pairs[i].second;
            } else if (!IsNonReference(pairs[0].second)) {
                for (const auto& [k, v] : pairs) {
                    if (EqualsNoCase(k, L"crossref")) named.insert(LowerAscii(v));
                }
            }
        }
    }
}

void RefBibTexParser::GatherEntries(const std::wstring& text, const std::set<std::wstring>& named) {
    std::wstring record, entry;
    for (long start = 0;;) {
        record.clear();
        const long at = FindNextRecord(text, start, record);
        if (at < 0 || record.empty()) break;
        start = at + static_cast<long>(record.size());
        for (long e = NextEntry(record, 0, entry); e >= 0;
             e = NextEntry(record, e + std::max<long>(1, static_cast<long>(entry.size())), entry)) {
            std::wstring key = LowerAscii(EntryKey(entry));
            const bool wanted = !key.empty() && named.count(key) != 0 && m_entries.count(key) == 0;
            if (!wanted && !ContainsNoCase(entry, L"@string")) continue;
            Pairs pairs = EntryToMap(entry, &m_macros);
            if (pairs.empty() || pairs[0].first != L"@") continue;
            if (EqualsNoCase(pairs[0].second, L"string")) {
                for (size_t i = 1; i < pairs.size(); ++i) m_macros.text[LowerAscii(pairs[i].first)] = pairs[i].second;
            } else if (wanted && !IsNonReference(pairs[0].second)) {
                m_entries.emplace(std::move(key), std::move(pairs));
            }
        }
    }
}

void RefBibTexParser::ReadGathered(const std::wstring& text, SReferenceReadResult& result) {
    ReferenceParser::ReadRecords(text, result);
}

void RefBibTexParser::ReadRecords(const std::wstring& text, SReferenceReadResult& result) {
    // The month names are macros of every file.
    m_macros.text.clear();
    m_macros.budget = 8 * text.size() + (1u << 20);
    m_entries.clear();
    for (int i = 0; i < 12; ++i) m_macros.text[LowerAscii(std::wstring_view(kMonths[i]).substr(0, 3))] = kMonths[i];
    // The gathering pass only for texts that define macros or cross-reference entries.
    const bool gather = ContainsNoCase(text, L"@string") || ContainsNoCase(text, L"crossref");
    std::wstring record, entry;
    for (long start = 0; gather;) {
        record.clear();
        const long at = FindNextRecord(text, start, record);
        if (at < 0 || record.empty()) break;
        for (long e = NextEntry(record, 0, entry); e >= 0;
             e = NextEntry(record, e + std::max<long>(1, static_cast<long>(entry.size())), entry)) {
            Pairs pairs = EntryToMap(entry, &m_macros);
            if (pairs.empty() || pairs[0].first != L"@") continue;
            if (EqualsNoCase(pairs[0].second, L"string")) {
                // Later macros may use the earlier ones.
                for (size_t i = 1; i < pairs.size(); ++i) m_macros.text[LowerAscii(pairs[i].first)] = pairs[i].second;
            } else if (!IsNonReference(pairs[0].second)) {
                std::wstring key = LowerAscii(EntryKey(entry));
                if (!key.empty()) m_entries.emplace(std::move(key), std::move(pairs));
            }
        }
        start = at + static_cast<long>(record.size());
    }
    ReferenceParser::ReadRecords(text, result);
    m_macros.text.clear();
    m_entries.clear();
}

namespace {

// The value of a key among the pairs; null when it is not there.
const std::wstring* PairValue(const RefBibTexParser::Pairs& pairs, std::wstring_view key) {
    for (const auto& [k, v] : pairs) {
        if (EqualsNoCase(k, key)) return &v;
    }
    return nullptr;
}

// A biblatex date "2010", "2010-05", "2010-05-03" (of a range "a/b" the start): the year and
// the date as precise as it is written (DateText); false when it holds no year.
bool ReadIsoDate(std::wstring_view date, std::wstring& year, std::wstring& pubTime) {
    date = TrimView(date);
    size_t end = 0;
    const int y = LeadingInt(date, &end);
    if (end == 0 || y <= 0) return false;
    int m = 0, d = 0;
    if (end < date.size() && date[end] == L'-') {
        size_t e2 = 0;
        m = LeadingInt(date.substr(end + 1), &e2);
        if (e2 > 0 && end + 1 + e2 < date.size() && date[end + 1 + e2] == L'-') {
            d = LeadingInt(date.substr(end + 2 + e2));
        }
    }
    if (m < 1 || m > 12) m = d = 0;
    if (d < 1 || d > 31) d = 0;
    year = vemo::text::FormatW(L"%d", y);
    pubTime = DateText(y, m, d);
    return true;
}

// The month of a "month" value (a name, its abbreviation or a number); 0 when it names none.
int MonthOf(const std::wstring& month) {
    std::wstring_view t = TrimView(month);
    if (t.empty()) return 0;
    if (t[0] >= L'0' && t[0] <= L'9') {
        const int n = LeadingInt(t);
        return n >= 1 && n <= 12 ? n : 0;
    }
    const int n = RefBibTexParser::MonthNumber(month);
    // MonthNumber answers 1 for a text it does not know: only a prefix of January is January.
    return n == 1 && !EqualsNoCase(t.substr(0, std::min<size_t>(t.size(), 3)), L"jan") ? 0 : n;
}

}  // namespace

bool RefBibTexParser::ParseRecord(const std::wstring& record, SLiteratureInfo& rec) {
    if (record.empty()) return false;
    rec.sLCID.clear();
    std::wstring month, date, urlDate, subtitle, eid, entry;
    bool reference = false;
    for (long at = NextEntry(record, 0, entry); at >= 0;
         at = NextEntry(record, at + std::max<long>(1, static_cast<long>(entry.size())), entry)) {
        Pairs pairs = EntryToMap(entry, &m_macros);
        if (pairs.empty() || (pairs[0].first == L"@" && IsNonReference(pairs[0].second))) continue;
        if (pairs[0].first == L"@" && EqualsNoCase(pairs[0].second, L"string")) continue;
        reference = true;
        // The fields it lacks from the entry its "crossref" names: the parent's title is its
        // book title.
        if (const std::wstring* parentKey = PairValue(pairs, L"crossref")) {
            auto parent = m_entries.find(LowerAscii(*parentKey));
            if (parent != m_entries.end()) {
                const Pairs inherited = parent->second;
                for (const auto& [k, v] : inherited) {
                    if (k == L"@" || EqualsNoCase(k, L"crossref") || EqualsNoCase(k, L"author")) continue;
                    if (v.size() > m_macros.budget) continue;
                    m_macros.budget -= v.size();
                    if (EqualsNoCase(k, L"title")) {
                        if (!PairValue(pairs, L"booktitle")) pairs.emplace_back(L"booktitle", v);
                    } else if (!EqualsNoCase(k, L"subtitle") && !PairValue(pairs, k)) {
                        pairs.emplace_back(k, v);
                    }
                }
            }
        }
        for (const auto& [key, value] : pairs) {
            if (EqualsNoCase(key, L"month")) month = value;
            if (EqualsNoCase(key, L"date")) date = value;
            if (EqualsNoCase(key, L"urldate")) urlDate = DecodeLatexText(value, true);
            if (EqualsNoCase(key, L"subtitle")) subtitle = DecodeLatexText(value, true);
            if (EqualsNoCase(key, L"eid")) eid = DecodeLatexText(value, true);
            SetBibField(key, value, rec);
        }
    }
    if (!reference) return false;
    if (!subtitle.empty() && !rec.sTitle.empty()) rec.sTitle += L": " + subtitle;
    if (rec.sPage.empty() && !eid.empty()) rec.sPage = eid;
    std::wstring dateYear, datePubTime;
    const bool dated = !date.empty() && ReadIsoDate(date, dateYear, datePubTime);
    if (rec.sYear.empty() && dated) rec.sYear = dateYear;
    if (dated && (month.empty() || dateYear == rec.sYear)) {
        rec.sPubTime = datePubTime;
    } else if (const int year = LeadingInt(rec.sYear); year > 0) {
        // The year, and its month when one is named: no day is made up.
        rec.sPubTime = DateText(year, MonthOf(month), 0);
    }
    std::wstring seenYear, seen;
    if (!urlDate.empty()) rec.sAccessedTime = ReadIsoDate(urlDate, seenYear, seen) ? seen : AccessDateText(urlDate);
    if (rec.sLCID.empty()) rec.sLCID = IsChineseText(rec.sTitle) ? L"2052" : L"1033";
    return true;
}

namespace {

// Items of a list at brace depth 0, cut at any of `separators`, each decoded to text and
// followed by ";".
std::wstring SplitList(std::wstring_view value, std::wstring_view separators) {
    std::wstring out;
    auto add = [&](std::wstring_view item) {
        const std::wstring text = Trim(DecodeLatexText(StripOuterBraces(item), true));
        if (!text.empty()) out.append(text).push_back(L';');
    };
    int depth = 0;
    size_t begin = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == L'{') {
            ++depth;
        } else if (value[i] == L'}') {
            if (depth > 0) --depth;
        } else if (depth == 0 && separators.find(value[i]) != std::wstring_view::npos) {
            add(value.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    add(value.substr(begin));
    return out;
}

bool AllDigits(std::wstring_view v) {
    if (v.empty()) return false;
    for (wchar_t c : v) {
        if (c < L'0' || c > L'9') return false;
    }
    return true;
}

}  // namespace

void RefBibTexParser::SetBibField(const std::wstring& key, const std::wstring& raw, SLiteratureInfo& rec) {
    static const struct {
        const wchar_t* key;
        std::wstring SLiteratureInfo::*field;
    } kPlain[] = {
        {L"title", &SLiteratureInfo::sTitle},      {L"publisher", &SLiteratureInfo::sPublisher},
        {L"abstract", &SLiteratureInfo::sSummary}, {L"year", &SLiteratureInfo::sYear},
        {L"number", &SLiteratureInfo::sPeriod},    {L"volume", &SLiteratureInfo::sVolume},
        {L"school", &SLiteratureInfo::sSchool},    {L"issn", &SLiteratureInfo::sISSN},
        {L"isbn", &SLiteratureInfo::sISSN},        {L"address", &SLiteratureInfo::sPubLocate},
        {L"location", &SLiteratureInfo::sPubLocate}, {L"pagetotal", &SLiteratureInfo::sPageCount},
    };
    if (key == L"@") {
        rec.sStyle = TypeCodeFromEntryType(raw);
        return;
    }
    // Addresses keep what they are written with, but for escaped characters ("10.1/a\_b").
    if (EqualsNoCase(key, L"url")) {
        rec.sLink = DecodeLatexText(raw);
        return;
    }
    if (EqualsNoCase(key, L"doi")) {
        rec.sDOI = DecodeLatexText(raw);
        return;
    }
    if (EqualsNoCase(key, L"author")) {
        // Cut at " and " outside braces first: a braced name ("{Barnes and Noble}") is one.
        rec.sAuthors.clear();
        const std::wstring names = SplitAuthors(DecodeLatexText(raw));
        for (size_t b = 0; b < names.size();) {
            size_t e = names.find(L';', b);
            if (e == std::wstring::npos) e = names.size();
            const std::wstring name = Trim(DecodeLatexText(std::wstring_view(names).substr(b, e - b), true));
            if (!name.empty()) rec.sAuthors.append(name).push_back(L';');
            b = e + 1;
        }
        return;
    }
    if (EqualsNoCase(key, L"keywords")) {
        rec.sKeyWord = SplitList(DecodeLatexText(raw), L",;，；");
        return;
    }
    const std::wstring value = DecodeLatexText(raw, true);
    if (EqualsNoCase(key, L"booktitle")) {
        // The proceedings of a paper, the book of a chapter.
        if (rec.sStyle == L"4" || rec.sStyle == L"1") rec.sMedia = rec.sSource = value;
    } else if (EqualsNoCase(key, L"journal") || EqualsNoCase(key, L"journaltitle")) {
        rec.sMedia = rec.sSource = value;
    } else if (EqualsNoCase(key, L"institution")) {
        if (rec.sSchool.empty()) rec.sSchool = value;
    } else if (EqualsNoCase(key, L"language") || EqualsNoCase(key, L"langid")) {
        const std::wstring lcid = LanguageLcid(value);
        if (!lcid.empty()) rec.sLCID = lcid;
    } else if (EqualsNoCase(key, L"pages")) {
        if (value.empty()) return;
        bool dash = false;
        for (wchar_t c : value) dash |= IsDash(c);
        if (!dash) {
            // A number is the page count; anything else ("e0815", "S12") an article number.
            if (AllDigits(TrimView(value))) {
                rec.sPageCount = value;
            } else {
                rec.sPage = value;
            }
            return;
        }
        int first = 0, last = 0;
        ParsePageRange(value, first, last);
        if (first <= 0 || last <= 0 || last < first) return;
        rec.sPage = vemo::text::FormatW(L"%d-%d", first, last);
        rec.sPageCount = vemo::text::FormatW(L"%d", last - first + 1);
    } else {
        for (const auto& p : kPlain) {
            if (EqualsNoCase(key, p.key)) {
                rec.*p.field = value;
                return;
            }
        }
    }
}

std::wstring RefBibTexParser::TypeCodeFromEntryType(const std::wstring& type) {
    static const struct {
        const wchar_t* type;
        const wchar_t* code;
    } kTypes[] = {
        {L"article", L"5"},       {L"book", L"1"},           {L"booklet", L"1"},
        {L"conference", L"4"},    {L"inproceedings", L"4"},
        {L"conference paper", L"4"}, {L"collection", L"4"},  {L"mastersthesis", L"3"},
        {L"phdthesis", L"3"},     {L"patent", L"11"},        {L"techreport", L"10"},
        // A volume of proceedings is a book; so is the book a chapter lies in. biblatex's
        // general thesis and report.
        {L"proceedings", L"1"},   {L"incollection", L"1"},   {L"inbook", L"1"},
        {L"thesis", L"3"},        {L"report", L"10"},
    };
    for (const auto& t : kTypes) {
        if (EqualsNoCase(type, t.type)) return t.code;
    }
    return L"7";
}

int RefBibTexParser::MonthNumber(const std::wstring& month) {
    std::wstring m;
    for (wchar_t c : month) {
        if (c != L'.') m += c;
    }
    std::wstring_view t = TrimView(m);
    if (t.empty()) return 1;
    if (t[0] >= L'0' && t[0] <= L'9') {
        int n = LeadingInt(t);
        return n >= 1 && n <= 12 ? n : 1;
    }
    for (int i = 0; i < 12; ++i) {
        std::wstring_view name(kMonths[i]);
        if (t.size() <= name.size() && EqualsNoCase(t, name.substr(0, t.size()))) return i + 1;
    }
    return 1;
}

void RefBibTexParser::ParsePageRange(const std::wstring& value, int& first, int& last) {
    std::wstring_view t = TrimView(value);
    first = LeadingInt(t);
    size_t dash = 0;
    while (dash < t.size() && !IsDash(t[dash])) ++dash;
    if (dash >= t.size()) {
        last = 0;
    } else {
        size_t i = dash;
        while (i < t.size() && (IsDash(t[i]) || t[i] == L' ')) ++i;
        if (i < t.size() && (t[i] == L'p' || t[i] == L'P')) {
            last = first;
        } else {
            last = LeadingInt(t.substr(i));
        }
    }
    if (last < first) first = last = 0;
}

std::wstring RefBibTexParser::SplitAuthors(const std::wstring& value) {
    const std::wstring_view s(value);
    std::wstring out;
    auto add = [&](std::wstring_view name) {
        name = StripOuterBraces(name);
        if (!name.empty()) out.append(name).push_back(L';');
    };
    int depth = 0;
    size_t begin = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'{') {
            ++depth;
        } else if (s[i] == L'}') {
            if (depth > 0) --depth;
        } else if (depth == 0 && IsSpace(s[i]) && s.compare(i + 1, 3, L"and") == 0 && i + 4 < s.size() &&
                   IsSpace(s[i + 4])) {
            add(s.substr(begin, i - begin));
            begin = i + 4;
            i += 3;
        }
    }
    add(s.substr(begin));
    return out;
}
