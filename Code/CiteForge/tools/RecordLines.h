#pragma once
// Record lines: one JSON object a line, field key -> text, formatted into the entries of a
// reference list by a style (FormatEntryList: the records' order for a numeric style, the
// style's sort order for an author-year one).
//
// Contract:
//  - every record line gives exactly one output line: its entry, or an empty line when the line
//    cannot be read or the style gives no entry; a line break inside a field ("\n" in the
//    JSON) never splits an entry (it becomes a space);
//  - a line that cannot be read (not JSON, nested too deep, not an object of texts) is
//    reported in `errors` as "line N: why" and skipped; no input ends the process;
//  - blank lines are passed over and give no output line.

#include <string>

#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"

namespace citeforge {

// One JSON object of field key -> text (numbers and booleans as their text, null as empty);
// false with a message for anything else.
bool FieldsFromJson(const std::string& line, LiteralFieldMap& fields, std::string& error);

struct RecordLinesResult {
    std::string entries;  // UTF-8, one line per record line
    std::string errors;   // one "line N: ..." line per record without an entry
    bool allFormatted = true;
};

// The entries of `input`'s record lines, numbered from `start` (numeric styles).
RecordLinesResult FormatRecordLines(const literalstyle::Style& style, const std::string& input, int start,
                                    bool legacyAssembly);

}  // namespace citeforge
