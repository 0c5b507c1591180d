#pragma once
// CDbBackup: one run of the database backup. It copies the data server's data folder (the sync
// path's "vunlibrary\data") into a temporary folder, packs it as "backups\data_<time>.zip"
// beside the data folder, records the archive in "backups\backup.ini" and keeps the five newest
// older archives.
//
// Contract:
//  - A backup is made only once the data server is gone (its mutex "Global\RecordVault.exe"
//    has vanished, waited for a bounded time): a copy of a live database is no backup.
//  - An archive counts only once it opens and reads back whole; only then is it marked done in
//    the index and are older archives pruned. An archive that is damaged or not marked done is
//    deleted at the start of the next run.
//  - Reads and writes only below the sync path and the temporary folder; copies no link; deletes
//    only archives of its backups folder and its own temporary copy.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Base/WinTypes.h"

class CDbBackup {
public:
    explicit CDbBackup(bool forced) : m_bForced(forced) {}

    // The whole run: 1 when an archive was made, else 0.
    int MakeBackupZip();

    // The steps, for the tests.
    void LoadBackupZipFile();
    void CheckLastBackup();
    bool ShouldBackup();
    bool IsBackupDue() const;
    void PrepareTempDir();
    int CopyData2TempDir(const std::wstring& source, const std::wstring& destination);
    void WriteBackupIni(bool done, const std::wstring& archive);
    std::wstring ReadBackupIni(bool& done) const;
    bool ZipTempDir(const std::wstring& temp, const std::wstring& archive);
    static int Recycle(const std::wstring& path);
    void PruneBackups();

    struct Backup {
        std::wstring path;
        FILETIME created{};
    };
    const std::vector<Backup>& Backups() const { return m_backups; }
    const std::wstring& TempDir() const { return m_sTempDir; }

    // A file name of the backups: "data_", 14 digits, ".zip".
    static bool IsBackupName(const std::wstring& name);
    // How long a run waits for the data server to be gone (60 s; VEMO_SAFEKEEP_WAIT_MS).
    static int ServerWaitMilliseconds();

private:
    void FindFolders();
    bool WaitForServerGone() const;

    bool m_bForced = false;
    std::wstring m_sTempDir;
    std::wstring m_sBackupDir;  // without a trailing separator
    std::wstring m_sDataDir;
    std::vector<Backup> m_backups;  // oldest first
};
