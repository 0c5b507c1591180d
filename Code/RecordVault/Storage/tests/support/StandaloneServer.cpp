#include "Code/RecordVault/Storage/tests/support/StandaloneServer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/harness/DataFolderCopy.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace storage_test {

namespace {

const char kMariadbd[] = "/usr/sbin/mariadbd";

bool PortAnswers(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(fd);
    return ok;
}

std::vector<std::string> BaseArgs(const std::string& dataDir) {
    // Each server its own temporary folder: servers sharing /tmp collide on temp-table names.
    std::vector<std::string> a = {kMariadbd, "--no-defaults", "--datadir=" + dataDir, "--tmpdir=" + dataDir,
                                  "--innodb-log-file-size=8M", "--innodb-buffer-pool-size=32M",
                                  "--innodb-flush-log-at-trx-commit=2", "--skip-log-bin",
                                  // The buffer pool's page list is neither kept at the end
                                  // nor read back at the start.
                                  "--innodb-buffer-pool-dump-at-shutdown=0",
                                  "--innodb-buffer-pool-load-at-startup=0",
                                  "--innodb-read-io-threads=1", "--innodb-write-io-threads=1",
                                  "--innodb-purge-threads=1",
                                  // Buffered writes and a small temporary tablespace: the data
                                  // folder only has to outlive the server's process.
                                  "--innodb-flush-method=fsync",
                                  "--innodb-temp-data-file-path=ibtmp1:1M:autoextend",
                                  "--character-set-server=utf8mb4",
                                  "--collation-server=utf8mb4_unicode_520_ci"};
    if (geteuid() == 0) a.push_back("--user=root");
    return a;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& stdinFile, const std::string& logFile) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!stdinFile.empty()) {
        int in = open(stdinFile.c_str(), O_RDONLY);
        if (in >= 0) dup2(in, 0);
    }
    int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    std::vector<char*> argv;
    for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// System tables plus the account the tests connect with.
bool Bootstrap(const std::string& dir, std::string& error) {
    fs::create_directories(dir);
    std::string sqlFile = dir + ".sql", log = dir + ".log";
    {
        std::ofstream sql(sqlFile);
        sql << "create database if not exists mysql;\nuse mysql;\nSET @auth_root_socket=NULL;\n";
        for (const char* f : {"/usr/share/mysql/mysql_system_tables.sql", "/usr/share/mysql/mysql_system_tables_data.sql"}) {
            std::ifstream in(f);
            if (!in) {
                error = std::string("missing ") + f + " (mariadb-server-core)";
                return false;
            }
            sql << in.rdbuf() << "\n";
        }
        sql << "FLUSH PRIVILEGES;\n";
        sql << "CREATE USER IF NOT EXISTS '" << StandaloneServer::kUser << "'@'127.0.0.1' IDENTIFIED BY '"
            << StandaloneServer::kPassword << "';\n";
        sql << "GRANT ALL ON *.* TO '" << StandaloneServer::kUser << "'@'127.0.0.1' WITH GRANT OPTION;\n";
    }
    std::vector<std::string> args = BaseArgs(dir);
    args.push_back("--bootstrap");
    args.push_back("--log-error=" + log);
    pid_t pid = Spawn(args, sqlFile, log);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "mariadbd --bootstrap failed, see " + log;
        return false;
    }
    fs::remove(sqlFile);
    return true;
}

}  // namespace

std::string TestCacheDir() {
    fs::path dir = vemo::test::BinDir().parent_path() / "test-cache";
    fs::create_directories(dir);
    return dir.string();
}

namespace {

// Written into a template once it is whole; not copied with it.
const char kTemplateStamp[] = ".template-key";


// Copies the tree without its stamp, replacing what the target holds.
bool CopyTreeAs(const std::string& from, const std::string& to, bool share, std::string& error) {
    recordvault_test::TreeCopy how;
    how.shareDefinitions = share;
    how.replace = true;
    how.leaveOut = [](const fs::path& file) { return file.filename() == kTemplateStamp; };
    return recordvault_test::CopyDataTree(from, to, how, error);
}

}  // namespace

bool CopyTree(const std::string& from, const std::string& to, std::string& error) {
    return CopyTreeAs(from, to, true, error);
}

bool EnsureTemplate(const std::string& name, const std::string& key,
                    bool (*make)(const std::string& dir, std::string& error), std::string& error) {
    const std::string cache = TestCacheDir();
    const std::string dir = cache + "/" + name, stamp = dir + "/" + kTemplateStamp;
    int lock = open((cache + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        error = "cannot lock the test cache";
        if (lock >= 0) close(lock);
        return false;
    }
    bool ok = true;
    std::ifstream in(stamp);
    std::string have;
    std::getline(in, have);
    // The copies share the template's table definitions: one written since the template was
    // made (by a server given a copy) makes it again.
    if (have != key || recordvault_test::SharedFilesChangedSince(dir, stamp)) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        const std::string tmp = dir + ".making", laying = dir + ".laying";
        fs::remove_all(tmp, ec);
        fs::remove_all(laying, ec);
        ok = make(tmp, error);
        // Laid into the cache with holes where the server's files hold only zeros, so that each
        // copy reads and writes only what holds data.
        if (ok) ok = CopyTreeAs(tmp, laying, false, error);
        fs::remove_all(tmp, ec);
        if (ok) {
            fs::rename(laying, dir, ec);
            if (ec) {
                ok = false;
                error = "rename " + laying + ": " + ec.message();
            } else {
                std::ofstream(stamp) << key << "\n";
            }
        }
        if (!ok) fs::remove_all(laying, ec);
    }
    flock(lock, LOCK_UN);
    close(lock);
    return ok;
}

bool StandaloneServer::Start(const std::string& dataDir, int port, std::string& error,
                             std::vector<std::string> options) {
    if (access(kMariadbd, X_OK) != 0) {
        error = "mariadbd not installed (mariadb-server-core)";
        return false;
    }
    struct stat st{};
    std::string key = "v3";
    if (stat(kMariadbd, &st) == 0) key += "-" + std::to_string(st.st_size) + "-" + std::to_string(st.st_mtime);
    if (!EnsureTemplate("mariadb-standalone", key, &Bootstrap, error)) return false;
    if (!CopyTree(TestCacheDir() + "/mariadb-standalone", dataDir, error)) return false;
    m_dataDir = dataDir;
    m_port = port;
    m_options = std::move(options);
    return Launch(error);
}

bool StandaloneServer::StartAgain(std::string& error) {
    if (m_dataDir.empty()) {
        error = "the server was never started";
        return false;
    }
    Stop();
    return Launch(error);
}

bool StandaloneServer::Launch(std::string& error) {
    const std::string& dataDir = m_dataDir;
    std::vector<std::string> args = BaseArgs(dataDir);
    args.push_back("--bind-address=127.0.0.1");
    args.push_back("--port=" + std::to_string(m_port));
    args.push_back("--socket=" + Socket());
    args.push_back("--pid-file=" + dataDir + "/mysqld.pid");
    args.push_back("--log-error=" + ErrorLog());
    args.push_back("--skip-name-resolve");
    args.push_back("--general-log=0");
    args.insert(args.end(), m_options.begin(), m_options.end());
    m_pid = Spawn(args, "", dataDir + "/mysqld.out");
    if (m_pid < 0) {
        error = "fork failed";
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (PortAnswers(m_port)) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            error = "mariadbd ended at start, see " + ErrorLog();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "mariadbd did not answer on port " + std::to_string(m_port);
    Stop();
    return false;
}

void StandaloneServer::Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_pid = -1;
}

}  // namespace storage_test
