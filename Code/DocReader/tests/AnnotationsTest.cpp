// Note packages read and written back by the annotation store: every attribute and identity
// kept, well-formed XML whatever came in, and large packages found through the index.
#include "Code/DocReader/Annotations.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/Text/Unicode.h"
#include "tests/fuzz/WellFormedXml.h"
#include "tests/support/TestSupport.h"

namespace {

using docreader::AnnotationStore;
using vemo::fuzz::WellFormedXml;

AnnotationStore Loaded(const std::string& package, int pages = 3) {
    vemo::test::TempDir dir("notes");
    const auto file = dir.path() / "package.xml";
    vemo::test::WriteFile(file, package);
    AnnotationStore store;
    EXPECT_TRUE(store.LoadPackage(vemo::text::Utf8ToWide(file.string()), pages));
    return store;
}

const char kPackage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Note-Package FileID=\"10.1000/xyz\" Source=\"shared\">"
    "<NoteItems Author=\"Li\" Guid=\"5E1F0C2A-1B2C-4D3E-8F90-A1B2C3D4E5F6\" Unit=\"PointsM\" TextEncode1=\"Unicode\">"
    "<Item id=\"{A}\" Type=\"Highlight\" Color=\"0000E6FF\" IsComment=\"1\" Page=\"1\" Rects=\"72,100,200,112\" "
    "Text=\"alpha\" Time=\"2024-01-02 03:04:05\"><Content>first</Content><Extra k=\"v\"/></Item>"
    "<Item id=\"{B}\" Type=\"Line\" Page=\"2\" Points=\"10,10;50,50\"/>"
    "</NoteItems>"
    "<NoteItems Guid=\"second-list\" Author=\"Wang\">"
    "<Item id=\"{C}\" Type=\"Rectangle\" Page=\"3\" Rects=\"1,2,3,4\"/>"
    "</NoteItems>"
    "</Note-Package>";

TEST(NotePackage, ALoadAndSaveKeepsEveryAttributeAndIdentityAndIsStableAfter) {
    const AnnotationStore store = Loaded(kPackage);
    const std::string saved = store.PackageXml();
    EXPECT_TRUE(WellFormedXml(saved)) << saved;
    EXPECT_EQ(saved,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<Note-Package FileID=\"10.1000/xyz\" Source=\"shared\">"
              "<NoteItems Author=\"Li\" Guid=\"5E1F0C2A-1B2C-4D3E-8F90-A1B2C3D4E5F6\" Unit=\"PointsM\" TextEncode1=\"Unicode\">"
              "<Item id=\"{A}\" Type=\"Highlight\" Color=\"0000E6FF\" IsComment=\"1\" Page=\"1\" Rects=\"72,100,200,112\" "
              "Text=\"alpha\" Time=\"2024-01-02 03:04:05\"><Content>first</Content><Extra k=\"v\"/></Item>"
              "<Item id=\"{B}\" Type=\"Line\" Page=\"2\" Points=\"10,10;50,50\" Color=\"000000DC\" IsComment=\"0\"/>"
              "</NoteItems>"
              "<NoteItems Guid=\"second-list\" Author=\"Wang\">"
              "<Item id=\"{C}\" Type=\"Rectangle\" Page=\"3\" Rects=\"1,2,3,4\" Color=\"000000DC\" IsComment=\"0\"/>"
              "</NoteItems></Note-Package>");
    // What was written reads back to the same text; a list of the same Guid in another letter
    // case merges into its list, and a root attribute already kept keeps its first value.
    EXPECT_EQ(Loaded(saved).PackageXml(), saved);
    AnnotationStore merged = Loaded(kPackage);
    vemo::test::TempDir dir("notes");
    vemo::test::WriteFile(dir.path() / "more.xml",
                          "<Note-Package FileID=\"other\" Added=\"1\"><NoteItems Guid=\"SECOND-LIST\">"
                          "<Item id=\"{D}\" Type=\"Ellipse\" Page=\"1\" Rects=\"5,5,9,9\"/>"
                          "<Item id=\"{a}\" Type=\"Ellipse\" Page=\"1\" Rects=\"5,5,9,9\"/></NoteItems></Note-Package>");
    ASSERT_TRUE(merged.LoadPackage(vemo::text::Utf8ToWide((dir.path() / "more.xml").string()), 3));
    ASSERT_EQ(merged.Lists().size(), 2u);
    EXPECT_EQ(merged.Lists()[1].ids, (std::vector<std::wstring>{L"{C}", L"{D}"}));
    EXPECT_EQ(merged.PackageAttributes(),
              (std::vector<std::pair<std::wstring, std::wstring>>{
                  {L"FileID", L"10.1000/xyz"}, {L"Source", L"shared"}, {L"Added", L"1"}}));
}

TEST(NotePackage, WhatIsWrittenIsWellFormedWhateverWasRead) {
    // Attributes given twice at every level, a control character by reference, raw bytes that
    // are no UTF-8 in an attribute and in a text: a lenient parser reads all of it.
    const std::string hostile =
        "<Note-Package FileID=\"a\" FileID=\"b\">"
        "<NoteItems Guid=\"g\" Guid=\"h\" Author=\"x&#1;y\">"
        "<Item id=\"{A}\" id=\"{Z}\" Type=\"Highlight\" Page=\"1\" Page=\"2\" Rects=\"1,1,5,5\" Text=\"t\xff\xfe\" "
        "Note=\"n\" Note=\"m\"><Content>c\x01</Content><Extra k=\"1\" k=\"2\">\xc3</Extra></Item>"
        "</NoteItems></Note-Package>";
    ASSERT_FALSE(WellFormedXml(hostile));
    const AnnotationStore store = Loaded(hostile);
    ASSERT_EQ(store.Count(), 1u);
    ASSERT_NE(store.Find(L"{a}"), nullptr);
    EXPECT_EQ(store.Find(L"{A}")->page, 1);
    const std::string saved = store.PackageXml();
    EXPECT_TRUE(WellFormedXml(saved)) << saved;
    EXPECT_NE(saved.find("<Note-Package FileID=\"a\"><NoteItems Guid=\"g\" Author=\"x\xef\xbf\xbdy\">"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("Note=\"n\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Extra k=\"1\">\xef\xbf\xbd</Extra>"), std::string::npos) << saved;
    EXPECT_TRUE(WellFormedXml("<r>" + vemo::text::WideToUtf8(docreader::MarkToItemXml(*store.Find(L"{A}"))) + "</r>"));
}

// 200,000 attributes on the package, a list or an item, half of them one name given again and
// again: the load keeps each name once in its first place (each level used to compare every
// name with all before it).
TEST(NotePackage, TwoHundredThousandAttributesOnAnyLevelLoad) {
    const int kAttributes = 100000;  // each with a repeated one after it
    std::string many;
    for (int i = 0; i < kAttributes; ++i) many += " a" + std::to_string(i) + "=\"v\" d=\"" + std::to_string(i) + "\"";
    const struct {
        const char* level;
        std::string package;
    } cases[] = {
        {"package", "<Note-Package" + many + "><NoteItems Guid=\"g\"><Item id=\"{A}\" Type=\"Highlight\" Page=\"1\" "
                    "Rects=\"1,1,5,5\"/></NoteItems></Note-Package>"},
        {"list", "<Note-Package><NoteItems Guid=\"g\"" + many + "><Item id=\"{A}\" Type=\"Highlight\" Page=\"1\" "
                 "Rects=\"1,1,5,5\"/></NoteItems></Note-Package>"},
        {"item", "<Note-Package><NoteItems Guid=\"g\"><Item id=\"{A}\" Type=\"Highlight\" Page=\"1\" Rects=\"1,1,5,5\"" +
                     many + "/></NoteItems></Note-Package>"},
    };
    for (const auto& c : cases) {
        const AnnotationStore store = Loaded(c.package);
        ASSERT_EQ(store.Count(), 1u) << c.level;
        ASSERT_EQ(store.Lists().size(), 1u) << c.level;
        EXPECT_EQ(store.Lists()[0].Guid(), L"g") << c.level;
        const std::string saved = store.PackageXml();  // (the strict parser is itself slow on so many)
        EXPECT_NE(saved.find(" a0=\"v\" d=\"0\" a1=\"v\" a2=\"v\""), std::string::npos) << c.level;
        EXPECT_NE(saved.find(" a" + std::to_string(kAttributes - 1) + "=\"v\""), std::string::npos) << c.level;
        EXPECT_EQ(saved.find("d=\"1\""), std::string::npos) << c.level;
    }
}

TEST(NotePackage, TenThousandItemsAreFoundByTheirIdInAnyLetterCase) {
    std::string package = "<Note-Package><NoteItems Guid=\"Big\">";
    for (int i = 0; i < 10000; ++i)
        package += "<Item id=\"{MARK-" + std::to_string(i) + "}\" Type=\"Highlight\" Page=\"" + std::to_string(1 + i % 3) +
                   "\" Rects=\"1,1,5,5\"/>";
    for (int i = 0; i < 100; i += 10)  // the same ids again in lower case: left out
        package += "<Item id=\"{mark-" + std::to_string(i) + "}\" Type=\"Line\" Page=\"1\" Points=\"1,1;2,2\"/>";
    package += "</NoteItems></Note-Package>";
    AnnotationStore store = Loaded(package);
    ASSERT_EQ(store.Count(), 10000u);
    ASSERT_EQ(store.Lists().size(), 1u);
    EXPECT_EQ(store.Lists()[0].ids.size(), 10000u);
    EXPECT_EQ(store.Find(L"{mark-9999}")->page, 1 + 9999 % 3);
    EXPECT_EQ(store.Find(L"{Mark-10}")->type, docreader::MarkType::Highlight);
    // Removing one keeps every other one found where it is.
    ASSERT_TRUE(store.Remove(L"{MARK-5000}", 1 + 5000 % 3));
    EXPECT_EQ(store.Find(L"{MARK-5000}"), nullptr);
    EXPECT_EQ(store.Find(L"{MARK-5001}")->id, L"{MARK-5001}");
    EXPECT_EQ(store.Find(L"{MARK-9999}")->id, L"{MARK-9999}");
    EXPECT_TRUE(store.SetCurrentList(L"BIG"));
    EXPECT_TRUE(WellFormedXml(store.PackageXml()));
}

}  // namespace
