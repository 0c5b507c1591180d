// host-gridview-fields fields: the record sheet's rows of a record file on a sheet that records
// them, and the type and language look-ups; see GridViewFieldsHost.cpp and docs/test-hosts.md.
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Code/GridView/tests/hosts/FieldsHostEditList.h"
#include "Code/GridView/RecordFields.h"
#include "Code/GridView/RecordingSheet.h"
#include "Common/Console/ResultOutput.h"
#include "Platform/Text/Unicode.h"

namespace gridview_fields {

namespace {

using I = SLiteratureInfo;
// Pairs a JSON name with a pointer to the wide-string member it fills, so ReadRecord can set every
// listed field in one loop. A further text field needs only a new line in kMembers.
struct SMember {
    const char* name;
    std::wstring I::*member;
};
// The record fields the sheet's rows show, by their JSON names.
const SMember kMembers[] = {
    {"sTitle", &I::sTitle},
    {"sAuthors", &I::sAuthors},
    {"sSource", &I::sSource},
    {"sStyle", &I::sStyle},
    {"sType", &I::sType},
    {"sPubTime", &I::sPubTime},
    {"sKeyWord", &I::sKeyWord},
    {"sSummary", &I::sSummary},
    {"sPath", &I::sPath},
    {"sLink", &I::sLink},
    {"sYear", &I::sYear},
    {"sPeriod", &I::sPeriod},
    {"sPageCount", &I::sPageCount},
    {"sPage", &I::sPage},
    {"sVolume", &I::sVolume},
    {"sCity", &I::sCity},
    {"sDegree", &I::sDegree},
    {"sTeacher", &I::sTeacher},
    {"sMediaEn", &I::sMediaEn},
    {"sEPubLocate", &I::sEPubLocate},
    {"sEPublisher", &I::sEPublisher},
    {"sETitle", &I::sETitle},
    {"sMedia", &I::sMedia},
    {"sISSN", &I::sISSN},
    {"sCountry", &I::sCountry},
    {"sVersions", &I::sVersions},
    {"sPrints", &I::sPrints},
    {"sPubLocate", &I::sPubLocate},
    {"sEAuthor", &I::sEAuthor},
    {"sCountryEn", &I::sCountryEn},
    {"sVersionEn", &I::sVersionEn},
    {"sMediaAddressEn", &I::sMediaAddressEn},
    {"sDegreeType", &I::sDegreeType},
    {"sDepartment", &I::sDepartment},
    {"sApplicationNum", &I::sApplicationNum},
    {"sPublicationDate", &I::sPublicationDate},
    {"sInternationalClassification", &I::sInternationalClassification},
    {"sDutyPersonEn", &I::sDutyPersonEn},
    {"sModifiedDate", &I::sModifiedDate},
    {"sPublisher", &I::sPublisher},
    {"sAccessedTime", &I::sAccessedTime},
    {"sLCID", &I::sLCID},
    {"sSchool", &I::sSchool},
};

// 0 when read, 3 when the file cannot be read or is no JSON object of texts.
int ReadRecord(const std::string& path, SLiteratureInfo& record) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "host-gridview-fields: %s cannot be read\n", path.c_str());
        return 3;
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string why;
    // The object test matters as much as the parse: a file holding just an array or a number is
    // valid JSON, but looking up members by name in it would fail.
    if (!Json::parseFromStream(builder, in, &root, &why) || !root.isObject()) {
        std::fprintf(stderr, "host-gridview-fields: %s: no JSON object (%s)\n", path.c_str(), why.c_str());
        return 3;
    }
    for (const SMember& m : kMembers) {
        const Json::Value& v = root[m.name];
        // A missing name reads as null too, so both leave the member at its default. Names in the
        // file that kMembers lacks are ignored.
        if (v.isNull()) continue;
        // Numbers are not converted: "sYear": 2010 ends with 3, while "sYear": "2010" is taken.
        // Members set before the failure stay set, but the caller drops the record.
        if (!v.isString()) {
            std::fprintf(stderr, "host-gridview-fields: %s: %s is no text\n", path.c_str(), m.name);
            return 3;
        }
        record.*(m.member) = W(v.asString());
    }
    return 0;
}

// Writes one line per sheet row in the sheet's order: label, value, limit, kind, hint, and the
// flags in hexadecimal. The three texts go through Field, so a tab or line break inside a value
// cannot split the line.
void Print(const GridView::CRecordingSheet& sheet) {
    for (const auto& r : sheet.rows)
        std::fprintf(Out(), "%s\t%s\t%d\t%d\t%s\t%x\n", Field(r.label).c_str(), Field(r.value).c_str(), r.limit, r.kind,
                     Field(r.hint).c_str(), static_cast<unsigned>(r.flags));
}

// Shared by Fields and Lookups; both return its 2 as the exit code.
int Usage() {
    std::fprintf(stderr,
                 "usage: host-gridview-fields fields --record FILE.json --type N [--then FILE2.json --type2 M] "
                 "[--date-hint TEXT]\n"
                 "       host-gridview-fields type-name N | type-number NAME | languages\n");
    return 2;
}

// Takes a whole decimal number from -1000000 to 1000000 and leaves v untouched on failure. "12x"
// fails on *end; the empty text needs its own test because strtol leaves *end at zero there.
bool ToInt(const std::string& s, int& v) {
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || n < -1000000 || n > 1000000) return false;
    v = static_cast<int>(n);
    return true;
}

}  // namespace

// Checks the arguments, reads both records, and only then fills the sheet, so an unreadable second
// file ends the run with 3 before any row is printed.
int Fields(int argc, char** argv) {
    std::string first, second, hint = "格式：YYYY-MM-DD，例如：2010-01-01";
    int type = 0, type2 = 0;
    bool haveType = false, haveType2 = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--record" && more) first = argv[++i];
        else if (a == "--then" && more) second = argv[++i];
        else if (a == "--date-hint" && more) hint = argv[++i];
        else if (a == "--type" && more) {
            if (!ToInt(argv[++i], type)) return Usage();
            // Type 0 can be asked for, so a flag and not the value tells whether --type was given.
            haveType = true;
        } else if (a == "--type2" && more) {
            if (!ToInt(argv[++i], type2)) return Usage();
            haveType2 = true;
        } else return Usage();
    }
    // The last test makes --then and --type2 a pair. With a second file but no second type it
    // compares false with true and refuses; with both or neither the sides are equal.
    if (first.empty() || !haveType || second.empty() != !haveType2) return Usage();
    auto record = std::make_shared<SLiteratureInfo>();
    if (const int r = ReadRecord(first, *record); r) return r;
    std::shared_ptr<SLiteratureInfo> next;
    if (!second.empty()) {
        next = std::make_shared<SLiteratureInfo>();
        if (const int r = ReadRecord(second, *next); r) return r;
    }
    GridView::CRecordingSheet sheet;
    GridView::ShowRecordFields(W(hint), sheet, record, type);
    if (next) {
        // Both records are shown on the same sheet, and the insert counter is compared around the
        // second showing. A count that went from 20 to 20 prints "rebuilt 0"; any change prints
        // "rebuilt 1". Only the rows left after the second record are printed.
        const int before = sheet.inserts;
        GridView::ShowRecordFields(W(hint), sheet, next, type2);
        Print(sheet);
        std::fprintf(Out(), "rebuilt %d\n", sheet.inserts != before ? 1 : 0);
    } else {
        Print(sheet);
    }
    return 0;
}

// Handles three command words: languages takes no argument, the other two exactly one. Anything
// but languages and type-name is treated as type-number, so the caller must pass only these words.
int Lookups(const std::string& what, int argc, char** argv) {
    if (what == "languages") {
        if (argc != 0) return Usage();
        // GetLanguageName takes the id as text, hence the conversion of each number to decimal
        // digits.
        for (int id : GridView::LoadLanguageList())
            std::fprintf(Out(), "%d\t%s\n", id, Field(GridView::GetLanguageName(std::to_wstring(id))).c_str());
        return 0;
    }
    if (argc != 1) return Usage();
    if (what == "type-name") {
        std::wstring text = W(argv[0]);
        const std::wstring name = GridView::GetLiteratureTypeNameFromText(text);
        // The text is printed after the look-up, beside the name found for it.
        std::fprintf(Out(), "%s\t%s\n", U(text).c_str(), U(name).c_str());
        return 0;
    }
    const int n = GridView::GetLiteratureTypeNumber(W(argv[0]));
    std::fprintf(Out(), "%d\n", n);
    // The number is printed even when it is 0; the exit code 1 then marks the look-up as failed.
    return n ? 0 : 1;
}

}  // namespace gridview_fields
