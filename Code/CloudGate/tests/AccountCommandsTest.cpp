// Log-ins, full-text requests, tokens, journals and attachment transfers of port 7991: the
// CloudGate program as a child of the test, driven by the frame client, against the account
// services double (and its forward proxy).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Services/ProxySet.h"
#include "Code/CloudGate/Services/OperationCollect.h"
#include "Platform/System/Base64.h"
#include "Platform/Text/CodePage.h"
#include "tests/harness/CloudGateProcess.h"
#include "Common/Stream/WebRecords.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/CloudGateWebDouble.h"

using namespace cloudgate::test;
using vemo::test::AccountDouble;
using vemo::test::HttpResponse;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kTokenFailed = 0x20001F85;
constexpr int32_t kJournalFailed = 0x20001F5A;
constexpr int32_t kTaskQueued = 0x20001F76;

std::wstring ReadString(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

std::string ReadFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::wstring Scrambled(std::wstring text) {
    ShiftScramble(text, 3, ShiftDirection::Forward);
    return text;
}

class AccountCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseLogFolder();
        folder = fs::temp_directory_path() / ("cg-accounts-" + std::to_string(getpid()));
        fs::create_directories(folder);
        accounts.AddAccount("alice", "s3cret:&中", 4294967296LL);
        accounts.AddAccount("bob", "pw-bob", 42);
        accounts.Server().Route("/old/Login",
                                HttpResponse::Answer(200, "<?xml version=\"1.0\"?><string>OLD-UID</string>"));
    }
    void TearDown() override { fs::remove_all(folder); }

    void StartProgram(std::map<std::string, std::string> extra = {}) {
        auto config = accounts.Configuration();
        config["LoginServer"] = accounts.Server().Url("/old");
        for (auto& [k, v] : extra) config[k] = v;
        web.Install(config);
        program = std::make_unique<CloudGateProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitReady());
        ASSERT_TRUE(client.Connect(CommandPort()));
    }

    Frame Ask(int32_t command, const CMsgBuffer& args, int32_t sequence = 3) {
        EXPECT_TRUE(client.SendRequest(sequence, command, &args));
        auto f = client.ReadFrame(60s);
        EXPECT_TRUE(f.has_value()) << command;
        if (!f) return Frame();
        EXPECT_EQ(f->command, command);
        return std::move(*f);
    }

    // Command 172: the user info and the result of the log-in.
    std::pair<SUserInfo, SWebApiResult> UserInfo(const std::wstring& name, const std::wstring& password,
                                                 int command = 172) {
        CMsgBuffer args;
        args.WriteString(name).WriteString(password).WriteInt32(1);
        Frame f = Ask(command, args);
        EXPECT_EQ(f.status, 1);
        SUserInfo user;
        SWebApiResult result;
        if (f.status == 1) {
            ReadRecordWeb(f.rest, user);
            if (command == 172) ReadRecordWeb(f.rest, result);
        }
        return {user, result};
    }

    std::wstring Sid(const std::wstring& name, const std::wstring& password) {
        CMsgBuffer args;
        args.WriteString(name).WriteString(password);
        Frame f = Ask(136, args);
        return f.status == 1 ? ReadString(f.rest) : L"";
    }

    vemo::test::CloudGateWebDouble web;
    AccountDouble accounts;
    std::unique_ptr<CloudGateProgram> program;
    CommandClient client;
    fs::path folder;
};

}  // namespace

TEST_F(AccountCommandsTest, AccountLoginIsCachedForItsOwnPasswordOnly) {
    StartProgram();
    auto [user, result] = UserInfo(L"alice", L"s3cret:&中");
    EXPECT_EQ(result.nIsSuccess, 1);
    EXPECT_EQ(user.sUserName, L"alice");
    EXPECT_EQ(user.nLoginType, 1);
    EXPECT_EQ(user.sUserId, L"4294967296");  // full width
    EXPECT_EQ(user.nIsFeeFlag, 1);
    const auto alice = accounts.AccountOf("alice");
    EXPECT_EQ(vemo::text::WideToUtf8(user.sSID), alice.sid);
    EXPECT_EQ(vemo::text::WideToUtf8(user.sUid), alice.uid);
    EXPECT_EQ(accounts.Logins("name_pass_login"), 1);

    // The session is reused: the SID without a request, the user info through the SID.
    EXPECT_EQ(vemo::text::WideToUtf8(Sid(L"alice", L"s3cret:&中")), alice.sid);
    EXPECT_EQ(accounts.Logins("name_pass_login"), 1);
    auto again = UserInfo(L"alice", L"s3cret:&中");
    EXPECT_EQ(again.second.nIsSuccess, 1);
    EXPECT_EQ(accounts.Logins("sid_login"), 1);
    EXPECT_EQ(accounts.Logins("name_pass_login"), 1);
    auto cached = UserInfo(L"alice", L"s3cret:&中", 171);
    EXPECT_EQ(vemo::text::WideToUtf8(cached.first.sSID), alice.sid);
    EXPECT_EQ(accounts.Logins("name_pass_login"), 1);

    // Another password never gets the cached session.
    EXPECT_EQ(Sid(L"alice", L"guess"), L"");
    auto wrong = UserInfo(L"alice", L"guess");
    EXPECT_EQ(wrong.second.nIsSuccess, 0);
    EXPECT_EQ(wrong.second.nErrorCode, 5001);
    EXPECT_EQ(wrong.second.nResultValue, 2);
    EXPECT_EQ(wrong.second.sErrorMessage, L"用户名或密码错误");
    EXPECT_TRUE(wrong.first.sSID.empty());
    EXPECT_TRUE(wrong.first.sUid.empty());
    auto wrong171 = UserInfo(L"alice", L"guess", 171);
    EXPECT_TRUE(wrong171.first.sSID.empty());

    // A second account is logged in by itself (171 measures its own login age).
    auto bob = UserInfo(L"bob", L"pw-bob", 171);
    EXPECT_EQ(vemo::text::WideToUtf8(bob.first.sUid), accounts.AccountOf("bob").uid);
    EXPECT_EQ(bob.first.sUserId, L"42");

    // Command 48: the uid log-in; the cached account's name comes with it.
    CMsgBuffer byUid;
    byUid.WriteString(bob.first.sUid).WriteInt32(-1);
    Frame f = Ask(48, byUid);
    ASSERT_EQ(f.status, 1);
    SUserInfo viaUid;
    ReadRecordWeb(f.rest, viaUid);
    EXPECT_EQ(viaUid.sUserName, L"bob");
    EXPECT_EQ(viaUid.sUserId, L"42");
    EXPECT_EQ(accounts.Logins("uid_login"), 1);

    // Command 8: the older service.
    CMsgBuffer old;
    old.WriteNarrowString("carol").WriteNarrowString("a&b=c");
    f = Ask(8, old);
    ASSERT_EQ(f.status, 1);
    std::string uid;
    f.rest.ReadNarrowString(uid);
    EXPECT_EQ(uid, "OLD-UID");
    auto posts = accounts.RequestsTo("/old/Login");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, "username=carol&password=a%26b%3Dc");
    EXPECT_EQ(accounts.Rejected(), 0);

    // No password or session id reaches the log in the clear.
    std::string logs = ReadLogs();
    EXPECT_EQ(logs.find("s3cret"), std::string::npos);
    EXPECT_EQ(logs.find(alice.sid), std::string::npos);
    EXPECT_EQ(logs.find(alice.uid), std::string::npos);
}

TEST_F(AccountCommandsTest, RefusalsAndTimestampTimeouts) {
    StartProgram();
    accounts.RefuseNextWithTimestampTimeout();
    auto refused = UserInfo(L"alice", L"s3cret:&中");
    EXPECT_EQ(refused.second.nIsSuccess, 0);
    EXPECT_EQ(refused.second.sErrorMessage, L"invalid_request_timestamp_timeout");
    // One usage record 900, sent at once.
    auto usage = web.RequestsTo("/PelagoAction");
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_NE(usage[0].body.find("&opr=900&obj=LoginStyle:0, error_description:invalid_request_timestamp_timeout."),
              std::string::npos)
        << usage[0].body;
    // The clock is fetched again and the next log-in passes.
    auto times = web.RequestsTo("/odata/").size();
    EXPECT_EQ(UserInfo(L"alice", L"s3cret:&中").second.nIsSuccess, 1);
    EXPECT_GT(web.RequestsTo("/odata/").size(), times);

    // A service answering 500: a network failure in the result, status 1.
    accounts.SetLoginStatus(500);
    auto down = UserInfo(L"bob", L"pw-bob");
    EXPECT_EQ(down.second.nIsSuccess, 0);
    EXPECT_EQ(down.second.nErrorCode, 500);
    EXPECT_EQ(down.second.nResultValue, 1);
    EXPECT_EQ(down.second.sKey, L"网络连接失败");
    EXPECT_EQ(accounts.Rejected(), 0);
}

TEST_F(AccountCommandsTest, IpLoginAsksThePublicAddressThroughTheProxy) {
    ASSERT_TRUE(RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(L"张三")));
    const std::wstring section = L"SyncroSet\\张三\\ProxySetting";
    ASSERT_TRUE(RegWriteAppString(section, L"ProxyUse", L"1"));
    ASSERT_TRUE(RegWriteAppString(section, L"ProxyType", L"0"));
    ASSERT_TRUE(RegWriteAppString(section, L"ProxyIP", Scrambled(L"127.0.0.1")));
    ASSERT_TRUE(RegWriteAppString(section, L"ProxyPort", Scrambled(std::to_wstring(accounts.Proxy().Port()))));
    ASSERT_TRUE(RegWriteAppString(section, L"ProxyUserName", Scrambled(L"proxyuser")));
    // The earlier scrambled form of the password, rewritten protected once read.
    ASSERT_TRUE(RegWriteAppString(section, L"ProxyPassword", Scrambled(L"proxypass")));
    accounts.SetIpAccount("bob");
    StartProgram();

    auto [user, result] = UserInfo(L"", L"");
    EXPECT_EQ(result.nIsSuccess, 1);
    EXPECT_EQ(user.sUserId, L"42");
    EXPECT_EQ(user.nLoginType, 1);
    auto proxied = accounts.Proxy().Requests();
    ASSERT_GE(proxied.size(), 1u);
    EXPECT_EQ(proxied[0].target, accounts.Server().Url("/ip"));
    EXPECT_EQ(proxied[0].headers["proxy-authorization"], "Basic cHJveHl1c2VyOnByb3h5cGFzcw==");
    EXPECT_TRUE(accounts.RequestsTo("/ip").empty());
    auto logins = accounts.RequestsTo("/v20/api/login");
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back().headers["ip"], AccountDouble::kPublicIp);
    std::wstring stored = RegReadAppString(section, L"ProxyPassword", L"");
    EXPECT_EQ(stored.rfind(L"protected:", 0), 0u);
    EXPECT_EQ(stored.find(L"proxypass"), std::wstring::npos);
    EXPECT_EQ(ReadProxyPassword(L"张三"), L"proxypass");
    EXPECT_EQ(ReadLogs().find("proxypass"), std::string::npos);
}

// What the settings store writes in a process of its own is what CloudGate reads: the proxy
// of the remembered user and the download account name.
TEST_F(AccountCommandsTest, ProxyStoredByTheSettingsStoreReachesTheProgram) {
    const std::string port = std::to_string(accounts.Proxy().Port());
    const std::vector<std::vector<std::string>> writes = {
        {"set", "SyncroName", "张三"},
        {"set", "ProxyUse", "1", "--user", "张三"},
        {"set", "ProxyType", "0", "--user", "张三"},
        {"set", "ProxyIP", "127.0.0.1", "--user", "张三"},
        {"set", "ProxyPort", port, "--user", "张三"},
        {"set", "ProxyUserName", "代理用户", "--user", "张三"},
        {"set-password", "ProxyPassword", "代理密码:1", "--user", "张三"},
        {"set", "DownUserName", "下载帐号", "--user", "张三"},
    };
    for (const auto& w : writes) ASSERT_EQ(vemo::test::RunProgram("host-inspector-settings", w), 0) << w[1];
    EXPECT_EQ(ReadDownloadUserName(L"张三"), L"下载帐号");
    accounts.SetIpAccount("bob");
    StartProgram();

    auto [user, result] = UserInfo(L"", L"");
    EXPECT_EQ(result.nIsSuccess, 1);
    auto proxied = accounts.Proxy().Requests();
    ASSERT_GE(proxied.size(), 1u);
    const std::string credentials = vemo::text::WideToAnsi(L"代理用户:代理密码:1");
    EXPECT_EQ(proxied[0].headers["proxy-authorization"],
              "Basic " + vemo::platform::Base64Encode(credentials));
    const std::string logs = ReadLogs();
    EXPECT_EQ(logs.find("代理密码"), std::string::npos);
}

TEST_F(AccountCommandsTest, PriceAddressAndMetadata) {
    StartProgram();
    CMsgBuffer price;
    price.WriteString(L"SID-1").WriteString(L"CJFD").WriteString(L"X 1&y");
    Frame f = Ask(135, price);
    ASSERT_EQ(f.status, 1);
    SDownLoadPriceInfo p;
    ReadRecordWeb(f.rest, p);
    EXPECT_EQ(p.sBalance, L"12.50");
    EXPECT_EQ(p.sTickets, L"0.00");
    EXPECT_EQ(p.sExpenses, L"1.00");
    EXPECT_EQ(p.sMessage, L"价格 CJFD/X 1&y");  // the values arrive whole

    CMsgBuffer address;
    address.WriteString(L"SID-1").WriteString(L"CJFD").WriteString(L"F1").WriteInt32(1).WriteInt32(2);
    f = Ask(11, address);
    ASSERT_EQ(f.status, 1);
    EXPECT_EQ(ReadString(f.rest), L"F1");
    EXPECT_EQ(ReadString(f.rest), L"http://files.example/F1?view&epub");
    auto sent = accounts.RequestsTo("/v20/api/download");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].target.find("&op=view&rt=epub"), std::string::npos) << sent[0].target;

    // No session: the address answer carries the service's description.
    CMsgBuffer noSession;
    noSession.WriteString(L"").WriteString(L"CJFD").WriteString(L"F1").WriteInt32(0).WriteInt32(7);
    f = Ask(11, noSession);
    ASSERT_EQ(f.status, 1);
    ReadString(f.rest);
    EXPECT_EQ(ReadString(f.rest), L"");
    EXPECT_EQ(ReadString(f.rest), L"会话无效");

    CMsgBuffer meta;
    meta.WriteString(L"a.caj").WriteString(L"CJFD");
    f = Ask(170, meta);
    ASSERT_EQ(f.status, 1);
    SLiteratureInfo lit;
    ReadRecordWeb(f.rest, lit);
    EXPECT_EQ(lit.sTitle, L"元数据标题");
    EXPECT_EQ(lit.sStyle, L"5");
    EXPECT_EQ(lit.sVolume, L"12");
    EXPECT_EQ(lit.nDownloadNum, 15);
    EXPECT_EQ(lit.sFileName, L"a.caj");
    EXPECT_EQ(accounts.Rejected(), 0);
    // The application key is masked wherever headers are logged, and never written otherwise.
    EXPECT_EQ(ReadLogs().find(AccountDouble::kOdataKey), std::string::npos);
}

TEST_F(AccountCommandsTest, TokensAreIssuedCheckedRefreshedAndRedirected) {
    setenv("VEMO_SHELL_RECORD", "1", 1);  // the page is opened by record, not in a browser
    StartProgram();
    auto login = [&](const std::wstring& name, const std::wstring& password, int expiry) {
        CMsgBuffer a;
        a.WriteString(name).WriteString(password).WriteString(L"ORG").WriteString(L"C1").WriteInt32(expiry);
        return Ask(165, a);
    };
    Frame f = login(L"", L"x", 1);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), kTokenFailed);
    EXPECT_TRUE(accounts.RequestsTo("/sso/oauth/oauthlogin").empty());

    f = login(L"alice", L"s3cret:&中", 3);
    ASSERT_EQ(f.status, 1);
    STokenInfo token;
    ReadRecordWeb(f.rest, token);
    EXPECT_EQ(token.nStatus, 0);
    EXPECT_EQ(vemo::text::WideToUtf8(token.sToken), accounts.AccountOf("alice").sid);
    auto sent = accounts.RequestsTo("/sso/oauth/oauthlogin");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target.substr(sent[0].target.size() - 9), "&expire=3");
    EXPECT_NE(sent[0].body.find("\"expire\": \"\""), std::string::npos) << sent[0].body;

    f = login(L"alice", L"wrong", 0);
    ASSERT_EQ(f.status, 1);
    ReadRecordWeb(f.rest, token);
    EXPECT_EQ(token.nStatus, 1);
    EXPECT_TRUE(token.sToken.empty());

    const std::wstring issued = vemo::text::Utf8ToWide(accounts.AccountOf("alice").sid);
    CMsgBuffer check;
    check.WriteString(issued);
    f = Ask(167, check);
    ASSERT_EQ(f.status, 1);
    ReadRecordWeb(f.rest, token);
    EXPECT_EQ(token.nStatus, 0);
    EXPECT_EQ(token.sToken, issued);  // the token asked about

    f = Ask(168, check);
    ASSERT_EQ(f.status, 1);
    ReadRecordWeb(f.rest, token);
    EXPECT_EQ(token.nStatus, 0);
    EXPECT_NE(token.sToken, issued);
    EXPECT_EQ(vemo::text::WideToUtf8(token.sToken), accounts.AccountOf("alice").sid);
    f = Ask(167, check);
    ReadRecordWeb(f.rest, token);
    EXPECT_EQ(token.nStatus, 1);  // the old token is gone

    // 166: only http(s) addresses are asked for and opened; the reply is success either way.
    CMsgBuffer redirect;
    redirect.WriteString(token.sToken).WriteString(L"file:///etc/passwd");
    EXPECT_EQ(Ask(166, redirect).status, 1);
    EXPECT_TRUE(accounts.RequestsTo("/sso/oauth/RedirectTo").empty());
    CMsgBuffer page;
    page.WriteString(token.sToken).WriteString(L"http://km.example/page?a=1&b=2");
    EXPECT_EQ(Ask(166, page).status, 1);
    auto asked = accounts.RequestsTo("/sso/oauth/RedirectTo");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].target.find("&url=http%3A%2F%2Fkm.example%2Fpage%3Fa%3D1%26b%3D2"), std::string::npos);
    EXPECT_TRUE(WaitForLog("打开页面：http://km.example/page?a=1&b=2"));
    // The page was handed to the shell's opener exactly as given, the file address never.
    const std::string opened = ReadFileBytes(vemo::test::Root() / "shell.log");
    EXPECT_NE(opened.find("\tOpen\thttp://km.example/page?a=1&b=2\thttp://km.example/page?a=1&b=2\t"), std::string::npos)
        << opened;
    EXPECT_EQ(opened.find("file:"), std::string::npos);
    EXPECT_EQ(accounts.Rejected(), 0);
    EXPECT_EQ(ReadLogs().find(vemo::text::WideToUtf8(issued)), std::string::npos);
}

TEST_F(AccountCommandsTest, JournalStatusPictureAndLogin) {
    accounts.SetJournal("ZGTS", "OPEN", "http://pic.example/zgts.jpg");
    accounts.SetJournal("SHUT", "Closed", "http://pic.example/shut.jpg");
    StartProgram();
    CMsgBuffer open;
    open.WriteString(L"ZGTS");
    Frame f = Ask(13, open);
    ASSERT_EQ(f.status, 1);
    EXPECT_EQ(ReadString(f.rest), L"http://pic.example/zgts.jpg");
    for (const wchar_t* code : {L"SHUT", L"NONE", L"<a>&"}) {
        CMsgBuffer closed;
        closed.WriteString(code);
        f = Ask(13, closed);
        EXPECT_EQ(f.status, 0) << vemo::text::WideToUtf8(code);
        EXPECT_EQ(f.rest.ReadInt32(), kJournalFailed);
    }
    auto soap = accounts.RequestsTo("/journal");
    ASSERT_FALSE(soap.empty());
    EXPECT_EQ(soap[0].headers["content-type"], "application/soap+xml; charset=utf-8");
    EXPECT_NE(soap.back().body.find("<PYKM>&lt;a&gt;&amp;</PYKM>"), std::string::npos) << soap.back().body;

    CMsgBuffer login;
    login.WriteString(L"ZGTS").WriteString(L"bob").WriteString(L"pw-bob");
    f = Ask(14, login);
    ASSERT_EQ(f.status, 1);
    EXPECT_EQ(ReadString(f.rest), L"http://journal.example/ZGTS");
    CMsgBuffer refused;
    refused.WriteString(L"ZGTS").WriteString(L"bob").WriteString(L"nope");
    f = Ask(14, refused);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), kJournalFailed);
    EXPECT_EQ(ReadLogs().find("pw-bob"), std::string::npos);
}

TEST_F(AccountCommandsTest, AttachmentsTravelWithTheirChecks) {
    StartProgram({{"FileSize", "2"}});
    auto upload = [&](const fs::path& file, int deleteFlag) {
        CMsgBuffer a;
        SAdjunctInfo adjunct;
        adjunct.sUserId = L"user-01";
        adjunct.sLiteratureGuid = L"L1";
        adjunct.sFileName = file.filename().wstring();
        a.WriteString(file.wstring());
        WriteRecordWeb(a, adjunct);
        a.WriteString(L"user-01").WriteInt32(1).WriteString(L"2019-01-01 10:00:00").WriteInt32(deleteFlag);
        return Ask(156, a);
    };
    // A file of exactly the limit passes and is removed after its upload (delete flag).
    const std::string bytes(2048, 'x');
    WriteFileBytes(folder / "full.pdf", bytes);
    Frame f = upload(folder / "full.pdf", 1);
    ASSERT_EQ(f.status, 1) << f.rest.ReadInt32();
    SAdjunctInfo stored;
    ReadRecordWeb(f.rest, stored);
    EXPECT_EQ(stored.sMd5, vemo::text::Utf8ToWide(AccountDouble::Md5Upper(bytes)));
    EXPECT_EQ(stored.nFileSize, 2048);
    EXPECT_FALSE(stored.sAdjunctGuid.empty());
    EXPECT_FALSE(fs::exists(folder / "full.pdf"));
    EXPECT_EQ(accounts.Uploads().at(AccountDouble::Md5Upper(bytes)), bytes);

    // One byte more, an empty file, a type that is not allowed: refused before sending, kept.
    WriteFileBytes(folder / "big.pdf", bytes + "y");
    WriteFileBytes(folder / "empty.pdf", "");
    WriteFileBytes(folder / "tool.exe", "MZ");
    for (const char* name : {"big.pdf", "empty.pdf", "tool.exe"}) {
        f = upload(folder / name, 1);
        EXPECT_EQ(f.status, 0) << name;
        EXPECT_EQ(f.rest.ReadInt32(), 3) << name;
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
    EXPECT_EQ(accounts.RequestsTo("/files/upload").size(), 1u);

    auto download = [&](const fs::path& target, const std::wstring& code, const std::wstring& md5) {
        CMsgBuffer a;
        a.WriteString(target.wstring()).WriteString(code).WriteString(md5);
        a.WriteString(L"user-01").WriteInt32(1).WriteString(L"2019-01-01 10:00:00");
        return Ask(157, a);
    };
    const fs::path target = folder / "sub" / "copy.pdf";
    fs::create_directories(target.parent_path());
    WriteFileBytes(target, "old copy");
    std::string md5 = AccountDouble::Md5Upper(bytes);
    // A differing MD5 or a missing file code keeps the user's copy.
    f = download(target, stored.sAdjunctGuid, L"00000000000000000000000000000000");
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), 4);
    f = download(target, L"NO-SUCH", vemo::text::Utf8ToWide(md5));
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), 2);
    EXPECT_EQ(ReadFileBytes(target), "old copy");
    EXPECT_FALSE(fs::exists(target.wstring() + L".tmp"));
    // The MD5 in lower case matches; the copy is replaced.
    std::wstring lower = vemo::text::Utf8ToWide(md5);
    for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    f = download(target, stored.sAdjunctGuid, lower);
    ASSERT_EQ(f.status, 1);
    SWebApiResult result;
    ReadRecordWeb(f.rest, result);
    EXPECT_EQ(result.nIsSuccess, 1);
    EXPECT_EQ(ReadFileBytes(target), bytes);

    // Queued: the same path twice before the first ends is refused, the end is told to all.
    accounts.Server().Route("/files/upload", HttpResponse::Hang());
    WriteFileBytes(folder / "q.pdf", "queued");
    CMsgBuffer task;
    SAdjunctInfo adjunct;
    adjunct.sFileName = L"q.pdf";
    task.WriteString((folder / "q.pdf").wstring());
    WriteRecordWeb(task, adjunct);
    task.WriteString(L"user-01").WriteInt32(1).WriteString(L"2019-01-01 10:00:00").WriteInt32(0);
    EXPECT_EQ(Ask(158, task).status, 1);
    f = Ask(158, task);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.rest.ReadInt32(), kTaskQueued);
    // While the upload hangs, other commands are answered.
    CMsgBuffer size;
    size.WriteString(L"user-01").WriteInt32(1).WriteString(L"");
    EXPECT_EQ(Ask(154, size).status, 1);

    // Queued download of a missing code: notification 161 with error code 1005.
    CMsgBuffer dl;
    SAdjunctInfo missing;
    missing.sAdjunctGuid = L"NO-SUCH";
    missing.sUserId = L"user-01";
    missing.sMd5 = vemo::text::Utf8ToWide(md5);
    dl.WriteString(target.wstring());
    WriteRecordWeb(dl, missing);
    dl.WriteInt32(1).WriteString(L"2019-01-01 10:00:00");
    EXPECT_EQ(Ask(160, dl).status, 1);
    std::optional<Frame> note;
    for (int i = 0; i < 5 && !(note && note->command == 161); ++i) note = client.ReadFrame(30s);
    ASSERT_TRUE(note && note->command == 161);
    EXPECT_EQ(ReadString(note->rest), target.wstring());
    std::vector<std::shared_ptr<SWebApiResult>> results;
    ReadRecordVectorWeb(note->rest, results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->nIsSuccess, 0);
    EXPECT_EQ(results[0]->nErrorCode, 1005);
    EXPECT_EQ(ReadFileBytes(target), bytes);

    // Usage records: 641 for the upload, 642 for the download.
    ASSERT_TRUE(Eventually([&] { return web.RequestsTo("/PelagoAction").size() >= 3; }));
    std::string bodies;
    for (auto& r : web.RequestsTo("/PelagoAction")) bodies += r.body + "\n";
    EXPECT_NE(bodies.find("&opr=641&obj=AdjunctId:"), std::string::npos) << bodies;
    EXPECT_NE(bodies.find("&opr=642&obj=AdjunctId:"), std::string::npos) << bodies;
    EXPECT_NE(bodies.find("&opr=644&obj="), std::string::npos) << bodies;
    EXPECT_EQ(accounts.Rejected(), 0);
}

TEST_F(AccountCommandsTest, AStalledLoginHoldsBackOnlyItsOwnConnection) {
    accounts.Server().Route("/v20/api/login", HttpResponse::Hang());
    StartProgram();
    CMsgBuffer args;
    args.WriteString(L"alice").WriteString(L"s3cret:&中").WriteInt32(1);
    ASSERT_TRUE(client.SendRequest(9, 172, &args));
    ASSERT_TRUE(accounts.Server().WaitForRequests(1, 20s));
    CommandClient other;
    ASSERT_TRUE(other.Connect(CommandPort()));
    CMsgBuffer size;
    size.WriteString(L"user-01").WriteInt32(1).WriteString(L"");
    ASSERT_TRUE(other.SendRequest(4, 154, &size));
    auto reply = other.ReadFrame(10s);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 1);
    EXPECT_EQ(reply->rest.ReadInt32(), 5242880);
}

TEST_F(AccountCommandsTest, UsageReportsAreAnsweredAtOnceWhileTheServiceStalls) {
    web.Server().Route("/PelagoAction", HttpResponse::Hang());
    StartProgram();
    for (int i = 0; i < 3; ++i) {
        CMsgBuffer args;
        args.WriteInt32(21 + i).WriteString(L"报告" + std::to_wstring(i));
        ASSERT_TRUE(client.SendRequest(30 + i, 10, &args));
        auto reply = client.ReadFrame(5s);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 1);
    }
    // The one worker sends them in order: the first waits for the service, the others behind it.
    ASSERT_TRUE(Eventually([&] { return !web.RequestsTo("/PelagoAction").empty(); }));
    auto posts = web.RequestsTo("/PelagoAction");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].body.find("&opr=21&obj=\xE6\x8A\xA5\xE5\x91\x8A"
                                 "0"),
              std::string::npos)
        << posts[0].body;
}

TEST_F(AccountCommandsTest, HeaderLoggingMasksTheCredentials) {
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"WriteLogSet", L"1"));
    StartProgram();
    EXPECT_EQ(UserInfo(L"alice", L"s3cret:&中").second.nIsSuccess, 1);
    CMsgBuffer price;
    price.WriteString(vemo::text::Utf8ToWide(accounts.AccountOf("alice").sid)).WriteString(L"CJFD").WriteString(L"X1");
    EXPECT_EQ(Ask(135, price).status, 1);
    ASSERT_TRUE(WaitForLog("secret:***"));
    ASSERT_TRUE(WaitForLog("sid:***"));
    std::string logs = ReadLogs();
    const auto login = accounts.RequestsTo("/v20/api/login").at(0);
    EXPECT_EQ(logs.find(login.headers.at("secret")), std::string::npos);
    EXPECT_EQ(logs.find(accounts.AccountOf("alice").sid), std::string::npos);
    EXPECT_NE(logs.find("action:name_pass_login"), std::string::npos);
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"WriteLogSet", L"0"));
}
