#include "Code/CiteForge/Exchange/NoteExpressParser.h"

#include "Code/CiteForge/Exchange/ExchangeText.h"
#include "Code/CiteForge/Exchange/TaggedWriter.h"
#include "Header/Records/Doi.h"

using namespace citeforge::exchange;

namespace {

const wchar_t kTypeTag[] = L"{Reference Type}";

// A record label "[digits]" at `at`: the index after its closing bracket, or npos.
size_t LabelEnd(const std::wstring& text, size_t at, wchar_t open, wchar_t close) {
    if (at >= text.size() || text[at] != open) return std::wstring::npos;
    size_t i = at + 1;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') ++i;
    return i < text.size() && text[i] == close ? i + 1 : std::wstring::npos;
}

// The next record label at a line start (after optional blanks) at or after `from`; its
// position, with *end the index after it.
size_t FindLabel(const std::wstring& text, size_t from, wchar_t open, wchar_t close, size_t* end) {
    for (size_t p = text.find(open, from); p != std::wstring::npos; p = text.find(open, p + 1)) {
        size_t b = p;
        while (b > 0 && (text[b - 1] == L' ' || text[b - 1] == L'\t' || text[b - 1] == 0x3000)) --b;
        if (!IsLineStart(text, b)) continue;
        size_t e = LabelEnd(text, p, open, close);
        if (e == std::wstring::npos) continue;
        *end = e;
        return p;
    }
    return std::wstring::npos;
}

enum class EField { Style, Book, Replace };

struct STag {
    const wchar_t* tag;
    EField kind;
    std::wstring SLiteratureInfo::*field;
};

const STag kReadTags[] = {
    {L"Reference Type", EField::Style, &SLiteratureInfo::sStyle},
    {L"Bookname", EField::Book, &SLiteratureInfo::sTitle},
    {L"Author", EField::Replace, &SLiteratureInfo::sAuthors},
    {L"Year", EField::Replace, &SLiteratureInfo::sYear},
    {L"Title", EField::Replace, &SLiteratureInfo::sTitle},
    {L"URL", EField::Replace, &SLiteratureInfo::sLink},
    {L"Date", EField::Replace, &SLiteratureInfo::sPubTime},
    {L"Journal", EField::Replace, &SLiteratureInfo::sSource},
    {L"Issue", EField::Replace, &SLiteratureInfo::sPeriod},
    {L"Pages", EField::Replace, &SLiteratureInfo::sPage},
    {L"Keywords", EField::Replace, &SLiteratureInfo::sKeyWord},
    {L"Abstract", EField::Replace, &SLiteratureInfo::sSummary},
    {L"DOI", EField::Replace, &SLiteratureInfo::sDOI},
    {L"Publisher", EField::Replace, &SLiteratureInfo::sPublisher},
    {L"Roll", EField::Replace, &SLiteratureInfo::sVolume},
    {L"Language", EField::Replace, &SLiteratureInfo::sLCID},
    // Tags of today's exports (CNKI, NoteExpress itself) for fields the record has.
    {L"Volume", EField::Replace, &SLiteratureInfo::sVolume},
    {L"ISBN/ISSN", EField::Replace, &SLiteratureInfo::sISSN},
    {L"Place Published", EField::Replace, &SLiteratureInfo::sPubLocate},
    {L"Database Provider", EField::Replace, &SLiteratureInfo::sType},
};

}  // namespace

bool NoteExpressParser::IsMyFormat(const std::wstring& text) {
    if (text.find(kTypeTag) != std::wstring::npos) return true;
    size_t i = 0;
    while (i < text.size() && (IsSpace(text[i]) || text[i] == 0xFEFF)) ++i;
    return LabelEnd(text, i, m_open, m_close) != std::wstring::npos;
}

long NoteExpressParser::FindNextRecord(const std::wstring& text, long start, std::wstring& record) {
    if (start < 0 || static_cast<size_t>(start) >= text.size()) return -1;
    size_t at = text.find(kTypeTag, static_cast<size_t>(start));
    if (at != std::wstring::npos) {
        size_t next = text.find(kTypeTag, at + 1);
        if (next == std::wstring::npos) next = text.size();
        record.assign(text, at, next - at);
        return static_cast<long>(at);
    }
    // The numbered form: a record follows each "[n]" label that begins a line; a bracket
    // inside a value is part of the value.
    size_t body = 0;
    if (FindLabel(text, static_cast<size_t>(start), m_open, m_close, &body) == std::wstring::npos) return -1;
    size_t ignored = 0;
    size_t next = FindLabel(text, body, m_open, m_close, &ignored);
    if (next == std::wstring::npos) next = text.size();
    record.assign(text, body, next - body);
    return static_cast<long>(body);
}

bool NoteExpressParser::SplitLine(const std::wstring& line, std::wstring& tag, std::wstring& value) {
    size_t open = line.find(L'{');
    if (open == std::wstring::npos) return false;
    size_t close = line.find(L'}', open + 1);
    if (close == std::wstring::npos) return false;
    size_t colon = line.find(L':');
    if (colon == std::wstring::npos) return false;
    tag = Trim(std::wstring_view(line).substr(open + 1, close - open - 1));
    value = Trim(std::wstring_view(line).substr(colon + 1));
    return true;
}

void NoteExpressParser::SetField(const std::wstring& tag, const std::wstring& value, SLiteratureInfo& rec) {
    if (tag.empty() || value.empty()) return;
    for (const auto& t : kReadTags) {
        if (!EqualsNoCase(tag, t.tag)) continue;
        switch (t.kind) {
        case EField::Style:
            rec.sStyle = TypeCodeFromName(value);
            break;
        case EField::Book:
            rec.sStyle = L"1";
            rec.sTitle = value;
            break;
        case EField::Replace:
            rec.*t.field = value;
            break;
        }
        return;
    }
}

std::wstring NoteExpressParser::TypeCodeFromName(const std::wstring& name) {
    static const struct {
        const wchar_t* name;
        const wchar_t* code;
    } kTypes[] = {
        {L"Journal", L"5"},    {L"Journal Article", L"5"}, {L"Book", L"1"},
        {L"Degree", L"3"},     {L"Thesis", L"3"},          {L"Newspaper", L"9"},
        {L"Magazine Article", L"9"}, {L"EBulletin", L"6"}, {L"Report", L"10"},
        {L"Conference", L"4"}, {L"Conference Paper", L"4"}, {L"Collection", L"2"},
        {L"Standard", L"8"},   {L"Patent", L"11"},
    };
    for (const auto& t : kTypes) {
        if (EqualsNoCase(name, t.name)) return t.code;
    }
    return L"7";
}

std::wstring NoteExpressParser::ExportText(const std::vector<std::shared_ptr<SLiteratureInfo>>& records,
                                           const std::wstring& start) {
    CTaggedWriter out(start);
    for (const auto& p : records) {
        if (!p) continue;
        const SLiteratureInfo& r = *p;
        out.BeginRecord();
        out.Line(L"{Reference Type}:", ::GetTypeName(LeadingInt(r.sStyle), 2));
        out.Line(L"{Author}:", r.sAuthors);
        out.Line(L"{Year}:", r.sYear);
        out.Line(L"{Title}:", r.sTitle);
        out.Line(L"{URL}:", r.sLink);
        out.Line(L"{Date}:", r.sPubTime);
        out.Line(L"{Journal}:", r.sSource);
        out.Line(L"{Issue}:", r.sPeriod);
        out.Line(L"{Pages}:", r.sPage);
        out.Line(L"{Keywords}:", r.sKeyWord);
        out.Line(L"{Abstract}:", r.sSummary);
        out.Line(L"{DOI}:", vemo::records::DoiOf(r.sDOI));
        // The other fields the reader has a tag for, in the order of NoteExpress's own files.
        out.Line(L"{Roll}:", r.sVolume);
        out.Line(L"{Publisher}:", r.sPublisher);
        out.Line(L"{Place Published}:", r.sPubLocate);
        out.Line(L"{ISBN/ISSN}:", r.sISSN);
        out.Line(L"{Database Provider}:", r.sType);
        out.Line(L"{Language}:", r.sLCID);
        out.EndRecord();
    }
    return out.Take();
}
