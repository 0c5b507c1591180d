#pragma once
// EndNote tagged text: "%X value" lines, one record from a "%0 type" line to the next.
//
// Records begin only at "%0 " at the start of a line, so that "%0" inside a value (a URL
// with "%0A") neither makes a text EndNote nor cuts a record; in files that leave the "%0"
// line out (the older tagged layout, records separated by blank lines) a record also begins
// at the first tag line after a blank line. A line that is no tag line continues the value
// before it. Beyond the first table "%C" is the place, "%G" the language (its LCID, when
// known) and "%[" the access date (AccessDateText). Editors ("%E") and notes ("%Z") have no
// field in the record and are not kept.
//
// The writer writes every field the reader has a tag for, so that a record written and read
// back keeps them: one "%A" ("%H") line per author, so that a list "a;b;" reads back as
// "a;b;"; "%R" only when the record's DOI is one (DoiOf; a key of the system's own is no DOI);
// "%B" for the proceedings of a conference paper and for a media that is not the source; a
// second "%J" for the English name of the journal; "%G" with the language's name.

#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Exchange/ReferenceParser.h"

class EndNoteParser : public ReferenceParser {
public:
    bool IsMyFormat(const std::wstring& text) override;
    long FindNextRecord(const std::wstring& text, long start, std::wstring& record) override;
    // The generic line loop, with continuation lines joined to the value they continue.
    bool ParseRecord(const std::wstring& record, SLiteratureInfo& rec) override;
    bool SplitLine(const std::wstring& line, std::wstring& tag, std::wstring& value) override;
    void SetField(const std::wstring& tag, const std::wstring& value, SLiteratureInfo& rec) override;

    // "%0" type name to code ("7" for names not known).
    static std::wstring TypeCodeFromName(const std::wstring& name);
    // The starting text followed by one block per record ("\r\n%s %s" per field line).
    static std::wstring ExportText(const std::vector<std::shared_ptr<SLiteratureInfo>>& records,
                                   const std::wstring& start);
};
