// The login window in this process (headless), over a stand-in of the web-access and data
// services: what each answer to a login shows and stores, the page filled from the remembered
// login, local use, the links, and the keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Code/VemoLumio/Login/LoginDlg.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/tests/login/LoginStand.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

using namespace vemo::lumio;
using vemo::test::Stand;

void Pump() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::string Utf8(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaveLoginName(L"");
        SaveLoginPassword(L"");
    }
    // The window shown with the page loaded.
    void Open(const std::wstring& tip = kDefaultLoginTip, int kind = 0) {
        dialog = std::make_unique<CLoginHtmlDlg>(stand);
        dialog->openUrl = [this](const std::wstring& url) { opened.push_back(url); };
        ASSERT_NE(dialog->Create(nullptr, tip, kind), nullptr);
        Pump();
        ASSERT_TRUE(dialog->Page().PageReady());
    }
    CLoginHtmlWnd& Page() { return dialog->Page(); }
    void Login(const std::wstring& name, const std::wstring& password) {
        Page().SetValue(L"username", name);
        Page().SetValue(L"password", password);
        dialog->OnPageEvent(L"userlogin");
        Pump();
    }
    BOOL Key(WPARAM key) {
        MSG msg{Page().DisplayWindow(), WM_KEYDOWN, key, 0, 0, {0, 0}};
        const BOOL handled = dialog->PreTranslateMessage(&msg);
        if (!handled) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Pump();
        return handled;
    }

    Stand stand;
    std::unique_ptr<CLoginHtmlDlg> dialog;
    std::vector<std::wstring> opened;
};

TEST_F(LoginWindowTest, EachAnswerToALoginShowsItsLineAndOnlyAValidAccountIsStored) {
    const std::wstring wrong = L"您的账号或密码有误，或者网络异常";
    struct Row {
        const char* what;
        std::wstring name, password;
        std::function<void(Stand&)> setUp;
        std::string calls;
        std::wstring tip, error;
        int result;
    };
    const std::string signIn = "probe 172:张三 10135 155 user:张三 10133:2026-12-17 20:00:00 MutexLogin";
    const std::vector<Row> rows = {
        {"no name", L"", L"pw", nullptr, "", L"请您输入Vemo个人账号后再登录", L"", 2},
        {"no password", L"张三", L"", nullptr, "", L"请您输入密码后再登录", L"", 2},
        {"no network", L"张三", L"pw", [](Stand& s) { s.network = false; }, "probe", L"",
         L"网络连接失败，请检查网络后再登录", 2},
        {"the request fails", L"张三", L"pw", [](Stand& s) { s.answers = {{0x20001F38, 0, 0, 0, L"", 1}}; },
         "probe 172:张三", L"", wrong, 2},
        {"server or network failure", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 0, 0, 1, L"", 1}}; },
         "probe 172:张三", L"", L"服务器或者网络异常", 2},
        {"5023", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 0, 5023, 0, L"", 1}}; }, "probe 172:张三", L"",
         L"登录失败，系统没有此用户名或用户密码错误，请您注意区分大小写重试登录。", 2},
        {"another refusal", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 0, 77, 0, L"", 1}}; }, "probe 172:张三",
         L"", L"服务的话", 2},
        {"no uid", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 1, 0, 0, L"", 1}}; }, "probe 172:张三", L"", wrong,
         2},
        {"not personal", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 1, 0, 0, L"u1", 0}}; }, "probe 172:张三", L"",
         L"您的账号不是Vemo个人账号", 2},
        {"a valid account", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 1, 0, 0, L"u1", 1}}; }, signIn, L"", L"",
         1},
        {"a name of blanks is sent as it is", L"  ", L"pw", [](Stand& s) { s.answers = {{0, 1, 0, 0, L"", 1}}; },
         "probe 172:  ", L"", wrong, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        stand = Stand{};
        stand.answers = {{0, 1, 0, 0, L"u1", 1}};
        if (row.setUp) row.setUp(stand);
        SaveLoginName(L"");
        SaveLoginPassword(L"");
        Open();
        Login(row.name, row.password);
        std::string calls;
        for (const auto& c : stand.calls) calls += (calls.empty() ? "" : " ") + c;
        EXPECT_EQ(calls, row.calls);
        EXPECT_EQ(dialog->Result(), row.result);
        if (row.result == 1) {
            EXPECT_EQ(ReadSavedLoginName(), row.name);
            EXPECT_EQ(ReadSavedLoginPassword(), row.password);
        } else {
            EXPECT_EQ(Utf8(Page().InnerText(L"tipbox")), Utf8(row.tip));
            EXPECT_EQ(Utf8(Page().InnerText(L"Errbox")), Utf8(row.error));
            EXPECT_EQ(ReadSavedLoginName(), L"") << "nothing is stored";
            // The fields keep what was typed.
            EXPECT_EQ(Page().Value(L"username"), row.name);
        }
        dialog.reset();
    }
}

TEST_F(LoginWindowTest, AFailedLoginRecordMakesNoMutex) {
    stand.answers = {{0, 1, 0, 0, L"u1", 1}};
    stand.loginSuccess = 0;
    Open();
    Login(L"张三", L"pw");
    std::string calls;
    for (const auto& c : stand.calls) calls += (calls.empty() ? "" : " ") + c;
    EXPECT_EQ(calls, "probe 172:张三 10135 155");
    // The login itself was accepted: the window ends with 1, the program keeps its user.
    EXPECT_EQ(dialog->Result(), 1);
}

TEST_F(LoginWindowTest, ThePageIsFilledFromTheRememberedLoginExceptForLocalUseAndOnlyOnce) {
    SaveLoginName(L"李四");
    SaveLoginPassword(L"秘密");
    Open(L"出错了", 1);
    EXPECT_EQ(Page().Value(L"username"), L"李四");
    EXPECT_EQ(Page().Value(L"password"), L"秘密");
    EXPECT_EQ(Page().InnerText(L"Errbox"), L"出错了");
    EXPECT_EQ(Page().InnerText(L"tipbox"), L"");
    // A second complete load of the page does not fill it again.
    Page().SetValue(L"username", L"typed");
    dialog->OnDocumentComplete(Page().ExpectedAddress());
    EXPECT_EQ(Page().Value(L"username"), L"typed");
    dialog.reset();

    SaveLoginName(kLocalUseName);
    Open();
    EXPECT_EQ(Page().Value(L"username"), L"");
    EXPECT_EQ(Page().Value(L"password"), L"");
    EXPECT_EQ(Page().InnerText(L"tipbox"), kDefaultLoginTip);
}

TEST_F(LoginWindowTest, LocalUseRemembersTheLocalAccountAndTheLinksOpenTheirPages) {
    Open();
    dialog->OnPageEvent(L"fogetpsw");
    dialog->OnPageEvent(L"regist");
    dialog->OnPageEvent(L"tipbox");
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(dialog->Result(), 2);
    dialog->OnPageEvent(L"localuse");
    EXPECT_EQ(dialog->Result(), 1);
    EXPECT_EQ(ReadSavedLoginName(), kLocalUseName);
    EXPECT_EQ(ReadSavedLoginPassword(), L"");
    ASSERT_EQ(stand.calls.size(), 1u);
    EXPECT_EQ(stand.calls[0], "user:locallumio") << "no request to the web service";
}

TEST_F(LoginWindowTest, TabWalksTheCycleAndEnterOnALinkFollowsIt) {
    stand.answers = {{0, 0, 5023, 0, L"", 1}};
    Open();
    EXPECT_EQ(Page().ActiveElement(), L"");
    std::vector<std::wstring> walked;
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(Key(VK_TAB));
        walked.push_back(Page().ActiveElement());
    }
    EXPECT_EQ(walked, (std::vector<std::wstring>{L"username", L"password", L"userlogin", L"localuse", L"fogetpsw",
                                                 L"regist", L"username"}));
    // Enter on regist goes to the page: the link opens, nothing is asked.
    for (int i = 0; i < 5; ++i) Key(VK_TAB);
    ASSERT_EQ(Page().ActiveElement(), L"regist");
    EXPECT_FALSE(Key(VK_RETURN));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(stand.calls.empty());
    // Enter elsewhere logs in.
    Page().SetValue(L"username", L"张三");
    Page().SetValue(L"password", L"pw");
    Key(VK_TAB);
    ASSERT_EQ(Page().ActiveElement(), L"username");
    EXPECT_TRUE(Key(VK_RETURN));
    ASSERT_FALSE(stand.calls.empty());
    EXPECT_EQ(stand.calls.back(), "172:张三");
    EXPECT_NE(Page().InnerText(L"Errbox"), L"");
}

TEST_F(LoginWindowTest, APageWithoutItsLinesOrFieldsFailsWithoutHarm) {
    dialog = std::make_unique<CLoginHtmlDlg>(stand);
    dialog->pageAddress.clear();
    ASSERT_NE(dialog->Create(nullptr, kDefaultLoginTip, 0), nullptr);
    const std::string page =
        "<html><body><a id=\"userlogin\" style=\"left:10px;top:10px;width:80px;height:20px\">go</a></body></html>";
    ASSERT_TRUE(Page().NavigateText(L"about:login", page));
    Pump();
    EXPECT_TRUE(Page().PageReady());
    EXPECT_FALSE(Page().HasElement(L"tipbox"));
    Page().ShowTip(L"x", 1);
    dialog->OnPageEvent(L"userlogin");
    EXPECT_TRUE(stand.calls.empty());
    EXPECT_EQ(dialog->Result(), 2);
    EXPECT_FALSE(Page().Navigate(L"res://no-such-module/218"));
}

}  // namespace
