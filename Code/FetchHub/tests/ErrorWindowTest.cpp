// The download error details window over the real data server: host-fetchhub-errors lists exactly
// the downloads of error kinds 4 and 7 of every unit by their titles as they stand, selects the
// one asked for and shows its saved page; a second request finds its item or adds one; in this
// process the page's text is read back, closing hides the window with its tree, and only
// saved answer pages or web addresses are shown.
#include <gtest/gtest.h>

#include <set>

#include "Code/FetchHub/DetailErrWnd.h"
#include "Code/FetchHub/tests/TaskListFixture.h"
#include "Platform/System/Files.h"
#include "Platform/System/Shell.h"
#include "tests/support/DisplayedRun.h"

namespace fetchhub_test {

namespace {

using vemo::test::displayed::Rgb;


}  // namespace

class ErrorWindow : public TaskListTest {
protected:
    // A download of the unit that ended on a page (saved as the engine saves it: UTF-16LE with
    // its byte-order mark, in the sync root's "DownloadErr"); the entry's page address.
    std::wstring FailedWithPage(const std::wstring& unit, const std::wstring& literature, int expand,
                                const std::wstring& body) {
        std::wstring root;
        EXPECT_EQ(sb().GetSyncRootPath(root, unit, kUser), 0);
        if (root.back() != L'\\' && root.back() != L'/') root += L'\\';
        const std::wstring folder = root + L"DownloadErr\\";
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        const std::wstring path = folder + literature + L".html";
        WritePage(path, L"<html><head><title>拒绝</title></head><body><p>" + body + L"</p></body></html>");
        SeedWithUrl(unit, literature, expand, path);
        return path;
    }
    void WritePage(const std::wstring& path, const std::wstring& page) {
        std::string bytes("\xFF\xFE", 2);
        bytes.resize(2 + 2 * vemo::text::Utf16Units(page));
        vemo::text::EncodeUtf16LE(page, reinterpret_cast<uint8_t*>(bytes.data() + 2));
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(f);
    }
    void SeedWithUrl(const std::wstring& unit, const std::wstring& literature, int expand, const std::wstring& url) {
        auto e = fetchhub::MakeEntry(unit, literature, fetchhub::kFailed, fetchhub::EntryTimeNow());
        e->nExpand = expand;
        e->sShowText = fetchhub::GetDownloadErrString(e);
        e->sErrUrl = url;
        ASSERT_EQ(sb().AddDownloadInfo({e}, unit, kUser), 0);
    }
    // host-fetchhub-errors' dump: the items (text, selected, url) and the page.
    struct Dump {
        std::vector<std::vector<std::string>> items;
        std::string page;
    };
    Dump Run(const std::vector<std::string>& args) {
        std::string command = (vemo::test::TestBinDir() / "host-fetchhub-errors").string() + " --user reader --dump";
        for (const auto& a : args) command += " '" + a + "'";
        Dump d;
        FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
        if (!p) return d;
        char line[8192];
        while (fgets(line, sizeof(line), p)) {
            std::string l(line);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            if (l.rfind("item\t", 0) == 0) d.items.push_back(TabFields(l));
            else if (l.rfind("page ", 0) == 0) d.page = l.substr(5);
        }
        EXPECT_EQ(pclose(p), 0);
        return d;
    }
};

TEST_F(ErrorWindow, TheDumpListsTheDownloadsThatEndedOnAPageAndSelectsTheOneAskedFor) {
    const std::wstring one = AddUnit(L"一"), two = AddUnit(L"二");
    const std::wstring refused = AddRecord(one, L"Results 2.5"), page = AddRecord(two, L"a/b\\c.d"),
                       net = AddRecord(one, L"网络"), longer = AddRecord(two, std::wstring(300, L'长')),
                       lines = AddRecord(one, L"第一行\n第二行"), later = AddRecord(two, L"后来的");
    const std::wstring refusedUrl = FailedWithPage(one, refused, 4, L"服务器拒绝了请求");
    const std::wstring pageUrl = FailedWithPage(two, page, 7, L"网页错误");
    FailedWithPage(two, longer, 7, L"长");
    FailedWithPage(one, lines, 4, L"行");
    Seed(one, net, fetchhub::kFailed, 2);
    // A download whose record is gone: its item has no title of an earlier record.
    const std::wstring gone = L"{00000000-0000-0000-0000-00000000000A}";
    SeedWithUrl(two, gone, 7, L"http://publisher.example/err");

    const Dump first = Run({"--title", "Results 2.5"});
    std::multiset<std::string> texts;
    std::string selectedText, selectedUrl;
    for (const auto& item : first.items) {
        ASSERT_EQ(item.size(), 4u);
        texts.insert(item[1]);
        if (item[2] == "1") {
            selectedText = item[1];
            selectedUrl = item[3];
        }
    }
    const std::multiset<std::string> expected{"Results 2.5", "a/b\\c.d", U8(std::wstring(200, L'长')), "第一行 第二行", ""};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(selectedText, "Results 2.5");
    EXPECT_EQ(selectedUrl, U8(refusedUrl));
    EXPECT_EQ(first.page, U8(refusedUrl));

    // A second request: an existing download's item is found (not added again), another one
    // is added; each ends selected with its page.
    const Dump again = Run({"--title", "Results 2.5", "--select-guid", U8(two) + "," + U8(page)});
    EXPECT_EQ(again.items.size(), first.items.size());
    EXPECT_EQ(again.page, U8(pageUrl));
    for (const auto& item : again.items) EXPECT_EQ(item[2] == "1", item[1] == "a/b\\c.d") << item[1];
    // A download the tree does not list (kind 2) gets an item of its own, selected.
    const Dump added = Run({"--select-guid", U8(one) + "," + U8(net)});
    ASSERT_EQ(added.items.size(), first.items.size() + 1);
    EXPECT_EQ(added.items.back()[1], "网络");
    EXPECT_EQ(added.items.back()[2], "1");
    // Stored later with a page: listed from the start.
    FailedWithPage(two, later, 4, L"后来");
    EXPECT_EQ(Run({}).items.size(), first.items.size() + 1);
}

TEST_F(ErrorWindow, ThePageShowsItsTextOnlySafePagesAreShownAndClosingHides) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring a = AddRecord(unit, L"甲"), outside = AddRecord(unit, L"外面"), script = AddRecord(unit, L"脚本"),
                       folder = AddRecord(unit, L"文件夹"), missing = AddRecord(unit, L"没有");
    FailedWithPage(unit, a, 4, L"服务器拒绝了这次下载请求");
    const fs::path elsewhere = vemo::test::Root() / "elsewhere.html";
    WritePage(elsewhere.wstring(), L"<html><body>secret</body></html>");
    SeedWithUrl(unit, outside, 7, elsewhere.wstring());
    SeedWithUrl(unit, script, 7, L"javascript:alert(1)");
    std::wstring root;
    ASSERT_EQ(sb().GetSyncRootPath(root, unit, kUser), 0);
    if (root.back() != L'\\' && root.back() != L'/') root += L'\\';
    SHCreateDirectoryExW(nullptr, (root + L"DownloadErr\\dir.html").c_str(), nullptr);
    SeedWithUrl(unit, folder, 4, root + L"DownloadErr\\dir.html");
    SeedWithUrl(unit, missing, 4, root + L"DownloadErr\\missing.html");

    fetchhub::CDetailErrWnd window;
    window.SetUser(kUser);
    RECT r{0, 0, 800, 800};
    ASSERT_TRUE(window.Create(nullptr, r, L"详细错误", WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CAPTION));
    window.InitTree(L"甲");
    window.ShowWindow(SW_SHOWNORMAL);
    ASSERT_EQ(window.Items().size(), 5u);
    // The saved page's text, read as UTF-16.
    EXPECT_NE(window.Page().PageText().find(L"服务器拒绝了这次下载请求"), std::wstring::npos)
        << U8(window.Page().PageText());
    RedrawWindow(window.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&m);
    const fs::path png = vemo::test::Root() / "errors.png";
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(window.m_hWnd, png.wstring()));
    RECT client{};
    window.GetClientRect(&client);
    auto drawn = [&](int x, int y, int w, int h) {
        int n = 0;
        for (auto c : Rgb(png, x, y, w, h)) n += c != RGB(255, 255, 255);
        return n;
    };
    EXPECT_GT(drawn(12, 12, 190, 100), 100);   // the tree's item texts
    EXPECT_GT(drawn(222, 12, 400, 120), 100);  // the page's text

    // Pages that are no saved answer page are not shown.
    for (const auto& title : {L"外面", L"脚本", L"文件夹", L"没有"}) {
        SCOPED_TRACE(U8(title));
        std::wstring literature = title == std::wstring(L"外面")   ? outside
                                  : title == std::wstring(L"脚本") ? script
                                  : title == std::wstring(L"文件夹") ? folder
                                                                     : missing;
        window.SetTree(title, unit, kUser, literature);
        EXPECT_EQ(U8(window.Page().LastUrl()), "about:blank");
        EXPECT_EQ(window.Page().PageText().find(L"secret"), std::wstring::npos);
    }
    // Closing hides the window; it keeps its tree, and the next request selects in it.
    SendMessageW(window.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.IsWindow());
    EXPECT_FALSE(window.IsWindowVisible());
    window.SetTree(L"甲", unit, kUser, a);
    window.ShowWindow(SW_SHOWNORMAL);
    const auto items = window.Items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(items[0].selected || items[1].selected || items[2].selected || items[3].selected || items[4].selected);
    for (const auto& item : items) EXPECT_EQ(item.selected, item.text == L"甲");
}

}  // namespace fetchhub_test
