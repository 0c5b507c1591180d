// citeforge-cite: formats records by a citation style and converts styles between their
// containers, so styles and the formatter can be checked from the command line.
//
//   citeforge-cite format [--style FILE.els] --fields FILE.jsonl [--start N] [--legacy-assembly]
//   citeforge-cite style-text FILE.els
//   citeforge-cite style-make [--partial] TEXT-FILE OUT.els
//   citeforge-cite field-encode FILE.els
//   citeforge-cite field-decode TEXT-FILE OUT.els
//   citeforge-cite rule NAME ARGS... [--style FILE.els] [--language L] [--english]
//   citeforge-cite default-style
//   citeforge-cite addin ...           (the word-processor add-in's formatter, AddinTool.h)
//
// Entries of a numeric style come in the order of the records, those of an author-year style
// sorted by the style's sort list (records without an entry last). Output is UTF-8. Exit status 0 on success, 1 when a record gave no entry or a rule's input
// was refused, 2 on bad usage or unreadable input.

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Code/CiteForge/tools/AddinTool.h"
#include "Code/CiteForge/tools/CiteToolSupport.h"
#include "Code/CiteForge/tools/RecordLines.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"

namespace {

using citeforge::CLiteralDataHanding;
using citeforge::tool::kDefaultStyleName;
using citeforge::tool::LoadStyle;
using citeforge::tool::ParseInt;
using citeforge::tool::ReadText;
using citeforge::tool::Utf8;
using citeforge::tool::Wide;

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: citeforge-cite format [--style FILE.els] --fields FILE.jsonl [--start N] [--legacy-assembly]\n"
    "       citeforge-cite style-text FILE.els\n"
    "       citeforge-cite style-make [--partial] TEXT-FILE OUT.els\n"
    "       citeforge-cite field-encode FILE.els\n"
    "       citeforge-cite field-decode TEXT-FILE OUT.els\n"
    "       citeforge-cite rule ordinal N | pages FIRST LAST | authors TEXT | date TEXT FORMAT |\n"
    "                           edition TEXT FORMAT | capitalize TEXT RULE\n"
    "                      [--style FILE.els] [--language zh-CHS|en] [--english]\n"
    "       citeforge-cite default-style\n";

void PrintUsage(FILE* to) {
    std::fputs(kUsage, to);
    std::fputs(citeforge::tool::kAddinUsage, to);
}

int Usage() {
    PrintUsage(stderr);
    return 2;
}

// Options of the form "--name value" (or "--flag") taken out of the arguments.
struct Arguments {
    std::vector<std::string> positional;
    std::string style, fields, start, language;
    bool legacy = false, partial = false, english = false;
    bool bad = false;
};

Arguments Parse(int argc, char** argv, int from) {
    Arguments a;
    for (int i = from; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) {
                a.bad = true;
                return;
            }
            target = argv[++i];
        };
        if (arg == "--style") value(a.style);
        else if (arg == "--fields") value(a.fields);
        else if (arg == "--start") value(a.start);
        else if (arg == "--language") value(a.language);
        else if (arg == "--legacy-assembly") a.legacy = true;
        else if (arg == "--partial") a.partial = true;
        else if (arg == "--english") a.english = true;
        else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) a.bad = true;
        else a.positional.push_back(arg);
    }
    return a;
}

// An enumeration value by its number or its name.
bool EnumValue(const google::protobuf::EnumDescriptor* e, const std::string& text, int& value) {
    if (const auto* v = e->FindValueByName(text)) {
        value = v->number();
        return true;
    }
    return ParseInt(text, INT32_MIN, INT32_MAX, value);
}

int Format(const Arguments& a) {
    if (a.fields.empty() || !a.positional.empty()) return Usage();
    int start = 1;
    if (!a.start.empty() && !ParseInt(a.start, INT32_MIN, INT32_MAX, start)) return Usage();
    literalstyle::Style style;
    if (!LoadStyle(a.style, style)) return 2;
    std::string input;
    if (!ReadText(a.fields, input)) {
        std::cerr << "citeforge-cite: cannot read " << a.fields << "\n";
        return 2;
    }
    const citeforge::RecordLinesResult r = citeforge::FormatRecordLines(style, input, start, a.legacy);
    std::istringstream errors(r.errors);
    for (std::string line; std::getline(errors, line);) std::cerr << "citeforge-cite: " << line << "\n";
    std::fwrite(r.entries.data(), 1, r.entries.size(), stdout);
    return r.allFormatted ? 0 : 1;
}

int StyleText(const Arguments& a) {
    if (a.positional.size() != 1) return Usage();
    literalstyle::Style style;
    if (!LoadStyle(a.positional[0], style)) return 2;
    google::protobuf::TextFormat::Printer printer;
    printer.SetUseUtf8StringEscaping(true);
    std::string text;
    printer.PrintToString(style, &text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

class TextErrors : public google::protobuf::io::ErrorCollector {
public:
    void AddError(int line, int column, const std::string& message) override {
        text += "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1) + ": " + message + "\n";
    }
    std::string text;
};

int StyleMake(const Arguments& a) {
    if (a.positional.size() != 2) return Usage();
    std::string text;
    if (!ReadText(a.positional[0], text)) {
        std::cerr << "citeforge-cite: cannot read " << a.positional[0] << "\n";
        return 2;
    }
    google::protobuf::TextFormat::Parser parser;
    TextErrors errors;
    parser.RecordErrorsTo(&errors);
    parser.AllowPartialMessage(a.partial);
    literalstyle::Style style;
    if (!parser.ParseFromString(text, &style)) {
        std::cerr << "citeforge-cite: " << a.positional[0] << " is not a style:\n" << errors.text;
        if (!a.partial && !style.IsInitialized())
            std::cerr << "missing: " << style.InitializationErrorString() << "\n";
        return 2;
    }
    std::string error;
    if (!citeforge::WriteStyleFile(Wide(a.positional[1]), style, &error)) {
        std::cerr << "citeforge-cite: " << error << "\n";
        return 2;
    }
    return 0;
}

int FieldEncode(const Arguments& a) {
    if (a.positional.size() != 1) return Usage();
    literalstyle::Style style;
    if (!LoadStyle(a.positional[0], style)) return 2;
    std::string text, error;
    if (!citeforge::EncodeStyleForDocument(style, text, &error)) {
        std::cerr << "citeforge-cite: " << error << "\n";
        return 2;
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int FieldDecode(const Arguments& a) {
    if (a.positional.size() != 2) return Usage();
    std::string text;
    if (!ReadText(a.positional[0], text)) {
        std::cerr << "citeforge-cite: cannot read " << a.positional[0] << "\n";
        return 2;
    }
    // The field data is one line; the line end a file adds is not part of it.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    literalstyle::Style style;
    std::string error;
    std::wstring name;
    if (!citeforge::DecodeStyleFromDocument(text, style, &name, &error)) {
        std::cerr << "citeforge-cite: " << error << "\n";
        return 2;
    }
    if (!citeforge::WriteStyleFile(Wide(a.positional[1]), style, &error)) {
        std::cerr << "citeforge-cite: " << error << "\n";
        return 2;
    }
    std::cout << Utf8(name) << "\n";
    return 0;
}

int Rule(const Arguments& a) {
    if (a.positional.empty()) return Usage();
    const std::string& name = a.positional[0];
    const size_t argc = a.positional.size() - 1;
    auto arg = [&](size_t i) { return a.positional[i + 1]; };
    literalstyle::Style style;
    if (!LoadStyle(a.style, style)) return 2;
    std::wstring out;
    if (name == "ordinal" && argc == 1) {
        int n = 0;
        if (!ParseInt(arg(0), INT32_MIN, INT32_MAX, n)) return Usage();
        citeforge::EnglishOrdinal(n, out);
    } else if (name == "pages" && argc == 2) {
        int first = 0, last = 0;
        if (!ParseInt(arg(0), INT32_MIN, INT32_MAX, first) || !ParseInt(arg(1), INT32_MIN, INT32_MAX, last)) return Usage();
        citeforge::AbbreviatePageRange(first, last, out);
    } else if (name == "capitalize" && argc == 2) {
        int rule = 0;
        if (!EnumValue(literalstyle::WestSpellFormat_descriptor(), arg(1), rule)) return Usage();
        citeforge::ApplyWestSpellFormat(rule, Wide(arg(0)), out);
    } else if ((name == "authors" && argc == 1) || ((name == "date" || name == "edition") && argc == 2)) {
        // The rule runs on the reference list of the language (zh-CHS unless told), with the
        // format given on the command line in place of the style's.
        const std::wstring language =
            CLiteralDataHanding::NormalizeLanguage(a.language.empty() ? L"zh-CHS" : Wide(a.language));
        int format = 0;
        for (auto& list : *style.mutable_reference_list()) {
            if (name == "date") {
                if (!EnumValue(literalstyle::DateFormatHandle_descriptor(), arg(1), format)) return Usage();
                list.set_data_foramt(static_cast<literalstyle::DateFormatHandle>(format));
            } else if (name == "edition") {
                if (!EnumValue(literalstyle::EditionFormat_descriptor(), arg(1), format)) return Usage();
                list.set_edition_publish(static_cast<literalstyle::EditionFormat>(format));
            }
        }
        if ((name == "date" && !literalstyle::DateFormatHandle_IsValid(format)) ||
            (name == "edition" && !literalstyle::EditionFormat_IsValid(format)))
            return Usage();
        CLiteralDataHanding formatter(&style);
        formatter.LoadNameSettings();
        if (!formatter.SelectReferenceList(language)) {
            std::cerr << "citeforge-cite: the style has no reference list for " << Utf8(language) << "\n";
            return 1;
        }
        const std::wstring text = Wide(arg(0));
        if (name == "authors") {
            formatter.FormatAuthorList(text, out, 0, language == L"zh-CHS" ? 1 : 0);
        } else if (name == "date") {
            formatter.FormatDate(text, out);
        } else {
            // As the "Version" field: a leading edition number becomes the edition text.
            out = text;
            try {
                size_t used = 0;
                const int edition = std::stoi(arg(0), &used);
                if (edition > 0) formatter.FormatEdition(out, edition, a.english ? 1 : 0);
            } catch (const std::logic_error&) {
                // no leading number: the text stays as it is
            }
        }
    } else {
        return Usage();
    }
    std::cout << Utf8(out) << "\n";
    return 0;
}

int DefaultStyle() {
    const std::wstring path = citeforge::DefaultStylePath(kDefaultStyleName);
    if (path.empty()) {
        std::cerr << "citeforge-cite: the shipped style " << Utf8(kDefaultStyleName) << " is not installed\n";
        return 1;
    }
    std::cout << Utf8(path) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    if (verb == "addin") return citeforge::tool::RunAddin(argc, argv, Usage);
    const Arguments a = Parse(argc, argv, 2);
    if (a.bad) return Usage();
    if (verb == "format") return Format(a);
    if (verb == "style-text") return StyleText(a);
    if (verb == "style-make") return StyleMake(a);
    if (verb == "field-encode") return FieldEncode(a);
    if (verb == "field-decode") return FieldDecode(a);
    if (verb == "rule") return Rule(a);
    if (verb == "default-style" && a.positional.empty()) return DefaultStyle();
    return Usage();
}
