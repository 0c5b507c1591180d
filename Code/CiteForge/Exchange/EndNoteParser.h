#pragma once
// EndNote tagged text: "%X value" lines, one record from a "%0 type" line to the next.
//
// Records begin only at "%0 " at the start of a line, so that "%0" inside a value (a URL
// with "%0A") neither makes a text EndNote nor cuts a record. The writer puts one "%A" line
// per author, so that a list "a;b;" reads back as "a;b;".

#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Exchange/ReferenceParser.h"

class EndNoteParser : public ReferenceParser {
public:
    bool IsMyFormat(const std::wstring& text) override;
    long FindNextRecord(const std::wstring& text, long start, std::wstring& record) override;
    bool SplitLine(const std::wstring& line, std::wstring& tag, std::wstring& value) override;
    void SetField(const std::wstring& tag, const std::wstring& value, SLiteratureInfo& rec) override;

    // "%0" type name to code ("7" for names not known).
    static std::wstring TypeCodeFromName(const std::wstring& name);
    // The starting text followed by one block per record ("\r\n%s %s" per field line).
    static std::wstring ExportText(const std::vector<std::shared_ptr<SLiteratureInfo>>& records,
                                   const std::wstring& start);
};
