// Whole-page saves through host-citeforge-capture against a loopback site (and its proxy): the
// page, its resources and style sheets on disk, the counters, the failures, and the rewrite
// of the fixture pages compared with their golden output.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "Platform/System/Registry.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/NeededTools.h"
#include "tests/support/OwnXServer.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"
#include "tests/webservice/SiteDouble.h"

namespace {

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;
using vemo::test::SiteAnswer;
using vemo::test::SiteDouble;
using vemo::test::TempDir;
using vemo::test::WriteFile;

// Must stand before kPng, which is read from it: objects of one source file are initialised in the
// order they are defined.
const fs::path kData = CAPTURE_TEST_DATA;
// The picture served by most sites here. Tests append digits to it, so that a saved file tells
// which source it came from.
const std::string kPng = ReadFile(kData / "styles/img/a.png");

// What one run of the program reported. The -1 values mean that the line was not printed, which
// keeps a silent program apart from a reported 0. In `result`, 0 is a page not saved, 1 a page
// saved whole and 2 a page saved with some resources failed.
struct SSave {
    int status = -1;
    int result = -1, total = -1, failed = -1;
    // The local name is read up to the first blank, so names that contain blanks don't come out
    // whole here; tests with such names look at the files instead.
    std::map<std::string, std::string> saved;  // local name to source
    std::string output;
};

// Runs the capture as its own process and reads its report line by line. The page goes to
// `dir`/`name`.html and its resources to the folder `dir`/`name`; `extra` adds options such as
// time limits.
SSave Save(const std::string& url, const fs::path& dir, const std::string& name, std::vector<std::string> extra = {}) {
    SSave s;
    std::vector<std::string> args{"page", url, dir.string() + "/", name};
    args.insert(args.end(), extra.begin(), extra.end());
    s.output = ProgramOutput("host-citeforge-capture", args, &s.status);
    std::istringstream in(s.output);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        // regex_match must cover the whole line, so other output that merely contains these words
        // is passed over.
        if (std::regex_match(line, m, std::regex("result (\\d)"))) s.result = std::stoi(m[1]);
        else if (std::regex_match(line, m, std::regex("resources total (\\d+) failed (\\d+)")))
            s.total = std::stoi(m[1]), s.failed = std::stoi(m[2]);
        else if (std::regex_match(line, m, std::regex("saved (\\S+) (.+)"))) s.saved[m[1]] = m[2];
    }
    return s;
}

// Every reference of a saved page or sheet (comments aside) that is not remote names a file
// that exists.
void ExpectAllLocal(const fs::path& file, const std::regex& ref, const fs::path& base) {
    // Comments go first, because a sheet keeps references inside them as they were, such as
    // "url(not-this.png)", for which no file is saved.
    const std::string text = std::regex_replace(ReadFile(file), std::regex("/\\*[^*]*\\*/"), "");
    for (std::sregex_iterator it(text.begin(), text.end(), ref), end; it != end; ++it) {
        std::string target;
        for (size_t g = 1; g < it->size(); ++g)
            if ((*it)[g].matched) target = (*it)[g];
        if (target.empty() || target.rfind("http", 0) == 0 || target[0] == '#') continue;
        EXPECT_TRUE(fs::exists(base / target)) << file << " names " << target;
    }
}

TEST(CapturePage, StyleSheetsImportsAndCycles) {
    SiteDouble site(kData / "styles");
    TempDir out;
    const SSave s = Save(site.Url("/index.html"), out.path(), "p");
    ASSERT_EQ(s.result, 1) << s.output;
    // The total counts the resources the page itself names. What its sheets bring in is saved
    // beside them but not counted.
    EXPECT_EQ(s.total, 5);
    EXPECT_EQ(s.failed, 0);
    const fs::path res = out.path() / "p";
    const std::string page = ReadFile(out.path() / "p.html");
    EXPECT_NE(page.find("href=\"./p/main.css\""), std::string::npos) << page;
    EXPECT_NE(page.find("src=\"./p/a.png\""), std::string::npos);
    // A sheet lies in the same folder as what it names, so its references are bare names, while
    // the page reaches them through "./p/".
    const std::string main = ReadFile(res / "main.css");
    // The imports saved before the sheet that imports them was written, every image beside.
    EXPECT_NE(main.find("@import url(\"nested.css\")"), std::string::npos) << main;
    EXPECT_NE(main.find("@import 'plain.css'"), std::string::npos) << main;
    EXPECT_NE(main.find("url(ba.png)"), std::string::npos) << main;
    // The sheets' "a.png" (one each) and the page's: three names, in whatever order the
    // threads took them.
    EXPECT_TRUE(std::regex_search(main, std::regex("url\\( 'a\\([12]\\)\\.png' \\)"))) << main;
    EXPECT_NE(main.find("/* 主样式 url(not-this.png) */"), std::string::npos) << "UTF-8 sheet kept in UTF-8";
    EXPECT_NE(main.find("url(#frag)"), std::string::npos);
    EXPECT_EQ(ReadFile(res / "ba.png"), kPng);
    EXPECT_EQ(ReadFile(res / "n.png"), kPng);
    EXPECT_NE(ReadFile(res / "nested.css").find("url(n.png)"), std::string::npos);
    // Cycles end: a sheet met again is referenced where it lies.
    EXPECT_NE(ReadFile(res / "cycle-a.css").find("@import url(cycle-b.css)"), std::string::npos);
    EXPECT_NE(ReadFile(res / "cycle-b.css").find("@import url(cycle-a.css)"), std::string::npos);
    EXPECT_NE(ReadFile(res / "self.css").find("@import url(self.css)"), std::string::npos);
    // The UTF-16 sheet keeps its mark and byte order.
    const std::string wide = ReadFile(res / "wide.css");
    ASSERT_GE(wide.size(), 2u);
    EXPECT_EQ(wide.substr(0, 2), "\xFE\xFF");
    std::string narrow;
    // The mark takes bytes 0 and 1, and then each character has its high byte first. The low bytes
    // are at 3, 5, 7 and so on, and for ASCII they are the text.
    for (size_t i = 3; i < wide.size(); i += 2) narrow += wide[i];
    EXPECT_NE(narrow.find(".w { background: url(w.png) }"), std::string::npos) << narrow;
    // Opened from disk, every reference of the page and its sheets is local.
    ExpectAllLocal(out.path() / "p.html", std::regex("(?:src|href)=\"([^\"]*)\""), out.path());
    for (const auto& sheet : fs::directory_iterator(res))
        if (sheet.path().extension() == ".css")
            ExpectAllLocal(sheet.path(), std::regex("url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^)\\s]*))"), res);
    // Names are unique across the sheets: no file was written twice.
    std::set<std::string> files;
    // Three sources are called "a.png", so all three numbered names must be there; a name given
    // twice would leave one of them out.
    for (const auto& f : fs::directory_iterator(res)) files.insert(f.path().filename().string());
    EXPECT_TRUE(files.count("a.png") && files.count("a(1).png") && files.count("a(2).png")) << files.size();
}

TEST(CapturePage, RewriteGolden) {
    int status = -1;
    // The "parse" command rewrites a file as though it had come from the address given, so no
    // server is needed. The output is compared as a whole: a deliberate change to the rewriting
    // needs a new golden file.
    const std::string out = ProgramOutput(
        "host-citeforge-capture", {"parse", (kData / "rewrite/index.html").string(), "http://site.test/dir/index.html", "p"},
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, ReadFile(kData / "rewrite/index.golden"));
}

TEST(CapturePage, HundredImagesAndFailures) {
    TempDir site;
    std::string page = "<html><head></head><body>";
    for (int i = 0; i < 100; ++i) {
        const std::string name = "img/i" + std::to_string(i) + ".png";
        // The number at the end makes each picture different, so a file saved under another's name
        // would be noticed.
        WriteFile(site.path() / name, kPng + std::to_string(i));
        page += "<img src=\"" + name + "\">";
    }
    WriteFile(site.path() / "all.html", page + "</body></html>");
    // One missing, one hanging, one cut short, one redirected three times, one looping.
    WriteFile(site.path() / "some.html",
              "<html><body><img src=\"img/i1.png\"><img src=\"img/gone.png\"><img src=\"img/hang.png\">"
              "<img src=\"img/cut.png\"><img src=\"r/one.png\"><img src=\"loop/a.png\">"
              "<img src=\"seven/0.png\"><img src=\"eight/0.png\"></body></html>");
    // The file has to exist with a real length for the server to break off in the middle of it.
    WriteFile(site.path() / "img/cut.png", std::string(4000, 'c'));
    SiteDouble double_(site.path());
    SiteAnswer hang;
    hang.hang = true;
    double_.Answer("/img/hang.png", hang);
    SiteAnswer cut;
    cut.truncate = true;
    double_.Answer("/img/cut.png", cut);
    // Redirects one path to another. The targets are given both as paths and, for "/r/three.png",
    // as a full address, so both forms of the location are followed.
    auto redirect = [&](const std::string& from, const std::string& to) {
        SiteAnswer a;
        a.status = 302;
        a.location = to;
        double_.Answer(from, a);
    };
    redirect("/r/one.png", "/r/two.png");
    redirect("/r/two.png", double_.Url("/r/three.png"));
    redirect("/r/three.png", "/img/i7.png");
    redirect("/loop/a.png", "/loop/b.png");
    redirect("/loop/b.png", "/loop/a.png");
    // Seven redirects are followed, an eighth is not.
    for (int i = 0; i < 6; ++i) redirect("/seven/" + std::to_string(i) + ".png", "/seven/" + std::to_string(i + 1) + ".png");
    redirect("/seven/6.png", "/img/i9.png");
    for (int i = 0; i < 7; ++i) redirect("/eight/" + std::to_string(i) + ".png", "/eight/" + std::to_string(i + 1) + ".png");
    redirect("/eight/7.png", "/img/i9.png");

    TempDir out;
    const SSave all = Save(double_.Url("/all.html"), out.path(), "all");
    EXPECT_EQ(all.result, 1) << all.output;
    EXPECT_EQ(all.total, 100);
    EXPECT_EQ(all.failed, 0);
    EXPECT_EQ(all.saved.size(), 100u);
    EXPECT_EQ(ReadFile(out.path() / "all" / "i42.png"), kPng + "42");
    // With a hundred images waiting, the downloads may run side by side, but no more than 16
    // connections at once.
    EXPECT_LE(double_.PeakConnections(), 16);

    // The short limit makes the hanging picture fail within three seconds.
    const SSave some = Save(double_.Url("/some.html"), out.path(), "some", {"--resource-ms", "3000"});
    EXPECT_EQ(some.result, 2) << some.output;
    EXPECT_EQ(some.total, 8);
    // The five are the missing, the hanging, the cut, the looping and the eight-step picture. That
    // leaves "i1.png", the three-step and the seven-step one.
    EXPECT_EQ(some.failed, 5);
    // The local name comes from the reference in the page, the content from the end of the
    // redirects: "one.png" holds the bytes of "i7.png".
    EXPECT_EQ(ReadFile(out.path() / "some" / "one.png"), kPng + "7");
    // Both long chains start at a "0.png". The one of seven steps has the plain name, and the
    // failed one leaves no "0(1).png" behind.
    EXPECT_EQ(ReadFile(out.path() / "some" / "0.png"), kPng + "9");
    EXPECT_FALSE(fs::exists(out.path() / "some" / "0(1).png"));
    // A failed resource leaves no empty or partial file.
    for (const char* f : {"gone.png", "hang.png", "cut.png", "a.png"})
        EXPECT_FALSE(fs::exists(out.path() / "some" / f)) << f;
    EXPECT_TRUE(fs::exists(out.path() / "some.html"));
}

TEST(CapturePage, BadPagesEndInTimeWithoutAFile) {
    TempDir site;
    WriteFile(site.path() / "ok.html", "<html><body>ok</body></html>");
    WriteFile(site.path() / "empty.html", "");
    std::string binary;
    // 7919 is odd, so the products run through all 256 byte values, zero included, before they
    // repeat. The largest is about 554 million, which fits an int.
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) % 256);
    WriteFile(site.path() / "binary.html", binary);
    // At the 500 bytes a second set below, these 4,000 bytes take eight seconds, longer than the
    // page limit of 2.5.
    WriteFile(site.path() / "slow.html", std::string(4000, 'x'));
    // 21u << 20 is 22,020,096 bytes, more than a page may have, so it is refused although it is
    // served without fault.
    WriteFile(site.path() / "huge.html", "<html><body>" + std::string(21u << 20, 'h') + "</body></html>");
    WriteFile(site.path() / "broken.html", "<html><head><title>x</title><body><img src=\"a.png\" <p> lz_src <img src=\"b.png");
    SiteDouble double_(site.path());
    SiteAnswer hang;
    hang.hang = true;
    double_.Answer("/hang.html", hang);
    // An error answer brings a readable page with it, which still must not be saved as the one
    // asked for.
    SiteAnswer refused;
    refused.status = 500;
    refused.hasBody = true;
    refused.body = "<html><body>server error</body></html>";
    double_.Answer("/error.html", refused);
    SiteAnswer drop;
    drop.drop = true;
    double_.Answer("/drop.html", drop);
    SiteAnswer slow;
    slow.bytesPerSecond = 500;
    double_.Answer("/slow.html", slow);
    SiteAnswer loopA, loopB;
    loopA.status = loopB.status = 302;
    loopA.location = "/loop-b.html";
    loopB.location = "/loop-a.html";
    double_.Answer("/loop-a.html", loopA);
    double_.Answer("/loop-b.html", loopB);
    TempDir out;
    // The expected result for each path. An empty page and one of arbitrary bytes count as pages,
    // since they arrived whole; a page that did not arrive whole gives 0.
    const struct {
        std::string path;
        int result;
    } cases[] = {{"/missing.html", 0}, {"/error.html", 0}, {"/hang.html", 0}, {"/drop.html", 0},
                 {"/slow.html", 0},    {"/loop-a.html", 0}, {"/huge.html", 0}, {"/ok.html", 1},
                 {"/empty.html", 1},   {"/binary.html", 1}, {"/broken.html", 1}};
    for (const auto& c : cases) {
        const std::string name = fs::path(c.path).stem().string();
        // A page whose direct transfer fails is then tried in the hidden browser, which has a
        // limit of its own. Both are set short so that the failing cases end soon.
        const SSave s = Save(double_.Url(c.path), out.path(), name, {"--page-ms", "2500", "--browser-ms", "500"});
        EXPECT_EQ(s.result, c.result) << c.path << "\n" << s.output;
        // The exit status is 0 when a page was saved and 1 when not, and the next check ties the
        // page's file to the same condition.
        EXPECT_EQ(s.status, c.result ? 0 : 1) << c.path;
        EXPECT_EQ(fs::exists(out.path() / (name + ".html")), c.result != 0) << c.path;
    }
    // The broken page is saved as it came: a value whose tag never closes is no reference.
    EXPECT_NE(ReadFile(out.path() / "broken.html").find("<img src=\"a.png\" <p> lz_src <img src=\"b.png"),
              std::string::npos);
}

TEST(CapturePage, ReferencesWithBlanksQueriesAndNonAsciiNames) {
    TempDir site;
    WriteFile(site.path() / "img/a b.png", kPng + "1");
    WriteFile(site.path() / "图片/中文.png", kPng + "2");
    WriteFile(site.path() / "img/q.png", kPng + "3");
    // Such a long query must neither stop the request nor get into the local file name.
    const std::string longQuery(10000, 'q');
    WriteFile(site.path() / "page.html",
              "<html><body><img src=\"img/a b.png\"><img src=\"图片/中文.png#top\"><img src=\"img/q.png?" + longQuery +
                  "\"><img src=\"img/q.png?x=1&amp;y=2\"></body></html>");
    SiteDouble double_(site.path());
    TempDir out;
    const SSave s = Save(double_.Url("/page.html"), out.path(), "p");
    EXPECT_EQ(s.result, 1) << s.output;
    // The two "q.png" references differ in their query and so are two resources, saved as "q.png"
    // and "q(1).png".
    EXPECT_EQ(s.total, 4);
    EXPECT_EQ(ReadFile(out.path() / "p" / "a b.png"), kPng + "1");
    // The fragment "#top" is neither asked for nor part of the name, and the Chinese name is kept
    // as it is.
    EXPECT_EQ(ReadFile(out.path() / "p" / "中文.png"), kPng + "2");
    EXPECT_EQ(ReadFile(out.path() / "p" / "q.png"), kPng + "3");
    EXPECT_EQ(ReadFile(out.path() / "p" / "q(1).png"), kPng + "3");
}

TEST(CapturePage, SystemProxySeesEveryRequest) {
    SiteDouble site(kData / "styles");
    const std::wstring proxy = L"127.0.0.1:" + std::to_wstring(site.Proxy().Port());
    HKEY key = nullptr;
    // The proxy is set in the user's Internet Settings before the capture starts, because the
    // program is a process of its own and gets no proxy option from the test.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD on = 1;
    RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof(on));
    // The size of a text value is in bytes and includes the closing zero, hence one character more
    // than the text has.
    RegSetValueExW(key, L"ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(proxy.c_str()),
                   static_cast<DWORD>((proxy.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    TempDir out;
    const SSave s = Save(site.Url("/index.html"), out.path(), "p");
    EXPECT_EQ(s.result, 1) << s.output;
    // The site's own server must see no request: one that went past the proxy would show up here.
    EXPECT_TRUE(site.Server().Requests().empty());
    // The page, its five resources and the sheets' own eleven.
    EXPECT_EQ(site.Proxy().Requests().size(), 1u + 5u + 9u);
    // A proxy is asked with the full address, where a server would get the path alone.
    for (const auto& r : site.Proxy().Requests()) EXPECT_EQ(r.target.rfind(site.Url("/"), 0), 0u) << r.target;
}

TEST(CapturePage, LocalFilesOnlyForLocalPages) {
    TempDir secret;
    WriteFile(secret.path() / "secret.txt", "private");
    TempDir site;
    const std::string fileRef = "file://" + (secret.path() / "secret.txt").string();
    WriteFile(site.path() / "remote.html", "<html><body><img src=\"" + fileRef + "\"><img src=\"../../x/evil.png\"></body></html>");
    SiteDouble double_(site.path());
    TempDir out;
    const SSave remote = Save(double_.Url("/remote.html"), out.path(), "r");
    // The file reference is not counted as a resource and stays in the page as it was. The one
    // counted is "evil.png", whose steps up end at the site's root.
    EXPECT_EQ(remote.total, 1) << remote.output;
    EXPECT_NE(ReadFile(out.path() / "r.html").find(fileRef), std::string::npos);
    EXPECT_FALSE(fs::exists(out.path() / "r" / "secret.txt"));

    // A local page copies its own files, and file:/// references.
    fs::copy(kData / "local", site.path() / "local");
    // The same reference as in the remote page; here the page is a local file, and the reference
    // is followed.
    WriteFile(site.path() / "local/abs.html", "<html><body><img src=\"" + fileRef + "\"></body></html>");
    const SSave local = Save((site.path() / "local/page.html").string(), out.path(), "l");
    EXPECT_EQ(local.result, 1) << local.output;
    EXPECT_EQ(local.total, 3);
    EXPECT_EQ(ReadFile(out.path() / "l" / "pic.png"), kPng);
    EXPECT_EQ(ReadFile(out.path() / "l" / "pic(1).png"), kPng);
    // The page has already taken "pic.png" and "pic(1).png", so the sheet's picture gets the next
    // number.
    EXPECT_NE(ReadFile(out.path() / "l" / "style.css").find("url(\"pic(2).png\")"), std::string::npos);
    const SSave abs = Save("file://" + (site.path() / "local/abs.html").string(), out.path(), "a");
    EXPECT_EQ(abs.result, 1) << abs.output;
    EXPECT_EQ(ReadFile(out.path() / "a" / "secret.txt"), "private");
    // Nothing was written outside the output's folders.
    for (const auto& f : fs::recursive_directory_iterator(out.path()))
        EXPECT_EQ(f.path().string().rfind(out.str(), 0), 0u);
}

TEST(CapturePage, HiddenBrowserTakesTheTopDocument) {
    TempDir out;
    // "--browser" has the hidden browser load the page, where the other tests here start with a
    // direct transfer.
    const SSave s = Save((kData / "browser/frames.html").string(), out.path(), "b", {"--browser"});
    ASSERT_EQ(s.result, 1) << s.output;
    const std::string page = ReadFile(out.path() / "b.html");
    EXPECT_NE(page.find("<p>top page</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("src=\"./b/inner.html\""), std::string::npos);
    // The frame's document and the picture; the frame is saved as a resource of the page and does
    // not take its place.
    EXPECT_EQ(s.total, 2);
    EXPECT_EQ(ReadFile(out.path() / "b" / "pic.png"), kPng);

    // On a real X server, with the displayed browser control.
    if (vemo::test::RunProgram("/bin/sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) return;
    int status = -1;
    const std::string shown = ProgramOutput(
        "/bin/sh",
        {"-c", "unset VEMO_HEADLESS; " + vemo::test::displayed::OnOwnXServer(
                   "'" + (vemo::test::TestBinDir() / "host-citeforge-capture").string() + "' page '" +
                       (kData / "browser/frames.html").string() + "' '" + out.str() + "/' shown --browser",
                   "1280x1024x24")},
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(shown.find("result 1\nresources total 2 failed 0\n"), std::string::npos) << shown;
    // Once the folder name is made the same, the displayed and the headless page must agree to the
    // byte.
    EXPECT_EQ(std::regex_replace(ReadFile(out.path() / "shown.html"), std::regex("\\./shown/"), "./b/"), page);
}

// A remote page whose direct transfer fails (its server drops the downloader's requests) comes
// from the hidden browser. On a display the web engine loads it as a browser does, its script
// runs, and the saved page holds the text the script built; headless the browser control takes
// the page's document as the server sends it, without running it.
TEST(CapturePage, ARemotePageWhoseTransferFailsIsSavedAsTheBrowserShowsIt) {
    vemo::test::LoopbackHttpServer site;
    // The answer depends on who asks: a request whose agent contains "MSIE 6.0" is dropped, which
    // makes the direct transfer fail, and other clients get the page.
    site.Route("/scripted.html", [](const vemo::test::HttpRequest& r) {
        const auto agent = r.headers.find("user-agent");
        if (agent != r.headers.end() && agent->second.find("MSIE 6.0") != std::string::npos) {
            vemo::test::HttpResponse dropped;
            dropped.drop = true;
            return dropped;
        }
        // The script computes its number, so "built by script 42" stands nowhere in the source. It
        // can be in the saved page only if the script ran.
        return vemo::test::HttpResponse::Answer(
            200,
            "<html><head><title>t</title></head><body><p id=\"t\">waiting</p><script>"
            "document.getElementById('t').textContent = 'built by script ' + (6 * 7);</script></body></html>",
            "text/html; charset=utf-8");
    });
    TempDir out;
    const SSave headless = Save(site.Url("/scripted.html"), out.path(), "plain");
    ASSERT_EQ(headless.result, 1) << headless.output;
    // The text is searched with the tags around it, so that what matters is the content of the
    // paragraph, not of the script.
    EXPECT_NE(ReadFile(out.path() / "plain.html").find(">waiting</p>"), std::string::npos);

    // The displayed half needs an X server; if Needs says no, the test ends after the headless
    // half.
    if (!vemo::test::Needs(vemo::test::displayed::OnPath("Xvfb"), "Xvfb")) return;
    int status = -1;
    const std::string shown = ProgramOutput(
        "/bin/sh",
        {"-c", "unset VEMO_HEADLESS; " + vemo::test::displayed::OnOwnXServer(
                   "'" + (vemo::test::TestBinDir() / "host-citeforge-capture").string() + "' page '" + site.Url("/scripted.html") +
                       "' '" + out.str() + "/' shown --browser-ms 30000",
                   "1280x1024x24")},
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(shown.find("result 1\n"), std::string::npos) << shown;
    const std::string page = ReadFile(out.path() / "shown.html");
    EXPECT_NE(page.find(">built by script 42</p>"), std::string::npos) << page;
    // The old text must be gone as well, which shows that the markup was taken after the script
    // and not before it.
    EXPECT_EQ(page.find(">waiting</p>"), std::string::npos) << page;
}

TEST(CapturePage, CharsetsOverTheWire) {
    TempDir site;
    fs::copy(kData / "charset", site.path());
    SiteDouble double_(site.path());
    TempDir out;
    // The charset named by the server's header, if there is one, and the code page the saved file
    // must be readable in.
    const struct {
        std::string file, headerCharset;
        unsigned codePage;
    } cases[] = {
        {"gbk-nodecl.html", "", 54936},
        {"gbk-meta.html", "gbk", 54936},
        {"gb2312-upper.html", "", 936},
        {"utf8-bom.html", "utf-8", CP_UTF8},
        {"utf16le.html", "", CP_UTF8},
    };
    // The same whatever the system's ANSI code page.
    for (const char* ansi : {"", "936", "1252"}) {
        // The capture is a child process and inherits the variable, so it has to be set before
        // Save.
        if (*ansi) setenv("VEMO_ANSI_CODEPAGE", ansi, 1);
        else unsetenv("VEMO_ANSI_CODEPAGE");
        for (const auto& c : cases) {
            double_.SetPageCharset(c.headerCharset);
            // The code page is part of the name, as in "gbk-meta936", so no run reads the file of
            // an earlier one.
            const std::string name = fs::path(c.file).stem().string() + ansi;
            const SSave s = Save(double_.Url("/" + c.file), out.path(), name);
            EXPECT_EQ(s.result, 1) << c.file << s.output;
            const std::wstring text = vemo::text::ConvertCodePage(ReadFile(out.path() / (name + ".html")), c.codePage);
            EXPECT_NE(text.find(L"中文页面，这是一个测试。"), std::wstring::npos) << c.file << " " << ansi;
        }
    }
    // The last pass leaves 1252 in the environment, which later tests must not inherit.
    unsetenv("VEMO_ANSI_CODEPAGE");
}

TEST(CapturePage, DebianDocumentationPage) {
    SiteDouble site(kData / "debian");
    TempDir out;
    const SSave s = Save(site.Url("/html/libxslt-extra.html"), out.path(), "extra");
    // 2, because six of the nine resources are saved and three are not; the page is kept all the
    // same.
    EXPECT_EQ(s.result, 2) << s.output;
    EXPECT_EQ(s.total, 9);
    EXPECT_EQ(s.failed, 3);  // the three pictures the package does not ship
    // The picture lies one folder above the page on the site, yet it is saved in the one flat
    // resource folder.
    EXPECT_EQ(ReadFile(out.path() / "extra" / "redhat.gif"), ReadFile(kData / "debian/redhat.gif"));
    EXPECT_NE(ReadFile(out.path() / "extra.html").find("src=\"./extra/left.png\""), std::string::npos);
    // Reached through a redirect, its references resolve where the page was found.
    SiteAnswer moved;
    moved.status = 301;
    moved.location = "/html/libxslt-extra.html";
    site.Answer("/latest", moved);
    const SSave redirected = Save(site.Url("/latest"), out.path(), "latest");
    EXPECT_EQ(redirected.result, 2) << redirected.output;
    // The same three failures as before. Resolved against "/latest", "left.png" would be looked
    // for in the site's root, while it lies in "/html/", and more would fail.
    EXPECT_EQ(redirected.failed, 3);
    EXPECT_EQ(ReadFile(out.path() / "latest" / "left.png"), ReadFile(kData / "debian/html/left.png"));
}

}  // namespace
