// HostBook against a real configuration server on loopback and real files under the test's
// root. Every test case runs in a process of its own, so each has its own process-wide
// object and its own download.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Code/HostBook/BuiltInTable.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vemo::hostbook::kBuiltInRowCount;
using vemo::hostbook::kBuiltInRows;
using vemo::test::HttpResponse;
using vemo::test::LoopbackHttpServer;
using vemo::test::ReadFile;
using vemo::test::WriteFile;

namespace {

// Has to name the same folder as ConfigPaths in the code under test, which reads and writes its
// files there; the Windows path is turned into a native one for std::filesystem.
fs::path ProductFolder() {
    wchar_t docs[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, docs);
    return fs::path(vemo::platform::NativePath(docs)) / "Ostar" / "Vemo Lumio";
}

fs::path SavedCopy() {
    return ProductFolder() / "Vemo Lumio.ini";
}

// Call it before the first NewObj: the refresh thread reads the address once, right after it
// starts.
void WriteConfigUrl(const std::string& url) {
    WriteFile(ProductFolder() / "ConfigUrl.ini", "[PelagoIni]\r\nPelagoIniUrl=" + url + "\r\n");
}

// An address on loopback where nothing listens.
std::string RefusedUrl() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system picks a free one and getsockname reads it back.
    // The socket never listens and is closed, which leaves a port number that refuses connections.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/PelagoIni.xml";
}

// The built-in value of a key, as the table gives it.
std::wstring Expected(const vemo::hostbook::SBuiltInRow& row) {
    // Repeats the rule by which the CHostBook constructor joins scheme, default host and path, so
    // table rows can be compared with what the object answers.
    if (row.host == vemo::hostbook::EHost::None) return row.value;
    return std::wstring(L"http://") + vemo::hostbook::DefaultHost(row.host) + row.value;
}

std::wstring BuiltIn(const std::wstring& key) {
    for (size_t i = 0; i < kBuiltInRowCount; ++i) {
        if (key == kBuiltInRows[i].key) return Expected(kBuiltInRows[i]);
    }
    return L"";
}

// Polls every 5 ms, because the refresh thread publishes at a moment the test cannot know. The
// condition is tried once more after the deadline, so one that came true during the last sleep
// still counts.
template <class F>
bool Eventually(F&& condition, std::chrono::milliseconds deadline = 20s) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// Each element serves a case: WebApiIp is nested to show that the search goes to any depth, the
// empty Product must fall back to the table, and "exe" is not a built-in file type, so accepting
// it proves that this document was consulted.
const char kSaved[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<Config><FeedBack>http://saved.test/feedback</FeedBack>"
    "<Deep><Inner><WebApiIp>http://saved.test/api</WebApiIp></Inner></Deep>"
    "<Product></Product><FileType>exe</FileType></Config>\r\n";

// FeedBack occurs twice to show that the first in document order wins. WebApiIp holds UTF-8 bytes
// to check the decoding, FileSize is blank and BBS empty to force the fallback, and NotBuiltIn is
// a key that the table lacks.
const char kDownloaded[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<PelagoIni><Services><FeedBack>http://fresh.test/fb</FeedBack>"
    "<WebApiIp>http://fresh.test/\xE6\x8E\xA5\xE5\x8F\xA3</WebApiIp></Services>"
    "<Later><FeedBack>http://second.test/ignored</FeedBack></Later>"
    "<FileSize>  </FileSize><BBS></BBS><NotBuiltIn>only here</NotBuiltIn>"
    "<Types><FileType>exe</FileType><FileType>PDF</FileType></Types></PelagoIni>";

// Sorts each row into exactly one form and pins the totals: 60 + 4 + 2 + 112 + 6 = 184, the row
// count. Adding or changing a row means adjusting these numbers.
TEST(BuiltInTable, CountsAndFormsOfTheRows) {
    ASSERT_EQ(kBuiltInRowCount, 184u);
    std::set<std::wstring> keys;
    std::set<int> ids;
    std::vector<std::wstring> noId;
    int templates = 0, signOn = 0, numbers = 0, addresses = 0, words = 0;
    // The download service's plain values: a header value, a folder, a tag, a prefix, codes.
    const std::set<std::wstring> plain = {L"EpubAppId",    L"DownloadPlatform", L"DownloadRefererTag",
                                          L"DownloadRefererPrefix", L"MasterThesisDb", L"DoctorThesisDb"};
    const std::wstring tail = L"appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s";
    for (size_t i = 0; i < kBuiltInRowCount; ++i) {
        const auto& row = kBuiltInRows[i];
        // insert reports false for a repeated key. A duplicate would go unnoticed at run time,
        // since emplace in the constructor keeps the first row and drops the later one.
        EXPECT_TRUE(keys.insert(row.key).second) << vemo::text::WideToUtf8(row.key);
        if (row.id >= 0) {
            EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        } else {
            noId.push_back(row.key);
        }
        const std::wstring v = Expected(row);
        // rfind with position 0 is a starts-with test. The order of the branches matters: a value
        // made of digits alone counts as a number even when its key is in the plain set.
        if (v.rfind(L"%s/api/", 0) == 0) {
            ++templates;
            // UserLoginUrl is the one template that need not end in the common query tail.
            if (std::wstring(row.key) != L"UserLoginUrl") {
                EXPECT_EQ(v.substr(v.size() - tail.size()), tail) << vemo::text::WideToUtf8(row.key);
            }
        } else if (v.rfind(L"%s/oauth/", 0) == 0) {
            ++signOn;
        } else if (v.find_first_not_of(L"0123456789") == std::wstring::npos) {
            ++numbers;
        } else if (plain.count(row.key)) {
            ++words;
        } else {
            EXPECT_EQ(v.rfind(L"http://", 0), 0u) << vemo::text::WideToUtf8(row.key);
            EXPECT_NE(std::wstring(vemo::hostbook::DefaultHost(row.host)), L"");
            ++addresses;
        }
    }
    EXPECT_EQ(templates, 60);
    EXPECT_EQ(signOn, 4);
    EXPECT_EQ(numbers, 2);
    EXPECT_EQ(addresses, 112);
    EXPECT_EQ(words, 6);
    EXPECT_EQ(ids.size(), 171u);
    // With 171 distinct ids, a smallest of 0 and a largest of 170, the ids run without a gap. The
    // 13 keys listed below have none, and 171 + 13 gives the 184 rows again.
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 170);
    EXPECT_EQ(noId, (std::vector<std::wstring>{L"OdataUrl", L"OdataUrlWeb", L"VemoAcademicSearch", L"VemoTotalSearch",
                                               L"DownloadIniUrl", L"EpubServerUrl",
                                               L"EpubAppId", L"DownloadServer", L"DownloadPlatform",
                                               L"DownloadRefererTag", L"DownloadRefererPrefix", L"MasterThesisDb",
                                               L"DoctorThesisDb"}));

    // A set drops duplicates, so equal sizes show that no file type is listed twice.
    std::set<std::wstring> types(vemo::hostbook::kFileTypes, vemo::hostbook::kFileTypes + vemo::hostbook::kFileTypeCount);
    EXPECT_EQ(vemo::hostbook::kFileTypeCount, 72u);
    EXPECT_EQ(types.size(), 72u);
}

TEST(HostBook, EveryBuiltInKeyAnswersWithoutAConfiguration) {
    WriteConfigUrl(RefusedUrl());
    IHostBook* first = nullptr;
    IHostBook* second = nullptr;
    // Two threads race for the first call. Whichever takes the creation mutex first builds the
    // object, and the other must get the same pointer.
    std::thread a([&] { first = IHostBook::NewObj(); });
    std::thread b([&] { second = IHostBook::NewObj(); });
    a.join();
    b.join();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first, second);
    IHostBook* hb = IHostBook::NewObj();
    ASSERT_EQ(hb, first);

    for (size_t i = 0; i < kBuiltInRowCount; ++i) {
        const auto& row = kBuiltInRows[i];
        const std::string name = vemo::text::WideToUtf8(row.key);
        // No wait for the refresh is needed: the download is refused and this test writes no saved
        // copy, so the table answers both before and after the refresh thread ends.
        EXPECT_EQ(hb->GetValue(row.key), Expected(row)) << name;
        if (row.id >= 0) {
            EXPECT_EQ(hb->GetValueById(row.id), Expected(row)) << name;
        }
    }
    EXPECT_EQ(hb->GetValue(L"UploadFileUrl"),
              L"%s/api/Adjunct/FileUpload?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s");
    EXPECT_EQ(hb->GetValueById(157), hb->GetValue(L"UploadFileUrl"));
    EXPECT_EQ(hb->GetValueById(165), L"92160");
    EXPECT_EQ(hb->GetValue(L"TotalSize"), L"5242880");
    EXPECT_EQ(hb->GetValueById(0), L"http://bbs.vemolumio.example/forums/10877/showForum.aspx");
    EXPECT_EQ(hb->GetValue(L"OdataUrl"), L"http://odata.lan.vemolumio.example:8081/api");
    EXPECT_EQ(hb->GetValue(L"OdataUrlWeb"), L"http://odata.vemolumio.example/v20");
    // 171 is just past the last id. -1 marks rows without an id in the table; the constructor
    // leaves those out of the id map, so it finds nothing.
    for (int id : {171, -1, 1000}) EXPECT_EQ(hb->GetValueById(id), L"") << id;
    // Keys match exactly, case included: "FileSize" is in the table, "filesize" is not. An unknown
    // key gives an empty string, not an error.
    for (const wchar_t* key : {L"filesize", L"FILESIZE", L"NoSuchKey", L"", L"a|//b"}) {
        EXPECT_EQ(hb->GetValue(key), L"") << vemo::text::WideToUtf8(key);
    }

    for (size_t i = 0; i < vemo::hostbook::kFileTypeCount; ++i) {
        const std::wstring t = vemo::hostbook::kFileTypes[i];
        EXPECT_EQ(hb->GetFileType(t), t);
    }
    // Extensions are compared as they come, with no change of case, no trimming and no removal of
    // a leading dot.
    for (const wchar_t* t : {L"PDF", L"exe", L"", L".pdf", L"pdf "}) {
        EXPECT_EQ(hb->GetFileType(t), L"") << vemo::text::WideToUtf8(t);
    }
}

TEST(HostBook, SavedCopyAnswersAtOnceWhileTheDownloadHangs) {
    LoopbackHttpServer server;
    server.Route("/PelagoIni.xml", HttpResponse::Hang());
    WriteConfigUrl(server.Url("/PelagoIni.xml"));
    WriteFile(SavedCopy(), kSaved);

    IHostBook* hb = IHostBook::NewObj();
    // Once the request has arrived, the refresh thread is inside the download and the
    // configuration text is still empty. The checks below count on that state, which ends when the
    // download gives up after 10 seconds and the saved copy is published; "exe" would then be
    // accepted.
    ASSERT_TRUE(server.WaitForRequests(1, 20s));
    EXPECT_EQ(hb->GetValue(L"FeedBack"), L"http://saved.test/feedback");
    EXPECT_EQ(hb->GetValueById(39), L"http://saved.test/feedback");
    EXPECT_EQ(hb->GetValue(L"WebApiIp"), L"http://saved.test/api");
    EXPECT_EQ(hb->GetValue(L"Product"), BuiltIn(L"Product"));  // empty element: built-in
    EXPECT_EQ(hb->GetValue(L"BBS"), BuiltIn(L"BBS"));
    // File types do not read the saved copy while no configuration text is set.
    EXPECT_EQ(hb->GetFileType(L"exe"), L"");
    EXPECT_EQ(hb->GetFileType(L"pdf"), L"pdf");

    // The saved copy is read afresh while the download is pending.
    WriteFile(SavedCopy(), "<Config><FeedBack>http://saved.test/changed</FeedBack></Config>");
    // Works because GetValue puts nothing in its cache while the configuration text is empty; a
    // cached value would hide the changed file.
    EXPECT_EQ(hb->GetValue(L"FeedBack"), L"http://saved.test/changed");
    EXPECT_EQ(server.Requests().at(0).method, "GET");
    EXPECT_EQ(server.Requests().at(0).target, "/PelagoIni.xml");
}

TEST(HostBook, DownloadedDocumentOverridesAndReplacesTheSavedCopy) {
    LoopbackHttpServer server;
    server.Route("/cfg/PelagoIni.xml", HttpResponse::Answer(200, kDownloaded));
    WriteConfigUrl(server.Url("/cfg/PelagoIni.xml?v=1"));
    WriteFile(SavedCopy(), kSaved);

    IHostBook* hb = IHostBook::NewObj();
    ASSERT_TRUE(Eventually([&] { return hb->GetValue(L"FeedBack") == L"http://fresh.test/fb"; }));
    EXPECT_EQ(hb->GetValue(L"WebApiIp"), L"http://fresh.test/\x63A5\x53E3");
    EXPECT_EQ(hb->GetValueById(98), L"http://fresh.test/\x63A5\x53E3");
    EXPECT_EQ(hb->GetValue(L"NotBuiltIn"), L"only here");
    EXPECT_EQ(hb->GetValue(L"FileSize"), L"92160");  // blank text: built-in
    EXPECT_EQ(hb->GetValue(L"BBS"), BuiltIn(L"BBS"));
    EXPECT_EQ(hb->GetValue(L"Product"), BuiltIn(L"Product"));  // only the saved copy had it
    EXPECT_EQ(hb->GetFileType(L"exe"), L"exe");
    // "PDF" is found only in the document and "pdf" only in the table, so both sources are in use
    // at once; "Exe" matches neither.
    EXPECT_EQ(hb->GetFileType(L"PDF"), L"PDF");
    EXPECT_EQ(hb->GetFileType(L"pdf"), L"pdf");
    EXPECT_EQ(hb->GetFileType(L"Exe"), L"");
    // The lookups above started no further download: the constructor starts the only refresh.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests().at(0).target, "/cfg/PelagoIni.xml?v=1");

    // The document that parsed is now the saved copy, for the next process.
    ASSERT_TRUE(Eventually([] { return ReadFile(SavedCopy()).find("http://fresh.test/fb") != std::string::npos; }));
    // The refresh thread saves after it publishes, so a lookup can succeed before the file has
    // changed; hence the separate wait above. The new document replaces the old file whole, and
    // nothing of the earlier copy may remain.
    const std::string saved = ReadFile(SavedCopy());
    EXPECT_NE(saved.find("only here"), std::string::npos);
    EXPECT_EQ(saved.find("saved.test"), std::string::npos);
    // A changed file no longer matters: the downloaded text answers, cached or not.
    WriteFile(SavedCopy(), kSaved);
    EXPECT_EQ(hb->GetValue(L"FeedBack"), L"http://fresh.test/fb");
    EXPECT_EQ(hb->GetValue(L"WebApiIp"), L"http://fresh.test/\x63A5\x53E3");
}

// The configuration server fails in several ways; the saved copy becomes the configuration.
class HostBookServerFailure : public ::testing::TestWithParam<int> {};

TEST_P(HostBookServerFailure, SavedCopyBecomesTheConfiguration) {
    LoopbackHttpServer server;
    const int status = GetParam();
    // 0 stands for a server that gives no answer at all; other parameters are the HTTP status to
    // answer with.
    if (status == 0) {
        WriteConfigUrl(RefusedUrl());
    } else {
        // The error body is well-formed and has a FeedBack of its own, so using it by mistake
        // would show up in the FeedBack check below.
        server.Route("/PelagoIni.xml", HttpResponse::Answer(status, "<PelagoIni><FeedBack>http://error.test/</FeedBack></PelagoIni>"));
        WriteConfigUrl(server.Url("/PelagoIni.xml"));
    }
    WriteFile(SavedCopy(), kSaved);
    const std::string before = ReadFile(SavedCopy());

    IHostBook* hb = IHostBook::NewObj();
    // Once the saved copy is the configuration text, its file types count too.
    ASSERT_TRUE(Eventually([&] { return hb->GetFileType(L"exe") == L"exe"; }));
    EXPECT_EQ(hb->GetValue(L"FeedBack"), L"http://saved.test/feedback");
    EXPECT_EQ(hb->GetValue(L"WebApiIp"), L"http://saved.test/api");
    EXPECT_EQ(hb->GetValue(L"Product"), BuiltIn(L"Product"));
    // Only a 200 answer that parses is written to disk. On failure the saved copy is just read, so
    // its bytes must be unchanged.
    EXPECT_EQ(ReadFile(SavedCopy()), before);
}

INSTANTIATE_TEST_SUITE_P(Statuses, HostBookServerFailure, ::testing::Values(0, 404, 500, 302),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names; 404 becomes "Status404".
                             return info.param == 0 ? std::string("Refused") : "Status" + std::to_string(info.param);
                         });

TEST(HostBook, DocumentThatIsNotXmlLeavesTheBuiltInValuesAndIsLogged) {
    const fs::path logs = vemo::test::Root() / "logs";
    // Written before NewObj, which sets up the logger ahead of the refresh thread.
    WriteFile(ProductFolder() / "log.cfg", "path|" + logs.string() + "/\r\n");
    LoopbackHttpServer server;
    // The unclosed tags make this body fail to parse although the status is 200, as a network's
    // sign-in page might.
    server.Route("/PelagoIni.xml", HttpResponse::Answer(200, "<html><body>Sign in to the network first", "text/html"));
    WriteConfigUrl(server.Url("/PelagoIni.xml"));
    WriteFile(SavedCopy(), kSaved);
    const std::string before = ReadFile(SavedCopy());

    IHostBook* hb = IHostBook::NewObj();
    // The answer becomes the configuration text: nothing is found in it, the saved copy is
    // no longer read, the built-in values answer.
    ASSERT_TRUE(Eventually([&] { return hb->GetValue(L"FeedBack") == BuiltIn(L"FeedBack"); }));
    EXPECT_EQ(hb->GetValue(L"WebApiIp"), BuiltIn(L"WebApiIp"));
    // The saved copy lists "exe", but with a configuration text that did not parse, GetFileType
    // goes by the table alone.
    EXPECT_EQ(hb->GetFileType(L"exe"), L"");
    EXPECT_EQ(hb->GetFileType(L"pdf"), L"pdf");
    EXPECT_EQ(ReadFile(SavedCopy()), before);

    // Looks through every file in the log folder. The error_code overloads turn a folder that does
    // not exist yet into false instead of an exception, so the poll just tries again.
    auto logged = [&] {
        std::error_code ec;
        for (fs::directory_iterator it(logs, ec), end; !ec && it != end; it.increment(ec)) {
            if (ReadFile(it->path()).find("is not XML") != std::string::npos) return true;
        }
        return false;
    };
    // The warning is logged after the text is published, so it may come later than the values
    // checked above.
    EXPECT_TRUE(Eventually(logged));
}

// A program that uses HostBook returns from main while its download hangs.
TEST(HostBookProcess, ExitsPromptlyWhileTheDownloadHangs) {
    LoopbackHttpServer server;
    server.Route("/PelagoIni.xml", HttpResponse::Hang());
    WriteConfigUrl(server.Url("/PelagoIni.xml"));
    WriteFile(SavedCopy(), kSaved);
    // Two files synchronise the test with the program: the test waits for text in the first, then
    // creates the second and measures the exit time from there.
    const fs::path result = vemo::test::Root() / "result.txt";
    const fs::path go = vemo::test::Root() / "go";

    // Starts at a value other than 0, so the exit code check cannot pass unless RunProgram
    // returned 0.
    std::atomic<int> rc{-2};
    std::chrono::steady_clock::time_point exited;
    // RunProgram returns only with the exit code, so it gets a thread of its own while the test
    // watches the server and the result file. The join below makes rc and exited ready to read.
    std::thread child([&] {
        rc = vemo::test::RunProgram("host-hostbook-exit", {result.string(), go.string()});
        exited = std::chrono::steady_clock::now();
    });
    // Kept in variables and asserted after the join: a failing ASSERT returns from the test at
    // once, and destroying a thread that is still joinable ends the process.
    const bool requested = server.WaitForRequests(1, 20s);
    const bool answered = Eventually([&] { return !ReadFile(result).empty(); });
    const auto released = std::chrono::steady_clock::now();
    WriteFile(go, "");
    child.join();

    ASSERT_TRUE(requested);
    ASSERT_TRUE(answered);
    EXPECT_EQ(ReadFile(result), "http://saved.test/feedback");
    EXPECT_EQ(rc, 0);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(exited - released).count();
    std::printf("exit took %lld ms while the download hung\n", static_cast<long long>(ms));
    RecordProperty("exit_ms", static_cast<int>(ms));
    // The limit lies between the 1.5 seconds that StopRefresh waits at most and the 10 seconds of
    // the download timeout, so an exit that sat out the download would fail here.
    EXPECT_LT(ms, 5000);
}

}  // namespace
