// The journal-data update as the probe runs it in another process against a loopback download
// server: only the archives the local description lacks are fetched and staged with the
// server's description, the next start applies them, and failures stage no description.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

std::string Description(const std::vector<std::string>& names, int count = -1) {
    std::string s = "--JES\nDB_CNT|" + std::to_string(count < 0 ? names.size() : static_cast<size_t>(count)) + "\n";
    for (size_t i = 0; i < names.size(); ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "DB_DATA_%02zu", i + 1);
        s += std::string(key) + "|" + names[i] + "\n";
    }
    return s;
}

// A zip holding one file, made by Python's zipfile.
std::string Zip(const std::string& name, const std::string& bytes) {
    const fs::path src = Root() / "zip-entry", out = Root() / "made.zip";
    WriteFile(src, bytes);
    WriteFile(Root() / "mk.py", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.write(sys.argv[2],sys.argv[3])\nz.close()\n");
    EXPECT_EQ(RunProgram("/bin/sh", {"-c", "python3 '" + (Root() / "mk.py").string() + "' '" + out.string() + "' '" +
                                               src.string() + "' '" + name + "'"}),
              0);
    return ReadFile(out);
}

void Configure(const LoopbackHttpServer& server) {
    WriteFile(ProductDir() / "config.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><UpdateCfgUrl filepath=\"" + server.Url("/cfg/JConfig.ini") +
                  "\" checkState=\"1\"/><downloadUrl root=\"" + server.Url("/d/") +
                  "\" timeout=\"5000\"/><log minLevel=\"0\" bShowFuncName=\"1\"/></root>");
}

std::vector<std::string> UpdateData() {
    std::vector<std::string> lines;
    std::istringstream in(ProgramOutput("host-manuscriptpost-probe", {"update-data"}));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Logs() {
    std::string all;
    for (auto& e : fs::recursive_directory_iterator(Root()))
        if (e.is_regular_file() && e.path().extension() == ".log") all += ReadFile(e.path());
    return all;
}

bool Requested(const LoopbackHttpServer& server, const std::string& path) {
    for (const HttpRequest& r : server.Requests())
        if (r.path == path) return true;
    return false;
}

TEST(UpdateInfo, OnlyNewArchivesAreFetchedAndTheNextStartAppliesThem) {
    LoopbackHttpServer server;
    Configure(server);
    const std::string served = Description({"JData01.zip", "JData02.zip"});
    server.Route("/cfg/JConfig.ini", HttpResponse::Answer(200, served, "application/octet-stream"));
    server.Route("/d/JData02.zip", HttpResponse::Answer(200, Zip("JData02.db", "新期刊数据"), "application/zip"));
    WriteFile(ProductDir() / "JConfig.ini", Description({"JData01.zip"}));
    EXPECT_EQ(UpdateData(), (std::vector<std::string>{"checkstate 2", "checkstate 3", "checkstate 0"}));
    EXPECT_EQ(ReadFile(ProductDir() / "Temp/updateFile/JData02.db"), "新期刊数据");
    EXPECT_EQ(ReadFile(ProductDir() / "Temp/updateFile/JConfig.ini"), served);
    EXPECT_FALSE(fs::exists(ProductDir() / "Temp/JData02.zip"));
    EXPECT_FALSE(Requested(server, "/d/JData01.zip"));
    EXPECT_NE(Logs().find("下载更新完成!"), std::string::npos);
    // The next start moves the staged files into place; then nothing is new.
    int status = -1;
    ProgramOutput("host-manuscriptpost-probe", {"config"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(ProductDir() / "JData02.db"), "新期刊数据");
    EXPECT_EQ(ReadFile(ProductDir() / "JConfig.ini"), served);
    EXPECT_EQ(UpdateData(), (std::vector<std::string>{"checkstate 2", "checkstate 0"}));
    EXPECT_NE(Logs().find("检查更新完成，未发现可更新文件!"), std::string::npos);
}

// A failed archive stops the loop and stages no description; a name from the server that would
// leave the staging folder is refused; a count beyond the entries fails at once.
TEST(UpdateInfo, FailuresStageNoDescription) {
    LoopbackHttpServer server;
    Configure(server);
    server.Route("/d/A.zip", HttpResponse::Answer(200, Zip("A.db", "a"), "application/zip"));
    const struct {
        std::string description;
        const char* log;
    } cases[] = {
        {Description({"A.zip", "Missing.zip"}), "更新下载失败"},
        {Description({"../../outside.zip"}), "更新文件名不合法"},
        {Description({"A.zip"}, 2), "更新下载失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        fs::remove_all(ProductDir() / "Temp");
        fs::remove(ProductDir() / "JConfig.ini");
        server.Route("/cfg/JConfig.ini", HttpResponse::Answer(200, c.description, "application/octet-stream"));
        EXPECT_EQ(UpdateData(), (std::vector<std::string>{"checkstate 2", "checkstate 3", "checkstate 0"}));
        EXPECT_FALSE(fs::exists(ProductDir() / "Temp/updateFile/JConfig.ini"));
        EXPECT_NE(Logs().find(c.log), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(Root() / "Documents/outside.zip"));
    EXPECT_FALSE(Requested(server, "/outside.zip"));
}

// No description on the server: nothing to fetch.
TEST(UpdateInfo, AnUnreachableDescriptionFindsNothing) {
    LoopbackHttpServer server;
    Configure(server);
    EXPECT_EQ(UpdateData(), (std::vector<std::string>{"checkstate 2", "checkstate 0"}));
    EXPECT_NE(Logs().find("检查更新完成，未发现可更新文件!"), std::string::npos);
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// Counts that are negative, huge or no number, and descriptions without the count: read as
// numbers, a missing data key an empty name that fails its download; never a crash.
TEST(UpdateInfo, CountsOfEveryKindAreReadSafely) {
    LoopbackHttpServer server;
    Configure(server);
    const struct {
        std::string description;
        std::vector<std::string> states;
        const char* log;
    } cases[] = {
        {"--JES\nDB_CNT|-1\nDB_DATA_01|A.zip\n", {"checkstate 2", "checkstate 0"}, "检查更新完成，未发现可更新文件!"},
        {"--JES\nDB_CNT|abc\nDB_DATA_01|A.zip\n", {"checkstate 2", "checkstate 0"}, "检查更新完成，未发现可更新文件!"},
        {"--JES\nDB_DATA_01|A.zip\n", {"checkstate 2", "checkstate 0"}, "检查更新完成，未发现可更新文件!"},
        {"--JES\nDB_CNT|100000\nDB_DATA_01|A.zip\n", {"checkstate 2", "checkstate 3", "checkstate 0"}, "更新下载失败"},
        {"--OTHER\nDB_CNT|1\nDB_DATA_01|A.zip\n", {"checkstate 2", "checkstate 0"}, "检查更新完成，未发现可更新文件!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        fs::remove_all(ProductDir() / "Temp");
        fs::remove_all(ProductDir() / "Log");
        server.Route("/cfg/JConfig.ini", HttpResponse::Answer(200, c.description, "application/octet-stream"));
        EXPECT_EQ(UpdateData(), c.states);
        EXPECT_FALSE(fs::exists(ProductDir() / "Temp/updateFile/JConfig.ini"));
        EXPECT_NE(Logs().find(c.log), std::string::npos);
    }
}

}  // namespace
}  // namespace vemo::test
