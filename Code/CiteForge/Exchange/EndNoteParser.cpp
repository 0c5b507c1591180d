#include "Code/CiteForge/Exchange/EndNoteParser.h"

#include "Code/CiteForge/Exchange/ExchangeText.h"
#include "Code/CiteForge/Exchange/TaggedWriter.h"

using namespace citeforge::exchange;

namespace {

// "%0 " at a line start, at or after `from`.
size_t FindRecordStart(const std::wstring& text, size_t from) {
    for (size_t p = FindAtLineStart(text, L"%0", from); p != std::wstring::npos;
         p = FindAtLineStart(text, L"%0", p + 1)) {
        if (p + 2 < text.size() && (text[p + 2] == L' ' || text[p + 2] == L'\t')) return p;
    }
    return std::wstring::npos;
}

enum class EField { Style, Author, EAuthor, Replace, Journal };

struct STag {
    const wchar_t* tag;
    EField kind;
    std::wstring SLiteratureInfo::*field;
};

const STag kReadTags[] = {
    {L"%0", EField::Style, &SLiteratureInfo::sStyle},
    {L"%A", EField::Author, &SLiteratureInfo::sAuthors},
    {L"%H", EField::EAuthor, &SLiteratureInfo::sEAuthor},
    {L"%Y", EField::Replace, &SLiteratureInfo::sTeacher},
    {L"%D", EField::Replace, &SLiteratureInfo::sYear},
    {L"%T", EField::Replace, &SLiteratureInfo::sTitle},
    {L"%Q", EField::Replace, &SLiteratureInfo::sETitle},
    {L"%U", EField::Replace, &SLiteratureInfo::sLink},
    {L"%8", EField::Replace, &SLiteratureInfo::sPubTime},
    {L"%9", EField::Replace, &SLiteratureInfo::sDegree},
    {L"%J", EField::Journal, &SLiteratureInfo::sSource},
    {L"%N", EField::Replace, &SLiteratureInfo::sPeriod},
    {L"%P", EField::Replace, &SLiteratureInfo::sPage},
    {L"%K", EField::Replace, &SLiteratureInfo::sKeyWord},
    {L"%X", EField::Replace, &SLiteratureInfo::sSummary},
    {L"%R", EField::Replace, &SLiteratureInfo::sDOI},
    {L"%V", EField::Replace, &SLiteratureInfo::sVolume},
    {L"%~", EField::Replace, &SLiteratureInfo::sType},
    {L"%W", EField::Replace, &SLiteratureInfo::sType},
    {L"%I", EField::Replace, &SLiteratureInfo::sPublisher},
    {L"%@", EField::Replace, &SLiteratureInfo::sISSN},
    {L"%B", EField::Replace, &SLiteratureInfo::sMedia},
};

}  // namespace

bool EndNoteParser::IsMyFormat(const std::wstring& text) { return FindRecordStart(text, 0) != std::wstring::npos; }

long EndNoteParser::FindNextRecord(const std::wstring& text, long start, std::wstring& record) {
    if (start < 0) return -1;
    size_t at = FindRecordStart(text, static_cast<size_t>(start));
    if (at == std::wstring::npos) return -1;
    size_t next = FindRecordStart(text, at + 1);
    if (next == std::wstring::npos) next = text.size();
    record.assign(text, at, next - at);
    return static_cast<long>(at);
}

bool EndNoteParser::SplitLine(const std::wstring& line, std::wstring& tag, std::wstring& value) {
    tag.assign(line, 0, 2);
    if (line.size() > 3) {
        value.assign(line, 3, std::wstring::npos);
    } else {
        value.clear();
    }
    return true;
}

void EndNoteParser::SetField(const std::wstring& tag, const std::wstring& value, SLiteratureInfo& rec) {
    for (const auto& t : kReadTags) {
        if (!EqualsNoCase(tag, t.tag)) continue;
        switch (t.kind) {
        case EField::Style:
            rec.sStyle = TypeCodeFromName(value);
            break;
        case EField::Author:
        case EField::EAuthor:
            (rec.*t.field).append(value).push_back(L';');
            break;
        case EField::Replace:
            rec.*t.field = value;
            break;
        case EField::Journal:
            if (IsChineseText(value)) {
                rec.sSource = value;
            } else {
                rec.sMediaEn = value;
                if (rec.sSource.empty()) rec.sSource = rec.sMediaEn;
            }
            break;
        }
        return;
    }
}

std::wstring EndNoteParser::TypeCodeFromName(const std::wstring& name) {
    static const struct {
        const wchar_t* name;
        const wchar_t* code;
    } kTypes[] = {
        {L"Journal Article", L"5"}, {L"Journal", L"5"},
        {L"Book", L"1"}, {L"Book Section", L"1"},
        {L"Thesis", L"3"}, {L"Degree", L"3"},
        // "Newspaper" and "Collection" are the names this writer gives codes 9 and 2.
        {L"Newspaper Article", L"9"}, {L"Magazine Article", L"9"}, {L"Newspaper", L"9"},
        {L"Collection", L"2"},
        {L"EBulletin", L"6"},
        {L"Report", L"10"},
        {L"Conference Paper", L"4"}, {L"Conference Proceedings", L"4"},
        {L"Standard", L"8"}, {L"Legal Rule or Regulation", L"8"},
        {L"Patent", L"11"},
    };
    for (const auto& t : kTypes) {
        if (EqualsNoCase(name, t.name)) return t.code;
    }
    return L"7";
}

std::wstring EndNoteParser::ExportText(const std::vector<std::shared_ptr<SLiteratureInfo>>& records,
                                       const std::wstring& start) {
    CTaggedWriter out(start);
    for (const auto& p : records) {
        if (!p) continue;
        const SLiteratureInfo& r = *p;
        out.BeginRecord();
        out.Line(L"%0", ::GetTypeName(LeadingInt(r.sStyle), 1));
        out.EachItem(L"%A", r.sAuthors);
        out.Line(L"%D", r.sYear);
        out.Line(L"%T", r.sTitle);
        out.Line(L"%U", r.sLink);
        out.Line(L"%8", r.sPubTime);
        out.Line(L"%J", r.sSource);
        out.Line(L"%N", r.sPeriod);
        out.Line(L"%P", r.sPage);
        out.Line(L"%K", r.sKeyWord);
        out.Line(L"%X", r.sSummary);
        out.Line(L"%R", r.sDOI);
        if (LeadingInt(r.sStyle) == 4) out.Line(L"%B", r.sMedia);
        out.EndRecord();
    }
    return out.Take();
}
