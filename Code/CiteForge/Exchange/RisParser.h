#pragma once
// RIS files: "XX  - value" lines, one record from a "TY  - " line to its "ER  -" line.
//
// A line that is not a tag line continues the field before it (long abstracts are wrapped
// that way, and some writers put every further keyword on a line of its own: a continued
// "KW" adds a keyword, any other field takes the line after a space). A record ends at its
// "ER  -" line, or without one at the next "TY  - " line or the end of the text, and is then
// read like any other. Records are accepted on their title alone; FinishRecord is not used.

#include <string>

#include "Code/CiteForge/Exchange/ReferenceParser.h"

class RIS_Parser : public ReferenceParser {
public:
    // The text holds "TY  - " anywhere.
    bool IsMyFormat(const std::wstring& text) override;
    // The record loop of RIS files (the inherited ReadRecords finds no record).
    void ReadRis(const std::wstring& text, SReferenceReadResult& result);
    // The fields of one record's text.
    void ParseRisRecord(const std::wstring& record, SLiteratureInfo& rec);

    // "TY" value to type code ("7" for values not known), ignoring case.
    static std::wstring RisTypeCode(const std::wstring& value);
    // "LA" value to "1033" ("English", "En", "1033") or "2052" (anything else).
    static std::wstring RisLanguageCode(const std::wstring& value);
};
