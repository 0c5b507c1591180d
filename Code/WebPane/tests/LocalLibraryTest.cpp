// The pages' local-library commands and full-text downloads against the real data server
// under the test's root: seeded units, folders, records and notes; downloads fetched by the
// page window's browser from a loopback server and copied into the units' folders.
#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>

#include "Code/WebPane/DownloadManager.h"
#include "Code/WebPane/PageBridge.h"
#include "Code/WebPane/RespondWebSearch.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Header/WebPane/IWebPane.h"
#include "Platform/Browser/Browser.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
namespace browser = vemo::platform::browser;
using vemo::test::HttpResponse;

const std::string kUser = "reader";
constexpr char kPage[] = "lumio://pages/lumio_html/localsearch/index.html";

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// A field of the UI trace as it was before the trace escaped it.
std::string Unescaped(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

Json::Value Parse(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
    return v;
}

// One local-library command through the bridge; the reply parsed when it is JSON.
struct Reply {
    int code = -99;
    std::string text;
    Json::Value json;
};
Reply Ask(const std::string& module, const Json::Value& command) {
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    const auto a = webpane::HandlePageQuery(kPage, true, module + ":" + Json::writeString(w, command));
    Reply r;
    r.code = a.handled ? a.code : -1;
    r.text = a.reply;
    r.json = Parse(a.reply);
    return r;
}
Reply Local(const Json::Value& command) { return Ask("Wq_LocalDbSearch", command); }

Json::Value Condition(const std::string& column, const Json::Value& value, const std::string& relation) {
    Json::Value c;
    c["column"] = column;
    c["value"] = value;
    c["relation"] = relation;
    return c;
}

class LocalLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        SetSyncroName(W(kUser));
        int status = -1;
        const std::string out = vemo::test::ProgramOutput(
            "host-vemolumio-seed", {"--user", kUser, "--units", "2", "--folders", "2", "--records", "25", "--notes", "6"},
            &status);
        ASSERT_EQ(status, 0) << out;
        seed = Parse(out);
        ASSERT_EQ(seed["units"].size(), 2u) << out;
        unit = seed["units"][0]["guid"].asString();
    }
    Json::Value Search(const std::string& cmd, const Json::Value& conditions, const Json::Value& start = "0",
                       const Json::Value& count = "100") {
        Json::Value c;
        c["cmd"] = cmd;
        c["vunGuid"] = unit;
        c["conditionArr"] = conditions;
        c["bRecycle"] = 0;
        if (!start.isNull()) c["start"] = start;
        if (!count.isNull()) c["count"] = count;
        return c;
    }
    int Total(const std::string& cmd, const Json::Value& conditions) {
        Reply r = Local(Search(cmd, conditions));
        EXPECT_EQ(r.code, 0);
        return std::atoi(r.text.c_str());
    }

    recordvault_test::VaultWithSwitchboard vault;
    Json::Value seed;
    std::string unit;
};

TEST_F(LocalLibrary, UnitsPathsAndFolderPathsOfTheSignedInUser) {
    Json::Value c;
    c["cmd"] = "getAllVun";
    Reply units = Local(c);
    ASSERT_EQ(units.code, 0);
    std::set<std::string> listed;
    for (const auto& u : units.json) {
        EXPECT_EQ(u.getMemberNames(), (std::vector<std::string>{"sVunGuid", "sVunName"}));
        listed.insert(u["sVunGuid"].asString() + "=" + u["sVunName"].asString());
    }
    for (const auto& u : seed["units"]) EXPECT_EQ(listed.count(u["guid"].asString() + "=" + u["name"].asString()), 1u);

    c["cmd"] = "getUserSyncroPath";
    EXPECT_EQ(Local(c).json["UserSyncroPath"].asString(), U(GetSyncPath()) + kUser);

    const Json::Value& folder = seed["units"][0]["folders"][1];
    c = Json::Value();
    c["cmd"] = "onLiteratureQueryCategoryFullpath";
    c["sVunGuid"] = unit;
    c["sCategoryGuid"] = folder["guid"];
    const std::string path = Local(c).json["sCategoryFullpath"].asString();
    EXPECT_NE(path.find(folder["name"].asString()), std::string::npos) << path;
}

TEST_F(LocalLibrary, SearchesPageThroughTheMatchesWithTotalsThatMatchTheRows) {
    const Json::Value none(Json::arrayValue);
    const int all = Total("unitSearchTotal", none);
    EXPECT_EQ(all, 50);
    // Pages in the data server's order, start and count as texts or numbers.
    std::vector<std::string> order;
    for (int start = 0; start < all; start += 20) {
        Reply page = Local(Search("unitSearch", none, std::to_string(start), 20));
        ASSERT_EQ(page.code, 0);
        for (const auto& r : page.json) order.push_back(r["sLiterGuid"].asString());
        if (start == 0) {
            ASSERT_FALSE(page.json.empty());
            EXPECT_EQ(page.json[0].getMemberNames().size(), 24u);
        }
    }
    EXPECT_EQ(order.size(), 50u);
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 50u);
    Reply whole = Local(Search("unitSearch", none));
    ASSERT_EQ(whole.json.size(), 50u);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(whole.json[Json::ArrayIndex(i)]["sLiterGuid"].asString(), order[i]);
    // Without "count" no row comes; without "conditionArr" a failure.
    EXPECT_EQ(Local(Search("unitSearch", none, "0", Json::Value())).text, "[]");
    Json::Value bare;
    bare["cmd"] = "unitSearch";
    EXPECT_EQ(Local(bare).code, 1);
    bare["cmd"] = "noteSearchTotal";
    EXPECT_EQ(Local(bare).code, 1);

    // Conditions: one title, two titles joined by OR, a blank one ignored, a quote kept as data.
    const std::string a = seed["units"][0]["folders"][0]["records"][3]["title"].asString();
    const std::string b = seed["units"][0]["folders"][1]["records"][7]["title"].asString();
    Json::Value one(Json::arrayValue), two(Json::arrayValue), blank(Json::arrayValue), evil(Json::arrayValue);
    one.append(Condition("sTitle", a, "AND"));
    two.append(Condition("sTitle", a, "AND"));
    two.append(Condition("sTitle", b, "OR"));
    blank.append(Condition("sAuthors", " \t\n", "AND"));
    evil.append(Condition("sTitle", "x' OR '1'='1", "AND"));
    evil.append(Condition("sTitle) OR (1=1", "x", "OR"));
    const int ones = Total("unitSearchTotal", one), twos = Total("unitSearchTotal", two);
    EXPECT_GE(ones, 1);
    EXPECT_GT(twos, ones);
    EXPECT_EQ(Local(Search("unitSearch", two)).json.size(), static_cast<unsigned>(twos));
    for (const auto& r : Local(Search("unitSearch", one)).json)
        EXPECT_NE(r["sTitle"].asString().find(a), std::string::npos);
    EXPECT_EQ(Total("unitSearchTotal", blank), all);
    EXPECT_EQ(Total("unitSearchTotal", evil), 0);
    // A year range travels as one value; the total still equals the rows.
    Json::Value years(Json::arrayValue), range(Json::arrayValue);
    range.append("2010");
    range.append("2015");
    years.append(Condition("sPubTime", range, "AND"));
    EXPECT_EQ(Local(Search("unitSearch", years)).json.size(), static_cast<unsigned>(Total("unitSearchTotal", years)));

    // Notes: the total equals the rows, 13 members each.
    const int notes = Total("noteSearchTotal", none);
    Reply noteRows = Local(Search("noteSearch", none));
    EXPECT_GT(notes, 0);
    EXPECT_EQ(noteRows.json.size(), static_cast<unsigned>(notes));
    if (!noteRows.json.empty()) EXPECT_EQ(noteRows.json[0].getMemberNames().size(), 13u);
}

TEST_F(LocalLibrary, TheHostsQueriesImportIntoTheUnitAndSearchIt) {
    setenv("VEMO_HEADLESS", "1", 1);
    const fs::path shared = vemo::platform::NativePath(GetProductFolder());
    fs::create_directories(shared);
    fs::copy_file(vemo::test::BinDir() / "lumio_html.zip", shared / "lumio_html.zip", fs::copy_options::overwrite_existing);
    const fs::path log = vemo::test::Root() / "callbacks.txt";
    int status = -1;
    const std::string out = vemo::test::ProgramOutput(
        "host-webpane",
        {"--url", "lumio://pages/lumio_html/esearch/index.html", "--user", kUser, "--import-result", "1", "--import-unit",
         unit, "--import-folder", seed["units"][0]["folders"][0]["guid"].asString(), "--callback-log", log.string(), "--query",
         R"(Wq_WebSearch:{"cmd":"import","bCefDownload":"1","literatures":[{"sTitle":"第一篇"},{"sTitle":"Second"},{"sTitle":"Third's"}]})",
         "--query", R"(Wq_WebSearch:{"cmd":"getUser"})", "--query", R"(Wq_WebSearch:{"cmd":"import","literatures":"x"})",
         "--query",
         R"(Wq_LocalDbSearch:{"cmd":"unitSearchTotal","vunGuid":")" + unit +
             R"(","conditionArr":[{"column":"sTitle","value":"Second","relation":"AND"}]})",
         "--quit-after-load"},
        &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 6u) << out;
    ASSERT_EQ(lines[2].rfind("ok [", 0), 0u) << lines[2];
    const Json::Value stored = Parse(lines[2].substr(3));
    ASSERT_EQ(stored.size(), 3u);
    std::set<std::string> guids;
    for (const auto& r : stored) {
        EXPECT_EQ(r["sVunGuid"].asString(), unit);
        EXPECT_FALSE(r["sLiterGuid"].asString().empty());
        guids.insert(r["sLiterGuid"].asString());
    }
    EXPECT_EQ(guids.size(), 3u);
    EXPECT_EQ(stored[2]["sTitle"].asString(), "Third's");
    EXPECT_EQ(lines[3], R"(ok {"user_id":"reader"})");
    EXPECT_EQ(lines[4], "fail 1 ");
    EXPECT_EQ(lines[5], "ok 1");
    EXPECT_EQ(vemo::test::ReadFile(log), "OnLiteratureImport\t3\t1\t第一篇\tSecond\tThird's\n");
    // The records are in the unit as the data server stores them.
    RecordList<SVunInfo> holders;
    ASSERT_EQ(vault.sb().GetAllVunByLiterature(holders, W(kUser), W(stored[1]["sLiterGuid"].asString())), 0);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(U(holders[0]->sVunGuid), unit);
}

// ---- Downloads through the page window ----

class PageDownloads : public LocalLibrary {
protected:
    void SetUp() override {
        LocalLibrary::SetUp();
        if (HasFatalFailure()) return;
        setenv("VEMO_HEADLESS", "1", 1);
        setenv("VEMO_UI_TRACE", (vemo::test::Root() / "trace.txt").c_str(), 1);
        const fs::path shared = vemo::platform::NativePath(GetProductFolder());
        fs::create_directories(shared);
        fs::copy_file(vemo::test::BinDir() / "lumio_html.zip", shared / "lumio_html.zip", fs::copy_options::overwrite_existing);
        pdf = "%PDF-1.4\n" + std::string(20000, 'p') + "\n%%EOF\n";
        server.Route("/paper.pdf", HttpResponse::Answer(200, pdf, "application/pdf"));
        server.Route("/login", HttpResponse::Answer(200, "<html><title>login</title></html>", "text/html"));
        HttpResponse moved = HttpResponse::Answer(302, "", "text/plain");
        moved.headers.push_back({"Location", server.Url("/paper.pdf")});
        server.Route("/moved", moved);
        top = CreateWindowExW(0, L"Static", L"view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600, nullptr, nullptr,
                              nullptr, nullptr);
        ASSERT_EQ(pane->CefInit(nullptr, SW_SHOW, nullptr), 0);
        page = pane->CreateBrowser(top, RECT{0, 0, 800, 500}, "lumio://pages/lumio_html/esearch/index.html");
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        webpane::CDownloadManager::Instance().ResetForTests();
        pane->CefRelease();
        pane.reset();
        webpane_dll::IWebPane::Free();
        if (IsWindow(top)) DestroyWindow(top);
    }
    // The page's reports so far: (GUID, JSON) of each onFileDownloadUpdate script run.
    std::vector<std::pair<std::string, Json::Value>> Reports() {
        std::vector<std::pair<std::string, Json::Value>> out;
        const std::string all = vemo::test::ReadFile(vemo::test::Root() / "trace.txt");
        std::istringstream in(all);
        for (std::string l; std::getline(in, l);) {
            const std::string tag = "browser-script\tonFileDownloadUpdate(";
            if (l.rfind(tag, 0) != 0) continue;
            // Read back the way the page does: node runs the script and prints its arguments.
            const std::string printed = vemo::test::ProgramOutput(
                "/usr/bin/node", {"-e", "function onFileDownloadUpdate(g, t) { console.log(JSON.stringify([g, JSON.parse(t)])); }\n" +
                                            Unescaped(l.substr(std::strlen("browser-script\t")))});
            Json::Value v = Parse(printed);
            out.push_back({v[0].asString(), v[1]});
        }
        return out;
    }
    bool WaitForEnd(const std::string& guid) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            const std::string trace = vemo::test::ReadFile(vemo::test::Root() / "trace.txt");
            if (trace.find("onFileDownloadUpdate('" + guid + "'") != std::string::npos &&
                webpane::CDownloadManager::Instance().TaskCount() == 0)
                return true;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return false;
    }
    Reply Start(const std::string& url, const std::string& guid, const std::string& title) {
        Json::Value c;
        c["cmd"] = "startDownloadFile";
        c["url"] = url;
        c["literatureInfo"]["sLiterGuid"] = guid;
        c["literatureInfo"]["sTitle"] = title;
        return Ask("Wq_WebSearch", c);
    }

    vemo::test::LoopbackHttpServer server;
    std::string pdf;
    HWND top = nullptr, page = nullptr;
    std::shared_ptr<webpane_dll::IWebPane> pane = webpane_dll::IWebPane::Instance();
};

TEST_F(PageDownloads, AFullTextLandsInEveryUnitThatHoldsTheRecordAndThePageHearsOfIt) {
    const Json::Value& first = seed["units"][0];
    const Json::Value& second = seed["units"][1];
    const std::string record = first["folders"][0]["records"][0]["guid"].asString();
    // The record filed in the second unit as well.
    ASSERT_EQ(vault.sb().CopyLiterature(W(kUser), W(record), W(first["folders"][0]["guid"].asString()),
                                        W(second["folders"][0]["guid"].asString()), W(first["guid"].asString()),
                                        W(second["guid"].asString()), 1, 0),
              0);
    RecordList<SVunInfo> holders;
    ASSERT_EQ(vault.sb().GetAllVunByLiterature(holders, W(kUser), W(record)), 0);
    ASSERT_EQ(holders.size(), 2u);

    ASSERT_EQ(Start(server.Url("/moved"), record, "A: study?").code, 0);  // bound through its first URL
    ASSERT_TRUE(WaitForEnd(record));
    std::vector<std::string> copies;
    for (const auto& u : holders) {
        const fs::path folder = vemo::platform::NativePath(GetSyncPath() + W(kUser) + L"\\Literature\\" + u->sVunName +
                                                           L"_" + u->sVunGuid + L"\\");
        copies.push_back((folder / "A study.pdf").string());
        EXPECT_EQ(vemo::test::ReadFile(folder / "A study.pdf"), pdf) << folder;
    }
    auto reports = Reports();
    ASSERT_FALSE(reports.empty());
    const Json::Value& last = reports.back().second;
    EXPECT_EQ(reports.back().first, record);
    EXPECT_EQ(last.getMemberNames().size(), 14u);
    EXPECT_EQ(last["IsComplete"].asString(), "1");
    EXPECT_EQ(last["OriginalUrl"].asString(), server.Url("/moved"));
    EXPECT_TRUE(std::find(copies.begin(), copies.end(), vemo::platform::NativePath(W(last["FinalPath"].asString()))) !=
                copies.end())
        << last["FinalPath"].asString();
    // The record's file is set in the data server.
    std::shared_ptr<SLiteratureInfo> stored;
    RecordList<SLiteratureInfoEx> rows;
    Json::Value one(Json::arrayValue);
    one.append(Condition("sTitle", first["folders"][0]["records"][0]["title"], "AND"));
    Reply found = Local(Search("unitSearch", one));
    bool recorded = false;
    for (const auto& r : found.json)
        if (r["sLiterGuid"].asString() == record) recorded = r["sPath"].asString().find("A study.pdf") != std::string::npos;
    EXPECT_TRUE(recorded) << found.text;
}

TEST_F(PageDownloads, AWebPageInPlaceOfTheFullTextIsRefusedAndNothingIsCopied) {
    const std::string record = seed["units"][0]["folders"][0]["records"][1]["guid"].asString();
    ASSERT_EQ(Start(server.Url("/login"), record, "Login").code, 0);
    ASSERT_TRUE(WaitForEnd(record));
    auto reports = Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().second["IsHtmlFile"].asString(), "1");
    EXPECT_EQ(reports.back().second["FinalPath"].asString(), "");
    const fs::path literature = vemo::platform::NativePath(GetSyncPath() + W(kUser) + L"\\Literature");
    if (fs::exists(literature))
        for (auto& f : fs::recursive_directory_iterator(literature)) EXPECT_FALSE(f.is_regular_file()) << f.path();
    // 404 and an unknown record: failed, nothing copied.
    ASSERT_EQ(Start(server.Url("/gone.pdf"), record, "Gone").code, 0);
    ASSERT_TRUE(WaitForEnd(record));
    EXPECT_EQ(Reports().back().second["FinalPath"].asString(), "");
    // Once the page window has gone, reports have no target.
    SendMessageW(page, WM_CLOSE, 0, 0);
    for (int i = 0; i < 200 && IsWindow(page); ++i) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    const size_t before = Reports().size();
    browser::Download d;
    d.id = 999;
    webpane::CDownloadManager::Instance().OnDownloadUpdated(d, true, false);
    EXPECT_EQ(Reports().size(), before);
}

}  // namespace
