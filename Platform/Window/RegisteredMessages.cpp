// Registered window messages, equal across the processes of the root.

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
#include <random>
#include <set>
#include <thread>

#include "Platform/Base/Root.h"
#include "Platform/System/Handle.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/RegisteredNames.h"
#include "Platform/Window/SharedInternal.h"

using namespace vemo::platform::window::detail;

// A name is looked up in this process's cache first, then in the root's "messages" file, whose
// lines hold a hexadecimal id, a space and the escaped name. A name missing from the file is
// appended with the next id, so processes that open the same file agree on the number.
// RegisteredMessageName reads the same file the other way, from id to name. Both hold msgLock
// throughout, which guards the cache between threads.
UINT RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString || !*lpString) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring key = Fold(lpString);
    ProcState& p = P();
    std::lock_guard<std::mutex> g(p.msgLock);
    if (auto it = p.messages.find(key); it != p.messages.end()) return it->second;
    Init();
    UINT id = 0;
    int fd = p.ok ? open((p.dir + "/messages").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
    if (fd >= 0) {
        // The exclusive lock spans the read, the choice of id and the append. Without it two
        // processes could read the same highest id and give its successor to different names.
        flock(fd, LOCK_EX);
        std::string s;
        ReadWholeFd(fd, &s);
        // One below the first id, so an empty file yields 0xC000; if the highest line holds C004,
        // the next name gets C005. Once 0xFFFF is taken, id stays 0 and the call fails.
        UINT last = 0xBFFF;
        for (auto line : Lines(s)) {
            size_t sp = line.find(' ');
            if (sp == std::string_view::npos) continue;
            std::string num(line.substr(0, sp));
            UINT v = static_cast<UINT>(std::strtoul(num.c_str(), nullptr, 16));
            last = std::max(last, v);
            std::wstring name = Unescape(line.substr(sp + 1));
            // Each line read fills the cache too, so later calls for these names skip the file.
            p.messages.emplace(Fold(name), v);
            if (!id && EqualNoCase(name, key)) id = v;
        }
        if (!id && last < 0xFFFF) {
            id = last + 1;
            lseek(fd, 0, SEEK_END);
            // The spelling of the first caller is stored, not the folded key. If the write fails
            // the id is dropped and not cached.
            if (!WriteWholeFd(fd, Hex(id, 4) + " " + Escape(lpString) + "\n")) id = 0;
        }
        flock(fd, LOCK_UN);
        close(fd);
    } else if (p.localNextMessage <= 0xFFFF) {
        id = p.localNextMessage++;  // no shared root: equal within this process only
    }
    if (!id) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    p.messages[key] = id;
    return id;
}

std::wstring vemo::platform::window::RegisteredMessageName(UINT id) {
    if (id < 0xC000 || id > 0xFFFF) return {};
    ProcState& p = P();
    std::lock_guard<std::mutex> g(p.msgLock);
    Init();
    int fd = p.ok ? open((p.dir + "/messages").c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd >= 0) {
        flock(fd, LOCK_SH);
        std::string s;
        ReadWholeFd(fd, &s);
        flock(fd, LOCK_UN);
        close(fd);
        for (auto line : Lines(s)) {
            const size_t sp = line.find(' ');
            if (sp == std::string_view::npos) continue;
            std::string num(line.substr(0, sp));
            if (static_cast<UINT>(std::strtoul(num.c_str(), nullptr, 16)) == id) return Unescape(line.substr(sp + 1));
        }
        return {};
    }
    for (const auto& [name, v] : p.messages)
        if (v == id) return name;  // no shared root: the folded name of this process
    return {};
}

