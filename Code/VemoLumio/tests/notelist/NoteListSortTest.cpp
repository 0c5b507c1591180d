// The note list's sort modes, groups, collapsing and search over notes of the data server.
#include "Code/VemoLumio/tests/notelist/NoteListFixture.h"

namespace notelist_test {
namespace {

using List = std::vector<std::wstring>;

class NoteListSort : public NoteListVault {
protected:
    void SetUp() override {
        NoteListVault::SetUp();
        if (HasFatalFailure()) return;
        unit = rv::SeedUnit(sb(), kUser, L"单元");
        const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        auto liter = [&](const std::wstring& title) {
            auto r = std::make_shared<SLiteratureInfo>();
            r->sTitle = title;
            return rv::SeedRecord(sb(), kUser, unit, folder, r);
        };
        yi = liter(L"文献乙");
        jia = liter(L"文献甲");
        // Titles: a supplementary character (UTF-16 0xD840...) sorts before U+F900.
        t1 = Note(L"\U00020000甲", L"2026-03-01 10:00:00", L"2026-01-05 08:00:00", yi, L"2.5");
        t2 = Note(L"\uF900乙", L"2026-03-01 12:00:00", L"2026-01-03 08:00:00", L"", L"10");
        t3 = Note(L"Alpha", L"2026-03-02 09:00:00", L"2026-01-04 08:00:00", jia, L"1");
        t4 = Note(L"beta", L"2026-03-03 09:00:00", L"2026-01-06 08:00:00", yi, L"3");
    }
    std::wstring Note(const std::wstring& title, const std::wstring& modified, const std::wstring& created,
                      const std::wstring& liter, const std::wstring& location) {
        auto n = std::make_shared<SNoteInfo>();
        const std::wstring id = NewNoteId();
        n->sNoteGuid = id;
        n->sVunGuid = unit;
        n->sTitle = title;
        n->sLiterGuid = liter;
        n->sHtmlContent = L"<p>" + title + L"正文</p>";
        n->sCreateTime = created;
        n->sModifyTime = modified;
        n->sLocation = location;
        EXPECT_EQ(sb().AddNote(n, {}, unit, kUser, 0), 0);
        return id;
    }
    std::wstring unit, yi, jia, t1, t2, t3, t4;
};

TEST_F(NoteListSort, ModesAndTheReverseOrderAsTheTableSays) {
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    ASSERT_EQ(v.SortMode(), 4);
    struct Case {
        int mode;
        bool reverse;
        List cards;    // in list order; empty: only the headers are compared
        List headers;  // in list order
    } cases[] = {
        {0, false, {t3, t4, t1, t2}, {}},
        {0, true, {t2, t1, t4, t3}, {}},
        {1, false, {t1, t2, t3, t4}, {L"2026-03-01 ", L"2026-03-02 ", L"2026-03-03 "}},
        {1, true, {t4, t3, t2, t1}, {L"2026-03-03 ", L"2026-03-02 ", L"2026-03-01 "}},
        {2, false, {t2, t3, t1, t4}, {L"2026-01-03 ", L"2026-01-04 ", L"2026-01-05 ", L"2026-01-06 "}},
        {2, true, {t4, t1, t3, t2}, {L"2026-01-06 ", L"2026-01-05 ", L"2026-01-04 ", L"2026-01-03 "}},
        // Mode 4: the notes without literature first, last in reverse; 乙 (U+4E59) before 甲.
        {4, false, {}, {L"非文献来源笔记", L"《文献乙》", L"《文献甲》"}},
        {4, true, {}, {L"《文献甲》", L"《文献乙》", L"非文献来源笔记"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.reverse ? " reversed" : ""));
        if (v.Reverse() != (c.reverse ? 1 : 0)) v.ApplySortChoice(105);
        v.ApplySortChoice(100 + c.mode);
        ASSERT_EQ(v.SortMode(), c.mode);
        if (!c.cards.empty()) EXPECT_EQ(Shown(v), c.cards);
        EXPECT_EQ(Headers(v), c.headers);
        EXPECT_EQ(v.Ctrl(View::CViewNoteList::kSortLabel)->GetText(), std::wstring(View::NoteSortName(c.mode)));
        // The stored setting follows each choice.
        std::shared_ptr<SNoteSortInfo> stored;
        ASSERT_EQ(sb().GetNoteSortInfo(stored, unit, kUser, 8, L""), 0);
        EXPECT_EQ(stored->nSortID, c.mode);
        EXPECT_EQ(stored->nSortDesc, c.reverse ? 1 : 0);
    }
    // Mode 4's groups hold their notes; the same mode again changes nothing.
    EXPECT_EQ(v.FindGroup(L"《文献乙》")->items.size(), 2u);
    const int regroups = v.Regroups();
    v.ApplySortChoice(104);
    EXPECT_EQ(v.Regroups(), regroups);
    v.ApplySortChoice(105);
    EXPECT_EQ(v.Regroups(), regroups + 1);
}

TEST_F(NoteListSort, WithoutNotesOutsideLiteratureNoGroupIsMoved) {
    ASSERT_EQ(sb().DelNote(t2, unit, kUser, 0), 0);
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    v.ApplySortChoice(101);
    v.ApplySortChoice(104);
    EXPECT_EQ(Headers(v), (List{L"《文献乙》", L"《文献甲》"}));
    v.ApplySortChoice(105);
    EXPECT_EQ(Headers(v), (List{L"《文献甲》", L"《文献乙》"}));
}

TEST_F(NoteListSort, AStoredLocationOrderIsReadAsTheLiteratureOrder) {
    std::shared_ptr<SNoteSortInfo> stored;
    ASSERT_EQ(sb().GetNoteSortInfo(stored, unit, kUser, 8, L""), 0);
    stored->nSortID = 3;
    stored->nMask = 4;
    ASSERT_EQ(sb().UpdateNoteSortInfo(stored, unit, kUser, 8, L""), 0);
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    EXPECT_EQ(v.SortMode(), 4);
    EXPECT_EQ(Headers(v).size(), 3u);
}

TEST_F(NoteListSort, CollapseHidesAGroupsCardsAndASearchOpensItAgain) {
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    auto group = v.FindGroup(L"《文献乙》");
    ASSERT_TRUE(group);
    v.SetGroupCollapsed(group, true);
    EXPECT_EQ(Shown(v), (List{t2, t3}));
    EXPECT_TRUE(group->expand->IsVisible());
    EXPECT_FALSE(group->collapse->IsVisible());
    v.SetGroupCollapsed(group, false);
    EXPECT_EQ(Shown(v).size(), 4u);
    v.SetGroupCollapsed(group, true);
    v.SearchNotes(L"正文");
    EXPECT_EQ(Shown(v).size(), 4u);
    EXPECT_FALSE(group->collapsed);
}

TEST_F(NoteListSort, SearchHidesCardsAndEmptyGroupsAndCountsTheMatches) {
    Boxes boxes;
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    // "甲" is in t1's title and text only (the literature titles are no note text).
    v.SearchNotes(L"甲");
    EXPECT_EQ(Shown(v), (List{t1}));
    EXPECT_EQ(Headers(v), (List{L"《文献乙》"}));
    EXPECT_EQ(CountText(v.FindGroup(L"《文献乙》")), L"共1个");
    EXPECT_TRUE(boxes.Take().empty());
    // Case is ignored; the search field's clear button clears it.
    v.SearchNotes(L"ALPHA");
    EXPECT_EQ(Shown(v), (List{t3}));
    v.SearchNotes(L"");
    EXPECT_EQ(Shown(v).size(), 4u);
    EXPECT_EQ(CountText(v.FindGroup(L"《文献乙》")), L"共2个");
    // Nothing found: the message, once per search; the same text again repeats only it.
    v.SearchNotes(L"不存在的词");
    EXPECT_TRUE(Shown(v).empty());
    EXPECT_TRUE(Headers(v).empty());
    EXPECT_EQ(boxes.Take(), std::vector<std::wstring>{L"提示|未搜索到笔记内容"});
    const int regroups = v.Regroups();
    v.SearchNotes(L"不存在的词");
    EXPECT_EQ(boxes.Take(), std::vector<std::wstring>{L"提示|未搜索到笔记内容"});
    EXPECT_EQ(v.Regroups(), regroups);
}

TEST_F(NoteListSort, EveryViewKeepsItsOwnFoundState) {
    Boxes boxes;
    View::CViewNoteList& a = NewView();
    View::CViewNoteList& b = NewView();
    ASSERT_EQ(a.ShowItem(Item(5, unit), 0), 0);
    ASSERT_EQ(b.ShowItem(Item(18, unit), 0), 0);  // no starred notes
    a.SearchNotes(L"beta");
    EXPECT_TRUE(a.Found());
    b.SearchNotes(L"beta");
    EXPECT_FALSE(b.Found());
    EXPECT_EQ(boxes.Take().size(), 1u);
    // The first view's repeated search found its card: no message for it.
    a.SearchNotes(L"beta");
    EXPECT_TRUE(boxes.Take().empty());
    EXPECT_EQ(Shown(a), (List{t4}));
}

}  // namespace
}  // namespace notelist_test
