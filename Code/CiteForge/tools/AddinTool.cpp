#include "Code/CiteForge/tools/AddinTool.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Code/CiteForge/Style/FieldTables.h"
#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/Style/StyleCodec.h"
#include "Code/CiteForge/Style/StyleText.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Code/CiteForge/tools/CiteToolSupport.h"
#include "Code/CiteForge/tools/RecordLines.h"
#include "Platform/Text/Format.h"

namespace citeforge::tool {

const char kAddinUsage[] =
    "       citeforge-cite addin cite [--style FILE.els] --records FILE.jsonl\n"
    "       citeforge-cite addin fields [--style FILE.els] --records FILE.jsonl\n"
    "       citeforge-cite addin text [--style FILE.els] --records FILE.jsonl [--number N]\n"
    "       citeforge-cite addin members [--style FILE.els] --type KEY --fields FILE.json [--language L]\n"
    "       citeforge-cite addin vocab types|slots|labels KEY|sizes|minor\n"
    "       citeforge-cite addin size-name N | size-of NAME | name-of-size POINTS\n"
    "       citeforge-cite addin base64 encode FILE | base64 decode TEXT-FILE OUT\n";

namespace {

// The tool's whole usage on standard error (set by RunAddin); 2.
int (*g_usage)() = nullptr;

int Usage() { return g_usage ? g_usage() : 2; }

struct Options {
    std::vector<std::string> positional;
    std::string style, records, number, type, fields, language;
    bool bad = false;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= argc)
                o.bad = true;
            else
                target = argv[++i];
        };
        if (arg == "--style") value(o.style);
        else if (arg == "--records") value(o.records);
        else if (arg == "--number") value(o.number);
        else if (arg == "--type") value(o.type);
        else if (arg == "--fields") value(o.fields);
        else if (arg == "--language") value(o.language);
        else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) o.bad = true;
        else o.positional.push_back(arg);
    }
    return o;
}

void Print(const std::wstring& line) {
    const std::string text = Utf8(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string JsonLine(const Json::Value& v) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, v);
}

// The record lines of a file: each readable line's fields, in order; a line that cannot be read
// is reported on standard error with its number (its place holds nothing).
struct RecordFile {
    std::vector<std::unique_ptr<LiteralFieldMap>> records;
    std::vector<int> lines;
    bool allRead = true;
};

bool ReadRecords(const std::string& path, RecordFile& file) {
    std::string input;
    if (!ReadText(path, input)) {
        std::fprintf(stderr, "citeforge-cite: cannot read %s\n", path.c_str());
        return false;
    }
    std::istringstream lines(input);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        auto fields = std::make_unique<LiteralFieldMap>();
        std::string error;
        if (!FieldsFromJson(line, *fields, error)) {
            for (auto& c : error) {
                if (c == '\n' || c == '\r') c = ' ';
            }
            std::fprintf(stderr, "citeforge-cite: line %d: %s\n", number, error.c_str());
            file.allRead = false;
            fields.reset();
        }
        file.records.push_back(std::move(fields));
        file.lines.push_back(number);
    }
    return true;
}

// The style and the record lines of a verb on records; the exit status when they cannot be had.
int ReadStyleAndRecords(const Options& o, literalstyle::Style& style, RecordFile& file) {
    if (o.records.empty() || !o.positional.empty()) return Usage();
    if (!LoadStyle(o.style, style)) return 2;
    if (!ReadRecords(o.records, file)) return 2;
    return 0;
}

int Cite(const Options& o) {
    literalstyle::Style style;
    RecordFile file;
    if (const int status = ReadStyleAndRecords(o, style, file)) return status;
    LiteralFieldMap authors, years, titles, languages;
    for (size_t i = 0; i < file.records.size(); ++i) {
        if (!file.records[i]) continue;
        LiteralFieldMap& r = *file.records[i];
        auto id = r.find(L"id");
        if (id == r.end() || id->second.empty()) {
            std::fprintf(stderr, "citeforge-cite: line %d: the literal has no \"id\"\n", file.lines[i]);
            file.allRead = false;
            continue;
        }
        authors[id->second] = r[L"Authors"];
        years[id->second] = r[L"Year"];
        titles[id->second] = r[L"Title"];
        languages[id->second] = r[L"Language"];
    }
    CLiteralDataHanding formatter;
    formatter.SetStyle(&style);
    formatter.InitCitationNameRules();
    std::wstring text;
    const bool ok = formatter.FormatAuthorYearCitation(authors, years, titles, languages, text);
    Print(text);
    if (!file.allRead) return 2;
    return ok ? 0 : 1;
}

int Fields(const Options& o) {
    literalstyle::Style style;
    RecordFile file;
    if (const int status = ReadStyleAndRecords(o, style, file)) return status;
    bool allFormatted = true;
    for (auto& record : file.records) {
        if (!record) {
            Print(L"");
            continue;
        }
        CLiteralDataHanding formatter;
        formatter.SetStyle(&style);
        formatter.InitRefListNameRules();
        LiteralFieldMap fields;
        const int result = formatter.FormatReferenceFields(*record, fields);
        allFormatted = allFormatted && result != 0;
        Json::Value line(Json::objectValue);
        Json::Value& out = line["fields"] = Json::Value(Json::objectValue);
        for (const auto& [key, text] : fields) out[Utf8(key)] = Utf8(text);
        Json::Value& rec = line["record"] = Json::Value(Json::objectValue);
        for (const wchar_t* key : {L"Type", L"Language"}) {
            auto it = record->find(key);
            if (it != record->end()) rec[Utf8(key)] = Utf8(it->second);
        }
        line["result"] = result;
        Print(Wide(JsonLine(line)));
    }
    if (!file.allRead) return 2;
    return allFormatted ? 0 : 1;
}

int Text(const Options& o) {
    int number = 0;
    if (!o.number.empty() && !ParseInt(o.number, INT32_MIN, INT32_MAX, number)) return Usage();
    literalstyle::Style style;
    RecordFile file;
    if (const int status = ReadStyleAndRecords(o, style, file)) return status;
    bool allFormatted = true;
    for (auto& record : file.records) {
        std::wstring text;
        if (record) {
            CLiteralDataHanding formatter;
            formatter.SetStyle(&style);
            formatter.InitRefListNameRules();
            if (!formatter.FormatReferenceText(*record, text, number)) {
                allFormatted = false;
                text.clear();
            }
        }
        // One line per record: a line break inside a field is a space.
        for (auto& c : text) {
            if (c == L'\n' || c == L'\r') c = L' ';
        }
        Print(text);
    }
    if (!file.allRead) return 2;
    return allFormatted ? 0 : 1;
}

int Members(const Options& o) {
    if (o.type.empty() || o.fields.empty() || !o.positional.empty()) return Usage();
    literalstyle::Style style;
    if (!LoadStyle(o.style, style)) return 2;
    std::string input, error;
    if (!ReadText(o.fields, input)) {
        std::fprintf(stderr, "citeforge-cite: cannot read %s\n", o.fields.c_str());
        return 2;
    }
    LiteralFieldMap fields;
    if (!FieldsFromJson(input, fields, error)) {
        for (auto& c : error) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        std::fprintf(stderr, "citeforge-cite: %s: %s\n", o.fields.c_str(), error.c_str());
        return 2;
    }
    CLiteralDataHanding formatter;
    formatter.SetStyle(&style);
    formatter.InitRefListNameRules();
    std::wstring language = CLiteralDataHanding::NormalizeLanguage(Wide(o.language));
    if (language.empty()) language = L"zh-CHS";
    formatter.SelectReferenceList(language);
    const literalstyle::EditGroup* group = formatter.FindTemplateGroup(formatter.GetReferenceSystem(), Wide(o.type));
    if (!group) {
        std::fprintf(stderr, "citeforge-cite: the style has no template group for %s\n", o.type.c_str());
        return 1;
    }
    const std::vector<int> shown = formatter.SelectTemplateMembers(group, fields);
    for (int i = 0; i < group->member_size(); ++i) {
        const auto& m = group->member(i);
        Print((shown[i] ? L"1\t" : L"0\t") + StyleText(m.type()) + L"\t" + StyleText(m.context()));
    }
    return 0;
}

int Vocab(const Options& o) {
    if (o.positional.empty()) return Usage();
    const std::string& table = o.positional[0];
    using vemo::text::FormatW;
    if (table == "types" && o.positional.size() == 1) {
        for (const ReferenceType& t : g_ReferenceTypes)
            Print(FormatW(L"%d\t%s\t%d\t%s", t.code, t.key, t.stringEntry, t.displayName));
    } else if (table == "slots" && o.positional.size() == 1) {
        for (int i = 0; i < kFieldPositions; ++i)
            Print(FormatW(L"%d\t%s\t%d", i, g_FieldSlots[i].key, g_FieldSlots[i].stringEntry));
    } else if (table == "labels" && o.positional.size() == 2) {
        const std::wstring type = Wide(o.positional[1]);
        bool any = false;
        for (int i = 0; i < kFieldPositions; ++i) any = any || !FieldLabel(type, i).empty();
        if (!any) {
            std::fprintf(stderr, "citeforge-cite: no label table for %s\n", o.positional[1].c_str());
            return 1;
        }
        for (int i = 0; i < kFieldPositions; ++i) Print(FormatW(L"%d\t", i) + FieldLabel(type, i));
    } else if (table == "sizes" && o.positional.size() == 1) {
        for (int i = 0; i < kFontSizeCount; ++i)
            Print(FormatW(L"%d\t%s\t%g", i, g_FontSizes[i].name, static_cast<double>(g_FontSizes[i].points)));
    } else if (table == "minor" && o.positional.size() == 1) {
        for (const wchar_t* w : g_StopWords) Print(w);
    } else {
        return Usage();
    }
    return 0;
}

bool ParseFloat(const std::string& s, float& value) {
    if (s.empty()) return false;
    char* end = nullptr;
    value = std::strtof(s.c_str(), &end);
    return end && *end == '\0';
}

int Base64(const Options& o) {
    if (o.positional.size() == 2 && o.positional[0] == "encode") {
        std::string bytes;
        if (!ReadText(o.positional[1], bytes)) {
            std::fprintf(stderr, "citeforge-cite: cannot read %s\n", o.positional[1].c_str());
            return 2;
        }
        if (bytes.size() > static_cast<size_t>(INT32_MAX / 2)) {
            std::fprintf(stderr, "citeforge-cite: %s is too large\n", o.positional[1].c_str());
            return 2;
        }
        _bstr_t text;
        Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), text);
        Print(std::wstring(text.GetBSTR() ? text.GetBSTR() : L"", text.length()));
        return 0;
    }
    if (o.positional.size() == 3 && o.positional[0] == "decode") {
        std::string utf8;
        if (!ReadText(o.positional[1], utf8)) {
            std::fprintf(stderr, "citeforge-cite: cannot read %s\n", o.positional[1].c_str());
            return 2;
        }
        // The field text is one line; the line end a file adds is not part of it.
        while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r')) utf8.pop_back();
        const std::wstring wide = Wide(utf8);
        _bstr_t text(SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())), false);
        std::vector<unsigned char> bytes(wide.size() + 1);
        const int count = Base64Decode(text, bytes.data());
        std::ofstream out(vemo::platform::NativePath(Wide(o.positional[2])), std::ios::binary | std::ios::trunc);
        if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), count) || !out.flush()) {
            std::fprintf(stderr, "citeforge-cite: cannot write %s\n", o.positional[2].c_str());
            return 2;
        }
        std::printf("%d\n", count);
        return 0;
    }
    return Usage();
}

}  // namespace

int RunAddin(int argc, char** argv, int (*usage)()) {
    g_usage = usage;
    if (argc < 3) return Usage();
    const std::string verb = argv[2];
    const Options o = Parse(argc, argv);
    if (o.bad) return Usage();
    if (verb == "cite") return Cite(o);
    if (verb == "fields") return Fields(o);
    if (verb == "text") return Text(o);
    if (verb == "members") return Members(o);
    if (verb == "vocab") return Vocab(o);
    if (verb == "base64") return Base64(o);
    if (verb == "size-name" && o.positional.size() == 1) {
        int index = 0;
        if (!ParseInt(o.positional[0], INT32_MIN, INT32_MAX, index)) return Usage();
        Print(FontSizeName(index));
        return 0;
    }
    if (verb == "size-of" && o.positional.size() == 1) {
        std::printf("%g\n", static_cast<double>(FontSizeFromName(Wide(o.positional[0]))));
        return 0;
    }
    if (verb == "name-of-size" && o.positional.size() == 1) {
        float points = 0;
        if (!ParseFloat(o.positional[0], points)) return Usage();
        Print(FontNameFromSize(points));
        return 0;
    }
    return Usage();
}

}  // namespace citeforge::tool
