// Merges of downloaded records on the real database: the conflict rule and change codes as
// tables, then literature, reading states, notes, labels and attachments.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/WebMergeSupport.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Text/Unicode.h"

using namespace storage_test;

namespace {

// Tests how downloaded records are merged into the local database. CompareServerTime decides from
// both server times and the local changed mark which copy wins, and GetMergeAction turns the
// removed and recycled flags of both sides into a change code. The merge calls of DBClient apply
// these rules to literature, reading states, notes, labels, attachments, units, folders and links,
// most of them reporting codes in a map keyed by record id. Tests insert local rows with SQL,
// merge, then check the codes and the stored rows. The last test runs web_merge::MergeOne directly
// with an outdated version.
TEST(WebMergeRulesTest, CompareServerTimeTable) {
    // Equal times keep the local row. When they differ, an unmodified row (modify 0) takes the web
    // copy even if that copy is older. A modified row is kept against an older copy and is a
    // conflict against a newer one.
    struct Case {
        const wchar_t* web;
        const wchar_t* local;
        int modify;
        int expected;
    } cases[] = {
        {L"2026-03-01 10:00:00", L"2026-03-01 10:00:00", 0, eVersionKeepLocal},
        {L"2026-03-01 10:00:00", L"2026-03-01 10:00:00", 1, eVersionKeepLocal},
        {L"2026-03-01 09:00:00", L"2026-03-01 10:00:00", 0, eVersionTakeWeb},
        {L"2026-03-01 09:00:00", L"2026-03-01 10:00:00", 1, eVersionKeepLocal},
        {L"2026-03-01 11:00:00", L"2026-03-01 10:00:00", 0, eVersionTakeWeb},
        {L"2026-03-01 11:00:00", L"2026-03-01 10:00:00", 1, eVersionConflict},
        {L"2026-03-01 10:00:01", L"2026-03-01 10:00:00", 1, eVersionConflict},
        // "T" against a blank and "/" against "-" are the same time.
        {L"2026-03-01T10:00:00", L"2026-03-01 10:00:00", 1, eVersionKeepLocal},
        {L"2026/03/01 10:00:00", L"2026-03-01 10:00:00", 0, eVersionKeepLocal},
        {L"2026/3/1T10:00:00", L"2026-03-01 10:00:00", 1, eVersionKeepLocal},
        // An empty time on either side takes the web copy.
        {L"", L"2026-03-01 10:00:00", 1, eVersionTakeWeb},
        {L"2026-03-01 10:00:00", L"", 1, eVersionTakeWeb},
        {L"", L"", 0, eVersionTakeWeb},
        // A text that does not parse, or a year before 1900, is time 0.
        {L"gestern", L"2026-03-01 10:00:00", 1, eVersionKeepLocal},
        {L"gestern", L"1899-12-31 10:00:00", 0, eVersionKeepLocal},
        {L"2026-03-01 10:00:00", L"kaputt", 1, eVersionConflict},
    };
    // In the rows with unreadable texts, "gestern" is time 0: older than the modified row of 2026,
    // so local is kept, and equal to the year 1899, which is 0 as well. With "kaputt" on the local
    // side the web copy is newer and the modified row becomes a conflict.
    for (const Case& c : cases)
        EXPECT_EQ(CompareServerTime(c.web, c.local, c.modify), c.expected)
            << WideToUtf8(std::wstring(c.web)) << " / " << WideToUtf8(std::wstring(c.local)) << " modify " << c.modify;
}

TEST(WebMergeRulesTest, MergeActionGrid) {
    // [local: removed, recycled, neither][web: removed, recycled, neither]
    const int grid[3][3] = {{7, 1, 0}, {4, 7, 6}, {5, 3, 2}};
    // Rows of the grid are the local state and columns the web state, while the call takes the web
    // value before the local one in each pair. Local recycled and web removed, for instance, is
    // row 1, column 0, which gives 4.
    const int localFlags[3][2] = {{1, 0}, {0, 1}, {0, 0}};  // removed, recycled
    const int webFlags[3][2] = {{1, 0}, {0, 1}, {0, 0}};
    for (int l = 0; l < 3; ++l)
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(GetMergeAction(webFlags[w][0], localFlags[l][0], webFlags[w][1], localFlags[l][1]), grid[l][w])
                << "local " << l << " web " << w;
    // Removed is tested before recycled, and any non-zero value counts.
    EXPECT_EQ(GetMergeAction(1, 0, 1, 0), eMergeRemoved);
    // Here the local row is both removed and recycled and the web copy is neither. Removed wins,
    // so the result is "added" and not "restored".
    EXPECT_EQ(GetMergeAction(0, 1, 0, 1), eMergeAdded);
    EXPECT_EQ(GetMergeAction(2, 0, 0, 5), eMergeRecycledRemoved);
}

// Base for all merge tests that need the database. Each test gets its own account name, which also
// serves as a prefix for record ids so that tests do not meet each other's rows.
class WebMergeTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        DBClient::SetNoteMergePause(0);
    }
    std::string Q(const std::wstring& sql) { return Cell(sql); }
    std::wstring user;
};

std::shared_ptr<SLiteratureInfo> Literature(const std::wstring& id, const std::wstring& title,
                                            const std::wstring& serverTime) {
    // No user is set in the record; the merge call receives the account separately. The local time
    // is fixed, and a test that wants the database to supply one clears it.
    auto r = std::make_shared<SLiteratureInfo>();
    r->sLiterGuid = id;
    r->sTitle = title;
    r->sServerModifyTime = serverTime;
    r->sLocalModifyTime = L"2026-01-01 08:00:00";
    return r;
}

// Single, doubled and double quotes, backslashes, Chinese text and two characters of four UTF-8
// bytes. A value that is escaped wrongly or cut at a four-byte character does not read back equal.
const std::wstring kOdd = L"it's a \\back\\slash '' \"quoted\" 文献 \U0001F4DA\U00020BB7 end";

}  // namespace

TEST_F(WebMergeTest, LiteraturePageKeepsPendingEditsAndWritesTheRest) {
    // 400 records: 0 new, 1 newer over a clean row, 2 older over a clean row, 3 equal, 4 older
    // over a modified row, 5 newer over a modified row.
    const std::wstring base = L"2026-02-01 12:00:00";
    std::vector<std::shared_ptr<SLiteratureInfo>> page;
    std::vector<int> expected;
    for (int i = 0; i < 400; ++i) {
        std::wstring id = user + L"-L" + std::to_wstring(i);
        // The six kinds repeat through the page, so new, overwritten and kept records are mixed
        // rather than grouped. Kind 0 gets no local row, and kinds 4 and 5 are marked as modified.
        int kind = i % 6;
        if (kind != 0) {
            int modify = kind >= 4 ? 1 : 0;
            ASSERT_EQ(Exec(L"insert into litera_info (literature_id, user_id, title, server_modify_time, is_modify, vun_id) "
                           L"values ('" + id + L"', '" + user + L"', 'local', '" + base + L"', " +
                           std::to_wstring(modify) + L", 'V1')"),
                      0);
        }
        // The stored time is 12:00. Kind 3 has the same time written with a "T" and kind 5 a later
        // one written with slashes, so both would go wrong if times were compared as text.
        const wchar_t* times[] = {L"2026-02-01 13:00:00", L"2026-02-01 13:00:00", L"2026-02-01 11:00:00",
                                  L"2026-02-01T12:00:00", L"2026-02-01 11:00:00", L"2026/02/01 13:00:00"};
        page.push_back(Literature(id, kOdd + std::to_wstring(i), times[kind]));
        // Kind 5 is newer on the web over a modified row, which is a conflict by the rule.
        // Literature has no place for a losing copy, at least not in this call's results: the web
        // copy is written and reported as updated.
        expected.push_back(kind == 0 ? eMergeAdded : (kind == 3 || kind == 4) ? eMergeNone : eMergeUpdated);
    }
    page[0]->sLocalModifyTime.clear();
    SWebChangeMap changes;
    ASSERT_EQ(db()->UpdateLiteraWebData(page, changes, user), 0);
    // Kept records have an entry too, with eMergeNone, so the map is as large as the page.
    ASSERT_EQ(changes.size(), 400u);
    for (int i = 0; i < 400; ++i) {
        const std::wstring& id = page[i]->sLiterGuid;
        EXPECT_EQ(changes[id], expected[i]) << i;
        std::string title = Q(L"select title from litera_info where literature_id = '" + id + L"'");
        if (expected[i] == eMergeNone) {
            EXPECT_EQ(title, "local") << i;
            // Keeping a row also keeps its changed mark: kind 4 still waits for upload with 1, and
            // kind 3 was clean and stays 0.
            EXPECT_EQ(Q(L"select is_modify from litera_info where literature_id = '" + id + L"'"), i % 6 == 4 ? "1" : "0");
        } else {
            EXPECT_EQ(title, WideToUtf8(kOdd + std::to_wstring(i))) << i;
            EXPECT_EQ(Q(L"select is_modify from litera_info where literature_id = '" + id + L"'"), "0") << i;
        }
    }
    // The unit of a row is never written; the empty stamp is the database's time, not the record's.
    EXPECT_EQ(Q(L"select vun_id from litera_info where literature_id = '" + page[1]->sLiterGuid + L"'"), "V1");
    EXPECT_EQ(Q(L"select ifnull(vun_id, 'NULL') from litera_info where literature_id = '" + page[0]->sLiterGuid + L"'"),
              "NULL");
    EXPECT_TRUE(page[0]->sLocalModifyTime.empty());
    // All times in the downloaded record lie before June 2026, so a later value can only come from
    // the database clock.
    EXPECT_EQ(Q(L"select local_modify_time > '2026-06-01' from litera_info where literature_id = '" +
                page[0]->sLiterGuid + L"'"),
              "1");
    // The record carried 2026/02/01 13:00:00; the column reads back in the usual form with dashes.
    EXPECT_EQ(Q(L"select server_modify_time from litera_info where literature_id = '" + page[5]->sLiterGuid + L"'"),
              "2026-02-01 13:00:00");
}

TEST_F(WebMergeTest, RowsOfAnotherAccountAreNeverTouched) {
    const std::wstring other = user + L"-other";
    ASSERT_EQ(Exec(L"insert into litera_info (literature_id, user_id, title) values ('" + user + L"-shared', '" + other +
                   L"', 'theirs')"),
              0);
    ASSERT_EQ(Exec(L"insert into litera_reader_info (literature_id, user_id, locked, is_read, remark) values ('" + user +
                   L"-shared', '" + other + L"', 0, 0, 'theirs')"),
              0);
    // The year 2030 makes the first record newer than anything stored, so only the check of the
    // account can keep it out. The second record shows that the rest of the page is still merged.
    std::vector<std::shared_ptr<SLiteratureInfo>> page = {Literature(user + L"-shared", L"mine", L"2030-01-01 00:00:00"),
                                                           Literature(user + L"-own", L"mine", L"")};
    SWebChangeMap changes;
    ASSERT_EQ(db()->UpdateLiteraWebData(page, changes, user), 0);
    EXPECT_EQ(changes[user + L"-shared"], eMergeNone);
    EXPECT_EQ(changes[user + L"-own"], eMergeAdded);
    EXPECT_EQ(Q(L"select concat(title, '/', user_id) from litera_info where literature_id = '" + user + L"-shared'"),
              WideToUtf8(L"theirs/" + other));

    // The same rule on the reading states: the literature id is taken by the other account's row,
    // so the result is 0 with eMergeNone and that row keeps its remark.
    auto relate = std::make_shared<SLiteratureRelate>();
    relate->sLiterGuid = user + L"-shared";
    relate->sRemark = L"mine";
    changes.clear();
    ASSERT_EQ(db()->UpdateLiteraReaderInfoWebData({relate}, changes, user), 0);
    EXPECT_EQ(changes[relate->sLiterGuid], eMergeNone);
    EXPECT_EQ(Q(L"select remark from litera_reader_info where literature_id = '" + user + L"-shared'"), "theirs");
}

TEST_F(WebMergeTest, ReadingStatesAreInsertedAndOverwritten) {
    auto r = std::make_shared<SLiteratureRelate>();
    r->sLiterGuid = user + L"-R";
    r->nReadingProgress = 42;
    r->nLastReadPos = 7;
    r->nFileType = 3;
    r->nMaxReadProcess = 80;
    r->sMarkPos = kOdd;
    r->sServerModifyTime = L"2026-01-01 10:00:00";
    SWebChangeMap changes;
    ASSERT_EQ(db()->UpdateLiteraReaderInfoWebData({r}, changes, user), 0);
    EXPECT_EQ(changes[r->sLiterGuid], eMergeAdded);
    EXPECT_EQ(Q(L"select concat(reading_progress, '|', last_read_pos, '|', file_type, '|', max_read_process, '|', "
                L"mark_pos) from litera_reader_info where literature_id = '" + r->sLiterGuid + L"'"),
              WideToUtf8(L"42|7|3|80|" + kOdd));
    // An older copy over a clean row still wins; with no server time the stored one stays.
    r->nReadingProgress = 43;
    // An empty web time makes the web copy win, so the progress becomes 43. The empty time itself
    // is not written, because the row would otherwise lose the server time that later merges
    // compare with.
    r->sServerModifyTime.clear();
    changes.clear();
    ASSERT_EQ(db()->UpdateLiteraReaderInfoWebData({r}, changes, user), 0);
    EXPECT_EQ(changes[r->sLiterGuid], eMergeUpdated);
    EXPECT_EQ(Q(L"select concat(reading_progress, '|', server_modify_time) from litera_reader_info where "
                L"literature_id = '" + r->sLiterGuid + L"'"),
              "43|2026-01-01 10:00:00");
}

TEST_F(WebMergeTest, BadInputWritesNothing) {
    auto good = Literature(user + L"-good", L"t", L"2026-01-01 10:00:00");
    auto noGuid = Literature(L"", L"t", L"");
    auto badTime = Literature(user + L"-bad", L"t", L"next tuesday");
    SWebChangeMap changes;
    // The valid record stands before the faulty one. No row may exist at the end, so one bad
    // record must stop the whole page, including the records in front of it.
    EXPECT_EQ(db()->UpdateLiteraWebData({good, noGuid}, changes, user), DB_ERR_BAD_PARAMETER);
    // A time that is present but unreadable is refused here, whereas an empty one is accepted, as
    // other tests show.
    EXPECT_EQ(db()->UpdateLiteraWebData({good, badTime}, changes, user), DB_ERR_BAD_PARAMETER);
    EXPECT_EQ(db()->UpdateLiteraWebData({}, changes, user), DB_ERR_BAD_PARAMETER);
    std::vector<std::shared_ptr<SNoteInfo>> conflicts;
    EXPECT_EQ(db()->UpdateNoteWebData({}, changes, user, conflicts), DB_ERR_BAD_PARAMETER);
    EXPECT_EQ(db()->UpdateVunFromWebData({}, changes, user), DB_ERR_BAD_PARAMETER);
    EXPECT_EQ(db()->UpdateAdjunctWebDate({}, user), DB_ERR_BAD_PARAMETER);
    // The one map was passed to several failing calls, so it must be empty here: a refused page
    // reports no changes.
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(Q(L"select count(*) from litera_info where user_id = '" + user + L"'"), "0");
}

namespace {

std::shared_ptr<SNoteInfo> Note(const std::wstring& id, const std::wstring& user, const std::wstring& title,
                                const std::wstring& serverTime) {
    // The title doubles as the content. The type keeps the record's default, and a test that needs
    // another type or a flag sets it on the returned note.
    auto n = std::make_shared<SNoteInfo>();
    n->sNoteGuid = id;
    n->sUserId = user;
    n->sVunGuid = L"V";
    n->sTitle = title;
    n->sHtmlContent = title;
    n->sServerModifyTime = serverTime;
    n->sModifyTime = L"2026-01-01 08:00:00";
    n->sCreateTime = L"2026-01-01 07:00:00";
    return n;
}

}  // namespace

TEST_F(WebMergeTest, NotesKeepConflictsAsideAndReportTheirChanges) {
    const std::wstring t0 = L"2026-02-01 12:00:00", newer = L"2026-02-02 12:00:00";
    // Inserts the local side of a case with server time t0. The ASSERT only leaves the lambda, not
    // the test, but gtest still records the failure.
    auto local = [&](const std::wstring& id, int modify, int recycled, int removed, int type = 1) {
        ASSERT_EQ(Exec(L"insert into note_content (note_id, user_id, vun_id, type_id, create_time, title, is_public, "
                       L"is_compiled, server_modify_time, is_modify, is_recycled, is_removed) values ('" + id + L"', '" +
                       user + L"', 'V', " + std::to_wstring(type) + L", '2026-01-01', 'local', 3, 0, '" + t0 + L"', " +
                       std::to_wstring(modify) + L", " + std::to_wstring(recycled) + L", " + std::to_wstring(removed) +
                       L")"),
                  0);
    };
    const std::wstring p = user + L"-N";
    local(p + L"conflict", 1, 0, 0);
    local(p + L"kept", 1, 0, 0);
    local(p + L"comment", 0, 0, 0, 10);
    local(p + L"recycle", 0, 0, 0);
    local(p + L"remove", 0, 1, 0);
    local(p + L"back", 0, 0, 1);

    // The order matters, because the flags below are set by index: 2 is the comment, 3 the
    // recycled note, 4 the removed one, 6 and 7 the two that are unknown locally.
    std::vector<std::shared_ptr<SNoteInfo>> page = {
        Note(p + L"conflict", user, L"web " + kOdd, newer), Note(p + L"kept", user, L"web", L"2026-01-01 00:00:00"),
        Note(p + L"comment", user, L"web", newer),         Note(p + L"recycle", user, L"web", newer),
        Note(p + L"remove", user, L"web", newer),          Note(p + L"back", user, L"web", newer),
        Note(p + L"newgone", user, L"web", newer),         Note(p + L"newbin", user, L"web", L"")};
    page[2]->nTypeId = 10;
    page[3]->nIsRecycled = 1;
    page[4]->nIsRemoved = 1;
    page[6]->nIsRemoved = 1;
    page[7]->nIsRecycled = 1;
    // A new note without a creation time must still be stored; the code expected for it below is
    // eMergeAddedRecycled.
    page[7]->sCreateTime.clear();
    SWebChangeMap changes;
    std::vector<std::shared_ptr<SNoteInfo>> conflicts;
    ASSERT_EQ(db()->UpdateNoteWebData(page, changes, user, conflicts), 0);

    // The id suffixes name the cases. "kept" is modified and the web copy is older, so nothing is
    // written. "recycle" was live here, "remove" was already in the bin, and "back" was removed
    // and returns, which counts as added.
    EXPECT_EQ(changes[p + L"conflict"], eMergeUpdated);
    EXPECT_EQ(changes[p + L"kept"], eMergeNone);
    // A note of type 10 is reported as unchanged although its row is overwritten, as the title
    // "web" shows further down. A caller cannot read from this code that nothing was written.
    EXPECT_EQ(changes[p + L"comment"], eMergeNone);
    EXPECT_EQ(changes[p + L"recycle"], eMergeRecycled);
    EXPECT_EQ(changes[p + L"remove"], eMergeRecycledRemoved);
    EXPECT_EQ(changes[p + L"back"], eMergeAdded);
    EXPECT_EQ(changes.count(p + L"newgone"), 0u);
    EXPECT_EQ(changes[p + L"newbin"], eMergeAddedRecycled);
    // Eight notes went in and seven have an entry. The missing one is removed on the web and was
    // never stored here; it gets neither a row nor a code.
    EXPECT_EQ(changes.size(), 7u);

    // Only a conflict puts the local version aside: it is returned to the caller and copied to
    // note_conflicts, while note_content takes the web text with the changed mark cleared. Without
    // the copy the user's unsent edit would be lost.
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0]->sNoteGuid, p + L"conflict");
    EXPECT_EQ(conflicts[0]->sTitle, L"local");
    EXPECT_EQ(Q(L"select title from note_conflicts where note_id = '" + p + L"conflict'"), "local");
    EXPECT_EQ(Q(L"select concat(title, '|', is_modify) from note_content where note_id = '" + p + L"conflict'"),
              WideToUtf8(L"web " + kOdd + L"|0"));
    EXPECT_EQ(Q(L"select title from note_content where note_id = '" + p + L"kept'"), "local");
    EXPECT_EQ(Q(L"select title from note_content where note_id = '" + p + L"comment'"), "web");
    EXPECT_EQ(Q(L"select count(*) from note_content where note_id = '" + p + L"newgone'"), "0");
    EXPECT_EQ(Q(L"select count(*) from note_conflicts where note_id like '" + p + L"%'"), "1");
}

TEST_F(WebMergeTest, OneNoteFromTheUploadSide) {
    const std::wstring id = user + L"-one";
    ASSERT_EQ(Exec(L"insert into note_content (note_id, user_id, vun_id, type_id, create_time, title, is_public, "
                   L"is_compiled, server_modify_time, is_modify) values ('" + id + L"', '" + user +
                   L"', 'V', 1, '2026-01-01', 'local', 3, 0, '2026-02-01 12:00:00', 1)"),
              0);
    int change = -1, compare = -1;
    // Newer on the web while the local note waits for upload: a conflict, reported 7.
    ASSERT_EQ(db()->UpdateNoteFromWebData(Note(id, user, L"web", L"2026-02-03 12:00:00"), change, compare), 0);
    // The row is overwritten, yet the change code is eMergeNone, unlike in the page merge, which
    // reports the same case as updated. Here the conflict is visible in compare only.
    EXPECT_EQ(change, eMergeNone);
    EXPECT_EQ(compare, eVersionConflict);
    EXPECT_EQ(Q(L"select title from note_conflicts where note_id = '" + id + L"'"), "local");
    EXPECT_EQ(Q(L"select title from note_content where note_id = '" + id + L"'"), "web");
    // Removed on the web and unknown here: nothing written, "no such row".
    change = compare = -1;
    auto gone = Note(user + L"-gone", user, L"web", L"");
    gone->nIsRemoved = 1;
    EXPECT_EQ(db()->UpdateNoteFromWebData(gone, change, compare), DB_ERR_ROW_NOT_FOUND);
    // change is set even though the call fails, while compare keeps its -1 because there was no
    // local version to compare with.
    EXPECT_EQ(change, eMergeNone);
    EXPECT_EQ(compare, -1);
    EXPECT_EQ(Q(L"select count(*) from note_content where note_id = '" + user + L"-gone'"), "0");
}

TEST_F(WebMergeTest, LabelsFollowTheirFlags) {
    auto label = std::make_shared<SLabelInfo>();
    label->sLabelText = L"标签 it's \U0001F3F7";
    label->sNoteGuid = user + L"-note";
    label->sVunGuid = L"V";
    label->sUserId = user;
    label->sServerModifyTime = L"2026-01-01 10:00:00";
    label->nIsRemoved = 1;
    int change = -1;
    // A label that is removed on the web and unknown here is no error, unlike the single note
    // above: the call returns 0 and stores nothing.
    ASSERT_EQ(db()->UpdateLabelWebDate(label, change), 0);
    EXPECT_EQ(change, eMergeNone);
    EXPECT_EQ(Q(L"select count(*) from label_note where note_id = '" + label->sNoteGuid + L"'"), "0");

    label->nIsRemoved = 0;
    ASSERT_EQ(db()->UpdateLabelWebDate(label, change), 0);
    EXPECT_EQ(change, eMergeAdded);
    EXPECT_EQ(Q(L"select label_text from label_note where note_id = '" + label->sNoteGuid + L"'"),
              WideToUtf8(label->sLabelText));
    // The record is unchanged since the insert, so both times are equal and the stored row is
    // kept.
    ASSERT_EQ(db()->UpdateLabelWebDate(label, change), 0);
    EXPECT_EQ(change, eMergeNone);  // the same time

    label->nIsRemoved = 1;
    // The time has to move on together with the flag. With the old time the copies would count as
    // the same version, as just shown, and the removal would be ignored.
    label->sServerModifyTime = L"2026-01-02 10:00:00";
    ASSERT_EQ(db()->UpdateLabelWebDate(label, change), 0);
    EXPECT_EQ(change, eMergeRemoved);
    // Removal sets a flag and keeps the row.
    EXPECT_EQ(Q(L"select is_removed from label_note where note_id = '" + label->sNoteGuid + L"'"), "1");
}

TEST_F(WebMergeTest, AttachmentsOnePerServerId) {
    auto make = [&](int serverId, const std::wstring& id) {
        auto a = std::make_shared<SAdjunctInfo>();
        a->nServerId = serverId;
        a->sAdjunctGuid = id;
        a->sFileName = L"全文 it's.pdf";
        a->sLiteratureGuid = user + L"-L";
        return a;
    };
    // The later queries look up server_id without the account, so the number is derived from the
    // account name to keep runs apart. It lies between 1000 and 100000999, so adding 1 or 2 still
    // fits an int.
    const int base = static_cast<int>(std::hash<std::wstring>()(user) % 100000000) + 1000;
    ASSERT_EQ(Exec(L"insert into adjunct_info (adjunct_id, adjunct_name, adjunct_type, user_id, server_id) values "
                   L"('kept', 'old', 0, '" + user + L"', " + std::to_wstring(base + 2) + L")"),
              0);
    auto first = make(base + 1, user + L"-A1"), second = make(base + 1, user + L"-A2"), stored = make(base + 2, L"new");
    // Two rules in one call: of two records with the same server id the later one is left, and a
    // server id that already has a local row leaves that row as it is.
    ASSERT_EQ(db()->UpdateAdjunctWebDate({first, second, stored}, user), 0);
    EXPECT_EQ(Q(L"select group_concat(adjunct_id) from adjunct_info where server_id = " + std::to_wstring(base + 1)),
              WideToUtf8(user + L"-A2"));
    EXPECT_EQ(Q(L"select concat(adjunct_id, adjunct_name) from adjunct_info where server_id = " +
                std::to_wstring(base + 2)),
              "keptold");
    // The records carry no server time, so the row gets the database's time; the record passed in
    // is not changed by that.
    EXPECT_EQ(Q(L"select server_modify_time > '2026-06-01' from adjunct_info where server_id = " +
                std::to_wstring(base + 1)),
              "1");
    EXPECT_TRUE(first->sServerModifyTime.empty());
}

// ----------------------------------------------------------------------------------------------
// Units, folders and links

namespace {

// Adds what the unit, folder and link tests need: unit records with rising server times, and two
// ways to read the order, Listed through DBClient and StoredChain straight from the table.
class WebTreeMergeTest : public WebMergeTest {
protected:
    std::shared_ptr<SVunInfo> Unit(const std::wstring& id, int recycled = 0, int removed = 0,
                                   const std::wstring& serverTime = L"") {
        // Without a time the copy gets the next second and so is newer than every copy before it.
        // Passing a time is for testing an equal one. The id is part of the name, so no two units
        // share a name.
        auto v = std::make_shared<SVunInfo>();
        v->sVunGuid = id;
        v->sVunName = L"unit " + id;
        v->nIsRecycled = recycled;
        v->nIsRemoved = removed;
        v->sServerModifyTime = serverTime.empty() ? NextTime() : serverTime;
        return v;
    }
    // Every call a later second, so each downloaded copy is newer than the last.
    std::wstring NextTime() {
        // Tick 1 gives 00:00:01 and tick 3661 gives 01:01:01. The hour wraps at 24, so the times
        // rise up to tick 86399.
        ++tick;
        wchar_t buf[32];
        swprintf(buf, 32, L"2026-03-01 %02d:%02d:%02d", tick / 3600 % 24, tick / 60 % 60, tick % 60);
        return buf;
    }
    // Starts with an empty map on each call, so the result holds the codes of this merge alone.
    SWebChangeMap Merge(const std::vector<std::shared_ptr<SVunInfo>>& units) {
        SWebChangeMap changes;
        EXPECT_EQ(db()->UpdateVunFromWebData(units, changes, user), 0);
        return changes;
    }
    std::string Parent(const std::wstring& id) {
        return Q(L"select parent_id from vun_info where vun_id = '" + id + L"' and user_id = '" + user + L"'");
    }
    // The stored chain, walked from "Unit" without any repair: every unit not removed exactly
    // once, no two sharing a predecessor, no cycle. The ids in order.
    std::vector<std::wstring> StoredChain() {
        auto rows = Rows(L"select vun_id, parent_id from vun_info where user_id = '" + user + L"' and is_removed = 0");
        std::map<std::string, std::string> byParent;
        for (const auto& r : rows) {
            // The map is keyed by predecessor. If two units name the same one, the second emplace
            // fails, which is reported here and also leaves the walk short.
            EXPECT_TRUE(byParent.emplace(r[1], r[0]).second) << "two units behind " << r[1];
        }
        std::vector<std::wstring> out;
        std::set<std::string> seen;
        // Follows the chain from the head by asking who stands behind the current unit, and ends
        // where nobody does.
        for (auto it = byParent.find("Unit"); it != byParent.end(); it = byParent.find(it->second)) {
            if (!seen.insert(it->second).second) {
                ADD_FAILURE() << "cycle at " << it->second;
                break;
            }
            out.push_back(Utf8ToWide(it->second));
        }
        // A loop or a piece without a link to the head is never walked, so it shows up here as a
        // chain shorter than the number of rows.
        EXPECT_EQ(out.size(), rows.size()) << "units the chain does not reach";
        return out;
    }
    // Goes through GetAllVun, which can repair a chain. Comparing its result with StoredChain
    // shows that the merge left an order the listing agrees with.
    std::vector<std::wstring> Listed() {
        std::vector<std::shared_ptr<SVunInfo>> all;
        EXPECT_EQ(db()->GetAllVun(all, user, -1, 1), 0);
        std::vector<std::wstring> ids;
        for (const auto& v : all) ids.push_back(v->sVunGuid);
        return ids;
    }
    int tick = 0;
};

std::vector<std::wstring> Ids(std::initializer_list<std::wstring> l) { return l; }

}  // namespace

TEST_F(WebTreeMergeTest, UnitChainCases) {
    const std::wstring a = user + L"A", b = user + L"B", c = user + L"C", r1 = user + L"R1", r2 = user + L"R2",
                       k = user + L"K";
    // No units yet: the first is the head, the next of the batch goes behind it; recycled ones
    // come after the others of the batch.
    auto rec = Unit(r1, 1);
    // The recycled unit is first in the batch but is placed last, behind a and b.
    auto changes = Merge({rec, Unit(a), Unit(b)});
    EXPECT_EQ(changes[a], eMergeAdded);
    EXPECT_EQ(changes[r1], eMergeAddedRecycled);
    EXPECT_EQ(Parent(a), "Unit");
    EXPECT_EQ(StoredChain(), Ids({a, b, r1}));
    // The merge also writes the place it chose into the caller's record.
    EXPECT_EQ(rec->sParentId, b);

    // A new unit behind N (b) takes over N's follower (r1); both tails then stand at the new
    // unit, so the recycled one of the batch follows it.
    changes = Merge({Unit(r2, 1), Unit(c)});
    // Before the merge b follows a and r1 follows b. c takes r1's place behind b, r2 goes behind
    // c, and r1 is linked to r2, so no two units share a predecessor.
    EXPECT_EQ(StoredChain(), Ids({a, b, c, r2, r1}));

    // Closed units are skipped when N is worked out.
    ASSERT_EQ(Exec(L"update vun_info set is_closed = 1 where vun_id = '" + c + L"'"), 0);
    Merge({Unit(k)});
    // c is closed now, so b is the last unit that is neither closed nor recycled. k goes behind b,
    // and c is linked to k.
    EXPECT_EQ(StoredChain(), Ids({a, b, k, c, r2, r1}));

    // Removal closes the gap; a removed unit comes back behind N.
    changes = Merge({Unit(b, 0, 1)});
    EXPECT_EQ(changes[b], eMergeRemoved);
    EXPECT_EQ(Parent(b), "Remove");
    // Removing b links its follower k to a. If only b's own row were changed, k would still point
    // to a removed unit.
    EXPECT_EQ(StoredChain(), Ids({a, k, c, r2, r1}));
    changes = Merge({Unit(b)});
    EXPECT_EQ(changes[b], eMergeAdded);
    // The unit does not return to its old place behind a: the last open live unit is k now, so b
    // goes behind k and c follows b.
    EXPECT_EQ(StoredChain(), Ids({a, k, b, c, r2, r1}));

    // A removed unit that comes back recycled goes behind R.
    changes = Merge({Unit(r1, 1, 1)});
    // The copy carries both flags and the local unit was recycled. Removed is tested first, so
    // this is a removal from the bin.
    EXPECT_EQ(changes[r1], eMergeRecycledRemoved);
    changes = Merge({Unit(r1, 1)});
    EXPECT_EQ(changes[r1], eMergeAddedRecycled);
    EXPECT_EQ(StoredChain(), Ids({a, k, b, c, r2, r1}));

    // Recycle and restore keep the place; the same time again is kept (7); a removed new unit
    // writes nothing.
    changes = Merge({Unit(k, 1)});
    EXPECT_EQ(changes[k], eMergeRecycled);
    // Kept in a variable so that its server time can be sent a second time below.
    auto restore = Unit(k);
    changes = Merge({restore});
    EXPECT_EQ(changes[k], eMergeRestored);
    changes = Merge({Unit(k, 0, 0, restore->sServerModifyTime), Unit(user + L"gone", 0, 1)});
    EXPECT_EQ(changes[k], eMergeNone);
    // An unknown removed unit does get an entry with eMergeNone, whereas the page merge of notes
    // leaves such a record out of the map.
    EXPECT_EQ(changes[user + L"gone"], eMergeNone);
    EXPECT_EQ(Q(L"select count(*) from vun_info where vun_id = '" + user + L"gone'"), "0");
    EXPECT_EQ(StoredChain(), Ids({a, k, b, c, r2, r1}));
    EXPECT_EQ(Listed(), StoredChain());

    // Removing the head makes its follower the head; a unit id with a quote is just a name.
    Merge({Unit(a, 0, 1)});
    // The text would end the string and run a second statement if it were put into SQL unescaped.
    // StoredChain reads it back as an ordinary id between b and c.
    const std::wstring odd = user + L"'; drop table vun_info; --";
    Merge({Unit(odd)});
    EXPECT_EQ(StoredChain(), Ids({k, b, odd, c, r2, r1}));

    // A new recycled unit behind R takes over R's follower (r1, restored in place).
    changes = Merge({Unit(r1)});
    EXPECT_EQ(changes[r1], eMergeRestored);
    Merge({Unit(user + L"R3", 1)});
    // r1 was restored without moving, so r2 is the last recycled unit. R3 goes behind r2, and the
    // live r1 is linked to R3.
    EXPECT_EQ(StoredChain(), Ids({k, b, odd, c, r2, user + L"R3", r1}));
    EXPECT_EQ(Listed(), StoredChain());
}

TEST_F(WebTreeMergeTest, RandomMergesKeepOneChain) {
    // A fixed seed gives the same sequence on every run, so a failing step can be repeated.
    std::mt19937 rng(20261217);
    std::vector<std::wstring> ids;
    std::map<std::wstring, int> state;  // 0 live, 1 recycled, 2 removed
    for (int step = 0; step < 200; ++step) {
        std::vector<std::shared_ptr<SVunInfo>> batch;
        int n = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i) {
            int what = static_cast<int>(rng() % 4);
            // Creates a new unit on 0 or while there is none; about one in three of them arrives
            // recycled already.
            if (ids.empty() || what == 0) {
                ids.push_back(user + L"-" + std::to_wstring(ids.size()));
                batch.push_back(Unit(ids.back(), rng() % 3 == 0 ? 1 : 0));
                continue;
            }
            const std::wstring& id = ids[rng() % ids.size()];
            bool dup = false;
            // A unit appears at most once in a batch, so that one copy decides the state expected
            // for it afterwards.
            for (const auto& u : batch) dup = dup || u->sVunGuid == id;
            if (dup) continue;
            // 1 recycle, 2 remove, 3 restore (live again)
            batch.push_back(Unit(id, what == 1 ? 1 : 0, what == 2 ? 1 : 0));
            // Flips the closed flag now and then, because closed units are passed over when the
            // place for a new unit is worked out. A NULL flag counts as open and becomes 1.
            if (rng() % 5 == 0)
                ASSERT_EQ(Exec(L"update vun_info set is_closed = 1 - ifnull(is_closed, 0) where vun_id = '" + id + L"'"),
                          0);
        }
        SWebChangeMap changes;
        ASSERT_EQ(db()->UpdateVunFromWebData(batch, changes, user), 0) << step;
        // Every copy is newer than the ones before it, so the last one sent decides the expected
        // state; removed outranks recycled here as in the merge.
        for (const auto& u : batch) state[u->sVunGuid] = u->nIsRemoved ? 2 : u->nIsRecycled ? 1 : 0;
        // Called for its checks alone; the returned order is not needed at this point.
        StoredChain();
        // Every stored unit in the state its last copy gave it (a unit removed before it was
        // ever stored has no row).
        for (const auto& r : Rows(L"select vun_id, is_removed, is_recycled from vun_info where user_id = '" + user + L"'"))
            EXPECT_EQ(state[Utf8ToWide(r[0])], r[1] == "1" ? 2 : r[2] == "1" ? 1 : 0) << r[0];
        // Stops at the first step that breaks something, since later steps would only add failures
        // that follow from it.
        if (HasFailure()) FAIL() << "step " << step;
    }
    EXPECT_EQ(Listed(), StoredChain());
}

TEST_F(WebTreeMergeTest, FoldersAndLinksStayWhereTheyAre) {
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryGuid = user + L"-F";
    folder->sCategoryName = L"文献夹 it's";
    folder->sVunGuid = L"V1";
    folder->sParentGuid = L"V1";
    folder->sServerModifyTime = L"2026-01-01 10:00:00";
    SWebChangeMap changes;
    ASSERT_EQ(db()->UpdateCategoryWebData({folder}, changes, user), 0);
    EXPECT_EQ(changes[folder->sCategoryGuid], eMergeAdded);
    // The second copy moves the folder to another unit, renames it and recycles it. The name and
    // the flag are taken, but the stored unit stays V1.
    folder->sVunGuid = L"V2";
    folder->sCategoryName = L"renamed";
    folder->nIsRecycled = 1;
    folder->sServerModifyTime = L"2026-01-02 10:00:00";
    ASSERT_EQ(db()->UpdateCategoryWebData({folder}, changes, user), 0);
    EXPECT_EQ(changes[folder->sCategoryGuid], eMergeRecycled);
    EXPECT_EQ(Q(L"select concat(vun_id, '|', category_name, '|', is_recycled) from category where category_id = '" +
                folder->sCategoryGuid + L"'"),
              "V1|renamed|1");
    // The map still holds the code of the previous call, so the new eMergeNone proves that the
    // entry was overwritten.
    ASSERT_EQ(db()->UpdateCategoryWebData({folder}, changes, user), 0);
    EXPECT_EQ(changes[folder->sCategoryGuid], eMergeNone);  // kept folders have their entry

    auto link = std::make_shared<SCategoryLiteraInfo>();
    link->sCategoryLiteraGuid = user + L"-CL";
    link->sCategoryGuid = folder->sCategoryGuid;
    link->sVunGuid = L"V1";
    link->sLiterGuid = user + L"-L";
    link->sServerModifyTime = L"2026-01-01 10:00:00";
    // A copy under another id that is removed on the web and unknown here; it must leave no entry
    // in the map.
    auto gone = std::make_shared<SCategoryLiteraInfo>(*link);
    gone->sCategoryLiteraGuid = user + L"-CL2";
    gone->nIsRemoved = 1;
    changes.clear();
    ASSERT_EQ(db()->UpdateCategoryLiteraWebData({link, gone}, changes, user), 0);
    EXPECT_EQ(changes[link->sCategoryLiteraGuid], eMergeAdded);
    EXPECT_EQ(changes.count(gone->sCategoryLiteraGuid), 0u);
    // Folder, unit and literature are all changed to show that a merge does not move a stored
    // link. Only the removed flag is taken over.
    link->sCategoryGuid = L"elsewhere";
    link->sVunGuid = L"V2";
    link->sLiterGuid = L"other";
    link->nIsRemoved = 1;
    link->sServerModifyTime = L"2026-01-02 10:00:00";
    changes.clear();
    ASSERT_EQ(db()->UpdateCategoryLiteraWebData({link}, changes, user), 0);
    EXPECT_EQ(changes[link->sCategoryLiteraGuid], eMergeRemoved);
    EXPECT_EQ(Q(L"select concat(category_id, '|', vun_id, '|', literature_id, '|', is_removed) from category_litera "
                L"where category_litera_id = '" + link->sCategoryLiteraGuid + L"'"),
              WideToUtf8(folder->sCategoryGuid + L"|V1|" + user + L"-L|1"));
    // The map must be emptied first, because a kept link writes no entry and the old code would
    // otherwise still be there.
    changes.clear();
    ASSERT_EQ(db()->UpdateCategoryLiteraWebData({link}, changes, user), 0);
    EXPECT_TRUE(changes.empty());  // kept links have none
}

// A local edit between the version lookup and the update: the guarded update matches nothing,
// the row is read again under lock and the pending edit is kept.
TEST_F(WebMergeTest, AnUpdateOnAStaleVersionLooksAgain) {
    const std::wstring id = user + L"-race";
    ASSERT_EQ(Exec(L"insert into litera_info (literature_id, user_id, title, server_modify_time, is_modify) values ('" +
                   id + L"', '" + user + L"', 'edited here', '2026-02-01 12:00:00', 1)"),
              0);
    // nIsModify keeps its default here, although the row already has 1. This is the state of a
    // lookup made just before the local edit.
    auto stale = std::make_shared<SVersionData>();  // as looked up before the edit
    stale->sServerModifyTime = L"2026-02-01 12:00:00";
    const std::wstring webTime = L"2026-02-01 11:00:00";  // older: wins over a clean row only
    storage_detail::OperationScope op;
    ASSERT_TRUE(op);
    web_merge::Writer w{op.conn(), user};
    // One transaction spans both looks at the row, so the lock taken by the second read lasts
    // until Finish.
    MysqlTransaction trans(op.conn());
    std::vector<int> seenModify;
    int code = -1;
    int rc = web_merge::MergeOne(op.conn(), L"litera_info", L"literature_id", id, user, false, stale, code,
                                 [&](const SVersionData* v, int& c) {
                                     // Each version that MergeOne passes in is recorded. On the
                                     // first call modify is 0, so the older web copy wins and the
                                     // update is built; on the second it is 1, and the local row
                                     // is kept.
                                     seenModify.push_back(v->nIsModify);
                                     if (CompareServerTime(webTime, v->sServerModifyTime, v->nIsModify) ==
                                         eVersionKeepLocal) {
                                         c = eMergeNone;
                                         return 0;
                                     }
                                     c = eMergeUpdated;
                                     CSqlBuilder b(L"litera_info", CSqlBuilder::kUpdate);
                                     w.Text(b, L"title", L"web");
                                     // Ties the update to the version the decision was based on.
                                     // Without this condition the statement would match the edited
                                     // row and overwrite the pending edit.
                                     w.Guard(b, L"literature_id", id, *v);
                                     return web_merge::Run(trans, op.conn(), b, true);
                                 });
    EXPECT_EQ(trans.Finish(), 0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(code, eMergeNone);
    // Exactly two looks, first the stale version and then the current one, which also shows that
    // the retry ended after a single round.
    EXPECT_EQ(seenModify, (std::vector<int>{0, 1}));
    EXPECT_EQ(Q(L"select title from litera_info where literature_id = '" + id + L"'"), "edited here");
}
