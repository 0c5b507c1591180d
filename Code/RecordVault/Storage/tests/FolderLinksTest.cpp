// Folder links: literature in folders, the folders of a literature, folder and unit contents.

#include <gtest/gtest.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Text/Unicode.h"

using namespace storage_test;

namespace {

// Checks how literature is linked to folders and how those links are read back from either side.
// Each test starts with a fresh user and one unit named Thesis. Folder and Link go through the
// storage layer, while Literature writes its rows with plain SQL, so reading state, stored path
// and times can be chosen freely. Deleting a folder or changing link flags in between shows which
// reads skip recycled or removed items.
class LinksTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"Thesis";
        // AddVun writes the new unit's id into vun, the default unit of the helpers. A failed
        // ASSERT in SetUp keeps the test body from running on an empty id.
        ASSERT_EQ(db()->AddVun(v, user, vun), 0);
    }
    // A folder directly below the unit takes the unit's id as its parent. The new folder's id
    // comes back in the record passed in.
    std::wstring Folder(const std::wstring& name, const std::wstring& parent) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = name;
        f->sParentGuid = parent;
        EXPECT_EQ(db()->AddCategory(f, vun, user), 0);
        return f->sCategoryGuid;
    }
    // A literature row with its reading state (withReader) created at `readerTime`.
    std::wstring Literature(const std::wstring& title, bool withReader = true, const std::wstring& file = L"",
                            const std::wstring& readerTime = L"2020-01-01 00:00:00") {
        std::wstring id = CreateGuidString();
        std::wstring escaped;
        // A backslash is an escape character inside the SQL literal, so it is doubled here. Titles
        // are inserted as they are and must not contain an apostrophe.
        for (wchar_t ch : file) escaped += ch == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, ch);
        EXPECT_EQ(Exec(L"insert into litera_info (literature_id, user_id, title, file_path, doi) values ('" + id +
                       L"', '" + user + L"', '" + title + L"', '" + escaped + L"', 'doi-" + title + L"')"),
                  0);
        if (withReader) {
            EXPECT_EQ(Exec(L"insert into litera_reader_info (literature_id, user_id, locked, is_read, create_time) "
                           L"values ('" + id + L"', '" + user + L"', 0, 0, '" + readerTime + L"')"),
                      0);
        }
        return id;
    }
    std::wstring Link(const std::wstring& lit, const std::wstring& folder, const std::wstring& inVun = L"") {
        std::wstring link;
        EXPECT_EQ(db()->AddCategoryLitera(link, inVun.empty() ? vun : inVun, folder, user, lit), 0);
        return link;
    }
    // Sorted, because the callers compare which titles are listed, not their order.
    std::vector<std::wstring> Titles(const std::wstring& inVun, const std::wstring& folder) {
        std::vector<std::shared_ptr<SLiteratureInfo>> v;
        EXPECT_EQ(db()->GetLiteratureOfCategory(v, inVun, user, folder, -1, -1), 0);
        std::vector<std::wstring> t;
        for (auto& r : v) t.push_back(r->sTitle);
        std::sort(t.begin(), t.end());
        return t;
    }
    std::wstring user, vun;
};

std::vector<std::wstring> W(std::initializer_list<const wchar_t*> l) { return {l.begin(), l.end()}; }

}  // namespace

TEST_F(LinksTest, LinksAreCreatedFoundAndRead) {
    std::wstring a = Folder(L"A", vun), b = Folder(L"B", a);
    std::wstring lit = Literature(L"paper");
    std::wstring found = L"unchanged";
    // A missing link is no error: the call returns 0 and leaves the output string as it was, so
    // the caller has to preset the string and look at it afterwards.
    EXPECT_EQ(db()->CategoryLiteraExist(lit, b, found, 0), 0);
    EXPECT_EQ(found, L"unchanged");
    std::wstring first = Link(lit, b);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(db()->CategoryLiteraExist(lit, b, found, 0), 0);
    EXPECT_EQ(found, first);

    // The newest link of a folder and literature, with its folder's path.
    Exec(L"update category_litera set local_modify_time = '2020-01-01 00:00:00' where category_litera_id = '" + first +
         L"'");
    // Linking the same pair again adds a second row with its own id. The first row was set back to
    // 2020 beforehand, so there is no doubt which of the two is newer.
    std::wstring second = Link(lit, b);
    std::shared_ptr<SCategoryLiteraInfo> got;
    EXPECT_EQ(db()->GetCategoryLitera(got, user, lit, b), 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->sCategoryLiteraGuid, second);
    // The path begins with the unit's name and ends with the linked folder itself.
    EXPECT_EQ(got->sLiteraturePath, L"Thesis\\A\\B\\");
    EXPECT_EQ(got->nIsModify, 0);  // not mapped by this read
    EXPECT_EQ(got->nMask, -1);
    std::shared_ptr<SCategoryLiteraInfo> byId;
    EXPECT_EQ(db()->GetCategoryLitera(byId, user, first), 0);
    EXPECT_EQ(byId->sCategoryLiteraGuid, first);
    EXPECT_EQ(byId->nIsModify, 1);
    EXPECT_EQ(byId->sLiterGuid, lit);
    // Unlike CategoryLiteraExist, this read reports a missing link with an error code.
    EXPECT_EQ(db()->GetCategoryLitera(byId, user, L"missing"), DB_ERR_ROW_NOT_FOUND);
    EXPECT_EQ(db()->GetCategoryLitera(byId, user, lit, a), DB_ERR_ROW_NOT_FOUND);

    // A recycled link is not found with count-recycled 0; a removed one is with 1.
    Exec(L"update category_litera set is_recycled = 1 where literature_id = '" + lit + L"'");
    // Emptied first, since the id left by the earlier lookup would otherwise look like a hit.
    found.clear();
    EXPECT_EQ(db()->CategoryLiteraExist(lit, b, found, 0), 0);
    EXPECT_TRUE(found.empty());
    Exec(L"update category_litera set is_removed = 1 where literature_id = '" + lit + L"'");
    EXPECT_EQ(db()->CategoryLiteraExist(lit, b, found, 1), 0);
    EXPECT_FALSE(found.empty());
    int n = -1;
    EXPECT_EQ(db()->GetLiteraNumFromCategory(n, user, b), 0);
    // Both links are now recycled and removed, so the folder counts as empty.
    EXPECT_EQ(n, 0);
}

TEST_F(LinksTest, FoldersHoldingALiteratureFollowAvailability) {
    std::wstring a = Folder(L"A", vun), b = Folder(L"B", a), c = Folder(L"C", vun);
    std::wstring lit = Literature(L"paper");
    Link(lit, b);
    Link(lit, c);
    Link(lit, c);  // linked twice: listed twice
    std::vector<std::wstring> ids;
    EXPECT_EQ(db()->GetAllContainedCategory(ids, user, lit, 0), 0);
    // Folder ids are generated, so both lists are sorted before they are compared.
    std::sort(ids.begin(), ids.end());
    std::vector<std::wstring> expected{b, c, c};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    int n = -1;
    EXPECT_EQ(db()->GetLiteraNumFromCategory(n, user, c), 0);
    // Two links of one literature count once here, while the list of folders above shows C twice.
    EXPECT_EQ(n, 1);

    // The parent of B in the bin: B's link passes the select, the availability check drops it.
    ASSERT_EQ(db()->DeleteCategory(a, L"", vun, user, 1), 0);
    ids.clear();
    EXPECT_EQ(db()->GetVunAllContainedCategory(ids, vun, user, lit, 0), 0);
    EXPECT_EQ(ids, (std::vector<std::wstring>{c, c}));
    ids.clear();
    EXPECT_EQ(db()->GetVunAllContainedCategory(ids, vun, user, lit, 1), 0);
    // Counting recycled folders brings B back next to the two entries for C.
    EXPECT_EQ(ids.size(), 3u);

    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    EXPECT_EQ(db()->GetUserAllContainedCategory(pairs, user, lit, 1), 0);
    ASSERT_EQ(pairs.size(), 3u);
    // The second half of each pair is the id of the unit the folder belongs to.
    EXPECT_EQ(pairs[0].second, vun);

    // Only in binned folders: none with 0, the folders with 1.
    std::wstring only = Literature(L"only");
    // A link into B is still accepted although B's parent is in the bin; only the reads filter it.
    Link(only, b);
    ids.clear();
    EXPECT_EQ(db()->GetAllContainedCategory(ids, user, only, 0), 0);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(db()->GetAllContainedCategory(ids, user, only, 1), 0);
    EXPECT_EQ(ids, (std::vector<std::wstring>{b}));
}

TEST_F(LinksTest, LiteratureWithoutFoldersIsRememberedUntilItIsLinked) {
    std::wstring lit = Literature(L"lonely");
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    // The empty answer is what gets remembered for this literature.
    EXPECT_EQ(db()->GetUserAllContainedCategory(pairs, user, lit, 1), 0);
    EXPECT_TRUE(pairs.empty());
    // Remembered: a link written behind the storage layer's back is not seen...
    std::wstring f = Folder(L"F", vun);
    Exec(L"insert into category_litera (category_litera_id, category_id, vun_id, user_id, literature_id, is_recycled, "
         L"is_removed) values ('" + user + L"raw', '" + f + L"', '" + vun + L"', '" + user + L"', '" + lit +
         L"', 0, 0)");
    // The first read passed 1 and this one passes 0, yet the remembered answer still applies: it
    // does not depend on that argument.
    EXPECT_EQ(db()->GetUserAllContainedCategory(pairs, user, lit, 0), 0);
    EXPECT_TRUE(pairs.empty());
    // ...but a link made through it is.
    Link(lit, f);
    EXPECT_EQ(db()->GetUserAllContainedCategory(pairs, user, lit, 0), 0);
    // Linking through the storage layer drops the remembered answer, and the next read finds both
    // rows: the raw one and the new one.
    EXPECT_EQ(pairs.size(), 2u);
}

TEST_F(LinksTest, LiteratureOfAFolderOrAWholeUnit) {
    std::wstring a = Folder(L"A", vun), b = Folder(L"B", a), binned = Folder(L"Binned", vun);
    // p1 is linked first but has the later reading time, so a list in link order would differ from
    // the expected p2, p1.
    std::wstring p1 = Literature(L"p1", true, L"C:\\old\\p1.pdf", L"2020-01-02 00:00:00");
    std::wstring p2 = Literature(L"p2", true, L"", L"2020-01-01 00:00:00");
    std::wstring noReader = Literature(L"noreader", false);
    std::wstring inBin = Literature(L"inbin");
    Link(p1, a);
    Link(p2, a);
    Link(noReader, a);
    // p1 is now in A and in B, and the listing of the whole unit must still show it once.
    Link(p1, b);
    Link(inBin, binned);
    ASSERT_EQ(db()->DeleteCategory(binned, L"", vun, user, 1), 0);

    // A named folder: only literature with a reading state, oldest reading state first.
    std::vector<std::shared_ptr<SLiteratureInfo>> v;
    EXPECT_EQ(db()->GetLiteratureOfCategory(v, vun, user, a, 3, 5), 0);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->sTitle, L"p2");
    EXPECT_EQ(v[1]->sTitle, L"p1");
    // The two masks passed to the read are handed back in each record.
    EXPECT_EQ(v[1]->nMask, 3);
    EXPECT_EQ(v[1]->nMask2, 5);
    EXPECT_EQ(v[1]->sStyle, L"5");
    EXPECT_EQ(v[1]->sVunGuid, vun);
    // Only the file name of the stored path is used: C:\old\p1.pdf becomes p1.pdf below the user's
    // Literature folder, in a directory named after the unit's name and id.
    EXPECT_EQ(v[1]->sPath, GetSyncPathIni() + user + L"\\Literature\\Thesis_" + vun + L"\\p1.pdf");
    // Literature without a file keeps an empty path instead of getting a bare directory.
    EXPECT_EQ(v[0]->sPath, L"");
    // The whole unit: every live folder below it, literature without reading state too.
    EXPECT_EQ(Titles(vun, L""), W({L"noreader", L"p1", L"p2"}));
    // A named folder is enough; the unit id may be empty.
    EXPECT_EQ(Titles(L"", b), W({L"p1"}));
    // Naming a folder that is in the bin lists nothing, although its link row is still there.
    EXPECT_EQ(Titles(vun, binned), W({}));

    // The built-in units use the unit id as folder id.
    std::wstring t = Literature(L"temp", false, L"x\\y\\t.pdf");
    Link(t, kTempReadVun, kTempReadVun);
    std::vector<std::shared_ptr<SLiteratureInfo>> temp;
    EXPECT_EQ(db()->GetLiteratureOfCategory(temp, kTempReadVun, user, L"", -1, -1), 0);
    ASSERT_EQ(temp.size(), 1u);
    // The directory of this built-in unit has no id appended, and the old directories x\y are
    // dropped as before.
    EXPECT_EQ(temp[0]->sPath, GetSyncPathIni() + user + L"\\Literature\\TempRead\\t.pdf");

    // A unit without live folders.
    auto other = std::make_shared<SVunInfo>();
    other->sVunName = L"Empty";
    std::wstring empty;
    ASSERT_EQ(db()->AddVun(other, user, empty), 0);
    // With no folder to search, the read still returns 0 and an empty list.
    EXPECT_EQ(Titles(empty, L""), W({}));
}
