// What the service takes from the web at start, across processes against the publisher double:
// the server clock from the publication host's "Date" header, and the download configuration
// document with its saved copy. Neither delays the frame.
#include <gtest/gtest.h>

#include "Code/FetchHub/tests/ServiceFixture.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/webservice/PublisherDouble.h"

namespace fetchhub_test {

namespace {

using vemo::test::PublisherDouble;

fs::path SavedConfig() { return vemo::test::Root() / "Documents/Ostar/Vemo Lumio/Vemo Download.ini"; }

class WebStartTest : public ServiceTest {
protected:
    // Starts the service against a double made with `options`, waits until the double saw the
    // request of `path` (the clock: "/"; the configuration: "/DownloadIni.xml") and until the
    // trace shows `line` (when given), then ends the service as ordered.
    void RunOnce(PublisherDouble::Options options, const std::string& waitLine) {
        PublisherDouble publisher(std::move(options));
        publisher.Install();
        ChildProcess& service = Start({});
        ASSERT_TRUE(publisher.Server().WaitForRequests(2, kDeadline));
        if (!waitLine.empty()) ASSERT_TRUE(WaitLine(waitLine)) << waitLine;
        ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [] { return FindWindowW(L"CSimpleFrame", L"下载管理") != nullptr; }));
        ASSERT_TRUE(OrderExit());
        EXPECT_EQ(service.Wait(kDeadline), 0);
        m_requests = publisher.Server().Requests();
    }
    std::vector<vemo::test::HttpRequest> m_requests;
};

}  // namespace

TEST_F(WebStartTest, TheServerClockComesFromEveryHttpDateFormAndNothingElseSetsIt) {
    struct Case {
        const char* date;
        bool sets;
    } cases[] = {
        {"Tue, 14 Dec 2021 08:49:04 GMT", true},
        {"Tuesday, 14-Dec-21 08:49:04 GMT", true},
        {"Tue Dec 14 08:49:04 2021", true},
        {"", false},  // no Date header
        {"14.12.2021 08:49", false},
        {"Tue, 32 Dec 2021 08:49:04 GMT", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        std::error_code ec;
        fs::remove(m_trace, ec);
        PublisherDouble::Options options;
        options.date = c.date;
        options.hostBook["EpubAppId"] = "app-under-test";
        RunOnce(options, c.sets ? "clock\t1639471744" : "");
        EXPECT_EQ(Count("clock\t"), c.sets ? 1 : 0);
        // The request carries the service's three headers, app_id from the configuration.
        bool seen = false;
        for (const auto& r : m_requests) {
            if (r.path != "/") continue;
            seen = true;
            EXPECT_EQ(r.headers.at("content-type"), "application/json; charset=utf-8");
            EXPECT_EQ(r.headers.count("date"), 1u);
            EXPECT_EQ(r.headers.at("app_id"), "app-under-test");
        }
        EXPECT_TRUE(seen);
    }
}

TEST_F(WebStartTest, TheConfigurationIsSavedFromTheWebElseTheSavedCopyIsUsed) {
    const std::string document = "<DownloadIni><Server name=\"one\">http://x.test/</Server></DownloadIni>";
    struct Case {
        const char* what;
        std::string config;
        int status;
        bool removeSaved;
        const char* expect;
    } cases[] = {
        {"not XML, nothing saved yet", "this is not xml", 200, true, "config\tnone"},
        {"404, nothing saved yet", "", 404, true, "config\tnone"},
        {"200 with XML", document, 200, false, "config\tweb"},
        {"404 after a save", "", 404, false, "config\tsaved"},
        {"not XML after a save", "<unclosed>", 200, false, "config\tsaved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(m_trace, ec);
        if (c.removeSaved) fs::remove(SavedConfig(), ec);
        PublisherDouble::Options options;
        options.config = c.config;
        options.configStatus = c.status;
        RunOnce(options, c.expect);
        EXPECT_EQ(Count("config\t"), 1);
    }
    // The saved copy is the document as served, read back as XML.
    const std::string saved = vemo::test::ReadFile(SavedConfig());
    EXPECT_NE(saved.find("<Server name=\"one\">http://x.test/</Server>"), std::string::npos) << saved;

    // A refused connection (nothing listens there) loads the saved copy too.
    fs::remove(m_trace);
    {
        PublisherDouble publisher({});
        publisher.Install();
        const std::string ini = (vemo::test::Root() / "Documents/Ostar/Vemo Lumio/ConfigUrl.ini").string();
        WritePrivateProfileStringW(L"DownloadIni", L"DownloadIniUrl", L"http://127.0.0.1:1/DownloadIni.xml",
                                   vemo::text::Utf8ToWide(ini).c_str());
        ChildProcess& service = Start({});
        ASSERT_TRUE(WaitLine("config\tsaved"));
        ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [] { return FindWindowW(L"CSimpleFrame", L"下载管理") != nullptr; }));
        ASSERT_TRUE(OrderExit());
        EXPECT_EQ(service.Wait(kDeadline), 0);
    }
}

TEST_F(WebStartTest, APublicationHostThatNeverAnswersDelaysNeitherTheFrameNorThePort) {
    PublisherDouble::Options options;
    options.hangRoot = true;
    PublisherDouble publisher(options);
    publisher.Install();
    ChildProcess& service = Start({"<UserName sUserName=\"u\"><VunGuid sVunGuid=\"G\"><LiterGuid>A</LiterGuid></VunGuid></UserName>"});
    // The clock request is in flight (and will be for 50 s) while the task is handed over and
    // the port answers.
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] {
        for (const auto& r : publisher.Server().Requests())
            if (r.path == "/") return true;
        return false;
    }));
    ASSERT_TRUE(WaitLine("task\tu\tG\tA"));
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [] { return SendPieces("FetchHub Regist"); }));
    EXPECT_TRUE(WaitLine("received\tregist\t15"));
    ASSERT_TRUE(OrderExit());
    EXPECT_EQ(service.Wait(kDeadline), 0);
    EXPECT_EQ(Count("clock\t"), 0);
}

}  // namespace fetchhub_test
