// Annotation XML and the note package: the normalisation of items, the merge of a record's
// notes with their optional levels, and the private file the package travels in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Code/VemoLumio/Reading/NotePackage.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

using View::MergeNotePackage;
using View::NormalizeAnnotationXml;

// Only the XML and the position id are set. The creation time and guid stay at their defaults, so
// notes made here tie on both unless a test fills them in.
std::shared_ptr<SNoteInfo> Note(const std::wstring& xml, const std::wstring& posId = L"") {
    auto n = std::make_shared<SNoteInfo>();
    n->sComments = xml;
    n->sPosID = posId;
    return n;
}

// Type names get one spelling whatever their case. A colour of FF3366CC becomes 00CC6633: the
// leading byte is cleared and the first and third colour bytes change places. A colour that
// already leads with 00 is kept, so normalised text is not swapped back by a second pass.
TEST(NotePackage, NormalizationTable) {
    struct Case {
        const wchar_t* in;
        bool ok;
        const wchar_t* out;  // null: unchanged
    };
    // Used after the table, to show that a very long attribute value is not cut.
    const std::wstring longValue(100000, L'A');
    const Case cases[] = {
        {L"", false, nullptr},
        {L"not xml at all", false, nullptr},
        {L"<Item id=\"1\"", false, nullptr},
        {L"<Item id=\"1\" Type=\"HighLight\" Color=\"FF3366CC\"/>", true,
         L"<Item id=\"1\" Type=\"Highlight\" Color=\"00CC6633\"/>\r\n"},
        {L"<Item Type=\"underline\" Color=\"00CC6633\"/>", true, L"<Item Type=\"Underline\" Color=\"00CC6633\"/>\r\n"},
        {L"<Item Type=\"ELLIPSE\"/><!-- c -->", true, L"<Item Type=\"Ellipse\"/>\r\n<!-- c -->\r\n"},
        // Values that are not eight hexadecimal digits stay as they are.
        {L"<Item Type=\"Stamp\" Color=\"FF33\"/>", true, L"<Item Type=\"Stamp\" Color=\"FF33\"/>\r\n"},
        {L"<Item Color=\"FF3366CCDD\"/>", true, L"<Item Color=\"FF3366CCDD\"/>\r\n"},
        {L"<Item Color=\"GG3366CC\"/>", true, L"<Item Color=\"GG3366CC\"/>\r\n"},
        {L"<Item color=\"FF3366CC\" type=\"highlight\"/>", true, L"<Item color=\"FF3366CC\" type=\"highlight\"/>\r\n"},
        // Every item at any depth; other elements untouched.
        {L"<a><b Color=\"FF000000\"/><Item Color=\"FF112233\"><Item Type=\"curve\"/></Item></a>", true,
         L"<a><b Color=\"FF000000\"/><Item Color=\"00332211\"><Item Type=\"Curve\"/></Item></a>\r\n"},
        {L"<Root a=\"1\"/>", true, L"<Root a=\"1\"/>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vemo::text::WideToUtf8(c.in));
        // The function rewrites its argument in place, so each row works on its own copy.
        std::wstring text = c.in;
        EXPECT_EQ(NormalizeAnnotationXml(text), c.ok);
        // On failure the caller's text must be exactly what it was. On success it is written out
        // again with a line break after each top-level node, even where no attribute changed.
        EXPECT_EQ(text, c.out ? std::wstring(c.out) : std::wstring(c.in));
    }
    // The type is rewritten next to the long value, so the item really goes through the parser and
    // the writer instead of being passed through.
    std::wstring big = L"<Item Type=\"line\" Text=\"" + longValue + L"\"/>";
    ASSERT_TRUE(NormalizeAnnotationXml(big));
    EXPECT_EQ(big, L"<Item Type=\"Line\" Text=\"" + longValue + L"\"/>\r\n");
    // An internal subset's entity is never expanded into the item.
    std::wstring entity = L"<!DOCTYPE Item [<!ENTITY e \"boom\">]><Item Type=\"&e;\"/>";
    // Refusing the document type is as good as accepting it; the text is looked at only when the
    // call succeeds.
    if (NormalizeAnnotationXml(entity)) {
        EXPECT_EQ(entity.find(L"Type=\"boom\""), std::wstring::npos) << vemo::text::WideToUtf8(entity);
    }
}

TEST(NotePackage, MergeTable) {
    // The item list used when the first parsed note brings no attributes for it. It ends in ">" so
    // that items can follow; the row without items cuts that character off and closes the element
    // with "/>".
    const std::wstring defaults =
        L"<NoteItems Author=\"Default\" Guid=\"70C27FCA-B64F-4076-B3D4-FF893F048B06\" TextEncode1=\"Unicode\" "
        L"ReadOnly=\"False\" IsImport=\"True\" Version=\"1.0\" Unit=\"PointsM\">";
    // The outer vector holds one entry for each list handed to the merge, the inner one the XML of
    // each note in that list.
    struct Case {
        const char* name;
        std::vector<std::vector<std::wstring>> lists;
        std::wstring package;
    };
    // Wrapping levels are dropped and the items are put side by side under one package. In the row
    // with broken notes, the first text that parses has neither a package nor an item list, so the
    // DOI and the defaults are used, and "later" and "L" from the next list are ignored although
    // their item d2 is kept. The position of a list matters too: the notation texts turned into
    // highlights are in the third.
    const Case cases[] = {
        {"every level; the first note's attributes in order, the items of both",
         {{L"<Comments><Note-Package FileID=\"x\" Extra=\"e\"><NoteItems Guid=\"G1\" Author=\"A\"><Comment>"
           L"<Item id=\"a1\" Type=\"highlight\" Color=\"FF3366CC\"><Content>c</Content></Item></Comment></NoteItems>"
           L"</Note-Package></Comments>",
           L"<Note-Package FileID=\"y\"><NoteItems Guid=\"G2\"><Item id=\"a2\" Type=\"UnderLine\" Color=\"00CC6633\"/>"
           L"</NoteItems></Note-Package>"}},
         L"<Note-Package FileID=\"x\" Extra=\"e\"><NoteItems Guid=\"G1\" Author=\"A\">"
         L"<Item id=\"a1\" Type=\"Highlight\" Color=\"00CC6633\"><Content>c</Content></Item>"
         L"<Item id=\"a2\" Type=\"Underline\" Color=\"00CC6633\"/></NoteItems></Note-Package>\r\n"},
        {"no levels: FileID the DOI and the default item list",
         {{L"<Item id=\"b1\" Type=\"Line\"/>"}},
         L"<Note-Package FileID=\"10.1/doi\">" + defaults + L"<Item id=\"b1\" Type=\"Line\"/></NoteItems></Note-Package>\r\n"},
        {"a package level without an item list gets the defaults",
         {{L"<Note-Package FileID=\"p\"><Item id=\"c1\"/></Note-Package>"}},
         L"<Note-Package FileID=\"p\">" + defaults + L"<Item id=\"c1\"/></NoteItems></Note-Package>\r\n"},
        {"the first note that parses gives the attributes; empty and broken notes add nothing",
         {{L"", L"<Note-Package FileID=\"bad\"", L"<Comments><Comment><Item id=\"d1\"/></Comment></Comments>"},
          {L"<Note-Package FileID=\"later\"><NoteItems Guid=\"L\"><Item id=\"d2\"/></NoteItems></Note-Package>"}},
         L"<Note-Package FileID=\"10.1/doi\">" + defaults +
             L"<Item id=\"d1\"/><Item id=\"d2\"/></NoteItems></Note-Package>\r\n"},
        {"notes, then note items, then comments; old text comments become commented highlights",
         {{L"<Item id=\"n1\"/>"}, {L"<Item id=\"i1\"/><!-- x -->"},
          {L"<Item id=\"k1\" Type=\"notationtext\" IsComment=\"0\"/>", L"<Item id=\"k2\" Type=\"NotationText\"/>"}},
         L"<Note-Package FileID=\"10.1/doi\">" + defaults +
             L"<Item id=\"n1\"/><Item id=\"i1\"/><Item id=\"k1\" Type=\"Highlight\" IsComment=\"1\"/>"
             L"<Item id=\"k2\" Type=\"Highlight\" IsComment=\"1\"/></NoteItems></Note-Package>\r\n"},
        {"XML without items still makes the package", {{L"<Comments><Other/></Comments>"}},
         L"<Note-Package FileID=\"10.1/doi\">" + defaults.substr(0, defaults.size() - 1) + L"/></Note-Package>\r\n"},
        {"nothing parses: an empty document", {{L"", L"plain text"}, {L"<x"}}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::shared_ptr<SNoteInfo>>> lists;
        for (const auto& texts : c.lists) {
            lists.emplace_back();
            for (const std::wstring& t : texts) lists.back().push_back(Note(t));
        }
        // The addresses are taken only once the lists are complete, because a growing vector may
        // move its elements and leave earlier pointers dangling.
        std::vector<const std::vector<std::shared_ptr<SNoteInfo>>*> ptrs;
        for (const auto& l : lists) ptrs.push_back(&l);
        // The DOI passed here shows up as FileID only in rows whose first parsed note has no
        // package level of its own.
        EXPECT_EQ(vemo::text::WideToUtf8(MergeNotePackage(ptrs, L"10.1/doi").xml), vemo::text::WideToUtf8(c.package));
    }
}

// Two notes saved in the same second come from the data server either way round; the package
// is the same, and a first note whose item list has no attributes gives the defaults.
TEST(NotePackage, TheOrderTheNotesCameInDoesNotChangeThePackage) {
    auto a = Note(L"<Note-Package FileID=\"f\"><NoteItems><Item id=\"a\"/></NoteItems></Note-Package>");
    auto b = Note(L"<Note-Package FileID=\"g\"><NoteItems Guid=\"B\"><Item id=\"b\"/></NoteItems></Note-Package>");
    // With equal times the guid decides, and "0A" sorts before "0B".
    a->sCreateTime = b->sCreateTime = L"2026-12-29 07:30:00";
    a->sNoteGuid = L"0A";
    b->sNoteGuid = L"0B";
    const std::vector<std::shared_ptr<SNoteInfo>> ab{a, b}, ba{b, a};
    // Note a comes first, so its FileID "f" is used. Its item list has no attributes and gets the
    // defaults; the Guid "B" of the second note does not fill the gap.
    const std::wstring expected =
        L"<Note-Package FileID=\"f\"><NoteItems Author=\"Default\" Guid=\"70C27FCA-B64F-4076-B3D4-FF893F048B06\" "
        L"TextEncode1=\"Unicode\" ReadOnly=\"False\" IsImport=\"True\" Version=\"1.0\" Unit=\"PointsM\">"
        L"<Item id=\"a\"/><Item id=\"b\"/></NoteItems></Note-Package>\r\n";
    EXPECT_EQ(vemo::text::WideToUtf8(MergeNotePackage({&ab}, L"").xml), vemo::text::WideToUtf8(expected));
    // Without the tie broken by guid, this order would start with b and give the FileID "g".
    EXPECT_EQ(vemo::text::WideToUtf8(MergeNotePackage({&ba}, L"").xml), vemo::text::WideToUtf8(expected));
    // An earlier note comes first whatever its id.
    b->sCreateTime = L"2026-12-29 07:29:59";
    // The list shares the note objects, so it sees the new time. One second earlier now outweighs
    // the guid: b leads, and its FileID and Guid are the ones used.
    EXPECT_NE(vemo::text::WideToUtf8(MergeNotePackage({&ab}, L"").xml).find("<Note-Package FileID=\"g\"><NoteItems Guid=\"B\">"
                                                                         "<Item id=\"b\"/><Item id=\"a\"/>"),
              std::string::npos);
}

TEST(NotePackage, OnlyTheFirstListGivesAnnotationIds) {
    // The first note does not parse, yet its id N1 is expected below: ids come from the note's
    // position id, not from its XML.
    std::vector<std::shared_ptr<SNoteInfo>> notes{Note(L"bad", L"N1"), Note(L"<Item id=\"N2\"/>", L"N2")};
    std::vector<std::shared_ptr<SNoteInfo>> comments{Note(L"<Item id=\"C1\"/>", L"C1")};
    // A null list is skipped, and the comments after it are still merged.
    const View::SNotePackage p = MergeNotePackage({&notes, nullptr, &comments}, L"");
    EXPECT_EQ(p.noteIds, (std::set<std::wstring>{L"N1", L"N2"}));
    // N2 and C1 are counted; the broken note adds an id but no item.
    EXPECT_EQ(p.items, 2u);
}

TEST(NotePackage, PrivateFilesAreNewAndTheOwnersAlone) {
    vemo::test::TempDir dir("notepackage");
    // The temporary folder is chosen through the environment, so this has to be set before the
    // first file is written.
    setenv("TMP", dir.path().c_str(), 1);
    const std::wstring a = View::WritePrivateTempFile("<Note-Package/>");
    const std::wstring b = View::WritePrivateTempFile("");
    // Cleared before the first assertion, since a failed ASSERT leaves the test at once and the
    // variable would stay set for later tests.
    unsetenv("TMP");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // Different names, so a second package cannot overwrite one that is still in use.
    EXPECT_NE(a, b);
    const std::filesystem::path pa(vemo::text::WideToUtf8(a));
    EXPECT_EQ(pa.parent_path(), dir.path());
    // Compared for equality over all permission bits: read and write for the owner and nothing
    // else, so a single extra bit for group or others fails.
    EXPECT_EQ(std::filesystem::status(pa).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream in(pa);
    // The file holds exactly the bytes given, with no byte order mark or line end added.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<Note-Package/>");
    // Empty content still makes a file and returns its path.
    EXPECT_EQ(std::filesystem::file_size(vemo::text::WideToUtf8(b)), 0u);
}

}  // namespace
