#include "Code/CiteForge/Exchange/RisParser.h"

#include <string_view>
#include <utility>
#include <vector>

#include "Code/CiteForge/Exchange/ExchangeText.h"

using namespace citeforge::exchange;

namespace {

constexpr size_t npos = std::wstring_view::npos;

bool IsTagChar(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9'); }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0xFEFF; }

// A tag line: optional blanks, two letters or digits, one or two blanks, "-", then a space
// or the end of the line ("TY  - JOUR", and "TY - JOUR" as some writers put it). Gives the
// tag and the value (trimmed).
bool SplitTagLine(std::wstring_view line, std::wstring_view& tag, std::wstring_view& value) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (line.size() < i + 4 || !IsTagChar(line[i]) || !IsTagChar(line[i + 1])) return false;
    size_t dash = i + 2;
    while (dash < line.size() && dash < i + 4 && line[dash] == L' ') ++dash;
    if (dash == i + 2 || dash >= line.size() || line[dash] != L'-') return false;
    if (dash + 1 < line.size() && line[dash + 1] != L' ') return false;
    tag = line.substr(i, 2);
    value = dash + 1 < line.size() ? TrimView(line.substr(dash + 2)) : std::wstring_view();
    return true;
}

// The start of the next line at or after `from` that is a tag line of `tag`; npos.
size_t FindTagLine(std::wstring_view text, std::wstring_view tag, size_t from) {
    for (size_t p = text.find(tag, from); p != npos; p = text.find(tag, p + 1)) {
        size_t b = p;
        while (b > 0 && IsBlank(text[b - 1])) --b;
        if (!IsLineStart(text, b)) continue;
        size_t e = p;
        while (e < text.size() && text[e] != L'\r' && text[e] != L'\n') ++e;
        std::wstring_view t, v;
        if (SplitTagLine(text.substr(b, e - b), t, v)) return b;
    }
    return npos;
}

// How a tag is stored. A tag that comes twice in a record keeps its first value (a list
// field gains the later ones), so a record keeps what its exporter wrote first.
enum class ETag {
    None,     // read and dropped
    Style,    // the type
    Field,    // the field takes the value (a later tag for the same field replaces it)
    Part,     // one of the values the record's fields are made of after the loop (EPart)
    Link,     // UR: links, several joined by ";"
    Author,   // AU, A1..A4: authors by group
    Keyword,  // KW: keywords
};

// The values that decide a field only once the whole record is read.
enum EPart {
    eTitle,       // TI, T1: the title
    eShortTitle,  // ST: the title when no TI or T1 came
    eBookTitle,   // BT: the title of a BOOK, the book of other records, when nothing else named it
    eMedia,       // JO, J2, JF: journal in sMedia and sSource
    eSecondary,   // T2: the journal, book or proceedings when no JO, J2 or JF came
    eSummary,     // AB: the abstract
    eNotes2,      // N2: the abstract when no AB came
    eFirstPage,   // SP
    eLastPage,    // EP
    eLanguage,    // LA
    ePartCount
};

struct STag {
    const wchar_t* tag;
    ETag kind;
    std::wstring SLiteratureInfo::*field;  // Field
    int index;                             // Part: the EPart; Author: the group
};

const STag kTags[] = {
    {L"TY", ETag::Style, nullptr, 0},
    {L"DO", ETag::Field, &SLiteratureInfo::sDOI, 0},
    {L"TI", ETag::Part, nullptr, eTitle},
    {L"T1", ETag::Part, nullptr, eTitle},
    {L"ST", ETag::Part, nullptr, eShortTitle},
    {L"BT", ETag::Part, nullptr, eBookTitle},
    {L"AU", ETag::Author, nullptr, 0},
    {L"A1", ETag::Author, nullptr, 0},
    {L"A2", ETag::Author, nullptr, 1},
    {L"A3", ETag::Author, nullptr, 2},
    {L"A4", ETag::Author, nullptr, 3},
    {L"JO", ETag::Part, nullptr, eMedia},
    {L"J2", ETag::Part, nullptr, eMedia},
    {L"JF", ETag::Part, nullptr, eMedia},
    {L"T2", ETag::Part, nullptr, eSecondary},
    {L"DB", ETag::Field, &SLiteratureInfo::sType, 0},
    {L"DA", ETag::Field, &SLiteratureInfo::sPubTime, 0},
    {L"KW", ETag::Keyword, nullptr, 0},
    {L"AB", ETag::Part, nullptr, eSummary},
    {L"N2", ETag::Part, nullptr, eNotes2},
    {L"UR", ETag::Link, nullptr, 0},
    {L"PY", ETag::Field, &SLiteratureInfo::sYear, 0},
    {L"Y1", ETag::Field, &SLiteratureInfo::sYear, 0},
    // The date a web page or an online article was seen, as the exporters of today write it.
    {L"Y2", ETag::Field, &SLiteratureInfo::sAccessedTime, 0},
    {L"IS", ETag::Field, &SLiteratureInfo::sPeriod, 0},
    {L"SP", ETag::Part, nullptr, eFirstPage},
    {L"EP", ETag::Part, nullptr, eLastPage},
    {L"VL", ETag::Field, &SLiteratureInfo::sVolume, 0},
    {L"SN", ETag::Field, &SLiteratureInfo::sISSN, 0},
    {L"PB", ETag::Field, &SLiteratureInfo::sPublisher, 0},
    {L"CY", ETag::Field, &SLiteratureInfo::sPubLocate, 0},
    {L"LA", ETag::Part, nullptr, eLanguage},
    {L"TA", ETag::None, nullptr, 0},
    {L"TT", ETag::None, nullptr, 0},
};

// A tag of two letters or digits (SplitTagLine), ignoring case.
const STag* FindTag(std::wstring_view tag) {
    auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
    const wchar_t first = upper(tag[0]), second = upper(tag[1]);
    for (const auto& t : kTags) {
        if (t.tag[0] == first && t.tag[1] == second) return &t;
    }
    return nullptr;
}

}  // namespace

bool RIS_Parser::IsMyFormat(const std::wstring& text) { return FindTagLine(text, L"TY", 0) != npos; }

size_t RIS_Parser::LastRecordStart(const std::wstring& text, size_t from) {
    size_t last = npos;
    for (size_t at = FindTagLine(text, L"TY", from); at != npos; at = FindTagLine(text, L"TY", LineEndAt(text, at)))
        last = at;
    return last;
}

size_t RIS_Parser::FirstRecordStart(const std::wstring& text) { return FindTagLine(text, L"TY", 0); }

size_t RIS_Parser::RecordEnd(const std::wstring& text, size_t start) {
    const size_t end = FindTagLine(text, L"ER", start);
    const size_t next = FindTagLine(text, L"TY", LineEndAt(text, start));
    if (end != npos && (next == npos || end < next)) return LineEndAt(text, end);
    return next;
}

void RIS_Parser::ReadRis(const std::wstring& text, SReferenceReadResult& result) {
    size_t pos = 0;
    // The end mark found last: records without one reuse it instead of searching again, so
    // that a text of many records without end marks is read in linear time.
    size_t end = 0;
    bool endKnown = false;
    CLineCounter lines(text);
    int32_t found = 0;
    for (;;) {
        size_t start = FindTagLine(text, L"TY", pos);
        if (start == npos) break;
        if (!endKnown || (end != npos && end < start)) {
            end = FindTagLine(text, L"ER", start);
            endKnown = true;
        }
        size_t next = FindTagLine(text, L"TY", LineEndAt(text, start));
        size_t stop;
        if (end != npos && (next == npos || end < next)) {
            stop = LineEndAt(text, end);
            pos = stop;
        } else {
            // No end mark: the record runs to the next record or the end of the text.
            stop = next == npos ? text.size() : next;
            pos = stop;
        }
        if (RecordLength(std::wstring_view(text).substr(start, stop - start)) > kMaxReferenceRecordChars) {
            RejectRecord(result, ++found, lines.LineAt(start), EReferenceRejection::RecordTooLong, SLiteratureInfo());
            if (pos >= text.size()) break;
            continue;
        }
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sLCID.clear();
        ParseRisRecord(text.substr(start, stop - start), *rec);
        ++found;
        if (HasTooLongField(*rec)) {
            RejectRecord(result, found, lines.LineAt(start), EReferenceRejection::FieldTooLong, *rec);
        } else if (!rec->sTitle.empty()) {
            result.vecLiterature.push_back(std::move(rec));
        } else {
            RejectRecord(result, found, lines.LineAt(start), EReferenceRejection::NoTitle, *rec);
        }
        if (pos >= text.size()) break;
    }
}

void RIS_Parser::ParseRisRecord(const std::wstring& record, SLiteratureInfo& rec) {
    rec.sLCID.clear();
    // The fields in record order, continuation lines joined to the field they continue.
    struct SField {
        const STag* tag;
        std::wstring value;
    };
    std::vector<SField> fields;
    const std::wstring_view text(record);
    bool lastKnown = false;  // the line before was a tag line of a listed tag
    size_t i = 0;
    while (i < text.size()) {
        size_t eol = LineEndAt(text, i);
        std::wstring_view line = text.substr(i, eol - i);
        i = eol;
        while (i < text.size() && (text[i] == L'\r' || text[i] == L'\n')) ++i;
        std::wstring_view tag, value;
        if (SplitTagLine(line, tag, value)) {
            const STag* t = FindTag(tag);
            lastKnown = t != nullptr;
            if (t) fields.push_back({t, std::wstring(value)});
            continue;
        }
        std::wstring_view more = TrimView(line);
        if (!lastKnown || more.empty()) continue;
        if (fields.back().tag->kind == ETag::Keyword) {
            fields.push_back({fields.back().tag, std::wstring(more)});
        } else if (fields.back().value.empty()) {
            fields.back().value = more;
        } else {
            fields.back().value.append(L" ").append(more);
        }
    }

    std::wstring authors[4];
    std::wstring part[ePartCount];
    bool isBook = false;
    std::vector<const STag*> seen;  // the tags stored once already
    auto once = [&](const STag* t) {
        for (const STag* s : seen) {
            if (s == t) return false;
        }
        seen.push_back(t);
        return true;
    };
    for (auto& [tag, value] : fields) {
        switch (tag->kind) {
        case ETag::None:
            break;
        case ETag::Style:
            if (once(tag)) {
                rec.sStyle = RisTypeCode(value);
                isBook = EqualsNoCase(TrimView(value), L"BOOK");
            }
            break;
        case ETag::Field:
            if (once(tag)) rec.*tag->field = std::move(value);
            break;
        case ETag::Part:
            if (once(tag)) part[tag->index] = std::move(value);
            break;
        case ETag::Link:
            if (value.empty()) break;
            if (!rec.sLink.empty()) rec.sLink.push_back(L';');
            rec.sLink += value;
            break;
        case ETag::Author:
            authors[tag->index].append(value).push_back(L';');
            break;
        case ETag::Keyword:
            rec.sKeyWord.append(value).push_back(L';');
            break;
        }
    }
    for (const auto& a : authors) rec.sAuthors += a;

    // The title: TI/T1, else the short title, else (for a book) its book title.
    const std::wstring& title = part[eTitle], &shortTitle = part[eShortTitle], &bookTitle = part[eBookTitle];
    rec.sTitle = !title.empty() ? title : !shortTitle.empty() ? shortTitle : isBook ? bookTitle : std::wstring();
    // Where it appeared: JO/J2/JF, else T2, else (for a part of a book) BT.
    const std::wstring& media = part[eMedia], &secondary = part[eSecondary];
    const std::wstring& in = !media.empty() ? media : !secondary.empty() ? secondary : isBook ? media : bookTitle;
    if (!in.empty()) rec.sMedia = rec.sSource = in;
    rec.sSummary = !part[eSummary].empty() ? part[eSummary] : part[eNotes2];

    const std::wstring& first = part[eFirstPage], &lastPage = part[eLastPage], &language = part[eLanguage];
    if (!first.empty()) {
        rec.sPage = lastPage.empty() ? first : first + L"-" + lastPage;
        rec.sPageCount = PageCountFromRange(rec.sPage);
    }
    NormalizeDate(rec.sYear, rec.sPubTime);
    // A date without a year (Web of Science writes the month and day alone, "OCT 15", the
    // year in PY): that month and day in the record's year, as precise as it is written.
    const int year = LeadingInt(rec.sYear);
    if (!rec.sPubTime.empty() && LeadingInt(rec.sPubTime) <= 0 && year > 0) {
        int y = 0, month = 0, day = 0;
        ReadDateParts(rec.sPubTime, y, month, day);
        rec.sPubTime = DateText(y > 0 ? y : year, month, day);
    }
    if (!rec.sAccessedTime.empty()) rec.sAccessedTime = AccessDateText(rec.sAccessedTime);
    if (rec.sLCID.empty()) {
        if (!language.empty()) {
            rec.sLCID = RisLanguageCode(language);
        } else {
            rec.sLCID = IsChineseText(rec.sTitle) ? L"2052" : L"1033";
        }
    }
}

std::wstring RIS_Parser::RisTypeCode(const std::wstring& value) {
    static constexpr struct {
        std::wstring_view value;
        const wchar_t* code;
    } kTypes[] = {
        {L"EJOUR", L"5"}, {L"JFULL", L"5"}, {L"JOUR", L"5"},
        {L"BOOK", L"1"},  {L"CHAP", L"1"},  {L"EDBOOK", L"1"}, {L"ENCYC", L"1"},
        {L"BLOG", L"9"},  {L"DBASE", L"9"}, {L"EBOOK", L"9"},  {L"ECHAP", L"9"},
        {L"ELEC", L"9"},  {L"MGZN", L"9"},  {L"MULTI", L"9"},  {L"NEWS", L"9"},
        {L"CONF", L"4"},  {L"CPAPER", L"4"}, {L"HEAR", L"4"},
        {L"THES", L"3"},  {L"PAT", L"11"},  {L"STAND", L"8"},
        {L"RPRT", L"10"},
        // The names some exporters write in place of the codes (EndNote's reference types).
        {L"Journal Article", L"5"}, {L"Electronic Article", L"5"}, {L"Journal", L"5"},
        {L"Book", L"1"}, {L"Book Section", L"1"}, {L"Edited Book", L"1"}, {L"Encyclopedia", L"1"},
        {L"Book Chapter", L"1"},
        {L"Blog", L"9"}, {L"Online Database", L"9"}, {L"Electronic Book", L"9"},
        {L"Electronic Book Section", L"9"}, {L"Web Page", L"9"}, {L"Magazine Article", L"9"},
        {L"Newspaper Article", L"9"}, {L"Newspaper", L"9"},
        {L"Conference Paper", L"4"}, {L"Conference Proceedings", L"4"}, {L"Conference Proceeding", L"4"},
        {L"Hearing", L"4"},
        {L"Thesis", L"3"}, {L"Dissertation", L"3"},
        {L"Patent", L"11"}, {L"Standard", L"8"}, {L"Report", L"10"},
    };
    const std::wstring_view v = TrimView(value);
    for (const auto& t : kTypes) {
        if (EqualsNoCase(v, t.value)) return t.code;
    }
    return L"7";
}

std::wstring RIS_Parser::RisLanguageCode(const std::wstring& value) { return LanguageLcid(value); }
