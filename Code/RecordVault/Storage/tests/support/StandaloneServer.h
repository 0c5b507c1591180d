#pragma once
// A standalone mariadbd for the tests, on 127.0.0.1 at the given port with a data folder of its
// own (copied from a bootstrapped template kept in the build's test cache).

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace storage_test {

class StandaloneServer {
public:
    // The administrator account (every right, and granting them).
    static constexpr const char* kUser = "vemo";
    static constexpr const char* kPassword = "vemo-test-pw";

    // Starts the server on a fresh copy of the template; false (with `error`) when it does not
    // answer within the deadline. `options` come after the tests' own (quick, little memory),
    // so they win over them.
    bool Start(const std::string& dataDir, int port, std::string& error, std::vector<std::string> options = {});
    // Starts it again on the data folder of its start, as it was left (stopped first if running).
    bool StartAgain(std::string& error);
    // Ends it as its service would (SIGTERM: a clean shutdown), and waits.
    void Stop();
    ~StandaloneServer() { Stop(); }

    bool Running() const { return m_pid > 0; }
    // Whether its process is still there (not ended, or ended and not yet waited for).
    bool Alive() const { return m_pid > 0 && kill(m_pid, 0) == 0; }
    // Its Unix socket, for the command-line client.
    std::string Socket() const { return m_dataDir + "/mysqld.sock"; }
    // Its error log.
    std::string ErrorLog() const { return m_dataDir + "/mysqld.err"; }

private:
    bool Launch(std::string& error);

    pid_t m_pid = -1;
    std::string m_dataDir;
    int m_port = 0;
    std::vector<std::string> m_options;
};

// The build's cache folder for test templates (created).
std::string TestCacheDir();

// Runs `make(tmp)` once per cache key under a lock shared by every test process, so that the
// template at cache/<name> is made by one of them; false when making it failed.
bool EnsureTemplate(const std::string& name, const std::string& key,
                    bool (*make)(const std::string& dir, std::string& error), std::string& error);

// Copies a template's tree (without its stamp) into `to`: the servers' files with holes where
// the template has them, the table definitions, which no server writes in place, as links to
// the template's files.
bool CopyTree(const std::string& from, const std::string& to, std::string& error);

}  // namespace storage_test
