// The note editor's command bar on a stored note, as the main program hosts the editor: every
// command of the command table (by its button, its combo box, or the value its colour pop-up
// gives) on a selected word or at a caret, the note saved by closing with Yes and read back
// from the data server; and on a display, where the web view edits the note, the same commands
// store the same HTML.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Code/VemoLumio/tests/noteedit/NoteEditFixture.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TextWidth.h"

namespace noteedit_test {
namespace {

const std::wstring kBefore = L"<p>hello world</p><p>第二段 second line</p>";

struct Case {
    const char* name;
    std::vector<std::string> actions;
    std::string stored;  // the note's body afterwards
};

std::vector<std::string> Sel(const std::string& text, std::vector<std::string> then) {
    std::vector<std::string> out{"--select", text};
    out.insert(out.end(), then.begin(), then.end());
    return out;
}

const std::string kRest = "<p>第二段 second line</p>";
const std::string kQuote = "<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\">";

TEST_F(NoteEditVault, EveryCommandOfTheBarIsStoredAsTheWebViewWritesIt) {
    const Case cases[] = {
        {"bold", Sel("world", {"--exec", "9000060"}), "<p>hello <b>world</b></p>" + kRest},
        {"italic", Sel("world", {"--exec", "9000061"}), "<p>hello <i>world</i></p>" + kRest},
        {"underline", Sel("world", {"--exec", "9000062"}), "<p>hello <u>world</u></p>" + kRest},
        {"strike-through", Sel("world", {"--exec", "9000063"}), "<p>hello <strike>world</strike></p>" + kRest},
        {"bold off again", Sel("world", {"--exec", "9000060", "--exec", "9000060"}), "<p>hello world</p>" + kRest},
        {"font name", Sel("world", {"--combo", "9000056=4"}), "<p>hello <font face=\"Arial\">world</font></p>" + kRest},
        {"font size", Sel("world", {"--combo", "9000057=4"}), "<p>hello <font size=\"5\">world</font></p>" + kRest},
        {"font name and size", Sel("world", {"--combo", "9000056=4", "--combo", "9000057=6"}),
         "<p>hello <font face=\"Arial\" size=\"7\">world</font></p>" + kRest},
        {"text colour", Sel("world", {"--exec", "ForeColor=#FF6820"}), "<p>hello <font color=\"#ff6820\">world</font></p>" + kRest},
        {"background colour", Sel("world", {"--exec", "BackColor=#FFD700"}),
         "<p>hello <span style=\"background-color: rgb(255, 215, 0);\">world</span></p>" + kRest},
        {"the background's default", Sel("world", {"--exec", "BackColor=FFFFFF"}),
         "<p>hello <span style=\"background-color: rgb(255, 255, 255);\">world</span></p>" + kRest},
        {"left", Sel("world", {"--exec", "9000064"}), "<p style=\"text-align: left;\">hello world</p>" + kRest},
        {"centre", Sel("world", {"--exec", "9000065"}), "<p style=\"text-align: center;\">hello world</p>" + kRest},
        {"right", Sel("second", {"--exec", "9000066"}), "<p>hello world</p><p style=\"text-align: right;\">第二段 second line</p>"},
        {"ordered list", Sel("world", {"--exec", "9000067"}), "<p><ol><li>hello world</li></ol></p>" + kRest},
        {"unordered list", Sel("world", {"--exec", "9000068"}), "<p><ul><li>hello world</li></ul></p>" + kRest},
        {"list kind changed", Sel("world", {"--exec", "9000067", "--exec", "9000068"}), "<p><ul><li>hello world</li></ul></p>" + kRest},
        {"indent", Sel("world", {"--exec", "9000069"}), kQuote + "<p>hello world</p></blockquote>" + kRest},
        {"indent twice, outdent once", Sel("world", {"--exec", "9000069", "--exec", "9000069", "--exec", "9000070"}),
         kQuote + "<p>hello world</p></blockquote>" + kRest},
        {"rule over a word", Sel("world", {"--exec", "9000071"}), "<p>hello&nbsp;</p><hr>" + kRest},
        {"rule at a caret", {"--caret-after", "hello", "--exec", "9000071"}, "<p>hello</p><hr><p>&nbsp;world</p>" + kRest},
        {"picture at a caret", {"--caret-before", "world", "--exec", "InsertImage=./Note/a.png"},
         "<p>hello&nbsp;<img src=\"./Note/a.png\">world</p>" + kRest},
        {"undo", Sel("world", {"--exec", "9000060", "--exec", "9000061", "--exec", "9000050"}),
         "<p>hello <b>world</b></p>" + kRest},
        {"redo", Sel("world", {"--exec", "9000060", "--exec", "9000061", "--exec", "9000050", "--exec", "9000050", "--exec", "9000051"}),
         "<p>hello <b>world</b></p>" + kRest},
        // The clipboard's commands: what is cut or copied comes back with the paste button, as
        // the clipboard's HTML body (its line breaks around the fragment kept).
        {"cut and paste", Sel("world", {"--exec", "9000052", "--caret-before", "second", "--exec", "9000054"}),
         "<p>hello&nbsp;</p><p>第二段 \nworld\nsecond line</p>"},
        {"copy and paste", Sel("hello", {"--exec", "9000053", "--caret-after", "line", "--exec", "9000054"}),
         "<p>hello world</p><p>第二段 second line\nhello\n</p>"},
        // The bar follows the editor: Undo is enabled once there is something to undo, Cut and
        // Copy once something is selected.
        {"undo enabled by a command", Sel("world", {"--exec", "9000060", "--wait-enabled", "9000050", "--exec", "9000050"}),
         U(kBefore)},
        {"cut enabled by a selection", Sel("world", {"--wait-enabled", "9000052", "--wait-enabled", "9000053", "--exec", "9000052"}),
         "<p>hello&nbsp;</p>" + kRest},
        // The editor's shortcuts run the same commands.
        {"ctrl+z", Sel("world", {"--exec", "9000060", "--key", "ctrl+z"}), U(kBefore)},
        {"ctrl+y", Sel("world", {"--exec", "9000060", "--key", "ctrl+z", "--key", "ctrl+y"}), "<p>hello <b>world</b></p>" + kRest},
        {"ctrl+x and ctrl+v", Sel("world", {"--key", "ctrl+x", "--caret-before", "second", "--key", "ctrl+v"}),
         "<p>hello&nbsp;</p><p>第二段 \nworld\nsecond line</p>"},
        {"delete key over a word", Sel("hello ", {"--key", "delete"}), "<p>world</p>" + kRest},
        {"ctrl+a and delete", {"--key", "ctrl+a", "--key", "delete"}, ""},
    };
    for (const auto& c : cases) {
        const std::wstring note = SeedNote(L"命令", kBefore, L"hello world\r\n第二段 second line");
        std::vector<std::string> args{"--note", U(note)};
        args.insert(args.end(), c.actions.begin(), c.actions.end());
        for (const char* a : {"--close", "yes", "--dump"}) args.push_back(a);
        auto d = Host(args);
        // Saved when something changed (a change undone again may still have been seen).
        if (c.stored != U(kBefore)) EXPECT_EQ(d["result"], "6") << c.name;
        auto stored = Stored(note);
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(U(stored->sHtmlContent), c.stored) << c.name;
    }
}

// The character count follows every change of the body, not only the first one (which also
// enables Save and so draws the whole window again): the count is drawn anew each time.
TEST_F(NoteEditVault, TheCharacterCountIsDrawnAfterEveryChange) {
    const std::wstring note = SeedNote(L"字数", L"<p>原</p>", L"原");
    const auto ten = vemo::test::Root() / "ten.png", twelve = vemo::test::Root() / "twelve.png";
    auto d = Host({"--note", U(note), "--set-body", "<p>一二三四五六七八九十</p>", "--wait-count", "10", "--snap-shown",
                   ten.string(), "--set-body", "<p>一二三四五六七八九十十一</p>", "--wait-count", "12", "--snap-shown",
                   twelve.string(), "--dump"});
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(d["count_rect"].c_str(), "%d,%d,%d,%d", &left, &top, &right, &bottom), 4) << d["count_rect"];
    ASSERT_GT(right, left);
    const auto a = vemo::test::displayed::Rgb(ten, left, top, right - left, bottom - top);
    const auto b = vemo::test::displayed::Rgb(twelve, left, top, right - left, bottom - top);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b) << "the count still shows 10";
}

// The body as a user edits it without the web view: a click into the middle of a word, two
// Chinese characters committed by the input method and two Latin ones typed there, a word
// replaced after a double click, Backspace, Enter and a new line taken back by Ctrl+Z twice,
// a word made bold by a double click and the command bar's button, Ctrl+S. The stored body is
// what the user sees.
TEST_F(NoteEditVault, TheBodyTakesClicksAndKeysWithoutTheWebView) {
    const std::wstring note = SeedNote(L"打字", L"<p>alpha beta gamma</p><p>second line</p>", L"alpha beta gamma");
    auto layout = Host({"--note", U(note), "--dump"});
    // A rectangle of the dump ("left,top,right,bottom").
    auto rect = [&](const std::string& key) {
        int l = 0, t = 0, r = 0, b = 0;
        EXPECT_EQ(std::sscanf(layout[key].c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << key << "=" << layout[key];
        return RECT{l, t, r, b};
    };
    const RECT editor = rect("rect_editor"), bold = rect("rect_9000060");
    // The body's text starts 8 pixels in, in 宋体 of 14 pixels.
    auto x = [&](const std::wstring& before) {
        return std::to_string(editor.left + 8 + vemo::test::TextWidth(before, L"宋体", 14));
    };
    const std::string y = " " + std::to_string(editor.top + 8 + 7);
    std::ostringstream script;
    script << "wait 300\n"
           << "click " << x(L"alpha be") << y << "\ntype 中文\ntype xy\n"
           << "click " << x(L"alpha be中文xyta gam") << y << " double\ntype omega\n"
           << "key Back\nkey Back\nkey End\nkey Return\ntype 新段\nkey ctrl+Z\nkey ctrl+Z\n"
           << "click " << x(L"al") << y << " double\n"
           << "click " << (bold.left + bold.right) / 2 << " " << (bold.top + bold.bottom) / 2 << "\n"
           << "key ctrl+S\n";
    const auto file = vemo::test::Root() / "typing.txt";
    vemo::test::WriteFile(file, script.str());
    setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
    auto d = Host({"--note", U(note), "--script", "--close", "yes", "--dump"});
    unsetenv("VEMO_UI_SCRIPT");
    auto stored = Stored(note);
    ASSERT_TRUE(stored);
    EXPECT_EQ(U(stored->sHtmlContent), "<p><b>alpha</b> be中文xyta ome</p><p>second line</p>") << script.str();
    EXPECT_EQ(d["saved"], "1");
}

// The same commands in sequences on a display: the web view's own editing stores what the
// headless editing stores. Nothing is normalised: the markup is compared as stored.
TEST_F(NoteEditVault, OnADisplayTheWebViewStoresTheSameHtml) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::vector<std::vector<std::string>> sequences = {
        // Inline styles, combos, colours, undo and redo.
        {"--select", "world", "--exec", "9000060", "--exec", "9000061", "--exec", "9000062", "--exec", "9000063", "--combo",
         "9000056=4", "--combo", "9000057=4", "--exec", "ForeColor=#FF0000", "--exec", "BackColor=#00FF00", "--exec",
         "9000050", "--exec", "9000050", "--exec", "9000051", "--select", "hello w", "--exec", "9000060", "--select",
         "second", "--exec", "9000061", "--exec", "9000061"},
        // A picture and a rule at carets, paragraphs aligned, listed and indented.
        {"--caret-after", "hel", "--exec", "InsertImage=./Note/a.png", "--select", "world", "--exec", "9000065", "--exec",
         "9000069", "--exec", "9000069", "--exec", "9000070", "--select", "second", "--exec", "9000071", "--select", "line",
         "--exec", "9000067", "--exec", "9000068", "--exec", "9000066"},
        // Across paragraphs: bold, an indent, a deletion that joins two of them.
        {"--select", "world第二段", "--exec", "9000060", "--select", "lo world第二段 sec", "--exec", "9000069", "--select",
         "ond line", "--exec", "9000052", "--select", "hello", "--exec", "9000066"},
        // Text and a link from the command bar's dialogs over selected words.
        {"--select", "world", "--exec", "9000055", "--click", "100,60", "--type", "<b>[1]</b> & \"q\"", "--click",
         "248,173", "--select", "second", "--exec", "9000072", "--click", "200,28", "--type", "www.example.org", "--click",
         "200,62", "--type", "站点", "--click", "248,123"},
    };
    int n = 0;
    for (const auto& sequence : sequences) {
        ++n;
        const std::wstring headless = SeedNote(L"命令", kBefore, L"hello world\r\n第二段 second line");
        std::vector<std::string> args{"--note", U(headless)};
        args.insert(args.end(), sequence.begin(), sequence.end());
        for (const char* a : {"--close", "yes"}) args.push_back(a);
        Host(args);

        const std::wstring shown = SeedNote(L"命令", kBefore, L"hello world\r\n第二段 second line");
        const auto dir = vemo::test::Root() / ("shown" + std::to_string(n));
        std::filesystem::create_directories(dir);
        args[1] = U(shown);
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-vemolumio-noteedit", HostArgs(args),
                                                      "wait 600000\n"),
                  0);
        const std::string stderrText = vemo::test::ReadFile(dir / "stderr");
        if (!vemo::test::Needs(stderrText.find("drawn by the stand-in") == std::string::npos, "the web view did not start"))
            GTEST_SKIP() << "the web view did not start";
        EXPECT_EQ(stderrText.find("failed"), std::string::npos) << stderrText;
        auto a = Stored(headless), b = Stored(shown);
        ASSERT_TRUE(a && b);
        EXPECT_NE(U(a->sHtmlContent), U(kBefore)) << "sequence " << n;
        EXPECT_EQ(U(a->sHtmlContent), U(b->sHtmlContent)) << "sequence " << n;
    }
}

}  // namespace
}  // namespace noteedit_test
