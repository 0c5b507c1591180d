// Makes a data folder with the newest schema and leaves it at argv[1]: the template that the
// storage tests copy instead of creating a database each time. Runs under its own VEMO_ROOT.
// Also used by the schema test to start the real code on a fresh folder (argv[1] "-").

#include <mysql.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Code/RecordVault/Storage/tests/support/StorageTestConfig.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    storage_test::WriteTestMyIni();
    SDbSettings& s = GetDbSettings();
    LoadDbSettingsFile("/nonexistent/ZyClient.ini", s);
    s.nConCount = 1;
    DBClient* db = DBClient::Instance();
    db->LoadConnectParam();
    if (db->DBInit() != 0) return 3;
    int rc = 0;
    std::thread worker([&] {
        if (db->InitConnectPool(1) != 0) {
            rc = 4;
            return;
        }
        if (db->UpdateDBVersion() != 0) rc = 5;
        else if (db->GetDBVersion() != kNewestDbVersion) rc = 6;
        db->ClosePool();
    });
    worker.join();
    mysql_library_end();
    if (rc != 0) return rc;
    std::string target = argv[1];
    if (target == "-") return 0;
    std::error_code ec;
    std::filesystem::rename(NativeFilePath(GetDataDirPath()), target, ec);
    if (ec) {
        std::fprintf(stderr, "cannot move the data folder: %s\n", ec.message().c_str());
        return 7;
    }
    return 0;
}
