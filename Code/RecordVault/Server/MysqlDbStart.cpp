#include "Code/RecordVault/Server/MysqlDbStart.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Code/RecordVault/Server/DbStartFiles.h"
#include "Code/RecordVault/Server/DbStartSettle.h"
#include "Code/RecordVault/Server/DetailLog.h"
#include "Code/RecordVault/Storage/DBClient.h"

using namespace dbstart;

namespace {

// Set across a re-execution of this program: the repair is to run on the fresh process.
const char* const kRecoverOnRestart = "VEMO_DBSTART_RECOVER";

// The embedded server of this process holds the data folder and cannot be started again, so a
// repair found after its start runs in a fresh image of this program (same arguments).
[[noreturn]] void RestartForRepair() {
    setenv(kRecoverOnRestart, "1", 1);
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
    CXLOG_ERR(L"the data server could not start itself again for the repair\r\n");
    _exit(1);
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
    if (create.Settle() != 0) return 0;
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
    const bool recoverNow = getenv(kRecoverOnRestart) != nullptr;
    unsetenv(kRecoverOnRestart);

    if (HasRecoverDbMark()) {
        CXLOG_MSG(L"CMysqlDbStart::Start(), HasRecoverDbMark() return TRUE");
        return RecoverDb(0, 1, LoadRenamePath(L"recover_db")) != 0;
    }
    if (HasUpdateDbMark()) {
        CXLOG_MSG(L"CMysqlDbStart::Start(), HasUpdateDbMark() return TRUE");
        const std::wstring oldPath = LoadRenamePath(L"update_db");
        if (oldPath.empty()) {
            // Nothing was moved yet: the folder is upgraded in place below.
            CMysqlDbUpdate(0, 1, L"").UnmarkStart();
        } else {
            // The half-made new folder of an interrupted upgrade is kept aside, not deleted.
            const std::wstring d = DataDir();
            if (FolderExists(d) && !RenameFolder(d, FreeMovedName(d, L"_unfinished"))) return false;
            return UpdateDb(0, 1, oldPath) != 0;
        }
    }
    if (!ExistsDbFiles()) {
        CXLOG_MSG(L"CMysqlDbStart::Start(), ExistsDbFiles() return FALSE");
        return CreateDb() != 0;
    }
    if (HasCreateDbMark()) {
        CXLOG_MSG(L"CMysqlDbStart::Start(), HasCreateDbMark() return TRUE");
        // The unfinished folder is kept aside rather than deleted.
        const std::wstring d = DataDir();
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
    // Older versions are upgraded in place: a tablespace of a table that its upgrade steps
    // altered does not always import into a table built fresh to the same version.
    if (v <= 8) CXLOG_MSG(L"CMysqlDbStart::Start(), CurDbVersion %d <= 8 , need update", v);
    const int r = RunOnDbThread([db] { return db->UpdateDBVersion(); });
    if (r != 0) {
        CXLOG_ERR(L"the database could not be brought to version %d (%d)\r\n", kNewestDbVersion, r);
        return false;
    }
    const int now = RunOnDbThread([db] { return db->GetDBVersion(); });
    if (now < kNewestDbVersion) {
        CXLOG_ERR(L"the database reads version %d after its upgrade\r\n", now);
        return false;
    }
    if (v < kNewestDbVersion) WriteChangedPages();
    DETAIL_LOG(L"database ready at version %d\r\n", kNewestDbVersion);
    return true;
}
