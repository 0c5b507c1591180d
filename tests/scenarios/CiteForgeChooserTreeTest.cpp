// The unit and folder tree of the three chooser dialogs (the import location, the new
// record's folder chooser, the page save) over seeded units on the real data server: one
// table of the dialogs, each checked for the tree's depth-first order, its preselected node,
// the confirming control on folders only, new folders' default names and the rename rules,
// with the stored folders read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace rv = recordvault_test;

namespace {

// The one user the units and folders are seeded for; each read-back passes it too.
const std::wstring kUser = L"chooser";

// Names come from the data layer as wide strings, while the command line, the scripts and the dump
// hold UTF-8, so both sides are compared in UTF-8.
std::string T(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

struct SControl {
    int x = 0, y = 0, w = 0, h = 0;
    bool enabled = false;
    std::string text;
};

struct SDump {
    std::string title;
    std::map<int, SControl> controls;
    std::vector<std::string> nodes;  // "DEPTH TEXT" depth first
    std::string selected;
    std::vector<std::pair<int, int>> rows;  // top and height of the first list's rows
    // Filled together with rows, one entry of each for every "row" line, so one index serves both.
    std::vector<std::string> rowLabels;
};

// Reads the dump line by line; the first word tells the kind, and a line of an unlisted kind is
// skipped. A line "node 233 2 A1a" drops the id and keeps "2 A1a". A control id that comes twice
// keeps its last line.
SDump ParseDump(const std::string& out) {
    SDump d;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string kind, cls;
        w >> kind;
        int id = 0;
        if (kind == "dialog") {
            std::getline(w >> std::ws, d.title);
        } else if (kind == "control") {
            SControl c;
            int en = 0, ch = 0;
            // The last flag is not kept but has to be read, or the control's text would begin with
            // it.
            w >> id >> cls >> c.x >> c.y >> c.w >> c.h >> en >> ch;
            c.enabled = en != 0;
            std::getline(w >> std::ws, c.text);
            d.controls[id] = c;
        } else if (kind == "selected" && w >> id) {
            std::getline(w >> std::ws, d.selected);
        } else if (kind == "node" && w >> id) {
            std::string rest;
            std::getline(w >> std::ws, rest);
            d.nodes.push_back(rest);
        } else if (kind == "row") {
            int list = 0, index = 0, sel = 0, top = 0, height = 0;
            w >> list >> index >> sel >> top >> height;
            std::string cells;
            std::getline(w >> std::ws, cells);
            d.rows.emplace_back(top, height);
            // The label is the first cell: "a|b" gives "a", and a row without a bar is taken
            // whole.
            d.rowLabels.push_back(cells.substr(0, cells.find('|')));
        }
    }
    return d;
}

// The middle of the control in whole pixels: x 10 and w 75 give 47. The line break at the end lets
// script pieces be joined with +.
std::string Click(const SControl& c) {
    return "click " + std::to_string(c.x + c.w / 2) + " " + std::to_string(c.y + c.h / 2) + "\n";
}

class ChooserTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A failed start ends SetUp here; GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        sb = vault.get();
        unitA = rv::SeedUnit(*sb, kUser, L"甲单元");
        unitB = rv::SeedUnit(*sb, kUser, L"乙单元");
        // A unit's own GUID as the parent puts a folder at the unit's top level; a1 as the parent
        // nests one a level deeper.
        a1 = rv::SeedFolder(*sb, kUser, unitA, unitA, L"A1");
        a1a = rv::SeedFolder(*sb, kUser, unitA, a1, L"A1a");
        rv::SeedFolder(*sb, kUser, unitA, a1, L"A1b");
        rv::SeedFolder(*sb, kUser, unitA, unitA, L"A2");
        rv::SeedFolder(*sb, kUser, unitB, unitB, L"B1");
    }
    void TearDown() override {
        // Stop releases the middle layer this pointer refers to, so it is cleared first. The
        // server's output is read only after the server has ended.
        sb = nullptr;
        vault.Stop();
        if (HasFailure()) std::cerr << vemo::test::ReadFile(vault.OutputFile());
    }
    // Runs the dialog once as its own process in the work directory, where the relative names
    // script.txt and stderr resolve. Each run overwrites both, so Stderr() tells of the latest run
    // only. A hanging dialog is ended after 120 seconds. Arguments stand in single quotes and must
    // contain none themselves.
    std::string Run(const std::vector<std::string>& args, const std::string& script) {
        const fs::path dir = work.path();
        vemo::test::WriteFile(dir / "script.txt", script);
        std::string cmd = "cd '" + dir.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt timeout 120 '" +
                          (vemo::test::TestBinDir() / "host-citeforge-dialog").string() + "'";
        for (const auto& a : args) cmd += " '" + a + "'";
        cmd += " 2>stderr";
        return vemo::test::ProgramOutput("/bin/sh", {"-c", cmd});
    }
    std::string Stderr() { return vemo::test::ReadFile(work.path() / "stderr"); }
    std::string MessageBoxes() { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }
    // The folders directly under the parent, in unit A only, without their order.
    std::set<std::wstring> FolderNames(const std::wstring& parent) {
        RecordList<SLiteratureFolder> list;
        EXPECT_EQ(sb->GetLiteratureFolder(list, unitA, kUser, parent, -1), 0);
        std::set<std::wstring> names;
        for (const auto& f : list) names.insert(f->sCategoryName);
        return names;
    }

    rv::VaultWithSwitchboard vault;
    ISwitchboard* sb = nullptr;
    vemo::test::TempDir work{"chooser-run"};
    std::wstring unitA, unitB, a1, a1a;
};

// The dialogs share one server and run one after the other, so each finds the folders the earlier
// ones made. That is why new names are counted from what is there and the preset folder gets its
// old name back at the end of each round.
TEST_F(ChooserTreeTest, EachDialogFillsPreselectsAndNamesFolders) {
    // The new record dialog reaches its folder chooser through "另存为" once a title is typed.
    const SDump record = ParseDump(Run({"bibliography", "new", "--unit", T(unitA), "--folder", T(a1a), "--dump"}, ""));
    ASSERT_FALSE(record.rows.empty()) << Stderr();
    size_t titleRow = 0;
    while (titleRow < record.rowLabels.size() && record.rowLabels[titleRow] != "标题") ++titleRow;
    ASSERT_LT(titleRow, record.rows.size());
    int listX = 0;
    // Row lines carry no x, so the viewer is recognised by its size; if several controls are that
    // large, the one with the highest id counts.
    for (const auto& [id, c] : record.controls)
        if (c.h > 100 && c.w > 200) listX = c.x;  // the record viewer
    // Clicks the title row at half its height, 200 pixels in from the viewer's left edge: top 60
    // and height 20 give y 70. The title is typed and entered before the click on control 243.
    const std::string toChooser = "click " + std::to_string(listX + 200) + " " +
                                  std::to_string(record.rows[titleRow].first + record.rows[titleRow].second / 2) +
                                  "\ntype T\nkey Return\n" + Click(record.controls.at(243));
    const struct {
        std::string name;
        std::vector<std::string> args;
        std::string opening;  // the script that brings the chooser up
        // Control ids, which differ between the dialogs: the first has its new-folder control at
        // 900123, the others at 229.
        int confirm, newFolder;
        std::string title;
    } dialogs[] = {
        {"import location (109)", {"bibliography", "select-dir", "--unit", T(unitA), "--folder", T(a1a), "--dump"}, "", 228, 900123,
         "导入题录"},
        {"folder chooser (228)", {"bibliography", "new", "--unit", T(unitA), "--folder", T(a1a), "--dump"}, toChooser, 228, 229,
         "新建题录"},
        {"page save (229)", {"savehtml", "page", "--unit", T(unitA), "--folder", T(a1a), "--url", "http://example.org/", "--dump"},
         "", 1008, 229, "保存网页--Vemo Lumio"},
    };
    // The data layer's order (units, then each level's folders), depth first.
    std::vector<std::string> order;
    // A std::function, because the lambda calls itself for each subfolder. The ASSERT inside
    // leaves only the current call, though the failure is still recorded.
    std::function<void(const std::wstring&, const std::wstring&, int)> folders = [&](const std::wstring& unit,
                                                                                     const std::wstring& parent, int depth) {
        RecordList<SLiteratureFolder> list;
        ASSERT_EQ(sb->GetLiteratureFolder(list, unit, kUser, parent, -1), 0);
        for (const auto& f : list) {
            // The same "DEPTH TEXT" form as the dump's nodes, for example "2 A1a", so the two
            // lists compare directly.
            order.push_back(std::to_string(depth) + " " + T(f->sCategoryName));
            folders(unit, f->sCategoryGuid, depth + 1);
        }
    };
    RecordList<SVunInfo> units;
    ASSERT_EQ(sb->GetAllVun(units, kUser, -1), 0);
    for (const auto& u : units) {
        order.push_back("0 " + T(u->sVunName));
        folders(u->sVunGuid, u->sVunGuid, 1);
    }
    // Two units and five folders. This also guarantees that order[0] exists below.
    ASSERT_EQ(order.size(), 7u);
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        const SDump open = ParseDump(Run(d.args, d.opening));
        EXPECT_EQ(open.title, d.title) << Stderr();
        // The expected order was read once, before any dialog ran, so folders made since then have
        // to be taken out before comparing.
        std::vector<std::string> shown = open.nodes;
        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                   [](const std::string& n) { return n.find("新建文献夹") != std::string::npos; }),
                    shown.end());  // those the rows before made
        EXPECT_EQ(shown, order);
        EXPECT_EQ(open.selected, "A1a");
        // Stops here when the control is missing, since at() would throw.
        ASSERT_EQ(open.controls.count(d.confirm), 1u);
        EXPECT_TRUE(open.controls.at(d.confirm).enabled);
        // Home reaches the first unit: no choice there.
        const SDump onUnit = ParseDump(Run(d.args, d.opening + "key Home\n"));
        // Drops the depth and the blank in front of the unit's name.
        EXPECT_EQ(onUnit.selected, order[0].substr(2));
        EXPECT_FALSE(onUnit.controls.at(d.confirm).enabled);
        EXPECT_TRUE(onUnit.controls.at(d.newFolder).enabled);

        // Two new folders under the preset one get the next two default names.
        const std::set<std::wstring> before = FolderNames(a1a);
        // Escape leaves the new folder's label edit, so the default name stays.
        const std::string newOne = d.opening + Click(open.controls.at(d.newFolder)) + "key Escape\n";
        Run(d.args, newOne);
        // A second process, so the next number has to follow from the stored folders and not from
        // anything the first run remembered.
        Run(d.args, newOne);
        std::set<std::wstring> made = FolderNames(a1a);
        for (const auto& n : before) made.erase(n);
        // Nothing is removed between the dialogs: the base is 0, then 2, then 4, which gives the
        // numbers 1 and 2, 3 and 4, 5 and 6.
        const int base = static_cast<int>(before.size());
        EXPECT_EQ(made, (std::set<std::wstring>{L"新建文献夹" + std::to_wstring(base + 1), L"新建文献夹" + std::to_wstring(base + 2)}))
            << MessageBoxes();

        // Renames of the preset folder: refused at 51 characters, with "&", of blanks only;
        // 50 characters are stored.
        const struct {
            std::string name, typing, message;
        } renames[] = {
            {"51 characters", "type " + std::string(51, 'n') + "\n", "文献夹名称不能超过50个字符"},
            {"&", "type a&b\n", "名称不能包含"},
            {"blanks", "key Space\nkey Space\n", "文献夹名称不能为空"},
        };
        for (const auto& r : renames) {
            // The log keeps growing, so only what this run appended is searched; otherwise the
            // same message from an earlier dialog would pass the check.
            const std::string shown = MessageBoxes();
            // Return tries to store the name; Escape then leaves the edit that the refusal keeps
            // open.
            Run(d.args, d.opening + "key F2\nkey ctrl+a\n" + r.typing + "key Return\nkey Escape\n");
            EXPECT_NE(MessageBoxes().substr(shown.size()).find(r.message), std::string::npos) << r.name << MessageBoxes();
            EXPECT_EQ(FolderNames(a1).count(L"A1a"), 1u) << r.name;
        }
        // Exactly the longest name allowed, one character below the refused case.
        const std::string fifty(50, 'f');
        const SDump renamed = ParseDump(Run(d.args, d.opening + "key F2\nkey ctrl+a\ntype " + fifty + "\nkey Return\n"));
        EXPECT_EQ(renamed.selected, fifty) << MessageBoxes();
        EXPECT_EQ(FolderNames(a1).count(std::wstring(50, L'f')), 1u);
        // The rename kept the folder where it was: under A1 of unit A.
        std::shared_ptr<SLiteratureFolder> stored;
        // Looked up by GUID, which the rename does not change; the same GUID presets the folder in
        // the next run.
        ASSERT_EQ(sb->GetCategoryInfo(stored, unitA, kUser, a1a, -1), 0);
        EXPECT_EQ(stored->sParentGuid, a1);
        EXPECT_EQ(stored->sVunGuid, unitA);
        // The next dialog expects "A1a" as its selected node and in the order, so a failure to
        // restore the name ends the test here.
        Run(d.args, d.opening + "key F2\nkey ctrl+a\ntype A1a\nkey Return\n");
        ASSERT_EQ(FolderNames(a1).count(L"A1a"), 1u) << MessageBoxes();
    }
}

}  // namespace
