#include "Code/CiteForge/Exchange/RisParser.h"

#include <string_view>
#include <utility>
#include <vector>

#include "Code/CiteForge/Exchange/ExchangeText.h"

using namespace citeforge::exchange;

namespace {

const wchar_t kStart[] = L"TY  - ";
const wchar_t kEnd[] = L"ER  -";

bool IsTagChar(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9'); }

// A tag line: optional blanks, two letters or digits, "  -", then a space or the end of the
// line. Gives the tag and the value (trimmed).
bool SplitTagLine(std::wstring_view line, std::wstring_view& tag, std::wstring_view& value) {
    size_t i = 0;
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t' || line[i] == 0xFEFF)) ++i;
    if (line.size() < i + 5 || !IsTagChar(line[i]) || !IsTagChar(line[i + 1])) return false;
    if (line.compare(i + 2, 3, L"  -") != 0) return false;
    if (line.size() > i + 5 && line[i + 5] != L' ') return false;
    tag = line.substr(i, 2);
    value = line.size() > i + 5 ? TrimView(line.substr(i + 6)) : std::wstring_view();
    return true;
}

enum class ETag { None, Style, Replace, Media, Author, Keyword, First, Last, Language };

struct STag {
    const wchar_t* tag;
    ETag kind;
    std::wstring SLiteratureInfo::*field;  // Replace
    int group;                             // Author
};

const STag kTags[] = {
    {L"TY", ETag::Style, nullptr, 0},
    {L"DO", ETag::Replace, &SLiteratureInfo::sDOI, 0},
    {L"TI", ETag::Replace, &SLiteratureInfo::sTitle, 0},
    {L"T1", ETag::Replace, &SLiteratureInfo::sTitle, 0},
    {L"AU", ETag::Author, nullptr, 0},
    {L"A1", ETag::Author, nullptr, 0},
    {L"A2", ETag::Author, nullptr, 1},
    {L"A3", ETag::Author, nullptr, 2},
    {L"A4", ETag::Author, nullptr, 3},
    {L"JO", ETag::Media, nullptr, 0},
    {L"J2", ETag::Media, nullptr, 0},
    {L"JF", ETag::Media, nullptr, 0},
    {L"DB", ETag::Replace, &SLiteratureInfo::sType, 0},
    {L"DA", ETag::Replace, &SLiteratureInfo::sPubTime, 0},
    {L"KW", ETag::Keyword, nullptr, 0},
    {L"AB", ETag::Replace, &SLiteratureInfo::sSummary, 0},
    {L"UR", ETag::Replace, &SLiteratureInfo::sLink, 0},
    {L"PY", ETag::Replace, &SLiteratureInfo::sYear, 0},
    {L"Y1", ETag::Replace, &SLiteratureInfo::sYear, 0},
    {L"IS", ETag::Replace, &SLiteratureInfo::sPeriod, 0},
    {L"SP", ETag::First, nullptr, 0},
    {L"EP", ETag::Last, nullptr, 0},
    {L"VL", ETag::Replace, &SLiteratureInfo::sVolume, 0},
    {L"SN", ETag::Replace, &SLiteratureInfo::sISSN, 0},
    {L"PB", ETag::Replace, &SLiteratureInfo::sPublisher, 0},
    {L"LA", ETag::Language, nullptr, 0},
    {L"TA", ETag::None, nullptr, 0},
    {L"TT", ETag::None, nullptr, 0},
};

const STag* FindTag(std::wstring_view tag) {
    for (const auto& t : kTags) {
        if (EqualsNoCase(tag, t.tag)) return &t;
    }
    return nullptr;
}

}  // namespace

bool RIS_Parser::IsMyFormat(const std::wstring& text) { return text.find(kStart) != std::wstring::npos; }

void RIS_Parser::ReadRis(const std::wstring& text, SReferenceReadResult& result) {
    size_t pos = 0;
    // The end mark found last: records without one reuse it instead of searching again, so
    // that a text of many records without end marks is read in linear time.
    size_t end = 0;
    bool endKnown = false;
    for (;;) {
        size_t start = FindAtLineStart(text, kStart, pos);
        if (start == std::wstring::npos) break;
        if (!endKnown || (end != std::wstring::npos && end < start)) {
            end = FindAtLineStart(text, kEnd, start);
            endKnown = true;
        }
        size_t next = FindAtLineStart(text, kStart, start + 1);
        size_t stop;
        if (end != std::wstring::npos && (next == std::wstring::npos || end < next)) {
            stop = end + 5;
            pos = end;
        } else {
            // No end mark: the record runs to the next record or the end of the text.
            stop = next == std::wstring::npos ? text.size() : next;
            pos = stop;
        }
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sLCID.clear();
        ParseRisRecord(text.substr(start, stop - start), *rec);
        if (!rec->sTitle.empty()) {
            result.vecLiterature.push_back(std::move(rec));
        } else {
            ++result.nFailed;
        }
        if (pos >= text.size()) break;
    }
}

void RIS_Parser::ParseRisRecord(const std::wstring& record, SLiteratureInfo& rec) {
    rec.sLCID.clear();
    // The fields in record order, continuation lines joined to the field they continue.
    std::vector<std::pair<const STag*, std::wstring>> fields;
    const std::wstring_view text(record);
    const STag* last = nullptr;  // the field a continuation line extends (null: none)
    size_t i = 0;
    while (i < text.size()) {
        size_t eol = i;
        while (eol < text.size() && text[eol] != L'\r' && text[eol] != L'\n') ++eol;
        std::wstring_view line = text.substr(i, eol - i);
        i = eol;
        while (i < text.size() && (text[i] == L'\r' || text[i] == L'\n')) ++i;
        std::wstring_view tag, value;
        if (SplitTagLine(line, tag, value)) {
            last = FindTag(tag);
            if (last) fields.emplace_back(last, std::wstring(value));
            continue;
        }
        std::wstring_view more = TrimView(line);
        if (!last || more.empty()) continue;
        if (last->kind == ETag::Keyword) {
            fields.emplace_back(last, std::wstring(more));
        } else if (fields.back().second.empty()) {
            fields.back().second = more;
        } else {
            fields.back().second.append(L" ").append(more);
        }
    }

    std::wstring authors[4];
    std::wstring first, lastPage, language;
    for (auto& [tag, value] : fields) {
        switch (tag->kind) {
        case ETag::None:
            break;
        case ETag::Style:
            rec.sStyle = RisTypeCode(value);
            break;
        case ETag::Replace:
            rec.*tag->field = std::move(value);
            break;
        case ETag::Media:
            rec.sMedia = value;
            rec.sSource = std::move(value);
            break;
        case ETag::Author:
            authors[tag->group].append(value).push_back(L';');
            break;
        case ETag::Keyword:
            rec.sKeyWord.append(value).push_back(L';');
            break;
        case ETag::First:
            first = std::move(value);
            break;
        case ETag::Last:
            lastPage = std::move(value);
            break;
        case ETag::Language:
            language = std::move(value);
            break;
        }
    }
    for (const auto& a : authors) rec.sAuthors += a;

    if (!first.empty()) {
        rec.sPage = lastPage.empty() ? first : first + L"-" + lastPage;
        rec.sPageCount = PageCountFromRange(rec.sPage);
    }
    NormalizeDate(rec.sYear, rec.sPubTime);
    if (rec.sLCID.empty()) {
        if (!language.empty()) {
            rec.sLCID = RisLanguageCode(language);
        } else {
            rec.sLCID = IsChineseText(rec.sTitle) ? L"2052" : L"1033";
        }
    }
}

std::wstring RIS_Parser::RisTypeCode(const std::wstring& value) {
    static const struct {
        const wchar_t* value;
        const wchar_t* code;
    } kTypes[] = {
        {L"EJOUR", L"5"}, {L"JFULL", L"5"}, {L"JOUR", L"5"},
        {L"BOOK", L"1"},  {L"CHAP", L"1"},  {L"EDBOOK", L"1"}, {L"ENCYC", L"1"},
        {L"BLOG", L"9"},  {L"DBASE", L"9"}, {L"EBOOK", L"9"},  {L"ECHAP", L"9"},
        {L"ELEC", L"9"},  {L"MGZN", L"9"},  {L"MULTI", L"9"},  {L"NEWS", L"9"},
        {L"CONF", L"4"},  {L"CPAPER", L"4"}, {L"HEAR", L"4"},
        {L"THES", L"3"},  {L"PAT", L"11"},  {L"STAND", L"8"},
    };
    for (const auto& t : kTypes) {
        if (EqualsNoCase(value, t.value)) return t.code;
    }
    return L"7";
}

std::wstring RIS_Parser::RisLanguageCode(const std::wstring& value) {
    if (EqualsNoCase(value, L"English") || EqualsNoCase(value, L"En") || value == L"1033") return L"1033";
    return L"2052";
}
