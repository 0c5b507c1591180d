// Push lists: saved per literature, type and user, read back in position order, with texts
// stored as given and pushed literature shared between lists.

#include <gtest/gtest.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"

using namespace storage_test;

namespace {

// Checks through the storage client that push lists survive saving, replacing and deleting. Push
// builds input records with a fixed author and fixed counts, so a test varies just file name,
// title and position, and Titles reduces a result to its titles so that content and order are
// compared at once. The tests save with SavePushList, read back with GetPushInfo, and count table
// rows with Cell where the client calls do not show what is stored. A result vector that already
// holds entries is cleared before it is read into again.
std::shared_ptr<SPushLiterature> Push(const std::wstring& file, const std::wstring& title, int position) {
    auto p = std::make_shared<SPushLiterature>();
    p->sFileName = file;
    p->sTitle = title;
    p->sAuthor = L"O'Brien";
    p->nDownTimes = 12;
    p->nCiteTimes = 3;
    p->nPosition = position;
    return p;
}

std::vector<std::wstring> Titles(const std::vector<std::shared_ptr<SPushLiterature>>& v) {
    std::vector<std::wstring> t;
    for (auto& p : v) t.push_back(p->sTitle);
    return t;
}

}  // namespace

TEST_F(StorageTest, PushListsAreSavedPerUserAndReadInOrder) {
    const std::wstring user = TestUser(), other = TestUser(L"b");
    std::vector<std::shared_ptr<SPushLiterature>> out;
    // Reading a list that was never saved succeeds with no entries; it is not an error.
    ASSERT_EQ(db()->GetPushInfo(out, L"", 1, L"lit", user), 0);
    EXPECT_TRUE(out.empty());

    // An empty list leaves the item with its time.
    ASSERT_EQ(db()->SavePushList({}, L"", 1, L"lit", user), 0);
    std::wstring time;
    ASSERT_EQ(db()->GetPushInfoUpdateTime(time, 1, L"lit", user), 0);
    EXPECT_FALSE(time.empty());

    // Position 2 is passed before position 1, so the order read back must come from nPosition and
    // not from the order of saving.
    ASSERT_EQ(db()->SavePushList({Push(L"f'2", L"it's second", 2), Push(L"f1", L"first", 1)}, L"", 1, L"lit", user), 0);
    ASSERT_EQ(db()->GetPushInfo(out, L"", 1, L"lit", user), 0);
    EXPECT_EQ(Titles(out), (std::vector<std::wstring>{L"first", L"it's second"}));
    EXPECT_EQ(out[1]->sAuthor, L"O'Brien");
    EXPECT_EQ(out[1]->nDownTimes, 12);
    EXPECT_EQ(out[1]->nPosition, 2);
    // The empty list and this one have the same literature, type and user, so both saves end in
    // one row.
    EXPECT_EQ(Cell(L"select count(*) from push_item where literature_id = 'lit' and user_id = '" + user + L"'"), "1");

    // Saved again: one list, the pushed literature (apostrophe in its name too) updated in place.
    std::wstring firstKey = out[1]->sPushInfoGuid;
    // Saving replaces the list: f1 is missing from the new one and must disappear, while f'2 moves
    // from position 2 to 1.
    ASSERT_EQ(db()->SavePushList({Push(L"f'2", L"renamed", 1)}, L"", 1, L"lit", user), 0);
    out.clear();
    ASSERT_EQ(db()->GetPushInfo(out, L"", 1, L"lit", user), 0);
    ASSERT_EQ(out.size(), 1u);
    // The title changed but the file name did not, and the key is still the same.
    EXPECT_EQ(out[0]->sPushInfoGuid, firstKey);
    EXPECT_EQ(out[0]->sTitle, L"renamed");
    EXPECT_EQ(Cell(L"select count(*) from push_litera_info where user_id = '" + user + L"'"), "1");  // f1 was freed
    EXPECT_EQ(Cell(L"select count(*) from push_item where literature_id = 'lit' and user_id = '" + user + L"'"), "1");

    // Another user's list of the same literature and type is its own.
    out.clear();
    ASSERT_EQ(db()->GetPushInfo(out, L"", 1, L"lit", other), 0);
    EXPECT_TRUE(out.empty());
    // The file name f'2 is the one the first user has; "theirs" must not overwrite "renamed"
    // there.
    ASSERT_EQ(db()->SavePushList({Push(L"f'2", L"theirs", 1)}, L"", 1, L"lit", other), 0);
    out.clear();
    ASSERT_EQ(db()->GetPushInfo(out, L"", 1, L"lit", user), 0);
    EXPECT_EQ(Titles(out), (std::vector<std::wstring>{L"renamed"}));
}

TEST_F(StorageTest, DeletingPushesOfOneLiteratureKeepsSharedLiterature) {
    const std::wstring user = TestUser();
    // "shared" is in both lists and "own" just in that of litA, so the deletion has one record to
    // keep and one to free.
    ASSERT_EQ(db()->SavePushList({Push(L"shared", L"s", 1), Push(L"own", L"o", 2)}, L"", 1, L"litA", user), 0);
    ASSERT_EQ(db()->SavePushList({Push(L"shared", L"s", 1)}, L"", 1, L"litB", user), 0);
    ASSERT_EQ(db()->DeletePushInfo(L"litA", user), 0);
    std::vector<std::shared_ptr<SPushLiterature>> out;
    ASSERT_EQ(db()->GetPushInfo(out, L"", 1, L"litB", user), 0);
    EXPECT_EQ(Titles(out), (std::vector<std::wstring>{L"s"}));
    out.clear();
    ASSERT_EQ(db()->GetPushInfo(out, L"", 1, L"litA", user), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Cell(L"select count(*) from push_litera_info where file_name = 'own'"), "0");

    // Push leaves sPushInfoGuid unset, and an update without that key is refused with its own
    // error code.
    auto noKey = Push(L"x", L"x", 1);
    EXPECT_EQ(db()->UpdateSinglePushInfo(noKey), DB_ERR_NO_PUSH_KEY);
}
