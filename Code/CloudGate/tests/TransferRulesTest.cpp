// The queued forms of the attachment transfers, in process against the account services
// double: the refusals before sending, their codes, and what happens to the local files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Code/CloudGate/Services/FileTransferServer.h"
#include "Code/CloudGate/Services/Url_WebApi.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"

namespace fs = std::filesystem;
using vemo::test::AccountDouble;

namespace {

class TransferRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto config = accounts.Configuration();
        config["FileSize"] = "1";
        web.Install(config);
        folder = fs::temp_directory_path() / ("cg-transfer-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }

    int Upload(const fs::path& file, bool deleteFile, std::shared_ptr<SWebApiResult>& result) {
        Url_WebApi api;
        auto adjunct = std::make_shared<SAdjunctInfo>();
        return UploadAttachment(api, file.wstring(), adjunct, L"user-01", 1, L"t", deleteFile, result, true,
                                [this](int code, const std::wstring&) { usage.push_back(code); });
    }

    vemo::test::CloudGateWebDouble web;
    AccountDouble accounts;
    fs::path folder;
    std::vector<int> usage;
};

}  // namespace

TEST_F(TransferRulesTest, QueuedUploadsAreRefusedBeforeSendingWithTheirCodes) {
    struct Case {
        const char* name;
        size_t bytes;
        int code;
        const wchar_t* message;
    };
    const Case cases[] = {{"empty.pdf", 0, 1001, L"文件大小为0未在允许范围内"},
                          {"big.pdf", 1025, 1002, L"文件太大未在允许范围内"},
                          {"tool.exe", 10, 1000, L"不支持该文件类型"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = Write(c.name, std::string(c.bytes, 'z'));
        auto result = std::make_shared<SWebApiResult>();
        EXPECT_EQ(Upload(file, true, result), 3);
        EXPECT_EQ(result->nIsSuccess, 0);
        EXPECT_EQ(result->nErrorCode, c.code);
        EXPECT_EQ(result->sErrorMessage, c.message);
        EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_TRUE(usage.empty());  // nothing was sent
    EXPECT_TRUE(accounts.RequestsTo("/files/upload").empty());

    // A refused upload keeps the file despite the delete flag; one of exactly the limit goes.
    accounts.Server().Route(
        "/files/upload",
        vemo::test::HttpResponse::Answer(200, "{\"IsSuccess\":false,\"ErrorMessage\":\"满了\"}", "application/json"));
    auto limit = Write("limit.pdf", std::string(1024, 'k'));
    auto result = std::make_shared<SWebApiResult>();
    EXPECT_EQ(Upload(limit, true, result), 3);
    EXPECT_EQ(result->sErrorMessage, L"满了");
    EXPECT_TRUE(fs::exists(limit));
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0], 643);
}

TEST_F(TransferRulesTest, QueuedDownloadsKeepTheUsersCopyOnFailure) {
    const std::string bytes = "content of the attachment";
    accounts.PutFile("F1", bytes, AccountDouble::Md5Upper(bytes));
    accounts.SetDownloadAnswer("F2", 500, "{\"IsSuccess\":false,\"ErrorMessage\":\"服务器错误\"}");
    auto target = Write("copy.pdf", "mine");
    auto download = [&](const std::wstring& code, const std::string& md5, std::shared_ptr<SWebApiResult>& result) {
        Url_WebApi api;
        auto adjunct = std::make_shared<SAdjunctInfo>();
        adjunct->sAdjunctGuid = code;
        return DownloadAttachment(api, target.wstring(), code, vemo::text::Utf8ToWide(md5), L"user-01", 1, L"t",
                                  adjunct, result, true, [this](int c, const std::wstring&) { usage.push_back(c); });
    };
    auto result = std::make_shared<SWebApiResult>();
    EXPECT_EQ(download(L"F2", "", result), 3);
    EXPECT_EQ(result->sErrorMessage, L"服务器错误");
    EXPECT_EQ(download(L"F9", "", result), 2);
    EXPECT_EQ(result->nErrorCode, 1005);
    EXPECT_EQ(download(L"F1", "ABC", result), 4);
    {
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
    }
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
    EXPECT_EQ(download(L"F1", AccountDouble::Md5Upper(bytes), result), 0);
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_EQ(usage, (std::vector<int>{644, 644, 644, 642}));
}
