#include "Code/CiteForge/Exchange/EndNoteParser.h"

#include "Code/CiteForge/Exchange/ExchangeText.h"
#include "Code/CiteForge/Exchange/TaggedWriter.h"
#include "Header/Records/Doi.h"

using namespace citeforge::exchange;

namespace {

// A tag line: "%", the tag's character, then a blank or the end of the line.
bool IsTagLine(std::wstring_view line) {
    return line.size() >= 2 && line[0] == L'%' && line[1] != L' ' && line[1] != L'\t' &&
           (line.size() == 2 || line[2] == L' ' || line[2] == L'\t');
}

bool IsBlankLine(std::wstring_view line) {
    for (wchar_t c : line) {
        if (c != L' ' && c != L'\t' && c != 0xFEFF) return false;
    }
    return true;
}

// The start of the next record at or after `from`: a "%0" line, or the first tag line after
// a blank line (or at the start of the text), as the records of tagged files that put no
// "%0" line in front of every record are separated. npos when there is none. `afterBlank`:
// the line at `from` counts as following a blank line; *blank (when given) tells whether the
// record found follows a blank line.
size_t FindRecordStart(std::wstring_view text, size_t from, bool afterBlank, bool* blank = nullptr) {
    size_t at = from;
    while (at < text.size()) {
        const size_t end = LineEndAt(text, at);
        std::wstring_view line = text.substr(at, end - at);
        if (!line.empty() && line[0] == 0xFEFF) line.remove_prefix(1);
        if (IsTagLine(line) && (afterBlank || line[1] == L'0')) {
            if (blank) *blank = afterBlank;
            return at;
        }
        if (IsBlankLine(line)) {
            afterBlank = true;
        } else if (IsTagLine(line)) {
            afterBlank = false;
        }
        // A line that is neither (text before the records, a value going on) changes nothing.
        at = end;
        if (at < text.size() && text[at] == L'\r') {
            ++at;
            if (at < text.size() && text[at] == L'\n') ++at;
            // CR LF, or CR alone: one line break; a second one makes a blank line.
        } else if (at < text.size()) {
            ++at;
        }
        if (at < text.size() && (text[at] == L'\r' || text[at] == L'\n')) afterBlank = true;
    }
    return std::wstring_view::npos;
}

enum class EField { Style, Author, EAuthor, Replace, Journal, Language };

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
    // Fields the record has a place for beyond the first table: the place of publication and
    // the language.
    {L"%C", EField::Replace, &SLiteratureInfo::sPubLocate},
    {L"%G", EField::Language, &SLiteratureInfo::sLCID},
    // The access date of a web page or an online article.
    {L"%[", EField::Replace, &SLiteratureInfo::sAccessedTime},
};

}  // namespace

bool EndNoteParser::IsMyFormat(const std::wstring& text) {
    // "%0 " at a line start; or, in files without type lines, a title line and an author,
    // date or journal line.
    const std::wstring_view s(text);
    bool title = false, other = false;
    for (size_t at = 0; at < s.size();) {
        const size_t end = LineEndAt(s, at);
        std::wstring_view line = s.substr(at, end - at);
        if (!line.empty() && line[0] == 0xFEFF) line.remove_prefix(1);
        if (IsTagLine(line) && line.size() > 3) {
            const wchar_t tag = line[1];
            if (tag == L'0') return true;
            title |= tag == L'T';
            other |= tag == L'A' || tag == L'D' || tag == L'J';
            if (title && other) return true;
        }
        at = end;
        while (at < s.size() && (s[at] == L'\r' || s[at] == L'\n')) ++at;
    }
    return false;
}

long EndNoteParser::FindNextRecord(const std::wstring& text, long start, std::wstring& record) {
    if (start < 0) return -1;
    // `start` is the text's start or where the record before ended: a record boundary.
    size_t at = FindRecordStart(text, static_cast<size_t>(start), true);
    if (at == std::wstring::npos) return -1;
    // The line after the one at `i`.
    auto nextLine = [&](size_t i) {
        i = LineEndAt(text, i);
        if (i < text.size() && text[i] == L'\r') ++i;
        if (i < text.size() && text[i] == L'\n') ++i;
        return i;
    };
    auto isType = [&](size_t i) { return text.compare(i, 2, L"%0") == 0; };
    // A record whose block begins with other tags takes the "%0" line that follows them in
    // the same block as its own type line.
    bool typed = isType(at);
    size_t next = at;
    for (;;) {
        bool blank = false;
        next = FindRecordStart(text, nextLine(next), false, &blank);
        if (next == std::wstring::npos || blank || typed || !isType(next)) break;
        typed = true;
    }
    if (next == std::wstring::npos) next = text.size();
    record.assign(text, at, next - at);
    return static_cast<long>(at);
}

bool EndNoteParser::ParseRecord(const std::wstring& record, SLiteratureInfo& rec) {
    // Lines that are no tag line continue the value before them.
    std::wstring line, tag, value, pendingTag, pendingValue;
    bool pending = false;
    auto flush = [&] {
        if (pending) SetField(pendingTag, pendingValue, rec);
        pending = false;
    };
    for (long at = NextLine(record, 0, line); at >= 0; at = NextLine(record, at + static_cast<long>(line.size()), line)) {
        std::wstring_view v(line);
        if (!v.empty() && v[0] == 0xFEFF) v.remove_prefix(1);
        if (IsBlankLine(v)) continue;
        if (IsTagLine(v)) {
            flush();
            pendingTag.clear();
            pendingValue.clear();
            SplitLine(std::wstring(v), pendingTag, pendingValue);
            pending = true;
        } else if (pending) {
            std::wstring_view more = TrimView(v);
            if (!pendingValue.empty()) pendingValue += L' ';
            pendingValue.append(more);
        }
    }
    flush();
    if (!rec.sAccessedTime.empty()) rec.sAccessedTime = AccessDateText(rec.sAccessedTime);
    // A record without a type line is of no known type.
    if (rec.sStyle.empty()) rec.sStyle = L"7";
    return true;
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
        case EField::Language: {
            const std::wstring lcid = LanguageLcid(value);
            if (!lcid.empty()) rec.sLCID = lcid;
            break;
        }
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
        out.Line(L"%R", vemo::records::DoiOf(r.sDOI));
        // The proceedings of a conference paper, the book of a chapter: the media when it is
        // not the source again.
        if (LeadingInt(r.sStyle) == 4 || r.sMedia != r.sSource) out.Line(L"%B", r.sMedia);
        // The other fields with a tag, in the order of EndNote's own files. The English name
        // of a Chinese journal (or a second name of a journal) is a second "%J" line, after
        // the source's: the reader takes a name that is no Chinese text for sMediaEn and
        // keeps the source it read first.
        if (r.sMediaEn != r.sSource && !IsChineseText(r.sMediaEn)) out.Line(L"%J", r.sMediaEn);
        out.EachItem(L"%H", r.sEAuthor);
        out.Line(L"%Y", r.sTeacher);
        out.Line(L"%Q", r.sETitle);
        out.Line(L"%C", r.sPubLocate);
        out.Line(L"%I", r.sPublisher);
        out.Line(L"%V", r.sVolume);
        out.Line(L"%9", r.sDegree);
        out.Line(L"%@", r.sISSN);
        out.Line(L"%W", r.sType);
        out.Line(L"%G", LanguageName(r.sLCID));
        out.Line(L"%[", r.sAccessedTime);
        out.EndRecord();
    }
    return out.Take();
}
