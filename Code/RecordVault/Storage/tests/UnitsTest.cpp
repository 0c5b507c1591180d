// Learning units: creation, the order chain, moves, recycle and removal, and chain repair.

#include <gtest/gtest.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Text/Unicode.h"

using namespace storage_test;

namespace {

// Tests learning units on the real database. A user's units form a linked list: parent_id holds
// the id of the unit in front, the first one holds the word "Unit", and DeleteRecycleVun writes
// "Remove". Tests build the list with Add or with raw inserts, change it through DBClient, then
// compare Listed, which goes through GetAllVun, with the expected names. GetAllVun also places
// units without a valid position and stores the result, so a listing can change rows; checks that
// read parent_id with SQL depend on whether a listing ran before them.
class UnitsTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
    }
    // With an empty id AddVun makes one itself. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    std::wstring Add(const std::wstring& name, const std::wstring& id = L"") {
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = name;
        v->sVunGuid = id;
        std::wstring out;
        EXPECT_EQ(db()->AddVun(v, user, out), 0) << vemo::text::WideToUtf8(name);
        return out;
    }
    // Names in the listed order.
    std::vector<std::wstring> Listed(int includeRecycled = 1) {
        // Recycled units are included unless 0 is passed, since they keep their place in the
        // chain.
        std::vector<std::shared_ptr<SVunInfo>> v;
        EXPECT_EQ(db()->GetAllVun(v, user, -1, includeRecycled), 0);
        std::vector<std::wstring> names;
        for (auto& u : v) names.push_back(u->sVunName);
        return names;
    }
    std::string Parent(const std::wstring& id) {
        return Cell(L"select ifnull(parent_id, 'NULL') from vun_info where vun_id = '" + id + L"'");
    }
    // Every unit of the user listed exactly once.
    void ExpectOneChainOf(size_t n) {
        // The listing comes first because it repairs a broken chain; the SQL count then shows that
        // the repair was stored with exactly one head. Counting distinct names only works while
        // the user's units all have different names.
        auto names = Listed();
        EXPECT_EQ(names.size(), n);
        std::set<std::wstring> unique(names.begin(), names.end());
        EXPECT_EQ(unique.size(), n);
        EXPECT_EQ(Cell(L"select count(*) from vun_info where user_id = '" + user +
                       L"' and is_removed = 0 and parent_id = 'Unit'"),
                  "1");
    }
    std::wstring user;
};

std::vector<std::wstring> W(std::initializer_list<const wchar_t*> l) { return {l.begin(), l.end()}; }

}  // namespace

TEST_F(UnitsTest, NewUnitsGoToTheFrontAndNamesAreChecked) {
    std::vector<std::shared_ptr<SVunInfo>> none;
    EXPECT_EQ(db()->GetAllVun(none, user, -1, 0), 0);
    EXPECT_TRUE(none.empty());

    std::wstring a = Add(L"A");
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(Parent(a), "Unit");
    std::wstring b = Add(L"B \U0001F4DA");
    EXPECT_EQ(Parent(b), "Unit");
    // One insertion at the front touches two rows: the new unit gets "Unit", and the former head
    // now points to the new unit.
    EXPECT_EQ(Parent(a), vemo::text::WideToUtf8(b));
    EXPECT_EQ(Listed(), W({L"B \U0001F4DA", L"A"}));

    // A given id is kept; a live name is refused, a recycled one is free again.
    EXPECT_EQ(Add(L"C", L"MY-OWN-ID"), L"MY-OWN-ID");
    auto dup = std::make_shared<SVunInfo>();
    dup->sVunName = L"A";
    std::wstring out;
    // The name is still held by the live unit A, so nothing is created; the same name succeeds
    // below once A is in the recycle bin.
    EXPECT_EQ(db()->AddVun(dup, user, out), DB_ERR_VUN_NAME_EXISTS);
    // A name differing only in a four-byte character is another name.
    dup->sVunName = L"B \U0001F393";
    // Some MySQL collations give all four-byte characters the same weight, which would make the
    // two names equal and refuse this one.
    EXPECT_EQ(db()->AddVun(dup, user, out), 0);
    EXPECT_EQ(db()->DeleteOpenedVun(a, user, 1), 0);
    dup->sVunName = L"A";
    EXPECT_EQ(db()->AddVun(dup, user, out), 0);

    // Read back with the caller's mask, twelve columns.
    std::shared_ptr<SVunInfo> got;
    EXPECT_EQ(db()->GetVun(got, b, user, 0x24, 0), 0);
    EXPECT_EQ(got->nMask, 0x24);
    EXPECT_EQ(got->sVunName, L"B \U0001F4DA");
    EXPECT_EQ(got->sUserId, user);
    EXPECT_EQ(got->nIsModify, 1);
    EXPECT_EQ(got->nIsSync, 1);
    EXPECT_FALSE(got->sCreateTime.empty());
    std::wstring name = L"kept";
    // An unknown id is no error and leaves the output as it was, so the return value alone does
    // not tell a caller whether the unit exists.
    EXPECT_EQ(db()->GetVunName(L"no-such-unit", name), 0);
    EXPECT_EQ(name, L"kept");
    EXPECT_EQ(db()->GetVunName(b, name), 0);
    EXPECT_EQ(name, L"B \U0001F4DA");
    std::wstring owner;
    EXPECT_EQ(db()->GetVunUserId(owner, b), 0);
    EXPECT_EQ(owner, user);
}

TEST_F(UnitsTest, MovesKeepOneChain) {
    // The declarators run from left to right and each unit goes to the front, so adding U3 first
    // lists U1, U2, U3.
    std::wstring u3 = Add(L"U3"), u2 = Add(L"U2"), u1 = Add(L"U1");
    ASSERT_EQ(Listed(), W({L"U1", L"U2", L"U3"}));
    struct Move {
        std::wstring unit, after;
        std::vector<std::wstring> expected;
    } moves[] = {
        {u3, L"Unit", W({L"U3", L"U1", L"U2"})},
        {u3, u2, W({L"U1", L"U2", L"U3"})},
        {u1, u3, W({L"U2", L"U3", L"U1"})},
        {u1, u3, W({L"U2", L"U3", L"U1"})},  // already there: nothing changes
        {u3, u3, W({L"U2", L"U3", L"U1"})},  // after itself: nothing changes
        {u2, u3, W({L"U3", L"U2", L"U1"})},  // after its own follower
    };
    // Every move starts from the order the previous one left. The last one takes U2, U3, U1 and
    // puts U2 behind its own follower: U3 takes over "Unit", U2 points to U3 and U1 points to U2,
    // so three rows must change together.
    for (const Move& m : moves) {
        EXPECT_EQ(db()->UpdateVunPos(m.unit, m.after, user), 0);
        EXPECT_EQ(Listed(), m.expected);
    }
    ExpectOneChainOf(3);
}

TEST_F(UnitsTest, RecycleAndRemoval) {
    std::wstring c = Add(L"C"), b = Add(L"B"), a = Add(L"A");
    EXPECT_EQ(db()->DeleteOpenedVun(b, user, 1), 0);
    EXPECT_EQ(db()->DeleteOpenedVun(b, user, 1), 0);  // already in the bin: no change
    EXPECT_EQ(Listed(0), W({L"A", L"C"}));            // the walk passes over the recycled unit
    EXPECT_EQ(Listed(1), W({L"A", L"B", L"C"}));
    std::shared_ptr<SVunInfo> got;
    // The last argument decides whether a recycled unit may be found: with 0 it counts as missing,
    // with 1 it is returned.
    EXPECT_EQ(db()->GetVun(got, b, user, -1, 0), DB_ERR_VUN_NOT_FOUND);
    EXPECT_EQ(db()->GetVun(got, b, user, -1, 1), 0);
    int n = -1;
    EXPECT_EQ(db()->GetRecycleVunNum(n, user), 0);
    EXPECT_EQ(n, 1);
    std::vector<std::shared_ptr<SVunInfo>> bin, all;
    EXPECT_EQ(db()->GetAllRecycleVun(bin, user, -1), 0);
    ASSERT_EQ(bin.size(), 1u);
    EXPECT_EQ(bin[0]->sParentId, L"");  // not mapped by the recycle list

    // Removing the first unit: its follower becomes the first.
    EXPECT_EQ(db()->DeleteRecycleVun(a, user), 0);
    EXPECT_EQ(Parent(a), "Remove");
    // B is in the recycle bin and still becomes the head, because recycled units remain links of
    // the chain.
    EXPECT_EQ(Parent(b), "Unit");
    EXPECT_EQ(Listed(1), W({L"B", L"C"}));
    // Removing the last unit: nobody follows.
    EXPECT_EQ(db()->DeleteRecycleVun(c, user), 0);
    EXPECT_EQ(Listed(1), W({L"B"}));
    // A live unit removed at once keeps its place; it is never listed again but by the full read.
    std::wstring d = Add(L"D");
    EXPECT_EQ(db()->DeleteOpenedVun(d, user, 0), 0);
    EXPECT_EQ(Cell(L"select concat(is_recycled, is_removed) from vun_info where vun_id = '" + d + L"'"), "11");
    // D was added at the front, so B stands behind a removed unit here and the listing must still
    // reach it.
    EXPECT_EQ(Listed(1), W({L"B"}));
    EXPECT_EQ(db()->GetAllOpenedVun(all, user, -1), 0);
    // The four are A and C, removed from the bin, B, still recycled, and D, removed directly: this
    // call filters on neither flag.
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(db()->DeleteRecycleVun(L"no-such-unit", user), 0);
}

TEST_F(UnitsTest, UpdateNameClosedAndSyncFlags) {
    std::wstring a = Add(L"A"), b = Add(L"B");
    auto v = std::make_shared<SVunInfo>();
    v->sVunGuid = a;
    v->sVunName = L"B";
    v->nMask = 4;
    EXPECT_EQ(db()->UpdateVun(v, user), DB_ERR_VUN_NAME_EXISTS);
    v->nMask = 512;  // only the closed flag: the name is not checked
    v->nIsClosed = 1;
    EXPECT_EQ(db()->UpdateVun(v, user), 0);
    EXPECT_EQ(Cell(L"select concat(vun_name, is_closed) from vun_info where vun_id = '" + a + L"'"), "A1");
    // Bit 4 writes the name and bit 2048 the sync flag. The closed flag is left out of the mask,
    // so the row keeps its stored value whatever the record holds.
    v->nMask = 4 | 2048;
    v->sVunName = L"A'2";
    v->nIsSync = 0;
    EXPECT_EQ(db()->UpdateVun(v, user), 0);
    // The expected text is the name A'2 followed by closed 1 and sync 0.
    EXPECT_EQ(Cell(L"select concat(vun_name, is_closed, is_sync) from vun_info where vun_id = '" + a + L"'"), "A'210");
    (void)b;
}

TEST_F(UnitsTest, UnplacedUnitsAreOrderedLiveFirstOldestFirst) {
    // Four units without a place, created at known times; one of them recycled.
    const wchar_t* rows[][3] = {{L"P1", L"2020-01-01 00:00:01", L"0"},
                                {L"P2", L"2020-01-01 00:00:02", L"1"},
                                {L"P3", L"2020-01-01 00:00:03", L"0"},
                                {L"P4", L"2020-01-01 00:00:04", L"1"}};
    // The columns are the name, the creation time and the recycled flag. An empty parent_id means
    // that the unit has no place yet.
    for (auto& r : rows)
        ASSERT_EQ(Exec(L"insert into vun_info (vun_id, user_id, vun_name, create_time, is_recycled, parent_id) values "
                       L"('" + user + r[0] + L"', '" + user + L"', '" + r[0] + L"', '" + r[1] + L"', " + r[2] +
                       L", '')"),
                  0);
    EXPECT_EQ(Listed(), W({L"P1", L"P3", L"P2", L"P4"}));
    EXPECT_EQ(Listed(), W({L"P1", L"P3", L"P2", L"P4"}));  // the next listing keeps it
    ExpectOneChainOf(4);
}

// Broken chains from sync or a crash come back as one chain that holds every unit.
TEST_F(UnitsTest, BrokenChainsAreRepaired) {
    // Each pair is a unit and the unit in front of it. In "no head", a follows c, b follows a and
    // c follows b, a ring that no walk from "Unit" can enter.
    struct Case {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> units;  // id suffix, parent (suffix or word)
    } cases[] = {
        {"no head", {{L"a", L"c"}, {L"b", L"a"}, {L"c", L"b"}}},
        {"two heads", {{L"a", L"Unit"}, {L"b", L"a"}, {L"c", L"Unit"}, {L"d", L"c"}}},
        {"loop beside the chain", {{L"a", L"Unit"}, {L"b", L"a"}, {L"x", L"y"}, {L"y", L"x"}}},
        {"self loop", {{L"a", L"Unit"}, {L"s", L"s"}}},
        {"two claim one predecessor", {{L"a", L"Unit"}, {L"b", L"a"}, {L"c", L"a"}}},
        {"link to a unit that is gone", {{L"a", L"Unit"}, {L"b", L"gone"}, {L"c", L"b"}}},
        {"empty and Remove", {{L"a", L"Unit"}, {L"b", L""}, {L"c", L"Remove"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new account for each case keeps the rows of earlier cases out of the listing and makes
        // the prefixed unit ids differ.
        user = TestUser(std::to_wstring(n++));
        // A parent suffix is turned into a full id, while "Unit", "Remove" and the empty text stay
        // as words. "gone" becomes an id that no row has.
        for (auto& [id, parent] : c.units) {
            std::wstring p = parent;
            if (p != L"Unit" && p != L"Remove" && !p.empty()) p = user + p;
            ASSERT_EQ(Exec(L"insert into vun_info (vun_id, user_id, vun_name, create_time, parent_id) values ('" +
                           user + id + L"', '" + user + L"', '" + id + L"', now(), '" + p + L"')"),
                      0);
        }
        // All units count, including the one whose parent is "Remove": its removed flag was not
        // set, so the word alone must not hide it.
        ExpectOneChainOf(c.units.size());
        auto first = Listed();
        EXPECT_EQ(Listed(), first);  // stable once repaired
    }
}

TEST_F(UnitsTest, TrashCountsLeaveOutBinnedUnits) {
    std::wstring live = Add(L"Live"), binned = Add(L"Binned");
    // Every round stores one recycled folder and one recycled link in it. That makes four trash
    // entries for the live unit and two for the other.
    for (auto& [vun, n] : {std::pair{live, 2}, std::pair{binned, 1}})
        for (int i = 0; i < n; ++i) {
            std::wstring id = vun + std::to_wstring(i);
            ASSERT_EQ(Exec(L"insert into category (category_id, vun_id, user_id, category_name, parent_id, "
                           L"is_recycled, is_removed) values ('" + id + L"', '" + vun + L"', '" + user +
                           L"', 'f', '" + vun + L"', 1, 0)"),
                      0);
            ASSERT_EQ(Exec(L"insert into category_litera (category_litera_id, category_id, vun_id, user_id, "
                           L"literature_id, is_recycled, is_removed) values ('" + id + L"L', '" + id + L"', '" + vun +
                           L"', '" + user + L"', 'lit', 1, 0)"),
                      0);
        }
    db()->DeleteOpenedVun(binned, user, 1);
    int count = -1;
    EXPECT_EQ(db()->GetTrashNum(count, L"", user), 0);
    // 4 and not 6: without a unit id, entries inside a recycled unit are left out. Asking for that
    // unit by its id counts its two.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(db()->GetTrashNum(count, binned, user), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(db()->GetTrashNum(count, L"", TestUser(L"nobody")), 0);
    EXPECT_EQ(count, 0);
}
