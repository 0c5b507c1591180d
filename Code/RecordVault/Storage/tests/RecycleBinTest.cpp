// The recycle bin: listing, reading and purging folders and links, the notes in the bin, the
// listings that include recycled items and the names of restored folders.

#include <gtest/gtest.h>

#include <algorithm>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"

using namespace storage_test;

namespace {

// Tests the recycle bin from the client's side: listing, reading, counting and purging, and the
// calls that look past the recycled state. Each test starts with its own user and one unit, builds
// a small tree of folders, links and notes with the helpers, and then sets the recycled flags
// directly in SQL. That keeps the recycle ids and the exact set of recycled rows under the test's
// control. Results are checked through the client, and through Cell where a flag in the table is
// the real outcome.
class RecycleBinTest : public StorageTest {
protected:
    // The base setup runs first because the client is used right after it. AddVun writes the new
    // unit's id to vun, which later helpers depend on, and its name "Thesis" is the start of the
    // paths checked below. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"Thesis";
        ASSERT_EQ(db()->AddVun(v, user, vun), 0);
    }
    // AddCategory puts the new id into the record passed to it. Passing vun as the parent makes a
    // top-level folder. EXPECT is needed because a gtest ASSERT cannot be used in a function that
    // returns a value.
    std::wstring Folder(const std::wstring& name, const std::wstring& parent) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = name;
        f->sParentGuid = parent;
        EXPECT_EQ(db()->AddCategory(f, vun, user), 0);
        return f->sCategoryGuid;
    }
    // Inserts the literature and its reader row directly. The title goes into the SQL text as it
    // is, so it must not contain an apostrophe. The doi follows from it: "one" gives "doi-one".
    std::wstring Literature(const std::wstring& title) {
        std::wstring id = CreateGuidString();
        EXPECT_EQ(Exec(L"insert into litera_info (literature_id, user_id, title, doi) values ('" + id + L"', '" + user +
                       L"', '" + title + L"', 'doi-" + title + L"')"),
                  0);
        EXPECT_EQ(Exec(L"insert into litera_reader_info (literature_id, user_id, locked, is_read, create_time) "
                       L"values ('" + id + L"', '" + user + L"', 0, 0, now())"),
                  0);
        return id;
    }
    // Repeated calls with the same literature and folder must give different links; the purging
    // test builds three that way.
    std::wstring Link(const std::wstring& lit, const std::wstring& folder) {
        std::wstring link;
        EXPECT_EQ(db()->AddCategoryLitera(link, vun, folder, user, lit), 0);
        return link;
    }
    // Marks one row and nothing below it, so the contents of a recycled folder keep their own
    // flags. A failed ASSERT leaves just this helper; the calling test goes on.
    void Recycle(const std::wstring& table, const std::wstring& key, const std::wstring& id, int recycleId) {
        ASSERT_EQ(Exec(L"update " + table + L" set is_recycled = 1, recycle_id = " + std::to_wstring(recycleId) +
                       L" where " + key + L" = '" + id + L"'"),
                  0);
    }
    // Purging sets is_removed and keeps the row, so the flag can still be read afterwards, as "0"
    // or "1".
    std::string Removed(const std::wstring& table, const std::wstring& key, const std::wstring& id) {
        return Cell(L"select is_removed from " + table + L" where " + key + L" = '" + id + L"'");
    }
    // Type 1 is the ordinary case here; the bin calls for notes leave out the one made with type
    // 10.
    std::wstring Note(const std::wstring& title, const std::wstring& inVun, int type = 1) {
        auto n = std::make_shared<SNoteInfo>();
        n->sTitle = title;
        n->nTypeId = type;
        n->sHtmlContent = L"<p>" + title + L"</p>";
        EXPECT_EQ(db()->AddNote(n, {}, inVun, user), 0);
        return n->sNoteGuid;
    }
    std::wstring user, vun;
};

}  // namespace

TEST_F(RecycleBinTest, BinListsFoldersThenLinksWithTheirPathsAndReadsOneItem) {
    // The unit holds A and C, and A holds B, so the two recycled links lie at different depths.
    std::wstring a = Folder(L"A", vun), b = Folder(L"B", a), c = Folder(L"C", vun);
    std::wstring lit1 = Literature(L"one"), lit2 = Literature(L"two");
    std::wstring l1 = Link(lit1, b), l2 = Link(lit2, c);
    Link(lit1, c);  // live: not listed
    Recycle(L"category_litera", L"category_litera_id", l1, 7);
    Recycle(L"category_litera", L"category_litera_id", l2, 8);
    Recycle(L"category", L"category_id", b, 9);

    std::vector<std::shared_ptr<STrash>> bin;
    // The folder has the highest recycle id, 9 against 7 and 8, and still comes first: kind
    // decides before id.
    ASSERT_EQ(db()->GetMultiRecycleInfo(bin, vun, user, 0x1FF), 0);
    ASSERT_EQ(bin.size(), 3u);
    EXPECT_EQ(bin[0]->nType, 0);
    EXPECT_EQ(bin[0]->sCategoryGuid, b);
    EXPECT_EQ(bin[0]->nRecycleID, 9);
    // The mask given to the call comes back in the entry.
    EXPECT_EQ(bin[0]->nMask, 0x1FF);
    EXPECT_TRUE(bin[0]->sCategoryLiteraGuid.empty());
    // A folder's path stops at its parent: B in A gives Thesis\A\. A link's path includes the
    // folder that holds it, so l1 in B gives Thesis\A\B\, although B is recycled itself.
    EXPECT_EQ(bin[0]->sPath, L"Thesis\\A\\");
    // No order among the links is assumed; sorting from the second entry on by recycle id makes
    // the indexes below fixed.
    std::sort(bin.begin() + 1, bin.end(), [](auto& x, auto& y) { return x->nRecycleID < y->nRecycleID; });
    EXPECT_EQ(bin[1]->nType, 1);
    EXPECT_EQ(bin[1]->sCategoryLiteraGuid, l1);
    EXPECT_EQ(bin[1]->sLiterGuid, lit1);
    EXPECT_EQ(bin[1]->sPath, L"Thesis\\A\\B\\");
    EXPECT_EQ(bin[2]->sCategoryLiteraGuid, l2);
    EXPECT_EQ(bin[2]->sPath, L"Thesis\\C\\");

    // One item: a folder, a link, or nothing (the record stays as it was).
    auto got = std::make_shared<STrash>();
    // The same call takes a folder id or a link id and tells them apart in nType. The unit id may
    // be empty.
    ASSERT_EQ(db()->GetRecycleInfo(got, L"", user, b, -1), 0);
    EXPECT_EQ(got->nType, 0);
    EXPECT_EQ(got->sCategoryGuid, b);
    got = std::make_shared<STrash>();
    ASSERT_EQ(db()->GetRecycleInfo(got, L"", user, l2, -1), 0);
    EXPECT_EQ(got->nType, 1);
    EXPECT_EQ(got->sCategoryLiteraGuid, l2);
    EXPECT_EQ(got->sCategoryGuid, c);
    EXPECT_EQ(got->sLiterGuid, lit2);
    EXPECT_EQ(got->nRecycleID, 8);
    got = std::make_shared<STrash>();
    ASSERT_EQ(db()->GetRecycleInfo(got, L"", user, a, -1), 0);  // live folder
    // The call returns 0 here too, so an untouched record is the only sign that nothing was found.
    EXPECT_EQ(*got, STrash());
    ASSERT_EQ(db()->GetRecycleInfo(got, L"", TestUser(L"other"), l2, -1), 0);  // another user's item
    EXPECT_EQ(*got, STrash());
}

TEST_F(RecycleBinTest, PurgingTouchesOnlyItemsOfTheBin) {
    std::wstring live = Folder(L"Live", vun), gone = Folder(L"Gone", vun);
    std::wstring lit = Literature(L"paper");
    // Three links of one literature in one folder differ just in id and bin state, so a purge
    // matching on anything wider would show.
    std::wstring liveLink = Link(lit, live), binLink = Link(lit, live), otherLink = Link(lit, live);
    Recycle(L"category", L"category_id", gone, 1);
    Recycle(L"category_litera", L"category_litera_id", binLink, 2);
    Recycle(L"category_litera", L"category_litera_id", otherLink, 3);

    // A live id asks for nothing: it stays live.
    EXPECT_EQ(db()->DeleteRecycleItem(live, vun, user), 0);
    EXPECT_EQ(db()->DeleteRecycleItem(liveLink, vun, user), 0);
    // The calls above returned 0 without changing anything, so the flags have to be read to see
    // the effect.
    EXPECT_EQ(Removed(L"category", L"category_id", live), "0");
    EXPECT_EQ(Removed(L"category_litera", L"category_litera_id", liveLink), "0");
    // Another unit's id does not match.
    EXPECT_EQ(db()->DeleteRecycleItem(gone, L"elsewhere", user), 0);
    EXPECT_EQ(Removed(L"category", L"category_id", gone), "0");

    // Folder ids and link ids can be mixed in one list.
    EXPECT_EQ(db()->DeleteMultiRecycleItem({gone, binLink}, vun, user), 0);
    EXPECT_EQ(Removed(L"category", L"category_id", gone), "1");
    EXPECT_EQ(Removed(L"category_litera", L"category_litera_id", binLink), "1");
    // An empty list purges nothing, and in particular does not mean the whole bin: otherLink is
    // still listed below.
    EXPECT_EQ(db()->DeleteMultiRecycleItem({}, vun, user), 0);
    std::vector<std::shared_ptr<STrash>> bin;
    ASSERT_EQ(db()->GetMultiRecycleInfo(bin, vun, user, -1), 0);
    ASSERT_EQ(bin.size(), 1u);
    EXPECT_EQ(bin[0]->sCategoryLiteraGuid, otherLink);

    // Emptying the bin removes what is in it, never the live folders and links.
    EXPECT_EQ(db()->DeleteAllInRecycleBin(user), 0);
    EXPECT_EQ(Removed(L"category_litera", L"category_litera_id", otherLink), "1");
    EXPECT_EQ(Removed(L"category", L"category_id", live), "0");
    EXPECT_EQ(Removed(L"category_litera", L"category_litera_id", liveLink), "0");
    bin.clear();
    ASSERT_EQ(db()->GetMultiRecycleInfo(bin, vun, user, -1), 0);
    EXPECT_TRUE(bin.empty());
}

TEST_F(RecycleBinTest, NotesOfTheBinAreListedCountedAndPurged) {
    std::vector<std::shared_ptr<SNoteInfo>> notes;
    // An empty bin of notes is reported as row not found, whereas the listing of folders and links
    // returns 0 with no entries.
    EXPECT_EQ(db()->GetMultiRecycleNoteInfo(notes, vun, user, -1), DB_ERR_ROW_NOT_FOUND);

    // One note for each case: live, recycled, recycled with type 10, and recycled inside a unit
    // that is recycled too.
    std::wstring live = Note(L"live", vun), binned = Note(L"binned", vun), comment = Note(L"comment", vun, 10);
    auto v2 = std::make_shared<SVunInfo>();
    v2->sVunName = L"Old";
    std::wstring oldVun;
    ASSERT_EQ(db()->AddVun(v2, user, oldVun), 0);
    std::wstring inOld = Note(L"in recycled unit", oldVun);
    for (const std::wstring& id : {binned, comment, inOld})
        Exec(L"update note_content set is_recycled = 1 where note_id = '" + id + L"'");
    Exec(L"update vun_info set is_recycled = 1 where vun_id = '" + oldVun + L"'");

    ASSERT_EQ(db()->GetMultiRecycleNoteInfo(notes, vun, user, -1), 0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->sNoteGuid, binned);

    int n = -1;
    EXPECT_EQ(db()->GetRecycleNoteNum(n, vun, user), 0);
    EXPECT_EQ(n, 1);
    // Asked for by its own id, the recycled unit still has its note counted. With an empty unit id
    // the count covers the user's units but skips recycled ones, hence 1 and not 2.
    EXPECT_EQ(db()->GetRecycleNoteNum(n, oldVun, user), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(db()->GetRecycleNoteNum(n, L"", user), 0);  // the recycled unit's note is left out
    EXPECT_EQ(n, 1);

    std::vector<std::shared_ptr<SLiteratureNotes>> groups;
    EXPECT_EQ(db()->GetMultiRecycleNoteInfoEx(groups, user, 5, 0, -1), 0);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(db()->GetMultiRecycleNoteInfoEx(groups, user, 0, 0, -1), 0);
    // Neither the type 10 note nor the note of the recycled unit adds a group or an entry.
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0]->vecNotes.size(), 1u);
    EXPECT_EQ(groups[0]->vecNotes[0]->sNoteGuid, binned);

    // The pointer starts out null and the call supplies the record, so it is checked before it is
    // used.
    std::shared_ptr<SNoteInfo> one;
    EXPECT_EQ(db()->GetRecycleNoteInfo(one, vun, user, binned, -1), 0);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->sTitle, L"binned");
    EXPECT_EQ(db()->GetRecycleNoteInfo(one, vun, user, live, -1), DB_ERR_ROW_NOT_FOUND);
    EXPECT_EQ(db()->GetRecycleNoteInfo(one, vun, user, comment, -1), DB_ERR_ROW_NOT_FOUND);

    EXPECT_EQ(db()->DeleteRecycleNoteInfo(live), 0);  // not in the bin: untouched
    EXPECT_EQ(Cell(L"select is_removed from note_content where note_id = '" + live + L"'"), "0");
    EXPECT_EQ(db()->DeleteRecycleNoteInfo(binned), 0);
    // The two flags are joined into one text: "11" means removed and also marked modified.
    EXPECT_EQ(Cell(L"select concat(is_removed, is_modify) from note_content where note_id = '" + binned + L"'"), "11");
    EXPECT_EQ(db()->GetRecycleNoteNum(n, vun, user), 0);
    EXPECT_EQ(n, 0);
}

TEST_F(RecycleBinTest, LiteratureIdsBelowAFolderIncludeRecycledItems) {
    // Top holds Sub, which holds Deeper. The links give one case each: a live, b recycled, c live
    // in a recycled folder, d removed.
    std::wstring top = Folder(L"Top", vun), sub = Folder(L"Sub", top), deeper = Folder(L"Deeper", sub);
    std::wstring a = Literature(L"a"), b = Literature(L"b"), c = Literature(L"c"), d = Literature(L"d");
    Link(a, top);
    std::wstring lb = Link(b, top), lc = Link(c, sub);
    std::wstring ld = Link(d, deeper);
    Recycle(L"category_litera", L"category_litera_id", lb, 1);
    Recycle(L"category", L"category_id", sub, 2);
    Exec(L"update category_litera set is_removed = 1 where category_litera_id = '" + ld + L"'");
    (void)lc;

    std::vector<std::wstring> ids;
    // With 0 as the last argument just the folder's own links count, recycled b included. The ids
    // are generated, so both sides are sorted before comparing.
    EXPECT_EQ(db()->CollectLiteratureIdsContainRecycle(ids, vun, user, top, 0), 0);
    std::sort(ids.begin(), ids.end());
    std::vector<std::wstring> own{a, b};
    std::sort(own.begin(), own.end());
    EXPECT_EQ(ids, own);
    ids.clear();
    // With 1 the search goes below the folder, and through recycled Sub it finds c. Removed links
    // stay out even here, so d is missing.
    EXPECT_EQ(db()->CollectLiteratureIdsContainRecycle(ids, vun, user, top, 1), 0);
    std::sort(ids.begin(), ids.end());
    std::vector<std::wstring> all{a, b, c};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(ids, all);

    // The plain folder listing leaves the recycled sub-folder out; the other one keeps it.
    std::vector<std::shared_ptr<SLiteratureFolder>> folders;
    EXPECT_EQ(db()->GetLiteratureFolder(folders, L"", vun, top, 1), 0);
    EXPECT_TRUE(folders.empty());
    EXPECT_EQ(db()->GetChildFolderInfosContainRecycle(folders, vun, top), 0);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]->sCategoryGuid, sub);
}

TEST_F(RecycleBinTest, RestoredFolderNamesCountOnFromTheHighestSibling) {
    std::wstring parent = Folder(L"P", vun);
    std::wstring name;
    // An empty name is replaced by a default one, numbered from 1 as the parent has no children
    // yet.
    EXPECT_EQ(db()->MakeRestoreFolderName(name, vun, L"", parent), 0);
    EXPECT_EQ(name, L"新建文献夹1");

    // Only 1 and 3 count: "x" is no number, the next name has none, and the sibling with 9 is
    // recycled. The highest is 3, so the result is 4, and the gap at 2 is not filled.
    Folder(L"A-还原1", parent);
    Folder(L"A-还原3", parent);
    Folder(L"A-还原x", parent);
    Folder(L"A-还原", parent);
    std::wstring recycled = Folder(L"A-还原9", parent);
    Recycle(L"category", L"category_id", recycled, 1);
    // The name is both input and output: it goes in as the base and comes back with the suffix.
    name = L"A";
    EXPECT_EQ(db()->MakeRestoreFolderName(name, vun, L"", parent), 0);
    EXPECT_EQ(name, L"A-还原4");
    // Numbers belong to their base name, so those of A do not matter and B starts at 1.
    name = L"B";
    EXPECT_EQ(db()->MakeRestoreFolderName(name, vun, L"", parent), 0);
    EXPECT_EQ(name, L"B-还原1");
}
