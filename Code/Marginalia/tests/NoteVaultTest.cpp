// The note model against the real data server of this test's root: notes another client
// seeds come out of `host-marginalia-notes entries` (another process) in page and rectangle
// order; annotations of the earlier form move into their notes and what the tool stored is
// read back here, a second client; failed requests and bad stored texts write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Marginalia/NoteRecord.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"
#include "Code/Marginalia/tests/helpers/ToolLines.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace {

const std::wstring kUser = L"读者";

using marginalia_test::Fields;
using marginalia_test::Lines;

class NoteVault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        unit = rv::SeedUnit(sb(), kUser, L"单元");
        const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        auto record = std::make_shared<SLiteratureInfo>();
        record->sTitle = L"论文";
        record->sDOI = L"10.1000/注释";
        literature = rv::SeedRecord(sb(), kUser, unit, folder, record);
        ASSERT_FALSE(literature.empty());
    }
    ISwitchboard& sb() { return vault.sb(); }

    std::string File(const std::string& name, const std::wstring& text) {
        const auto path = vemo::test::Root() / name;
        vemo::test::WriteFile(path, WideToUtf8(text));
        return path.string();
    }
    // A note with the item XML, added by host-vemolumio-seed as another client would.
    void SeedNote(const std::wstring& itemXml) {
        int status = -1;
        const std::string out = vemo::test::ProgramOutput(
            "host-vemolumio-seed", {"--user", WideToUtf8(kUser), "--unit", WideToUtf8(unit), "--note",
                               WideToUtf8(literature), "--annot-xml", File("item" + std::to_string(++m_files) + ".xml", itemXml)},
            &status);
        ASSERT_EQ(status, 0) << out;
    }
    std::vector<std::string> Entries(std::vector<std::string> extra = {}, int* status = nullptr) {
        std::vector<std::string> args = {"entries", "--user", WideToUtf8(kUser), "--unit", WideToUtf8(unit),
                                         "--literature", WideToUtf8(literature)};
        args.insert(args.end(), extra.begin(), extra.end());
        int rc = -1;
        const std::string out = vemo::test::ProgramOutput("host-marginalia-notes", args, &rc);
        if (status)
            *status = rc;
        else
            EXPECT_EQ(rc, 0);
        return Lines(out);
    }
    std::shared_ptr<SNoteInfo> Note(const std::wstring& guid) {
        std::shared_ptr<SNoteInfo> note;
        EXPECT_EQ(sb().GetNoteInfo(note, unit, kUser, guid, 0, -1), 0);
        return note;
    }
    std::wstring MarkPos() {
        std::shared_ptr<SLiteratureRelate> reading;
        EXPECT_EQ(sb().GetLiteratureAppendix(reading, unit, kUser, literature, -1), 0);
        return reading ? reading->sMarkPos : L"?";
    }
    RecordList<SNoteInfo> CommentRecords() {
        RecordList<SNoteInfo> comments;
        EXPECT_EQ(sb().GetCommentsByLiterGuid(comments, unit, kUser, literature, -1), 0);
        return comments;
    }
    // The old form written by the tool: mark_pos and one note per package; the note ids.
    std::vector<std::wstring> OldForm(const std::wstring& marks, const std::vector<std::wstring>& notes) {
        std::vector<std::string> args = {"old-form", "--user", WideToUtf8(kUser), "--unit", WideToUtf8(unit),
                                         "--literature", WideToUtf8(literature), "--mark-pos", File("marks.xml", marks),
                                         "--note"};
        for (const std::wstring& n : notes) args.push_back(File("old" + std::to_string(++m_files) + ".xml", n));
        int status = -1;
        std::vector<std::wstring> ids;
        for (const std::string& line : Lines(vemo::test::ProgramOutput("host-marginalia-notes", args, &status)))
            ids.push_back(Utf8ToWide(line));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ids.size(), notes.size());
        return ids;
    }
    // The ids of the package's items, and the attributes of its two upper levels.
    struct Package {
        bool ok = false;
        std::vector<std::wstring> items, packageAttributes, noteItemsAttributes;
    };
    Package ReadPackage(const std::wstring& xml) {
        Package p;
        IXMLDOMDocumentPtr doc = CreateDOMDocument();
        if (doc->loadXML(xml) != VARIANT_TRUE) return p;
        IXMLDOMNodePtr package = doc->selectSingleNode(L"/Comments/Note-Package");
        IXMLDOMNodePtr noteItems = doc->selectSingleNode(L"/Comments/Note-Package/NoteItems");
        if (!package || !noteItems) return p;
        p.ok = doc->selectNodes(L"//Comment")->length() == 0;
        auto attributes = [](const IXMLDOMNodePtr& e) {
            std::vector<std::wstring> out;
            for (long i = 0; i < e->attributes()->length(); ++i)
                out.push_back(e->attributes()->item(i)->nodeName() + L"=" + e->attributes()->item(i)->nodeValue());
            return out;
        };
        p.packageAttributes = attributes(package);
        p.noteItemsAttributes = attributes(noteItems);
        IXMLDOMNodeListPtr items = noteItems->selectNodes(L"Item");
        for (long i = 0; i < items->length(); ++i) p.items.push_back(items->item(i)->getAttribute(L"id"));
        return p;
    }

    rv::VaultWithSwitchboard vault;
    std::wstring unit, literature;
    int m_files = 0;
};

std::wstring ItemXml(const wchar_t* id, int page, const wchar_t* rc) {
    std::wstring xml = L"<Note-Package><NoteItems><Item id=\"" + std::wstring(id) + L"\" IsComment=\"1\"";
    if (page) xml += L" Page=\"" + std::to_wstring(page) + L"\"";
    return xml + L">" + rc + L"</Item></NoteItems></Note-Package>";
}

}  // namespace

TEST_F(NoteVault, EntriesComeInPageAndRectangleOrder) {
    const wchar_t* wide = L"<RC l=\"7200\" t=\"14400\" r=\"21600\" b=\"28800\"/>";
    SeedNote(ItemXml(L"{P2}", 2, wide));
    SeedNote(ItemXml(L"{P1-low}", 1, L"<RC l=\"7200\" t=\"72000\" r=\"21600\" b=\"86400\"/>"));
    SeedNote(ItemXml(L"{P1-a}", 1, wide));
    SeedNote(ItemXml(L"{P1-b}", 1, wide));  // the same rectangle as {P1-a}
    SeedNote(ItemXml(L"{P3}", 3, L"<PT x=\"0\" y=\"0\"/><PT x=\"720\" y=\"720\"/>"));
    SeedNote(ItemXml(L"{G1}", 0, L""));  // no geometry at all
    SeedNote(ItemXml(L"{G2}", 0, L""));
    SeedNote(L"<Note-Package><Item id=\"{bad}\" Page=\"1\"><RC l=\"x\" t=\"1\" r=\"2\" b=\"3\"/>");  // does not parse

    const std::vector<std::string> lines = Entries();
    ASSERT_EQ(lines.size(), 8u) << ::testing::PrintToString(lines);
    std::vector<std::vector<std::string>> f;
    for (const std::string& l : lines) f.push_back(Fields(l));
    for (const auto& e : f) {
        ASSERT_EQ(e.size(), 7u);
        EXPECT_EQ(e[3], "1");
        EXPECT_EQ(e[4], "-");
        EXPECT_EQ(e[6], "标注");
    }
    // Page 0: the notes without geometry (the unparsable one among them), apart by one.
    EXPECT_EQ(f[0][0], "0");
    EXPECT_EQ(f[0][1], "0,0,0,0");
    EXPECT_EQ(f[1][1], "1,0,0,0");
    EXPECT_EQ(f[2][1], "2,0,0,0");
    std::vector<std::string> none = {f[0][2], f[1][2], f[2][2]};
    std::sort(none.begin(), none.end());
    EXPECT_EQ(none, (std::vector<std::string>{"", "{G1}", "{G2}"}));  // the seed finds no id in bad XML
    // Page 1: the equal rectangles both, the one loaded second moved left by one; then the
    // lower note.
    EXPECT_EQ(f[3][0], "1");
    EXPECT_EQ(f[3][1], "95,192,288,384");
    EXPECT_EQ(f[4][1], "96,192,288,384");
    EXPECT_EQ(std::min(f[3][2], f[4][2]) + std::max(f[3][2], f[4][2]), "{P1-a}{P1-b}");
    EXPECT_EQ(f[5][2], "{P1-low}");
    EXPECT_EQ(f[5][1], "96,960,288,1152");
    EXPECT_EQ(f[6][0] + " " + f[6][1] + " " + f[6][2], "2 96,192,288,384 {P2}");
    EXPECT_EQ(f[7][0] + " " + f[7][1] + " " + f[7][2], "3 0,0,9,9 {P3}");

    // The screen's DPI scales every rectangle.
    const std::vector<std::string> large = Entries({"--dpi", "192"});
    ASSERT_EQ(large.size(), 8u);
    EXPECT_EQ(Fields(large[6])[1], "192,384,576,768");

    // A note in the note bin: left out of the pane's loading, marked deleted with the bin.
    ASSERT_EQ(sb().DelNote(L"{P2}", unit, kUser, 1), 0);
    EXPECT_EQ(Entries().size(), 7u);
    const std::vector<std::string> withBin = Entries({"--bin"});
    ASSERT_EQ(withBin.size(), 8u);
    EXPECT_EQ(Fields(withBin[6])[2], "{P2}");
    EXPECT_EQ(Fields(withBin[6])[4], "deleted");
}

TEST_F(NoteVault, LargeNotesAndOtherKinds) {
    // A note of a megabyte: its package of 20,000 items, the anchor last.
    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = unit;
    note->sLiterGuid = literature;
    note->sUserId = kUser;
    note->sTitle = L"大\t笔记";
    note->nTypeId = 4;
    note->sPosID = L"anchor";
    note->sCreateTime = L"2017-09-01 08:05:09";
    note->sModifyTime = L"2018-01-02 03:04:05";
    std::wstring xml = L"<Comments><Note-Package><NoteItems>";
    for (int i = 0; i < 20000; ++i)
        xml += L"<Item id=\"i" + std::to_wstring(i) + L"\" Page=\"7\"><RC l=\"0\" t=\"0\" r=\"7200\" b=\"7200\"/></Item>";
    xml += L"<Item id=\"anchor\" Page=\"5\"><RC l=\"720\" t=\"720\" r=\"1440\" b=\"1440\"/></Item></NoteItems></Note-Package></Comments>";
    note->sComments = xml;
    note->sHtmlContent = std::wstring(1 << 20, L'字');
    ASSERT_EQ(sb().AddNote(note, {}, unit, kUser, 0), 0);
    // A comment record and a "Note" (type 2): the data server lists neither.
    auto comment = std::make_shared<SNoteInfo>(*note);
    comment->sNoteGuid.clear();
    comment->nTypeId = 10;
    comment->sPosID = L"c";
    comment->sComments = L"<Item id=\"c\"/>";
    ASSERT_EQ(sb().AddNote(comment, {}, unit, kUser, 0), 0);
    auto typeTwo = std::make_shared<SNoteInfo>(*comment);
    typeTwo->sNoteGuid.clear();
    typeTwo->nTypeId = 2;
    typeTwo->sPosID = L"n";
    ASSERT_EQ(sb().AddNote(typeTwo, {}, unit, kUser, 0), 0);

    const std::vector<std::string> lines = Entries();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "5\t9,9,19,19\tanchor\t4\t-\t2018-01-02 03:04:05\t大 笔记");

    // In one process the conversion reads the 20,000 further items from one parse.
    NoteEntries entries;
    ASSERT_EQ(LoadLiteratureNotes(sb(), unit, literature, kUser, entries, 96), 0);
    EXPECT_EQ(entries.linked.size(), 20000u);
    EXPECT_EQ(entries.linked.back().page, 7);
    EXPECT_EQ(entries.pages[5].begin()->sContent.size(), 1u << 20);
}

TEST_F(NoteVault, OldFormNotesEachKeepTheirOwnItems) {
    const std::wstring marks =
        L"<Comments><Note-Package FileID=\"F-1\" Author=\"甲\"><NoteItems Author=\"A\" Guid=\"G\" Unit=\"PointsM\">"
        L"<Item id=\"a\" Page=\"1\" IsComment=\"1\"><RC l=\"7200\" t=\"7200\" r=\"14400\" b=\"14400\"/></Item>"
        L"<Item id=\"b\" Page=\"1\" Type=\"Underline\"/>"
        L"<Item id=\"c\" Page=\"2\" IsComment=\"1\"><RC l=\"0\" t=\"0\" r=\"7200\" b=\"7200\"/></Item>"
        L"<Item id=\"d\" Page=\"2\"/><Item Page=\"9\"/>"
        L"<Item id='e\"]|//Item[@id=\"a' Page=\"3\" Type=\"Highlight\"/></NoteItems></Note-Package></Comments>";
    const std::vector<std::wstring> ids = OldForm(
        marks, {L"<Comments><Comment id=\"a\"/><Comment id=\"b\"/></Comments>", L"<Comments><Comment id=\"c\"/><Comment id=\"d\"/></Comments>"});
    ASSERT_EQ(ids.size(), 2u);
    ASSERT_EQ(MarkPos(), marks);

    const std::vector<std::string> first = Entries();
    ASSERT_EQ(first.size(), 2u) << ::testing::PrintToString(first);
    EXPECT_EQ(Fields(first[0])[0] + " " + Fields(first[0])[1] + " " + Fields(first[0])[2], "1 96,96,192,192 a");
    EXPECT_EQ(Fields(first[1])[0] + " " + Fields(first[1])[1] + " " + Fields(first[1])[2], "2 0,0,96,96 c");

    const std::vector<std::wstring> packageAttributes = {L"FileID=F-1", L"Author=甲"};
    const std::vector<std::wstring> noteItemsAttributes = {L"Author=A", L"Guid=G", L"Unit=PointsM"};
    const std::vector<std::vector<std::wstring>> expected = {{L"a", L"b"}, {L"c", L"d"}};
    std::vector<std::wstring> stored;
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto note = Note(ids[i]);
        ASSERT_TRUE(note);
        stored.push_back(note->sComments);
        const Package p = ReadPackage(note->sComments);
        EXPECT_TRUE(p.ok) << WideToUtf8(note->sComments);
        EXPECT_EQ(p.items, expected[i]);
        EXPECT_EQ(p.packageAttributes, packageAttributes);
        EXPECT_EQ(p.noteItemsAttributes, noteItemsAttributes);
    }
    EXPECT_NE(stored[0].find(L"Type=\"Underline\""), std::wstring::npos);
    // The one item no note names is a comment record; the item without id is not kept.
    RecordList<SNoteInfo> comments = CommentRecords();
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0]->nTypeId, 10);
    EXPECT_EQ(comments[0]->sPosID, L"e\"]|//Item[@id=\"a");
    EXPECT_NE(comments[0]->sComments.find(L"Type=\"Highlight\""), std::wstring::npos);
    EXPECT_EQ(MarkPos(), L"");

    // A second load changes nothing (the migration's writes gave the notes a new time).
    auto withoutTimes = [](const std::vector<std::string>& lines) {
        std::vector<std::vector<std::string>> out;
        for (const std::string& l : lines) {
            out.push_back(Fields(l));
            out.back().erase(out.back().begin() + 5);
        }
        return out;
    };
    EXPECT_EQ(withoutTimes(Entries()), withoutTimes(first));
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(Note(ids[i])->sComments, stored[i]);
    EXPECT_EQ(CommentRecords().size(), 1u);
}

TEST_F(NoteVault, OneOldFormNoteGetsTheDefaultPackage) {
    const std::wstring marks = L"<Note-Package><NoteItems><Item id=\"x\" Page=\"4\"/><Item id=\"y\"/></NoteItems></Note-Package>";
    const std::vector<std::wstring> ids = OldForm(marks, {L"<Comments><Comment id=\"x\"/></Comments>"});
    ASSERT_EQ(Entries().size(), 1u);
    const Package p = ReadPackage(Note(ids[0])->sComments);
    EXPECT_EQ(p.items, std::vector<std::wstring>{L"x"});
    EXPECT_EQ(p.packageAttributes, std::vector<std::wstring>{L"FileID=10.1000/注释"});
    std::vector<std::wstring> defaults;
    for (const auto& [name, value] : kDefaultNoteItemsAttributes) defaults.push_back(std::wstring(name) + L"=" + value);
    EXPECT_EQ(p.noteItemsAttributes, defaults);
    ASSERT_EQ(CommentRecords().size(), 1u);
    EXPECT_EQ(CommentRecords()[0]->sPosID, L"y");
    EXPECT_EQ(MarkPos(), L"");
}

TEST_F(NoteVault, BadStoredTextsAndFailedRequestsWriteNothing) {
    // mark_pos that does not parse: the notes stay in the old form, nothing is written.
    const std::wstring marks = L"<Note-Package><NoteItems><Item id=\"x\"";
    const std::vector<std::wstring> ids = OldForm(marks, {L"<Comments><Comment id=\"x\"/></Comments>"});
    const std::vector<std::string> lines = Entries();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Fields(lines[0])[1], "0,0,0,0");
    EXPECT_EQ(Note(ids[0])->sComments, L"<Comments><Comment id=\"x\"/></Comments>");
    EXPECT_EQ(MarkPos(), marks);
    EXPECT_TRUE(CommentRecords().empty());

    // The reading record of the notes' literature cannot be read: no write at all.
    auto stray = Note(ids[0]);
    stray->sLiterGuid = L"00000000000000000000000000000000";
    std::shared_ptr<SLiteratureRelate> none;
    EXPECT_NE(SplitLiteratureMarks(sb(), {stray}, none, L"f", kUser), 0);
    EXPECT_EQ(Note(ids[0])->sComments, L"<Comments><Comment id=\"x\"/></Comments>");

    // A literature the data server does not have: exit 1 and nothing printed.
    int status = -1;
    literature = L"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
    EXPECT_TRUE(Entries({}, &status).empty());
    EXPECT_EQ(status, 1);
}
