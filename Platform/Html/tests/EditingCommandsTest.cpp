// The editing commands of a document without a web view, each sequence with the markup the
// display's web view (WebKitGTK's execCommand) leaves after every step for the same document
// and selection: inline styles set, nested, split off and merged again, the font's attributes
// on one element, paragraphs aligned, listed and indented, pictures, rules and links put in
// with the white space beside them kept, and undo and redo of each step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Html/EditingCommands.h"
#include "Platform/Html/StandInEdit.h"
#include "Platform/Text/Unicode.h"

using vemo::platform::html::EditingCommands;
using vemo::platform::html::PageNode;

namespace {

// Steps are not independent: each acts on the markup, the selection and the history that the steps
// before it left.
struct Step {
    std::wstring action;  // "find:TEXT", "before:TEXT", "after:TEXT", or COMMAND[=VALUE]
    // Since empty means unchecked, a step cannot state that the body ends up empty; the result of
    // its command is checked all the same.
    std::wstring markup;  // the body's markup afterwards ("" unchecked)
};

struct Case {
    const char* name;
    std::wstring start;
    std::vector<Step> steps;
};

// Plays the steps on a fresh body with one editor, so Undo reaches back through the commands of
// its own case and no further. It returns void because ASSERT_TRUE leaves the function with a
// plain return.
void RunCase(const Case& c) {
    auto body = PageNode::Element(L"body");
    body->SetInnerHTML(c.start);
    // No selection is set here: a sequence that starts with a command acts at the editor's initial
    // caret, which the paste case expects behind the body's last child.
    EditingCommands editing(*body);
    int n = 0;
    for (const Step& s : c.steps) {
        ++n;
        const size_t colon = s.action.find(L':');
        const std::wstring kind = colon == std::wstring::npos ? L"" : s.action.substr(0, colon);
        if (kind == L"find" || kind == L"before" || kind == L"after") {
            // Fatal, because the following commands would edit the wrong place. It ends this case
            // alone; the tests' loops go on with the next. The search passes over paragraph ends
            // without a separator, so "worldsecond" matches the end of one paragraph and the start
            // of the next.
            ASSERT_TRUE(editing.FindText(s.action.substr(colon + 1))) << c.name << " step " << n;
            // True collapses to the start of the found text, false to its end: "before:w" in
            // "hello world" gives a caret between the space and the w.
            if (kind != L"find") editing.Collapse(kind == L"before");
        } else {
            // The first equals sign ends the command, so a link address with ?a=1 in it arrives
            // whole. Without a sign, eq is npos and substr(0, npos) yields the whole action.
            const size_t eq = s.action.find(L'=');
            const std::wstring command = s.action.substr(0, eq);
            const std::wstring value = eq == std::wstring::npos ? L"" : s.action.substr(eq + 1);
            // True is expected even where nothing changes, as for Outdent on a paragraph that is
            // not indented. The check is not fatal, so the markup is still compared after a
            // refused command.
            EXPECT_TRUE(editing.Exec(command, value)) << c.name << " step " << n;
        }
        if (!s.markup.empty()) {
            EXPECT_EQ(vemo::text::WideToUtf8(body->InnerHTML()), vemo::text::WideToUtf8(s.markup))
                << c.name << " step " << n << " (" << vemo::text::WideToUtf8(s.action) << ")";
        }
    }
}

}  // namespace

// Style commands toggle: a style that covers the whole selection is taken off, one that covers a
// part is widened. With "hello" underlined, Underline over "hello world" first extends the element
// and, repeated, removes it. Taking bold off "o wor" within a bold "lo world" splits it into "l"
// and "ld"; Bold again merges the pieces into one element.
TEST(EditingCommands, InlineStylesAsTheWebViewSetsThem) {
    // A new style goes inside elements that cover the whole selection and around those that cover
    // a part of it. FontName, FontSize and ForeColor share one font element; BackColor adds a
    // style to it, or makes a span where there is none. Colours are normalized: FFFFFF becomes
    // rgb(255, 255, 255) as a background, red becomes #ff0000 as a text colour. Black adds no
    // element, but over part of a coloured run it ends the colour there.
    const Case cases[] = {
        {"one word through every style",
         L"<p>hello world</p><p>second line</p>",
         {{L"find:world", L""},
          {L"Bold", L"<p>hello <b>world</b></p><p>second line</p>"},
          {L"Italic", L"<p>hello <b><i>world</i></b></p><p>second line</p>"},
          {L"Bold", L"<p>hello <i>world</i></p><p>second line</p>"},
          {L"Underline", L"<p>hello <i><u>world</u></i></p><p>second line</p>"},
          {L"StrikeThrough", L"<p>hello <i><u><strike>world</strike></u></i></p><p>second line</p>"},
          {L"FontName=Arial", L"<p>hello <i><u><strike><font face=\"Arial\">world</font></strike></u></i></p><p>second line</p>"},
          {L"FontSize=5",
           L"<p>hello <i><u><strike><font face=\"Arial\" size=\"5\">world</font></strike></u></i></p><p>second line</p>"},
          {L"ForeColor=#FF0000", L"<p>hello <i><u><strike><font face=\"Arial\" size=\"5\" color=\"#ff0000\">world</font></strike>"
                                 L"</u></i></p><p>second line</p>"},
          {L"BackColor=#00FF00", L"<p>hello <i><u><strike><font face=\"Arial\" size=\"5\" color=\"#ff0000\" style=\"background-"
                                 L"color: rgb(0, 255, 0);\">world</font></strike></u></i></p><p>second line</p>"},
          {L"Undo", L"<p>hello <i><u><strike><font face=\"Arial\" size=\"5\" color=\"#ff0000\">world</font></strike></u></i></p>"
                    L"<p>second line</p>"},
          {L"Undo", L"<p>hello <i><u><strike><font face=\"Arial\" size=\"5\">world</font></strike></u></i></p><p>second line</p>"},
          {L"Redo", L"<p>hello <i><u><strike><font face=\"Arial\" size=\"5\" color=\"#ff0000\">world</font></strike></u></i></p>"
                    L"<p>second line</p>"}}},
        {"a part taken off and put back",
         L"<p>hello world</p>",
         {{L"find:lo world", L""},
          {L"Bold", L"<p>hel<b>lo world</b></p>"},
          {L"find:o wor", L""},
          {L"Bold", L"<p>hel<b>l</b>o wor<b>ld</b></p>"},
          {L"Bold", L"<p>hel<b>lo world</b></p>"}}},
        {"a run of text and elements wrapped whole",
         L"<p>hello <i>world</i></p>",
         {{L"find:hello world", L""},
          {L"Bold", L"<p><b>hello <i>world</i></b></p>"},
          {L"ForeColor=#0000ff", L"<p><b><font color=\"#0000ff\">hello <i>world</i></font></b></p>"},
          {L"Underline", L"<p><b><font color=\"#0000ff\"><u>hello <i>world</i></u></font></b></p>"}}},
        {"across paragraphs; the default size takes nothing",
         L"<p>hello world</p><p>second line</p>",
         {{L"find:worldsecond", L""},
          {L"Bold", L"<p>hello <b>world</b></p><p><b>second</b> line</p>"},
          {L"FontSize=3", L"<p>hello <b>world</b></p><p><b>second</b> line</p>"},
          {L"FontSize=7", L"<p>hello <b><font size=\"7\">world</font></b></p><p><b><font size=\"7\">second</font></b> line</p>"}}},
        {"a neighbour of the same style joins",
         L"<p><b>hello</b> world</p>",
         {{L"find: world", L""},
          {L"Bold", L"<p><b>hello world</b></p>"},
          {L"find:llo wo", L""},
          {L"Italic", L"<p><b>he<i>llo wo</i>rld</b></p>"},
          {L"Undo", L"<p><b>hello world</b></p>"},
          {L"Undo", L"<p><b>hello</b> world</p>"},
          {L"Redo", L"<p><b>hello world</b></p>"}}},
        {"colours: a span for the background, black is the text's own",
         L"<p>hello world</p>",
         {{L"find:world", L""},
          {L"BackColor=FFFFFF", L"<p>hello <span style=\"background-color: rgb(255, 255, 255);\">world</span></p>"},
          {L"ForeColor=", L"<p>hello <span style=\"background-color: rgb(255, 255, 255);\">world</span></p>"},
          {L"ForeColor=red", L"<p>hello <span style=\"background-color: rgb(255, 255, 255);\"><font color=\"#ff0000\">world"
                             L"</font></span></p>"},
          {L"Bold", L"<p>hello <span style=\"background-color: rgb(255, 255, 255);\"><font color=\"#ff0000\"><b>world</b>"
                    L"</font></span></p>"},
          {L"find:hello world", L""},
          {L"ForeColor=#A52A00", L""},
          {L"find:world", L""},
          {L"ForeColor=#000000", L""}}},
        {"black splits a coloured run",
         L"<p>hello world</p>",
         {{L"find:hello world", L""},
          {L"ForeColor=#A52A00", L"<p><font color=\"#a52a00\">hello world</font></p>"},
          {L"find:world", L""},
          {L"ForeColor=#000000", L"<p><font color=\"#a52a00\">hello </font>world</p>"}}},
        {"underline widened, taken off, then the text deleted",
         L"<p>hello world</p>",
         {{L"find:hello", L""},
          {L"Underline", L"<p><u>hello</u> world</p>"},
          {L"find:hello world", L""},
          {L"Underline", L"<p><u>hello world</u></p>"},
          {L"Underline", L"<p>hello world</p>"},
          {L"Delete", L"<p><br></p>"}}},
    };
    for (const Case& c : cases) RunCase(c);
}

// Paragraph commands change each paragraph the selection touches, however little of it is
// selected: "bc" over ab and cd affects both and leaves ef alone. Aligning again replaces the
// text-align value instead of adding a wrapper. A loose line of the body has no paragraph to carry
// the style, so it gets a div, and the br behind it goes because the div's end already breaks the
// line.
TEST(EditingCommands, ParagraphCommandsAsTheWebViewMakesThem) {
    // A list command changes a list of the other kind and takes off one of its own kind. Taking it
    // off is no undo: two listed paragraphs come back as one, with a br between ab and cd. Indent
    // nests an ol directly in the ol for an item and wraps paragraphs in a blockquote; Outdent
    // removes one level. Deleting across a paragraph end joins what remains: "bc" out of ab and cd
    // leaves ad, then "de" out of ad and ef leaves af.
    const Case cases[] = {
        {"alignment of a paragraph",
         L"<p>hello world</p><p>second line</p>",
         {{L"find:world", L""},
          {L"JustifyCenter", L"<p style=\"text-align: center;\">hello world</p><p>second line</p>"},
          {L"JustifyRight", L"<p style=\"text-align: right;\">hello world</p><p>second line</p>"},
          {L"JustifyLeft", L"<p style=\"text-align: left;\">hello world</p><p>second line</p>"},
          {L"JustifyFull", L"<p style=\"text-align: justify;\">hello world</p><p>second line</p>"}}},
        {"text of the body aligned, listed and indented",
         L"plain text<br>next",
         {{L"find:text", L""},
          {L"JustifyCenter", L"<div style=\"text-align: center;\">plain text</div>next"},
          {L"InsertOrderedList", L"<div style=\"text-align: center;\"><ol><li>plain text</li></ol></div>next"},
          {L"Indent", L"<div style=\"text-align: center;\"><ol><ol><li>plain text</li></ol></ol></div>next"}}},
        {"a paragraph's list changes kind and goes",
         L"<p>hello world</p><p>second line</p>",
         {{L"find:world", L""},
          {L"InsertOrderedList", L"<p><ol><li>hello world</li></ol></p><p>second line</p>"},
          {L"InsertUnorderedList", L"<p><ul><li>hello world</li></ul></p><p>second line</p>"},
          {L"InsertUnorderedList", L"<p>hello world</p><p>second line</p>"}}},
        {"lines of the body join one list; an item indented and back",
         L"ab<br>cd",
         {{L"find:a", L""},
          {L"InsertOrderedList", L"<ol><li>ab</li></ol>cd"},
          {L"find:cd", L""},
          {L"InsertOrderedList", L"<ol><li>ab</li><li>cd</li></ol>"},
          {L"Indent", L"<ol><li>ab</li><ol><li>cd</li></ol></ol>"},
          {L"Outdent", L"<ol><li>ab</li><li>cd</li></ol>"}}},
        {"two paragraphs aligned, indented, listed and back",
         L"<p>ab</p><p>cd</p><p>ef</p>",
         {{L"find:bc", L""},
          {L"JustifyCenter", L"<p style=\"text-align: center;\">ab</p><p style=\"text-align: center;\">cd</p><p>ef</p>"},
          {L"Undo", L"<p>ab</p><p>cd</p><p>ef</p>"},
          {L"Indent", L"<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\"><p>ab</p><p>cd</p></blockquote><p>ef</p>"},
          {L"Undo", L"<p>ab</p><p>cd</p><p>ef</p>"},
          {L"InsertOrderedList", L"<p><ol><li>ab</li><li>cd</li></ol></p><p>ef</p>"},
          {L"InsertOrderedList", L"<p>ab<br>cd</p><p>ef</p>"}}},
        {"deleted across paragraphs", L"<p>ab</p><p>cd</p><p>ef</p>",
         {{L"find:bc", L""}, {L"Delete", L"<p>ad</p><p>ef</p>"}, {L"find:de", L""}, {L"Delete", L"<p>af</p>"}}},
        {"bold across paragraphs, indented, joined by a deletion",
         L"<p>hello world</p><p>第二段 second line</p><p>third</p>",
         {{L"find:world第二段", L""},
          {L"Bold", L""},
          {L"find:lo world第二段 sec", L""},
          {L"Indent", L""},
          {L"find:ond linethi", L""},
          {L"Delete", L""},
          {L"find:hello", L""},
          {L"JustifyRight", L"<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\"><p style=\"text-align: right;\">"
                            L"hello <b>world</b></p><p><b>第二段</b> secrd</p></blockquote>"}}},
        {"a picture over three paragraphs", L"<p>ab</p><p>cd</p><p>ef</p>",
         {{L"find:bcde", L""}, {L"InsertImage=a.png", L"<p>a<img src=\"a.png\">f</p>"}}},
        {"a paragraph indented twice and back",
         L"<p>hello world</p><p>second line</p>",
         {{L"find:world", L""},
          {L"Indent", L"<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\"><p>hello world</p></blockquote>"
                      L"<p>second line</p>"},
          {L"Indent", L"<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\"><blockquote style=\"margin: 0 0 0 "
                      L"40px; border: none; padding: 0px;\"><p>hello world</p></blockquote></blockquote><p>second line</p>"},
          {L"Outdent", L"<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\"><p>hello world</p></blockquote>"
                       L"<p>second line</p>"},
          {L"Outdent", L"<p>hello world</p><p>second line</p>"},
          {L"Outdent", L"<p>hello world</p><p>second line</p>"}}},
    };
    // In the longest sequence "ond linethi" reaches from the indented second paragraph into the
    // third, so "sec" and "rd" join as "secrd" inside the blockquote; aligning at "hello" then
    // touches the first paragraph alone.
    for (const Case& c : cases) RunCase(c);
}

// A space left beside an inserted element or at a paragraph's edge becomes a non-breaking one,
// since a plain space at such an edge can collapse in layout. Beside inserted text it stays plain,
// and so it does beside a link put around an existing word, where nothing is deleted. Undo brings
// the plain space back.
TEST(EditingCommands, InsertionsKeepTheSpacesBesideThem) {
    // A rule splits the paragraph at the caret, and a half with nothing in it is not kept: behind
    // the b of ab it leaves no empty paragraph before cd. Insertions replace the selection, but
    // CreateLink wraps it, and at a caret it puts in the address as the link's text. The caret
    // then stands behind what was inserted, so a second insertion can follow without a new
    // selection.
    const Case cases[] = {
        {"a rule over a word, undone, then a picture and a link",
         L"<p>hello world</p><p>second line</p>",
         {{L"find:world", L""},
          {L"InsertHorizontalRule", L"<p>hello&nbsp;</p><hr><p>second line</p>"},
          {L"Undo", L"<p>hello world</p><p>second line</p>"},
          {L"find:lo", L""},
          {L"InsertImage=./Note/a b.jpg", L"<p>hel<img src=\"./Note/a b.jpg\">&nbsp;world</p><p>second line</p>"},
          {L"CreateLink=http://x.org/",
           L"<p>hel<img src=\"./Note/a b.jpg\"><a href=\"http://x.org/\">http://x.org/</a>&nbsp;world</p><p>second line</p>"}}},
        {"a link over a word and off again",
         L"<p>hello world</p>",
         {{L"find:world", L""},
          {L"CreateLink=http://x.org/?a=1&b=\"", L"<p>hello <a href=\"http://x.org/?a=1&amp;b=&quot;\">world</a></p>"},
          {L"Unlink", L"<p>hello world</p>"}}},
        {"caret before a word", L"<p>hello world</p>",
         {{L"before:w", L""}, {L"InsertImage=a.png", L"<p>hello&nbsp;<img src=\"a.png\">world</p>"}}},
        {"caret after a word", L"<p>hello world</p>",
         {{L"after:o", L""}, {L"InsertImage=a.png", L"<p>hello<img src=\"a.png\">&nbsp;world</p>"}}},
        {"over the last word", L"<p>hello world</p>",
         {{L"find:world", L""}, {L"InsertImage=a.png", L"<p>hello&nbsp;<img src=\"a.png\"></p>"}}},
        {"over the first word", L"<p>hello world</p>",
         {{L"find:hello", L""}, {L"InsertImage=a.png", L"<p><img src=\"a.png\">&nbsp;world</p>"}}},
        {"over the first word and its space", L"<p>hello world</p>",
         {{L"find:hello ", L""}, {L"InsertImage=a.png", L"<p><img src=\"a.png\">world</p>"}}},
        {"a rule splits its paragraph", L"<p>hello world</p>",
         {{L"after: ", L""}, {L"InsertHorizontalRule", L"<p>hello&nbsp;</p><hr><p>world</p>"}}},
        {"a rule at a paragraph's end, a picture after it", L"<p>hello world</p>",
         {{L"after:d", L""},
          {L"InsertHorizontalRule", L"<p>hello world</p><hr>"},
          {L"InsertImage=a.png", L"<p>hello world</p><hr><img src=\"a.png\">"}}},
        {"a rule after the first paragraph", L"<p>ab</p><p>cd</p>",
         {{L"after:b", L""}, {L"InsertHorizontalRule", L"<p>ab</p><hr><p>cd</p>"}}},
        {"a rule inside a paragraph", L"<p>ab</p><p>cd</p>",
         {{L"after:a", L""}, {L"InsertHorizontalRule", L"<p>a</p><hr><p>b</p><p>cd</p>"}}},
        {"a rule before the first paragraph", L"<p>ab</p><p>cd</p>",
         {{L"before:a", L""}, {L"InsertHorizontalRule", L"<hr><p>ab</p><p>cd</p>"}}},
        {"markup and text over words, then words deleted back and forth",
         L"<p>hello world</p><p>第二段 second line</p>",
         {{L"find:world", L""},
          {L"InsertHTML=<a href=\"http://www.example.org\">站点</a>",
           L"<p>hello&nbsp;<a href=\"http://www.example.org\">站点</a></p><p>第二段 second line</p>"},
          {L"find:second", L""},
          {L"InsertHTML=it's &lt;b&gt;[1]&lt;/b&gt; &amp; &quot;q&quot;",
           L"<p>hello&nbsp;<a href=\"http://www.example.org\">站点</a></p><p>第二段 it's &lt;b&gt;[1]&lt;/b&gt; &amp; \"q\" line</p>"},
          {L"find:hello", L""},
          {L"Delete", L"<p>&nbsp;<a href=\"http://www.example.org\">站点</a></p><p>第二段 it's &lt;b&gt;[1]&lt;/b&gt; &amp; \"q\" line</p>"},
          {L"find:line", L""},
          {L"ForwardDelete",
           L"<p>&nbsp;<a href=\"http://www.example.org\">站点</a></p><p>第二段 it's &lt;b&gt;[1]&lt;/b&gt; &amp; \"q\"&nbsp;</p>"}}},
        {"markup at the caret after the body, as the note's paste puts it", L"<p>原文</p>",
         {{L"InsertHTML=<b>粘贴</b>", L"<p>原文</p><b>粘贴</b>"},
          {L"InsertImage=./Note/x.jpg", L"<p>原文</p><b>粘贴</b><img src=\"./Note/x.jpg\">"},
          {L"InsertHorizontalRule", L"<p>原文</p><b>粘贴</b><img src=\"./Note/x.jpg\"><hr>"}}},
    };
    // InsertHTML parses its value: the escaped angle brackets become characters and are escaped
    // again when the body is serialized, while the quot entity comes back as a plain quote.
    for (const Case& c : cases) RunCase(c);
}

// What the command bar asks of the editor: states, values, enabled commands, the selection's
// text and markup, and the clipboard's cut, copy and paste.
TEST(EditingCommands, StatesValuesAndTheClipboard) {
    auto body = PageNode::Element(L"body");
    body->SetInnerHTML(L"<p>hello <b><font face=\"Arial\" size=\"5\">big world</font></b></p>");
    EditingCommands editing(*body);
    EXPECT_FALSE(editing.Enabled(L"Undo"));
    EXPECT_FALSE(editing.Enabled(L"Copy"));
    ASSERT_TRUE(editing.FindText(L"world"));
    // Command names are matched without regard to case: "bold" here, "Fontsize" below.
    EXPECT_TRUE(editing.State(L"bold"));
    EXPECT_FALSE(editing.State(L"Italic"));
    EXPECT_TRUE(editing.State(L"JustifyLeft"));
    std::wstring value;
    ASSERT_TRUE(editing.Value(L"FontName", &value));
    EXPECT_EQ(value, L"Arial");
    ASSERT_TRUE(editing.Value(L"Fontsize", &value));
    EXPECT_EQ(value, L"5");
    // The font element has a face and a size but no color, so the query fails instead of giving a
    // default.
    EXPECT_FALSE(editing.Value(L"ForeColor", &value));
    EXPECT_EQ(editing.SelectedText(), L"world");
    // Markup of a selection within one text leaves out the elements around it. The next selection
    // starts outside the bold, so the b and font come along, cut down to "big".
    EXPECT_EQ(editing.SelectedHtml(), L"world");
    ASSERT_TRUE(editing.FindText(L"hello big"));
    EXPECT_EQ(editing.SelectedHtml(), L"hello <b><font face=\"Arial\" size=\"5\">big</font></b>");
    // Selected again for the Cut; the refused commands in between must not move this selection.
    ASSERT_TRUE(editing.FindText(L"world"));
    EXPECT_FALSE(EditingCommands::Known(L"Frobnicate"));
    EXPECT_FALSE(editing.Exec(L"Frobnicate", L""));
    EXPECT_FALSE(editing.Exec(L"InsertImage", L""));

    ASSERT_TRUE(editing.Exec(L"Cut", L""));
    EXPECT_EQ(vemo::text::WideToUtf8(body->InnerHTML()), "<p>hello <b><font face=\"Arial\" size=\"5\">big&nbsp;</font></b></p>");
    EXPECT_EQ(vemo::platform::controls::ClipboardText(), L"world");
    std::string html;
    ASSERT_TRUE(vemo::platform::controls::ClipboardBytes(RegisterClipboardFormatW(L"HTML Format"), &html));
    // Searched for, not compared whole, because the format puts a header with offsets before the
    // markup.
    EXPECT_NE(html.find("<!--StartFragment-->world<!--EndFragment-->"), std::string::npos) << html;
    EXPECT_TRUE(editing.Enabled(L"Undo"));
    ASSERT_TRUE(editing.FindText(L"hello"));
    ASSERT_TRUE(editing.Exec(L"Paste", L""));
    EXPECT_EQ(vemo::text::WideToUtf8(body->InnerHTML()), "<p>world <b><font face=\"Arial\" size=\"5\">big&nbsp;</font></b></p>");
    // The first Undo takes back the paste, the second the cut, which also restores the plain space
    // after "big".
    ASSERT_TRUE(editing.Exec(L"Undo", L""));
    ASSERT_TRUE(editing.Exec(L"Undo", L""));
    EXPECT_EQ(vemo::text::WideToUtf8(body->InnerHTML()), "<p>hello <b><font face=\"Arial\" size=\"5\">big world</font></b></p>");
    // The selection came back with the document: the word is selected again.
    EXPECT_EQ(editing.SelectedText(), L"world");
    // No step is left, so finding text and the refused commands added none.
    EXPECT_FALSE(editing.Exec(L"Undo", L""));
    ASSERT_TRUE(editing.Exec(L"SelectAll", L""));
    EXPECT_EQ(editing.SelectedText(), L"hello big world");
    ASSERT_TRUE(editing.Exec(L"Copy", L""));
    EXPECT_EQ(vemo::platform::controls::ClipboardText(), L"hello big world");
}

namespace {

// Changes made outside the commands (the stand-in's typing) are steps of the same history: a
// run of typing one step, a change that starts anew (or follows a command) one of its own, and
// one that changed nothing none; Undo and Redo walk them with the commands' own steps.
TEST(EditingCommands, ChangesFromOutsideAreStepsOfTheHistory) {
    auto body = PageNode::Element(L"body");
    body->SetInnerHTML(L"<p>ab</p>");
    EditingCommands editing(*body);
    // A borrowed pointer into the tree the body owns; it is looked up again after Bold has rebuilt
    // the markup around the text.
    PageNode* text = body->Children()[0]->Children()[0].get();
    // Alters the tree directly, between the two calls that let the editor record the change. The
    // lambda captures text by reference, so it follows the later reassignment.
    auto type = [&](const std::wstring& c, bool goesOn) {
        editing.BeginChange(goesOn);
        text->SetTextValue(text->TextValue() + c);
        editing.EndChange();
    };
    type(L"c", false);
    type(L"d", true);  // the same run
    // Were this pair recorded, the third Undo below would show "abcd" again instead of "ab".
    editing.BeginChange(false);
    editing.EndChange();  // nothing changed: no step
    ASSERT_TRUE(editing.FindText(L"abcd"));
    ASSERT_TRUE(editing.Exec(L"Bold", L""));
    EXPECT_EQ(body->InnerHTML(), L"<p><b>abcd</b></p>");
    text = body->Children()[0]->Children()[0]->Children()[0].get();
    // Had the e joined an earlier step despite the Bold between them, the first Undo could not
    // stop at the bold "abcd".
    type(L"e", true);  // after a command a run starts anew
    EXPECT_EQ(body->InnerHTML(), L"<p><b>abcde</b></p>");
    ASSERT_TRUE(editing.Exec(L"Undo", L""));
    EXPECT_EQ(body->InnerHTML(), L"<p><b>abcd</b></p>");
    ASSERT_TRUE(editing.Exec(L"Undo", L""));
    EXPECT_EQ(body->InnerHTML(), L"<p>abcd</p>");
    // One Undo removes both c and d, because the second call continued the first one's step.
    ASSERT_TRUE(editing.Exec(L"Undo", L""));
    EXPECT_EQ(body->InnerHTML(), L"<p>ab</p>");
    EXPECT_FALSE(editing.Exec(L"Undo", L""));
    // Redo moves by the same units: the typed run returns whole, while Bold and the e stay undone.
    ASSERT_TRUE(editing.Exec(L"Redo", L""));
    EXPECT_EQ(body->InnerHTML(), L"<p>abcd</p>");
}

}  // namespace

namespace {

// The stand-in's caret positions (the flat text of the body) and the commands' points stand
// for the same places, both ways.
TEST(EditingCommands, CaretPositionsAndPointsMeetBothWays) {
    using vemo::platform::html::EditPoint;
    using vemo::platform::html::detail::FlatPosition;
    using vemo::platform::html::detail::PointAt;
    // A paragraph break, a br and a picture count one character each in the flat text, and the
    // bold none: a to d are at 0 to 3, the break at 4, e at 5, the br at 6, f at 7, the picture at
    // 8. Position 9 is the end, so the loop includes it.
    auto body = PageNode::Element(L"body");
    body->SetInnerHTML(L"<p>ab<b>cd</b></p><p>e<br>f<img src=\"x.png\"></p>");
    // "abcd\ne\nf\xFFFC": every position there and back.
    for (size_t at = 0; at <= 9; ++at) EXPECT_EQ(FlatPosition(*body, PointAt(*body, at)), at) << at;
    PageNode* p1 = body->Children()[0].get();
    PageNode* p2 = body->Children()[1].get();
    // An offset counts children in an element and characters in a text: {p1, 1} lies between "ab"
    // and the b element, at 2, while offset 1 in the text "ab" is position 1. Several points can
    // share a position, as {p2, 4} and {body, 2} are both 9, so the loop above does not cover
    // them.
    const struct {
        EditPoint point;
        size_t at;
    } cases[] = {
        {{body.get(), 0}, 0},
        {{p1, 1}, 2},                     // before the bold
        {{p1, 2}, 4},                     // after it: the paragraph's end
        {{body.get(), 1}, 5},             // the second paragraph's start
        {{p2, 2}, 7},                     // after the line break
        {{p2, 4}, 8 + 1},                 // after the picture
        {{body.get(), 2}, 9},             // the body's end
        {{p1->Children()[0].get(), 1}, 1},  // in a text
    };
    for (const auto& c : cases) EXPECT_EQ(FlatPosition(*body, c.point), c.at) << c.at;
    // The body and the paragraph could name position 5 too; PointAt goes down to the text "e".
    EXPECT_EQ(PointAt(*body, 5).node, p2->Children()[0].get());
    // No text follows the picture, so the point is given on the paragraph, behind its four
    // children.
    EXPECT_EQ(PointAt(*body, 9).node, p2);  // after the picture
    EXPECT_EQ(PointAt(*body, 9).offset, 4u);
}

}  // namespace
