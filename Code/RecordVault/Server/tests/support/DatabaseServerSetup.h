#pragma once
// A data server on a separate MariaDB server, as a user sets one up: the database and the
// account with the rights docs/database-server.md names, made by the administrator with the
// command-line client, and a copy of RecordVault with its "ZyClient.ini" beside it naming them
// (the copy loads the libraries of the build by its run path). For the tests and benchmarks
// that start a storage_test::StandaloneServer (link its source) at DatabasePort().

#include <filesystem>
#include <string>
#include <vector>

#include "Code/RecordVault/Storage/tests/support/StandaloneServer.h"
#include "Platform/Base/Root.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/TestSupport.h"

namespace recordvault_test {

inline constexpr const char* kSharedDatabase = "lumio_shared";
inline constexpr const char* kSharedAccount = "lumio";

// The port of the database server: the specified 3306 with the root's port offset, as the
// data server's connections reach it.
inline int DatabasePort() { return vemo::platform::LoopbackPort(3306); }

// What the administrator runs for the data server: its database in the character set of its
// tables, and its account from this machine with the rights it needs there.
inline std::string AccountStatements(const std::string& password) {
    return std::string("CREATE DATABASE ") + kSharedDatabase +
           " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_ci;"
           "CREATE USER '" + kSharedAccount + "'@'127.0.0.1' IDENTIFIED BY '" + password + "';"
           "GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX ON " + kSharedDatabase + ".* TO '" +
           kSharedAccount + "'@'127.0.0.1';";
}

// The command-line client on the server as its administrator: the output of `sql` (tab-separated,
// no column names), or "failed: " and what it said.
inline std::string AsAdministrator(const std::string& sql, const std::string& database = "") {
    int status = -1;
    std::vector<std::string> args = {"--no-defaults", "--protocol=TCP", "-h127.0.0.1",
                                     "-P" + std::to_string(DatabasePort()),
                                     std::string("-u") + storage_test::StandaloneServer::kUser,
                                     std::string("--password=") + storage_test::StandaloneServer::kPassword,
                                     "--default-character-set=utf8mb4", "-N", "-B", "-e", sql};
    if (!database.empty()) args.push_back(database);
    std::string out = vemo::test::ProgramOutput("/usr/bin/mariadb", args, &status);
    return status == 0 ? out : "failed: " + out;
}

// The settings of a data server on that database with that account's password.
inline std::string SharedDatabaseSettings(const std::string& password) {
    return std::string("[database]\nip=127.0.0.1\nport=3306\nuser=") + kSharedAccount + "\npassword=" + password +
           "\ndbname=" + kSharedDatabase + "\nconcount=4\n";
}

// A copy of the data server in `folder` with "ZyClient.ini" beside it holding `settings`; its
// path.
inline std::string ServerCopyWithSettings(const std::filesystem::path& folder, const std::string& settings) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Program("RecordVault"), folder / "RecordVault",
                               std::filesystem::copy_options::overwrite_existing);
    vemo::test::WriteFile(folder / "ZyClient.ini", settings);
    return (folder / "RecordVault").string();
}

}  // namespace recordvault_test
