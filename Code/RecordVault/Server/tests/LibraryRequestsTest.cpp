// The library side of port 7995 against the real data server: a client of kind 1 (the main
// program) changes units, folders and literature while a client of kind 2 (the Word add-in)
// watches the notices; the upload tasks the changes leave in the task table; the recycle bin
// of folders and links.

#include <mysql.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Server/tests/support/InDatabase.h"
#include "Code/RecordVault/Server/tests/support/RequestPeer.h"
#include "Code/RecordVault/Server/tests/support/LibraryFixture.h"
#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Code/RecordVault/Storage/Md5Helper.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Header/Records/SharedRecords.h"

using namespace recordvault_test;


// Unit, folder and record are added in this order because each request carries the key the server
// made for the one before. The test then repeats the record in the same folder, links it into a
// second one, and finally compares the whole task table, so a task too many or in the wrong place
// fails it as well.
TEST_F(LibraryRequests, AddsAnnounceToTheOtherClientAfterTheReplyAndQueueTasks) {
    // A unit: the reply carries it with its new key and user, the notice the echo value.
    SFrame reply;
    // 77 is an arbitrary echo value: the reply does not have to carry it, but the notice must
    // bring it back behind the record. The 1 behind it asks for the announcement; the tests that
    // add a unit quietly send 0 there.
    SFrame n = ChangeSeenByBoth(10009, Args().Rec(Unit(L"第一单元")).Ws(user).I32(77).I32(1), 10147, &reply);
    SVunInfo unit = Body(reply.body).Rec<SVunInfo>();
    // An assertion that ends the test, since the requests below all name this key and would fail
    // for a misleading reason if it were empty.
    ASSERT_FALSE(unit.sVunGuid.empty());
    EXPECT_EQ(unit.sUserId, user);
    EXPECT_EQ(unit.sVunName, L"第一单元");
    Body nb(n.body);
    EXPECT_EQ(nb.Rec<SVunInfo>(), unit);
    EXPECT_EQ(nb.I32(), 77);
    EXPECT_TRUE(nb.Done());

    // A folder at the top of the unit.
    n = ChangeSeenByBoth(10022, Args().Rec(Folder(L"文献夹", unit.sVunGuid)).Ws(unit.sVunGuid).Ws(user).I32(1), 10157,
                         &reply);
    SLiteratureFolder folder = Body(reply.body).Rec<SLiteratureFolder>();
    ASSERT_FALSE(folder.sCategoryGuid.empty());
    EXPECT_EQ(folder.sVunGuid, unit.sVunGuid);
    EXPECT_EQ(folder.sUserId, user);
    EXPECT_EQ(Body(n.body).Rec<SLiteratureFolder>(), folder);

    // A literature record into the folder: notice 10166 with record, folder key, unit key.
    const Args add = Args()
                         .Rec(Literature(L"量子纠缠", L"10.1000/entangle"))
                         .Ws(unit.sVunGuid)
                         .Ws(user)
                         .Ws(folder.sCategoryGuid)
                         .I32(0)
                         .I32(1);
    n = ChangeSeenByBoth(10041, add, 10166, &reply);
    SLiteratureInfo record = Body(reply.body).Rec<SLiteratureInfo>();
    ASSERT_FALSE(record.sLiterGuid.empty());
    // The notice is read in the order it was written: the record, the folder's key, then the
    // unit's key. Done() at the end proves that nothing follows, so a field added to the notice
    // shows up here.
    Body lb(n.body);
    EXPECT_EQ(lb.Rec<SLiteratureInfo>().sLiterGuid, record.sLiterGuid);
    EXPECT_EQ(lb.Ws(), folder.sCategoryGuid);
    EXPECT_EQ(lb.Ws(), unit.sVunGuid);
    EXPECT_TRUE(lb.Done());

    // The same record into the same folder: refused with its key, announced to nobody.
    SFrame again = main.Call(10041, add);
    // A refused add answers with another body than a stored one: just the key of the record
    // already there, not the record. A reader has to look at the result before decoding the body.
    EXPECT_EQ(again.result, kLiteratureExists);
    Body ab(again.body);
    EXPECT_EQ(ab.Ws(), record.sLiterGuid);
    EXPECT_TRUE(ab.Done());
    // Both connections have to be quiet after the refusal, although the request itself asked for
    // an announcement with its last value 1.
    EXPECT_TRUE(main.NothingWaiting());
    EXPECT_TRUE(word.NothingWaiting());

    // The same record into a second folder gains a link, not a second record.
    const std::wstring second = AddFolder(unit.sVunGuid, L"第二个", unit.sVunGuid);
    // The same title and DOI as before, but another folder and a last value of 0, so no notice is
    // expected. The record is found again by what it holds, as this request carries no key for it.
    SFrame linked = main.Call(10041, Args()
                                         .Rec(Literature(L"量子纠缠", L"10.1000/entangle"))
                                         .Ws(unit.sVunGuid)
                                         .Ws(user)
                                         .Ws(second)
                                         .I32(0)
                                         .I32(0));
    ASSERT_EQ(linked.result, 0);
    EXPECT_EQ(Body(linked.body).Rec<SLiteratureInfo>().sLiterGuid, record.sLiterGuid);
    // Asks for the folders that hold the record. Two keys are expected, the first folder and the
    // second one; the refused add in between must not have left a third entry.
    SFrame folders = main.Call(10026, Args().Ws(record.sLiterGuid).Ws(user).I32(0));
    EXPECT_EQ(Body(folders.body).List().size(), 2u);

    // The link keys are made by the server, so they are fetched here for the task comparison
    // below: links[0] belongs to the first folder, links[1] to the second, in the order of the
    // loop.
    std::wstring links[2];
    int k = 0;
    for (const std::wstring& f : {folder.sCategoryGuid, second}) {
        SFrame l = main.Call(10044, Args().Ws(f).Ws(record.sLiterGuid).Ws(user));
        ASSERT_EQ(l.result, 0);
        links[k++] = Body(l.body).Rec<SCategoryLiteraInfo>().sCategoryLiteraGuid;
    }
    // The task table is compared once the server has ended, so nothing can still be written to it
    // while the rows are read. The link keys had to be asked for before this point.
    StopServer();
    // Each row is operation, table and key, in the order the changes were made; operation 0 is an
    // add. A stored record shows up through its link in category_litera and not through a row of
    // its own, and the refused add has left no row at all.
    EXPECT_EQ(Tasks(user), (std::vector<TaskRow>{
                                {0, "vun_info", Utf8(unit.sVunGuid)},
                                {0, "category", Utf8(folder.sCategoryGuid)},
                                {0, "category_litera", Utf8(links[0])},
                                {0, "category", Utf8(second)},
                                {0, "category_litera", Utf8(links[1])},
                            }));
}

// The built-in unit's key is passed both as unit and as folder, since its records lie directly in
// it. The requests are the same as for an ordinary unit; what must differ is the task table, which
// stays empty.
TEST_F(LibraryRequests, BuiltInUnitsKeepTheirLiteratureChangesLocal) {
    SFrame r = main.Call(10041, Args()
                                    .Rec(Literature(L"浏览器里的", L"10.1000/browser"))
                                    .Ws(kBrowserImportVun)
                                    .Ws(user)
                                    .Ws(kBrowserImportVun)
                                    .I32(0)
                                    .I32(0));
    ASSERT_EQ(r.result, 0);
    SLiteratureInfo record = Body(r.body).Rec<SLiteratureInfo>();
    // A path change inside the unit is announced, not queued.
    SFrame n = ChangeSeenByBoth(
        10037, Args().Ws(L"b.pdf").Ws(kBrowserImportVun).Ws(user).Ws(record.sLiterGuid).Ws(L"p"), 10164);
    // The notice holds the record's key, the unit and the new path. The user and the last text of
    // the request, "p", are not passed on, which Done() confirms.
    Body nb(n.body);
    EXPECT_EQ(nb.Ws(), record.sLiterGuid);
    EXPECT_EQ(nb.Ws(), kBrowserImportVun);
    EXPECT_EQ(nb.Ws(), L"b.pdf");
    EXPECT_TRUE(nb.Done());
    StopServer();
    // An empty table covers both steps: neither the add at the start nor the path change may have
    // queued anything for this user.
    EXPECT_TRUE(Tasks(user).empty());
}

// The child is recycled first and its parent removed afterwards, so at the time of the restore the
// place the child came from no longer exists. The server has to make a new parent, tell the
// clients about it and queue it ahead of the child.
TEST_F(LibraryRequests, RestoringAFolderRemakesItsRemovedParent) {
    const std::wstring unit = AddUnit(L"回收单元");
    const std::wstring parent = AddFolder(unit, L"上层", unit);
    const std::wstring child = AddFolder(unit, L"下层", parent);

    // The child into the recycle bin, then the parent removed for good.
    SFrame n = ChangeSeenByBoth(10024, Args().Ws(child).Ws(L"t").Ws(unit).Ws(user).I32(1), 10159);
    // The notice repeats the five fields of the request in the request's own order, ending with
    // the 1 that means "into the bin".
    Body db(n.body);
    EXPECT_EQ(db.Ws(), child);
    EXPECT_EQ(db.Ws(), L"t");
    EXPECT_EQ(db.Ws(), unit);
    EXPECT_EQ(db.Ws(), user);
    EXPECT_EQ(db.I32(), 1);
    EXPECT_TRUE(db.Done());
    // The last value 0 removes the folder for good instead of recycling it. That is why the bin
    // listing below holds one item, the child, and no entry for the parent.
    ChangeSeenByBoth(10024, Args().Ws(parent).Ws(L"").Ws(unit).Ws(user).I32(0), 10159);

    SFrame trash = main.Call(10049, Args().Ws(unit).Ws(user).I32(-1));
    ASSERT_EQ(trash.result, 0);
    std::vector<STrash> items = Body(trash.body).Recs<STrash>();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].sCategoryGuid, child);

    // Restore: the notice lists the re-made parent before the item key.
    n = ChangeSeenByBoth(10050, Args().Ws(child).Ws(unit).Ws(user), 10191);
    EXPECT_EQ(n.result, 0);
    Body rb(n.body);
    // The list comes first in the notice so that a client can create the parents before it places
    // the restored item. The new folder has the old one's name but a key of its own; anything that
    // remembered the old key must not expect to find it again.
    std::vector<SLiteratureFolder> made = rb.Recs<SLiteratureFolder>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].sCategoryName, L"上层");
    EXPECT_NE(made[0].sCategoryGuid, parent);
    EXPECT_EQ(rb.Ws(), child);
    EXPECT_EQ(rb.Ws(), unit);
    EXPECT_EQ(rb.Ws(), user);
    // The value names the kind of item restored: 0 for a folder, as here, and 1 for a link to a
    // record, as in RestoringALinkWhoseRecordIsBackAnnouncesTheDuplicate, where more fields follow
    // it.
    EXPECT_EQ(rb.I32(), 0);
    EXPECT_TRUE(rb.Done());

    // The child hangs below the new parent again.
    SFrame info = main.Call(10018, Args().Ws(L"").Ws(user).Ws(child).I32(-1));
    ASSERT_EQ(info.result, 0);
    // Reading the child back shows that the restore changed its stored parent to the new key, and
    // did not merely announce a new folder.
    EXPECT_EQ(Body(info.body).Rec<SLiteratureFolder>().sParentGuid, made[0].sCategoryGuid);
    StopServer();
    // Operation 2 is the recycling or removal and 3 the restore. The remade parent is queued as an
    // add before the child's restore, so whoever works through the rows in order finds the parent
    // in place when the child arrives.
    EXPECT_EQ(Tasks(user), (std::vector<TaskRow>{
                                {0, "vun_info", Utf8(unit)},
                                {0, "category", Utf8(parent)},
                                {0, "category", Utf8(child)},
                                {2, "category", Utf8(child)},
                                {2, "category", Utf8(parent)},
                                {0, "category", Utf8(made[0].sCategoryGuid)},
                                {3, "category", Utf8(child)},
                            }));
}

namespace {

// Reads one item of a reply layout: ws, i32, a record name, [record] (a list), [i32], set, map.
void ReadLayoutItem(Body& b, const std::string& item) {
    // The reading is the check: each branch decodes its item and drops the value. A body that is
    // too short makes the read throw CMsgBufferError, which HasLayout turns into a failure, so no
    // branch needs to test for the end itself.
    if (item == "ws") {
        b.Ws();
    } else if (item == "i32") {
        b.I32();
    } else if (item == "[ws]") {
        b.List();
    } else if (item == "[i32]") {
        // The count comes first, then that many values. The loop condition also covers a count of
        // zero or below, for which nothing more is read.
        for (int32_t n = b.I32(); n > 0; --n) b.I32();
    } else if (item == "set") {
        // Sorted order alone is not enough for a set: AA, ZZ, ZZ passes is_sorted, and it takes
        // adjacent_find to see the repeated ZZ. Looking at neighbours is sufficient because equal
        // keys stand next to each other once the list is sorted. An empty list passes both.
        std::vector<std::wstring> keys = b.List();
        if (!std::is_sorted(keys.begin(), keys.end()) || std::adjacent_find(keys.begin(), keys.end()) != keys.end())
            throw std::string("set not ascending");
    } else if (item == "vun") {
        b.Rec<SVunInfo>();
    } else if (item == "[vun]") {
        b.Recs<SVunInfo>();
    } else if (item == "folder") {
        b.Rec<SLiteratureFolder>();
    } else if (item == "[folder]") {
        b.Recs<SLiteratureFolder>();
    } else if (item == "lit") {
        b.Rec<SLiteratureInfo>();
    } else if (item == "[lit]") {
        b.Recs<SLiteratureInfo>();
    } else if (item == "[litex]") {
        b.Recs<SLiteratureInfoEx>();
    } else if (item == "[noteex]") {
        b.Recs<SNoteInfoEx>();
    } else if (item == "relate") {
        b.Rec<SLiteratureRelate>();
    } else if (item == "[relate]") {
        b.Recs<SLiteratureRelate>();
    } else if (item == "map<relate>") {
        // A map is written as its count and then key and record in turn, so both have to be read
        // in each round to stay in step with the body.
        int32_t n = b.I32();
        std::wstring last;
        for (int32_t i = 0; i < n; ++i) {
            std::wstring key = b.Ws();
            // The comparison is strict, so a repeated key is refused along with one out of order.
            // The first key has nothing before it and is exempt; `last` is still empty then and
            // says nothing about the order.
            if (i > 0 && !(last < key)) throw std::string("map keys not ascending");
            last = key;
            b.Rec<SLiteratureRelate>();
        }
    } else if (item == "link") {
        b.Rec<SCategoryLiteraInfo>();
    } else if (item == "trash") {
        b.Rec<STrash>();
    } else if (item == "[trash]") {
        b.Recs<STrash>();
    } else if (item == "[listinfo]") {
        b.Recs<SLiteratureListInfo>();
    } else if (item == "[client]") {
        b.Recs<SClientInfo>();
    } else {
        // A misspelt item in a row's layout ends up here and fails that row with the item's name,
        // rather than being skipped and letting the row pass unchecked.
        throw std::string("unknown layout item ") + item;
    }
}

::testing::AssertionResult HasLayout(const SFrame& f, const std::string& layout) {
    // Splits the layout at its spaces and has ReadLayoutItem consume the body item by item through
    // the one reader `b`, whose position moves on from item to item. An empty layout reads
    // nothing, so it demands an empty body.
    Body b(f.body);
    try {
        size_t at = 0;
        while (at < layout.size()) {
            // For "[folder] [i32]" the first round finds the space at 8 and reads "[folder]"; `at`
            // becomes 9, no further space is found, so `end` is the length 14 and "[i32]" is read;
            // `at` is then 15 and the loop ends.
            size_t end = layout.find(' ', at);
            if (end == std::string::npos) end = layout.size();
            // The test skips the empty piece that two spaces in a row, or one at the start, would
            // give; without it such a piece would be reported as an unknown item.
            if (end > at) ReadLayoutItem(b, layout.substr(at, end - at));
            at = end + 1;
        }
    } catch (const CMsgBufferError&) {
        return ::testing::AssertionFailure() << "body of " << f.body.size() << " bytes ends inside \"" << layout << "\"";
    } catch (const std::string& e) {
        return ::testing::AssertionFailure() << e;
    }
    // Reading every item without an error is only half of the match: a body longer than its layout
    // would get this far too, so left-over bytes are a failure of their own.
    if (!b.Done()) return ::testing::AssertionFailure() << "bytes left behind \"" << layout << "\"";
    return ::testing::AssertionSuccess();
}

// The ids of this side of the request table.
bool IsLibraryId(int32_t id) {
    // Decides which entries of the request table must have a row in
    // EveryRequestAnswersWithItsLayout. An id added inside these ranges makes that test fail until
    // it gets a row; one outside them, such as 10133 or 10137, is passed over there without a
    // word.
    return id <= 10057 || id == 10131 || id == 10132 || id == 10134 || id == 10136 || (id >= 10138 && id <= 10146) ||
           id >= 10225;
}

// One request of the table below with what its reply must be. An empty layout stands for a reply
// without a body, and `result` can be an error code, since refusals have their layouts as well.
struct SLayoutRow {
    int32_t id;
    Args args;
    int32_t result;
    std::string layout;  // the reply body, item by item
};

}  // namespace

// Sends one long list of requests over a single connection and checks code and body layout of each
// reply, then checks that the list leaves out no id of this side. The rows work on shared units,
// folders and records, so they are a sequence and not independent cases.
TEST_F(LibraryRequests, EveryRequestAnswersWithItsLayout) {
    const std::wstring unit = AddUnit(L"布局单元");
    // Three units with separate fates: the first carries the folders and records, `spare` goes
    // through the bin and is removed there, and `quiet` is removed by 10016. Keeping them apart
    // lets the unit rows run without taking away what the other rows still need.
    const std::wstring spare = AddUnit(L"备用单元");
    const std::wstring quiet = AddUnit(L"悄悄单元");
    const std::wstring folder = AddFolder(unit, L"布局文献夹", unit);
    const std::wstring other = AddFolder(unit, L"另一个", unit);
    // Uses EXPECT because the lambda returns a value: the ASSERT macros of GoogleTest return
    // without one and would not compile here. After a failed add the key would come from a body
    // that need not hold a record.
    auto add = [&](const std::wstring& title, const std::wstring& doi) {
        SFrame r = main.Call(
            10041, Args().Rec(Literature(title, doi)).Ws(unit).Ws(user).Ws(folder).I32(0).I32(0));
        EXPECT_EQ(r.result, 0);
        return Body(r.body).Rec<SLiteratureInfo>().sLiterGuid;
    };
    const std::wstring lit = add(L"布局一", L"10.1000/layout1");
    const std::wstring gone = add(L"布局二", L"10.1000/layout2");
    // The link's key has to be known before the rows are built, as the bin requests further down
    // name the item by this key and not by the record's.
    SFrame l = main.Call(10044, Args().Ws(folder).Ws(gone).Ws(user));
    const std::wstring goneLink = Body(l.body).Rec<SCategoryLiteraInfo>().sCategoryLiteraGuid;
    ASSERT_FALSE(goneLink.empty());

    // nMask tells the server which fields of the record to take, one bit for each; a record with a
    // mask of 0 sets nothing and is refused. This holds for each update built in these tests: fill
    // the field and set its bit.
    SLiteratureRelate relate;
    relate.sLiterGuid = lit;
    relate.nMask = 1 << 4;
    relate.sRemark = L"读过";
    SLiteratureInfo retitled;
    retitled.sLiterGuid = lit;
    retitled.nMask = 1 << 1;
    retitled.nMask2 = 0;
    retitled.sTitle = L"布局一（改）";
    // The new names of the unit and the folder come back in the rows for 10009 and 10022, which
    // add a second unit and a second folder of the same name and expect a refusal. Those rows
    // therefore have to stay behind 10010 and 10023, which do the renaming.
    SVunInfo renamed = Unit(L"布局单元改");
    renamed.sVunGuid = unit;
    SLiteratureFolder refolder = Folder(L"布局文献夹改", unit);
    refolder.sCategoryGuid = folder;
    refolder.sVunGuid = unit;
    SClientInfo client;
    client.sText1 = L"main";
    client.nClientKind = 1;

    // All arguments are built before the first request is sent, so a row can use no key that an
    // earlier row creates. Order matters: the reads come before the changes; 10039 puts the link
    // into the bin, 10048 reads it there, 10050 restores it, 10040 recycles it again and 10053
    // removes it. For `spare`, 10005 takes it out of the bin, so a second 10007 must come before
    // 10006.
    const std::vector<SLayoutRow> rows = {
        // reads
        {10002, Args().Ws(user).I32(-1), 0, "[vun]"},
        {10003, Args().Ws(user).I32(-1), 0, "[vun]"},
        {10008, Args().Ws(unit), 0, "ws"},
        {10012, Args().Ws(unit).Ws(user).I32(-1).I32(0), 0, "vun"},
        {10014, Args().Ws(user).Ws(lit), 0, "[vun]"},
        {10017, Args().Ws(unit).Ws(L"").Ws(unit).I32(-1), 0, "[folder]"},
        {10018, Args().Ws(L"").Ws(user).Ws(folder).I32(-1), 0, "folder"},
        {10018, Args().Ws(L"").Ws(user).Ws(L"no such folder").I32(-1), 0x20001F41, ""},
        {10019, Args().Ws(user).Ws(folder), 0, "i32"},
        {10020, Args().Ws(user).Ws(unit), 0, "i32"},
        {10021, Args().List({L"ZZ", L"AA", L"ZZ"}).Ws(unit).Ws(unit).Ws(user).I32(0).I32(1), 0, "set"},
        {10026, Args().Ws(lit).Ws(user).I32(0), 0, "[ws]"},
        {10027, Args().Ws(unit).Ws(user).Ws(lit).I32(0), 0, "[ws]"},
        {10028, Args().Ws(unit).Ws(user).Ws(folder).I32(1).I32(1).I32(1), 0, "ws"},
        {10230, Args().Ws(unit).Ws(user), 0, "[folder] [i32]"},
        {10029, Args().Ws(unit).Ws(user).Ws(folder).I32(-1).I32(-1), 0, "[lit]"},
        {10030, Args().Ws(unit).Ws(user).Ws(lit).I32(-1).I32(-1), 0, "lit"},
        {10231, Args().Ws(unit).Ws(user).List({lit, L"no such record"}).I32(-1).I32(-1), 0, "[lit]"},
        {10030, Args().Ws(unit).Ws(user).Ws(L"").I32(-1).I32(-1), 0x20001F78, ""},
        {10031, Args().Ws(unit).Ws(user).Ws(L"10.1000/layout1").I32(-1).I32(-1), 0, "lit"},
        {10032, Args().Ws(L"").Ws(user).Ws(lit).I32(-1), 0, "relate"},
        {10033, Args().Ws(unit).Ws(user).Ws(folder).I32(-1), 0, "[relate]"},
        {10034, Args().Ws(unit).Ws(user).Ws(folder).I32(-1), 0, "map<relate>"},
        {10043, Args().Ws(unit).Ws(user).Ws(L"/nonexistent/a.pdf").I32(-1).I32(-1), 0, "lit"},
        {10044, Args().Ws(folder).Ws(lit).Ws(user), 0, "link"},
        {10045, Args().Ws(user).Ws(goneLink), 0, "link"},
        {10046, Args().Ws(L"K").Ws(L"name.pdf").Ws(user), 0, "ws"},
        {10047, Args().Ws(unit).Ws(user).Ws(folder), 0, "[listinfo]"},
        {10049, Args().Ws(unit).Ws(user).I32(-1), 0, "[trash]"},
        {10055, Args().Ws(unit).Ws(user), 0, "i32"},
        {10056, Args().Ws(user), 0, "i32"},
        {10057, Args().Ws(unit).Ws(user).Ws(folder).I32(1), 0, "[ws]"},
        {10134, Args().Ws(user), 0, "ws"},
        {10226, Args().Ws(user).Ws(L"ALL").List({}).Ws(L"").Ws(L"").I32(0), 0, "[litex]"},
        {10227, Args().Ws(user).Ws(L"ALL").List({}).I32(0), 0, "i32"},
        {10228, Args().Ws(user).Ws(L"ALL").List({}).Ws(L"0").Ws(L"5").I32(0), 0, "[noteex]"},
        {10229, Args().Ws(user).Ws(L"ALL").List({}).I32(0), 0, "i32"},
        {10225, Args().Ws(L"select count(*) from litera_info"), 0, ""},
        // changes
        {10015, Args().Ws(L"a").Ws(L"b"), 0, ""},
        {10035, Args().Rec(relate).Ws(unit).Ws(user).Ws(L"p").I32(1), 0, ""},
        {10036, Args().Rec(retitled).Ws(unit).Ws(user).Ws(L"p"), 0, ""},
        {10037, Args().Ws(L"x.pdf").Ws(unit).Ws(user).Ws(lit).Ws(L"p"), 0, ""},
        {10038, Args().Recs(std::vector<SLiteratureInfo>{retitled}).Ws(unit).Ws(user).Ws(L"p"), 0, ""},
        {10011, Args().Ws(spare).Ws(L"Unit").Ws(user).I32(1).I32(2), 0, ""},
        {10010, Args().Rec(renamed).Ws(user), 0, ""},
        {10023, Args().Rec(refolder).Ws(unit).Ws(user), 0, ""},
        {10042, Args().Recs(std::vector<SLiteratureInfo>{Literature(L"布局三", L"10.1000/layout3")}).Ws(unit).Ws(user)
                    .Ws(other).I32(0),
         0, "[lit]"},
        {10039, Args().Ws(gone).Ws(unit).Ws(user).Ws(folder).I32(1), 0, ""},
        {10048, Args().Ws(unit).Ws(user).Ws(goneLink).I32(-1), 0, "trash"},
        {10050, Args().Ws(goneLink).Ws(unit).Ws(user), 0, ""},
        {10040, Args().List({gone}).Ws(unit).Ws(user).Ws(folder).I32(1), 0, ""},
        {10053, Args().Ws(goneLink).Ws(unit).Ws(user), 0, ""},
        {10054, Args().List({}).Ws(unit).Ws(user), 0, ""},
        {10051, Args().Recs(std::vector<SClientInfo>{}).Ws(L"a").Ws(L"b"), 0, ""},
        {10052, Args().Ws(user), 0, ""},
        {10024, Args().Ws(other).Ws(L"").Ws(unit).Ws(user).I32(1), 0, ""},
        {10007, Args().Ws(spare).Ws(user), 0, ""},
        {10004, Args().Ws(user).I32(-1), 0, "[vun]"},
        {10005, Args().Ws(spare).Ws(user), 0, ""},
        {10007, Args().Ws(spare).Ws(user), 0, ""},
        {10006, Args().Ws(spare).Ws(user), 0, ""},
        {10016, Args().Ws(quiet).Ws(user), 0, ""},
        {10009, Args().Rec(Unit(L"布局单元改")).Ws(user).I32(0).I32(0), 0x20001F3F, ""},
        {10022, Args().Rec(Folder(L"布局文献夹改", unit)).Ws(unit).Ws(user).I32(0), 0x20001F40, ""},
        {10041, Args().Rec(Literature(L"布局一", L"10.1000/layout1")).Ws(unit).Ws(user).Ws(folder).I32(0).I32(0),
         0x20001F4A, "ws"},
        // clients and relays
        {10131, Args().Rec(client), 0, ""},
        {10132, Args().I32(3), 0, "[client]"},
        {10136, Args().I32(5).I32(6).Raw("xyz"), 0, "i32 i32"},
        {10138, Args().Ws(L"t").I32(0), 0, ""},
        {10139, Args().Ws(L"t").Ws(L"u").I32(0), 0, ""},
        {10140, Args().Ws(L"t").Ws(L"u").I32(0), 0, ""},
        {10141, Args().Ws(L"t").Ws(L"u").I32(0), 0, ""},
        {10142, Args().Ws(L"t").I32(0), 0, ""},
        {10143, Args().Ws(L"t").Ws(L"u").I32(9).I32(0), 0, ""},
        {10144, Args().List({}).I32(9).I32(0), 0, ""},
        {10145, Args().Ws(L"t").I32(0), 0, ""},
        {10146, Args().Ws(L"t").I32(9).I32(0), 0, ""},
    };
    // Gathers the ids that were really sent, for the comparison with the server's own table after
    // the loop. An id with several rows, such as 10018 with a success and a refusal, counts once.
    std::set<int32_t> covered;
    for (const SLayoutRow& row : rows) {
        SFrame r = main.Call(row.id, row.args);
        // Notices that arrive ahead of a reply are kept in `early`. They are of no interest here,
        // and dropping them after each request keeps one row's notices from piling up into the
        // next.
        main.early.clear();
        EXPECT_EQ(r.id, row.id);
        // These checks let the loop go on, so one run reports all rows that are off. The id of the
        // request is added to the message because all rows share these lines.
        EXPECT_EQ(r.result, row.result) << "request " << row.id;
        EXPECT_TRUE(HasLayout(r, row.layout)) << "request " << row.id;
        covered.insert(row.id);
    }
    // Walks the request table compiled into the server and not a second list kept by hand, so a
    // request added there without a row in this test is reported by its id.
    for (const SRequestEntry& e : CRequestTable::Instance().Entries())
        if (IsLibraryId(e.id)) EXPECT_TRUE(covered.count(e.id)) << "no row for " << e.id;
}

// Most checks here compare the whole body of a notice with bytes the test encodes itself. One
// comparison then covers the order, the values and the absence of anything further, at the price
// of failing on any change of the encoding.
TEST_F(LibraryRequests, NoticesCarryTheirFieldsInOrder) {
    const std::wstring unit = AddUnit(L"次序单元");
    const std::wstring folder = AddFolder(unit, L"次序", unit);

    // 10151 goes out whatever the move answered, with the three texts and two values.
    SFrame n = ChangeSeenByBoth(10011, Args().Ws(L"no such unit").Ws(unit).Ws(user).I32(3).I32(-4), 10151);
    // The unit key does not exist, so the move has nothing to act on, and still both clients get
    // the request's fields back unchanged. The -4 shows that a negative value passes through as it
    // is.
    EXPECT_EQ(n.body, Args().Ws(L"no such unit").Ws(unit).Ws(user).I32(3).I32(-4).Bytes());

    // 10042 drops the record the folder holds already and announces the others.
    SFrame first = main.Call(10041, Args().Rec(Literature(L"乙", L"10.1/b")).Ws(unit).Ws(user).Ws(folder).I32(0).I32(0));
    // Stores 乙 ahead of the batch, so that the batch below meets one record that its folder
    // already holds, placed between two new ones.
    ASSERT_EQ(first.result, 0);
    const std::vector<SLiteratureInfo> three = {Literature(L"甲", L"10.1/a"), Literature(L"乙", L"10.1/b"),
                                                Literature(L"丙", L"10.1/c")};
    SFrame reply;
    n = ChangeSeenByBoth(10042, Args().Recs(three).Ws(unit).Ws(user).Ws(folder).I32(0), 10168, &reply);
    std::vector<SLiteratureInfo> kept = Body(reply.body).Recs<SLiteratureInfo>();
    // Of the three records sent, the middle one is dropped: the entries 0 and 2 of the request
    // become 0 and 1 of the reply, so positions in request and reply do not correspond. One
    // refused record does not spoil the result, which is 0 in the notice too.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].sTitle, L"甲");
    EXPECT_EQ(kept[1].sTitle, L"丙");
    EXPECT_EQ(n.result, 0);
    // The notice begins with the very bytes of the reply and adds the folder and the unit, the two
    // things that a client which did not send the request cannot know.
    EXPECT_EQ(n.body, reply.body + Args().Ws(folder).Ws(unit).Bytes());

    // Every record failing: the last failure, an empty list in reply and notice.
    SFrame none = main.Call(10042, Args().Recs(std::vector<SLiteratureInfo>{three[0]}).Ws(unit).Ws(user).Ws(folder).I32(0));
    // three[0] was stored by the batch just before, so this batch of one has nothing left to
    // store, and the refusal becomes the result of the whole request.
    EXPECT_EQ(none.result, kLiteratureExists);
    EXPECT_EQ(none.body, Args().I32(0).Bytes());
    // The notice goes out although no record was stored. It is picked by the sequence number of
    // the request, which tells it from the 10168 of the batch before.
    ASSERT_TRUE(main.NextNotice(10168, main.LastSequence(), &n));
    EXPECT_EQ(n.result, kLiteratureExists);
    EXPECT_EQ(n.body, Args().I32(0).Ws(folder).Ws(unit).Bytes());
    ASSERT_TRUE(word.NextNotice(10168, main.LastSequence()));

    // 10040: the links, then unit and user.
    n = ChangeSeenByBoth(10040, Args().List({kept[0].sLiterGuid}).Ws(unit).Ws(user).Ws(folder).I32(1), 10172);
    // The last value 1 of the request means the bin, so the link in the notice has nIsRecycled
    // set. Its key, not the record's, is what names the item in the bin and what the next request
    // needs.
    Body lb(n.body);
    std::vector<SCategoryLiteraInfo> links = lb.Recs<SCategoryLiteraInfo>();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].sLiterGuid, kept[0].sLiterGuid);
    EXPECT_EQ(links[0].nIsRecycled, 1);
    EXPECT_EQ(lb.Ws(), unit);
    EXPECT_EQ(lb.Ws(), user);
    EXPECT_TRUE(lb.Done());

    // 10053 of that link: key, unit, user, kind 1.
    const std::wstring link = links[0].sCategoryLiteraGuid;
    n = ChangeSeenByBoth(10053, Args().Ws(link).Ws(unit).Ws(user), 10192);
    // The request's three keys come back with the kind behind them: 1 for a link. The removal of a
    // folder from the bin sends 0 in that place.
    EXPECT_EQ(n.body, Args().Ws(link).Ws(unit).Ws(user).I32(1).Bytes());
    // A key that is in no bin is refused, without task or notice.
    EXPECT_EQ(main.Call(10053, Args().Ws(folder).Ws(unit).Ws(user)).result, -1);
    // The key refused above is that of a live folder: it exists, but not in the bin, and being
    // known to the server is not enough for 10053.
    EXPECT_TRUE(word.NothingWaiting());

    // 10136: the notice reaches both before the sender's reply; the payload is copied.
    SFrame r = main.Call(10136, Args().I32(5).I32(6).Raw("xyz"));
    // The reply carries the two numbers and leaves out the payload; the notice to the clients is
    // where "xyz" has to appear.
    EXPECT_EQ(r.body, Args().I32(5).I32(6).Bytes());
    // Exactly one frame was read before the reply, which shows the order for this request: the
    // notice first, then the reply. The announced adds of records work the other way round, so
    // this order is particular to 10136.
    ASSERT_EQ(main.early.size(), 1u);
    EXPECT_EQ(main.early.front().id, 10194);
    main.early.clear();
    ASSERT_TRUE(word.NextNotice(10194, main.LastSequence(), &n));
    EXPECT_EQ(n.body, Args().I32(5).I32(6).Raw("xyz").Bytes());
    // Without a payload the notice ends after the second number; no length or empty text is put in
    // its place.
    r = main.Call(10136, Args().I32(1).I32(2));
    main.early.clear();
    ASSERT_TRUE(word.NextNotice(10194, main.LastSequence(), &n));
    EXPECT_EQ(n.body, Args().I32(1).I32(2).Bytes());

    // Relays write what they decoded, in the same encoding.
    const Args relay = Args().Ws(L"列").Ws(L"项").I32(7).Recs(std::vector<SLiteratureInfo>{three[2]});
    n = ChangeSeenByBoth(10143, relay, 10219);
    EXPECT_EQ(n.body, relay.Bytes());
    n = ChangeSeenByBoth(10144, Args().List({}).I32(9).I32(0), 10220);
    // An empty list is encoded as its count alone, so List({}) in the request and I32(0) in the
    // expected body are the same bytes.
    EXPECT_EQ(n.body, Args().I32(0).I32(9).I32(0).Bytes());
    const Args comments = Args().List({L"b", L"a", L"b"}).I32(1).I32(0);
    n = ChangeSeenByBoth(10144, comments, 10220);
    // Sent as b, a, b and announced as a, b: the server reads these keys into a sorted set, so the
    // relay is not byte for byte where keys are repeated or out of order. A client must not rely
    // on the order it sent them in.
    EXPECT_EQ(n.body, Args().List({L"a", L"b"}).I32(1).I32(0).Bytes());
}

// Registers the main program and then looks for it from the add-in with different masks. The
// argument of 10132 is a mask of kinds: 1 finds the main program, 2 would find add-ins, and 0
// finds nobody.
TEST_F(LibraryRequests, RegisteredClientsFindEachOther) {
    SClientInfo me;
    // A made-up socket number: the server has to put its own in place of it, since other clients
    // use the announced one to tell connections apart.
    me.nSocket = 12345;
    me.sText1 = L"主程序";
    me.sText2 = L"3.3";
    me.nClientKind = 1;
    me.nValue = 42;
    SFrame n = ChangeSeenByBoth(10131, Args().Rec(me), 10212);
    SClientInfo announced = Body(n.body).Rec<SClientInfo>();
    EXPECT_NE(announced.nSocket, 12345);
    // Takes over the one field the server may change and then compares the whole records, so each
    // other field has to come back just as it was sent.
    me.nSocket = announced.nSocket;
    EXPECT_EQ(announced, me);

    // The add-in finds the main program under the socket the notice named; never itself.
    SFrame r = word.Call(10132, Args().I32(1));
    std::vector<SClientInfo> found = Body(r.body).Recs<SClientInfo>();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].nSocket, announced.nSocket);
    EXPECT_EQ(found[0].nClientKind, 1);
    // The answer to the search is sparser than the notice: it names socket and kind, but the text
    // given at registration stays empty.
    EXPECT_TRUE(found[0].sText1.empty());
    EXPECT_TRUE(Body(word.Call(10132, Args().I32(2)).body).Recs<SClientInfo>().empty());
    EXPECT_TRUE(Body(word.Call(10132, Args().I32(0)).body).Recs<SClientInfo>().empty());

    // A connection that has sent nothing yet matches every mask.
    FrameClient silent;
    ASSERT_TRUE(Connect(silent));
    // The server takes in a new connection in its own time after the client's connect has
    // returned, hence the repeated question. Mask 8 fits neither kind 1 nor kind 2, so a single
    // hit can only be the silent connection.
    ASSERT_TRUE(WaitUntil(kDeadline, [&] {
        return Body(word.Call(10132, Args().I32(8)).body).Recs<SClientInfo>().size() == 1;
    }));
    // Mask 1 now gives two: the registered main program and the silent connection, which counts
    // for every mask until it has sent something.
    EXPECT_EQ(Body(word.Call(10132, Args().I32(1)).body).Recs<SClientInfo>().size(), 2u);
}

// The live folder is placed between the two recycled ones so that the test can tell a request that
// carries on after a failure from one that stops: `b` comes after the failing key and must be gone
// all the same.
TEST_F(LibraryRequests, RemovingSeveralItemsOfTheBinDoesWhatOneRemovalDoes) {
    const std::wstring unit = AddUnit(L"批量单元");
    const std::wstring a = AddFolder(unit, L"甲", unit);
    const std::wstring b = AddFolder(unit, L"乙", unit);
    const std::wstring live = AddFolder(unit, L"留着", unit);
    for (const std::wstring& f : {a, b}) ChangeSeenByBoth(10024, Args().Ws(f).Ws(L"").Ws(unit).Ws(user).I32(1), 10159);

    // The middle key is a live folder: it stays, and its failure is the result.
    SFrame r = main.Call(10054, Args().List({a, live, b}).Ws(unit).Ws(user));
    EXPECT_EQ(r.result, -1);
    // One notice for each removed key, each in the form that a single 10053 sends, with kind 0 for
    // a folder. Although the whole request answered -1, the clients are told of the two that
    // succeeded.
    for (const std::wstring& key : {a, b}) {
        SFrame n;
        ASSERT_TRUE(word.NextNotice(10192, main.LastSequence(), &n));
        EXPECT_EQ(n.body, Args().Ws(key).Ws(unit).Ws(user).I32(0).Bytes());
    }
    main.early.clear();
    SFrame count = main.Call(10055, Args().Ws(unit).Ws(user));
    // An empty bin shows that both folders were removed, and the listing below that the live one
    // was left alone. The two are checked apart because the result -1 says nothing about how many
    // keys went through.
    EXPECT_EQ(Body(count.body).I32(), 0);
    SFrame folders = main.Call(10017, Args().Ws(unit).Ws(L"").Ws(unit).I32(-1));
    std::vector<SLiteratureFolder> left = Body(folders.body).Recs<SLiteratureFolder>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].sCategoryGuid, live);
    EXPECT_EQ(Body(main.Call(10020, Args().Ws(user).Ws(unit)).body).I32(), 1);

    // Emptying the bin keeps the live folders.
    ChangeSeenByBoth(10024, Args().Ws(a).Ws(L"").Ws(unit).Ws(user).I32(1), 10159);
    const std::wstring c = AddFolder(unit, L"丙", unit);
    ChangeSeenByBoth(10024, Args().Ws(c).Ws(L"").Ws(unit).Ws(user).I32(1), 10159);
    EXPECT_EQ(main.Call(10052, Args().Ws(user)).result, 0);
    EXPECT_EQ(Body(main.Call(10055, Args().Ws(unit).Ws(user)).body).I32(), 0);
    EXPECT_EQ(Body(main.Call(10017, Args().Ws(unit).Ws(L"").Ws(unit).I32(-1)).body).Recs<SLiteratureFolder>().size(),
              1u);

    StopServer();
    std::vector<TaskRow> tasks = Tasks(user);
    std::vector<TaskRow> removals;
    // Only the removals matter here; the adds of the folders are in the table too. A replaced task
    // moves to the end: after the request for several items the order is a, b, and the later
    // recycling of `a` puts it behind `b`, followed by `c`. This gives b, a, c.
    for (const TaskRow& t : tasks)
        if (std::get<0>(t) == 2) removals.push_back(t);
    // Recycling and removing each leave an operation-2 task; the newer replaces the older.
    EXPECT_EQ(removals, (std::vector<TaskRow>{{2, "category", Utf8(b)}, {2, "category", Utf8(a)},
                                               {2, "category", Utf8(c)}}));
}

// The whole folder tree of a unit in one request holds what the walk level by level (10017
// under each parent) and the count of each folder (10019) give: the same folders in the same
// order under each parent, nothing recycled, nothing of another unit, the same counts.
TEST_F(LibraryRequests, TheFolderTreeOfAUnitIsWhatItsLevelsAndCountsSay) {
    // The live tree is `a` with `b` below it and `d` below that, and `c` beside `a`. `binned` has
    // a child that is never recycled itself, and the second unit has a folder of its own; neither
    // of those may show up in the answer.
    const std::wstring unit = AddUnit(L"树单元");
    const std::wstring a = AddFolder(unit, L"甲", unit);
    const std::wstring b = AddFolder(unit, L"乙", a);
    const std::wstring c = AddFolder(unit, L"丙", unit);
    const std::wstring d = AddFolder(unit, L"丁", b);
    const std::wstring binned = AddFolder(unit, L"回收", unit);
    AddFolder(unit, L"回收之下", binned);
    const std::wstring elsewhere = AddUnit(L"别的单元");
    AddFolder(elsewhere, L"外", elsewhere);
    auto add = [&](const std::wstring& folder, const std::wstring& title, const std::wstring& doi) {
        SFrame r = main.Call(10041, Args().Rec(Literature(title, doi)).Ws(unit).Ws(user).Ws(folder).I32(0).I32(0));
        EXPECT_EQ(r.result, 0) << Utf8(title);
        return Body(r.body).Rec<SLiteratureInfo>().sLiterGuid;
    };
    add(a, L"一", L"10.1000/tree1");
    add(a, L"二", L"10.1000/tree2");
    add(c, L"一", L"10.1000/tree1");  // the same record in a second folder
    // This record is recycled out of `c` again further down, which leaves `c` with one record, the
    // one it shares with `a`.
    const std::wstring gone = add(c, L"三", L"10.1000/tree3");
    add(d, L"四", L"10.1000/tree4");
    add(binned, L"五", L"10.1000/tree5");
    EXPECT_EQ(main.Call(10039, Args().Ws(gone).Ws(unit).Ws(user).Ws(c).I32(1)).result, 0);
    EXPECT_EQ(main.Call(10024, Args().Ws(binned).Ws(L"").Ws(unit).Ws(user).I32(1)).result, 0);
    main.early.clear();

    SFrame tree = main.Call(10230, Args().Ws(unit).Ws(user));
    ASSERT_EQ(tree.result, 0);
    Body body(tree.body);
    // The folders come first, then the number of counts, then one count for each folder in the
    // same order. The counts carry no keys, so they can be matched to their folders only by
    // position, and the list has to be read before them.
    const std::vector<SLiteratureFolder> folders = body.Recs<SLiteratureFolder>();
    ASSERT_EQ(body.I32(), static_cast<int32_t>(folders.size()));
    std::map<std::wstring, int> counts;
    for (const SLiteratureFolder& f : folders) counts[f.sCategoryGuid] = body.I32();
    EXPECT_TRUE(body.Done());
    // The counts by hand: `a` holds tree1 and tree2; `c` holds tree1, as tree3 is in the bin; `d`
    // holds tree4. `b` has 0 although `d` lies below it, so a count covers the folder itself and
    // not its subfolders.
    EXPECT_EQ(counts, (std::map<std::wstring, int>{{a, 2}, {b, 0}, {c, 1}, {d, 1}}));

    // Walks the same tree through the older requests, starting with the unit as the first parent
    // and putting each folder found on the stack. The order in which parents are visited does not
    // matter, as each level is compared by itself.
    size_t walked = 0;
    std::vector<std::wstring> parents{unit};
    while (!parents.empty()) {
        const std::wstring parent = parents.back();
        parents.pop_back();
        std::vector<std::wstring> level, inTree;
        for (const SLiteratureFolder& f : Body(main.Call(10017, Args().Ws(unit).Ws(L"").Ws(parent).I32(-1)).body)
                                              .Recs<SLiteratureFolder>()) {
            level.push_back(f.sCategoryGuid);
            parents.push_back(f.sCategoryGuid);
            EXPECT_EQ(Body(main.Call(10019, Args().Ws(user).Ws(f.sCategoryGuid)).body).I32(), counts[f.sCategoryGuid]);
        }
        for (const SLiteratureFolder& f : folders)
            if (f.sParentGuid == parent) inTree.push_back(f.sCategoryGuid);
        // Compares two vectors, so the order of the folders under one parent has to agree and not
        // just their set. A folder without children gives two empty vectors.
        EXPECT_EQ(inTree, level) << Utf8(parent);
        walked += level.size();
    }
    // Closes a gap in the comparison by levels: a folder in the tree whose parent is not reached
    // by the walk would never be looked at there. Here the levels give 2 (a, c), 1 (b) and 1 (d),
    // together the 4 folders of the tree.
    EXPECT_EQ(walked, folders.size());

    // A unit without folders, and one that does not exist: no folders, no counts.
    for (const std::wstring& empty : {AddUnit(L"空单元"), std::wstring(L"no such unit")}) {
        // Both answers have the same form as any other, an empty list and a count of 0, so a
        // client cannot tell a unit without folders from one that does not exist.
        Body none(main.Call(10230, Args().Ws(empty).Ws(user)).body);
        EXPECT_TRUE(none.Recs<SLiteratureFolder>().empty());
        EXPECT_EQ(none.I32(), 0);
        EXPECT_TRUE(none.Done());
    }
}

// Several records in one request: each as 10030 reads it, in the order of the keys, a key
// without a record left out.
TEST_F(LibraryRequests, SeveralRecordsAreReadByTheirKeysInOneRequest) {
    const std::wstring unit = AddUnit(L"多条");
    const std::vector<std::wstring> keys = AddRecords(unit, AddFolder(unit, L"夹", unit), L"记录", L"10.1000/many", 2);
    // -1 has all bits set and asks for all fields; 514 is 512 + 2, two single bits. The single
    // read below uses the same mask, so a partly filled record has to agree in what it leaves out
    // as well.
    for (int mask : {-1, 514}) {
        SFrame many = main.Call(10231, Args().Ws(unit).Ws(user).List({keys[1], L"no such record", keys[0]}).I32(mask).I32(0));
        ASSERT_EQ(many.result, 0) << mask;
        const auto records = Body(many.body).Recs<SLiteratureInfo>();
        ASSERT_EQ(records.size(), 2u) << mask;
        // The keys were sent as second, unknown, first. The unknown one leaves no gap, so
        // records[0] belongs to keys[1] and records[1] to keys[0], which is what keys[1 - i]
        // picks.
        for (int i = 0; i < 2; ++i) {
            SFrame one = main.Call(10030, Args().Ws(unit).Ws(user).Ws(keys[1 - i]).I32(mask).I32(0));
            ASSERT_EQ(one.result, 0);
            EXPECT_EQ(records[static_cast<size_t>(i)], Body(one.body).Rec<SLiteratureInfo>()) << mask << " " << i;
        }
    }
    // No keys: no records.
    SFrame none = main.Call(10231, Args().Ws(unit).Ws(user).List({}).I32(-1).I32(0));
    ASSERT_EQ(none.result, 0);
    EXPECT_TRUE(Body(none.body).Recs<SLiteratureInfo>().empty());
}

// Two clients of one kind (two add-ins) are both told of a change the main program made.
TEST_F(LibraryRequests, TwoClientsOfOneKindBothHearOfAChangedRecord) {
    // A second connection of the add-in's kind. The check that nothing is waiting also sends a
    // request, and this must happen before the change: the server learns a connection's kind from
    // what it sends.
    Peer secondWord(2);
    ASSERT_TRUE(Connect(secondWord.Client()));
    ASSERT_TRUE(secondWord.NothingWaiting());
    SFrame r = main.Call(10041, Args().Rec(Literature(L"两个插件", L"10.1000/two")).Ws(kTempReadVun).Ws(user)
                                    .Ws(kTempReadVun).I32(0).I32(0));
    ASSERT_EQ(r.result, 0);
    SLiteratureInfo changed = Body(r.body).Rec<SLiteratureInfo>();
    // The record from the reply brings the key along, and the masks limit the change to bit 8, the
    // summary. Without them the other fields in it would be part of the update too.
    changed.nMask = 1 << 8;
    changed.nMask2 = 0;
    changed.sSummary = L"两个都知道";
    // 10162 to the main program and to the first add-in, compared with each other.
    const SFrame first = ChangeSeenByBoth(10036, Args().Rec(changed).Ws(kTempReadVun).Ws(user).Ws(L"w"), 10162);
    SFrame second;
    ASSERT_TRUE(secondWord.NextNotice(10162, main.LastSequence(), &second));
    EXPECT_EQ(second.body, first.body);
    EXPECT_EQ(Body(second.body).Rec<SLiteratureInfo>().sSummary, L"两个都知道");
    // Each of the three has had its notice by now; anything still waiting would be the same change
    // told twice.
    for (Peer* p : {&main, &word, &secondWord}) EXPECT_TRUE(p->NothingWaiting());
}

// A process that registered hears the notices on its registration's connection alone: its
// other connections of that kind get none (the main program's pooled connections of an
// import), two registered add-ins both get them, and every connection of a kind that no
// connection registered gets them. Once the registration's connection has ended, the other
// connections of its kind hear them again.
TEST_F(LibraryRequests, OnlyRegisteredConnectionsHearTheirKindsNotices) {
    // Two connections of each kind: the main program's, the add-in's and two of kind 0, which
    // never register. `mainPooled` does not register either, but shares its kind with a connection
    // that does, and that is the difference under test.
    Peer mainPooled(1), word2(2), tool1(0), tool2(0);
    for (Peer* p : {&mainPooled, &word2, &tool1, &tool2}) {
        ASSERT_TRUE(Connect(p->Client()));
        ASSERT_TRUE(p->NothingWaiting());
    }
    std::vector<Peer*> everyone{&main, &mainPooled, &word, &word2, &tool1, &tool2};
    // The next frame of `p` that `match` takes, skipping the others; false when none comes.
    auto until = [](Peer& p, const std::function<bool(const SFrame&)>& match) {
        for (SFrame f;;) {
            // Frames set aside during an earlier call are taken first, because they arrived before
            // anything still to be read from the connection. Frames that do not match are dropped,
            // so a caller must look for notices in the order they come.
            if (!p.early.empty()) {
                f = p.early.front();
                p.early.pop_front();
            } else if (!p.Client().Read(f)) {
                return false;
            }
            if (match(f)) return true;
        }
    };
    // Registers `p` and waits until `hearers` have its notice 10212, which names its socket;
    // the others have not got it (it went to all at once).
    auto registers = [&](Peer& p, const std::vector<Peer*>& hearers) {
        // Only the kind is filled in. The server gives the registration its socket number, and
        // this number is how the same notice is recognised on the other connections.
        SClientInfo me;
        me.nClientKind = p.Kind();
        ASSERT_EQ(p.Call(10131, Args().Rec(me)).result, 0);
        int32_t socket = -1;
        ASSERT_TRUE(until(p, [&](const SFrame& f) {
            // The sequence of the request singles out this registration's notice from those of
            // others that may still be waiting. Its socket is kept, since the hearers are matched
            // by it: the sequence belongs to the connection that asked.
            if (f.id != 10212 || f.sequence != p.LastSequence()) return false;
            socket = Body(f.body).Rec<SClientInfo>().nSocket;
            return true;
        }));
        for (Peer* h : hearers)
            if (h != &p)
                EXPECT_TRUE(until(*h, [&](const SFrame& f) {
                    return f.id == 10212 && Body(f.body).Rec<SClientInfo>().nSocket == socket;
                })) << "kind " << h->Kind();
        // Runs after the hearers have got theirs. As the notice goes to all at once, one that was
        // wrongly sent to these connections would have arrived by now.
        for (Peer* q : everyone)
            if (q != &p && std::find(hearers.begin(), hearers.end(), q) == hearers.end())
                EXPECT_TRUE(q->NothingWaiting()) << "kind " << q->Kind();
    };
    // The lists show the rule step by step. Once `main` is registered, `mainPooled` is left out.
    // Once `word` is, `word2` hears nothing of it; but `word2` then registers as well, and the
    // third call expects `word` to hear it: two registrations of one kind stand side by side.
    registers(main, {&word, &word2, &tool1, &tool2});
    registers(word, {&main, &tool1, &tool2});
    registers(word2, {&main, &word, &tool1, &tool2});
    // All connections must be drained here, or a notice left over from the registrations would be
    // mistaken for one of the add that follows.
    for (Peer* p : everyone) ASSERT_TRUE(p->NothingWaiting()) << "kind " << p->Kind();
    // Sent by a connection of kind 0, so the add comes from neither the main program nor an
    // add-in. The sequence number is returned because the hearers find the notice by it.
    auto announcedAdd = [&](const std::wstring& title) {
        SFrame r = tool1.Call(10041, Args().Rec(Literature(title, L"")).Ws(kTempReadVun).Ws(user).Ws(kTempReadVun)
                                         .I32(0).I32(1));
        EXPECT_EQ(r.result, 0);
        return tool1.LastSequence();
    };
    // `mainPooled` is the one connection missing from the list of hearers, and the loop after it
    // covers it: no connection may have anything waiting, the pooled one included.
    const int32_t first = announcedAdd(L"登记之后");
    for (Peer* p : {&main, &word, &word2, &tool1, &tool2}) EXPECT_TRUE(p->NextNotice(10166, first)) << p->Kind();
    for (Peer* p : everyone) EXPECT_TRUE(p->NothingWaiting()) << p->Kind();

    main.Client().Close();
    // The server notices the closed connection some time after Close(). Mask 1 gives two hits
    // while both connections of the main program are known and one when the registered one is
    // gone; an add sent earlier could still go by the old registration.
    ASSERT_TRUE(WaitUntil(kDeadline, [&] { return Body(word.Call(10132, Args().I32(1)).body).Recs<SClientInfo>().size() == 1; }));
    const int32_t second = announcedAdd(L"登记的连接断了");
    EXPECT_TRUE(mainPooled.NextNotice(10166, second));
    EXPECT_TRUE(mainPooled.NothingWaiting());
}

// Adds one DOI twice with different details, first into one folder and then into another, and
// follows what this does to the stored record. The second half changes two records inside
// "TempRead", one of which also lies in an ordinary unit.
TEST_F(LibraryRequests, ARecordAddedAgainFillsOnlyItsEmptyFields) {
    const std::wstring unit = AddUnit(L"合并单元");
    const std::wstring first = AddFolder(unit, L"一", unit);
    const std::wstring second = AddFolder(unit, L"二", unit);
    SLiteratureInfo original = Literature(L"原题", L"10.1000/merge");
    SFrame r = main.Call(10041, Args().Rec(original).Ws(unit).Ws(user).Ws(first).I32(0).I32(0));
    ASSERT_EQ(r.result, 0);
    const std::wstring key = Body(r.body).Rec<SLiteratureInfo>().sLiterGuid;

    // Title and publisher test the two sides of the merge: the title differs from a stored one and
    // has to give way, the publisher meets an empty field and has to be taken over.
    SLiteratureInfo again = Literature(L"别的题目", L"10.1000/merge");
    again.sPublisher = L"出版社";
    r = main.Call(10041, Args().Rec(again).Ws(unit).Ws(user).Ws(second).I32(0).I32(0));
    ASSERT_EQ(r.result, 0);
    SLiteratureInfo merged = Body(r.body).Rec<SLiteratureInfo>();
    EXPECT_EQ(merged.sLiterGuid, key);
    EXPECT_EQ(merged.sTitle, L"原题");
    EXPECT_EQ(merged.sPublisher, L"出版社");
    // The reply could hold the merged record without its having been written, so the stored one is
    // read back in a request of its own.
    SFrame read = main.Call(10030, Args().Ws(unit).Ws(user).Ws(key).I32(-1).I32(-1));
    SLiteratureInfo stored = Body(read.body).Rec<SLiteratureInfo>();
    EXPECT_EQ(stored.sTitle, L"原题");
    EXPECT_EQ(stored.sPublisher, L"出版社");
    EXPECT_EQ(stored.sVunGuid, unit);
    std::wstring links[2];
    int k = 0;
    for (const std::wstring& f : {first, second})
        links[k++] = Body(main.Call(10044, Args().Ws(f).Ws(key).Ws(user)).body).Rec<SCategoryLiteraInfo>().sCategoryLiteraGuid;

    // Inside "TempRead" a change is queued only while an ordinary unit holds the record too.
    SLiteratureInfo retitled;
    // The record of the ordinary unit, changed by a request that names "TempRead" as its unit. The
    // change is to be queued, in contrast to that of the record stored in "TempRead" alone below.
    retitled.sLiterGuid = key;
    retitled.nMask = 1 << 8;
    retitled.nMask2 = 0;
    retitled.sSummary = L"摘要";
    ChangeSeenByBoth(10036, Args().Rec(retitled).Ws(kTempReadVun).Ws(user).Ws(L"p"), 10162);
    SFrame temp = main.Call(10041, Args().Rec(Literature(L"临时的", L"10.1000/temp")).Ws(kTempReadVun).Ws(user)
                                       .Ws(kTempReadVun).I32(0).I32(0));
    ASSERT_EQ(temp.result, 0);
    SLiteratureInfo local = Body(temp.body).Rec<SLiteratureInfo>();
    local.nMask = 1 << 8;
    local.nMask2 = 0;
    local.sSummary = L"只在本地";
    SFrame n = ChangeSeenByBoth(10036, Args().Rec(local).Ws(kTempReadVun).Ws(user).Ws(L"q"), 10162);
    Body nb(n.body);
    SLiteratureInfo announced = nb.Rec<SLiteratureInfo>();
    EXPECT_EQ(announced.sSummary, L"只在本地");
    // The notice names the unit the request was made in, so the clients refresh the record where
    // it was changed.
    EXPECT_EQ(announced.sVunGuid, kTempReadVun);
    EXPECT_EQ(nb.Ws(), L"q");
    EXPECT_TRUE(nb.Done());

    StopServer();
    // Filling the publisher counts as a change, so a litera_info row with operation 1 stands
    // between the two links. The change inside "TempRead" adds a second such row for the same
    // record, and both stay. The record that lies in "TempRead" alone appears nowhere.
    EXPECT_EQ(Tasks(user), (std::vector<TaskRow>{
                                {0, "vun_info", Utf8(unit)},
                                {0, "category", Utf8(first)},
                                {0, "category", Utf8(second)},
                                {0, "category_litera", Utf8(links[0])},
                                {1, "litera_info", Utf8(key)},
                                {0, "category_litera", Utf8(links[1])},
                                // the change inside "TempRead" (the record is in an ordinary unit too)
                                {1, "litera_info", Utf8(key)},
                            }));
}

// 10043 gets nothing but a path and has to find the record to it. The test covers the ways this
// goes: by the digest of the file name, by the DOI written in the document itself, and the case in
// which neither leads to a record.
TEST_F(LibraryRequests, ADocumentFileFindsItsRecordByTheDigestOfItsName) {
    const std::wstring unit = AddUnit(L"文件单元");
    const std::wstring folder = AddFolder(unit, L"文件", unit);
    const std::filesystem::path dir = vemo::test::Root() / "papers";
    std::filesystem::create_directories(dir);
    const std::wstring known = Utf8ToWide((dir / "known.pdf").string());
    const std::wstring unknown = Utf8ToWide((dir / "unknown.pdf").string());
    vemo::test::WriteFile(dir / "known.pdf", "not really a document");
    vemo::test::WriteFile(dir / "unknown.pdf", "nor this");
    std::wstring digest;
    // The digest is taken of the bare file name, without its folder and without a look at the
    // contents, and serves as the record's DOI. GetStringMd5 reports success with 1.
    ASSERT_EQ(CMd5Helper().GetStringMd5(L"known.pdf", digest), 1);
    SLiteratureInfo record = Literature(L"有文件的", digest);
    record.sPath = known;
    SFrame r = main.Call(10041, Args().Rec(record).Ws(unit).Ws(user).Ws(folder).I32(0).I32(0));
    ASSERT_EQ(r.result, 0);
    const std::wstring key = Body(r.body).Rec<SLiteratureInfo>().sLiterGuid;

    // Asked from a unit that does not hold the record, which must not prevent the find. The answer
    // carries the unit of the request and not the one the record was stored in.
    r = main.Call(10043, Args().Ws(L"another unit").Ws(user).Ws(known).I32(-1).I32(-1));
    ASSERT_EQ(r.result, 0);
    SLiteratureInfo found = Body(r.body).Rec<SLiteratureInfo>();
    EXPECT_EQ(found.sLiterGuid, key);
    EXPECT_EQ(found.sVunGuid, L"another unit");
    EXPECT_EQ(found.sTitle, L"有文件的");

    // Nothing matches: the record built from the request, with the DOI made of the name.
    r = main.Call(10043, Args().Ws(unit).Ws(user).Ws(unknown).I32(-1).I32(-1));
    ASSERT_EQ(r.result, 0);
    SLiteratureInfo none = Body(r.body).Rec<SLiteratureInfo>();
    // `digest` is used again for the second name, so from here on it no longer fits the first
    // file.
    ASSERT_EQ(CMd5Helper().GetStringMd5(L"unknown.pdf", digest), 1);
    // Not finding a record is no error: the result is 0, and the empty key is what tells the
    // caller that the record is just a proposal and not stored.
    EXPECT_TRUE(none.sLiterGuid.empty());
    EXPECT_EQ(none.sVunGuid, unit);
    EXPECT_EQ(none.sUserId, user);
    EXPECT_EQ(none.sPath, unknown);
    EXPECT_EQ(none.sDOI, digest);

    // A document of the reader's own format (in capitals) is asked for the DOI it records.
    SFrame own = main.Call(10041, Args().Rec(Literature(L"文档里的", L"10.4242/in-the-file")).Ws(unit).Ws(user)
                                      .Ws(folder).I32(0).I32(0));
    ASSERT_EQ(own.result, 0);
    // The name paper.DOV has a digest that no record here has as its DOI, so only the DOI inside
    // the file can lead to the record. The capitals check that the ending is recognised in either
    // case.
    vemo::test::WriteFile(dir / "paper.DOV", PdfWithDoi("10.4242/in-the-file"));
    r = main.Call(10043, Args().Ws(unit).Ws(user).Ws(Utf8ToWide((dir / "paper.DOV").string())).I32(-1).I32(-1));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(Body(r.body).Rec<SLiteratureInfo>().sLiterGuid, Body(own.body).Rec<SLiteratureInfo>().sLiterGuid);
}

// Recycles a link, adds the same record to the same folder again and then restores the old link,
// whose place is now taken. The bin item has to disappear without the record showing up twice in
// the folder.
TEST_F(LibraryRequests, RestoringALinkWhoseRecordIsBackAnnouncesTheDuplicate) {
    const std::wstring unit = AddUnit(L"链接单元");
    const std::wstring folder = AddFolder(unit, L"链接", unit);
    // Kept as one value because it is sent twice: the second time it has to be stored again, which
    // shows that a recycled link does not count as the record being in the folder.
    const Args add = Args().Rec(Literature(L"回来了", L"10.1000/back")).Ws(unit).Ws(user).Ws(folder).I32(0).I32(0);
    SFrame r = main.Call(10041, add);
    ASSERT_EQ(r.result, 0);
    const std::wstring key = Body(r.body).Rec<SLiteratureInfo>().sLiterGuid;

    // Into the bin: the notice has unit, user and the recycled link.
    SFrame n = ChangeSeenByBoth(10039, Args().Ws(key).Ws(unit).Ws(user).Ws(folder).I32(1), 10169);
    Body db(n.body);
    EXPECT_EQ(db.Ws(), unit);
    EXPECT_EQ(db.Ws(), user);
    // The recycled link is kept whole, since its key is what the restore below names; the record's
    // key would not tell this link from the new one.
    SCategoryLiteraInfo recycled = db.Rec<SCategoryLiteraInfo>();
    EXPECT_TRUE(db.Done());
    EXPECT_EQ(recycled.sLiterGuid, key);
    EXPECT_EQ(recycled.nIsRecycled, 1);

    // The record goes into the folder again, then the recycled link is restored.
    ASSERT_EQ(main.Call(10041, add).result, 0);
    n = ChangeSeenByBoth(10050, Args().Ws(recycled.sCategoryLiteraGuid).Ws(unit).Ws(user), 10191);
    // The code goes out in the notice, so both clients learn that the restored link met a record
    // already in its folder.
    EXPECT_EQ(n.result, kLiteratureExists);
    Body rb(n.body);
    // The folder still exists, so none had to be made again and the list is empty; it is written
    // all the same, and has to be read before the keys.
    EXPECT_TRUE(rb.Recs<SLiteratureFolder>().empty());
    EXPECT_EQ(rb.Ws(), recycled.sCategoryLiteraGuid);
    EXPECT_EQ(rb.Ws(), unit);
    EXPECT_EQ(rb.Ws(), user);
    // Kind 1, a link. In this case the record and the folder's key follow, so that the clients
    // know which entry of which folder stands for the restored item.
    EXPECT_EQ(rb.I32(), 1);
    EXPECT_EQ(rb.Rec<SLiteratureInfo>().sLiterGuid, key);
    EXPECT_EQ(rb.Ws(), folder);
    EXPECT_TRUE(rb.Done());
    // Both counts are needed: the first shows that the old link has left the bin in spite of the
    // refusal, the second that the folder holds the record once and not twice.
    EXPECT_EQ(Body(main.Call(10055, Args().Ws(unit).Ws(user)).body).I32(), 0);
    EXPECT_EQ(Body(main.Call(10019, Args().Ws(user).Ws(folder)).body).I32(), 1);
}

// Takes one unit through the bin, a rename while in it, the restore and the removal for good, and
// a second unit through the removal that is not announced. The task table at the end tells which
// of these steps replace one another.
TEST_F(LibraryRequests, UnitsGoThroughTheBinWithTheirNoticesAndTasks) {
    // Added without announcement: no notice, a task all the same.
    SFrame r = main.Call(10009, Args().Rec(Unit(L"会回收的")).Ws(user).I32(0).I32(0));
    ASSERT_EQ(r.result, 0);
    const std::wstring unit = Body(r.body).Rec<SVunInfo>().sVunGuid;
    const std::wstring quiet = AddUnit(L"悄悄删的");
    EXPECT_TRUE(word.NothingWaiting());

    // The same two keys serve as the request body and as the expected body of the notice for
    // recycling, restoring and removing, which differ in their ids and not in their contents.
    const Args keyAndUser = Args().Ws(unit).Ws(user);
    EXPECT_EQ(ChangeSeenByBoth(10007, keyAndUser, 10149).body, keyAndUser.Bytes());
    // 10004 lists the units of the bin and 10056 counts the items there, so one recycled unit must
    // be seen by both.
    std::vector<SVunInfo> recycled = Body(main.Call(10004, Args().Ws(user).I32(-1)).body).Recs<SVunInfo>();
    ASSERT_EQ(recycled.size(), 1u);
    EXPECT_EQ(recycled[0].sVunGuid, unit);
    EXPECT_EQ(Body(main.Call(10056, Args().Ws(user)).body).I32(), 1);

    // A unit of the bin renamed: stored, but not read back (it is in the bin), and still
    // announced with the read's code and queued.
    SVunInfo renamed = Unit(L"改了名");
    renamed.sVunGuid = unit;
    SFrame n = ChangeSeenByBoth(10010, Args().Rec(renamed).Ws(user), 10150, &r, DB_ERR_VUN_NOT_FOUND);
    EXPECT_EQ(n.result, DB_ERR_VUN_NOT_FOUND);
    Body nb(n.body);
    EXPECT_EQ(nb.Rec<SVunInfo>().sVunName, L"改了名");
    EXPECT_EQ(nb.Ws(), user);
    EXPECT_TRUE(nb.Done());

    // Restoring brings the count of the bin back to 0. The unit is then recycled once more,
    // because it has to lie in the bin for 10006 to remove it for good.
    EXPECT_EQ(ChangeSeenByBoth(10005, keyAndUser, 10152).body, keyAndUser.Bytes());
    EXPECT_EQ(Body(main.Call(10056, Args().Ws(user)).body).I32(), 0);
    ChangeSeenByBoth(10007, keyAndUser, 10149);
    EXPECT_EQ(ChangeSeenByBoth(10006, keyAndUser, 10153).body, keyAndUser.Bytes());
    // 10016 takes a live unit away directly, without a stop in the bin and without a notice, but a
    // task for it is still expected below.
    EXPECT_EQ(main.Call(10016, Args().Ws(quiet).Ws(user)).result, 0);
    EXPECT_TRUE(word.NothingWaiting());
    std::vector<SVunInfo> left = Body(main.Call(10002, Args().Ws(user).I32(-1)).body).Recs<SVunInfo>();
    EXPECT_TRUE(left.empty());

    // The unit's steps were add, recycle (2), rename (1), restore (3), recycle (2) and remove (1).
    // The second 2 and the second 1 replace the first ones and stand where the later steps were
    // made, which leaves 3, 2, 1 behind the two adds; the quiet removal comes last.
    StopServer();
    // Removing for good travels as a change; a newer task of one kind replaces the older.
    EXPECT_EQ(Tasks(user), (std::vector<TaskRow>{
                                {0, "vun_info", Utf8(unit)},
                                {0, "vun_info", Utf8(quiet)},
                                {3, "vun_info", Utf8(unit)},
                                {2, "vun_info", Utf8(unit)},
                                {1, "vun_info", Utf8(unit)},
                                {2, "vun_info", Utf8(quiet)},
                            }));
}

// Checks the set of subfolders against keys sent along with the request, then the two forms of a
// folder's path, and last an empty batch of records.
TEST_F(LibraryRequests, SubFoldersJoinTheKeysSentAndPathsReadDownward) {
    const std::wstring unit = AddUnit(L"树");
    const std::wstring top = AddFolder(unit, L"枝", unit);
    const std::wstring leaf = AddFolder(unit, L"叶", top);
    // ZZ is sent twice and out of order, so the reply has to sort and to drop the repeat. Neither
    // key belongs to a folder: the keys sent are joined to the result as they are, without being
    // looked up.
    auto sub = [&](int32_t recursive) {
        SFrame r = main.Call(10021, Args().List({L"ZZ", L"00", L"ZZ"}).Ws(unit).Ws(unit).Ws(user).I32(0).I32(recursive));
        EXPECT_EQ(r.result, 0);
        return Body(r.body).List();
    };
    std::vector<std::wstring> direct = {L"00", L"ZZ", top};
    // The server makes the folders' keys, so the test cannot know where they fall between 00 and
    // ZZ and has to sort its expectation the same way.
    std::sort(direct.begin(), direct.end());
    EXPECT_EQ(sub(0), direct);
    std::vector<std::wstring> all = {L"00", L"ZZ", top, leaf};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sub(1), all);

    SFrame path = main.Call(10028, Args().Ws(unit).Ws(user).Ws(leaf).I32(1).I32(1).I32(1));
    ASSERT_EQ(path.result, 0);
    // With these flags the path holds the unit's name and the folder itself and ends in a
    // backslash. The path stored with the folder, checked below, stops at the parent, so the two
    // cannot be exchanged.
    EXPECT_EQ(Body(path.body).Ws(), L"树\\枝\\叶\\");
    SFrame info = main.Call(10018, Args().Ws(L"").Ws(user).Ws(leaf).I32(-1));
    EXPECT_EQ(Body(info.body).Rec<SLiteratureFolder>().sCategoryPath, L"树\\枝\\");

    // An empty list added: result 0 and the empty list in reply and notice.
    SFrame reply;
    SFrame n = ChangeSeenByBoth(10042, Args().I32(0).Ws(unit).Ws(user).Ws(top).I32(0), 10168, &reply);
    EXPECT_EQ(reply.body, Args().I32(0).Bytes());
    EXPECT_EQ(n.body, Args().I32(0).Ws(top).Ws(unit).Bytes());
}

// Sends the same pair of records twice: first with a second record that changes nothing and
// therefore fails, then with both of them valid.
TEST_F(LibraryRequests, SeveralRecordsUpdatedStopAtTheFirstFailure) {
    const std::wstring unit = AddUnit(L"多条");
    const std::wstring folder = AddFolder(unit, L"多条", unit);
    const std::vector<std::wstring> keys = AddRecords(unit, folder, L"第", L"10.7/", 2);
    SLiteratureInfo first, second;
    first.sLiterGuid = keys[0];
    first.nMask = 1 << 8;
    first.nMask2 = 0;
    first.sSummary = L"先改";
    second.sLiterGuid = keys[1];
    second.nMask = 0;  // sets nothing
    second.nMask2 = 0;
    const Args both = Args().Recs(std::vector<SLiteratureInfo>{first, second}).Ws(unit).Ws(user).Ws(L"p");
    // The code of the failing record becomes the result of the request, and no notice is sent, not
    // even for the record before it.
    EXPECT_EQ(main.Call(10038, both).result, DB_ERR_NOTHING_TO_SET);
    EXPECT_TRUE(main.NothingWaiting());
    EXPECT_TRUE(word.NothingWaiting());
    SFrame read = main.Call(10030, Args().Ws(unit).Ws(user).Ws(keys[0]).I32(-1).I32(-1));
    // The first record keeps its change: the records are written one after the other, and a
    // failure does not take back what came before. The clients get no hint of this, so after an
    // error a caller has to read the records again.
    EXPECT_EQ(Body(read.body).Rec<SLiteratureInfo>().sSummary, L"先改");

    // Both fine: one notice with both records as stored.
    second.nMask = 1 << 8;
    second.sSummary = L"后改";
    SFrame n = ChangeSeenByBoth(
        10038, Args().Recs(std::vector<SLiteratureInfo>{first, second}).Ws(unit).Ws(user).Ws(L"p"), 10165);
    // The notice holds the records as they are stored and not as they were sent: the request gave
    // no title for the second one, yet it is here, along with the unit.
    std::vector<SLiteratureInfo> updated = Body(n.body).Recs<SLiteratureInfo>();
    ASSERT_EQ(updated.size(), 2u);
    EXPECT_EQ(updated[1].sSummary, L"后改");
    EXPECT_EQ(updated[1].sTitle, L"第1");
    EXPECT_EQ(updated[1].sVunGuid, unit);
    StopServer();
    // The adds of unit, folder and links are filtered out, which leaves the changes. The first
    // record was written in both requests, but there is one task for each record.
    std::vector<TaskRow> changes;
    for (const TaskRow& t : Tasks(user))
        if (std::get<0>(t) == 1) changes.push_back(t);
    EXPECT_EQ(changes, (std::vector<TaskRow>{{1, "litera_info", Utf8(keys[0])}, {1, "litera_info", Utf8(keys[1])}}));
}

// One batch of 10042 and the same records added one by one with 10041 by another user leave the
// same outcome per record and the same rows: new records, a DOI repeated in another case, a
// record without a DOI found again by its fields, one whose key another user holds (it fails
// when the batch writes its rows, and only it), one without anything to look it up by, and one
// whose DOI a record stored before the batch has in another case.
TEST_F(LibraryRequests, ABatchStoresWhatTheSameAddsOneByOneStore) {
    // Three users take part: this one holds the record that causes the clash, the other two store
    // the same list, one as a batch and one record by record. As records belong to a user, the two
    // lists do not get in each other's way.
    const std::wstring other = user + L"-其他";
    SLiteratureInfo taken = Literature(L"别人的", L"10.7/taken");
    // A fixed key instead of one made by the server, since `clash` in the list below has to carry
    // the very same one.
    taken.sLiterGuid = L"0000000000000000000000000000ABCD";
    SFrame r = main.Call(10009, Args().Rec(Unit(L"别人的单元")).Ws(other).I32(0).I32(0));
    const std::wstring otherUnit = Body(r.body).Rec<SVunInfo>().sVunGuid;
    r = main.Call(10022, Args().Rec(Folder(L"别人的", otherUnit)).Ws(otherUnit).Ws(other).I32(0));
    const std::wstring otherFolder = Body(r.body).Rec<SLiteratureFolder>().sCategoryGuid;
    ASSERT_EQ(main.Call(10041, Args().Rec(taken).Ws(otherUnit).Ws(other).Ws(otherFolder).I32(0).I32(0)).result, 0);

    // The positions matter for the codes checked later: 0 and 1 are new, 2 repeats 0 in capitals,
    // 3 and 4 are alike and without DOI, 5 has the key of the other user's record, 6 is empty, 7
    // is new, and 8, appended further down, repeats the record stored before the batch.
    std::vector<SLiteratureInfo> list = {Literature(L"第一", L"10.7/one"), Literature(L"第二", L"10.7/two")};
    list.push_back(Literature(L"第一又来", L"10.7/ONE"));
    list.back().sSource = L"来源";
    list.push_back(Literature(L"无号", L""));
    list.push_back(Literature(L"无号", L""));
    SLiteratureInfo clash = Literature(L"撞号", L"10.7/clash");
    clash.sLiterGuid = taken.sLiterGuid;
    list.push_back(clash);
    list.push_back(SLiteratureInfo());
    // An ordinary record behind the troublesome ones. If the clash at position 5 undid or ended
    // more than itself, this one would be missing.
    list.push_back(Literature(L"最后", L"10.7/last"));

    const std::wstring batchUser = user, singleUser = user + L"-逐条";
    const std::wstring batchUnit = AddUnit(L"批量单元"), batchFolder = AddFolder(batchUnit, L"批量", batchUnit);
    r = main.Call(10009, Args().Rec(Unit(L"逐条单元")).Ws(singleUser).I32(0).I32(0));
    const std::wstring singleUnit = Body(r.body).Rec<SVunInfo>().sVunGuid;
    r = main.Call(10022, Args().Rec(Folder(L"逐条", singleUnit)).Ws(singleUnit).Ws(singleUser).I32(0));
    const std::wstring singleFolder = Body(r.body).Rec<SLiteratureFolder>().sCategoryGuid;
    // A record each user stored before: the batch finds it by its DOI in another case.
    ASSERT_EQ(main.Call(10041, Args().Rec(Literature(L"早先", L"10.7/Before")).Ws(batchUnit).Ws(batchUser).Ws(batchFolder)
                                   .I32(0).I32(0)).result, 0);
    ASSERT_EQ(main.Call(10041, Args().Rec(Literature(L"早先", L"10.7/Before")).Ws(singleUnit).Ws(singleUser)
                                   .Ws(singleFolder).I32(0).I32(0)).result, 0);
    list.push_back(Literature(L"早先又来", L"10.7/BEFORE"));

    // The batch asks for the outcome of each record (the value behind the last): the reply
    // gives it behind the records stored, the notice holds only those.
    SFrame reply;
    SFrame notice = ChangeSeenByBoth(
        10042, Args().Recs(list).Ws(batchUnit).Ws(batchUser).Ws(batchFolder).I32(0).I32(1), 10168, &reply);
    Body body(reply.body);
    const std::vector<SLiteratureInfo> batchKept = body.Recs<SLiteratureInfo>();
    // The position behind the list of stored records, that is, the length of the part that reply
    // and notice have in common. What follows it in the reply are the outcomes, which the notice
    // must not contain.
    const size_t keptBytes = body.Stream().GetCursor();
    EXPECT_EQ(notice.body, reply.body.substr(0, keptBytes) + Args().Ws(batchFolder).Ws(batchUnit).Bytes());
    // One outcome for each record sent, nine in all, stored or not. Each is a code followed by a
    // key, in the order of the request.
    ASSERT_EQ(body.I32(), static_cast<int32_t>(list.size()));
    std::vector<int32_t> batchResults;
    std::vector<std::wstring> batchGuids;
    for (size_t i = 0; i < list.size(); ++i) {
        batchResults.push_back(body.I32());
        batchGuids.push_back(body.Ws());
    }
    EXPECT_TRUE(body.Done());

    // Sent one at a time in the order of the list, as the outcome of a record depends on those
    // before it: position 2 is refused because position 0 is already stored.
    std::vector<SLiteratureInfo> singleKept;
    std::vector<int32_t> singleResults;
    for (const SLiteratureInfo& l : list) {
        SFrame one = main.Call(10041, Args().Rec(l).Ws(singleUnit).Ws(singleUser).Ws(singleFolder).I32(0).I32(0));
        singleResults.push_back(one.result);
        if (one.result == 0) singleKept.push_back(Body(one.body).Rec<SLiteratureInfo>());
    }
    // Positions 2, 4 and 8 are refused as already present: by DOI in another case, by their
    // fields, and by the record stored earlier. Position 5 fails in the database for its key, and
    // the empty record at 6 is stored. The plain list comes first, so that two equal but wrong
    // results cannot pass.
    EXPECT_EQ(singleResults, (std::vector<int32_t>{0, 0, kLiteratureExists, 0, kLiteratureExists,
                                                   DB_ERR_QUERY_FAILED, 0, 0, kLiteratureExists}));
    EXPECT_EQ(batchResults, singleResults);
    // Each record stored carries its key, each present one that of the record it went into.
    std::vector<std::wstring> keptGuids, expectedGuids;
    for (const SLiteratureInfo& k : batchKept) keptGuids.push_back(k.sLiterGuid);
    // Picks the keys of the five outcomes with code 0, positions 0, 1, 3, 6 and 7, which must be
    // those of the stored records in the same order. This ties the two parts of the reply
    // together.
    for (size_t i = 0; i < list.size(); ++i)
        if (batchResults[i] == 0) expectedGuids.push_back(batchGuids[i]);
    EXPECT_EQ(expectedGuids, keptGuids);
    // Finds a stored record by its title. "none" is no key, so a missing record makes the
    // comparison fail instead of matching an empty key by chance.
    auto keyOf = [&](const std::wstring& title) {
        for (const SLiteratureInfo& k : batchKept)
            if (k.sTitle == title) return k.sLiterGuid;
        return std::wstring(L"none");
    };
    EXPECT_EQ(batchGuids[2], keyOf(L"第一"));
    EXPECT_EQ(batchGuids[4], keyOf(L"无号"));
    // Has to end the test on a difference, because the loop below uses one index for both lists.
    ASSERT_EQ(batchKept.size(), singleKept.size());
    for (size_t i = 0; i < batchKept.size(); ++i) {
        // Works on copies, from which it clears what must differ between two users: key, user and
        // unit. A DOI that does not begin with the test's own prefix was generated and differs as
        // well, so it is cleared too. All other fields have to be equal.
        SLiteratureInfo a = batchKept[i], b = singleKept[i];
        EXPECT_NE(a.sLiterGuid, b.sLiterGuid);
        EXPECT_EQ(a.sUserId, batchUser);
        for (SLiteratureInfo* l : {&a, &b}) {
            l->sLiterGuid.clear();
            l->sUserId.clear();
            l->sVunGuid.clear();
            if (l->sDOI.rfind(L"10.7/", 0) != 0) l->sDOI.clear();  // made for the record
        }
        EXPECT_EQ(a, b) << "record " << i;
    }

    // The rows: records, reading states, links and tasks per user, keys left out.
    StopServer();
    // Gives everything the database holds for one user as text, so that two users can be compared
    // in one step. Rows are ordered by title, since an order by key would differ between them; the
    // tasks are ordered by their id, as their sequence is part of what must agree. The last query
    // counts all tasks, including those that the join with the links leaves out.
    auto rows = [](const std::wstring& who) {
        return InDatabase([&](DBClient* db) {
            const std::string q = "'" + WideToUtf8(who) + "'";
            std::string out;
            for (const std::string& sql :
                 {"select title, author, source, data_type, if(doi like '10.7/%', doi, '-'), is_modify, download_num "
                  "from litera_info where user_id = " + q + " order by title, doi",
                  "select l.title, r.locked, r.is_read, r.file_type, r.is_modify from litera_reader_info r join "
                  "litera_info l on l.literature_id = r.literature_id where r.user_id = " + q + " order by l.title",
                  "select l.title, c.is_recycled, c.is_removed, c.is_modify from category_litera c join litera_info l "
                  "on l.literature_id = c.literature_id where c.user_id = " + q + " order by l.title",
                  "select t.operation_type, t.table_name, t.status, l.title from task t join category_litera c on "
                  "c.category_litera_id = t.guid join litera_info l on l.literature_id = c.literature_id where "
                  "t.user_id = " + q + " order by t.task_id",
                  "select count(*) from task where user_id = " + q})
                out += QueryLines(db, sql) + "--\n";
            return out;
        });
    };
    const std::string batchRows = rows(batchUser);
    // Two failed reads would give equal texts and let the comparison below pass, so a failure is
    // ruled out first.
    EXPECT_NE(batchRows, "failed");
    EXPECT_EQ(batchRows, rows(singleUser));
    // A last guard against an empty agreement: the text must really contain a record, and it is
    // the one that came after the clash in the batch.
    EXPECT_NE(batchRows.find("最后"), std::string::npos);
}
