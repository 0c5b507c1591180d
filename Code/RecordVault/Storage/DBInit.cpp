// Start of the embedded server: data, database and support folders, "my.ini", and the one
// mysql_library_init of the process.

#include <fcntl.h>
#include <mysql.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/PlatformCalls.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Files.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/Unicode.h"

// The library's wait for the threads registered with it at its end (server/my_pthread.h).
extern "C" unsigned int my_thread_end_wait_time;

namespace {

std::mutex g_initLock;
bool g_serverStarted = false;
int g_dataDirLock = -1;

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string Unquote(const std::string& s) {
    if (s.size() >= 2 && ((s.front() == '"' && s.back() == '"') || (s.front() == '\'' && s.back() == '\'')))
        return s.substr(1, s.size() - 2);
    return s;
}

std::string NormalKey(std::string k) {
    for (char& c : k)
        if (c == '_') c = '-';
    return k;
}

// The options of the groups the server reads ("server", "embedded", "RecordVault"), as
// command-line options. Values MariaDB rejects on Linux are left out and logged.
std::vector<std::string> ReadServerOptions(const std::string& iniPath) {
    std::vector<std::string> out;
    std::ifstream in(iniPath);
    std::string line, group;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
            group = Trim(line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1));
            continue;
        }
        if (group != "server" && group != "embedded" && group != "RecordVault") continue;
        size_t eq = line.find('=');
        std::string key = Trim(eq == std::string::npos ? line : line.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : Unquote(Trim(line.substr(eq + 1)));
        std::string nk = NormalKey(key);
        if (nk == "innodb-flush-method") {
            static const char* kLinux[] = {"fsync", "O_DSYNC", "littlesync", "nosync", "O_DIRECT",
                                           "O_DIRECT_NO_FSYNC"};
            bool ok = false;
            for (const char* v : kLinux) ok = ok || value == v;
            if (!ok) {
                CXLOG_MSG(L"my.ini: %s=%s is not available here and is left out\r\n",
                          vemo::text::Utf8ToWide(key).c_str(), vemo::text::Utf8ToWide(value).c_str());
                continue;
            }
        }
        if (nk == "general-log" || nk == "datadir" || nk == "basedir" || nk == "tmpdir") continue;
        out.push_back("--" + key + (eq == std::string::npos ? "" : "=" + value));
    }
    return out;
}

// The bytes by which the engine grows its shared tablespace at once (innodb_autoextend_increment
// in MB, 64 unless the options say otherwise).
unsigned long long SharedTablespaceStep(const std::vector<std::string>& args) {
    unsigned long long mb = 64;
    for (const std::string& a : args) {
        const size_t eq = a.find('=');
        if (eq == std::string::npos || NormalKey(a.substr(0, eq)) != "--innodb-autoextend-increment") continue;
        try {
            mb = std::stoull(a.substr(eq + 1));
        } catch (const std::exception&) {
        }
    }
    return mb << 20;
}

// Fails fast when another process serves the same data folder (the server itself would wait).
bool LockDataDir(const std::string& dataDir) {
    if (g_dataDirLock >= 0) return true;
    int fd = open((dataDir + "/.recordvault.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    g_dataDirLock = fd;
    return true;
}

// Moves the unpacked support folder `from` into `to` (both ending with a backslash): the
// server's own files replace what is there, the option file goes in only where there is none.
// The start-up program owns "my.ini" and may have written it since the caller looked: that
// file is kept as it is.
bool MoveSupportFolder(const std::wstring& from, const std::wstring& to) {
    namespace fs = std::filesystem;
    const fs::path native(NativeFilePath(from));
    std::error_code ec;
    bool ok = true;
    for (auto it = fs::recursive_directory_iterator(native, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::wstring relative = fs::relative(it->path(), native, ec).wstring();
        for (wchar_t& c : relative)
            if (c == L'/') c = L'\\';
        const std::wstring target = to + relative;
        if (it->is_directory(ec)) {
            EnsureFolder(target);
            continue;
        }
        const bool options = relative == L"my.ini";
        if (MoveFileExW((from + relative).c_str(), target.c_str(), options ? 0 : MOVEFILE_REPLACE_EXISTING)) continue;
        if (options && PathExists(target)) {
            CXLOG_MSG(L"%s was written meanwhile and is kept\r\n", target.c_str());
            continue;
        }
        ok = false;
    }
    return ok && !ec;
}

// Starts the library's server with its arguments: once per process (the caller holds
// g_initLock), as every program of the library must before its first connection.
int InitLibrary(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    static const char* groups[] = {"server", "embedded", "RecordVault", nullptr};

    CXLOG_MSG(L"begin mysql_server_init\r\n");
    mode_t mask = umask(0);
    umask(mask);
    int rc = mysql_library_init(static_cast<int>(args.size()), argv.data(), const_cast<char**>(groups));
    umask(mask);  // the server changes the process's umask
    if (rc != 0) {
        CXLOG_ERR(L"mysql_server_init() Error, ret=%d", rc);
        return rc;
    }
    g_serverStarted = true;
    CXLOG_MSG(L"mysql_server_init succeed");
    return 0;
}

// With a database server named in "ZyClient.ini" nothing is stored in this process: the
// library's own server starts without InnoDB on a small folder of its own in the support
// folder, so the data folder of the sync path is neither opened nor locked (it stays as the
// embedded server left it, for a later return to it).
int StartClientLibrary(const std::wstring& supportFolder) {
    const std::wstring folder = supportFolder + L"client\\";
    if (!EnsureFolder(folder)) {
        CXLOG_ERR(L"%s cannot be made", folder.c_str());
        return 1;
    }
    const std::string native = NativeFilePath(folder);
    std::vector<std::string> args = {"this_program", "--no-defaults", "--datadir=" + native, "--tmpdir=" + native,
                                     "--innodb=OFF", "--default-storage-engine=MyISAM",
                                     "--default-tmp-storage-engine=MyISAM", "--use_stat_tables=never",
                                     "--general-log=0"};
    return InitLibrary(args);
}

}  // namespace

int DBClient::DBInit() {
    static const UpdateStep kSteps[kNewestDbVersion] = {
        &DBClient::UpdateDBVersion1, &DBClient::UpdateDBVersion2, &DBClient::UpdateDBVersion3,
        &DBClient::UpdateDBVersion4, &DBClient::UpdateDBVersion5, &DBClient::UpdateDBVersion6,
        &DBClient::UpdateDBVersion7, &DBClient::UpdateDBVersion8, &DBClient::UpdateDBVersion9};
    for (int i = 0; i < kNewestDbVersion; ++i) m_steps[i] = kSteps[i];

    std::lock_guard<std::mutex> lock(g_initLock);
    const std::wstring dbPath = GetDBPath();
    CXLOG_MSG(L"DBPath:%s\r\n", dbPath.c_str());
    EnsureFolder(dbPath);

    const std::wstring dataDir = GetDataDirPath();
    CXLOG_MSG(L"DataDirPath:%s\r\n", dataDir.c_str());

    const std::wstring myIni = GetMyIniPath();
    CXLOG_MSG(L"MyIniPath:%s\r\n", myIni.c_str());
    if (!PathExists(myIni)) {
        CXLOG_ERR(L"数据配置文件：%s 不存在", myIni.c_str());
        // Resource 103 holds "vunsupport/my.ini"; resource 104 the product's default
        // configuration ("Vemo Lumio/log.cfg" and the like), whose answer does not matter.
        // The support folder is unpacked aside and moved in, so that an option file another
        // program writes in the meantime is not replaced.
        const std::wstring staging = GetProductFolder() + L"vunsupport-unpack-" + std::to_wstring(getpid()) + L"\\";
        int rc = UnzipResourceToConfig(103, L"vunsupport.zip", staging);
        if (rc == 0 && !MoveSupportFolder(staging + L"vunsupport\\", GetSupportFolder())) rc = 5;
        std::error_code ec;
        std::filesystem::remove_all(NativeFilePath(staging), ec);
        if (rc != 0) {
            CXLOG_ERR(L"从资源中导出my.ini文件失败");
            return rc;
        }
        UnzipResourceToConfig(104, L"Vemo Lumio.zip", storage_platform::CommonDocumentsFolder() + L"\\Ostar\\");
    }
    const std::wstring baseDir = GetSupportFolder();
    CXLOG_MSG(L"BaseDirPath:%s\r\n", baseDir.c_str());

    if (g_serverStarted) {
        // The embedded server starts once per process; it keeps serving its data folder.
        CXLOG_MSG(L"mysql_server_init succeed\r\n");
        return 0;
    }

    if (IsRemoteServer()) return StartClientLibrary(baseDir);

    const std::string nativeData = NativeFilePath(dataDir);
    if (!LockDataDir(nativeData)) {
        CXLOG_ERR(L"mysql_server_init() Error, ret=%d", 1);
        CXLOG_ERR(L"data folder %s is in use by another process", dataDir.c_str());
        return 1;
    }

    std::vector<std::string> args = {"this_program", "--no-defaults", "--datadir=" + nativeData};
    for (std::string& o : ReadServerOptions(NativeFilePath(myIni))) args.push_back(std::move(o));
    args.push_back(std::string("--character-set-server=") + kDbCharset);
    args.push_back(std::string("--collation-server=") + kDbCollation);
    args.push_back("--general-log=0");
    args.push_back("--key_buffer_size=32M");
    args.push_back("--basedir=" + NativeFilePath(baseDir));
    args.push_back("--tmpdir=" + nativeData);
    args.push_back("--innodb_file_per_table=1");
    // The data folder has no system tables: without this every table opened would look for
    // the statistics tables on disk again.
    args.push_back("--use_stat_tables=never");
    // Column changes rebuild their table: a tablespace then has the physical layout of its
    // definition alone, so it imports into a table built to the same schema version (an
    // instantly altered table keeps the history of its changes in its file).
    args.push_back("--innodb_instant_alter_column_allowed=never");
    const int rc = InitLibrary(args);
    // The room of the data folder's disk matters to the embedded server only: a database
    // server keeps its own.
    if (rc == 0) storage_detail::WatchDiskRoom(dataDir, SharedTablespaceStep(args));
    return rc;
}

bool storage_detail::EndEmbeddedLibrary() {
    std::lock_guard<std::mutex> g(g_initLock);
    if (!g_serverStarted) return false;
    CXLOG_MSG(L"begin mysql_library_end");
    // Threads of this process that once used the database stay registered with the library
    // until they end; the library would wait 5 s for them at its end.
    my_thread_end_wait_time = 0;
    mysql_library_end();
    g_serverStarted = false;
    if (g_dataDirLock >= 0) {
        close(g_dataDirLock);
        g_dataDirLock = -1;
    }
    CXLOG_MSG(L"mysql_library_end done");
    return true;
}
