// The transfer of full texts: the engine in this process over the real data server and the
// publisher double on a real socket, its logins through a real CloudGate (or answered here), with every kind of answer
// the publisher gives; the pool of the task list with its stall recovery and order.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <thread>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/FileDownload.h"
#include "Code/FetchHub/tests/TaskListFixture.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Format.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/webservice/PublisherDouble.h"

namespace fetchhub_test {

namespace {

using fetchhub::DownloadTask;
using fetchhub::FileDownload;

std::string Native(const std::wstring& path) {
    std::string out = vemo::text::WideToUtf8(path);
    for (auto& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace

class EngineTest : public TaskListTest {
protected:
    // The publisher double with these answers; with `realLogin` the logins go through a real
    // CloudGate to the double's account services (IP access), else they are answered here.
    void Start(const std::map<std::string, std::string>& answers, bool realLogin = false) {
        vemo::test::PublisherDouble::Options options;
        options.answers = answers;
        if (realLogin) options.ipAccount = 1;
        options.logFile = (vemo::test::Root() / "publisher.log").string();
        m_log = options.logFile;
        m_publisher = std::make_unique<vemo::test::PublisherDouble>(options);
        m_publisher->Install();
        if (realLogin) {
            m_vault.ReleaseCloudGateStandIn();
            m_cloudGate = std::make_unique<cloudgate::test::CloudGateProgram>();
            ASSERT_TRUE(m_cloudGate->Started());
            ASSERT_TRUE(m_cloudGate->WaitReady());
            INetCourier::Initialize();
            m_courier = true;
        } else {
            // The logins of this process's engines: a uid for each, fresh ones counted.
            FileDownload::LoginOverride() = [this](bool fresh) {
                m_freshLogins += fresh ? 1 : 0;
                return std::wstring(L"UID-1");
            };
        }
        const fs::path data = vemo::test::Root() / "data";
        WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", vemo::text::Utf8ToWide(data.string() + "/").c_str(),
                                   SyncroSetIniPath().c_str());
        SetUseIPAccount(1, kUser);
        m_unit = AddUnit(L"单元");
        m_folder = FileDownload(Task(L"")).InitDownloadPath();
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override {
        FileDownload::LoginOverride() = nullptr;
        if (m_courier) INetCourier::Uninitialize();
        m_cloudGate.reset();
        m_publisher.reset();
        TaskListTest::TearDown();
    }

    // A record with a title and a download link naming `file`.
    std::wstring Record(const std::wstring& title, const std::string& file) { return AddLinkedRecord(m_unit, title, file); }

    std::shared_ptr<DownloadTask> Task(const std::wstring& literature) {
        auto t = std::make_shared<DownloadTask>();
        t->sUser = kUser;
        t->sVunGuid = m_unit;
        t->sLiterGuid = literature;
        t->iUItemID = 1;
        t->isRunning = 1;
        t->iTryTimes = 1;
        return t;
    }

    // One download as the worker runs it; the usage codes it sent.
    std::vector<int> Run(const std::shared_ptr<DownloadTask>& task, FileDownload& engine) {
        std::vector<int> usage;
        engine.m_usage = [&](int code, const std::wstring&) { usage.push_back(code); };
        engine.Download(task);
        return usage;
    }

    std::set<std::string> FolderFiles() {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(Native(m_folder))) out.insert(e.path().filename().string());
        return out;
    }

    std::unique_ptr<vemo::test::PublisherDouble> m_publisher;
    std::atomic<int> m_freshLogins{0};
    std::unique_ptr<cloudgate::test::CloudGateProgram> m_cloudGate;
    bool m_courier = false;
    std::string m_log;
    std::wstring m_unit, m_folder;
};

TEST_F(EngineTest, EveryAnswerOfThePublisherEndsInItsStoredState) {
    Start({{"f-ok", "pdf:x.PDF"}, {"f-chunked", "chunked"}, {"f-404", "not-found"}, {"f-unknown", "unknown"},
           {"f-detail", "error:detail"}, {"f-visit", "error:visit"}, {"f-gateway", "error:gateway"},
           {"f-label", "error:label"}, {"f-alert", "alert:m"}, {"f-trunc", "truncated"}, {"f-html", "html-as-file"},
           {"f-hops", "redirect:3"}, {"f-loop", "redirect-loop"}, {"f-rerr", "redirect-error"}, {"f-reset", "reset"},
           {"f-login", "login-empty"}, {"f-exe", "pdf:run.exe"}, {"f-dots", "pdf:..\\..\\x.tar.PDF"},
           {"f-host", "redirect-to:http://no-such-host.invalid/x.pdf"}, {"f-file", "redirect-to:file:///etc/passwd"},
           {"f-ftp", "redirect-to:ftp://127.0.0.1/x.pdf"}},
          true);
    const std::string pdf = vemo::test::PublisherDouble::SmallPdf();
    const std::wstring size = vemo::text::FormatW(L"%.2fKB", pdf.size() / 1024.0);
    struct Case {
        const char* file;
        const wchar_t* title;
        int status, expand;
        std::wstring text;
        const char* stored;  // the file left in the task folder; empty: none
        int usage;           // a code among those sent
    } cases[] = {
        {"f-ok", L"a/b", 1, 0, size, "a_b.pdf", 81},
        {"f-ok", L"a/b", 1, 0, size, "a_b_1.pdf", 81},
        {"f-chunked", L"chunked", 1, 0, size, "chunked.pdf", 81},
        {"f-hops", L"hops", 1, 0, size, "hops.pdf", 81},
        {"f-login", L"login", 1, 0, size, "login.pdf", 81},
        {"f-exe", L"exe", 1, 0, size, "exe.dov", 81},
        {"f-dots", L"dots", 1, 0, size, "dots.pdf", 81},
        {"f-404", L"404", 2, 4, L"服务器拒绝访问", "", 122},
        {"f-unknown", L"unknown", 2, 7, L"网页错误", "", 121},
        {"f-detail", L"detail", 2, 11, L"对象未设置", "", 86},
        {"f-visit", L"visit", 2, 11, L"可能由于下载过于频繁存在异常访问，服务器无法响应请求", "", 86},
        {"f-gateway", L"gateway", 2, 11, L"网关超时", "", 86},
        {"f-label", L"label", 2, 11, L"文件不存在", "", 86},
        {"f-alert", L"alert", 2, 11, L"m", "", 124},
        {"f-trunc", L"trunc", 2, 11, L"下载失败，文件未下载完全", "", 86},
        {"f-html", L"html", 2, 7, L"网页错误", "", 121},
        {"f-loop", L"loop", 2, 11, L"下载失败，返回值：47", "", 86},
        {"f-rerr", L"rerr", 2, 7, L"网页错误", "", 121},
        {"f-reset", L"reset", 2, 2, L"网络连接失败", "", 121},
        {"f-host", L"host", 2, 2, L"网络连接失败", "", 120},
        {"f-file", L"file", 2, 11, L"下载失败，返回值：1", "", 86},
        {"f-ftp", L"ftp", 2, 11, L"下载失败，返回值：1", "", 86},
    };
    std::set<std::string> expected = FolderFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const int loginsBefore = m_publisher->Accounts()->Logins("ip_login");
        const std::wstring literature = Record(c.title, c.file);
        auto task = Task(literature);
        FileDownload engine;
        const std::vector<int> usage = Run(task, engine);
        EXPECT_EQ(task->nStatus, c.status);
        EXPECT_EQ(task->nExpand, c.expand);
        EXPECT_EQ(task->sShowText, c.text);
        EXPECT_EQ(task->isRunning, 0);
        EXPECT_NE(std::find(usage.begin(), usage.end(), c.usage), usage.end());
        if (*c.stored) {
            expected.insert(c.stored);
            EXPECT_EQ(vemo::test::ReadFile(Native(m_folder) + c.stored), pdf);
            std::shared_ptr<SLiteratureInfo> stored;
            ASSERT_EQ(sb().GetLiteratureInfo(stored, m_unit, kUser, literature, -1, -1), 0);
            EXPECT_EQ(stored->sPath, m_folder + vemo::text::Utf8ToWide(c.stored));
        }
        // No partial file is ever left behind.
        EXPECT_EQ(FolderFiles(), expected);
        // The empty login answer was followed by a second attempt (whose fresh login CloudGate
        // answers from a login younger than its age limit) that got the file.
        if (std::string(c.file) == "f-login") {
            int requests = 0;
            for (const auto& line : Lines(m_log)) requests += line.find("filename%3df-login%26") != std::string::npos;
            EXPECT_EQ(requests, 2);
            EXPECT_GE(m_publisher->Accounts()->Logins("ip_login"), loginsBefore);
        }
        if (c.expand == 7 && std::string(c.file) != "f-rerr") {
            // The unknown page, kept as UTF-16LE with its mark and named as the error address.
            const std::string saved = vemo::test::ReadFile(Native(task->sErrUrl));
            ASSERT_GE(saved.size(), 2u);
            EXPECT_EQ(saved.substr(0, 2), "\xFF\xFE");
            EXPECT_NE(task->sErrUrl.find(L"DownloadErr\\" + literature + L".html"), std::wstring::npos);
        }
    }
    // No request ever asked for a range.
    EXPECT_EQ(vemo::test::ReadFile(m_log).find("range:"), std::string::npos);
}

TEST_F(EngineTest, BadRepliesEndInAStoredFailureOrAFileInsideTheTaskFolder) {
    const std::string longName(10000, 'n');
    Start({{"b-empty", "disposition:attachment; filename="}, {"b-quotes", "disposition:attachment; filename=\"\""},
           {"b-long", "disposition:attachment; filename=\"" + longName + ".pdf\""},
           {"b-star", "disposition:attachment; filename*=UTF-8''%E6%96%87.PDF"},
           {"b-up", "disposition:attachment; filename=\"../../../../x.pdf\""},
           {"b-negative", "length:-5"}, {"b-text", "length:many"}, {"b-nostatus", "no-status"},
           {"b-binary", "binary-html"}, {"b-gbk", "gbk-page"}, {"b-open", "open-marker"}, {"b-huge", "huge-page:50"}});
    struct Case {
        const char* file;
        int status;
        const char* stored;  // the file in the task folder, or none
        int expand;          // for failures
    } cases[] = {
        {"b-empty", 1, "b-empty.dov", 0},   {"b-quotes", 1, "b-quotes.dov", 0}, {"b-long", 1, "b-long.pdf", 0},
        {"b-star", 1, "b-star.pdf", 0},     {"b-up", 1, "b-up.pdf", 0},         {"b-negative", 2, "", 0},
        {"b-text", 2, "", 0},     {"b-nostatus", 2, "", 0},           {"b-binary", 2, "", 11},
        {"b-gbk", 2, "", 7},                {"b-open", 2, "", 7},               {"b-huge", 2, "", 7},
    };
    std::set<std::string> expected = FolderFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto task = Task(Record(vemo::text::Utf8ToWide(c.file), c.file));
        FileDownload engine;
        Run(task, engine);
        EXPECT_EQ(task->nStatus, c.status);
        EXPECT_FALSE(task->sShowText.empty());
        if (c.status == 2 && c.expand) { EXPECT_EQ(task->nExpand, c.expand); }
        if (*c.stored) expected.insert(c.stored);
        EXPECT_EQ(FolderFiles(), expected);
    }
    // Nothing was written above the task folder.
    EXPECT_FALSE(fs::exists(fs::path(Native(m_folder)).parent_path() / "x.pdf"));
}

TEST(EngineTrace, TheVerboseTraceHidesCookiesAuthorisationAndTheUid) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"Cookie: session=abc\r\n", "Cookie: ***\r\n"},
        {"set-cookie: a=b; path=/\r\n", "set-cookie: ***\r\n"},
        {"Authorization: Basic eA==\r\n", "Authorization: ***\r\n"},
        {"GET /vlp/logindigital.aspx?action=Single&Uid=U-123&p=x HTTP/1.1\r\n",
         "GET /vlp/logindigital.aspx?action=Single&Uid=***&p=x HTTP/1.1\r\n"},
        {"Referer: a\r\nCookie: x\r\nHost: h\r\n", "Referer: a\r\nCookie: ***\r\nHost: h\r\n"},
        {"Content-Type: text/html\r\n", "Content-Type: text/html\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileDownload::Redacted(c.in), c.out);
}

TEST_F(EngineTest, PaidDocumentsAreBoughtOnlyWhenTheUserSaysSo) {
    Start({{"f-paid", "paid"}, {"f-poor", "paid:poor"}});
    const auto posts = [&] {
        int n = 0;
        for (const auto& line : Lines(m_log)) n += line.rfind("POST ", 0) == 0;
        return n;
    };
    struct Case {
        const char* what;
        const char* file;
        int answer, ignore;
        int status, expand;
        const wchar_t* text;
        int windows, posts;
    } cases[] = {
        {"bought", "f-paid", 1000, 0, 1, 0, nullptr, 1, 1},
        {"closed", "f-paid", 2, 0, 2, 11, L"下载失败，服务器异常或账号没有下载权限", 1, 0},
        {"too poor", "f-poor", 1000, 0, 2, 11, L"帐户余额不足", 1, 0},
        {"skipped", "f-paid", 1000, 1, 2, 10, L"下载失败，该文献需要付费！", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegWriteAppString(L"PayLiteratureSet", L"AutoIgnoreDownload", std::to_wstring(c.ignore).c_str());
        const int postsBefore = posts();
        auto task = Task(Record(L"paid", c.file));
        FileDownload engine;
        int windows = 0;
        fetchhub::SAccountInfo shown;
        engine.m_accountWindow = [&](const fetchhub::SAccountInfo& info) {
            ++windows;
            shown = info;
            return c.answer;
        };
        const std::vector<int> usage = Run(task, engine);
        EXPECT_EQ(task->nStatus, c.status);
        EXPECT_EQ(task->nExpand, c.expand);
        if (c.text) { EXPECT_EQ(task->sShowText, c.text); }
        EXPECT_EQ(windows, c.windows);
        EXPECT_EQ(posts() - postsBefore, c.posts);
        if (c.windows) {
            EXPECT_EQ(shown.sBalance, L"12.50元");
            EXPECT_EQ(shown.sPrice, L"4.00元");
            EXPECT_EQ(shown.bEnough, std::string(c.file) == "f-paid" ? 1 : 0);
        }
        if (c.status == 2 && c.answer == 1000) { EXPECT_NE(std::find(usage.begin(), usage.end(), 125), usage.end()); }
    }
    // The one POST went to the redirect's target with it as Referer and the fixed body.
    for (const auto& line : Lines(m_log)) {
        if (line.rfind("POST ", 0) != 0) continue;
        EXPECT_NE(line.find("POST /vlp/docdown/pay.aspx?file=f-paid 200"), std::string::npos) << line;
        EXPECT_NE(line.find("\treferer: " + m_publisher->BaseUrl() + "/vlp/docdown/pay.aspx?file=f-paid"),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find("\tbody: npv=; lfaw=/\\r\\n%8Z%0Z&gzojrmlr.s=59&vjhvtwsh.i=55\\r\\n"), std::string::npos)
            << line;
    }
}

TEST_F(EngineTest, AShortWriteAndTheDailyLimitFailWithoutAFile) {
    Start({{"f-big", "big:2"}});
    // A file-size limit on this process: writes beyond it fail (SIGXFSZ ignored).
    signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 512 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto task = Task(Record(L"big", "f-big"));
    FileDownload engine;
    Run(task, engine);
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(task->nStatus, 2);
    EXPECT_EQ(task->sShowText, L"下载失败，文件未下载完全");
    EXPECT_FALSE(FolderFiles().count("big.pdf"));

    // Without the limit the same file arrives whole, its size in MB.
    auto again = Task(Record(L"big", "f-big"));
    FileDownload second;
    Run(again, second);
    EXPECT_EQ(again->nStatus, 1);
    EXPECT_EQ(again->sShowText, L"2.00MB");
    EXPECT_EQ(fs::file_size(Native(m_folder) + "big.pdf"), 2u << 20);

    // The daily maximum ends a task before any request.
    const auto requests = [&] {
        size_t n = 0;
        for (const auto& line : Lines(m_log)) n += line.find("logindigital") != std::string::npos;
        return n;
    };
    const size_t sent = requests();
    auto limited = Task(Record(L"limited", "f-big"));
    FileDownload third;
    ISysOption::SetDownInfo(third.GetCurDate(), 300, kUser);
    Run(limited, third);
    EXPECT_EQ(limited->nStatus, 4);
    EXPECT_EQ(limited->sShowText, L"已达到每日最大下载量300篇！");
    EXPECT_EQ(requests(), sent);
}

TEST_F(EngineTest, AStoppedTransferEndsAtOnceAndAStartAgainBeginsAFreshFile) {
    Start({{"f-slow", "trickle:2048"}});
    const std::wstring literature = Record(L"slow", "f-slow");
    auto task = Task(literature);
    FileDownload engine;
    std::thread worker([&] { Run(task, engine); });
    // Stopped once the file is open and has grown (looked for in the folder: the worker writes
    // the task's file name while it runs).
    const std::set<std::string> before = FolderFiles();
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] {
        for (const auto& e : fs::directory_iterator(Native(m_folder))) {
            std::error_code ec;
            if (!before.count(e.path().filename().string()) && fs::file_size(e.path(), ec) > 1024 && !ec) return true;
        }
        return false;
    }));
    const auto stopped = std::chrono::steady_clock::now();
    task->isRunning = 0;
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    EXPECT_EQ(task->nStatus, 3);
    EXPECT_EQ(task->sShowText, L"已停止");
    EXPECT_FALSE(FolderFiles().count("slow.pdf"));
    // Started again: a new request from the first byte into a new file.
    auto again = Task(literature);
    FileDownload second;
    Run(again, second);
    EXPECT_EQ(again->nStatus, 1);
    EXPECT_EQ(vemo::test::ReadFile(Native(m_folder) + "slow.pdf"), vemo::test::PublisherDouble::GeneratedPdf(8192));
    EXPECT_EQ(vemo::test::ReadFile(m_log).find("range:"), std::string::npos);
}

TEST_F(EngineTest, ThePoolDownloadsInOrderAndReplacesAStalledWorker) {
    setenv("VEMO_FETCHHUB_TICK_MS", "20", 1);
    Start({{"f-stall", "stall"}, {"f-trickle", "trickle:2048"}});
    // The stalled task comes first; the others wait behind it.
    std::vector<std::wstring> literature = {Record(L"s0", "f-stall")};
    for (int i = 1; i <= 4; ++i) literature.push_back(Record(L"p" + std::to_wstring(i), "f-p" + std::to_string(i)));
    literature.push_back(Record(L"slow", "f-trickle"));
    fetchhub::DownloadWnd list(false, true);
    RECT r{0, 0, 400, 300};
    ASSERT_TRUE(list.Create(nullptr, r, L"", WS_POPUP));
    list.InitTask();
    ASSERT_TRUE(PumpUntil([&] { return list.InitFinished(); }));
    list.AddDownloadTask(std::set<std::wstring>(literature.begin(), literature.end()), m_unit, kUser);
    auto storedState = [&](const std::wstring& l) {
        auto e = Stored(m_unit, l);
        return e ? e->nStatus : -1;
    };
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& l : literature)
            if (storedState(l) != 1 && storedState(l) != 2) return false;
        return true;
    }));
    auto stalled = Stored(m_unit, literature[0]);
    EXPECT_EQ(stalled->nStatus, 2);
    EXPECT_EQ(stalled->sShowText, L"下载失败：服务器异常，太久没有返回数据，请尝试重新下载！");
    for (size_t i = 1; i < literature.size(); ++i) EXPECT_EQ(storedState(literature[i]), 1) << i;
    EXPECT_TRUE(HasLine("pool\tshutdown"));
    EXPECT_GE(Count("pool\tnew"), 2);
    EXPECT_FALSE(FolderFiles().count("s0.pdf"));
    // One transfer at a time, in ascending id order.
    std::vector<std::string> order;
    for (const auto& line : Lines(m_log)) {
        const size_t at = line.find("filename%3d");
        if (line.rfind("GET /vlp/logindigital.aspx", 0) == 0 && at != std::string::npos)
            order.push_back(line.substr(at + 11, line.find("%26", at) - at - 11));
    }
    const std::vector<std::string> files = {"f-stall", "f-p1", "f-p2", "f-p3", "f-p4", "f-trickle"};
    std::map<int, std::string> byId;
    for (size_t i = 0; i < literature.size(); ++i) byId[list.GetTaskPtr(m_unit, literature[i])->iUItemID] = files[i];
    std::vector<std::string> want;
    for (const auto& [id, file] : byId) want.push_back(file);
    EXPECT_EQ(order, want);
    unsetenv("VEMO_FETCHHUB_TICK_MS");
}

}  // namespace fetchhub_test
