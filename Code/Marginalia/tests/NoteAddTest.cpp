// Notes made from what the user does in the reader: the page-note pane of this process beside
// a scripted reader (tests/helpers/ScriptedReader.h), over the real data server of this
// test's root, which this process also reads as a second client. Pictures of marked areas are
// drawn by the reader engine installed under the root and compared with Poppler's drawing of
// the same page; the snapshot and GUID verbs run as their own process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Code/Marginalia/NotePane.h"
#include "Code/Marginalia/tests/helpers/PagePicture.h"
#include "Code/Marginalia/tests/helpers/PaneRecord.h"
#include "Code/Marginalia/tests/helpers/ScriptedReader.h"
#include "Code/Marginalia/tests/helpers/ToolLines.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Marginalia/PageSnapshot.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;
namespace fs = std::filesystem;
namespace pdf = vemo::platform::reader::testing;
using marginalia_test::ScriptedObject;
using marginalia_test::ScriptedReader;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace {

// The one user of the fixture: SetUp seeds the records and sets the current user under this name,
// and the stored-record helpers ask with it, so the same constant has to serve both sides.
const std::wstring kUser = L"读者";
constexpr int kSelection = pane_reader::kNoteObjectKind;
// Message boxes are logged as "caption|text" and compared whole, so these strings carry the
// caption as well. The three position messages tell where the clash was found: in a shown note, in
// the note bin, or in either of the two.
const char kSame[] = "提示|选中的位置已经添加了笔记。";
const char kSameInBin[] = "提示|笔记回收站中已存在相同位置的笔记。";
const char kSameEither[] = "提示|选中的位置已经添加了笔记或者笔记回收站中已存在相同位置的笔记。";
const char kNotInUnit[] = "提示|请先将该文献添加到学习单元后，再进行相应操作。";

// An item of the reader: a box in points (written as RC in 1/7200 inch), or two points (PT).
std::wstring ItemXml(const std::wstring& id, int page, int l, int t, int r, int b, const std::wstring& colour = L"00FF8000",
                     int isComment = 0, bool points = false) {
    // Points times 100 give 1/7200 inch, as 72 points make an inch: l = 40 is written as "4000".
    // The default colour is one that the pane has to convert, and the fixed Time lets a test check
    // the creation time without reading a clock.
    const auto n = [](int v) { return std::to_wstring(v); };
    std::wstring geometry = points ? L"<PT x=\"" + n(l * 100) + L"\" y=\"" + n(t * 100) + L"\"/><PT x=\"" + n(r * 100) +
                                         L"\" y=\"" + n(b * 100) + L"\"/>"
                                   : L"<RC l=\"" + n(l * 100) + L"\" t=\"" + n(t * 100) + L"\" r=\"" + n(r * 100) +
                                         L"\" b=\"" + n(b * 100) + L"\"/>";
    return L"<Item id=\"" + id + L"\" Type=\"Highlight\" Color=\"" + colour + L"\" IsComment=\"" + n(isComment) +
           L"\" Page=\"" + n(page) + L"\" Time=\"2026-12-19 10:00:00\">" + geometry + L"</Item>";
}

// The search resumes one character after each hit, so overlapping occurrences would count
// separately; the tests pass "<Item ", whose trailing blank keeps "<Items>" from matching.
size_t Count(const std::wstring& text, const std::wstring& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Gives each test a fresh pane attached to a scripted reader, over a running data server. Tests
// drive the pane with reader reports and adds, then check three places: the pane's own state, the
// objects left in the reader, and what the switchboard reads back.
class NoteAdd : public ::testing::Test {
protected:
    // The order matters: seeding goes through the running server, and Open needs the unit and
    // literature keys that come out of the seeded record. An ASSERT that fails here ends SetUp
    // before Open, which leaves `reader` and `top` null.
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        marginalia_test::PaneRecord record;
        ASSERT_TRUE(marginalia_test::SeedPaneRecord(sb(), kUser, &record));
        unit = record.unit;
        literature = record.literature;
        pdfPath = record.pdf;
        marginalia_test::InstallEngine();
        // Both names are set before Open, so the pane loads and stores under the user whose
        // records the helpers ask for.
        SetSyncroName(kUser);
        ZySysUser::Instance().SetUser(kUser);
        Open(unit);
    }
    // gtest runs this even when SetUp failed half way, hence the null checks. The pane goes first,
    // while the window it was created in and the reader attached to it still exist.
    void TearDown() override {
        pane.reset();
        if (top && IsWindow(top)) DestroyWindow(top);
        if (reader) reader->Release();
    }
    // Can be called again within a test to show another unit; the previous pane, window and reader
    // are taken down in the same order as in TearDown. `unit` keeps the seeded key, and Stored,
    // Comment and StoredNotes go on asking about that one.
    void Open(const std::wstring& unitKey) {
        pane.reset();
        if (top && IsWindow(top)) DestroyWindow(top);
        if (reader) reader->Release();
        reader = new ScriptedReader;
        top = CreateWindowExW(0, L"Static", L"页面笔记", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 800, 800, nullptr, nullptr,
                              nullptr, nullptr);
        pane = std::make_shared<CNotePane>();
        // The pane takes the right edge of the 800 pixel wide window, 540 + 260 = 800, which
        // leaves the left part for the reader's pages.
        MoveWindow(pane->CreateMarginalia(top), 540, 0, 260, 800, TRUE);
        IDispatch* r = reader;
        pane->AttachReader(r);
        pane->LoadNotes(unitKey, literature);
        pane->SetActive(1);
        ShowWindow(top, SW_SHOW);
        pane->SyncWithReader();
        // Drops whatever was shown while loading, so that a test finds just the messages of its
        // own actions.
        vemo::test::TakeMessageBoxes();
    }
    ISwitchboard& sb() { return vault.sb(); }
    // Reads the note back through the switchboard and not from the pane, so a non-null result
    // proves that it was stored. Any error code gives null; callers assert on that before they
    // read a field.
    std::shared_ptr<SNoteInfo> Stored(const std::wstring& posId) {
        std::shared_ptr<SNoteInfo> note;
        if (sb().GetNoteInfo(note, unit, kUser, posId, 1, -1) != 0) return nullptr;
        return note;
    }
    // The same for comment records. A record marked as removed is still returned here, with
    // nIsRemoved set, while the listing by literature leaves it out.
    std::shared_ptr<SNoteInfo> Comment(const std::wstring& posId) {
        std::shared_ptr<SNoteInfo> c;
        if (sb().GetLiteraCommentInfo(c, unit, kUser, posId, 1, -1) != 0) return nullptr;
        return c;
    }
    size_t StoredNotes() {
        RecordList<SNoteInfo> notes;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns a count.
        EXPECT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, literature, -1), 0);
        return notes.size();
    }
    // A selection of pieces reported as the reader reports them, `from` the piece the caller
    // passes to the add.
    ScriptedObject* Select(const std::vector<std::tuple<std::wstring, int, RECT, std::wstring>>& pieces) {
        // The selection has to be begun before its pieces are reported; a selection piece that
        // arrives without one is answered with 7 and not captured.
        pane->BeginNoteSelection(1);
        ScriptedObject* first = nullptr;
        for (const auto& [id, page, box, text] : pieces) {
            ScriptedObject* o = reader->Make(id, page, kSelection, ItemXml(id, page, box.left, box.top, box.right, box.bottom),
                                             text);
            // The reader's box is the same for every piece on a page, 180 x 12 and 20 below the
            // page top. Pieces of one page therefore differ in place by the geometry in their XML,
            // not by this box.
            o->box = RECT{20, ScriptedReader::PageTop(page) + 20, 200, ScriptedReader::PageTop(page) + 32};
            EXPECT_EQ(pane->OnReaderObjectChanged(0, o), 0);
            // The first piece is handed back whatever its page. An empty list gives null, which
            // AddNoteFromSelection answers with 0.
            if (!first) first = o;
        }
        return first;
    }
    const NoteStruct* Entry(const std::wstring& posId) {
        // Walks the entries of all pages, as the id alone does not tell the page. The result
        // points at the pane's own entry and is null when the note is not shown; use it before
        // anything changes the pane's notes.
        for (const auto& [page, set] : pane->PageEntries())
            for (const NoteStruct& e : set)
                if (e.sPosID == posId) return &e;
        return nullptr;
    }

    // Declared first and so destroyed last: the data server's vault outlives the other members.
    rv::VaultWithSwitchboard vault;
    std::wstring unit, literature;
    std::string pdfPath;
    // Holds the reference that came with `new`; Open and TearDown give it back with Release, so it
    // must not be deleted directly.
    ScriptedReader* reader = nullptr;
    HWND top = nullptr;
    std::shared_ptr<CNotePane> pane;
};

// A colour is converted when it has eight hex digits and starts with 00: the last three pairs are
// reversed and the first becomes FF. So 00FF8000 is split into FF, 80, 00 and gives FF0080FF.
// Other values stay, text that does not parse comes back untouched, and an XML declaration is
// dropped from text that does.
TEST(NoteAddColours, OnlyTheReadersOwnEightDigitFormIsConverted) {
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {L"<?xml version=\"1.0\"?><Item id=\"a\" Color=\"00FF8000\"/>", L"<Item id=\"a\" Color=\"FF0080FF\"/>"},
        {L"<Item id=\"a\" Color=\"FF123456\"/>", L"<Item id=\"a\" Color=\"FF123456\"/>"},
        {L"<Item id=\"a\" Color=\"00AB\"/>", L"<Item id=\"a\" Color=\"00AB\"/>"},
        {L"<Item id=\"a\" Color=\"00GG0000\"/>", L"<Item id=\"a\" Color=\"00GG0000\"/>"},
        {L"<Item id=\"a\"/>", L"<Item id=\"a\"/>"},
        {L"<R><Item Color=\"00010203\"/><Item Color=\"000000FF\"/></R>",
         L"<R><Item Color=\"FF030201\"/><Item Color=\"FFFF0000\"/></R>"},
        {L"<Item id=\"a\" Color=\"00FF8000\"", L"<Item id=\"a\" Color=\"00FF8000\""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        // The conversion works in place, so each case gets its own copy and c.in stays whole for
        // the failure text.
        std::wstring xml = c.in;
        note_pane::ConvertItemColours(xml);
        EXPECT_EQ(WideToUtf8(xml), WideToUtf8(c.out)) << WideToUtf8(c.in);
    }
    // The id becomes a folder name below Notes when a picture is saved. Letters, digits, braces,
    // hyphen and underscore pass; dots, slashes, blanks, non-ASCII letters and the empty id do
    // not.
    for (const wchar_t* plain : {L"{8E5A-11}", L"abc_DEF-9"}) EXPECT_TRUE(note_pane::IsPlainObjectId(plain)) << WideToUtf8(plain);
    for (const wchar_t* bad : {L"", L"..", L"a/b", L"a\\b", L"..\\..\\x", L"a b", L"名"})
        EXPECT_FALSE(note_pane::IsPlainObjectId(bad)) << WideToUtf8(bad);
}

// A note's title: 14 characters, but no Latin word or number cut in two.
TEST(NoteTitle, FourteenCharactersWithoutCuttingALatinWordOrNumber) {
    struct SCase {
        const wchar_t *text, *title;
    };
    // Traced: the 14th character of "TUD Contest 2026 essay" is the 0 in the middle of 2026, so
    // the title runs on to the number's end, 16 characters. "Über die Straße" grows by one, to 15.
    // When finishing the word would pass 32, the title ends before that word instead, without the
    // blank; if the word is also the first, the plain cut at 14 remains.
    const SCase cases[] = {
        {L"TUD Contest 2026 essay", L"TUD Contest 2026"},           // the number taken whole
        {L"Germany TUD Contest essay", L"Germany TUD Contest"},      // and a word
        {L"Short text", L"Short text"},                              // all of a shorter text
        {L"Exactly 14 chr", L"Exactly 14 chr"},
        {L"Fourteen chars then more", L"Fourteen chars"},            // the limit at a blank
        {L"第三页的文字，跨页第四页的文字", L"第三页的文字，跨页第四页的文"},  // Han text anywhere
        {L"德国TUD竞赛2026年论文比赛获奖名单", L"德国TUD竞赛2026年论文"},
        {L"A Pneumonoultramicroscopicsilicovolcanoconiosis case", L"A"},  // a word past 32: left out
        {L"Pneumonoultramicroscopicsilicovolcanoconiosis", L"Pneumonoultram"},  // nothing before it
        {L"Über die Straße gehen wir", L"Über die Straße"},         // accented letters are letters
    };
    for (const SCase& c : cases) EXPECT_EQ(WideToUtf8(note_pane::NoteTitleOf(c.text)), WideToUtf8(c.title)) << WideToUtf8(c.text);
}

// The caller passes the page-3 piece, yet the note is stored under {P4}: the anchor is chosen by
// page, not by which piece was passed. The other piece survives as a linked id and as a second
// item in the note's XML.
TEST_F(NoteAdd, ASelectionOverTwoPagesBecomesOneStoredNoteAnchoredOnTheLaterPage) {
    ScriptedObject* first = Select({{L"{P3}", 3, RECT{40, 100, 300, 112}, L"第三页的文字，\r\n跨页"},
                                    {L"{P4}", 4, RECT{40, 20, 200, 32}, L"第四页的文字"}});
    const std::vector<std::wstring> labels{L"甲", L"乙"};
    // The add answers 1 when the note was stored and 0 when it was refused or had nothing to work
    // on. "KnowledgePoint" is stored as type 1, "Question" as type 3.
    ASSERT_EQ(pane->AddNoteFromSelection(first, L"KnowledgePoint", &labels), 1);

    // A second client finds one note on the page-4 piece, holding both items.
    EXPECT_EQ(StoredNotes(), 1u);
    auto note = Stored(L"{P4}");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->nTypeId, 1);
    EXPECT_EQ(Count(note->sComments, L"<Item "), 2u) << WideToUtf8(note->sComments);
    EXPECT_NE(note->sComments.find(L"Note-Package FileID=\"10.1000/pane\""), std::wstring::npos);
    EXPECT_NE(note->sComments.find(L"Color=\"FF0080FF\""), std::wstring::npos) << "colours converted";
    // The pieces are joined in reading order with nothing between them, and the line break inside
    // the first is removed. That makes 9 + 6 = 15 characters, so the title, cut at 14, loses the
    // last one.
    const std::wstring text = L"第三页的文字，跨页第四页的文字";
    EXPECT_EQ(WideToUtf8(note->sTitle), WideToUtf8(text.substr(0, 14)));
    EXPECT_EQ(note->sHtmlContent.find(L"\r\n"), std::wstring::npos);
    EXPECT_EQ(WideToUtf8(note->sTxtContent), WideToUtf8(text));
    // The creation time is the Time written by ItemXml, not the moment of the add.
    EXPECT_EQ(note->sCreateTime, L"2026-12-19 10:00:00");
    RecordList<SNoteInfo> notes;
    NoteLabelMap noteLabels;
    LiteratureTitleMap titles;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuidEx(notes, noteLabels, titles, unit, kUser, literature, -1), 0);
    // The labels come grouped by a key; pooling the groups checks the names without depending on
    // that key.
    std::set<std::wstring> all;
    for (const auto& [key, set] : noteLabels) all.insert(set.begin(), set.end());
    EXPECT_EQ(all, (std::set<std::wstring>{L"甲", L"乙"}));

    // The pane shows and selects it beside the page-4 piece; the page-3 piece is its linked object.
    const NoteStruct* entry = Entry(L"{P4}");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->nPage, 4);
    EXPECT_EQ(entry->vecLinkedIds, std::vector<std::wstring>{L"{P3}"});
    ASSERT_NE(pane->SelectedItem(), nullptr);
    EXPECT_EQ(pane->SelectedItem()->note.sPosID, L"{P4}");
    // The pieces stay in the reader as the note's objects, in the mark colour.
    EXPECT_TRUE(reader->Has(L"{P3}"));
    EXPECT_TRUE(reader->Has(L"{P4}"));
    // at() throws when the id has no colour, which gtest reports as a failure of this test.
    EXPECT_EQ(pane->ColoursSet().at(L"{P4}"), 0x81c3ffu);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    // A later add that fails does not take the note's objects out of the reader.
    ScriptedObject* loose = reader->Make(L"{L1}", 1, kSelection, ItemXml(L"{L1}", 1, 1, 1, 9, 9));
    // {L1} was made in the reader but never reported to the pane, so nothing was captured for it
    // and the add gives 0. The cleanup after a failed add must be limited to that add's own
    // pieces.
    EXPECT_EQ(pane->AddNoteFromSelection(loose, L"KnowledgePoint", nullptr), 0);
    EXPECT_TRUE(reader->Has(L"{P3}"));
    EXPECT_TRUE(reader->Has(L"{P4}"));
}

// Places are compared by page and geometry, not by id: each repeated piece below has a new id and
// is refused all the same.
TEST_F(NoteAdd, ARepeatedPositionIsRefusedAndLeavesNothingBehind) {
    // This note has its anchor at {A4} and {A3} as linked object, so the cases can clash with
    // either of the two.
    ScriptedObject* first = Select({{L"{A3}", 3, RECT{40, 100, 300, 112}, L"上一页"}, {L"{A4}", 4, RECT{40, 20, 200, 32}, L"下一页"}});
    ASSERT_EQ(pane->AddNoteFromSelection(first, L"KnowledgePoint", nullptr), 1);
    struct Case {
        const char* name;
        std::vector<std::tuple<std::wstring, int, RECT, std::wstring>> pieces;
        const char* message;
    } cases[] = {
        // The same place as the shown note's anchor.
        {"anchor", {{L"{B4}", 4, RECT{40, 20, 200, 32}, L"again"}}, kSame},
        // A piece repeating the note's further (page 3) object.
        {"linked", {{L"{C3}", 3, RECT{40, 100, 300, 112}, L"again"}, {L"{C4}", 4, RECT{40, 300, 200, 312}, L"x"}}, kSameEither},
    };
    for (const Case& c : cases) {
        // Select begins a new selection for each case, so the refused pieces of one case must not
        // linger into the next.
        ScriptedObject* o = Select(c.pieces);
        EXPECT_EQ(pane->AddNoteFromSelection(o, L"KnowledgePoint", nullptr), 0) << c.name;
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{c.message}) << c.name;
        // Every piece of the refused add leaves the reader, including {C4}, whose own place was
        // free.
        for (const auto& piece : c.pieces) EXPECT_FALSE(reader->Has(std::get<0>(piece))) << c.name;
        EXPECT_TRUE(pane->PendingPieces().empty()) << c.name;
    }
    EXPECT_EQ(StoredNotes(), 1u);

    // The note goes to the note bin: its place is refused with the bin's message.
    ASSERT_EQ(pane->RemoveNote(L"{A4}", 0, 1), 1);
    // {D4} repeats the geometry of {A4}. A note in the bin still holds its place, so the add is
    // refused, but with the bin's own message.
    ScriptedObject* again = Select({{L"{D4}", 4, RECT{40, 20, 200, 32}, L"again"}});
    EXPECT_EQ(pane->AddNoteFromSelection(again, L"KnowledgePoint", nullptr), 0);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{kSameInBin});
    EXPECT_FALSE(reader->Has(L"{D4}"));

    // Without a selection begun, and without anything captured for the object: 0 and nothing shown.
    ScriptedObject* loose = reader->Make(L"{E1}", 1, kSelection, ItemXml(L"{E1}", 1, 1, 1, 9, 9));
    // Both calls find nothing to add, which is no clash of positions: they answer 0 like a
    // refusal, but without a message.
    EXPECT_EQ(pane->AddNoteFromSelection(loose, L"KnowledgePoint", nullptr), 0);
    EXPECT_EQ(pane->AddNoteFromSelection(nullptr, L"KnowledgePoint", nullptr), 0);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    EXPECT_EQ(Entry(L"{E1}"), nullptr);
}

TEST_F(NoteAdd, AnEditedNoteKeepsTheEditorsTextsAndAQuestionKeepsTheTemplates) {
    // The selected text differs from all the editor's texts and has a line break of its own, so a
    // mix-up of the two sources would show in the checks below.
    ScriptedObject* o = Select({{L"{Q1}", 1, RECT{40, 40, 200, 52}, L"选中\r\n的文字"}});
    auto edited = std::make_shared<SNoteInfo>();
    edited->sTitle = L"编辑器的标题";
    edited->sHtmlContent = L"<P>第一行\r\n第二行</P>";
    edited->sTxtContent = L"第一行\r\n第二行";
    // The editor's line breaks are kept here, whereas AddNoteFromSelection removes those of the
    // selected text.
    ASSERT_EQ(pane->AddEditedNote(edited, o, L"KnowledgePoint", nullptr), 1);
    auto note = Stored(L"{Q1}");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->sTitle, edited->sTitle);
    // The editor's texts as they are (the note XML carries their line ends as XML does: "\n").
    EXPECT_EQ(WideToUtf8(note->sHtmlContent), "<P>第一行\n第二行</P>");
    EXPECT_EQ(WideToUtf8(note->sTxtContent), "第一行\n第二行");

    ScriptedObject* q = Select({{L"{Q2}", 2, RECT{40, 40, 200, 52}, L"问题的文字"}});
    // The piece has text, but a question takes neither its title nor its shown content from it:
    // both stay empty.
    ASSERT_EQ(pane->AddNoteFromSelection(q, L"Question", nullptr), 1);
    auto question = Stored(L"{Q2}");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->nTypeId, 3);
    EXPECT_TRUE(question->sTitle.empty());
    const NoteStruct* entry = Entry(L"{Q2}");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->nType, 3);
    EXPECT_TRUE(entry->sContent.empty());
}

// A refusal by the server comes late, after the pane has accepted the pieces. The add must then
// undo everything: no entry, no selected item, no items in use, and both pieces out of the reader.
TEST_F(NoteAdd, AnAddTheDataServerDoesNotStoreIsNotShown) {
    // A position id longer than the data server keeps: it refuses the note.
    const std::wstring id = L"{" + std::wstring(100, L'F') + L"}";
    // With its braces the first id has 102 characters. The second piece has a short id and is
    // still removed along with it.
    ScriptedObject* o = Select({{id, 1, RECT{40, 40, 200, 52}, L"不会保存"}, {L"{G2}", 1, RECT{40, 60, 200, 72}, L"x"}});
    EXPECT_EQ(pane->AddNoteFromSelection(o, L"KnowledgePoint", nullptr), 0);
    EXPECT_EQ(StoredNotes(), 0u);
    EXPECT_EQ(Entry(id), nullptr);
    EXPECT_EQ(pane->SelectedItem(), nullptr);
    EXPECT_FALSE(reader->Has(id));
    EXPECT_FALSE(reader->Has(L"{G2}"));
    EXPECT_TRUE(pane->ItemsInUse().empty());
    // Nothing of it is left to refuse the same place later.
    ScriptedObject* again = Select({{L"{F3}", 1, RECT{40, 40, 200, 52}, L"保存"}});
    // {F3} lies exactly where the refused piece was. Had that place stayed among the items in use,
    // this add would be turned down as a repeat.
    EXPECT_EQ(pane->AddNoteFromSelection(again, L"KnowledgePoint", nullptr), 1);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
}

// The first argument of a report is the action: 0 for a new object, 2 for a changed one, 1 for a
// deleted one. Highlights of kind 1 are stored at once as comment records; no selection or add
// call is involved.
TEST_F(NoteAdd, ObjectReportsAnswerTheirResultCodes) {
    // A plain highlight becomes a comment record with its colours converted.
    ScriptedObject* mark = reader->Make(L"{H1}", 1, 1, ItemXml(L"{H1}", 1, 10, 10, 90, 22));
    EXPECT_EQ(pane->OnReaderObjectChanged(0, mark), 0);
    auto record = Comment(L"{H1}");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->nTypeId, kNoteTypeCommentRecord);
    EXPECT_NE(record->sComments.find(L"Color=\"FF0080FF\""), std::wstring::npos) << WideToUtf8(record->sComments);
    EXPECT_EQ(record->sLiterGuid, literature);
    // Its colour changes: the record follows.
    mark->xml = ItemXml(L"{H1}", 1, 10, 10, 90, 22, L"000000FF");
    // The pane takes the colour from the object's XML at the time of the report, and converts it
    // again: 000000FF becomes FFFF0000.
    EXPECT_EQ(pane->OnReaderObjectChanged(2, mark), 0);
    record = Comment(L"{H1}");
    ASSERT_TRUE(record);
    EXPECT_NE(record->sComments.find(L"Color=\"FFFF0000\""), std::wstring::npos) << WideToUtf8(record->sComments);
    // It is deleted: the record is marked removed.
    EXPECT_EQ(pane->OnReaderObjectChanged(1, mark), 0);
    // Deleting keeps the record and sets its flag, so it can still be fetched by its id.
    record = Comment(L"{H1}");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->nIsRemoved, 1);

    struct Case {
        const char* name;
        short action;
        int kind;
        std::wstring xml;
        long result;  // -1: not 0 (a data server's error)
    } cases[] = {
        {"selection piece without a selection", 0, kSelection, ItemXml(L"{S1}", 1, 1, 1, 9, 9), 7},
        {"item XML that does not parse", 0, 1, L"<Item id=\"{X}\"", 4},
        {"item XML without an Item", 0, 1, L"<Other id=\"{X}\"/>", 4},
        {"no id", 0, 1, L"<Item Color=\"00FF8000\"><RC l=\"1\" t=\"1\" r=\"2\" b=\"2\"/></Item>", 5},
        {"empty id", 2, 1, L"<Item id=\"\"/>", 5},
        {"a change of an object without a record", 2, 1, ItemXml(L"{NONE}", 1, 1, 1, 9, 9), -1},
    };
    for (const Case& c : cases) {
        // Each object is made under the id {C}, yet the cases without an id in the XML are
        // answered with 5: the id that counts is the one in the XML.
        ScriptedObject* o = reader->Make(L"{C}", 1, c.kind, c.xml);
        const long r = pane->OnReaderObjectChanged(c.action, o);
        // The server's own error number is passed on for a missing record, so the test requires
        // just that it is not 0.
        if (c.result == -1) EXPECT_NE(r, 0) << c.name;
        else EXPECT_EQ(r, c.result) << c.name;
    }
    EXPECT_EQ(pane->OnReaderObjectChanged(0, nullptr), 1);
    // None of the refused reports may leave a trace, neither a captured piece nor a record. The
    // list is empty although {H1} still has its removed record.
    EXPECT_TRUE(pane->PendingPieces().empty());
    RecordList<SNoteInfo> comments;
    ASSERT_EQ(sb().GetCommentsByLiterGuid(comments, unit, kUser, literature, -1), 0);
    EXPECT_TRUE(comments.empty());
    EXPECT_EQ(StoredNotes(), 0u);

    // Two items, one of which has its record already: one record is added.
    ScriptedObject* one = reader->Make(L"{T1}", 1, 1, ItemXml(L"{T1}", 1, 10, 40, 90, 52));
    EXPECT_EQ(pane->OnReaderObjectChanged(0, one), 0);
    ScriptedObject* both = reader->Make(L"{T2}", 1, 1,
                                        L"<Items>" + ItemXml(L"{T1}", 1, 10, 40, 90, 52) + ItemXml(L"{T2}", 1, 10, 60, 90, 72) +
                                            L"</Items>");
    // {T1} already has its record, which must not make the whole report fail nor be stored twice;
    // {T2} is still added.
    EXPECT_EQ(pane->OnReaderObjectChanged(0, both), 0);
    comments.clear();
    ASSERT_EQ(sb().GetCommentsByLiterGuid(comments, unit, kUser, literature, -1), 0);
    std::set<std::wstring> ids;
    for (const auto& c : comments) ids.insert(c->sPosID);
    // The removed record of {H1} is not listed.
    EXPECT_EQ(ids, (std::set<std::wstring>{L"{T1}", L"{T2}"}));
    // The set hides duplicates, so equal sizes are what proves that {T1} has a single record.
    EXPECT_EQ(comments.size(), ids.size());
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
}

// Both actions are answered with 2 in these units. The difference is the message: a new object
// brings it up, a deletion does not.
TEST_F(NoteAdd, TheBuiltInUnitsRefuseEveryChangeButDeletionsSilently) {
    for (const wchar_t* builtIn : {L"TempRead", L"BroswerImport"}) {
        // Opening again brings a new reader, so {H1} can be made afresh for each unit, and an
        // empty message log.
        Open(builtIn);
        ScriptedObject* mark = reader->Make(L"{H1}", 1, 1, ItemXml(L"{H1}", 1, 10, 10, 90, 22));
        EXPECT_EQ(pane->OnReaderObjectChanged(0, mark), 2);
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{kNotInUnit});
        EXPECT_EQ(pane->OnReaderObjectChanged(1, mark), 2);
        EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
        EXPECT_FALSE(Comment(L"{H1}"));
    }
}

// At 96 pixels per inch, 1/7200 inch units divide by 75: 5400 gives 72, 20400 gives 272 and 12900
// gives 172. The XML also holds a tiny RC, so these numbers show that the two PT points decide the
// rectangle.
TEST_F(NoteAdd, AMarkedAreaBecomesAPictureNoteOfThatAreaOfThePage) {
    // A comment rectangle at 72,72 with 200 x 100 pixels (two PT points in 1/7200 inch: 54, 54 to 204, 129 points).
    std::wstring xml = L"<Item id=\"{AREA-1}\" Type=\"Rectangle\" Color=\"000000FF\" IsComment=\"1\" Page=\"1\" "
                       L"Time=\"2026-12-19 11:00:00\"><PT x=\"5400\" y=\"5400\"/><PT x=\"20400\" y=\"12900\"/>"
                       L"<RC l=\"1\" t=\"1\" r=\"2\" b=\"2\"/></Item>";
    ScriptedObject* area = reader->Make(L"{AREA-1}", 1, 4, xml, L"", true);
    ASSERT_EQ(pane->OnReaderObjectChanged(0, area), 0);
    // Checked before the at() calls, so that a missing capture fails here and not as an exception.
    ASSERT_EQ(pane->PendingPieces().count(L"{AREA-1}"), 1u);
    const RECT rc = pane->PendingPieces().at(L"{AREA-1}").rc;
    EXPECT_EQ(rc.left, 72);
    EXPECT_EQ(rc.top, 72);
    EXPECT_EQ(rc.right, 272);
    EXPECT_EQ(rc.bottom, 172);
    // A named string is needed: the matches in `m` are iterators into it, and m[1] is read again
    // below for the file path and the note's HTML.
    const std::wstring text = pane->PendingTexts().at(L"{AREA-1}");
    std::wsmatch m;
    ASSERT_TRUE(std::regex_match(text, m, std::wregex(L"<IMG src=\"\\./Note/([0-9A-F]{32})\\.bmp\">"))) << WideToUtf8(text);

    // The picture lies in the object's note folder under the user's sync folder.
    std::wstring root;
    ASSERT_EQ(sb().GetSyncRootPath(root, unit, kUser), 0);
    // The folder is named after the object id, and the file after the 32 hex digits in the
    // captured IMG tag. The sync root is joined without a separator, so it has to end with one.
    const fs::path picture = vemo::platform::NativePath(root + L"Notes\\{AREA-1}\\Note\\" + m[1].str() + L".bmp");
    marginalia_test::BmpFile bmp;
    ASSERT_TRUE(bmp.Load(picture)) << picture;
    EXPECT_EQ(bmp.width, 200);
    EXPECT_EQ(bmp.height, 100);
    int pw = 0, ph = 0;
    const std::vector<unsigned> page = marginalia_test::PopplerPage(pdfPath, 1, &pw, &ph);
    ASSERT_FALSE(page.empty());
    int dark = 0;
    // The offset 72, 72 places the picture's first pixel on Poppler's page. A match alone would
    // also hold for two blank areas, hence the count of dark pixels.
    EXPECT_EQ(marginalia_test::DifferingPixels(bmp, page, pw, 72, 72, 8, &dark), 0);
    EXPECT_GT(dark, 0) << "the area holds some of the page's text";

    // The note made of it refers to the picture relatively and has the picture title.
    ASSERT_EQ(pane->AddNoteFromSelection(area, L"Note", nullptr), 1);
    auto note = Stored(L"{AREA-1}");
    ASSERT_TRUE(note);
    EXPECT_NE(note->sHtmlContent.find(L"src=\"./Note/" + m[1].str() + L".bmp\""), std::wstring::npos)
        << WideToUtf8(note->sHtmlContent);
    // The area was captured without text, so there is nothing to cut a title from and the fixed
    // picture title is used.
    EXPECT_EQ(note->sTitle, L"图片笔记");
    EXPECT_TRUE(note->sTxtContent.empty()) << "no plain text is stored once a picture was captured";

    // An object id that would leave the notes folder gets no picture.
    std::wstring evil = xml;
    // The id {AREA-1} is 8 characters long, so this swaps just the id and leaves the geometry
    // valid: a missing picture can then come from the id alone.
    evil.replace(evil.find(L"{AREA-1}"), 8, L"..\\..\\x");
    ScriptedObject* outside = reader->Make(L"..\\..\\x", 1, 4, evil, L"", true);
    // The report itself succeeds and the piece is captured; its text is merely empty, as no
    // picture was written.
    EXPECT_EQ(pane->OnReaderObjectChanged(0, outside), 0);
    EXPECT_TRUE(pane->PendingTexts().at(L"..\\..\\x").empty());
    EXPECT_FALSE(fs::exists(fs::path(vemo::platform::NativePath(root)).parent_path() / "x"));
}

TEST_F(NoteAdd, AKnowledgePointIsMadeAtOnceAndARefusalAnswersSix) {
    const std::wstring xml = L"<Item id=\"{K1}\" Type=\"Highlight\" Color=\"0000FF00\" IsComment=\"1\" Page=\"2\" "
                             L"Time=\"2026-12-19 12:00:00\"><RC l=\"4000\" t=\"4000\" r=\"20000\" b=\"5200\"/></Item>";
    ScriptedObject* point = reader->Make(L"{K1}", 2, pane_reader::kKnowledgePointKind, xml, L"知识点的文字");
    // For this kind the report does the whole add: no selection is begun and AddNoteFromSelection
    // is not called. The object's text becomes the title.
    EXPECT_EQ(pane->OnReaderObjectChanged(0, point), 0);
    auto note = Stored(L"{K1}");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->nTypeId, 1);
    EXPECT_EQ(note->sTitle, L"知识点的文字");
    // The same place again is refused (the pane shows why): 6.
    ScriptedObject* again = reader->Make(L"{K2}", 2, pane_reader::kKnowledgePointKind,
                                         std::regex_replace(xml, std::wregex(L"\\{K1\\}"), L"{K2}"), L"又一次");
    // {K2} keeps the geometry of {K1}. The refusal that the add calls answer with 0 comes back as
    // 6 here, since 0 means success for a report.
    EXPECT_EQ(pane->OnReaderObjectChanged(0, again), 6);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{kSame});
    EXPECT_FALSE(reader->Has(L"{K2}"));
    EXPECT_EQ(StoredNotes(), 1u);
}

// ---- The snapshot and GUID verbs, in their own process ----------------------------------------

std::vector<std::string> Tool(const std::vector<std::string>& args) {
    // The output is read to its end before waiting, since a child stuck on a full pipe would never
    // exit. The exit code must be 0 for every call: a refused snapshot is told by its "result 0"
    // line, not by the exit code.
    vemo::test::ChildProcess tool("host-marginalia-notes", args);
    std::vector<std::string> lines = tool.RemainingLines();
    EXPECT_EQ(tool.Wait(), 0) << tool.ErrorText();
    return lines;
}

// The steps build on each other: the engine is linked in only after the first snapshot, which has
// to run without it, and all snapshots write to the same file.
TEST(NoteSnapshot, TheEngineDrawsAnAreaIntoABmpAndRefusesWhatIsNoArea) {
    const fs::path root = vemo::test::Root();
    const fs::path engine = root / "Program Files" / "Common Files" / "Ostar" / "Bin";
    const std::string doc = (root / "a4.pdf").string();
    ASSERT_TRUE(pdf::WriteTextPdf(doc, 2, 595, 842, "a line of the page"));
    const std::string out = (root / "out.bmp").string();
    const auto snapshot = [&](const std::string& file, const std::vector<std::string>& area) {
        std::vector<std::string> args{"snapshot", file, out};
        args.insert(args.end(), area.begin(), area.end());
        return Tool(args);
    };
    const std::vector<std::string> good{"--page", "1", "--x", "0", "--y", "0", "--w", "600", "--h", "400"};
    // Without the engine nothing is written (and the routine does not fail).
    EXPECT_EQ(snapshot(doc, good), std::vector<std::string>{"result 1"});
    // The answer is 1 both with and without the engine, so the existence of the file is what tells
    // the two apart.
    EXPECT_FALSE(fs::exists(out));
    fs::create_directories(engine);
    for (const char* lib : {"Leafscan.so", "Pixmill.so"}) fs::create_symlink(vemo::test::BinDir() / lib, engine / lib);
    EXPECT_EQ(snapshot(doc, good), std::vector<std::string>{"result 1"});
    marginalia_test::BmpFile bmp;
    ASSERT_TRUE(bmp.Load(out));
        EXPECT_EQ(bmp.width, 600);
    EXPECT_EQ(bmp.height, 400);
    // GDI+ must be started before a Bitmap is made. The Bitmap sits in an inner block so that it
    // is destroyed before GdiplusShutdown; destroying it afterwards would call into a library
    // already shut down.
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    {
        Gdiplus::Bitmap read(Utf8ToWide(out).c_str());
        EXPECT_EQ(read.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(read.GetWidth(), 600u);
    }
    Gdiplus::GdiplusShutdown(token);

    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> area;
    } refused[] = {
        {"a file that is no document", (root / "none.pdf").string(), good},
        {"a page outside", doc, {"--page", "9", "--x", "0", "--y", "0", "--w", "10", "--h", "10"}},
        {"an area off the page", doc, {"--page", "1", "--x", "5000", "--y", "0", "--w", "10", "--h", "10"}},
        {"an empty area", doc, {"--page", "1", "--x", "0", "--y", "0", "--w", "0", "--h", "10"}},
        {"a negative area", doc, {"--page", "1", "--x", "0", "--y", "0", "--w", "10", "--h", "-5"}},
    };
    for (const Case& c : refused) {
        // The file of an earlier snapshot has to go first, or the check below would find that one.
        fs::remove(out);
        EXPECT_EQ(snapshot(c.file, c.area), std::vector<std::string>{"result 0"}) << c.name;
        EXPECT_FALSE(fs::exists(out)) << c.name;
    }
    // A huge area is cut to the page: no huge bitmap.
    EXPECT_EQ(snapshot(doc, {"--page", "2", "--x", "700", "--y", "1000", "--w", "2000000000", "--h", "2000000000"}),
              std::vector<std::string>{"result 1"});
    ASSERT_TRUE(bmp.Load(out));
    // The page is 595 x 842 points, at 96 pixels per inch 793.3 x 1122.7, rounded to 793 x 1123.
    // Starting at 700, 1000, what is left of the page is 93 x 123.
    EXPECT_EQ(bmp.width, 793 - 700);
    EXPECT_EQ(bmp.height, 1123 - 1000);

    std::set<std::string> guids;
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::string> line = Tool({"guid"});
        ASSERT_EQ(line.size(), 1u);
        // The 32 digits without hyphens are those of a random (version 4) GUID: the 13th is 4 and
        // the 17th is 8, 9, A or B. The pattern adds up as 12 + 1 + 3 + 1 + 15.
        EXPECT_TRUE(std::regex_match(line[0], std::regex("[0-9A-F]{12}4[0-9A-F]{3}[89AB][0-9A-F]{15}"))) << line[0];
        guids.insert(line[0]);
    }
    // Each value comes from a new process, so a generator that starts from the same state each
    // time would fail here.
    EXPECT_EQ(guids.size(), 3u);
}

// BMP is the fallback for anything not recognised. The cases fix the matching: it is
// case-sensitive (a.PNG gives BMP), it ignores a dot in a folder name, and it accepts further
// letters after a known extension (a.pngx gives PNG).
TEST(NoteSnapshot, TheEncoderFollowsTheExtension) {
    struct Case {
        const wchar_t* name;
        const char* mime;
    } cases[] = {{L"a.png", "image/png"},  {L"a.jpg", "image/jpeg"}, {L"a.jpeg", "image/jpeg"}, {L"a.gif", "image/gif"},
                 {L"a.bmp", "image/bmp"},  {L"a.PNG", "image/bmp"},  {L"a", "image/bmp"},       {L"dir.png/a", "image/bmp"},
                 {L"a.pngx", "image/png"}};
    UINT count = 0, size = 0;
    ASSERT_EQ(Gdiplus::GetImageEncodersSize(&count, &size), Gdiplus::Ok);
    // The size is in bytes and covers more than the array: the strings that the entries point to,
    // MimeType among them, lie in the same buffer. It therefore has to live as long as `codecs` is
    // read.
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(Gdiplus::GetImageEncoders(count, size, codecs), Gdiplus::Ok);
    for (const Case& c : cases) {
        CLSID id{};
        const int index = FindImageEncoder(c.name, &id);
        // Must stop the test on a negative index, since the next lines use it to address the
        // encoder list.
        ASSERT_GE(index, 0) << WideToUtf8(c.name);
        EXPECT_EQ(WideToUtf8(codecs[index].MimeType), c.mime) << WideToUtf8(c.name);
        // The index and the CLSID are two separate results of the call; both have to name the same
        // encoder.
        EXPECT_TRUE(IsEqualGUID(id, codecs[index].Clsid));
    }
}

}  // namespace
