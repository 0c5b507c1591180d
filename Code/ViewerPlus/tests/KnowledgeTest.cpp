// The subject-field chooser as the style editor runs it (host-viewerplus-knowledge): the stored
// choice shown checked and listed, choosing and unchoosing by clicks, the limit of five on the
// page and on "确定", cancel keeping the input, categories folding, the drawn check marks, and
// the same window on a real X server.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Drives the chooser in a separate host process and judges it by the lines the host prints.
// RunChooser writes a script of clicks, starts the host with a stored selection and parses its
// output into an SChooser. The fixture first runs it with nothing chosen to learn where boxes and
// buttons are, and the tests turn those positions into clicks for further runs. No state of the
// dialog carries over between runs, so a later step is reached by replaying the clicks before it.
struct SBox {
    // The point is used both as the click target and as the middle of the square that the drawing
    // test samples.
    int x = 0, y = 0;
    bool checked = false;
    std::string name;
};

struct SChooser {
    std::map<std::string, SBox> boxes;  // by id: "11" ... and "select11" ...
    std::map<std::string, bool> rows;   // shown
    std::map<std::string, std::pair<int, int>> buttons;
    std::string result;
    // Tells an empty result apart from output that has no result line at all.
    bool hasResult = false;
};

// The selection is put between single quotes for the shell, so it must not contain one itself. The
// script is named without a path because the command first changes into dir. With dump the host
// also lists boxes, rows and buttons; tests that need only the result turn it off.
SChooser RunChooser(const fs::path& dir, const std::string& selection, const std::string& script, bool dump = true) {
    vemo::test::WriteFile(dir / "script.txt", script);
    const std::string cmd = "cd '" + dir.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt '" +
                            (vemo::test::TestBinDir() / "host-viewerplus-knowledge").string() + "' --selection '" + selection +
                            "'" + (dump ? " --dump" : "");
    int rc = -1;
    const std::string out = vemo::test::ProgramOutput("/bin/sh", {"-c", cmd}, &rc);
    EXPECT_EQ(rc, 0) << out;
    SChooser c;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string kind, id;
        w >> kind;
        if (kind == "box") {
            SBox b;
            int checked = 0;
            w >> id >> b.x >> b.y >> checked;
            // The name is the last item and takes the rest of the line, so one with spaces stays
            // whole.
            std::getline(w >> std::ws, b.name);
            b.checked = checked != 0;
            c.boxes[id] = b;
        } else if (kind == "row") {
            int shown = 0;
            w >> id >> shown;
            c.rows[id] = shown != 0;
        } else if (kind == "button") {
            int x = 0, y = 0;
            w >> id >> x >> y;
            c.buttons[id] = {x, y};
        } else if (kind == "result") {
            c.hasResult = true;
            // Seven is the length of the word result and the space after it. A shorter line, or
            // one that ends there, means an empty text.
            c.result = line.size() > 7 ? line.substr(7) : "";
        }
    }
    return c;
}

std::string Click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

class KnowledgeTest : public ::testing::Test {
protected:
    void SetUp() override { layout = RunChooser(dir.path(), "", ""); }
    std::string ClickBox(const std::string& id) { return Click(layout.boxes.at(id).x, layout.boxes.at(id).y); }
    std::string ClickButton(const std::string& id) {
        return Click(layout.buttons.at(id).first, layout.buttons.at(id).second);
    }
    std::string Messages() { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }
    vemo::test::TempDir dir;
    SChooser layout;  // the chooser as it opens with nothing chosen
};

TEST_F(KnowledgeTest, OpensWithTheStoredChoiceAndAnswersWhatIsChecked) {
    // 178 fields numbered 11 to 188, ten categories.
    ASSERT_EQ(layout.boxes.size(), 178u);
    EXPECT_EQ(layout.boxes.count("11"), 1u);
    EXPECT_EQ(layout.boxes.count("188"), 1u);
    EXPECT_EQ(layout.boxes.at("11").name, "数学");
    int headers = 0;
    for (const auto& [id, shown] : layout.rows) headers += id.size() == 3 && id.substr(1) == "_p";
    EXPECT_EQ(headers, 10);
    for (const auto& [id, b] : layout.boxes) EXPECT_FALSE(b.checked) << id;

    const std::string stored = "<List><Item id=\"select11\" val=\"数学\"></Item></List>";
    const SChooser open = RunChooser(dir.path(), stored, "");
    EXPECT_TRUE(open.boxes.at("11").checked);
    ASSERT_EQ(open.boxes.count("select11"), 1u);  // listed under "已选学科"
    EXPECT_TRUE(open.boxes.at("select11").checked);
    EXPECT_EQ(open.result, stored);  // closed by the dump: cancelled, the input unchanged

    // Confirming builds a new text, so an unknown name is dropped and an empty input becomes an
    // empty List element. Cancelling returns the input untouched, even when it is not XML.
    const struct {
        std::string selection, script, result;
    } cases[] = {
        {stored, ClickButton("ButtonOK"), stored},
        {"", ClickButton("ButtonOK"), "<List></List>"},  // nothing chosen: the list alone
        {"", ClickButton("ButtonCancel"), ""},
        {"<List><Item id=\"x\" val=\"炼金术\"/></List>", ClickButton("ButtonOK"), "<List></List>"},
        {"not xml <", ClickButton("ButtonCancel"), "not xml <"},
    };
    for (const auto& c : cases) {
        const SChooser r = RunChooser(dir.path(), c.selection, c.script, false);
        EXPECT_TRUE(r.hasResult) << c.script;
        EXPECT_EQ(r.result, c.result) << c.selection;
    }
    // Two chosen (the list moves down a line once the first is listed), the first unchosen again
    // in the chosen list: only the second stays.
    auto at = [](const SChooser& c, const std::string& id) { return Click(c.boxes.at(id).x, c.boxes.at(id).y); };
    // Each run supplies the positions for the next click: one shows where box 13 is once 12 is
    // listed, and two shows where the copy select12 is once both are.
    const SChooser one = RunChooser(dir.path(), "", ClickBox("12"));
    ASSERT_EQ(one.boxes.count("select12"), 1u);
    EXPECT_TRUE(one.boxes.at("12").checked);
    const SChooser two = RunChooser(dir.path(), "", ClickBox("12") + at(one, "13"));
    ASSERT_EQ(two.boxes.count("select13"), 1u);
    EXPECT_TRUE(two.boxes.at("13").checked);
    const SChooser chosen = RunChooser(dir.path(), "", ClickBox("12") + at(one, "13") + at(two, "select12") + ClickButton("ButtonOK"), false);
    EXPECT_EQ(chosen.result, "<List><Item id=\"select13\" val=\"力学\"></Item></List>");
}

TEST_F(KnowledgeTest, AtMostFiveOnThePageAndOnConfirming) {
    std::string five = "<List>";
    // The items all carry the id x, so this also relies on fields being matched by val alone.
    for (const char* name : {"数学", "力学", "物理学", "化学", "天文学"}) five += std::string("<Item id=\"x\" val=\"") + name + "\"/>";
    five += "</List>";
    // A sixth is refused on the page: unchecked again with the alert.
    const SChooser withFive = RunChooser(dir.path(), five, "");
    // The position is read from a run with the same five chosen, since the chosen block above
    // changes where the table's boxes are.
    const std::string sixth = Click(withFive.boxes.at("17").x, withFive.boxes.at("17").y);
    const SChooser refused = RunChooser(dir.path(), five, "answer IDOK\n" + sixth);
    EXPECT_FALSE(refused.boxes.at("17").checked);
    EXPECT_EQ(refused.boxes.count("select17"), 0u);
    EXPECT_NE(Messages().find("选择关注的学科领域不能超过五个，请考虑后重选。"), std::string::npos) << Messages();
    const SChooser kept = RunChooser(dir.path(), five, "answer IDOK\n" + sixth + ClickButton("ButtonOK"), false);
    size_t items = 0;
    for (size_t at = kept.result.find("<Item "); at != std::string::npos; at = kept.result.find("<Item ", at + 1)) ++items;
    EXPECT_EQ(items, 5u) << kept.result;

    // A stored text of six shows all six; "确定" warns and stays until one is unchosen.
    const std::string six = five.substr(0, five.size() - 7) + "<Item id=\"x\" val=\"统计学\"/></List>";
    const SChooser all = RunChooser(dir.path(), six, "");
    for (const char* id : {"11", "13", "14", "15", "16", "20"}) EXPECT_TRUE(all.boxes.at(id).checked) << id;
    // The page's earlier alert contains the words searched for below, so a log left from the runs
    // above would satisfy the check even if confirming gave no warning.
    fs::remove(vemo::test::Root() / "messagebox.log");
    const SChooser warned = RunChooser(dir.path(), six, "answer IDOK\n" + ClickButton("ButtonOK"));
    EXPECT_NE(Messages().find("关注的学科领域"), std::string::npos) << Messages();
    EXPECT_EQ(warned.result, six);  // still open, then closed: the input
    // The first confirmation is refused and leaves the dialog open; the click then removes
    // select20, and the second confirmation passes with five.
    const SChooser fixed = RunChooser(dir.path(), six,
                               "answer IDOK\n" + ClickButton("ButtonOK") +
                                   Click(all.boxes.at("select20").x, all.boxes.at("select20").y) + ClickButton("ButtonOK"),
                               false);
    EXPECT_EQ(fixed.result.find("统计学"), std::string::npos) << fixed.result;
    EXPECT_NE(fixed.result.find("val=\"数学\""), std::string::npos) << fixed.result;
}

TEST_F(KnowledgeTest, CategoriesFoldAndTheMarksAreDrawn) {
    // Folding B hides its rows only.
    const auto& rows = layout.rows;
    ASSERT_EQ(rows.count("B_p"), 1u);
    const SBox& firstB = layout.boxes.at("25");
    // The click is moved right and up from the first box of B so that it misses the checkbox and
    // lands in the header row; on the box itself it would choose the field.
    const SChooser folded = RunChooser(dir.path(), "", Click(firstB.x + 40, firstB.y - 19));  // the header row above it
    int hidden = 0;
    for (const auto& [id, shown] : folded.rows) {
        if (!shown) ++hidden;
        if (id[0] == 'B' && id != "B_p") EXPECT_FALSE(shown) << id;
        if (id[0] != 'B' || id == "B_p") EXPECT_TRUE(shown) << id;
    }
    EXPECT_EQ(hidden, 3);

    // A checked box shows its tick; an unchecked one is empty.
    const fs::path png = dir.path() / "chooser.png";
    const SChooser drawn = RunChooser(dir.path(), "<List><Item id=\"x\" val=\"数学\"/></List>", "snap " + png.string() + "\n");
    // Counts dark pixels in a 9 by 9 square reaching four pixels each way from the box's point.
    // The picture and the positions come from the same run, so they agree on where the table lies.
    auto dark = [&](const SBox& b) {
        int n = 0;
        for (uint32_t c : vemo::test::displayed::Rgb(png, b.x - 4, b.y - 4, 9, 9))
            if (GetRValue(c) < 100) ++n;
        return n;
    };
    EXPECT_GT(dark(drawn.boxes.at("11")), 4);
    EXPECT_GT(dark(drawn.boxes.at("select11")), 4);
    EXPECT_EQ(dark(drawn.boxes.at("12")), 0);
    EXPECT_GT(vemo::test::displayed::DarkPixels(png), 2000);  // the fields' names
}

TEST_F(KnowledgeTest, ShownOnTheDisplayAsHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "no xvfb-run";
    const fs::path headless = dir.path() / "headless.png";
    RunChooser(dir.path(), "<List><Item id=\"x\" val=\"数学\"/></List>", "snap " + headless.string() + "\n");
    const fs::path shown = dir.path() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-viewerplus-knowledge",
                                                  {"--selection", "<List><Item id=\"x\" val=\"数学\"/></List>"},
                                                  "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    // The window's place on the display is not assumed: its own snapshot is searched for in the
    // picture of the whole screen, and a negative position fails the test.
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "snap.png", 60);
    EXPECT_GE(at.first, 0) << vemo::test::ReadFile(shown / "stderr");
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "snap.png", 700, 400), 0);
}

}  // namespace
