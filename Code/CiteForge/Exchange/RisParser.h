#pragma once
// RIS files: "XX  - value" lines, one record from a "TY  - " line to its "ER  -" line.
//
// A line that is not a tag line continues the field before it (long abstracts are wrapped
// that way, and some writers put every further keyword on a line of its own: a continued
// "KW" adds a keyword, any other field takes the line after a space). A record ends at its
// "ER  -" line, or without one at the next "TY  - " line or the end of the text, and is then
// read like any other. Records are accepted on their title alone; FinishRecord is not used.
// A tag may have one or two blanks before its dash ("TY - JOUR").
//
// Beyond the first table: a tag that comes twice keeps its first value (UR gathers its links,
// joined by ";"); T2 names the journal, book or proceedings when no JO, J2 or JF did, N2 is
// the abstract when no AB came, CY the place of publication; ST is the title when no TI or
// T1 came, and BT the title of a BOOK or the book of any other record; Y2 is the access date
// (AccessDateText). Dates are kept as precise as they are written: PY 1998 dates the record
// 1998, not a day of it (NormalizeDate). Editors (ED, and the
// A2 to A4 groups) go to the authors, as the record has no field for them; notes (N1) are
// not kept.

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
    // The start of the last line at or after `from` that begins a record (a "TY" tag line),
    // npos when none does: the text before it reads as the same records alone as in the
    // whole text.
    static size_t LastRecordStart(const std::wstring& text, size_t from);
    // The start of the first record (npos: none), and the end of the record that begins at
    // `start` as the record loop reads it (after its "ER" line, else before the next record;
    // npos when neither is in the text).
    static size_t FirstRecordStart(const std::wstring& text);
    static size_t RecordEnd(const std::wstring& text, size_t start);

    // "TY" value to type code ("7" for values not known), ignoring case.
    static std::wstring RisTypeCode(const std::wstring& value);
    // "LA" value to its LCID (LanguageLcid): "1033" for English, "2052" for Chinese, empty
    // for a language not known.
    static std::wstring RisLanguageCode(const std::wstring& value);
};
