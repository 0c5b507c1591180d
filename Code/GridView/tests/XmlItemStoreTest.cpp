// The XML item store of attachments and remarks, run through host-gridview-fields store: each step
// writes the document to a file, the host edits it and prints the new text, which a strict
// parser checks and the next step reads.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Code/GridView/XmlItemStore.h"
#include "Code/GridView/tests/ListFixture.h"
#include "tests/fuzz/WellFormedXml.h"
#include "tests/support/TestSupport.h"

using namespace GridView;
using gridview_test::Lines;

namespace {

struct SStoreResult {
    int status = 0;
    std::string text;  // the document
    std::vector<std::string> tail;  // the lines after it ("lastid N", "id N")
};

// host-gridview-fields store OP PREFIX over a file holding `xml`.
SStoreResult Store(const std::string& op, const std::string& prefix, const std::string& xml,
                   const std::vector<std::string>& more = {}) {
    const auto file = vemo::test::Root() / "store.xml";
    vemo::test::WriteFile(file, xml);
    std::vector<std::string> args = {"store", op, prefix, file.string()};
    args.insert(args.end(), more.begin(), more.end());
    SStoreResult r;
    const auto lines = Lines(vemo::test::ProgramOutput("host-gridview-fields", args, &r.status));
    for (const auto& l : lines) {
        if (l.rfind("lastid ", 0) == 0 || l.rfind("id ", 0) == 0) r.tail.push_back(l);
        else r.text += l;
    }
    return r;
}

std::string Entries(const std::string& prefix, const std::string& xml) {
    const auto file = vemo::test::Root() / "parse.xml";
    vemo::test::WriteFile(file, xml);
    int status = 0;
    std::string out = vemo::test::ProgramOutput("host-gridview-fields", {"store", "parse", prefix, file.string()}, &status);
    EXPECT_EQ(status, 0) << xml;
    return out;
}

}  // namespace

// A sequence of edits, each on the text the one before it wrote.
TEST(XmlItemStore, EditsHandOutAndLowerIdsAsTheStoreRules) {
    struct Step {
        const char* op;
        std::vector<std::string> args;
        std::vector<std::string> tail;  // expected "lastid"/"id" lines
        const char* entries;  // expected parse output after the step
    };
    for (const std::string prefix : {"Adjunct", "Remark"}) {
        const Step steps[] = {
            {"append", {"--title", "t<1>", "--text", "c&\"1'", "--type", "1"}, {"lastid 1", "id 1"},
             "1\tt<1>\t1\tc&\"1'\nlastid 1\n"},
            {"append", {"--title", "t2", "--text", "c2", "--type", "0"}, {"lastid 2", "id 2"},
             "1\tt<1>\t1\tc&\"1'\n2\tt2\t0\tc2\nlastid 2\n"},
            // Deleting the last ID lowers LastID, so the next entry gets 2 again.
            {"delete", {"--id", "2"}, {"lastid 1"}, "1\tt<1>\t1\tc&\"1'\nlastid 1\n"},
            {"append", {"--title", "t2b", "--text", "", "--type", "3"}, {"lastid 2", "id 2"},
             "1\tt<1>\t1\tc&\"1'\n2\tt2b\t3\t\nlastid 2\n"},
            // Deleting 1 while 2 exists keeps LastID; the next entry is 3.
            {"delete", {"--id", "1"}, {"lastid 2"}, "2\tt2b\t3\t\nlastid 2\n"},
            {"append", {"--title", "三", "--text", "内容", "--type", "2"}, {"lastid 3", "id 3"},
             "2\tt2b\t3\t\n3\t三\t2\t内容\nlastid 3\n"},
            // Updating an ID without an entry adds it and raises LastID.
            {"update", {"--title", "u", "--text", "v", "--type", "1", "--id", "7"}, {"lastid 7"},
             "2\tt2b\t3\t\n3\t三\t2\t内容\n7\tu\t1\tv\nlastid 7\n"},
            {"update", {"--title", "w", "--text", "x", "--type", "0", "--id", "2"}, {"lastid 7"},
             "2\tw\t0\tx\n3\t三\t2\t内容\n7\tu\t1\tv\nlastid 7\n"},
            {"delete", {"--id", "7"}, {"lastid 3"}, "2\tw\t0\tx\n3\t三\t2\t内容\nlastid 3\n"},
            {"delete", {"--id", "2"}, {"lastid 3"}, "3\t三\t2\t内容\nlastid 3\n"},
            // Deleting the only entry gives 0.
            {"delete", {"--id", "3"}, {"lastid 0"}, "lastid 0\n"},
        };
        std::string xml;
        for (const Step& s : steps) {
            const SStoreResult r = Store(s.op, prefix, xml, s.args);
            ASSERT_EQ(r.status, 0) << prefix << " " << s.op;
            EXPECT_TRUE(vemo::fuzz::WellFormedXml(r.text)) << r.text;
            EXPECT_NE(r.text.find("<" + prefix + "Info LastID="), std::string::npos) << r.text;
            EXPECT_EQ(r.tail, s.tail) << prefix << " " << s.op << " " << r.text;
            EXPECT_EQ(Entries(prefix, r.text), s.entries) << r.text;
            xml = r.text;
        }
    }
}

TEST(XmlItemStore, ReadingKeepsFirstOfRepeatedIdsAndFindsElementsAtAnyDepth) {
    const std::string xml =
        "<Outer><AdjunctInfo LastID=\"9\"><AdjunctData ID=\"4\" Title=\"first\" Type=\"2\">a</AdjunctData>"
        "<g><AdjunctData ID=\"4\" Title=\"second\" Type=\"1\">b</AdjunctData></g>"
        "<AdjunctData Title=\"no id\" Type=\"x\">c</AdjunctData>"
        "<AdjunctData ID=\"99999999999\" Title=\"huge\">d</AdjunctData></AdjunctInfo></Outer>";
    EXPECT_EQ(Entries("Adjunct", xml), "0\tno id\t0\tc\n4\tfirst\t2\ta\n2147483647\thuge\t0\td\nlastid 9\n");
    // Another prefix's elements are not entries.
    EXPECT_EQ(Entries("Remark", xml), "lastid 0\n");
}

// What the host refuses, and what the operations hand back unchanged.
TEST(XmlItemStore, UnreadableOrForeignTextsComeBackUnchanged) {
    struct Case {
        const char* op;
        const char* xml;
        std::vector<std::string> args;
        int status;
        const char* text;  // the printed document
    };
    const Case cases[] = {
        {"parse", "not xml", {}, 1, ""},
        {"parse", "", {}, 1, ""},
        {"append", "not xml", {"--title", "t"}, 1, "not xml"},
        {"append", "<Other/>", {"--title", "t"}, 1, "<Other/>"},
        {"update", "not xml", {"--id", "1"}, 1, "not xml"},
        {"update", "", {"--id", "1"}, 1, ""},
        {"delete", "<AdjunctInfo LastID=\"1\"/>", {"--id", "1"}, 1, "<AdjunctInfo LastID=\"1\"/>"},
        {"delete", "", {"--id", "1"}, 1, ""},
        {"update", "<AdjunctInfo/>", {}, 2, ""},
        {"append", "<AdjunctInfo/>", {"--type", "x"}, 2, ""},
    };
    for (const Case& c : cases) {
        const SStoreResult r = Store(c.op, "Adjunct", c.xml, c.args);
        EXPECT_EQ(r.status, c.status) << c.op << " " << c.xml;
        EXPECT_EQ(r.text, c.text) << c.op << " " << c.xml;
    }
    int status = 0;
    vemo::test::ProgramOutput("host-gridview-fields", {"store", "parse", "Adjunct", (vemo::test::Root() / "none").string()},
                              &status);
    EXPECT_EQ(status, 3);
}

TEST(XmlItemStore, ContentDocumentEscapesItsTexts) {
    int status = 0;
    const std::string out =
        vemo::test::ProgramOutput("host-gridview-fields", {"store", "content", "a\"<&>", "x<y & \"z\""}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(vemo::fuzz::WellFormedXml(out));
    const std::wstring doc = MakeContentInfoXml(L"x<y & \"z\"", L"a\"<&>");
    EXPECT_EQ(doc.find(L"<ContentInfo"), 0u);
    EXPECT_EQ(vemo::text::WideToUtf8(doc), out.substr(0, out.size() - 1) + (doc.back() == L'\n' ? "\r\n" : ""));
}

// A huge LastID with few entries is lowered in one pass, and large documents and texts
// round-trip.
TEST(XmlItemStore, AHugeLastIdIsLoweredAndLargeDocumentsRoundTrip) {
    std::wstring xml = L"<AdjunctInfo LastID=\"2147483647\"><AdjunctData ID=\"5\" Title=\"a\" Type=\"0\"/>"
                       L"<AdjunctData ID=\"2147483647\" Title=\"b\" Type=\"0\"/></AdjunctInfo>";
    int last = -1;
    const std::wstring after = DeleteXmlDataItem(L"Adjunct", xml, 2147483647, last);
    EXPECT_EQ(last, 5);
    XmlDataItems items;
    int read = 0;
    ASSERT_EQ(ParseXmlDataItems(L"Adjunct", after, items, read), 1);
    EXPECT_EQ(read, 5);
    EXPECT_EQ(items.size(), 1u);
    // No ID left after the largest: the append is refused and the text kept.
    int id = -1;
    const std::wstring full = L"<AdjunctInfo LastID=\"2147483647\"/>";
    EXPECT_EQ(AppendXmlDataItem(L"Adjunct", full, L"t", L"c", 0, id), full);
    EXPECT_EQ(id, -1);

    std::wstring doc = L"<RemarkInfo LastID=\"0\"></RemarkInfo>";
    for (int i = 0; i < 1000; ++i) doc = UpdateXmlDataItem(L"Remark", doc, L"t", L"c & d", 1, 10 + i, last);
    const std::wstring big(1 << 20, L'<');
    doc = UpdateXmlDataItem(L"Remark", doc, L"big", big, 0, 1, last);
    items.clear();
    ASSERT_EQ(ParseXmlDataItems(L"Remark", doc, items, read), 1);
    EXPECT_EQ(items.size(), 1001u);
    EXPECT_EQ(items[1].Text, big);
    EXPECT_EQ(items[1009].Text, L"c & d");
    EXPECT_EQ(read, 1009);
    doc = AppendXmlDataItem(L"Remark", doc, L"next", L"n", 0, id);
    EXPECT_EQ(id, 1010);
}
