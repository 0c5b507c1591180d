// The retrieval page's requests as the page makes them (JSON through the browser stand-in)
// into the global search view of the test host, over the real data server: the import into
// the chosen folder, the jumps that reach the frame, the notes' sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Code/VemoLumio/Views/ViewGlobalSearch.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/WebPane/IWebPane.h"
#include "Header/WebPane/PageCommand.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"

using namespace views_test;

namespace {

// These tests run the view in a separate host program: a request file goes in as an argument, and
// the effects are read back from the program's output, the frame log, the recorded message boxes
// and the data server.
class GlobalSearch : public ViewsVault {
protected:
    void SetUp() override {
        ViewsVault::SetUp();
        // Boxes recorded before this point are taken and dropped, so that a test's expectations on
        // message boxes cover just the boxes it caused.
        vemo::test::TakeMessageBoxes();
    }
    // Runs one page request; the host's output.
    std::string Request(const std::string& json, const std::string& script = "", const std::vector<std::string>& more = {}) {
        const auto dir = vemo::test::Root();
        vemo::test::WriteFile(dir / "request.json", json);
        if (!script.empty()) {
            vemo::test::WriteFile(dir / "page.txt", script);
            // The host inherits the script through the environment. It is set only for a non-empty
            // script, so a request without one runs with no keys or answers waiting.
            setenv("VEMO_UI_SCRIPT", (dir / "page.txt").c_str(), 1);
        }
        std::vector<std::string> args{"--user", U(kUser), "--kind", "31", "--page-command", (dir / "request.json").string(),
                                      "--frame-log", (dir / "frame.log").string()};
        // Extra arguments go last, after the fixed ones.
        args.insert(args.end(), more.begin(), more.end());
        // Starting at -1 means a run that reports no exit status fails the check below. A refused
        // page command still has to end the host with 0, because its result is read from the
        // output and not from the status.
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-views", args, &status);
        // Without this the next request, even one with no script, would replay these keys.
        unsetenv("VEMO_UI_SCRIPT");
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // The frame's item and selection requests since the last call.
    std::vector<std::string> Frame() {
        const auto log = vemo::test::Root() / "frame.log";
        std::vector<std::string> out;
        for (const std::string& l : Lines(vemo::test::ReadFile(log)))
            if (l.rfind("2026\t", 0) == 0 || l.rfind("2029\t", 0) == 0) out.push_back(l);
        // Removing the log is what limits the next call to later requests. When no log was
        // written, remove just returns false, so a test may call this after requests that reached
        // nothing.
        std::filesystem::remove(log);
        return out;
    }
    // Sorted, so that expectations do not depend on the order in which the server lists a folder.
    // A failed call is reported and gives an empty list, since EXPECT does not stop the test.
    std::vector<std::wstring> Titles(const std::wstring& folder) {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(sb().GetLiteratureOfCategory(records, unit, kUser, folder, -1, -1), 0);
        std::vector<std::wstring> titles;
        for (const auto& r : records) titles.push_back(r->sTitle);
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    std::wstring Note(const std::wstring& liter, const std::wstring& source) {
        auto n = std::make_shared<SNoteInfo>();
        // The GUID is 24 letters and 8 digits, 32 characters in all: the first note of a test ends
        // in 10000001, the second in 10000002. Adding to 10000000 keeps the number at eight digits
        // without padding.
        n->sNoteGuid = W(std::string(24, 'A')) + std::to_wstring(10000000 + ++m_notes);
        n->sVunGuid = unit;
        n->sLiterGuid = liter;
        n->sUserId = kUser;
        n->sTitle = L"笔记";
        n->sNoteSource = source;
        EXPECT_EQ(sb().AddNote(n, {}, unit, kUser, 0), 0);
        return n->sNoteGuid;
    }
    // Builds the request for both kinds of jump: object names the JSON member that carries the
    // data, and second names the key for b, either sCategoryGuid or sNoteGuid.
    static std::string Jump(const char* command, const char* object, const std::wstring& a, const char* second,
                            const std::wstring& b, const std::wstring& c) {
        return std::string("{\"command\":\"") + command + "\",\"" + object + "\":{\"sVunGuid\":\"" + U(a) + "\",\"" + second +
               "\":\"" + U(b) + "\",\"sLiterGuid\":\"" + U(c) + "\",\"sTitle\":\"t\"}}";
    }
    // gtest builds a new fixture object for each test, so the numbering starts again at zero
    // there.
    int m_notes = 0;
};

TEST_F(GlobalSearch, TheImportStoresThePageRecordsInTheChosenFolder) {
    const std::string two =
        R"({"command":"import","bCefDownload":0,"literatures":[{"sTitle":"页一","sAuthors":"甲"},{"sTitle":"页二"}]})";
    // The chooser starts with nothing chosen: the unit's first folder is picked, "仅导入题录".
    const std::string pick = "answer IDOK\nkey Home\nkey Right\nkey Down\n";
    // Return accepts the chooser with the picked folder, and the script's IDOK answers the success
    // box that the next line expects.
    EXPECT_NE(Request(two, pick + "key Return\nkey Escape\n").find("page-command 0 result 0"), std::string::npos);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"导入题录|成功导入题录。"});
    // Both folders are read together, so the test does not depend on which of the two the chooser
    // lists first. The second sort is needed because joining two sorted lists does not give a
    // sorted one.
    auto stored = [&] {
        std::vector<std::wstring> all = Titles(folderA), b = Titles(folderB);
        all.insert(all.end(), b.begin(), b.end());
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(stored(), (std::vector<std::wstring>{L"页一", L"页二"}));

    // The page fetches the full texts itself: "导入并下载" gives result 1 and the page's text.
    const std::string own = R"({"command":"import","bCefDownload":1,"literatures":[{"sTitle":"页三"}]})";
    // The folder is picked the same way, but four Tabs and a Space take the place of Return, which
    // chooses the other import button.
    EXPECT_NE(Request(own, pick + "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Space\nkey Escape\n")
                  .find("page-command 0 result 1"),
              std::string::npos);
    const auto boxes = vemo::test::TakeMessageBoxes();
    // Must stop the test on failure, because the lines below index the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("成功导入题录。"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("且开始尝试从相关学术数据库网站获取全文链接并下载全文"), std::string::npos) << boxes[0];

    // Cancelled: nothing stored, no box, result 0; an empty list opens no chooser at all (a chooser
    // would wait for the script and never end).
    EXPECT_NE(Request(two, "key Escape\n").find("page-command 0 result 0"), std::string::npos);
    EXPECT_NE(Request(R"({"command":"import","literatures":[]})").find("page-command 0 result 0"), std::string::npos);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    // Still the two records of the first import and the one of the second; the cancelled run would
    // have made it five.
    EXPECT_EQ(stored().size(), 3u);
}

TEST_F(GlobalSearch, JumpsHandTheFolderOrTheLiteratureToTheFrame) {
    const std::wstring liter = Seed(folderA, L"命中");
    Request(Jump("onLiteratureJumpCategory", "literatureInfo", unit, "sCategoryGuid", folderA, liter));
    // A folder jump sends two requests in this order: the folder is opened first, then the
    // literature is selected in it. The exact comparison fails on a missing, extra or swapped
    // line.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"2026\t3\t" + U(unit) + "\t" + U(folderA), "2029\t" + U(liter)}));
    Request(Jump("onLiteratureJumpFulltext", "literatureInfo", unit, "sCategoryGuid", folderA, liter));
    // The full text needs one request, which names the unit and the literature; the folder from
    // the page is not passed on.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"2026\t4\t" + U(unit) + "\t" + U(liter)}));
    // No folder, or a GUID that is none: nothing reaches the frame.
    Request(Jump("onLiteratureJumpCategory", "literatureInfo", unit, "sCategoryGuid", L"", liter));
    Request(Jump("onLiteratureJumpFulltext", "literatureInfo", unit, "sCategoryGuid", folderA, L"..\\x\" or 1=1"));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(GlobalSearch, ANoteOpensAtItsLiteratureOrAtItsWebSourceOnly) {
    const std::wstring filed = Seed(folderA, L"有笔记");
    // The source is empty, so this note can open only by way of its literature, which is filed in
    // a folder.
    const std::wstring noteA = Note(filed, L"");
    Request(Jump("onNoteJumpFulltext", "noteInfo", unit, "sNoteGuid", noteA, filed));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"2026\t4\t" + U(unit) + "\t" + U(filed)}));
    // A note of another literature, an unknown note: the message, nothing shown.
    Request(Jump("onNoteJumpFulltext", "noteInfo", unit, "sNoteGuid", noteA, Seed(folderB, L"别的")));
    // The right length for a GUID but no stored note: Note() makes GUIDs that begin with A.
    Request(Jump("onNoteJumpFulltext", "noteInfo", unit, "sNoteGuid", W(std::string(32, 'B')), filed));
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), (std::vector<std::string>{"提示|获取笔记详细信息失败或笔记来源不存在",
                                                                         "提示|获取笔记详细信息失败或笔记来源不存在"}));

    // Literature in no folder: a web source opens as a document, any other source never.
    const std::wstring loose = Seed(folderB, L"散页");
    // The three notes are added while the literature is still filed in folder B.
    const std::wstring web = Note(loose, L"http://note.example/page"), file = Note(loose, L"file:///bin/sh"),
                       none = Note(loose, L"");
    // Folder B was its only folder, so from here on a note's own source is all that is left to
    // open.
    ASSERT_EQ(sb().DeleteLiterature(loose, unit, kUser, folderB, 1), 0);
    // Set for the host runs below, whose shell opens are then read back with ShellOpened().
    setenv("VEMO_SHELL_RECORD", "1", 1);
    for (const std::wstring& n : {web, file, none}) Request(Jump("onNoteJumpFulltext", "noteInfo", unit, "sNoteGuid", n, loose));
    unsetenv("VEMO_SHELL_RECORD");
    EXPECT_TRUE(Frame().empty());
    const std::vector<std::string> opened = ShellOpened();
    EXPECT_EQ(opened, std::vector<std::string>{"Open|http://note.example/page|"});
    // Two boxes for three requests: the file source and the empty one are refused, while the web
    // source opens without a message.
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), (std::vector<std::string>{"提示|笔记来源不存在", "提示|笔记来源不存在"}));
}

TEST_F(GlobalSearch, ThePageIsTheBrowserWindowOverTheWholeView) {
    // The browser's page fills the view: its heading is drawn at the top.
    const auto png = vemo::test::Root() / "page.png";
    int status = -1;
    // No page command is given here; the host only draws the view and saves the picture.
    vemo::test::ProgramOutput("host-vemolumio-views", {"--user", U(kUser), "--kind", "31", "--snap", png.string()}, &status);
    ASSERT_EQ(status, 0);
    // The pixels are indexed row by row, 900 to a row: the point x 890, y 590 is element 590 * 900
    // + 890 = 531890.
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 600; ++x) {
            const COLORREF c = px[static_cast<size_t>(y) * 900 + x];
            // A pixel counts as dark when all three channels are below 100. The strip holds 600 *
            // 30 = 18000 pixels, and more than 50 dark ones are taken as the heading's text.
            dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
        }
    EXPECT_GT(dark, 50);
    // A point near the bottom right corner has the colour of the view's centre, which shows the
    // page's background reaching that far.
    EXPECT_EQ(px[static_cast<size_t>(590) * 900 + 890], px[static_cast<size_t>(300) * 900 + 450]);
}

TEST_F(GlobalSearch, MalformedRequestsAreRefusedWithoutACall) {
    struct Case {
        std::string json;
        // The expected first number of the host's "page-command" line: -2 for a command that is
        // not known, -1 for JSON that does not parse, has the wrong shape or holds an overlong
        // title.
        int rc;
    } cases[] = {
        {"{", -1},
        {"[]", -1},
        {R"({"command":"nothing"})", -2},
        {R"({"command":"import"})", -1},
        {R"({"command":"import","literatures":[1]})", -1},
        {R"({"command":"import","literatures":[{"sTitle":5}]})", -1},
        {R"({"command":"onNoteJumpFulltext"})", -1},
        {R"({"command":"onLiteratureJumpCategory","literatureInfo":"x"})", -1},
        {"{\"command\":\"import\",\"literatures\":[{\"sTitle\":\"" + std::string(70000, 'a') + "\"}]}", -1},
    };
    for (const Case& c : cases) {
        const std::string out = Request(c.json);
        // The space after the number makes the match exact, so -1 would not match a longer number
        // such as -12. The JSON is cut to 80 characters in the message because one case is over
        // 70000 long.
        EXPECT_NE(out.find("page-command " + std::to_string(c.rc) + " "), std::string::npos) << c.json.substr(0, 80) << out;
    }
    // Checked once after the whole loop, so it covers the cases together.
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
}

}  // namespace

namespace {

// In this process: the view's browser window and the process's one callback.
TEST_F(GlobalSearch, TheBrowserFillsTheViewAndTheLastViewMadeTakesThePageRequests) {
    INetCourier::Initialize();
    EXPECT_EQ(webpane_dll::IWebPane::Instance()->CefInit(nullptr, SW_SHOW, nullptr), 0);
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 800, 500, nullptr, nullptr, nullptr, nullptr);
    std::shared_ptr<View::IViewCommon> a, b;
    // The order of the two calls matters: the view created second takes over the page callback,
    // which the end of the test relies on.
    CreateView(a, parent, View::eViewGlobalSearch);
    CreateView(b, parent, View::eViewMindMap);
    auto* search = dynamic_cast<View::CViewGlobalSearch*>(a.get());
    // The mind map view is the same class as the global search view, so both compete for the one
    // callback.
    auto* mind = dynamic_cast<View::CViewGlobalSearch*>(b.get());
    ASSERT_TRUE(search && mind);
    ASSERT_TRUE(search->Browser());
    EXPECT_EQ(GetParent(search->Browser()), search->GetHwnd());
    EXPECT_EQ(search->CreateInfo().sUrl.rfind("file://", 0), 0u);
    EXPECT_EQ(search->CreateInfo().hBrowserWnd, search->Browser());
    // The size asked for at creation is fixed at 1920 by 910 and independent of the parent's 800
    // by 500; the window's real size follows the view, as the move below shows.
    RECT asked = search->CreateInfo().rcWindow;
    EXPECT_EQ(asked.right - asked.left, 1920);
    EXPECT_EQ(asked.bottom - asked.top, 910);
    EXPECT_NE(search->CreateInfo().sUrl.find("lumio_html/esearch/index.html"), std::string::npos);
    EXPECT_EQ(search->ShowItem(nullptr, 0), 1);
    // Resizing the view alone must carry the browser window along to 640 by 420.
    MoveWindow(search->GetHwnd(), 0, 0, 640, 420, TRUE);
    RECT r{};
    GetWindowRect(search->Browser(), &r);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 420);
    EXPECT_EQ(View::GlobalSearchPageUrl(L"/opt/x/"), L"file:///opt/x/lumio_html/esearch/index.html");

    // The view made last holds the callback; the first one going leaves it there.
    auto pane = webpane_dll::IWebPane::Instance();
    // The first view no longer holds the callback, so its end must not clear the one the second
    // view set.
    a.reset();
    // Detaching is used here to look at the callback: it returns the current one and leaves none,
    // so it has to be set again before the second view goes.
    webpane_dll::ICallback* held = pane->DetachCallback();
    EXPECT_EQ(held, static_cast<webpane_dll::ICallback*>(mind));
    pane->SetCallback(held);
    b.reset();
    // The holder took its callback with it, so no pointer to a destroyed view is left behind.
    EXPECT_EQ(pane->DetachCallback(), nullptr);
    // With no callback set, even a known command in well-formed JSON ends in -3, a different
    // result from the -1 and -2 of refused requests.
    EXPECT_EQ(webpane_dll::RunPageCommand(R"({"command":"onNoteJumpFulltext","noteInfo":{}})"), -3);
    // The views are gone by now, so their parent can be destroyed; the browser and the courier are
    // then shut down in the reverse order of their start.
    DestroyWindow(parent);
    pane->CefRelease();
    webpane_dll::IWebPane::Free();
    INetCourier::Uninitialize();
}

}  // namespace
