// The record pages of the detail panel as a user drives them in host-gridview-page over the real
// data server under the test's root: remarks saved, added, deleted and renamed as the stored
// XML shows them afterwards, stored texts that do not parse left alone, the summary written
// alone beside another process's change, the empty panel and the folder chooser; the pages'
// layout from --dump and their pixels from --snap.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/SummaryEditDlg.h"
#include "Code/GridView/TransferList.h"
#include "Code/GridView/VerticalSplitDlg.h"
#include "Code/GridView/tests/ListFixture.h"
#include "Common/Markup/HtmlText.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Code/GridView/AdjunctDlg.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

using gridview_test::Fields;
using gridview_test::Lines;

namespace {

// The seed program, the fixture's switchboard calls and the started pages must all name this same
// user, otherwise a page would be asked for records that were seeded under another one.
const std::string kUser = "paginator";

// Ids, names and program output are kept as UTF-8 in these tests, while the switchboard and the
// window calls take wide strings, so values cross over here.
std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

// One "control" line of a dump, filled by Page from nine fields: the tag, id, class, left, top,
// right, bottom, text and a mark that is 1 when checked.
struct SControl {
    int id = 0;
    std::string cls, text;
    RECT rect{};
    bool checked = false;
};

// What one run of the page host printed, sorted by the tag that starts each line. Entries of rows
// and nodes keep that tag as element 0, so the data starts at index 1. The meaning of the later
// fields depends on the page: field 4 of a row is the selected mark for remarks, but the link for
// attachments.
struct SPageRun {
    int status = -1;
    std::vector<SControl> controls;
    std::vector<std::vector<std::string>> rows, nodes;
    std::map<std::string, std::string> store;
    std::vector<std::string> lines;
    // Gives the first control with this id, or nullptr when the dump had none, which the tests
    // also use to check that something is hidden. The pointer leads into controls, so it ends when
    // the run is destroyed or assigned again.
    const SControl* Control(int id) const {
        for (const auto& c : controls)
            if (c.id == id) return &c;
        return nullptr;
    }
};

class RecordPages : public ::testing::Test {
protected:
    // The vault has to run before anything is written to it, and the user is set before the
    // seeding. When an ASSERT fails in here gtest skips the test body, so the tests may count on a
    // unit and at least two record keys.
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        SetSyncroName(W(kUser));
        ZySysUser::Instance().SetUser(W(kUser));
        int status = -1;
        // The seed program prints JSON that names what it created. The ids are taken from there,
        // so the tests hold no fixed ones.
        const std::string out =
            vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", kUser, "--folders", "2", "--records", "2"}, &status);
        ASSERT_EQ(status, 0);
        Json::Value seed;
        std::istringstream in(out);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) << out;
        unit = seed["units"][0]["guid"].asString();
        // Records of all folders go into one flat list in the order printed, so keys[0] and
        // keys[1] need not lie in the same folder.
        for (const Json::Value& f : seed["units"][0]["folders"]) {
            folders.push_back(f["guid"].asString());
            folderNames.push_back(f["name"].asString());
            for (const Json::Value& r : f["records"]) keys.push_back(r["guid"].asString());
        }
        ASSERT_GE(keys.size(), 2u);
        // Later expectations are built on this title: the new remark "2论文", the attachment row
        // "论文" and the renamed file "论文.pdf". Changing it means changing them too.
        SetTitle(keys[0], L"论文");
    }

    // The mask goes with the field that is set: 0x2 with the title here, 0x100 with the summary
    // and 0x200 with the path in the tests below. Leaving the bit out would leave the field out of
    // the update.
    void SetTitle(const std::string& key, const std::wstring& title) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sLiterGuid = W(key);
        r->sTitle = title;
        r->nMask = 0x2;
        ASSERT_EQ(vault.sb().UpdateLiteratureInfo(r, W(unit), W(kUser), L""), 0);
    }
    // Stores the text exactly as given, without looking whether it is XML, which lets a test plant
    // remarks that do not parse. In the appendix record 0x10 goes with the remarks and 0x8 with
    // the attachments.
    void SetRemarks(const std::string& key, const std::wstring& xml) {
        auto r = std::make_shared<SLiteratureRelate>();
        r->sLiterGuid = W(key);
        r->sRemark = xml;
        r->nMask = 0x10;
        ASSERT_EQ(vault.sb().UpdateLiteratureAppendix(r, W(unit), W(kUser), L"", 1), 0);
    }
    // Reads straight from the switchboard rather than through a page, so it shows what was really
    // stored. The check is an EXPECT because gtest's ASSERT cannot be used in a function that
    // returns a value.
    std::wstring StoredRemarks(const std::string& key) {
        std::shared_ptr<SLiteratureRelate> r;
        EXPECT_EQ(vault.sb().GetLiteratureAppendix(r, W(unit), W(kUser), W(key), -1), 0);
        return r ? r->sRemark : L"";
    }
    // Never returns null: after a failed read the EXPECT reports it and callers get an empty
    // record, so they can go on with -> at once.
    std::shared_ptr<SLiteratureInfo> Stored(const std::string& key) {
        std::shared_ptr<SLiteratureInfo> r;
        EXPECT_EQ(vault.sb().GetLiteratureInfo(r, W(unit), W(kUser), W(key), -1, -1), 0);
        return r ? r : std::make_shared<SLiteratureInfo>();
    }

    // Runs the page host once as a program of its own and parses what it prints. A script reaches
    // it through a file named in the environment; without a script the page is just opened and
    // dumped. Each call is a fresh page, so whatever carries over from one call to the next went
    // through the store.
    SPageRun Page(std::vector<std::string> args, const std::string& script = "") {
        const auto file = vemo::test::Root() / "page-script.txt";
        if (!script.empty()) {
            vemo::test::WriteFile(file, script);
            setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
            setenv("VEMO_FAKE_CLOCK", "1", 1);
        }
        SPageRun run;
        const std::string out = vemo::test::ProgramOutput("host-gridview-page", args, &run.status);
        // Both variables are cleared after the run, because the environment is inherited and the
        // next page would otherwise replay this script.
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_FAKE_CLOCK");
        for (const auto& line : Lines(out)) {
            // Every line is kept in raw form as well, including those whose tag is not known
            // below.
            run.lines.push_back(line);
            const auto f = Fields(line);
            // A control line with another number of fields is passed over here, so a change of the
            // dump's format shows up as missing controls.
            if (f[0] == "control" && f.size() == 9) {
                SControl c;
                c.id = std::atoi(f[1].c_str());
                c.cls = f[2];
                c.rect = RECT{std::atoi(f[3].c_str()), std::atoi(f[4].c_str()), std::atoi(f[5].c_str()),
                              std::atoi(f[6].c_str())};
                c.text = f[7];
                c.checked = f[8] == "1";
                run.controls.push_back(c);
            } else if (f[0] == "row") {
                run.rows.push_back(f);
            } else if (f[0] == "node") {
                run.nodes.push_back(f);
            } else if ((f[0] == "remark" || f[0] == "adjunct" || f[0] == "file_path") && f.size() == 2) {
                run.store[f[0]] = f[1];
            }
        }
        return run;
    }
    // Puts the verb first, then the user, unit and record that the pages about a record need, then
    // extras such as --dump or --snap with its file.
    std::vector<std::string> Args(const std::string& verb, const std::string& key,
                                  const std::vector<std::string>& more = {}) {
        std::vector<std::string> a{verb, "--user", kUser, "--unit", unit, "--literature", key};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }

    recordvault_test::VaultWithSwitchboard vault;
    std::string unit;
    // folders and folderNames run in parallel: the same index is the same folder.
    std::vector<std::string> folders, folderNames, keys;
};

// Gives the middle of a control as the "x y" text that a script's click takes. A rectangle from
// 448,0 to 640,420 gives "544 210". A missing control gives "0 0", so building a script does not
// follow a null pointer.
std::string Centre(const SControl* c) {
    if (!c) return "0 0";
    return std::to_string((c->rect.left + c->rect.right) / 2) + " " + std::to_string((c->rect.top + c->rect.bottom) / 2);
}

}  // namespace

// Where the remark page's controls lie, side by side in 640 x 420: the editor left, the bar,
// the list right (taken from a dump, so the scripts follow the layout).
struct SRemarkSpots {
    // Each of these is an "x y" pair from Centre, ready to be put behind "click ".
    std::string title, content, save, add;
    int listLeft = 0;
    // Rows are 24 pixels high and 12 is the middle of the first. With listLeft at 448, Row(0) is
    // "508 12" and Row(2) is "508 60". An index past the last row gives a point on the empty part
    // of the list, which the rename cases click to leave the edit field.
    std::string Row(int i) const { return std::to_string(listLeft + 60) + " " + std::to_string(12 + 24 * i); }
};

TEST_F(RecordPages, RemarkEditsAreStoredAsTheXmlShows) {
    // A first run without a script only measures; the clicks of all cases are then built from its
    // rectangles.
    const auto layout = Page(Args("remarks", keys[0], {"--dump"}));
    ASSERT_EQ(layout.status, 0);
    SRemarkSpots at;
    // The ids used here: 271 is the title field, 272 the content, 228 the save button, 230 the add
    // button and 111 the list.
    at.title = Centre(layout.Control(271));
    at.content = Centre(layout.Control(272));
    at.save = Centre(layout.Control(228));
    at.add = Centre(layout.Control(230));
    ASSERT_NE(layout.Control(111), nullptr);
    at.listLeft = layout.Control(111)->rect.left;

    // Each case plants stored remarks, plays one script and then compares the stored XML, the rows
    // and the message shown. In the second case, for instance, End puts the caret behind "a",
    // typing makes it "ab", and the add button stores that before it raises LastID from 1 to 2 and
    // names the new remark "2论文".
    struct {
        const char* name;
        std::wstring stored;
        // In the menu of a right-clicked row, two Downs and Return reach the delete command and
        // three reach the rename command, so a new menu entry above them would send these scripts
        // to the wrong one.
        std::string script;
        // In the deletion case LastID starts at 3, remark 3 is deleted and one is added. The
        // result has ID 3 and LastID 3 again, not 4, so the counter must have gone back to 2 in
        // between.
        std::wstring expected;
        std::vector<std::string> rows;  // title and value of each row afterwards
    } cases[] = {
        {"the first save makes ID 1 and LastID 1", L"",
         "click " + at.title + "\ntype 甲\nclick " + at.content + "\ntype body\nclick " + at.save + "\n",
         LR"(<RemarkInfo LastID="1"><RemarkData ID="1" Title="甲" Type="1">body</RemarkData></RemarkInfo>)",
         {"甲\t1"}},
        {"a new remark saves the open one and is titled LastID + 1 and the record's title",
         LR"(<RemarkInfo LastID="1"><RemarkData ID="1" Title="A" Type="1">a</RemarkData></RemarkInfo>)",
         "click " + at.Row(0) + "\nclick " + at.content + "\nkey End\ntype b\nclick " + at.add + "\n",
         LR"(<RemarkInfo LastID="2"><RemarkData ID="1" Title="A" Type="1">ab</RemarkData>)"
         LR"(<RemarkData ID="2" Title="2论文" Type="1"/></RemarkInfo>)",
         {"A\t1", "2论文\t2"}},
        {"deleting the remark holding LastID frees its number for the next one",
         LR"(<RemarkInfo LastID="3"><RemarkData ID="1" Title="A" Type="1">a</RemarkData>)"
         LR"(<RemarkData ID="2" Title="B" Type="1">b</RemarkData><RemarkData ID="3" Title="C" Type="1">c</RemarkData></RemarkInfo>)",
         "click " + at.Row(2) + " right\nkey Down\nkey Down\nkey Return\nclick " + at.add + "\n",
         LR"(<RemarkInfo LastID="3"><RemarkData ID="1" Title="A" Type="1">a</RemarkData>)"
         LR"(<RemarkData ID="2" Title="B" Type="1">b</RemarkData><RemarkData ID="3" Title="3论文" Type="1"/></RemarkInfo>)",
         {"A\t1", "B\t2", "3论文\t3"}},
        {"a rename to an empty title of an empty remark is refused",
         LR"(<RemarkInfo LastID="1"><RemarkData ID="1" Title="A" Type="1"/></RemarkInfo>)",
         "click " + at.Row(0) + " right\nkey Down\nkey Down\nkey Down\nkey Return\nkey ctrl+a\nkey Delete\nclick " +
             at.Row(3) + "\n",
         LR"(<RemarkInfo LastID="1"><RemarkData ID="1" Title="A" Type="1"/></RemarkInfo>)", {"A\t1"}},
        {"a rename with content present takes the empty title",
         LR"(<RemarkInfo LastID="1"><RemarkData ID="1" Title="A" Type="1">a</RemarkData></RemarkInfo>)",
         "click " + at.Row(0) + " right\nkey Down\nkey Down\nkey Down\nkey Return\nkey ctrl+a\nkey Delete\nclick " +
             at.Row(3) + "\n",
         LR"(<RemarkInfo LastID="1"><RemarkData ID="1" Title="" Type="1">a</RemarkData></RemarkInfo>)", {"\t1"}},
    };
    for (const auto& c : cases) {
        // All cases work on the same record, so each one first replaces what the case before it
        // left behind.
        SetRemarks(keys[0], c.stored);
        // The log is removed so that a message found in it afterwards belongs to this case.
        std::filesystem::remove(vemo::test::Root() / "messagebox.log");
        const auto run = Page(Args("remarks", keys[0], {"--dump", "--dump-store"}), c.script);
        ASSERT_EQ(run.status, 0) << c.name;
        // Line ends after the last tag are cut off before the comparison; anything else that
        // differs, even the order of attributes, still fails.
        std::wstring stored = StoredRemarks(keys[0]);
        while (!stored.empty() && (stored.back() == L'\n' || stored.back() == L'\r')) stored.pop_back();
        EXPECT_EQ(stored, c.expected) << c.name;
        std::vector<std::string> rows;
        // Field 2 is the title and field 3 the value; joined by a tab they have the form of the
        // expected rows.
        for (const auto& r : run.rows) rows.push_back(r[2] + "\t" + r[3]);
        EXPECT_EQ(rows, c.rows) << c.name;
        const std::string boxes = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
        // Compares two truths: the refusal was logged, and the case's name contains "refused". The
        // message is thus demanded in that case and forbidden in the others, so the word in a name
        // decides what is expected.
        EXPECT_EQ(boxes.find("重命名备注失败，标题和内容不能都为空！") != std::string::npos,
                  std::string(c.name).find("refused") != std::string::npos)
            << c.name << boxes;
    }
}

TEST_F(RecordPages, SaveWithNothingTypedIsRefusedAndHtmlRemarksShowAsText) {
    const auto layout = Page(Args("remarks", keys[0], {"--dump"}));
    const std::string save = Centre(layout.Control(228));
    const int listLeft = layout.Control(111)->rect.left;
    // Nothing typed: the message, nothing stored.
    auto run = Page(Args("remarks", keys[0], {"--dump"}), "click " + save + "\n");
    // This record has been given no remarks in this test, so any text here would have been written
    // by the refused save.
    EXPECT_EQ(StoredRemarks(keys[0]), L"");
    EXPECT_NE(vemo::test::ReadFile(vemo::test::Root() / "messagebox.log").find("保存备注失败，标题和内容不能都为空！"),
              std::string::npos);
    // Type 0 content is HTML: shown as its text; markup-free content as it stands.
    struct {
        // The markup is escaped twice because it is read twice. Parsing the XML turns the first
        // content into <p>Tom &amp; Jerry</p>, and reading that as HTML gives "Tom & Jerry".
        std::wstring content;
        std::string shown;
    } html[] = {{L"&lt;p&gt;Tom &amp;amp; Jerry&lt;/p&gt;", "Tom & Jerry"}, {L"plain text", "plain text"}};
    for (const auto& h : html) {
        SetRemarks(keys[0], LR"(<RemarkInfo LastID="1"><RemarkData ID="1" Title="H" Type="0">)" + h.content +
                                L"</RemarkData></RemarkInfo>");
        // 12 is the middle of the first row; the click opens that remark in the editor, whose
        // content field is checked next.
        run = Page(Args("remarks", keys[0], {"--dump"}), "click " + std::to_string(listLeft + 60) + " 12\n");
        ASSERT_NE(run.Control(272), nullptr);
        EXPECT_EQ(run.Control(272)->text, h.shown);
    }
}

TEST_F(RecordPages, StoredRemarksThatDoNotParseAreShownReadOnlyAndNeverWrittenOver) {
    const auto layout = Page(Args("remarks", keys[0], {"--dump"}));
    // Measured while the record still has no remarks, since the runs below show the page in its
    // read-only state.
    const std::string title = Centre(layout.Control(271)), save = Centre(layout.Control(228)),
                      add = Centre(layout.Control(230));
    // One text is XML that breaks off inside a tag, the other is no XML at all; both have to lead
    // to the same read-only page.
    for (const std::wstring& stored : {std::wstring(L"<RemarkInfo LastID=\"2\"><RemarkData ID=\"1\""),
                                      std::wstring(L"not xml at all & <")}) {
        SetRemarks(keys[0], stored);
        // The script tries both ways that store something, the save button and the add button,
        // after typing a title that would otherwise be worth saving.
        const auto run = Page(Args("remarks", keys[0], {"--dump"}),
                              "click " + title + "\ntype x\nclick " + save + "\nclick " + add + "\n");
        ASSERT_EQ(run.status, 0);
        // Compared without trimming: the text must be untouched, not just equal in meaning.
        EXPECT_EQ(StoredRemarks(keys[0]), stored);
        EXPECT_TRUE(run.rows.empty());
        // Control 231 is in the dump only when the remarks could not be read; the last check of
        // this test expects it to be absent for readable ones.
        ASSERT_NE(run.Control(231), nullptr) << "the note is shown";
        EXPECT_EQ(run.Control(231)->text, "备注数据无法读取，只能查看，不能修改。");
    }
    // An ID or LastID that is no number reads as 0, and the page works on.
    SetRemarks(keys[0], LR"(<RemarkInfo LastID="x"><RemarkData ID="y" Title="A" Type="1">a</RemarkData></RemarkInfo>)");
    const auto run = Page(Args("remarks", keys[0], {"--dump"}));
    ASSERT_EQ(run.rows.size(), 1u);
    EXPECT_EQ(run.rows[0][2], "A");
    EXPECT_EQ(run.Control(231), nullptr);
}

// Needs neither a window nor the vault, because LayoutSplit computes both rectangles from its
// arguments alone.
TEST(RemarkSplit, TheBarKeepsItsLimits) {
    // editor is the rectangle before the change, width and height the new size of the page, dx and
    // dy the shift of the editor's edge. Side by side at width 450 with dx -10 the edge would be
    // at 390, but 450 - 200 allows 250. Stacked at height 450 with dy -150 it would be at 150 and
    // is raised to 200; at height 400 it becomes 400 * 2 / 3 = 266.
    struct {
        bool stacked;
        RECT editor;
        int width, height, dx, dy;
        // The bar starts where the editor ends and is 8 pixels thick. Side by side it begins at y
        // = 20, stacked it takes the whole width.
        RECT expectEditor, expectBar;
    } cases[] = {
        // Side by side: the list keeps 200 pixels; at 200 or less the editor goes.
        {false, {0, 0, 400, 420}, 640, 420, 0, 0, {0, 0, 400, 420}, {400, 20, 408, 420}},
        {false, {0, 0, 400, 420}, 500, 420, -140, 0, {0, 0, 260, 420}, {260, 20, 268, 420}},
        {false, {0, 0, 400, 420}, 300, 420, -340, 0, {0, 0, 60, 420}, {60, 20, 68, 420}},
        {false, {0, 0, 400, 420}, 300, 420, -500, 0, {0, 0, 0, 420}, {0, 20, 8, 420}},
        {false, {0, 0, 400, 420}, 450, 420, -10, 0, {0, 0, 250, 420}, {250, 20, 258, 420}},
        {false, {0, 0, 400, 420}, 200, 420, -440, 0, {0, 0, 0, 420}, {0, 20, 8, 420}},
        // Stacked: 200 below at least, 200 above at least; two thirds at a height of 400 or less.
        {true, {0, 0, 640, 300}, 640, 600, 0, 0, {0, 0, 640, 300}, {0, 300, 640, 308}},
        {true, {0, 0, 640, 300}, 640, 450, 0, -20, {0, 0, 640, 250}, {0, 250, 640, 258}},
        {true, {0, 0, 640, 300}, 640, 450, 0, -150, {0, 0, 640, 200}, {0, 200, 640, 208}},
        {true, {0, 0, 640, 100}, 640, 600, 0, 0, {0, 0, 640, 200}, {0, 200, 640, 208}},
        {true, {0, 0, 640, 300}, 640, 400, 0, -200, {0, 0, 640, 266}, {0, 266, 640, 274}},
        {true, {0, 0, 640, 300}, 640, 300, 0, -300, {0, 0, 640, 200}, {0, 200, 640, 208}},
    };
    for (const auto& c : cases) {
        const auto got = GridView::LayoutSplit(c.stacked, c.editor, c.width, c.height, c.dx, c.dy);
        // EqualRect compares all four edges, so a wrong left or top fails too, although the
        // message prints just right and bottom.
        EXPECT_TRUE(EqualRect(&got.editor, &c.expectEditor))
            << c.stacked << " " << c.width << "x" << c.height << ": " << got.editor.right << "," << got.editor.bottom;
        EXPECT_TRUE(EqualRect(&got.bar, &c.expectBar)) << c.stacked << " " << c.width << "x" << c.height;
    }
}

TEST_F(RecordPages, RemarkPagesAreDrawnSideBySideAndStacked) {
    // The second title is empty on purpose: its row has no text that could get in the way of
    // reading the row's ground colour.
    SetRemarks(keys[0], LR"(<RemarkInfo LastID="2"><RemarkData ID="1" Title="第一" Type="1">一</RemarkData>)"
                        LR"(<RemarkData ID="2" Title="" Type="1">二</RemarkData></RemarkInfo>)");
    for (const bool stacked : {false, true}) {
        const auto png = (vemo::test::Root() / (stacked ? "stacked.png" : "side.png")).string();
        std::vector<std::string> more{"--dump", "--snap", png};
        if (stacked) more.push_back("--stacked");
        // The first run gives the positions, the second one clicks by them. Both write to the same
        // picture, so the pixels checked below are those after the click.
        auto run = Page(Args("remarks", keys[0], more));
        ASSERT_EQ(run.status, 0);
        // Id 0 is looked up as the editor's pane; Control returns the first control with that id
        // in the dump.
        ASSERT_TRUE(run.Control(111) && run.Control(0));
        // Copied by value because run is assigned again further down, which would leave pointers
        // into its controls dangling.
        const SControl listControl = *run.Control(111), editorControl = *run.Control(0);
        const SControl* list = &listControl;
        const SControl* editor = &editorControl;
        if (!stacked) {
            // The bar's 8 pixels lie between the two: the editor ends at 440 and the list starts
            // at 448. Stacked, the same 8 separate 220 from 228.
            EXPECT_EQ(editor->rect.right, 440);
            EXPECT_EQ(list->rect.left, 448);
            EXPECT_EQ(list->rect.top, 0);
        } else {
            EXPECT_EQ(editor->rect.bottom, 220);  // 200 left below it
            EXPECT_EQ(list->rect.top, 228);
            EXPECT_EQ(list->rect.left, 0);
            EXPECT_EQ(list->rect.right, 640);
        }
        // Select the first row: its fill is the selection blue; the second row's even ground.
        const int x = list->rect.left + 100, y = list->rect.top + 12;
        run = Page(Args("remarks", keys[0], more), "click " + std::to_string(x) + " " + std::to_string(y) + "\n");
        ASSERT_EQ(run.status, 0);
        // y is the middle of the first row, so y - 10 is two pixels below its upper edge, and x +
        // 80 is well to the right of the short title. The spot therefore shows the fill and no
        // glyph.
        EXPECT_EQ(vemo::test::displayed::Rgb(png, x + 80, y - 10, 1, 1), std::vector<uint32_t>{RGB(88, 149, 225)});
        // The same spot one row height of 24 further down, in the row that is not selected.
        EXPECT_EQ(vemo::test::displayed::Rgb(png, x + 80, y + 24 - 10, 1, 1), std::vector<uint32_t>{RGB(248, 244, 249)});
        ASSERT_EQ(run.rows.size(), 2u);
        // For remark rows the index 4 holds the selected mark.
        EXPECT_EQ(run.rows[0][5 - 1], "1");  // selected
        EXPECT_EQ(run.Control(271)->text, "第一");
        // The bar: silver in its middle, white far from it.
        const int bx = stacked ? 320 : editor->rect.right + 3, by = stacked ? editor->rect.bottom + 3 : 210;
        // Three pixels in from the editor's edge falls inside the 8 pixel bar; the other
        // coordinate is about half the page, far from the bar's ends.
        const auto bar = vemo::test::displayed::Rgb(png, bx, by, 1, 1);
        ASSERT_EQ(bar.size(), 1u);
        EXPECT_NE(bar[0], RGB(255, 255, 255)) << std::hex << bar[0];
    }
}

namespace {

// A bare top-level window for pages that a test creates in its own process, with the same 640 by
// 420 that the page host's layouts are checked in. On a second call the class name is already
// registered and the window is made from that class. The caller destroys the window.
HWND MakeHost() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"RecordPagesTestHost";
    RegisterClassExW(&wc);
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 640, 420, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(host, SW_SHOW);
    return host;
}

// Hands out the messages that are waiting and returns when there are none; it does not wait for
// later ones.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

// The page is created in this process, not through Page, because the record has to be changed
// between two steps of the same page.
TEST_F(RecordPages, TheSummaryIsWrittenAloneOverOtherChangesMadeMeanwhile) {
    HWND host = MakeHost();
    // Answers message boxes with OK, so none of them waits for a user. The responder is taken away
    // again at the end of the test.
    vemo::platform::window::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
    {
        // The page lives in an inner block so that it is gone before its host window is destroyed.
        GridView::CSummaryEditDlg page;
        ASSERT_TRUE(page.CreatePage(host));
        MoveWindow(page.m_hWnd, 0, 0, 640, 420, TRUE);
        ShowWindow(page.m_hWnd, SW_SHOW);
        page.SetLiterature(W(unit), W(keys[0]));
        EXPECT_FALSE(page.Editing());
        // Untick "只读", type, and meanwhile the full-text path and the title change elsewhere.
        SendMessageW(GetDlgItem(page.m_hWnd, 2006), BM_SETCHECK, BST_UNCHECKED, 0);
        // BM_SETCHECK changes the mark without telling the parent, so the click notice that a real
        // click would send follows by hand. 2006 is the read-only box, 2007 the text and 2008 the
        // save button.
        SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(2006, BN_CLICKED), 0);
        ASSERT_TRUE(page.Editing());
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(page.m_hWnd, 2008)));
        // This write goes to the switchboard past the page, which still holds the record as it
        // loaded it. If the page later wrote back its whole copy, both the path and the title
        // would fall back.
        auto other = std::make_shared<SLiteratureInfo>();
        other->sLiterGuid = W(keys[0]);
        other->sPath = L"/elsewhere/full.pdf";
        other->sTitle = L"别处改的标题";
        other->nMask = 0x200 | 0x2;
        ASSERT_EQ(vault.sb().UpdateLiteratureInfo(other, W(unit), W(kUser), L""), 0);
        // Lets the page receive whatever the change has queued before the summary is saved, so the
        // checks also cover a page that was told of it.
        Pump();
        // The path is read back and just its file name is checked, since it may be stored in
        // another form than it was given. This value is then the measure after the save.
        const std::wstring path = Stored(keys[0])->sPath;
        ASSERT_NE(path.find(L"full.pdf"), std::wstring::npos);
        SetDlgItemTextW(page.m_hWnd, 2007, L"新的摘要");
        // Ticked again: the summary is written, the other fields stay as written elsewhere.
        SendMessageW(GetDlgItem(page.m_hWnd, 2006), BM_SETCHECK, BST_CHECKED, 0);
        SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(2006, BN_CLICKED), 0);
        EXPECT_FALSE(page.Editing());
        // Read again from the store, because the earlier copy would not show what the save did to
        // the other two fields.
        auto stored = Stored(keys[0]);
        EXPECT_EQ(stored->sSummary, L"新的摘要");
        EXPECT_EQ(stored->sPath, path);
        EXPECT_EQ(stored->sTitle, L"别处改的标题");

        // Editing, then another record: the text goes to the record that was shown.
        SendMessageW(GetDlgItem(page.m_hWnd, 2006), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(2006, BN_CLICKED), 0);
        SetDlgItemTextW(page.m_hWnd, 2007, L"第二版");
        // Changing the record while editing has to save first and load second. The other way round
        // "第二版" would be lost or land in keys[1]; the next three checks rule out both and find the
        // page read-only again.
        page.SetLiterature(W(unit), W(keys[1]));
        EXPECT_FALSE(page.Editing());
        EXPECT_EQ(Stored(keys[0])->sSummary, L"第二版");
        EXPECT_EQ(page.Text(), Stored(keys[1])->sSummary);

        // A record that cannot be read: the editor is emptied and a later save writes nothing.
        const std::wstring before = Stored(keys[1])->sSummary;
        // The id has the length of a record id, but stands for no record that can be read.
        page.SetLiterature(W(unit), L"0123456789ABCDEF0123456789ABCDEF");
        EXPECT_EQ(page.Text(), L"");
        SendMessageW(GetDlgItem(page.m_hWnd, 2006), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(2006, BN_CLICKED), 0);
        SetDlgItemTextW(page.m_hWnd, 2007, L"不该写入");
        // Presses save directly. With no record loaded, the typed text must not go to either of
        // the records shown before, which the two checks after this confirm.
        SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(2008, BN_CLICKED), 0);
        EXPECT_EQ(Stored(keys[1])->sSummary, before);
        EXPECT_EQ(Stored(keys[0])->sSummary, L"第二版");
    }
    // Back to the default, so later tests in this process are not answered by this responder.
    vemo::platform::window::SetMessageBoxResponder(nullptr);
    DestroyWindow(host);
}

TEST_F(RecordPages, SummaryAndEmptyPanelAreDrawn) {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sLiterGuid = W(keys[0]);
    r->sSummary = L"这是一段摘要。";
    r->nMask = 0x100;
    ASSERT_EQ(vault.sb().UpdateLiteratureInfo(r, W(unit), W(kUser), L""), 0);
    const auto png = (vemo::test::Root() / "summary.png").string();
    auto run = Page(Args("summary", keys[0], {"--dump", "--snap", png}));
    ASSERT_EQ(run.status, 0);
    ASSERT_TRUE(run.Control(2006) && run.Control(2007));
    EXPECT_TRUE(run.Control(2006)->checked);
    EXPECT_EQ(run.Control(2006)->text, "只读");
    EXPECT_EQ(run.Control(2008), nullptr) << "save is hidden while read-only";
    EXPECT_EQ(run.Control(2007)->text, "这是一段摘要。");
    const RECT text = run.Control(2007)->rect;
    // The text is inset by one pixel on the left, right and bottom: 640 - 1 = 639 and 420 - 1 =
    // 419. The strip above 28 holds the read-only box.
    EXPECT_EQ(text.left, 1);
    EXPECT_EQ(text.top, 28);
    EXPECT_EQ(text.right, 639);
    EXPECT_EQ(text.bottom, 419);
    // The grey frame above the text, the white page around it.
    EXPECT_EQ(vemo::test::displayed::Rgb(png, 600, 10, 1, 1), std::vector<uint32_t>{RGB(255, 255, 255)});
    // y = 27 is the pixel line right above the text's top of 28, so this meets the frame itself.
    EXPECT_EQ(vemo::test::displayed::Rgb(png, 320, 27, 1, 1), std::vector<uint32_t>{RGB(160, 160, 160)});
    // Unticked: editable, "保存" shown beside the box, the lighter ground.
    const RECT box = run.Control(2006)->rect;
    // A second page in which the click in the middle of the box unticks it, so the dump shows the
    // page as it is while editing.
    run = Page(Args("summary", keys[0], {"--dump", "--snap", png}),
               "click " + std::to_string((box.left + box.right) / 2) + " " + std::to_string((box.top + box.bottom) / 2) + "\n");
    ASSERT_NE(run.Control(2008), nullptr);
    // The button's place is checked relative to the box and not as a fixed number, so the width of
    // the box's label does not matter.
    EXPECT_EQ(run.Control(2008)->rect.left, box.right + 20);
    EXPECT_EQ(run.Control(2008)->rect.right - run.Control(2008)->rect.left, 80);
    EXPECT_FALSE(run.Control(2006)->checked);

    const auto empty = (vemo::test::Root() / "empty.png").string();
    run = Page(Args("empty", keys[0], {"--dump", "--snap", empty}));
    ASSERT_EQ(run.status, 0);
    // The two controls are searched by text and position instead of by id. The icon spans 8 to 24,
    // and the text begins five pixels to the right of it at 29.
    bool text16 = false, icon = false;
    for (const auto& c : run.controls) {
        if (c.text == "没有选中文献" && c.rect.left == 29 && c.rect.top == 8) text16 = true;
        if (c.text == "Image" && c.rect.left == 8 && c.rect.top == 8 && c.rect.right == 24) icon = true;
    }
    EXPECT_TRUE(text16);
    EXPECT_TRUE(icon);
    // The icon's pixels differ from the white ground; the ground right of the text is white.
    const auto iconPixels = vemo::test::displayed::Rgb(empty, 8, 8, 16, 16);
    // Counts the pixels of the 16 by 16 square, 256 in all, that are not white. More than 20 is
    // enough to tell a drawn icon from an empty square without fixing its exact look.
    int coloured = 0;
    for (uint32_t p : iconPixels) coloured += p != RGB(255, 255, 255);
    EXPECT_GT(coloured, 20);
}

TEST_F(RecordPages, TheFolderChooserShowsTheUnitsFoldersAndReturnsTheChosenOne) {
    int status = -1;
    // The tree: the unit, then its folders below it; the preselected one selected.
    const auto file = vemo::test::Root() / "folder-script.txt";
    // This script only waits and gives no answer, so the dump shows the tree as first opened and
    // the chooser ends as cancelled.
    vemo::test::WriteFile(file, "wait 10\n");
    setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
    // Started directly and not through Page, because the chooser takes a folder and no record, and
    // the last output line carries its answer.
    std::string out = vemo::test::ProgramOutput("host-gridview-page", {"folder", "--user", kUser, "--unit", unit, "--folder",
                                                                  folders[1], "--dump"}, &status);
    ASSERT_EQ(status, 0);
    // With "node" and its tab cut off, five characters, an entry reads depth, name and selected
    // mark, for example "1", the folder's name and "1" for the preselected one.
    std::vector<std::string> nodes;
    for (const auto& l : Lines(out))
        if (l.rfind("node\t", 0) == 0) nodes.push_back(l.substr(5));
    ASSERT_EQ(nodes.size(), 1 + folders.size()) << out;
    EXPECT_EQ(nodes[0].substr(0, 2), "0\t");
    // Each folder below the unit (in the data server's order), the preselected one selected.
    for (size_t i = 0; i < folders.size(); ++i) {
        // Looked up anywhere behind the unit, since the order of the folders is not fixed here;
        // the count above makes sure there are no others.
        const std::string want = "1\t" + folderNames[i] + "\t" + (i == 1 ? "1" : "0");
        EXPECT_NE(std::find(nodes.begin() + 1, nodes.end(), want), nodes.end()) << out;
    }
    EXPECT_NE(out.find("cancel"), std::string::npos);
    // Enter confirms the preselected folder; without a folder the warning, and Escape cancels.
    struct {
        // Put behind the verb and the user. The second case names a unit but no folder: Return
        // brings the warning and leaves the chooser open, so it takes the Escape to end it.
        std::vector<std::string> args;
        const char* script;
        std::string expected;
        bool warned;
    } cases[] = {
        {{"--unit", unit, "--folder", folders[1]}, "key Return\n", "chosen " + unit + " " + folders[1], false},
        {{"--unit", unit}, "key Return\nkey Escape\n", "cancel", true},
        {{}, "key Escape\n", "cancel", false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(vemo::test::Root() / "messagebox.log");
        // The environment still names this file, so rewriting it is enough to give the next run
        // its own script.
        vemo::test::WriteFile(file, c.script);
        std::vector<std::string> args{"folder", "--user", kUser};
        args.insert(args.end(), c.args.begin(), c.args.end());
        out = vemo::test::ProgramOutput("host-gridview-page", args, &status);
        EXPECT_EQ(status, 0);
        // The answer is the last line printed; a run without output counts as an empty answer and
        // fails the comparison.
        EXPECT_EQ(Lines(out).empty() ? "" : Lines(out).back(), c.expected) << c.script;
        EXPECT_EQ(vemo::test::ReadFile(vemo::test::Root() / "messagebox.log").find("请选择一个有效的文献夹") != std::string::npos,
                  c.warned);
    }
    // Cleared so that pages started by later tests do not play the last of these scripts.
    unsetenv("VEMO_UI_SCRIPT");
}

// Each list breaks one rule: no verb, an unknown verb, unit and record missing, the record
// missing, a chooser without a user, a chooser with a record, and an unknown option. All must end
// with status 2. A chooser with just a user is valid, as the test above shows.
TEST(RecordPagesHost, BadArguments) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"nothing", "--user", "u"}, {"remarks", "--user", "u"},
          {"remarks", "--user", "u", "--unit", "x"}, {"folder"}, {"folder", "--user", "u", "--literature", "k"},
          {"summary", "--user", "u", "--unit", "x", "--literature", "k", "--bogus"}}) {
        // Starts at -1, so a run that leaves it unset cannot pass for the expected 2.
        int status = -1;
        vemo::test::ProgramOutput("host-gridview-page", args, &status);
        EXPECT_EQ(status, 2);
    }
}

TEST_F(RecordPages, OnADisplayThePagesShowAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    SetRemarks(keys[0], LR"(<RemarkInfo LastID="2"><RemarkData ID="1" Title="第一" Type="1">一</RemarkData>)"
                        LR"(<RemarkData ID="2" Title="第二" Type="1">二</RemarkData></RemarkInfo>)");
    auto r = std::make_shared<SLiteratureInfo>();
    r->sLiterGuid = W(keys[0]);
    r->sSummary = L"屏幕上的摘要";
    r->nMask = 0x100;
    ASSERT_EQ(vault.sb().UpdateLiteratureInfo(r, W(unit), W(kUser), L""), 0);
    for (const std::string verb : {"remarks", "attachments", "summary", "empty"}) {
        // Each page gets its own directory, because the file names root.png, done.png and stderr
        // are the same for all of them.
        const auto shown = vemo::test::Root() / ("shown-" + verb);
        std::filesystem::create_directories(shown);
        // --stay and the long last wait keep the window open after it has drawn its own picture,
        // so the display can still be captured with the page on it.
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-gridview-page",
                                                      Args(verb, keys[0], {"--stay"}), "wait 300\nsnap done.png\nwait 600000\n"),
                  0);
        // Searches the page's own picture within that of the whole display; -1 means it was not
        // found there.
        const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 200);
        EXPECT_NE(at.first, -1) << verb << ": " << vemo::test::ReadFile(shown / "stderr");
        // The same page headless: the parts that hold no caret are the same pixels.
        const auto headless = (vemo::test::Root() / ("headless-" + verb + ".png")).string();
        // The same wait of 300 as on the display, so both pictures are taken at the same point of
        // the script.
        const auto run = Page(Args(verb, keys[0], {"--snap", headless}), "wait 300\n");
        ASSERT_EQ(run.status, 0);
        // Allows fewer than 640 * 420 / 50 = 5376 differing pixels, two percent of the page, which
        // leaves room for a caret.
        EXPECT_LT(vemo::test::displayed::DifferingPixels(shown / "done.png", headless, 640, 420), 640 * 420 / 50) << verb;
    }
}

namespace {

// A one-page PDF whose information dictionary holds these entries.
std::string WriteInfoPdf(const std::filesystem::path& path, const std::string& info) {
    namespace pdf = vemo::platform::reader::testing;
    // The objects are numbered by their place in the list, starting at 1. The information
    // dictionary is the fourth, hence "/Info 4 0 R"; putting an object before it would mean
    // changing that number and the references between the others.
    EXPECT_TRUE(pdf::WritePdfObjects(path.string(),
                                     {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>", "<< " + info + " >>"},
                                     "/Info 4 0 R"));
    return path.string();
}

// The reader engine where the pages load it from, as the main program installs it.
void InstallEngine() {
    wchar_t common[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, common)));
    // The folder is given as a Windows path and turned into the host's own form before the file
    // system calls use it.
    const std::filesystem::path target = vemo::platform::NativePath(std::wstring(common) + L"\\Ostar\\Bin\\");
    std::filesystem::create_directories(target);
    for (const char* name : {"Pixmill.so", "Leafscan.so"}) {
        std::error_code ec;
        // An existing link must go first, because create_symlink fails when the name is taken. The
        // outcome of the removal is overwritten by that of the linking, which is the one checked.
        std::filesystem::remove(target / name, ec);
        std::filesystem::create_symlink(vemo::test::BinDir() / name, target / name, ec);
        ASSERT_FALSE(ec) << name;
    }
}

// Undoes the escapes of a dumped field: a backslash followed by t, r or n becomes that control
// character, and before anything else just the backslash is dropped, so two become one. A
// backslash at the very end stays. Going byte by byte is fine, as no byte of a longer UTF-8
// character equals a backslash.
std::wstring Unescaped(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            // Moves on to the escaped character, so that it is not looked at a second time as the
            // start of another escape.
            const char n = field[++i];
            out += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
        } else {
            out += field[i];
        }
    }
    return W(out);
}

}  // namespace

TEST_F(RecordPages, AttachmentRowsKeepTheFullTextInStepWithTheRecord) {
    const std::string pdf = (vemo::test::Root() / "full.pdf").string();
    vemo::test::WriteFile(pdf, "%PDF-1.4\n");
    // The two helpers set the two places that have to agree: the path in the record itself, and
    // the list of attachments in its appendix.
    auto setPath = [&](const std::wstring& path) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sLiterGuid = W(keys[0]);
        r->sPath = path;
        r->nMask = 0x200;
        ASSERT_EQ(vault.sb().UpdateLiteratureInfo(r, W(unit), W(kUser), L""), 0);
    };
    auto setStore = [&](const std::wstring& xml) {
        auto r = std::make_shared<SLiteratureRelate>();
        r->sLiterGuid = W(keys[0]);
        r->sAdjunct = xml;
        r->nMask = 0x8;
        ASSERT_EQ(vault.sb().UpdateLiteratureAppendix(r, W(unit), W(kUser), L"", 1), 0);
    };
    setPath(W(pdf));
    // Read back because the row is expected to show the path as stored, which need not be the text
    // that was passed in.
    const std::wstring path = Stored(keys[0])->sPath;
    ASSERT_FALSE(path.empty());
    // A full-text path and an empty store: one "全文" row of ID 1; the store stays empty.
    auto run = Page(Args("attachments", keys[0], {"--dump", "--dump-store"}));
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 1u);
    // Attachment rows hold the title in field 2, the kind in 3, the link in 4 and the ID in 5.
    EXPECT_EQ(run.rows[0][2], "论文");
    EXPECT_EQ(run.rows[0][3], "全文");
    EXPECT_EQ(Unescaped(run.rows[0][4]), path);
    EXPECT_EQ(run.rows[0][5], "1");
    // The row above is made up from the record's path for display; merely opening the page must
    // not store it.
    EXPECT_EQ(run.store["adjunct"], "");
    // Drawn: the list over the whole page, its header and the row's title in dark text.
    const auto png = (vemo::test::Root() / "attachments.png").string();
    run = Page(Args("attachments", keys[0], {"--dump", "--snap", png}));
    ASSERT_NE(run.Control(234), nullptr);
    EXPECT_EQ(run.Control(234)->rect.left, 0);
    EXPECT_EQ(run.Control(234)->rect.top, 0);
    EXPECT_EQ(run.Control(234)->rect.right, 640);
    EXPECT_EQ(run.Control(234)->rect.bottom, 420);
    EXPECT_EQ(run.Control(235), nullptr) << "no note while the store reads";
    // Counts pixels with a red value below 100 in an area of 95 by 20 just under the header. More
    // than 10 shows that text was drawn there, without depending on the font.
    int dark = 0;
    for (uint32_t c : vemo::test::displayed::Rgb(png, 2, 22, 95, 20)) dark += GetRValue(c) < 100;
    EXPECT_GT(dark, 10) << "the first row's title";
    // A full-text path without a type-1 item: it gains one at the end, stored at once.
    setStore(LR"(<AdjunctInfo LastID="2"><AdjunctData ID="2" Title="a.txt" Type="0">/x/a.txt</AdjunctData></AdjunctInfo>)");
    run = Page(Args("attachments", keys[0], {"--dump", "--dump-store"}));
    ASSERT_EQ(run.rows.size(), 2u);
    EXPECT_EQ(run.rows[0][3], "相关资料");
    EXPECT_EQ(run.rows[1][3], "全文");
    // The stored LastID is 2, so the added item gets 3.
    EXPECT_EQ(run.rows[1][5], "3");
    EXPECT_NE(run.store["adjunct"].find("ID=\"3\" Title=\"论文\" Type=\"1\""), std::string::npos) << run.store["adjunct"];
    // A type-1 item while the record has no full-text path: dropped and stored so.
    setPath(L"");
    // Item 1 claims to be the full text while the record's path has just been emptied. The record
    // wins: the item goes, and the plain file beside it stays.
    setStore(LR"(<AdjunctInfo LastID="2"><AdjunctData ID="1" Title="T" Type="1">/gone.pdf</AdjunctData>)"
             LR"(<AdjunctData ID="2" Title="a.txt" Type="0">/x/a.txt</AdjunctData></AdjunctInfo>)");
    run = Page(Args("attachments", keys[0], {"--dump", "--dump-store"}));
    ASSERT_EQ(run.rows.size(), 1u);
    EXPECT_EQ(run.rows[0][2], "a.txt");
    EXPECT_EQ(run.store["adjunct"].find("Type=\"1\""), std::string::npos) << run.store["adjunct"];
    EXPECT_NE(run.store["adjunct"].find("a.txt"), std::string::npos);
    // Types 4 to 7 are links named as their kinds; a code above 7 has no name.
    setStore(LR"(<AdjunctInfo LastID="3"><AdjunctData ID="1" Title="L" Type="6">www.example.org/A</AdjunctData>)"
             LR"(<AdjunctData ID="2" Title="M" Type="9">x</AdjunctData><AdjunctData ID="3" Title="N" Type="x">y</AdjunctData></AdjunctInfo>)");
    run = Page(Args("attachments", keys[0], {"--dump"}));
    ASSERT_EQ(run.rows.size(), 3u);
    EXPECT_EQ(run.rows[0][3], "参考文献");
    EXPECT_EQ(run.rows[1][3], "");
    // A type that is no number is read as 0 and named like the Type 0 item further up, unlike the
    // number 9, which gets no name.
    EXPECT_EQ(run.rows[2][3], "相关资料");
}

TEST_F(RecordPages, StoredAttachmentsThatDoNotParseAreNeverWrittenOver) {
    const std::wstring broken = L"<AdjunctInfo LastID=\"1\"><AdjunctData ID=\"1\"";
    auto r = std::make_shared<SLiteratureRelate>();
    r->sLiterGuid = W(keys[0]);
    r->sAdjunct = broken;
    r->nMask = 0x8;
    ASSERT_EQ(vault.sb().UpdateLiteratureAppendix(r, W(unit), W(kUser), L"", 1), 0);
    // The file really exists, so that the refusal cannot come from a missing file.
    const auto file = (vemo::test::Root() / "some.txt").string();
    vemo::test::WriteFile(file, "x");
    // The add command answered with a file: refused, the store as it was.
    const auto run = Page(Args("attachments", keys[0], {"--dump", "--dump-store"}),
                          "answer " + file + "\nclick 100 100 right\nkey Down\nkey Return\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.rows.empty());
    // at is used since run is const, and the field is unescaped before it is compared with the
    // planted text.
    EXPECT_EQ(Unescaped(run.store.at("adjunct")), broken);
    ASSERT_NE(run.Control(235), nullptr);
    EXPECT_EQ(run.Control(235)->text, "附件数据无法读取，只能查看，不能修改。");
}

TEST_F(RecordPages, AddingFilesMakesTheOneWithADoiTheFullTextAndDeletesTakeExactlyTheRows) {
    // Must come before the first ReadDocumentDoi, which needs the engine to look into the PDF.
    InstallEngine();
    const auto dir = vemo::test::Root() / "chosen";
    std::filesystem::create_directories(dir);
    const std::string first = (dir / "notes.txt").string(), third = (dir / "data.csv").string();
    vemo::test::WriteFile(first, "notes");
    vemo::test::WriteFile(third, "a,b");
    const std::string second = WriteInfoPdf(dir / "paper.pdf", "/Title (Some paper) /doi (10.1000/xyz.42)");
    // Checks the material first: the PDF yields a DOI and the text file none. If the add below
    // then picks the wrong full text, the files are not to blame.
    ASSERT_EQ(GridView::ReadDocumentDoi(W(second)), L"10.1000/xyz.42");
    ASSERT_EQ(GridView::ReadDocumentDoi(W(first)), L"");
    // Three files in one add (the file dialog's answer), the menu's first command.
    auto run = Page(Args("attachments", keys[0], {"--dump", "--dump-store"}),
                    "answer " + first + "|" + second + "|" + third + "\nclick 100 100 right\nkey Down\nkey Return\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 3u) << vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_EQ(run.rows[0][2], "notes.txt");
    EXPECT_EQ(run.rows[0][3], "相关资料");
    // The file with the DOI takes the record's title and keeps its extension, so "paper.pdf"
    // becomes "论文.pdf"; the first file keeps its own name.
    EXPECT_EQ(run.rows[1][2], "论文.pdf");
    EXPECT_EQ(run.rows[1][3], "全文");
    EXPECT_EQ(run.rows[2][3], "相关资料");
    // The full text is the copy in the sync folder, which is the record's path now.
    const std::wstring copied = Unescaped(run.rows[1][4]);
    // The row must not point to the chosen file but to a copy of it, and the record's path must
    // name that same copy.
    EXPECT_NE(copied, W(second));
    EXPECT_NE(copied.find(L"Literature"), std::wstring::npos);
    EXPECT_EQ(Stored(keys[0])->sPath, copied);
    EXPECT_TRUE(std::filesystem::exists(vemo::platform::NativePath(copied)));
    EXPECT_EQ(Unescaped(run.store["file_path"]), copied);

    // Five rows; rows 0 and 2 deleted (the first through the page's menu, the other by the page's
    // call): exactly those go, the full text moves up; a second full text is refused; a missing
    // file and links are opened as the page says.
    const std::string fourth = (dir / "more.txt").string(), fifth = (dir / "last.txt").string();
    vemo::test::WriteFile(fourth, "4");
    vemo::test::WriteFile(fifth, "5");
    // A new page on the same record: the three stored rows come back and two are added, which
    // makes five.
    run = Page(Args("attachments", keys[0], {"--dump"}),
               "answer " + fourth + "|" + fifth + "\nclick 100 100 right\nkey Down\nkey Return\n");
    ASSERT_EQ(run.rows.size(), 5u);
    // The first row deleted as a user does it: selected by a click at its left end (a click on its
    // title or type cell may edit it in place), then "删除附件" from the menu its right click
    // opens (after "添加附件", "打开所在文件夹" and a separator).
    const SControl* list = run.Control(GridView::CAdjunctDlg::IDC_LIST);
    ASSERT_NE(list, nullptr);
    // 12 to the right and 30 down from the list's corner is below the header at the left end of
    // the first row. The text is built before run is assigned again, as list points into the old
    // run.
    const std::string firstRow = std::to_string(list->rect.left + 12) + " " +
                                 std::to_string(list->rect.top + 30);
    run = Page(Args("attachments", keys[0], {"--dump"}),
               "click " + firstRow + "\nclick " + firstRow + " right\nkey Down\nkey Down\nkey Down\nkey Return\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 4u);
    EXPECT_EQ(run.rows[0][2], "论文.pdf");
    HWND host = MakeHost();
    // Collects the texts of all message boxes. The responder holds a reference to it and is
    // therefore removed before the test ends.
    std::vector<std::wstring> boxes;
    vemo::platform::window::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    {
        GridView::CAdjunctDlg page;
        ASSERT_TRUE(page.CreatePage(host));
        MoveWindow(page.m_hWnd, 0, 0, 640, 420, TRUE);
        // This page takes the record first and the unit second, while the summary page takes the
        // unit first. Both are plain strings, so the compiler does not notice a swap.
        page.SetLiterature(W(keys[0]), W(unit));
        ASSERT_EQ(page.FullTextRow(), 0);
        EXPECT_EQ(page.OnAdjunctTypeChanged(1, 3), 1) << "a second full text";
        // After the first deletion the rows are the full text, data.csv, more.txt and last.txt, so
        // row 1 is the data.csv that used to be row 2.
        page.DeleteRows({1});
        EXPECT_EQ(page.FullTextRow(), 0);
        std::vector<std::wstring> titles;
        for (const auto& [id, item] : page.Items()) titles.push_back(item.Title);
        EXPECT_EQ(titles, (std::vector<std::wstring>{L"论文.pdf", L"more.txt", L"last.txt"}));
        // The file of row 1 goes missing: opening it says so.
        std::filesystem::remove(fourth);
        // Row 1 is more.txt by now, whose file was just removed. Exactly one box in total also
        // shows that the refused type change and the deletion before it brought up none.
        page.OnOpenAdjunct(1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], L"要打开的文件 － " + W(fourth) + L" 不存在。");
    }
    vemo::platform::window::SetMessageBoxResponder(nullptr);
    DestroyWindow(host);
    // Read after the page is gone, so this is what it left in the store.
    const std::wstring stored = [&] {
        std::shared_ptr<SLiteratureRelate> r;
        EXPECT_EQ(vault.sb().GetLiteratureAppendix(r, W(unit), W(kUser), W(keys[0]), -1), 0);
        return r ? r->sAdjunct : L"";
    }();
    EXPECT_EQ(stored.find(L"notes.txt"), std::wstring::npos);
    EXPECT_EQ(stored.find(L"data.csv"), std::wstring::npos);
    EXPECT_NE(stored.find(L"more.txt"), std::wstring::npos);
    EXPECT_NE(stored.find(L"Type=\"1\""), std::wstring::npos);
    // Deleting a row takes the entry out of the record, not the user's file.
    EXPECT_TRUE(std::filesystem::exists(third)) << "files stay on the disk";
}

TEST(AttachmentLinks, LinksKeepTheirCaseAndOnlyWebSchemesOpen) {
    struct {
        const wchar_t* link;
        const wchar_t* opened;
    } cases[] = {
        {L"www.Example.org/Path", L"http://www.Example.org/Path"},
        {L"HTTPS://Example.org/A?b=C", L"HTTPS://Example.org/A?b=C"},
        {L"http://x.org/?next=http://y", L"http://x.org/?next=http://y"},
        {L"example.org/?u=https://z", L"http://example.org/?u=https://z"},
        {L"file:///etc/passwd", L""},
        {L"javascript://alert(1)", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(GridView::LinkToOpen(c.link), c.opened) << vemo::text::WideToUtf8(c.link);
    EXPECT_EQ(GridView::GetAdjunctTypeName(3), L"引证文献");
    EXPECT_EQ(GridView::GetAdjunctTypeName(8), L"");
}

TEST_F(RecordPages, NoticesOfOtherRecordsCostTheAttachmentsPageNothing) {
    HWND host = MakeHost();
    {
        GridView::CAdjunctDlg page;
        ASSERT_TRUE(page.CreatePage(host));
        page.SetLiterature(W(keys[0]), W(unit));
        // The page shows keys[0] and these notices are about keys[1]. NoticeReads must stay at 0,
        // so the page has to tell them apart by the id in the notice and not by reading a record.
        for (int i = 0; i < 1000; ++i) {
            auto other = std::make_shared<SLiteratureInfo>();
            other->sLiterGuid = W(keys[1]);
            other->sVunGuid = W(unit);
            page.OnUpdateLiteratureInfoNotice(other);
        }
        EXPECT_EQ(page.NoticeReads(), 0);
        // Its own record's new full-text path, written elsewhere, shows as the full-text row.
        const std::string pdf = (vemo::test::Root() / "later.pdf").string();
        vemo::test::WriteFile(pdf, "%PDF-1.4\n");
        // The path is written to the store, while the notice below carries just the id. The new
        // row can therefore come only from the page reading its record again, which is the one
        // read counted.
        auto change = std::make_shared<SLiteratureInfo>();
        change->sLiterGuid = W(keys[0]);
        change->sPath = W(pdf);
        change->nMask = 0x200;
        ASSERT_EQ(vault.sb().UpdateLiteratureInfo(change, W(unit), W(kUser), L""), 0);
        auto own = std::make_shared<SLiteratureInfo>();
        own->sLiterGuid = W(keys[0]);
        page.OnUpdateLiteratureInfoNotice(own);
        EXPECT_EQ(page.NoticeReads(), 1);
        EXPECT_EQ(page.FullTextRow(), 0);
        ASSERT_EQ(page.Items().size(), 1u);
        EXPECT_EQ(page.Items().begin()->second.Link, Stored(keys[0])->sPath);
    }
    DestroyWindow(host);
}

// The bar is 8 pixels wide, so its middle starts at 440 + 4 = 444. A drag passes the halfway
// point: from 444 to 150 that is 297, which puts the left edge at 293; the end would put it at
// 146, which is refused, so 293 stays. To 344 both steps are allowed, and 344 - 4 gives 340.
TEST_F(RecordPages, DraggingTheBarStopsAtItsLimits) {
    // Side by side in 640 x 420 the bar starts at 440; a drag moves its middle with the pointer
    // while its left edge stays inside (200, 632).
    struct {
        const char* script;
        int editorRight;
    } cases[] = {
        {"drag 444 210 150 210\n", 293},  // halfway taken, then refused below 200
        {"drag 444 210 636 210\n", 536},  // halfway taken, then refused at 632
        {"drag 444 210 344 210\n", 340},
    };
    for (const auto& c : cases) {
        const auto run = Page(Args("remarks", keys[0], {"--dump"}), c.script);
        ASSERT_EQ(run.status, 0);
        ASSERT_TRUE(run.Control(0) && run.Control(111));
        EXPECT_EQ(run.Control(0)->rect.right, c.editorRight) << c.script;
        // The list has to follow the bar directly, so its left edge is the editor's right edge
        // plus the bar's 8 pixels.
        EXPECT_EQ(run.Control(111)->rect.left, c.editorRight + 8) << c.script;
    }
}
