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
        sql << "GRANT ALL ON *.* TO '" << StandaloneServer::kUser << "'@'127.0.0.1';\n";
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


// Table definitions (.frm): the servers write one only as a new file renamed into place, never
// into the file they opened, so a copy may share the template's file.
bool SharedFile(const fs::path& p) { return p.extension() == ".frm"; }

// Copies one file, reading only the extents that hold data and leaving a hole where a block is
// all zeros: the templates' tablespaces and redo logs are mostly zeros.
bool CopyFileSparse(const fs::path& from, const fs::path& to, std::error_code& ec) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        ec.assign(errno, std::generic_category());
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        ec.assign(errno, std::generic_category());
        ::close(in);
        return false;
    }
    constexpr size_t kBlock = 64 * 1024;
    std::vector<char> buf(kBlock);
    bool ok = true;
    for (off_t data = 0; ok && data < st.st_size;) {
        data = ::lseek(in, data, SEEK_DATA);
        if (data < 0) break;  // nothing but a hole up to the end
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) hole = st.st_size;
        for (off_t at = data; ok && at < hole;) {
            const ssize_t n = ::pread(in, buf.data(), static_cast<size_t>(std::min<off_t>(kBlock, hole - at)), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0 && at >= st.st_size;
                break;
            }
            const bool zeros = buf[0] == 0 && std::memcmp(buf.data(), buf.data() + 1, static_cast<size_t>(n) - 1) == 0;
            for (ssize_t done = 0; !zeros && done < n;) {
                const ssize_t w = ::pwrite(out, buf.data() + done, static_cast<size_t>(n - done), at + done);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    ok = false;
                    break;
                }
                done += w;
            }
            at += n;
        }
        data = hole;
    }
    if (ok && ::ftruncate(out, st.st_size) != 0) ok = false;
    if (!ok) ec.assign(errno ? errno : EIO, std::generic_category());
    ::close(in);
    if (::close(out) != 0 && ok) {
        ec.assign(errno, std::generic_category());
        ok = false;
    }
    return ok;
}

// Whether a file the copies share was written after the template was stamped as made.
bool SharedFilesChangedSince(const fs::path& dir, const fs::path& stamp) {
    struct stat made {};
    if (stat(stamp.c_str(), &made) != 0) return true;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        if (!SharedFile(it->path()) || stat(it->path().c_str(), &st) != 0) continue;
        if (st.st_mtim.tv_sec > made.st_mtim.tv_sec ||
            (st.st_mtim.tv_sec == made.st_mtim.tv_sec && st.st_mtim.tv_nsec > made.st_mtim.tv_nsec))
            return true;
    }
    return !!ec;
}

bool CopyTreeAs(const std::string& from, const std::string& to, bool share, std::string& error) {
    std::error_code ec;
    fs::create_directories(to, ec);
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path target = fs::path(to) / fs::relative(it->path(), from, ec);
        if (ec) break;
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
        } else if (it->path().filename() != kTemplateStamp) {
            fs::remove(target, ec);
            // A link is a name for the template's file: no file is made (nor written).
            if (!share || !SharedFile(it->path()) || ::link(it->path().c_str(), target.c_str()) != 0) {
                ec.clear();
                CopyFileSparse(it->path(), target, ec);
            }
        }
        if (ec) {
            error = "copy " + it->path().string() + " -> " + target.string() + ": " + ec.message();
            return false;
        }
    }
    if (ec) error = "copy " + from + " -> " + to + ": " + ec.message();
    return !ec;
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
    if (have != key || SharedFilesChangedSince(dir, stamp)) {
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

bool StandaloneServer::Start(const std::string& dataDir, int port, std::string& error) {
    if (access(kMariadbd, X_OK) != 0) {
        error = "mariadbd not installed (mariadb-server-core)";
        return false;
    }
    struct stat st{};
    std::string key = "v2";
    if (stat(kMariadbd, &st) == 0) key += "-" + std::to_string(st.st_size) + "-" + std::to_string(st.st_mtime);
    if (!EnsureTemplate("mariadb-standalone", key, &Bootstrap, error)) return false;
    if (!CopyTree(TestCacheDir() + "/mariadb-standalone", dataDir, error)) return false;
    std::vector<std::string> args = BaseArgs(dataDir);
    args.push_back("--bind-address=127.0.0.1");
    args.push_back("--port=" + std::to_string(port));
    args.push_back("--socket=" + dataDir + "/mysqld.sock");
    args.push_back("--pid-file=" + dataDir + "/mysqld.pid");
    args.push_back("--log-error=" + dataDir + "/mysqld.err");
    args.push_back("--skip-name-resolve");
    args.push_back("--general-log=0");
    m_pid = Spawn(args, "", dataDir + "/mysqld.out");
    if (m_pid < 0) {
        error = "fork failed";
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (PortAnswers(port)) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            error = "mariadbd ended at start, see " + dataDir + "/mysqld.err";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "mariadbd did not answer on port " + std::to_string(port);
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
