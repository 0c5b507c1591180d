#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"

#include <mysql.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "Code/RecordVault/Storage/DbSettings.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Code/RecordVault/Storage/tests/support/StandaloneServer.h"
#include "Code/RecordVault/Storage/tests/support/StorageTestConfig.h"
#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace storage_test {

namespace {

std::string TemplateMaker() { return (vemo::test::TestBinDir() / "host-storage-template").string(); }

bool MakeEmbeddedTemplate(const std::string& dir, std::string& error) {
    vemo::test::TempDir root("vemo-template-root");
    int rc = RunTemplateMaker(root.str(), dir);
    if (rc != 0) error = "host-storage-template failed with " + std::to_string(rc);
    return rc == 0;
}

StandaloneServer& Server() {
    static StandaloneServer server;
    return server;
}

}  // namespace

bool IsRemote() {
#ifdef VEMO_STORAGE_REMOTE
    return true;
#else
    return false;
#endif
}

int RunTemplateMaker(const std::string& root, const std::string& target) {
    std::string program = TemplateMaker();
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("VEMO_ROOT", root.c_str(), 1);
        execl(program.c_str(), program.c_str(), target.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool StartStorage(std::string& error) {
    static bool started = false;
    static std::string failure;
    if (started) {
        error = failure;
        return failure.empty();
    }
    started = true;
    auto fail = [&](const std::string& why) {
        failure = why;
        error = why;
        return false;
    };

    // The template is keyed by the maker program, which changes with the storage code.
    struct stat st{};
    if (stat(TemplateMaker().c_str(), &st) != 0) return fail("missing " + TemplateMaker());
    std::string key = std::to_string(kNewestDbVersion) + "-" + std::to_string(st.st_size) + "-" +
                      std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    std::string why;
    if (!EnsureTemplate("storage-embedded", key, &MakeEmbeddedTemplate, why)) return fail(why);
    std::string dataDir = NativeFilePath(GetDataDirPath());
    if (!CopyTree(TestCacheDir() + "/storage-embedded", dataDir, why)) return fail(why);
    WriteTestMyIni();

    const std::string ini = vemo::platform::RootDir() + "/ZyClient.ini";
    {
        std::ofstream f(ini);
        if (IsRemote()) {
            f << "[database]\nip=127.0.0.1\nport=3306\nuser=" << StandaloneServer::kUser
              << "\npassword=" << StandaloneServer::kPassword << "\ndbname=zy\nconcount=8\n";
        } else {
            f << "[database]\nconcount=8\n";
        }
    }
    LoadDbSettingsFile(ini, GetDbSettings());
    if (IsRemote()) {
        std::string serverDir = vemo::platform::RootDir() + "/mariadb-data";
        if (!Server().Start(serverDir, vemo::platform::LoopbackPort(3306), why)) return fail(why);
    }
    DBClient* db = DBClient::Instance();
    db->LoadConnectParam();
    if (db->DBInit() != 0) return fail("DBInit failed");
    int rc = db->InitConnectPool(GetDbSettings().nConCount);
    // A standalone server that has just opened its port may still refuse logins for a moment
    // on a loaded machine. The connections a failed try made are closed before the next, so
    // that tries do not pile up connections towards the server's limit.
    for (int attempt = 0; rc != 0 && IsRemote() && attempt < 100; ++attempt) {
        db->ClosePool();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rc = db->InitConnectPool(GetDbSettings().nConCount);
    }
    if (rc != 0) {
        // What the server said about it, and whether it still runs.
        std::string said;
        if (IsRemote()) {
            const std::string all = vemo::test::ReadFile(Server().ErrorLog());
            said = std::string(Server().Alive() ? "; the server runs" : "; the server has ended") +
                   ", its log ends:\n" + all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
        }
        return fail("InitConnectPool failed: " + std::to_string(rc) + said);
    }
    rc = db->UpdateDBVersion();
    if (rc != 0) return fail("UpdateDBVersion failed: " + std::to_string(rc));
    // The embedded server's threads keep running until the process ends: leave without
    // destroying static objects under them.
    if (!IsRemote()) vemo::test::QuickExitAfterTests();
    return true;
}

std::wstring TestUser(const std::wstring& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "user";
    // Ids built from it stay within the 64 characters of the key columns.
    if (name.size() > 36) {
        char hash[9];
        std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(std::hash<std::string>()(name)));
        name = name.substr(0, 27) + "~" + hash;
    }
    return vemo::text::Utf8ToWide(name) + suffix;
}

void OnWorker(const std::function<void()>& fn) {
    std::thread t(fn);
    t.join();
}

// The tests' own statements, written by the test with its own keys, run as they stand.
static Sql TestStatement(const std::wstring& sql) { return Sql::Unchecked(sql); }

std::vector<std::vector<std::string>> Rows(const std::wstring& sql) {
    std::vector<std::vector<std::string>> out;
    storage_detail::OperationScope op;
    if (!op) return out;
    MYSQL_RES* res = nullptr;
    unsigned err = 0;
    if (storage_detail::QueryStore(op.conn(), TestStatement(sql), res, err) != 0) {
        ADD_FAILURE() << "statement failed: " << vemo::text::WideToUtf8(sql) << ": " << mysql_error(op.conn());
        return out;
    }
    storage_detail::ResultSet rs(res);
    while (rs.Next()) {
        std::vector<std::string> row;
        for (unsigned i = 0; i < rs.Fields(); ++i)
            row.push_back(rs.IsNull(static_cast<int>(i)) ? "NULL" : rs.Bytes(static_cast<int>(i)));
        out.push_back(std::move(row));
    }
    return out;
}

std::string Cell(const std::wstring& sql) {
    auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

int Exec(const std::wstring& sql) {
    storage_detail::OperationScope op;
    if (!op) return DB_ERR_NO_CONNECTION;
    return DBClient::Instance()->ExecuteAll(op.conn(), TestStatement(sql));
}

}  // namespace storage_test
