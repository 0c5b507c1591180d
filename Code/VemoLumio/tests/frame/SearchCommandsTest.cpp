// The frame's search commands in this process over the real data server: the link searches
// open their configured addresses with the encoded text in the desktop's browser (recorded by
// the platform's shell when headless) and refuse an address that is no web address, the
// retrieval searches show the retrieval page, the drop-down offers the link searches (drawn,
// chosen, dismissed) and the in-document search reaches the notify bus; the side window draws
// its search box with the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Workspace/SearchLinks.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Controls/Menus.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;

namespace {

namespace fs = std::filesystem;

struct SShellCall {
    std::string verb, file, parameters, show;
};

// The openings the platform's shell recorded, in their order.
std::vector<SShellCall> ShellCalls() {
    std::vector<SShellCall> out;
    for (const std::string& line : Lines(vemo::test::ReadFile(vemo::test::Root() / "shell.log"))) {
        std::vector<std::string> f;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(line.substr(start, tab - start));
        f.push_back(line.substr(start));
        if (f.size() >= 7) out.push_back({f[2], f[3], f[4], f[6]});
    }
    return out;
}

TEST(SearchLinks, TextIsEncodedAsUtf8PercentGroupsAndAnEmptyTextGivesTheHomePage) {
    const struct {
        std::wstring text;
        std::wstring encoded;
    } cases[] = {
        {L"a+b 中", L"a%2Bb%20%E4%B8%AD"},
        {L"AZaz09", L"AZaz09"},
        {L"-_.~/?&=", L"%2D%5F%2E%7E%2F%3F%26%3D"},
        {L"\n\x7f", L"%0A%7F"},
        {L"\U0001F600", L"%F0%9F%98%80"},
    };
    for (const auto& c : cases) EXPECT_EQ(search_links::EncodeSearchText(c.text), c.encoded) << U(c.text);
    const auto config = [](const std::wstring& key) { return L"<" + key + L">"; };
    const auto& scholar = *search_links::FindLinkSearch(0x8022);
    EXPECT_EQ(search_links::LinkSearchAddress(scholar, L"x y", config), L"<GoogleScholar>x%20y");
    EXPECT_EQ(search_links::LinkSearchAddress(scholar, L"", config), L"<Google>");
    EXPECT_EQ(search_links::FindLinkSearch(0x8020), nullptr);
    EXPECT_EQ(search_links::FindRetrievalSearch(0x80C4)->searchType, 2);
}

TEST(SearchLinks, TheToolPrintsTheNineAddressesTheFrameOpens) {
    int status = -1;
    const auto lines = Lines(vemo::test::ProgramOutput("host-vemolumio-links", {"a+b 中"}, &status));
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 9u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& s = search_links::kLinkSearches[i];
        EXPECT_EQ(lines[i], U(s.menuText) + "\t" + U(CGlobalRes::Instance().GetHostBookValue(s.searchKey)) +
                                "a%2Bb%20%E4%B8%AD");
    }
    vemo::test::ProgramOutput("host-vemolumio-links", {}, &status);
    EXPECT_EQ(status, 2);
    vemo::test::ProgramOutput("host-vemolumio-links", {"a", "b"}, &status);
    EXPECT_EQ(status, 2);
}

class SearchCommands : public MainWindow {
protected:
    void SetUp() override {
        // The server configuration: no configuration server answers, so the saved copy holds,
        // and it names a local file for Google Scholar's search.
        const fs::path product = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio";
        fs::create_directories(product);
        vemo::test::WriteFile(product / "ConfigUrl.ini", "[PelagoIni]\r\nPelagoIniUrl=http://127.0.0.1:1/PelagoIni.xml\r\n");
        vemo::test::WriteFile(product / "Vemo Lumio.ini",
                              "<Config><GoogleScholar>file:///etc/passwd?q=</GoogleScholar></Config>");
        MainWindow::SetUp();
        if (HasFatalFailure()) return;
        SetUsageRecorder([this](int code, const std::wstring& text) { usage.emplace_back(code, text); });
        fs::remove(vemo::test::Root() / "shell.log");
    }
    void TearDown() override {
        SetUsageRecorder(nullptr);
        MainWindow::TearDown();
    }
    void Command(UINT id) { SendMessageW(frame->m_hWnd, WM_COMMAND, id, 0); }
    static std::wstring Config(const std::wstring& key) { return CGlobalRes::Instance().GetHostBookValue(key); }

    std::vector<std::pair<int, std::wstring>> usage;
};

TEST_F(SearchCommands, LinkSearchesOpenTheirAddressWithTheEncodedTextAndOnlyWebAddresses) {
    Open();
    frame->SetSearchText(L"a+b 中");
    for (const auto& s : search_links::kLinkSearches) Command(s.id);
    EXPECT_EQ(frame->CurrentSearchText(), L"a+b 中");

    // Google Scholar's configured search is a file: address and is not opened; the other eight
    // open their service's search with the text appended, given as file and parameters.
    const auto calls = ShellCalls();
    ASSERT_EQ(calls.size(), 8u);
    for (size_t i = 0; i < calls.size(); ++i) {
        const auto& s = search_links::kLinkSearches[i + 1];
        EXPECT_EQ(calls[i].file, U(Config(s.searchKey)) + "a%2Bb%20%E4%B8%AD") << U(s.menuText);
        EXPECT_EQ(calls[i].file.rfind("http://", 0), 0u);
        EXPECT_EQ(calls[i].parameters, calls[i].file);
        EXPECT_EQ(calls[i].verb, "");
        EXPECT_EQ(calls[i].show, std::to_string(SW_SHOWDEFAULT));
    }
    // Every link search sends its usage record with the text, the refused one too.
    ASSERT_EQ(usage.size(), 9u);
    for (size_t i = 0; i < usage.size(); ++i)
        EXPECT_EQ(usage[i], (std::pair<int, std::wstring>{632 + static_cast<int>(i), L"a+b 中"}));

    // An empty box opens the service's start page; 10,000 characters and control characters
    // go into the address encoded.
    fs::remove(vemo::test::Root() / "shell.log");
    frame->SetSearchText(L"");
    Command(0x8023);
    const std::wstring longText(10000, L'字');
    frame->SetSearchText(longText);
    Command(0x8024);
    frame->SetSearchText(L"x\ty\x01");
    Command(0x8025);
    const auto more = ShellCalls();
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(more[0].file, U(Config(L"ToolBook")));
    EXPECT_EQ(more[1].file.size(), U(Config(L"VemoDict")).size() + 10000 * 9);
    EXPECT_EQ(more[2].file, U(Config(L"VemoDefine")) + "x%09y%01");
}

TEST_F(SearchCommands, RetrievalSearchesShowTheRetrievalPageWithTheirTypeAndText) {
    Open();
    frame->SetSearchText(L"");
    Command(0x8020);
    const SUndoItem* entry = CGlobalRes::Instance().Current();
    ASSERT_TRUE(entry && entry->item);
    EXPECT_EQ(entry->item->nType, eItemScholarSearch);
    EXPECT_EQ(entry->item->nCount, 3);
    EXPECT_EQ(entry->item->sSearchText, L"");
    const int back = CGlobalRes::Instance().GetBackCount();
    frame->SetSearchText(L"蛋白质 folding");
    for (UINT id : {0x8021u, 0x80C3u, 0x80C4u}) Command(id);
    entry = CGlobalRes::Instance().Current();
    ASSERT_TRUE(entry && entry->item);
    EXPECT_EQ(entry->item->nType, eItemScholarSearch);
    EXPECT_EQ(entry->item->nCount, 2);
    EXPECT_EQ(entry->item->sSearchText, L"蛋白质 folding");
    EXPECT_EQ(CGlobalRes::Instance().GetBackCount(), std::min(back + 3, 10));  // each entered the history
    // Usage records only for the academic and the total-database search; nothing is opened.
    EXPECT_EQ(usage, (std::vector<std::pair<int, std::wstring>>{{630, L""}, {631, L"蛋白质 folding"}}));
    EXPECT_TRUE(ShellCalls().empty());
}

// Keys for the drop-down while it runs: the menu is written to a picture first, then the keys
// go to it.
struct SMenuDriver {
    static SMenuDriver*& Current() {
        static SMenuDriver* current = nullptr;
        return current;
    }
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        SMenuDriver* d = Current();
        if (d && m == WM_ENTERIDLE && w == MSGF_MENU && l && !d->sent) {
            d->sent = true;
            HWND menu = reinterpret_cast<HWND>(l);
            GetWindowRect(menu, &d->menuRect);
            if (!d->picture.empty()) vemo::platform::gdi::SaveWindowSurfacePng(menu, d->picture.wstring());
            for (WPARAM key : d->keys) PostMessageW(menu, WM_KEYDOWN, key, 0);
        }
        return CallWindowProcW(d ? d->old : DefWindowProcW, h, m, w, l);
    }
    std::vector<WPARAM> keys;
    fs::path picture;
    bool sent = false;
    RECT menuRect{};
    WNDPROC old = nullptr;
};

TEST_F(SearchCommands, TheDropDownOffersTheLinkSearchesBelowTheSideWindowAndDismissingStartsNothing) {
    Open();
    frame->SetSearchText(L"量子");
    SMenuDriver driver;
    driver.picture = vemo::test::Root() / "dropdown.png";
    // The fourth entry: "学术概念检索".
    driver.keys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN};
    SMenuDriver::Current() = &driver;
    driver.old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(frame->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SMenuDriver::Proc)));
    Command(0x80C1);
    ASSERT_TRUE(driver.sent);
    RECT side{};
    GetWindowRect(frame->Pane(frame_layout::kSideWindow), &side);
    EXPECT_EQ(driver.menuRect.left, side.left + 197);
    EXPECT_EQ(driver.menuRect.top, side.bottom - 2);
    auto calls = ShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, U(Config(L"VemoDefine")) + "%E9%87%8F%E5%AD%90");

    // The picture: nine entries and a separator, each entry with its text in dark ink.
    const int w = driver.menuRect.right - driver.menuRect.left, h = driver.menuRect.bottom - driver.menuRect.top;
    const auto px = vemo::test::displayed::Rgb(driver.picture, 0, 0, w, h);
    ASSERT_EQ(px.size(), size_t(w) * h);
    int inkRows = 0, runs = 0;
    for (int y = 0; y < h; ++y) {
        int ink = 0;
        for (int x = 4; x < w - 4; ++x) ink += GetRValue(px[size_t(y) * w + x]) < 100;
        if (ink > 0 && inkRows == 0) ++runs;
        inkRows = ink > 0 ? inkRows + 1 : 0;
    }
    EXPECT_GE(runs, 9);
    EXPECT_GT(w, 80);

    // Escape dismisses it: nothing opens, no usage record.
    driver = SMenuDriver{{VK_ESCAPE}, {}, false, {}, driver.old};
    usage.clear();
    fs::remove(vemo::test::Root() / "shell.log");
    Command(0x80C2);
    EXPECT_TRUE(driver.sent);
    EXPECT_TRUE(ShellCalls().empty());
    EXPECT_TRUE(usage.empty());
    SetWindowLongPtrW(frame->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(driver.old));
    SMenuDriver::Current() = nullptr;
}

TEST_F(SearchCommands, TheInDocumentSearchPublishesTheBoxTextOnTheBusAndTheBoxIsDrawn) {
    struct Listener : IZyMoudleNotify {
        void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
            if (type != ENotify_SearchText) return;
            auto* text = dynamic_cast<SNotifyWStringData*>(data.get());
            texts.push_back(text ? text->sData : L"<no text>");
        }
        std::vector<std::wstring> texts;
    } listener;
    IZyMoudle::Instance().AttachNotice(&listener);
    Open();
    frame->SetSearchText(L"关键词");
    Command(0x80C0);
    IZyMoudle::Instance().DetachNotice(&listener);
    EXPECT_EQ(listener.texts, (std::vector<std::wstring>{L"关键词"}));

    // The side window right of the toolbar: its ground, the white box holding the text's ink,
    // the buttons' ground; the in-document search is disabled without an open document.
    demohost::PumpAndPaint(frame->m_hWnd);
    const fs::path png = vemo::test::Root() / "frame.png";
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(frame->m_hWnd, png.wstring()));
    RECT client{};
    GetClientRect(frame->m_hWnd, &client);
    const RECT side = frame->GetLayoutRect(frame_layout::kSideWindow);
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, client.right, client.bottom);
    ASSERT_EQ(px.size(), size_t(client.right) * client.bottom);
    auto at = [&](int x, int y) { return px[size_t(side.top + y) * client.right + side.left + x]; };
    EXPECT_EQ(at(2, 20), CSimpleFrame::kSideWindow);
    EXPECT_EQ(at(150, 15), RGB(255, 255, 255));
    EXPECT_EQ(at(6, 15), RGB(150, 170, 200));  // the box's frame
    int ink = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 80; ++x) ink += GetRValue(at(x, y)) < 120;
    EXPECT_GT(ink, 15);
    EXPECT_EQ(at(30, 33), RGB(210, 220, 235));   // "学术检索"
    EXPECT_EQ(at(218, 8), RGB(251, 251, 251));   // "文内检索", disabled
    std::shared_ptr<Oru::ICtrlUnit> search;
    frame->SideWindow()->FindCtrl(search, 0x80C0);
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->IsEnabled());
}

TEST_F(SearchCommands, TheSearchBoxAndTheDropDownShowOnTheDisplayAsDrawnHeadless) {
    // The drop-down as drawn headless in this process.
    Open();
    SMenuDriver driver;
    driver.picture = vemo::test::Root() / "menu.png";
    driver.keys = {VK_ESCAPE};
    SMenuDriver::Current() = &driver;
    driver.old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(frame->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SMenuDriver::Proc)));
    Command(0x80C2);
    SetWindowLongPtrW(frame->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(driver.old));
    SMenuDriver::Current() = nullptr;
    ASSERT_TRUE(fs::exists(driver.picture));
    frame.reset();

    // The main window with text in the search box, headless.
    const fs::path dir = vemo::test::Root();
    vemo::test::WriteFile(dir / "head.txt", "snap " + (dir / "headless.png").string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "head.txt").c_str(), 1);
    int status = -1;
    Host({"--search", "量子 a+b", "--size", "1280x800"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = dir / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-frame",
                                                  {"--search", "量子 a+b", "--size", "1280x800"},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "headless.png", shown / "done.png", 1280, 800), 0);
    // The drop-down's arrow (side window at 1000, 29; the arrow 197 to 213, 30 to 50 in it)
    // opens the same menu on the screen.
    const fs::path menu = dir / "menu-shown";
    fs::create_directories(menu);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(menu, vemo::test::TestBinDir() / "host-vemolumio-frame",
                                                  {"--search", "量子 a+b", "--size", "1280x800"},
                                                  "wait 300\nclick 1205 69\nwait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::displayed::FindPicture(menu / "root.png", driver.picture, 40).first, -1);
}

}  // namespace
