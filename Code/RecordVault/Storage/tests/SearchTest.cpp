// The local search over real rows: conditions, scope, pages and totals of literature and
// notes, and the free statement.

#include <gtest/gtest.h>

#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Text/Unicode.h"

using namespace storage_test;

namespace {

using Titles = std::set<std::wstring>;
using Terms = std::vector<std::wstring>;

// Runs the literature search, the note search and the free statement of the storage client against
// rows made through the client's own calls. The fixture gives each test a user, three units and
// three folders, and its helpers add records and hand back their ids for later calls. Find, and
// its counterpart for notes, run the listing and the count with the same arguments, so each search
// made through them also checks that the two agree. Scope, paging and per-hit fields are tested by
// calling the client directly.
class SearchTest : public StorageTest {
protected:
    // The base set-up comes first, as the units and folders are written through db(). Order
    // matters below it too: a folder needs its unit's id, and b needs a as its parent. A top
    // folder passes the unit id as parent. u3 stays without folders on purpose.
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        u1 = Unit(L"One");
        u2 = Unit(L"Two");
        u3 = Unit(L"NoFolders");
        a = Folder(u1, L"A", u1);
        b = Folder(u1, L"B", a);
        c = Folder(u2, L"C", u2);
    }
    std::wstring Unit(const std::wstring& name) {
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = name;
        std::wstring id;
        EXPECT_EQ(db()->AddVun(v, user, id), 0);
        return id;
    }
    // The new id is not an out parameter here: AddCategory writes it into the shared folder
    // object, which is why it is read after the call.
    std::wstring Folder(const std::wstring& vun, const std::wstring& name, const std::wstring& parent) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = name;
        f->sParentGuid = parent;
        EXPECT_EQ(db()->AddCategory(f, vun, user), 0);
        return f->sCategoryGuid;
    }
    // The DOI is derived from the title, so records with different titles also differ in DOI. Use
    // a new title for each record that must be separate. The id comes back in the record itself,
    // and the link id is dropped.
    std::wstring Lit(const std::wstring& vun, const std::wstring& folder, const std::wstring& title,
                     const std::wstring& author = L"", const std::wstring& year = L"", const std::wstring& pubTime = L"",
                     const std::wstring& type = L"1") {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sAuthors = author;
        r->sYear = year;
        r->sPubTime = pubTime;
        r->sStyle = type;
        r->sDOI = L"10.1/" + title;
        std::wstring link;
        EXPECT_EQ(db()->AddLiterature(r, vun, user, folder, link, 0), 0);
        return r->sLiterGuid;
    }
    // Adds six records, of which four are live in ordinary units. "Graph temp" sits in the
    // temporary reading unit and "Graph binned" goes to the recycle bin. Both contain "Graph", so
    // a search for that word shows at once if either slips into the results.
    void Library() {
        Lit(u1, a, L"Graph theory", L"Smith", L"2019", L"2019-05-01");
        Lit(u1, b, L"Graph 100% coverage", L"Jones", L"2020", L"2020", L"2");
        Lit(u2, c, L"O'Brien_method", L"Smith", L"2021", L"2021-03-15");
        Lit(u1, a, L"a\\b backslash");
        Lit(kTempReadVun, kTempReadVun, L"Graph temp");
        std::wstring binned = Lit(u1, a, L"Graph binned");
        ASSERT_EQ(db()->DeleteLiterature(binned, u1, user, a, 1), 0);
    }
    // The total is compared with the number of rows, not of titles, because the set folds equal
    // titles together. It starts at -1 so that a count call that never sets it cannot pass for an
    // empty result.
    Titles Find(const Terms& terms, const std::wstring& vun = L"ALL", int recycle = 0) {
        std::vector<std::shared_ptr<SLiteratureInfoEx>> out;
        EXPECT_EQ(db()->ResearchLiterature(out, user, vun, terms, recycle, L"", L""), 0);
        Titles t;
        for (auto& r : out) t.insert(r->sTitle);
        int total = -1;
        EXPECT_EQ(db()->ResearchLiteratureTotalCount(total, user, vun, terms, recycle), 0);
        EXPECT_EQ(total, static_cast<int>(out.size()));
        return t;
    }
    std::wstring user, u1, u2, u3, a, b, c;
};

}  // namespace

// The readers store a date as precisely as the file gives it: a year ("2020") or a month
// ("2019-05") meets a range that reaches into it, as a whole date in it does.
TEST_F(SearchTest, DatesKnownToTheirYearOrMonthMeetTheRangesThatReachIntoThem) {
    // The three dates differ in precision: a month, a year and a day. "May" counts as reaching
    // from 2019-05-01 to the end of that month, so it meets a range starting on 2019-05-25, while
    // "Day", the 20th, does not.
    Lit(u1, a, L"May", L"", L"2019", L"2019-05");
    Lit(u1, a, L"Year", L"", L"2020", L"2020");
    Lit(u1, a, L"Day", L"", L"2019", L"2019-05-20");
    // A range is written as start, newline, end, and an empty side is open. Both ends count:
    // "\n2019-05-01" still finds "May", which begins on that day, but "\n2019-04-30" finds
    // nothing.
    struct Case {
        const wchar_t* range;
        Titles hits;
    } const cases[] = {
        {L"2019-05-10\n", {L"May", L"Year", L"Day"}},
        {L"2019-05-25\n", {L"May", L"Year"}},
        {L"2019-06-01\n", {L"Year"}},
        {L"\n2019-05-01", {L"May"}},
        {L"\n2019-04-30", {}},
        {L"2019-05-01\n2019-05-31", {L"May", L"Day"}},
        {L"2020-12-01\n2021-01-31", {L"Year"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Find({L"sPubTime", c.range, L"AND"}), c.hits) << vemo::text::WideToUtf8(c.range);
}

TEST_F(SearchTest, ConditionsCombineOverRealRows) {
    Library();
    const Titles all{L"Graph theory", L"Graph 100% coverage", L"O'Brien_method", L"a\\b backslash"};
    // Terms come in triples of field, value and logic word, and the word joins its own condition
    // to those before it. NOT triples are applied last. In "two nots after or", the author letter
    // "s" matches Smith and Jones, which gives three records; taking away "coverage" and "method"
    // leaves "Graph theory". The backslash record has no date and so meets none of the date
    // ranges.
    struct Case {
        const char* what;
        Terms terms;
        Titles hits;
    } cases[] = {
        {"no conditions", {}, all},
        {"first word ignored", {L"sTitle", L"Graph", L"or"}, {L"Graph theory", L"Graph 100% coverage"}},
        {"or", {L"sTitle", L"theory", L"AND", L"sAuthors", L"Smith", L"or"}, {L"Graph theory", L"O'Brien_method"}},
        {"and", {L"sTitle", L"Graph", L"AND", L"sAuthors", L"Smith", L"AND"}, {L"Graph theory"}},
        {"not goes last", {L"sTitle", L"theory", L"not", L"sAuthors", L"Smith", L"AND"}, {L"O'Brien_method"}},
        {"two nots after or",
         {L"sTitle", L"coverage", L"NOT", L"sTitle", L"method", L"NOT", L"sAuthors", L"s", L"OR"},
         {L"Graph theory"}},
        {"percent is literal", {L"sTitle", L"100%", L"AND"}, {L"Graph 100% coverage"}},
        {"underscore is literal", {L"sTitle", L"_", L"AND"}, {L"O'Brien_method"}},
        {"quote is literal", {L"sTitle", L"'", L"AND"}, {L"O'Brien_method"}},
        {"backslash is literal", {L"sTitle", L"\\", L"AND"}, {L"a\\b backslash"}},
        {"data type 0 is any", {L"sStyle", L"0", L"AND"}, all},
        {"data type", {L"sStyle", L"2", L"AND"}, {L"Graph 100% coverage"}},
        {"from a date", {L"sPubTime", L"2020-01-01\n", L"AND"}, {L"Graph 100% coverage", L"O'Brien_method"}},
        {"up to a date", {L"sPubTime", L"\n2019-12-31", L"AND"}, {L"Graph theory"}},
        {"a range", {L"sPubTime", L"2019-01-01\n2020-12-31", L"AND"}, {L"Graph theory", L"Graph 100% coverage"}},
        {"unknown key", {L"sNothing", L"x", L"AND"}, all},
        {"empty value", {L"sTitle", L"", L"AND"}, all},
        {"trailing part of a triple", {L"sTitle", L"theory", L"AND", L"sAuthors"}, {L"Graph theory"}},
        // Any other logic word is refused: its triple adds nothing and never reaches the SQL.
        {"logic word injection",
         {L"sTitle", L"theory", L"AND", L"sTitle", L"zzz", L"OR 1=1 OR", L"sTitle", L"x", L") or (1=1"},
         {L"Graph theory"}},
        {"xor", {L"sTitle", L"theory", L"AND", L"sAuthors", L"Jones", L"XOR"}, {L"Graph theory"}},
    };
    for (const Case& cs : cases) EXPECT_EQ(Find(cs.terms), cs.hits) << cs.what;

    // The criteria are reordered in place, NOT last, words upper-cased.
    Terms terms{L"sTitle", L"x", L"not", L"sAuthors", L"y", L"and"};
    // Called directly because the reordering shows only in the caller's own vector, which
    // therefore cannot be const or a temporary.
    Sql where;
    db()->BuildResearchCondition(where, terms);
    EXPECT_EQ(terms, (Terms{L"sAuthors", L"y", L"AND", L"sTitle", L"x", L"NOT"}));
    // With position 0, rfind can match only at the very start, so this tests that the text begins
    // with the clause.
    EXPECT_EQ(where.Str().rfind(L" Where (", 0), 0u);
}

TEST_F(SearchTest, TheScopeFollowsUnitsFoldersAndTheRecycleBin) {
    Library();
    EXPECT_EQ(Find({}, u2), (Titles{L"O'Brien_method"}));
    // The scope word ignores case, and an empty unit means the same as "ALL".
    EXPECT_EQ(Find({}, L"all"), Find({}, L""));
    EXPECT_EQ(Find({}, u3), Titles{});  // a unit without folders
    // The recycle flag finds binned links; removed ones never.
    EXPECT_EQ(Find({L"sTitle", L"binned", L"AND"}, L"ALL", 1), (Titles{L"Graph binned"}));
    // The same link is invisible without the flag, which proves that the hit above came from the
    // flag and not from the title alone.
    EXPECT_EQ(Find({L"sTitle", L"binned", L"AND"}, L"ALL", 0), Titles{});
    Exec(L"update category_litera set is_removed = 1 where is_recycled = 1 and user_id = '" + user + L"'");
    EXPECT_EQ(Find({L"sTitle", L"binned", L"AND"}, L"ALL", 1), Titles{});
    // A folder in the bin hides its links (its sub-folder too) unless the flag is set.
    ASSERT_EQ(db()->DeleteCategory(b, L"", u1, user, 1), 0);
    EXPECT_EQ(Find({L"sTitle", L"coverage", L"AND"}), Titles{});
    EXPECT_EQ(Find({L"sTitle", L"coverage", L"AND"}, L"ALL", 1), (Titles{L"Graph 100% coverage"}));
    // Another user sees nothing of these.
    std::vector<std::shared_ptr<SLiteratureInfoEx>> out;
    // The flag is set to 1 to make the scope as wide as it gets, so only the user id can be what
    // empties the result.
    EXPECT_EQ(db()->ResearchLiterature(out, user + L"x", L"ALL", {}, 1, L"", L""), 0);
    EXPECT_TRUE(out.empty());

    // A hit carries the unit, folder and reading state it was found through.
    Exec(L"update litera_reader_info set reading_progress = '33' where literature_id in (select literature_id from "
         L"litera_info where title = 'O\\'Brien_method' and user_id = '" + user + L"')");
    ASSERT_EQ(db()->ResearchLiterature(out, user, u2, {}, 0, L"", L""), 0);
    // Unit u2 holds a single record, so out[0] can be checked without regard to order.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->sHitVunGuid, u2);
    EXPECT_EQ(out[0]->sVunName, L"Two");
    EXPECT_EQ(out[0]->sCategoryGuid, c);
    // The value 33 was written straight to litera_reader_info above, so the hit must have read
    // that row.
    EXPECT_EQ(out[0]->sReadingProgress, L"33");
    EXPECT_EQ(out[0]->sAuthors, L"Smith");
}

// Odd papers go to folder a and even ones to b, 12 each. Paper 5 then gets a second link in folder
// c of the other unit, so 24 records give 25 hits, read as pages of 10, 10 and 5.
TEST_F(SearchTest, PagesAndTotalsAgreeWithTheWholeResult) {
    std::wstring twice;
    for (int i = 0; i < 24; ++i) {
        std::wstring id = Lit(u1, i % 2 ? a : b, L"paper " + std::to_wstring(i));
        if (i == 5) twice = id;
    }
    std::wstring link;
    ASSERT_EQ(db()->AddCategoryLitera(link, u2, c, user, twice), 0);  // found once per link
    std::vector<std::shared_ptr<SLiteratureInfoEx>> whole;
    ASSERT_EQ(db()->ResearchLiterature(whole, user, L"ALL", {L"sTitle", L"paper", L"AND"}, 0, L"", L""), 0);
    int total = 0;
    ASSERT_EQ(db()->ResearchLiteratureTotalCount(total, user, L"ALL", {L"sTitle", L"paper", L"AND"}, 0), 0);
    EXPECT_EQ(total, 25);
    EXPECT_EQ(whole.size(), 25u);
    // The key joins record and folder, as paper 5 appears twice with the same record id. A
    // multiset keeps repeats, so a row shown on two pages, or on none, makes the comparison fail.
    std::multiset<std::wstring> paged;
    for (const wchar_t* start : {L"0", L"10", L"20"}) {
        std::vector<std::shared_ptr<SLiteratureInfoEx>> page;
        ASSERT_EQ(db()->ResearchLiterature(page, user, L"ALL", {L"sTitle", L"paper", L"AND"}, 0, start, L"10"), 0);
        EXPECT_EQ(page.size(), std::wstring(start) == L"20" ? 5u : 10u);
        for (auto& r : page) paged.insert(r->sLiterGuid + L"/" + r->sCategoryGuid);
    }
    std::multiset<std::wstring> all;
    for (auto& r : whole) all.insert(r->sLiterGuid + L"/" + r->sCategoryGuid);
    EXPECT_EQ(paged, all);
    // A start without a count is no page; a page that is no number is refused.
    std::vector<std::shared_ptr<SLiteratureInfoEx>> v;
    ASSERT_EQ(db()->ResearchLiterature(v, user, L"ALL", {}, 0, L"5", L""), 0);
    // All 25 rows, not 20: without a count the start of 5 is ignored.
    EXPECT_EQ(v.size(), 25u);
    // The page values are texts, and the whole text must be a number. A leading "10" is not
    // enough, and a minus sign is refused as well.
    EXPECT_EQ(db()->ResearchLiterature(v, user, L"ALL", {}, 0, L"0", L"10; drop table task"), DB_ERR_BAD_PARAMETER);
    EXPECT_EQ(db()->ResearchLiterature(v, user, L"ALL", {}, 0, L"-1", L"10"), DB_ERR_BAD_PARAMETER);
}

namespace {

// Builds on the units and user of SearchTest and adds helpers for notes. An empty modify time is
// passed on as it is, and the tests rely on such notes counting as changed after January 2021.
class NoteSearchTest : public SearchTest {
protected:
    std::wstring Note(const std::wstring& vun, const std::wstring& title, const std::wstring& html,
                      const std::wstring& modify = L"", int type = 1, int recycled = 0) {
        auto n = std::make_shared<SNoteInfo>();
        n->sTitle = title;
        n->sHtmlContent = html;
        n->sModifyTime = modify;
        n->nTypeId = type;
        n->nRecycled = recycled;
        EXPECT_EQ(db()->AddNote(n, {}, vun, user), 0);
        return n->sNoteGuid;
    }
    // Same pairing of listing and count as in Find, with the same start value of -1.
    Titles FindNotes(const Terms& terms, const std::wstring& vun = L"ALL", int recycle = 0) {
        std::vector<std::shared_ptr<SNoteInfoEx>> out;
        EXPECT_EQ(db()->ResearchNote(out, user, vun, terms, recycle, L"", L""), 0);
        Titles t;
        for (auto& n : out) t.insert(n->sTitle);
        int total = -1;
        EXPECT_EQ(db()->ResearchNoteTotalCount(total, user, vun, terms, recycle), 0);
        EXPECT_EQ(total, static_cast<int>(out.size()));
        return t;
    }
};

}  // namespace

TEST_F(NoteSearchTest, NotesAreFoundByTheirPlainTextTitlesAndTimes) {
    std::wstring meeting = Note(u1, L"Meeting notes", L"<p>alpha &amp; beta</p>", L"2021-01-05 12:00:00");
    Note(u1, L"100% done", L"plain", L"2021-01-10 00:00:00");
    // Type 10 keeps this note out of all the results below, even with the recycle flag set,
    // although its text contains "alpha".
    Note(u1, L"comment", L"<p>alpha</p>", L"", 10);
    Note(u1, L"binned alpha", L"<p>alpha</p>", L"", 1, 1);
    // Spaces around the tag and its capital letters must not stop it from being taken as a lone
    // picture.
    std::wstring picture = Note(u2, L"picture", L"  <IMG src=\"x.png\">  ");
    std::wstring other = Note(u2, L"other&nbsp;unit", L"<b>gamma</b>");
    ASSERT_EQ(db()->AddLabel(L"red", other, u2, user), 0);
    ASSERT_EQ(db()->AddLabel(L"blue", other, u2, user), 0);
    ASSERT_EQ(db()->AddLabel(L"gone", other, u2, user), 0);
    ASSERT_EQ(db()->DeleteLabel(L"gone", other, u2, user), 0);

    // The search fills missing plain texts first (never for a lone picture).
    EXPECT_EQ(FindNotes({L"sTxtContent", L"alpha & beta", L"AND"}), (Titles{L"Meeting notes"}));
    EXPECT_EQ(Cell(L"select concat(txt_content, '|', is_modify) from note_content where note_id = '" + meeting + L"'"),
              "alpha & beta|1");
    // ifnull would turn a null into the word NULL, so the column must hold an empty text here.
    EXPECT_EQ(Cell(L"select ifnull(txt_content, 'NULL') from note_content where note_id = '" + picture + L"'"), "");

    const Titles live{L"Meeting notes", L"100% done", L"picture", L"other unit"};
    EXPECT_EQ(FindNotes({}), live);
    EXPECT_EQ(FindNotes({}, u1), (Titles{L"Meeting notes", L"100% done"}));
    // The flag adds binned notes to the live ones; it does not replace them.
    EXPECT_EQ(FindNotes({}, u1, 1), (Titles{L"Meeting notes", L"100% done", L"binned alpha"}));
    EXPECT_EQ(FindNotes({L"sTitle", L"100%", L"AND"}), (Titles{L"100% done"}));
    EXPECT_EQ(FindNotes({L"sHtmlContent", L"<b>", L"OR"}), (Titles{L"other unit"}));
    // Unlike the literature dates, the end day is left out here: "100% done" was changed at
    // midnight on 2021-01-10 and is not found. As a start, the same day does include it.
    EXPECT_EQ(FindNotes({L"sModifyTime", L"2021-01-05\n2021-01-10", L"AND"}), (Titles{L"Meeting notes"}));
    // A value without a newline is taken as a start with an open end.
    EXPECT_EQ(FindNotes({L"sModifyTime", L"2021-01-10", L"AND"}), (Titles{L"100% done", L"picture", L"other unit"}));
    EXPECT_EQ(FindNotes({L"sModifyTime", L"\n2021-01-10", L"AND"}), (Titles{L"Meeting notes"}));
    // The value "20" matches the creation time of all live notes, so NOT only has "done" to take
    // away.
    EXPECT_EQ(FindNotes({L"sCreateTime", L"20", L"AND", L"sTitle", L"done", L"NOT"}),
              (Titles{L"Meeting notes", L"picture", L"other unit"}));
    // If the third word were accepted as an OR, "100% done" would be found as well.
    EXPECT_EQ(FindNotes({L"sTitle", L"Meeting", L"AND", L"sTitle", L"done", L"or 1=1 or"}), (Titles{L"Meeting notes"}));

    // Newest change first; live labels joined; "&nbsp;" of the stored title shown as a space.
    std::vector<std::shared_ptr<SNoteInfoEx>> out;
    ASSERT_EQ(db()->ResearchNote(out, user, u2, {}, 0, L"", L""), 0);
    ASSERT_EQ(out.size(), 2u);
    for (auto& n : out) {
        if (n->sNoteGuid != other) continue;
        EXPECT_EQ(n->sTitle, L"other unit");
        // Either order of the two labels is accepted, but the deleted "gone" may not appear.
        std::wstring labels = n->sGroupLabelText;
        EXPECT_TRUE(labels == L"red,\r\nblue" || labels == L"blue,\r\nred") << vemo::text::WideToUtf8(labels);
    }
    ASSERT_EQ(db()->ResearchNote(out, user, L"ALL", {}, 0, L"0", L"3"), 0);
    ASSERT_EQ(out.size(), 3u);
    // Equal times are allowed, since notes added in quick succession can share one.
    EXPECT_GE(out[0]->sModifyTime, out[1]->sModifyTime);
    EXPECT_GE(out[1]->sModifyTime, out[2]->sModifyTime);
    ASSERT_EQ(db()->ResearchNote(out, user, L"ALL", {}, 0, L"3", L"3"), 0);
    // Four live notes leave one for the second page. The vector still held three rows, so the call
    // must replace its content and not add to it.
    EXPECT_EQ(out.size(), 1u);
}

// A text with several statements yields several results, and MySQL refuses the next command on a
// connection until all of them are read. The queries at the end would fail on a connection left in
// that state, also after an error.
TEST_F(SearchTest, AFreeStatementRunsAndLeavesItsConnectionClean) {
    EXPECT_EQ(db()->Querry(L"select 1; select 2"), 0);
    EXPECT_EQ(db()->Querry(L"update vun_info set vun_name = 'Renamed' where vun_id = '" + u3 + L"'"), 0);
    EXPECT_EQ(Cell(L"select vun_name from vun_info where vun_id = '" + u3 + L"'"), "Renamed");
    EXPECT_EQ(db()->Querry(L"select * from no_such_table"), DB_ERR_QUERY_FAILED);
    // The first statement succeeds, so the error shows up only when the later results are read,
    // and it must still reach the caller.
    EXPECT_EQ(db()->Querry(L"select 1; select * from no_such_table"), DB_ERR_QUERY_FAILED);
    // Every pooled connection still answers.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Cell(L"select 40 + 2"), "42");
}
