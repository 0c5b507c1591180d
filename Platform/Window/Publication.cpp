// Top-level and message-only windows published as VEMO_ROOT/window/top/<hwnd>.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "Platform/Base/Root.h"
#include "Platform/System/Handle.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/SharedInternal.h"

namespace vemo::platform::window::detail {

namespace {

// Writes one key=value pair per line. Handle, incarnation, styles and property values are
// hexadecimal, while pid, tid and seq are decimal; ParseEntry reads each key in the same base, so
// both must change together. Text goes through Escape because the reader splits on line ends.
std::string EntryText(const PublishedWindow& w) {
    std::string s;
    s += "hwnd=" + Hex(Key(w.hwnd), 8) + "\n";
    s += "pid=" + std::to_string(w.pid) + "\n";
    s += "inc=" + Hex(P().inc, 16) + "\n";
    s += "tid=" + std::to_string(w.tid) + "\n";
    s += "seq=" + std::to_string(w.seq) + "\n";
    s += "class=" + Escape(w.cls) + "\n";
    s += "title=" + Escape(w.title) + "\n";
    s += "style=" + Hex(w.style, 8) + "\n";
    s += "exstyle=" + Hex(w.exStyle, 8) + "\n";
    s += std::string("msgonly=") + (w.messageOnly ? "1" : "0") + "\n";
    for (auto& [name, value] : w.props) s += "prop=" + Escape(name) + "\t" + Hex(value, 16) + "\n";
    return s;
}

// Unknown keys and lines without '=' are skipped, and absent fields keep their defaults. Only hwnd
// and pid are required; a missing inc stays 0, which ListPublished treats as stale.
bool ParseEntry(const std::string& s, PublishedWindow* w, uint64_t* inc) {
    bool haveHwnd = false, havePid = false;
    *inc = 0;
    for (auto line : Lines(s)) {
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view k = line.substr(0, eq), v = line.substr(eq + 1);
        // The strto functions need a terminated string, which a string_view into the middle of the
        // text is not.
        std::string vs(v);
        if (k == "hwnd") {
            w->hwnd = ToHwnd(static_cast<uintptr_t>(std::strtoull(vs.c_str(), nullptr, 16)));
            haveHwnd = true;
        } else if (k == "pid") {
            w->pid = static_cast<DWORD>(std::strtoul(vs.c_str(), nullptr, 10));
            havePid = true;
        } else if (k == "inc") {
            *inc = std::strtoull(vs.c_str(), nullptr, 16);
        } else if (k == "tid") {
            w->tid = static_cast<DWORD>(std::strtoul(vs.c_str(), nullptr, 10));
        } else if (k == "seq") {
            w->seq = std::strtoull(vs.c_str(), nullptr, 10);
        } else if (k == "class") {
            w->cls = Unescape(v);
        } else if (k == "title") {
            w->title = Unescape(v);
        } else if (k == "style") {
            w->style = static_cast<DWORD>(std::strtoul(vs.c_str(), nullptr, 16));
        } else if (k == "exstyle") {
            w->exStyle = static_cast<DWORD>(std::strtoul(vs.c_str(), nullptr, 16));
        } else if (k == "msgonly") {
            w->messageOnly = v == "1";
        } else if (k == "prop") {
            // Splits at the last tab, since the value after it is plain hexadecimal and cannot
            // contain one.
            size_t tab = v.rfind('\t');
            if (tab == std::string_view::npos) continue;
            std::string value(v.substr(tab + 1));
            w->props.emplace_back(Unescape(v.substr(0, tab)),
                                  static_cast<ULONG_PTR>(std::strtoull(value.c_str(), nullptr, 16)));
        }
    }
    return haveHwnd && havePid;
}

// ListPublished accepts only names of eight characters, so the width used here and its check
// belong together.
std::string EntryPath(uintptr_t v) { return P().dir + "/top/" + Hex(v, 8); }

// Puts the written temporary in the entry's place; a reader sees the old entry or the new one.
// An entry published before is exchanged with the temporary, which is then removed: renamed
// over it, the old entry's removal waited for the file system (ext4 gives a file renamed over
// another its blocks at once, and frees and discards them at the next replacement; a window
// published a few times as it is made waited milliseconds each time). Without the exchange
// (no entry yet, a file system without it) the temporary is renamed.
bool PutInPlace(const std::string& tmp, const std::string& path) {
#ifdef RENAME_EXCHANGE
    if (renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        // After the exchange the temporary's name holds the old entry, so this removes the old
        // text and not the new one.
        unlink(tmp.c_str());
        return true;
    }
#endif
    return rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

// Gives strictly rising numbers within the process, even when the clock stands still or steps
// back: with a last value of 500 and a clock at 480 the result is 501. Taking wall-clock time as
// the base lets windows of different processes be ordered by age.
uint64_t NewSequence() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t now = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
    uint64_t last = P().lastSeq.load();
    for (;;) {
        uint64_t v = std::max(now, last + 1);
        // On failure the exchange loads the current value into last, so the next round computes
        // from what the other thread stored.
        if (P().lastSeq.compare_exchange_weak(last, v)) return v;
    }
}

// Failures are silent: the function returns without recording the window, and an entry published
// earlier stays readable.
void PublishWindow(const PublishedWindow& w) {
    Init();
    ProcState& p = P();
    if (!p.ok) return;
    const uintptr_t v = Key(w.hwnd);
    const std::string path = EntryPath(v);
    // The leading dot and the longer name keep a half-written temporary out of ListPublished.
    const std::string tmp = p.dir + "/top/." + Hex(v, 8) + ".tmp";
    {
        // One writer of the process at a time: two threads publishing the same window share
        // the temporary's name.
        static std::mutex writing;
        std::lock_guard<std::mutex> g(writing);
        // Truncation discards whatever an interrupted earlier write left under this name.
        int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        bool ok = WriteWholeFd(fd, EntryText(w));
        close(fd);
        if (!ok || !PutInPlace(tmp, path)) {
            unlink(tmp.c_str());
            return;
        }
    }
    // The set has its own lock, taken only once the file is in place, so its users never wait for
    // file access.
    std::lock_guard<std::mutex> g(p.pubLock);
    p.published.insert(static_cast<uint32_t>(v));
}

void UnpublishWindow(HWND h) {
    ProcState& p = P();
    if (!p.ok) return;
    unlink(EntryPath(Key(h)).c_str());
    std::lock_guard<std::mutex> g(p.pubLock);
    // Narrowed to 32 bits exactly as in PublishWindow, or the erase would miss the record.
    p.published.erase(static_cast<uint32_t>(Key(h)));
}

// Fills out only on success. The handle range is tested first, so a value that cannot be a window
// costs no file access.
bool ReadPublished(HWND h, PublishedWindow* out) {
    uintptr_t v = Key(h);
    if (v < kFirstHandle || v > kLastHandle) return false;
    Init();
    if (!P().ok) return false;
    std::string s;
    const std::string path = EntryPath(v);
    if (!ReadWholeFile(path, &s)) return false;
    uint64_t inc;
    PublishedWindow w;
    // The handle inside the entry must match the one that named the file.
    if (!ParseEntry(s, &w, &inc) || Key(w.hwnd) != v) return false;
    // The process that wrote the entry is gone, so the reader removes what it left behind.
    if (!Alive(w.pid, inc)) {
        unlink(path.c_str());
        return false;
    }
    *out = std::move(w);
    return true;
}

std::vector<PublishedWindow> ListPublished() {
    std::vector<PublishedWindow> out;
    Init();
    if (!P().ok) return out;
    const std::string top = P().dir + "/top";
    DIR* d = opendir(top.c_str());
    if (!d) return out;
    // Remembers each pid's incarnation for this scan, so a process with many windows is looked up
    // once.
    std::map<DWORD, uint64_t> live;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // Passes over ".", ".." and the temporaries: ".0000001a.tmp", for instance, has 13
        // characters.
        if (name.size() != 8 || name[0] == '.') continue;
        std::string s;
        const std::string path = top + "/" + name;
        // An entry may be withdrawn between the directory read and this one; it is simply left
        // out.
        if (!ReadWholeFile(path, &s)) continue;
        uint64_t inc;
        PublishedWindow w;
        if (!ParseEntry(s, &w, &inc)) continue;
        auto it = live.find(w.pid);
        if (it == live.end()) it = live.emplace(w.pid, LiveIncarnation(w.pid)).first;
        // A pid can be reused by a later process. If the entry names pid 500 with one incarnation
        // and the live pid 500 has another, the window belonged to the earlier process and its
        // entry is removed.
        if (inc == 0 || it->second != inc) {
            unlink(path.c_str());
            continue;
        }
        out.push_back(std::move(w));
    }
    closedir(d);
    // Newest sequence first. Equal sequences fall back to the handle, so the order does not depend
    // on how the directory was read.
    std::sort(out.begin(), out.end(), [](const PublishedWindow& a, const PublishedWindow& b) {
        return a.seq != b.seq ? a.seq > b.seq : Key(a.hwnd) > Key(b.hwnd);
    });
    return out;
}


}  // namespace vemo::platform::window::detail
