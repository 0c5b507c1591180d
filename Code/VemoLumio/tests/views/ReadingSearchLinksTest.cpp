// The reading view's link searches: the addresses of the search bar's engines and of the
// selection searches as a table, then the views host over the real data server and the real
// web-access program (against its web double): the search bar's text and a text selected in
// the reader open the engine's address through the shell as one argument, and the usage
// record reaching the web double carries the text as it was typed; the bar is drawn.
#include <gtest/gtest.h>

#include <map>

#include "Code/VemoLumio/Workspace/SearchLinks.h"
#include "Code/VemoLumio/tests/views/ViewsCloudGate.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

// The templates the tests configure.
const std::map<std::string, std::string> kTemplates = {
    {"VemoDict", "http://dict.test/r?w="},        {"Translator", "http://dict.test/"},
    {"VemoScholarSearch", "http://expert.test/s?n="}, {"TableSearch", "http://table.test/"},
    {"VemoResearchSearch", "http://projects.test/"}, {"ResearchSearch", "http://projects.test/s?q="},
    {"GoogleScholar", "https://scholar.test/scholar?q="}, {"VemoAcademicSearch", "http://scholar.vemo.test/q="},
    {"VemoTotalSearch", "http://total.vemo.test/kw="}, {"VemoRefbook", "http://refbook.test/d?w="},
};

std::wstring Config(const std::wstring& key) {
    const auto it = kTemplates.find(U(key));
    return it == kTemplates.end() ? std::wstring() : W(it->second);
}

TEST(ReadingSearchAddresses, TemplatesFollowedByTheEncodedText) {
    struct Case {
        UINT id;
        const wchar_t* text;
        const char* address;
    } cases[] = {
        {32804, L"神经网络", "http://dict.test/r?w=%E7%A5%9E%E7%BB%8F%E7%BD%91%E7%BB%9C"},
        {32806, L"a b", "http://expert.test/s?n=a%20b"},
        {32802, L"-._~", "https://scholar.test/scholar?q=%2D%2E%5F%7E"},
        {32802, L"x&y=1#z", "https://scholar.test/scholar?q=x%26y%3D1%23z"},
        // The start pages of an empty text, 32810 with its keys paired the other way.
        {32809, L"", "http://table.test/"},
        {32810, L"", "http://projects.test/"},
        {32810, L"q", "http://projects.test/s?q=q"},
        {32804, L"", "http://dict.test/"},
        // The two site searches of the reading view's drop-down, by keys of their own.
        {32800, L"图", "http://scholar.vemo.test/q=%E5%9B%BE"},
        {32801, L"", "http://total.vemo.test/kw="},
        // A key the configuration lacks: nothing to open.
        {32807, L"词", ""},
    };
    for (const Case& c : cases) {
        const search_links::SLinkSearch* s = search_links::FindReadingLinkSearch(c.id);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_EQ(U(search_links::LinkSearchAddress(*s, c.text, Config)), c.address) << c.id << " " << U(c.text);
    }
    // 32800 and 32801 stay the frame's retrieval searches.
    EXPECT_EQ(search_links::FindLinkSearch(32800), nullptr);
    struct Selection {
        UINT id;
        const wchar_t* text;
        const char* address;
    } selections[] = {
        {32903, L"词组", "http://dict.test/r?w=%E8%AF%8D%E7%BB%84"},
        {32901, L"", "http://refbook.test/d?w="},  // an empty selection: the bare template
        {32905, L"a\r\nb", "https://scholar.test/scholar?q=a%0D%0Ab"},
        {32902, L"x", ""},  // "VemoLiter" is not configured here
    };
    for (const Selection& c : selections) {
        const search_links::SSelectionSearch* s = search_links::FindSelectionSearch(c.id);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_EQ(U(search_links::SelectionSearchAddress(*s, c.text, Config)), c.address) << c.id;
    }
}

class ReadingSearchLinks : public ViewsWithCloudGate {
protected:
    static void SetUpTestSuite() { InstallWebDouble(kTemplates); }
    static void TearDownTestSuite() { DropWebDouble(); }
    std::wstring Book() {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"检索";
        return SeedFullText(unit, folderA, r, [](const std::string& p) {
            return pdf::WriteTextPdf(p, 2, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma\ndelta epsilon");
        });
    }
    // The host's --state lines; its shell opens in *opened ("verb\tfile\tparameters").
    std::map<std::string, std::string> Run(const std::wstring& guid, std::vector<std::string> more,
                                           std::vector<std::string>* opened) {
        const auto log = vemo::test::Root() / ("shell" + std::to_string(++m_runs) + ".txt");
        std::vector<std::string> args{"--open", U(guid), "--state", "--shell-log", log.string()};
        args.insert(args.end(), more.begin(), more.end());
        int status = -1;
        const std::string out = Host(args, &status);
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> kv;
        for (const std::string& l : Lines(out))
            if (const size_t eq = l.find('='); eq != std::string::npos) kv[l.substr(0, eq)] = l.substr(eq + 1);
        if (opened) *opened = Lines(vemo::test::ReadFile(log));
        return kv;
    }
    int m_runs = 0;
};

TEST_F(ReadingSearchLinks, TheSearchBarOpensTheEngineAndRecordsTheTypedText) {
    const auto g = Book();
    std::vector<std::string> opened;
    const auto png = vemo::test::Root() / "bar.png";
    auto s = Run(g, {"--search-bar", "神经网络", "翻译助手", "--snap", png.string()}, &opened);
    EXPECT_EQ(s["search_bar"], "shown");
    EXPECT_EQ(s["search_text"], "神经网络");
    // The default action on the address alone: no parameters.
    EXPECT_EQ(opened, (std::vector<std::string>{"\thttp://dict.test/r?w=%E7%A5%9E%E7%BB%8F%E7%BD%91%E7%BB%9C\t"}));
    EXPECT_TRUE(UsageSeen("opr=634&obj=神经网络"));
    // The bar is drawn at the document's top right, left of the note toggle: its ground and
    // its buttons' texts differ from the page under it.
    const auto bar = vemo::test::displayed::Rgb(png, 0, 0, 900, 45);
    ASSERT_EQ(bar.size(), 900u * 45u);
    int dark = 0;
    for (uint32_t p : bar) dark += GetRValue(p) < 90 && GetGValue(p) < 90 && GetBValue(p) < 90;
    EXPECT_GT(dark, 30) << "the bar's texts";

    Run(g, {"--search-bar", "a b", "学者检索"}, &opened);
    EXPECT_EQ(opened, (std::vector<std::string>{"\thttp://expert.test/s?n=a%20b\t"}));
    Run(g, {"--search-bar", "", "学术表格检索"}, &opened);
    EXPECT_EQ(opened, (std::vector<std::string>{"\thttp://table.test/\t"}));
    Run(g, {"--search-bar", "", "科研项目检索"}, &opened);
    EXPECT_EQ(opened, (std::vector<std::string>{"\thttp://projects.test/\t"}));
    Run(g, {"--search-bar", "词典", "工具书检索"}, &opened);
    EXPECT_EQ(opened, (std::vector<std::string>{"\thttp://refbook.test/d?w=%E8%AF%8D%E5%85%B8\t"}));
    EXPECT_TRUE(UsageSeen("opr=633&obj=词典"));
    // The default button's search, by its own key.
    Run(g, {"--search-bar", "x", "Vemo学术检索"}, &opened);
    EXPECT_EQ(opened, (std::vector<std::string>{"\thttp://scholar.vemo.test/q=x\t"}));
}

TEST_F(ReadingSearchLinks, ASelectedTextIsLookedUpWithTheOpenVerb) {
    const auto g = Book();
    std::vector<std::string> opened;
    auto s = Run(g, {"--select-text", "1:beta", "--command", "32903"}, &opened);
    EXPECT_EQ(s["selection"], "1-1:beta");
    EXPECT_EQ(opened, (std::vector<std::string>{"open\thttp://dict.test/r?w=beta\t"}));
    EXPECT_TRUE(UsageSeen("opr=634&obj=beta"));
    // Without a selection nothing is looked up.
    Run(g, {"--command", "32905"}, &opened);
    EXPECT_TRUE(opened.empty());
    // A selection over two lines keeps its line break in the address, encoded.
    Run(g, {"--select-text", "1:gamma", "--select-text", "1:delta", "--command", "32905"}, &opened);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("%0D%0A"), std::string::npos) << opened[0];
}

// The search bar with its text and the floating note bar over a fresh selection, shown on an X
// display as they are drawn headless.
TEST_F(ReadingSearchLinks, TheBarsShowOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto g = Book();
    const std::vector<std::string> steps{"--search-bar", "神经网络", "翻译助手", "--select-text", "1:alpha", "--select-text", "1:gamma"};
    vemo::test::TempDir dir("reading-bars-xvfb");
    const auto headless = dir.path() / "headless.png";
    std::vector<std::string> more = steps;
    more.insert(more.end(), {"--snap", headless.string()});
    auto s = Run(g, more, nullptr);
    EXPECT_EQ(s["search_bar"], "shown");
    EXPECT_NE(s["float_bar"], "hidden");
    const auto shown = dir.path() / "shown";
    std::filesystem::create_directories(shown);
    std::vector<std::string> args{"--user", U(kUser), "--unit", U(unit), "--open", U(g), "--shell-log",
                                  (dir.path() / "shell.txt").string()};
    args.insert(args.end(), steps.begin(), steps.end());
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-views", args,
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "done.png", 900, 600), 0);
}

// The drop-down of the search bar's button lists the engines below the bar; the first entry
// and the default button search with the site search's own key.
TEST_F(ReadingSearchLinks, TheDropDownAndTheDefaultButtonSearch) {
    const auto g = Book();
    std::vector<std::string> opened;
    const auto script = vemo::test::Root() / "dropdown.txt";
    // The bar's "▾" (32962), the first entry by the keys; then "搜索" (32961).
    vemo::test::WriteFile(script, "click 770 20\nkey Down\nkey Return\nclick 737 20\nclose\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    Run(g, {"--search-bar", "x y", "Vemo总库检索"}, &opened);
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(opened, (std::vector<std::string>{"\thttp://total.vemo.test/kw=x%20y\t", "\thttp://scholar.vemo.test/q=x%20y\t",
                                                "\thttp://scholar.vemo.test/q=x%20y\t"}));
    EXPECT_TRUE(UsageSeen("opr=630&obj=x y"));
}

}  // namespace
