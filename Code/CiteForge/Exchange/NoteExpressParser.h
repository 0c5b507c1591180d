#pragma once
// NoteExpress tagged text: "{Tag}: value" lines; a record runs from one "{Reference Type}"
// line to the next, or (the numbered form) from one "[n]" label at a line start to the next.
// Beyond the first table "{Volume}", "{ISBN/ISSN}", "{Place Published}" and "{Database
// Provider}" are read into the volume, ISSN/ISBN, place and source database.
//
// The writer writes every field the reader has a tag for: after the first table's tags
// ("{DOI}:" only when the record's DOI is one, DoiOf) "{Roll}", "{Publisher}", "{Place
// Published}", "{ISBN/ISSN}", "{Database Provider}" and "{Language}" (the LCID as the record
// holds it, which the reader stores unchanged).

#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Exchange/ReferenceParser.h"

class NoteExpressParser : public ReferenceParser {
public:
    bool IsMyFormat(const std::wstring& text) override;
    long FindNextRecord(const std::wstring& text, long start, std::wstring& record) override;
    bool SplitLine(const std::wstring& line, std::wstring& tag, std::wstring& value) override;
    void SetField(const std::wstring& tag, const std::wstring& value, SLiteratureInfo& rec) override;

    // "{Reference Type}" name to code ("7" for names not known).
    static std::wstring TypeCodeFromName(const std::wstring& name);
    // The starting text followed by one block per record ("\r\n{Tag}: value" per field line).
    static std::wstring ExportText(const std::vector<std::shared_ptr<SLiteratureInfo>>& records,
                                   const std::wstring& start);

private:
    // The record-label brackets of the numbered form.
    wchar_t m_open = L'[';
    wchar_t m_close = L']';
};
