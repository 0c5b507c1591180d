// Labels on notes, on the real database: added, revived and removed with the upload tasks a
// request queues for them, read, listed with note counts, mapped, and the notes of a label.

#include <gtest/gtest.h>

#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"

using namespace storage_test;

namespace {

// Fixture for label tests: a user and one unit named "Labels" are made first, and the helpers
// below file notes, tasks and queries under these two ids, so none of them works before SetUp has
// run.
class LabelsTest : public StorageTest {
protected:
    // AddVun hands the new unit's id back through vun. The ASSERT matters: after a fatal failure
    // in SetUp, gtest skips the test body, so no test goes on with an empty unit id.
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"Labels";
        ASSERT_EQ(db()->AddVun(v, user, vun), 0);
    }
    // AddNote leaves the new id in the struct it was given, so the id is read from n after the
    // call. EXPECT is used because ASSERT cannot stand in a function that returns a value. Type 1
    // is the kind the label lists count; ListsCountsAndMaps uses types 2 and 10 as kinds they
    // leave out.
    std::wstring Note(const std::wstring& title, int type = 1, const std::wstring& pos = L"") {
        auto n = std::make_shared<SNoteInfo>();
        n->sTitle = title;
        n->nTypeId = type;
        n->sPosID = pos;
        EXPECT_EQ(db()->AddNote(n, {}, vun, user), 0);
        return n->sNoteGuid;
    }
    // The task a label request queues after its change.
    void Queue(int op, const std::wstring& note, const std::wstring& label) {
        // A label task carries the note's id as its guid and the label's text as its parameter, so
        // tasks for two labels of one note differ in sParam.
        auto t = std::make_shared<TaskUpload>();
        t->nOperationType = op;
        t->sTableName = L"label_note";
        t->sGuid = note;
        t->sParam = label;
        t->sUserId = user;
        t->sVunGuid = vun;
        ASSERT_EQ(db()->AddWebSyncTask(t), 0);
    }
    // Both flags come back as one text, is_removed first: "01" is live and marked changed, "11"
    // removed and marked changed, "10" removed without the mark. The label goes into the SQL as it
    // stands, so the caller escapes it.
    std::string Row(const std::wstring& note, const std::wstring& escapedLabel) {
        return Cell(L"select concat(is_removed, is_modify) from label_note where note_id = '" + note +
                    L"' and label_text = '" + escapedLabel + L"'");
    }
    // The set drops order and repeats, so comparing it shows which texts occur, not how many rows
    // were returned.
    std::set<std::wstring> Texts(const std::vector<std::shared_ptr<SLabelInfo>>& v) {
        std::set<std::wstring> s;
        for (auto& l : v) s.insert(l->sLabelText);
        return s;
    }
    std::wstring user, vun;
};

}  // namespace

TEST_F(LabelsTest, LabelsAreAddedRevivedAndRemovedWithTheirTasks) {
    std::wstring note = Note(L"n", 1, L"pos-1");
    // A quote and a backslash both have a meaning inside a MySQL string literal. AddLabel gets the
    // plain text; the second form is only for the SQL written by hand in this test.
    const std::wstring label = L"it's \\ red";
    const std::wstring escaped = L"it\\'s \\\\ red";
    ASSERT_EQ(db()->AddLabel(label, note, vun, user), 0);
    Queue(0, note, label);
    EXPECT_EQ(Row(note, escaped), "01");
    // With the mark cleared and the time set back, the next add has something to change; otherwise
    // "01" would still hold from the first add and prove nothing.
    Exec(L"update label_note set is_modify = 0, local_modify_time = '2020-01-01'");
    ASSERT_EQ(db()->AddLabel(label, note, vun, user), 0);  // live already: marked changed again
    EXPECT_EQ(Row(note, escaped), "01");
    EXPECT_EQ(Cell(L"select local_modify_time > '2020-01-01' from label_note where note_id = '" + note + L"'"), "1");

    // Removal keeps the row and sets its flag, which is what lets the later add revive it.
    ASSERT_EQ(db()->DeleteLabel(label, note, vun, user), 0);
    Queue(2, note, label);
    EXPECT_EQ(Row(note, escaped), "11");
    ASSERT_EQ(db()->AddLabel(label, note, vun, user), 0);  // revived
    Queue(0, note, label);
    EXPECT_EQ(Row(note, escaped), "01");
    // Operations 0, 2 and 0 were queued but two rows remain: the second add took the place of the
    // first and has a later task_id, so the removal is ordered before it. The parameter holds the
    // plain text, without doubled backslashes.
    EXPECT_EQ(Rows(L"select operation_type, param from task where guid = '" + note + L"' and table_name = "
                   L"'label_note' order by task_id"),
              (std::vector<std::vector<std::string>>{{"2", "it's \\ red"}, {"0", "it's \\ red"}}));

    // By position; a position no note has.
    ASSERT_EQ(db()->AddLabelByPosID(L"blue", L"pos-1", vun, user), 0);
    EXPECT_EQ(Row(note, L"blue"), "01");
    // An unknown position is an error when adding, whereas GetLabelInfo answers 0 for one.
    EXPECT_EQ(db()->AddLabelByPosID(L"blue", L"pos-none", vun, user), DB_ERR_NO_NOTE_AT_POSITION);

    // Removing all labels of the unit does not mark them for upload.
    Exec(L"update label_note set is_modify = 0");
    ASSERT_EQ(db()->DeleteAllLabel(vun, user), 0);
    // Both marks were cleared just before, so "10" shows that only is_removed changed; a single
    // DeleteLabel gave "11" above.
    EXPECT_EQ(Row(note, escaped), "10");
    EXPECT_EQ(Row(note, L"blue"), "10");
    // A unit id without labels also answers 0: having nothing to remove counts as success.
    EXPECT_EQ(db()->DeleteAllLabel(vun + L"-empty", user), 0);
}

TEST_F(LabelsTest, LabelRowsAreFoundByNoteOrPosition) {
    std::wstring note = Note(L"n", 1, L"pos-9");
    ASSERT_EQ(db()->AddLabel(L"red", note, vun, user), 0);
    // One parameter takes either a note id or a position id, and both must lead to the same row.
    for (const std::wstring& key : {note, std::wstring(L"pos-9")}) {
        std::shared_ptr<SLabelInfo> label;
        ASSERT_EQ(db()->GetLabelInfo(label, key, L"", L"red"), 0);
        // The return code does not tell a hit from a miss, since a miss answers 0 too; the pointer
        // has to be checked.
        ASSERT_TRUE(label);
        EXPECT_EQ(label->sNoteGuid, note);
        EXPECT_EQ(label->sVunGuid, vun);
        EXPECT_EQ(label->sUserId, user);
        EXPECT_EQ(label->nIsRemoved, 0);
        EXPECT_FALSE(label->sLocalModifyTime.empty());
    }
    // The object is filled beforehand to show that a miss leaves the caller's data alone.
    auto kept = std::make_shared<SLabelInfo>();
    kept->sLabelText = L"unchanged";
    kept->nMask = 3;
    ASSERT_EQ(db()->GetLabelInfo(kept, L"pos-none", L"", L"red"), 0);
    EXPECT_EQ(kept->sLabelText, L"unchanged");
    ASSERT_EQ(db()->DeleteLabel(L"red", note, vun, user), 0);
    // Removed rows are found as well, so a caller has to look at nIsRemoved. The mask stays at the
    // 3 set above.
    ASSERT_EQ(db()->GetLabelInfo(kept, note, L"", L"red"), 0);
    EXPECT_EQ(kept->nIsRemoved, 1);
    EXPECT_EQ(kept->nMask, 3);
}

TEST_F(LabelsTest, ListsCountsAndMaps) {
    // Five notes in different states: n1 and n2 are ordinary ones, while the type 2 note, the type
    // 10 note and the deleted one are of the kinds that the lists and counts pass over.
    std::wstring n1 = Note(L"n1"), n2 = Note(L"n2"), kind2 = Note(L"k2", 2), comment = Note(L"c", 10);
    std::wstring binned = Note(L"binned");
    ASSERT_EQ(db()->DelNote(binned, vun, user, 0), 0);
    for (const std::wstring& n : {n1, n2}) ASSERT_EQ(db()->AddLabel(L"shared", n, vun, user), 0);
    ASSERT_EQ(db()->AddLabel(L"gone", n1, vun, user), 0);
    ASSERT_EQ(db()->DeleteLabel(L"gone", n1, vun, user), 0);
    // AddLabel accepts a deleted note and returns 0, so label rows can exist for notes that the
    // lists do not show.
    for (const std::wstring& n : {kind2, comment, binned}) ASSERT_EQ(db()->AddLabel(L"hidden", n, vun, user), 0);

    std::vector<std::shared_ptr<SLabelInfo>> all;
    ASSERT_EQ(db()->GetAllLabelInfo(all, vun, user, 9), 0);
    EXPECT_EQ(Texts(all), (std::set<std::wstring>{L"shared"}));  // hidden: only on notes the lists leave out
    // The mask is simply the 9 passed in. "gone" is absent above because its one row is removed.
    EXPECT_EQ(all[0]->nMask, 9);
    // Starting at -1 shows that the 0 was written by the call and is not a leftover.
    int count = -1;
    ASSERT_EQ(db()->GetLabelCountByNoteGuid(count, L"hidden", vun, user), 0);
    EXPECT_EQ(count, 0);

    std::vector<std::shared_ptr<SLabelInfo>> live, withRemoved;
    ASSERT_EQ(db()->GetLabelInfoByNote(live, vun, user, n1), 0);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->sLabelText, L"shared");
    // The field does not carry the change flag here: "shared" is on n1 and n2, hence 2.
    EXPECT_EQ(live[0]->nIsModify, 2);  // the note count
    EXPECT_EQ(live[0]->nIsRemoved, 0);
    ASSERT_EQ(db()->GetAllLabelInfoByNote(withRemoved, vun, user, n1), 0);
    ASSERT_EQ(withRemoved.size(), 2u);
    for (auto& l : withRemoved) {
        // The flags are the row's: a live label is never reported removed.
        const int removed = l->sLabelText == L"gone" ? 1 : 0;
        EXPECT_EQ(l->nIsRemoved, removed) << l->sLabelText.size();
        EXPECT_EQ(l->nIsRecycled, removed);
    }

    std::map<std::wstring, std::list<std::wstring>> map;
    ASSERT_EQ(db()->GetVunAllLabelInfo(map, vun, user, -1), 0);
    // "gone" is missing from n1's list because removed labels are left out of the map.
    EXPECT_EQ(map[n1], (std::list<std::wstring>{L"shared"}));
    EXPECT_EQ(map.size(), 5u);  // labels of every note state
    auto other = std::make_shared<SVunInfo>();
    other->sVunName = L"Other";
    std::wstring v2;
    ASSERT_EQ(db()->AddVun(other, user, v2), 0);
    // No note with this id was created; the label row alone is enough to make the key appear in
    // the user's map, giving 5 + 1 = 6 keys.
    ASSERT_EQ(db()->AddLabel(L"elsewhere", L"note-x", v2, user), 0);
    std::map<std::wstring, std::list<std::wstring>> userMap;
    ASSERT_EQ(db()->GetUserAllLabelInfo(userMap, user, -1), 0);
    EXPECT_EQ(userMap.size(), 6u);
    EXPECT_EQ(userMap[L"note-x"], (std::list<std::wstring>{L"elsewhere"}));
}

TEST_F(LabelsTest, NotesOfALabelAndOfTheSystemLabels) {
    std::wstring a = Note(L"a"), b = Note(L"b"), c = Note(L"c"), d = Note(L"d");
    // The three Chinese texts are system labels and "mine" is the user's own. Note a has two
    // system labels, b has one of each sort, c has only "mine".
    ASSERT_EQ(db()->AddLabel(L"背景及意义", a, vun, user), 0);
    ASSERT_EQ(db()->AddLabel(L"国外发展现状", a, vun, user), 0);
    ASSERT_EQ(db()->AddLabel(L"国内发展现状", b, vun, user), 0);
    ASSERT_EQ(db()->AddLabel(L"mine", b, vun, user), 0);
    ASSERT_EQ(db()->AddLabel(L"mine", c, vun, user), 0);
    (void)d;  // no label: in neither set

    auto titles = [](const std::vector<std::shared_ptr<SNoteInfo>>& v) {
        std::set<std::wstring> t;
        for (auto& n : v) t.insert(n->sTitle);
        return t;
    };
    std::vector<std::shared_ptr<SNoteInfo>> v;
    ASSERT_EQ(db()->GetNoteInfoByLabel(v, vun, user, L"mine"), 0);
    EXPECT_EQ(titles(v), (std::set<std::wstring>{L"b", L"c"}));
    int n = -1;
    ASSERT_EQ(db()->GetNoteNumByLabel(n, vun, user, L"mine"), 0);
    EXPECT_EQ(n, 2);
    // The vector is emptied before each call, so the checks hold whether a call appends or
    // replaces.
    v.clear();
    ASSERT_EQ(db()->GetNoteInfoBySysLabel(v, vun, user, 1), 0);
    EXPECT_EQ(titles(v), (std::set<std::wstring>{L"a", L"b"}));  // a once, though it has two
    // Kinds 0 and 2 both select by the user's own labels. Note b appears here and under kind 1
    // because it carries both sorts.
    for (int kind : {0, 2}) {
        v.clear();
        ASSERT_EQ(db()->GetNoteInfoBySysLabel(v, vun, user, kind), 0);
        EXPECT_EQ(titles(v), (std::set<std::wstring>{L"b", L"c"}));
    }
    ASSERT_EQ(db()->GetNoteNumBySysLabel(n, vun, user, 1), 0);
    EXPECT_EQ(n, 2);
    // n still holds 2 from the call before, so the 0 must have been written for the unknown unit.
    ASSERT_EQ(db()->GetNoteNumBySysLabel(n, vun + L"-none", user, 1), 0);
    EXPECT_EQ(n, 0);

    // Grouped forms: one row per note; sort kinds above 4 give nothing.
    std::vector<std::shared_ptr<SLiteratureNotes>> groups;
    // After the label come the sort kind and the direction. Both notes arrive inside a single
    // group, not as two groups.
    ASSERT_EQ(db()->GetNoteInfoByLabelEx(groups, vun, user, L"mine", 0, 0, -1), 0);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->vecNotes.size(), 2u);
    groups.clear();
    ASSERT_EQ(db()->GetNoteInfoBySysLabelEx(groups, vun, user, 1, 0, 1, -1), 0);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0]->vecNotes.size(), 2u);
    EXPECT_EQ(groups[0]->vecNotes[0]->sTitle, L"b");  // title descending
    groups.clear();
    // Sort kind 7 is above 4, yet the call returns 0; an empty result is the only sign. Clearing
    // the groups first keeps the earlier one from hiding that.
    ASSERT_EQ(db()->GetNoteInfoByLabelEx(groups, vun, user, L"mine", 7, 0, -1), 0);
    EXPECT_TRUE(groups.empty());
}
