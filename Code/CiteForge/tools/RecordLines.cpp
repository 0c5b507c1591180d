#include "Code/CiteForge/tools/RecordLines.h"

#include <json/json.h>

#include <exception>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "Code/CiteForge/Style/EntryList.h"

#include "Platform/Text/CodePage.h"

namespace citeforge {

namespace {

std::wstring Wide(const std::string& utf8) { return vemo::text::ConvertCodePage(utf8, CP_UTF8); }
std::string Utf8(const std::wstring& wide) { return vemo::text::ConvertToCodePage(wide, CP_UTF8); }

// A record's values are texts: a few levels are plenty, and the reader gives up on deeper
// nesting with an exception instead of recursing on.
constexpr int kJsonDepth = 64;

// An entry on one line: each line break (CR LF as one) becomes a space.
std::string OneLine(const std::string& entry) {
    std::string out;
    out.reserve(entry.size());
    for (size_t i = 0; i < entry.size(); ++i) {
        char c = entry[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < entry.size() && entry[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool FieldsFromJson(const std::string& line, LiteralFieldMap& fields, std::string& error) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = kJsonDepth;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    try {
        if (!reader->parse(line.data(), line.data() + line.size(), &root, &error)) return false;
    } catch (const std::exception& e) {  // nested past the limit, and the reader's other refusals
        error = std::string("not readable: ") + e.what();
        return false;
    }
    if (!root.isObject()) {
        error = "not a JSON object";
        return false;
    }
    for (const auto& key : root.getMemberNames()) {
        const Json::Value& v = root[key];
        if (v.isNull()) {
            fields[Wide(key)] = L"";
        } else if (v.isString() || v.isNumeric() || v.isBool()) {
            fields[Wide(key)] = Wide(v.asString());
        } else {
            error = "the value of \"" + key + "\" is not a text";
            return false;
        }
    }
    return true;
}

RecordLinesResult FormatRecordLines(const literalstyle::Style& style, const std::string& input, int start,
                                    bool legacyAssembly) {
    RecordLinesResult r;
    std::istringstream lines(input);
    std::string line;
    int number = 0;
    std::vector<std::optional<LiteralFieldMap>> records;
    std::vector<int> lineNumbers;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        LiteralFieldMap fields;
        std::string error;
        lineNumbers.push_back(number);
        if (!FieldsFromJson(line, fields, error)) {
            // (the reader's messages may run over several lines)
            r.errors += "line " + std::to_string(number) + ": " + OneLine(error) + "\n";
            r.allFormatted = false;
            records.emplace_back();
        } else {
            records.emplace_back(std::move(fields));
        }
    }
    for (const ListEntry& entry : FormatEntryList(&style, records, start, legacyAssembly)) {
        if (!entry.ok && records[entry.record]) {
            r.errors += "line " + std::to_string(lineNumbers[entry.record]) +
                        ": the style gives no entry for this record\n";
            r.allFormatted = false;
        }
        r.entries += OneLine(Utf8(entry.text));
        r.entries += '\n';
    }
    return r;
}

}  // namespace citeforge
