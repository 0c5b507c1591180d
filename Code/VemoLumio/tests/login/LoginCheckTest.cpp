// The login check at start, one row per verdict, over a stand-in of the services that records
// what the check asked of them and in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Login/LoginCheck.h"
#include "Code/VemoLumio/tests/login/LoginStand.h"
#include "Platform/Text/Unicode.h"

namespace {

using namespace vemo::lumio;
using vemo::test::Stand;

// Prepares the state as a pending check with a started gate, then runs the check's thread function
// directly on the calling thread. When it returns the check is over, so the tests read the state
// without waiting.
std::shared_ptr<SLoginCheckState> RunCheck(Stand& stand, const std::wstring& name, const std::wstring& password) {
    auto state = std::make_shared<SLoginCheckState>(MakeLoginCheckState(name, password));
    state->pending = true;
    state->gate->Start();
    CheckLoginThreadPrc(state, stand);
    return state;
}

// Joins the recorded calls with single blanks, so one comparison covers which requests were made,
// how many and in which order.
std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& c : v) s += (s.empty() ? "" : " ") + c;
    return s;
}

TEST(LoginCheck, EachVerdictGivesItsOutcomeAndOnlyItsRequests) {
    // The requests of a sign-in up to the registration (10133). "MutexLogin" is left out because
    // it follows only after a successful registration, so the rows where that fails can use the
    // same text.
    const std::string signIn = "probe wait-web 172:张三 clear-img wait-data 10135 155 user:张三 10133:2026-12-17 20:00:00";
    // Shared by two cases: ten attempts without a known answer, and an answer without a uid, where
    // the error code is added in brackets.
    const std::wstring tenTimesText = L"您的账号或密码有误，或者网络异常";
    // The calls are compared in full, so a row fails on a request too many as well as on a missing
    // one. For example, without a password the check must not even probe the network.
    struct Row {
        const char* verdict;
        std::wstring name, password;
        std::function<void(Stand&)> setUp;
        LoginOutcome outcome;
        std::string calls;
        std::wstring tip;
        int tipKind;
        bool signedIn, loginChecked;
    } rows[] = {
        {"local use", L"locallumio", L"", [](Stand&) {}, LoginOutcome::RunChecked, "user:locallumio", kDefaultLoginTip, 0,
         true, true},
        {"no password", L"张三", L"", [](Stand&) {}, LoginOutcome::LoginWindow, "clear-img", kDefaultLoginTip, 0, false,
         false},
        {"no network", L"张三", L"pw", [](Stand& s) { s.network = false; }, LoginOutcome::RunChecked, "probe",
         kDefaultLoginTip, 0, false, false},
        {"valid account", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 1, 0, 0, L"u-1", 1}}; },
         LoginOutcome::RunChecked, signIn + " MutexLogin", kDefaultLoginTip, 0, true, true},
        {"5023", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 0, 5023, 0, L"", 1}}; }, LoginOutcome::LoginWindow,
         "probe wait-web 172:张三 clear-img", L"登录失败，系统没有此用户名或用户密码错误，请您注意区分大小写重试登录。", 1,
         false, false},
        {"another rejection", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 0, 17, 0, L"", 1}}; },
         LoginOutcome::LoginWindow, "probe wait-web 172:张三 clear-img", L"服务的话", 1, false, false},
        {"ten unknown client errors", L"张三", L"pw", [](Stand& s) { s.answers = {{kClientUnknownError, 0, 0, 0, L"", 1}}; },
         LoginOutcome::LoginWindow,
         "probe wait-web 172:张三 172:张三 172:张三 172:张三 172:张三 172:张三 172:张三 172:张三 172:张三 172:张三 clear-img",
         tenTimesText, 1, false, false},
        {"unknown client error, then valid", L"张三", L"pw",
         [](Stand& s) { s.answers = {{kClientUnknownError, 0, 0, 0, L"", 1}, {0, 1, 0, 0, L"u-1", 1}}; },
         LoginOutcome::RunChecked, "probe wait-web 172:张三 " + signIn.substr(std::string("probe wait-web ").size()) +
                                       " MutexLogin",
         kDefaultLoginTip, 0, true, true},
        {"no uid, with a code", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 1, 42, 0, L"", 1}}; },
         LoginOutcome::LoginWindow, "probe wait-web 172:张三 clear-img", tenTimesText + L"(错误码：42)", 1, false, false},
        {"non-personal account", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 1, 0, 0, L"u-1", 0}}; },
         LoginOutcome::LoginWindow, "probe wait-web 172:张三 clear-img", L"您的账号不是Vemo个人账号", 1, false, false},
        {"service failed while answering", L"张三", L"pw", [](Stand& s) { s.answers = {{0, 0, 0, 1, L"", 1}}; },
         LoginOutcome::RunChecked, "probe wait-web 172:张三", kDefaultLoginTip, 0, false, false},
        {"login info refused", L"张三", L"pw",
         [](Stand& s) {
             // The account itself is valid here; the refusal comes one step later. The calls
             // therefore stop after 155, with no user set and no registration.
             s.answers = {{0, 1, 0, 0, L"u-1", 1}};
             s.loginSuccess = 0;
         },
         LoginOutcome::RunWithFailure, "probe wait-web 172:张三 clear-img wait-data 10135 155", kDefaultLoginTip, 0, false,
         false},
        {"registration fails once", L"张三", L"pw",
         [](Stand& s) {
             s.answers = {{0, 1, 0, 0, L"u-1", 1}};
             // The first registration gives 5 and the second 0. The expected calls hold 10133
             // twice, and the check still ends as signed in.
             s.registRcs = {5, 0};
         },
         LoginOutcome::RunChecked, signIn + " 10133:2026-12-17 20:00:00 MutexLogin", kDefaultLoginTip, 0, true, true},
        {"registration fails twice", L"张三", L"pw",
         [](Stand& s) {
             s.answers = {{0, 1, 0, 0, L"u-1", 1}};
             // The single entry answers both registrations. After the second failure no third is
             // tried: the login counts as checked, but the user is not signed in.
             s.registRcs = {5};
         },
         LoginOutcome::RunWithFailure, signIn + " 10133:2026-12-17 20:00:00", kDefaultLoginTip, 0, false, true},
    };
    for (auto& row : rows) {
        // Adds the row's name to a failure message, since the assertions below are the same lines
        // for all rows.
        SCOPED_TRACE(row.verdict);
        Stand stand;
        // A default answer without a uid, set before the row's own settings so that a row can
        // replace it. The rows that keep it end before the user information is asked.
        stand.answers = {{0, 1, 0, 0, L"", 1}};
        row.setUp(stand);
        auto state = RunCheck(stand, row.name, row.password);
        EXPECT_EQ(Joined(stand.calls), row.calls);
        // The outcome is worked out from the finished state, so it must be asked after the check
        // has run.
        EXPECT_EQ(ChooseLoginOutcome(*state), row.outcome);
        // Compared as UTF-8 so that a failure prints readable Chinese text.
        EXPECT_EQ(vemo::text::WideToUtf8(state->tipText), vemo::text::WideToUtf8(row.tip));
        EXPECT_EQ(state->tipKind, row.tipKind);
        EXPECT_EQ(state->signedIn, row.signedIn);
        EXPECT_EQ(state->loginChecked, row.loginChecked);
        // The check clears the flag that was set before it ran. Together with the gate's true this
        // marks a check that ran to its end, whatever its verdict.
        EXPECT_FALSE(state->pending);
        EXPECT_TRUE(state->gate->Wait());
    }
}

// Uses the same account and answer as the valid row above, so the abandoning alone makes the
// difference between a checked and a skipped run.
TEST(LoginCheck, AnAbandonedCheckChangesNothingMore) {
    Stand stand;
    stand.answers = {{0, 1, 0, 0, L"u-1", 1}};
    auto state = std::make_shared<SLoginCheckState>(MakeLoginCheckState(L"张三", L"pw"));
    state->pending = true;
    state->gate->Start();
    // "跳过" pressed while the user information is being asked.
    stand.onUserInfo = [&] { state->gate->Abandon(); };
    CheckLoginThreadPrc(state, stand);
    // The list ends at the request that was under way. Neither the image is cleared nor the data
    // server asked afterwards.
    EXPECT_EQ(Joined(stand.calls), "probe wait-web 172:张三");
    // Still set, because the check must not write to the state once it is abandoned.
    EXPECT_TRUE(state->pending);
    EXPECT_EQ(ChooseLoginOutcome(*state), LoginOutcome::RunSkipped);
    // The gate reports false for an abandoned check, where the finished ones above give true.
    EXPECT_FALSE(state->gate->Wait());
}

}  // namespace
