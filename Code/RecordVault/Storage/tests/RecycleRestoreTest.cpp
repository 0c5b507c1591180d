// Restoring items of the recycle bin: in place, through re-made parent folders, under a new
// name, and links whose literature is already back.

#include <gtest/gtest.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"

using namespace storage_test;

namespace {

// Tests how RestoreRecycleItem and its counterparts for units and notes bring recycled rows back.
// The fixture gives each test a user and a unit; folders are made through the client and then
// recycled in SQL, one row at a time, so a test decides whether a parent is still live when its
// child is restored. Folders the restore had to create come back in the vector "made", which is
// empty when none was needed. Col reads the resulting row to confirm name, parent and flags.
class RestoreTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"Thesis";
        ASSERT_EQ(db()->AddVun(v, user, vun), 0);
    }
    std::wstring Folder(const std::wstring& name, const std::wstring& parent) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = name;
        f->sParentGuid = parent;
        EXPECT_EQ(db()->AddCategory(f, vun, user), 0);
        return f->sCategoryGuid;
    }
    // Children and parents keep their own flags, so each level that should be in the bin needs its
    // own call.
    void Recycle(const std::wstring& folder) {
        Exec(L"update category set is_recycled = 1, recycle_id = 5 where category_id = '" + folder + L"'");
    }
    // Joins the columns with "|" so that one comparison covers them all, for example "0|1|" and
    // the parent id. MySQL's concat_ws skips null values, so a null column would shorten the text.
    std::string Col(const std::wstring& cols, const std::wstring& folder) {
        return Cell(L"select concat_ws('|', " + cols + L") from category where category_id = '" + folder + L"'");
    }
    std::wstring user, vun;
};

}  // namespace

TEST_F(RestoreTest, FolderComesBackInPlaceOrThroughARemadeParent) {
    std::wstring a = Folder(L"A", vun), b = Folder(L"B", a), c = Folder(L"C", b);
    Recycle(c);
    std::vector<std::shared_ptr<SLiteratureFolder>> made;
    ASSERT_EQ(db()->RestoreRecycleItem(made, c, vun, user), 0);
    EXPECT_TRUE(made.empty());
    // The parent is live, so parent_id stays as it was; the folder is marked modified by the
    // restore.
    EXPECT_EQ(Col(L"is_recycled, is_modify, parent_id", c), "0|1|" + WideToUtf8(b));

    // The parent went to the bin after the child: it is made again under the grandparent.
    Recycle(c);
    Recycle(b);
    // Clears the tasks queued by the setup, so that the check below sees what this restore adds.
    Exec(L"delete from task where user_id = '" + user + L"'");
    ASSERT_EQ(db()->RestoreRecycleItem(made, c, vun, user), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->sCategoryName, L"B");
    // A is still live, so just the missing level is made, and with a new key.
    EXPECT_EQ(made[0]->sParentGuid, a);
    EXPECT_NE(made[0]->sCategoryGuid, b);
    EXPECT_EQ(Col(L"is_recycled, parent_id", c), "0|" + WideToUtf8(made[0]->sCategoryGuid));
    EXPECT_EQ(Col(L"is_recycled", b), "1");  // the old parent stays in the bin
    EXPECT_EQ(Cell(L"select count(*) from task where table_name = 'category' and operation_type = 0 and "
                   L"guid = '" + made[0]->sCategoryGuid + L"'"),
              "1");

    // Not in the bin (live, or unknown): -1 and no change.
    EXPECT_EQ(db()->RestoreRecycleItem(made, c, vun, user), -1);
    EXPECT_EQ(db()->RestoreRecycleItem(made, L"nothing", vun, user), -1);
    EXPECT_EQ(db()->RestoreAllInRecycleBin({1, 2}, L"", L""), 0);
}

TEST_F(RestoreTest, ANameTakenMeanwhileGetsTheNextRestoredNumber) {
    std::wstring p = Folder(L"P", vun);
    std::wstring old = Folder(L"A", p);
    Recycle(old);
    Folder(L"A", p);
    std::vector<std::shared_ptr<SLiteratureFolder>> made;
    ASSERT_EQ(db()->RestoreRecycleItem(made, old, vun, user), 0);
    // The live A blocks the old name. No sibling has a number yet, so counting starts at 1.
    EXPECT_EQ(Col(L"category_name, is_recycled", old), "A-还原1|0");

    std::wstring again = Folder(L"X", p);
    Folder(L"X-还原1", p);
    Folder(L"X-还原3", p);
    Recycle(again);
    // Added after the first X was recycled, so its name is taken when it is restored.
    Folder(L"X", p);
    ASSERT_EQ(db()->RestoreRecycleItem(made, again, vun, user), 0);
    // The siblings have 1 and 3, so the next is 4; the free 2 is not used.
    EXPECT_EQ(Col(L"category_name", again), "X-还原4");
    EXPECT_TRUE(made.empty());
}

TEST_F(RestoreTest, ParentNamesWithSeparatorsAreWalkedByKey) {
    // The literal is a\b with one backslash, the character that also separates folders in the
    // bin's paths. Splitting a path text would make two folders out of one.
    std::wstring odd = Folder(L"a\\b", vun), child = Folder(L"C", odd);
    Recycle(child);
    Recycle(odd);
    std::vector<std::shared_ptr<SLiteratureFolder>> made;
    ASSERT_EQ(db()->RestoreRecycleItem(made, child, vun, user), 0);
    ASSERT_EQ(made.size(), 1u);  // one folder "a\b", not "a" holding "b"
    EXPECT_EQ(made[0]->sCategoryName, L"a\\b");
    EXPECT_EQ(made[0]->sParentGuid, vun);
}

TEST_F(RestoreTest, LinksComeBackUnlessTheLiteratureIsAlreadyThere) {
    std::wstring f = Folder(L"F", vun);
    std::wstring lit = CreateGuidString();
    Exec(L"insert into litera_info (literature_id, user_id, title) values ('" + lit + L"', '" + user + L"', 't')");
    std::wstring first, second;
    ASSERT_EQ(db()->AddCategoryLitera(first, vun, f, user, lit), 0);
    Exec(L"update category_litera set is_recycled = 1, recycle_id = 3 where category_litera_id = '" + first + L"'");
    std::vector<std::shared_ptr<SLiteratureFolder>> made;
    ASSERT_EQ(db()->RestoreRecycleItem(made, first, vun, user), 0);
    // Reads recycled flag, removed flag, recycle id and folder in that order. Without ifnull,
    // concat_ws would drop a null recycle id and the text would lose a field.
    auto link = [&](const std::wstring& id) {
        return Cell(L"select concat_ws('|', is_recycled, is_removed, ifnull(recycle_id, 'null'), category_id) from "
                    L"category_litera where category_litera_id = '" + id + L"'");
    };
    // A successful restore sets the recycle id back to null, not to 0.
    EXPECT_EQ(link(first), "0|0|null|" + WideToUtf8(f));

    // The literature was put in the folder again meanwhile: the recycled link goes for good.
    Exec(L"update category_litera set is_recycled = 1, recycle_id = 4 where category_litera_id = '" + first + L"'");
    ASSERT_EQ(db()->AddCategoryLitera(second, vun, f, user, lit), 0);
    EXPECT_EQ(db()->RestoreRecycleItem(made, first, vun, user), DB_ERR_LITERATURE_EXISTS);
    // The refused restore still writes: the link keeps its recycled flag but is now removed, and
    // its recycle id is -1.
    EXPECT_EQ(link(first), "1|1|-1|" + WideToUtf8(f));

    // Its folder is in the bin: the link goes into a re-made folder of the same name.
    Exec(L"update category_litera set is_recycled = 1, is_removed = 0, recycle_id = 6 where category_litera_id = '" +
         second + L"'");
    Recycle(f);
    // The first link is removed by now and the folder is a new one, so the literature is not found
    // there and the link can return.
    ASSERT_EQ(db()->RestoreRecycleItem(made, second, vun, user), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->sCategoryName, L"F");
    EXPECT_EQ(link(second), "0|0|null|" + WideToUtf8(made[0]->sCategoryGuid));
}

TEST_F(RestoreTest, UnitsAndNotesComeBackMarkedModified) {
    // is_modify is set to 0 beforehand, so the 1 read afterwards must come from the restore.
    Exec(L"update vun_info set is_recycled = 1, is_modify = 0 where vun_id = '" + vun + L"'");
    ASSERT_EQ(db()->RestoreRecycleVun(vun, user), 0);
    EXPECT_EQ(Cell(L"select concat(is_recycled, is_modify) from vun_info where vun_id = '" + vun + L"'"), "01");
    auto n = std::make_shared<SNoteInfo>();
    n->sTitle = L"it's";
    n->nTypeId = 1;
    ASSERT_EQ(db()->AddNote(n, {}, vun, user), 0);
    Exec(L"update note_content set is_recycled = 1, is_modify = 0 where note_id = '" + n->sNoteGuid + L"'");
    // A wrong unit id changes nothing yet returns 0, so the result does not tell whether a note
    // matched. RestoreRecycleItem returns -1 in that case.
    ASSERT_EQ(db()->RestoreRecycleNoteInfo(n->sNoteGuid, L"other unit", user), 0);
    EXPECT_EQ(Cell(L"select is_recycled from note_content where note_id = '" + n->sNoteGuid + L"'"), "1");
    ASSERT_EQ(db()->RestoreRecycleNoteInfo(n->sNoteGuid, vun, user), 0);
    EXPECT_EQ(Cell(L"select concat(is_recycled, is_modify) from note_content where note_id = '" + n->sNoteGuid + L"'"),
              "01");
}
