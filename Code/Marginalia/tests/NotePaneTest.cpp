// The page-note pane beside the real reader over the real data server of this test's root:
// `marginalia-pane` (another process) shows a record whose PDF full text and notes this test
// stored, as a second client; what the pane placed, marked, removed, restored and stored is
// read from its dump, its snapshot and back from the data server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Reader/Testing/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "Code/Marginalia/tests/helpers/ToolLines.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;
namespace fs = std::filesystem;
namespace pdf = vemo::platform::reader::testing;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace {

const std::wstring kUser = L"读者";
// Pages of 360 x 270 points: 480 x 360 pixels at zoom 100 (96 pixels an inch), laid out from
// 10 pixels below the reader's top with 10 between them.
constexpr double kPageWidth = 360, kPageHeight = 270;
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
        unit = rv::SeedUnit(sb(), kUser, L"单元");
        const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        auto record = std::make_shared<SLiteratureInfo>();
        record->sTitle = L"页面";
        record->sDOI = L"10.1000/pane";
        const fs::path source = vemo::test::Root() / "src.pdf";
        vemo::test::WriteFile(source, "x");
        record->sPath = source.wstring();
        literature = rv::SeedRecord(sb(), kUser, unit, folder, record);
        ASSERT_FALSE(literature.empty());
        std::shared_ptr<SLiteratureInfo> stored;
        ASSERT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, literature, 512, 0), 0);
        std::string path = WideToUtf8(stored->sPath);
        std::replace(path.begin(), path.end(), '\\', '/');
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(pdf::WriteTextPdf(path, 4, kPageWidth, kPageHeight, "a line of the page"));
    }
    ISwitchboard& sb() { return vault.sb(); }

    // A note stored by this process, a second client of the data server.
    std::shared_ptr<SNoteInfo> AddNote(const std::wstring& posId, const std::wstring& items, int page = 1) {
        auto n = std::make_shared<SNoteInfo>();
        n->sVunGuid = unit;
        n->sLiterGuid = literature;
        n->sUserId = kUser;
        n->sTitle = L"标注" + posId;
        n->sHtmlContent = L"<P>正文</P>";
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
        vemo::test::ChildProcess tool("marginalia-pane", Args(extra), options);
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

}  // namespace
