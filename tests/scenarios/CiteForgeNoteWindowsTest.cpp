// The note capture and the label popups of host-citeforge-dialog against the real data server:
// a page selection put on the clipboard, the save-to-note window and the popups driven by UI
// scripts headless (their controls read back from --dump, their pixels from --png), the
// stored note and its labels read back from the data server, and each window once on Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace rv = recordvault_test;

namespace {

const std::wstring kUser = L"notes";

std::string T(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

std::string Clip(const std::string& name) { return (fs::path(CAPTURE_TEST_DATA) / "clipboard" / name).string(); }

struct SCtrl {
    std::string kind;
    int id = 0, x = 0, y = 0, w = 0, h = 0;
    bool visible = false;
    std::string text;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

// What --dump and the command printed.
struct SOut {
    int window = 0;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    std::map<int, SCtrl> controls;
    std::vector<SCtrl> items;  // label row items, popup check buttons, list lines, in order
    std::vector<std::string> hidden, events, labels;
    int selected = -1;
    std::string result, pending;
    bool hasPending = false;
    struct SNote {
        std::string guid, unit, title;
    };
    std::vector<SNote> notes;
    const SCtrl* Item(const std::string& text) const {
        for (const auto& c : items)
            if (c.text == text) return &c;
        return nullptr;
    }
};

SOut Parse(const std::string& out) {
    SOut o;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string kind;
        w >> kind;
        if (kind == "window") {
            w >> o.window >> o.wx >> o.wy >> o.ww >> o.wh;
        } else if (kind == "control" || (kind == "label" && std::regex_match(line, std::regex("label -?[0-9]+ .*"))) ||
                   kind.rfind("check", 0) == 0 || kind == "line") {
            SCtrl c;
            c.kind = kind;
            int visible = 0;
            w >> c.id >> c.x >> c.y >> c.w >> c.h >> visible;
            c.visible = visible != 0;
            std::getline(w >> std::ws, c.text);
            if (kind == "control") o.controls[c.id] = c;
            else o.items.push_back(c);
        } else if (kind == "label") {
            std::string text;
            std::getline(w >> std::ws, text);
            o.labels.push_back(text);
        } else if (kind == "hidden") {
            std::string text;
            std::getline(w >> std::ws, text);
            o.hidden.push_back(text);
        } else if (kind == "selected") {
            int id = 0;
            w >> id >> o.selected;
        } else if (kind == "result") {
            w >> o.result;
        } else if (kind == "attach" || kind == "detach") {
            o.events.push_back(line);
        } else if (kind == "pending") {
            o.hasPending = true;
            std::getline(w >> std::ws, o.pending);
        } else if (kind == "note") {
            SOut::SNote n;
            w >> n.guid >> n.unit;
            std::getline(w >> std::ws, n.title);
            o.notes.push_back(n);
        }
    }
    return o;
}

std::string Click(const SCtrl& c) { return "click " + std::to_string(c.cx()) + " " + std::to_string(c.cy()) + "\n"; }

// Dark (text) pixels in a part of a picture.
size_t DarkPixels(const fs::path& png, const SCtrl& c) {
    size_t dark = 0;
    for (uint32_t rgb : vemo::test::displayed::Rgb(png, c.x, c.y, c.w, c.h))
        dark += (GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb)) < 3 * 110;
    return dark;
}

class NoteWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        sb = vault.get();
        SetSyncroName(kUser);  // the current user of the processes the test starts
        unitA = rv::SeedUnit(*sb, kUser, L"甲单元");
        unitB = rv::SeedUnit(*sb, kUser, L"乙单元");
    }
    void TearDown() override {
        sb = nullptr;
        vault.Stop();
        if (HasFailure()) std::cerr << vemo::test::ReadFile(vault.OutputFile());
    }

    std::string Run(const std::vector<std::string>& args, const std::string& script, int* status = nullptr) {
        const fs::path dir = work.path();
        vemo::test::WriteFile(dir / "script.txt", script);
        std::string cmd = "cd '" + dir.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt timeout 120 " + std::string(getenv("DBG") ? "gdb -batch -ex run -ex bt --args " : "") + "'" +
                          (vemo::test::TestBinDir() / "host-citeforge-dialog").string() + "'";
        for (const auto& a : args) cmd += " '" + a + "'";
        cmd += " 2>stderr";
        int rc = -1;
        std::string out = vemo::test::ProgramOutput("/bin/sh", {"-c", cmd}, &rc);
        if (status) *status = rc;
        return out;
    }
    std::string Stderr() { return vemo::test::ReadFile(work.path() / "stderr"); }
    std::string MessageBoxes() { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }


    std::vector<std::string> NoteArgs(const std::wstring& unit, const std::string& clip, std::vector<std::string> more = {}) {
        std::vector<std::string> a{"savehtml", "note"};
        if (!unit.empty()) a.insert(a.end(), {"--unit", T(unit)});
        a.insert(a.end(), {"--clip-html", Clip(clip)});
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    std::shared_ptr<SNoteInfo> Stored(const SOut& o) {
        if (o.notes.size() != 1) return nullptr;
        std::shared_ptr<SNoteInfo> n;
        EXPECT_EQ(sb->GetNoteInfo(n, W(o.notes[0].unit), kUser, W(o.notes[0].guid), 0, -1), 0);
        return n;
    }
    // The GUID the data server gave a note added here (found by its position id).
    void ReadGuid(SNoteInfo& note) {
        std::shared_ptr<SNoteInfo> stored;
        ASSERT_EQ(sb->GetNoteInfo(stored, note.sVunGuid, kUser, note.sPosID, 1, -1), 0);
        note.sNoteGuid = stored->sNoteGuid;
        ASSERT_FALSE(note.sNoteGuid.empty());
    }
    // The script that opens the add-label popup and adds each label through its edit, then
    // closes it (the popup's layout from a first run that stops there).
    std::string AddLabels(const SOut& window, const std::vector<std::string>& labels) {
        const SOut popup = Parse(Run(NoteArgs(unitB, "chinese.txt", {"--dump"}), Click(window.controls.at(9000081))));
        std::string script = Click(window.controls.at(9000081));
        for (const auto& l : labels) script += Click(popup.controls.at(9000020)) + "type " + l + "\n" + Click(popup.controls.at(900021));
        return script + "key Escape\n";
    }

    rv::VaultWithSwitchboard vault;
    ISwitchboard* sb = nullptr;
    vemo::test::TempDir work{"note-run"};
    std::wstring unitA, unitB;
};

// The window opens on the selection's text and source and the caller's unit; typed title,
// a label added through the popup and confirming store one note there with them, and the
// success box; untouched, the title is the text's first 20 characters.
TEST_F(NoteWindowsTest, NoteCaptureStoresTheSelectionWithItsLabels) {
    const fs::path png = work.path() / "open.png";
    const SOut open = Parse(Run(NoteArgs(unitB, "chinese.txt", {"--dump", "--png", png.string()}), ""));
    ASSERT_EQ(open.window, 900130) << Stderr();
    EXPECT_EQ(open.result, "true");
    EXPECT_TRUE(open.notes.empty());  // closed without confirming: nothing stored
    const std::string title20 = "网页笔记：深度学习的基本原理与应用<综述";
    EXPECT_EQ(open.controls.at(900131).text, title20);
    EXPECT_EQ(open.controls.at(900132).text, "http://example.org/论文?id=1&q=a b");
    EXPECT_EQ(open.controls.at(900107).text, "乙单元");
    EXPECT_FALSE(open.controls.at(800009).visible);
    EXPECT_TRUE(open.items.empty());
    for (int id : {900131, 900132, 900107, 1, 2}) EXPECT_GT(DarkPixels(png, open.controls.at(id)), 20u) << id;

    const std::string script = Click(open.controls.at(900131)) + "key ctrl+a\ntype 我的笔记\n" + AddLabels(open, {"阅读"});
    const SOut row = Parse(Run(NoteArgs(unitB, "chinese.txt", {"--dump"}), script));
    ASSERT_EQ(row.items.size(), 1u) << Stderr();
    EXPECT_EQ(row.items[0].text, "阅读");
    EXPECT_TRUE(row.items[0].visible);
    int status = -1;
    const SOut saved = Parse(Run(NoteArgs(unitB, "chinese.txt", {"--end", "1"}), script, &status));
    EXPECT_EQ(status, 0) << Stderr();
    ASSERT_EQ(saved.notes.size(), 1u) << Stderr() << MessageBoxes();
    EXPECT_EQ(saved.notes[0].unit, T(unitB));
    EXPECT_EQ(saved.notes[0].title, "我的笔记");
    EXPECT_EQ(saved.labels, std::vector<std::string>{"阅读"});
    EXPECT_NE(MessageBoxes().find("添加笔记到学习单元成功"), std::string::npos) << MessageBoxes();
    const auto note = Stored(saved);
    ASSERT_TRUE(note);
    const std::wstring fragment =
        L"\r\n<!--StartFragment--><p>网页笔记：深度学习的<b>基本原理</b>与应用&amp;lt;综述&amp;gt;</p><script>alert(1)</script>"
        L"<p>第二段</p><!--EndFragment-->\r\n";
    EXPECT_EQ(note->sHtmlContent, fragment);
    EXPECT_EQ(note->sTxtContent, L"网页笔记：深度学习的基本原理与应用<综述>第二段\r");
    EXPECT_EQ(note->sNoteSource, L"http://example.org/论文?id=1&q=a b");
    EXPECT_EQ(note->sPosID.size(), 32u);

    // Untouched and confirmed with Enter on the title: the text's first 20 characters.
    const SOut plain = Parse(Run(NoteArgs(unitB, "chinese.txt", {"--end", "1"}), ""));
    ASSERT_EQ(plain.notes.size(), 1u) << Stderr();
    EXPECT_EQ(plain.notes[0].title, title20);
    EXPECT_TRUE(plain.labels.empty());
    const auto second = Stored(plain);
    ASSERT_TRUE(second);
    EXPECT_NE(second->sPosID, note->sPosID);
}

// Without a unit (as the clipper's helper calls it) the first unit is chosen and the note
// goes there, never to no unit; choosing the other one in the list sends it there.
TEST_F(NoteWindowsTest, TheNoteGoesToTheChosenUnit) {
    const SOut open = Parse(Run(NoteArgs(L"", "sample.txt", {"--dump"}), ""));
    ASSERT_EQ(open.window, 900130) << Stderr();
    EXPECT_EQ(open.selected, 0);
    const std::string first = open.controls.at(900107).text;
    const std::wstring firstUnit = first == "甲单元" ? unitA : unitB, otherUnit = first == "甲单元" ? unitB : unitA;
    EXPECT_EQ(open.controls.at(900132).text, "");  // the sample names no source
    const SOut saved = Parse(Run(NoteArgs(L"", "sample.txt", {"--end", "1"}), ""));
    ASSERT_EQ(saved.notes.size(), 1u) << Stderr();
    EXPECT_EQ(saved.notes[0].unit, T(firstUnit));
    EXPECT_EQ(saved.notes[0].title, "The Fragment");
    const SCtrl& units = open.controls.at(900107);
    // The list's second row (rows of 20 pixels just below it).
    const std::string choose = Click(units) + "click " + std::to_string(units.cx()) + " " +
                               std::to_string(units.y + units.h - 1 + 30) + "\n";
    EXPECT_EQ(Parse(Run(NoteArgs(L"", "sample.txt", {"--dump"}), choose)).selected, 1) << Stderr();
    const SOut moved = Parse(Run(NoteArgs(L"", "sample.txt", {"--end", "1"}), choose));
    ASSERT_EQ(moved.notes.size(), 1u) << Stderr();
    EXPECT_EQ(moved.notes[0].unit, T(otherUnit));
}

// No selection to offer: an address argument, an empty clipboard, data the reader refuses.
TEST_F(NoteWindowsTest, WithoutAUsableSelectionOnlyTheHintAppears) {
    const struct {
        std::vector<std::string> args;
    } cases[] = {
        {{"savehtml", "note", "--unit", T(unitA), "--url", "http://example.org/a", "--clip-html", Clip("sample.txt")}},
        {{"savehtml", "note", "--unit", T(unitA)}},
        {{"savehtml", "note", "--unit", T(unitA), "--clip-raw", "3c703e6e6f20626f64793c2f703e"}},  // "<p>no body</p>"
        {{"savehtml", "note", "--unit", T(unitA), "--clip-raw",
          "537461727448544d4c3a3530300d0a456e6448544d4c3a3930300d0a3c626f64793e783c2f626f64793e"}},  // offsets out of range
    };
    for (const auto& c : cases) {
        const std::string before = MessageBoxes();
        int status = -1;
        const SOut o = Parse(Run(c.args, "", &status));
        EXPECT_EQ(status, 0) << Stderr();
        EXPECT_EQ(o.result, "false") << c.args.back();
        EXPECT_TRUE(o.notes.empty());
        const std::string shown = MessageBoxes().substr(before.size());
        EXPECT_NE(shown.find("请先选择需要添加的笔记内容"), std::string::npos) << shown;
    }
}


// A note not stored yet: the popup shows the system, unit and pending labels in rows by
// their widths, the pending ones ticked; a new label is trimmed and cut to 10 characters,
// an empty one adds nothing, a known one is only ticked; unticking detaches. Nothing is
// written to the data server.
TEST_F(NoteWindowsTest, AddLabelPopupEditsThePendingLabels) {
    rv::SeedUnit(*sb, kUser, L"丙单元");
    std::shared_ptr<SNoteInfo> other = std::make_shared<SNoteInfo>();
    other->sVunGuid = unitA;
    other->sTitle = L"x";
    other->sPosID = L"pos-other";
    ASSERT_EQ(sb->AddNote(other, {L"单元标签", L"Case"}, unitA, kUser, 0), 0);
    const std::vector<std::string> args{"labels", "add", "--unit", T(unitA), "--pending", "阅读,背景及意义,case", "--dump"};
    const fs::path png = work.path() / "add.png";
    std::vector<std::string> withPng = args;
    withPng.insert(withPng.end(), {"--png", png.string()});
    const SOut open = Parse(Run(withPng, ""));
    ASSERT_EQ(open.window, 90003) << Stderr();
    std::vector<std::string> texts;
    for (const auto& c : open.items) texts.push_back(c.text);
    // Labels differing in letter case are two.
    EXPECT_EQ(texts, (std::vector<std::string>{"背景及意义", "国内发展现状", "国外发展现状", "Case", "单元标签", "case", "阅读"}));
    for (const auto& c : open.items) {
        EXPECT_EQ(c.kind, c.text == "阅读" || c.text == "背景及意义" || c.text == "case" ? "check1" : "check0") << c.text;
        EXPECT_GT(DarkPixels(png, c), 20u) << c.text;
    }
    // Rows: each button after the first of its row starts 4 pixels after the one before;
    // a button that would pass the container's width less 16 starts the next row.
    const SCtrl& box = open.controls.at(900022);
    for (size_t i = 1; i < open.items.size(); ++i) {
        const SCtrl &prev = open.items[i - 1], &c = open.items[i];
        if (c.y == prev.y) {
            EXPECT_EQ(c.x, prev.x + prev.w + 4) << c.text;
        } else {
            EXPECT_EQ(c.x, box.x) << c.text;
            EXPECT_EQ(c.y, prev.y + prev.h + 4) << c.text;
        }
        EXPECT_LE(c.x + c.w, box.x + box.w) << c.text;
    }
    EXPECT_GT(open.items.back().y, open.items.front().y);  // more than one row

    const SCtrl &edit = open.controls.at(9000020), &add = open.controls.at(900021);
    auto typed = [&](const std::string& text) { return Click(edit) + "type " + text + "\n" + Click(add); };
    const std::string script = typed("  一二三四五六七八九十十一十二  ") + Click(add) + typed("国内发展现状") + typed("阅读") +
                               Click(*open.Item("背景及意义"));
    const SOut done = Parse(Run(args, script));
    EXPECT_EQ(done.events, (std::vector<std::string>{"attach 一二三四五六七八九十", "attach 国内发展现状", "detach 背景及意义"}))
        << Stderr();
    EXPECT_TRUE(done.hasPending);
    EXPECT_EQ(done.pending, "case,一二三四五六七八九十,国内发展现状,阅读");
    const SCtrl* cut = done.Item("一二三四五六七八九十");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->kind, "check1");
    RecordList<SLabelInfo> stored;
    ASSERT_EQ(sb->GetAllLabelInfo(stored, unitA, kUser, -1), 0);
    EXPECT_EQ(stored.size(), 2u);  // only the other note's
}

// A stored note: ticking, unticking and adding attach and detach at once on the data server.
TEST_F(NoteWindowsTest, AddLabelPopupChangesAStoredNotesLabels) {
    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = unitA;
    note->sTitle = L"stored";
    note->sPosID = L"pos-stored";
    ASSERT_EQ(sb->AddNote(note, {L"case"}, unitA, kUser, 0), 0);
    ReadGuid(*note);
    const std::vector<std::string> args{"labels", "add", "--unit", T(unitA), "--note", T(note->sNoteGuid), "--dump"};
    const SOut open = Parse(Run(args, ""));
    ASSERT_EQ(open.window, 90003) << Stderr();
    ASSERT_TRUE(open.Item("case"));
    EXPECT_EQ(open.Item("case")->kind, "check1");
    const std::string script = Click(*open.Item("国外发展现状")) + Click(*open.Item("case")) + Click(open.controls.at(9000020)) +
                               "type 新标签\n" + Click(open.controls.at(900021));
    const SOut done = Parse(Run(args, script));
    EXPECT_EQ(done.events, (std::vector<std::string>{"attach 国外发展现状", "attach 新标签", "detach case"})) << Stderr();
    RecordList<SLabelInfo> labels;
    ASSERT_EQ(sb->GetLabelInfoByNote(labels, unitA, kUser, note->sNoteGuid, -1), 0);
    std::set<std::wstring> texts;
    for (const auto& l : labels) texts.insert(l->sLabelText);
    EXPECT_EQ(texts, (std::set<std::wstring>{L"新标签", L"国外发展现状"}));
    // A note that cannot be read: the popup does not open.
    const SOut missing = Parse(Run({"labels", "add", "--unit", T(unitA), "--note", "NOSUCHNOTE", "--dump"}, ""));
    EXPECT_EQ(missing.window, 0);
}

// One line per label; the popup fits its lines and shrinks as they go; removing the last
// closes it by itself. For a note being written removals go to the owner; for a stored one
// to the data server.
TEST_F(NoteWindowsTest, LabelListRemovesLabelsAndClosesWhenEmpty) {
    const std::vector<std::string> args{"labels", "list", "--unit", T(unitA), "--hidden", "甲,乙乙,丙丙丙", "--dump"};
    const fs::path png = work.path() / "list.png";
    std::vector<std::string> withPng = args;
    withPng.insert(withPng.end(), {"--png", png.string()});
    const SOut open = Parse(Run(withPng, ""));
    ASSERT_EQ(open.window, 90010) << Stderr();
    ASSERT_EQ(open.items.size(), 3u);
    int widest = 0;
    for (const auto& c : open.items) {
        widest = std::max(widest, c.w);
        EXPECT_GT(DarkPixels(png, c), 5u) << c.text;
    }
    EXPECT_EQ(open.ww, widest + 24);
    EXPECT_EQ(open.wh, 3 * (open.items[0].h + 5) + 5);
    auto remove = [](const SCtrl& line) {  // the line's remove button at its right end
        return "click " + std::to_string(line.x + line.w - 10) + " " + std::to_string(line.cy()) + "\n";
    };
    const SOut one = Parse(Run(args, remove(open.items[1])));
    EXPECT_EQ(one.events, std::vector<std::string>{"detach 乙乙"}) << Stderr();
    EXPECT_EQ(one.wh, open.wh - open.items[0].h);
    EXPECT_EQ(one.items.size(), 2u);
    // The last line removed: closed without the script's help (no dump, as it is gone).
    int status = -1;
    // Each line moves up to the first place when the one above it goes.
    std::string script;
    for (const auto& line : open.items) {
        SCtrl first = line;
        first.y = open.items[0].y;
        script += remove(first);
    }
    const SOut all = Parse(Run({"labels", "list", "--unit", T(unitA), "--hidden", "甲,乙乙,丙丙丙"}, script, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(all.result, "1");
    EXPECT_EQ(all.events.size(), 3u);
    EXPECT_EQ(all.pending, "");

    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = unitA;
    note->sTitle = L"stored";
    note->sPosID = L"pos-list";
    ASSERT_EQ(sb->AddNote(note, {L"甲", L"乙"}, unitA, kUser, 0), 0);
    ReadGuid(*note);
    const SOut stored = Parse(Run({"labels", "list", "--unit", T(unitA), "--note", T(note->sNoteGuid), "--hidden", "甲,乙", "--dump"},
                                  remove(open.items[0])));
    EXPECT_EQ(stored.events, std::vector<std::string>{"detach 甲"}) << Stderr();
}


// More labels than the row has room for: the row stops where their widths reach its width
// less 2 per label and 50, the more-labels control appears and lists exactly the hidden ones;
// removing labels until all fit hides it again. A label removed from a note being written
// (it has a unit) is not stored with it.
TEST_F(NoteWindowsTest, TheLabelRowOverflowsIntoTheMoreLabelsList) {
    const SOut open = Parse(Run(NoteArgs(unitB, "chinese.txt", {"--dump"}), ""));
    ASSERT_EQ(open.window, 900130) << Stderr();
    const std::vector<std::string> labels{"第一个标签文字", "第二个标签文字", "第三个标签文字", "第四个标签文字"};
    const std::string added = AddLabels(open, labels);
    const fs::path png = work.path() / "row.png";
    const SOut full = Parse(Run(NoteArgs(unitB, "chinese.txt", {"--dump", "--png", png.string()}), added));
    ASSERT_EQ(full.items.size(), 4u) << Stderr();
    const SCtrl& row = full.controls.at(9000082);
    int sum = 0;
    std::vector<std::string> hidden;
    for (const auto& item : full.items) {
        sum += item.w;
        const bool fits = sum < row.w - 2 * 4 - 50;
        EXPECT_EQ(item.visible, fits) << item.text;
        if (!fits) hidden.push_back(item.text);
        if (fits) {
            EXPECT_GT(DarkPixels(png, item), 20u) << item.text;
        }
    }
    ASSERT_FALSE(hidden.empty());
    EXPECT_EQ(full.hidden, hidden);
    EXPECT_TRUE(full.controls.at(800009).visible);
    EXPECT_GT(DarkPixels(png, full.controls.at(800009)), 3u);
    // The more-labels list holds the hidden ones.
    const SOut list = Parse(Run(NoteArgs(unitB, "chinese.txt", {"--dump"}), added + Click(full.controls.at(800009))));
    ASSERT_EQ(list.window, 90010) << Stderr();
    std::vector<std::string> listed;
    for (const auto& line : list.items) listed.push_back(line.text);
    EXPECT_EQ(listed, hidden);
    // Removing the first two from the row: all fit, the control goes.
    auto remove = [](const SCtrl& item) {
        return "click " + std::to_string(item.x + item.w - 10) + " " + std::to_string(item.cy()) + "\n";
    };
    SCtrl second = full.items[1];
    second.x = full.items[0].x;  // moved into the first place
    // (A click on the window's empty part between them, so that the two are no double click.)
    const std::string fewer = added + remove(full.items[0]) + "click 10 200\n" + remove(second);
    const SOut fit = Parse(Run(NoteArgs(unitB, "chinese.txt", {"--dump"}), fewer));
    ASSERT_EQ(fit.items.size(), 2u) << Stderr();
    EXPECT_TRUE(fit.items[0].visible && fit.items[1].visible);
    EXPECT_TRUE(fit.hidden.empty());
    EXPECT_FALSE(fit.controls.at(800009).visible);
    // Confirmed: the removed labels are not stored with the note.
    const SOut saved = Parse(Run(NoteArgs(unitB, "chinese.txt", {"--end", "1"}), fewer));
    ASSERT_EQ(saved.notes.size(), 1u) << Stderr();
    EXPECT_EQ(saved.labels, (std::vector<std::string>{"第三个标签文字", "第四个标签文字"}));
}

// A store the data server refuses (a title longer than it keeps) shows the failure with its
// reason, and nothing is stored.
TEST_F(NoteWindowsTest, ARefusedStoreIsShown) {
    const SOut open = Parse(Run(NoteArgs(unitA, "sample.txt", {"--dump"}), ""));
    ASSERT_EQ(open.window, 900130) << Stderr();
    const std::string script = Click(open.controls.at(900131)) + "key ctrl+a\ntype " + std::string(600, 'x') + "\n";
    const SOut saved = Parse(Run(NoteArgs(unitA, "sample.txt", {"--end", "1"}), script));
    EXPECT_EQ(saved.result, "true");
    EXPECT_TRUE(saved.notes.empty());
    EXPECT_NE(MessageBoxes().find("添加笔记到学习单元失败："), std::string::npos) << MessageBoxes();
    EXPECT_EQ(MessageBoxes().find("添加笔记到学习单元成功"), std::string::npos);
}

// Each window on an X display (Xvfb) draws what it draws headless, and the screen shows it.
TEST_F(NoteWindowsTest, WindowsShownUnderXvfbLikeHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const struct {
        std::vector<std::string> args;
    } cases[] = {
        {NoteArgs(unitA, "chinese.txt")},
        {{"labels", "add", "--unit", T(unitA), "--pending", "阅读"}},
        {{"labels", "list", "--unit", T(unitA), "--hidden", "甲,乙乙"}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const fs::path headless = work.path() / "headless.png";
        std::vector<std::string> headlessArgs = c.args;
        headlessArgs.insert(headlessArgs.end(), {"--png", headless.string()});
        Run(headlessArgs, "");
        const fs::path shown = work.path() / ("shown-" + std::to_string(index++));
        fs::create_directories(shown);
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-citeforge-dialog", c.args,
                                                      "snap snap.png\nsnap done.png\nwait 600000\n", "true"),
                  0);
        CImage drawn;
        ASSERT_TRUE(SUCCEEDED(drawn.Load(headless.wstring().c_str()))) << Stderr();
        EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "snap.png", drawn.GetWidth(), drawn.GetHeight()), 0)
            << vemo::test::ReadFile(shown / "stderr");
        const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "snap.png", 60);
        EXPECT_GE(at.first, 0) << "not on the screen";
    }
}


// A user with 500 units: the list holds them all and opens on the caller's; a selection of
// 100 KB is stored whole or refused with the failure shown, never cut.
TEST_F(NoteWindowsTest, ManyUnitsAndALargeSelection) {
    std::wstring last;
    for (int i = 0; i < 498; ++i) last = rv::SeedUnit(*sb, kUser, L"单元" + std::to_wstring(i));
    const SOut open = Parse(Run(NoteArgs(last, "sample.txt", {"--dump"}), ""));
    ASSERT_EQ(open.window, 900130) << Stderr();
    EXPECT_EQ(open.controls.at(900107).text, "单元497");
    EXPECT_GE(open.selected, 0);
    const std::string big = "<html><body>" + std::string(100 * 1024, 'x') + "</body></html>";
    vemo::test::WriteFile(work.path() / "big.txt", big);
    const SOut saved = Parse(Run({"savehtml", "note", "--unit", T(unitA), "--clip-html", (work.path() / "big.txt").string(),
                                  "--end", "1"},
                                 ""));
    EXPECT_EQ(saved.result, "true") << Stderr();
    if (saved.notes.empty()) {
        EXPECT_NE(MessageBoxes().find("添加笔记到学习单元失败"), std::string::npos) << MessageBoxes();
    } else {
        const auto note = Stored(saved);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->sHtmlContent.size(), 100u * 1024u);
    }
}

}  // namespace
