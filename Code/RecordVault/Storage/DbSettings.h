#pragma once
// Database settings of the data server, read once at start from "ZyClient.ini".

#include <string>

struct SDbSettings {
    std::string sIp;        // "database.ip"
    std::string sUser;      // "database.user"
    std::string sPassword;  // "database.password"
    std::string sDbName;    // "database.dbname"
    int nPort = 0;                   // "database.port"
    int nConCount = 0;               // "database.concount"
    int nSocketPoolConnectCount = 0; // "conmmunication.socketpool_connect_count"
};

// Defaults of the keys. The password has no built-in value: the embedded server needs none,
// and a standalone server's password belongs in the file.
inline constexpr const char* kDefaultDbIp = "localhost";
inline constexpr int kDefaultDbPort = 3306;
inline constexpr const char* kDefaultDbUser = "root";
inline constexpr const char* kDefaultDbPassword = "";
inline constexpr const char* kDefaultDbName = "zy";
inline constexpr int kDefaultDbConCount = 20;
inline constexpr int kDefaultSocketPoolConnectCount = 10;

// The process's settings (empty until ReadDbSettings).
SDbSettings& GetDbSettings();

// Reads `fileName` from the folder of the running program into GetDbSettings(), once per
// process; a second call only warns on the standard error stream. The password is then sealed
// in the file (SealDbPassword).
void ReadDbSettings(const char* fileName);

// "database.password" is kept sealed for the account that runs the data server, in the
// protected form of its remembered passwords ("protected:..." with the key of this user of this
// root): a password written there as it is gets replaced by its sealed form in the file at
// `path` (a file this account cannot write keeps it, with a warning in the log), and a sealed one
// is opened into `settings` (one this account cannot open gives the empty password, with an
// error in the log). The password itself is never logged.
void SealDbPassword(const std::string& path, SDbSettings& settings);

// Parses one ini file into `out` (missing keys and bad numbers take their defaults; a missing
// or unreadable file gives all defaults and the two lines on the standard error stream).
// Returns false when the file could not be read.
bool LoadDbSettingsFile(const std::string& path, SDbSettings& out);
