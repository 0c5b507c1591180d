// The update check against a loopback update host, its version comparison, and the new-version
// dialog drawn headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Code/VemoLumio/Frame/UpdateCheck.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
using namespace update_check;
using vemo::test::HttpResponse;

// Builds the description the loopback host serves. The second line carries spaces on both sides so
// that a test can see them trimmed. Version and link go in unescaped, so a caller must pass text
// that is valid inside an XML attribute and element.
std::string Latest(const std::string& version, const std::string& link = "https://www.site.example/download") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Update><Lumio ProductVersion=\"" + version + "\"><WebLink>" + link +
           "</WebLink><Information><Line>修复了导入问题</Line><Line>  新的阅读视图 </Line></Information></Lumio></Update>";
}

TEST(CompareVersion, ComponentsCompareAsNumbersAndTheLongerTextWinsWhileComponentsRemain) {
    const struct {
        const wchar_t *a, *b;
        int expected;
    } cases[] = {
        {L"4.0.2", L"4.0.10", -1}, {L"4.0.10", L"4.0.2", 1}, {L"4.0.2", L"4.0.2", 0},  {L"4.1", L"4.0.9", 1},
        {L"3", L"3.0.0", -1},      {L"4.0.2.0", L"4.0.2", 0}, {L"4.0.1.2", L"4.0.2", -1}, {L"4,0,10", L"4.0.9", 1},
        {L"4.x", L"4.0.1", -1},    {L"", L"4.0", -1},         {L"4.0", L"", 1},          {L"v4", L"0.1", -1},
        {L"99999999999999999999", L"1", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(CompareVersion(c.a, c.b), c.expected) << vemo::text::WideToUtf8(c.a) << " " << vemo::text::WideToUtf8(c.b);
}

// Runs the check with its real download function against a server in this process, while messages
// and dialogs are replaced by recorders. A test sets the host's answers with Route, calls
// RunUpdateCheck and then reads the recorders and the files under product. The recorders start
// empty for each test because gtest builds a new fixture object, but files and stored settings are
// not cleared here.
class UpdateCheckTest : public ::testing::Test {
protected:
    // product has to be set before Installed writes into it and before the paths in services are
    // built from it. The server is a member, so it exists by the time its address is read.
    void SetUp() override {
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        product = vemo::test::Root() / "product";
        fs::create_directories(product);
        Installed("4.0.2");
        // Only the download function is taken from the program's own services; the recorders below
        // stand in for the parts a user would see.
        services.get = ProgramServices().get;
        services.tell = [this](const wchar_t* text) { told.push_back(text); };
        services.showDialog = [this](const std::wstring& version, const std::wstring& link,
                                     const std::vector<std::wstring>& lines) {
            shown.push_back(version);
            shownLink = link;
            shownLines = lines;
        };
        services.productFolder = product.wstring() + L"/";
        services.installedFile = (product / "AppVersionInfo.ini").wstring();
        services.updateBase = vemo::text::Utf8ToWide(server.Url(""));
        // The address ends with a line break here, and the first test expects the stored address
        // without it.
        server.Route("/qrv/updateinfo.ini", HttpResponse::Answer(200, server.Url("/qrv/LatestVersionInfo.xml") + "\r\n", "text/plain"));
    }
    // Overwrites the file, so a test can change the installed version between checks. The content
    // is XML in spite of the file's extension.
    void Installed(const std::string& version) {
        vemo::test::WriteFile(product / "AppVersionInfo.ini",
                              "<?xml version=\"1.0\"?><App><UpdateFiles ProductVersion=\"" + version + "\"/></App>");
    }
    // Gives an empty string when the file, the section or the key is missing, so an empty result
    // also means that nothing was stored.
    std::wstring ConfigValue() const {
        wchar_t buffer[2048] = {};
        GetPrivateProfileStringW(L"QRVCheckUpdate", L"QRVCheckUpdateUrl", L"", buffer, 2048,
                                 (product / "ConfigUrl.ini").wstring().c_str());
        return buffer;
    }

    fs::path product;
    vemo::test::LoopbackHttpServer server;
    SUpdateCheckServices services;
    // told and shown grow with each call, so their sizes count messages and dialogs; shownLines
    // and shownLink keep just the last dialog's values.
    std::vector<std::wstring> told, shown, shownLines;
    std::wstring shownLink;
};

// The first argument of RunUpdateCheck is 0 for the automatic check and 1 for the manual one.
// 4.0.10 against the installed 4.0.2 also needs a comparison by number, since as plain text it
// would sort lower.
TEST_F(UpdateCheckTest, ANewerVersionIsShownAndASkippedOneStopsOnlyTheAutomaticCheck) {
    server.Route("/qrv/LatestVersionInfo.xml", HttpResponse::Answer(200, Latest("4.0.10")));
    EXPECT_EQ(RunUpdateCheck(0, services), EOutcome::Shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], L"4.0.10");
    EXPECT_EQ(shownLink, L"https://www.site.example/download");
    EXPECT_EQ(shownLines, (std::vector<std::wstring>{L"修复了导入问题", L"新的阅读视图"}));
    EXPECT_TRUE(told.empty());
    // The first answer became both addresses; the description was saved in the update folder.
    EXPECT_EQ(ConfigValue(), vemo::text::Utf8ToWide(server.Url("/qrv/LatestVersionInfo.xml")));
    EXPECT_TRUE(fs::exists(product / "Update" / "LatestVersionInfo.xml"));

    // The skipped version is exactly the one on offer. The count of two below then proves that the
    // automatic check in between showed no dialog.
    RegWriteAppString(L"MainSetting", L"VersionSkip", L"4.0.10");
    EXPECT_EQ(RunUpdateCheck(0, services), EOutcome::Skipped);
    EXPECT_EQ(RunUpdateCheck(1, services), EOutcome::Shown);
    EXPECT_EQ(shown.size(), 2u);
    // SetUp does not reset this setting, so it is put back here; left at 4.0.10 it could make a
    // later automatic check for that version end as Skipped.
    RegWriteAppString(L"MainSetting", L"VersionSkip", L"0.0");
}

TEST_F(UpdateCheckTest, WhatTheHostAnswersDecidesTheMessageAndNothingBadIsStoredOrFollowed) {
    struct Case {
        const char* name;
        std::string installed;
        HttpResponse info, latest;
        std::wstring configBefore;
        bool local;
        EOutcome expected;
        const wchar_t* told;  // manual check's message
        std::wstring configAfter;  // "" : as before
    };
    const std::string good = server.Url("/qrv/LatestVersionInfo.xml");
    const HttpResponse infoGood = HttpResponse::Answer(200, good, "text/plain");
    // Each row pairs the installed version with the host's two answers and the address stored
    // beforehand. The overlong answer is a proper description of 9.0 padded past the limit, so its
    // length alone makes it a network failure. The HTML row holds a web address inside the page,
    // which must not be picked out of it.
    const std::vector<Case> cases = {
        {"same version", "4.0.2", infoGood, HttpResponse::Answer(200, Latest("4.0.2")), L"", false, EOutcome::NoNewer, kLatestText, L""},
        {"older latest", "4.1", infoGood, HttpResponse::Answer(200, Latest("4.0.9")), L"", false, EOutcome::NoNewer, kLatestText, L""},
        {"3 and 3.0.0", "3", infoGood, HttpResponse::Answer(200, Latest("3.0.0")), L"", false, EOutcome::Shown, nullptr, L""},
        {"not XML", "4.0.2", infoGood, HttpResponse::Answer(200, "<html><body>oops"), L"", false, EOutcome::NoNewer, kLatestText, L""},
        {"version 4.x", "4.0.2", infoGood, HttpResponse::Answer(200, Latest("4.x")), L"", false, EOutcome::NoNewer, kLatestText, L""},
        {"no Lumio element", "4.0.2", infoGood, HttpResponse::Answer(200, "<Update/>"), L"", false, EOutcome::NoNewer, kLatestText, L""},
        {"404", "4.0.2", infoGood, HttpResponse::Answer(404, "gone"), L"", false, EOutcome::NetworkFailure, kNetworkText, L""},
        {"answer too long", "4.0.2", infoGood, HttpResponse::Answer(200, Latest("9.0") + std::string(kMaxAnswerBytes, ' ')), L"",
         false, EOutcome::NetworkFailure, kNetworkText, L""},
        // An HTML page as updateinfo.ini and a local-address setting leave the file as it was.
        {"updateinfo is HTML", "4.0.2", HttpResponse::Answer(200, "<html>http://x</html>", "text/html"),
         HttpResponse::Answer(200, Latest("4.0.2")), vemo::text::Utf8ToWide(good), false, EOutcome::NoNewer, kLatestText, L""},
        {"local addresses", "4.0.2", HttpResponse::Answer(200, "https://elsewhere.example/x.xml", "text/plain"),
         HttpResponse::Answer(200, Latest("4.0.2")), vemo::text::Utf8ToWide(good), true, EOutcome::NoNewer, kLatestText, L""},
        // A stored address that is no web address is ignored: the built-in one is asked.
        {"file address", "4.0.2", HttpResponse::Answer(404, ""), HttpResponse::Answer(200, Latest("4.0.2")),
         L"file:///etc/passwd", false, EOutcome::NoNewer, kLatestText, L""},
    };
    // Every row starts without a saved description or a stored address; otherwise what the row
    // before left behind could decide the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(product / "Update");
        fs::remove(product / "ConfigUrl.ini");
        if (!c.configBefore.empty())
            WritePrivateProfileStringW(L"QRVCheckUpdate", L"QRVCheckUpdateUrl", c.configBefore.c_str(),
                                       (product / "ConfigUrl.ini").wstring().c_str());
        Installed(c.installed);
        // These replace the answers routed for the same paths by SetUp or by the row before.
        server.Route("/qrv/updateinfo.ini", c.info);
        server.Route("/qrv/LatestVersionInfo.xml", c.latest);
        services.useLocalUpdateUrl = c.local;
        told.clear();
        shown.clear();
        EXPECT_EQ(RunUpdateCheck(1, services), c.expected);
        if (c.told) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], c.told);
        } else {
            EXPECT_TRUE(told.empty());
        }
        // The address is stored only when there was none before and updateinfo.ini was answered
        // with 200. In the row "404" it is therefore stored although the description then fails to
        // load, while in the row "file address" the old value stays in the file.
        EXPECT_EQ(ConfigValue(), c.configBefore.empty() && c.info.status == 200 ? vemo::text::Utf8ToWide(good) : c.configBefore);
        // Only well-formed descriptions are kept; the automatic check tells nothing.
        EXPECT_EQ(fs::exists(product / "Update" / "LatestVersionInfo.xml"),
                  c.latest.status == 200 && c.latest.body.rfind("<html>", 0) != 0 && c.latest.body.size() < kMaxAnswerBytes);
        // The same row runs again as an automatic check, on the files the manual one left, and
        // must stay silent even where the manual one had a message.
        told.clear();
        RunUpdateCheck(0, services);
        EXPECT_TRUE(told.empty());
    }
    services.useLocalUpdateUrl = false;
}

TEST_F(UpdateCheckTest, OneCheckAtATime) {
    server.Route("/qrv/updateinfo.ini", HttpResponse::Hang());
    server.Route("/qrv/LatestVersionInfo.xml", HttpResponse::Answer(200, Latest("4.0.2")));
    // Starts at a value other than the one expected at the end, so a check that never set its
    // result would be noticed.
    EOutcome first = EOutcome::Failed;
    std::thread automatic([&] {
        // The thread works on a copy with a silent tell, because told has no lock and the test's
        // own thread writes to it.
        SUpdateCheckServices quiet = services;
        quiet.tell = [](const wchar_t*) {};
        first = RunUpdateCheck(0, quiet);
    });
    // Once the request has arrived, the first check is surely under way and held by the hanging
    // answer, so the second one must find it busy.
    ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(20)));
    EXPECT_EQ(RunUpdateCheck(1, services), EOutcome::Busy);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], kBusyText);
    server.Stop();  // the hanging answer ends; the first check goes on and fails
    // The thread writes first and uses services by reference, so it has to end before the result
    // is read and the fixture goes away.
    automatic.join();
    EXPECT_EQ(first, EOutcome::NetworkFailure);
}

// ---- the dialog ------------------------------------------------------------------------------

void Pump() {
    MSG msg;
    // PeekMessageW returns at once when the queue is empty, so this drains what is waiting and
    // does not block as GetMessageW would.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

RECT ItemRect(HWND dlg, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dlg, id), &r);
    // A RECT is laid out as two POINTs, hence the count of 2. The result is relative to the
    // dialog's client area, and the test uses it as a position in the saved picture.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Pixels of the part that are far from the dialog's grey and white: drawn text.
int Inked(const std::vector<uint32_t>& px) {
    int n = 0;
    // The sum runs from 0 to 765. Black (0) and pure blue (255) count as ink, while a light grey
    // of 240 in each channel (720) does not. GetRValue reads the lowest byte, so the pixels must
    // be in COLORREF order.
    for (uint32_t c : px) n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
    return n;
}
int Bluish(const std::vector<uint32_t>& px) {
    int n = 0;
    // Greys have equal channels and a difference of 0, so black text is not counted; a blue such
    // as 0, 102, 204 differs by 204 and is.
    for (uint32_t c : px) n += GetBValue(c) > GetRValue(c) + 60;
    return n;
}

TEST(CheckVersionDialog, IsDrawnWithTheVersionTheLinkAndTheDescriptionAndStoresTheSkippedVersion) {
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"MainSetting", L"VersionSkip", L"0.0");
    // The order matters: the web address comes first and its round stores the skipped version,
    // which the second round must then leave alone.
    for (const std::wstring link : {L"https://www.site.example/download", L"javascript:alert(1)"}) {
        const bool web = link[0] == L'h';
        CCheckVersionDlg dlg;
        dlg.SetVersionInfo(L"4.0.10", link, {L"  第一行", L"第二行  "});
        HWND h = dlg.Create(nullptr);
        ASSERT_NE(h, nullptr);
        ShowWindow(h, SW_SHOW);
        Pump();
        wchar_t text[512] = {};
        GetWindowTextW(h, text, 512);
        EXPECT_STREQ(text, L"新版本提示");
        GetDlgItemTextW(h, CCheckVersionDlg::kIdVersion, text, 512);
        EXPECT_STREQ(text, L"4.0.10");
        GetDlgItemTextW(h, CCheckVersionDlg::kIdText, text, 512);
        EXPECT_STREQ(text, L"第一行\r\n\r\n第二行");
        GetDlgItemTextW(h, CCheckVersionDlg::kIdLink, text, 512);
        EXPECT_EQ(std::wstring(text), web ? L"<a>" + link + L"</a>" : link);

        const fs::path png = vemo::test::Root() / "version.png";
        // RDW_UPDATENOW paints the dialog and its controls before the call returns, so the picture
        // saved next is complete.
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(h, png.wstring()));
        auto part = [&](int id) {
            const RECT r = ItemRect(h, id);
            return vemo::test::displayed::Rgb(png, r.left, r.top, r.right - r.left, r.bottom - r.top);
        };
        EXPECT_GT(Inked(part(CCheckVersionDlg::kIdVersion)), 10) << "the version is drawn";
        EXPECT_GT(Inked(part(CCheckVersionDlg::kIdText)), 40) << "the description is drawn";
        const auto linkPixels = part(CCheckVersionDlg::kIdLink);
        if (web)
            EXPECT_GT(Bluish(linkPixels), 10) << "a web address is drawn as a link";
        else
            EXPECT_EQ(Bluish(linkPixels), 0) << "anything else is plain text";
        const RECT box = ItemRect(h, CCheckVersionDlg::kIdSkip);
        EXPECT_LT(box.right, ItemRect(h, IDOK).left);

        // A release on the link opens a web address, and nothing else.
        fs::remove(vemo::test::Root() / "shell.log");
        // SendMessageW returns after the control has handled the release, so the log can be read
        // straight away.
        SendMessageW(GetDlgItem(h, CCheckVersionDlg::kIdLink), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        const std::string shell = vemo::test::ReadFile(vemo::test::Root() / "shell.log");
        EXPECT_EQ(shell.find("https://www.site.example/download") != std::string::npos, web) << shell;
        EXPECT_EQ(shell.find("javascript"), std::string::npos);

        // Closing with the box checked stores the shown version; unchecked leaves it.
        if (web) CheckDlgButton(h, CCheckVersionDlg::kIdSkip, BST_CHECKED);
        SendMessageW(h, WM_COMMAND, IDOK, 0);
        Pump();
        // Holds in both rounds: the first stores the version through the checked box, and the
        // second closes with the box unchecked and must not clear it.
        EXPECT_EQ(RegReadAppString(L"MainSetting", L"VersionSkip", L""), L"4.0.10");
        DestroyWindow(h);
        Pump();
    }
    RegWriteAppString(L"MainSetting", L"VersionSkip", L"0.0");
}

}  // namespace

namespace {

TEST(CheckVersionDialog, TheProgramsDialogTakesTheSkipBoxAndTheDisplayShowsIt) {
    namespace fs = std::filesystem;
    const fs::path dir = vemo::test::Root() / "scripted";
    fs::create_directories(dir);
    // The focus goes from the close button to the box, Space checks it, Enter closes the dialog.
    vemo::test::WriteFile(dir / "script.txt", "key Tab\nkey Space\nkey Return\n");
    // The shell changes into the folder first, since the script is named by a relative path. The
    // version 4.0.11 differs from the 4.0.10 used above, so a value left by that test cannot
    // satisfy the check on the skipped version. The result 1 equals IDOK.
    const std::string out = vemo::test::ProgramOutput(
        "/bin/sh", {"-c", "cd '" + dir.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt '" +
                              (vemo::test::TestBinDir() / "host-vemolumio-account").string() + "' version --version 4.0.11"});
    EXPECT_NE(out.find("result 1"), std::string::npos) << out;
    EXPECT_NE(out.find("skip 4.0.11"), std::string::npos) << out;

    // The skip comes after the headless half, so that half is checked even on a machine without
    // the display tools.
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-account", {"version"},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::ReadFile(shown / "trace.txt").find("新版本提示"), std::string::npos);
    // Looks for the program's own snapshot inside the picture of the whole display; an x of -1
    // means it was not found, so the dialog did not appear there as it was drawn.
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 1000).first, -1)
        << vemo::test::ReadFile(shown / "stderr");
}

}  // namespace
