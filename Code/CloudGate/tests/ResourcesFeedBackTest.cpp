// The feedback client against a loopback feedback service (address from the configuration).
#include <gtest/gtest.h>

#include <mutex>

#include "Code/CloudGate/Resources/FeedBackClient.h"
#include "tests/webservice/CloudGateConfig.h"

namespace {

using vemo::test::HttpRequest;
using vemo::test::HttpResponse;
using vemo::test::LoopbackHttpServer;

TEST(FeedBack, PostedInTheServicesFormAndVerdictRead) {
    LoopbackHttpServer server;
    std::mutex lock;
    std::string reply = "<result v=\"1\" msg=\"ok\"/>";
    server.Route("/feedback/feedback.php", [&](const HttpRequest&) {
        std::lock_guard<std::mutex> l(lock);
        return HttpResponse::Answer(200, reply, "text/xml; charset=utf-8");
    });
    vemo::test::UseConfiguration(server, {{"FeedBack", server.Url("/feedback/feedback.php")}});

    CFeedBackClient client;
    SFeedBackInfo info;
    info.sName = L"张三";
    info.sUnitName = L"Uni";
    info.sMobilePhone = L"123";
    info.sTitle = L"T";
    info.sContent = L"a<b & c>";
    EXPECT_EQ(client.PostFeedBack(info), 1);
    EXPECT_EQ(info.nResult, 1);
    EXPECT_EQ(info.sMessage, L"ok");

    HttpRequest posted;
    for (const auto& r : server.Requests())
        if (r.path == "/feedback/feedback.php") posted = r;
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.headers["content-type"], "application/xml; charset=utf-8");
    EXPECT_EQ(posted.body,
              "<?xml version=\"1.0\"?>\r\n<FeedBack><Name>\xE5\xBC\xA0\xE4\xB8\x89</Name><UnitName>Uni</UnitName>"
              "<Email></Email><MobilePhone>123</MobilePhone><Title>T</Title>"
              "<Content>a&lt;b &amp; c&gt;</Content><Version>3.3.0.0</Version></FeedBack>");

    // An error page carries no verdict: the record keeps -1 and no message.
    {
        std::lock_guard<std::mutex> l(lock);
        reply = "<html>502 Bad Gateway</html>";
    }
    SFeedBackInfo second;
    EXPECT_EQ(client.PostFeedBack(second), 1);
    EXPECT_EQ(second.nResult, -1);
    EXPECT_EQ(second.sMessage, L"");
}

TEST(FeedBack, UnreachableServiceGivesNoVerdict) {
    LoopbackHttpServer config;
    LoopbackHttpServer gone;
    std::string url = gone.Url("/feedback");
    gone.Stop();
    vemo::test::UseConfiguration(config, {{"FeedBack", url}});
    CFeedBackClient client;
    SFeedBackInfo info;
    EXPECT_EQ(client.PostFeedBack(info), 1);
    EXPECT_EQ(info.nResult, -1);
    EXPECT_EQ(info.sMessage, L"");
}

TEST(FeedBack, Verdicts) {
    struct Case {
        std::wstring reply;
        int result;
        std::wstring message;
    } cases[] = {
        {L"<r v=\"1\" msg=\"ok\"/>", 1, L"ok"},
        {L"<r v=\"0\"/>", 0, L""},
        {L"<r v=\"x\" msg=\"no end\">", 0, L""},
        {L"<r msg=\"谢谢\"/><s v=\"12\"/>", 12, L"谢谢"},
        {L"", -1, L""},
    };
    for (const auto& c : cases) {
        SFeedBackInfo info;
        CFeedBackClient::ParseVerdict(c.reply, info);
        EXPECT_EQ(info.nResult, c.result);
        EXPECT_EQ(info.sMessage, c.message);
    }
}

}  // namespace
