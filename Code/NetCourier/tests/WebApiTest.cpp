// The road of a local edit to the web service: UpdateLiterature through the real CloudGate,
// started by the library, to the loopback web-API double.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <json/json.h>

#include "Code/NetCourier/tests/PeerFixture.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"

namespace fs = std::filesystem;
using namespace netcourier_test;

TEST(NetCourierWebApi, UpdateLiteratureReachesTheWebApiAsUtf8Json) {
    if (!fs::exists(vemo::test::BinDir() / "CloudGate")) GTEST_SKIP() << "CloudGate is not built";
    vemo::test::WebApiDouble api;
    vemo::test::CloudGateWebDouble web;
    web.Install({{"WebApiIp", api.BaseUrl()}});

    INetCourier::Initialize();
    INetCourier& c = INetCourier::Instance();
    const std::wstring title = L"中文标题 “引号” \U0001F600 & a=b";
    const std::wstring user = L"读者 1&x=2";
    auto liter = std::make_shared<SLiteratureInfo>();
    liter->nMask = 0x2;  // the operation sends every field of masks 1 and 2
    liter->nMask2 = 0;
    liter->sLiterGuid = L"lit-guid-1";
    liter->sTitle = title;
    liter->sAuthors = L"作者甲";
    auto result = std::make_shared<SWebApiResult>();
    result->nIsSuccess = 0;
    const int rc = c.UpdateLiterature(liter, user, 0, L"2026-12-17 08:00:00", result);
    INetCourier::Uninitialize();
    EndCloudGate();

    ASSERT_EQ(rc, 0);
    EXPECT_EQ(api.Rejected(), 0);
    EXPECT_EQ(result->nIsSuccess, 1);
    const vemo::test::HttpRequest* update = nullptr;
    const auto requests = api.ApiRequests();
    for (const auto& r : requests) {
        if (r.path.find("/api/Literature/UpdateLiterature") != std::string::npos) update = &r;
    }
    ASSERT_NE(update, nullptr) << requests.size() << " web-API requests, none an update";
    EXPECT_EQ(update->method, "POST");
    // Query values arrive whole: the user's blank, "&" and "=" were encoded in the URL.
    EXPECT_EQ(vemo::test::WebApiDouble::QueryValue(update->target, "userId"), vemo::text::WideToUtf8(user));
    EXPECT_EQ(vemo::test::WebApiDouble::QueryValue(update->target, "logintime"), "2026-12-17 08:00:00");
    EXPECT_NE(update->headers.at("content-type").find("utf-8"), std::string::npos);

    Json::Value body;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(update->body.data(), update->body.data() + update->body.size(), &body, &errors))
        << errors << "\n" << update->body;
    EXPECT_EQ(body["Title"].asString(), vemo::text::WideToUtf8(title));
    EXPECT_EQ(body["Author"].asString(), "作者甲");
}
