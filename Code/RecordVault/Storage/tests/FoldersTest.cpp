// Folders: trees, paths of names, the sub-folder walk, availability, the recycle bin, moves.

#include <gtest/gtest.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Text/Unicode.h"

using namespace storage_test;

namespace {

// Checks the folder tree of a unit: building paths, walking down to sub-folders, judging
// availability, binning and moving. Each test starts with a fresh user and one unit named U, whose
// id is the parent of the top folders. The trees are built through AddCategory, and states that
// the storage layer would refuse or not produce by itself are written with plain SQL. The
// expectations then follow the walks up and down across binned, removed and cyclic rows.
class FoldersTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"U";
        ASSERT_EQ(db()->AddVun(v, user, vun), 0);
    }
    std::wstring Folder(const std::wstring& name, const std::wstring& parent, const std::wstring& inVun = L"") {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = name;
        f->sParentGuid = parent;
        // The id set by the caller must be overwritten by AddCategory with a generated one of 32
        // characters.
        f->sCategoryGuid = L"replaced";
        EXPECT_EQ(db()->AddCategory(f, inVun.empty() ? vun : inVun, user), 0) << vemo::text::WideToUtf8(name);
        EXPECT_EQ(f->sCategoryGuid.size(), 32u);
        return f->sCategoryGuid;
    }
    // withVun puts the unit's name in front and withOwn adds the folder itself at the end. With
    // countRecycled 0 the walk upwards ends at a binned parent.
    std::wstring Path(const std::wstring& folder, int countRecycled, int withVun, int withOwn) {
        std::wstring p;
        EXPECT_EQ(db()->GetCategoryFullPath(p, vun, user, folder, countRecycled, withVun, withOwn), 0);
        return p;
    }
    int Available(const std::wstring& folder, int countRecycled) {
        // Starts at -1, so an answer the call never wrote cannot pass for 0 or 1.
        int a = -1;
        EXPECT_EQ(db()->IsCategoryAvailable(a, folder, user, countRecycled, 1), 0);
        return a;
    }
    std::wstring user, vun;
};

}  // namespace

TEST_F(FoldersTest, TreesAndTheirPaths) {
    // The book sign lies outside the 16-bit range of Unicode, so names must survive four-byte
    // UTF-8 on their way to the database and back.
    std::wstring a = Folder(L"A", vun), b = Folder(L"B \U0001F4DA", a), c = Folder(L"C", b);
    EXPECT_EQ(Path(c, 1, 1, 0), L"U\\A\\B \U0001F4DA\\");
    EXPECT_EQ(Path(c, 1, 1, 1), L"U\\A\\B \U0001F4DA\\C\\");
    EXPECT_EQ(Path(c, 1, 0, 1), L"A\\B \U0001F4DA\\C\\");
    EXPECT_EQ(Path(a, 1, 1, 0), L"U\\");
    EXPECT_EQ(Path(a, 1, 1, 1), L"U\\A\\");
    std::wstring p;
    EXPECT_EQ(db()->GetCategoryFullPath(p, vun, user, L"", 1, 1, 1), DB_ERR_FOLDER_NOT_FOUND);

    // Names: taken at the same place, free elsewhere and when the holder is in the bin.
    auto dup = std::make_shared<SLiteratureFolder>();
    dup->sCategoryName = L"B \U0001F4DA";
    dup->sParentGuid = a;
    EXPECT_EQ(db()->AddCategory(dup, vun, user), DB_ERR_FOLDER_NAME_EXISTS);
    // The name differs from the existing one only in the emoji. A collation that treats such
    // characters as equal would wrongly report it as taken.
    dup->sCategoryName = L"B \U0001F393";
    EXPECT_EQ(db()->AddCategory(dup, vun, user), 0);
    Folder(L"A", b);
    // A creation time given by the caller is stored instead of the current time.
    dup->sCreateTime = L"2021-02-03 04:05:06";
    dup->sCategoryName = L"Dated";
    EXPECT_EQ(db()->AddCategory(dup, vun, user), 0);

    std::shared_ptr<SLiteratureFolder> f;
    EXPECT_EQ(db()->GetCategoryInfo(f, user, dup->sCategoryGuid, 0, 1), 0);
    EXPECT_EQ(f->sCreateTime, L"2021-02-03 04:05:06");
    EXPECT_EQ(f->nMask, -1);
    EXPECT_EQ(f->sCategoryPath, L"U\\A\\");
    EXPECT_EQ(f->nIsModify, 1);
    EXPECT_EQ(db()->GetCategoryInfo(f, user, L"missing", -1, 0), DB_ERR_FOLDER_NOT_FOUND);
    EXPECT_EQ(db()->GetCategoryInfoByFolderName(f, a, L"Dated", user, -1), 0);
    EXPECT_EQ(f->sCategoryGuid, dup->sCategoryGuid);
    // The lookup by name covers the direct children of the given parent only: Dated lies below A,
    // not directly below the unit.
    EXPECT_EQ(db()->GetCategoryInfoByFolderName(f, vun, L"Dated", user, -1), DB_ERR_FOLDER_NOT_FOUND);

    int n = -1;
    EXPECT_EQ(db()->GetFolderNumFromCategory(n, user, a), 0);
    // Direct children only: the two B folders and Dated. C and the inner A lie one level deeper.
    EXPECT_EQ(n, 3);
}

TEST_F(FoldersTest, RecycleBinAndAvailability) {
    std::wstring a = Folder(L"A", vun), b = Folder(L"B", a), c = Folder(L"C", b), d = Folder(L"D", vun);
    int next = 0;
    // Despite its name, the call yields the id that the next binned item will get, as the row read
    // below confirms.
    ASSERT_EQ(db()->GetMaxRecycleId(next), 0);  // other tests of this process may have binned items
    ASSERT_EQ(db()->DeleteCategory(b, L"", vun, user, 1), 0);
    auto row = Rows(L"select is_recycled, is_removed, category_path, recycle_id, is_modify from category where "
                    L"category_id = '" + b + L"'");
    ASSERT_EQ(row.size(), 1u);
    // The path of the parents is saved in the row when the folder is binned, and the row is marked
    // as modified.
    EXPECT_EQ(row[0], (std::vector<std::string>{"1", "0", "U\\A\\", std::to_string(next), "1"}));
    EXPECT_EQ(Cell(L"select is_recycled from category where category_id = '" + c + L"'"), "0");  // only its own row
    EXPECT_EQ(db()->DeleteCategory(b, L"", vun, user, 0), 0);  // already in the bin: no change
    EXPECT_EQ(Cell(L"select is_removed from category where category_id = '" + b + L"'"), "0");

    // A folder below one in the bin.
    EXPECT_EQ(Available(c, 0), 0);
    EXPECT_EQ(Available(c, 1), 1);
    EXPECT_EQ(Available(a, 0), 1);
    EXPECT_EQ(Path(c, 0, 0, 1), L"C\\");  // the walk stops at the binned parent
    std::set<std::wstring> subs;
    // C is missing from the result although its own row is not recycled: the walk does not go down
    // through the binned B.
    EXPECT_EQ(db()->GetAllSubCategorys(subs, vun, vun, user, 0, 1), 0);
    EXPECT_EQ(subs, (std::set<std::wstring>{a, d}));
    subs.clear();
    EXPECT_EQ(db()->GetAllSubCategorys(subs, vun, vun, user, 1, 1), 0);
    EXPECT_EQ(subs, (std::set<std::wstring>{a, b, c, d}));

    // Removed at once, with the next recycle id.
    ASSERT_EQ(db()->DeleteCategory(d, L"", vun, user, 0), 0);
    // The three columns are joined into one string: if next were 4, the result would be 115.
    EXPECT_EQ(Cell(L"select concat(is_recycled, is_removed, recycle_id) from category where category_id = '" + d +
                   L"'"),
              "11" + std::to_string(next + 1));
    subs.clear();
    EXPECT_EQ(db()->GetAllSubCategorys(subs, vun, vun, user, 1, 1), 0);
    // Counting recycled folders brings back B and C, but never the removed D.
    EXPECT_EQ(subs, (std::set<std::wstring>{a, b, c}));
    EXPECT_EQ(Available(d, 1), 0);
    // An unknown folder is reported as unavailable, not as an error.
    EXPECT_EQ(Available(L"missing", 1), 0);

    // A folder of a unit that is gone.
    db()->DeleteOpenedVun(vun, user, 0);
    // A itself was not touched; a folder is available only as long as its unit is.
    EXPECT_EQ(Available(a, 1), 0);
}

TEST_F(FoldersTest, NextRecycleIdCountsEveryUser) {
    int id = 0;
    EXPECT_EQ(db()->GetMaxRecycleId(id), 0);
    const int base = id;  // other tests of this process may have binned items
    // The higher id sits in a removed folder and the lower one in a link, both of another user.
    // With base 5 they are 13 and 7, so the next id must be 14.
    Exec(L"insert into category (category_id, vun_id, user_id, category_name, parent_id, is_recycled, is_removed, "
         L"recycle_id) values ('" + user + L"f', 'v', 'other', 'n', 'v', 1, 1, " + std::to_wstring(base + 8) + L")");
    Exec(L"insert into category_litera (category_litera_id, category_id, vun_id, user_id, literature_id, is_recycled, "
         L"recycle_id) values ('" + user + L"l', 'c', 'v', 'other', 'x', 1, " + std::to_wstring(base + 2) + L")");
    EXPECT_EQ(db()->GetMaxRecycleId(id), 0);
    EXPECT_EQ(id, base + 9);
}

TEST_F(FoldersTest, MovesAndRefusedParents) {
    std::wstring a = Folder(L"A", vun), b = Folder(L"B", a), c = Folder(L"C", b), e = Folder(L"E", vun);
    auto f = std::make_shared<SLiteratureFolder>();
    f->nMask = -1;
    f->sCategoryGuid = c;
    f->sVunGuid = vun;
    f->sCategoryName = L"C";
    f->sParentGuid = b;
    // The check for a taken name also finds the folder itself, so an update that changes neither
    // name nor parent is refused.
    EXPECT_EQ(db()->UpdateCategory(f, user), DB_ERR_FOLDER_NAME_EXISTS);  // same name and place
    f->sParentGuid = e;
    EXPECT_EQ(db()->UpdateCategory(f, user), 0);
    EXPECT_EQ(Path(c, 1, 1, 1), L"U\\E\\C\\");

    // A folder under its own subtree, or under itself, would make a cycle.
    f->sCategoryGuid = a;
    f->sCategoryName = L"A";
    // B is a child of A, and the second parent is A itself.
    for (const std::wstring& parent : {b, a}) {
        f->sParentGuid = parent;
        EXPECT_EQ(db()->UpdateCategory(f, user), DB_ERR_BAD_PARAMETER);
    }
    // The refused moves must have left the tree as it was.
    EXPECT_EQ(Path(b, 1, 1, 1), L"U\\A\\B\\");
    f->sParentGuid = L"";
    EXPECT_EQ(db()->UpdateCategory(f, user), DB_ERR_FOLDER_INCOMPLETE);
    f->sParentGuid = e;
    f->sVunGuid = L"";
    EXPECT_EQ(db()->UpdateCategory(f, user), DB_ERR_FOLDER_INCOMPLETE);
}

// Rows written by a broken sync may already form a cycle: every walk still ends.
TEST_F(FoldersTest, CyclesInStoredRowsEndEveryWalk) {
    std::wstring x = user + L"x", y = user + L"y";
    // Written with plain SQL, because UpdateCategory refuses such a parent.
    Exec(L"insert into category (category_id, vun_id, user_id, category_name, parent_id, is_recycled, is_removed) "
         L"values ('" + x + L"', '" + vun + L"', '" + user + L"', 'X', '" + y + L"', 0, 0), ('" + y + L"', '" + vun +
         L"', '" + user + L"', 'Y', '" + x + L"', 0, 0)");
    std::wstring p;
    EXPECT_EQ(db()->GetCategoryFullPath(p, vun, user, x, 1, 0, 1), 0);
    // From X the walk goes up to Y, meets X again and stops, so each name appears once.
    EXPECT_EQ(p, L"Y\\X\\");
    // Following the parents never arrives at the unit, so the folder counts as unavailable.
    EXPECT_EQ(Available(x, 1), 0);
    std::set<std::wstring> subs;
    EXPECT_EQ(db()->GetAllSubCategorys(subs, x, vun, user, 1, 1), 0);
    // The start folder is in the result because it is also stored as a child of Y.
    EXPECT_EQ(subs, (std::set<std::wstring>{x, y}));
}
