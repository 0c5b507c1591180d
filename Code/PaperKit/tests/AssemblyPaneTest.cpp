// The assembly page: its configuration read (a table of documents and addresses), and the pane
// shown by the test host against the real data server and a local web server (python's
// http.server over a folder with the configuration and a detail page): the address, the
// hidden elements, the title, the cached configuration, saving, and the server down or hanging.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "Code/PaperKit/AssemblyConfig.h"
#include "Code/PaperKit/tests/PaneFixture.h"
#include "Platform/System/Path.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/webservice/LoopbackHttpServer.h"

using namespace paperkit_test;
namespace fs = std::filesystem;

TEST(AssemblyConfig, DocumentsAndAddresses) {
    const std::wstring builtIn = L"http://site.example/Assembly/Detail.aspx?kid=%s&uid=%s";
    const std::set<std::wstring> hosts{L"site.example", L"127.0.0.1:8000"};
    const std::wstring longUrl = L"http://site.example/" + std::wstring(2100, L'a') + L"?kid=%s&uid=%s";
    const struct {
        const char* name;
        std::wstring text;
        std::wstring format;
        std::set<std::wstring> ids, classes;
    } cases[] = {
        {"not XML", L"<Config><AssemblyUrl>", builtIn, {}, {}},
        {"empty", L"", builtIn, {}, {}},
        {"none of the elements", L"<Config><Other>x</Other></Config>", builtIn, {}, {}},
        {"all three, nested, duplicates collapse",
         L"<a><b><AssemblyUrl>http://127.0.0.1:8000/D.aspx?kid=%s&amp;uid=%s</AssemblyUrl><AssemblyUrl>http://site.example/2</AssemblyUrl>"
         L"</b><HideElementById>x</HideElementById><HideElementById>x</HideElementById><c><HideElementByClassName>ad</HideElementByClassName>"
         L"<HideElementByClassName></HideElementByClassName></c></a>",
         L"http://127.0.0.1:8000/D.aspx?kid=%s&uid=%s", {L"x"}, {L"ad", L""}},
        {"a host outside the site", L"<c><AssemblyUrl>http://evil.example/D?kid=%s&amp;uid=%s</AssemblyUrl></c>", builtIn, {}, {}},
        {"a host case-insensitively, https", L"<c><AssemblyUrl>https://SITE.example/D?kid=%s</AssemblyUrl></c>",
         L"https://SITE.example/D?kid=%s", {}, {}},
        {"another port of the host", L"<c><AssemblyUrl>http://127.0.0.1:9/D?kid=%s</AssemblyUrl></c>", builtIn, {}, {}},
        {"not http", L"<c><AssemblyUrl>file:///etc/passwd</AssemblyUrl></c>", builtIn, {}, {}},
        {"longer than 2047", L"<c><AssemblyUrl>" + longUrl + L"</AssemblyUrl></c>", builtIn, {}, {}},
        {"a user part naming another host", L"<c><AssemblyUrl>http://site.example@evil.example/D</AssemblyUrl></c>", builtIn, {}, {}},
    };
    for (const auto& c : cases) {
        const auto config = paperkit::ParseAssemblyConfig(c.text, builtIn, hosts);
        EXPECT_EQ(config.detailUrlFormat, c.format) << c.name;
        EXPECT_EQ(config.hideIds, c.ids) << c.name;
        EXPECT_EQ(config.hideClasses, c.classes) << c.name;
        EXPECT_EQ(config.iniText, c.text) << c.name;
    }
    const struct {
        const wchar_t *format, *kid, *uid, *address;
    } addresses[] = {
        {L"http://h/D?kid=%s&uid=%s", L"K 1/α", L"u&2=", L"http://h/D?kid=K%201%2F%CE%B1&uid=u%262%3D"},
        {L"http://h/D?kid=%s", L"k", L"u", L"http://h/D?kid=k"},
        {L"http://h/D?kid=%s&uid=%s&x=%s%d", L"k", L"u", L"http://h/D?kid=k&uid=u&x=%s%d"},
        {L"", L"k", L"u", L""},
    };
    for (const auto& a : addresses) EXPECT_EQ(paperkit::DetailAddress(a.format, a.kid, a.uid), a.address) << a.format;
}

namespace {

class AssemblyPane : public PaneVault {
protected:
    void SetUp() override {
        Seed(1, 1, 2);
        if (HasFatalFailure()) return;
        unit = Unit();
        withKid = Record(0, 0, 0);
        withoutKid = Record(0, 0, 1);
        SetKnowledgeId(unit, withKid, L"K 1/α");
        site = vemo::test::Root() / "site";
        fs::create_directories(site / "Assembly");
    }
    // python's http.server over the site folder; its port.
    void StartServer() {
        server = std::make_unique<vemo::test::ChildProcess>(
            "/usr/bin/python3", std::vector<std::string>{"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                                                         site.string()});
        std::string line;
        ASSERT_TRUE(server->ReadLine(&line, std::chrono::seconds(20)));
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, std::regex("port ([0-9]+)"))) << line;
        port = m[1];
    }
    // The requests the server logged (ends it).
    std::string StopServer() {
        server->Kill();
        const std::string log = server->ErrorText();
        server.reset();
        return log;
    }
    void WriteSite(const std::string& config) {
        vemo::test::WriteFile(site / "AssemblyIni.xml", config);
        vemo::test::WriteFile(site / "Assembly" / "Detail.aspx",
                              "<html><head><title>机构知识页</title></head><body><p>保留的正文</p>"
                              "<div id=\"ad\">广告区广告区广告区</div><div class=\"banner\">横幅横幅横幅</div>"
                              "<div class=\"banner wide\">两个类名</div><div>没有类名</div></body></html>");
        const fs::path ini = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "ConfigUrl.ini";
        fs::create_directories(ini.parent_path());
        vemo::test::WriteFile(ini, "[AssemblyIni]\r\nAssemblyIniUrl=http://127.0.0.1:" + port + "/AssemblyIni.xml\r\n");
    }
    std::string Config() const {
        return "<Config><AssemblyUrl>http://127.0.0.1:" + port +
               "/Assembly/Detail.aspx?kid=%s&amp;uid=%s</AssemblyUrl><HideElementById>ad</HideElementById>"
               "<HideElementByClassName>banner</HideElementByClassName></Config>";
    }
    fs::path Cache() const { return vemo::test::Root() / "User" / "AppData" / "Roaming" / "Ostar" / "Vemo Lumio" / "Assembly.ini"; }
    std::string Host(const std::string& literature, std::vector<std::string> more, int* status, const std::string& script = "") {
        std::vector<std::string> args{"assembly", "--user", kUser, "--unit", unit, "--literature", literature, "--uid", "u 2&",
                                      "--dump"};
        args.insert(args.end(), more.begin(), more.end());
        return RunHost(args, status, script, false);
    }
    static std::string One(const std::string& out, const std::string& kind) {
        const auto items = Items(out, kind);
        return items.empty() || items[0].size() < 2 ? "<none>" : items[0][1];
    }
    static std::vector<std::string> Hidden(const std::string& out) {
        std::vector<std::string> h;
        for (const auto& f : Items(out, "hidden")) h.push_back(f[1]);
        return h;
    }

    std::string unit, withKid, withoutKid, port;
    fs::path site;
    std::unique_ptr<vemo::test::ChildProcess> server;
};

}  // namespace

TEST_F(AssemblyPane, ThePageOfTheRecordWithoutItsHiddenElements) {
    StartServer();
    WriteSite(Config());
    const fs::path png = vemo::test::Root() / "assembly.png";
    int status = -1;
    std::string out = Host(withKid, {"--snap", png.string()}, &status);
    ASSERT_EQ(status, 0) << out;
    const std::string detail = "http://127.0.0.1:" + port + "/Assembly/Detail.aspx?kid=K%201%2F%CE%B1&uid=u%202%26";
    EXPECT_EQ(One(out, "navigated"), detail);
    EXPECT_EQ(One(out, "title"), "机构知识页");
    EXPECT_EQ(Hidden(out), (std::vector<std::string>{"id ad", "class banner"})) << "not the div of two classes";
    EXPECT_EQ(One(out, "loads"), "1");
    // The configuration came once, was cached, and the page came without what it names.
    const std::string log = StopServer();
    size_t configs = 0, pages = 0;
    for (size_t at = 0; (at = log.find("GET /AssemblyIni.xml", at)) != std::string::npos; ++at) ++configs;
    for (size_t at = 0; (at = log.find("GET /Assembly/Detail.aspx", at)) != std::string::npos; ++at) ++pages;
    EXPECT_EQ(configs, 1u) << log;
    EXPECT_EQ(pages, 1u) << log;
    EXPECT_EQ(vemo::test::ReadFile(Cache()).find("HideElementById") != std::string::npos, true);

    // The drawn page equals the page that never had the hidden elements; the strip is drawn.
    StartServer();
    vemo::test::WriteFile(site / "Assembly" / "Plain.aspx",
                          "<html><head><title>机构知识页</title></head><body><p>保留的正文</p>"
                          "<div class=\"banner wide\">两个类名</div><div>没有类名</div></body></html>");
    WriteSite("<Config><AssemblyUrl>http://127.0.0.1:" + port + "/Assembly/Plain.aspx?kid=%s&amp;uid=%s</AssemblyUrl></Config>");
    const fs::path plain = vemo::test::Root() / "plain.png";
    out = Host(withKid, {"--snap", plain.string()}, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(Hidden(out).empty());
    StopServer();
    const auto shown = vemo::test::displayed::Rgb(png, 30, 0, 570, 400);
    ASSERT_EQ(shown.size(), 570u * 400u);
    EXPECT_EQ(shown, vemo::test::displayed::Rgb(plain, 30, 0, 570, 400));
    EXPECT_GT(vemo::test::displayed::DarkPixels(png, 30, 0, 600, 400), 50) << "the page's text";
    int strip = 0;
    for (COLORREF c : vemo::test::displayed::Rgb(png, 0, 0, 30, 140)) strip += c != RGB(255, 255, 255);
    EXPECT_GT(strip, 100) << "the strip with its save button";
}

// The strip's "保存" with the browser clipper registered as a fresh root gets it and no main
// program running: the clipper starts JotPad, whose save-page dialog (preset with the page,
// the whole page chosen) files it in the unit's folder; the record is the data server's, and
// its page lies below the sync folder.
TEST_F(AssemblyPane, SavingFromTheStripStoresTheRecordWithItsPageInTheUnit) {
    std::string installed;
    ASSERT_TRUE(vemo::test::InstallRoot(&installed)) << installed;
    StartServer();
    WriteSite(Config());
    // The save-page dialog (template 229 at 7/4 pixels a unit): the unit opened, its folder
    // chosen, "确定".
    const auto at = [](int x, int y) { return "click " + std::to_string(x * 7 / 4) + " " + std::to_string(y * 7 / 4) + "\n"; };
    const fs::path child = vemo::test::Root() / "jotpad-script.txt";
    vemo::test::WriteFile(child, at(22, 114) + at(60, 125) + at(225, 221));
    int status = -1;
    const std::string out =
        Host(withKid, {"--child-script", child.string()}, &status, "click 15 34\nclick 300 200 right\n");
    ASSERT_EQ(status, 0) << out;
    const std::wstring u = W(unit), folder = W(Folder(0, 0)), user = W(kUser);
    RecordList<SLiteratureInfo> filed;
    const auto saved = [&] {
        filed.clear();
        if (ISwitchboard::Instance().GetLiteratureOfCategory(filed, u, user, folder, -1, -1) != 0) return false;
        // JotPad has ended once the dialog is done.
        return std::any_of(filed.begin(), filed.end(), [](const auto& r) { return r->sStyle == L"6"; }) &&
               vemo::test::ProgramsOfRoot("JotPad").empty();
    };
    ASSERT_TRUE(recordvault_test::WaitUntil(std::chrono::seconds(60), saved)) << vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    std::shared_ptr<SLiteratureInfo> page;
    for (const auto& r : filed)
        if (r->sStyle == L"6") page = r;
    EXPECT_EQ(page->sTitle, L"机构知识页");
    EXPECT_EQ(page->sLink, W("http://127.0.0.1:" + port + "/Assembly/Detail.aspx?kid=K%201%2F%CE%B1&uid=u%202%26"));
    const fs::path file = vemo::platform::NativePath(page->sPath);
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_NE(vemo::test::ReadFile(file).find("保留的正文"), std::string::npos);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{});
    StopServer();
}

TEST_F(AssemblyPane, ServerDownBrokenOrHangingAndNoKnowledgeId) {
    // A first run caches the configuration.
    StartServer();
    WriteSite(Config());
    int status = -1;
    std::string out = Host(withKid, {}, &status);
    ASSERT_EQ(status, 0);
    const std::string cached = vemo::test::ReadFile(Cache());
    ASSERT_FALSE(cached.empty());
    // A broken download is applied (the built-in address, nothing hidden) and not cached.
    vemo::test::WriteFile(site / "AssemblyIni.xml", "this is no XML <Config>");
    out = Host(withKid, {}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(One(out, "navigated").find("http://127.0.0.1:" + port), std::string::npos) << out;
    EXPECT_TRUE(Hidden(out).empty());
    EXPECT_EQ(vemo::test::ReadFile(Cache()), cached);
    StopServer();
    // The server down: the cached configuration (its address and its hiding) is used.
    out = Host(withKid, {}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(One(out, "navigated"), "http://127.0.0.1:" + port + "/Assembly/Detail.aspx?kid=K%201%2F%CE%B1&uid=u%202%26");
    EXPECT_EQ(One(out, "loads"), "1");
    EXPECT_EQ(One(out, "title"), "") << "nothing answered: an empty page";
    // A configured address that is not a web address is ignored (the site's own default is
    // asked instead, in vain here): the cache is used, but its AssemblyUrl names a host that is
    // now neither the site's nor the configuration's, so the built-in address stays.
    const fs::path ini = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "ConfigUrl.ini";
    for (const std::string& bad : std::vector<std::string>{"file:///etc/hosts", "http://127.0.0.1:" + port + "/" + std::string(2100, 'a')}) {
        vemo::test::WriteFile(ini, "[AssemblyIni]\r\nAssemblyIniUrl=" + bad + "\r\n");
        out = Host(withKid, {}, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(One(out, "navigated"), U(paperkit::DetailAddress(paperkit::BuiltInDetailFormat(), L"K 1/α", L"u 2&")))
            << bad.substr(0, 30);
        EXPECT_EQ(One(out, "navigated").find("127.0.0.1"), std::string::npos) << bad.substr(0, 30);
        EXPECT_EQ(One(out, "loads"), "1") << "from the cache";
    }
    // No knowledge id: nothing is asked for, the page is blank.
    out = Host(withoutKid, {}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(One(out, "navigated"), "about:blank");
    // A detail page that never answers ends with the time-out, the page empty.
    vemo::test::LoopbackHttpServer hanging;
    hanging.Route("/AssemblyIni.xml",
                  vemo::test::HttpResponse::Answer(200, "<Config><AssemblyUrl>" + hanging.Url("/Hang?kid=%s") + "</AssemblyUrl></Config>"));
    hanging.Route("/Hang", vemo::test::HttpResponse::Hang());
    port = std::to_string(hanging.Port());
    WriteSite(Config());
    out = Host(withKid, {}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(One(out, "navigated"), hanging.Url("/Hang?kid=K%201%2F%CE%B1"));
    EXPECT_EQ(One(out, "title"), "");
}

TEST_F(AssemblyPane, ShownOnTheDisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or import is missing";
    StartServer();
    WriteSite(Config());
    const auto dir = vemo::test::Root() / "shown";
    fs::create_directories(dir);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  dir, vemo::test::TestBinDir() / "host-paperkit-pane",
                  {"assembly", "--user", kUser, "--unit", unit, "--literature", withKid, "--uid", "u1"},
                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    StopServer();
    ASSERT_TRUE(fs::exists(dir / "done.png")) << vemo::test::ReadFile(dir / "stderr");
    int strip = 0;
    for (COLORREF c : vemo::test::displayed::Rgb(dir / "done.png", 0, 0, 30, 140)) strip += c != RGB(255, 255, 255);
    EXPECT_GT(strip, 100) << "the strip with its save button";
    EXPECT_GT(vemo::test::displayed::DarkPixels(dir / "done.png", 30, 0, 600, 400), 50) << "the page's text";
}
