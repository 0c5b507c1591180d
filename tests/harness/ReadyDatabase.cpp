#include "tests/harness/ReadyDatabase.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "tests/harness/DataFolderCopy.h"
#include "tests/harness/FastMyIni.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/RemoveTree.h"

extern char** environ;

namespace recordvault_test {

namespace fs = std::filesystem;
using vemo::test::RemoveTree;

namespace {

// The marks file, below a root; it also names the data folder (SyncPath, by its full path).
const char kMarksFile[] = "Documents/Ostar/Vemo Lumio/SyncroSet.ini";
// Where the ready database's data folder lies below the cached root, named in the cache.
const char kDataPlace[] = ".data-folder";

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Size and change time: a program rebuilt is another program.
std::string Identity(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return {};
    return std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

std::string Hex(uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Files of the session that made the folder rather than of its database: the server's lock of
// the folder and its logs.
bool SessionFile(const fs::path& name) {
    const std::string n = name.filename().string();
    return n == ".recordvault.lock" || n == "Lumio.err" || n == "Lumio.log" || n.ends_with(".pid");
}

// Where the server of `root` looks for its data folder when the root has a marks file: below
// the sync path it names. Only a marks file that names a sync path and nothing else (no mark of
// a start), by a path of this file system inside the root, gives one.
bool DataFolderOfMarksFile(const fs::path& root, const std::string& marks, fs::path& found) {
    std::istringstream in(marks);
    std::string line, section, syncPath;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[') {
            section = line;
            if (section != "[SyncroSet]") return false;
            continue;
        }
        if (line.rfind("SyncPath=", 0) != 0 || !syncPath.empty()) return false;
        syncPath = line.substr(9);
    }
    for (char& c : syncPath)
        if (c == '\\') c = '/';
    while (syncPath.size() > 1 && syncPath.back() == '/') syncPath.pop_back();
    const std::string inside = root.string() + "/";
    if (syncPath.rfind(inside, 0) != 0 || syncPath.find("/..") != std::string::npos) return false;
    found = fs::path(syncPath) / "vunlibrary" / "data";
    return true;
}

// Whether any folder below `root` holds a system tablespace (a data folder of the test's, or
// one it moved aside).
bool HasDataFolder(const fs::path& root) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().filename() == "ibdata1") return true;
    return false;
}

// The one folder below `root` that holds the system tablespace.
bool FindDataFolder(const fs::path& root, fs::path& found) {
    std::error_code ec;
    int count = 0;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->path().filename() == "ibdata1" && it->is_regular_file(ec)) {
            found = it->path().parent_path();
            ++count;
        }
    }
    return !ec && count == 1;
}

// Copies a tree file by file, leaving out the session's files; never replaces a file. With
// `share` the table definitions are links to the files of `from`.
bool CopyTree(const fs::path& from, const fs::path& to, std::string& why, bool share = false) {
    TreeCopy how;
    how.shareDefinitions = share;
    how.leaveOut = [](const fs::path& file) { return SessionFile(file); };
    return CopyDataTree(from, to, how, why);
}

int RunMaker(const std::string& maker, const std::string& root) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("VEMO_ROOT", root.c_str(), 1);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        unsetenv("VEMO_TEST_OWN_ROOT");
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        execl(maker.c_str(), maker.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Makes the ready database for `options` (the option file's text, empty for none) at `dir`:
// the data folder below dir/<its place in the root>. The marks file is not kept: it names the
// data folder by its full path, in the root that made it; the server of a test finds the folder
// at the same place of its own root and writes its marks file as at a first start.
bool Make(const fs::path& dir, const std::string& options, std::string& why) {
    const std::string maker = Program("vemo_ready_database");
    if (access(maker.c_str(), X_OK) != 0) {
        why = maker + " is not built";
        return false;
    }
    std::string templ = (fs::temp_directory_path() / "vemo-ready-root-XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        why = "cannot make a root for the ready database";
        return false;
    }
    const fs::path root = buf.data();
    bool ok = false;
    if (!options.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(MyIniPath(root.string())).parent_path(), ec);
        std::ofstream(MyIniPath(root.string()), std::ios::binary) << options;
    }
    const int rc = RunMaker(maker, root.string());
    fs::path data;
    if (rc != 0) {
        why = "vemo_ready_database ended with " + std::to_string(rc) + ": " + ReadAll(root / "vault-output.txt");
    } else if (!FindDataFolder(root, data)) {
        why = "the data server left no single data folder below " + root.string();
    } else {
        const fs::path place = fs::relative(data, root);
        ok = CopyTree(data, dir / place, why);
        if (ok) std::ofstream(dir / kDataPlace) << place.string();
    }
    RemoveTree(root);
    return ok;
}

}  // namespace

bool PlaceReadyDatabase(const std::string& rootText, std::string* whyOut) {
    std::string why;
    auto fail = [&](const std::string& reason) {
        if (whyOut) *whyOut = reason;
        return false;
    };
    if (const char* fresh = getenv("VEMO_TEST_FRESH_DATABASES"); fresh && *fresh && std::string(fresh) != "0")
        return fail("VEMO_TEST_FRESH_DATABASES is set");
    const fs::path root(rootText);
    std::error_code ec;
    // The data folder goes where the test's server will look for it: at the place the server
    // of an empty root chose for the ready database, or below the sync path the test named.
    fs::path target;
    if (fs::exists(root / kMarksFile, ec) && !DataFolderOfMarksFile(root, ReadAll(root / kMarksFile), target))
        return fail("the root's marks file holds more than a sync path inside the root");
    if (HasDataFolder(root)) return fail("the root has a data folder");
    if (!target.empty() && fs::exists(target, ec)) return fail("the root has " + target.string());
    // The data folder's place follows the drives (the largest fixed one holds it): the ready
    // database lies where the drives of an empty root put it.
    if (target.empty() && getenv("VEMO_DRIVE_SPACE")) return fail("the drives are given (VEMO_DRIVE_SPACE)");
    for (const auto& e : fs::directory_iterator(root, ec)) {
        const std::string n = e.path().filename().string();
        if (target.empty() && n.size() == 7 && n.starts_with("drive_") && n != "drive_c")
            return fail("the root has drive " + n);
    }

    const std::string server = Program("RecordVault");
    const std::string serverIdentity = Identity(server);
    if (serverIdentity.empty()) return fail(server + " is not built");
    const std::string options = ReadAll(MyIniPath(rootText));
    const fs::path cache = fs::path(server).parent_path().parent_path() / "test-cache";
    fs::create_directories(cache, ec);
    const std::string name = "ready-database-" + Hex(Fnv1a(options));
    const fs::path dir = cache / name;
    const std::string key = serverIdentity + " " + Identity(Program("vemo_ready_database"));

    // One test process makes it, holding the lock alone; the others copy it side by side, each
    // holding the lock shared, so that it is never made again under a copy.
    const std::string lockPath = (cache / (name + ".lock")).string();
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) return fail("cannot open " + lockPath);
    bool ok = false;
    for (int round = 0; round < 3 && !ok && why.empty(); ++round) {
        if (flock(lock, LOCK_SH) != 0) break;
        const auto current = [&] {
            return ReadAll(cache / (name + ".key")) == key && !SharedFilesChangedSince(dir, cache / (name + ".key"));
        };
        if (current()) {
            ok = true;
            break;
        }
        flock(lock, LOCK_UN);
        if (flock(lock, LOCK_EX) != 0) break;
        if (!current()) {
            fs::remove(cache / (name + ".key"), ec);
            RemoveTree(dir);
            const fs::path making = cache / (name + ".making");
            RemoveTree(making);
            if (Make(making, options, why)) {
                fs::rename(making, dir, ec);
                if (ec) why = "cannot rename " + making.string() + ": " + ec.message();
                else std::ofstream(cache / (name + ".key"), std::ios::binary) << key;
            } else {
                RemoveTree(making);
            }
        }
        flock(lock, LOCK_UN);
    }
    if (ok) {
        const std::string place = ReadAll(dir / kDataPlace);
        ok = !place.empty();
        if (!ok) why = "the ready database names no data folder";
        if (ok && target.empty()) {
            target = root / place;
            if (fs::exists(target, ec)) {
                ok = false;
                why = "the root has " + target.string();
                target.clear();
            }
        }
        if (ok) ok = CopyTree(dir / place, target, why, true);
        // A copy left half made would pass for a damaged folder: the server starts afresh instead.
        if (!ok && !target.empty()) RemoveTree(target);
    } else if (why.empty()) {
        why = "cannot lock " + lockPath;
    }
    flock(lock, LOCK_UN);
    close(lock);
    return ok ? true : fail(why);
}

}  // namespace recordvault_test
