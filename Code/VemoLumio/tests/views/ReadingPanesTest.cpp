// The reading view's side panes over the real data server and the real reader: the pane tabs
// opened and closed through the views host, the in-text search from the keyword to a picked
// hit, and the annotation set over the reader's marks in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Panes/WndCatalogContainer.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

// `count` pages whose body holds the word "the" five times.
bool WriteTheBook(const std::string& path, int pages) {
    return pdf::WriteTextPdf(path, pages, pdf::kA4Width, pdf::kA4Height, "the cat saw the dog\nthe end of the day, the night");
}

class ReadingPanes : public ViewsVault {
protected:
    // A record of folder A with its full text written by `write`.
    std::wstring Record(const std::wstring& title, const std::function<bool(const std::string&)>& write) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        return SeedFullText(unit, folderA, r, write);
    }
    // The host's --dump-panes lines after the steps.
    std::vector<std::string> Panes(const std::wstring& guid, std::vector<std::string> steps, int* status = nullptr) {
        std::vector<std::string> args{"--open", U(guid)};
        args.insert(args.end(), steps.begin(), steps.end());
        args.push_back("--dump-panes");
        int st = -1;
        const std::string out = Host(args, &st);
        if (status) *status = st;
        else EXPECT_EQ(st, 0) << out;
        return Lines(out);
    }
    static std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& head) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(head, 0) == 0) out.push_back(l);
        return out;
    }
    static std::string Value(const std::vector<std::string>& lines, const std::string& key) {
        for (const std::string& l : lines)
            if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
        return "";
    }
    std::string Boxes() { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }
};

// Showing and closing panes: the tabs in the order shown with their captions, a shown kind
// selected again, the successor of a closed selected tab, and the layout around them.
TEST_F(ReadingPanes, TabsFollowTheShownAndClosedPanes) {
    const auto g = Record(L"书", [](const std::string& p) { return WriteTheBook(p, 3); });
    struct Case {
        std::vector<std::string> steps;
        std::vector<std::string> tabs;  // "kind caption selected"
        int shownPane;                  // 0: none
    };
    const Case cases[] = {
        {{"--pane", "2", "--pane", "4"}, {"2 文献笔记 0", "4 标注集 1"}, 4},
        {{"--pane", "3", "--pane", "1", "--pane", "3"}, {"3 文内搜索结果 1", "1 目录 0"}, 3},
        {{"--pane", "1", "--pane", "2", "--pane", "4", "--pane", "2", "--close-pane", "2"}, {"1 目录 0", "4 标注集 1"}, 4},
        {{"--pane", "1", "--pane", "4", "--close-pane", "4"}, {"1 目录 1"}, 1},
        {{"--pane", "1", "--pane", "4", "--pane", "1", "--close-pane", "4"}, {"1 目录 1"}, 1},
        {{"--pane", "3", "--close-pane", "3"}, {}, 0},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const auto& s : c.steps) name += s + " ";
        const auto lines = Panes(g, c.steps);
        std::vector<std::string> tabs;
        for (const std::string& l : Starting(lines, "tab\t")) {
            const auto f = Fields(l);
            ASSERT_EQ(f.size(), 5u) << l;
            tabs.push_back(f[2] + " " + f[3] + " " + f[4]);
        }
        EXPECT_EQ(tabs, c.tabs) << name;
        for (int kind = 1; kind <= 4; ++kind) {
            const std::string want = "pane " + std::to_string(kind) + (kind == c.shownPane ? " shown" : " hidden");
            EXPECT_EQ(Starting(lines, "pane " + std::to_string(kind)), std::vector<std::string>{want}) << name;
        }
        const auto layout = Starting(lines, "layout ");
        ASSERT_EQ(layout.size(), 1u);
        std::map<std::string, int> kv;
        std::istringstream words(layout[0]);
        for (std::string w; words >> w;)
            if (const size_t eq = w.find('='); eq != std::string::npos) kv[w.substr(0, eq)] = std::atoi(w.c_str() + eq + 1);
        EXPECT_EQ(kv["side_width"], c.tabs.empty() ? 0 : 200) << name;
        EXPECT_EQ(kv["bar_top"], kv["client_height"] - 29) << name;
        EXPECT_EQ(kv["bar_height"], 29) << name;
        EXPECT_EQ(kv["tab_height"], 22) << name;
    }
}

// Closing a tab with its close button tells the reading view, which clears the pane
// command's check mark; showing through the command sets it.
TEST_F(ReadingPanes, TheCloseButtonClearsThePaneCommandsCheckMark) {
    const auto g = Record(L"书", [](const std::string& p) { return WriteTheBook(p, 2); });
    auto checked = [&](std::vector<std::string> steps) {
        steps.push_back("--dump-commands");
        std::map<int, bool> out;
        for (const std::string& l : Panes(g, steps))
            if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0])))
                out[std::atoi(l.c_str())] = l.find("\tchecked") != std::string::npos;
        return out;
    };
    auto shown = checked({"--pane", "3", "--pane", "4"});
    EXPECT_TRUE(shown[32970]);
    EXPECT_TRUE(shown[32838]);
    auto closed = checked({"--pane", "3", "--pane", "4", "--close-pane", "3"});
    EXPECT_FALSE(closed[32970]);
    EXPECT_TRUE(closed[32838]);
}

// A word of 2,500 places lists its first 1,000 hits without marks; picking entry 7 turns the
// reader to its page; a word of none shows an empty pane without a message; an empty keyword
// and a record without a document give their messages.
TEST_F(ReadingPanes, InTextSearchListsTheFirstThousandHitsAndShowsAPickedOne) {
    const auto g = Record(L"五百页", [](const std::string& p) { return WriteTheBook(p, 500); });
    const auto lines = Panes(g, {"--search-text", "the", "--pick", "7"});
    const auto hits = Starting(lines, "hit\t");
    ASSERT_EQ(hits.size(), 1000u);
    for (size_t i = 0; i < hits.size(); ++i) {
        const auto f = Fields(hits[i]);
        ASSERT_EQ(f.size(), 4u) << hits[i];
        EXPECT_EQ(f[1], std::to_string(i));
        EXPECT_EQ(f[2], "第" + std::to_string(i / 5 + 1) + "页") << i;
        EXPECT_EQ(f[3].find("<H>"), std::string::npos) << f[3];
        EXPECT_NE(f[3].find("the"), std::string::npos) << f[3];
    }
    EXPECT_EQ(Value(lines, "counter"), "第8/1000条结果");
    EXPECT_EQ(Value(lines, "reader_page"), "2");
    EXPECT_EQ(Starting(lines, "pane 3"), std::vector<std::string>{"pane 3 shown"});
    EXPECT_EQ(Boxes().find("未找到"), std::string::npos);

    const auto none = Panes(g, {"--search-text", "zebra"});
    EXPECT_TRUE(Starting(none, "hit\t").empty());
    EXPECT_EQ(Value(none, "counter"), "第0/0条结果");
    EXPECT_EQ(Starting(none, "pane 3"), std::vector<std::string>{"pane 3 shown"});
    EXPECT_EQ(Boxes(), "");

    Panes(g, {"--search-text", ""});
    EXPECT_NE(Boxes().find("请输入检索词再进行文内搜索。"), std::string::npos) << Boxes();
    const auto empty = Seed(folderA, L"无全文");
    Panes(empty, {"--search-text", "the"});
    EXPECT_NE(Boxes().find("当前全文没有打开，无法进行文内搜索。"), std::string::npos) << Boxes();
}

// Hit texts are shown as they stand: markup and format characters of the document stay text.
TEST_F(ReadingPanes, HitTextsAreShownAsText) {
    const auto g = Record(L"符号", [](const std::string& p) {
        return pdf::WriteTextPdf(p, 1, pdf::kA4Width, pdf::kA4Height, "%s %n <b>word</b> {\\rtf1 word}");
    });
    const auto hits = Starting(Panes(g, {"--search-text", "word"}), "hit\t");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NE(Fields(hits[0])[3].find("%s %n <b>word</b>"), std::string::npos) << hits[0];
}

// The annotation set in this process: the rows of a highlight, an underline, a commented
// rectangle and a note; keys restarting after Clear; a mark made in the reader added at the
// end, a deleted one removed; a row's selection and its delete reported to the view.
TEST_F(ReadingPanes, TheAnnotationSetListsTheReadersMarks) {
    const auto g = Record(L"标注", [](const std::string& p) { return WriteTheBook(p, 4); });
    InProcess p;
    CWndContainer host;
    View::CViewSplitLiterature* split = p.Show(host, p.Item(eItemLiterature, unit, g));
    ASSERT_NE(split, nullptr);
    View::CViewLiterature& v = split->Reading();
    IDispatch* reader = v.Reader();
    ASSERT_NE(reader, nullptr);
    auto made = [&](const std::string& xml) {
        VARIANT r;
        VariantInit(&r);
        CallReader(reader, kReaderAnnotationFromXml, {vemo::platform::com::TextVariant(W(xml))}, &r);
        IDispatch* a = vemo::platform::com::ArgObject(r);
        if (a) a->AddRef();
        VariantClear(&r);
        return a;
    };
    const char* items[] = {
        "<Item id=\"{H1}\" Type=\"Highlight\" Page=\"1\" Rects=\"72,160,200,172\"/>",
        "<Item id=\"{U1}\" Type=\"Underline\" Page=\"2\" Rects=\"72,160,200,172\"/>",
        "<Item id=\"{R1}\" Type=\"Rectangle\" IsComment=\"1\" Page=\"3\" Rects=\"72,160,200,260\"/>",
        "<Item id=\"{N1}\" Type=\"NotationText\" Page=\"4\" Rects=\"72,160,200,172\"/>",
    };
    for (const char* x : items) {
        IDispatch* a = made(x);
        ASSERT_NE(a, nullptr) << x;
        a->Release();
    }
    CWndCatalogContainer* panes = v.SidePanes();
    ASSERT_NE(panes, nullptr);
    v.ShowSidePane(32838, true);
    panes->LoadNoteSets(reader);
    auto* sets = panes->PaneAs<CWndNoteSets>(4);
    ASSERT_NE(sets, nullptr);
    auto rows = [&] {
        std::vector<std::string> out;
        for (const auto& r : sets->Rows())
            out.push_back(std::to_string(r.key) + " " + U(r.page) + " " + U(r.kind) + " " +
                          (r.data ? std::to_string(r.data->nComment) + " " + U(r.data->sIcon) : "-"));
        return out;
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 第1页 高亮 0 @50462", "2 第2页 下划线 0 @50469",
                                                 "3 第3页 笔记 1 @50464", "4 第4页 笔记 1 @50464"}));
    // Loading again keeps counting; Clear restarts.
    panes->LoadNoteSets(reader);
    EXPECT_EQ(sets->Rows().front().key, 5);
    panes->ClearPanes();
    EXPECT_TRUE(sets->Rows().empty());
    EXPECT_TRUE(panes->IsPaneShown(4)) << "the tab stays";
    panes->LoadNoteSets(reader);
    EXPECT_EQ(sets->Rows().front().key, 1);

    // A mark the reader reports made goes to the end.
    IDispatch* line = made("<Item id=\"{L1}\" Type=\"Line\" Page=\"2\" Points=\"72,160;200,300\"/>");
    ASSERT_NE(line, nullptr);
    v.OnAnnotationEvent(0, line);
    ASSERT_EQ(sets->Rows().size(), 5u);
    EXPECT_EQ(rows().back(), "5 第2页 直线 0 @50465");

    // Selecting a row reports (id, mark, 2); 删除 reports (id, mark, 3) and the reader's delete
    // of the current annotation takes the row away.
    ASSERT_TRUE(sets->SelectRow(2));
    EXPECT_EQ(U(v.LastNoteSetsNotify()), "{R1},1,2");
    sets->DeleteSelected();
    EXPECT_EQ(U(v.LastNoteSetsNotify()), "{R1},1,3");
    // A deleted annotation's row goes.
    panes->OnNoteSetChanged(reader, 1, line);
    EXPECT_EQ(rows().back().substr(2), "第4页 笔记 1 @50464");
    // An annotation the document no longer holds (no item XML) gets no row.
    ASSERT_EQ(CallReader(reader, kReaderRemoveAnnotation, {vemo::platform::com::TextVariant(L"{L1}"), vemo::platform::com::IntVariant(2)}), S_OK);
    const size_t before = sets->Rows().size();
    panes->OnNoteSetChanged(reader, 0, line);
    EXPECT_EQ(sets->Rows().size(), before);
    line->Release();

    // Drawn: the list's rows over the pane, the strip above them.
    vemo::platform::gdi::SaveWindowSurfacePng(p.top, (vemo::test::Root() / "sets.png").wstring());
}

}  // namespace

namespace {

struct STabBox {
    RECT tab{}, close{};
};

std::vector<STabBox> TabBoxes(const std::vector<std::string>& lines) {
    std::vector<STabBox> out;
    for (const std::string& l : lines) {
        if (l.rfind("tab_rect\t", 0) != 0) continue;
        const auto f = Fields(l);
        if (f.size() != 10) continue;
        auto n = [&](size_t i) { return static_cast<LONG>(std::atol(f[i].c_str())); };
        out.push_back({RECT{n(2), n(3), n(4), n(5)}, RECT{n(6), n(7), n(8), n(9)}});
    }
    return out;
}

}  // namespace

// Drawn: the strip on its ground with the selected tab filled, a cross in every close box, the
// selected pane's entries under it with the keyword in red; the same on a display.
TEST_F(ReadingPanes, TheStripAndThePaneAreDrawn) {
    const auto g = Record(L"书", [](const std::string& p) { return WriteTheBook(p, 3); });
    const auto png = vemo::test::Root() / "panes.png";
    const auto lines = Panes(g, {"--search-text", "the", "--pane", "4", "--pane", "3", "--snap", png.string()});
    const auto boxes = TabBoxes(lines);
    ASSERT_EQ(boxes.size(), 2u);
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    auto at = [&](LONG x, LONG y) { return px[static_cast<size_t>(y) * 900 + static_cast<size_t>(x)]; };
    const RECT first = boxes[0].tab, second = boxes[1].tab;
    const LONG mid = (first.top + first.bottom) / 2;
    // The ground left of the first tab, the selected first tab's fill, the other tab unfilled.
    EXPECT_EQ(at(first.left - 3, mid), RGB(238, 244, 249));
    EXPECT_EQ(at(first.left + 4, mid), RGB(186, 221, 253));
    EXPECT_NE(at(second.left + 4, mid), RGB(186, 221, 253));
    for (const STabBox& b : boxes) {
        int ink = 0;
        for (LONG y = b.close.top; y < b.close.bottom; ++y)
            for (LONG x = b.close.left; x < b.close.right; ++x) ink += at(x, y) != at(b.close.left, b.close.top);
        EXPECT_GE(ink, 12) << "a close cross";
    }
    // The entries below the strip: text ink and the keyword's red.
    int red = 0, dark = 0;
    for (LONG y = first.bottom + 4; y < 560; ++y)
        for (LONG x = 0; x < 200; ++x) {
            const COLORREF c = at(x, y);
            red += GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90;
            dark += GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
        }
    EXPECT_GT(red, 30);
    EXPECT_GT(dark, 100);

    // "--pane 3 --pane 4": the annotation set selected over its list, shown on a display as drawn.
    const auto sets = vemo::test::Root() / "sets.png";
    const auto setLines = Panes(g, {"--pane", "3", "--pane", "4", "--snap", sets.string()});
    const auto setBoxes = TabBoxes(setLines);
    ASSERT_EQ(setBoxes.size(), 2u);
    const auto spx = vemo::test::displayed::Rgb(sets, 0, 0, 900, 600);
    ASSERT_EQ(spx.size(), 900u * 600u);
    const RECT sel = setBoxes[1].tab;
    EXPECT_EQ(spx[static_cast<size_t>((sel.top + sel.bottom) / 2) * 900 + static_cast<size_t>(sel.left + 4)],
              RGB(186, 221, 253));
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto shownDir = vemo::test::Root() / "shown-panes";
    std::filesystem::create_directories(shownDir);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  shownDir, vemo::test::TestBinDir() / "host-vemolumio-views",
                  {"--user", U(kUser), "--unit", U(unit), "--open", U(g), "--pane", "3", "--pane", "4"},
                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(sets, shownDir / "done.png", 900, 600), 0);
}

namespace {

// The progress window with its cancel button pressed from the timer's thread.
class CCancellingProgress : public CProgressDlg {
public:
    using CProgressDlg::PostCancel;
};

}  // namespace

// The search runs in the real reader on the progress window's worker while this thread serves
// the window; the cancel button ends it at the reader's next page with the hits found so far.
TEST(ReadingPanesSearch, TheCancelButtonEndsTheReadersSearch) {
    const auto file = vemo::test::Root() / "long.pdf";
    ASSERT_TRUE(WriteTheBook(file.string(), 300));
    docreader::RegisterReaderControl();
    HWND host = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText, WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr,
                                nullptr, nullptr, nullptr);
    IUnknown* unk = nullptr;
    ASSERT_EQ(AtlAxGetControl(host, &unk), S_OK);
    IDispatch* reader = nullptr;
    ASSERT_EQ(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&reader)), S_OK);
    unk->Release();
    ASSERT_EQ(CallReader(reader, kReaderOpen, {vemo::platform::com::TextVariant(file.wstring())}), S_OK);

    auto count = [](IUnknown* result) {
        LONG n = -1;
        IDispatch* d = nullptr;
        if (result && SUCCEEDED(result->QueryInterface(IID_IDocSearchResult, reinterpret_cast<void**>(&d)))) {
            VARIANT v;
            if (vemo::platform::com::GetProperty(d, kSearchHitCount, &v)) vemo::platform::com::ArgInt(v, &n);
            VariantClear(&v);
            d->Release();
        }
        return n;
    };
    CProgressDlg::SetTimerPeriodsForTests(1, 0);
    for (const bool cancel : {false, true}) {
        CCancellingProgress dlg;
        std::atomic<bool> pressed{false};
        CProgressDlg::SetTimerObserver([&](int, int) {
            if (cancel && !pressed.exchange(true)) dlg.PostCancel();
        });
        IUnknown* result = nullptr;
        EXPECT_EQ(dlg.SearchInDocument(&result, eProgressSearch, reader, L"the", L"", nullptr), 0);
        CProgressDlg::SetTimerObserver({});
        ASSERT_NE(result, nullptr);
        if (cancel) {
            EXPECT_LT(count(result), 1500) << "stopped before the last page";
        } else {
            EXPECT_EQ(count(result), 1500);
        }
        EXPECT_FALSE(dlg.ShownReports().empty()) << "the window was drawn while the search ran";
        result->Release();
    }
    CProgressDlg::SetTimerPeriodsForTests(0, 0);
    reader->Release();
    DestroyWindow(host);
}

// The reader's kinds onto the pane's types, and each type's text and icon, plain and
// commented; kinds the pane does not list give no row.
TEST(NoteSetKinds, TheReadersKindsShowAsTheTableSays) {
    struct Case {
        int readerKind;
        bool commented;
        const wchar_t* kind;
        const wchar_t* icon;
    };
    const Case cases[] = {
        {1, false, L"高亮", L"@50462"},    {1, true, L"高亮笔记", L"@50464"},  {2, false, L"下划线", L"@50469"},
        {2, true, L"下划线笔记", L"@50464"}, {3, false, L"直线", L"@50465"},    {5, false, L"曲线", L"@50466"},
        {4, false, L"矩形", L"@50467"},    {4, true, L"笔记", L"@50464"},      {6, false, L"椭圆", L"@50468"},
        {6, true, L"椭圆笔记", L"@50464"},  {19, true, L"笔记", L"@50464"},     {7, false, L"", L""},
        {0, false, L"", L""},              {-1, true, L"", L""},
    };
    for (const Case& c : cases) {
        const SNoteSetLook look = NoteSetLook(NoteSetType(c.readerKind), c.commented);
        EXPECT_EQ(look.kind, c.kind) << c.readerKind << " " << c.commented;
        EXPECT_EQ(look.icon, c.icon) << c.readerKind << " " << c.commented;
    }
    // The bookmark type of the table, which the reader does not report as an annotation.
    EXPECT_EQ(NoteSetLook(0, false).kind, L"书签");
}

// The comment test reads IsComment of the Item element only; a DTD and entities are not
// resolved, and text that does not parse is uncommented.
TEST(NoteSetKinds, TheCommentTestReadsTheItemOnly) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"<Item id=\"a\" IsComment=\"1\"/>", true},
        {L"<Item id=\"a\" IsComment=\"0\"/>", false},
        {L"<Item id=\"a\"/>", false},
        {L"<Other IsComment=\"1\"/>", false},
        {L"<Item IsComment=\"1\"", false},
        {L"", false},
        {L"<!DOCTYPE Item [<!ENTITY one \"1\">]><Item IsComment=\"&one;\"/>", false},
        {L"<!DOCTYPE Item [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><Item IsComment=\"&x;\"/>", false},
    };
    for (const auto& [xml, commented] : cases) EXPECT_EQ(ItemXmlHasComment(xml), commented) << U(xml);
}
