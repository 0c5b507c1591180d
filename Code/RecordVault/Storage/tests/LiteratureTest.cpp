// Literature records: the three-table add, reads, lists, updates through the presence masks,
// reading states, unlinking, last-read entries and DOIs, on the real database.

#include <gtest/gtest.h>
#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Platform/System/Time.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using namespace storage_test;

namespace {

// Fixture for literature tests: a user, a unit "Lib" and a folder "F" at its top. The helpers file
// into these unless told otherwise, so most tests name only what differs.
class LiteratureTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"Lib";
        ASSERT_EQ(db()->AddVun(v, user, vun), 0);
        // This has to come last, since Folder() uses the user and the unit id set above.
        folder = Folder(L"F", vun);
    }
    // The parent is the unit's GUID for a folder at the top, or another folder's GUID for a nested
    // one. AddCategory leaves the new id in the struct.
    std::wstring Folder(const std::wstring& name, const std::wstring& parent) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = name;
        f->sParentGuid = parent;
        EXPECT_EQ(db()->AddCategory(f, vun, user), 0);
        return f->sCategoryGuid;
    }
    // No id is set, so AddLiterature gives the record one; a test that wants a key clash sets
    // sLiterGuid itself.
    std::shared_ptr<SLiteratureInfo> Record(const std::wstring& title, const std::wstring& doi = L"") {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sDOI = doi;
        r->sAuthors = L"作者";
        r->sYear = L"2020";
        return r;
    }
    // Adds into the unit's folder (or the given one); the new literature id.
    std::wstring Add(std::shared_ptr<SLiteratureInfo> r, const std::wstring& inFolder = L"",
                     const std::wstring& inVun = L"") {
        // The link's id is dropped here; tests that need it call AddLiterature themselves. The
        // last argument, 1, is stored as the file type of the reading state.
        std::wstring link;
        EXPECT_EQ(db()->AddLiterature(r, inVun.empty() ? vun : inVun, user, inFolder.empty() ? folder : inFolder,
                                      link, 1),
                  0);
        return r->sLiterGuid;
    }
    // The count is by record id alone, whatever the user or unit, so leftovers of a failed add
    // show up wherever they were written.
    std::string Count(const wchar_t* table, const std::wstring& lit) {
        return Cell(std::wstring(L"select count(*) from ") + table + L" where literature_id = '" + lit + L"'");
    }
    std::wstring user, vun, folder;
};

}  // namespace

TEST_F(LiteratureTest, AddingWritesLinkRecordAndReadingStateTogether) {
    // The title joins quotes, backslashes and a character outside the Basic Multilingual Plane,
    // which takes four bytes in UTF-8, so both escaping and the character set are put to the test
    // on the way in and out.
    auto r = Record(L"Graphs 'of' \\citations\\ 𠀀");
    r->sDOI = L"10.1000/abc";
    r->nDownloadNum = 7;
    std::wstring link;
    // One call writes three rows: the link, the record and its reading state. The 3 comes back
    // below as file_type.
    ASSERT_EQ(db()->AddLiterature(r, vun, user, folder, link, 3), 0);
    EXPECT_EQ(r->sLiterGuid.size(), 32u);
    EXPECT_EQ(link.size(), 32u);
    // The caller's object is completed by the add: ids, unit, user, and a mask of -1, which has
    // every bit set.
    EXPECT_EQ(r->sVunGuid, vun);
    EXPECT_EQ(r->sUserId, user);
    EXPECT_EQ(r->nMask, -1);
    EXPECT_EQ(Rows(L"select category_id, vun_id, user_id, literature_id, is_recycled, is_removed, is_modify from "
                   L"category_litera where category_litera_id = '" + link + L"'"),
              (std::vector<std::vector<std::string>>{{vemo::text::WideToUtf8(folder), vemo::text::WideToUtf8(vun),
                                                      vemo::text::WideToUtf8(user),
                                                      vemo::text::WideToUtf8(r->sLiterGuid), "0", "0", "1"}}));
    // The reading state stores no unit, although the record was added through one; the unit is
    // kept in the link row.
    EXPECT_EQ(Rows(L"select vun_id, file_type, locked, is_read, is_modify from litera_reader_info where literature_id "
                   L"= '" + r->sLiterGuid + L"'"),
              (std::vector<std::vector<std::string>>{{"NULL", "3", "0", "0", "1"}}));

    // Read back by id and by DOI, unchanged.
    std::shared_ptr<SLiteratureInfo> got;
    // The masks 5 and 6 are only handed through to the result; two different values reveal a
    // mix-up between them.
    ASSERT_EQ(db()->GetLiteratureInfo(got, user, r->sLiterGuid, vun, 5, 6), 0);
    EXPECT_EQ(got->sTitle, r->sTitle);
    EXPECT_EQ(got->sDOI, L"10.1000/abc");
    EXPECT_EQ(got->nDownloadNum, 7);
    EXPECT_EQ(got->nIsModify, 1);
    // The record was added without a style, so this "5" is a default. The list read in
    // ListsOfFoldersUnitsAndBuiltInUnits gives an empty style instead.
    EXPECT_EQ(got->sStyle, L"5");
    EXPECT_EQ(got->sVunGuid, vun);
    EXPECT_EQ(got->nMask, 5);
    EXPECT_EQ(got->nMask2, 6);
    std::shared_ptr<SLiteratureInfo> byDoi;
    ASSERT_EQ(db()->GetLiteratureInfoByDOI(byDoi, user, L"10.1000/abc", vun, -1, -1), 0);
    ASSERT_TRUE(byDoi);
    EXPECT_EQ(byDoi->sLiterGuid, r->sLiterGuid);

    // Misses.
    std::shared_ptr<SLiteratureInfo> keep = got;
    // The two lookups report a miss differently: an unknown id is an error, while an unknown DOI
    // answers 0. After a DOI lookup the caller must therefore look at the pointer. In both cases
    // the object passed in stays as it was.
    EXPECT_EQ(db()->GetLiteratureInfo(got, user, L"missing", vun, -1, -1), DB_ERR_LITERATURE_NOT_FOUND);
    EXPECT_EQ(got, keep);
    EXPECT_EQ(db()->GetLiteratureInfo(got, user, L"", vun, -1, -1), DB_ERR_BAD_STATEMENT);
    EXPECT_EQ(db()->GetLiteratureInfoByDOI(got, user, L"10.9/none", vun, -1, -1), 0);
    EXPECT_EQ(got, keep);
    // The same DOI under another user's id is a miss: the search is bound to the user.
    EXPECT_EQ(db()->GetLiteratureInfoByDOI(got, user + L"x", L"10.1000/abc", vun, -1, -1), 0);
    EXPECT_EQ(got, keep);
    EXPECT_EQ(db()->GetLiteratureInfoByDOI(got, user, L"", vun, -1, -1), DB_ERR_BAD_STATEMENT);
}

TEST_F(LiteratureTest, AFailedAddLeavesNoRowAnywhere) {
    std::wstring binned = Folder(L"Binned", vun);
    // The folder row still exists but lies in the bin, and the add must treat it like a folder
    // that is not there.
    ASSERT_EQ(db()->DeleteCategory(binned, L"", vun, user, 1), 0);
    struct Case {
        const char* what;
        std::wstring folderId;
        int code;
    } cases[] = {{"missing folder", L"no-such-folder", DB_ERR_FOLDER_NOT_FOUND},
                 {"recycled folder", binned, DB_ERR_FOLDER_NOT_FOUND}};
    for (const Case& c : cases) {
        auto r = Record(L"orphan");
        std::wstring link;
        EXPECT_EQ(db()->AddLiterature(r, vun, user, c.folderId, link, 0), c.code) << c.what;
        // An add writes three tables, so all three are counted; one leftover row would be a record
        // without its link or its reading state.
        EXPECT_EQ(Count(L"litera_info", r->sLiterGuid), "0") << c.what;
        EXPECT_EQ(Count(L"litera_reader_info", r->sLiterGuid), "0") << c.what;
        EXPECT_EQ(Count(L"category_litera", r->sLiterGuid), "0") << c.what;
    }
    // The reading-state insert fails (its key is taken): link and record go too.
    auto r = Record(L"half");
    // The id is fixed in advance so that the reading state's key can be occupied before the add.
    // The blocking row belongs to a different user, so the clash comes from the literature id
    // alone.
    r->sLiterGuid = user + L"-half";
    Exec(L"insert into litera_reader_info (literature_id, user_id, locked, is_read) values ('" + r->sLiterGuid +
         L"', 'someone', 0, 0)");
    std::wstring link;
    // Only a failure is required, not a certain code. The reading state table is not counted
    // afterwards because it holds the blocking row.
    EXPECT_NE(db()->AddLiterature(r, vun, user, folder, link, 0), 0);
    EXPECT_EQ(Count(L"litera_info", r->sLiterGuid), "0");
    EXPECT_EQ(Count(L"category_litera", r->sLiterGuid), "0");
    // The connection is clean afterwards: the next add works.
    EXPECT_EQ(Count(L"litera_info", Add(Record(L"after"))), "1");
}

// The unit's GUID is the folder of the records at its top, one by one and in a batch, while
// the unit is the user's and neither in the bin nor removed; they are listed there, with the
// whole unit, and the unit is among the folders holding them.
TEST_F(LiteratureTest, TheUnitsOwnGuidFilesTheRecordsAtItsTop) {
    // Passing the unit's GUID as the folder puts the record at the top of the unit, with no
    // category row involved.
    const std::wstring single = Add(Record(L"Top"), vun);
    auto inBatch = Record(L"Top in a batch", L"10.1/top");
    std::wstring link;
    {
        // The inner block ends the batch before the checks that follow, so these read committed
        // rows.
        StorageBatch batch;
        ASSERT_TRUE(batch.Open());
        EXPECT_EQ(batch.Item([&] { return db()->AddLiterature(inBatch, vun, user, vun, link, 1); }), 0);
        EXPECT_EQ(batch.Finish(), 0);
    }
    EXPECT_EQ(Cell(L"select category_id from category_litera where literature_id = '" + inBatch->sLiterGuid + L"'"),
              vemo::text::WideToUtf8(vun));
    const std::wstring filed = Add(Record(L"In the folder"));
    // The folder argument decides the range: the unit's GUID lists only the records at its top, an
    // empty one the whole unit including its folders.
    auto ids = [&](const std::wstring& in) {
        std::vector<std::shared_ptr<SLiteratureInfo>> records;
        EXPECT_EQ(db()->GetLiteratureOfCategory(records, vun, user, in, -1, -1), 0);
        std::set<std::wstring> out;
        for (const auto& r : records) out.insert(r->sLiterGuid);
        return out;
    };
    EXPECT_EQ(ids(vun), (std::set<std::wstring>{single, inBatch->sLiterGuid}));
    EXPECT_EQ(ids(L""), (std::set<std::wstring>{single, inBatch->sLiterGuid, filed}));
    std::wstring alsoInFolder;
    // The record now has two links, one at the top and one in F, so two holders are expected. Both
    // lists are sorted because the order of the answer is not part of the check.
    ASSERT_EQ(db()->AddCategoryLitera(alsoInFolder, vun, folder, user, single), 0);
    std::vector<std::wstring> holders;
    ASSERT_EQ(db()->GetVunAllContainedCategory(holders, vun, user, single, 0), 0);
    std::sort(holders.begin(), holders.end());
    std::vector<std::wstring> expected{vun, folder};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(holders, expected);

    // Not another user's unit, not another unit's top, not a unit in the bin.
    auto other = std::make_shared<SVunInfo>();
    other->sVunName = L"Other";
    std::wstring otherVun;
    ASSERT_EQ(db()->AddVun(other, user, otherVun), 0);
    struct Case {
        const char* what;
        // Each case changes one thing only. The other unit belongs to the same user, so that
        // refusal is due to the folder id not matching the unit.
        std::wstring vunId, folderId, userId;
    } const refused[] = {{"another user", vun, vun, user + L"x"}, {"another unit's top", vun, otherVun, user}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        auto r = Record(vemo::text::Utf8ToWide(c.what));
        EXPECT_EQ(db()->AddLiterature(r, c.vunId, c.userId, c.folderId, link, 1), DB_ERR_FOLDER_NOT_FOUND);
        EXPECT_EQ(Count(L"litera_info", r->sLiterGuid), "0");
    }
    // Before this the unit was valid and owned by the user; being in the bin is now the only
    // reason for the refusal, and the code is the same as for a missing folder.
    ASSERT_EQ(db()->DeleteOpenedVun(otherVun, user, 1), 0);
    auto binned = Record(L"binned unit");
    EXPECT_EQ(db()->AddLiterature(binned, otherVun, user, otherVun, link, 1), DB_ERR_FOLDER_NOT_FOUND);
}

TEST_F(LiteratureTest, ABatchStoresItsItemsAtItsCommitAndAFailingOneAlone) {
    // What another connection sees, from a thread of its own.
    auto elsewhere = [](const std::wstring& sql) {
        std::string out;
        // The query runs on another thread to get another connection; on this thread it would see
        // the batch's uncommitted rows.
        OnWorker([&] { out = Cell(sql); });
        return out;
    };
    const std::wstring mine = L"select count(*) from litera_info where user_id = '" + user + L"'";
    auto a = Record(L"A", L"10.1/a"), bad = Record(L"Bad", L"10.1/bad"), b = Record(L"B", L"10.1/b");
    std::wstring linkA, linkBad, linkB;
    {
        StorageBatch batch;
        ASSERT_TRUE(batch.Open());
        EXPECT_EQ(batch.Item([&] { return db()->AddLiterature(a, vun, user, folder, linkA, 1); }), 0);
        // The failing item stands between two good ones: what a wrote before must survive it, and
        // b must still be accepted after it.
        EXPECT_EQ(batch.Item([&] { return db()->AddLiterature(bad, vun, user, L"no-such-folder", linkBad, 1); }),
                  DB_ERR_FOLDER_NOT_FOUND);
        EXPECT_EQ(batch.Item([&] { return db()->AddLiterature(b, vun, user, folder, linkB, 1); }), 0);
        // A key made in the batch: its first task is written without a search, a second one of the
        // same identity still replaces it.
        for (int i = 0; i < 2; ++i) {
            // Two tasks of the same identity are queued for linkA, and the count of 1 after the
            // commit shows that one replaced the other.
            EXPECT_EQ(batch.Item([&] {
                auto task = std::make_shared<TaskUpload>();
                task->sGuid = linkA;
                task->sUserId = user;
                task->sTableName = L"category_litera";
                task->sVunGuid = vun;
                return db()->AddWebSyncTask(task);
            }),
                      0);
        }
        // The batch's own operations see its rows; other connections see none before the commit.
        EXPECT_EQ(Cell(mine), "2");
        EXPECT_EQ(elsewhere(mine), "0");
        EXPECT_EQ(batch.Finish(), 0);
    }
    // Two records, a and b: the failed item left nothing behind and did not hold back the commit.
    EXPECT_EQ(elsewhere(mine), "2");
    EXPECT_EQ(Count(L"litera_info", bad->sLiterGuid), "0");
    EXPECT_EQ(Count(L"category_litera", b->sLiterGuid), "1");
    EXPECT_EQ(Cell(L"select count(*) from task where guid = '" + linkA + L"'"), "1");

    // A batch whose transaction the server ended stores nothing and says so.
    auto c = Record(L"C", L"10.1/c");
    std::wstring linkC;
    {
        StorageBatch batch;
        EXPECT_EQ(batch.Item([&] { return db()->AddLiterature(c, vun, user, folder, linkC, 1); }), 0);
        // The rollback goes through the batch's own connection and ends its transaction.
        // mysql_query returns 0 when it succeeds, so a nonzero answer means Item itself noticed
        // that the transaction was gone.
        EXPECT_NE(batch.Item([&] {
            storage_detail::OperationScope op;
            return mysql_query(op.conn(), "rollback");
        }),
                  0);
        // Item answered 0 for c, but its rows went with the transaction. Finish has to fail, or
        // the caller would take that 0 as stored.
        EXPECT_NE(batch.Finish(), 0);
    }
    EXPECT_EQ(Count(L"litera_info", c->sLiterGuid), "0");
    EXPECT_EQ(elsewhere(mine), "2");
}

// A batch of one item whose row is refused when the batch commits (its record's key is taken)
// stores none of the item's rows and fails, as the item itself then fails unbatched; the
// connection's statements serve the next batch.
TEST_F(LiteratureTest, ABatchOfOneItemWhoseRowIsRefusedStoresNothing) {
    const std::wstring taken = Add(Record(L"First", L"10.3/first"));
    const std::wstring links = L"select count(*) from category_litera where literature_id = '" + taken + L"'";
    auto clash = Record(L"Clash", L"10.3/clash");
    // An id set by the caller is kept, so this record claims the key of the one already stored.
    clash->sLiterGuid = taken;
    std::wstring link;
    {
        StorageBatch batch;
        ASSERT_TRUE(batch.Open());
        // The answer is 0 although the key is taken: here the refusal comes only when the rows are
        // written at the commit. An item's 0 is therefore not final until Finish has succeeded.
        EXPECT_EQ(batch.Item([&] { return db()->AddLiterature(clash, vun, user, folder, link, 1); }), 0);
        EXPECT_NE(batch.Finish(), 0);
    }
    EXPECT_EQ(Cell(links), "1");
    // The caller did receive a link id, but no row with it exists, so an id handed out in a batch
    // must not be used before the commit succeeded.
    EXPECT_EQ(Cell(L"select count(*) from category_litera where category_litera_id = '" + link + L"'"), "0");
    EXPECT_NE(db()->AddLiterature(clash, vun, user, folder, link, 1), 0);
    EXPECT_EQ(Cell(links), "1");
    // Several batches in a row, each opened and ended within one round, would show statements left
    // in a bad state by the refused one.
    for (int i = 0; i < 3; ++i) {
        auto next = Record(L"Next " + std::to_wstring(i), L"10.3/next" + std::to_wstring(i));
        StorageBatch batch;
        EXPECT_EQ(batch.Item([&] { return db()->AddLiterature(next, vun, user, folder, link, 1); }), 0);
        EXPECT_EQ(batch.Finish(), 0);
        EXPECT_EQ(Count(L"litera_info", next->sLiterGuid), "1");
    }
}

// A batch long enough for several multi-row statements of bound values stores the same rows as
// the same adds one by one, texts that need escaping included; a row that fails when its
// statement is written (a key taken) fails its item alone.
TEST_F(LiteratureTest, ABatchOfManyRowsStoresWhatSingleAddsStore) {
    // The same records go into two folders, one filled by a batch and one by single adds, so that
    // the two can be compared row by row.
    const std::wstring batchFolder = Folder(L"batch", vun), singleFolder = Folder(L"single", vun);
    // The clash sits in the middle, at item 150 of 250, so that there are rows on both sides of it
    // which must not be lost.
    constexpr int kCount = 250, kClash = 150;
    auto record = [&](int i) {
        // Adding 1000 keeps the numbers at four digits, 1000 to 1249, so sorting by title is also
        // sorting by number; with plain numbers, "10" would come before "2".
        auto r = Record(L"Batch 'q' \\b\\ 𠀀 \"" + std::to_wstring(1000 + i), L"10.2/" + std::to_wstring(i));
        // The length of 4 is needed: without it the text would end at the NUL and hold only "a".
        // With it the value is a, NUL, b and a quote, followed by the number.
        r->sKeyWord = std::wstring(L"a\0b'", 4) + std::to_wstring(i);
        // 300 characters of three UTF-8 bytes make 900 bytes a row, about 225,000 over the 250
        // rows, which gives the multi-row statements real size.
        r->sSummary = std::wstring(300, L'摘');
        // Odd rows have an empty source and even rows a text, so neighbouring rows of one
        // statement differ in length.
        r->sSource = i % 2 ? L"" : L"来源";
        r->nDownloadNum = i;
        return r;
    };
    std::vector<std::shared_ptr<SLiteratureInfo>> batchRecords;
    std::vector<int> answers;
    std::wstring firstId;
    {
        StorageBatch batch;
        ASSERT_TRUE(batch.Open());
        for (int i = 0; i < kCount; ++i) {
            auto r = record(i);
            // firstId is set only after item 0 has run, so the clashing item has to come later
            // than that.
            if (i == kClash) r->sLiterGuid = firstId;
            // Record and task form one item: a failure of either one fails both. After a failed
            // add the task object is built but not queued.
            answers.push_back(batch.Item([&] {
                std::wstring link;
                int rc = db()->AddLiterature(r, vun, user, batchFolder, link, 1);
                auto task = std::make_shared<TaskUpload>();
                task->sGuid = link;
                task->sUserId = user;
                task->sTableName = L"category_litera";
                task->sVunGuid = vun;
                return rc != 0 ? rc : db()->AddWebSyncTask(task);
            }));
            if (i == 0) firstId = r->sLiterGuid;
        }
        // One refused item does not fail the batch; which one it was is learned from Outcome
        // below.
        ASSERT_EQ(batch.Finish(), 0);
        // The answers given while the batch ran can be overtaken when the rows are written, so
        // Outcome is asked for each item with its earlier answer. Only item 150 may end nonzero.
        for (int i = 0; i < kCount; ++i) EXPECT_EQ(batch.Outcome(i, answers[i]) != 0, i == kClash) << i;
    }
    for (int i = 0; i < kCount; ++i)
        if (i != kClash) Add(record(i), singleFolder);

    // Ids are left out because they differ between the two folders by nature. The last column
    // counts the tasks of each link, and the order by title lines the two results up.
    auto rows = [&](const std::wstring& f) {
        return Rows(L"select l.title, hex(l.keyword), md5(l.summary), l.source, l.doi, l.download_num, l.vun_id, "
                    L"l.is_modify, r.file_type, r.locked, r.is_read, r.is_modify, c.is_recycled, c.is_modify, "
                    L"(select count(*) from task t where t.guid = c.category_litera_id) from category_litera c "
                    L"join litera_info l on l.literature_id = c.literature_id join litera_reader_info r on "
                    L"r.literature_id = l.literature_id where c.category_id = '" + f + L"' order by l.title");
    };
    const auto batchRows = rows(batchFolder);
    auto singleRows = rows(singleFolder);
    // 250 items less the clash leave 249 rows, and the single adds skip the same item.
    ASSERT_EQ(batchRows.size(), static_cast<size_t>(kCount - 1));
    ASSERT_EQ(singleRows.size(), batchRows.size());
    for (size_t i = 0; i < batchRows.size(); ++i) {
        // Setting the expected count to 1 makes the comparison also check that each row of the
        // batch has exactly one task.
        singleRows[i].back() = "1";  // single adds queue no task here
        ASSERT_EQ(batchRows[i], singleRows[i]) << "row " << i;
    }
    EXPECT_EQ(batchRows.front()[1], "6100622730");  // a, NUL, b, quote, 0
}

TEST_F(LiteratureTest, PathsDataTypesAndBuiltInUnits) {
    // A saved web page keeps its relative text; the caller gets the full path.
    auto page = Record(L"page");
    page->sPath = L"webpage\\2021\\p.html";
    std::wstring id = Add(page);
    EXPECT_EQ(Cell(L"select file_path from litera_info where literature_id = '" + id + L"'"), "webpage\\2021\\p.html");
    EXPECT_EQ(page->sPath, GetSyncPathIni() + user + L"\\webpage\\2021\\p.html");

    // A picture without data type becomes type 15; a given type stays.
    auto pic = Record(L"pic");
    // The extension is in capitals, so the picture test must not depend on case. This add stores
    // the path whole, drive and folders included, whereas an update through mask bit 0x200 keeps
    // just the file name.
    pic->sPath = L"D:\\images\\scan.PNG";
    id = Add(pic);
    EXPECT_EQ(pic->sStyle, L"15");
    EXPECT_EQ(Cell(L"select concat(data_type, '|', file_path) from litera_info where literature_id = '" + id + L"'"),
              "15|D:\\images\\scan.PNG");
    auto typed = Record(L"typed");
    typed->sPath = L"D:\\images\\x.jpeg";
    // A .jpeg would count as a picture, but the type is only derived when the record brings none.
    typed->sStyle = L"3";
    Add(typed);
    EXPECT_EQ(typed->sStyle, L"3");

    // Built-in units link straight to their own folder, even without a category row.
    for (const wchar_t* builtIn : {kTempReadVun, kBrowserImportVun}) {
        auto r = Record(L"in builtin");
        // The built-in id serves as unit and folder at once, in the way an ordinary unit's GUID
        // stands for its top.
        id = Add(r, builtIn, builtIn);
        EXPECT_EQ(Count(L"category_litera", id), "1");
    }
    std::vector<std::shared_ptr<SVunInfo>> units;
    // id is left from the last round of the loop, the browser import, so exactly that one unit is
    // expected. It comes with a display name although this test added no such unit.
    ASSERT_EQ(db()->GetAllVunByLiterature(units, user, id), 0);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->sVunName, L"浏览器导入");
}

TEST_F(LiteratureTest, UpdatesWriteOnlyTheColumnsOfTheirMaskBits) {
    auto r = Record(L"before");
    std::wstring id = Add(r);
    // Clearing the flag first lets the check below show that the update itself sets it again.
    Exec(L"update litera_info set is_modify = 0 where literature_id = '" + id + L"'");
    // Each change starts from an empty record carrying only the id and the two masks. Fields
    // filled without their bit must be ignored, and fields left empty must not wipe stored values.
    auto change = [&](int m1, int m2, auto fill) {
        auto u = std::make_shared<SLiteratureInfo>();
        u->sLiterGuid = id;
        u->nMask = m1;
        u->nMask2 = m2;
        fill(*u);
        return db()->UpdateLiteratureInfo(u, user, vun);
    };
    auto col = [&](const wchar_t* c) {
        // ifnull turns a database NULL into the text 'NULL', so an empty value and a missing one
        // look different.
        return Cell(std::wstring(L"select ifnull(") + c + L", 'NULL') from litera_info where literature_id = '" + id +
                    L"'");
    };
    // Bit 0x2 stands for the title only. The author is filled too, but its bit is off, so the old
    // author stays.
    EXPECT_EQ(change(0x2, 0, [](SLiteratureInfo& u) { u.sTitle = L"new 'title'"; u.sAuthors = L"ignored"; }), 0);
    EXPECT_EQ(col(L"title"), "new 'title'");
    EXPECT_EQ(col(L"author"), "作者");
    EXPECT_EQ(col(L"is_modify"), "1");
    // The path bit stores a drive path as its bare file name, while a path below webpage, tried
    // next, keeps its folders.
    EXPECT_EQ(change(0x200, 0, [](SLiteratureInfo& u) { u.sPath = L"D:\\x\\paper.pdf"; }), 0);
    EXPECT_EQ(col(L"file_path"), "paper.pdf");
    EXPECT_EQ(change(0x200, 0, [](SLiteratureInfo& u) { u.sPath = L"webpage\\a\\b.html"; }), 0);
    EXPECT_EQ(col(L"file_path"), "webpage\\a\\b.html");
    // Two bits from each mask in one call: all four columns must arrive, whichever mask their bit
    // belongs to.
    EXPECT_EQ(change(0x20000000 | 0x4000000, 0x2000 | 0x2000000,
                     [](SLiteratureInfo& u) {
                         u.nDownloadNum = 42;
                         u.sISSN = L"1234-5678";
                         u.sPublisher = L"出版社";
                         u.sOdataCode = L"OD";
                     }),
              0);
    EXPECT_EQ(col(L"download_num"), "42");
    EXPECT_EQ(col(L"issn"), "1234-5678");
    EXPECT_EQ(col(L"publisher"), "出版社");
    EXPECT_EQ(col(L"OdataCode"), "OD");
    // Bits without a column write nothing.
    EXPECT_EQ(change(static_cast<int>(0xC0000000u), 0x100000 | 0x400000, [](SLiteratureInfo&) {}),
              DB_ERR_NOTHING_TO_SET);
    // Empty masks get the same code as bits that have no column, so a caller cannot tell the two
    // apart by the answer.
    EXPECT_EQ(change(0, 0, [](SLiteratureInfo&) {}), DB_ERR_NOTHING_TO_SET);
    // Another user's record is not touched.
    auto other = std::make_shared<SLiteratureInfo>();
    other->sLiterGuid = id;
    other->nMask = 0x2;
    other->nMask2 = 0;
    other->sTitle = L"hijack";
    // The answer is 0 although no row of that user matches. Success here does not mean that a row
    // was changed.
    EXPECT_EQ(db()->UpdateLiteratureInfo(other, user + L"x", vun), 0);
    EXPECT_EQ(col(L"title"), "new 'title'");

    // This call stores the path exactly as given, unlike the path bit of UpdateLiteratureInfo,
    // which cut D:\x\paper.pdf to paper.pdf.
    EXPECT_EQ(db()->UpdataLiteraturePath(L"C:\\kept\\whole.pdf", user, id), 0);
    EXPECT_EQ(col(L"file_path"), "C:\\kept\\whole.pdf");
    EXPECT_EQ(db()->UpdateLiteratureDoi(L"10.5/x'y", user, id), 0);
    EXPECT_EQ(col(L"doi"), "10.5/x'y");
}

TEST_F(LiteratureTest, ReadingStatesAreReadAndUpdatedByMask) {
    std::wstring a = Add(Record(L"a")), b = Add(Record(L"b"));
    auto rel = std::make_shared<SLiteratureRelate>();
    rel->sLiterGuid = a;
    // Only the fields whose bits are set reach the row. The last-read time is left empty although
    // its bit is on, which is why it ends up as null.
    rel->nMask = 0x400 | 0x10 | 0x4 | 0x80 | 0x8000;
    rel->nReadingProgress = 55;
    rel->sRemark = L"remark 'quoted'";
    rel->nLocked = 1;
    rel->nMaxReadProcess = 99;  // bit not set
    // No user is set or passed here; the reading state is found by its literature id.
    ASSERT_EQ(db()->UpdateLiteratureAppendix(rel), 0);
    std::shared_ptr<SLiteratureRelate> got;
    ASSERT_EQ(db()->GetLiteratureAppendix(got, user, a, 7), 0);
    EXPECT_EQ(got->nReadingProgress, 55);
    EXPECT_EQ(got->nMaxReadProcess, 0);
    EXPECT_EQ(got->sRemark, L"remark 'quoted'");
    EXPECT_EQ(got->nLocked, 1);
    EXPECT_EQ(got->sLastReadTime, L"");  // written as null
    EXPECT_FALSE(got->sLocalModifyTime.empty());
    EXPECT_EQ(got->nFileType, 1);
    EXPECT_EQ(got->nMask, 7);
    // A record without a reading state is an error for the single read, while the reads of a whole
    // folder answer 0 with an empty result.
    EXPECT_EQ(db()->GetLiteratureAppendix(got, user, L"missing", 7), DB_ERR_LITERATURE_NOT_FOUND);
    rel->nMask = 0;
    EXPECT_EQ(db()->UpdateLiteratureAppendix(rel), DB_ERR_NOTHING_TO_SET);

    // All states of a folder, with ids that need escaping.
    auto q = Record(L"q");
    // A quote inside the id itself shows whether ids are escaped where they go into a statement,
    // not only titles and remarks.
    q->sLiterGuid = user + L"-it's";
    Add(q);
    std::vector<std::shared_ptr<SLiteratureRelate>> states;
    ASSERT_EQ(db()->GetMultiLiteratureAppendix(states, user, vun, folder, -1), 0);
    EXPECT_EQ(states.size(), 3u);
    std::map<std::wstring, std::shared_ptr<SLiteratureRelate>> byId;
    ASSERT_EQ(db()->GetMultiLiteratureAppendixMap(byId, user, vun, folder, -1), 0);
    EXPECT_EQ(byId.size(), 3u);
    // Finding the key unchanged shows that the quote survived both the query and the way back into
    // the map.
    EXPECT_EQ(byId.count(q->sLiterGuid), 1u);
    // Only a was updated, so b still has the progress it was added with.
    EXPECT_EQ(byId[b]->nReadingProgress, 0);
    std::vector<std::shared_ptr<SLiteratureRelate>> none;
    ASSERT_EQ(db()->GetMultiLiteratureAppendix(none, user, vun, Folder(L"Empty", vun), -1), 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(LiteratureTest, ListsOfFoldersUnitsAndBuiltInUnits) {
    // Sub lies inside F, so b is two levels down: the list of the whole unit must descend to find
    // it.
    std::wstring sub = Folder(L"Sub", folder);
    std::wstring a = Add(Record(L"a")), b = Add(Record(L"b"), sub);
    // The creation times are set against the order of adding: a was added first but is dated a day
    // after b. Only a sort by that time puts b in front.
    Exec(L"update litera_reader_info set create_time = '2020-01-02', reading_progress = '12', max_read_process = 40 "
         L"where literature_id = '" + a + L"'");
    Exec(L"update litera_reader_info set create_time = '2020-01-01' where literature_id = '" + b + L"'");
    std::vector<std::shared_ptr<SLiteratureListInfo>> list;
    ASSERT_EQ(db()->GetLiteratureListInfo(list, vun, user, L""), 0);  // the whole unit, oldest state first
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->sLiterGuid, b);
    EXPECT_EQ(list[1]->nReadingProgress, 12);
    EXPECT_EQ(list[1]->nMaxReadProcess, 40);
    EXPECT_EQ(list[1]->nFileType, 1);
    EXPECT_EQ(list[1]->sVunGuid, vun);
    EXPECT_EQ(list[1]->sStyle, L"");  // no default in the list
    // The list still holds two entries from the call before and is not cleared, so a size of 1
    // shows that the call replaces its contents.
    ASSERT_EQ(db()->GetLiteratureListInfo(list, vun, user, sub), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->sTitle, L"b");

    // Recycled links leave the list but stay in the list with recycled items.
    ASSERT_EQ(db()->DeleteLiterature(a, vun, user, folder, 1), 0);
    ASSERT_EQ(db()->GetLiteratureListInfo(list, vun, user, folder), 0);
    EXPECT_TRUE(list.empty());
    std::vector<std::shared_ptr<SLiteratureInfo>> all;
    ASSERT_EQ(db()->GetLiteratureOfCategoryContainRecycle(all, vun, user, L"", -1, -1), 0);
    EXPECT_EQ(all.size(), 2u);
    // On its way into the bin the link records where it was, as unit and folder names each
    // followed by a backslash, and gets a recycle id. It is marked changed as well.
    EXPECT_EQ(Cell(L"select concat(is_recycled, is_modify, '|', literature_path, '|', recycle_id > 0) from "
                   L"category_litera where literature_id = '" + a + L"'"),
              "11|Lib\\F\\|1");
    // Into the bin twice changes nothing; for good marks removed.
    std::string before = Cell(L"select recycle_id from category_litera where literature_id = '" + a + L"'");
    ASSERT_EQ(db()->DeleteLiterature(a, vun, user, folder, 1), 0);
    EXPECT_EQ(Cell(L"select recycle_id from category_litera where literature_id = '" + a + L"'"), before);
    // The last argument decides: 1 puts the link into the bin, 0 marks it removed, and then even
    // the list with recycled items leaves it out.
    ASSERT_EQ(db()->DeleteLiterature(a, vun, user, folder, 0), 0);
    all.clear();
    ASSERT_EQ(db()->GetLiteratureOfCategoryContainRecycle(all, vun, user, folder, -1, -1), 0);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(Count(L"litera_info", a), "1");  // the record itself stays

    // TempRead: the unit id is the folder id, newest read first.
    std::wstring t1 = Add(Record(L"t1"), kTempReadVun, kTempReadVun);
    std::wstring t2 = Add(Record(L"t2"), kTempReadVun, kTempReadVun);
    Exec(L"update litera_reader_info set last_read_time = '2021-01-01' where literature_id = '" + t1 + L"'");
    Exec(L"update litera_reader_info set last_read_time = '2022-01-01' where literature_id = '" + t2 + L"'");
    // For this built-in unit the order follows the last read time, not the creation time used for
    // ordinary units, so t2, read in 2022, comes before t1, read in 2021.
    ASSERT_EQ(db()->GetLiteratureListInfo(list, kTempReadVun, user, L""), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->sLiterGuid, t2);

    // A unit without top folders.
    auto empty = std::make_shared<SVunInfo>();
    empty->sVunName = L"Empty";
    std::wstring e;
    ASSERT_EQ(db()->AddVun(empty, user, e), 0);
    // The list held two records before; a unit without folders must empty it and still answer 0.
    ASSERT_EQ(db()->GetLiteratureListInfo(list, e, user, L""), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(LiteratureTest, UnitsOfARecordAndAttachmentsByName) {
    std::wstring id = Add(Record(L"shared"));
    auto second = std::make_shared<SVunInfo>();
    second->sVunName = L"Second";
    std::wstring v2;
    ASSERT_EQ(db()->AddVun(second, user, v2), 0);
    auto f = std::make_shared<SLiteratureFolder>();
    f->sCategoryName = L"G";
    f->sParentGuid = v2;
    ASSERT_EQ(db()->AddCategory(f, v2, user), 0);
    std::wstring link;
    ASSERT_EQ(db()->AddCategoryLitera(link, v2, f->sCategoryGuid, user, id), 0);
    // The record now has three links: the one in F made by Add, one in the second unit, and one in
    // the built-in unit, whose id stands for its folder too.
    ASSERT_EQ(db()->AddCategoryLitera(link, kTempReadVun, kTempReadVun, user, id), 0);
    std::vector<std::shared_ptr<SVunInfo>> units;
    ASSERT_EQ(db()->GetAllVunByLiterature(units, user, id), 0);
    std::set<std::wstring> names;
    for (auto& u : units) names.insert(u->sVunName);
    EXPECT_EQ(names, (std::set<std::wstring>{L"Lib", L"Second", L"临时阅读"}));
    // With the second unit in the bin its link no longer counts, which leaves "Lib" and the
    // built-in unit.
    ASSERT_EQ(db()->DeleteOpenedVun(v2, user, 1), 0);
    units.clear();
    ASSERT_EQ(db()->GetAllVunByLiterature(units, user, id), 0);
    EXPECT_EQ(units.size(), 2u);

    std::wstring adjunct = L"unchanged";
    // A miss answers 0 and empties the output, in contrast to GetLiteratureInfo, which leaves the
    // caller's object alone. The empty id is the only sign that no attachment was found.
    EXPECT_EQ(db()->CheckLiteratureInServer(adjunct, L"a'b.pdf", user), 0);
    EXPECT_EQ(adjunct, L"");
    Exec(L"insert into adjunct_info (adjunct_id, adjunct_name, adjunct_type, user_id, server_id) values ('ADJ', "
         L"'a\\'b.pdf', 0, '" + user + L"', 4711)");
    EXPECT_EQ(db()->CheckLiteratureInServer(adjunct, L"a'b.pdf", user), 0);
    EXPECT_EQ(adjunct, L"ADJ");
}

TEST_F(LiteratureTest, LastReadKeepsTenEntriesPerUser) {
    std::vector<std::wstring> ids;
    // Eleven records, one more than the limit: the first ten fill the list and the last is kept
    // back to overflow it.
    for (int i = 0; i < 11; ++i) ids.push_back(Add(Record(L"r" + std::to_wstring(i))));
    for (int i = 0; i < 10; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sLiterGuid = ids[i];
        ASSERT_EQ(db()->AddLastReadInfo(r, vun, user), 0);
        // The reads would otherwise share nearly the same time. Each entry gets its own day, 10
        // January for i = 0 up to 19 January for i = 9, so it is known which one is the oldest.
        Exec(L"update last_read_info set local_modify_time = '2020-01-" + std::to_wstring(10 + i) +
             L"' where literature_id = '" + ids[i] + L"'");
    }
    EXPECT_EQ(db()->GetLastReadInfoNum(user), 10);
    // Read again: only its time changes.
    auto again = std::make_shared<SLiteratureInfo>();
    again->sLiterGuid = ids[0];
    // Reading ids[0] again gives it the current time. It was the oldest, and now ids[1], dated 11
    // January, takes that place.
    ASSERT_EQ(db()->AddLastReadInfo(again, vun, user), 0);
    EXPECT_EQ(db()->GetLastReadInfoNum(user), 10);
    // The eleventh pushes out the oldest (now ids[1]).
    auto eleventh = std::make_shared<SLiteratureInfo>();
    eleventh->sLiterGuid = ids[10];
    ASSERT_EQ(db()->AddLastReadInfo(eleventh, vun, user), 0);
    EXPECT_EQ(db()->GetLastReadInfoNum(user), 10);
    auto pushedOut = std::make_shared<SLiteratureInfo>();
    pushedOut->sLiterGuid = ids[1];
    // The answer is 1 or 0 for present or absent, not an error code.
    EXPECT_EQ(db()->IsLastReadInfoExists(pushedOut, vun, user), 0);
    EXPECT_EQ(db()->IsLastReadInfoExists(eleventh, vun, user), 1);
    std::vector<std::shared_ptr<SLiteratureInfo>> list;
    ASSERT_EQ(db()->GetLastReadInfo(list, user), 0);
    ASSERT_EQ(list.size(), 10u);
    std::set<std::wstring> titles;
    for (size_t i = 0; i < list.size(); ++i) {
        titles.insert(list[i]->sTitle);
        EXPECT_EQ(list[i]->sVunGuid, vun);
        EXPECT_EQ(list[i]->sUserId, user);
        // The first entry has none before it to compare with. Equal times are allowed, since the
        // repeated read and the eleventh may fall within the same second.
        if (i) {
            EXPECT_GE(list[i - 1]->sLocalModifyTime, list[i]->sLocalModifyTime);  // newest first
        }
    }
    EXPECT_EQ(titles.count(L"r1"), 0u);
    EXPECT_EQ(titles.count(L"r0"), 1u);
    EXPECT_EQ(titles.count(L"r10"), 1u);
    EXPECT_EQ(db()->GetLastReadInfoNum(user + L"-nobody"), 0);
}

TEST_F(LiteratureTest, LastReadKeepsTenEntriesReadWithinOneSecond) {
    std::vector<std::wstring> ids;
    for (int i = 0; i < 12; ++i) ids.push_back(Add(Record(L"s" + std::to_wstring(i))));
    for (int i = 0; i < 12; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sLiterGuid = ids[i];
        ASSERT_EQ(db()->AddLastReadInfo(r, vun, user), 0);
        // Every row carries the same time, as reads within one second do.
        Exec(L"update last_read_info set local_modify_time = '2020-02-01 10:00:00'");
        // The count grows by one up to 10 and then stays: 10 for i = 9, 10 and 11. As all rows
        // share one time, a removal that went by the oldest time alone would match every row and
        // empty the list.
        EXPECT_EQ(db()->GetLastReadInfoNum(user), std::min(i + 1, 10));
    }
    auto last = std::make_shared<SLiteratureInfo>();
    last->sLiterGuid = ids[11];
    // With all times equal, the entry just added must not be the one pushed out.
    EXPECT_EQ(db()->IsLastReadInfoExists(last, vun, user), 1);
}

TEST_F(LiteratureTest, ARecordWithoutDoiGetsItsKeyOnceWithOneTask) {
    // Made from the title and the time when there is no file.
    auto r = Record(L"no doi");
    // This call answers 1 on success, not 0 like the other operations, and it does so for a record
    // that keeps its DOI as well.
    ASSERT_EQ(db()->MakeLiteratureDoi(r), 1);
    EXPECT_EQ(r->sDOI.size(), 32u);
    // The made key consists of 32 upper-case hexadecimal digits.
    EXPECT_EQ(r->sDOI.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
    auto kept = Record(L"kept", L"10.1/kept");
    ASSERT_EQ(db()->MakeLiteratureDoi(kept), 1);
    EXPECT_EQ(kept->sDOI, L"10.1/kept");

    // An original and its reprint, one title stored within one second: keys of their own, as
    // long as something tells them apart; the same record twice gets the same key.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto original = Record(L"On Things"), reprint = Record(L"On Things"), again = Record(L"On Things");
        // Only the year sets the reprint apart; the third record matches the first in every field.
        original->sYear = again->sYear = L"1950";
        reprint->sYear = L"1990";
        SYSTEMTIME before{}, after{};
        // The time goes into the key, so the three calls are comparable only if they ran within
        // one second. The clock is read before and after them, and a round that crossed a second
        // is repeated.
        GetSystemTime(&before);
        ASSERT_EQ(db()->MakeLiteratureDoi(original), 1);
        ASSERT_EQ(db()->MakeLiteratureDoi(reprint), 1);
        ASSERT_EQ(db()->MakeLiteratureDoi(again), 1);
        GetSystemTime(&after);
        if (before.wSecond != after.wSecond) continue;  // a second went by between them
        EXPECT_NE(original->sDOI, reprint->sDOI);
        EXPECT_EQ(original->sDOI, again->sDOI);
        break;
    }

    // A stored record without DOI: the first read makes, stores and queues it; the second reads it.
    std::wstring id = Add(Record(L"stored"));
    // The column is emptied by hand so that the next read surely meets a stored record without a
    // DOI.
    Exec(L"update litera_info set doi = NULL where literature_id = '" + id + L"'");
    std::shared_ptr<SLiteratureInfo> first, second;
    ASSERT_EQ(db()->GetLiteratureInfo(first, user, id, vun, -1, -1), 0);
    ASSERT_EQ(first->sDOI.size(), 32u);
    // The key given to the caller and the stored one must be the same; otherwise the next read
    // would return a different DOI for this record.
    EXPECT_EQ(Cell(L"select doi from litera_info where literature_id = '" + id + L"'"),
              vemo::text::WideToUtf8(first->sDOI));
    ASSERT_EQ(db()->GetLiteratureInfo(second, user, id, vun, -1, -1), 0);
    EXPECT_EQ(second->sDOI, first->sDOI);
    // Two reads leave a single task, because the second one found the stored DOI and had nothing
    // to queue.
    EXPECT_EQ(Rows(L"select table_name, operation_type, vunguid, status from task where guid = '" + id + L"'"),
              (std::vector<std::vector<std::string>>{{"litera_info", "1", vemo::text::WideToUtf8(vun), "0"}}));
}

TEST_F(LiteratureTest, TheDoiOfTheDocumentFileIsTaken) {
    // A one-page PDF whose information dictionary names its DOI.
    std::string objs[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                          "<< /Title (Doc) /doi (10.4242/from-the-file) >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> at;
    for (int i = 0; i < 4; ++i) {
        // The cross-reference table needs the byte position at which each object starts, so the
        // length is noted before the object is appended.
        at.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    // Five entries: the free entry 0 that the format demands, and one for each of the four
    // objects.
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t off : at) {
        char line[24];
        // A cross-reference entry has a fixed length of 20 bytes: ten digits, a space, five
        // digits, a space, the letter, a space and the line feed. With the closing NUL it takes 21
        // of the 24 bytes.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    // The trailer's Info entry points to object 4, which holds the DOI, and startxref gives the
    // position of the table noted above.
    pdf += "trailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    vemo::test::TempDir dir("doc");
    vemo::test::WriteFile(dir.path() / "doc.pdf", pdf);
    vemo::test::WriteFile(dir.path() / "notes.txt", "no document");

    auto r = Record(L"with file");
    r->sPath = vemo::text::Utf8ToWide((dir.path() / "doc.pdf").string());
    std::wstring id = Add(r);
    // The record came without a DOI but with a file, so the file's own DOI is used before a key is
    // made.
    EXPECT_EQ(r->sDOI, L"10.4242/from-the-file");
    EXPECT_EQ(Cell(L"select doi from litera_info where literature_id = '" + id + L"'"), "10.4242/from-the-file");

    // A file without DOI: the MD5 of its path.
    auto t = Record(L"text file");
    t->sPath = vemo::text::Utf8ToWide((dir.path() / "notes.txt").string());
    ASSERT_EQ(db()->MakeLiteratureDoi(t), 1);
    // A different title with the same path gives the same key, so the title plays no part once
    // there is a file path.
    auto same = Record(L"other title");
    same->sPath = t->sPath;
    ASSERT_EQ(db()->MakeLiteratureDoi(same), 1);
    EXPECT_EQ(same->sDOI, t->sDOI);
    EXPECT_EQ(t->sDOI.size(), 32u);
}
