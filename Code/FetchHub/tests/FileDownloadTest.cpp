// What comes before and after a transfer, in this process over the real data server and the
// settings of the test's root: the access and format of each attempt, the publisher request and
// its Referer, the login without uid, the task folders and unique names, the final move and
// copy, and the daily limit on the server clock. The probe's commands run once across processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "Code/FetchHub/FileDownload.h"
#include "Code/FetchHub/GlobalRes.h"
#include "Code/FetchHub/tests/TaskListFixture.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Platform/System/Files.h"
#include "Platform/System/Ini.h"
#include "tests/webservice/PublisherDouble.h"

namespace fetchhub_test {

namespace {

using fetchhub::CGlobalRes;
using fetchhub::FileDownload;

std::string Probe(const std::string& args) {
    std::string out;
    const std::string command = (vemo::test::TestBinDir() / "host-fetchhub-probe").string() + " " + args + " 2>/dev/null";
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string Md5Sum(const std::string& text) {
    const fs::path f = vemo::test::Root() / "md5-input";
    std::ofstream(f, std::ios::binary) << text;
    std::string out;
    if (FILE* p = popen(("md5sum '" + f.string() + "'").c_str(), "r")) {
        char buf[64] = {};
        if (fread(buf, 1, 32, p) == 32) out.assign(buf, 32);
        pclose(p);
    }
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A path as the service writes it ("\\" separators) on this file system.
std::string Native(const std::wstring& path) {
    std::string out = vemo::text::WideToUtf8(path);
    for (auto& c : out)
        if (c == '\\') c = '/';
    return out;
}

int Hex(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out.push_back(static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}
// The parameters of a query (after "?"), decoded once.
std::map<std::string, std::string> Query(const std::string& url) {
    std::map<std::string, std::string> out;
    const size_t q = url.find('?');
    if (q == std::string::npos) return out;
    std::string rest = url.substr(q + 1);
    for (size_t at = 0; at <= rest.size();) {
        size_t amp = rest.find('&', at);
        if (amp == std::string::npos) amp = rest.size();
        const std::string pair = rest.substr(at, amp - at);
        const size_t eq = pair.find('=');
        out[pair.substr(0, eq)] = eq == std::string::npos ? "" : Decode(pair.substr(eq + 1));
        at = amp + 1;
    }
    return out;
}

}  // namespace

class FileDownloadTest : public TaskListTest {
protected:
    std::shared_ptr<fetchhub::DownloadTask> NewTask(const std::wstring& unit = L"", const std::wstring& user = kUser) {
        auto t = std::make_shared<fetchhub::DownloadTask>();
        t->sUser = user;
        t->sVunGuid = unit;
        return t;
    }
};

TEST_F(FileDownloadTest, EachAttemptChoosesItsAccessAndFormat) {
    struct Case {
        const char* what;
        int useIp;
        const wchar_t *account, *password;
        int proxyUse;
        bool proxyChanged;
        int ipVerified, attempt, previousIp, downState;
        const wchar_t* dbname;
        int previousPdf;
        bool ok;
        int ip, pdf, retry;
    } cases[] = {
        {"IP chosen with an account", 1, L"acc", L"pw", 0, false, 0, 1, 0, 1, L"CJFD2021", 0, true, 1, 1, 1},
        {"IP chosen, user name only", 1, L"acc", L"", 0, false, 0, 1, 0, 0, L"CJFD2021", 0, true, 1, 2, 0},
        {"account, IP not verified", 0, L"acc", L"", 0, false, 0, 1, 0, 0, L"CJFD", 0, true, 2, 2, 0},
        {"account, IP verified", 0, L"", L"pw", 0, false, 1, 1, 0, 0, L"CJFD", 0, true, 1, 2, 1},
        {"account, proxy on", 0, L"acc", L"pw", 1, false, 0, 1, 0, 0, L"CJFD", 0, true, 1, 2, 1},
        {"no account, proxy changed", 0, L"", L"", 1, true, 0, 1, 0, 0, L"CJFD", 0, true, 1, 2, 0},
        {"no account, IP verified", 0, L"", L"", 0, false, 1, 1, 0, 0, L"CJFD", 0, true, 1, 2, 0},
        {"no account, nothing", 0, L"", L"", 0, false, 0, 1, 0, 1, L"CJFD", 0, false, 0, 0, 0},
        {"master's thesis asks Dov", 1, L"", L"", 0, false, 0, 1, 0, 1, L"CMFD2010", 0, true, 1, 2, 0},
        {"later: IP to the account", 0, L"acc", L"pw", 0, false, 0, 2, 1, 1, L"CJFD", 1, true, 2, 2, 0},
        {"later: IP stays without one", 0, L"", L"", 0, false, 0, 2, 1, 1, L"CJFD", 1, true, 1, 2, 0},
        {"later: the account stays", 1, L"acc", L"pw", 0, false, 0, 2, 2, 1, L"CJFD", 2, true, 2, 2, 0},
        {"third: back to PDF", 1, L"acc", L"pw", 0, false, 0, 3, 2, 1, L"CJFD", 2, true, 2, 1, 0},
        {"third: a doctoral thesis stays Dov", 1, L"acc", L"pw", 0, false, 0, 3, 2, 1, L"CDFD", 2, true, 2, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUseIPAccount(c.useIp, kUser);
        SetDownUserName(c.account, kUser);
        SetDownPassword(c.password, kUser);
        SetProxyUse(c.proxyUse, kUser);
        SetProxyIP(c.proxyUse ? L"10.0.0.1" : L"", kUser);
        SetProxyPort(c.proxyUse ? L"8080" : L"", kUser);
        SetDownState(c.downState, kUser);
        CGlobalRes& res = CGlobalRes::Instance();
        res.SetIpAccess(0);
        // The copy the service took at loading: the registry's, unless it changed since.
        if (c.proxyChanged) res.SetProxy({});
        else res.RefreshProxySet(kUser);
        auto task = NewTask();
        task->bIPVerified = c.ipVerified;
        task->iTryTimes = c.attempt;
        task->nIPStatus = c.previousIp;
        task->nPdfStatus = c.previousPdf;
        FileDownload download(task);
        std::vector<int> usage;
        download.m_usage = [&](int code, const std::wstring&) { usage.push_back(code); };
        SLiteratureInfo record;
        record.sLink = L"http://x/detail.aspx?filename=ABC2021001&dbname=" + std::wstring(c.dbname);
        SDownloadInfo entry;
        ASSERT_EQ(download.DownStyle(record, entry), c.ok);
        if (!c.ok) {
            EXPECT_EQ(task->nStatus, 2);
            EXPECT_EQ(task->nExpand, 9);
            EXPECT_EQ(task->sShowText, L"IP登录失败，账号和密码为空，请检查下载设置");
            EXPECT_EQ(task->FirstFaild, 1);
            EXPECT_EQ(usage, std::vector<int>{124});
            continue;
        }
        EXPECT_EQ(task->nIPStatus, c.ip);
        EXPECT_EQ(task->nPdfStatus, c.pdf);
        EXPECT_EQ(download.m_bRetry.load(), c.retry);
        EXPECT_TRUE(usage.empty());
    }
}

TEST_F(FileDownloadTest, TheRequestCarriesTheLinksValuesEncodedAndTheRefererItsDigest) {
    auto task = NewTask();
    task->nPdfStatus = 1;
    FileDownload download(task);
    SLiteratureInfo record;
    record.sLink = L"http://x/detail.aspx?filename=ABC2021001&dbname=CJFD2021";
    record.sYear = L"2021";
    EXPECT_EQ(download.MakeRequestUrl(record, L"U1", false),
              "http://epub.vemolumio.example/vlp/logindigital.aspx?action=Single&Uid=U1&p=%2fvlp%2fdocdown"
              "%2fdocdownload.aspx%3ffilename%3dabc2021001%26dbcode%3dCJFQ%26year%3d2021%26dflag%3dpdfdown");
    task->nPdfStatus = 2;
    EXPECT_NE(download.MakeRequestUrl(record, L"U1", true).find("%26dbcode%3dcjfd%26year%3d2021%26dflag%3ddovdown"),
              std::string::npos);

    // Values that try to add parameters stay values at both levels.
    record.sLink = L"http://x/d.aspx?filename=x%26dflag%3dpdfdown#&dbname=cjfd";
    record.sYear = L"2021&Uid=evil";
    const std::string url = download.MakeRequestUrl(record, L"U1&x=1", false);
    const auto outer = Query(url);
    EXPECT_EQ(outer.size(), 3u);
    EXPECT_EQ(outer.at("Uid"), "U1&x=1");
    const auto inner = Query(outer.at("p"));
    EXPECT_EQ(inner.size(), 4u);
    EXPECT_EQ(inner.at("filename"), "x%26dflag%3dpdfdown#");
    EXPECT_EQ(inner.at("year"), "2021&Uid=evil");
    EXPECT_EQ(inner.at("dflag"), "dovdown");

    EXPECT_EQ(FileDownload::MakeDownloadReferer(L"abc2021001"),
              "Vemo_Pelago " + Md5Sum("VemoLumio-FetchHub:abc2021001"));
    EXPECT_EQ(FileDownload::MakeDownloadReferer(L""), "Vemo_Pelago ");
    EXPECT_EQ(FileDownload::MakeDownloadReferer(L"文献").size(), 12u + 32u);
}

TEST_F(FileDownloadTest, TheProbeDecidesAndBuildsTheRequestInAProcessOfItsOwn) {
    SetUseIPAccount(0, kUser);
    SetProxyUse(0, kUser);
    SetDownState(1, kUser);
    SetDownUserName(L"acc", kUser);
    SetDownPassword(L"pw", kUser);
    const std::string link = "'http://x/detail.aspx?filename=ABC2021001&dbname=CJFD2021'";
    EXPECT_EQ(Probe("request --user reader --year 2021 --uid U1 --link " + link),
              "access\taccount\nformat\tpdf\nretry\t1\n"
              "url\thttp://epub.vemolumio.example/vlp/logindigital.aspx?action=Single&Uid=U1&p=%2fvlp%2fdocdown"
              "%2fdocdownload.aspx%3ffilename%3dabc2021001%26dbcode%3dcjfd%26year%3d2021%26dflag%3dpdfdown\n"
              "referer\tVemo_Pelago " + Md5Sum("VemoLumio-FetchHub:abc2021001") + "\n");
    EXPECT_EQ(Probe("request --user reader --year 2021 --uid '' --link " + link),
              "access\taccount\nformat\tpdf\nretry\t0\nusage\t124\n"
              "state\t2\nexpand\t9\ntext\t账号验证失败，请确认账号密码是否正确\n");
    SetDownUserName(L"", kUser);
    SetDownPassword(L"", kUser);
    EXPECT_EQ(Probe("request --user reader --year 2021 --link " + link),
              "usage\t124\naccess\tfail\nstate\t2\nexpand\t9\ntext\tIP登录失败，账号和密码为空，请检查下载设置\n");
}

TEST_F(FileDownloadTest, ALoginWithoutUidEndsTheAttemptWithItsText) {
    struct Case {
        int ip;
        const wchar_t *account, *password;
        int useIp;
        int code;
        const wchar_t* text;
    } cases[] = {
        {2, L"acc", L"pw", 0, 124, L"账号验证失败，请确认账号密码是否正确"},
        {1, L"acc", L"", 1, 123, L"IP登录失败，尝试账号下载"},
        {1, L"", L"", 1, 123, L"IP登录失败"},
        {1, L"", L"", 0, 123, L"IP登录失败，账号和密码为空，请检查下载设置"},
    };
    for (const auto& c : cases) {
        SetDownUserName(c.account, kUser);
        SetDownPassword(c.password, kUser);
        SetUseIPAccount(c.useIp, kUser);
        SetProxyUse(0, kUser);
        auto task = NewTask();
        task->nIPStatus = c.ip;
        FileDownload download(task);
        std::vector<int> usage;
        download.m_usage = [&](int code, const std::wstring&) { usage.push_back(code); };
        EXPECT_EQ(download.NoUidOutcome(SLiteratureInfo{}), c.code);
        EXPECT_EQ(task->nStatus, 2);
        EXPECT_EQ(task->nExpand, 9);
        EXPECT_EQ(task->sShowText, c.text);
        EXPECT_EQ(usage, std::vector<int>{c.code});
    }
}

TEST_F(FileDownloadTest, FoldersNamesAndTheFinalPlaceOfAFile) {
    const fs::path data = vemo::test::Root() / "data";
    WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", vemo::text::Utf8ToWide(data.string() + "/").c_str(),
                               SyncroSetIniPath().c_str());
    const std::wstring sync = GetSyncPath();
    const std::wstring unit = AddUnit(L"单元/..");
    FileDownload inUnit(NewTask(unit));
    const std::wstring folder = inUnit.InitDownloadPath();
    EXPECT_EQ(folder, sync + L"reader\\Literature\\单元_.._" + unit + L"\\");
    EXPECT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(FileDownload(NewTask(L"TempRead", L"")).InitDownloadPath(), sync + L"Default\\Literature\\TempRead\\");
    EXPECT_EQ(FileDownload(NewTask(L"{no-such-unit}")).InitDownloadPath(), L"");

    // Unique names: free stays, then _1, _2 ... and after _100 a GUID, never an existing file.
    auto touch = [](const std::wstring& p) { std::ofstream(Native(p)) << "x"; };
    std::wstring path = folder + L"a.pdf";
    FileDownload::RenamePath(path);
    EXPECT_EQ(path, folder + L"a.pdf");
    touch(folder + L"a.pdf");
    path = folder + L"a.pdf";
    FileDownload::RenamePath(path);
    EXPECT_EQ(path, folder + L"a_1.pdf");
    touch(folder + L"a_1.pdf");
    path = folder + L"a.pdf";
    FileDownload::RenamePath(path);
    EXPECT_EQ(path, folder + L"a_2.pdf");
    for (int i = 2; i <= 100; ++i) touch(folder + L"a_" + std::to_wstring(i) + L".pdf");
    path = folder + L"a.pdf";
    FileDownload::RenamePath(path);
    EXPECT_EQ(path.size(), (folder + L"a_.pdf").size() + 38);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    std::wstring none;
    EXPECT_EQ(FileDownload::RenamePath(none), 0);

    // The final move, with a copy into the user's own folder that never replaces a file there.
    const fs::path own = vemo::test::Root() / "own";
    fs::create_directories(own);
    std::ofstream(own / "b.pdf") << "older";
    SetDownPath(1, vemo::text::Utf8ToWide(own.string()), kUser);
    auto place = [&](const std::wstring& taskUnit, const std::string& content, std::wstring& recordPath) {
        auto task = NewTask(taskUnit);
        const fs::path temp = vemo::test::Root() / "incoming" / "b.pdf";
        fs::create_directories(temp.parent_path());
        std::ofstream(temp) << content;
        task->szTempFileName = vemo::text::Utf8ToWide(temp.string());
        FileDownload download(task);
        const bool ok = download.ComposeFileFullname(recordPath);
        return std::make_pair(ok, task);
    };
    std::wstring recordPath = L"unchanged";
    auto [ok, task] = place(unit, "new", recordPath);
    EXPECT_TRUE(ok);
    EXPECT_EQ(recordPath, folder + L"b.pdf");
    EXPECT_EQ(vemo::test::ReadFile(Native(recordPath)), "new");
    EXPECT_EQ(vemo::test::ReadFile(own / "b.pdf"), "older");
    fs::remove(own / "b.pdf");
    // A move that fails (the name is taken) and a unit that cannot be read fail the task.
    for (const std::wstring& u : {unit, std::wstring(L"{no-such-unit}")}) {
        recordPath = L"unchanged";
        auto [failed, t] = place(u, "again", recordPath);
        EXPECT_FALSE(failed);
        EXPECT_EQ(recordPath, L"unchanged");
        EXPECT_EQ(t->nStatus, 2);
        EXPECT_EQ(t->nExpand, 8);
        EXPECT_EQ(t->sShowText, L" 文件保存路径不存在");
        EXPECT_FALSE(fs::exists(vemo::test::Root() / "incoming" / "b.pdf"));
    }
    EXPECT_EQ(vemo::test::ReadFile(Native(folder + L"b.pdf")), "new");
    EXPECT_FALSE(fs::exists(own / "b.pdf"));  // a failed move copies nothing

    // The probe gives the same folder and names from a process of its own.
    EXPECT_EQ(Probe("folder --user reader --unit '" + vemo::text::WideToUtf8(unit) + "'"),
              vemo::text::WideToUtf8(folder) + "\n");
    EXPECT_EQ(Probe("unique '" + vemo::text::WideToUtf8(folder) + "b.pdf'"), vemo::text::WideToUtf8(folder) + "b_1.pdf\n");
}

TEST_F(FileDownloadTest, TheDailyLimitFollowsTheServerDay) {
    // The publication host answers without a date: a clock that cannot be had.
    vemo::test::PublisherDouble publisher({});
    publisher.Install();
    CGlobalRes& res = CGlobalRes::Instance();
    const int64_t day = 1639471744;  // 2021-12-14 08:49:04 UTC
    res.SetServerSeconds(day);
    FileDownload download(NewTask());
    const std::wstring today = FileDownload::LocalTime(day, L"%Y-%m-%d");
    ASSERT_EQ(today.size(), 10u);
    struct Case {
        const wchar_t* date;
        int count;
        bool yes;
        int stored;
    } cases[] = {
        {today.c_str(), 299, true, 299}, {today.c_str(), 300, false, 300},
        {L"2021-12-13", 300, true, 0},   {L"not a date", 300, true, 0},
    };
    for (const auto& c : cases) {
        ISysOption::SetDownInfo(c.date, c.count, kUser);
        EXPECT_EQ(download.CanDownNext(), c.yes) << vemo::text::WideToUtf8(c.date) << " " << c.count;
        std::wstring date;
        int count = -1;
        ISysOption::GetDownInfo(date, count, kUser);
        EXPECT_EQ(count, c.stored);
    }
    download.DownCountIncrease();
    std::wstring date;
    int count = 0;
    ISysOption::GetDownInfo(date, count, kUser);
    EXPECT_EQ(date, today);
    EXPECT_EQ(count, 1);
    // Two downloads finishing together count two, every time.
    std::thread a([&] { for (int i = 0; i < 40; ++i) FileDownload(NewTask()).DownCountIncrease(); });
    std::thread b([&] { for (int i = 0; i < 40; ++i) FileDownload(NewTask()).DownCountIncrease(); });
    a.join();
    b.join();
    ISysOption::GetDownInfo(date, count, kUser);
    EXPECT_EQ(count, 81);

    // Without a server clock the counter is never reset.
    res.SetServerSeconds(0);
    FileDownload unclocked(NewTask());
    ISysOption::SetDownInfo(L"2000-01-01", 300, kUser);
    EXPECT_FALSE(unclocked.CanDownNext());
    unclocked.DownCountIncrease();
    ISysOption::GetDownInfo(date, count, kUser);
    EXPECT_EQ(date, L"2000-01-01");
    EXPECT_EQ(count, 301);
    // The probe, with the clock of its own process (none here either).
    EXPECT_EQ(Probe("limit --user reader"), "no\t2000-01-01\t301\n");
}

}  // namespace fetchhub_test
