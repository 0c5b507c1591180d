// What citeforge-exchange writes in each format and reads back: every field the format has a
// tag for comes back as it went out (a record with every field set, Chinese and in Latin
// letters), and a DOI line holds a DOI or is left out.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Code/CiteForge/Exchange/RecordJson.h"
#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"
#include "Header/Records/LiteratureInfoFields.h"

using namespace exchange_test;
namespace fs = std::filesystem;

namespace {

using FieldNames = std::set<std::string>;

// Fields of the record's place in the system, which no exchange file carries.
const FieldNames kSystemFields{"sPath",      "sReferenceNum", "sImportant",        "sLiterGuid",
                               "sInternationalDOI", "sFileName", "sTableName", "sVunGuid",
                               "sKnowledgeID", "sUserId",     "sOdataCode",        "sServerModifyTime",
                               "sLocalModifyTime"};
// Fields that no tag of the tagged formats names (docs/tools.md lists them per format).
const FieldNames kNoTaggedTag{"sPageCount",    "sCity",           "sEPubLocate",     "sEPublisher",
                              "sCountry",      "sVersions",       "sPrints",         "sCountryEn",
                              "sVersionEn",    "sMediaAddressEn", "sDegreeType",     "sDepartment",
                              "sApplicationNum", "sPublicationDate", "sInternationalClassification",
                              "sDutyPersonEn", "sModifiedDate",   "sSchool"};

FieldNames Union(FieldNames a, const FieldNames& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// A record with every text field set to a value of its own.
SLiteratureInfo FullRecord(bool chinese) {
    SLiteratureInfo r;
    for (const auto& f : kLiteratureInfoTextFields) r.*f.member = W(std::string(f.name).substr(1) + (chinese ? " 值" : " value"));
    auto set = [&](std::wstring SLiteratureInfo::*field, const wchar_t* value) { r.*field = value; };
    if (chinese) {
        set(&SLiteratureInfo::sStyle, L"5");
        set(&SLiteratureInfo::sTitle, L"基于深度学习的中文文献引文推荐研究");
        set(&SLiteratureInfo::sAuthors, L"张三;李四;");
        set(&SLiteratureInfo::sEAuthor, L"Zhang, San;Li, Si;");
        set(&SLiteratureInfo::sETitle, L"Citation recommendation for Chinese literature with deep learning");
        set(&SLiteratureInfo::sSource, L"计算机学报");
        set(&SLiteratureInfo::sMediaEn, L"Chinese Journal of Computers");
        set(&SLiteratureInfo::sMedia, L"计算机学报（网络版）");
        set(&SLiteratureInfo::sDOI, L"10.11897/SP.J.1016.2020.00901");
        set(&SLiteratureInfo::sKeyWord, L"引文推荐;深度学习;");
        set(&SLiteratureInfo::sSummary, L"本文提出一种基于深度学习的引文推荐方法。");
        set(&SLiteratureInfo::sPublisher, L"科学出版社");
        set(&SLiteratureInfo::sPubLocate, L"北京");
        set(&SLiteratureInfo::sTeacher, L"王教授");
        set(&SLiteratureInfo::sDegree, L"博士");
        set(&SLiteratureInfo::sType, L"CNKI");
        set(&SLiteratureInfo::sLCID, L"2052");
    } else {
        set(&SLiteratureInfo::sStyle, L"4");
        set(&SLiteratureInfo::sTitle, L"Streaming joins over sliding windows");
        set(&SLiteratureInfo::sAuthors, L"Moreau, Claire;Dubois, Jean;");
        set(&SLiteratureInfo::sEAuthor, L"Moreau, C.;Dubois, J.;");
        set(&SLiteratureInfo::sETitle, L"Streaming joins (translated title)");
        set(&SLiteratureInfo::sSource, L"Proceedings of the 12th Workshop on Data Streams");
        set(&SLiteratureInfo::sMediaEn, L"Data Streams Workshop");
        set(&SLiteratureInfo::sMedia, L"Data Streams 2019");
        set(&SLiteratureInfo::sDOI, L"10.1145/3318464.3389700");
        set(&SLiteratureInfo::sKeyWord, L"streams;joins;");
        set(&SLiteratureInfo::sSummary, L"Joins over sliding windows of two streams.");
        set(&SLiteratureInfo::sPublisher, L"ACM");
        set(&SLiteratureInfo::sPubLocate, L"New York");
        set(&SLiteratureInfo::sTeacher, L"Martin, Paul");
        set(&SLiteratureInfo::sDegree, L"none");
        set(&SLiteratureInfo::sType, L"ACM Digital Library");
        set(&SLiteratureInfo::sLCID, L"1033");
    }
    set(&SLiteratureInfo::sYear, L"2019");
    set(&SLiteratureInfo::sPubTime, L"2019-06-14");
    set(&SLiteratureInfo::sAccessedTime, L"2020-05-03");
    set(&SLiteratureInfo::sLink, L"https://example.org/record?id=1");
    set(&SLiteratureInfo::sVolume, L"48");
    set(&SLiteratureInfo::sPeriod, L"3");
    set(&SLiteratureInfo::sPage, L"7-14");
    set(&SLiteratureInfo::sPageCount, L"9");  // not what the pages give: a count read back is the pages'
    set(&SLiteratureInfo::sISSN, L"978-1-4503-6735-6");
    return r;
}

// The records `read` gives for a file, every text field by its name.
std::vector<std::map<std::string, std::string>> ReadRecordsOf(const fs::path& file) {
    std::vector<std::map<std::string, std::string>> all;
    SRun run = RunTool({"read", file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const auto& line : Lines(run.out)) {
        SLiteratureInfo rec;
        bool isRecord = false;
        std::string why;
        EXPECT_TRUE(RecordFromJson(line, rec, &isRecord, &why)) << why;
        if (!isRecord) continue;
        std::map<std::string, std::string> fields;
        for (const auto& f : kLiteratureInfoTextFields) fields[f.name] = U8(rec.*f.member);
        all.push_back(fields);
    }
    return all;
}

// The values of the DOI lines of a tagged file ("%R ", "{DOI}: ").
std::vector<std::string> DoiLines(const std::string& text, const std::string& tag) {
    std::vector<std::string> values;
    for (std::string line : Lines(text)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(tag, 0) == 0) values.push_back(line.substr(tag.size()));
    }
    return values;
}

}  // namespace

TEST(WrittenFields, EveryFieldAFormatHasATagForComesBack) {
    vemo::test::TempDir dir;
    const SLiteratureInfo records[] = {FullRecord(true), FullRecord(false)};
    std::string jsonl;
    for (const auto& r : records) jsonl += RecordToJson(r) + "\n";
    const fs::path in = dir.path() / "full.jsonl";
    vemo::test::WriteFile(in, jsonl);

    const struct {
        const char* format;
        FieldNames notCarried;
    } formats[] = {
        // The media of the system's own file is read from "Notes", which it never writes.
        {"xml", Union(kSystemFields, {"sMedia", "sEPubLocate", "sEPublisher", "sCountry", "sVersions", "sPrints",
                                      "sCountryEn", "sVersionEn", "sMediaAddressEn", "sDegreeType", "sDepartment",
                                      "sApplicationNum", "sPublicationDate", "sInternationalClassification",
                                      "sDutyPersonEn", "sModifiedDate", "sAccessedTime"})},
        {"endnote", Union(kSystemFields, kNoTaggedTag)},
        {"noteexpress", Union(Union(kSystemFields, kNoTaggedTag), {"sDegree", "sTeacher", "sMediaEn", "sETitle", "sMedia",
                                                                   "sEAuthor", "sAccessedTime"})},
    };
    for (const auto& f : formats) {
        const fs::path out = dir.path() / (std::string("full.") + f.format);
        SRun run = RunTool({"write", "--format", f.format, in.string(), out.string()});
        ASSERT_EQ(run.status, 0) << f.format << ": " << run.err;
        const auto back = ReadRecordsOf(out);
        ASSERT_EQ(back.size(), 2u) << f.format;
        for (size_t i = 0; i < 2; ++i) {
            for (const auto& field : kLiteratureInfoTextFields) {
                const std::string want = U8(records[i].*field.member), got = back[i].at(field.name);
                // A field a format has no tag for comes back empty or made from others, never
                // as it went out: the list of fields without a tag is the format's own.
                if (f.notCarried.count(field.name)) {
                    EXPECT_NE(got, want) << f.format << " record " << i << " carries " << field.name;
                } else {
                    EXPECT_EQ(got, want) << f.format << " record " << i << " " << field.name;
                }
            }
        }
    }
    // The tagged files as other programs read them: one author a line, the Chinese journal
    // first and its English name after it, the language by its name.
    const std::string endnote = vemo::test::ReadFile(dir.path() / "full.endnote");
    EXPECT_NE(endnote.find("%A 张三\r\n%A 李四\r\n"), std::string::npos) << endnote;
    EXPECT_LT(endnote.find("%J 计算机学报\r\n"), endnote.find("%J Chinese Journal of Computers\r\n")) << endnote;
    EXPECT_NE(endnote.find("%G Chinese\r\n"), std::string::npos) << endnote;
    EXPECT_NE(endnote.find("%G English\r\n"), std::string::npos) << endnote;
    const std::string noteexpress = vemo::test::ReadFile(dir.path() / "full.noteexpress");
    EXPECT_NE(noteexpress.find("{Roll}: 48\r\n{Publisher}: ACM\r\n{Place Published}: New York\r\n{ISBN/ISSN}: "
                               "978-1-4503-6735-6\r\n"),
              std::string::npos)
        << noteexpress;
}

TEST(WrittenFields, ADoiLineHoldsADoiOrIsLeftOut) {
    vemo::test::TempDir dir;
    // sDOI as records hold it: DOIs bare and with a prefix, and the keys the system gives
    // records without one (the MD5 text of title and time, a GUID), and texts that only
    // look like DOIs.
    const struct {
        const char* stored;
        const char* written;  // "" when no DOI line is written
    } cases[] = {
        {"10.1016/j.atmosenv.2016.06.001", "10.1016/j.atmosenv.2016.06.001"},
        {"https://doi.org/10.1000/182", "10.1000/182"},
        {"http://dx.doi.org/10.1002/(SICI)1097-4636", "10.1002/(SICI)1097-4636"},
        {" DOI: 10.11897/SP.J.1016.2020.00901 ", "10.11897/SP.J.1016.2020.00901"},
        {"59E9B19A24EEA1477333949F72C09782", ""},
        {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", ""},
        {"10.1000", ""},
        {"10.abc/x", ""},
        {"10./x", ""},
        {"https://example.org/10.1000/182", ""},
    };
    std::string jsonl;
    std::vector<std::string> expected;
    int n = 0;
    for (const auto& c : cases) {
        SLiteratureInfo r;
        r.sTitle = W("Record " + std::to_string(++n));
        r.sStyle = L"5";
        r.sDOI = W(c.stored);
        jsonl += RecordToJson(r) + "\n";
        if (*c.written) expected.push_back(c.written);
    }
    const fs::path in = dir.path() / "dois.jsonl";
    vemo::test::WriteFile(in, jsonl);
    for (const auto& [format, tag] : {std::pair<const char*, const char*>{"endnote", "%R "}, {"noteexpress", "{DOI}: "}}) {
        const fs::path out = dir.path() / (std::string("dois.") + format);
        ASSERT_EQ(RunTool({"write", "--format", format, in.string(), out.string()}).status, 0) << format;
        EXPECT_EQ(DoiLines(vemo::test::ReadFile(out), tag), expected) << format;
    }
    // The system's own file keeps the key: it is the record's identity there.
    const fs::path xml = dir.path() / "dois.xml";
    ASSERT_EQ(RunTool({"write", "--format", "xml", in.string(), xml.string()}).status, 0);
    EXPECT_NE(vemo::test::ReadFile(xml).find("<DOI>59E9B19A24EEA1477333949F72C09782</DOI>"), std::string::npos);
}

// A record's JSON line reads back as the record, whatever its values hold where: characters a
// JSON string escapes at every place about the eight bytes looked at together, beside CJK
// text, letters beyond the basic plane and a lone surrogate.
TEST(WrittenFields, JsonLinesReadBackAsTheRecord) {
    const std::wstring kinds[] = {L"\"", L"\\", L"\x01", L"\x1F", L"\n", L"\t", L"\x7F", L"中", L"\U0001F600"};
    int n = 0;
    for (const std::wstring& kind : kinds) {
        for (size_t at : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 23u}) {
            SCOPED_TRACE(U8(kind) + " at " + std::to_string(at));
            SLiteratureInfo rec;
            rec.sTitle = std::wstring(at, L'a') + kind + L"文献 and more";
            rec.sSummary = std::wstring(at, L'中') + kind;
            rec.sAuthors = std::wstring(1, static_cast<wchar_t>(0xD801)) + std::wstring(at, L'x');
            rec.sDOI = L"10.1000/" + std::to_wstring(++n);
            const std::string line = RecordToJson(rec);
            EXPECT_EQ(line.find('\n'), std::string::npos);
            SLiteratureInfo back;
            bool isRecord = false;
            std::string why;
            ASSERT_TRUE(RecordFromJson(line, back, &isRecord, &why)) << why << "\n" << line;
            EXPECT_TRUE(isRecord);
            EXPECT_EQ(back.sTitle, rec.sTitle);
            EXPECT_EQ(back.sSummary, rec.sSummary);
            EXPECT_EQ(back.sDOI, rec.sDOI);
        }
    }
}
