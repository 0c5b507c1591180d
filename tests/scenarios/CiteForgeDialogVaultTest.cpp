// The duplicate-check and record-comparison dialogs of host-citeforge-dialog against the real data
// server: driven by UI scripts headless (their controls and rows read back from --dump, their
// pixels from snapshots) and once under Xvfb; deletions and edits checked on the server.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Path.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/ProcessLog.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/UsageCodes.h"

namespace fs = std::filesystem;
namespace rv = recordvault_test;

namespace {

const std::wstring kUser = L"dialogs";

std::string T(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

struct SControl {
    std::string cls;
    int x = 0, y = 0, w = 0, h = 0;
    bool enabled = false, checked = false;
    std::string text;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

struct SRow {
    bool selected = false;
    int top = 0, height = 0;
    std::vector<std::string> cells;
};

// What --dump printed: the controls by id, the rows of each list view in dump order.
struct SDump {
    std::string title;
    std::map<int, SControl> controls;
    std::vector<std::vector<SRow>> lists;
    std::vector<SControl> listControls;  // the list views in dump order
    std::map<int, std::string> selected;  // the selected node of each tree view
};

SDump ParseDump(const std::string& out) {
    SDump d;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string kind;
        w >> kind;
        if (kind == "dialog") {
            std::getline(w >> std::ws, d.title);
        } else if (kind == "control") {
            int id = 0;
            SControl c;
            int en = 0, ch = 0;
            w >> id >> c.cls >> c.x >> c.y >> c.w >> c.h >> en >> ch;
            c.enabled = en != 0;
            c.checked = ch != 0;
            std::getline(w >> std::ws, c.text);
            d.controls[id] = c;
            if (c.cls == "SysListView32" || c.cls == "MultiList") {
                d.lists.emplace_back();
                d.listControls.push_back(c);
            }
        } else if (kind == "selected") {
            int id = 0;
            w >> id;
            std::getline(w >> std::ws, d.selected[id]);
        } else if (kind == "row") {
            int list = 0, index = 0, sel = 0;
            SRow r;
            w >> list >> index >> sel >> r.top >> r.height;
            r.selected = sel != 0;
            std::string cells;
            std::getline(w >> std::ws, cells);
            size_t at = 0;
            for (;;) {
                const size_t bar = cells.find('|', at);
                r.cells.push_back(cells.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
                if (bar == std::string::npos) break;
                at = bar + 1;
            }
            if (!d.lists.empty()) d.lists.back().push_back(r);
        }
    }
    return d;
}

// The index of the viewer row whose label is `label`; -1 when there is none.
int RowLabelled(const std::vector<SRow>& rows, const std::string& label) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].cells.empty() && rows[i].cells[0] == label) return static_cast<int>(i);
    }
    return -1;
}

// A record viewer as it opens on a new record: laid out for a journal article.
void ExpectJournalLayout(const std::vector<SRow>& rows) {
    ASSERT_GT(rows.size(), 5u);
    EXPECT_EQ(rows[0].cells[0], "文献类型");
    EXPECT_EQ(rows[0].cells[1], "期刊");
}

// Word 16 on the machine, as its ProgID's CurVer says.
void PretendWordIsInstalled() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Word.Application\\CurVer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const std::wstring value = L"Word.Application.16";
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string Click(const SControl& c) { return "click " + std::to_string(c.cx()) + " " + std::to_string(c.cy()) + "\n"; }

class DialogVaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        sb = vault.get();
        unitA = rv::SeedUnit(*sb, kUser, L"甲单元");
        unitB = rv::SeedUnit(*sb, kUser, L"乙单元");
        folderA = rv::SeedFolder(*sb, kUser, unitA, unitA, L"A1");
        folderA2 = rv::SeedFolder(*sb, kUser, unitA, unitA, L"A2");
        folderB = rv::SeedFolder(*sb, kUser, unitB, unitB, L"B1");
    }
    void TearDown() override {
        sb = nullptr;
        vault.Stop();
        if (HasFailure()) std::cerr << vemo::test::ReadFile(vault.OutputFile());
    }

    std::wstring Add(const std::wstring& vun, const std::wstring& folder, const std::wstring& title,
                     const std::wstring& authors, const std::wstring& summary = L"") {
        auto l = std::make_shared<SLiteratureInfo>();
        l->sTitle = title;
        l->sAuthors = authors;
        l->sYear = L"2001";
        l->sStyle = L"5";
        l->sSource = L"Journal";
        l->sSummary = summary;
        l->sDOI = L"10.1000/" + std::to_wstring(++m_doi);
        return rv::SeedRecord(*sb, kUser, vun, folder, l);
    }

    // Runs host-citeforge-dialog headless with the script; returns what it printed.
    std::string Run(const std::vector<std::string>& args, const std::string& script, int* status = nullptr,
                    const std::string& environment = "") {
        const fs::path dir = work.path();
        vemo::test::WriteFile(dir / "script.txt", script);
        std::string cmd = "cd '" + dir.string() + "' && " + environment + "VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt '" +
                          (vemo::test::TestBinDir() / "host-citeforge-dialog").string() + "'";
        for (const auto& a : args) cmd += " '" + a + "'";
        cmd += " 2>stderr";
        int rc = -1;
        std::string out = vemo::test::ProgramOutput("/bin/sh", {"-c", cmd}, &rc);
        if (status) *status = rc;
        return out;
    }
    std::string Stderr() { return vemo::test::ReadFile(work.path() / "stderr"); }
    std::string ShellLog() { return vemo::test::ReadFile(vemo::test::Root() / "shell.log"); }
    // The buttons 6, 1 and 0 of the skinned message box, where its skin puts them.
    std::map<int, SControl> SkinBoxButtons() {
        std::map<int, SControl> buttons;
        std::istringstream in(Run({"msgbox", "x", "--buttons", "okcancel", "--dump"}, ""));
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            std::string kind;
            int id = -1;
            SControl c;
            w >> kind >> id >> c.x >> c.y >> c.w >> c.h;
            if (kind == "control" && id >= 0 && id <= 6) buttons[id] = c;
        }
        return buttons;
    }
    std::string MessageBoxes() { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }

    std::vector<std::string> DuplicateArgs() { return {"duplicate", "--user", T(kUser), "--dump"}; }

    // The layout of the duplicate dialog as it opens.
    SDump Layout() { return ParseDump(Run(DuplicateArgs(), "snap open.png\n")); }

    std::set<std::wstring> Filed(const std::wstring& vun) {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(sb->GetLiteratureOfCategory(records, vun, kUser, L"", -1, -1), 0);
        std::set<std::wstring> guids;
        for (const auto& r : records) guids.insert(r->sLiterGuid);
        return guids;
    }

    rv::VaultWithSwitchboard vault;
    ISwitchboard* sb = nullptr;
    vemo::test::TempDir work{"dialog-run"};
    std::wstring unitA, unitB, folderA, folderA2, folderB;
    int m_doi = 0;
};

// Dark pixels (text) in a part of a snapshot.
size_t DarkPixels(const fs::path& png, int x, int y, int w, int h) {
    size_t dark = 0;
    for (uint32_t c : vemo::test::displayed::Rgb(png, x, y, w, h)) {
        if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) ++dark;
    }
    return dark;
}

TEST_F(DialogVaultTest, DuplicateDialogOpensWithTitleTickedAndRefusesNoCondition) {
    const SDump open = Layout();
    EXPECT_EQ(open.title, "查重");
    ASSERT_EQ(open.controls.count(220), 1u) << Stderr();
    EXPECT_EQ(open.controls.at(1019).text, "在所有打开的学习单元间进行查重");
    EXPECT_EQ(open.controls.at(1020).text, "注：请设置查重条件后，点“查重”按钮开始。");
    EXPECT_TRUE(open.controls.at(1011).checked);
    for (int id = 1012; id <= 1017; ++id) EXPECT_FALSE(open.controls.at(id).checked) << id;
    EXPECT_FALSE(open.controls.at(1022).enabled);
    EXPECT_TRUE(open.controls.at(1018).enabled);
    EXPECT_EQ(open.controls.at(1023).cls, "RichEdit20W");
    // Drawn: the ticked box has its mark, the others none; the list is empty and white.
    const fs::path png = work.path() / "open.png";
    const SControl& title = open.controls.at(1011);
    const SControl& authors = open.controls.at(1012);
    EXPECT_GT(DarkPixels(png, title.x + 2, title.y + 2, 9, title.h - 4), 4u);
    EXPECT_LT(DarkPixels(png, authors.x + 2, authors.y + 2, 9, authors.h - 4),
              DarkPixels(png, title.x + 2, title.y + 2, 9, title.h - 4));
    // (Above the horizontal bar the list's eight columns, wider than the list, give it.)
    const SControl& list = open.controls.at(220);
    constexpr int bar = 17;  // SM_CYHSCROLL
    EXPECT_EQ(DarkPixels(png, list.x + 4, list.y + 40, list.w - 8, list.h - 48 - bar), 0u);
    // The busy animation waits hidden, 32 x 32 in the middle of the dialog: its centre shows
    // the empty list.
    const std::string out = Run(DuplicateArgs(), "");
    const size_t busy = out.find(" PICTUREEXWND ");
    ASSERT_NE(busy, std::string::npos) << out;
    std::istringstream at(out.substr(busy + 14));
    int bx = 0, by = 0, bw = 0, bh = 0;
    at >> bx >> by >> bw >> bh;
    EXPECT_EQ(bw, 32);
    EXPECT_EQ(bh, 32);
    const auto centre = vemo::test::displayed::Rgb(png, bx + 16, by + 16, 1, 1);
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_EQ(centre[0], RGB(255, 255, 255));

    // Unticked, "查重" asks for a condition and starts nothing.
    const SDump none = ParseDump(Run(DuplicateArgs(), "answer IDOK\n" + Click(title) + Click(open.controls.at(1018))));
    EXPECT_NE(MessageBoxes().find("请设置查重条件再尝试"), std::string::npos)
        << MessageBoxes() << Stderr() << vemo::test::ReadFile(work.path() / "trace.txt") << vemo::test::ReadFile(work.path() / "script.txt");
    EXPECT_EQ(none.controls.at(1020).text, "注：请设置查重条件后，点“查重”按钮开始。");
    ASSERT_EQ(none.lists.size(), 1u);
    EXPECT_TRUE(none.lists[0].empty());
}

TEST_F(DialogVaultTest, SearchListsGroupsAndDeleteMovesTheSelectedRecordToTheRecycleBin) {
    const std::wstring a1 = Add(unitA, folderA, L"Deep Learning", L"Smith, John", L"first\n\n\n\nsecond");
    const std::wstring a2 = Add(unitA, folderA, L"Graph Theory", L"Doe, Jane");
    Add(unitA, folderA, L"", L"Roe, R");  // no title: no duplicate of anything
    Add(unitA, folderA, L"", L"Roe, R");
    const std::wstring b1 = Add(unitB, folderB, L"deep learning", L"John Smith");
    const std::wstring b2 = Add(unitB, folderB, L"GRAPH theory", L"Roe, R");
    const SDump open = Layout();
    const SControl& list = open.controls.at(220);
    const std::string search = Click(open.controls.at(1018));

    // Groups by title: units in GUID order; each row numbered, with its unit's name.
    const SDump found = ParseDump(Run(DuplicateArgs(), search + "snap found.png\n"));
    ASSERT_EQ(found.lists.size(), 1u) << Stderr();
    const auto& rows = found.lists[0];
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(found.controls.at(1020).text, "总共检索到 4 条相似题录");
    // The expected order: units by GUID, each unit's records as the server lists them.
    std::map<std::wstring, size_t> position;
    for (const auto& vun : std::set<std::wstring>{unitA, unitB}) {
        RecordList<SLiteratureInfo> listed;
        ASSERT_EQ(sb->GetLiteratureOfCategory(listed, vun, kUser, L"", -1, -1), 0);
        for (const auto& r : listed) position.emplace(r->sLiterGuid, position.size());
    }
    std::map<std::wstring, std::pair<std::string, std::string>> shown{
        {a1, {"Deep Learning", "甲单元"}}, {b1, {"deep learning", "乙单元"}},
        {a2, {"Graph Theory", "甲单元"}}, {b2, {"GRAPH theory", "乙单元"}}};
    std::vector<std::vector<std::wstring>> groups{{a1, b1}, {a2, b2}};
    auto before = [&](const std::wstring& x, const std::wstring& y) { return position.at(x) < position.at(y); };
    for (auto& g : groups) std::sort(g.begin(), g.end(), before);
    std::sort(groups.begin(), groups.end(), [&](const auto& x, const auto& y) { return before(x[0], y[0]); });
    std::vector<std::wstring> order;
    for (const auto& g : groups) order.insert(order.end(), g.begin(), g.end());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].cells.size(), 8u);
        EXPECT_EQ(rows[i].cells[0], std::to_string(i + 1));
        EXPECT_EQ(rows[i].cells[1], shown.at(order[i]).first);
        EXPECT_EQ(rows[i].cells[3], "2001");
        EXPECT_EQ(rows[i].cells[5], "期刊");
        EXPECT_EQ(rows[i].cells[6], shown.at(order[i]).second);
    }
    EXPECT_TRUE(found.controls.at(1018).enabled);
    EXPECT_TRUE(found.controls.at(1011).enabled);
    // The snapshot shows the four rows' text and nothing below them down to the horizontal bar.
    const fs::path png = work.path() / "found.png";
    for (const auto& r : rows) EXPECT_GT(DarkPixels(png, list.x + 4, r.top + 1, list.w - 8, r.height - 2), 20u);
    const int below = rows.back().top + rows.back().height;
    EXPECT_EQ(DarkPixels(png, list.x + 4, below + 2, list.w - 8, list.y + list.h - below - 6 - 17), 0u);

    // The second row selected: previewed, compare still off; the context menu's only item
    // "删除" moves it out of its folder into the recycle bin.
    const std::string secondRow = "click " + std::to_string(list.x + 60) + " " +
                                  std::to_string(rows[1].top + rows[1].height / 2) + "\n";
    const std::string rightClick = "click " + std::to_string(list.x + 60) + " " +
                                   std::to_string(rows[1].top + rows[1].height / 2) + " right\n";
    const std::wstring second = order[1];
    const std::wstring secondUnit = shown.at(second).second == "甲单元" ? unitA : unitB;
    ASSERT_TRUE(Filed(secondUnit).count(second));
    const SDump deleted = ParseDump(Run(DuplicateArgs(), search + secondRow + "answer IDYES\n" + rightClick + "key Down\nkey Return\n"));
    EXPECT_NE(MessageBoxes().find("是否从所在学习单元中删除该文献信息？"), std::string::npos);
    ASSERT_EQ(deleted.lists.size(), 1u);
    ASSERT_EQ(deleted.lists[0].size(), 3u) << Stderr();
    EXPECT_EQ(deleted.controls.at(1020).text, "总共检索到 3 条相似题录");
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(deleted.lists[0][i].cells[0], std::to_string(i + 1));
    EXPECT_EQ(deleted.lists[0][1].cells[1], shown.at(order[2]).first);
    EXPECT_FALSE(Filed(secondUnit).count(second));
    EXPECT_EQ(Filed(unitA).size() + Filed(unitB).size(), 5u);
}

TEST_F(DialogVaultTest, FolderModeListsARecordOncePerFolder) {
    const std::wstring a1 = Add(unitA, folderA, L"Filed Twice", L"Smith, John");
    Add(unitA, folderA, L"Filed Once", L"Doe, Jane");
    auto again = std::make_shared<SLiteratureInfo>();
    ASSERT_EQ(sb->GetLiteratureInfo(again, unitA, kUser, a1, -1, -1), 0);
    ASSERT_EQ(sb->AddLiterature(again, unitA, kUser, folderA2, 0, 1), 0);
    const SDump open = Layout();
    const std::string script = Click(open.controls.at(1011)) + Click(open.controls.at(1017)) + Click(open.controls.at(1018));
    const SDump found = ParseDump(Run(DuplicateArgs(), script));
    ASSERT_EQ(found.lists.size(), 1u);
    ASSERT_EQ(found.lists[0].size(), 2u) << Stderr();
    std::set<std::string> paths;
    for (const auto& r : found.lists[0]) {
        EXPECT_EQ(r.cells[1], "Filed Twice");
        paths.insert(r.cells[6]);
    }
    EXPECT_EQ(paths.size(), 2u);
    for (const auto& p : paths) EXPECT_NE(p.find("甲单元"), std::string::npos) << p;
}

TEST_F(DialogVaultTest, CompareEditsOneSideAndSavesOnlyThatRecord) {
    const std::wstring a1 = Add(unitA, folderA, L"Deep Learning", L"Smith, John");
    const std::wstring b1 = Add(unitB, folderB, L"deep learning", L"John Smith");
    auto read = [&](const std::wstring& vun, const std::wstring& guid) {
        auto r = std::make_shared<SLiteratureInfo>();
        EXPECT_EQ(sb->GetLiteratureInfo(r, vun, kUser, guid, -1, -1), 0);
        return r;
    };
    const auto rightBefore = read(unitB, b1);
    const std::vector<std::string> args{"compare", "--user", T(kUser), T(a1), T(b1), "--dump"};
    const SDump open = ParseDump(Run(args, "snap compare.png\n"));
    EXPECT_EQ(open.title, "文献信息比较");
    EXPECT_EQ(open.controls.at(1024).text, "学习单元：甲单元");
    EXPECT_EQ(open.controls.at(1025).text, "学习单元：乙单元");
    ASSERT_EQ(open.lists.size(), 2u) << Stderr();
    // Each side laid out for its type (journal): the type row, then the journal's field rows.
    const auto& left = open.lists[0];
    ExpectJournalLayout(left);
    const int titleRow = RowLabelled(left, "标题"), sourceRow = RowLabelled(left, "刊名");
    ASSERT_GE(titleRow, 0);
    ASSERT_GE(sourceRow, 0);
    EXPECT_EQ(left[titleRow].cells[1], "Deep Learning");
    EXPECT_EQ(open.lists[1][titleRow].cells[1], "deep learning");
    ASSERT_EQ(open.listControls.size(), 2u);
    const int leftX = open.listControls[0].x;
    EXPECT_LT(leftX, open.listControls[1].x);
    const fs::path png = work.path() / "compare.png";
    EXPECT_GT(DarkPixels(png, leftX + 110, left[titleRow].top + 1, 150, left[titleRow].height - 2), 20u);

    // Editing the left source ("刊名") and saving writes the left record only.
    const std::string cell = "click " + std::to_string(leftX + 160) + " " +
                             std::to_string(left[sourceRow].top + left[sourceRow].height / 2) + "\n";
    const SControl& save = open.controls.at(228);
    int status = -1;
    Run(args, cell + "type Nature\nkey Return\n" + Click(save), &status);
    EXPECT_EQ(status, 0) << Stderr();
    const auto leftAfter = read(unitA, a1);
    EXPECT_EQ(leftAfter->sSource, L"Nature");
    EXPECT_EQ(leftAfter->sMedia, L"Nature");
    EXPECT_EQ(leftAfter->sTitle, L"Deep Learning");
    const auto rightAfter = read(unitB, b1);
    EXPECT_EQ(rightAfter->sSource, rightBefore->sSource);
    EXPECT_EQ(rightAfter->sLocalModifyTime, rightBefore->sLocalModifyTime);

    // Cancel after an edit, answering No, writes nothing; a title of blanks refuses the save.
    Run(args, cell + "type Science\nkey Return\nanswer IDNO\n" + Click(open.controls.at(2)));
    EXPECT_EQ(read(unitA, a1)->sSource, L"Nature");
    const std::string titleCell = "click " + std::to_string(leftX + 160) + " " +
                                  std::to_string(left[titleRow].top + left[titleRow].height / 2) + "\n";
    Run(args, titleCell + "key Space\nkey Space\nkey Return\nanswer IDOK\n" + Click(save) + "answer IDNO\n");
    EXPECT_NE(MessageBoxes().find("标题不能为空"), std::string::npos) << MessageBoxes();
    EXPECT_EQ(read(unitA, a1)->sTitle, L"Deep Learning");
}

TEST_F(DialogVaultTest, ExportDialogShowsTheScopesWithTheirCountsAndWritesTheChosenOne) {
    const std::wstring sub = rv::SeedFolder(*sb, kUser, unitA, folderA, L"A1-1");
    Add(unitA, folderA, L"First", L"Smith, John");
    Add(unitA, folderA, L"Second", L"Doe, Jane");
    Add(unitA, sub, L"Third", L"Roe, R");
    Add(unitA, folderA2, L"Elsewhere", L"Poe, E");
    const std::vector<std::string> args{"export", "--user", T(kUser), "--unit", T(unitA), "--folder", T(folderA), "--dump"};
    const SDump open = ParseDump(Run(args, "snap export.png\n"));
    EXPECT_EQ(open.title, "导出题录");
    ASSERT_EQ(open.controls.count(201), 1u) << Stderr();
    EXPECT_EQ(open.controls.at(201).text, "导出所有题录 (4条)");
    EXPECT_EQ(open.controls.at(202).text, "导出当前选中题录 (0条)");
    EXPECT_EQ(open.controls.at(203).text, "导出当前文件夹中的题录 (2条)");
    EXPECT_EQ(open.controls.at(204).text, "导出当前文件夹及子文件夹中的题录 (3条)");
    // Nothing selected and scope 1 preferred: the whole unit is the choice.
    EXPECT_TRUE(open.controls.at(201).checked);
    EXPECT_FALSE(open.controls.at(202).checked);
    // In the documents folder, written with its own separators.
    EXPECT_EQ(open.controls.at(205).text, T((vemo::test::Root() / "User" / "Documents").wstring()) + "/导出题录.zyn");
    const fs::path png = work.path() / "export.png";
    const SControl& radio = open.controls.at(204);
    EXPECT_GT(DarkPixels(png, radio.x + 16, radio.y, radio.w - 16, radio.h), 30u);

    // The folder with its sub-folders, into a file chosen in the save dialog, as XML.
    const fs::path out = work.path() / "out.zyn";
    const std::string script = "answer " + out.string() + "\n" + Click(open.controls.at(206)) + Click(radio) +
                               "answer IDNO\n" + Click(open.controls.at(209));
    int status = -1;
    Run(args, script, &status);
    EXPECT_EQ(status, 0) << Stderr();
    const std::string xml = vemo::test::ReadFile(out);
    ASSERT_FALSE(xml.empty()) << Stderr() << MessageBoxes();
    for (const char* title : {"First", "Second", "Third"}) EXPECT_NE(xml.find(title), std::string::npos) << title;
    EXPECT_EQ(xml.find("Elsewhere"), std::string::npos);
    EXPECT_NE(MessageBoxes().find("成功导出 3 条题录信息到"), std::string::npos) << MessageBoxes();

    // Scope 2 without a selection is refused and writes nothing.
    const fs::path none = work.path() / "none.zyn";
    Run(args, "answer " + none.string() + "\n" + Click(open.controls.at(206)) + Click(open.controls.at(202)) +
                  "answer IDOK\n" + Click(open.controls.at(209)));
    EXPECT_NE(MessageBoxes().find("当前未选中题录，请重新选择。"), std::string::npos);
    EXPECT_FALSE(fs::exists(none));
}

TEST_F(DialogVaultTest, ImportDialogPreviewsTheFileAndImportsItIntoTheChosenFolder) {
    const fs::path file = fs::path(EXCHANGE_TEST_DATA) / "sciencedirect.ris";
    const std::vector<std::string> args{"import", "--user", T(kUser), "--unit", T(unitA), "--folder", T(folderA),
                                        "--file", file.string(), "--pace-ms", "0", "--dump"};
    const SDump open = ParseDump(Run(args, "snap import.png\n"));
    EXPECT_EQ(open.title, "导入题录");
    ASSERT_EQ(open.controls.count(211), 1u) << Stderr();
    EXPECT_EQ(open.controls.at(211).text, file.string());
    EXPECT_EQ(open.controls.at(213).text, "甲单元\\A1");
    EXPECT_EQ(open.controls.at(221).text, "预览结果：成功3条，失败0条。（提示：若导入出现乱码，则尝试更改文件编码）");
    EXPECT_TRUE(open.controls.at(214).enabled);
    ASSERT_EQ(open.lists.size(), 1u);
    ASSERT_EQ(open.lists[0].size(), 3u);
    EXPECT_EQ(open.lists[0][0].cells[0], "Deep learning for citation recommendation: A survey");
    EXPECT_EQ(open.lists[0][0].cells[2], "2021");
    // Drawn: the tree shows the units and the chosen folder, the preview its rows.
    const fs::path png = work.path() / "import.png";
    const SControl& tree = open.controls.at(233);
    EXPECT_GT(DarkPixels(png, tree.x + 2, tree.y + 2, tree.w - 4, tree.h / 3), 50u);
    const SControl& list = open.controls.at(220);
    for (const auto& r : open.lists[0]) EXPECT_GT(DarkPixels(png, list.x + 4, r.top + 1, list.w - 8, r.height - 2), 20u);

    // "仅导入题录": the progress window stores the records and reports them.
    int status = -1;
    Run(args, "answer IDOK\n" + Click(open.controls.at(214)), &status);
    EXPECT_EQ(status, 0) << Stderr();
    EXPECT_NE(MessageBoxes().find("导入题录完成，成功3条，已存在0条，失败0条。"), std::string::npos) << MessageBoxes() << Stderr();
    EXPECT_NE(vemo::test::ReadFile(work.path() / "trace.txt").find("导入题录"), std::string::npos);
    RecordList<SLiteratureInfo> filed;
    ASSERT_EQ(sb->GetLiteratureOfCategory(filed, unitA, kUser, folderA, -1, -1), 0);
    EXPECT_EQ(filed.size(), 3u);

    // Without a target the import asks for one.
    Run({"import", "--user", T(kUser), "--file", file.string(), "--dump"}, "answer IDOK\n" + Click(open.controls.at(214)));
    EXPECT_NE(MessageBoxes().find("请选择导入题录的位置！"), std::string::npos);
}

// The preview lists the entries that cannot be read after the records, with why; the result
// counts the records added, those the folder held already and the entries not read.
TEST_F(DialogVaultTest, ImportDialogListsTheEntriesItCannotReadAndCountsWhatTheFolderGained) {
    const fs::path file = fs::path(EXCHANGE_TEST_DATA) / "ris-exporters.ris";
    const std::vector<std::string> args{"import", "--user", T(kUser), "--unit", T(unitA), "--folder", T(folderA),
                                        "--file", file.string(), "--pace-ms", "0", "--dump"};
    const SDump open = ParseDump(Run(args, ""));
    ASSERT_EQ(open.controls.count(221), 1u) << Stderr();
    EXPECT_EQ(open.controls.at(221).text, "预览结果：成功6条，失败1条。（提示：若导入出现乱码，则尝试更改文件编码）");
    ASSERT_EQ(open.lists.size(), 1u);
    ASSERT_EQ(open.lists[0].size(), 7u);
    EXPECT_EQ(open.lists[0][4].cells[0], "Ice sheet dynamics of the last glacial maximum");
    EXPECT_EQ(open.lists[0][6].cells[0],
              "未能读取第7条（第96行）：没有标题：Journal Article; Nobody, N.; 2001; Journal Without Titles");

    Run(args, "answer IDOK\n" + Click(open.controls.at(214)));
    EXPECT_NE(MessageBoxes().find("导入题录完成，成功6条，已存在0条，失败1条。"), std::string::npos) << MessageBoxes();
    // Again into the same folder: every record is there already, nothing is added.
    Run(args, "answer IDOK\n" + Click(open.controls.at(214)));
    EXPECT_NE(MessageBoxes().find("导入题录完成，成功0条，已存在6条，失败1条。"), std::string::npos) << MessageBoxes();
    RecordList<SLiteratureInfo> filed;
    ASSERT_EQ(sb->GetLiteratureOfCategory(filed, unitA, kUser, folderA, -1, -1), 0);
    EXPECT_EQ(filed.size(), 6u);

    // A file none of whose entries can be read: each is a failure in the preview, as the
    // command line's import counts them, and the import finds nothing to store.
    const fs::path untitled = work.path() / "untitled.ris";
    vemo::test::WriteFile(untitled, "TY  - JOUR\r\nAU  - Li, Si\r\nPY  - 2010\r\nER  - \r\n\r\n"
                                    "TY  - BOOK\r\nAU  - Wang, Wu\r\nER  - \r\n\r\n"
                                    "TY  - JOUR\r\nJO  - Nowhere\r\nER  - \r\n");
    const std::vector<std::string> none{"import", "--user", T(kUser), "--unit", T(unitA), "--folder", T(folderA),
                                        "--file", untitled.string(), "--pace-ms", "0", "--dump"};
    const SDump unread = ParseDump(Run(none, ""));
    ASSERT_EQ(unread.controls.count(221), 1u) << Stderr();
    EXPECT_EQ(unread.controls.at(221).text, "预览结果：成功0条，失败3条。（提示：若导入出现乱码，则尝试更改文件编码）");
    ASSERT_EQ(unread.lists.size(), 1u);
    ASSERT_EQ(unread.lists[0].size(), 3u);
    for (const auto& row : unread.lists[0]) EXPECT_EQ(row.cells[0].rfind("未能读取第", 0), 0u) << row.cells[0];
    Run(none, "answer IDOK\n" + Click(unread.controls.at(214)));
    EXPECT_NE(MessageBoxes().find("没有找到匹配的记录，请确认您选择了正确的过滤器"), std::string::npos) << MessageBoxes();
}

TEST_F(DialogVaultTest, TwoSelectedRowsOpenTheComparison) {
    Add(unitA, folderA, L"Deep Learning", L"Smith, John");
    Add(unitB, folderB, L"deep learning", L"John Smith");
    const SDump open = Layout();
    const SControl& list = open.controls.at(220);
    const SDump found = ParseDump(Run(DuplicateArgs(), Click(open.controls.at(1018))));
    ASSERT_EQ(found.lists.size(), 1u);
    ASSERT_EQ(found.lists[0].size(), 2u);
    const auto& row = found.lists[0][0];
    const std::string firstRow =
        "click " + std::to_string(list.x + 60) + " " + std::to_string(row.top + row.height / 2) + "\n";
    // One row selected: no comparison; both: "题录比较" opens it on them.
    const SDump one = ParseDump(Run(DuplicateArgs(), Click(open.controls.at(1018)) + firstRow));
    EXPECT_FALSE(one.controls.at(1022).enabled);
    EXPECT_TRUE(one.lists[0][0].selected);
    const SDump compare =
        ParseDump(Run(DuplicateArgs(), Click(open.controls.at(1018)) + firstRow + "key ctrl+a\n" + Click(open.controls.at(1022))));
    EXPECT_EQ(compare.title, "文献信息比较") << Stderr();
    ASSERT_EQ(compare.lists.size(), 2u);
    std::set<std::string> units{compare.controls.at(1024).text, compare.controls.at(1025).text};
    EXPECT_EQ(units, (std::set<std::string>{"学习单元：甲单元", "学习单元：乙单元"}));
}

TEST_F(DialogVaultTest, ImportDialogMakesAndRenamesFoldersInTheTree) {
    const std::vector<std::string> args{"import", "--user", T(kUser), "--unit", T(unitA), "--folder", T(folderA), "--dump"};
    const SDump open = ParseDump(Run(args, "snap open.png\n"));
    ASSERT_EQ(open.controls.count(229), 1u) << Stderr();
    auto folders = [&](const std::wstring& parent) {
        RecordList<SLiteratureFolder> list;
        EXPECT_EQ(sb->GetLiteratureFolder(list, unitA, kUser, parent, -1), 0);
        std::set<std::wstring> names;
        for (const auto& f : list) names.insert(f->sCategoryName);
        return names;
    };
    // "新建文献夹" makes a folder under the selected one.
    EXPECT_TRUE(folders(folderA).empty());
    Run(args, Click(open.controls.at(229)));
    EXPECT_EQ(folders(folderA).size(), 1u) << Stderr() << MessageBoxes();
    // F2 on the selected folder edits its label: a good name is stored, a bad one refused.
    Run(args, "key F2\ntype Renamed\nkey Return\n");
    EXPECT_TRUE(folders(unitA).count(L"Renamed")) << Stderr() << MessageBoxes();
    Run(args, "key F2\ntype a&b\nanswer IDOK\nkey Return\nkey Escape\n");
    EXPECT_NE(MessageBoxes().find("名称不能包含"), std::string::npos) << MessageBoxes();
    EXPECT_TRUE(folders(unitA).count(L"Renamed"));
}

TEST_F(DialogVaultTest, ImportDialogChoosesTheFileAndItsEncoding) {
    const std::vector<std::string> args{"import", "--user", T(kUser), "--unit", T(unitA), "--folder", T(folderA), "--dump"};
    const SDump open = ParseDump(Run(args, "snap open.png\n"));
    ASSERT_EQ(open.controls.count(212), 1u) << Stderr();
    EXPECT_EQ(open.controls.at(211).text, "");
    EXPECT_EQ(open.controls.at(221).text, "预览结果：成功0条，失败0条。（提示：若导入出现乱码，则尝试更改文件编码）");
    // The open-file dialog's answer is read, detected and previewed.
    const fs::path file = fs::path(EXCHANGE_TEST_DATA) / "sciencedirect.ris";
    const SDump chosen = ParseDump(Run(args, "answer " + file.string() + "\n" + Click(open.controls.at(212))));
    EXPECT_EQ(chosen.controls.at(211).text, file.string());
    EXPECT_EQ(chosen.controls.at(210).text, "RIS");
    EXPECT_EQ(chosen.controls.at(222).text, "ANSI");
    ASSERT_EQ(chosen.lists.size(), 1u);
    EXPECT_EQ(chosen.lists[0].size(), 3u);
    // "编码" opens the encoding menu under the button: "Unicode" reads the bytes as UTF-16.
    const SDump unicode = ParseDump(Run(args, "answer " + file.string() + "\n" + Click(open.controls.at(212)) +
                                                  Click(open.controls.at(217)) + "key Down\nkey Down\nkey Return\n"));
    EXPECT_EQ(unicode.controls.at(222).text, "Unicode");
    EXPECT_NE(unicode.controls.at(221).text.find("成功0条"), std::string::npos) << unicode.controls.at(221).text;
    // Files of any size are taken: exactly 10 MB is read whole, one byte more a piece at a
    // time, with the same preview, and imported by the progress window piece by piece.
    const fs::path big = work.path() / "big.ris";
    const std::string record = vemo::test::ReadFile(file);
    for (size_t size : {size_t{10485760}, size_t{10485761}}) {
        SCOPED_TRACE(size);
        vemo::test::WriteFile(big, record + std::string(size - record.size(), '\n'));
        const SDump fits = ParseDump(Run(args, "answer " + big.string() + "\n" + Click(open.controls.at(212))));
        EXPECT_EQ(fits.controls.at(211).text, big.string());
        EXPECT_EQ(fits.controls.at(221).text, "预览结果：成功3条，失败0条。（提示：若导入出现乱码，则尝试更改文件编码）");
        ASSERT_EQ(fits.lists.size(), 1u);
        EXPECT_EQ(fits.lists[0].size(), 3u);
    }
    EXPECT_EQ(MessageBoxes().find("请选择小于10M的文件。"), std::string::npos) << MessageBoxes();
    const std::vector<std::string> bigArgs{"import", "--user", T(kUser), "--unit", T(unitA), "--folder", T(folderA),
                                           "--file", big.string(), "--pace-ms", "0", "--dump"};
    Run(bigArgs, "answer IDOK\n" + Click(open.controls.at(214)));
    EXPECT_NE(MessageBoxes().find("导入题录完成，成功3条，已存在0条，失败0条。"), std::string::npos) << MessageBoxes() << Stderr();
    RecordList<SLiteratureInfo> filed;
    ASSERT_EQ(sb->GetLiteratureOfCategory(filed, unitA, kUser, folderA, -1, -1), 0);
    EXPECT_EQ(filed.size(), 3u);
}

// Every operation of IBibliography opens its dialog (the trace shows its caption) and the
// script closes it; the export without a folder works on the unit; the note export without
// Word and with Internet Explorer below 7 refuses with its box and opens nothing.
TEST_F(DialogVaultTest, BibliographyOperationsOpenTheirDialogs) {
    Add(unitA, folderA, L"Deep Learning", L"Smith, John");
    Add(unitA, folderA2, L"Another folder", L"Doe, Jane");
    const std::string file = (fs::path(EXCHANGE_TEST_DATA) / "sciencedirect.ris").string();
    struct SCase {
        std::vector<std::string> args;
        std::string caption;
    };
    const SCase cases[] = {
        {{"import", "--unit", T(unitA), "--folder", T(folderA), "--file", file}, "导入题录"},
        {{"export", "--unit", T(unitA)}, "导出题录"},
        {{"duplicates", "--unit", T(unitA)}, "查重"},
        {{"export-logs"}, "导出日志"},
        {{"new", "--unit", T(unitA), "--folder", T(folderA)}, "新建题录"},
        {{"select-dir", "--unit", T(unitA), "--folder", T(folderA)}, "导入题录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = {"bibliography"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("--dump");
        fs::remove(work.path() / "trace.txt");
        int rc = -1;
        const std::string out = Run(args, "", &rc);
        EXPECT_EQ(rc, 0) << Stderr();
        EXPECT_NE(out.find("dialog " + c.caption + "\n"), std::string::npos) << out << Stderr();
        EXPECT_NE(out.find("done\n"), std::string::npos);
        const std::string trace = vemo::test::ReadFile(work.path() / "trace.txt");
        EXPECT_NE(trace.find("shown\t"), std::string::npos) << trace;
        EXPECT_NE(trace.find("\t" + c.caption + "\t"), std::string::npos) << trace;
        EXPECT_NE(trace.find("destroyed\t"), std::string::npos) << trace;
    }
    // No folder: the unit stands for it, so the folder scopes count what the unit holds itself.
    const SDump viaBib = ParseDump(Run({"bibliography", "export", "--unit", T(unitA), "--dump"}, ""));
    const SDump direct = ParseDump(Run({"export", "--user", T(kUser), "--unit", T(unitA), "--folder", T(unitA), "--dump"}, ""));
    ASSERT_EQ(viaBib.controls.count(203), 1u);
    EXPECT_EQ(viaBib.controls.at(203).text, direct.controls.at(203).text);
    EXPECT_EQ(viaBib.controls.at(204).text, direct.controls.at(204).text);
    EXPECT_TRUE(viaBib.controls.at(201).checked);  // nothing selected, scope 1 preferred

    fs::remove(work.path() / "trace.txt");
    int rc = -1;
    const std::string out = Run({"bibliography", "export-notes", "--unit", T(unitA)}, "", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("done"), std::string::npos);
    EXPECT_NE(MessageBoxes().find("您的操作系统中IE版本过低以及未安装Word导致无法正常导出笔记。"), std::string::npos)
        << MessageBoxes();
    EXPECT_NE(MessageBoxes().find("请将IE升级到7.0及以上版本或者安装Word后重试。"), std::string::npos);
    EXPECT_EQ(vemo::test::ReadFile(work.path() / "trace.txt").find("shown\t"), std::string::npos);
}

// The new-record dialog: the viewer laid out for a journal article; "保存" stores the typed
// fields in the given folder under a key of its own; a blank title is refused; "另存为"
// stores into the folder chosen in the folder chooser.
TEST_F(DialogVaultTest, NewRecordDialogStoresTheTypedRecord) {
    const std::vector<std::string> args{"bibliography", "new", "--unit", T(unitA), "--folder", T(folderA), "--dump"};
    const SDump open = ParseDump(Run(args, "snap new.png\n"));
    EXPECT_EQ(open.title, "新建题录");
    ASSERT_EQ(open.lists.size(), 1u) << Stderr();
    const auto& rows = open.lists[0];
    ExpectJournalLayout(rows);
    const int titleRow = RowLabelled(rows, "标题"), sourceRow = RowLabelled(rows, "刊名");
    ASSERT_GE(titleRow, 0);
    ASSERT_GE(sourceRow, 0);
    const SControl& list = open.listControls.at(0);
    const SControl& save = open.controls.at(228);
    const SControl& saveAs = open.controls.at(243);
    EXPECT_EQ(save.text, "保存");
    EXPECT_EQ(saveAs.text, "另存为");
    EXPECT_EQ(open.controls.at(2).text, "取消");
    // Laid out: the viewer above the buttons, its labels drawn, its value column empty.
    EXPECT_LT(list.y + list.h, save.y);
    EXPECT_LT(save.x + save.w, saveAs.x);
    const fs::path png = work.path() / "new.png";
    EXPECT_GT(DarkPixels(png, list.x + 4, rows[titleRow].top + 1, 90, rows[titleRow].height - 2), 20u);
    EXPECT_EQ(DarkPixels(png, list.x + 110, rows[titleRow].top + 1, 300, rows[titleRow].height - 2), 0u);
    EXPECT_GT(DarkPixels(png, save.x + 4, save.y + 3, save.w - 8, save.h - 6), 10u);

    auto cell = [&](int row) {
        return "click " + std::to_string(list.x + 200) + " " + std::to_string(rows[row].top + rows[row].height / 2) + "\n";
    };
    auto filed = [&](const std::wstring& folder) {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(sb->GetLiteratureOfCategory(records, unitA, kUser, folder, -1, -1), 0);
        return records;
    };
    // A title of blanks is refused and nothing is stored.
    Run(args, cell(titleRow) + "key Space\nkey Space\nanswer IDOK\n" + Click(save));
    EXPECT_NE(MessageBoxes().find("标题不能为空"), std::string::npos) << MessageBoxes();
    EXPECT_TRUE(filed(folderA).empty());

    // Typed and saved: in the folder, the source in both of its fields, a key of 32 digits.
    int status = -1;
    const std::string out =
        Run(args, cell(titleRow) + "type A new record\n" + cell(sourceRow) + "type Nature\n" + Click(save),
            &status);
    EXPECT_EQ(status, 0) << Stderr();
    EXPECT_NE(out.find("result 1\n"), std::string::npos) << out;
    const auto stored = filed(folderA);
    ASSERT_EQ(stored.size(), 1u) << Stderr() << MessageBoxes();
    EXPECT_EQ(stored[0]->sTitle, L"A new record");
    EXPECT_EQ(stored[0]->sSource, L"Nature");
    EXPECT_EQ(stored[0]->sMedia, L"Nature");
    EXPECT_EQ(stored[0]->sStyle, L"5");
    EXPECT_EQ(stored[0]->sDOI.size(), 32u);
    EXPECT_EQ(stored[0]->sDOI.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos) << T(stored[0]->sDOI);

    // The same title again is another record (another key); cancelled, the result is 2.
    Run(args, cell(titleRow) + "type A new record\n" + Click(save));
    const auto twice = filed(folderA);
    ASSERT_EQ(twice.size(), 2u) << MessageBoxes();
    EXPECT_NE(twice[0]->sDOI, twice[1]->sDOI);
    EXPECT_NE(Run(args, Click(open.controls.at(2))).find("result 2\n"), std::string::npos);

    // A unit the data server does not know: the failure is shown with its reason and the
    // dialog stays with what was typed.
    const std::vector<std::string> nowhere{"bibliography", "new", "--unit", "NOSUCHUNIT", "--folder", "NOSUCHFOLDER", "--dump"};
    const SDump failed = ParseDump(Run(nowhere, cell(titleRow) + "type Kept\nanswer IDOK\n" + Click(save)));
    EXPECT_NE(MessageBoxes().find("新建题录失败。"), std::string::npos) << MessageBoxes();
    ASSERT_EQ(failed.lists.size(), 1u);
    EXPECT_EQ(failed.lists[0][titleRow].cells[1], "Kept");
    EXPECT_EQ(failed.title, "新建题录");

    // The type row's drop list: each choice lays out that type's rows at once ("会议论文" one
    // below "期刊", then "学位论文"). A thesis then stores type 3 and its school in the source
    // fields.
    // (The second click is elsewhere in the cell: the same point again would be a double click.)
    const std::string toThesis = cell(0) + "key Down\n" + "click " + std::to_string(list.x + 260) + " " +
                                 std::to_string(rows[0].top + rows[0].height / 2) + "\nkey Down\n";
    const SDump thesis = ParseDump(Run(args, toThesis));
    ASSERT_EQ(thesis.lists.size(), 1u) << Stderr();
    const auto& thesisRows = thesis.lists[0];
    ASSERT_FALSE(thesisRows.empty());
    EXPECT_EQ(thesisRows[0].cells[1], "学位论文");
    const int thesisTitle = RowLabelled(thesisRows, "标题"), school = RowLabelled(thesisRows, "学位授予单位");
    ASSERT_GE(thesisTitle, 0);
    ASSERT_GE(school, 0);
    EXPECT_LT(RowLabelled(thesisRows, "刊名"), 0);
    auto thesisCell = [&](int row) {
        return "click " + std::to_string(list.x + 200) + " " +
               std::to_string(thesisRows[row].top + thesisRows[row].height / 2) + "\n";
    };
    Run(args, toThesis + thesisCell(thesisTitle) + "type A thesis\n" + thesisCell(school) + "type Tsinghua\n" + Click(save));
    const auto withThesis = filed(folderA);
    ASSERT_EQ(withThesis.size(), 3u) << MessageBoxes() << Stderr();
    bool sawThesis = false;
    for (const auto& r : withThesis) {
        if (r->sTitle != L"A thesis") continue;
        sawThesis = true;
        EXPECT_EQ(r->sStyle, L"3");
        EXPECT_EQ(r->sSource, L"Tsinghua");
        EXPECT_EQ(r->sMedia, L"Tsinghua");
    }
    EXPECT_TRUE(sawThesis);

    // "另存为" from a unit without a folder: the chooser opens on the unit (expanded), Down
    // selects its only folder, Enter chooses it.
    const std::vector<std::string> onUnitB{"bibliography", "new", "--unit", T(unitB), "--dump"};
    const std::string chooser = Run(onUnitB, cell(titleRow) + "type Saved elsewhere\n" + Click(saveAs) +
                                                 "snap chooser.png\nkey Down\nkey Return\n");
    EXPECT_NE(chooser.find("result 1\n"), std::string::npos) << chooser << Stderr();
    RecordList<SLiteratureInfo> elsewhere;
    ASSERT_EQ(sb->GetLiteratureOfCategory(elsewhere, unitB, kUser, folderB, -1, -1), 0);
    ASSERT_EQ(elsewhere.size(), 1u) << MessageBoxes();
    EXPECT_EQ(elsewhere[0]->sTitle, L"Saved elsewhere");
    EXPECT_EQ(filed(folderA).size(), 3u);
    const std::string trace = vemo::test::ReadFile(work.path() / "trace.txt");
    EXPECT_NE(trace.find("\t新建题录\t"), std::string::npos) << trace;
    // The chooser was drawn: its tree shows the units and folders.
    EXPECT_GT(DarkPixels(work.path() / "chooser.png", 10, 30, 250, 60), 50u);
}

// The unit and folder chooser: the preset folder selected, its choice written back with the
// download flag of the button; a unit cannot be chosen; a folder that is not there leaves
// nothing chosen and the buttons off; a folder and a unit made in it are stored.
TEST_F(DialogVaultTest, SelectDirectoryChoosesAFolderAndMakesNewOnes) {
    auto args = [&](const std::wstring& folder, std::vector<std::string> more = {}) {
        std::vector<std::string> a{"bibliography", "select-dir", "--unit", T(unitA), "--folder", T(folder), "--dump"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const SDump open = ParseDump(Run(args(folderA), "snap select.png\n"));
    EXPECT_EQ(open.title, "导入题录");
    ASSERT_EQ(open.controls.count(233), 1u) << Stderr();
    EXPECT_EQ(open.controls.at(216).text, "请选择导入题录的位置");
    const SControl& tree = open.controls.at(233);
    const SControl& only = open.controls.at(228);
    const SControl& download = open.controls.at(1032);
    // The skin's new-unit and new-folder windows.
    const SControl& newUnit = open.controls.at(900122);
    const SControl& newFolder = open.controls.at(900123);
    EXPECT_TRUE(only.enabled);
    EXPECT_TRUE(download.enabled);
    EXPECT_TRUE(newFolder.enabled);
    // The two new buttons below the tree at its edges; the choice buttons below them.
    EXPECT_EQ(newUnit.x, tree.x);
    EXPECT_EQ(newUnit.y, tree.y + tree.h + 11);
    EXPECT_EQ(newUnit.w, 105);
    EXPECT_EQ(newFolder.x + newFolder.w, tree.x + tree.w);
    EXPECT_LT(newUnit.y + newUnit.h, only.y);
    const fs::path png = work.path() / "select.png";
    EXPECT_GT(DarkPixels(png, tree.x + 2, tree.y + 2, tree.w - 4, tree.h / 3), 50u);
    for (const SControl* b : {&newUnit, &newFolder, &only, &download})
        EXPECT_GT(DarkPixels(png, b->x + 4, b->y + 3, b->w - 8, b->h - 6), 10u) << b->text;

    // "导入并下载" on the preset folder writes it back with flag 1.
    const std::string chosen = Run(args(folderA), Click(download));
    EXPECT_NE(chosen.find("result 1\nchosen " + T(unitA) + " " + T(folderA) + " 1\n"), std::string::npos) << chosen;
    // From B1 up to its unit: the choice is off; Enter then cancels and nothing is written back.
    const std::vector<std::string> onB1{"bibliography", "select-dir", "--unit", T(unitB), "--folder", T(folderB), "--dump"};
    const SDump onUnit = ParseDump(Run(onB1, "key Up\n"));
    EXPECT_EQ(onUnit.selected.at(233), "乙单元");
    EXPECT_FALSE(onUnit.controls.at(228).enabled);
    EXPECT_FALSE(onUnit.controls.at(1032).enabled);
    EXPECT_TRUE(onUnit.controls.at(900123).enabled);
    const std::string unit = Run(onB1, "key Up\nkey Return\n");
    EXPECT_NE(unit.find("result 2\nchosen " + T(unitB) + " " + T(folderB) + " -1\n"), std::string::npos) << unit;
    // Only the unit preset: it is selected (no choice yet), Down reaches its folder and
    // "仅导入题录" chooses it with flag 0.
    const std::vector<std::string> onB{"bibliography", "select-dir", "--unit", T(unitB), "--dump"};
    const SDump unitOnly = ParseDump(Run(onB, ""));
    EXPECT_EQ(unitOnly.selected.at(233), "乙单元");
    EXPECT_FALSE(unitOnly.controls.at(228).enabled);
    const std::string next = Run(onB, "key Down\n" + Click(only));
    EXPECT_NE(next.find("result 1\nchosen " + T(unitB) + " " + T(folderB) + " 0\n"), std::string::npos) << next;

    // A folder that is not there: nothing selected, the buttons off until a node is.
    const SDump missing = ParseDump(Run(args(L"NOSUCHFOLDER"), ""));
    EXPECT_FALSE(missing.controls.at(228).enabled);
    EXPECT_FALSE(missing.controls.at(1032).enabled);
    EXPECT_FALSE(missing.controls.at(900123).enabled);

    // A title names the window and the group.
    const SDump titled = ParseDump(Run(args(folderA, {"--title", "移动题录"}), ""));
    EXPECT_EQ(titled.title, "移动题录");
    EXPECT_EQ(titled.controls.at(216).text, "请选择移动题录的位置");

    // "新建文献夹" under A1: stored, shown when announced with its label open; the typed name
    // is stored too.
    auto folders = [&](const std::wstring& parent) {
        RecordList<SLiteratureFolder> list;
        EXPECT_EQ(sb->GetLiteratureFolder(list, unitA, kUser, parent, -1), 0);
        std::set<std::wstring> names;
        for (const auto& f : list) names.insert(f->sCategoryName);
        return names;
    };
    Run(args(folderA), Click(newFolder) + "key Escape\n");
    RecordList<SLiteratureFolder> made;
    ASSERT_EQ(sb->GetLiteratureFolder(made, unitA, kUser, folderA, -1), 0);
    ASSERT_EQ(made.size(), 1u) << Stderr() << MessageBoxes();
    EXPECT_EQ(made[0]->sCategoryName, L"新建文献夹1");
    // Its label edited (F2 on the preset node): the name is stored; a bad one is refused with
    // the name rule's message and the folder keeps its name.
    const std::wstring madeGuid = made[0]->sCategoryGuid;
    const SDump renamed = ParseDump(Run(args(madeGuid), "key F2\ntype Made here\nkey Return\n"));
    EXPECT_EQ(renamed.selected.at(233), "Made here");
    EXPECT_EQ(folders(folderA), std::set<std::wstring>{L"Made here"}) << Stderr() << MessageBoxes();
    Run(args(madeGuid), "key F2\ntype a#b\nanswer IDOK\nkey Return\nkey Escape\n");
    EXPECT_NE(MessageBoxes().find("名称不能包含"), std::string::npos) << MessageBoxes();
    EXPECT_EQ(folders(folderA), std::set<std::wstring>{L"Made here"});

    // "新建学习单元": a unit stored, first in the tree and selected (so not a choice).
    RecordList<SVunInfo> before;
    ASSERT_EQ(sb->GetAllVun(before, kUser, -1), 0);
    const SDump withUnit = ParseDump(Run(args(folderA), Click(newUnit)));
    RecordList<SVunInfo> after;
    ASSERT_EQ(sb->GetAllVun(after, kUser, -1), 0);
    EXPECT_EQ(after.size(), before.size() + 1) << MessageBoxes();
    EXPECT_FALSE(withUnit.controls.at(228).enabled);
}

// A learning unit made in either chooser (the location chooser and the import dialog) is
// reported to the web service as usage record 1 with the unit's name, through the web-access
// program the dialog's process starts.
TEST_F(DialogVaultTest, AUnitMadeInAChooserIsReportedWithItsName) {
    vault.ReleaseCloudGateStandIn();
    vemo::test::UsageCodes usage;
    const std::vector<std::string> selectDir{"bibliography", "select-dir", "--unit", T(unitA), "--folder", T(folderA),
                                             "--dump"};
    const SDump chooser = ParseDump(Run(selectDir, ""));
    ASSERT_EQ(chooser.controls.count(900122), 1u) << Stderr();
    Run(selectDir, Click(chooser.controls.at(900122)));
    const std::vector<std::string> import{"import", "--user", T(kUser), "--unit", T(unitA), "--folder", T(folderA), "--dump"};
    const SDump dialog = ParseDump(Run(import, ""));
    ASSERT_EQ(dialog.controls.count(1010), 1u) << Stderr();
    Run(import, Click(dialog.controls.at(1010)));
    RecordList<SVunInfo> units;
    ASSERT_EQ(sb->GetAllVun(units, kUser, -1), 0);
    std::set<std::string> made;
    for (const auto& u : units)
        if (u->sVunName.rfind(L"新建学习单元", 0) == 0) made.insert("1 " + T(u->sVunName));
    ASSERT_EQ(made.size(), 2u) << MessageBoxes();
    ASSERT_TRUE(usage.WaitFor(2)) << Stderr();
    const auto records = usage.Records();
    EXPECT_EQ(std::set<std::string>(records.begin(), records.end()), made);
}

// The web capture's page save: the dialog preset with the page and its folder; the address
// alone is stored as a web-page record there; without a folder nothing can be confirmed; a
// note is refused with its box when an address is given.
TEST_F(DialogVaultTest, SavePageDialogStoresTheAddressInTheChosenFolder) {
    const std::vector<std::string> args{"savehtml", "page", "--unit", T(unitA), "--folder", T(folderA),
                                        "--title", "Example page", "--url", "http://example.org/a", "--dump"};
    const SDump open = ParseDump(Run(args, "snap page.png\n"));
    EXPECT_EQ(open.title, "保存网页--Vemo Lumio");
    ASSERT_EQ(open.controls.count(1008), 1u) << Stderr();
    EXPECT_EQ(open.controls.at(1003).text, "Example page");
    EXPECT_EQ(open.controls.at(1004).text, "http://example.org/a");
    EXPECT_TRUE(open.controls.at(1005).checked);
    EXPECT_FALSE(open.controls.at(1006).checked);
    EXPECT_TRUE(open.controls.at(1008).enabled);
    EXPECT_EQ(open.selected.at(233), "A1");
    EXPECT_NE(open.controls.at(213).text.find("A1"), std::string::npos) << open.controls.at(213).text;
    const SControl& tree = open.controls.at(233);
    const fs::path png = work.path() / "page.png";
    EXPECT_GT(DarkPixels(png, tree.x + 2, tree.y + 2, tree.w - 4, tree.h / 3), 50u);
    const SControl& url = open.controls.at(1004);
    EXPECT_GT(DarkPixels(png, url.x, url.y, url.w, url.h), 30u);

    int status = -1;
    const std::string out =
        Run(args, Click(open.controls.at(1006)) + "answer IDOK\n" + Click(open.controls.at(1008)), &status);
    EXPECT_EQ(status, 0) << Stderr();
    EXPECT_NE(out.find("result 1\n"), std::string::npos) << out;
    EXPECT_NE(MessageBoxes().find("保存网页资料成功"), std::string::npos) << MessageBoxes();
    RecordList<SLiteratureInfo> filed;
    ASSERT_EQ(sb->GetLiteratureOfCategory(filed, unitA, kUser, folderA, -1, -1), 0);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0]->sTitle, L"Example page");
    EXPECT_EQ(filed[0]->sLink, L"http://example.org/a");
    EXPECT_EQ(filed[0]->sStyle, L"6");

    // No folder given: nothing is selected and "确定" stays off; cancelled, the result is 2.
    const SDump none = ParseDump(Run({"savehtml", "page", "--unit", T(unitA), "--dump"}, ""));
    EXPECT_FALSE(none.controls.at(1008).enabled);
    EXPECT_NE(Run({"savehtml", "page", "--unit", T(unitA)}, Click(open.controls.at(2))).find("result 2\n"),
              std::string::npos);

    const std::string note = Run({"savehtml", "note", "--unit", T(unitA), "--url", "http://example.org/a"}, "answer IDOK\n");
    EXPECT_NE(note.find("result false\n"), std::string::npos) << note;
    EXPECT_NE(MessageBoxes().find("请先选择需要添加的笔记内容"), std::string::npos) << MessageBoxes();
}

// The HTML of a Word document as the note export writes it (UTF-16LE after the byte-order mark
// FF FE); empty for a file without that mark.
std::wstring WordDocumentPage(const fs::path& doc) {
    const std::string bytes = vemo::test::ReadFile(doc);
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return L"";
    return vemo::text::DecodeUtf16LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 2, (bytes.size() - 2) / 2);
}

// The note export with Word present: the window proposes the unit's document; the chosen
// notes go into the template's body as a Word (HTML) document, by creation time, with their
// details and without their scripts; the result box opens only what the user asks for; a
// name with "#" is refused and an existing document replaced only when confirmed.
TEST_F(DialogVaultTest, NoteExportWritesTheChosenNotesIntoTheTemplate) {
    PretendWordIsInstalled();
    const fs::path templ = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "exportnote.html";
    fs::create_directories(templ.parent_path());
    vemo::test::WriteFile(templ, "<html><head><title>导出笔记</title></head><body></body></html>");
    const std::wstring literature = Add(unitA, folderA, L"Deep Learning", L"Smith, John;Doe, Jane;");
    auto note = [&](const std::wstring& title, const std::wstring& html, const std::wstring& text,
                    const std::wstring& created) {
        auto n = std::make_shared<SNoteInfo>();
        n->sLiterGuid = literature;
        n->sVunGuid = unitA;
        n->sTitle = title;
        n->sHtmlContent = html;
        n->sTxtContent = text;
        n->sCreateTime = created;
        n->sPosID = L"pos-" + title.substr(0, 1);
        n->sNoteGuid = L"0000000000000000000000000000000" + title.substr(0, 1);
        EXPECT_EQ(sb->AddNote(n, {L"甲"}, unitA, kUser, 0), 0);
        return n->sNoteGuid;
    };
    // What a captured page may carry that would run in the document goes.
    const std::wstring first = note(L"First <note>",
                                    L"<p onclick=\"steal()\">Hello <b>world</b><script>alert(1)</script></p>"
                                    L"<a href=\"javascript:go()\">l</a>",
                                    L"", L"2020-01-02 10:00:00");
    const std::wstring second = note(L"Second", L"", L"plain & text", L"2020-01-01 10:00:00");
    ASSERT_FALSE(first.empty());
    const std::vector<std::string> args{"bibliography", "export-notes", "--unit", T(unitA), "--select",
                                        T(first) + "," + T(second), "--dump"};
    const SDump open = ParseDump(Run(args, "snap notes.png\n"));
    EXPECT_EQ(open.title, "导出笔记");
    ASSERT_EQ(open.controls.count(421), 1u) << Stderr();
    EXPECT_EQ(open.controls.at(403).text, "（共2篇）");
    EXPECT_TRUE(open.controls.at(401).checked);
    EXPECT_TRUE(open.controls.at(411).checked);
    EXPECT_FALSE(open.controls.at(412).enabled);  // no Internet Explorer 7: no web archive
    const std::string documents = T((vemo::test::Root() / "User" / "Documents").wstring());
    EXPECT_EQ(open.controls.at(421).text, documents + "\\Lumio\\甲单元.doc");
    const fs::path png = work.path() / "notes.png";
    const SControl& path = open.controls.at(421);
    EXPECT_GT(DarkPixels(png, path.x + 2, path.y + 2, path.w - 4, path.h - 4), 50u);
    for (int id : {401, 411, 431, 441, 1}) {
        const SControl& c = open.controls.at(id);
        EXPECT_GT(DarkPixels(png, c.x, c.y, c.w, c.h), 10u) << id;
    }

    // Exported; "打开" of the result box opens the document just written, and nothing else.
    const auto box = SkinBoxButtons();
    ASSERT_EQ(box.size(), 3u);
    int status = -1;
    Run(args, Click(open.controls.at(1)) + Click(box.at(6)), &status);
    EXPECT_EQ(status, 0) << Stderr();
    const std::string opened = ShellLog();
    const fs::path lumio = vemo::test::Root() / "User" / "Documents" / "Lumio";
    EXPECT_NE(opened.find("\tOpen\t" + (lumio / "甲单元.doc").string() + "\t"), std::string::npos) << opened;
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 1) << opened;
    const fs::path doc = vemo::test::Root() / "User" / "Documents" / "Lumio" / "甲单元.doc";
    const std::string bytes = vemo::test::ReadFile(doc);
    ASSERT_GT(bytes.size(), 2u) << Stderr();
    const std::wstring html = WordDocumentPage(doc);
    const size_t body = html.find(L"<body><!--笔记开始--><h2>1.Second</h2>");
    EXPECT_NE(body, std::wstring::npos) << T(html);
    EXPECT_GT(html.find(L"<h2>2.First &#60;note&#62;</h2>"), body);
    EXPECT_NE(html.find(L"<span class='bold'>字数：</span>12</div>"), std::wstring::npos);  // "Hello world" and "l"
    EXPECT_NE(html.find(L"<span class='bold'>标签：</span> 甲</div>"), std::wstring::npos);
    EXPECT_NE(html.find(L"<span class='bold'>来源：</span>Deep Learning(Smith, John,Doe, Jane, 2001)</div>"),
              std::wstring::npos);
    EXPECT_NE(html.find(L"<div class='content'>plain &#38; text</div>"), std::wstring::npos);
    EXPECT_NE(html.find(L"<div class='content'><p>Hello <b>world</b></p><a>l</a></div><!--笔记结束--></body></html>"),
              std::wstring::npos);

    // The document exists: "No" keeps it; a name with "#" is refused.
    Run(args, "answer IDNO\n" + Click(open.controls.at(1)));
    EXPECT_NE(MessageBoxes().find("已存在,要替换它吗?"), std::string::npos) << MessageBoxes();
    EXPECT_EQ(vemo::test::ReadFile(doc), bytes);
    const fs::path bad = work.path() / "a#b.doc";
    Run(args, "answer " + bad.string() + "\n" + Click(open.controls.at(422)) + "answer IDOK\n" + Click(open.controls.at(1)));
    EXPECT_NE(MessageBoxes().find("文件名不能包含"), std::string::npos) << MessageBoxes();
    EXPECT_FALSE(fs::exists(bad));

    // "打开所在文件夹" shows the document's folder; "关闭" opens nothing.
    Run(args, "answer IDYES\n" + Click(open.controls.at(1)) + Click(box.at(1)));
    EXPECT_NE(ShellLog().find("\topen\texplorer.exe\t" + lumio.string() + "/\t"), std::string::npos) << ShellLog();
    const std::string before = ShellLog();
    Run(args, "answer IDYES\n" + Click(open.controls.at(1)) + Click(box.at(0)));
    EXPECT_EQ(ShellLog(), before);
    // Without its template the export fails: its box has the one button "确定", and neither
    // a document nor a temporary file is left under the chosen name.
    fs::remove(templ);
    const fs::path failed = work.path() / "failed.doc";
    Run(args, "answer " + failed.string() + "\n" + Click(open.controls.at(422)) + Click(open.controls.at(1)) +
                  Click(box.at(1)),
        &status);
    EXPECT_EQ(status, 0) << Stderr();
    EXPECT_FALSE(fs::exists(failed));
    EXPECT_FALSE(fs::exists(work.path() / "failed.doc.part"));
    EXPECT_EQ(ShellLog(), before);
}

void PretendInternetExplorerIsInstalled() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"software\\Microsoft\\Internet Explorer", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring value = L"9.11.19041.0";
    ASSERT_EQ(RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Two notes with a picture of one name: each document shows each note its own picture, read
// only from the note's folder; a reference out of that folder is left out. The web archive
// parses (Python's email package) as the page followed by each picture once, every picture
// reference of the page naming one of its parts. Nothing temporary is left beside the document.
TEST_F(DialogVaultTest, NoteExportKeepsEachNotesPicturesApart) {
    PretendWordIsInstalled();
    PretendInternetExplorerIsInstalled();
    const fs::path templ = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "exportnote.html";
    fs::create_directories(templ.parent_path());
    vemo::test::WriteFile(templ, "<html><head></head><body></body></html>");
    std::wstring sync;
    ASSERT_EQ(sb->GetSyncRootPath(sync, unitA, kUser), 0);
    const fs::path notes = fs::path(vemo::platform::NativePath(sync)) / "Notes";
    vemo::test::WriteFile(notes / "pos-A" / "Note" / "图 1.png", "picture of A");
    vemo::test::WriteFile(notes / "pos-B" / "Note" / "图 1.png", "picture of B");
    vemo::test::WriteFile(notes / "secret.png", "outside the note");
    const std::wstring html = L"<p><IMG src=\"./Note/图 1.png\"><IMG src=\"./Note/../../secret.png\">"
                              L"<IMG src=\"./Note/gone.png\"><IMG src=\"" + sync + L"Notes\\secret.png\"></p>";
    std::vector<std::string> ids;
    for (const wchar_t* key : {L"A", L"B"}) {
        auto n = std::make_shared<SNoteInfo>();
        n->sVunGuid = unitA;
        n->sTitle = std::wstring(L"Note ") + key;
        n->sHtmlContent = html + (key[0] == L'A' ? L"<IMG src=\"./Note/图 1.png\">" : L"");
        n->sCreateTime = key[0] == L'A' ? L"2020-01-01 10:00:00" : L"2020-01-02 10:00:00";
        n->sPosID = std::wstring(L"pos-") + key;
        n->sNoteGuid = std::wstring(L"0000000000000000000000000000000") + key;
        ASSERT_EQ(sb->AddNote(n, {}, unitA, kUser, 0), 0);
        ids.push_back(T(n->sNoteGuid));
    }
    const fs::path out = work.path() / "out";
    fs::create_directories(out);
    const std::vector<std::string> args{"bibliography", "export-notes", "--unit", T(unitA), "--select", ids[0] + "," + ids[1],
                                        "--dump"};
    const SDump open = ParseDump(Run(args, ""));
    ASSERT_EQ(open.controls.count(412), 1u) << Stderr();
    ASSERT_TRUE(open.controls.at(412).enabled);
    const auto box = SkinBoxButtons();
    ASSERT_EQ(box.size(), 3u);
    auto exportTo = [&](const fs::path& file, bool archive) {
        Run(args, (archive ? Click(open.controls.at(412)) : "") + "answer " + file.string() + "\n" +
                      Click(open.controls.at(422)) + Click(open.controls.at(1)) + Click(box.at(0)));
    };
    // The Word document: each note's reference names its own copy, the others are emptied.
    const fs::path doc = out / "notes.doc";
    exportTo(doc, false);
    const std::wstring page = WordDocumentPage(doc);
    ASSERT_FALSE(page.empty()) << Stderr();
    std::vector<std::wstring> sources;
    for (size_t at = page.find(L"src=\""); at != std::wstring::npos; at = page.find(L"src=\"", at + 5))
        sources.push_back(page.substr(at + 5, page.find(L'"', at + 5) - at - 5));
    ASSERT_EQ(sources.size(), 9u) << T(page);
    const std::string expected[] = {"picture of A", "", "", "", "picture of A", "picture of B", "", "", ""};
    for (size_t i = 0; i < sources.size(); ++i) {
        if (expected[i].empty()) EXPECT_EQ(sources[i], L"") << i;
        else EXPECT_EQ(vemo::test::ReadFile(vemo::platform::NativePath(sources[i])), expected[i]) << i << " " << T(sources[i]);
    }
    EXPECT_NE(sources[0], sources[5]);

    // The web archive, read by an independent parser.
    const fs::path mht = out / "notes.mht";
    exportTo(mht, true);
    const fs::path check = work.path() / "mht.py";
    vemo::test::WriteFile(check,
                          "import email, email.policy, re, sys\n"
                          "m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)\n"
                          "print('type', m.get_content_type())\n"
                          "parts = list(m.iter_parts())\n"
                          "print('first', parts[0].get_content_type())\n"
                          "for p in parts[1:]:\n"
                          "    print('part', p['Content-Location'], p.get_content().decode())\n"
                          "for s in re.findall(r'src=\"([^\"]*)\"', parts[0].get_content()):\n"
                          "    print('src', s)\n");
    if (!vemo::test::Needs(fs::exists("/usr/bin/python3"), "python3 is not installed")) GTEST_SKIP() << "python3 is not installed";
    int rc = -1;
    const std::string parsed = vemo::test::ProgramOutput("/usr/bin/python3", {check.string(), mht.string()}, &rc);
    ASSERT_EQ(rc, 0) << parsed;
    std::istringstream lines(parsed);
    std::map<std::string, std::string> parts;
    std::vector<std::string> refs;
    std::string line, type, first;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        const std::string kind = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (kind == "type") type = rest;
        else if (kind == "first") first = rest;
        else if (kind == "part") {
            const size_t sep = rest.find(' ');
            EXPECT_TRUE(parts.emplace(rest.substr(0, sep), rest.substr(sep + 1)).second) << rest;  // each once
        } else if (kind == "src") refs.push_back(rest);
    }
    EXPECT_EQ(type, "multipart/related") << parsed;
    EXPECT_EQ(first, "text/html");
    EXPECT_EQ(parts.size(), 2u) << parsed;
    ASSERT_EQ(refs.size(), 9u) << parsed;
    for (size_t i = 0; i < refs.size(); ++i) {
        if (expected[i].empty()) EXPECT_EQ(refs[i], "") << i;
        else EXPECT_EQ(parts[refs[i]], expected[i]) << i << " " << refs[i];
    }
    EXPECT_EQ(refs[0], refs[4]);
    // Only the two documents are in their folder.
    std::vector<std::string> written;
    for (const auto& f : fs::directory_iterator(out)) written.push_back(f.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"notes.doc", "notes.mht"}));
}

// The template: one of exactly 10,240 bytes is used; one byte more, a missing or empty one or
// one without "<body></body>" fails the export, leaving no document.
// The note export window opened directly with a user's choices preset: the passed notes in
// title order with two detail lines (a golden document body), grouped by literature in
// creation order, or every note of the unit; a cancelled window writes nothing.
TEST_F(DialogVaultTest, NoteExportPresetsChooseScopeSortAndDetails) {
    const fs::path templ = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "exportnote.html";
    fs::create_directories(templ.parent_path());
    vemo::test::WriteFile(templ, "<html><head><title>t</title></head><body></body></html>");
    const std::wstring deep = Add(unitA, folderA, L"Deep Learning", L"Smith, John");
    const std::wstring graph = Add(unitA, folderA, L"Graph Theory", L"Doe, Jane");
    auto note = [&](const std::wstring& title, const std::wstring& literature, const std::wstring& html,
                    const std::wstring& text, const std::wstring& created) {
        auto n = std::make_shared<SNoteInfo>();
        n->sLiterGuid = literature;
        n->sVunGuid = unitA;
        n->sTitle = title;
        n->sHtmlContent = html;
        n->sTxtContent = text;
        n->sCreateTime = created;
        n->sNoteGuid = L"0000000000000000000000000000" + title.substr(0, 4);
        EXPECT_EQ(sb->AddNote(n, {}, unitA, kUser, 0), 0);
        std::shared_ptr<SNoteInfo> stored;
        EXPECT_EQ(sb->GetNoteInfo(stored, unitA, kUser, n->sNoteGuid, 0, -1), 0);
        return stored ? stored : n;
    };
    const auto beta = note(L"Beta", deep, L"<p>b</p>", L"", L"2020-01-03 10:00:00");
    const auto alpha = note(L"Alph", graph, L"", L"a & b", L"2020-01-01 10:00:00");
    const auto gamma = note(L"Gamm", deep, L"<p onclick=\"x()\">g<script>s()</script></p>", L"", L"2020-01-02 10:00:00");
    note(L"Delt", L"", L"", L"not passed", L"2020-01-04 10:00:00");
    const std::string passed = T(beta->sNoteGuid) + "," + T(alpha->sNoteGuid) + "," + T(gamma->sNoteGuid);
    auto args = [&](const fs::path& doc, const std::string& scope, int sort, int details) {
        return std::vector<std::string>{"note-export", "--user", T(kUser), "--unit", T(unitA), "--notes", passed,
                                        "--mht", "0", "--format", "doc", "--path", doc.string(), "--scope", scope,
                                        "--sort", std::to_string(sort), "--details", std::to_string(details)};
    };
    const fs::path layoutDoc = work.path() / "layout.doc";
    std::vector<std::string> layoutArgs = args(layoutDoc, "passed", 0, 3);
    layoutArgs.push_back("--dump");
    const std::string layoutOut = Run(layoutArgs, "");
    const SDump open = ParseDump(layoutOut);
    ASSERT_EQ(open.controls.count(1), 1u) << Stderr();
    EXPECT_EQ(open.controls.at(403).text, "（共3篇）");
    EXPECT_EQ(open.controls.at(421).text, layoutDoc.string());  // the preset path
    EXPECT_TRUE(open.controls.at(444).checked);                 // title order
    EXPECT_TRUE(open.controls.at(431).checked);
    EXPECT_TRUE(open.controls.at(432).checked);
    EXPECT_FALSE(open.controls.at(433).checked);
    EXPECT_NE(layoutOut.find("result -1\n"), std::string::npos) << layoutOut;  // closed: nothing written
    EXPECT_FALSE(fs::exists(layoutDoc));
    const auto box = SkinBoxButtons();
    ASSERT_EQ(box.count(0), 1u);
    const std::string confirm = Click(open.controls.at(1)) + Click(box.at(0));

    // Title order, the title and creation lines only.
    const fs::path byTitle = work.path() / "by-title.doc";
    const std::string out = Run(args(byTitle, "passed", 0, 0x03), confirm);
    EXPECT_NE(out.find("exported " + byTitle.string() + "\nresult 1\n"), std::string::npos) << out << Stderr();
    auto fragment = [](int n, const std::shared_ptr<SNoteInfo>& note, const std::wstring& content) {
        return L"<!--笔记开始--><h2>" + std::to_wstring(n) + L"." + note->sTitle +
               L"</h2><div class='lists'><div><span class='bold'>创建时间：</span>" + note->sCreateTime +
               L"</div></div><div class='content'>" + content + L"</div><!--笔记结束-->";
    };
    EXPECT_EQ(WordDocumentPage(byTitle), L"<html><head><title>t</title></head><body>" + fragment(1, alpha, L"a &#38; b") +
                                             fragment(2, beta, L"<p>b</p>") + fragment(3, gamma, L"<p>g</p>") +
                                             L"</body></html>");

    // Grouped by literature: creation order, a heading whenever the literature changes.
    const fs::path grouped = work.path() / "grouped.doc";
    Run(args(grouped, "passed", 4, 0x01), confirm);
    const std::wstring page = WordDocumentPage(grouped);
    const size_t graphAt = page.find(L"<h1>《Graph Theory》</h1><!--笔记开始--><h2>1.Alph</h2>");
    const size_t deepAt = page.find(L"<h1>《Deep Learning》</h1><!--笔记开始--><h2>1.Gamm</h2>");
    ASSERT_NE(graphAt, std::wstring::npos) << T(page);
    ASSERT_NE(deepAt, std::wstring::npos) << T(page);
    EXPECT_LT(graphAt, deepAt);
    EXPECT_GT(page.find(L"<h2>2.Beta</h2>"), deepAt);

    // The whole unit: the note not passed too.
    const fs::path unit = work.path() / "unit.doc";
    Run(args(unit, "unit", 2, 0x01), confirm);
    const std::wstring all = WordDocumentPage(unit);
    size_t notes = 0;
    for (size_t at = all.find(L"<!--笔记开始-->"); at != std::wstring::npos; at = all.find(L"<!--笔记开始-->", at + 1)) ++notes;
    EXPECT_EQ(notes, 4u) << T(all);
    EXPECT_NE(all.find(L"not passed"), std::wstring::npos);

    // The template is read in the system's code page: a GBK one keeps its Chinese.
    vemo::test::WriteFile(templ, vemo::text::ConvertToCodePage(L"<html><head><title>导出笔记</title></head><body></body></html>", 936));
    const fs::path gbk = work.path() / "gbk.doc";
    int status = -1;
    Run(args(gbk, "passed", 0, 0x01), confirm, &status, "VEMO_ANSI_CODEPAGE=936 ");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(WordDocumentPage(gbk).find(L"<html><head><title>导出笔记</title></head><body><!--笔记开始-->"), 0u)
        << T(WordDocumentPage(gbk));
}

TEST_F(DialogVaultTest, NoteExportTemplateLimits) {
    PretendWordIsInstalled();
    const fs::path templ = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "exportnote.html";
    fs::create_directories(templ.parent_path());
    auto n = std::make_shared<SNoteInfo>();
    n->sVunGuid = unitA;
    n->sTitle = L"Only";
    n->sTxtContent = L"text";
    n->sCreateTime = L"2020-01-01 10:00:00";
    n->sNoteGuid = L"0000000000000000000000000000000A";
    ASSERT_EQ(sb->AddNote(n, {}, unitA, kUser, 0), 0);
    const std::vector<std::string> args{"bibliography", "export-notes", "--unit", T(unitA), "--select", T(n->sNoteGuid),
                                        "--dump"};
    const SDump open = ParseDump(Run(args, ""));
    ASSERT_EQ(open.controls.count(422), 1u) << Stderr();
    const auto box = SkinBoxButtons();
    ASSERT_EQ(box.size(), 3u);
    auto sized = [](size_t size) {
        const std::string head = "<html><head><title>", tail = "</title></head><body></body></html>";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    const struct {
        const char* name;
        bool present;
        std::string bytes;
        bool exported;
    } cases[] = {
        {"at-limit", true, sized(10240), true},
        {"over-limit", true, sized(10241), false},  // logged with its size
        {"missing", false, "", false},
        {"empty", true, "", false},
        {"no-body", true, "<html><body>x</body></html>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(templ);
        if (c.present) vemo::test::WriteFile(templ, c.bytes);
        const fs::path doc = work.path() / (std::string(c.name) + ".doc");
        // The result box's button 1 is "打开所在文件夹" after a success and "确定" after a failure.
        const std::string before = ShellLog();
        Run(args, "answer " + doc.string() + "\n" + Click(open.controls.at(422)) + Click(open.controls.at(1)) +
                      Click(box.at(1)));
        EXPECT_EQ(fs::exists(doc), c.exported) << Stderr();
        EXPECT_FALSE(fs::exists(doc.string() + ".part"));
        EXPECT_EQ(ShellLog() != before, c.exported) << ShellLog();
        if (c.exported) {
            const std::wstring page = WordDocumentPage(doc);
            EXPECT_EQ(page.find(L"<html><head><title>xxx"), 0u);
            EXPECT_NE(page.find(L"<div class='content'>text</div>"), std::wstring::npos);
        }
    }
    EXPECT_NE(vemo::test::ProcessLogText().find("长度（10241）大于10240"), std::string::npos);
}

// The key of a new record: the MD5 of "title_<milliseconds since start>" in the ANSI code page
// (GBK here) with its terminating zero, the milliseconds read while "保存" was handled.
TEST_F(DialogVaultTest, NewRecordKeyIsTheAnsiTitleAndTicks) {
    const std::vector<std::string> args{"bibliography", "new", "--unit", T(unitA), "--folder", T(folderA), "--dump"};
    const SDump open = ParseDump(Run(args, ""));
    ASSERT_EQ(open.lists.size(), 1u) << Stderr();
    const auto& rows = open.lists[0];
    const int titleRow = RowLabelled(rows, "标题");
    ASSERT_GE(titleRow, 0);
    const SControl& list = open.listControls.at(0);
    const std::string cell =
        "click " + std::to_string(list.x + 200) + " " + std::to_string(rows[titleRow].top + rows[titleRow].height / 2) + "\n";
    const DWORD before = timeGetTime();
    int status = -1;
    Run(args, cell + "type 新题录\n" + Click(open.controls.at(228)), &status, "VEMO_ANSI_CODEPAGE=936 ");
    const DWORD after = timeGetTime();
    EXPECT_EQ(status, 0) << Stderr();
    RecordList<SLiteratureInfo> records;
    ASSERT_EQ(sb->GetLiteratureOfCategory(records, unitA, kUser, folderA, -1, -1), 0);
    ASSERT_EQ(records.size(), 1u) << Stderr() << MessageBoxes();
    EXPECT_EQ(records[0]->sTitle, L"新题录");
    const std::string gbk = vemo::text::ConvertToCodePage(L"新题录_", 936);
    ASSERT_EQ(gbk.size(), 7u);
    bool found = false;
    for (DWORD ms = before; ms <= after && !found; ++ms) {
        std::string text = gbk + std::to_string(static_cast<int>(ms));
        text.push_back('\0');
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        ASSERT_EQ(EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr), 1);
        char hex[33] = {};
        for (unsigned i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02X", digest[i]);
        found = T(records[0]->sDOI) == hex;
    }
    EXPECT_TRUE(found) << T(records[0]->sDOI) << " not from " << before << ".." << after;
}

// Each dialog shown on an X display (Xvfb) draws what it draws headless, and the screen shows
// it: the duplicate check after a search, the others as they open.
TEST_F(DialogVaultTest, DialogsShownUnderXvfbLikeHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    PretendWordIsInstalled();
    const std::wstring a1 = Add(unitA, folderA, L"Deep Learning", L"Smith, John");
    const std::wstring b1 = Add(unitB, folderB, L"deep learning", L"John Smith");
    const SDump open = Layout();
    const std::string file = (fs::path(EXCHANGE_TEST_DATA) / "sciencedirect.ris").string();
    struct SCase {
        std::vector<std::string> args;
        std::string input;
    };
    const SCase cases[] = {
        {{"duplicate", "--user", T(kUser)}, Click(open.controls.at(1018))},
        {{"compare", "--user", T(kUser), T(a1), T(b1)}, ""},
        {{"import", "--user", T(kUser), "--unit", T(unitA), "--folder", T(folderA), "--file", file}, ""},
        {{"export", "--user", T(kUser), "--unit", T(unitA), "--folder", T(folderA)}, ""},
        {{"export-logs"}, ""},
        {{"bibliography", "new", "--unit", T(unitA), "--folder", T(folderA)}, ""},
        {{"bibliography", "select-dir", "--unit", T(unitA), "--folder", T(folderA)}, ""},
        {{"savehtml", "page", "--unit", T(unitA), "--folder", T(folderA), "--url", "http://example.org/"}, ""},
        {{"bibliography", "export-notes", "--unit", T(unitA)}, ""},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        std::vector<std::string> headlessArgs = c.args;
        headlessArgs.push_back("--dump");  // closes the dialog when the script has ended
        Run(headlessArgs, c.input + "snap headless.png\n");
        const fs::path shown = work.path() / ("shown-" + std::to_string(index++));
        fs::create_directories(shown);
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-citeforge-dialog", c.args,
                                                      c.input + "snap snap.png\nsnap done.png\nwait 600000\n", "true"),
                  0);
        CImage headless;
        ASSERT_TRUE(SUCCEEDED(headless.Load((work.path() / "headless.png").wstring().c_str())));
        const int w = headless.GetWidth(), h = headless.GetHeight();
        const auto drawn = vemo::test::displayed::Rgb(work.path() / "headless.png", 0, 0, w, h);
        const auto snapped = vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, w, h);
        ASSERT_EQ(snapped.size(), drawn.size()) << vemo::test::ReadFile(shown / "stderr");
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (snapped[i] != drawn[i] && differ++ == 0) first = i;
        }
        EXPECT_EQ(differ, 0u) << "first at " << first % w << "," << first / w;
        // The screen shows the same client area somewhere: found by a grid of its pixels.
        const auto screen = vemo::test::displayed::Rgb(shown / "root.png", 0, 0, 1920, 1080);
        ASSERT_EQ(screen.size(), 1920u * 1080u);
        bool seen = false;
        for (int y = 0; y + h <= 1080 && !seen; ++y) {
            for (int x = 0; x + w <= 1920 && !seen; ++x) {
                bool match = true;
                for (int j = 0; j < h && match; j += 7) {
                    for (int i = 0; i < w && match; i += 5) match = screen[(y + j) * 1920 + x + i] == drawn[j * w + i];
                }
                seen = match;
            }
        }
        EXPECT_TRUE(seen) << "the dialog's client area is not on the screen";
    }
}

}  // namespace
