/*
 * Answers the three switches from SiteSettings.ini in the root directory and keeps the parsed
 * values between questions. Each question goes through Read, which checks the file's state and
 * parses it again only when needed. The cache is shared by all callers of the one instance, so a
 * mutex guards it.
 */
#include "Platform/SiteSettings/SiteSettings.h"

#include <sys/stat.h>

#include <ctime>
#include <mutex>
#include <string>

#include "Platform/Base/Root.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Unicode.h"

namespace {

class CSiteSettings : public ISiteSettings {
public:
    bool NeedWriteDetailLog() override { return Read().detailLog; }
    bool NeedCheckInternet() override { return Read().checkInternet; }
    bool UseLocalUpdateUrl() override { return Read().localUpdateUrl; }

private:
    struct Switches {
        bool detailLog = false;
        bool checkInternet = false;
        bool localUpdateUrl = false;
    };

    // The switches of the current file, read again when its path, identity, size or time changed,
    // and always while the file is younger than two seconds (a change within the file system's
    // time step would not show in its time).
    Switches Read() {
        std::string path = vemo::platform::RootDir() + "/SiteSettings.ini";
        struct stat st;
        bool exists = stat(path.c_str(), &st) == 0;
        std::lock_guard<std::mutex> g(m_lock);
        // Clearing the path makes a file that appears later differ from the cached one, so it is
        // read at once.
        if (!exists) {
            m_path.clear();
            return Switches();
        }
        if (m_racy || path != m_path || st.st_ino != m_ino || st.st_size != m_size || st.st_mtim.tv_sec != m_mtime.tv_sec ||
            st.st_mtim.tv_nsec != m_mtime.tv_nsec) {
            std::wstring file = vemo::text::Utf8ToWide(path);
            auto on = [&](const wchar_t* key) {
                return GetPrivateProfileIntW(L"SiteSettings", key, 0, file.c_str()) != 0;
            };
            m_switches.detailLog = on(L"NeedWriteDetailLog");
            m_switches.checkInternet = on(L"NeedCheckInternet");
            m_switches.localUpdateUrl = on(L"UseLocalUpdateUrl");
            m_path = path;
            m_ino = st.st_ino;
            m_size = st.st_size;
            m_mtime = st.st_mtim;
            struct timespec now;
            clock_gettime(CLOCK_REALTIME, &now);
            // For a file changed at second 100, a read at 101 leaves this true and the next
            // question parses again; a read at 102 lets the cache stand. A time in the future also
            // counts as young.
            m_racy = now.tv_sec - st.st_mtim.tv_sec < 2;
        }
        // Returned as a copy, made while the lock is held.
        return m_switches;
    }

    std::mutex m_lock;
    std::string m_path;
    ino_t m_ino = 0;
    off_t m_size = 0;
    struct timespec m_mtime = {};
    bool m_racy = true;
    Switches m_switches;
};

}  // namespace

ISiteSettings* ISiteSettings::Instance() {
    static CSiteSettings* instance = new CSiteSettings();
    return instance;
}
