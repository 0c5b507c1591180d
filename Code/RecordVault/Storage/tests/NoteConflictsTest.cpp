// Conflict copies of notes and literature comments.

#include <gtest/gtest.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"

using namespace storage_test;

namespace {

// Builds a conflict copy in memory. Its literature id names no literature row, so groups made from
// such copies have an empty title. The fixed creation time of 2020 lets a test tell a stored time
// from one stamped at insertion.
std::shared_ptr<SNoteInfo> Copy(const std::wstring& id, const std::wstring& vun, const std::wstring& title,
                                const std::wstring& pos = L"") {
    auto n = std::make_shared<SNoteInfo>();
    n->sNoteGuid = id;
    n->sVunGuid = vun;
    n->sUserId = TestUser();
    n->sTitle = title;
    n->sHtmlContent = L"<p>" + title + L"</p>";
    n->sPosID = pos;
    n->sLiterGuid = L"gone-literature";
    n->sCreateTime = L"2020-01-02 03:04:05";
    return n;
}

}  // namespace

TEST_F(StorageTest, ConflictCopiesAreKeptOncePerNoteAndListed) {
    const std::wstring vun = L"unit-" + TestUser();
    int count = -1;
    ASSERT_EQ(db()->GetNoteConflictCount(count, vun), 0);
    EXPECT_EQ(count, 0);

    // n1 is stored twice and the second copy takes the place of the first, so three calls leave
    // two conflicts.
    ASSERT_EQ(db()->AddNoteConflict(Copy(L"n1", vun, L"first", L"p1")), 0);
    ASSERT_EQ(db()->AddNoteConflict(Copy(L"n1", vun, L"it's second", L"p1")), 0);
    ASSERT_EQ(db()->AddNoteConflict(Copy(L"n2", vun, L"other")), 0);
    // The query does not look at is_removed, so an older copy that was merely flagged would make
    // this 2.
    EXPECT_EQ(Cell(L"select count(*) from note_conflicts where note_id = 'n1'"), "1");

    std::shared_ptr<SNoteInfo> got;
    // The last argument picks the key: 1 searches by position, 0 by note id as further down, and 2
    // is refused as a bad statement.
    ASSERT_EQ(db()->GetNoteConflict(got, L"p1", 1), 0);
    EXPECT_EQ(got->sTitle, L"it's second");
    EXPECT_EQ(got->sCreateTime, L"2020-01-02 03:04:05");
    EXPECT_EQ(db()->GetNoteConflict(got, L"n1", 2), DB_ERR_BAD_STATEMENT);
    ASSERT_EQ(db()->GetNoteConflictCount(count, vun), 0);
    EXPECT_EQ(count, 2);

    // Settled, then stored again: open once more.
    ASSERT_EQ(db()->SolveConflict(L"n1"), 0);
    // Settling n1 takes it out of the lookup and the list; n2, still open, remains.
    EXPECT_EQ(db()->GetNoteConflict(got, L"n1", 0), DB_ERR_ROW_NOT_FOUND);
    std::vector<std::shared_ptr<SNoteInfo>> list;
    ASSERT_EQ(db()->GetNoteConflictList(list, vun), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->sNoteGuid, L"n2");
    ASSERT_EQ(db()->AddNoteConflict(Copy(L"n1", vun, L"third")), 0);
    EXPECT_EQ(db()->GetNoteConflict(got, L"n1", 0), 0);

    std::vector<std::shared_ptr<SLiteratureNotes>> groups;
    // Kind 5 succeeds without groups, kind 4 returns them. The third copy of n1 and the copy of n2
    // carry the same literature id and so share one group.
    ASSERT_EQ(db()->GetNoteConflictListEx(groups, vun, 5, 0), 0);
    EXPECT_TRUE(groups.empty());
    ASSERT_EQ(db()->GetNoteConflictListEx(groups, vun, 4, 0), 0);
    ASSERT_EQ(groups.size(), 1u);  // one literature (gone: empty title)
    EXPECT_TRUE(groups[0]->sLiterTitle.empty());
    EXPECT_EQ(groups[0]->vecNotes.size(), 2u);
}

TEST_F(StorageTest, CommentsAreReadByKeyOrLiteratureAndDeletedForGood) {
    const std::wstring user = TestUser();
    auto v = std::make_shared<SVunInfo>();
    v->sVunName = L"C";
    std::wstring vun;
    ASSERT_EQ(db()->AddVun(v, user, vun), 0);
    // Adds a comment (type 10) and returns its id. The position goes in by SQL afterwards, because
    // the where clause needs the id that AddNote fills in.
    auto comment = [&](const std::wstring& lit, const std::wstring& pos) {
        auto n = std::make_shared<SNoteInfo>();
        n->sTitle = L"c";
        n->nTypeId = 10;
        n->sLiterGuid = lit;
        EXPECT_EQ(db()->AddNote(n, {}, vun, user), 0);
        Exec(L"update note_content set pos_id = '" + pos + L"' where note_id = '" + n->sNoteGuid + L"'");
        return n->sNoteGuid;
    };
    std::wstring a = comment(L"litA", L"posA"), b = comment(L"litB", L"posB"), c = comment(L"litB", L"posC");
    Exec(L"update note_content set is_recycled = 1 where note_id = '" + c + L"'");

    std::vector<std::shared_ptr<SNoteInfo>> list;
    // An empty literature id selects across the unit: a and b count, while c is in the recycle bin
    // and left out. With litB, b alone remains.
    ASSERT_EQ(db()->GetCommentsByLiterGuid(list, vun, user, L"", -1), 0);
    EXPECT_EQ(list.size(), 2u);
    list.clear();
    ASSERT_EQ(db()->GetCommentsByLiterGuid(list, vun, user, L"litB", -1), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->sNoteGuid, b);

    std::shared_ptr<SNoteInfo> got;
    ASSERT_EQ(db()->GetLiteraCommentInfo(got, L"", user, a, 0, -1), 0);  // by GUID the unit is not used
    // A position is looked up within a unit, so posA is missed with an empty unit and found with
    // vun.
    EXPECT_EQ(db()->GetLiteraCommentInfo(got, L"", user, L"posA", 1, -1), DB_ERR_ROW_NOT_FOUND);
    ASSERT_EQ(db()->GetLiteraCommentInfo(got, vun, user, L"posA", 1, -1), 0);
    EXPECT_EQ(got->sNoteGuid, a);

    ASSERT_EQ(db()->DeleteCommentCompletely(vun, user, L"posB", 1), 0);
    // The row stays in the table; deletion sets the recycled, removed and modified flags together.
    EXPECT_EQ(Cell(L"select concat(is_recycled, is_removed, is_modify) from note_content where note_id = '" + b + L"'"),
              "111");
    EXPECT_EQ(db()->DeleteCommentCompletely(vun, user, L"missing", 1), DB_ERR_ROW_NOT_FOUND);
    EXPECT_EQ(db()->DeleteCommentCompletely(vun, user, L"x", 3), DB_ERR_BAD_STATEMENT);
}
