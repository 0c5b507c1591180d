#pragma once
// Literature records as JSON lines for the exchange tool: one object per record with the
// text members of SLiteratureInfo by their names ("sTitle", "sAuthors", ...), only those
// that are set; read back from such lines, ignoring other keys.

#include <string>
#include <string_view>

#include "Header/Records/LiteratureInfo.h"

// One JSON object (UTF-8, no line break).
std::string RecordToJson(const SLiteratureInfo& rec);
// The same, appended to `out`.
void AppendRecordJson(std::string& out, const SLiteratureInfo& rec);

// Fills rec from one JSON object; false (with *error) when the line is not a JSON object.
// *isRecord is false for an object without any record member (such as the count line).
bool RecordFromJson(std::string_view line, SLiteratureInfo& rec, bool* isRecord, std::string* error);

// Appends s to out as a JSON string (quoted, escaped).
void AppendJsonString(std::string& out, std::string_view utf8);
