#include "Code/RecordVault/Server/MysqlDbStart.h"

#include <stdlib.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Code/RecordVault/Server/DbStartFiles.h"
#include "Code/RecordVault/Server/DbStartSettle.h"
#include "Common/Log/DetailLog.h"
#include "Code/RecordVault/Storage/DBClient.h"

using namespace dbstart;

namespace {

// Set across a re-execution of this program: the repair is to run on the fresh process.
const char* const kRecoverOnRestart = "VEMO_DBSTART_RECOVER";
// Set across a re-execution: the data folder was opened by the server and its pages written,
// so its table files are complete and it may be moved aside.
const char* const kFolderSettled = "VEMO_DBSTART_SETTLED";

bool TakeFlag(const char* name) {
    const bool set = getenv(name) != nullptr;
    unsetenv(name);
    return set;
}

// The embedded server of this process holds the data folder and cannot be started again, so a
// strategy that needs the folder moved runs in a fresh image of this program (same arguments),
// after every changed page of the running server was written to the table files.
[[noreturn]] void RestartWith(std::initializer_list<const char*> flags) {
    WriteChangedPages();
    for (const char* f : flags) setenv(f, "1", 1);
    std::vector<std::string> args;
    {
        FILE* f = fopen("/proc/self/cmdline", "rb");
        std::string cur;
        for (int c; f && (c = fgetc(f)) != EOF;) {
            if (c == 0) {
                args.push_back(cur);
                cur.clear();
            } else {
                cur += static_cast<char>(c);
            }
        }
        if (f) fclose(f);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    CXLOG_ERR(L"the data server could not start itself again for the database start\r\n");
    _exit(1);
}

[[noreturn]] void RestartForRepair() { RestartWith({kRecoverOnRestart, kFolderSettled}); }

// The start on a database server named in "ZyClient.ini": the marks and the data folder are the
// embedded server's and stay as they are; the pool opens its connections, and the schema is
// created on a fresh database or brought to the newest version in place (the server holds no
// folder here to move aside). A server that cannot be reached or refuses the account fails the
// start, with the library's error in the log.
bool StartOnDatabaseServer() {
    const SConnectParam& p = DBClient::Instance()->ConnectParam();
    const std::wstring host = Utf8ToWide(p.sHost), name = Utf8ToWide(p.sDbName);
    CXLOG_MSG(L"CMysqlDbStart::Start(), database %s on the server %s port %u\r\n", name.c_str(), host.c_str(),
              p.nPort);
    if (!CMysqlDbStart::InitDb()) {
        CXLOG_ERR(L"the database server %s port %u cannot be used: the data server ends\r\n", host.c_str(), p.nPort);
        return false;
    }
    DBClient* db = DBClient::Instance();
    const int r = RunOnDbThread([db] { return db->UpdateDBVersion(); });
    if (r != 0) {
        CXLOG_ERR(L"the database could not be brought to version %d (%d)\r\n", kNewestDbVersion, r);
        return false;
    }
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"database ready at version %d on %s\r\n", kNewestDbVersion,
                host.c_str());
    return true;
}

}  // namespace

int CMysqlDbStart::InitDb() {
    DBClient* db = DBClient::Instance();
    db->LoadDbSettings();
    if (db->DBInit() != 0) return 0;
    int rc = OpenConnectPool();
    if (rc != 0) {
        CXLOG_MSG(L"InitConnectPool() Error, ret=%d\n", rc);
        return 0;
    }
    return 1;
}

int CMysqlDbStart::CreateDb() {
    CMysqlDbCreate create(0, -1);
    // An unwritten mark would let an interrupted creation pass for a database later.
    if (!create.MarkStart()) {
        CXLOG_ERR(L"the creation mark could not be written\r\n");
        return 0;
    }
    KillAtStep("create.marked");
    if (create.Settle() != 0) return 0;
    KillAtStep("create.schema");
    return create.UnmarkStart();
}

int CMysqlDbStart::RecoverDb(int version, int marked, const std::wstring& oldPath) {
    CMysqlDbRecover recover(version, marked, oldPath);
    if (recover.Settle() != 0) return 0;
    return recover.UnmarkStart();
}

int CMysqlDbStart::UpdateDb(int version, int marked, const std::wstring& oldPath) {
    CMysqlDbUpdate update(version, marked, oldPath);
    if (!marked && !update.MarkStart()) return 0;
    if (update.Settle() != 0) return 0;
    return update.UnmarkStart();
}

bool CMysqlDbStart::Start() {
    const bool recoverNow = TakeFlag(kRecoverOnRestart);
    const bool settled = TakeFlag(kFolderSettled);
    DBClient::Instance()->LoadDbSettings();
    if (DBClient::Instance()->IsRemoteServer()) return StartOnDatabaseServer();
    const std::wstring d = DataDir();

    if (HasRecoverDbMark()) {
        CXLOG_MSG(L"CMysqlDbStart::Start(), HasRecoverDbMark() return TRUE");
        return RecoverDb(0, 1, LoadRenamePath(L"recover_db")) != 0;
    }
    // The repair names the folder it moves before it moves it: a named folder in place of the
    // data folder is a repair stopped before its mark.
    const std::wstring movedForRepair = LoadRenamePath(L"recover_db");
    if (!movedForRepair.empty()) {
        if (FolderExists(movedForRepair) && !FolderExists(d)) {
            CXLOG_MSG(L"CMysqlDbStart::Start(), %s was moved for a repair", movedForRepair.c_str());
            if (!CMysqlDbRecover(0, 1, movedForRepair).MarkStart()) return false;
            return RecoverDb(0, 1, movedForRepair) != 0;
        }
        if (!WriteMark(L"recover_db", L"old_db_path", L"")) return false;
    }
    if (HasUpdateDbMark()) {
        CXLOG_MSG(L"CMysqlDbStart::Start(), HasUpdateDbMark() return TRUE");
        const std::wstring oldPath = LoadRenamePath(L"update_db");
        if (oldPath.empty() && !settled && FolderExists(d)) {
            // The folder to move may come from a process that was stopped: the server opens it
            // once (recovering what its log holds) before it is moved in a fresh process.
            if (InitDb()) RestartWith({kFolderSettled});
            CXLOG_MSG(L"CMysqlDbStart::Start(), InitDb() return FALSE");
        }
        if (!oldPath.empty() && FolderExists(oldPath) && FolderExists(d)) {
            // The half-made new folder of an interrupted upgrade is kept aside, not deleted.
            if (!RenameFolder(d, FreeMovedName(d, L"_unfinished"))) return false;
        }
        return UpdateDb(0, 1, oldPath) != 0;
    }
    if (!ExistsDbFiles()) {
        CXLOG_MSG(L"CMysqlDbStart::Start(), ExistsDbFiles() return FALSE");
        return CreateDb() != 0;
    }
    if (HasCreateDbMark()) {
        CXLOG_MSG(L"CMysqlDbStart::Start(), HasCreateDbMark() return TRUE");
        // The unfinished folder is kept aside rather than deleted.
        if (!RenameFolder(d, FreeMovedName(d, L"_create"))) return false;
        return CreateDb() != 0;
    }
    int noIbdata = 0, noFrm = 0, noIbd = 0;
    if (!CheckDbTableFilesByVersion(0, noIbdata, noFrm, noIbd)) {
        if (noIbd > 0) {
            CXLOG_MSG(L"CMysqlDbStart::Start(), CheckDbTableFilesByVersion0, 缺少ibd数据文件，无法恢复数据");
            NotifyInitWindow(3, 9);
            return false;
        }
        CXLOG_MSG(L"CMysqlDbStart::Start(), CheckDbTableFilesByVersion0, 缺少数据库文件,但ibd文件齐全");
        return RecoverDb(0, 0, L"") != 0;
    }
    if (recoverNow) return RecoverDb(0, 0, L"") != 0;
    if (!InitDb()) {
        CXLOG_MSG(L"CMysqlDbStart::Start(), InitDb() return FALSE");
        RestartForRepair();
    }
    DBClient* db = DBClient::Instance();
    const int v = RunOnDbThread([db] { return db->GetDBVersion(); });
    if (!CheckDbTableFilesByVersion(v, noIbdata, noFrm, noIbd)) {
        if (noIbd > 0) {
            CXLOG_MSG(L"CMysqlDbStart::Start(), CheckDbTableFilesByVersion%d, 缺少ibd数据文件，无法恢复", v);
            NotifyInitWindow(3, 9);
            return false;
        }
        CXLOG_MSG(L"CMysqlDbStart::Start(), InitDb success, CheckDbTableFilesByVersion%d, 缺少数据库文件,但ibd文件齐全", v);
        RestartForRepair();
    }
    if (v > 8) {
        const int r = RunOnDbThread([db] { return db->UpdateDBVersion(); });
        if (r != 0) {
            CXLOG_ERR(L"the database could not be brought to version %d (%d)\r\n", kNewestDbVersion, r);
            return false;
        }
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"database ready at version %d\r\n", v);
        return true;
    }
    CXLOG_MSG(L"CMysqlDbStart::Start(), CurDbVersion %d <= 8 , need update", v);
    // The upgrade moves the folder this server holds: it is marked here and runs in a fresh
    // process.
    CMysqlDbUpdate update(v, 0, L"");
    if (!update.MarkStart()) return false;
    KillAtStep("upgrade.marked");
    RestartWith({kFolderSettled});
}
