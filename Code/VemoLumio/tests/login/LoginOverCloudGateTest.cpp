// The login window and the login check at start asking the real web-access program: CloudGate
// runs as a child of the test on its port (7991 plus the offset) against the account services
// double; the user information (command 172) crosses the socket and the double's HTTP
// answers. The data server's side (10135, 155, 10133) stays the recording stand-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Login/LoginDlg.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/tests/login/LoginStand.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Windows.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"

namespace {

using namespace vemo::lumio;

// The web side is the real client of port 7991.
struct OverCloudGate : vemo::test::Stand {
    int GetUserInfo(std::shared_ptr<SUserInfo>& user, const std::wstring& name, const std::wstring& password,
                    std::shared_ptr<SWebApiResult>& result) override {
        // Noted before the request goes out, so a refused or failed one is in the list too.
        Note("172:" + vemo::text::WideToUtf8(name));
        return INetCourier::Instance().GetOdataUserInfo(user, name, password, result, -1);
    }
};

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& c : v) s += (s.empty() ? "" : " ") + c;
    return s;
}

// Handles the messages waiting for this thread, since the tests have no message loop of their own.
// It stops when the queue is empty, and at the latest after 1000 messages, so windows that keep
// posting cannot hang the test.
void Pump() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

const std::wstring k5023 = L"登录失败，系统没有此用户名或用户密码错误，请您注意区分大小写重试登录。";

// The program and the two doubles are started once and shared by the tests of the suite. What a
// test changes in them, or in the saved login, is set back before the next one.
class LoginOverCloudGateTest : public ::testing::Test {
protected:
    // The order matters: the web double gets its configuration from the accounts, and it is in
    // place before the program starts. The client is initialized last.
    static void SetUpTestSuite() {
        accounts = new vemo::test::AccountDouble;
        web = new vemo::test::CloudGateWebDouble;
        accounts->AddAccount("alice", "pw-a", 7);
        accounts->AddAccount("bob", "pw-b", 8);
        // This is what makes bob's login fail as "not a personal account", although his password
        // is right.
        accounts->SetFee("bob", false);
        accounts->SetWrongPasswordRefusal("5023", "用户名或密码错误");
        web->Install(accounts->Configuration());
        program = new cloudgate::test::CloudGateProgram;
        INetCourier::Initialize();
    }
    // Undoes the set-up in reverse: the client first, then the program, then the doubles that
    // answer it.
    static void TearDownTestSuite() {
        INetCourier::Uninitialize();
        delete program;
        delete web;
        delete accounts;
    }
    void SetUp() override {
        ASSERT_TRUE(program->Started());
        // Waits until the program is ready, so that a slow start is not mistaken for a failed
        // login.
        ASSERT_TRUE(program->WaitReady());
        // The window test leaves the service failing with 500, and a successful login leaves a
        // saved name and password. Without this reset the result would depend on the order of the
        // tests.
        accounts->SetLoginStatus(0);
        SaveLoginName(L"");
        SaveLoginPassword(L"");
    }
    // A login in the window; the window's result.
    int Login(OverCloudGate& services, const std::wstring& name, const std::wstring& password) {
        // Kept in the fixture and not in a local, so the error line can still be read after this
        // method returns. The next login replaces it.
        dialog = std::make_unique<CLoginHtmlDlg>(services);
        EXPECT_NE(dialog->Create(nullptr, kDefaultLoginTip, 0), nullptr);
        // Lets the messages from creating the window be handled before the fields are filled.
        Pump();
        dialog->Page().SetValue(L"username", name);
        dialog->Page().SetValue(L"password", password);
        dialog->OnPageEvent(L"userlogin");
        // Handles what the login has posted before the result is read.
        Pump();
        return dialog->Result();
    }
    std::wstring ErrorLine() { return dialog->Page().InnerText(L"Errbox"); }

    static vemo::test::AccountDouble* accounts;
    static vemo::test::CloudGateWebDouble* web;
    static cloudgate::test::CloudGateProgram* program;
    std::unique_ptr<CLoginHtmlDlg> dialog;
};

// Static members need a definition outside the class. They stay null until the suite's set-up
// creates the objects.
vemo::test::AccountDouble* LoginOverCloudGateTest::accounts = nullptr;
vemo::test::CloudGateWebDouble* LoginOverCloudGateTest::web = nullptr;
cloudgate::test::CloudGateProgram* LoginOverCloudGateTest::program = nullptr;

TEST_F(LoginOverCloudGateTest, TheWindowSignsInAPersonalAccountAndShowsEachRefusal) {
    {
        OverCloudGate s;
        s.savedName = L"alice";
        EXPECT_EQ(Login(s, L"alice", L"pw-a"), 1);
        // The window asks the same services as the check at start, but its list has no "wait-web",
        // "wait-data" or "clear-img".
        EXPECT_EQ(Joined(s.calls), "probe 172:alice 10135 155 user:alice 10133:2026-12-17 20:00:00 MutexLogin");
        EXPECT_EQ(ReadSavedLoginName(), L"alice");
        EXPECT_EQ(ReadSavedLoginPassword(), L"pw-a");
    }
    // Removes the name stored by the successful login, so that the last check of this test can
    // tell whether a refused one stored its own.
    SaveLoginName(L"");
    {
        OverCloudGate s;
        // The result is 2 for a refusal and 1 for a completed login.
        EXPECT_EQ(Login(s, L"alice", L"wrong"), 2);
        EXPECT_EQ(ErrorLine(), k5023);
        EXPECT_EQ(Joined(s.calls), "probe 172:alice");
    }
    {
        OverCloudGate s;
        EXPECT_EQ(Login(s, L"bob", L"pw-b"), 2);
        EXPECT_EQ(ErrorLine(), L"您的账号不是Vemo个人账号");
        EXPECT_EQ(Joined(s.calls), "probe 172:bob") << "the data server is not told";
    }
    {
        // The account service fails while answering.
        accounts->SetLoginStatus(500);
        OverCloudGate s;
        EXPECT_EQ(Login(s, L"carol", L"pw-c"), 2);
        // Asks for some message and not for its wording, as the text for a failing service is not
        // fixed here.
        EXPECT_FALSE(ErrorLine().empty());
        EXPECT_EQ(Joined(s.calls), "probe 172:carol");
    }
    EXPECT_EQ(ReadSavedLoginName(), L"") << "nothing is stored by a refused login";
}

TEST_F(LoginOverCloudGateTest, TheCheckAtStartGivesEachVerdictFromTheService) {
    struct Row {
        const char* what;
        std::wstring name, password;
        LoginOutcome outcome;
        std::string calls;
        std::wstring tip;
    };
    const std::vector<Row> rows = {
        {"valid", L"alice", L"pw-a", LoginOutcome::RunChecked,
         "probe wait-web 172:alice clear-img wait-data 10135 155 user:alice 10133:2026-12-17 20:00:00 MutexLogin",
         L""},
        {"5023", L"alice", L"nope", LoginOutcome::LoginWindow, "probe wait-web 172:alice clear-img", k5023},
        {"not personal", L"bob", L"pw-b", LoginOutcome::LoginWindow, "probe wait-web 172:bob clear-img",
         L"您的账号不是Vemo个人账号"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new recorder for each row keeps the call lists apart, while the program and the
        // accounts are shared.
        OverCloudGate s;
        s.savedName = row.name;
        auto state = std::make_shared<SLoginCheckState>(MakeLoginCheckState(row.name, row.password));
        state->pending = true;
        state->gate->Start();
        // Called directly, so the whole check, including the exchange with the program, is over
        // when the state is read.
        CheckLoginThreadPrc(state, s);
        EXPECT_EQ(ChooseLoginOutcome(*state), row.outcome);
        EXPECT_EQ(Joined(s.calls), row.calls);
        // An empty tip in a row means that the text is not checked, as for the valid login. It
        // does not mean that the state's text must be empty.
        if (!row.tip.empty()) {
            EXPECT_EQ(state->tipText, row.tip);
            EXPECT_EQ(state->tipKind, 1);
        }
    }
}

}  // namespace
