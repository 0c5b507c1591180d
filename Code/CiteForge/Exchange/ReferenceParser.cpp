#include "Code/CiteForge/Exchange/ReferenceParser.h"

#include <array>

#include "Code/CiteForge/Exchange/ExchangeText.h"
#include "Header/Records/LiteratureInfoFields.h"
#include "Platform/Text/Format.h"

using namespace citeforge::exchange;

ReferenceParser::~ReferenceParser() = default;

bool ReferenceParser::IsMyFormat(const std::wstring&) { return false; }

void ReferenceParser::ReadRecords(const std::wstring& text, SReferenceReadResult& result) {
    long start = 0;
    std::wstring record;
    CLineCounter lines(text);
    int32_t found = 0;
    for (;;) {
        record.clear();
        long at = FindNextRecord(text, start, record);
        if (at < 0 || record.empty()) break;
        start = at + static_cast<long>(record.size());
        if (RecordLength(record) > kMaxReferenceRecordChars) {
            RejectRecord(result, ++found, lines.LineAt(static_cast<size_t>(at)), EReferenceRejection::RecordTooLong,
                         SLiteratureInfo());
            continue;
        }
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sLCID.clear();
        if (ParseRecord(record, *rec)) {
            ++found;
            if (HasTooLongField(*rec)) {
                RejectRecord(result, found, lines.LineAt(static_cast<size_t>(at)), EReferenceRejection::FieldTooLong, *rec);
            } else if (FinishRecord(*rec)) {
                result.vecLiterature.push_back(std::move(rec));
            } else {
                RejectRecord(result, found, lines.LineAt(static_cast<size_t>(at)), EReferenceRejection::NoTitle, *rec);
            }
        }
    }
}

std::wstring ReferenceParser::GetTypeName(int code, int vocabulary) { return ::GetTypeName(code, vocabulary); }

long ReferenceParser::FindNextRecord(const std::wstring&, long, std::wstring&) { return -1; }

bool ReferenceParser::ParseRecord(const std::wstring& record, SLiteratureInfo& rec) {
    std::wstring line, tag, value;
    for (long at = NextLine(record, 0, line); at >= 0; at = NextLine(record, at + static_cast<long>(line.size()), line)) {
        if (line.empty()) continue;
        tag.clear();
        value.clear();
        SplitLine(line, tag, value);
        SetField(tag, value, rec);
    }
    return true;
}

bool ReferenceParser::SplitLine(const std::wstring&, std::wstring&, std::wstring&) { return false; }

void ReferenceParser::SetField(const std::wstring&, const std::wstring&, SLiteratureInfo&) {}

long NextLine(const std::wstring& text, long start, std::wstring& line) {
    const long n = static_cast<long>(text.size());
    if (n == 0 || start < 0 || start >= n) return -1;
    long i = start;
    while (i < n && (text[i] == L'\r' || text[i] == L'\n')) ++i;
    if (i == n) return -1;
    long j = i;
    while (j < n && text[j] != L'\r' && text[j] != L'\n') ++j;
    line.assign(text, i, j - i);
    return i;
}

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The month an English name or abbreviation names as a whole word at `at` of the lower-case
// text (its length in *length); 0 when none does.
int MonthWordAt(std::wstring_view lower, size_t at, size_t* length) {
    static const wchar_t* const kNames[] = {L"january", L"february", L"march",     L"april",   L"may",      L"june",
                                            L"july",    L"august",   L"september", L"october", L"november", L"december"};
    if (at > 0 && IsAsciiLetter(lower[at - 1])) return 0;
    size_t end = at;
    while (end < lower.size() && IsAsciiLetter(lower[end])) ++end;
    const std::wstring_view word = lower.substr(at, end - at);
    if (word.size() < 3) return 0;
    for (int m = 0; m < 12; ++m) {
        const std::wstring_view name(kNames[m]);
        // The full name, its first three letters, or "sept".
        if (word == name || word == name.substr(0, 3) || (m == 8 && word == L"sept")) {
            *length = word.size();
            return m + 1;
        }
    }
    return 0;
}

// The number of up to `maxDigits` digits at `at` (no further digit may follow); false when
// there is none.
bool NumberAt(std::wstring_view s, size_t& at, size_t maxDigits, int& value) {
    size_t i = at;
    value = 0;
    while (i < s.size() && IsDigit(s[i]) && i - at < maxDigits) value = value * 10 + (s[i++] - L'0');
    if (i == at || (i < s.size() && IsDigit(s[i]))) return false;
    at = i;
    return true;
}

bool IsDateSeparator(wchar_t c) { return c == L'/' || c == L'-' || c == L'.' || c == 0x5E74 || c == 0x6708; }

}  // namespace

bool ReadDateParts(std::wstring_view text, int& year, int& month, int& day) {
    year = month = day = 0;
    text = TrimView(text);
    const std::wstring lower = LowerAscii(text);
    const std::wstring_view s(lower);
    // A month by its name: the numbers around it are its day (up to 31, two digits) and year.
    for (size_t at = 0; at < s.size(); ++at) {
        if (!IsAsciiLetter(s[at])) continue;
        size_t length = 0;
        const int m = MonthWordAt(s, at, &length);
        if (!m) continue;
        month = m;
        for (size_t i = 0; i < s.size();) {
            if (i == at) {
                i += length;
                continue;
            }
            if (!IsDigit(s[i])) {
                ++i;
                continue;
            }
            size_t e = i;
            while (e < s.size() && IsDigit(s[e])) ++e;
            const int v = LeadingInt(s.substr(i, e - i));
            if (e - i <= 2 && v >= 1 && v <= 31 && day == 0) {
                day = v;
            } else if (e - i >= 3 && year == 0) {
                year = v;
            }
            i = e;
        }
        return true;
    }
    size_t i = 0;
    if (!NumberAt(s, i, 9, year) || year <= 0) {
        year = 0;
        // A season or another word with a year after it ("Spring 2019"): the year alone.
        for (size_t at = 0; at < s.size(); ++at) {
            if (!IsDigit(s[at]) || (at > 0 && IsDigit(s[at - 1]))) continue;
            size_t e = at;
            int v = 0;
            if (NumberAt(s, e, 4, v) && e - at == 4 && v > 0) {
                year = v;
                return true;
            }
        }
        return false;
    }
    if (i < s.size() && IsDateSeparator(s[i])) {
        ++i;
        int m = 0;
        if (NumberAt(s, i, 2, m) && m >= 1 && m <= 12) {
            month = m;
            if (i < s.size() && IsDateSeparator(s[i])) {
                ++i;
                int d = 0;
                if (NumberAt(s, i, 2, d) && d >= 1 && d <= 31) day = d;
            }
        }
    }
    return true;
}

std::wstring DateText(int year, int month, int day) {
    if (year < 1) return std::wstring();
    if (month < 1 || month > 12) return vemo::text::FormatW(L"%d", year);
    if (day < 1 || day > 31) return vemo::text::FormatW(L"%d-%02d", year, month);
    return vemo::text::FormatW(L"%d-%02d-%02d", year, month, day);
}

std::wstring AccessDateText(std::wstring_view text) {
    int y = 0, m = 0, d = 0;
    if (ReadDateParts(text, y, m, d) && y > 0) return DateText(y, m, d);
    return Trim(text);
}

void NormalizeDate(std::wstring& year, std::wstring& pubTime) {
    if (year.empty() && pubTime.empty()) return;
    const std::wstring date = pubTime.empty() ? year : pubTime;
    int y = 0, m = 0, d = 0;
    ReadDateParts(date, y, m, d);
    // A text without a year ("n.d.", "in press") is kept as it stands rather than turned
    // into a date of the year 0.
    if (y > 0) pubTime = DateText(y, m, d);
    if (!year.empty()) ReadDateParts(year, y, m, d);
    if (y > 0) year = vemo::text::FormatW(L"%d", y);
}

bool ParseMonthName(const std::wstring& text, int& year, int& month, int& day) {
    struct SMonth {
        const wchar_t* name;
        int number;
    };
    static const std::array<SMonth, 12> kMonths = {{{L"april", 4},
                                                    {L"august", 8},
                                                    {L"december", 12},
                                                    {L"february", 2},
                                                    {L"january", 1},
                                                    {L"july", 7},
                                                    {L"june", 6},
                                                    {L"march", 3},
                                                    {L"may", 5},
                                                    {L"november", 11},
                                                    {L"october", 10},
                                                    {L"september", 9}}};
    const std::wstring lower = LowerAscii(text);
    for (const auto& m : kMonths) {
        size_t at = lower.find(m.name);
        if (at == std::wstring::npos) continue;
        month = m.number;
        year = LeadingInt(std::wstring_view(lower).substr(at + std::char_traits<wchar_t>::length(m.name)));
        day = 1;
        return true;
    }
    return false;
}

std::wstring PageCountFromRange(const std::wstring& page) {
    const std::wstring_view s(page);
    int a = LeadingInt(s);
    int b = a;
    size_t dash = 0;
    while (dash < s.size() && !IsDash(s[dash])) ++dash;
    if (dash < s.size()) {
        // "12-19", "12 - 19", "12--19", "12–19".
        size_t i = dash;
        while (i < s.size() && (IsDash(s[i]) || s[i] == L' ')) ++i;
        b = LeadingInt(s.substr(i));
    }
    if (a < 1 || b < a) return std::wstring();
    return vemo::text::FormatW(L"%d", b - a + 1);
}

std::wstring GetTypeName(int code, int vocabulary) {
    static const wchar_t* const kEndNote[] = {L"Book",    L"Collection", L"Thesis",   L"Conference Paper",
                                              L"Journal Article", L"EBulletin", L"Generic", L"Standard",
                                              L"Newspaper",       L"Report",    L"Patent"};
    static const wchar_t* const kNoteExpress[] = {L"Book",      L"Collection", L"Degree",  L"Conference",
                                                  L"Journal",   L"EBulletin",  L"General", L"Standard",
                                                  L"Newspaper", L"Report",     L"Patent"};
    if (code < 1 || code > 11) return L"General";
    return vocabulary == 1 ? kEndNote[code - 1] : kNoteExpress[code - 1];
}

namespace {

// Languages: the names files give them ("|"-separated, lower case), the LCID and the name
// a file is written with.
const struct SLanguage {
    const wchar_t* names;
    const wchar_t* lcid;
    const wchar_t* name;
} kLanguages[] = {
    {L"english|en|eng|american|british|ukenglish|usenglish|canadian|australian|newzealand|英语|英文|1033", L"1033",
     L"English"},
    {L"chinese|zh|chi|zho|cn|chs|zh-cn|zh-hans|zh-sg|chinese (simplified)|simplified chinese|中文|汉语|简体中文|2052",
     L"2052", L"Chinese"},
    {L"zh-tw|zh-hk|zh-hant|cht|chinese (traditional)|traditional chinese|繁體中文|1028", L"1028",
     L"Chinese (Traditional)"},
    {L"german|ngerman|austrian|naustrian|swissgerman|nswissgerman|deutsch|de|ger|deu|德语|1031", L"1031", L"German"},
    {L"french|francais|français|acadian|canadien|fr|fre|fra|法语|1036", L"1036", L"French"},
    {L"japanese|ja|jpn|jp|日本語|日语|1041", L"1041", L"Japanese"},
    {L"russian|русский|ru|rus|俄语|1049", L"1049", L"Russian"},
    {L"spanish|español|espanol|castellano|es|spa|西班牙语|3082|1034", L"3082", L"Spanish"},
    {L"italian|italiano|it|ita|1040", L"1040", L"Italian"},
    {L"portuguese|portuges|português|portugues|pt|por|2070", L"2070", L"Portuguese"},
    {L"pt-br|brazilian|brazil|brazilian portuguese|1046", L"1046", L"Brazilian Portuguese"},
    {L"korean|ko|kor|한국어|韩语|1042", L"1042", L"Korean"},
    {L"dutch|nederlands|nl|dut|nld|1043", L"1043", L"Dutch"},
    {L"polish|polski|pl|pol|1045", L"1045", L"Polish"},
    {L"swedish|svenska|sv|swe|1053", L"1053", L"Swedish"},
    {L"czech|čeština|cs|cze|ces|1029", L"1029", L"Czech"},
    {L"turkish|türkçe|tr|tur|1055", L"1055", L"Turkish"},
    {L"arabic|ar|ara|1025", L"1025", L"Arabic"},
};

}  // namespace

std::wstring LanguageName(std::wstring_view language) {
    const std::wstring_view lcid = TrimView(language);
    for (const auto& l : kLanguages) {
        if (lcid == l.lcid) return l.name;
    }
    return std::wstring(lcid);
}

std::wstring LanguageLcid(std::wstring_view language) {
    std::wstring v = LowerAscii(TrimView(language));
    auto lookup = [&](std::wstring_view name) -> const wchar_t* {
        if (name.empty()) return nullptr;
        for (const auto& l : kLanguages) {
            std::wstring_view names(l.names);
            for (size_t b = 0; b <= names.size();) {
                size_t e = names.find(L'|', b);
                if (e == std::wstring_view::npos) e = names.size();
                if (names.substr(b, e - b) == name) return l.lcid;
                b = e + 1;
            }
        }
        return nullptr;
    };
    for (auto& c : v) {
        if (c == L'_') c = L'-';
    }
    if (const wchar_t* lcid = lookup(v)) return lcid;
    // "en-US", "de-AT": the language without its region.
    const size_t dash = v.find(L'-');
    if (dash != std::wstring::npos) {
        if (const wchar_t* lcid = lookup(std::wstring_view(v).substr(0, dash))) return lcid;
    }
    return std::wstring();
}

bool IsChineseText(std::wstring_view text) {
    for (wchar_t c : text) {
        if (c >= 0x4E00 && c <= 0x9FA5) return true;
    }
    return false;
}

bool FinishRecord(SLiteratureInfo& rec) {
    if (rec.sTitle.empty()) return false;
    if (rec.sPubTime.empty()) {
        std::wstring year = rec.sYear;
        std::wstring date;
        NormalizeDate(year, date);
        rec.sPubTime = date;
    }
    if (rec.sLCID.empty()) rec.sLCID = IsChineseText(rec.sTitle) ? L"2052" : L"1033";
    if (rec.sTitle.empty()) rec.sTitle = rec.sETitle;
    if (rec.sSource.empty() && rec.sStyle == L"1") rec.sSource = rec.sTitle;
    if (rec.sAuthors.empty()) rec.sAuthors = rec.sEAuthor;
    if (rec.sSource.empty()) {
        rec.sSource = rec.sMediaEn;
        if (rec.sMedia.empty()) rec.sMedia = rec.sMediaEn;
    }
    if (rec.sMedia.empty()) rec.sMedia = rec.sSource;
    if (LeadingInt(rec.sStyle) == 3 && rec.sMedia.empty()) rec.sMedia = rec.sSchool;
    if (rec.sSource.empty()) rec.sSource = rec.sMedia;
    if (rec.sPageCount.empty() && !rec.sPage.empty()) rec.sPageCount = PageCountFromRange(rec.sPage);
    return true;
}

void RejectRecord(SReferenceReadResult& result, int32_t found, int32_t line, EReferenceRejection reason,
                  const SLiteratureInfo& read) {
    ++result.nFailed;
    SReferenceRejection r;
    r.nRecord = found;
    r.nLine = line;
    r.eReason = reason;
    // What was read of it: enough to find it in the file.
    auto add = [&](const std::wstring& part) {
        std::wstring_view v = TrimView(part);
        if (v.empty()) return;
        if (!r.sWhat.empty()) r.sWhat += L"; ";
        r.sWhat.append(v.substr(0, 80));
    };
    if (!read.sStyle.empty()) add(::GetTypeName(LeadingInt(read.sStyle), 1));
    std::wstring authors = read.sAuthors;
    while (!authors.empty() && authors.back() == L';') authors.pop_back();
    add(authors);
    add(read.sYear);
    add(read.sSource.empty() ? read.sMedia : read.sSource);
    add(read.sDOI);
    result.vecRejected.push_back(std::move(r));
}

size_t RecordLength(std::wstring_view record) {
    size_t n = record.size();
    while (n > 0 && (record[n - 1] == L' ' || record[n - 1] == L'\t' || record[n - 1] == L'\r' || record[n - 1] == L'\n')) --n;
    return n;
}

bool HasTooLongField(const SLiteratureInfo& rec) {
    for (const SLiteratureInfoTextField& f : kLiteratureInfoTextFields)
        if ((rec.*f.member).size() > kMaxReferenceFieldChars) return true;
    return false;
}

const wchar_t* RejectionText(EReferenceRejection reason, bool chinese) {
    switch (reason) {
    case EReferenceRejection::NoTitle:
        return chinese ? L"没有标题" : L"no title";
    case EReferenceRejection::Unreadable:
        return chinese ? L"无法读取其字段" : L"its fields cannot be read";
    case EReferenceRejection::RecordTooLong:
        return chinese ? L"记录长于1048576个字符" : L"the record is longer than 1048576 characters";
    case EReferenceRejection::FieldTooLong:
        return chinese ? L"有字段长于262144个字符" : L"a field is longer than 262144 characters";
    }
    return L"";
}

std::wstring DescribeRejection(const SReferenceRejection& r, bool chinese) {
    std::wstring out;
    if (chinese) {
        out = vemo::text::FormatW(L"第%d条", r.nRecord);
        if (r.nLine > 0) out += vemo::text::FormatW(L"（第%d行）", r.nLine);
        out += L"：";
        out += RejectionText(r.eReason, true);
        if (!r.sWhat.empty()) out += L"：" + r.sWhat;
    } else {
        out = vemo::text::FormatW(L"record %d", r.nRecord);
        if (r.nLine > 0) out += vemo::text::FormatW(L" (line %d)", r.nLine);
        out += L": ";
        out += RejectionText(r.eReason, false);
        if (!r.sWhat.empty()) out += L": " + r.sWhat;
    }
    return out;
}

int32_t CLineCounter::LineAt(size_t offset) {
    if (offset > m_text.size()) offset = m_text.size();
    if (offset < m_at) {
        m_at = 0;
        m_line = 1;
    }
    for (; m_at < offset; ++m_at) {
        const wchar_t c = m_text[m_at];
        if (c == L'\n' || (c == L'\r' && (m_at + 1 >= m_text.size() || m_text[m_at + 1] != L'\n'))) ++m_line;
    }
    return m_line;
}

const wchar_t* ReferenceFormatName(int index) {
    static const wchar_t* const kNames[] = {L"xml", L"endnote", L"noteexpress", L"ris", L"bibtex"};
    return index >= 0 && index < 5 ? kNames[index] : L"";
}

int ReferenceFormatFromName(std::wstring_view name) {
    for (int i = 0; i < 5; ++i) {
        if (EqualsNoCase(name, ReferenceFormatName(i))) return i;
    }
    return -1;
}
