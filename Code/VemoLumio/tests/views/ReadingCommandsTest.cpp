// The reading view's commands, layouts, zoom, keys and reading state over the real data
// server: a 12-page book (pages of two widths, with an outline) opened through the views host,
// the progress it stores read by this process as a second client, the state kept on leaving
// the view and restored on coming back, the zoom box and the reader's zoom events, the keys,
// the command states the frame is told of, and the empty view.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>

#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Window/WindowFunctions.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

using Kv = std::map<std::string, std::string>;

// Twelve pages, A4 and a wider page in turn, with a two-level outline.
bool WriteBook(const std::string& path) {
    std::vector<std::pair<double, double>> sizes;
    for (int p = 1; p <= 12; ++p) sizes.emplace_back(p % 2 ? pdf::kA4Width : 700.0, pdf::kA4Height);
    return pdf::WriteBookPdf(path, sizes, {{1, 1, "第一章"}, {2, 3, "1.1"}, {1, 7, "第二章"}});
}

// Four A4 pages whose outline leads to two places: 150 points down page 2 and 700 points down
// page 3, each drawn as a red band from there 24 points down.
bool WritePlacedBook(const std::string& path) {
    return pdf::WritePlacedOutlinePdf(path, 4, pdf::kA4Width, pdf::kA4Height,
                                      {{1, 2, 150, "第二页中"}, {1, 3, 700, "第三页底部"}});
}

// How many of the rows from `top` down (at most `rows`) are red at the columns given (all of
// them), in the pixels of a 900-pixel wide picture.
int RedRows(const std::vector<uint32_t>& px, int top, int rows, std::initializer_list<int> columns) {
    int n = 0;
    for (int y = top; y < top + rows; ++y) {
        bool red = true;
        for (int x : columns) red = red && px[static_cast<size_t>(y) * 900 + static_cast<size_t>(x)] == RGB(255, 0, 0);
        if (!red) break;
        ++n;
    }
    return n;
}

class ReadingCommands : public ViewsVault {
protected:
    // A record of folder A (or of the unit given) whose full text the server files, written
    // there by `write` (none without it).
    std::wstring Record(const std::wstring& title, const std::function<bool(const std::string&)>& write,
                        const std::wstring& vun = L"", const std::wstring& folder = L"") {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sAuthors = L"作者";
        r->sYear = L"2022";
        const std::wstring u = vun.empty() ? unit : vun;
        if (write) {
            const auto source = vemo::test::Root() / ("src" + std::to_string(++m_records) + ".pdf");
            vemo::test::WriteFile(source, "x");
            r->sPath = source.wstring();
        }
        const std::wstring guid = rv::SeedRecord(sb(), kUser, u, vun.empty() ? folderA : folder, r);
        if (!write) return guid;
        std::shared_ptr<SLiteratureInfo> stored;
        EXPECT_EQ(sb().GetLiteratureInfo(stored, u, kUser, guid, 512, 0), 0);
        std::string path = U(stored->sPath);
        std::replace(path.begin(), path.end(), '\\', '/');
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(write(path));
        return guid;
    }
    std::wstring Book(const std::wstring& title = L"十二页") { return Record(title, WriteBook); }
    std::wstring OnePage() {
        return Record(L"一页", [](const std::string& p) { return pdf::WriteTextPdf(p, 1, pdf::kA4Width, pdf::kA4Height); });
    }

    // The host's --state (and --dump-commands) after the arguments, with a UI script when given.
    Kv State(const std::wstring& guid, std::vector<std::string> more = {}, const std::string& script = "",
             std::map<int, std::string>* commands = nullptr) {
        std::vector<std::string> args{"--open", U(guid), "--state"};
        args.insert(args.end(), more.begin(), more.end());
        if (commands) args.push_back("--dump-commands");
        const auto file = vemo::test::Root() / ("script" + std::to_string(++m_scripts) + ".txt");
        if (!script.empty()) {
            vemo::test::WriteFile(file, script + "close\n");
            setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        }
        int status = -1;
        const std::string out = Host(args, &status);
        unsetenv("VEMO_UI_SCRIPT");
        EXPECT_EQ(status, 0) << out;
        Kv kv;
        for (const std::string& l : Lines(out)) {
            if (const size_t eq = l.find('='); eq != std::string::npos && l.find('\t') == std::string::npos)
                kv[l.substr(0, eq)] = l.substr(eq + 1);
            else if (commands && !l.empty() && std::isdigit(static_cast<unsigned char>(l[0])))
                (*commands)[std::atoi(l.c_str())] = l.substr(l.find('\t') + 1);
        }
        return kv;
    }
    std::shared_ptr<SLiteratureRelate> Progress(const std::wstring& guid) {
        std::shared_ptr<SLiteratureRelate> relate;
        EXPECT_EQ(sb().GetLiteratureAppendix(relate, unit, kUser, guid, -1), 0);
        return relate ? relate : std::make_shared<SLiteratureRelate>();
    }
    int m_records = 0, m_scripts = 0;
};

// Two records in this process's view host, the first of them shown.
struct TwoBooks {
    InProcess p;
    CWndContainer host;
    std::shared_ptr<SItemData> a, b;
    View::CViewSplitLiterature* split = nullptr;
    TwoBooks(const std::wstring& unit, const std::wstring& first, const std::wstring& second)
        : a(p.Item(eItemLiterature, unit, first)), b(p.Item(eItemLiterature, unit, second)) {
        split = p.Show(host, a);
    }
};

// The page box (its place on the page bar) and the reader's middle.
constexpr char kTypePage[] = "click 319 585\nkey ctrl+a\ntype ";
constexpr char kTypeZoom[] = "click 674 585\nkey ctrl+a\ntype ";

TEST_F(ReadingCommands, TheProgressStoredOnLeavingIsReadByAnotherProcess) {
    const auto g = Book();
    // Page 9 of 12, then the view left for the unit's list and shown again.
    auto s = State(g, {"--leave"}, std::string(kTypePage) + "9\nkey return\n");
    EXPECT_EQ(s["pages"], "12");
    EXPECT_EQ(s["page"], "9");  // restored when shown again
    auto p = Progress(g);
    EXPECT_EQ(p->nLastReadPos, 9);
    EXPECT_EQ(p->nReadingProgress, 75);
    EXPECT_EQ(p->nMaxReadProcess, 75);
    // A fresh process opens at the page last read.
    EXPECT_EQ(State(g)["page"], "9");
    // Back to page 3: the progress falls, the highest stays.
    State(g, {"--leave"}, std::string(kTypePage) + "3\nkey return\n");
    p = Progress(g);
    EXPECT_EQ(p->nLastReadPos, 3);
    EXPECT_EQ(p->nReadingProgress, 25);
    EXPECT_EQ(p->nMaxReadProcess, 75);
    // A one-page document stores 100 as soon as it opens.
    const auto one = OnePage();
    EXPECT_EQ(State(one)["layout"], "4");
    EXPECT_EQ(Progress(one)->nReadingProgress, 100);
    EXPECT_EQ(Progress(one)->nMaxReadProcess, 100);
}

TEST_F(ReadingCommands, LeavingAndComingBackRestoresLayoutZoomPanesAndTool) {
    const auto g = Book();
    std::map<int, std::string> c;
    // Facing at 150 %, the in-text search results pane and the hand tool.
    auto s = State(g, {"--layout", "2", "--command", "32970", "--command", "32820", "--zoom-mode", "150", "--leave"}, "", &c);
    EXPECT_EQ(s["layout"], "2");
    EXPECT_EQ(s["zoom"], "150");
    EXPECT_EQ(c[32831], "enabled\tchecked");   // "对开"
    EXPECT_EQ(c[32829], "enabled");            // "连续"
    EXPECT_EQ(c[32970], "enabled\tchecked");   // the search results pane
    EXPECT_EQ(c[32820], "enabled\tchecked");   // "拖拽"
    EXPECT_EQ(c[32822], "enabled");            // the text tool no longer
    EXPECT_EQ(c[32849], "disabled");           // no picture notes in a facing layout
    EXPECT_EQ(c[32834], "enabled");            // a custom zoom: no zoom kind checked
    EXPECT_EQ(c[32835], "enabled");
    // Without the leave, a fresh process shows the record as it opens the first time: the
    // continuous layout at fit width with the text tool, and the catalogue of its outline.
    c.clear();
    s = State(g, {}, "", &c);
    EXPECT_EQ(s["layout"], "1");
    EXPECT_EQ(c[32829], "enabled\tchecked");
    EXPECT_EQ(c[32834], "enabled\tchecked");
    EXPECT_EQ(c[32822], "enabled\tchecked");
    EXPECT_EQ(c[32836], "enabled\tchecked");
    EXPECT_EQ(c[32849], "enabled");
}

// In this process: each layout keeps its own zoom, and each record its own remembered state.
TEST_F(ReadingCommands, EachLayoutAndEachRecordKeepsItsOwnZoom) {
    const auto a = Book(L"甲"), b = Book(L"乙");
    TwoBooks t(unit, a, b);
    InProcess& p = t.p;
    CWndContainer& host = t.host;
    const auto &itemA = t.a, &itemB = t.b;
    auto* splitA = t.split;
    ASSERT_NE(splitA, nullptr);
    View::CViewLiterature& va = splitA->Reading();
    ASSERT_TRUE(va.IsOpened());
    const int fitWidth = va.ZoomPercent();
    SendMessageW(va.GetHwnd(), WM_COMMAND, 32831, 0);  // "对开": a first entry, fit width at 100
    EXPECT_EQ(va.LayoutMode(), 2);
    EXPECT_EQ(va.ZoomMode(), 2);
    // The spread of two pages fits the view's width: about half the single page's zoom.
    EXPECT_GT(va.ZoomPercent(), fitWidth * 4 / 10);
    EXPECT_LT(va.ZoomPercent(), fitWidth * 6 / 10);
    va.SetZoom(1.5f);
    EXPECT_EQ(va.ZoomPercent(), 150);
    EXPECT_EQ(va.ZoomMode(), 0);
    SendMessageW(va.GetHwnd(), WM_COMMAND, 32829, 0);  // "连续" keeps its fit width
    EXPECT_EQ(va.LayoutMode(), 1);
    EXPECT_EQ(va.ZoomMode(), 2);
    const int back = va.ZoomPercent();  // fitted to the current page, which may be the wider one
    EXPECT_TRUE(back == fitWidth || back < fitWidth) << back;
    SendMessageW(va.GetHwnd(), WM_COMMAND, 32829, 0);  // the same layout again: nothing changes
    EXPECT_EQ(va.ZoomPercent(), back);
    EXPECT_EQ(va.ZoomMode(), 2);
    SendMessageW(va.GetHwnd(), WM_COMMAND, 32831, 0);
    EXPECT_EQ(va.ZoomPercent(), 150);
    EXPECT_EQ(va.LayoutZoom(1).kind, 2);
    SendMessageW(va.GetHwnd(), WM_COMMAND, 32835, 0);  // "实际大小" in the facing layout
    EXPECT_EQ(va.ZoomMode(), 1);
    EXPECT_EQ(va.LayoutZoom(1).kind, 2);

    host.ShowView(itemB.get(), nullptr);  // A left and kept; B opens as a first time
    auto* splitB = dynamic_cast<View::CViewSplitLiterature*>(host.CurrentView().get());
    ASSERT_NE(splitB, nullptr);
    ASSERT_NE(splitB, splitA);
    EXPECT_EQ(splitB->Reading().LayoutMode(), 1);
    EXPECT_EQ(splitB->Reading().ZoomMode(), 2);
    host.ShowView(itemA.get(), nullptr);
    EXPECT_TRUE(va.IsOpened());
    EXPECT_EQ(va.LayoutMode(), 2);
    EXPECT_EQ(va.ZoomMode(), 1);
    EXPECT_EQ(View::g_mapReadState[View::ReadStateKey(b, unit)].nLayoutMode, 1);

    // A remembered state naming a layout outside the four opens in the continuous layout.
    const auto c = Book(L"丙");
    View::SReadState odd;
    odd.nLayoutMode = 7;
    View::g_mapReadState[View::ReadStateKey(c, unit)] = odd;
    host.ShowView(p.Item(eItemLiterature, unit, c).get(), nullptr);
    auto* splitC = dynamic_cast<View::CViewSplitLiterature*>(host.CurrentView().get());
    ASSERT_NE(splitC, nullptr);
    EXPECT_TRUE(splitC->Reading().IsOpened());
    EXPECT_EQ(splitC->Reading().LayoutMode(), 1);
}

// The catalogue's command with notification code 1 follows the remembered state; with code 0
// it flips the pane each time.
TEST_F(ReadingCommands, TheCataloguesCommandByItsNotificationCode) {
    const auto a = Book(L"甲"), b = Book(L"乙");
    TwoBooks t(unit, a, b);
    ASSERT_NE(t.split, nullptr);
    View::CViewLiterature& v = t.split->Reading();
    ASSERT_TRUE(v.IsOpened());
    CWndContainer& host = t.host;
    const auto &itemA = t.a, &itemB = t.b;
    auto shown = [&] { return v.SidePanes()->IsPaneShown(1); };
    EXPECT_TRUE(shown());  // a first opening of a document with an outline
    auto send = [&](int code) { SendMessageW(v.GetHwnd(), WM_COMMAND, MAKEWPARAM(32836, code), 0); };
    send(1);
    send(1);
    EXPECT_TRUE(shown());
    host.ShowView(itemB.get(), nullptr);  // A's state kept with its catalogue shown
    host.ShowView(itemA.get(), nullptr);
    EXPECT_TRUE(shown());
    send(1);
    send(1);
    EXPECT_TRUE(shown());
    send(0);
    EXPECT_FALSE(shown());
    EXPECT_EQ(View::g_mapReadState[View::ReadStateKey(a, unit)].bCatalog, 0);
    send(1);
    EXPECT_FALSE(shown());
    send(0);
    EXPECT_TRUE(shown());
}

// The catalogue tree of the document's outline: a click on an entry shows the page it leads to.
TEST_F(ReadingCommands, AClickOnACatalogueEntryShowsItsPage) {
    const auto a = Book(L"甲");
    InProcess p;
    CWndContainer host;
    auto* split = p.Show(host, p.Item(eItemLiterature, unit, a));
    ASSERT_NE(split, nullptr);
    View::CViewLiterature& v = split->Reading();
    ASSERT_TRUE(v.IsOpened());
    ASSERT_TRUE(v.SidePanes()->IsPaneShown(1));
    HWND tree = nullptr;
    EnumChildWindows(
        v.SidePanes()->GetHwnd(),
        [](HWND w, LPARAM out) {
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (std::wstring(name) != WC_TREEVIEWW) return TRUE;
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tree));
    ASSERT_NE(tree, nullptr);
    auto next = [&](UINT how, HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
    };
    auto click = [&](HTREEITEM item) {
        RECT r{};
        *reinterpret_cast<HTREEITEM*>(&r) = item;
        ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(tree, WM_LBUTTONUP, 0, at);
    };
    // 第一章 (page 1) with 1.1 (page 3) under it, then 第二章 (page 7).
    const HTREEITEM first = next(TVGN_ROOT, nullptr), second = next(TVGN_NEXT, first), child = next(TVGN_CHILD, first);
    ASSERT_TRUE(first && second && child);
    click(second);
    EXPECT_EQ(v.CurrentPage(), 7);
    click(child);
    EXPECT_EQ(v.CurrentPage(), 3);
    click(first);
    EXPECT_EQ(v.CurrentPage(), 1);
}

// A click on an entry whose destination stands low on its page shows that page scrolled so that
// the destination is at the reader's top: the red band drawn there fills the reader's first
// rows, and the page chosen is the current one.
TEST_F(ReadingCommands, AClickOnACatalogueEntryShowsItsDestinationAtTheTop) {
    const auto g = Record(L"目的地", WritePlacedBook);
    InProcess p;
    ShowWindow(p.top, SW_SHOWNA);
    CWndContainer host;
    auto* split = p.Show(host, p.Item(eItemLiterature, unit, g));
    ASSERT_NE(split, nullptr);
    View::CViewLiterature& v = split->Reading();
    ASSERT_TRUE(v.IsOpened());
    ASSERT_TRUE(v.SidePanes()->IsPaneShown(1));
    HWND tree = nullptr;
    EnumChildWindows(
        v.SidePanes()->GetHwnd(),
        [](HWND w, LPARAM out) {
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (std::wstring(name) != WC_TREEVIEWW) return TRUE;
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tree));
    ASSERT_NE(tree, nullptr);
    auto click = [&](HTREEITEM item) {
        RECT r{};
        *reinterpret_cast<HTREEITEM*>(&r) = item;
        ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(tree, WM_LBUTTONUP, 0, at);
    };
    // The reader's pixels, drawn, from its top-left corner (900 a row).
    int snaps = 0;
    auto reader = [&] {
        HWND r = v.ReaderHost();
        RedrawWindow(r, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(vemo::platform::window::WaitForPendingPaints(30000));
        RedrawWindow(r, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT rc{};
        GetClientRect(r, &rc);
        const auto png = vemo::test::Root() / ("reader" + std::to_string(++snaps) + ".png");
        EXPECT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(r, png.wstring()));
        std::vector<uint32_t> px(900u * 600u, 0);
        const auto rows = vemo::test::displayed::Rgb(png, 0, 0, rc.right, rc.bottom);
        for (size_t i = 0; i < rows.size(); ++i) px[i / rc.right * 900 + i % rc.right] = rows[i];
        return std::make_pair(rc, px);
    };
    const HTREEITEM middle = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    ASSERT_NE(middle, nullptr);
    const HTREEITEM low = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(middle)));
    ASSERT_NE(low, nullptr);
    // Across the middle of the page: well inside the band, whatever the side pane's width.
    auto [before, first] = reader();
    const int mid = (before.left + before.right) / 2;
    EXPECT_EQ(RedRows(first, before.top, 30, {mid - 100, mid, mid + 100}), 0) << "page 1 holds no band";
    // The band is 24 points at fit width beside the pane (83 %): 26 or 27 pixels.
    for (const auto& [item, page] : {std::pair{low, 3}, std::pair{middle, 2}}) {
        click(item);
        EXPECT_EQ(v.CurrentPage(), page);
        auto [rc, px] = reader();
        const int red = RedRows(px, rc.top, 60, {mid - 100, mid, mid + 100});
        EXPECT_GE(red, 25) << page;
        EXPECT_LE(red, 28) << page;
    }
}

// The same through the views host: its catalogue entry clicked with the mouse of the UI script
// shows the destination at the reader's top, headless and on a display alike.
TEST_F(ReadingCommands, TheCataloguesDestinationIsShownOnADisplayAsHeadless) {
    const auto g = Record(L"目的地", WritePlacedBook);
    int status = -1;
    std::string at;
    for (const std::string& l : Lines(Host({"--open", U(g), "--dump-panes"}, &status))) {
        const auto f = Fields(l);
        if (f.size() == 7 && f[0] == "catalog_item" && f[6] == "第三页底部")
            at = std::to_string((std::atoi(f[2].c_str()) + std::atoi(f[4].c_str())) / 2) + " " +
                 std::to_string((std::atoi(f[3].c_str()) + std::atoi(f[5].c_str())) / 2);
    }
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(at.empty()) << "the entry is in the tree";
    const auto headless = vemo::test::Root() / "place-headless.png";
    const auto script = vemo::test::Root() / "place.txt";
    vemo::test::WriteFile(script, "wait 300\nclick " + at + "\nwait 1000\nsnap " + headless.string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    const std::string out = Host({"--open", U(g), "--state"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("page=3\n"), std::string::npos) << out;
    // The reader stands right of the side pane from the window's top: the band fills its first
    // rows across the page's middle.
    const auto px = vemo::test::displayed::Rgb(headless, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    const int red = RedRows(px, 0, 60, {450, 550, 650});
    EXPECT_GE(red, 25);
    EXPECT_LE(red, 28);

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto shown = vemo::test::Root() / "place-shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-views",
                                                  {"--user", U(kUser), "--unit", U(unit), "--open", U(g)},
                                                  "wait 300\nclick " + at + "\nwait 1000\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "done.png", 900, 600), 0);
}

// The zoom box and the reader's zoom events (7 with the reader's zoom, 15 with a percent),
// bad values among them.
TEST_F(ReadingCommands, ZoomBoxAndZoomEvents) {
    const auto g = Book();
    const std::string fitWidth = State(g)["zoom"];
    struct Case {
        std::string script;
        std::vector<std::string> events;
        std::string zoom;
        bool actualSize;  // 32835 checked
    } cases[] = {
        {std::string(kTypeZoom) + "10\nkey return\n", {}, "25", false},
        {std::string(kTypeZoom) + "25\nkey return\n", {}, "25", false},
        {std::string(kTypeZoom) + "499\nkey return\n", {}, "499", false},
        {std::string(kTypeZoom) + "500\nkey return\n", {}, "500", false},
        {std::string(kTypeZoom) + "600\nkey return\n", {}, "500", false},
        {std::string(kTypeZoom) + "100\nkey return\n", {}, "100", true},
        {std::string(kTypeZoom) + "abc\nkey return\n", {}, fitWidth, false},
        {"", {"7 0 6.0"}, "500", false},
        {"", {"7 0 0.05"}, "100", false},
        {"", {"7 0 1.5"}, "150", false},
        {"", {"15 0", "15 nan", "15 -3", "99 1", "8 0", "8 13"}, fitWidth, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script + (c.events.empty() ? "" : c.events.front()));
        std::vector<std::string> args;
        for (const std::string& e : c.events) args.insert(args.end(), {"--reader-event", e});
        std::map<int, std::string> commands;
        auto s = State(g, args, c.script, &commands);
        EXPECT_EQ(s["zoom"], c.zoom);
        EXPECT_EQ(s["page"], State(g)["page"]);
        EXPECT_EQ(commands[32835], c.actualSize ? "enabled\tchecked" : "enabled");
    }
}

// Keys in the document, and the same keys in the page bar's boxes, which keep them.
TEST_F(ReadingCommands, KeysOfTheViewAndOfThePageBarsBoxes) {
    const auto g = Book();
    struct Case {
        std::vector<std::string> args;
        std::string script;
        std::string page;
    } cases[] = {
        {{}, "click 450 300\nkey end\n", "12"},
        {{}, "click 450 300\nkey end\nkey home\n", "1"},
        {{}, "click 319 585\nkey end\n", "1"},  // End in the page box moves its caret
        {{}, "click 450 300\nkey end\nclick 319 585\nkey home\nkey delete\n", "12"},
        {{}, "click 319 585\nkey ctrl+a\ntype 40\nkey return\n", "12"},  // beyond the end: the last
        {{}, "click 319 585\nkey ctrl+a\ntype 0\nkey return\n", "1"},   // below 1: nothing
        // Single page at fit page: a line step down turns to page 2, one up turns back.
        {{"--layout", "4", "--zoom-mode", "3"}, "click 450 300\nkey down\n", "2"},
        {{"--layout", "4", "--zoom-mode", "3"}, "click 450 300\nkey down\nkey down\nkey up\n", "2"},
        // Continuous: the same step scrolls within page 1.
        {{"--zoom-mode", "3"}, "click 450 300\nkey down\n", "1"},
        // Single page at fit width (a page taller than the view): Page Down scrolls within it,
        // a line up at its top turns back to the previous page.
        {{"--layout", "4"}, "click 450 300\nkey next\n", "1"},
        {{"--layout", "4", "--zoom-mode", "3"}, "click 450 300\nkey down\nkey down\n", "3"},
        // The wheel in the single-page layout: a page that fits turns with each notch; a taller
        // one scrolls, and turns back only at its top.
        {{"--layout", "4", "--zoom-mode", "3"}, "wheel 450 300 -120\n", "2"},
        {{"--layout", "4", "--zoom-mode", "3"}, "wheel 450 300 -120\nwheel 450 300 -120\nwheel 450 300 120\n", "2"},
        {{"--layout", "4"}, "wheel 450 300 -120\n", "1"},
        {{"--layout", "4"}, std::string(kTypePage) + "2\nkey return\nclick 450 300\nwheel 450 300 120\n", "1"},
        {{"--layout", "4"}, std::string(kTypePage) + "2\nkey return\nclick 450 300\nwheel 450 300 -120\nwheel 450 300 120\n",
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto s = State(g, c.args, c.script);
        EXPECT_EQ(s["page"], c.page);
        // Each run leaves its page stored: the next starts on page 1.
        auto r = std::make_shared<SLiteratureRelate>();
        r->sLiterGuid = g;
        r->nLastReadPos = 1;
        r->nMask = 1 << 9;
        ASSERT_EQ(sb().UpdateLiteratureAppendix(r, unit, kUser, L"", 1), 0);
    }
    // Ctrl+P prints the open document through the reader (into its printer file here).
    const auto printed = vemo::test::Root() / "ctrl-p.pdf";
    State(g, {"--print-to", printed.string()}, "click 450 300\nkey ctrl+p\n");
    auto doc = vemo::platform::reader::PdfDocument::Open(printed.wstring());
    ASSERT_TRUE(doc) << "Ctrl+P printed nothing";
    EXPECT_EQ(doc->PageCount(), 12);
    // The line step in the continuous layout moved the reader by 32 pixels; the wheel over
    // the reader scrolls it (60 pixels a notch), and the view's bar follows either.
    EXPECT_EQ(State(g, {"--zoom-mode", "3"}, "click 450 300\nkey down\n")["scroll"], "32");
    auto s = State(g, {"--zoom-mode", "3"}, "wheel 450 300 -240\n");
    EXPECT_EQ(s["scroll"], "120");
    EXPECT_EQ(s["vscroll"].substr(s["vscroll"].rfind(',') + 1), "120");
    // At fit width in the single-page layout, a step back from the top of page 2 shows the
    // end of page 1: the bar at its last position.
    s = State(g, {"--layout", "4"}, std::string(kTypePage) + "2\nkey return\nclick 450 300\nkey up\n");
    EXPECT_EQ(s["page"], "1");
    int min = 0, max = 0, page = 0, pos = 0;
    ASSERT_EQ(std::sscanf(s["vscroll"].c_str(), "%d,%d,%d,%d", &min, &max, &page, &pos), 4) << s["vscroll"];
    EXPECT_GT(pos, 0);
    EXPECT_EQ(pos, max - page + 1);
    EXPECT_EQ(s["scroll"], std::to_string(pos));
}

// The command states the frame is told of: an open document, a record without its file, and a
// record of the temporary reading unit, whose note commands are refused with their message.
TEST_F(ReadingCommands, CommandStatesAndTheTemporaryUnitsRule) {
    std::map<int, std::string> open, missing, temp;
    State(Book(), {}, "", &open);
    State(Record(L"无全文", nullptr), {}, "", &missing);
    EXPECT_EQ(open.size(), missing.size());
    for (int id : {32829, 32833, 32834, 32836, 32845, 32848, 32825, 32822}) {
        EXPECT_EQ(open[id].substr(0, 7), "enabled") << id;
        EXPECT_EQ(missing[id].substr(0, 8), "disabled") << id;
    }
    EXPECT_EQ(open[32870], "disabled");      // "下载全文": a full text is there
    EXPECT_EQ(missing[32870], "enabled");
    EXPECT_EQ(missing[32834], "disabled\tchecked");  // fit width, shown as the frame keeps it

    const auto tempRecord = Record(L"临时", WriteBook, L"TempRead", L"TempRead");
    const auto trace = vemo::test::Root() / "trace.txt";
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    auto s = State(tempRecord, {"--unit", "TempRead", "--command", "32950", "--command", "32831"}, "", &temp);
    unsetenv("VEMO_UI_TRACE");
    EXPECT_EQ(s["open_state"], "0");
    EXPECT_EQ(s["layout"], "2");  // other commands work as for any record
    const std::string shown = vemo::test::ReadFile(trace);
    EXPECT_NE(shown.find("messagebox\t提示\t请先将该文献添加到学习单元后，再进行相应操作。\\r\\n添加方法："), std::string::npos)
        << shown;
}

// A saved web page comes from the sync folder only; a click on its address opens only a web
// address, handed to the shell as it is.
TEST_F(ReadingCommands, SavedWebPagesStayInTheSyncFolderAndOnlyWebAddressesOpen) {
    std::wstring root;
    ASSERT_EQ(sb().GetSyncRootPath(root, L"", kUser), 0);
    std::string native = U(root);
    std::replace(native.begin(), native.end(), '\\', '/');
    std::filesystem::create_directories(std::filesystem::path(native) / "webpage");
    vemo::test::WriteFile(std::filesystem::path(native) / "webpage" / "page.html", "<html><body><p>正文</p></body></html>");
    vemo::test::WriteFile(std::filesystem::path(native).parent_path() / "secret.html", "<html><body>secret</body></html>");
    auto webPage = [&](const std::wstring& title, const std::wstring& path, const std::wstring& link) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sPath = path;
        r->sLink = link;
        const std::wstring g = rv::SeedRecord(sb(), kUser, unit, folderA, r);
        auto relate = std::make_shared<SLiteratureRelate>();
        relate->sLiterGuid = g;
        relate->nFileType = 1;
        relate->nMask = 0x800;
        EXPECT_EQ(sb().UpdateLiteratureAppendix(relate, unit, kUser, L"", 1), 0);
        return g;
    };
    struct Case {
        std::wstring path, link;
        std::string shown, opened;
    } cases[] = {
        {L"webpage\\page.html", L"https://example.org/论文?a=1&b=2", "web", "https://example.org/论文?a=1&b=2"},
        {L"webpage/page.html", L"HTTP://example.org/x", "web", "HTTP://example.org/x"},
        {L"webpage\\..\\..\\secret.html", L"https://example.org/", "state", ""},
        {L"webpage/../../secret.html", L"https://example.org/", "state", ""},
        {L"webpage/page.html", L"javascript:alert(1)", "web", ""},
        {L"webpage/page.html", L"file:///etc/passwd", "web", ""},
        {L"webpage/page.html", L"https://", "web", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(U(c.path + L" " + c.link));
        std::filesystem::remove(vemo::test::Root() / "shell.log");
        const auto g = webPage(L"网页" + std::to_wstring(++n), c.path, c.link);
        auto s = State(g, {}, "move 100 20\nclick 100 20\n");
        EXPECT_EQ(s["shown"], c.shown);
        if (c.shown == "state") {
            EXPECT_NE(s["state_text"].find("的全文不存在或不能正常访问"), std::string::npos);
            EXPECT_EQ(s["buttons"], "17,18");
        }
        const auto opened = ShellOpened();
        if (c.opened.empty()) EXPECT_TRUE(opened.empty()) << opened.front();
        else ASSERT_EQ(opened.size(), 1u) << c.opened;
        if (!c.opened.empty()) EXPECT_NE(opened[0].find(c.opened), std::string::npos) << opened[0];
    }
}

// The stored path of a saved web page, as synced data may bring it, joined with the sync
// folder: refused when it leads out of it.
TEST(ReadingCommandsFiles, AWebPagesStoredPathStaysInTheSyncFolder) {
    vemo::test::TempDir dir("webpage-path");
    const auto root = dir.path() / "sync";
    std::filesystem::create_directories(root / "webpage");
    std::filesystem::create_directories(dir.path() / "elsewhere");
    std::filesystem::create_symlink(dir.path() / "elsewhere", root / "webpage" / "away");
    const std::wstring r = W(root.string()) + L"/";
    struct Case {
        std::wstring root, stored;
        bool kept;
    } cases[] = {
        {r, L"webpage/page.html", true},
        {r, L"webpage\\sub\\page.html", true},
        {r, L"webpage/../webpage/page.html", true},
        {r, L"webpage/../../secret.html", false},
        {r, L"webpage\\..\\..\\secret.html", false},
        {r, L"webpage/away/page.html", false},  // a link out of the folder
        {r, L"webpage/..", false},
        {L"", L"webpage/page.html", false},
    };
    for (const Case& c : cases) {
        std::wstring path = L"untouched";
        EXPECT_EQ(View::SyncFolderPagePath(c.root, c.stored, &path), c.kept) << U(c.stored);
        EXPECT_EQ(path, c.kept ? c.root + c.stored : L"untouched") << U(c.stored);
    }
}

// The empty view, drawn with the skin's items: the ground ("@50037"), the state text
// ("@50038") in its box centred in the view (a long title wrapped every 50 characters), the
// state icon ("@50039") left of the box, and the buttons under it; the same on a display.
TEST_F(ReadingCommands, TheEmptyViewIsDrawnWithItsStateTextAndButtons) {
    std::wstring title;
    for (int i = 0; i < 120; ++i) title += static_cast<wchar_t>(L'a' + i % 26);
    const auto g = Record(title, nullptr);
    const auto png = vemo::test::Root() / "empty.png";
    auto s = State(g, {"--snap", png.string()});
    EXPECT_EQ(s["buttons"], "17,18");
    EXPECT_NE(s["state_text"].find(U(title.substr(0, 50)) + "\\r\\n" + U(title.substr(50, 50)) + "\\r\\n" + U(title.substr(100))),
              std::string::npos);
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 900 + x]; };
    const COLORREF ground = RGB(242, 245, 250), icon = RGB(0x3F, 0x96, 0xE6);
    EXPECT_EQ(at(5, 5), ground);
    EXPECT_EQ(at(890, 560), ground);
    // Ink only within the 330-pixel box around the middle (285 to 615), the icon's 34 pixels
    // left of it and on the buttons; the icon's blue only there.
    int inside = 0, outside = 0, lowest = 0, blue = 0, blueOutside = 0;
    for (int y = 0; y < 570; ++y)
        for (int x = 0; x < 900; ++x) {
            if (at(x, y) == ground) continue;
            (x >= 285 - 34 && x < 615 ? inside : outside)++;
            lowest = std::max(lowest, y);
            if (at(x, y) == icon) (x >= 251 && x < 285 ? blue : blueOutside)++;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_LT(lowest, 570);
    EXPECT_GT(blue, 300) << "the state icon";
    EXPECT_EQ(blueOutside, 0);

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto shownDir = vemo::test::Root() / "shown-empty";
    std::filesystem::create_directories(shownDir);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shownDir, vemo::test::TestBinDir() / "host-vemolumio-views",
                                                  {"--user", U(kUser), "--unit", U(unit), "--open", U(g)},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(png, shownDir / "done.png", 900, 600), 0);
}

}  // namespace
