// The main window's "写作与投稿" commands and its reference import as a user reaches them under
// a window manager (openbox beside the test's own Xvfb, driven from outside with xdotool and
// wmctrl), in a root installed as tools/run installs one: the submission program HandIn started
// by the menu, the submission service it starts on demand and the word processor stand-in. Each
// command ends in a window or a message in front of every other, with the focus: the pages
// "论文撰写" and "投稿" (with their question for a publication on a fresh root), the word
// processor, brought to the front again when it is open already, the journal catalogue and the
// personal list. A journal the user adds from the catalogue's "新建期刊" has no submission
// address: its 投稿, chosen by its check box or by its row in the personal list, or by its row
// in the word processor ribbon's 投稿 page, says so; written from, it opens a new document in
// the word processor (it has no template). The import dialog's result counts the
// entries it could not read, and its boxes are in front, owned by the import's windows.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/frame/UnderWindowManagerFixture.h"
#include "tests/support/ChildProcess.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

// More shell functions: `pick N` chooses the Nth item of the main window's "写作与投稿" menu
// (opened by a click on its title, the item by the arrow keys), `top` the id of the window on
// top of every other, `front TITLE` notes "TITLE in front" once the active window has that
// title and is on top (else what is active), `at TITLE X Y` clicks the client point (X, Y) of
// that window, `owner` the id of the window the manager keeps the active window above (`owner
// ID` that of the window ID), `id TITLE` a window's id and `this` the active window's, in the
// same form, `written N` succeeds once the word processor has been brought up N times by
// 进入Word撰写 (its progress window gone: it raises the window again after showing it, and a
// click on the main window before that left the word processor on top of it), as the trace
// has it. Each wait lasts 90 s at most, whatever its checks cost on a loaded machine (the
// word processor's first start takes the longest).
const char kRouteSteps[] = R"SH(
waitfor() { _end=$(($(date +%s) + 90)); while ! "$@" >/dev/null 2>&1; do [ "$(date +%s)" -ge $_end ] && return 1; sleep 0.1; done; return 0; }
pick() { _n=$1; set -- $(geom $main); xdotool mousemove $(($1 + 375)) $(($2 + 12)) click 1; sleep 0.8; _i=0; while [ $_i -lt $_n ]; do xdotool key Down; _i=$((_i+1)); done; xdotool key Return; }
top() { xprop -root _NET_CLIENT_LIST_STACKING | awk '{print $NF}'; }
id() { printf 0x%x "$(win "$1")"; }
this() { printf 0x%x "$(xdotool getactivewindow)"; }
infront() { [ "$(active)" = "$1" ] && [ "$(top)" = "$(this)" ]; }
front() { if waitfor infront "$1"; then note "$1 in front"; else note "$1 not in front (active: $(active))"; fi; }
at() { _x=$2; _y=$3; set -- $(geom $(win "$1")); xdotool mousemove $(($1 + _x)) $(($2 + _y)) click 1; sleep 0.6; }
owner() { xprop -id "${1:-$(this)}" WM_TRANSIENT_FOR | awk '{print $NF}'; }
written() { [ "$(awk -F '\t' '$1 == "destroyed" && $4 == "进入Word撰写..."' trace.txt | wc -l)" -ge "$1" ]; }
)SH";

// A route's whole run ends after this (its steps take a minute or two on a loaded machine):
// within the 600 s the suite gives a test, so that a run whose waits ran out reports its record
// rather than being ended with nothing said.
constexpr int kRunSeconds = 480;

// The middle of a box as "X Y".
std::string Middle(const RECT& r) { return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2); }

class WritingRoutes : public UnderWindowManager {
protected:
    void SetUp() override {
        UnderWindowManager::SetUp();
        if (HasFatalFailure()) return;
        std::string installed;
        ASSERT_TRUE(vemo::test::InstallRoot(&installed)) << installed;
    }
    void TearDown() override {
        for (const char* program : {"HandIn", "ManuscriptPost", "WINWORD.EXE"})
            for (pid_t pid : vemo::test::ProgramsOfRoot(program))
                if (!vemo::test::ProcessEndsWithin(pid, 5000)) kill(pid, SIGKILL);
        UnderWindowManager::TearDown();
    }

    // The boxes of the page elements of a submission window (its client coordinates), as the
    // service lays its page out in the window's size: the dialog host's dump of ENTRY.
    static std::map<std::string, RECT> PageBoxes(const std::string& entry) {
        const fs::path script = vemo::test::Root() / "dump-script.txt";
        vemo::test::WriteFile(script, "close\n");
        vemo::test::ChildProcess host("host-manuscriptpost-dialog", {"show", entry, "--dump"},
                                      {{{"VEMO_HEADLESS", "1"}, {"VEMO_UI_SCRIPT", script.string()}}});
        std::map<std::string, RECT> boxes;
        for (std::string line; host.ReadLine(&line, std::chrono::seconds(60));) {
            if (line.rfind("closed ", 0) == 0) break;
            const size_t cls = line.find(" class="), box = line.rfind(" box=");
            if (cls == std::string::npos || box == std::string::npos || boxes.count(line.substr(0, cls))) continue;
            RECT r{};
            std::sscanf(line.c_str() + box + 5, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
            boxes[line.substr(0, cls)] = r;
        }
        host.Wait();
        return boxes;
    }
    // The controls of a reference dialog of host-citeforge-dialog (its client coordinates) by id.
    std::map<int, RECT> DialogControls(const std::vector<std::string>& args) {
        const fs::path script = vemo::test::Root() / "dialog-script.txt";
        vemo::test::WriteFile(script, "");
        std::vector<std::string> all = args;
        all.push_back("--dump");
        vemo::test::ChildProcess dialog("host-citeforge-dialog", all, {{{"VEMO_HEADLESS", "1"}, {"VEMO_UI_SCRIPT", script.string()}}});
        std::map<int, RECT> controls;
        for (std::string line; dialog.ReadLine(&line, std::chrono::seconds(60));) {
            std::istringstream w(line);
            std::string kind, cls;
            int id = 0, x = 0, y = 0, width = 0, height = 0;
            if (w >> kind >> id >> cls >> x >> y >> width >> height && kind == "control") controls[id] = {x, y, x + width, y + height};
        }
        dialog.Wait();
        return controls;
    }
    std::string MessageBoxes() { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(WritingRoutes, EachWritingCommandEndsInAWindowInFrontWithTheFocus) {
    ASSERT_TRUE(vemo::test::displayed::WindowManagerAvailable());
    const std::string record = Run(
        {"--size", "1000x700"},
        std::string(kRouteSteps) +
            // 选择出版物撰写论文: the page, and over it its question for a publication (none yet).
            "pick 1; front 提示; note \"question transient $(owner) page $(id 论文撰写)\"\n"
            "xdotool key Escape; front 论文撰写; xdotool key Escape; gone 论文撰写 && note '论文撰写 closed'; front 'Vemo Lumio'\n"
            // 进入Word撰写: the word processor; once more after the main window was clicked, it
            // comes to the front again.
            "pick 2; front 'Document1 - wordhost'; waitfor written 1\n"
            "set -- $(geom $main); xdotool mousemove $(($1 + 100)) $(($2 - 10)) click 1; front 'Vemo Lumio'\n"
            "pick 2; front 'Document1 - wordhost'; waitfor written 2\n"
            "wmctrl -i -c \"$(win 'Document1 - wordhost')\"; gone 'Document1 - wordhost' && note 'word closed'; front 'Vemo Lumio'\n"
            // 选择出版物投稿, Vemo 投稿中心, 管理我的投稿库.
            "pick 3; front 提示; note \"question transient $(owner) page $(id 投稿)\"\n"
            "xdotool key Escape; front 投稿; xdotool key Escape; gone 投稿 && note '投稿 closed'; front 'Vemo Lumio'\n"
            "pick 4; front Vemo投稿库; xdotool key Escape; gone Vemo投稿库 && note 'Vemo投稿库 closed'; front 'Vemo Lumio'\n"
            "pick 5; front 我的投稿库; xdotool key Escape; gone 我的投稿库 && note '我的投稿库 closed'; front 'Vemo Lumio'\n",
        kRunSeconds);
    EXPECT_EQ(Steps(record),
              (std::vector<std::string>{"提示 in front", "论文撰写 in front", "论文撰写 closed", "Vemo Lumio in front",
                                        "Document1 - wordhost in front", "Vemo Lumio in front", "Document1 - wordhost in front",
                                        "word closed", "Vemo Lumio in front", "提示 in front", "投稿 in front", "投稿 closed",
                                        "Vemo Lumio in front", "Vemo投稿库 in front", "Vemo投稿库 closed", "Vemo Lumio in front",
                                        "我的投稿库 in front", "我的投稿库 closed", "Vemo Lumio in front", "host ended 0"}))
        << record;
    // The questions belong to their pages.
    for (const std::string& owned : Noted(record, "question")) {
        std::istringstream in(owned);
        std::string word, owner, page;
        in >> word >> owner >> word >> page;
        EXPECT_EQ(owner, page) << record;
    }
    EXPECT_EQ(Noted(record, "question").size(), 2u) << record;
    EXPECT_EQ(MessageBoxes().find("打开投稿库失败"), std::string::npos) << MessageBoxes();
}

TEST_F(WritingRoutes, AJournalAddedFromTheCatalogueHasNoSubmissionAddressWhereverItIsSubmitted) {
    ASSERT_TRUE(vemo::test::displayed::WindowManagerAvailable());
    // Where a user clicks: the catalogue's "没有找到？新建期刊", the publication's name field and
    // "完成"; in the personal list and the ribbon's 投稿 page, the journal's check box and row
    // (beside the check box, in the name's cell) and the 投稿 command. The pages are laid out with
    // a journal like the one the user adds, put in for the layout and taken out again.
    const auto library = PageBoxes("Vemo投稿库"), publication = PageBoxes("新建期刊");
    auto edit = [](const std::string& table, const std::string& script) {
        vemo::test::WriteFile(vemo::test::Root() / "edit.txt", script);
        int status = -1;
        vemo::test::ProgramOutput("host-manuscriptpost-probe", {"edit", table, (vemo::test::Root() / "edit.txt").string()}, &status);
        EXPECT_EQ(status, 0) << table;
    };
    edit("DB:detail:SDJ", "insert p_id=1;p_cname=Journal of Tests;p_type=中文期刊\n");
    edit("DB:local:SDJ", "insert p_id=1;p_cname=Journal of Tests;p_submitURL=#\n");
    const auto mine = PageBoxes("我的投稿库"), submit = PageBoxes("投稿"), write = PageBoxes("论文撰写");
    edit("DB:local:SDJ", "delete 1\n");
    edit("DB:detail:SDJ", "delete 1\n");
    for (const auto* boxes : {&mine, &submit}) ASSERT_TRUE(boxes->count("row:1") && boxes->count("ID_BEGIN_SUBMIT"));
    ASSERT_TRUE(write.count("row:1") && write.count("ID_BEGIN_WRITE"));
    ASSERT_TRUE(library.count("ADD_NEW_JUMP") && publication.count("ID_NAME") && publication.count("IDOK") &&
                mine.count("checkID:1"));
    const auto inRow = [](const RECT& row) { return std::to_string(row.left + 150) + " " + std::to_string((row.top + row.bottom) / 2); };

    const std::string record = Run(
        {"--size", "1000x700"},
        std::string(kRouteSteps) +
            // Vemo 投稿中心: the empty catalogue, its new journal, then the personal list with it.
            "pick 4; front Vemo投稿库\n"
            "at Vemo投稿库 " + Middle(library.at("ADD_NEW_JUMP")) + "; front 新建出版物\n"
            "at 新建出版物 " + Middle(publication.at("ID_NAME")) + "; xdotool type 'Journal of Tests'; sleep 0.5\n"
            "at 新建出版物 " + Middle(publication.at("IDOK")) + "; gone 新建出版物 && note '新建出版物 closed'; front 我的投稿库\n"
            // 投稿 with the journal's box ticked, then with its row chosen.
            "at 我的投稿库 " + Middle(mine.at("checkID:1")) + "; at 我的投稿库 " + Middle(mine.at("ID_BEGIN_SUBMIT")) + "; front 提示\n"
            "xdotool key Return; gone 提示; front 我的投稿库\n"
            "at 我的投稿库 " + Middle(mine.at("ID_CANCEL_SEL")) + "; at 我的投稿库 " + inRow(mine.at("row:1")) +
            "; at 我的投稿库 " + Middle(mine.at("ID_BEGIN_SUBMIT")) + "; front 提示\n"
            "xdotool key Return; gone 提示; front 我的投稿库; xdotool key Escape; gone 我的投稿库 && note '我的投稿库 closed'\n"
            "front 'Vemo Lumio'\n"
            // 选择出版物撰写论文: the journal's row and 开始撰写, a new document (it has no template).
            "pick 1; front 论文撰写; at 论文撰写 " + inRow(write.at("row:1")) + "; at 论文撰写 " + Middle(write.at("ID_BEGIN_WRITE")) +
            "\ngone 论文撰写 && note '论文撰写 closed'; front 'Document1 - wordhost'\n"
            "settle; set -- $(geom $main); xdotool mousemove $(($1 + 100)) $(($2 - 10)) click 1; front 'Vemo Lumio'\n"
            // The word processor ribbon's 投稿: its page, the journal's row, 投稿.
            "pick 2; front 'Document1 - wordhost'; waitfor written 1\n"
            "set -- $(geom $(win 'Document1 - wordhost')); xdotool mousemove $(($1 + 666)) $(($2 + 50)) click 1; front 投稿\n"
            "at 投稿 " + inRow(submit.at("row:1")) + "; at 投稿 " + Middle(submit.at("ID_BEGIN_SUBMIT")) + "; front 提示\n"
            "xdotool key Return; gone 提示; front 投稿; xdotool key Escape; gone 投稿 && note '投稿 closed'\n"
            // The word processor asks whether to keep the document written into; 否 (N).
            "front 'Document1 - wordhost'; wmctrl -i -c \"$(win 'Document1 - wordhost')\"; front wordhost; xdotool key n\n"
            "gone 'Document1 - wordhost' && note 'word closed'\n",
        kRunSeconds);
    EXPECT_EQ(Steps(record),
              (std::vector<std::string>{"Vemo投稿库 in front", "新建出版物 in front", "新建出版物 closed", "我的投稿库 in front",
                                        "提示 in front", "我的投稿库 in front", "提示 in front", "我的投稿库 in front",
                                        "我的投稿库 closed", "Vemo Lumio in front", "论文撰写 in front", "论文撰写 closed",
                                        "Document1 - wordhost in front", "Vemo Lumio in front", "Document1 - wordhost in front",
                                        "投稿 in front", "提示 in front", "投稿 in front", "投稿 closed",
                                        "Document1 - wordhost in front", "wordhost in front", "word closed", "host ended 0"}))
        << record << MessageBoxes();
    // Each 投稿 said that the journal has no submission address, and nothing was opened for it.
    // (and the writing showed none: the new document took the default style); the only other
    // box is the word processor's question at its close.
    EXPECT_EQ(Count(MessageBoxes(), "该出版物没有设置投稿地址"), 3u) << MessageBoxes();
    EXPECT_EQ(Count(MessageBoxes(), "是否保存对“Document1”的更改？"), 1u) << MessageBoxes();
    EXPECT_EQ(Count(MessageBoxes(), "\n"), 4u) << MessageBoxes();
    EXPECT_EQ(vemo::test::ReadFile(vemo::test::Root() / "shell.log").find("http"), std::string::npos)
        << vemo::test::ReadFile(vemo::test::Root() / "shell.log");
}

TEST_F(WritingRoutes, TheImportCountsTheEntriesItCouldNotReadAndItsBoxesAreInFront) {
    ASSERT_TRUE(vemo::test::displayed::WindowManagerAvailable());
    // One record with a title and three without.
    const fs::path file = dir / "mixed.ris";
    vemo::test::WriteFile(file, "TY  - JOUR\r\nAU  - Li, Si\r\nTI  - Readable Record\r\nPY  - 2010\r\nER  - \r\n\r\n"
                                "TY  - JOUR\r\nAU  - Li, Si\r\nPY  - 2011\r\nER  - \r\n\r\n"
                                "TY  - BOOK\r\nAU  - Wang, Wu\r\nER  - \r\n\r\n"
                                "TY  - JOUR\r\nJO  - Nowhere\r\nER  - \r\n");
    const fs::path untitled = dir / "untitled.ris";
    vemo::test::WriteFile(untitled, "TY  - JOUR\r\nAU  - Li, Si\r\nPY  - 2011\r\nER  - \r\n\r\nTY  - BOOK\r\nAU  - Wang, Wu\r\nER  - \r\n");
    // The import dialog's "..." and "仅导入题录" where the dialog lays them out.
    const auto controls = DialogControls({"import", "--user", U(kUser), "--unit", U(unit), "--folder", U(folder)});
    ASSERT_TRUE(controls.count(212) && controls.count(214));
    const auto choose = [&](const fs::path& chosen) {
        return "at 导入题录 " + Middle(controls.at(212)) + "; shown 打开 && waitfor isactive 打开; sleep 0.5\n"
               "xdotool key ctrl+l; sleep 0.3; xdotool type '" + chosen.string() + "'; xdotool key Return; gone 打开; sleep 1\n";
    };
    const std::string record = Run(
        {"--command", "32780", "--node", U(unit) + "/" + U(folder), "--stay", "--size", "1000x700"},
        std::string(kRouteSteps) + "front 导入题录; imp=$(this)\n" +
            // Nothing readable: no import, said in a box of the import dialog.
            choose(untitled) + "at 导入题录 " + Middle(controls.at(214)) + "; front 导入题录\n"
            "note \"nothing transient $(owner) dialog $imp\"\n"
            "xdotool key Return; sleep 0.5; front 导入题录\n" +
            // One record and three failures: the result box in front, then the dialog ends.
            choose(file) + "at 导入题录 " + Middle(controls.at(214)) + "; front 导入题录\n"
            "note \"result transient $(owner) $(owner $(owner)) dialog $imp\"\n"
            "xdotool key Return; gone 导入题录 && note 'import closed'; front 'Vemo Lumio'\n",
        kRunSeconds);
    EXPECT_EQ(Steps(record), (std::vector<std::string>{"导入题录 in front", "导入题录 in front", "导入题录 in front",
                                                         "导入题录 in front", "import closed", "Vemo Lumio in front",
                                                         "host ended 0"}))
        << record << MessageBoxes();
    const std::string boxes = MessageBoxes();
    EXPECT_NE(boxes.find("没有找到匹配的记录，请确认您选择了正确的过滤器"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("导入题录完成，成功1条，已存在0条，失败3条。"), std::string::npos) << boxes;
    std::istringstream nothing(First(record, "nothing transient"));
    std::string owner, word, dialog;
    nothing >> owner >> word >> dialog;
    EXPECT_EQ(owner, dialog) << record;
    // The result box belongs to the progress window, which belongs to the import dialog.
    std::istringstream result(First(record, "result transient"));
    std::string progress, progressOwner;
    result >> progress >> progressOwner >> word >> dialog;
    EXPECT_EQ(progressOwner, dialog) << record;
    EXPECT_NE(progress, dialog) << record;
}
