// The subject display page (host-inspector-options page 40207): the rows it opens with for stored
// lists, its moves and check boxes, and the list Apply stores, as ISysOption gives it back.
#include <gtest/gtest.h>

#include "Code/SystemOptions/tests/OptionsHost.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Header/SystemOptions/KnowledgeList.h"

namespace {

using namespace inspector_test;

// Each test puts a column list in the store, runs the page on it and compares the rows as short
// texts: the caption, then + or - for the check box, then * if the row is selected, so "我的笔记+*" is
// checked and selected. Click positions come from a first run without a script, and stay valid
// because the later runs open on the same stored list. A run changes the store when its script
// clicks Apply, so the cases before that don't affect each other.
std::vector<std::string> Rows(const SRun& run) {
    std::vector<std::string> out;
    for (const SRow& r : run.rows) out.push_back(r.text + (r.checked ? "+" : "-") + (r.selected ? "*" : ""));
    return out;
}

// Empty text removes the whole KnowledgeSetting section instead of storing an empty list, which
// gives the case where nothing is stored.
void Store(const std::wstring& xml) {
    if (xml.empty()) RegWriteAppString(L"KnowledgeSetting", nullptr, nullptr);
    else SetKnowledgeSet(xml);
}

TEST(KnowledgePage, OpensWithTheStoredListThenTheOtherKnownColumnsUnchecked) {
    struct SCase {
        std::wstring stored;
        std::vector<std::string> rows;
    };
    // Known columns that the stored list leaves out follow it unchecked, in the order knowledge
    // points, literature, notes. In the third case the second MyNotes and the Unknown entry give
    // no row. Text that isn't XML counts as a list with no entries, so all three are unchecked,
    // while nothing stored at all puts the literature first and checked.
    const SCase cases[] = {
        {L"", {"我的文献+", "我的知识点-", "我的笔记-"}},
        {L"<Knowledges><Knowledge IsShow=\"1\">MyKnowledgePoints</Knowledge><Knowledge IsShow=\"0\">MyLiterature</Knowledge></Knowledges>",
         {"我的知识点+", "我的文献-", "我的笔记-"}},
        {L"<Knowledges><Knowledge IsShow=\"1\">MyNotes</Knowledge><Knowledge IsShow=\"1\">MyNotes</Knowledge>"
         L"<Knowledge IsShow=\"1\">Unknown</Knowledge></Knowledges>",
         {"我的笔记+", "我的知识点-", "我的文献-"}},
        {L"not xml", {"我的知识点-", "我的文献-", "我的笔记-"}},
    };
    int n = 0;
    for (const SCase& c : cases) {
        Store(c.stored);
        const SRun run = RunHost({"page", "40207"}, "", "open" + std::to_string(n++));
        EXPECT_EQ(Rows(run), c.rows) << run.out;
        EXPECT_FALSE(run.modified);
        // The four move buttons (1016 to the top, 1017 up, 1018 down, 1019 to the bottom) stay
        // disabled until a row is selected.
        for (int id = 1016; id <= 1019; ++id) EXPECT_FALSE(run.page.at(id).enabled) << id;
    }
}

TEST(KnowledgePage, MovesAndCheckBoxesChangeTheListApplyStoresIt) {
    Store(L"<Knowledges><Knowledge IsShow=\"1\">MyLiterature</Knowledge><Knowledge IsShow=\"1\">MyNotes</Knowledge>"
          L"<Knowledge IsShow=\"1\">MyKnowledgePoints</Knowledge></Knowledges>");
    const SRun layout = RunHost({"page", "40207"}, "", "layout");
    // The lambdas below index rows 0 to 2, so the test has to stop here if the page shows fewer.
    ASSERT_EQ(layout.rows.size(), 3u) << layout.out;
    auto row = [&](int i) {
        const SRow& r = layout.rows[static_cast<size_t>(i)];
        return "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + "\n";
    };
    // Eight pixels in from the row's left edge lies on the check box, while the middle of the row,
    // as row() clicks it, selects without toggling.
    auto box = [&](int i) {
        const SRow& r = layout.rows[static_cast<size_t>(i)];
        return "click " + std::to_string(r.left + 8) + " " + std::to_string((r.top + r.bottom) / 2) + "\n";
    };
    auto button = [&](int id) { return layout.Click(layout.page.at(id)); };
    struct SCase {
        std::string script;
        std::vector<std::string> rows;
        bool modified;
    };
    const SCase cases[] = {
        // Selecting alone is no change; it enables the buttons.
        {row(1), {"我的文献+", "我的笔记+*", "我的知识点+"}, false},
        // Up on the first row and down on the last change nothing.
        {row(0) + button(1017), {"我的文献+*", "我的笔记+", "我的知识点+"}, false},
        {row(2) + button(1018), {"我的文献+", "我的笔记+", "我的知识点+*"}, false},
        // To the bottom: last, still checked and selected.
        {row(0) + button(1019), {"我的笔记+", "我的知识点+", "我的文献+*"}, true},
        {row(2) + button(1016), {"我的知识点+*", "我的文献+", "我的笔记+"}, true},
        {row(1) + button(1017), {"我的笔记+*", "我的文献+", "我的知识点+"}, true},
        {row(1) + button(1018), {"我的文献+", "我的知识点+", "我的笔记+*"}, true},
        // A check box.
        {box(1), {"我的文献+", "我的笔记-", "我的知识点+"}, true},
    };
    int n = 0;
    for (const SCase& c : cases) {
        const SRun run = RunHost({"page", "40207"}, c.script, "move" + std::to_string(n++));
        EXPECT_EQ(Rows(run), c.rows) << c.script << run.out;
        // A move that leaves the order as it was must not mark the page as modified.
        EXPECT_EQ(run.modified, c.modified) << c.script;
    }

    // Applied: the store holds the new list, and the options host reads it back.
    const SRun applied = RunHost({"page", "40207"}, row(0) + button(1019) + box(0) + layout.Click(layout.dialog.at(1003)), "apply");
    EXPECT_EQ(applied.notifies, std::vector<int>{7}) << applied.out;
    std::vector<std::shared_ptr<SKnowledgeInfo>> list;
    ISysOption::NewObj()->GetKnowledgeSettings(list);
    std::vector<std::pair<std::wstring, int>> got;
    for (const auto& k : list) got.emplace_back(k->key, k->IsShow);
    // From literature, notes, points, moving the first row to the bottom gives notes, points,
    // literature. box(0) clicks a place and not a column, so it now unchecks the notes: 0, 1, 1.
    EXPECT_EQ(got, (std::vector<std::pair<std::wstring, int>>{{L"MyNotes", 0}, {L"MyKnowledgePoints", 1}, {L"MyLiterature", 1}}));
}

// These defaults differ from the page's: with nothing stored the host gives all three columns as
// shown, where the page checks just the literature.
TEST(KnowledgePage, TheHostGivesTheThreeKnownColumnsShownWhenNothingIsStored) {
    std::vector<std::shared_ptr<SKnowledgeInfo>> list;
    ISysOption::NewObj()->GetKnowledgeSettings(list);
    std::vector<std::pair<std::wstring, int>> got;
    for (const auto& k : list) got.emplace_back(k->key, k->IsShow);
    EXPECT_EQ(got, (std::vector<std::pair<std::wstring, int>>{{L"MyLiterature", 1}, {L"MyNotes", 1}, {L"MyKnowledgePoints", 1}}));
}

}  // namespace
