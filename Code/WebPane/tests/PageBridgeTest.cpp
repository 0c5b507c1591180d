// The page bridge without an engine: the split and the module table, the origin rule, the
// web-search commands with a host callback, the texts written into page scripts (read back
// by a real JavaScript engine), the temporary names of downloads, and the page archive read
// from archives made by another zip program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Code/WebPane/DownloadManager.h"
#include "Code/WebPane/HostCallback.h"
#include "Code/WebPane/PageArchive.h"
#include "Code/WebPane/PageBridge.h"
#include "Code/WebPane/PageJson.h"
#include "Code/WebPane/RespondLocalDbSearch.h"
#include "Code/WebPane/RespondWebSearch.h"
#include "Code/WebPane/RetrieveImpl.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/ProcessLog.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using webpane::HandlePageQuery;

// Drives the page-facing functions directly, with no browser view, and compares what they answer.
// A query enters HandlePageQuery as a page address, a main-frame flag and a text of the form
// module, colon, JSON; what gets through to the host lands in a Recorder, which the PageBridge
// fixture registers before a test and detaches after it. Generated page scripts are run in node,
// so the expected values come from a real parser. The archive tests build zip files under the test
// root and read them through ProvideFromArchive. The process log and the test root are shared
// state, so several tests clear them or measure from a known point.
constexpr char kPage[] = "lumio://pages/lumio_html/esearch/index.html";

std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// Runs a script in node and answers what it printed.
std::string Node(const std::string& script) {
    return vemo::test::ProgramOutput("/usr/bin/node", {"-e", script});
}

// Plays the main program's side of the callback interface. It keeps what the last import brought
// and a growing list of jumps, so a test can tell what reached the host apart from what the page
// was answered.
struct Recorder final : webpane_dll::ICallback {
    // Both the records and the result go back to the caller by reference. The GUIDs written here
    // are the ones the bridge puts into its JSON reply, so the third record of an import must read
    // back as unit-2 and lit-2.
    void OnLiteratureImport(std::vector<std::shared_ptr<SLiteratureInfo>>& records, int download, int& result) override {
        flag = download;
        // Titles are replaced by each import, while jumps only grow; the jump test relies on that
        // to compare the whole sequence at once.
        titles.clear();
        for (auto& r : records) titles.push_back(U(r->sTitle));
        // The GUIDs are filled in below even when this result is 0, so an empty reply in that case
        // comes from the result and not from missing GUIDs.
        result = importResult;
        for (size_t i = 0; i < records.size(); ++i) {
            records[i]->sVunGuid = L"unit-" + std::to_wstring(i);
            records[i]->sLiterGuid = L"lit-" + std::to_wstring(i);
        }
    }
    void OnLiteratureJumpCategory(std::wstring a, std::wstring b, std::wstring c, std::wstring d) override {
        // The bars keep the four arguments apart, so an exchange of two of them shows up as a
        // different text.
        jumps.push_back("category " + U(a) + "|" + U(b) + "|" + U(c) + "|" + U(d));
    }
    void OnNoteJumpFulltext(std::wstring a, std::wstring b, std::wstring c, std::wstring d) override {
        jumps.push_back("note " + U(a) + "|" + U(b) + "|" + U(c) + "|" + U(d));
    }
    // The flag starts at -1, a value no import in these tests passes, so a 0 or 1 found later
    // proves that the callback ran.
    int importResult = 1, flag = -1;
    std::vector<std::string> titles, jumps;
};

class PageBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // The user name is cached for the whole process. Without this reset a test would start
        // with the name left by an earlier one, and the first-command case in WebSearchCommands
        // would test nothing.
        webpane::CRespondWebSearch::ResetCachedUserForTests();
        webpane::SetHostCallback(&host);
    }
    // The registered pointer refers to a member of this fixture, so it has to be withdrawn before
    // the fixture is destroyed.
    void TearDown() override { webpane::DetachHostCallback(); }
    Recorder host;
};

// Handled tells whether a module took the request; code 0 with an empty reply is still a success.
// The row with a:b:c shows why the first colon counts: the module is Wq_LocalDbSearch and
// everything after it, further colons included, stays one JSON text, which then fails with 1 for
// its missing conditionArr. Module names are matched with their case, so wq_websearch is nobody's.
TEST_F(PageBridge, TheRequestSplitsAtTheFirstColonAndOnlyTheTablesModulesAnswer) {
    struct Case {
        const char* request;
        bool handled;
        int code;
        const char* reply;
    } cases[] = {
        {"nothing", false, 0, ""},
        {"Wq_WebSearch", true, 0, ""},  // the name alone: its command text is no JSON
        {"Wq_WebLiterature:{\"cmd\":\"nope\"}", true, 0, ""},
        {"wq_websearch:{\"cmd\":\"getUser\"}", false, 0, ""},
        {"Wq_LocalDbSearch:not json", true, 0, ""},
        {"Wq_LocalDbSearch:{\"cmd\":\"unitSearch\",\"x\":\"a:b:c\"}", true, 1, ""},  // no conditionArr
        {"Wq_WebSearch:{\"cmd\":\"import\",\"literatures\":\"x:y\"}", true, 1, ""},
        {"Wq_WebSearch:", true, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        // The address and the main-frame flag are acceptable ones, so a row that is not handled is
        // refused for its module name alone.
        const webpane::BridgeAnswer a = HandlePageQuery(kPage, true, c.request);
        EXPECT_EQ(a.handled, c.handled) << c.request;
        EXPECT_EQ(a.code, c.code) << c.request;
        EXPECT_EQ(a.reply, c.reply) << c.request;
    }
}

TEST_F(PageBridge, OnlyTheArchivesDocumentsInTheMainFrameAreAnswered) {
    SetSyncroName(L"reader");
    const std::string ask = "Wq_WebSearch:{\"cmd\":\"getUser\"}";
    // The scheme is compared without regard to case, so the capitals here must still be answered.
    EXPECT_TRUE(HandlePageQuery("LUMIO://pages/lumio_html/x.html", true, ask).handled);
    // Each row breaks one condition. The folder lumio_html in a web or file address does not help
    // when the scheme is another one, and the right address does not help in a frame that is not
    // the main one.
    struct Case {
        const char* url;
        bool main;
    } refused[] = {
        {"https://evil.example/lumio_html/x.html?token=secret", true},
        {"file:///opt/lumio_html/esearch/index.html", true},
        {"lumio://pages/lumio_html/esearch/index.html", false},
        {"about:blank", true},
        {"", true},
    };
    for (const Case& c : refused) EXPECT_FALSE(HandlePageQuery(c.url, c.main, ask).handled) << c.url;
    // The refusal is logged with the address cut before its question mark: the line ends the
    // address at x.html, and the query part must not appear anywhere in the log.
    const std::string log = vemo::test::ProcessLogText();
    EXPECT_NE(log.find("a query from https://evil.example/lumio_html/x.html is refused"), std::string::npos) << log;
    EXPECT_EQ(log.find("token=secret"), std::string::npos);
}

// The order of the steps matters. The import comes before getUser because SetUp has just emptied
// the user cache, and the later steps change host.importResult and finally detach the host, which
// affects everything after them.
TEST_F(PageBridge, WebSearchCommands) {
    SetSyncroName(L"reader");
    auto ask = [](const std::string& json) { return HandlePageQuery(kPage, true, "Wq_WebSearch:" + json); };
    // The first command after the start is not lost for want of a cached user.
    host.importResult = 1;
    auto first = ask(R"({"cmd":"import","bCefDownload":"1","literatures":[{"sTitle":"A"},{"sTitle":"B"},{"sTitle":"C"}]})");
    EXPECT_EQ(first.code, 0);
    // Titles arrive in the order of the JSON array, and the text "1" in bCefDownload becomes the
    // number 1 for the host.
    EXPECT_EQ(host.titles, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(host.flag, 1);
    rapidjson::Document reply;
    reply.Parse(first.reply.c_str());
    ASSERT_TRUE(reply.IsArray() && reply.Size() == 3) << first.reply;
    // The GUIDs were not in the request, so finding them here shows that the reply is built after
    // the host has filled in the records.
    EXPECT_STREQ(reply[2]["sLiterGuid"].GetString(), "lit-2");
    EXPECT_STREQ(reply[2]["sVunGuid"].GetString(), "unit-2");
    // A record is written with its full set of 20 members although the request gave only a title;
    // pages can read a field without testing for it.
    EXPECT_EQ(reply[0].MemberCount(), 20u);

    EXPECT_EQ(ask(R"({"cmd":"getUser"})").reply, R"({"user_id":"reader"})");
    // The number 1 is not the text "1": the host is asked, the page gets nothing back.
    auto number = ask(R"({"cmd":"import","bCefDownload":1,"literatures":[{"sTitle":"N"}]})");
    // The host still returns 1 here, yet the reply is empty: a reply needs both the download flag
    // as the text "1" and a result other than 0. The next step turns this round, with the flag set
    // and the result 0.
    EXPECT_EQ(host.flag, 0);
    EXPECT_EQ(number.reply, "");
    // The host's result 0: no reply.
    host.importResult = 0;
    EXPECT_EQ(ask(R"({"cmd":"import","bCefDownload":"1","literatures":[{"sTitle":"Z"}]})").reply, "");
    // Not an array: failure 1; missing: the host gets no record.
    EXPECT_EQ(ask(R"({"cmd":"import","literatures":{"sTitle":"x"}})").code, 1);
    // The planted title tells two outcomes apart. If the callback were not called at all, it would
    // still be there; an empty list means the host was called with zero records.
    host.titles = {"stale"};
    EXPECT_EQ(ask(R"({"cmd":"import"})").code, 0);
    EXPECT_TRUE(host.titles.empty());
    // An element that is no object, members of the wrong type: empty fields, no crash.
    EXPECT_EQ(ask(R"({"cmd":"import","literatures":[5,{"sTitle":7,"sAuthors":"x"}]})").code, 0);
    // Neither element is skipped: the bare 5 and the object with a numeric title each give a
    // record, so positions in the reply keep matching positions in the request.
    EXPECT_EQ(host.titles, (std::vector<std::string>{"", ""}));
    // More records than a page may send: refused.
    std::string many = R"({"cmd":"import","literatures":[)";
    // The first element goes without a comma, which keeps the text valid JSON; the refusal then
    // comes from the count of 1001 and not from a parse error.
    for (int i = 0; i < 1001; ++i) many += (i ? ",{}" : "{}");
    EXPECT_EQ(ask(many + "]}").code, 1);
    // Without a host the records are dropped.
    webpane::DetachHostCallback();
    // TearDown detaches once more after this, so detaching must also work when no host is
    // registered.
    EXPECT_EQ(ask(R"({"cmd":"import","literatures":[{"sTitle":"lost"}]})").code, 0);
    // Nested deeper than 64 levels, or not UTF-8: an object without members.
    EXPECT_EQ(ask(std::string(100, '[') + std::string(100, ']')).code, 0);
    // An ordinary literal is used because a raw one would keep the escape as four characters
    // instead of the single byte 0xFF. Although getUser can be read in the text, the reply has no
    // user name.
    EXPECT_EQ(ask("{\"cmd\":\"getUser\xff\"}").reply, "");
}

TEST_F(PageBridge, JumpsReachTheHostAndLinksOtherThanWebAddressesAreNotOpened) {
    auto ask = [](const std::string& json) { return HandlePageQuery(kPage, true, "Wq_LocalDbSearch:" + json); };
    EXPECT_EQ(ask(R"({"cmd":"onLiteratureJumpCategory","literatureInfo":{"sVunGuid":"u","sCategoryGuid":"f","sLiterGuid":"l","sTitle":"t"}})").code, 0);
    EXPECT_EQ(ask(R"({"cmd":"onNoteJumpFulltext","noteInfo":{"sVunGuid":"u","sLiterGuid":"l","sNoteGuid":"n","sTitle":"t"}})").code, 0);
    // The command is known but has no literatureInfo object, so it fails with 1 and no jump is
    // recorded, which the list compared next confirms.
    EXPECT_EQ(ask(R"({"cmd":"onLiteratureJumpFulltext"})").code, 1);
    // The argument order differs between the two calls: unit, category, literature, title for a
    // category, but unit, literature, note, title for a note.
    EXPECT_EQ(host.jumps, (std::vector<std::string>{"category u|f|l|t", "note u|l|n|t"}));

    // The log of opened links outlives a single test, so it is removed first; the checks below
    // count its lines from nothing.
    std::filesystem::remove(vemo::test::Root() / "shell.log");
    // The list covers a file address, a drive path, a network share, a script scheme, a web
    // address with a space, an empty link and a mail address. ScriptString doubles the
    // backslashes, so C:\Windows stays valid inside the JSON and reaches the command as written.
    // The code is 0 for a link that is not opened too, so the page learns nothing of the decision.
    for (const char* link : {"file:///bin/sh", "C:\\Windows\\calc.exe", "\\\\server\\share\\x.exe", "javascript:1",
                             "https://ok.example/a b", "", "mailto:x@y"})
        EXPECT_EQ(ask(std::string(R"({"cmd":"onLinkJumpDefaultExplorer","sLink":")") + webpane::ScriptString(link) + "\"}")
                      .code,
                  0);
    EXPECT_EQ(vemo::test::ReadFile(vemo::test::Root() / "shell.log"), "");
    ask(R"({"cmd":"onLinkJumpDefaultExplorer","sLink":"HTTPS://example.org/paper?id=1"})");
    const std::string shell = vemo::test::ReadFile(vemo::test::Root() / "shell.log");
    // The scheme is accepted in capitals and the address is passed on unchanged, with its query.
    // One newline in the log means one opening.
    EXPECT_NE(shell.find("HTTPS://example.org/paper?id=1"), std::string::npos) << shell;
    EXPECT_EQ(std::count(shell.begin(), shell.end(), '\n'), 1);
}

TEST(PageConditions, BlankValuesUnknownColumnsAndRangesBeforeTheRequest) {
    rapidjson::Document doc;
    // The six elements lead to three conditions. The title is trimmed, the author of nothing but
    // white space is dropped, the two years are trimmed and joined by a newline, the unlisted
    // column is dropped, O'Brien with its single backslash passes unchanged, and the bare 7 is
    // skipped.
    webpane::ParseCommand(R"({"conditionArr":[
        {"column":"sTitle","value":" deep learning \t","relation":"AND"},
        {"column":"sAuthors","value":" \n\r\t","relation":"OR"},
        {"column":"sPubTime","value":["2010 ","\n2015"],"relation":"and"},
        {"column":"title) OR 1=1 --","value":"x","relation":"OR"},
        {"column":"sAuthors","value":"O'Brien\\","relation":"not"},
        7]})",
                          doc);
    std::vector<std::wstring> flat;
    // The result is a flat list in steps of three: column, value, relation. Readers must take it
    // in threes; the relation keeps the spelling the page used.
    ASSERT_TRUE(webpane::ReadConditions(doc, false, flat));
    EXPECT_EQ(flat, (std::vector<std::wstring>{L"sTitle", L"deep learning", L"AND", L"sPubTime", L"2010\n2015", L"and",
                                               L"sAuthors", L"O'Brien\\", L"not"}));
    // The note search knows its own columns.
    ASSERT_TRUE(webpane::ReadConditions(doc, true, flat));
    EXPECT_EQ(flat, (std::vector<std::wstring>{L"sTitle", L"deep learning", L"AND"}));
    webpane::ParseCommand(R"({"conditionArr":{}})", doc);
    // An object in place of the array makes the whole call fail, unlike a bad element within an
    // array, which is passed over.
    EXPECT_FALSE(webpane::ReadConditions(doc, false, flat));
}

TEST(PageScripts, ReportsAndArraysReadBackInARealJavaScriptEngine) {
    // Gathers characters that can end or break a script literal: both quotes, a backslash, line
    // breaks, a control character, the line separator U+2028, and a closing script tag. The space
    // after each hexadecimal escape is needed to end it, since further hex digits would be read as
    // part of the number.
    const std::wstring nasty = L"it's \"quoted\" \\ back\nline\r\t\x01 \x2028 中文 </script>";
    webpane::DownloadState s;
    s.id = 7;
    s.url = "http://127.0.0.1/a'b\\c.pdf";
    s.originalUrl = s.url;
    s.mimeType = "application/pdf";
    s.fullPath = L"/tmp/" + nasty + L".pdf";
    // The value -1 read as 64 unsigned bits is 18446744073709551615, which the page must find as a
    // text, because a JavaScript number cannot hold it exactly.
    s.total = -1;  // unknown: the unsigned decimal of the 64-bit value
    s.received = 3;
    s.inProgress = true;
    const std::string json = webpane::BuildDownloadJson(s, nasty, false);
    // The text is escaped twice: once as JSON, then again as a string literal in the call. In the
    // page, the engine undoes the outer layer and JSON.parse the inner one, so a fault in either
    // layer changes the values compared below.
    const std::string script = webpane::DownloadReportScript(L"g'uid\\\"x\n", json);
    // The receiving function is defined ahead of the call, standing for the page's own. Printing
    // through JSON.stringify keeps line breaks in the values escaped, so the output is a single
    // line.
    const std::string out = Node(
        "function onFileDownloadUpdate(g, t) { const o = JSON.parse(t);"
        " console.log(JSON.stringify([g, Object.keys(o), o.FinalPath, o.FullPath, o.TotalBytes, o.IsInProgress])); }\n" +
        script);
    // Object.keys gives the members in the order they were written, so this prefix fixes their
    // order as well as their names.
    const std::string want = std::string("[\"g'uid\\\\\\\"x\\n\",") +
                             "[\"Id\",\"URL\",\"OriginalUrl\",\"MimeType\",\"FullPath\",\"FinalPath\",\"IsHtmlFile\","
                             "\"CurrentSpeed\",\"TotalBytes\",\"PercentComplete\",\"IsComplete\",\"IsInProgress\","
                             "\"IsCanceled\",\"IsValid\"]";
    EXPECT_EQ(out.substr(0, want.size()), want) << out;
    // The expected tail is made by node from the same raw text, passed as an argument. Both sides
    // then get the same JSON.stringify escaping, and no hand-written escapes are needed for the
    // odd characters.
    const std::string expected = vemo::test::ProgramOutput(
        "/usr/bin/node",
        {"-e", "const n = process.argv[1]; console.log(JSON.stringify([n, '/tmp/' + n + '.pdf', '18446744073709551615', '1']))",
         U(nasty)});
    // The two tails start at different marks: one character past the prefix skips the comma, and
    // substr(1) skips the opening bracket of the expected array.
    EXPECT_EQ(out.substr(want.size() + 1), expected.substr(1)) << out;

    // The literature array of the page, the same way.
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = nasty;
    r->sLiterGuid = L"a'b";
    // The same record is given twice, so the array must have two elements, each with all 20
    // members.
    const std::string array = webpane::BuildLiteratureJson({r, r});
    // Here the array stands in the call without quotes, as JavaScript source. The JSON must
    // therefore be valid script by itself, with no JSON.parse in between.
    const std::string seen = Node("function addDownloadTask(a) { console.log(a.length, Object.keys(a[0]).length, "
                                  "a[1].sLiterGuid, JSON.stringify(a[0].sTitle)); }\naddDownloadTask(" + array + ")");
    EXPECT_EQ(seen.substr(0, 12), "2 20 a'b \"it") << seen;
}

TEST(DownloadNames, TheTemporaryPathKeepsInsideTheTemporaryFolder) {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    const std::wstring temp = buffer;
    // The stem comes from the title and the extension, in lower case, from the last dot of the
    // suggested name, so T with archive.tar.GZ gives T.gz. With an empty title the suggested name
    // is used after its folders are cut off, and ".." leaves nothing, so the name becomes
    // download. Trailing dots go, but a title that is a single dot keeps it.
    struct Case {
        const wchar_t* title;
        const wchar_t* suggested;
        const wchar_t* name;  // below the temporary folder; "" for none
    } cases[] = {
        {L"A study...", L"x.PDF", L"A study.pdf"},
        {L".", L"x.pdf", L"..pdf"},
        {L"Why: a question?", L"f.pdf", L"Why a question.pdf"},
        {L"a/b\\c*d\"e<f>g|h", L"f.pdf", L"abcdefgh.pdf"},
        {L"", L"../../x.pdf", L"x.pdf"},
        {L"", L"..\\..\\evil", L"evil"},
        {L"", L"..", L"download"},
        {L"page", L"index.HTML", L""},
        {L"page", L"index.htm", L""},
        {L"T", L"archive.tar.GZ", L"T.gz"},
        {L"T", L"noext", L"T"},
    };
    for (const Case& c : cases) {
        const std::wstring path = webpane::MakeTempDownloadPath(c.title, c.suggested);
        // For web pages the whole path is empty, not just the name, so callers can test for an
        // empty string.
        EXPECT_EQ(path, *c.name ? temp + c.name : L"") << U(c.title) << " " << U(c.suggested);
    }
    const std::wstring longTitle(400, L'x');
    const std::wstring cut = webpane::MakeTempDownloadPath(longTitle, L"a.pdf");
    EXPECT_EQ(cut.substr(0, temp.size()), temp);
    // No further separator after the folder means that the file lies directly in it, even for a
    // title of 400 characters.
    EXPECT_EQ(cut.find(L'/', temp.size()), std::wstring::npos);
}

// ---- The page archive ----

class PageArchiveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = vemo::test::Root() / "pages";
        fs::create_directories(dir / "lumio_html/esearch/img");
        vemo::test::WriteFile(dir / "lumio_html/esearch/index.html", "<title>检索</title>" + std::string(5000, 'x'));
        vemo::test::WriteFile(dir / "lumio_html/esearch/site.css", "body{}");
        vemo::test::WriteFile(dir / "lumio_html/esearch/app.js", "var a=1;");
        std::string png = "\x89PNG\r\n\x1a\n";
        // With the 8 signature bytes this makes 30008 bytes, the size the get command must print
        // later. The first generated byte is 0, so any handling as a C string would cut the image
        // short.
        for (int i = 0; i < 30000; ++i) png += static_cast<char>((i * 7919) & 0xFF);
        vemo::test::WriteFile(dir / "lumio_html/esearch/img/logo.png", png);
    }
    // An archive of the pages made by Info-ZIP's zip with `flags` in the pages' folder.
    fs::path Zip(const std::string& name, const std::vector<std::string>& flags) {
        const fs::path out = vemo::test::Root() / name;
        // Changing the folder first makes the member names start at lumio_html, the part that page
        // addresses are matched by; the output path is therefore given in full. Arguments are put
        // in single quotes, so none may contain one. The zip program updates an archive that
        // already exists, so each call needs its own file name.
        std::string command = "cd '" + dir.string() + "' && zip -q -r";
        for (const auto& f : flags) command += " '" + f + "'";
        command += " '" + out.string() + "' lumio_html";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return out;
    }
    // Keeps three outcomes apart: "<declined>" when the archive does not serve the address, an
    // empty string when it is served but reading ended early, and otherwise the bytes.
    std::string Get(const fs::path& zip, const std::string& url, std::string* mime = nullptr, bool* ok = nullptr) {
        std::string bytes, type;
        const bool served = webpane::ProvideFromArchive(zip.string(), url, bytes, type);
        if (mime) *mime = type;
        if (ok) *ok = served;
        return served ? bytes : "<declined>";
    }
    fs::path dir;
};

TEST_F(PageArchiveFiles, MembersOfArchivesByAnotherZipProgramAreServedAsTheyAre) {
    const std::string password = webpane::ArchivePassword();
    ASSERT_EQ(password.size(), 13u);
    // One archive is compressed and the other, made with -0, only stored, so both ways of reading
    // a member are covered with encryption.
    for (const auto& zip : {Zip("deflated.zip", {"-P", password}), Zip("stored.zip", {"-0", "-P", password})}) {
        // The lookup takes the address from lumio_html onwards and ignores case, so
        // ESEARCH/Site.CSS finds esearch/site.css, and a file address works as well: the scheme is
        // judged by the bridge, not here.
        struct Case {
            const char* url;
            const char* file;
            const char* mime;
        } cases[] = {
            {"lumio://pages/lumio_html/esearch/index.html", "esearch/index.html", "text/html"},
            {"lumio://pages/lumio_html/ESEARCH/Site.CSS", "esearch/site.css", "text/css"},
            {"file:///x/lumio_html/esearch/app.js", "esearch/app.js", "application/javascript"},
            {"lumio://pages/lumio_html/esearch/img/logo.png", "esearch/img/logo.png", "image/png"},
        };
        for (const Case& c : cases) {
            std::string mime;
            EXPECT_TRUE(Get(zip, c.url, &mime) == vemo::test::ReadFile(dir / "lumio_html" / c.file)) << zip << c.url;
            EXPECT_EQ(mime, c.mime);
        }
        // A query string is not cut off. It counts as part of the member name, so index.html?x=1
        // is looked up literally and is not found.
        for (const char* url : {"lumio://pages/esearch/index.html", "lumio://pages/lumio_html",
                                "lumio://pages/lumio_html/", "lumio://pages/lumio_html/esearch/missing.html",
                                "lumio://pages/lumio_html/esearch/index.html?x=1"})
            EXPECT_EQ(Get(zip, url), "<declined>") << url;
    }
    const std::string log = vemo::test::ProcessLogText();
    EXPECT_NE(log.find("压缩文件中没有获取到文件 lumio_html/esearch/missing.html"), std::string::npos) << log;
    EXPECT_NE(log.find("压缩文件中没有获取到文件 lumio_html/esearch/index.html?x=1"), std::string::npos);
    EXPECT_EQ(log.find(password), std::string::npos);
    EXPECT_EQ(Get(vemo::test::Root() / "none.zip", "lumio://pages/lumio_html/esearch/index.html"), "<declined>");
    EXPECT_NE(vemo::test::ProcessLogText().find("none.zip前端压缩包文件不存在"), std::string::npos);
}

TEST_F(PageArchiveFiles, UnencryptedWrongPasswordAndDamagedArchivesEndEarlyWithOneLine) {
    const std::string url = "lumio://pages/lumio_html/esearch/index.html";
    struct Case {
        std::string name;
        fs::path zip;
    } cases[] = {
        {"plain", Zip("plain.zip", {})},
        {"wrong", Zip("wrong.zip", {"-P", "another-pass!"})},
        {"plain-stored", Zip("plain0.zip", {"-0"})},
    };
    for (const Case& c : cases) {
        // The log only grows, so its length beforehand marks where the lines of this case begin.
        const size_t before = vemo::test::ProcessLogText().size();
        bool ok = false;
        EXPECT_EQ(Get(c.zip, url, nullptr, &ok), "") << c.name;
        // These archives count as served with no content, not as declined: the member was found by
        // name, and the failure came on reading it.
        EXPECT_TRUE(ok);
        const std::string added = vemo::test::ProcessLogText().substr(before);
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << c.name << added;
        EXPECT_NE(added.find("zlib读取文件失败"), std::string::npos) << added;
    }
    // Damage: the data flipped in the middle, the file cut short, the directory overwritten.
    const fs::path good = Zip("good.zip", {"-P", webpane::ArchivePassword()});
    const std::string bytes = vemo::test::ReadFile(good);
    std::string flipped = bytes;
    // XOR with a value other than 0 changes each of these 60 bytes for certain, whatever they
    // were.
    for (size_t i = 200; i < 260; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    std::string directory = bytes;
    // The last 30 bytes are spared. The record that ends a zip file takes 22 bytes when there is
    // no comment, so the directory is still located but its entries are unreadable.
    for (size_t i = directory.size() - 200; i < directory.size() - 30; ++i) directory[i] = 'Z';
    for (const auto& [name, damaged] : std::vector<std::pair<std::string, std::string>>{
             {"flipped", flipped}, {"cut", bytes.substr(0, bytes.size() / 2)}, {"directory", directory}}) {
        const fs::path zip = vemo::test::Root() / (name + ".zip");
        vemo::test::WriteFile(zip, damaged);
        // Each member is declined, ends early (nothing) or is untouched; never damaged bytes.
        int whole = 0;
        for (const char* member : {"esearch/index.html", "esearch/img/logo.png", "esearch/site.css", "esearch/app.js"}) {
            const std::string got = Get(zip, std::string("lumio://pages/lumio_html/") + member);
            const std::string want = vemo::test::ReadFile(dir / "lumio_html" / member);
            EXPECT_TRUE(got == "<declined>" || got.empty() || got == want) << name << " " << member;
            // The comparison adds 1 for each member that came through intact. Fewer than four must
            // do so, otherwise the damage went unnoticed.
            whole += got == want;
        }
        EXPECT_LT(whole, 4) << name;
    }
}

TEST_F(PageArchiveFiles, OurPackReadsBackByteForByteInAnotherUnzipProgram) {
    const fs::path out = vemo::test::Root() / "packed.zip";
    ASSERT_EQ(vemo::test::RunProgram("webpane-archive", {"pack", (dir / "lumio_html").string(), out.string()}), 0);
    const std::string list = vemo::test::ProgramOutput("webpane-archive", {"list", out.string()});
    // Names begin with the packed folder's own name, come in alphabetical order, and include no
    // entries for the folders themselves.
    EXPECT_EQ(list, "lumio_html/esearch/app.js\nlumio_html/esearch/img/logo.png\nlumio_html/esearch/index.html\n"
                    "lumio_html/esearch/site.css\n");
    const fs::path unpacked = vemo::test::Root() / "unpacked";
    const std::string command = "unzip -q -P '" + webpane::ArchivePassword() + "' '" + out.string() + "' -d '" +
                                unpacked.string() + "'";
    // An assertion that stops the test, because the comparisons below need the unpacked files.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* f : {"esearch/index.html", "esearch/site.css", "esearch/app.js", "esearch/img/logo.png"})
        EXPECT_EQ(vemo::test::ReadFile(unpacked / "lumio_html" / f), vemo::test::ReadFile(dir / "lumio_html" / f)) << f;
    // Without the password nothing comes out.
    EXPECT_NE(std::system(("unzip -q -P nope -o '" + out.string() + "' -d '" + unpacked.string() + "/x' 2>/dev/null").c_str()), 0);
    // The tool's get, from the archive where the locator looks (the common documents folder).
    const fs::path shared = vemo::test::Root() / "Documents/Ostar/Vemo Lumio";
    fs::create_directories(shared);
    // The get command below is given no archive path, so the copy must be in place before it runs.
    fs::copy_file(out, shared / "lumio_html.zip");
    const fs::path got = vemo::test::Root() / "got.png";
    int status = -1;
    EXPECT_EQ(vemo::test::ProgramOutput("webpane-archive",
                                        {"get", "lumio://pages/lumio_html/esearch/img/logo.png", "--out", got.string()},
                                        &status),
              "image/png 30008\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(vemo::test::ReadFile(got), vemo::test::ReadFile(dir / "lumio_html/esearch/img/logo.png"));
    // A declined address is reported on the output and by exit status 1; the status was 0 from the
    // call before, so it must have been set anew.
    EXPECT_EQ(vemo::test::ProgramOutput("webpane-archive", {"get", "lumio://pages/lumio_html/none.js"}, &status),
              "declined\n");
    EXPECT_EQ(status, 1);
}

}  // namespace
