// Download entries per literature and user, and the failed file transfers of the web sync.

#include <gtest/gtest.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"

using namespace storage_test;

namespace {

// Runs the download entries and the failed transfers through db() and checks the outcome by
// reading back and by plain SQL. Each test works on user ids from TestUser, and rows are looked up
// by user, so the entries of one user can be compared with another's. Entry builds the records to
// add, and a test is one long sequence: the rows and statuses left by an early step are the input
// of the later ones.
std::shared_ptr<SDownloadInfo> Entry(const std::wstring& lit, const std::wstring& title, int status = 0) {
    auto d = std::make_shared<SDownloadInfo>();
    d->sLiterGuid = lit;
    d->sTitle = title;
    d->sLink = L"http://x/" + lit;
    d->nStatus = status;
    d->nExpand = 7;
    return d;
}

}  // namespace

TEST_F(StorageTest, DownloadEntriesAreKeptPerLiteratureAndUser) {
    const std::wstring user = TestUser(), other = TestUser(L"other");
    std::shared_ptr<SDownloadInfo> got;
    EXPECT_EQ(db()->GetDownloadInfo(got, L"", user, L"lit", 0), DB_ERR_NOTHING_TO_SET);
    // 0x800 alone is answered like 0, so a mask that is merely non-zero is not enough; it needs a
    // bit the read knows.
    EXPECT_EQ(db()->GetDownloadInfo(got, L"", user, L"lit", 0x800), DB_ERR_NOTHING_TO_SET);

    // The apostrophe tests the quoting of text in SQL, and status 3 on lit2 is what the first
    // status reset further down works on.
    ASSERT_EQ(db()->AddDownloadInfo({Entry(L"lit1", L"it's one"), Entry(L"lit2", L"two", 3)}, L"vunA", user), 0);
    // The same literature for another user is an entry of its own.
    ASSERT_EQ(db()->AddDownloadInfo({Entry(L"lit1", L"theirs")}, L"vunA", other), 0);
    // A second ask in another unit: the entry exists; entries after it are not added.
    EXPECT_EQ(db()->AddDownloadInfo({Entry(L"lit3", L"three"), Entry(L"lit1", L"again"), Entry(L"lit4", L"four")},
                                    L"vunB", user),
              DB_ERR_DOWNLOAD_EXISTS);

    got = std::make_shared<SDownloadInfo>();
    ASSERT_EQ(db()->GetDownloadInfo(got, L"", user, L"lit1", 0x5), 0);
    EXPECT_EQ(got->nMask, 0x5);
    EXPECT_EQ(got->sTitle, L"it's one");  // stored with one apostrophe
    EXPECT_EQ(got->sVunGuid, L"");
    // Entry set 7 before the add, yet a read with mask 0x5 gives 0: fields outside the mask are
    // not filled from the row.
    EXPECT_EQ(got->nExpand, 0);
    EXPECT_EQ(Cell(L"select title from download_info where literature_id = 'lit1' and user_id = '" + user + L"'"),
              "it's one");
    // lit4 stood behind the existing lit1 in the refused batch, so it has no row. The read still
    // returns 0, stamps the mask and leaves the other fields alone, so the return code does not
    // tell whether an entry exists.
    auto missing = Entry(L"keep", L"keep");
    ASSERT_EQ(db()->GetDownloadInfo(missing, L"", user, L"lit4", 0x1), 0);
    EXPECT_EQ(missing->sTitle, L"keep");
    EXPECT_EQ(missing->nMask, 0x1);

    std::vector<std::shared_ptr<SDownloadInfo>> all;
    ASSERT_EQ(db()->GetAllDownloadInfo(all, L"vunA", user, -1), 0);
    EXPECT_EQ(all.size(), 2u);
    all.clear();
    ASSERT_EQ(db()->GetAllDownloadInfo(all, L"vunB", user, -1), 0);
    ASSERT_EQ(all.size(), 1u);
    // lit3 stood before the duplicate and stays although the batch returned an error: a refused
    // batch is not rolled back. lit1 keeps its first unit, vunA.
    EXPECT_EQ(all[0]->sLiterGuid, L"lit3");

    // Changes by mask; status reset both ways for the user only.
    auto change = std::make_shared<SDownloadInfo>();
    change->sLiterGuid = L"lit1";
    change->sPath = L"C:\\d\\o'k.pdf";
    change->nStatus = 5;
    // Path and status are filled in, but with an empty mask the update refuses to run instead of
    // guessing from the fields.
    change->nMask = 0;
    EXPECT_EQ(db()->UpdateDownloadInfo(change, L"", user), DB_ERR_NOTHING_TO_SET);
    change->nMask = 0x40 | 0x100;
    ASSERT_EQ(db()->UpdateDownloadInfo(change, L"", user), 0);
    // A null pointer goes in and is dereferenced after the call, so the read has to create the
    // record itself.
    got.reset();
    ASSERT_EQ(db()->GetDownloadInfo(got, L"", user, L"lit1", -1), 0);
    EXPECT_EQ(got->sPath, L"C:\\d\\o'k.pdf");
    EXPECT_EQ(got->nStatus, 5);
    // change carries no title, and its mask names only path and status, so the stored title must
    // survive.
    EXPECT_EQ(got->sTitle, L"it's one");
    ASSERT_EQ(db()->GetDownloadInfo(got, L"", other, L"lit1", -1), 0);
    EXPECT_EQ(got->sTitle, L"theirs");
    EXPECT_EQ(got->nStatus, 0);

    ASSERT_EQ(db()->ResetDownloadStatus(user, 1), 0);  // lit2: 3 -> 0
    EXPECT_EQ(Cell(L"select status from download_info where literature_id = 'lit2' and user_id = '" + user + L"'"), "0");
    ASSERT_EQ(db()->ResetDownloadStatus(user, 0), 0);  // lit2, lit3: 0 -> 3; lit1 stays 5
    EXPECT_EQ(Cell(L"select group_concat(status order by literature_id) from download_info where user_id = '" + user +
                   L"'"),
              "5,3,3");
    // Both resets ran for the first user only. Without the user filter the second one would have
    // turned this 0 into 3.
    EXPECT_EQ(Cell(L"select status from download_info where user_id = '" + other + L"'"), "0");

    ASSERT_EQ(db()->DeleteDownloadInfo(L"lit1", L"vunA", user), 0);
    // Deleting an entry that is already gone also returns 0, so a caller can repeat the delete.
    EXPECT_EQ(db()->DeleteDownloadInfo(L"lit1", L"vunA", user), 0);
    EXPECT_EQ(Cell(L"select count(*) from download_info where literature_id = 'lit1'"), "1");  // the other user's
}

TEST_F(StorageTest, FailedTransfersReplaceOlderOnesAndAreCleared) {
    const std::wstring user = TestUser();
    std::vector<std::shared_ptr<SFileTransferInfo>> out;
    // Having no failed transfers is reported as a code of its own, not as 0 with an empty list.
    EXPECT_EQ(db()->GetFileTransferInfo(out, user), DB_ERR_NO_TRANSFER);
    EXPECT_TRUE(out.empty());

    auto t = std::make_shared<SFileTransferInfo>();
    t->sUserId = user;
    t->sFilePath = L"C:\\f\\it's.pdf";
    t->nAdjunctType = 0;
    t->nErrorId = 1;
    t->sErrorMsg = std::wstring(250, L'x');
    t->sLiteratureGuid = L"lit";
    ASSERT_EQ(db()->AddFileTransferInfo(t), 0);
    // User, path and adjunct type stay the same, so the second add replaces the first row: two
    // rows are expected below, not three.
    t->nErrorId = 7;
    t->sErrorMsg = L"newer";
    ASSERT_EQ(db()->AddFileTransferInfo(t), 0);
    auto note = std::make_shared<SFileTransferInfo>(*t);
    note->nAdjunctType = 1;
    note->sFilePath = L"C:\\f\\pic.png";
    note->sErrorMsg = std::wstring(250, L'y');
    ASSERT_EQ(db()->AddFileTransferInfo(note), 0);

    ASSERT_EQ(db()->GetFileTransferInfo(out, user), 0);
    ASSERT_EQ(out.size(), 2u);
    // The order of the returned rows is not relied on; after sorting, type 0 comes first and type
    // 1 second.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->nAdjunctType < b->nAdjunctType; });
    EXPECT_EQ(out[0]->nErrorId, 7);
    EXPECT_EQ(out[0]->sErrorMsg, L"newer");
    EXPECT_EQ(out[0]->sFilePath, L"C:\\f\\it's.pdf");
    // Messages are cut to 200 characters: 250 went in.
    EXPECT_EQ(out[1]->sErrorMsg, std::wstring(200, L'y'));

    ASSERT_EQ(db()->DeleteFileTransferInfo(user, L"C:\\f\\it's.pdf", 0), 0);
    out.clear();
    ASSERT_EQ(db()->GetFileTransferInfo(out, user), 0);
    EXPECT_EQ(out.size(), 1u);
    // For adjunct type 1 the path does not select the row: the stored one is pic.png, and it is
    // deleted all the same.
    ASSERT_EQ(db()->DeleteFileTransferInfo(user, L"anything", 1), 0);
    out.clear();
    EXPECT_EQ(db()->GetFileTransferInfo(out, user), DB_ERR_NO_TRANSFER);
}
