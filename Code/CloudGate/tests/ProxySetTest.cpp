// The shared pieces of the account requests, in process: proxy options from the registry (a
// recording option sink), the scrambled and protected forms, base64 and the encipherment,
// answer buffers and header masking; the search session's text.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Services/HttpSession.h"
#include "Code/CloudGate/Services/ProxySet.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/CodePage.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/AccountDouble.h"

namespace {

struct RecordingSink : CurlOptionSink {
    std::map<int, long> numbers;
    std::map<int, std::string> texts;
    void Long(int option, long value) override { numbers[option] = value; }
    void Text(int option, const std::string& value) override { texts[option] = value; }
};

std::wstring Scrambled(std::wstring text) {
    ShiftScramble(text, 3, ShiftDirection::Forward);
    return text;
}

struct ProxyCase {
    const wchar_t* use;
    const wchar_t* type;
    const wchar_t* port;
    const wchar_t* user;
    bool proxy;  // proxy options set
    long kind;   // CURLOPT_PROXYTYPE
    int heldType;
    bool credentials;  // CURLOPT_PROXYUSERPWD set
};

class ProxySetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(L"u1")));
    }
    void Store(const ProxyCase& c) {
        const std::wstring s = L"SyncroSet\\u1\\ProxySetting";
        RegWriteAppString(s, L"ProxyUse", c.use);
        RegWriteAppString(s, L"ProxyType", c.type);
        RegWriteAppString(s, L"ProxyIP", Scrambled(L"proxy.example"));
        RegWriteAppString(s, L"ProxyPort", Scrambled(c.port));
        RegWriteAppString(s, L"ProxyUserName", Scrambled(c.user));
        RegWriteAppString(s, L"ProxyPassword", ProtectProxyPassword(L"pw:1"));
    }
};

}  // namespace

TEST_F(ProxySetTest, RegistrySettingsReachTheHandleAsTheTableSays) {
    const ProxyCase cases[] = {
        {L"1", L"1", L"1080", L"", true, CURLPROXY_SOCKS5, 1, false},
        {L"1", L"0", L"8080", L"name", true, CURLPROXY_HTTP, 0, true},
        {L"1", L"2", L"8080", L"name", true, CURLPROXY_SOCKS4, 2, true},
        {L"1", L"7", L"8080", L"", true, CURLPROXY_HTTP, 3, false},
        {L"1", L"0", L"", L"", true, CURLPROXY_HTTP, 0, false},
        {L"1", L"0", L"80 ", L"name", false, 0, 0, false},
        {L"1", L"0", L"80a", L"name", false, 0, 0, false},
        {L"2", L"0", L"8080", L"name", false, 0, 0, false},
        {L"abc", L"0", L"8080", L"name", false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("use ") + std::to_string(c.use[0]) + " port " + std::to_string(wcslen(c.port)));
        Store(c);
        CProxySet set;
        RecordingSink sink;
        set.GetProxyInfo(sink);
        EXPECT_EQ(set.ProxyUse, c.use[0] == L'1' ? 1 : c.use[0] == L'2' ? 2 : 0);
        if (!c.proxy) {
            EXPECT_TRUE(sink.numbers.empty());
            EXPECT_TRUE(sink.texts.empty());
            EXPECT_TRUE(set.ProxyUserName.empty());  // not read
            continue;
        }
        EXPECT_EQ(set.ProxyType, c.heldType);
        EXPECT_EQ(sink.numbers[CURLOPT_PROXYTYPE], c.kind);
        EXPECT_EQ(sink.texts[CURLOPT_PROXY], "proxy.example:" + std::string(c.port, c.port + wcslen(c.port)));
        EXPECT_EQ(sink.texts.count(CURLOPT_PROXYUSERPWD), c.credentials ? 1u : 0u);
        if (c.credentials) EXPECT_EQ(sink.texts[CURLOPT_PROXYUSERPWD], "name:pw:1");
        EXPECT_EQ(sink.numbers[CURLOPT_FOLLOWLOCATION], 1);
        EXPECT_FALSE(sink.texts[CURLOPT_USERAGENT].empty());
    }
}

TEST_F(ProxySetTest, ChangesAreSeenWithoutRegardToCase) {
    Store({L"1", L"0", L"8080", L"name", true, 0, 0, true});
    CProxySet set;
    set.ReGetProxySet();
    EXPECT_EQ(set.IsProxySetChange(), 0);
    RegWriteAppString(L"SyncroSet\\u1\\ProxySetting", L"ProxyIP", Scrambled(L"PROXY.example"));
    EXPECT_EQ(set.IsProxySetChange(), 0);
    RegWriteAppString(L"SyncroSet\\u1\\ProxySetting", L"ProxyPort", Scrambled(L"8081"));
    EXPECT_EQ(set.IsProxySetChange(), 1);
    EXPECT_EQ(set.ProxyPort, L"8080");  // held values stay
}

// The proxy as the settings store writes it, in a process of its own, handed to libcurl in full.
TEST(ProxySetFromTheStore, OptionsAreTheStoredValues) {
    const std::vector<std::vector<std::string>> writes = {
        {"set", "SyncroName", "张三"},
        {"set", "ProxyUse", "1", "--user", "张三"},
        {"set", "ProxyType", "1", "--user", "张三"},
        {"set", "ProxyIP", "127.0.0.1", "--user", "张三"},
        {"set", "ProxyPort", "1080", "--user", "张三"},
        {"set", "ProxyUserName", "代理用户", "--user", "张三"},
        {"set-password", "ProxyPassword", "pä55:wört", "--user", "张三"},
    };
    for (const auto& w : writes) ASSERT_EQ(vemo::test::RunProgram("host-inspector-settings", w), 0) << w[1];
    RecordingSink sink;
    CProxySet set;
    set.GetProxyInfo(sink);
    EXPECT_EQ(sink.numbers[CURLOPT_PROXYTYPE], CURLPROXY_SOCKS5);
    EXPECT_EQ(sink.texts[CURLOPT_PROXY], "127.0.0.1:1080");
    EXPECT_EQ(sink.texts[CURLOPT_PROXYUSERPWD], vemo::text::WideToAnsi(L"代理用户:pä55:wört"));
    EXPECT_EQ(set.ProxyUserName, L"代理用户");
    EXPECT_EQ(set.IsProxySetChange(), 0);
}

TEST(ProxySetForms, ScrambleBase64AndEncipherment) {
    std::wstring text = L"proxy.example:8080";
    std::wstring shifted = text;
    ShiftScramble(shifted, 3, ShiftDirection::Forward);
    EXPECT_NE(shifted, text);
    ShiftScramble(shifted, 3, ShiftDirection::Back);
    EXPECT_EQ(shifted, text);
    // Units at and above U+00FF come back unchanged (the earlier shift wrapped them at 255).
    for (const std::wstring& original : {std::wstring(1, wchar_t(255)), std::wstring(L"代理用户")}) {
        std::wstring high = original;
        ShiftScramble(high, 3, ShiftDirection::Forward);
        ShiftScramble(high, 3, ShiftDirection::Back);
        EXPECT_EQ(high, original);
    }

    // What is enciphered goes without line breaks, however long.
    EXPECT_EQ(EncipherToBase64(std::string(58, 'a'), 7).find('\r'), std::string::npos);

    EXPECT_EQ(EncipherToBase64("", 7), "");
    std::string longText(100, 'p');
    std::string sealed = EncipherToBase64(longText, 123456);
    EXPECT_EQ(sealed.find('\n'), std::string::npos);  // header and URL values: one line
    EXPECT_EQ(DecipherFromBase64(sealed, 123456), longText);
    // The service's side reads what the program writes.
    EXPECT_EQ(vemo::test::AccountDouble::Decipher(EncipherToBase64("s3cret", 99), 99), "s3cret");
}

TEST(ProxySetForms, AnswerBuffersAndMasks) {
    SAnswerBuffers b;
    std::string first = "<?xml version=\"1.0\"?><string>UID-1</string>";
    OnWriteResponse(first.data(), 1, first.size(), &b);
    EXPECT_EQ(b.m_xmlResult, "UID-1");
    std::string part = "<string>UID";
    OnWriteResponse(part.data(), 1, part.size(), &b);
    EXPECT_EQ(b.m_xmlResult, "");  // the last chunk alone is read
    EXPECT_EQ(b.m_response, first + part);
    char withZero[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(OnWriteAppendText(withZero, 1, 4, &b), 4u);
    EXPECT_EQ(b.m_response.substr(b.m_response.size() - 2), "ab");
    EXPECT_EQ(OnWriteLiteratureResponse(withZero, 1, 4, nullptr), 4u);

    std::string headers =
        "GET /x HTTP/1.1\r\nsecret:QUJD\r\nSID:abc\r\napp_key:K\r\nProxy-Authorization: Basic eA==\r\nname:alice\r\n";
    std::string masked = MaskCredentialHeaders(headers);
    for (const char* hidden : {"QUJD", "abc", ":K", "eA=="})
        EXPECT_EQ(masked.find(hidden), std::string::npos) << hidden;
    EXPECT_NE(masked.find("name:alice"), std::string::npos);
    EXPECT_EQ(MaskCredentialHeaders("{\"pass\": \"p1\", \"token\": \"t\\\"1\"}"),
              "{\"pass\": \"***\", \"token\": \"***\"}");

    EXPECT_EQ(DateTextToUnixTime(L" 15 Dec 2026 05:12:16 "), 1797311536);
    EXPECT_EQ(DateTextToUnixTime(L"2026-12-15 05:12:16"), 1797311536);
    EXPECT_EQ(DateTextToUnixTime(L"not a date"), 0);
    EXPECT_EQ(DateTextToUnixTime(L"1399-01-01 00:00:00"), 0);
}

TEST(HttpSession, DeliveriesReachTheTextWhole) {
    CHttpSession session;
    EXPECT_NE(session.m_curl, nullptr);
    char abc[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(CHttpSession::OnWriteData(abc, 1, 4, nullptr), 4u);
    EXPECT_EQ(CHttpSession::OnWriteData(abc, 1, 0, &session), 0u);
    EXPECT_EQ(CHttpSession::OnWriteData(abc, 1, 4, &session), 4u);
    EXPECT_EQ(session.m_response, "ab");
    // A character split between two deliveries is put together again.
    std::string zhong = "\xE4\xB8\xAD";
    EXPECT_EQ(CHttpSession::OnWriteData(zhong.data(), 1, 2, &session), 2u);
    EXPECT_EQ(CHttpSession::OnWriteData(zhong.data() + 2, 1, 1, &session), 1u);
    EXPECT_EQ(session.m_response, "ab" + vemo::text::WideToAnsi(L"中"));
    EXPECT_EQ(session.m_lastResultNo, 0);
    EXPECT_TRUE(session.m_results.empty());
}
