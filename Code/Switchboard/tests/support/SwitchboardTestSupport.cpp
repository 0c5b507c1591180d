#include "Code/Switchboard/tests/support/SwitchboardTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/Base/Root.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

extern char** environ;

namespace switchboardtest {

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (pred()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return pred();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 20)),
                                  QS_ALLINPUT);
    }
}

std::string T(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
std::string R(const std::shared_ptr<SVunInfo>& r) { return r ? "vun:" + T(r->sVunGuid) : "null"; }
std::string R(const std::shared_ptr<SLiteratureFolder>& r) { return r ? "folder:" + T(r->sCategoryGuid) : "null"; }
std::string R(const std::shared_ptr<SLiteratureRelate>& r) { return r ? "relate:" + T(r->sLiterGuid) : "null"; }
std::string R(const std::shared_ptr<SLiteratureInfo>& r) {
    return r ? "liter:" + T(r->sLiterGuid) + "@" + T(r->sVunGuid) : "null";
}
std::string R(const std::shared_ptr<SNoteInfo>& r) { return r ? "note:" + T(r->sNoteGuid) : "null"; }
std::string R(const std::shared_ptr<SDownloadInfo>& r) { return r ? "dl:" + T(r->sLiterGuid) : "null"; }

namespace {

std::string J(std::initializer_list<std::string> parts) {
    std::string s;
    for (const auto& p : parts) {
        if (!s.empty()) s += ",";
        s += p;
    }
    return s;
}

std::string I(long long n) { return std::to_string(n); }

template <class C, class F>
std::string List(const C& items, F each, const char* open, const char* close) {
    std::string s = open;
    bool first = true;
    for (const auto& x : items) {
        if (!first) s += "|";
        first = false;
        s += each(x);
    }
    return s + close;
}

std::string Set(const std::set<std::wstring>& g) {
    return List(g, [](const std::wstring& x) { return T(x); }, "<", ">");
}

}  // namespace

void CallLog::Add(const std::string& call) {
    std::lock_guard<std::mutex> g(m);
    if (thread != 0 && GetCurrentThreadId() != thread) wrongThread = true;
    calls.push_back(call);
}

std::vector<std::string> CallLog::Take() {
    std::lock_guard<std::mutex> g(m);
    std::vector<std::string> out;
    out.swap(calls);
    return out;
}

size_t CallLog::Size() {
    std::lock_guard<std::mutex> g(m);
    return calls.size();
}

bool CallLog::Contains(const std::string& call) {
    std::lock_guard<std::mutex> g(m);
    for (const auto& c : calls)
        if (c == call) return true;
    return false;
}

void Recorder::Log(const std::string& call) {
    if (onNextCall) {
        auto f = std::move(onNextCall);
        onNextCall = nullptr;
        f();
    }
    if (m_log) m_log->Add(m_name + ":" + call);
}

void Recorder::OnAddVunNotice(std::shared_ptr<SVunInfo> v, int n) { Log("OnAddVunNotice(" + J({R(v), I(n)}) + ")"); }
void Recorder::OnNotice10148(std::shared_ptr<SVunInfo> v, int n) { Log("OnNotice10148(" + J({R(v), I(n)}) + ")"); }
void Recorder::OnUpdateVunNotice(std::shared_ptr<SVunInfo> v, Text s) { Log("OnUpdateVunNotice(" + J({R(v), T(s)}) + ")"); }
void Recorder::OnUpdateVunPosNotice(Text a, Text b, int y, int x) {
    Log("OnUpdateVunPosNotice(" + J({T(a), T(b), I(y), I(x)}) + ")");
}
void Recorder::OnRecycleVunNotice(Text a, Text b) { Log("OnRecycleVunNotice(" + J({T(a), T(b)}) + ")"); }
void Recorder::OnDeleteVunNotice(Text a, Text b) { Log("OnDeleteVunNotice(" + J({T(a), T(b)}) + ")"); }
void Recorder::OnNotice10154(Text a, Text b) { Log("OnNotice10154(" + J({T(a), T(b)}) + ")"); }
void Recorder::OnNotice10155(Text a, Text b) { Log("OnNotice10155(" + J({T(a), T(b)}) + ")"); }
void Recorder::OnVunChangedNotice(Text a, Text b) { Log("OnVunChangedNotice(" + J({T(a), T(b)}) + ")"); }
void Recorder::OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> f) { Log("OnAddCategoryNotice(" + R(f) + ")"); }
void Recorder::OnUpdateCategoryNotice(std::shared_ptr<SLiteratureFolder> f) { Log("OnUpdateCategoryNotice(" + R(f) + ")"); }
void Recorder::OnDeleteCategoryNotice(Text a, Text b, Text c, Text d) {
    Log("OnDeleteCategoryNotice(" + J({T(a), T(b), T(c), T(d)}) + ")");
}
void Recorder::OnUpdateLiteratureAppendixNotice(std::shared_ptr<SLiteratureRelate> r) {
    Log("OnUpdateLiteratureAppendixNotice(" + R(r) + ")");
}
void Recorder::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> l) {
    Log("OnUpdateLiteratureInfoNotice(" + R(l) + ")");
}
void Recorder::OnDownloadLiteratureNotice(std::shared_ptr<SLiteratureInfo> l, Text s) {
    Log("OnDownloadLiteratureNotice(" + J({R(l), T(s)}) + ")");
}
void Recorder::OnUpdateLiteraturePathNotice(Text a, Text b, Text c) {
    Log("OnUpdateLiteraturePathNotice(" + J({T(a), T(b), T(c)}) + ")");
}
void Recorder::OnAddLiteratureNotice(std::shared_ptr<SLiteratureInfo> l, Text a, Text b) {
    Log("OnAddLiteratureNotice(" + J({R(l), T(a), T(b)}) + ")");
}
void Recorder::OnAddCategoryLiteraNotice(std::shared_ptr<SLiteratureInfo> l, Text a, Text b) {
    Log("OnAddCategoryLiteraNotice(" + J({R(l), T(a), T(b)}) + ")");
}
void Recorder::OnDeleteLiteratureNotice(Text a, Text b, Text c, Text d) {
    Log("OnDeleteLiteratureNotice(" + J({T(a), T(b), T(c), T(d)}) + ")");
}
void Recorder::OnNotice10170(Text a, Text b, Text c, Text d) { Log("OnNotice10170(" + J({T(a), T(b), T(c), T(d)}) + ")"); }
void Recorder::OnLiteratureFileNotice(std::shared_ptr<SLiteratureInfo> l, Text s) {
    Log("OnLiteratureFileNotice(" + J({R(l), T(s)}) + ")");
}
void Recorder::OnAddNoteNotice(std::shared_ptr<SNoteInfo> n, Texts v, Text a, Text b) {
    Log("OnAddNoteNotice(" + J({R(n), List(v, [](const std::wstring& x) { return T(x); }, "{", "}"), T(a), T(b)}) + ")");
}
void Recorder::OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> n) { Log("OnUpdateNoteNotice(" + R(n) + ")"); }
void Recorder::OnDownloadNoteNotice(Text a, Text b) { Log("OnDownloadNoteNotice(" + J({T(a), T(b)}) + ")"); }
void Recorder::OnAddNoteConflictNotice(std::shared_ptr<SNoteInfo> n) { Log("OnAddNoteConflictNotice(" + R(n) + ")"); }
void Recorder::OnNotice10178(Text s) { Log("OnNotice10178(" + T(s) + ")"); }
void Recorder::OnDeleteNoteNotice(Text a, Text b, Text c, int n) {
    Log("OnDeleteNoteNotice(" + J({T(a), T(b), T(c), I(n)}) + ")");
}
void Recorder::OnRecycleNoteNotice(std::shared_ptr<SNoteInfo> n, Text a, Text b) {
    Log("OnRecycleNoteNotice(" + J({R(n), T(a), T(b)}) + ")");
}
void Recorder::OnAddLabelNotice(Text a, Text b, Text c, Text d) { Log("OnAddLabelNotice(" + J({T(a), T(b), T(c), T(d)}) + ")"); }
void Recorder::OnLabelChangedNotice(Text a, Text b, Text c, Text d) {
    Log("OnLabelChangedNotice(" + J({T(a), T(b), T(c), T(d)}) + ")");
}
void Recorder::OnDeleteLabelNotice(Text a, Text b, Text c, Text d) {
    Log("OnDeleteLabelNotice(" + J({T(a), T(b), T(c), T(d)}) + ")");
}
void Recorder::OnDownloadDeleteLabelNotice(Text a, Text b, Text c, Text d) {
    Log("OnDownloadDeleteLabelNotice(" + J({T(a), T(b), T(c), T(d)}) + ")");
}
void Recorder::OnDeleteAllLabelNotice(Text a, Text b) { Log("OnDeleteAllLabelNotice(" + J({T(a), T(b)}) + ")"); }
void Recorder::OnRestoreRecycleNoteNotice(Text a, Text b) { Log("OnRestoreRecycleNoteNotice(" + J({T(a), T(b)}) + ")"); }
void Recorder::OnDeleteRecycleNoteNotice(Text a, Text b, Text c) {
    Log("OnDeleteRecycleNoteNotice(" + J({T(a), T(b), T(c)}) + ")");
}
void Recorder::OnNotice10193(Text a, Text b, Text c) { Log("OnNotice10193(" + J({T(a), T(b), T(c)}) + ")"); }
void Recorder::OnRecycleItemNotice(Text a, Text b, Text c, int n) {
    Log("OnRecycleItemNotice(" + J({T(a), T(b), T(c), I(n)}) + ")");
}
void Recorder::OnRestoreRecycleItemNotice(Text a, Text b, Text c) {
    Log("OnRestoreRecycleItemNotice(" + J({T(a), T(b), T(c)}) + ")");
}
void Recorder::OnNotice10208(TextSet g, Text a, Text b) { Log("OnNotice10208(" + J({Set(g), T(a), T(b)}) + ")"); }
void Recorder::OnUpdateDownloadInfoNotice(const std::shared_ptr<SDownloadInfo>& d, Text a, Text b) {
    Log("OnUpdateDownloadInfoNotice(" + J({R(d), T(a), T(b)}) + ")");
}
void Recorder::OnAddDownloadInfoNotice(Records<SDownloadInfo> d, Text a, Text b) {
    Log("OnAddDownloadInfoNotice(" + J({List(d, [](const auto& x) { return R(x); }, "[", "]"), T(a), T(b)}) + ")");
}
void Recorder::OnDeleteDownloadInfoNotice(Text a, Text b, Text c) {
    Log("OnDeleteDownloadInfoNotice(" + J({T(a), T(b), T(c)}) + ")");
}
void Recorder::OnNotice10209() { Log("OnNotice10209()"); }
void Recorder::OnNotice10206(Text a, Text c) { Log("OnNotice10206(" + J({T(a), T(c)}) + ")"); }
void Recorder::OnNotice10207(Text a, Text c, int n) { Log("OnNotice10207(" + J({T(a), T(c), I(n)}) + ")"); }
void Recorder::OnClientRegistNotice(int kind, Text s) { Log("OnClientRegistNotice(" + J({I(kind), T(s)}) + ")"); }
void Recorder::OnRelayNotice10214(std::wstring s, Records<SLibraryLabelInfo> r) {
    Log("OnRelayNotice10214(" + J({T(s), List(r, [](const auto& x) { return T(x->sField0); }, "[", "]")}) + ")");
}
void Recorder::OnRelayNotice10215(std::wstring a, Text b, Records<SLibraryColumnInfo> r) {
    Log("OnRelayNotice10215(" + J({T(a), T(b), List(r, [](const auto& x) { return T(x->sField0); }, "[", "]")}) + ")");
}
void Recorder::OnRelayNotice10216(std::wstring a, Text b, Records<SLibraryChildColumnInfo> r) {
    Log("OnRelayNotice10216(" + J({T(a), T(b), List(r, [](const auto& x) { return T(x->sField0); }, "[", "]")}) + ")");
}
void Recorder::OnRelayNotice10217(std::wstring a, Text b, Records<SLiteratureInfo> r) {
    Log("OnRelayNotice10217(" + J({T(a), T(b), List(r, [](const auto& x) { return R(x); }, "[", "]")}) + ")");
}
void Recorder::OnRelayNotice10218(std::wstring s, Records<SSubjectLibColumnInfo> r) {
    Log("OnRelayNotice10218(" + J({T(s), List(r, [](const auto& x) { return T(x->sField0); }, "[", "]")}) + ")");
}
void Recorder::OnRelayNotice10219(std::wstring a, Text b, int n, Records<SLiteratureInfo> r) {
    Log("OnRelayNotice10219(" + J({T(a), T(b), I(n), List(r, [](const auto& x) { return R(x); }, "[", "]")}) + ")");
}
void Recorder::OnRelayNotice10221(std::wstring s, Records<SKnowledgeCategoryInfo> r) {
    Log("OnRelayNotice10221(" + J({T(s), List(r, [](const auto& x) { return T(x->sCategoryId); }, "[", "]")}) + ")");
}
void Recorder::OnRelayNotice10222(std::wstring s, int n, Records<SViewKnowledgeInfo> r) {
    Log("OnRelayNotice10222(" + J({T(s), I(n), List(r, [](const auto& x) { return T(x->sTitle); }, "[", "]")}) + ")");
}
void Recorder::OnCommentResultNotice(int n, TextSet g, Records<SCommentInfo> r) {
    Log("OnCommentResultNotice(" + J({I(n), Set(g), List(r, [](const auto& x) { return T(x->sCommentId); }, "[", "]")}) +
        ")");
}
void Recorder::OnOffLineNotice(bool off) { Log("OnOffLineNotice(" + I(off ? 1 : 0) + ")"); }
void Recorder::OnStorageFullNotice(uint32_t a, uint32_t b) { Log("OnStorageFullNotice(" + J({I(a), I(b)}) + ")"); }
void Recorder::OnUploadFailedNotice(int n, Text s) { Log("OnUploadFailedNotice(" + J({I(n), T(s)}) + ")"); }
void Recorder::OnSyncTaskRunNotice() { Log("OnSyncTaskRunNotice()"); }
void Recorder::OnSyncTaskStopNotice() { Log("OnSyncTaskStopNotice()"); }
void Recorder::OnReLoadTree(int n, Text s) { Log("OnReLoadTree(" + J({I(n), T(s)}) + ")"); }
void Recorder::OnNotice10197(std::shared_ptr<SNoteInfo> n) { Log("OnNotice10197(" + R(n) + ")"); }
void Recorder::OnSyncFailedNotice(int n, Text s) { Log("OnSyncFailedNotice(" + J({I(n), T(s)}) + ")"); }
void Recorder::OnSolveConflictNotice(Text a, Text b) { Log("OnSolveConflictNotice(" + J({T(a), T(b)}) + ")"); }

int RunWithEnv(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
               std::string* output) {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    for (const auto& add : env) {
        std::string name = add.substr(0, add.find('='));
        for (auto it = envs.begin(); it != envs.end();) {
            if (it->compare(0, name.size() + 1, name + "=") == 0)
                it = envs.erase(it);
            else
                ++it;
        }
        envs.push_back(add);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Output into a file, not a pipe: programs the host starts keep its standard output open.
    static int runs = 0;
    std::string outFile = vemo::platform::RootDir() + "/run-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".out";
    int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) {
        std::ifstream in(outFile);
        std::stringstream ss;
        ss << in.rdbuf();
        *output = ss.str();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void KillStartedPeers() {
    std::ifstream in(vemo::platform::RootDir() + "/peer.log");
    std::string word;
    while (in >> word) {
        if (word != "start") continue;
        int pid = 0;
        if (in >> pid && pid > 0) kill(pid, SIGKILL);
    }
}

}  // namespace switchboardtest
