#pragma once
// A stand-in of the login's services (ILoginCheckServices) for tests: it records each call in
// order ("probe", "172:NAME", "10135", "155", "user:NAME", "10133:TIME", "MutexLogin", ...)
// and answers as its fields say.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Login/LoginCheck.h"
#include "Platform/Text/Unicode.h"

namespace vemo::test {

using namespace vemo::lumio;

struct Stand : ILoginCheckServices {
    bool network = true;
    // One answer per call of GetUserInfo: return code, success, error code, result kind, uid, personal.
    struct Answer {
        int rc;
        int success;
        int code;
        int kind;
        std::wstring uid;
        int personal;
    };
    std::vector<Answer> answers;
    int loginRc = 0, loginSuccess = 1;
    std::vector<int> registRcs{0};
    std::vector<std::string> calls;
    std::function<void()> onUserInfo;

    void Note(const std::string& c) { calls.push_back(c); }
    bool ConnectionCheck() override { Note("probe"); return network; }
    bool WaitWebServer(const CLoginCheckGate& g) override { Note("wait-web"); return !g.Abandoned(); }
    bool WaitDataServer(const CLoginCheckGate& g) override { Note("wait-data"); return !g.Abandoned(); }
    int GetUserInfo(std::shared_ptr<SUserInfo>& user, const std::wstring& name, const std::wstring&,
                    std::shared_ptr<SWebApiResult>& result) override {
        Note("172:" + vemo::text::WideToUtf8(name));
        if (onUserInfo) onUserInfo();
        size_t i = std::min(answers.size() - 1, static_cast<size_t>(std::count(calls.begin(), calls.end(), calls.back()) - 1));
        const Answer& a = answers[i];
        if (a.rc != 0) return a.rc;
        result = std::make_shared<SWebApiResult>();
        result->nIsSuccess = a.success;
        result->nErrorCode = a.code;
        result->nResultValue = a.kind;
        result->sErrorMessage = L"服务的话";
        user = std::make_shared<SUserInfo>();
        user->sUid = a.uid;
        user->nIsFeeFlag = a.personal;
        return 0;
    }
    std::wstring savedName = L"张三";
    std::wstring ReadSavedLoginName() override { return savedName; }
    int SuspendWork(const std::wstring&) override { Note("10135"); return 0; }
    int GetUserLoginInfo(const std::wstring&, std::shared_ptr<SWebApiResult>& result) override {
        Note("155");
        result = std::make_shared<SWebApiResult>();
        result->nIsSuccess = loginSuccess;
        result->sServerModifyTime = L"2026-12-17 20:00:00";
        return loginRc;
    }
    void SetUser(const std::wstring& a) override { Note("user:" + vemo::text::WideToUtf8(a)); }
    int RegistUser(const std::wstring&, const std::wstring& time) override {
        Note("10133:" + vemo::text::WideToUtf8(time));
        int rc = registRcs.front();
        if (registRcs.size() > 1) registRcs.erase(registRcs.begin());
        return rc;
    }
    void CreateLoginMutex() override { Note("MutexLogin"); }
    void ClearPictures() override { Note("clear-img"); }
};

}  // namespace vemo::test
