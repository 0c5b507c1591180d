// Notes on the real database: adding with labels, reading, lists, counts, the five grouped
// sort orders, sort nodes, changes by mask; and the plain text of note bodies.

#include <gtest/gtest.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Text/Unicode.h"

using namespace storage_test;

// Pins the order of the steps. Surrounding whitespace goes first, tags are cut from "<" to the
// next ">", and entities are replaced only if the trimmed input began with "<". A ">" without an
// opening "<" is plain text, as in "a>b<c>d", which gives "a>bd".
TEST(NoteText, PlainTextOfHtml) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"<p>a&amp;b</p>", L"a&b"},
        {L"a &amp; b", L"a &amp; b"},                        // not HTML: entities stay
        {L"x <b>y</b> &amp;z", L"x y &amp;z"},               // tags in the middle only
        {L"<p unclosed &amp;", L"<p unclosed &"},            // no ">": everything stays
        {L"<a><b", L"<b"},
        {L"a>b<c>d", L"a>bd"},
        {L"<i>&AMP; &#38; &quot;x</i>", L"&AMP; &#38; x"},  // case-sensitive, no numbers, quot removed
        {L"<p>&amp;lt;</p>", L"&lt;"},
        {L"<p>&amp;quot;</p>", L""},                         // "&amp;" first makes "&quot;", which goes
        {L" \t<p>&nbsp;&cent;&pound;&yen;&euro;&sect;&copy;&reg;&trade;&times;&divide;</p>\r\n",
         L" \uFFE0\u00A3\u00A5\u20AC\u00A7\u00A9\u00AE\u2122\u00D7\u00F7"},
        {L"<!-- a > b --><script>x</script>text", L" b -->xtext"},  // comments are not treated apart
        {L"", L""},
    };
    for (const auto& [html, text] : cases) EXPECT_EQ(HtmlToPlainText(html), text) << vemo::text::WideToUtf8(html);

    // Many tags: one pass keeps every bit of text in order.
    std::wstring big, expected;
    // The digits run 0 to 9 and start over, so a lost or swapped piece shows in the comparison.
    // The result must be 50000 characters long, one for each span.
    for (int i = 0; i < 50000; ++i) {
        big += L"<span class=\"c\">" + std::to_wstring(i % 10) + L"</span>";
        expected += std::to_wstring(i % 10);
    }
    EXPECT_EQ(HtmlToPlainText(big), expected);
}

namespace {

// Gives each test a unit of its own. The helpers write into that unit for that user, so a test
// that needs a note elsewhere has to move it by SQL.
class NotesTest : public StorageTest {
protected:
    // The base class comes first because AddVun needs its database. AddVun fills vun, which the
    // helpers depend on; if the assertion fails, gtest does not run the test body.
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"Notes";
        ASSERT_EQ(db()->AddVun(v, user, vun), 0);
    }
    // Builds a note in memory; nothing is stored until Add. Type 1 is the ordinary note that the
    // plain lists return, and 10 marks a comment. The body is the title in a paragraph, so a test
    // can predict it.
    std::shared_ptr<SNoteInfo> Note(const std::wstring& title, const std::wstring& lit = L"", int importance = 0,
                                    int type = 1) {
        auto n = std::make_shared<SNoteInfo>();
        n->sTitle = title;
        n->sLiterGuid = lit;
        n->nImportance = importance;
        n->nTypeId = type;
        n->sHtmlContent = L"<p>" + title + L"</p>";
        return n;
    }
    // AddNote writes the new id into the object it is given, and Add hands that back. The check is
    // an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    std::wstring Add(std::shared_ptr<SNoteInfo> n, const std::vector<std::wstring>& labels = {}) {
        EXPECT_EQ(db()->AddNote(n, labels, vun, user), 0);
        return n->sNoteGuid;
    }
    // Inserts the row directly and returns its id. The values go into the statement as they are,
    // so a title passed here must not contain a quote.
    std::wstring Literature(const std::wstring& title, const std::wstring& knowledge = L"") {
        std::wstring id = CreateGuidString();
        Exec(L"insert into litera_info (literature_id, user_id, title, knowledge_id) values ('" + id + L"', '" + user +
             L"', '" + title + L"', '" + knowledge + L"')");
        return id;
    }
    // Overwrites the times stamped by AddNote, so that sorting and date ranges work on known days
    // instead of the moment of the run.
    void Times(const std::wstring& note, const std::wstring& created, const std::wstring& modified) {
        Exec(L"update note_content set create_time = '" + created + L"', local_modify_time = '" + modified +
             L"' where note_id = '" + note + L"'");
    }
    // Group by group: its literature title and its notes' titles.
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> Groups(unsigned kind, int desc) {
        // Flattens the result to titles so that a whole grouping can be compared at once. The
        // empty literature id means the unit's notes are not narrowed to one literature.
        std::vector<std::shared_ptr<SLiteratureNotes>> out;
        EXPECT_EQ(db()->GetSortNoteInfoByLiterGuid(out, vun, user, L"", kind, desc, -1), 0);
        std::vector<std::pair<std::wstring, std::vector<std::wstring>>> g;
        for (auto& grp : out) {
            std::vector<std::wstring> titles;
            for (auto& n : grp->vecNotes) titles.push_back(n->sTitle);
            g.emplace_back(grp->sLiterTitle, titles);
        }
        return g;
    }
    std::wstring user, vun;
};

using GroupList = std::vector<std::pair<std::wstring, std::vector<std::wstring>>>;

}  // namespace

TEST_F(NotesTest, NotesAreAddedReadAndRecycled) {
    std::wstring lit = Literature(L"Paper", L"K1");
    // The quote, the backslash and a character outside the 16-bit range must come back unchanged
    // when the title is read below.
    auto n = Note(L"first 'note' \\ 😀");
    n->sKnowledgeId = L"K1";
    n->sPosID = L"pos-1";
    n->nIsCompiled = 5;
    std::wstring id = Add(n, {L"red", L"blue"});
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(n->sLiterGuid, lit);  // found through the knowledge id
    EXPECT_EQ(n->sVunGuid, vun);
    EXPECT_EQ(n->sUserId, user);
    EXPECT_EQ(Cell(L"select count(*) from label_note where note_id = '" + id + L"' and is_removed = 0"), "2");
    // At insertion both times are equal; the second condition rules out a zero date, which would
    // also be equal.
    EXPECT_EQ(Cell(L"select local_modify_time = create_time and create_time > '2000-01-01' from note_content where "
                   L"note_id = '" + id + L"'"),
              "1");

    std::shared_ptr<SNoteInfo> got;
    // With key kind 0, the GUID, the unit may be empty. The mask passed in comes back in nMask,
    // and the 5 given for nIsCompiled is read back as 1.
    ASSERT_EQ(db()->GetNoteInfo(got, L"", user, id, 0, 0x30, 0), 0);
    EXPECT_EQ(got->sTitle, n->sTitle);
    EXPECT_EQ(got->sHtmlContent, n->sHtmlContent);
    EXPECT_EQ(got->sKnowledgeId, L"K1");
    EXPECT_EQ(got->nIsCompiled, 1);
    EXPECT_EQ(got->nIsModify, 1);
    EXPECT_EQ(got->nMask, 0x30);
    ASSERT_EQ(db()->GetNoteInfo(got, vun, user, L"pos-1", 1, -1, 0), 0);
    EXPECT_EQ(got->sNoteGuid, id);
    // Holds the same object, so the pointer comparison after the two failed lookups proves that a
    // failure leaves the output alone.
    std::shared_ptr<SNoteInfo> keep = got;
    EXPECT_EQ(db()->GetNoteInfo(got, vun, user, L"pos-1", 2, -1, 0), DB_ERR_BAD_STATEMENT);
    EXPECT_EQ(db()->GetNoteInfo(got, L"other-unit", user, L"pos-1", 1, -1, 0), DB_ERR_ROW_NOT_FOUND);
    EXPECT_EQ(got, keep);

    // The same GUID twice: the insert fails and no label is added.
    auto dup = Note(L"dup");
    dup->sNoteGuid = id;
    // The label must not outlive the failed insert, or it would hang on the note that already has
    // this GUID.
    EXPECT_NE(db()->AddNote(dup, {L"green"}, vun, user), 0);
    EXPECT_EQ(Cell(L"select count(*) from label_note where label_text = 'green'"), "0");

    // Knowledge id "0" or unknown: the note's own literature stays.
    auto zero = Note(L"zero", L"own");
    zero->sKnowledgeId = L"0";
    Add(zero);
    EXPECT_EQ(zero->sLiterGuid, L"own");
    auto unknown = Note(L"unknown", L"own");
    unknown->sKnowledgeId = L"K-none";
    Add(unknown);
    EXPECT_EQ(unknown->sLiterGuid, L"own");

    // Comments (kind 10) only with the flag; two notes at one position are no answer.
    auto comment = Note(L"comment", L"", 0, 10);
    std::wstring cid = Add(comment);
    // The comment is asked for by its own GUID, so it is the flag in the last argument alone that
    // decides between not found and found.
    EXPECT_EQ(db()->GetNoteInfo(got, vun, user, cid, 0, -1, 0), DB_ERR_ROW_NOT_FOUND);
    EXPECT_EQ(db()->GetNoteInfo(got, vun, user, cid, 0, -1, 1), 0);
    auto twin = Note(L"twin");
    twin->sPosID = L"pos-1";
    Add(twin);
    // pos-1 now belongs to two notes, so a lookup that worked before the twin was added reports no
    // row instead of choosing one.
    EXPECT_EQ(db()->GetNoteInfo(got, vun, user, L"pos-1", 1, -1, 0), DB_ERR_ROW_NOT_FOUND);

    // Into the recycle bin: by GUID (a missing one is no error) or by position.
    EXPECT_EQ(db()->DelNote(L"missing", vun, user, 0), 0);
    // A position must first lead to a note, so an unknown one is an error, unlike an unknown GUID.
    EXPECT_EQ(db()->DelNote(L"no-pos", vun, user, 1), DB_ERR_ROW_NOT_FOUND);
    ASSERT_EQ(db()->DelNote(zero->sNoteGuid, vun, user, 0), 0);
    EXPECT_EQ(Cell(L"select concat(is_recycled, is_modify) from note_content where note_id = '" + zero->sNoteGuid +
                   L"'"),
              "11");
}

TEST_F(NotesTest, ExistsWhileNeitherTheNoteNorItsUnitIsRemoved) {
    // Being in the recycle bin does not end a note's existence; the removed flag does.
    const std::wstring live = Add(Note(L"live")), recycled = Add(Note(L"recycled")), removed = Add(Note(L"removed"));
    ASSERT_EQ(db()->DelNote(recycled, vun, user, 0), 0);
    Exec(L"update note_content set is_removed = 1 where note_id = '" + removed + L"'");
    auto other = std::make_shared<SVunInfo>();
    other->sVunName = L"Gone";
    std::wstring gone;
    ASSERT_EQ(db()->AddVun(other, user, gone), 0);
    const std::wstring inGone = Add(Note(L"in a removed unit"));
    // Add stores into the fixture's unit, so the note is moved by SQL. Its own is_removed is not
    // set, which leaves the unit's flag as the reason for the answer 0.
    Exec(L"update note_content set vun_id = '" + gone + L"' where note_id = '" + inGone + L"'");
    Exec(L"update vun_info set is_removed = 1 where vun_id = '" + gone + L"'");
    // The last id would make a condition true if it were spliced into the SQL unquoted; it has to
    // be compared as plain text and match nothing.
    const std::pair<std::wstring, int> cases[] = {{live, 1},   {recycled, 1},        {removed, 0},
                                                  {inGone, 0}, {L"no-such-note", 0}, {L"x' or '1' = '1", 0}};
    for (const auto& [id, want] : cases) {
        // Starting from -1 shows that the call sets the value itself. An absent note is an answer
        // of 0 with a successful return, not an error.
        int found = -1;
        EXPECT_EQ(db()->IsNoteExist(found, id, user), 0);
        EXPECT_EQ(found, want) << vemo::text::WideToUtf8(id);
    }
}

TEST_F(NotesTest, PlainListsAndCounts) {
    std::wstring lit = Literature(L"L");
    // Five notes have importance 3, but only a and b should be listed: the others are of type 2, a
    // comment, and in the recycle bin.
    std::wstring a = Add(Note(L"a", lit, 3)), b = Add(Note(L"b", L"", 3));
    Add(Note(L"kind2", lit, 3, 2));
    Add(Note(L"comment", lit, 3, 10));
    std::wstring binned = Add(Note(L"binned", lit, 3));
    ASSERT_EQ(db()->DelNote(binned, vun, user, 0), 0);
    Times(a, L"2021-01-01 00:00:00", L"2021-02-01 00:00:00");
    Times(b, L"2021-01-01 00:00:00", L"2021-02-03 00:00:00");

    std::vector<std::shared_ptr<SNoteInfo>> v;
    ASSERT_EQ(db()->GetNoteInfoByLiterGuid(v, vun, user, lit, -1), 0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]->sTitle, L"a");
    v.clear();
    ASSERT_EQ(db()->GetNoteInfoByLiterGuid(v, vun, user, L"", -1), 0);
    EXPECT_EQ(v.size(), 2u);
    v.clear();
    // No match is a success with an empty list here, whereas the lists by importance and by time
    // return DB_ERR_ROW_NOT_FOUND. The counts report 0 with success.
    EXPECT_EQ(db()->GetNoteInfoByLiterGuid(v, vun, user, L"nothing", -1), 0);
    EXPECT_TRUE(v.empty());
    int n = -1;
    ASSERT_EQ(db()->GetNoteNumByLiterGuid(n, vun, user, L""), 0);
    EXPECT_EQ(n, 2);

    ASSERT_EQ(db()->GetNoteInfoByImportance(v, vun, user, 3, -1), 0);
    EXPECT_EQ(v.size(), 2u);
    v.clear();
    EXPECT_EQ(db()->GetNoteInfoByImportance(v, vun, user, 5, -1), DB_ERR_ROW_NOT_FOUND);
    ASSERT_EQ(db()->GetNoteNumByImportance(n, vun, user, 5), 0);
    EXPECT_EQ(n, 0);

    // Both bounds of the time range count.
    ASSERT_EQ(db()->GetNoteInfoByTime(v, vun, user, L"2021-02-01 00:00:00", L"2021-02-03 00:00:00", -1), 0);
    EXPECT_EQ(v.size(), 2u);
    // One second past the modification of a leaves b alone. Both creation times lie in January,
    // outside the range, so it is the modification time that is compared.
    ASSERT_EQ(db()->GetNoteNumByTime(n, vun, user, L"2021-02-01 00:00:01", L"2021-02-03 00:00:00"), 0);
    EXPECT_EQ(n, 1);
    v.clear();
    EXPECT_EQ(db()->GetNoteInfoByTime(v, vun, user, L"2020-01-01", L"2020-02-01", -1), DB_ERR_ROW_NOT_FOUND);
}

TEST_F(NotesTest, GroupedListsInTheFiveSortOrders) {
    // Two literatures with the same title: their notes interleave in the order of kinds 3 and 4.
    std::wstring l1 = Literature(L"Same"), l2 = Literature(L"Same"), l3 = Literature(L"Alpha");
    std::wstring n1 = Add(Note(L"北京", l1)), n2 = Add(Note(L"上海", l2)), n3 = Add(Note(L"安徽", l1));
    std::wstring n4 = Add(Note(L"n4", l3)), n5 = Add(Note(L"n5"));
    // The times are chosen so that the orders differ. n1 and n5 share a creation day, so five
    // notes make four groups by creation date; by modification date they fall on three days, two
    // of them with two notes.
    Times(n1, L"2021-01-01 10:00:00", L"2021-03-01 10:00:00");
    Times(n2, L"2021-01-02 10:00:00", L"2021-03-01 11:00:00");
    Times(n3, L"2021-01-03 10:00:00", L"2021-03-02 10:00:00");
    Times(n4, L"2021-01-04 10:00:00", L"2021-03-02 11:00:00");
    Times(n5, L"2021-01-01 09:00:00", L"2021-03-03 10:00:00");

    // Kind 0: one group, its literature that of the first note; titles in GBK (pinyin) order:
    // 安徽 (an), 北京 (bei), 上海 (shang), after the Latin ones.
    GroupList g0 = Groups(0, 0);
    // n4 sorts first and belongs to l3, which is why the single group is called Alpha although it
    // holds notes of other literatures and one of none.
    EXPECT_EQ(g0, (GroupList{{L"Alpha", {L"n4", L"n5", L"安徽", L"北京", L"上海"}}}));
    EXPECT_EQ(Groups(0, 1)[0].second.front(), L"上海");
    // Kind 1 by modification date, newest first.
    EXPECT_EQ(Groups(1, 1), (GroupList{{L"", {L"n5"}}, {L"Alpha", {L"n4", L"安徽"}}, {L"Same", {L"上海", L"北京"}}}));
    // Kind 2 by creation date.
    EXPECT_EQ(Groups(2, 0).size(), 4u);
    // Kinds 3 and 4: literature title, then creation; each note in the group of its own
    // literature even when another literature's note came between.
    GroupList g3 = Groups(3, 0);
    // By title and creation the notes of the two "Same" literatures come as n1 (l1), n2 (l2), n3
    // (l1). n3 must go back to the group opened by n1, so grouping compares the literature id, not
    // the title or just the previous note.
    EXPECT_EQ(g3, (GroupList{{L"", {L"n5"}}, {L"Alpha", {L"n4"}}, {L"Same", {L"北京", L"安徽"}},
                             {L"Same", {L"上海"}}}));
    EXPECT_EQ(Groups(4, 0), g3);
    std::vector<std::shared_ptr<SLiteratureNotes>> out;
    ASSERT_EQ(db()->GetSortNoteInfoByLiterGuid(out, vun, user, L"", 3, 0, -1), 0);
    EXPECT_EQ(out[2]->sLiterGuid, l1);
    // The group's dates are those of its first note, n1; n3 in the same group was modified a day
    // later.
    EXPECT_EQ(out[2]->sCreateDate, L"2021-01-01");
    EXPECT_EQ(out[2]->sModifyDate, L"2021-03-01");
    EXPECT_EQ(out[2]->vecNotes[0]->sNoteGuid, n1);
    // Kind 5 and above: nothing, and what the output held stays.
    ASSERT_EQ(db()->GetSortNoteInfoByLiterGuid(out, vun, user, L"", 5, 0, -1), 0);
    // The four groups are those of the kind 3 call above.
    EXPECT_EQ(out.size(), 4u);

    // The other grouped forms select by literature, importance and time.
    out.clear();
    // l1 holds n1 and n3, created on different days, so kind 2 gives two groups.
    ASSERT_EQ(db()->GetSortNoteInfoByLiterGuid(out, vun, user, l1, 2, 0, -1), 0);
    EXPECT_EQ(out.size(), 2u);
    out.clear();
    // n2 and n4 belong to different literatures, so selecting importance 2 and grouping by kind 3
    // gives two groups of one note.
    Exec(L"update note_content set importance = 2 where note_id in ('" + n2 + L"', '" + n4 + L"')");
    ASSERT_EQ(db()->GetNoteInfoByImportanceEx(out, vun, user, 2, 3, 0, -1), 0);
    ASSERT_EQ(out.size(), 2u);
    out.clear();
    // The range covers 2 March, when n3 and n4 were modified; grouped by modification date they
    // form one group.
    ASSERT_EQ(db()->GetNoteInfoByTimeEx(out, vun, user, 1, 0, L"2021-03-02 00:00:00", L"2021-03-02 23:59:59", -1),
              0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->vecNotes.size(), 2u);

    std::map<std::wstring, std::wstring> titles;
    ASSERT_EQ(db()->GetVunAllNoteLiterInfo(titles, vun, user), 0);
    // n5 has no literature and adds no entry, and l1 appears once although two notes use it.
    EXPECT_EQ(titles, (std::map<std::wstring, std::wstring>{{l1, L"Same"}, {l2, L"Same"}, {l3, L"Alpha"}}));
}

TEST_F(NotesTest, SortNodesOfTheNotesTree) {
    auto node = std::make_shared<SNoteSortInfo>();
    // The last argument says whether a missing node may be created: 0 reports it as not recorded,
    // 1 makes it with the defaults checked below. Type 12 is not created even with 1.
    EXPECT_EQ(db()->GetNoteSortInfo(node, vun, 8, L"", 0), DB_ERR_NOT_RECORDED);
    ASSERT_EQ(db()->GetNoteSortInfo(node, vun, 8, L"", 1), 0);
    EXPECT_EQ(node->nNodeType, 8);
    EXPECT_EQ(node->nSortID, 4);
    EXPECT_EQ(node->nSortDesc, 0);
    EXPECT_EQ(node->sNodeText, L"所有笔记");
    EXPECT_EQ(node->sSortName, L"按文献标题");
    EXPECT_EQ(node->sVunGuid, vun);
    EXPECT_EQ(node->nMask, -1);
    EXPECT_GT(node->nID, 0);
    const int id = node->nID;
    ASSERT_EQ(db()->GetNoteSortInfo(node, vun, 8, L"", 1), 0);
    EXPECT_EQ(node->nID, id);  // read, not made again
    EXPECT_EQ(db()->GetNoteSortInfo(node, vun, 12, L"", 1), DB_ERR_NOT_RECORDED);

    // Label nodes (kind 6) are told apart by their text.
    auto red = std::make_shared<SNoteSortInfo>(), blue = std::make_shared<SNoteSortInfo>();
    ASSERT_EQ(db()->GetNoteSortInfo(red, vun, 6, L"red 'x'", 1), 0);
    ASSERT_EQ(db()->GetNoteSortInfo(blue, vun, 6, L"blue", 1), 0);
    EXPECT_EQ(red->sNodeText, L"red 'x'");
    EXPECT_EQ(red->sSortName, L"按文献标题");
    EXPECT_NE(red->nID, blue->nID);
    auto change = std::make_shared<SNoteSortInfo>();
    // 4 selects the sort id and 8 the direction. The display name is not set here, yet it changes
    // on reading, so it follows from the sort id.
    change->nMask = 4 | 8;
    change->nSortID = 1;
    change->nSortDesc = 1;
    ASSERT_EQ(db()->UpdateNoteSortInfo(change, vun, 6, L"red 'x'"), 0);
    // Read with 0, so a node lost by the update would fail here instead of being made anew. Blue
    // keeps sort id 4, which shows that the text took part in the update's condition.
    ASSERT_EQ(db()->GetNoteSortInfo(red, vun, 6, L"red 'x'", 0), 0);
    ASSERT_EQ(db()->GetNoteSortInfo(blue, vun, 6, L"blue", 0), 0);
    EXPECT_EQ(red->nSortID, 1);
    EXPECT_EQ(red->sSortName, L"笔记上次学习时间");
    EXPECT_EQ(red->nSortDesc, 1);
    EXPECT_EQ(blue->nSortID, 4);
    change->nMask = 0;
    EXPECT_EQ(db()->UpdateNoteSortInfo(change, vun, 6, L"blue"), DB_ERR_NOTHING_TO_SET);
}

TEST_F(NotesTest, ChangesFollowTheMaskAndSpareTheRecycleBin) {
    std::wstring id = Add(Note(L"old"));
    // Clears the marks left by adding the note, so that the flag and the newer time found
    // afterwards must come from UpdateNote.
    Exec(L"update note_content set is_modify = 0, local_modify_time = '2020-01-01' where note_id = '" + id + L"'");
    auto u = std::make_shared<SNoteInfo>();
    u->sNoteGuid = id;
    // 0x10 selects the title and 0x1000 the importance. The content is filled in as well, but its
    // bit is not set, so the stored body must stay "<p>old</p>".
    u->nMask = 0x10 | 0x1000;
    u->sTitle = L"new 'title'";
    u->nImportance = 4;
    u->sHtmlContent = L"not written";
    ASSERT_EQ(db()->UpdateNote(u, vun, user, 0), 0);
    EXPECT_EQ(Rows(L"select title, importance, content, is_modify, local_modify_time > '2020-01-01' from "
                   L"note_content where note_id = '" + id + L"'"),
              (std::vector<std::vector<std::string>>{{"new 'title'", "4", "<p>old</p>", "1", "1"}}));
    u->nMask = 0x2000000;  // no column
    EXPECT_EQ(db()->UpdateNote(u, vun, user, 0), DB_ERR_NOTHING_TO_SET);

    ASSERT_EQ(db()->DelNote(id, vun, user, 0), 0);
    u->nMask = 0x10;
    u->sTitle = L"in the bin";
    // With 0 as the last argument a note in the recycle bin is skipped, and the call still returns
    // success, so the caller cannot tell from the result. With 1 the same change is written.
    ASSERT_EQ(db()->UpdateNote(u, vun, user, 0), 0);
    EXPECT_EQ(Cell(L"select title from note_content where note_id = '" + id + L"'"), "new 'title'");
    ASSERT_EQ(db()->UpdateNote(u, vun, user, 1), 0);
    EXPECT_EQ(Cell(L"select title from note_content where note_id = '" + id + L"'"), "in the bin");

    // Conflict copies are kept, marked removed.
    Exec(L"insert into note_conflicts (note_id, user_id, type_id, is_public, is_compiled) values ('" + id + L"', '" +
         user + L"', 1, 0, 0), ('" + id + L"', '" + user + L"', 1, 0, 0)");
    // A note without conflict copies is no error; for a note with two, both rows are marked.
    EXPECT_EQ(db()->SolveConflict(L"no-conflicts"), 0);
    ASSERT_EQ(db()->SolveConflict(id), 0);
    EXPECT_EQ(Cell(L"select group_concat(is_removed) from note_conflicts where note_id = '" + id + L"'"), "1,1");
}

TEST_F(NotesTest, MissingPlainTextsAreFilledWithoutMarkingAChange) {
    auto html = Note(L"html");
    html->sHtmlContent = L"<div>one&nbsp;<b>two</b></div>";
    std::wstring a = Add(html);
    auto tags = Note(L"tags only");
    // Nothing but tags gives an empty text, which must be stored as an empty string and not left
    // NULL.
    tags->sHtmlContent = L"<br/><hr>";
    std::wstring t = Add(tags);
    auto img = Note(L"img");
    img->sHtmlContent = L"\t<img src=\"a.png\" />\n";
    std::wstring i = Add(img);
    auto has = Note(L"has text");
    // The body would give "has text", so finding "kept" afterwards proves that an existing plain
    // text is not rebuilt.
    has->sTxtContent = L"kept";
    std::wstring h = Add(has);
    // Puts flag and time at known values before the fill, so a row that it marked as changed would
    // differ in the comparison.
    Exec(L"update note_content set is_modify = 0, local_modify_time = '2020-01-01 00:00:00'");
    ASSERT_EQ(db()->CheckAndUpdateNoteEmptyTxtContent(), 0);
    // Joins text, flag and time into one string. Without ifnull, a NULL text would turn the whole
    // concat into NULL and hide the other two values.
    auto txt = [&](const std::wstring& id) {
        return Cell(L"select concat(ifnull(txt_content, 'NULL'), '|', is_modify, '|', local_modify_time) from "
                    L"note_content where note_id = '" + id + L"'");
    };
    EXPECT_EQ(txt(a), "one two|0|2020-01-01 00:00:00");
    EXPECT_EQ(txt(t), "|0|2020-01-01 00:00:00");
    EXPECT_EQ(txt(i), "|0|2020-01-01 00:00:00");
    EXPECT_EQ(txt(h), "kept|0|2020-01-01 00:00:00");
}
