// The main window and its dialogs under a window manager, as a user's desktop has one (openbox
// beside the test's own Xvfb, driven from outside with xdotool and wmctrl as a user's mouse and
// keys are): a modal dialog stays above the main window when the main window is clicked, closes
// with Escape, Return or its title bar's close button, and the keys reach the main window again
// at once; the main window moves and sizes by its title bar and edges (and, with the frame's own
// caption, by its drag area), maximises and restores by a double click, comes back from a
// minimise after a maximise where it was, and stores the rectangle it restores to when the
// window manager's close button closes it; a dialog that cannot be sized cannot be maximised;
// the word processor's window (another program) maximises, restores and closes through its save
// prompt, and the focus comes back to the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/frame/UnderWindowManagerFixture.h"

using namespace frame_test;
namespace fs = std::filesystem;

TEST_F(UnderWindowManager, ModalDialogsStayAboveTheMainWindowAndTheKeysComeBackWhenTheyClose) {
    ASSERT_TRUE(vemo::test::displayed::WindowManagerAvailable());
    const std::string record = Run(
        {"--size", "1000x700"},
        // 关于 (F1): owned, modal, a dialog; a click on the main window leaves it above and
        // active; Escape closes it.
        "xdotool key F1; shown '关于Vemo Lumio' && waitfor isactive '关于Vemo Lumio' && note 'about shown'\n"
        "about=$(win '关于Vemo Lumio')\n"
        "note \"about transient $(xprop -id $about WM_TRANSIENT_FOR | awk '{print $NF}') main $(printf 0x%x $main)\"\n"
        "note \"about state $(xprop -id $about _NET_WM_STATE | cut -d= -f2)\"\n"
        "note \"about type $(xprop -id $about _NET_WM_WINDOW_TYPE | cut -d= -f2)\"\n"
        "note \"about actions $(xprop -id $about _NET_WM_ALLOWED_ACTIONS | cut -d= -f2)\"\n"
        "xdotool mousemove 120 600 click 1; settle\n"
        "note \"after click active $(active)\"\n"
        "note \"after click top $(xprop -root _NET_CLIENT_LIST_STACKING | awk '{print $NF}') about $(printf 0x%x $about)\"\n"
        "xdotool key Escape; gone '关于Vemo Lumio' && note 'about closed by Escape'\n"
        "waitfor isactive 'Vemo Lumio' && note 'main active again'\n"
        // The keys reach the main window at once: F1 again, closed by Return this time.
        "xdotool key F1; shown '关于Vemo Lumio' && note 'about shown by a key after Escape'\n"
        "waitfor isactive '关于Vemo Lumio'; xdotool key Return; gone '关于Vemo Lumio' && note 'about closed by Return'\n"
        "settle; xdotool key F1; shown '关于Vemo Lumio' && note 'about shown by a key after Return'\n"
        // Closed by the title bar's close button (the manager's close request).
        "waitfor isactive '关于Vemo Lumio'; wmctrl -i -c \"$(win '关于Vemo Lumio')\"; gone '关于Vemo Lumio' && note 'about closed by its close button'\n"
        // Ctrl+N then makes a new learning unit, named in the tree.
        "settle; xdotool key ctrl+n; sleep 1; xdotool type UnitAfterDialogs; xdotool key Return; sleep 1\n");
    EXPECT_EQ(Steps(record), (std::vector<std::string>{"about shown", "about closed by Escape", "main active again",
                                                         "about shown by a key after Escape", "about closed by Return",
                                                         "about shown by a key after Return",
                                                         "about closed by its close button", "host ended 0"}))
        << record;
    // Owned by the main window, modal over it, a dialog the manager neither sizes nor maximises.
    std::istringstream owner(First(record, "about transient"));
    std::string ownerId, word, mainId;
    owner >> ownerId >> word >> mainId;
    EXPECT_EQ(ownerId, mainId) << record;
    EXPECT_NE(First(record, "about state").find("_NET_WM_STATE_MODAL"), std::string::npos) << record;
    EXPECT_NE(First(record, "about type").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << record;
    const std::string actions = First(record, "about actions");
    EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << record;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << record;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << record;
    // The click on the main window left the dialog on top and active.
    EXPECT_EQ(First(record, "after click active"), "关于Vemo Lumio") << record;
    std::istringstream top(First(record, "after click top"));
    std::string topId, aboutId;
    top >> topId >> word >> aboutId;
    EXPECT_EQ(topId, aboutId) << record;
    // Ctrl+N, typed after the last dialog closed without a click, made the unit.
    const auto names = UnitNames();
    EXPECT_NE(std::find(names.begin(), names.end(), L"UnitAfterDialogs"), names.end()) << record;
}

TEST_F(UnderWindowManager, TheMainWindowMovesSizesMaximisesAndComesBackWhereItWasWithEitherCaption) {
    ASSERT_TRUE(vemo::test::displayed::WindowManagerAvailable());
    // The caption a user drags and double-clicks: the manager's title bar (the system title bar,
    // UIFrameSet 1), or the frame's own drag area (UIFrameSet 0: the band's top 32 pixels from x
    // 487 of the client area, here left of the login strip); the right edge: the manager's border
    // beside the client area.
    struct Case {
        const char* frameSet;
        const char* caption;  // shell: the caption's point "X Y" of the window whose client is at $1 $2
    };
    // Each case's run ends within half the 600 s the suite gives a test, so that a run whose waits
    // ran out reports its record rather than the whole test being ended with nothing said.
    constexpr int kCaseSeconds = 270;
    const Case cases[] = {
        {"1", "caption() { echo $(($1 + 400)) $(($2 - $(xprop -id $main _NET_FRAME_EXTENTS | cut -d= -f2 | cut -d, -f3) / 2)); }"},
        {"0", "caption() { echo $(($1 + 560)) $(($2 + 5)); }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("UIFrameSet ") + c.frameSet);
        fs::remove(dir / "record.txt");
        const std::string record = Run(
            {"--frame-set", c.frameSet, "--size", "1000x700"},
            std::string(c.caption) +
                "\n"
                "drag() { xdotool mousemove $1 $2 sleep 0.3 mousedown 1 sleep 0.3 mousemove $(($1 + $3 / 4)) $(($2 + $4 / 4)) "
                "sleep 0.3 mousemove $(($1 + $3)) $(($2 + $4)) sleep 0.3 mouseup 1; settle; }\n"
                "dbl() { xdotool mousemove $1 $2 click --repeat 2 --delay 80 1; settle; }\n"
                "state() { xprop -id $main _NET_WM_STATE | cut -d= -f2 | tr -d ' '; }\n"
                "note \"at start $(geom $main)\"\n"
                "set -- $(geom $main); drag $(caption $1 $2) 100 50; note \"at moved $(geom $main)\"\n"
                "set -- $(geom $main); drag $(($1 + $3)) $(($2 + 300)) 120 0; note \"at sized $(geom $main)\"\n"
                "set -- $(geom $main); dbl $(caption $1 $2); note \"at maximised $(geom $main) $(state)\"\n"
                "xdotool windowminimize $main; settle; note \"at minimised $(state)\"\n"
                "wmctrl -i -a $main; settle; note \"at back $(geom $main) $(state)\"\n"
                "set -- $(geom $main); dbl $(caption $1 $2); note \"at restored $(geom $main) $(state)\"\n",
            kCaseSeconds);
        const auto at = [&record](const std::string& step) {
            std::istringstream in(First(record, "at " + step));
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w);
            return words;
        };
        const auto start = at("start"), moved = at("moved"), sized = at("sized"), maximised = at("maximised"),
                   back = at("back"), restored = at("restored");
        ASSERT_EQ(start.size(), 4u) << record;
        ASSERT_GE(maximised.size(), 5u) << record;
        ASSERT_GE(back.size(), 5u) << record;
        const auto n = [](const std::vector<std::string>& v, size_t i) { return i < v.size() ? std::stoi(v[i]) : -1; };
        // Dragged by its caption it moves, by its right edge it widens.
        EXPECT_EQ(n(moved, 0), n(start, 0) + 100) << record;
        EXPECT_EQ(n(moved, 1), n(start, 1) + 50) << record;
        EXPECT_EQ(n(moved, 2), 1000) << record;
        EXPECT_EQ(n(sized, 0), n(moved, 0)) << record;
        EXPECT_EQ(n(sized, 2), 1120) << record;
        EXPECT_EQ(n(sized, 3), 700) << record;
        // Double-clicked it maximises; minimised and brought back it is maximised still, where it was.
        EXPECT_NE(maximised[4].find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos) << record;
        EXPECT_GT(n(maximised, 2), 1500) << record;
        EXPECT_NE(First(record, "at minimised").find("_NET_WM_STATE_HIDDEN"), std::string::npos) << record;
        EXPECT_EQ(std::vector<std::string>(back.begin(), back.begin() + 4),
                  std::vector<std::string>(maximised.begin(), maximised.begin() + 4))
            << record;
        EXPECT_NE(back[4].find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos) << record;
        // Double-clicked again it is back at its rectangle.
        EXPECT_EQ(std::vector<std::string>(restored.begin(), restored.begin() + std::min<size_t>(4, restored.size())),
                  sized)
            << record;
        EXPECT_EQ(restored.size(), 4u) << "not maximised: " << record;
        EXPECT_EQ(First(record, "host"), "ended 0") << record;

        // What the frame stored as the manager's close button closed it: that rectangle, its frame
        // around the client area, to be shown normally at the next start.
        WINDOWPLACEMENT stored{};
        ASSERT_TRUE(StoredPlacement(&stored)) << record;
        EXPECT_EQ(stored.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
        const RECT& r = stored.rcNormalPosition;
        EXPECT_EQ(r.left + 8, n(sized, 0)) << record;
        EXPECT_EQ(r.top + 8, n(sized, 1)) << record;
        EXPECT_EQ(r.right - r.left - 16, 1120) << record;
        EXPECT_EQ(r.bottom - r.top - 16, 700) << record;
    }
}

TEST_F(UnderWindowManager, TheMenusDialogsAreOwnedModalAndOfFixedSizeAndGiveTheKeysBack) {
    ASSERT_TRUE(vemo::test::displayed::WindowManagerAvailable());
    // The folder's 导入题录 (its node's command), then 系统设置 (F2), then 资料管理 → 添加文献...
    // (the display's file chooser), each closed as a user closes it.
    const std::string record = Run(
        {"--command", "32780", "--node", U(unit) + "/" + U(folder), "--stay", "--size", "1000x700"},
        "shown '导入题录' && waitfor isactive '导入题录' && note 'import shown'\n"
        "imp=$(win '导入题录')\n"
        "note \"import transient $(xprop -id $imp WM_TRANSIENT_FOR | awk '{print $NF}') main $(printf 0x%x $main)\"\n"
        "note \"import actions $(xprop -id $imp _NET_WM_ALLOWED_ACTIONS | cut -d= -f2)\"\n"
        "note \"at import $(geom $imp)\"\n"
        "wmctrl -i -r $imp -b add,maximized_vert,maximized_horz; settle; note \"at import asked to maximise $(geom $imp)\"\n"
        "wmctrl -i -c $imp; gone '导入题录' && note 'import closed by its close button'\n"
        "waitfor isactive 'Vemo Lumio' && note 'main active again'\n"
        "xdotool key F2; shown '系统设置' && waitfor isactive '系统设置' && note 'settings shown by a key'\n"
        "xdotool key Escape; gone '系统设置' && note 'settings closed by Escape'\n"
        "settle; openmenu 35\n"
        "xdotool key Down Down Down Down Down Return\n"
        "shown '添加文献' && waitfor isactive '添加文献' && note 'chooser shown by the menu'\n"
        "ch=$(win '添加文献')\n"
        "note \"chooser transient $(xprop -id $ch WM_TRANSIENT_FOR | awk '{print $NF}') main $(printf 0x%x $main)\"\n"
        "note \"chooser state $(xprop -id $ch _NET_WM_STATE | cut -d= -f2)\"\n"
        "note \"at chooser $(geom $ch)\"\n"
        "xdotool key Escape; gone '添加文献' && note 'chooser closed by Escape'\n"
        "settle; xdotool key ctrl+n; sleep 1; xdotool type UnitAfterChooser; xdotool key Return; sleep 1\n");
    EXPECT_EQ(Steps(record), (std::vector<std::string>{"import shown", "import closed by its close button",
                                                         "main active again", "settings shown by a key",
                                                         "settings closed by Escape", "chooser shown by the menu",
                                                         "chooser closed by Escape", "host ended 0"}))
        << record;
    for (const char* owned : {"import transient", "chooser transient"}) {
        std::istringstream in(First(record, owned));
        std::string ownerId, word, mainId;
        in >> ownerId >> word >> mainId;
        EXPECT_EQ(ownerId, mainId) << owned << "\n" << record;
    }
    // 导入题录 has no sizing frame: the manager neither sizes nor maximises it.
    const std::string actions = First(record, "import actions");
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << record;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << record;
    EXPECT_EQ(First(record, "at import asked to maximise"), First(record, "at import")) << record;
    // The file chooser is modal over the main window, at the size of the system's open dialogs.
    EXPECT_NE(First(record, "chooser state").find("_NET_WM_STATE_MODAL"), std::string::npos) << record;
    std::istringstream chooser(First(record, "at chooser"));
    int x = 0, y = 0, w = 0, h = 0;
    chooser >> x >> y >> w >> h;
    EXPECT_EQ(w, 800) << record;
    EXPECT_EQ(h, 560) << record;
    // Ctrl+N after the chooser closed, without a click, made the unit.
    const auto names = UnitNames();
    EXPECT_NE(std::find(names.begin(), names.end(), L"UnitAfterChooser"), names.end()) << record;
}

TEST_F(UnderWindowManager, TheWordProcessorsWindowMaximisesRestoresClosesAndTheFocusComesBack) {
    ASSERT_TRUE(vemo::test::displayed::WindowManagerAvailable());
    // The word processor stand-in beside the main window, another program: its title bar
    // double-clicked twice, a word typed, its close button, its save prompt answered 否 (N).
    const std::string word = (vemo::test::BinDir() / "wordhost").string();
    const std::string record = Run(
        {"--size", "1000x700"},
        "'" + word + "' >word.out 2>word.err & wp=$!\n"
        "shown 'Document1 - wordhost' && waitfor isactive 'Document1 - wordhost' && note 'word shown'\n"
        "w=$(win 'Document1 - wordhost')\n"
        "title() { echo $(($1 + 400)) $(($2 - $(xprop -id $w _NET_FRAME_EXTENTS | cut -d= -f2 | cut -d, -f3) / 2)); }\n"
        "state() { xprop -id $w _NET_WM_STATE | cut -d= -f2 | tr -d ' '; }\n"
        "note \"at word $(geom $w)\"\n"
        "set -- $(geom $w); xdotool mousemove $(title $1 $2) click --repeat 2 --delay 80 1; settle\n"
        "note \"word state $(state)\"; note \"at word maximised $(geom $w)\"\n"
        "set -- $(geom $w); xdotool mousemove $(title $1 $2) click --repeat 2 --delay 80 1; settle\n"
        "note \"at word restored $(geom $w)\"\n"
        "set -- $(geom $w); xdotool mousemove $(($1 + 300)) $(($2 + 300)) click 1; sleep 0.5; xdotool type abc; sleep 0.5\n"
        "wmctrl -i -c $w; shown wordhost && waitfor isactive wordhost && note 'save prompt shown'\n"
        "ask=$(win wordhost)\n"
        "note \"prompt transient $(xprop -id $ask WM_TRANSIENT_FOR | awk '{print $NF}') word $(printf 0x%x $w)\"\n"
        "note \"prompt state $(xprop -id $ask _NET_WM_STATE | cut -d= -f2)\"\n"
        "xdotool key n; gone 'Document1 - wordhost' && note 'word closed'\n"
        "waitfor isactive 'Vemo Lumio' && note 'main active again'\n"
        "xdotool key F1; shown '关于Vemo Lumio' && note 'about shown by a key'\n"
        "waitfor isactive '关于Vemo Lumio'; xdotool key Return; gone '关于Vemo Lumio' && note 'about closed'\n"
        "n=0; while kill -0 $wp 2>/dev/null && [ $n -lt 100 ]; do sleep 0.1; n=$((n+1)); done; kill -0 $wp 2>/dev/null || note 'word ended'\n");
    EXPECT_EQ(Steps(record), (std::vector<std::string>{"word shown", "save prompt shown", "word closed", "main active again",
                                                         "about shown by a key", "about closed", "word ended",
                                                         "host ended 0"}))
        << record;
    EXPECT_NE(First(record, "word state").find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos) << record;
    EXPECT_NE(First(record, "at word maximised"), First(record, "at word")) << record;
    EXPECT_EQ(First(record, "at word restored"), First(record, "at word")) << record;
    // The save prompt is owned by the word processor's window and modal over it.
    std::istringstream prompt(First(record, "prompt transient"));
    std::string ownerId, what, wordId;
    prompt >> ownerId >> what >> wordId;
    EXPECT_EQ(ownerId, wordId) << record;
    EXPECT_NE(First(record, "prompt state").find("_NET_WM_STATE_MODAL"), std::string::npos) << record;
}
