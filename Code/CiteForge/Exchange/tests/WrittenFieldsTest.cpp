// What citeforge-exchange writes in each format: a DOI line holds a DOI or is left out.

#include <gtest/gtest.h>

#include "Code/CiteForge/Exchange/RecordJson.h"
#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"

using namespace exchange_test;
namespace fs = std::filesystem;

namespace {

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
