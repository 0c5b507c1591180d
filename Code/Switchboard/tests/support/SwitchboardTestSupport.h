#pragma once
// Shared pieces of the Switchboard tests: pumping the window thread's messages, an observer
// that writes every call it gets into a log, running the host program, ending started peers.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Base/WinTypes.h"

namespace switchboardtest {

// Serves this thread's messages until pred holds or 20 s have passed; returns pred().
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 20000);

// Text forms of the values observers receive.
std::string T(const std::wstring& s);
std::string R(const std::shared_ptr<SVunInfo>& r);
std::string R(const std::shared_ptr<SLiteratureFolder>& r);
std::string R(const std::shared_ptr<SLiteratureRelate>& r);
std::string R(const std::shared_ptr<SLiteratureInfo>& r);
std::string R(const std::shared_ptr<SNoteInfo>& r);
std::string R(const std::shared_ptr<SDownloadInfo>& r);

// A log shared by several observers; each entry is "<name>:<Operation>(<args>)".
struct CallLog {
    std::mutex m;
    std::vector<std::string> calls;
    bool wrongThread = false;
    DWORD thread = 0;
    void Add(const std::string& call);
    std::vector<std::string> Take();
    size_t Size();
    bool Contains(const std::string& call);
};

class Recorder : public IZyDataNotice {
public:
    Recorder() = default;
    Recorder(CallLog* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void Bind(CallLog* log, std::string name) { m_log = log, m_name = std::move(name); }
    // Runs once inside the next call (before it is logged).
    std::function<void()> onNextCall;

    void OnAddVunNotice(std::shared_ptr<SVunInfo> v, int n) override;
    void OnNotice10148(std::shared_ptr<SVunInfo> v, int n) override;
    void OnUpdateVunNotice(std::shared_ptr<SVunInfo> v, Text s) override;
    void OnUpdateVunPosNotice(Text a, Text b, int y, int x) override;
    void OnRecycleVunNotice(Text a, Text b) override;
    void OnDeleteVunNotice(Text a, Text b) override;
    void OnNotice10154(Text a, Text b) override;
    void OnNotice10155(Text a, Text b) override;
    void OnVunChangedNotice(Text a, Text b) override;
    void OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> f) override;
    void OnUpdateCategoryNotice(std::shared_ptr<SLiteratureFolder> f) override;
    void OnDeleteCategoryNotice(Text a, Text b, Text c, Text d) override;
    void OnUpdateLiteratureAppendixNotice(std::shared_ptr<SLiteratureRelate> r) override;
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> l) override;
    void OnDownloadLiteratureNotice(std::shared_ptr<SLiteratureInfo> l, Text s) override;
    void OnUpdateLiteraturePathNotice(Text a, Text b, Text c) override;
    void OnAddLiteratureNotice(std::shared_ptr<SLiteratureInfo> l, Text a, Text b) override;
    void OnAddCategoryLiteraNotice(std::shared_ptr<SLiteratureInfo> l, Text a, Text b) override;
    void OnDeleteLiteratureNotice(Text a, Text b, Text c, Text d) override;
    void OnNotice10170(Text a, Text b, Text c, Text d) override;
    void OnLiteratureFileNotice(std::shared_ptr<SLiteratureInfo> l, Text s) override;
    void OnAddNoteNotice(std::shared_ptr<SNoteInfo> n, Texts v, Text a, Text b) override;
    void OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> n) override;
    void OnDownloadNoteNotice(Text a, Text b) override;
    void OnAddNoteConflictNotice(std::shared_ptr<SNoteInfo> n) override;
    void OnNotice10178(Text s) override;
    void OnDeleteNoteNotice(Text a, Text b, Text c, int n) override;
    void OnRecycleNoteNotice(std::shared_ptr<SNoteInfo> n, Text a, Text b) override;
    void OnAddLabelNotice(Text a, Text b, Text c, Text d) override;
    void OnLabelChangedNotice(Text a, Text b, Text c, Text d) override;
    void OnDeleteLabelNotice(Text a, Text b, Text c, Text d) override;
    void OnDownloadDeleteLabelNotice(Text a, Text b, Text c, Text d) override;
    void OnDeleteAllLabelNotice(Text a, Text b) override;
    void OnRestoreRecycleNoteNotice(Text a, Text b) override;
    void OnDeleteRecycleNoteNotice(Text a, Text b, Text c) override;
    void OnNotice10193(Text a, Text b, Text c) override;
    void OnRecycleItemNotice(Text a, Text b, Text c, int n) override;
    void OnRestoreRecycleItemNotice(Text a, Text b, Text c) override;
    void OnNotice10208(TextSet g, Text a, Text b) override;
    void OnUpdateDownloadInfoNotice(const std::shared_ptr<SDownloadInfo>& d, Text a, Text b) override;
    void OnAddDownloadInfoNotice(Records<SDownloadInfo> d, Text a, Text b) override;
    void OnDeleteDownloadInfoNotice(Text a, Text b, Text c) override;
    void OnNotice10209() override;
    void OnNotice10206(Text a, Text c) override;
    void OnNotice10207(Text a, Text c, int n) override;
    void OnClientRegistNotice(int kind, Text s) override;
    void OnRelayNotice10214(std::wstring s, Records<SLibraryLabelInfo> r) override;
    void OnRelayNotice10215(std::wstring a, Text b, Records<SLibraryColumnInfo> r) override;
    void OnRelayNotice10216(std::wstring a, Text b, Records<SLibraryChildColumnInfo> r) override;
    void OnRelayNotice10217(std::wstring a, Text b, Records<SLiteratureInfo> r) override;
    void OnRelayNotice10218(std::wstring s, Records<SSubjectLibColumnInfo> r) override;
    void OnRelayNotice10219(std::wstring a, Text b, int n, Records<SLiteratureInfo> r) override;
    void OnRelayNotice10221(std::wstring s, Records<SKnowledgeCategoryInfo> r) override;
    void OnRelayNotice10222(std::wstring s, int n, Records<SViewKnowledgeInfo> r) override;
    void OnCommentResultNotice(int n, TextSet g, Records<SCommentInfo> r) override;
    void OnOffLineNotice(bool off) override;
    void OnStorageFullNotice(uint32_t a, uint32_t b) override;
    void OnUploadFailedNotice(int n, Text s) override;
    void OnSyncTaskRunNotice() override;
    void OnSyncTaskStopNotice() override;
    void OnReLoadTree(int n, Text s) override;
    void OnNotice10197(std::shared_ptr<SNoteInfo> n) override;
    void OnSyncFailedNotice(int n, Text s) override;
    void OnSolveConflictNotice(Text a, Text b) override;

private:
    void Log(const std::string& call);
    CallLog* m_log = nullptr;
    std::string m_name;
};

// Runs a program with extra environment entries ("NAME=value"); returns its exit status and
// its standard output.
int RunWithEnv(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env, std::string* output);

// Kills (by id) every peer that noted its start in VEMO_ROOT/peer.log.
void KillStartedPeers();

}  // namespace switchboardtest
