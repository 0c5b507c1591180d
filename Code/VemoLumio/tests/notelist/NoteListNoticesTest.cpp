// Changes a second client makes reach the shown note lists through the data server's notices:
// cards change in place, labels come and go, deleted notes move to the bin list and back.
#include "Code/VemoLumio/tests/notelist/NoteListFixture.h"

namespace notelist_test {
namespace {

class NoteListNotices : public NoteListVault {
protected:
    // One or more changes made by another client (host-vemolumio-seed); its printed lines.
    std::string Change(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--user", U(kUser)};
        all.insert(all.end(), args.begin(), args.end());
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-seed", all, &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    static std::vector<std::wstring> Labels(const std::shared_ptr<View::NoteListItem>& item) {
        std::vector<std::wstring> out;
        auto strip = std::dynamic_pointer_cast<Oru::ICtrlContainer>(item ? item->labels : nullptr);
        for (int i = 0, n = strip ? strip->GetChildCount(0) : 0; i < n; ++i) {
            std::shared_ptr<Oru::ICtrlUnit> c;
            strip->GetChildAt(c, i);
            if (c) out.push_back(c->GetText());
        }
        return out;
    }
};

TEST_F(NoteListNotices, ASecondClientsChangesReachTheShownListsInPlace) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring a = AddNote(unit, L"甲", L"2026-03-01 10:00:00");
    AddNote(unit, L"乙", L"2026-03-02 10:00:00");
    View::CViewNoteList& bin = NewView();
    ASSERT_EQ(bin.ShowItem(Item(20, unit), 0), 0);
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    ASSERT_EQ(v.Items().size(), 2u);
    Pump();
    const int shown = v.Regroups();

    // Added: a new card, regrouped.
    const std::string added = Change({"--add-note", U(unit), "", "丙笔记"});
    const std::wstring c = W(added.substr(0, added.find('\n')));
    ASSERT_TRUE(PumpUntil([&] { return v.ItemOfNote(c) && !v.RegroupPending(); }));
    EXPECT_GT(v.Regroups(), shown);
    EXPECT_EQ(v.FindGroup(L"非文献来源笔记")->items.size(), 3u);

    // Retitled and starred: the card changes in place (the whole long title shown).
    const std::string longTitle = "一个很长很长的标题超过十五个字的笔记标题";
    Change({"--retitle-note", U(unit), U(a), longTitle, "--star-note", U(unit), U(a), "1"});
    auto card = v.ItemOfNote(a);
    ASSERT_TRUE(PumpUntil([&] { return card->title->GetText() == W(longTitle); }));
    auto* star = dynamic_cast<Oru::ICtrlCheckItem*>(card->star.get());
    ASSERT_TRUE(PumpUntil([&] { return star->GetCheck() == 1; }));

    // Relabelled: the chip comes, once, and goes.
    Change({"--label-note", U(unit), U(a), "新标签"});
    ASSERT_TRUE(PumpUntil([&] { return Labels(card) == std::vector<std::wstring>{L"新标签"}; }));
    Change({"--unlabel-note", U(unit), U(a), "新标签"});
    ASSERT_TRUE(PumpUntil([&] { return Labels(card).empty(); }));

    // Deleted: the card leaves the list and the bin list gets it; restored: back again.
    Change({"--delete-note", U(unit), U(a)});
    ASSERT_TRUE(PumpUntil([&] { return !v.ItemOfNote(a) && bin.ItemOfNote(a) && !bin.RegroupPending(); }));
    EXPECT_EQ(v.FindGroup(L"非文献来源笔记")->items.size(), 2u);
    Change({"--restore-note", U(unit), U(a)});
    ASSERT_TRUE(PumpUntil([&] { return v.ItemOfNote(a) && !bin.ItemOfNote(a) && !v.RegroupPending(); }));
    EXPECT_EQ(v.Items().size(), 3u);
}

TEST_F(NoteListNotices, ABurstOfNoticesRegroupsOnce) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    AddNote(unit, L"甲", L"2026-03-01 10:00:00");
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    Pump();
    std::vector<std::string> args;
    for (int i = 0; i < 100; ++i)
        for (const std::string& a : {std::string("--add-note"), U(unit), std::string(), "笔记" + std::to_string(i)})
            args.push_back(a);
    // The hundred notices queue while this thread waits for the other client.
    const int before = v.Regroups();
    Change(args);
    ASSERT_TRUE(PumpUntil([&] { return v.Items().size() == 101 && !v.RegroupPending(); }));
    EXPECT_LE(v.Regroups() - before, 2);
    EXPECT_EQ(Shown(v).size(), 101u);
}

TEST_F(NoteListNotices, AHiddenListOrAnotherUnitTakesNoNewCards) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring other = rv::SeedUnit(sb(), kUser, L"别的单元");
    AddNote(unit, L"甲", L"2026-03-01 10:00:00");
    View::CViewNoteList& hidden = NewView();
    ASSERT_EQ(hidden.ShowItem(Item(5, unit), 0), 0);
    ShowWindow(hidden.GetHwnd(), SW_HIDE);
    View::CViewNoteList& shown = NewView();
    ASSERT_EQ(shown.ShowItem(Item(5, unit), 0), 0);
    Change({"--add-note", U(other), "", "别处的笔记"});
    const std::string added = Change({"--add-note", U(unit), "", "新笔记"});
    const std::wstring n = W(added.substr(0, added.find('\n')));
    // Both notices have reached both views once the shown one has its card.
    ASSERT_TRUE(PumpUntil([&] { return shown.ItemOfNote(n) != nullptr && !shown.RegroupPending(); }));
    EXPECT_EQ(shown.Items().size(), 2u);
    EXPECT_EQ(hidden.Items().size(), 1u);
}

// A card's label row shows the labels that fit and keeps the rest behind its more button; a
// label's remove button takes the label off the note, and the chip goes with the notice.
TEST_F(NoteListNotices, TheLabelRowFitsAndALabelsRemoveButtonTakesItOff) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    std::vector<std::wstring> many;
    for (int i = 0; i < 14; ++i) many.push_back(L"很长的标签名字" + std::to_wstring(i));
    const std::wstring a = AddNote(unit, L"多标签", L"2026-03-01 10:00:00", L"", many);
    const std::wstring b = AddNote(unit, L"少标签", L"2026-03-02 10:00:00", L"", {L"一", L"二"});
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    auto full = v.ItemOfNote(a), few = v.ItemOfNote(b);
    auto more = [](const std::shared_ptr<View::NoteListItem>& item) {
        std::shared_ptr<Oru::ICtrlUnit> c;
        std::dynamic_pointer_cast<Oru::ICtrlContainer>(item->widget)->FindChild(c, View::CViewNoteList::kMoreLabels, FALSE);
        return c;
    };
    ASSERT_TRUE(PumpUntil([&] { return !full->overflow.empty(); }));
    Pump();
    EXPECT_LT(full->overflow.size(), many.size());
    EXPECT_TRUE(more(full)->IsVisible());
    EXPECT_TRUE(few->overflow.empty());
    EXPECT_FALSE(more(few)->IsVisible());
    // The remove button of the chip "一".
    std::shared_ptr<Oru::ICtrlUnit> chip, remove;
    std::dynamic_pointer_cast<Oru::ICtrlContainer>(few->labels)->GetChildAt(chip, 0);
    ASSERT_TRUE(chip);
    ASSERT_EQ(chip->GetText(), std::wstring(L"一"));
    std::dynamic_pointer_cast<Oru::ICtrlContainer>(chip)->FindChild(remove, View::CViewNoteList::kLabelRemove, FALSE);
    ASSERT_TRUE(remove);
    v.OnUIEvent(Oru::UIEVENT_COMMAND, remove, View::CViewNoteList::kLabelRemove, 0);
    ASSERT_TRUE(PumpUntil([&] { return Labels(few) == std::vector<std::wstring>{L"二"}; }));
    RecordList<SLabelInfo> stored;
    ASSERT_EQ(sb().GetLabelInfoByNote(stored, unit, kUser, b, -1), 0);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->sLabelText, L"二");
}

}  // namespace
}  // namespace notelist_test
