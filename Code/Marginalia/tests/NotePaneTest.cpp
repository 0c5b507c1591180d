// The page-note pane beside the real reader over the real data server of this test's root:
// `host-marginalia-pane` (another process) shows a record whose PDF full text and notes this test
// stored, as a second client; what the pane placed, marked, removed, restored and stored is
// read from its dump, its snapshot and back from the data server. The last tests hold the pane
// and a reader in this process, to follow the data server's notices and the pane's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Code/Marginalia/NotePane.h"
#include "Code/Marginalia/tests/hosts/PaneSide.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Code/Marginalia/NoteMessages.h"
#include "Header/Marginalia/NoteText.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Window/Window.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Code/Marginalia/tests/helpers/PagePicture.h"
#include "Code/Marginalia/tests/helpers/PaneRecord.h"
#include "Code/Marginalia/tests/helpers/ToolLines.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextWidth.h"

namespace rv = recordvault_test;
namespace fs = std::filesystem;
namespace pdf = vemo::platform::reader::testing;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace {

const std::wstring kUser = L"读者";
// Pages of 360 x 270 points: 480 x 360 pixels at zoom 100 (96 pixels an inch), laid out from
// 10 pixels below the reader's top with 10 between them.
constexpr double kPageWidth = marginalia_test::kPanePageWidth, kPageHeight = marginalia_test::kPanePageHeight;
constexpr int kPaneLeft = 840;  // the pane's left edge in the host window

struct Item {
    int page = 0;
    bool shown = false;
    RECT rc{0, 0, 0, 0};
    bool clipped = false;
};

struct Dump {
    int status = -1;
    std::map<std::string, Item> items;  // a window of each position id (a shown one when there is one)
    std::map<int, RECT> bands;
    std::vector<std::string> order;     // position ids of the windows in dump order
    int made = -1;
    std::map<std::string, unsigned> marked;
    std::vector<std::string> notices;
    std::vector<std::string> objects;  // the "object ACTION RESULT" lines, in order
    std::string added;                 // the position id of "add-note 1 POSID"
    std::string text;
};

Dump ParseDump(const std::string& out) {
    Dump d;
    d.text = out;
    for (const std::string& line : marginalia_test::Lines(out)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "item") {
            std::string id, shown, box, clipped;
            Item it;
            in >> id >> it.page >> shown >> box >> clipped;
            it.shown = shown == "shown";
            it.clipped = clipped == "clipped";
            std::sscanf(box.c_str(), "%d,%d,%d,%d", &it.rc.left, &it.rc.top, &it.rc.right, &it.rc.bottom);
            d.order.push_back(id);
            auto known = d.items.find(id);
            if (known == d.items.end()) d.items.emplace(id, it);
            else if (it.shown && !known->second.shown) known->second = it;
        } else if (kind == "band") {
            int page = 0;
            std::string box;
            in >> page >> box;
            RECT r{};
            std::sscanf(box.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
            d.bands[page] = r;
        } else if (kind == "made") {
            in >> d.made;
        } else if (kind == "marked") {
            std::string id, hex;
            in >> id >> hex;
            d.marked[id] = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
        } else if (kind == "notify") {
            d.notices.push_back(line);
        } else if (kind == "object") {
            d.objects.push_back(line);
        } else if (kind == "add-note") {
            int result = 0;
            in >> result;
            if (result == 1) in >> d.added;
        }
    }
    return d;
}

// A highlight item on a page: its rectangle in points (Rects) and as an RC child (1/7200 inch).
std::wstring Highlight(const std::wstring& id, int page, int l, int t, int r, int b, const std::wstring& colour = L"0000FFFF") {
    const auto n = [](int v) { return std::to_wstring(v); };
    return L"<Item id=\"" + id + L"\" Type=\"Highlight\" Color=\"" + colour + L"\" IsComment=\"1\" Page=\"" + n(page) +
           L"\" Rects=\"" + n(l) + L"," + n(t) + L"," + n(r) + L"," + n(b) + L"\"><RC l=\"" + n(l * 100) + L"\" t=\"" +
           n(t * 100) + L"\" r=\"" + n(r * 100) + L"\" b=\"" + n(b * 100) + L"\"/></Item>";
}

std::wstring Package(const std::wstring& items) {
    return L"<Comments><Note-Package FileID=\"10.1000/pane\"><NoteItems Author=\"Default\">" + items +
           L"</NoteItems></Note-Package></Comments>";
}

class NotePane : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        marginalia_test::PaneRecord record;
        ASSERT_TRUE(marginalia_test::SeedPaneRecord(sb(), kUser, &record));
        unit = record.unit;
        literature = record.literature;
        pdfPath = record.pdf;
    }
    ISwitchboard& sb() { return vault.sb(); }

    // A note stored by this process, a second client of the data server.
    std::shared_ptr<SNoteInfo> AddNote(const std::wstring& posId, const std::wstring& items, int page = 1,
                                       const std::wstring& title = L"", const std::wstring& content = L"<P>正文</P>") {
        auto n = std::make_shared<SNoteInfo>();
        n->sVunGuid = unit;
        n->sLiterGuid = literature;
        n->sUserId = kUser;
        n->sTitle = title.empty() ? L"标注" + posId : title;
        n->sHtmlContent = content;
        n->sComments = Package(items);
        n->sPosID = posId;
        n->sLocation = std::to_wstring(page);
        n->nTypeId = 1;
        EXPECT_EQ(sb().AddNote(n, {}, unit, kUser, 1), 0);
        return n;
    }
    std::vector<std::string> Args(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--user", WideToUtf8(kUser), "--unit", WideToUtf8(unit), "--literature",
                                         WideToUtf8(literature)};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    Dump Pane(std::vector<std::string> extra, const std::string& script = "") {
        vemo::test::ChildOptions options;
        if (!script.empty()) {
            const fs::path file = vemo::test::Root() / ("script" + std::to_string(++runs) + ".txt");
            vemo::test::WriteFile(file, script);
            options.env["VEMO_UI_SCRIPT"] = file.string();
        }
        extra.push_back("--dump");
        vemo::test::ChildProcess tool("host-marginalia-pane", Args(extra), options);
        std::string out;
        for (const std::string& line : tool.RemainingLines()) out += line + "\n";
        Dump d = ParseDump(out);
        d.status = tool.Wait();
        EXPECT_EQ(d.status, 0) << tool.ErrorText();
        return d;
    }
    // Three notes: two close together on page 1, one on page 2.
    void ThreeNotes() {
        AddNote(L"{N1}", Highlight(L"{N1}", 1, 40, 100, 200, 112));
        AddNote(L"{N2}", Highlight(L"{N2}", 1, 40, 105, 200, 118));
        AddNote(L"{N3}", Highlight(L"{N3}", 2, 40, 50, 200, 62), 2);
    }
    std::shared_ptr<SNoteInfo> Read(const std::wstring& posId) {
        std::shared_ptr<SNoteInfo> note;
        EXPECT_EQ(sb().GetNoteInfo(note, unit, kUser, posId, 1, -1), 0);
        return note;
    }
    bool InBin(const std::wstring& posId) {
        RecordList<SNoteInfo> bin;
        sb().GetMultiRecycleNoteInfo(bin, unit, kUser, -1);
        for (const auto& n : bin)
            if (n->sPosID == posId) return true;
        return false;
    }

    rv::VaultWithSwitchboard vault;
    std::wstring unit, literature;
    std::string pdfPath;
    int runs = 0;
};

// The y of a point at `pt` points from the top of a page of the continuous layout.
int PageY(int page, double pt, double pixelsPerPoint) {
    const int height = static_cast<int>(std::lround(kPageHeight * pixelsPerPoint));
    return static_cast<int>(std::lround(10 + (page - 1) * (height + 10) + pt * pixelsPerPoint));
}

TEST_F(NotePane, NotesStandLevelWithTheirAnchorsInsideTheirPageBands) {
    ThreeNotes();
    struct Case {
        int zoom, left, right, lift;
        double k;
    };
    for (const Case& c : {Case{100, 20, 256, 15, 96.0 / 72}, Case{150, 25, 255, 22, 96.0 / 72 * 1.5}}) {
        const Dump d = Pane({"--zoom", std::to_string(c.zoom)});
        ASSERT_EQ(d.items.size(), 3u) << d.text;
        const Item &n1 = d.items.at("{N1}"), &n2 = d.items.at("{N2}"), &n3 = d.items.at("{N3}");
        for (const Item* it : {&n1, &n2, &n3}) {
            EXPECT_TRUE(it->shown) << c.zoom << "\n" << d.text;
            EXPECT_EQ(it->rc.left, c.left) << c.zoom;
            EXPECT_EQ(it->rc.right, c.right) << c.zoom;
            EXPECT_GT(it->rc.bottom, it->rc.top);
        }
        EXPECT_EQ(n1.page, 1);
        EXPECT_EQ(n3.page, 2);
        // The first note of a page stands at its anchor's y minus the lift; the second one of
        // page 1 would overlap it and is pushed down to keep 5 between them.
        EXPECT_EQ(n1.rc.top, PageY(1, 112, c.k) - c.lift) << d.text;
        EXPECT_EQ(n2.rc.top, n1.rc.bottom + 5) << d.text;
        if (PageY(2, 62, c.k) < 800) EXPECT_EQ(n3.rc.top, PageY(2, 62, c.k) - c.lift) << d.text;
        // Inside the page bands (the page less the top inset and 3 at the bottom).
        const int top = static_cast<int>(c.zoom * 20 / 100);
        EXPECT_GE(n1.rc.top, PageY(1, 0, c.k) + top);
        EXPECT_LE(n2.rc.bottom, PageY(1, kPageHeight, c.k) - 3);
        EXPECT_EQ(d.made, 3);
        EXPECT_TRUE(d.marked.empty());
    }
}

TEST_F(NotePane, TheSnapshotShowsTheBandsFramesAndConnectors) {
    ThreeNotes();
    const fs::path plain = vemo::test::Root() / "plain.png", selected = vemo::test::Root() / "selected.png";
    const Dump d = Pane({"--snap", plain.string()});
    const Dump s = Pane({"--snap", selected.string(), "--select", "{N1}"});
    const Item& n1 = d.items.at("{N1}");
    ASSERT_EQ(s.items.at("{N1}").rc.top, n1.rc.top);
    namespace shot = vemo::test::displayed;
    // Above the first page: the pane's ground; beside the notes within page 1: the band.
    EXPECT_EQ(shot::Rgb(plain, kPaneLeft + 100, 4, 1, 1), std::vector<uint32_t>{RGB(204, 200, 184)});
    EXPECT_EQ(shot::Rgb(plain, kPaneLeft + 10, 40, 1, 1), std::vector<uint32_t>{RGB(244, 244, 244)});
    EXPECT_EQ(shot::Rgb(plain, kPaneLeft + 258, 40, 1, 1), std::vector<uint32_t>{RGB(244, 244, 244)});
    // Below the last page shown... the ground again between page 1 and page 2.
    EXPECT_EQ(shot::Rgb(plain, kPaneLeft + 10, PageY(1, kPageHeight, 96.0 / 72) + 4, 1, 1),
              std::vector<uint32_t>{RGB(204, 200, 184)});
    // The frame: a column of its colour left of the note window, red when the note is selected.
    auto column = [&](const fs::path& png, int x, COLORREF colour) {
        const int mid = (n1.rc.top + n1.rc.bottom) / 2;
        const auto px = shot::Rgb(png, kPaneLeft + x, mid - 5, 1, 10);
        return std::count(px.begin(), px.end(), colour);
    };
    EXPECT_EQ(column(plain, n1.rc.left - 2, RGB(255, 162, 162)), 10);
    EXPECT_EQ(column(selected, n1.rc.left - 1, RGB(255, 0, 0)), 10);
    EXPECT_EQ(column(selected, n1.rc.left - 2, RGB(255, 162, 162)), 0);
    // The connector: red pixels between the pane's edge and the frame, near the anchor's height.
    const auto strip = shot::Rgb(plain, kPaneLeft, n1.rc.top, n1.rc.left - 3, 30);
    EXPECT_GT(std::count(strip.begin(), strip.end(), RGB(255, 0, 0)), 3);
}

TEST_F(NotePane, FollowingTheReaderReusesTheNoteWindows) {
    ThreeNotes();
    // Turning to page 3 and back: the windows of pages 1 and 2 go spare and are taken again.
    const Dump first = Pane({});
    const Dump turned = Pane({"--page", "3", "--page", "1"});
    EXPECT_EQ(turned.made, 3) << turned.text;
    EXPECT_EQ(turned.items.at("{N1}").rc.top, first.items.at("{N1}").rc.top);
    // A scroll of 100 pixels moves each window with its anchor.
    const Dump scrolled = Pane({"--scroll", "100"});
    EXPECT_EQ(scrolled.items.at("{N1}").rc.top, first.items.at("{N1}").rc.top - 100) << scrolled.text;
    EXPECT_EQ(scrolled.items.at("{N3}").rc.top, first.items.at("{N3}").rc.top - 100);
    // At the last page the reader shows pages 2 to 4: bands for each, the page 1 notes hidden,
    // and no window in the bands of pages 3 and 4, which have no notes.
    const Dump last = Pane({"--page", "4"});
    EXPECT_EQ(last.bands.count(1), 0u) << last.text;
    ASSERT_EQ(last.bands.count(3), 1u) << last.text;
    ASSERT_EQ(last.bands.count(4), 1u);
    EXPECT_EQ(last.bands.at(4).right, 260);
    for (const auto& [id, item] : last.items) {
        if (!item.shown) continue;
        EXPECT_EQ(id, "{N3}") << last.text;
        EXPECT_LT(item.rc.bottom, last.bands.at(3).top);
    }
}

TEST_F(NotePane, PickingAnObjectMarksEveryObjectOfItsNoteAndGivesTheColoursBack) {
    // N1 has three objects (its own and two linked ones); N2 one, already in the mark colour.
    AddNote(L"{N1}", Highlight(L"{N1}", 1, 40, 100, 200, 112) + Highlight(L"{L1}", 1, 40, 130, 200, 140, L"000000FF") +
                         Highlight(L"{L2}", 2, 40, 30, 200, 40, L"00FF0000"));
    AddNote(L"{N2}", Highlight(L"{N2}", 1, 40, 200, 200, 212, L"00FFC381"));
    // A plain highlight of no note (a comment record).
    auto plain = std::make_shared<SNoteInfo>();
    plain->sVunGuid = unit;
    plain->sLiterGuid = literature;
    plain->sUserId = kUser;
    plain->nTypeId = 10;
    plain->sPosID = L"{P1}";
    plain->sComments = L"<Item id=\"{P1}\" Type=\"Highlight\" Color=\"0000FF00\" Page=\"1\" Rects=\"40,160,200,170\"/>";
    ASSERT_EQ(sb().AddNote(plain, {}, unit, kUser, 0), 0);

    const Dump picked = Pane({"--pick", "{N1}"});
    EXPECT_EQ(picked.marked, (std::map<std::string, unsigned>{{"{N1}", 0x81c3ff}, {"{L1}", 0x81c3ff}, {"{L2}", 0x81c3ff}}))
        << picked.text;
    EXPECT_EQ(picked.notices, std::vector<std::string>{"notify {N1} 1 1"});
    // A linked object's id is no note's position id: only that object is marked.
    const Dump linked = Pane({"--pick", "{L1}"});
    EXPECT_EQ(linked.marked, (std::map<std::string, unsigned>{{"{L1}", 0x81c3ff}})) << linked.text;
    EXPECT_EQ(linked.notices, std::vector<std::string>{"notify {L1} 1 1"});

    // Picking N2 after N1 gives N1's objects their own colours back (0xRRGGBB) and saves the
    // colour of N2, already the mark colour, as 0xffff00.
    const Dump moved = Pane({"--select", "{N1}", "--pick", "{N2}"});
    EXPECT_EQ(moved.marked.at("{N1}"), 0xFFFF00u) << moved.text;
    EXPECT_EQ(moved.marked.at("{L1}"), 0xFF0000u);
    EXPECT_EQ(moved.marked.at("{L2}"), 0x0000FFu);
    EXPECT_EQ(moved.marked.at("{N2}"), 0x81c3ffu);

    // A plain highlight clears the mark and notifies with 0.
    const Dump cleared = Pane({"--select", "{N2}", "--pick", "{P1}"});
    EXPECT_EQ(cleared.marked.at("{N2}"), 0xFFFF00u) << cleared.text;
    EXPECT_EQ(cleared.notices, std::vector<std::string>{"notify {P1} 1 0"});
}

TEST_F(NotePane, ARemovedNoteGoesToTheNoteBinAndComesBack) {
    AddNote(L"{N1}", Highlight(L"{N1}", 1, 40, 100, 200, 112) + Highlight(L"{L1}", 1, 40, 130, 200, 140));
    AddNote(L"{N2}", Highlight(L"{N2}", 1, 40, 200, 200, 212));
    // Picked (marked) first, then removed: its two objects leave the reader, so no object the
    // pane coloured is left to read back.
    const Dump removed = Pane({"--pick", "{N1}", "--remove", "{N1}", "--erase", "0"});
    EXPECT_FALSE(removed.items.count("{N1}") && removed.items.at("{N1}").shown) << removed.text;
    EXPECT_TRUE(removed.items.at("{N2}").shown);
    EXPECT_TRUE(removed.marked.empty()) << removed.text;
    EXPECT_EQ(removed.notices, std::vector<std::string>{"notify {N1} 1 1"});
    EXPECT_TRUE(InBin(L"{N1}"));
    EXPECT_FALSE(InBin(L"{N2}"));

    // Restored: out of the note bin, its objects made again from the stored item XML (the pane
    // marks them when picked), its window shown where it stood.
    const Dump before = Pane({});  // (the note in the bin is not loaded)
    EXPECT_EQ(before.items.count("{N1}"), 0u) << before.text;
    const Dump restored = Pane({"--restore", "{N1}", "--pick", "{N1}"});
    EXPECT_FALSE(InBin(L"{N1}"));
    ASSERT_EQ(restored.items.count("{N1}"), 1u) << restored.text;
    EXPECT_TRUE(restored.items.at("{N1}").shown);
    EXPECT_EQ(restored.items.at("{N1}").rc.top, PageY(1, 112, 96.0 / 72) - 15) << restored.text;
    EXPECT_EQ(restored.marked.count("{L1}"), 1u);
}

TEST_F(NotePane, ANoteTheDataServerDoesNotDeleteStays) {
    // Two notes of one position id: the data server deletes by position id only when one
    // note has it, and refuses.
    AddNote(L"{D1}", Highlight(L"{D1}", 1, 40, 100, 200, 112));
    AddNote(L"{D1}", Highlight(L"{D1}", 1, 40, 100, 200, 112));
    const Dump kept = Pane({"--remove", "{D1}", "--erase", "1", "--pick", "{D1}"});
    EXPECT_TRUE(kept.items.at("{D1}").shown) << kept.text;
    EXPECT_FALSE(InBin(L"{D1}"));
    // Its object is still in the reader: picking it marks it.
    EXPECT_EQ(kept.marked.count("{D1}"), 1u);
}

TEST_F(NotePane, WhatCannotBePlacedIsSkippedAndTheRestShown) {
    ThreeNotes();
    // Comments that do not parse, an item on a page the document lacks, an item of an id no
    // note names, and an XPath-looking id: none of them disturbs the others.
    AddNote(L"{BAD}", L"");
    auto broken = std::make_shared<SNoteInfo>();
    broken->sVunGuid = unit;
    broken->sLiterGuid = literature;
    broken->sUserId = kUser;
    broken->sPosID = L"{BROKEN}";
    broken->sComments = L"<Comments><Item id=";
    broken->nTypeId = 1;
    ASSERT_EQ(sb().AddNote(broken, {}, unit, kUser, 0), 0);
    AddNote(L"{FAR}", Highlight(L"{FAR}", 99, 40, 50, 200, 62), 99);
    AddNote(L"a' or @id!='", Highlight(L"a' or @id!='", 1, 40, 250, 200, 262));
    for (const char* zoom : {"100", "0", "10000"}) {
        const Dump d = Pane({"--zoom", zoom, "--select", "{FAR}", "--pick", "{BAD}", "--remove", "{BROKEN}"});
        EXPECT_EQ(d.items.count("{N1}"), 1u) << zoom << "\n" << d.text;
        EXPECT_EQ(d.items.count("{FAR}"), 0u) << zoom;
        EXPECT_EQ(d.items.count("{BROKEN}"), 0u) << zoom;
        EXPECT_TRUE(d.notices.empty()) << zoom;
    }
    EXPECT_FALSE(InBin(L"{BROKEN}"));
    // The odd id is a note like any other: placed, and removed by its own id only.
    const Dump odd = Pane({"--remove", "a' or @id!='"});
    EXPECT_TRUE(InBin(L"a' or @id!='"));
    EXPECT_FALSE(InBin(L"{N1}"));
    EXPECT_TRUE(odd.items.at("{N1}").shown);
}

TEST_F(NotePane, WithoutAFullTextTheHostEndsWithTwo) {
    // A record without a readable full text.
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"无全文";
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"另一个");
    const std::wstring none = rv::SeedRecord(sb(), kUser, unit, folder, record);
    vemo::test::ChildProcess noText("host-marginalia-pane", {"--user", WideToUtf8(kUser), "--unit", WideToUtf8(unit),
                                                        "--literature", WideToUtf8(none), "--dump"});
    noText.RemainingLines();
    EXPECT_EQ(noText.Wait(), 2);
    vemo::test::ChildProcess bad("host-marginalia-pane", {"--user", WideToUtf8(kUser), "--zoom", "x"});
    EXPECT_EQ(bad.Wait(), 1);
    int status = -1;
    EXPECT_EQ(vemo::test::ProgramOutput("host-marginalia-pane", {"--help"}, &status).rfind("usage: host-marginalia-pane ", 0), 0u);
    EXPECT_EQ(status, 0);
}

TEST_F(NotePane, ATitleTypedIntoANoteWindowIsStored) {
    ThreeNotes();
    const Item n1 = Pane({}).items.at("{N1}");
    // A click into the title (16 pixels in, at the window's top) and three characters typed
    // (the last one's key release saves).
    std::ostringstream script;
    script << "wait 200\nclick " << kPaneLeft + n1.rc.left + 40 << " " << n1.rc.top + 6 << "\ntype 新题a\nwait 100\n";
    Pane({}, script.str());
    EXPECT_NE(Read(L"{N1}")->sTitle.find(L"新题a"), std::wstring::npos) << WideToUtf8(Read(L"{N1}")->sTitle);
    // Only the title: the body stays as this client stored it.
    EXPECT_EQ(Read(L"{N1}")->sHtmlContent, L"<P>正文</P>");
    EXPECT_EQ(Read(L"{N2}")->sTitle, L"标注{N2}");
}

// A note's title and body as a user edits them in its note window beside the page: a click on
// the title to edit it, one into the middle of a word, two Chinese characters committed by the
// input method and two Latin ones typed there, a word replaced after a double click, another
// cut and pasted at the end, both undone; then the same in the body. The pane stores each.
TEST_F(NotePane, ATitleAndABodyEditedInANoteWindowAreStoredAsTyped) {
    AddNote(L"{E1}", Highlight(L"{E1}", 1, 40, 100, 200, 112), 1, L"alpha beta gamma", L"<p>alpha beta gamma</p>");
    const Dump d = Pane({});
    const Item item = d.items.at("{E1}");
    std::map<std::string, RECT> element;
    for (const std::string& line : marginalia_test::Lines(d.text)) {
        std::istringstream in(line);
        std::string kind, pos, id, box;
        in >> kind >> pos >> id >> box;
        RECT r{};
        if (kind == "element" && pos == "{E1}" && std::sscanf(box.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4)
            element[id] = r;
    }
    ASSERT_EQ(element.count("headem"), 1u) << d.text;
    ASSERT_EQ(element.count("content"), 1u) << d.text;
    const int left = kPaneLeft + item.rc.left, top = item.rc.top;
    std::ostringstream script;
    script << "wait 200\n";
    auto session = [&](const RECT& box, bool bold) {
        auto x = [&](const std::wstring& before) {
            return std::to_string(left + box.left + vemo::test::TextWidth(before, L"宋体", 12, bold));
        };
        const std::string y = " " + std::to_string(top + box.top + 8);
        script << "click " << x(L"alpha be") << y << "\ntype 中文\ntype xy\n"
               << "click " << x(L"alpha be中文xyta gam") << y << " double\ntype omega\n"
               << "click " << x(L"al") << y << " double\nkey ctrl+X\n"
               << "click " << x(L"be中文xyta omega") << y << "\nkey ctrl+V\n"
               << "key ctrl+Z\nkey ctrl+Z\n";
    };
    // The shown title is clicked to edit it; its editor stands where its text was.
    const RECT headem = element.at("headem");
    script << "click " << left + headem.left + 10 << " " << top + headem.top + 8 << "\n";
    session(RECT{element.count("etitle") && element.at("etitle").right > 0 ? element.at("etitle").left : 16, headem.top,
                 0, headem.bottom},
            true);
    session(element.at("content"), false);
    script << "wait 100\n";
    const Dump after = Pane({}, script.str());
    SCOPED_TRACE(d.text + "\n----\n" + after.text + "\n----\n" + script.str());
    const auto stored = Read(L"{E1}");
    EXPECT_EQ(stored->sTitle, L"alpha be中文xyta omega");
    EXPECT_EQ(stored->sHtmlContent, L"<p>alpha be中文xyta omega</p>");
    EXPECT_EQ(stored->sTxtContent, NoteHtmlToText(stored->sHtmlContent));
}

TEST_F(NotePane, OnADisplayTheNotesStandBesideThePages) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    ThreeNotes();
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-marginalia-pane", Args({}),
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    namespace shot = vemo::test::displayed;
    const auto at = shot::FindPicture(shown / "root.png", shown / "done.png", 60);
    ASSERT_NE(at.first, -1) << vemo::test::ReadFile(shown / "stderr");
    // The screen shows the pane's band and a note frame beside the page.
    const Dump d = Pane({});
    const Item& n1 = d.items.at("{N1}");
    EXPECT_EQ(shot::Rgb(shown / "root.png", at.first + kPaneLeft + 10, at.second + 40, 1, 1),
              std::vector<uint32_t>{RGB(244, 244, 244)});
    const auto frame = shot::Rgb(shown / "root.png", at.first + kPaneLeft + n1.rc.left - 2,
                                 at.second + (n1.rc.top + n1.rc.bottom) / 2, 1, 1);
    EXPECT_EQ(frame, std::vector<uint32_t>{RGB(255, 162, 162)});
}

TEST_F(NotePane, ASelectionInTheHostBecomesANoteAndACommentRectangleAPictureNote) {
    // Two pieces, on pages 3 and 4, each reported to the pane; the note anchored on page 4.
    const std::vector<std::string> select{"--page", "4", "--select-text", "3:0,0,360,270;4:0,0,360,270", "--add-note", "KnowledgePoint",
                                          "--label", "甲", "--label", "乙"};
    const fs::path snap = vemo::test::Root() / "added.png";
    std::vector<std::string> snapped = select;
    snapped.insert(snapped.end(), {"--snap", snap.string()});
    Dump d = Pane(snapped);
    const std::string posId = d.added;
    EXPECT_EQ(d.objects, (std::vector<std::string>{"object 0 0", "object 0 0"})) << d.text;
    ASSERT_FALSE(posId.empty()) << d.text;
    auto note = Read(Utf8ToWide(posId));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->nTypeId, 1);
    size_t items = 0;
    for (size_t at = note->sComments.find(L"<Item "); at != std::wstring::npos; at = note->sComments.find(L"<Item ", at + 1))
        ++items;
    EXPECT_EQ(items, 2u) << WideToUtf8(note->sComments);
    EXPECT_NE(note->sTxtContent.find(L"a line of the page"), std::wstring::npos) << WideToUtf8(note->sTxtContent);
    EXPECT_EQ(note->sTxtContent.find(L"\r\n"), std::wstring::npos);
    // Shown and selected beside its anchor: the note window's frame is red.
    ASSERT_NE(d.items.count(posId), 0u) << d.text;
    const Item& added = d.items.at(posId);
    EXPECT_TRUE(added.shown);
    const auto frame = vemo::test::displayed::Rgb(snap, kPaneLeft + added.rc.left - 1, (added.rc.top + added.rc.bottom) / 2 - 5, 1, 10);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), RGB(255, 0, 0)), 10);

    // The same selection again: refused, as the message box says.
    vemo::test::TakeMessageBoxes();
    Dump again = Pane(select);
    EXPECT_NE(again.text.find("add-note 0 -"), std::string::npos) << again.text;
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              std::vector<std::string>{"提示|选中的位置已经添加了笔记或者笔记回收站中已存在相同位置的笔记。"});
    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, literature, -1), 0);
    EXPECT_EQ(notes.size(), 1u);

    // A comment rectangle drawn with the reader's rectangle tool and its pen: its area of the
    // page becomes the picture of a note (the engine draws it), and no comment record is kept.
    marginalia_test::InstallEngine();
    Dump marked = Pane({"--mark-area", "1 72 72 200 100", "--add-note", "Note"});
    EXPECT_EQ(marked.objects, std::vector<std::string>{"object 0 0"}) << marked.text;
    const std::string areaId = marked.added;
    ASSERT_FALSE(areaId.empty()) << marked.text;
    auto picture = Read(Utf8ToWide(areaId));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->sTitle, L"图片笔记");
    std::wsmatch m;
    ASSERT_TRUE(std::regex_search(picture->sHtmlContent, m, std::wregex(L"src=\"\\./Note/([0-9A-F]{32})\\.bmp\"")))
        << WideToUtf8(picture->sHtmlContent);
    std::wstring syncRoot;
    ASSERT_EQ(sb().GetSyncRootPath(syncRoot, unit, kUser), 0);
    const fs::path file =
        vemo::platform::NativePath(syncRoot + L"Notes\\" + Utf8ToWide(areaId) + L"\\Note\\" + m[1].str() + L".bmp");
    marginalia_test::BmpFile bmp;
    ASSERT_TRUE(bmp.Load(file)) << file;
    EXPECT_EQ(bmp.width, 200);
    EXPECT_EQ(bmp.height, 100);
    int pw = 0, ph = 0, dark = 0;
    const std::vector<unsigned> page = marginalia_test::PopplerPage(pdfPath, 1, &pw, &ph);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(marginalia_test::DifferingPixels(bmp, page, pw, 72, 72, 8, &dark), 0);
    EXPECT_GT(dark, 0) << "the area holds some of the page's text";
    int status = -1;
    EXPECT_EQ(vemo::test::ProgramOutput("host-imgprobe", {file.string(), "--info"}, &status), "BMP 200 100 24 1\n");
    RecordList<SNoteInfo> comments;
    ASSERT_EQ(sb().GetCommentsByLiterGuid(comments, unit, kUser, literature, -1), 0);
    EXPECT_TRUE(comments.empty());
}

TEST_F(NotePane, ATextDragFromPageThreeIntoPageFourBecomesOneNoteWithAPieceOnEachPage) {
    // Page 3 from the window's top (10 pixels down), page 4 below it: the drag runs from the
    // top-left corner of page 3 to the bottom-right corner of page 4, and the reader makes its
    // note pieces of the selection, one on each page.
    const int pageWidth = static_cast<int>(kPageWidth * 96 / 72), pageHeight = static_cast<int>(kPageHeight * 96 / 72);
    const int left = (kPaneLeft - pageWidth) / 2;
    const std::string drag = "drag " + std::to_string(left + 2) + " 12 " + std::to_string(left + pageWidth - 2) + " " +
                             std::to_string(10 + pageHeight + 10 + pageHeight - 2) + "\n";
    Dump d = Pane({"--page", "3", "--add-note", "KnowledgePoint", "--label", "甲", "--label", "乙"}, drag);
    const std::string posId = d.added;
    EXPECT_EQ(d.objects, (std::vector<std::string>{"object 0 0", "object 0 0"})) << d.text;
    ASSERT_FALSE(posId.empty()) << d.text;

    // A second client reads one note of type 1 anchored on the page-4 piece, holding both pieces.
    auto note = Read(Utf8ToWide(posId));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->nTypeId, 1);
    std::vector<std::pair<std::wstring, std::wstring>> pieces;  // id, page
    for (size_t at = note->sComments.find(L"<Item "); at != std::wstring::npos; at = note->sComments.find(L"<Item ", at + 1)) {
        const size_t end = note->sComments.find(L'>', at);
        const std::wstring tag = note->sComments.substr(at, end - at);
        const auto attr = [&](const std::wstring& name) {
            const size_t p = tag.find(L" " + name + L"=\"");
            if (p == std::wstring::npos) return std::wstring();
            const size_t from = p + name.size() + 3;
            return tag.substr(from, tag.find(L'"', from) - from);
        };
        pieces.emplace_back(attr(L"id"), attr(L"Page"));
        EXPECT_EQ(attr(L"IsComment"), L"1");
        EXPECT_FALSE(attr(L"Time").empty()) << WideToUtf8(tag);
    }
    ASSERT_EQ(pieces.size(), 2u) << WideToUtf8(note->sComments);
    std::set<std::wstring> pages;
    for (const auto& [id, page] : pieces) {
        pages.insert(page);
        if (id == Utf8ToWide(posId)) EXPECT_EQ(page, L"4");
    }
    EXPECT_EQ(pages, (std::set<std::wstring>{L"3", L"4"}));
    // Its text: page 3's and then page 4's, without line ends; the title its first 14 characters.
    const std::wstring text = note->sTxtContent;
    EXPECT_EQ(text.find(L"\r\n"), std::wstring::npos);
    const size_t three = text.find(L"Page 3"), four = text.find(L"Page 4");
    ASSERT_NE(three, std::wstring::npos) << WideToUtf8(text);
    ASSERT_NE(four, std::wstring::npos) << WideToUtf8(text);
    EXPECT_LT(three, four);
    EXPECT_NE(text.find(L"a line of the page"), std::wstring::npos);
    std::wstring title = text.substr(0, 14);
    while (!title.empty() && title.back() == L' ') title.pop_back();  // (stored without the space it ends in)
    EXPECT_EQ(note->sTitle, title);
    RecordList<SNoteInfo> notes;
    NoteLabelMap noteLabels;
    LiteratureTitleMap titles;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuidEx(notes, noteLabels, titles, unit, kUser, literature, -1), 0);
    std::set<std::wstring> labels;
    for (const auto& [key, set] : noteLabels) labels.insert(set.begin(), set.end());
    EXPECT_EQ(labels, (std::set<std::wstring>{L"甲", L"乙"}));
    // The pane shows it on page 4; the next run finds both pieces again as the note's objects.
    ASSERT_NE(d.items.count(posId), 0u) << d.text;
    EXPECT_EQ(d.items.at(posId).page, 4);
    EXPECT_TRUE(d.items.at(posId).shown);
}

TEST_F(NotePane, OnADisplayADragFromPageThreeIntoPageFourTintsTheTextOfBothPages) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    namespace shot = vemo::test::displayed;
    const fs::path shown = vemo::test::Root() / "shown-drag";
    fs::create_directories(shown);
    const int pageWidth = static_cast<int>(kPageWidth * 96 / 72), pageHeight = static_cast<int>(kPageHeight * 96 / 72);
    const int left = (kPaneLeft - pageWidth) / 2, bottom = 10 + pageHeight + 10 + pageHeight - 2;
    ASSERT_EQ(shot::RunDisplayed(shown, vemo::test::TestBinDir() / "host-marginalia-pane", Args({"--page", "3"}),
                                 "drag " + std::to_string(left + 2) + " 12 " + std::to_string(left + pageWidth - 2) + " " +
                                     std::to_string(bottom) + "\nwait 300\nsnap done.png\nwait 600000\n"),
              0);
    const auto at = shot::FindPicture(shown / "root.png", shown / "done.png", 60);
    ASSERT_NE(at.first, -1) << vemo::test::ReadFile(shown / "stderr");
    // The selection's light blue over the text of page 3 (from 10) and of page 4 (below it).
    for (int top : {10, 10 + pageHeight + 10}) {
        const auto pixels = shot::Rgb(shown / "root.png", at.first + left, at.second + top, pageWidth, pageHeight);
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), RGB(153, 201, 255)), 100) << "page at " << top;
    }
}

TEST_F(NotePane, TextTheReaderMarksAsAKnowledgePointIsANoteAtOnceAndTheSamePlaceAgainIsRefused) {
    // A drag over page 1's text; the reader marks it as a knowledge point (kind 9), which the
    // pane makes a note of at once.
    const int pageWidth = static_cast<int>(kPageWidth * 96 / 72);
    const int left = (kPaneLeft - pageWidth) / 2;
    const std::string drag = "drag " + std::to_string(left + 2) + " 12 " + std::to_string(left + pageWidth - 2) + " 300\n";
    vemo::test::TakeMessageBoxes();
    Dump d = Pane({"--mark-knowledge"}, drag);
    EXPECT_NE(d.text.find("object 0 0"), std::string::npos) << d.text;
    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, literature, -1), 0);
    ASSERT_EQ(notes.size(), 1u);
    const auto& note = notes.front();
    EXPECT_EQ(note->nTypeId, 1);
    EXPECT_NE(note->sTxtContent.find(L"a line of the page"), std::wstring::npos) << WideToUtf8(note->sTxtContent);
    EXPECT_NE(note->sComments.find(L"id=\"" + note->sPosID + L"\""), std::wstring::npos) << WideToUtf8(note->sComments);
    EXPECT_NE(note->sComments.find(L"Kind=\"9\""), std::wstring::npos);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    RecordList<SNoteInfo> comments;
    ASSERT_EQ(sb().GetCommentsByLiterGuid(comments, unit, kUser, literature, -1), 0);
    EXPECT_TRUE(comments.empty());
    // Shown beside page 1; the reader holds its object again in the next run.
    ASSERT_NE(d.items.count(WideToUtf8(note->sPosID)), 0u) << d.text;
    EXPECT_EQ(d.items.at(WideToUtf8(note->sPosID)).page, 1);

    // The same place again: the pane refuses the note (6, with its message) and stores nothing.
    Dump again = Pane({"--mark-knowledge"}, drag);
    EXPECT_NE(again.text.find("object 0 6"), std::string::npos) << again.text;
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"提示|选中的位置已经添加了笔记。"});
    notes.clear();
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, literature, -1), 0);
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(NotePane, InTheTemporaryReadingUnitADrawnRectangleIsRefused) {
    // A record of the built-in unit of temporary reading, with a full text.
    auto temp = std::make_shared<SVunInfo>();
    temp->sVunGuid = L"TempRead";
    temp->sVunName = L"临时阅读";
    ASSERT_EQ(sb().AddVun(temp, kUser, 0, 1), 0);
    const std::wstring folder = rv::SeedFolder(sb(), kUser, L"TempRead", L"TempRead", L"临时");
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"临时的";
    const fs::path source = vemo::test::Root() / "temp.pdf";
    vemo::test::WriteFile(source, "x");
    record->sPath = source.wstring();
    const std::wstring read = rv::SeedRecord(sb(), kUser, L"TempRead", folder, record);
    ASSERT_FALSE(read.empty());
    std::shared_ptr<SLiteratureInfo> stored;
    ASSERT_EQ(sb().GetLiteratureInfo(stored, L"TempRead", kUser, read, 512, 0), 0);
    std::string path = WideToUtf8(stored->sPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(pdf::WriteTextPdf(path, 2, kPageWidth, kPageHeight, "a line of the page"));
    vemo::test::TakeMessageBoxes();
    vemo::test::ChildProcess tool("host-marginalia-pane", {"--user", WideToUtf8(kUser), "--unit", "TempRead", "--literature",
                                                      WideToUtf8(read), "--mark-area", "1 72 72 200 100", "--dump"});
    std::string out;
    for (const std::string& line : tool.RemainingLines()) out += line + "\n";
    ASSERT_EQ(tool.Wait(), 0) << tool.ErrorText();
    EXPECT_NE(out.find("object 0 2"), std::string::npos) << out;
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"提示|请先将该文献添加到学习单元后，再进行相应操作。"});
    RecordList<SNoteInfo> comments;
    sb().GetCommentsByLiterGuid(comments, L"TempRead", kUser, read, -1);
    EXPECT_TRUE(comments.empty());
}

TEST_F(NotePane, OnADisplayANoteAddedFromASelectionStandsSelectedBesideThePage) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = vemo::test::Root() / "shown-add";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-marginalia-pane",
                                                  Args({"--select-text", "1:0,0,360,270", "--add-note", "KnowledgePoint"}),
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    namespace shot = vemo::test::displayed;
    const auto at = shot::FindPicture(shown / "root.png", shown / "done.png", 60);
    ASSERT_NE(at.first, -1) << vemo::test::ReadFile(shown / "stderr");
    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, literature, -1), 0);
    ASSERT_EQ(notes.size(), 1u);
    const Dump d = Pane({"--select", WideToUtf8(notes.front()->sPosID)});
    const Item& n = d.items.at(WideToUtf8(notes.front()->sPosID));
    const auto frame = shot::Rgb(shown / "root.png", at.first + kPaneLeft + n.rc.left - 1,
                                 at.second + (n.rc.top + n.rc.bottom) / 2, 1, 1);
    EXPECT_EQ(frame, std::vector<uint32_t>{RGB(255, 0, 0)});
}

// ---- The pane in this process, beside a reader of this process --------------------------------

bool PumpUntil(const std::function<bool()>& done, DWORD limit = 20000) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (!done()) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= limit) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, limit - spent, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// The data server's note notices as this process sees them (after the pane, attached first).
class NoticeLog : public IZyDataNotice {
public:
    void OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> note) override { updated.push_back(note->sPosID); }
    void OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, Texts, Text, Text) override { added.push_back(note->sPosID); }
    std::vector<std::wstring> updated, added;
};

std::vector<std::wstring> g_jumps;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == NoteMessages().jumpToSourceLiteral) {
        auto* text = reinterpret_cast<wchar_t*>(wp);
        g_jumps.push_back(std::wstring(text) + L" " + std::to_wstring(lp));
        delete[] text;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class NotePaneInProcess : public NotePane {
protected:
    void Open() {
        SetSyncroName(kUser);
        ZySysUser::Instance().SetUser(kUser);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = L"NotePaneTestHost";
        RegisterClassExW(&wc);
        std::string why;
        ASSERT_TRUE(side.Open(unit, literature, kUser, 1100, 800, 260, wc.lpszClassName, &why)) << why;
        top = side.top;
        pane = side.pane;
        sb().AttachDataNotice(&notices);
        pane->SetNotifyCallback([this](const std::wstring& id, ENoteNotify e, unsigned v, int) {
            notified.push_back(WideToUtf8(id) + " " + std::to_string(e) + " " + std::to_string(v));
            return 0;
        });
        ShowWindow(top, SW_SHOW);
        pane->SyncWithReader();
    }
    void TearDown() override {
        if (pane) sb().DetachDataNotice(&notices);
        pane.reset();
    }
    CNoteItem* ItemOf(const std::wstring& posId) {
        for (CNoteItem* item : pane->ItemsInUse())
            if (item->note.sPosID == posId) return item;
        return nullptr;
    }
    RECT PaneRect(CNoteItem* item) {
        RECT rc{};
        GetWindowRect(item->Window(), &rc);
        POINT a{rc.left, rc.top}, z{rc.right, rc.bottom};
        ScreenToClient(pane->Window(), &a);
        ScreenToClient(pane->Window(), &z);
        return RECT{a.x, a.y, z.x, z.y};
    }

    std::vector<std::string> notified;
    PaneSide side;
    HWND top = nullptr;
    std::shared_ptr<CNotePane> pane;
    NoticeLog notices;
};

TEST_F(NotePaneInProcess, OwnSavesAreNotShownAgainButOtherClientsChangesAre) {
    ThreeNotes();
    Open();
    CNoteItem* n1 = ItemOf(L"{N1}");
    CNoteItem* n2 = ItemOf(L"{N2}");
    ASSERT_TRUE(n1 && n2);
    // The pane stores N1's title as its window reports it; before that notice comes, another
    // client's change of N2 arrives: it is shown (the mark of the own save is N1's alone).
    SendMessageW(pane->Window(), WM_NOTE_SAVE_TITLE, reinterpret_cast<WPARAM>(L"自己的"),
                 reinterpret_cast<LPARAM>(L"{N1}"));
    auto other = std::make_shared<SNoteInfo>(*Read(L"{N2}"));
    other->sTitle = L"别人的";
    pane->OnUpdateNoteNotice(other);
    EXPECT_EQ(n2->note.sTitle, L"别人的");
    ASSERT_TRUE(PumpUntil([&] { return std::count(notices.updated.begin(), notices.updated.end(), L"{N1}") > 0; }));
    EXPECT_EQ(Read(L"{N1}")->sTitle, L"自己的");
    // The own notice replaced the entry's title but did not load it into the window again.
    EXPECT_EQ(n1->note.sTitle, L"标注{N1}");
    bool entryChanged = false;
    for (const auto& [page, set] : pane->PageEntries())
        for (const NoteStruct& e : set) entryChanged = entryChanged || (e.sPosID == L"{N1}" && e.sTitle == L"自己的");
    EXPECT_TRUE(entryChanged);
    // The next notice of N1, another client's, is shown.
    auto later = std::make_shared<SNoteInfo>(*Read(L"{N1}"));
    later->sTitle = L"后来的";
    pane->OnUpdateNoteNotice(later);
    EXPECT_EQ(n1->note.sTitle, L"后来的");
    // A save the data server refuses (a title longer than it keeps) leaves no mark behind: the
    // next change of N1 from elsewhere is shown.
    const std::wstring huge(70000, L'长');
    SendMessageW(pane->Window(), WM_NOTE_SAVE_TITLE, reinterpret_cast<WPARAM>(huge.c_str()),
                 reinterpret_cast<LPARAM>(L"{N1}"));
    EXPECT_EQ(Read(L"{N1}")->sTitle, L"自己的");
    auto after = std::make_shared<SNoteInfo>(*Read(L"{N1}"));
    after->sTitle = L"之后的";
    pane->OnUpdateNoteNotice(after);
    EXPECT_EQ(n1->note.sTitle, L"之后的");
}

TEST_F(NotePaneInProcess, ANoteAnotherClientAddsAppearsAtItsPlace) {
    ThreeNotes();
    Open();
    const int made = pane->ItemsCreated();
    // Another process adds a note on page 1, as a client of the Word add-in's kind would.
    const fs::path file = vemo::test::Root() / "added.xml";
    vemo::test::WriteFile(file, WideToUtf8(Package(Highlight(L"{A1}", 1, 40, 200, 200, 212))));
    int status = -1;
    const std::string out = vemo::test::ProgramOutput(
        "host-vemolumio-seed",
        {"--user", WideToUtf8(kUser), "--unit", WideToUtf8(unit), "--note", WideToUtf8(literature), "--annot-xml", file.string()},
        &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(PumpUntil([&] { return ItemOf(L"{A1}") != nullptr; }));
    EXPECT_EQ(pane->ItemsCreated(), made + 1);
    EXPECT_EQ(PaneRect(ItemOf(L"{A1}")).top, PageY(1, 212, 96.0 / 72) - 15);
    // It is the selected note now, and its object is marked in the reader.
    EXPECT_EQ(pane->SelectedItem(), ItemOf(L"{A1}"));
    EXPECT_EQ(pane->ColoursSet().count(L"{A1}"), 1u);
}

TEST_F(NotePaneInProcess, ZoomLabelsAndAHiddenPane) {
    ThreeNotes();
    Open();
    // Zoom 125: the note bodies at "125%", insets 22 and 4.
    pane->SetZoom(125);
    for (CNoteItem* item : pane->ItemsInUse()) {
        ASSERT_TRUE(item->View() && item->View()->Body());
        EXPECT_EQ(item->View()->Body()->StyleProp(L"zoom"), L"125%");
        EXPECT_EQ(PaneRect(item).left, 22);
        EXPECT_EQ(PaneRect(item).right, 256);
    }
    // Two labels attached to a note, read back by the data server.
    const std::vector<std::wstring> labels = {L"甲", L"", L"乙"};
    EXPECT_EQ(pane->AddLabels(L"{N2}", &labels), 1);
    EXPECT_EQ(pane->AddLabels(L"{N2}", nullptr), 0);
    RecordList<SNoteInfo> notes;
    NoteLabelMap byNote;
    LiteratureTitleMap titles;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuidEx(notes, byNote, titles, unit, kUser, literature, -1), 0);
    EXPECT_EQ(byNote[Read(L"{N2}")->sNoteGuid], (std::set<std::wstring>{L"甲", L"乙"}));
    // A hidden pane changes nothing when the reader turns.
    const RECT before = PaneRect(ItemOf(L"{N1}"));
    const int made = pane->ItemsCreated();
    ShowWindow(pane->Window(), SW_HIDE);
    pane->SetCurrentPage(3);
    pane->SetZoom(150);
    EXPECT_EQ(pane->ItemsCreated(), made);
    EXPECT_EQ(PaneRect(ItemOf(L"{N1}")).top, before.top);
}

TEST_F(NotePaneInProcess, MessagesCarryOnlyWhatThePaneOwns) {
    ThreeNotes();
    Open();
    CNoteItem* n1 = ItemOf(L"{N1}");
    ASSERT_TRUE(n1);
    const NoteMessageIds& ids = NoteMessages();
    // "DeleteNote" with an item that is none of the pane's windows, or from another thread: nothing.
    int stranger = 0;
    EXPECT_EQ(SendMessageW(pane->Window(), ids.deleteNote, reinterpret_cast<WPARAM>(&stranger), 0), 0);
    int temp = -1;
    std::atomic<bool> sent{false};
    std::thread other([&] {
        SendMessageW(pane->Window(), ids.deleteNote, reinterpret_cast<WPARAM>(n1), 0);
        SendMessageW(pane->Window(), ids.literatureInTempReading, reinterpret_cast<WPARAM>(&temp), 0);
        sent = true;
        PostMessageW(top, WM_NULL, 0, 0);
    });
    // (the two sends are served while this thread waits for its messages)
    const bool served = PumpUntil([&] { return sent.load(); });
    other.join();
    ASSERT_TRUE(served);
    EXPECT_EQ(temp, -1);
    EXPECT_TRUE(pane->DeletedNotes().empty());
    EXPECT_FALSE(InBin(L"{N1}"));
    SendMessageW(pane->Window(), ids.literatureInTempReading, reinterpret_cast<WPARAM>(&temp), 0);
    EXPECT_EQ(temp, 0);
    // A jump from the pane's own window: the callback, then the parent gets a copy of the id.
    EXPECT_EQ(SendMessageW(pane->Window(), WM_NOTEITEM_JUMP, reinterpret_cast<WPARAM>(n1), 0), 0);
    ASSERT_TRUE(PumpUntil([] { return !g_jumps.empty(); }));
    EXPECT_EQ(g_jumps, std::vector<std::wstring>{L"{N1} 1"});
    EXPECT_EQ(notified.back(), "{N1} 2 0");
    // "DeleteNote" from the pane's thread with its own window: the note goes to the note bin.
    SendMessageW(pane->Window(), ids.deleteNote, reinterpret_cast<WPARAM>(n1), 0);
    EXPECT_TRUE(InBin(L"{N1}"));
    EXPECT_EQ(pane->DeletedNotes().count(L"{N1}"), 1u);
}

TEST_F(NotePane, ANoteXmlIsStoredAndItsStoreResultAnswered) {
    SetSyncroName(kUser);
    ZySysUser::Instance().SetUser(kUser);
    std::wstring xml;
    BuildNoteXml(xml, L"question", L"2024-01-02 03:04:05", L"2024-01-02 03:04:06", literature, L"{X1}");
    const std::wstring title = L"<Title>它's 题</Title>";
    xml.replace(xml.find(L"<Title/>"), 8, title);
    CNotePane pane;
    pane.LoadNotes(unit, literature);
    EXPECT_EQ(pane.SaveNoteXml(xml), 1);
    const auto stored = Read(L"{X1}");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->sTitle, L"它's 题");
    EXPECT_EQ(stored->nTypeId, 3);
    EXPECT_EQ(stored->sLiterGuid, literature);
    EXPECT_EQ(pane.SaveNoteXml(L"<NotANote/>"), 0);
    EXPECT_EQ(pane.SaveNoteXml(L"<Note"), 0);
    // A position id longer than the data server keeps: the note is not stored and the answer
    // says so.
    std::wstring other = xml;
    const std::wstring longId(5000, L'x');
    other.replace(other.find(L"{X1}"), 4, longId);
    EXPECT_EQ(pane.SaveNoteXml(other), 0);
    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, literature, -1), 0);
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(NotePaneInProcess, AReaderRefusalIsLoggedOncePerKindAndSkipped) {
    ThreeNotes();
    Open();
    RECT rc{};
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(side.reader.PageRect(99, &rc));
    EXPECT_EQ(side.reader.Refused(), std::set<std::string>{"page rectangle"});
    // The pane goes on: a note without an object selects nothing, the layout places the others.
    pane->SelectNote(L"{NONE}", 1);
    EXPECT_EQ(pane->SelectedItem(), nullptr);
    pane->SetCurrentPage(1);
    EXPECT_NE(ItemOf(L"{N1}"), nullptr);
    const auto folder = vemo::test::Root() / "User" / "AppData" / "Roaming" / "Ostar" / "Vemo Lumio" / "Log";
    std::string found;
    const bool logged = recordvault_test::WaitUntil(std::chrono::milliseconds(20000), [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            found = vemo::test::ReadFile(e.path());
            if (found.find("the reader refused page rectangle") != std::string::npos) return true;
        }
        return false;
    });
    ASSERT_TRUE(logged) << folder;
}

}  // namespace
