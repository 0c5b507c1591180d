/*
 * Runs a tab strip against a parent callback that records its notices, then checks the notices,
 * the selected index and the order of the tabs after each operation. A test fills a Fixture
 * through Add, which leaves the log empty, so the comparison covers just the calls that follow.
 * One-letter texts joined by Order make a move readable, such as "abc" becoming "bca". Codes
 * placed in refuse are answered with 1, which stops a deletion, a selection change or the start of
 * a drag, but not DeleteAll.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Code/VemoLumio/OwerDrawControl/ViewTabSet.h"

using OwerDrawControl::ViewTabSet;

namespace {

struct Tab {
    std::wstring text;
};

// A strip with a parent that logs every notice as "code:first:second" and answers 1 to the
// codes it is told to refuse.
struct Fixture {
    // Declared before tabs, so both vectors exist before the strip and outlive it. The callback
    // holds this, so a copied Fixture would still log into the original.
    std::vector<std::string> log;
    std::vector<int> refuse;
    ViewTabSet<Tab> tabs{[this](int code, int first, int second) -> LRESULT {
        // Logged before the refusal is looked up, so a refused notice shows in the log too.
        log.push_back(std::to_string(code) + ":" + std::to_string(first) + ":" + std::to_string(second));
        for (int c : refuse)
            if (c == code) return 1;
        return 0;
    }};

    // Position -1 appends. The first tab inserted becomes the selected one, so after Add the
    // selection is 0 unless the parent refuses -552.
    void Add(std::initializer_list<const wchar_t*> texts) {
        for (const wchar_t* t : texts) tabs.InsertItem(-1, std::make_unique<Tab>(Tab{t}), false);
        log.clear();
    }
    std::wstring Order() {
        std::wstring out;
        for (int i = 0; i < tabs.GetItemCount(); ++i) out += tabs.GetItem(i)->text;
        return out;
    }
};

using Log = std::vector<std::string>;

}  // namespace

TEST(ViewTabSet, ScriptedRuns) {
    struct Case {
        const char* what;
        std::vector<int> refuse;
        std::function<void(Fixture&)> run;
        Log log;
        int selected;
        std::wstring order;
    } cases[] = {
        {"insert into an empty strip selects without being asked", {},
         [](Fixture& f) { f.tabs.InsertItem(0, std::make_unique<Tab>(Tab{L"a"}), false); },
         {"-561:0:-1", "-552:-1:0", "-551:-1:0"}, 0, L"a"},
        {"insert without select keeps the selected tab", {},
         [](Fixture& f) {
             // The selection stays with b's neighbour a: its index goes from 0 to 1 without a -552
             // or -551, since the selected tab itself is the same.
             f.Add({L"a", L"b"});
             f.tabs.InsertItem(0, std::make_unique<Tab>(Tab{L"c"}), false);
         },
         {"-561:0:-1"}, 1, L"cab"},
        {"insert with select", {},
         [](Fixture& f) {
             f.Add({L"a"});
             // A position past the end is brought back to the end: 99 in a strip of one tab is
             // reported as 1.
             f.tabs.InsertItem(99, std::make_unique<Tab>(Tab{L"b"}), true);
         },
         {"-561:1:-1", "-552:0:1", "-551:0:1"}, 1, L"ab"},
        {"removing the only tab leaves no selection and no notice", {},
         [](Fixture& f) {
             f.Add({L"a"});
             EXPECT_TRUE(f.tabs.DeleteItem(0, true, false));
         },
         {}, -1, L""},
        {"removing a tab before the selected one keeps it", {},
         [](Fixture& f) {
             f.Add({L"a", L"b", L"c"});
             // With false as the second argument the selection changes without notices, which
             // keeps the expected log empty.
             f.tabs.SetCurSel(2, false);
             f.tabs.DeleteItem(0, true, false);
         },
         {}, 1, L"bc"},
        {"removing the selected last tab selects the one before", {},
         [](Fixture& f) {
             f.Add({L"a", L"b", L"c"});
             f.tabs.SetCurSel(2, false);
             // The third argument asks the parent through -562 before the tab goes. The selection
             // notices then give -1 as the old position, because the tab that was selected no
             // longer exists.
             f.tabs.DeleteItem(2, true, true);
         },
         {"-562:2:-1", "-552:-1:1", "-551:-1:1"}, 1, L"ab"},
        {"removing the selected tab selects the one taking its place", {},
         [](Fixture& f) {
             f.Add({L"a", L"b", L"c"});
             f.tabs.DeleteItem(0, true, false);
         },
         {"-552:-1:0", "-551:-1:0"}, 0, L"bc"},
        {"removing the selected last tab without select-another leaves none", {},
         [](Fixture& f) {
             f.Add({L"a", L"b"});
             f.tabs.SetCurSel(1, false);
             f.tabs.DeleteItem(1, false, false);
         },
         {}, -1, L"a"},
        {"a -562 answered 1 keeps the tab", {-562},
         [](Fixture& f) {
             f.Add({L"a", L"b"});
             EXPECT_FALSE(f.tabs.DeleteItem(1, true, true));
         },
         {"-562:1:-1"}, 0, L"ab"},
        {"a -552 answered 1 vetoes", {-552},
         [](Fixture& f) {
             // The refusal already applies to this insertion, so the first tab is not selected and
             // the strip starts the real check with -1.
             f.tabs.InsertItem(0, std::make_unique<Tab>(Tab{L"a"}), false);
             f.tabs.InsertItem(1, std::make_unique<Tab>(Tab{L"b"}), false);
             f.log.clear();
             EXPECT_EQ(f.tabs.SetCurSel(1, true), -1);
         },
         {"-552:-1:1"}, -1, L"ab"},
        {"out-of-range positions change nothing", {},
         [](Fixture& f) {
             f.Add({L"a", L"b"});
             EXPECT_FALSE(f.tabs.DeleteItem(2, true, true));
             EXPECT_FALSE(f.tabs.DeleteItem(-1, true, true));
             EXPECT_FALSE(f.tabs.MoveItem(0, 2, true, true));
             EXPECT_FALSE(f.tabs.MoveItem(-1, 0, true, true));
             EXPECT_EQ(f.tabs.SetCurSel(5, true), 0);
             EXPECT_EQ(f.tabs.SetCurSel(0, true), 0);  // unchanged: nothing
         },
         {}, 0, L"ab"},
        {"a moved selected tab keeps the selection", {},
         [](Fixture& f) {
             f.Add({L"a", L"b", L"c"});
             // Selection notices come before the move notice, and all three carry the same pair of
             // positions.
             EXPECT_TRUE(f.tabs.MoveItem(0, 2, true, true));
         },
         {"-552:0:2", "-551:0:2", "-563:0:2"}, 2, L"bca"},
        {"moving another tab over the selected one keeps the same tab selected", {},
         [](Fixture& f) {
             f.Add({L"a", L"b", L"c"});
             f.tabs.SetCurSel(1, false);
             // False as the last argument leaves out -563. Tab b goes from index 1 to 2 and
             // remains selected, so no selection notice is due either.
             f.tabs.MoveItem(2, 0, true, false);
         },
         {}, 2, L"cab"},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Set before the run, so refusals also meet the insertions that prepare the case.
        f.refuse = c.refuse;
        c.run(f);
        EXPECT_EQ(f.log, c.log) << c.what;
        EXPECT_EQ(f.tabs.GetCurSel(), c.selected) << c.what;
        EXPECT_EQ(f.Order(), c.order) << c.what;
    }
}

TEST(ViewTabSet, DragSwapsPastTheMiddleAndEscapePutsItBack) {
    Fixture f;
    f.Add({L"a", L"b", L"c"});
    // The rectangles belong to positions, not tabs. With equal widths the same three serve after
    // every swap; their middles are at 50, 150 and 250.
    const std::vector<RECT> shown{{0, 0, 100, 20}, {100, 0, 200, 20}, {200, 0, 300, 20}};
    ASSERT_TRUE(f.tabs.BeginDrag(0));
    EXPECT_FALSE(f.tabs.DragTo(140, shown, false));  // over b, not past its middle
    EXPECT_EQ(f.Order(), L"abc");
    EXPECT_TRUE(f.tabs.DragTo(160, shown, false));  // past the middle: swaps at once
    EXPECT_EQ(f.Order(), L"bac");
    EXPECT_EQ(f.tabs.GetCurSel(), 1);
    EXPECT_TRUE(f.tabs.DragTo(260, shown, false));
    EXPECT_EQ(f.Order(), L"bca");
    // One call can cross several positions: 40 is left of the first middle, 50, so a goes from
    // position 2 straight to 0.
    EXPECT_TRUE(f.tabs.DragTo(40, shown, false));  // back left past a's middle
    EXPECT_EQ(f.Order(), L"abc");
    EXPECT_TRUE(f.tabs.DragTo(260, shown, false));
    f.log.clear();
    f.tabs.CancelDrag();
    EXPECT_EQ(f.Order(), L"abc");
    EXPECT_EQ(f.tabs.GetCurSel(), 0);
    // Cancelling moves a from 2 back to 0 with the selection notices for that step, then sends
    // -573 with the starting position.
    EXPECT_EQ(f.log, (Log{"-552:2:0", "-551:2:0", "-573:0:-1"}));
    EXPECT_FALSE(f.tabs.Dragging());

    // Placed: -572 with the starting and the new position.
    ASSERT_TRUE(f.tabs.BeginDrag(0));
    f.tabs.DragTo(160, shown, false);
    // Drops the notices of the swap, leaving the one EndDrag sends.
    f.log.clear();
    f.tabs.EndDrag();
    EXPECT_EQ(f.log, (Log{"-572:0:1"}));

    // A parent answering -571 cancels the drag before it starts.
    f.refuse = {-571};
    EXPECT_FALSE(f.tabs.BeginDrag(0));
    EXPECT_FALSE(f.tabs.Dragging());
}

// Tabs go from last to first, so each reported position is still valid. The 1 answered to -562
// does not keep a tab here, unlike in DeleteItem.
TEST(ViewTabSet, DeleteAllTellsOfEveryTabWithoutSelectionNotices) {
    Fixture f;
    f.Add({L"a", L"b"});
    f.refuse = {-562};
    f.tabs.DeleteAll();
    EXPECT_EQ(f.log, (Log{"-562:1:-1", "-562:0:-1"}));
    EXPECT_EQ(f.tabs.GetItemCount(), 0);
    EXPECT_EQ(f.tabs.GetCurSel(), -1);
}
