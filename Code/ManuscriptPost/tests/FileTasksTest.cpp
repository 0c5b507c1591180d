// The file tasks as the probe runs them in another process: copies, downloads from a loopback
// server of this test (answers of every kind, a stall, a dropped body) with the archive unpacked
// and read back by unzip, and archives written here and read by unzip.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

int Sh(const std::string& cmd, std::string* out = nullptr) {
    const fs::path capture = Root() / "sh-output.txt";
    const int rc = RunProgram("/bin/sh", {"-c", cmd + " > '" + capture.string() + "' 2>&1"});
    if (out) *out = ReadFile(capture);
    return rc;
}

struct ProbeRun {
    int status = -1;
    std::vector<std::string> lines;
};

ProbeRun Probe(const std::vector<std::string>& args) {
    ProbeRun r;
    std::istringstream in(ProgramOutput("host-manuscriptpost-probe", args, &r.status));
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
}

// The service's configuration with every log level written and the download time-out.
void Configure(int timeoutMs = 5000) {
    WriteFile(ProductDir() / "config.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><downloadUrl root=\"http://x/\" timeout=\"" +
                                               std::to_string(timeoutMs) + "\"/><log minLevel=\"0\" bShowFuncName=\"1\"/></root>");
}

// Every log line the tasks wrote under the root.
std::string Logs() {
    std::string all;
    for (auto& e : fs::recursive_directory_iterator(Root()))
        if (e.is_regular_file() && e.path().extension() == ".log") all += ReadFile(e.path());
    return all;
}

// A zip of the given files (name -> bytes) made by Python's zipfile, as another program makes it.
void MakeZip(const fs::path& archive, const std::map<std::string, std::string>& files) {
    const fs::path src = Root() / "zip-src";
    fs::remove_all(src);
    std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n";
    int i = 0;
    for (const auto& [name, bytes] : files) {
        const fs::path f = src / std::to_string(i++);
        fs::create_directories(f.parent_path());
        WriteFile(f, bytes);
        script += "z.write('" + f.string() + "','" + name + "')\n";
    }
    script += "z.close()\n";
    WriteFile(Root() / "mkzip.py", script);
    ASSERT_EQ(Sh("python3 '" + (Root() / "mkzip.py").string() + "' '" + archive.string() + "'"), 0);
}

std::string Bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 7)) & 0xFF);
    return s;
}

TEST(FileTasks, CopiesKeepTheOldTargetWhenTheyFailAndReportTheRealResult) {
    Configure();
    const fs::path src = Root() / "a.els", same = Root() / "same.els";
    WriteFile(src, "style bytes");
    WriteFile(same, "untouched");
    const auto before = fs::last_write_time(same);
    // Onto itself: success, the file untouched.
    ProbeRun r = Probe({"copy", same.string(), same.string(), "--key", "k1"});
    EXPECT_EQ(r.lines, (std::vector<std::string>{"state 11 0 1 k1", "finish 1 k1"}));
    EXPECT_EQ(fs::last_write_time(same), before);
    EXPECT_NE(Logs().find("源和目标路径[" + same.string() + "]相同,直接返回"), std::string::npos);
    // A target written with "/" and "\" separators and missing folders.
    const std::string mixed = (Root() / "styles").string() + "\\sub//b.els";
    r = Probe({"copy", src.string(), mixed, "--key", "k2"});
    EXPECT_EQ(r.lines.back(), "finish 1 k2");
    EXPECT_EQ(ReadFile(Root() / "styles/sub/b.els"), "style bytes");
    // A failed copy (no source) reports failure and leaves the old target as it was.
    WriteFile(Root() / "styles/sub/b.els", "old");
    r = Probe({"copy", (Root() / "missing.els").string(), mixed, "--key", "k3"});
    EXPECT_EQ(r.lines, (std::vector<std::string>{"state 11 0 1 k3", "finish 0 k3"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(Root() / "styles/sub/b.els"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(Root() / "styles/sub"), fs::directory_iterator()), 1);
    EXPECT_NE(Logs().find("复制文件失败,id=k3"), std::string::npos);
}

// One table of answers against the download's result: the file is written only from a 2xx
// answer with a body that is no error page, and an old file survives every failure.
TEST(FileTasks, DownloadsAreJudgedByStatusTypeAndBody) {
    Configure();
    LoopbackHttpServer server;
    const std::string binaryWithMarkup = Bytes(5000, 1) + "<html>404 Not Found" + Bytes(3000, 2);
    struct Case {
        const char* path;
        HttpResponse answer;
        bool ok;
        const char* log;
    } cases[] = {
        {"/file.bin", HttpResponse::Answer(200, binaryWithMarkup, "application/octet-stream"), true, "下载完成"},
        {"/missing", HttpResponse::Answer(404, "<html><body>404 Not Found</body></html>", "text/html"), false,
         "找不到下载文件"},
        {"/broken", HttpResponse::Answer(500, "internal error", "application/octet-stream"), false, "找不到下载文件"},
        {"/page", HttpResponse::Answer(200, "<p>a login page</p>", "text/html; charset=utf-8"), false, "找不到下载文件"},
        {"/empty", HttpResponse::Answer(200, "", "application/zip"), false, "下载内容为空"},
        {"/cut", HttpResponse{}, false, "下载中断"},
        {"/untyped-page", HttpResponse{}, false, "找不到下载文件"},
        {"/untyped-file", HttpResponse{}, true, "下载完成"},
    };
    cases[5].answer.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 100000\r\n\r\n" + Bytes(500, 3);
    cases[6].answer.raw = "HTTP/1.1 200 OK\r\nContent-Length: 31\r\n\r\n<html><body>sorry</body></html>";
    cases[7].answer.raw = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nplain data";
    for (auto& c : cases) server.Route(c.path, c.answer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path target = Root() / "dl" / (std::string(c.path + 1) + ".out");
        fs::create_directories(target.parent_path());
        WriteFile(target, "old");
        ProbeRun r = Probe({"download", server.Url(c.path), target.string(), "--key", "k"});
        const std::vector<std::string> expected =
            c.ok ? std::vector<std::string>{"state 11 0 0 k", "finish 1 k"} : std::vector<std::string>{"finish 0 k"};
        EXPECT_EQ(r.lines, expected);
        if (c.ok) EXPECT_EQ(ReadFile(target), std::string(c.path) == "/file.bin" ? binaryWithMarkup : "plain data");
        if (!c.ok) EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()),
                  static_cast<long>(&c - cases) + 1)
            << "a temporary file was left";
        EXPECT_NE(Logs().find(c.log), std::string::npos) << c.log;
    }
}

// A zip downloaded and unpacked: states 4, 6, 11, the entries byte for byte as unzip reads them;
// an entry whose name leaves the folder is refused and logged, the others are unpacked.
TEST(FileTasks, ADownloadedArchiveIsUnpackedAndEntriesLeavingTheFolderAreRefused) {
    Configure();
    const fs::path archive = Root() / "served.zip";
    MakeZip(archive, {{"data/JData01.db", Bytes(300000, 4)}, {"readme.txt", "期刊数据"}, {"../escape.txt", "out"}});
    LoopbackHttpServer server;
    server.Route("/d/JData01.zip", HttpResponse::Answer(200, ReadFile(archive), "application/zip"));
    const fs::path file = Root() / "Temp/updateFile/JData01.zip", folder = Root() / "Temp/updateFile/";
    ProbeRun r = Probe({"download", server.Url("/d/JData01.zip"), file.string(), "--unzip", folder.string(), "--key",
                        "jd"});
    EXPECT_EQ(r.lines, (std::vector<std::string>{"state 4 0 0 jd", "state 6 0 0 jd", "state 11 0 0 jd", "finish 1 jd"}));
    std::string listing;
    ASSERT_EQ(Sh("unzip -qo '" + archive.string() + "' data/JData01.db readme.txt -d '" + (Root() / "check").string() +
                 "'", &listing),
              0)
        << listing;
    EXPECT_EQ(ReadFile(folder / "data/JData01.db"), ReadFile(Root() / "check/data/JData01.db"));
    EXPECT_EQ(ReadFile(folder / "readme.txt"), "期刊数据");
    EXPECT_FALSE(fs::exists(Root() / "Temp/escape.txt"));
    EXPECT_NE(Logs().find("解压条目失败或被拒绝| ../escape.txt"), std::string::npos);
    // Unpacking an existing file without a URL; a file that is no archive fails with state 7.
    WriteFile(Root() / "not.zip", "no archive");
    r = Probe({"download", "", (Root() / "not.zip").string(), "--unzip", (Root() / "x/").string(), "--key", "n"});
    EXPECT_EQ(r.lines, (std::vector<std::string>{"state 4 0 0 n", "state 7 0 0 n", "finish 0 n"}));
}

// A server that stops sending fails the download after the configured time-out.
TEST(FileTasks, AStalledDownloadFailsAfterTheTimeOut) {
    Configure(1000);
    LoopbackHttpServer server;
    HttpResponse stall;
    stall.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 5000\r\n\r\nPK";
    stall.hang = true;
    server.Route("/stall", stall);
    const fs::path target = Root() / "stall.zip";
    ProbeRun r = Probe({"download", server.Url("/stall"), target.string(), "--key", "s"});
    EXPECT_EQ(r.lines, (std::vector<std::string>{"finish 0 s"}));
    EXPECT_FALSE(fs::exists(target));
}

// Archives written here open in unzip with the names the base folder leaves.
TEST(FileTasks, ArchivesWrittenHereOpenInUnzipWithTheirBaseFolderCut) {
    Configure();
    const fs::path base = Root() / "export";
    WriteFile(base / "j1/style.els", "s1");
    WriteFile(base / "j1/template.docx", Bytes(20000, 5));
    const fs::path out = Root() / "out.zip";
    ProbeRun r = Probe({"zip", out.string(), (base.string() + "/"), (base / "j1/style.els").string(),
                        (base / "j1/template.docx").string(), (base / "absent.txt").string()});
    EXPECT_EQ(r.lines, (std::vector<std::string>{"zip 1"}));
    std::string listing;
    ASSERT_EQ(Sh("unzip -Z1 '" + out.string() + "'", &listing), 0) << listing;
    EXPECT_EQ(listing, "j1/style.els\nj1/template.docx\n");
    const fs::path back = Root() / "back/";
    EXPECT_EQ(Probe({"unzip", out.string(), back.string(), "--index", "1"}).lines, (std::vector<std::string>{"unzip 1"}));
    EXPECT_EQ(ReadFile(back / "j1/template.docx"), Bytes(20000, 5));
    EXPECT_FALSE(fs::exists(back / "j1/style.els"));
    EXPECT_EQ(Probe({"unzip", out.string(), back.string(), "--index", "2"}).lines, (std::vector<std::string>{"unzip 0"}));
    EXPECT_EQ(Probe({"unzip", (Root() / "none.zip").string(), back.string()}).lines,
              (std::vector<std::string>{"unzip 0"}));
    EXPECT_NE(Logs().find("解压文件不存在| " + (Root() / "none.zip").string()), std::string::npos);
}

}  // namespace
}  // namespace vemo::test
