// The literature-note window of `host-marginalia-notes list` (another process) over the real data
// server of this test's root, which this test writes and reads as a second client: the list
// in page order with its placeholders and highlight, drawn; typing and a mouse-only paste
// stored with their plain text; notices of this client's changes followed in place; hostile
// bodies shown without their script.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Marginalia/NoteHtml.h"
#include "Header/Marginalia/NoteText.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Text/Unicode.h"
#include "Code/Marginalia/tests/helpers/ToolLines.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextWidth.h"

namespace rv = recordvault_test;
namespace fs = std::filesystem;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace {

const std::wstring kUser = L"读者";

using marginalia_test::Fields;
using marginalia_test::Lines;

std::string NewId() {
    GUID g{};
    CoCreateGuid(&g);
    wchar_t text[64];
    StringFromGUID2(g, text, 64);
    std::string id;
    for (wchar_t c : std::wstring(text))
        if (c != L'{' && c != L'}') id += static_cast<char>(c);
    return id;
}

// The items of a dump: position id -> fields (user, title, body, [highlighted]), and their order.
struct Items {
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> byId;
};

Items ItemsOf(const std::vector<std::string>& lines) {
    Items items;
    for (const std::string& line : lines) {
        auto f = Fields(line);
        if (f.size() < 5 || f[0] != "item") continue;
        items.order.push_back(f[1]);
        items.byId[f[1]] = std::vector<std::string>(f.begin() + 2, f.end());
    }
    return items;
}

// The boxes of a dump: "POS etitle|content" -> its rectangle.
std::map<std::string, RECT> BoxesOf(const std::vector<std::string>& lines) {
    std::map<std::string, RECT> boxes;
    for (const std::string& line : lines) {
        auto f = Fields(line);
        if (f.size() != 4 || f[0] != "box") continue;
        RECT r{};
        std::sscanf(f[3].c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
        boxes[f[1] + " " + f[2]] = r;
    }
    return boxes;
}

class LiteratureNote : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        unit = rv::SeedUnit(sb(), kUser, L"单元");
        folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        auto record = std::make_shared<SLiteratureInfo>();
        record->sTitle = L"论文";
        literature = rv::SeedRecord(sb(), kUser, unit, folder, record);
        ASSERT_FALSE(literature.empty());
    }
    ISwitchboard& sb() { return vault.sb(); }

    // A note on `page` whose annotation starts `top` hundredths of a point down; its position id.
    std::string AddNote(int page, int top, const std::wstring& title, const std::wstring& content, int notify = 0) {
        auto note = std::make_shared<SNoteInfo>();
        const std::string pos = NewId();
        note->sNoteGuid = Utf8ToWide(NewId());
        note->sVunGuid = unit;
        note->sLiterGuid = literature;
        note->sUserId = kUser;
        note->sPosID = Utf8ToWide(pos);
        note->sTitle = title;
        note->sHtmlContent = content;
        note->sTxtContent = NoteHtmlToText(content);
        note->sLocation = std::to_wstring(page);
        note->sCreateTime = L"2024-03-01 10:00:00";
        note->sModifyTime = L"2024-03-01 10:00:00";
        note->nTypeId = 1;
        note->sComments = L"<Comments><Note-Package FileID=\"f\"><NoteItems><Item id=\"" + note->sPosID + L"\" Page=\"" +
                          std::to_wstring(page) + L"\" IsComment=\"1\"><RC l=\"720\" t=\"" + std::to_wstring(top) +
                          L"\" r=\"7200\" b=\"" + std::to_wstring(top + 1000) +
                          L"\"/></Item></NoteItems></Note-Package></Comments>";
        EXPECT_EQ(sb().AddNote(note, {}, unit, kUser, notify), 0);
        noteIds[pos] = note->sNoteGuid;
        return pos;
    }
    std::shared_ptr<SNoteInfo> Read(const std::string& pos) {
        std::shared_ptr<SNoteInfo> note;
        EXPECT_EQ(sb().GetNoteInfo(note, unit, kUser, Utf8ToWide(pos), 1, -1), 0);
        return note ? note : std::make_shared<SNoteInfo>();
    }
    std::vector<std::string> ListArgs(std::vector<std::string> extra) {
        std::vector<std::string> args = {"list", "--user", WideToUtf8(kUser), "--unit", WideToUtf8(unit),
                                         "--literature", WideToUtf8(literature)};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // A run of the window (with a UI script when given); its output lines.
    std::vector<std::string> List(std::vector<std::string> extra, const std::string& script = "") {
        std::string out;
        int status = -1;
        if (script.empty()) {
            out = vemo::test::ProgramOutput("host-marginalia-notes", ListArgs(extra), &status);
        } else {
            const fs::path file = vemo::test::Root() / ("script" + std::to_string(++runs) + ".txt");
            vemo::test::WriteFile(file, script);
            vemo::test::ChildProcess tool("host-marginalia-notes", ListArgs(extra), {{{"VEMO_UI_SCRIPT", file.string()}}});
            std::vector<std::string> lines = tool.RemainingLines();
            status = tool.Wait();
            EXPECT_EQ(status, 0) << tool.ErrorText();
            return lines;
        }
        EXPECT_EQ(status, 0) << out;
        return Lines(out);
    }
    std::string Snap() { return (vemo::test::Root() / ("list" + std::to_string(++runs) + ".png")).string(); }

    rv::VaultWithSwitchboard vault;
    std::wstring unit, folder, literature;
    std::map<std::string, std::wstring> noteIds;
    int runs = 0;
};

int CountColour(const std::string& png, COLORREF colour, int fromY = 0, int toY = 100000) {
    CImage image;
    if (FAILED(image.Load(Utf8ToWide(png).c_str()))) return -1;
    int n = 0;
    for (int y = std::max(0, fromY); y < std::min(image.GetHeight(), toY); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if ((image.GetPixel(x, y) & 0xFFFFFF) == colour) ++n;
    return n;
}

// Rows of the picture that hold a pixel darker than `level` (text), as [first, last] bands.
std::vector<std::pair<int, int>> TextBands(const std::string& png, int level = 100) {
    CImage image;
    std::vector<std::pair<int, int>> bands;
    if (FAILED(image.Load(Utf8ToWide(png).c_str()))) return bands;
    int start = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        bool dark = false;
        for (int x = 0; x < image.GetWidth() && !dark; ++x) {
            const COLORREF c = image.GetPixel(x, y);
            dark = GetRValue(c) < level && GetGValue(c) < level && GetBValue(c) < level;
        }
        if (dark && start < 0) start = y;
        if (!dark && start >= 0) {
            bands.emplace_back(start, y - 1);
            start = -1;
        }
    }
    return bands;
}

TEST_F(LiteratureNote, ListsInPageOrderWithPlaceholdersAndTheLocatedNoteHighlighted) {
    const std::string p2 = AddNote(2, 100, L"第二页的笔记", L"<P>正文二</P>");
    const std::string p1 = AddNote(1, 500, L"", L"<p>内容一 <b>粗体</b></p>");
    const std::string p3 = AddNote(3, 100, L"第三页", L"");
    const std::string p1top = AddNote(1, 100, L"页一上", L"上面");
    const std::string png = Snap();
    const auto lines = List({"--dump", "--size", "360x400", "--snap", png, "--locate", p2});
    const Items items = ItemsOf(lines);
    ASSERT_EQ(items.order, (std::vector<std::string>{p1top, p1, p2, p3}));
    EXPECT_EQ(items.byId.at(p1)[0], WideToUtf8(kUser));
    EXPECT_EQ(items.byId.at(p1)[1], "请输入标题");
    EXPECT_EQ(items.byId.at(p1)[2], "内容一 粗体");
    EXPECT_EQ(items.byId.at(p3)[2], "请输入内容");
    EXPECT_EQ(items.byId.at(p2)[1], "第二页的笔记");
    for (const auto& id : items.order) EXPECT_EQ(items.byId.at(id).size() == 4, id == p2) << id;
    // The page as drawn: the placeholders in their colour, the located item's background,
    // and text in the bands of users, titles and bodies.
    EXPECT_GT(CountColour(png, RGB(0xC0, 0xC0, 0xFF)), 20);
    EXPECT_GT(CountColour(png, RGB(0xDD, 0xEE, 0xFF)), 1000);
    EXPECT_GE(TextBands(png).size(), 8u);
}

// The lines of text drawn inside `box`: each line's rows and the columns its ink spans.
struct SInkLine {
    int top, bottom, left, right;
};
std::vector<SInkLine> InkLines(const std::string& png, const RECT& box, int level = 100) {
    CImage image;
    std::vector<SInkLine> lines;
    if (FAILED(image.Load(Utf8ToWide(png).c_str()))) return lines;
    const int right = std::min<int>(box.right, image.GetWidth()), bottom = std::min<int>(box.bottom, image.GetHeight());
    SInkLine line{-1, -1, 100000, -1};
    for (int y = std::max<int>(0, box.top); y <= bottom; ++y) {
        int first = -1, last = -1;
        for (int x = std::max<int>(0, box.left); y < bottom && x < right; ++x) {
            const COLORREF c = image.GetPixel(x, y);
            if (GetRValue(c) < level && GetGValue(c) < level && GetBValue(c) < level) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first >= 0) {
            if (line.top < 0) line.top = y;
            line.bottom = y;
            line.left = std::min(line.left, first);
            line.right = std::max(line.right, last);
        } else if (line.top >= 0) {
            lines.push_back(line);
            line = {-1, -1, 100000, -1};
        }
    }
    return lines;
}

// A body's Latin words go to the next line whole when they do not fit (a word is never cut in
// two while a line could hold it), and Han text fills each line, broken between characters.
TEST_F(LiteratureNote, ABodyBreaksLatinTextAtSpacesAndHanTextBetweenCharacters) {
    std::wstring word;
    for (int i = 0; i < 6; ++i) word += L"Germany";
    std::wstring han;
    for (int i = 0; i < 12; ++i) han += L"德国学术竞赛";
    const std::string alone = AddNote(1, 100, L"一", L"<p>" + word + L"</p>");
    const std::string after = AddNote(2, 100, L"二", L"<p>TUD Contest " + word + L"</p>");
    const std::string chinese = AddNote(3, 100, L"三", L"<p>" + han + L"</p>");
    const std::string png = Snap();
    const auto lines = List({"--dump", "--boxes", "--size", "360x600", "--snap", png});
    const auto boxes = BoxesOf(lines);
    ASSERT_TRUE(boxes.count(alone + " content") && boxes.count(after + " content") && boxes.count(chinese + " content"));
    const RECT box = boxes.at(alone + " content");
    const int width = box.right - box.left;
    // The long word alone takes one line, most of the line's width: it fits a line, not the
    // rest of a line after "TUD Contest ".
    const auto one = InkLines(png, box);
    ASSERT_EQ(one.size(), 1u);
    const int wordWidth = one[0].right - one[0].left;
    ASSERT_GT(wordWidth, width * 6 / 10);
    ASSERT_LT(wordWidth, width - 10);
    // After "TUD Contest ": those two words alone on the first line, the long one whole on the
    // second.
    const auto two = InkLines(png, boxes.at(after + " content"));
    ASSERT_EQ(two.size(), 2u) << "the word was cut in two " << wordWidth << " of " << width << " at " << two[0].right;
    EXPECT_LT(two[0].right - two[0].left, width / 3);
    EXPECT_NEAR(two[1].right - two[1].left, wordWidth, 2);
    // Han text: full lines, each ending near the box's right edge but the last.
    const RECT hanBox = boxes.at(chinese + " content");
    const auto hanLines = InkLines(png, hanBox);
    ASSERT_GE(hanLines.size(), 2u);
    for (size_t i = 0; i + 1 < hanLines.size(); ++i) EXPECT_GT(hanLines[i].right, hanBox.right - 20) << i;
}

TEST_F(LiteratureNote, ALongListScrollsTheLocatedNoteToTheTop) {
    std::vector<std::string> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(AddNote(1 + i / 10, 100 + (i % 10) * 1200, L"笔记 " + std::to_wstring(i) + L" ‘引号’",
                              L"<p>第" + std::to_wstring(i) + L"条 ümlaut</p>"));
    const std::string png = Snap();
    const auto lines = List({"--dump", "--boxes", "--size", "300x300", "--snap", png, "--locate", ids[250]});
    const Items items = ItemsOf(lines);
    ASSERT_EQ(items.order, ids);
    EXPECT_EQ(items.byId.at(ids[250])[1], "笔记 250 ‘引号’");
    EXPECT_EQ(items.byId.at(ids[250]).size(), 4u);
    // Scrolled: the located item's title is in view at the top.
    const RECT title = BoxesOf(lines).at(ids[250] + " etitle");
    EXPECT_GE(title.top, 0);
    EXPECT_LT(title.top, 40);
    EXPECT_GT(CountColour(png, RGB(0xDD, 0xEE, 0xFF), 0, 30), 300);
}

TEST_F(LiteratureNote, TypingStoresTheBodyWithItsTextAndTheTitleAloneOnOneLine) {
    const std::string a = AddNote(1, 100, L"标题", L"<p>内容</p>");
    const std::string b = AddNote(2, 100, L"", L"");
    const auto boxes = BoxesOf(List({"--boxes"}));
    const RECT body = boxes.at(a + " content");
    const RECT title = boxes.at(b + " etitle");
    const auto before = Read(a);
    std::ostringstream script;
    // A click right of the body's text puts the caret at its end.
    script << "click " << body.right - 5 << " " << (body.top + body.bottom) / 2 << "\n"
           << "type abc\n"
           << "click " << title.left + 5 << " " << (title.top + title.bottom) / 2 << "\n"
           << "type 新题\nkey Return\ntype x\nkey Return\nwait 50\n";
    const auto lines = List({"--dump"}, script.str());
    const auto note = Read(a);
    EXPECT_NE(note->sHtmlContent.find(L"abc"), std::wstring::npos) << WideToUtf8(note->sHtmlContent);
    EXPECT_EQ(note->sTxtContent, NoteHtmlToText(note->sHtmlContent));
    EXPECT_EQ(note->sTitle, L"标题");
    EXPECT_NE(note->sModifyTime, before->sModifyTime);
    const auto other = Read(b);
    EXPECT_EQ(other->sTitle, L"新题x");
    EXPECT_EQ(other->sHtmlContent, L"");
    // The window's own update notices left the page as typed.
    const Items items = ItemsOf(lines);
    EXPECT_EQ(items.byId.at(a)[2], "内容abc");
    EXPECT_EQ(items.byId.at(b)[1], "新题x");
    // The clicks reported the picked notes.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "notify\tselect\t" + a + "\t1\t1\t0"), lines.end());
}

// A note's title and body as a user edits them in the list: a click into the middle of a word,
// two Chinese characters committed by the input method and two Latin ones typed there, a word
// replaced after a double click, another cut and pasted at the end (a click right of the text;
// the title is a block as wide as its item), both undone; each key release stores what the
// element then holds. Headless, and the same on a display, drawn as headless.
TEST_F(LiteratureNote, TheTitleAndTheBodyEditAsAUserExpects) {
    const std::string a = AddNote(1, 100, L"alpha beta gamma", L"<p>alpha beta gamma</p>");
    const auto boxes = BoxesOf(List({"--boxes"}));
    // Where a character boundary stands in the element's text (the title is bold).
    auto width = [](const std::wstring& text, bool bold) { return vemo::test::TextWidth(text, L"宋体", 12, bold); };
    std::ostringstream script;
    for (const auto& [element, bold] : {std::pair<std::string, bool>{"etitle", true}, {"content", false}}) {
        const RECT box = boxes.at(a + " " + element);
        const std::string y = " " + std::to_string(box.top + 8);
        auto x = [&, bold = bold](const std::wstring& before) { return std::to_string(box.left + width(before, bold)); };
        // The first click starts the editing (the element becomes editable as it takes the
        // focus), the second places the caret.
        script << "click " << x(L"alpha") << y << "\nclick " << x(L"alpha be") << y << "\ntype 中文\ntype xy\n"
               << "click " << x(L"alpha be中文xyta gam") << y << " double\ntype omega\n"
               << "click " << x(L"al") << y << " double\nkey ctrl+X\n"
               << "click " << box.left + width(L"be中文xyta omega", bold) + 30 << y << "\nkey ctrl+V\n"
               << "key ctrl+Z\nkey ctrl+Z\n";
    }
    auto stored = [&] {
        const auto note = Read(a);
        EXPECT_EQ(note->sTitle, L"alpha be中文xyta omega");
        EXPECT_EQ(note->sHtmlContent, L"<p>alpha be中文xyta omega</p>");
        EXPECT_EQ(note->sTxtContent, NoteHtmlToText(note->sHtmlContent));
    };
    const fs::path headless = vemo::test::Root() / "headless.png";
    const auto lines = List({"--dump"}, script.str() + "wait 50\nsnap " + headless.string() + "\n");
    {
        SCOPED_TRACE(::testing::PrintToString(lines));
        stored();
    }

    // The same on a display, from the note as it was, drawn as headless.
    auto note = Read(a);
    note->sTitle = L"alpha beta gamma";
    note->sHtmlContent = L"<p>alpha beta gamma</p>";
    note->sTxtContent = NoteHtmlToText(note->sHtmlContent);
    note->nMask = 0x470;
    ASSERT_EQ(sb().UpdateNote(note, unit, kUser, 0), 0);
    ASSERT_TRUE(vemo::test::displayed::Available()) << "xvfb-run or imagemagick is not installed (tools/setup installs them)";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-marginalia-notes", ListArgs({}),
                                                  script.str() + "wait 50\nsnap done.png\nwait 600000\n"),
              0);
    ASSERT_TRUE(fs::exists(shown / "done.png")) << vemo::test::ReadFile(shown / "stderr");
    stored();
    CImage picture;
    ASSERT_TRUE(SUCCEEDED(picture.Load(headless.wstring().c_str())));
    EXPECT_LT(vemo::test::displayed::DifferingPixels(shown / "done.png", headless, picture.GetWidth(), picture.GetHeight()),
              picture.GetWidth() * picture.GetHeight() / 100);
}

// A word selected in one note's body and dragged into another note's body, and part of that
// body dragged back: each time it leaves where it was and goes in where it is let go, and both
// notes are stored as they then read.
TEST_F(LiteratureNote, SelectedTextIsDraggedFromOneNoteIntoAnother) {
    const std::string a = AddNote(1, 100, L"first", L"<p>alpha beta</p>");
    const std::string b = AddNote(2, 100, L"second", L"<p>gamma</p>");
    const auto boxes = BoxesOf(List({"--boxes"}));
    auto width = [](const std::wstring& text) { return vemo::test::TextWidth(text, L"宋体", 12, false); };
    const RECT from = boxes.at(a + " content"), to = boxes.at(b + " content");
    const int y = from.top + 8, toY = to.top + 8;
    const int beta = from.left + width(L"alpha be");
    std::ostringstream script;
    // The first click starts the editing, the double click selects "beta", the drag takes it
    // to the end of the other body; then "gam" of that body, selected by Shift, goes to the end
    // of the first.
    script << "click " << from.left + 2 << " " << y << "\nclick " << beta << " " << y << " double\n"
           << "drag " << beta << " " << y << " " << to.left + width(L"gamma") + 20 << " " << toY << "\nwait 50\n"
           << "click " << to.left + 1 << " " << toY << "\nkey shift+Right\nkey shift+Right\nkey shift+Right\n"
           << "drag " << to.left + width(L"g") << " " << toY << " " << from.left + width(L"alpha ") + 20 << " " << y
           << "\nwait 50\n";
    auto stored = [&] {
        const auto first = Read(a), second = Read(b);
        EXPECT_EQ(first->sHtmlContent, L"<p>alpha gam</p>");
        EXPECT_EQ(second->sHtmlContent, L"<p>mabeta</p>");
        EXPECT_EQ(first->sTxtContent, NoteHtmlToText(first->sHtmlContent));
        EXPECT_EQ(second->sTxtContent, NoteHtmlToText(second->sHtmlContent));
    };
    {
        const auto lines = List({"--dump"}, script.str());
        SCOPED_TRACE(::testing::PrintToString(lines));
        stored();
    }

    // The same on a display, where the drags are the display's own, from the notes as they were.
    for (const auto& [pos, body] : {std::pair<std::string, std::wstring>{a, L"<p>alpha beta</p>"}, {b, L"<p>gamma</p>"}}) {
        auto note = Read(pos);
        note->sHtmlContent = body;
        note->sTxtContent = NoteHtmlToText(body);
        note->nMask = 0x470;
        ASSERT_EQ(sb().UpdateNote(note, unit, kUser, 0), 0);
    }
    ASSERT_TRUE(vemo::test::displayed::Available()) << "xvfb-run or imagemagick is not installed (tools/setup installs them)";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-marginalia-notes", ListArgs({}),
                                                  script.str() + "wait 50\nsnap done.png\nwait 600000\n"),
              0);
    ASSERT_TRUE(fs::exists(shown / "done.png")) << vemo::test::ReadFile(shown / "stderr");
    stored();
}

TEST_F(LiteratureNote, AMouseOnlyPasteIsStoredByItsTimer) {
    const std::string a = AddNote(1, 100, L"标题", L"<p>内容</p>");
    const RECT body = BoxesOf(List({"--boxes"})).at(a + " content");
    std::ostringstream script;
    const int x = body.left + 5, y = (body.top + body.bottom) / 2;
    script << "press " << x << " " << y << " middle\nrelease " << x << " " << y << " middle\nwait 200\n";
    const auto lines = List({"--dump", "--clipboard", "粘贴的文字"}, script.str());
    const auto note = Read(a);
    EXPECT_NE(note->sHtmlContent.find(L"粘贴的文字"), std::wstring::npos) << WideToUtf8(note->sHtmlContent);
    EXPECT_EQ(note->sTxtContent, NoteHtmlToText(note->sHtmlContent));
    EXPECT_EQ(note->sTitle, L"标题");
    bool shown = false;
    for (const auto& line : lines) shown = shown || line.rfind("notify\tshow-content\t" + a + "\t", 0) == 0;
    EXPECT_TRUE(shown);
}

TEST_F(LiteratureNote, FollowsAnotherClientsUpdatesDeletionsAndAdditions) {
    const std::string a = AddNote(1, 100, L"甲", L"<p>甲的内容</p>");
    const std::string b = AddNote(2, 100, L"乙", L"<p>乙的内容</p>");
    const std::string c = AddNote(3, 100, L"丙", L"<p>丙的内容</p>");
    vemo::test::ChildProcess tool("host-marginalia-notes", ListArgs({"--wait-notices", "60000"}));
    std::string line;
    ASSERT_TRUE(tool.ReadLine(&line)) << tool.ErrorText();
    ASSERT_EQ(line, "ready");
    // The state after the next notice the window handled.
    auto next = [&](const std::string& notice) {
        std::vector<std::string> block;
        bool in = false;
        while (tool.ReadLine(&line)) {
            if (line == "notice\t" + notice) {
                in = true;
                block.clear();
            } else if (line == "end" && in) {
                return ItemsOf(block);
            } else if (in) {
                block.push_back(line);
            }
        }
        ADD_FAILURE() << "no notice " << notice << ": " << tool.ErrorText();
        return Items{};
    };
    auto note = Read(b);
    note->sTitle = L"乙改";
    note->sHtmlContent = L"<p>新的 <i>内容</i></p>";
    note->nMask = 0x30;
    ASSERT_EQ(sb().UpdateNote(note, unit, kUser, 0), 0);
    Items items = next("10176");
    EXPECT_EQ(items.byId.at(b)[1], "乙改");
    EXPECT_EQ(items.byId.at(b)[2], "新的 内容");
    EXPECT_EQ(items.order, (std::vector<std::string>{a, b, c}));

    ASSERT_EQ(sb().DelNote(noteIds.at(b), unit, kUser, 0), 0);
    items = next("10180");
    EXPECT_EQ(items.order, (std::vector<std::string>{a, c}));

    const std::string d = AddNote(2, 500, L"丁", L"<p>后来的</p>", 1);
    items = next("10175");
    EXPECT_EQ(items.order, (std::vector<std::string>{a, d, c}));
    EXPECT_EQ(items.byId.at(d).size(), 4u);  // located

    ASSERT_EQ(sb().DelNote(noteIds.at(a), unit, kUser, 0), 0);
    items = next("10180");
    EXPECT_EQ(items.order, (std::vector<std::string>{d, c}));

    // Gone from the bin as well: nothing more goes.
    ASSERT_EQ(sb().DeleteRecycleNoteInfo(noteIds.at(a), unit, kUser), 0);
    items = next("10190");
    EXPECT_EQ(items.order, (std::vector<std::string>{d, c}));

    // A note of another literature of the unit changes nothing shown.
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"另一篇";
    std::wstring other = rv::SeedRecord(sb(), kUser, unit, folder, record);
    std::swap(literature, other);
    const std::string e = AddNote(1, 100, L"别处", L"<p>别处的内容</p>", 1);
    std::swap(literature, other);
    items = next("10175");
    EXPECT_EQ(items.order, (std::vector<std::string>{d, c}));
    auto elsewhere = Read(e);
    elsewhere->sTitle = L"别处改";
    elsewhere->nMask = 0x10;
    ASSERT_EQ(sb().UpdateNote(elsewhere, unit, kUser, 0), 0);
    items = next("10176");
    EXPECT_EQ(items.order, (std::vector<std::string>{d, c}));
    EXPECT_EQ(items.byId.at(c)[1], "丙");
}

TEST_F(LiteratureNote, AMegabyteBodyIsShownAndTheListStillSaves) {
    std::wstring huge;
    while (huge.size() < (1u << 20)) huge += L"<p>很长很长的正文 with many words and <b>markup</b> &amp; entities</p>";
    const std::string big = AddNote(1, 100, L"大", huge);
    const std::string small = AddNote(2, 100, L"小", L"<p>小的</p>");
    // The small note's title is far below the big body: the window scrolls to it.
    const auto boxes = BoxesOf(List({"--boxes", "--locate", small}));
    const RECT title = boxes.at(small + " etitle");
    std::ostringstream script;
    script << "click " << title.left + 5 << " " << (title.top + title.bottom) / 2 << "\ntype 改x\nwait 30\n";
    const auto dumped = List({"--dump", "--locate", small}, script.str());
    const Items items = ItemsOf(dumped);
    ASSERT_EQ(items.order, (std::vector<std::string>{big, small}));
    EXPECT_EQ(items.byId.at(big)[2].rfind("很长很长的正文", 0), 0u);
    EXPECT_EQ(Read(small)->sTitle, L"小改x");
    EXPECT_EQ(Read(big)->sHtmlContent, huge);  // untouched
}

TEST_F(LiteratureNote, HostileBodiesAreShownWithoutTheirScript) {
    const std::string a = AddNote(1, 100, L"危险", L"<p onclick=\"steal()\">可见<script>alert('x')</script>"
                                                   L"<img src=\"javascript:alert(1)\" onerror=\"alert(2)\">"
                                                   L"<iframe src=\"http://example.invalid\">框架</iframe></p>");
    const Items items = ItemsOf(List({"--dump"}));
    EXPECT_EQ(items.byId.at(a)[2], "可见");
}

TEST(NoteSanitise, DropsWhatCouldRunAndKeepsTheRest) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"<p>a<b>b</b></p>", L"<p>a<b>b</b></p>"},
        {L"<P onclick='x()' class=c>a</P>", L"<p class=\"c\">a</p>"},
        {L"a<script>alert(1)</script>b<style>p{}</style>c", L"abc"},
        {L"<a href=' JaVa\tScRiPt:alert(1)'>x</a>", L"<a>x</a>"},
        {L"<a href='vbscript:x'>x</a><a href='http://e.invalid/'>y</a>", L"<a>x</a><a href=\"http://e.invalid/\">y</a>"},
        {L"<img src=\"./Note/A.bmp\" onerror=\"x\">", L"<img src=\"./Note/A.bmp\">"},
        {L"<img src=\"data:text/html,<script>x</script>\">", L"<img>"},
        {L"<div style=\"width: expression(alert(1))\">d</div>", L"<div>d</div>"},
        {L"<iframe src=x></iframe><object data=x></object><embed src=x><link rel=x>t", L"t"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitiseNoteHtml(c.in), c.out) << WideToUtf8(c.in);
}

TEST_F(LiteratureNote, UnknownArgumentsEndWithTwo) {
    for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--size", "10x10"}, {"--size", "abc"}, {"--wait-notices", "-1"}}) {
        int status = -1;
        vemo::test::ProgramOutput("host-marginalia-notes", ListArgs(extra), &status);
        EXPECT_EQ(status, 2) << extra[0];
    }
}

TEST_F(LiteratureNote, OnADisplayTheWindowShowsTheItemsAndTakesTyping) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::string pos = AddNote(1, 100, L"显示的标题", L"<p>显示的内容</p>");
    const RECT body = BoxesOf(List({"--boxes"})).at(pos + " content");
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    std::ostringstream script;
    script << "wait 300\nclick " << body.left + 5 << " " << (body.top + body.bottom) / 2
           << "\ntype 键盘ab\nwait 300\nsnap done.png\nwait 600000\n";
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-marginalia-notes", ListArgs({}),
                                                  script.str()),
              0);
    // Typed on the display (the input method's commit and the keys) and stored by their key releases.
    const auto note = Read(pos);
    EXPECT_NE(note->sHtmlContent.find(L"键盘ab"), std::wstring::npos) << WideToUtf8(note->sHtmlContent);
    EXPECT_EQ(note->sTxtContent, NoteHtmlToText(note->sHtmlContent));
    EXPECT_GE(TextBands((shown / "done.png").string()).size(), 3u);
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 40);
    EXPECT_NE(at.first, -1) << vemo::test::ReadFile(shown / "stderr");
}

}  // namespace

namespace {

// The note item window of `host-marginalia-notes item`: what its recording parent got.
class NoteItemWindow : public LiteratureNote {
protected:
    std::vector<std::string> Item(const std::string& pos, std::vector<std::string> extra, const std::string& script = "") {
        std::vector<std::string> args = {"item", "--user", WideToUtf8(kUser), "--unit", WideToUtf8(unit),
                                         "--literature", WideToUtf8(literature), "--pos", pos, "--dump"};
        args.insert(args.end(), extra.begin(), extra.end());
        vemo::test::ChildOptions options;
        if (!script.empty()) {
            const fs::path file = vemo::test::Root() / ("item" + std::to_string(++runs) + ".txt");
            vemo::test::WriteFile(file, script);
            options.env["VEMO_UI_SCRIPT"] = file.string();
        }
        vemo::test::ChildProcess tool("host-marginalia-notes", args, options);
        std::vector<std::string> lines = tool.RemainingLines();
        EXPECT_EQ(tool.Wait(), 0) << tool.ErrorText();
        return lines;
    }
    static std::string Value(const std::vector<std::string>& lines, const std::string& key) {
        for (const auto& line : lines)
            if (line.rfind(key + "\t", 0) == 0) return line.substr(key.size() + 1);
        return "?";
    }
    static std::vector<std::string> Messages(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const auto& line : lines)
            if (line.rfind("message\t", 0) == 0) out.push_back(line.substr(8));
        return out;
    }
};

TEST_F(NoteItemWindow, ReportsItselfLoadedWithAHeightThatFollowsTheBodyAndTheZoom) {
    const std::string shortNote = AddNote(1, 100, L"短", L"<p>一行</p>");
    const std::string longNote = AddNote(1, 900, L"长", L"<p>一行</p><p>两行</p><p>三行 with words</p>");
    const auto one = Item(shortNote, {"--width", "200", "--max-height", "400"});
    const auto three = Item(longNote, {"--width", "200", "--max-height", "400"});
    const auto zoomed = Item(shortNote, {"--width", "200", "--max-height", "400", "--zoom", "200"});
    EXPECT_EQ(Messages(one), (std::vector<std::string>{"WM_NOTEITEM_LOADED"}));
    EXPECT_EQ(Value(one, "title"), "短");
    EXPECT_EQ(Value(one, "clipped"), "0");
    const int h1 = std::stoi(Value(one, "height")), h3 = std::stoi(Value(three, "height"));
    const int hz = std::stoi(Value(zoomed, "height"));
    EXPECT_GT(h1, 20);
    EXPECT_GT(h3, h1 + 20);
    EXPECT_GT(hz, h1 * 3 / 2);
    // A new paragraph typed into the body: the parent hears of the taller body.
    const auto grown = Item(shortNote, {"--width", "200", "--max-height", "400"}, "click 30 28\nkey Return\ntype zz\n");
    std::string resized;
    for (const auto& m : Messages(grown))
        if (m.rfind("WM_NOTEITEM_RESIZED\t", 0) == 0) resized = m.substr(20);
    ASSERT_FALSE(resized.empty()) << ::testing::PrintToString(Messages(grown));
    EXPECT_GT(std::stoi(resized), h1 + 10);
}

TEST_F(NoteItemWindow, ALongBodyIsClippedWithTheMarkerAndShownWholeWhileFocused) {
    std::wstring body;
    for (int i = 0; i < 30; ++i) body += L"<p>第" + std::to_wstring(i) + L"段</p>";
    const std::string pos = AddNote(1, 100, L"很长的笔记", body);
    const std::string png = Snap();
    const auto lines = Item(pos, {"--width", "240", "--max-height", "120", "--snap", png});
    EXPECT_EQ(Value(lines, "clipped"), "1");
    EXPECT_EQ(Value(lines, "omit"), "shown");
    // OMIT.PNG at the bottom right, 2 pixels in: its border and its dots.
    CImage image;
    ASSERT_TRUE(SUCCEEDED(image.Load(Utf8ToWide(png).c_str())));
    ASSERT_EQ(image.GetHeight(), 120);
    const int x0 = 240 - 2 - 32, y0 = 120 - 2 - 16;
    auto rgb = [&](int x, int y) { return image.GetPixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(x0, y0), 0u);
    EXPECT_EQ(rgb(x0 + 31, y0 + 15), 0u);
    EXPECT_EQ(rgb(x0 + 2, y0 + 2), 0xFFFFFFu);
    for (int dot = 0; dot < 5; ++dot) {
        EXPECT_EQ(rgb(x0 + 4 + dot * 4, y0 + 9), 0u) << dot;
        EXPECT_EQ(rgb(x0 + 6 + dot * 4, y0 + 9), 0xFFFFFFu) << dot;
    }
    // A click into the body shows it whole, without the marker.
    const auto focused = Item(pos, {"--width", "240", "--max-height", "120"}, "click 60 40\nwait 30\n");
    EXPECT_EQ(Value(focused, "omit"), "hidden");
}

// Text dragged in a note item: a word of the body moved to its end, then the whole title
// (selected by Ctrl+A in its editor) dragged into the body, which takes the focus as the drag
// enters it; both are stored as they then read.
TEST_F(NoteItemWindow, SelectedTextIsDraggedIntoTheBody) {
    const std::string pos = AddNote(1, 100, L"标题", L"<p>alpha beta</p>");
    const auto lines = Item(pos, {"--width", "240"},
                            "click 150 25\nclick 13 25 double\ndrag 13 25 150 25\nwait 30\n"
                            "click 24 6\nkey ctrl+A\ndrag 34 6 150 25\nwait 30\n");
    const auto got = Messages(lines);
    auto saved = [&](const std::string& m) { return std::find(got.begin(), got.end(), m) != got.end(); };
    EXPECT_TRUE(saved("WM_NOTE_SAVE_CONTENT\t" + pos + "\t<p> betaalpha</p>")) << ::testing::PrintToString(got);
    EXPECT_TRUE(saved("WM_NOTE_SAVE_CONTENT\t" + pos + "\t<p> betaalpha标题</p>")) << ::testing::PrintToString(got);
    EXPECT_EQ(Value(lines, "title"), "");
}

TEST_F(NoteItemWindow, ClicksKeysAndEditsReachTheParent) {
    std::wstring body;
    for (int i = 0; i < 30; ++i) body += L"<p>段" + std::to_wstring(i) + L"</p>";
    const std::string pos = AddNote(1, 100, L"标题", body);
    // The marker, a double click, a right click and F5; then typing in the body and the title.
    const auto lines = Item(pos, {"--width", "240", "--max-height", "120"},
                            "click 220 108\nclick 60 40 double\nclick 60 40 right\nkey F5\n"
                            "click 60 40\ntype xy\nclick 24 6\ntype 新\nkey Return\nwait 30\n");
    const auto got = Messages(lines);
    auto at = [&](const std::string& m, size_t from = 0) {
        for (size_t i = from; i < got.size(); ++i)
            if (got[i].rfind(m, 0) == 0) return i;
        return got.size();
    };
    const size_t omit = at("NOTEOMIT");
    ASSERT_LT(omit, got.size()) << ::testing::PrintToString(got);
    EXPECT_EQ(got[omit + 1], "WM_NOTEITEM_SELECTED");
    EXPECT_EQ(got[omit + 2], "NOTESELECT");
    EXPECT_LT(at("WM_NOTEITEM_JUMP"), got.size());
    EXPECT_LT(at("NoteContextMenu"), at("WM_CONTEXTMENU"));
    EXPECT_LT(at("WM_CONTEXTMENU"), got.size());
    const size_t content = at("WM_NOTE_SAVE_CONTENT\t" + pos + "\t");
    ASSERT_LT(content, got.size());
    // The click at (60, 40) is right of the second paragraph's text: typed at its end.
    bool typed = false;
    for (size_t i = content; i < got.size(); ++i) typed = typed || got[i].find("<p>段1xy</p>") != std::string::npos;
    EXPECT_TRUE(typed) << ::testing::PrintToString(got);
    EXPECT_LT(at("WM_NOTE_SAVE_TITLE\t" + pos + "\t标题新"), got.size()) << ::testing::PrintToString(got);
    EXPECT_EQ(Value(lines, "title"), "标题新");
}

}  // namespace
