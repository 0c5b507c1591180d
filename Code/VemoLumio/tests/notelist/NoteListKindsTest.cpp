// The note lists of the tree's note nodes over a seeded data server: what each kind lists.
#include <algorithm>
#include <set>

#include "Code/VemoLumio/tests/notelist/NoteListFixture.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"

namespace notelist_test {
namespace {

using Set = std::set<std::wstring>;

Set GuidsOf(const RecordList<SLiteratureNotes>& groups) {
    Set out;
    for (const auto& g : groups)
        for (const auto& n : g->vecNotes) out.insert(n->sNoteGuid);
    return out;
}

Set Listed(View::CViewNoteList& v) {
    Set out;
    for (const auto& [index, item] : v.Items()) out.insert(item->note->sNoteGuid);
    return out;
}

std::wstring LocalDay(int back) {
    const int64_t ms = vemo::platform::UnixTimeMs() - int64_t{back} * 86400000;
    const SYSTEMTIME t = vemo::platform::LocalTimeFromUnixMs(ms);
    return vemo::text::FormatW(L"%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
}

class NoteListKinds : public NoteListVault {};

// One seeded fixture: 1,000 notes over two units, change times over 40 days, labels, stars,
// a few built-in labels, notes in the bin and conflicting copies.
TEST_F(NoteListKinds, EachKindListsWhatItsRequestReturns) {
    int status = -1;
    vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", U(kUser), "--units", "2", "--folders", "2", "--records", "10",
                                                 "--notes", "500", "--labels", "30", "--note-times", "40", "--star", "7"},
                              &status);
    ASSERT_EQ(status, 0);
    RecordList<SVunInfo> vuns;
    ASSERT_EQ(sb().GetAllVun(vuns, kUser, -1), 0);
    ASSERT_EQ(vuns.size(), 2u);
    const std::wstring unit = vuns[0]->sVunGuid, other = vuns[1]->sVunGuid;

    RecordList<SLiteratureNotes> all;
    NoteLabelMap labels;
    LiteratureTitleMap titles;
    ASSERT_EQ(sb().GetSortNoteInfoByLiterGuid(all, labels, titles, unit, kUser, L"", 4, 0, -1), 0);
    std::vector<std::shared_ptr<SNoteInfo>> notes;
    for (const auto& g : all)
        for (const auto& n : g->vecNotes) notes.push_back(n);
    ASSERT_EQ(notes.size(), 500u);
    Set labelled3;
    for (const auto& [note, set] : labels)
        if (set.count(L"标签3")) labelled3.insert(note);
    // Built-in labels on three notes, two notes to the bin in each unit, two conflicting copies.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(sb().AddLabel(L"背景及意义", notes[10 + i]->sNoteGuid, unit, kUser), 0);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(sb().DelNote(notes[100 + i]->sNoteGuid, unit, kUser, 0), 0);
    RecordList<SLiteratureNotes> others;
    ASSERT_EQ(sb().GetSortNoteInfoByLiterGuid(others, labels, titles, other, kUser, L"", 4, 0, -1), 0);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(sb().DelNote(others[0]->vecNotes[i]->sNoteGuid, other, kUser, 0), 0);
    for (int i = 0; i < 2; ++i) {
        auto copy = std::make_shared<SNoteInfo>(*notes[200 + i]);
        copy->sTitle += L"（冲突）";
        ASSERT_EQ(sb().AddNoteConflict(copy), 0);
    }
    notes.erase(notes.begin() + 100, notes.begin() + 102);

    // What the independent rules say each kind holds.
    auto byModified = [&](const std::wstring& from, const std::wstring& to) {
        Set out;
        for (const auto& n : notes)
            if (n->sModifyTime.substr(0, 10) >= from && n->sModifyTime.substr(0, 10) <= to) out.insert(n->sNoteGuid);
        return out;
    };
    Set starred;
    for (const auto& n : notes)
        if (n->nImportance == 1) starred.insert(n->sNoteGuid);

    View::CViewNoteList::SetDateRangeAnswerForTests(LocalDay(10), LocalDay(3));
    struct Row {
        int kind;
        std::wstring caption;
        std::function<int(RecordList<SLiteratureNotes>&)> request;
        Set expected;  // empty: only the request's answer is compared
    };
    NoteLabelMap l;
    LiteratureTitleMap t;
    const std::vector<Row> rows = {
        {5, L"", [&](auto& g) { return sb().GetSortNoteInfoByLiterGuid(g, l, t, unit, kUser, L"", 4, 0, -1); }, {}},
        {12, L"", [&](auto& g) { return sb().GetSortNoteInfoByLiterGuid(g, l, t, unit, kUser, L"", 4, 0, -1); }, {}},
        {6, L"", [&](auto& g) { return sb().GetNoteInfoBySysLabelEx(g, l, t, unit, kUser, 1, 4, 0, -1); }, {}},
        {10, L"", [&](auto& g) { return sb().GetNoteInfoBySysLabelEx(g, l, t, unit, kUser, 0, 4, 0, -1); }, {}},
        {11, L"标签3", [&](auto& g) { return sb().GetNoteInfoByLabelEx(g, l, t, unit, kUser, L"标签3", 4, 0, -1); },
         labelled3},
        {13, L"", [&](auto& g) {
             return sb().GetNoteInfoByTimeEx(g, l, t, unit, kUser, 4, 0, LocalDay(0) + L" 00:00:00", LocalDay(0) + L" 23:59:59", -1);
         }, byModified(LocalDay(0), LocalDay(0))},
        {14, L"", [&](auto& g) {
             return sb().GetNoteInfoByTimeEx(g, l, t, unit, kUser, 4, 0, LocalDay(6) + L" 00:00:00", LocalDay(0) + L" 23:59:59", -1);
         }, byModified(LocalDay(6), LocalDay(0))},
        {15, L"", [&](auto& g) {
             return sb().GetNoteInfoByTimeEx(g, l, t, unit, kUser, 4, 0, LocalDay(29) + L" 00:00:00", LocalDay(0) + L" 23:59:59", -1);
         }, byModified(LocalDay(29), LocalDay(0))},
        {17, L"", [&](auto& g) {
             return sb().GetNoteInfoByTimeEx(g, l, t, unit, kUser, 4, 0, LocalDay(10) + L" 00:00:00", LocalDay(3) + L" 23:59:59", -1);
         }, byModified(LocalDay(10), LocalDay(3))},
        {18, L"", [&](auto& g) {
             const int r = sb().GetNoteInfoByImportanceEx(g, l, t, unit, kUser, 1, 4, 0, -1);
             return r == View::CViewNoteList::kResultNoRecords ? 0 : r;
         }, starred},
        {20, L"", [&](auto& g) { return sb().GetMultiRecycleNoteInfoEx(g, l, t, kUser, 4, 0, -1); }, {}},
        {28, L"", [&](auto& g) { return sb().GetNoteConflictListEx(g, l, t, unit, kUser, 4, 0); }, {}},
    };
    View::CViewNoteList& v = NewView();
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        ASSERT_EQ(v.ShowItem(Item(row.kind, unit, L"", row.caption), 0), 0);
        RecordList<SLiteratureNotes> answer;
        ASSERT_EQ(row.request(answer), 0);
        const Set listed = Listed(v);
        EXPECT_EQ(listed, GuidsOf(answer));
        if (!row.expected.empty()) EXPECT_EQ(listed, row.expected);
        EXPECT_FALSE(listed.empty());
    }
    // The sizes the seed makes sure of: 40 days spread, every seventh note starred, the bins of
    // both units, the three built-in labels.
    ASSERT_EQ(v.ShowItem(Item(20, unit), 0), 0);
    EXPECT_EQ(v.Items().size(), 4u);
    ASSERT_EQ(v.ShowItem(Item(6, unit), 0), 0);
    EXPECT_EQ(v.Items().size(), 3u);
    ASSERT_EQ(v.ShowItem(Item(28, unit), 0), 0);
    EXPECT_EQ(v.Items().size(), 2u);

    // Kinds 7 to 9 fetch nothing: the list keeps what it showed.
    ASSERT_EQ(v.ShowItem(Item(18, unit), 0), 0);
    const Set before = Listed(v);
    for (int kind : {7, 8, 9}) {
        EXPECT_EQ(v.ShowItem(Item(kind, unit), 0), 0);
        EXPECT_EQ(Listed(v), before) << "kind " << kind;
    }
    View::CViewNoteList::SetDateRangeAnswerForTests(L"", L"");
}

TEST_F(NoteListKinds, EmptyUnitsUnknownNotesAndUnknownKinds) {
    Boxes boxes;
    const std::wstring empty = rv::SeedUnit(sb(), kUser, L"空单元");
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring known = AddNote(unit, L"一条笔记", L"2026-01-02 03:04:05");
    View::CViewNoteList& v = NewView();
    Pump();
    // An empty list of all notes offers a new note; a list with notes does not.
    ASSERT_EQ(v.ShowItem(Item(5, empty), 0), 0);
    EXPECT_TRUE(v.Ctrl(View::CViewNoteList::kNewPrompt)->IsVisible());
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    EXPECT_FALSE(v.Ctrl(View::CViewNoteList::kNewPrompt)->IsVisible());
    // Kind 5 naming a note: selected when listed, -1 when not.
    EXPECT_EQ(v.ShowItem(Item(5, unit, known), 0), 0);
    ASSERT_NE(v.Selected(), -1);
    EXPECT_EQ(v.ItemOfIndex(v.Selected())->note->sNoteGuid, known);
    EXPECT_EQ(v.ShowItem(Item(5, unit, L"0123456789ABCDEF0123456789ABCDEF"), 0), -1);
    EXPECT_EQ(v.Selected(), -1);
    // A kind without a note list is refused with the sort-setting message; the list stays.
    EXPECT_TRUE(boxes.Take().empty());
    EXPECT_EQ(v.ShowItem(Item(16, unit), 0), 0);
    EXPECT_EQ(boxes.Take(), std::vector<std::wstring>{L"笔记素材|获取笔记排序方式失败"});
    EXPECT_EQ(v.Items().size(), 1u);
    // Cancel in the date dialog (the dialog answered by Esc) keeps the list as well.
    DialogAnswer escape([](HWND dlg) { PostMessageW(dlg, WM_KEYDOWN, VK_ESCAPE, 0); });
    EXPECT_EQ(v.ShowItem(Item(17, unit), 0), 0);
    EXPECT_EQ(v.Items().size(), 1u);
}

// Titles, texts and labels from sync are shown as the texts they are: no RTF, markup or
// entity becomes anything else on a card.
TEST_F(NoteListKinds, SyncedTextsAreShownAsText) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring rtf = L"{\\rtf1\\ansi{\\b x}}";
    const std::wstring a = AddNote(unit, rtf, L"2026-03-01 10:00:00", L"", {L"<b>标签</b>"},
                                   L"<p onclick=\"x()\">甲&amp;乙&nbsp;丙<script>alert(1)</script></p>");
    const std::wstring empty = AddNote(unit, L"", L"2026-03-02 10:00:00", L"", {}, L"<p></p>");
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    auto card = v.ItemOfNote(a);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title->GetText(), View::ShortNoteTitle(rtf));
    EXPECT_EQ(card->content->GetText(), std::wstring(L"甲&amp;乙 丙alert(1)"));
    std::shared_ptr<Oru::ICtrlUnit> label;
    std::dynamic_pointer_cast<Oru::ICtrlContainer>(card->labels)->GetChildAt(label, 0);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetText(), std::wstring(L"<b>标签</b>"));
    // An empty title and text show empty.
    EXPECT_EQ(v.ItemOfNote(empty)->title->GetText(), std::wstring());
    EXPECT_EQ(v.ItemOfNote(empty)->content->GetText(), std::wstring());
}

}  // namespace
}  // namespace notelist_test
