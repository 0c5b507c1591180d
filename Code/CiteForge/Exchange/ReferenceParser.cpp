#include "Code/CiteForge/Exchange/ReferenceParser.h"

#include <array>

#include "Code/CiteForge/Exchange/ExchangeText.h"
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
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sLCID.clear();
        if (ParseRecord(record, *rec)) {
            ++found;
            if (FinishRecord(*rec)) {
                result.vecLiterature.push_back(std::move(rec));
            } else {
                RejectRecord(result, found, lines.LineAt(static_cast<size_t>(at)), EReferenceRejection::NoTitle, *rec);
            }
        }
        start = at + static_cast<long>(record.size());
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

// Scans integers by a pattern of "%d" conversions and literal characters as sscanf does:
// white space before a number is skipped, a literal must match, and scanning stops at the
// first mismatch. Returns how many values were stored.
int ScanInts(std::wstring_view text, const wchar_t* pattern, int* out, int maxOut) {
    size_t i = 0;
    int stored = 0;
    for (const wchar_t* p = pattern; *p; ++p) {
        if (p[0] == L'%' && p[1] == L'd') {
            if (stored == maxOut) break;
            size_t end = 0;
            int v = LeadingInt(text.substr(i), &end);
            if (end == 0) break;
            out[stored++] = v;
            i += end;
            ++p;
        } else if (IsSpace(*p)) {
            while (i < text.size() && IsSpace(text[i])) ++i;
        } else {
            if (i >= text.size() || text[i] != *p) break;
            ++i;
        }
    }
    return stored;
}

void ReadDate(const std::wstring& text, const wchar_t* pattern, int& y, int& m, int& d) {
    y = m = d = 0;
    if (ParseMonthName(text, y, m, d)) return;
    int v[3] = {0, 0, 0};
    ScanInts(text, pattern, v, 3);
    y = v[0];
    m = v[1];
    d = v[2];
}

}  // namespace

void NormalizeDate(std::wstring& year, std::wstring& pubTime, const wchar_t* pattern) {
    if (year.empty() && pubTime.empty()) return;
    if (!pattern) pattern = L"%d/%d/%d";
    const std::wstring date = pubTime.empty() ? year : pubTime;
    int y = 0, m = 0, d = 0;
    ReadDate(date, pattern, y, m, d);
    // A text without a year ("n.d.", "in press") is kept as it stands rather than turned
    // into a date of the year 0.
    if (y > 0) pubTime = vemo::text::FormatW(L"%d-%02d-%02d", y, m <= 0 ? 1 : m, d <= 0 ? 1 : d);
    if (!year.empty()) ReadDate(year, pattern, y, m, d);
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

std::wstring LanguageLcid(std::wstring_view language) {
    static const struct {
        const wchar_t* names;  // "|"-separated, lower case
        const wchar_t* lcid;
    } kLanguages[] = {
        {L"english|en|eng|american|british|ukenglish|usenglish|canadian|australian|newzealand|英语|英文|1033", L"1033"},
        {L"chinese|zh|chi|zho|cn|chs|zh-cn|zh-hans|zh-sg|chinese (simplified)|simplified chinese|中文|汉语|简体中文|2052",
         L"2052"},
        {L"zh-tw|zh-hk|zh-hant|cht|chinese (traditional)|traditional chinese|繁體中文|1028", L"1028"},
        {L"german|ngerman|austrian|naustrian|swissgerman|nswissgerman|deutsch|de|ger|deu|德语|1031", L"1031"},
        {L"french|francais|français|acadian|canadien|fr|fre|fra|法语|1036", L"1036"},
        {L"japanese|ja|jpn|jp|日本語|日语|1041", L"1041"},
        {L"russian|русский|ru|rus|俄语|1049", L"1049"},
        {L"spanish|español|espanol|castellano|es|spa|西班牙语|3082|1034", L"3082"},
        {L"italian|italiano|it|ita|1040", L"1040"},
        {L"portuguese|portuges|português|portugues|pt|por|2070", L"2070"},
        {L"pt-br|brazilian|brazil|brazilian portuguese|1046", L"1046"},
        {L"korean|ko|kor|한국어|韩语|1042", L"1042"},
        {L"dutch|nederlands|nl|dut|nld|1043", L"1043"},
        {L"polish|polski|pl|pol|1045", L"1045"},
        {L"swedish|svenska|sv|swe|1053", L"1053"},
        {L"czech|čeština|cs|cze|ces|1029", L"1029"},
        {L"turkish|türkçe|tr|tur|1055", L"1055"},
        {L"arabic|ar|ara|1025", L"1025"},
    };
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

const wchar_t* RejectionText(EReferenceRejection reason, bool chinese) {
    switch (reason) {
    case EReferenceRejection::NoTitle:
        return chinese ? L"没有标题" : L"no title";
    case EReferenceRejection::Unreadable:
        return chinese ? L"无法读取其字段" : L"its fields cannot be read";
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
