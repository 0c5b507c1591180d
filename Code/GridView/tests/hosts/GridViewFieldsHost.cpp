// host-gridview-fields: the list library's record-field pieces one at a time (see docs/test-hosts.md).
//
//   host-gridview-fields store parse|append|update|delete PREFIX FILE [--title T] [--text C]
//                   [--type N] [--id N]
//   host-gridview-fields store content TITLE TEXT
//   host-gridview-fields dbname CODE|--all
//   host-gridview-fields fields --record FILE.json --type N [--then FILE2.json --type2 M]
//                   [--date-hint TEXT]
//   host-gridview-fields type-name N | type-number NAME | languages
//   host-gridview-fields editlist [--rows FILE.tsv] [--editable 0|1] [--full-text-row N]
//                   [--lock-type] [--png FILE]
//   host-gridview-fields header --columns SPEC [--sort COL:up|down] [--height-string N|none]
//                   [--png FILE] [--draws]
//
// store runs one operation of the XML item store on the text of FILE (UTF-8) and prints the
// new text, then "lastid N" (and "id N" after append); parse prints one line per entry (ID,
// title, type, text) and then "lastid N"; content prints the content document.
// Exit 0 on success, 1 when the operation failed, 2 for bad arguments, 3 when an input file
// cannot be read.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/tests/hosts/FieldsHostEditList.h"
#include "Code/GridView/SourceDatabases.h"
#include "Code/GridView/XmlItemStore.h"
#include "Common/Console/ResultOutput.h"
#include "Platform/Text/Unicode.h"

namespace {

using gridview_fields::Field;
using gridview_fields::Out;
using gridview_fields::U;
using gridview_fields::W;

int Usage() {
    std::fprintf(stderr,
                 "usage: host-gridview-fields store parse|append|update|delete PREFIX FILE [--title T] [--text C] "
                 "[--type N] [--id N]\n"
                 "       host-gridview-fields store content TITLE TEXT\n"
                 "       host-gridview-fields dbname CODE|--all\n"
                 "       host-gridview-fields fields --record FILE.json --type N [--then FILE2.json --type2 M] "
                 "[--date-hint TEXT]\n"
                 "       host-gridview-fields type-name N | type-number NAME | languages\n"
                 "       host-gridview-fields editlist [--rows FILE.tsv] [--editable 0|1] [--full-text-row N] "
                 "[--lock-type] [--png FILE]\n"
                 "       host-gridview-fields header --columns SPEC [--sort COL:up|down] [--height-string N|none] "
                 "[--png FILE] [--draws]\n");
    return 2;
}

bool ToInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(s.c_str(), &end, 10);
    if (*end || errno || n < INT32_MIN || n > INT32_MAX) return false;
    v = static_cast<int>(n);
    return true;
}

void PrintText(const std::wstring& text) {
    std::string t = U(text);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    std::fprintf(Out(), "%s\n", t.c_str());
}

int Store(int argc, char** argv) {
    if (argc < 1) return Usage();
    const std::string op = argv[0];
    if (op == "content") {
        if (argc != 3) return Usage();
        PrintText(GridView::MakeContentInfoXml(W(argv[2]), W(argv[1])));
        return 0;
    }
    if (op != "parse" && op != "append" && op != "update" && op != "delete") return Usage();
    if (argc < 3) return Usage();
    const std::wstring prefix = W(argv[1]);
    std::string title, text;
    int type = 0, id = 0;
    bool haveId = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--title" && more) title = argv[++i];
        else if (a == "--text" && more) text = argv[++i];
        else if (a == "--type" && more) {
            if (!ToInt(argv[++i], type)) return Usage();
        } else if (a == "--id" && more) {
            if (!ToInt(argv[++i], id)) return Usage();
            haveId = true;
        } else return Usage();
    }
    if ((op == "update" || op == "delete") && !haveId) return Usage();
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "host-gridview-fields: %s cannot be read\n", argv[2]);
        return 3;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::wstring xml = W(buffer.str());

    GridView::XmlDataItems items;
    int lastId = INT32_MIN;  // stays so when the text has no Info element
    const bool readable = GridView::ParseXmlDataItems(prefix, xml, items, lastId) != 0;
    const bool hasInfo = readable && lastId != INT32_MIN;
    if (!hasInfo) lastId = 0;
    if (op == "parse") {
        if (!readable) return 1;
        for (const auto& [key, item] : items)
            std::fprintf(Out(), "%d\t%s\t%d\t%s\n", key, Field(item.Title).c_str(), item.Type, Field(item.Text).c_str());
        std::fprintf(Out(), "lastid %d\n", lastId);
        return 0;
    }
    std::wstring result;
    bool ok = true;
    int newId = 0;
    if (op == "append") {
        newId = -1;
        result = GridView::AppendXmlDataItem(prefix, xml, W(title), W(text), type, newId);
        ok = newId != -1;
    } else if (op == "update") {
        result = GridView::UpdateXmlDataItem(prefix, xml, W(title), W(text), type, id, lastId);
        ok = hasInfo;
    } else {
        ok = readable && items.count(id) != 0;
        result = GridView::DeleteXmlDataItem(prefix, xml, id, lastId);
    }
    PrintText(result);
    if (!ok) return 1;
    // The LastID the new text holds.
    GridView::XmlDataItems after;
    int last = 0;
    GridView::ParseXmlDataItems(prefix, result, after, last);
    std::fprintf(Out(), "lastid %d\n", last);
    if (op == "append") std::fprintf(Out(), "id %d\n", newId);
    return 0;
}

void PrintDatabase(const GridView::SDatabaseInfo& d) {
    std::fprintf(Out(), "%s\t%s\t%s\t%s\t%s\n", Field(d.code).c_str(), Field(d.englishName).c_str(),
                 Field(d.chineseName).c_str(), Field(d.literatureType).c_str(), Field(d.lcid).c_str());
}

int DbName(int argc, char** argv) {
    if (argc != 1) return Usage();
    if (std::string(argv[0]) == "--all") {
        for (const auto& [code, row] : GridView::SourceDatabaseTable()) PrintDatabase(row);
        return GridView::SourceDatabaseTable().empty() ? 1 : 0;
    }
    PrintDatabase(GridView::LookupSourceDatabase(W(argv[0])));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    (void)Out();
    if (argc < 2) return Usage();
    const std::string what = argv[1];
    if (what == "store") return Store(argc - 2, argv + 2);
    if (what == "dbname") return DbName(argc - 2, argv + 2);
    if (what == "fields") return gridview_fields::Fields(argc - 2, argv + 2);
    if (what == "type-name" || what == "type-number" || what == "languages")
        return gridview_fields::Lookups(what, argc - 2, argv + 2);
    if (what == "header") return gridview_fields::Header(argc - 2, argv + 2);
    if (what == "editlist") return gridview_fields::EditList(argc - 2, argv + 2);
    return Usage();
}
