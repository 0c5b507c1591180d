#pragma once
// The JSON conventions of the page bridge: command texts read from the page, replies written
// for it.
//
// Contract:
// - Pages are untrusted: ParseCommand refuses (leaving a document without members, as the
//   bridge treats any text that does not parse) a text over kMaxPageRequest bytes, one that
//   is not UTF-8 and one nested deeper than kMaxJsonDepth; every text member is read through
//   GetJsonString, which answers "" for a member that is missing, no string or longer than
//   kMaxPageText characters.
// - Replies are compact JSON (no whitespace between tokens), strings escaped as JSON needs
//   (quotation mark, backslash, control characters) and every other character unchanged.
// - ScriptString makes a JSON text safe inside a single-quoted script string: the text is
//   written as the JSON string literal of itself without its quotes, with every apostrophe
//   escaped, so the page's string holds exactly the text (and JSON.parse reads it back).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace webpane {

constexpr size_t kMaxPageRequest = 4u << 20, kMaxPageRecords = 1000, kMaxPageText = 65536, kMaxJsonDepth = 64;

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Parses a command text; a text refused or not parsed gives an empty object.
void ParseCommand(const std::string& text, rapidjson::Document& doc);

// The member's text when it is a string (of at most kMaxPageText characters), else "".
std::wstring GetJsonString(const rapidjson::Value& object, const char* name);
// The member's value when it is a 32-bit signed integer, else 0.
int GetJsonInt(const rapidjson::Value& object, const char* name);
// The member when the object has it, else null.
const rapidjson::Value* GetJsonMember(const rapidjson::Value& object, const char* name);
// Removes leading and trailing spaces, line feeds, carriage returns and tabs.
void TrimBlank(std::wstring& text);

// Writes one string (a key or a value) of wide text.
void WriteString(JsonWriter& json, const std::wstring& text);
// One object of string members, in the order given.
std::string JsonObject(const std::vector<std::pair<const char*, std::wstring>>& members);

// The text as the inside of a single-quoted script string (see above).
std::string ScriptString(const std::string& text);

}  // namespace webpane
