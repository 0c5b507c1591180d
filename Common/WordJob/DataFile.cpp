/*
 * Hands long command data from one process to another through a private file that is used once.
 * WriteDataFile creates the file under a name made of process id and counter, and its path travels
 * in the command; TakeDataFile checks the path and the opened file, reads it and deletes it. Both
 * ask DataFileFolder for the folder, so the two processes must see the same temp folder, or the
 * reader refuses the path.
 */
#include "Common/WordJob/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "Common/WordJob/CommandProtocol.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace docbridge {

namespace {

std::string Narrow(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// Reads errno, so it has to run straight after the failed call, before another call can change the
// value.
std::wstring Reason(const char* what) {
    std::string text = what;
    text += ": ";
    text += std::strerror(errno);
    return vemo::text::Utf8ToWide(text);
}

bool IsDataFileName(const std::wstring& name) {
    // data_<digits>_<digits>.xml
    if (name.rfind(L"data_", 0) != 0 || name.size() < 13 || name.compare(name.size() - 4, 4, L".xml") != 0) return false;
    // Removes the five characters of the prefix and the four of the suffix: "data_4242_1.xml"
    // leaves "4242_1", with the separator at 4. As only digits and one underscore may remain, the
    // name cannot hold a slash that leads to another folder.
    const std::wstring middle = name.substr(5, name.size() - 9);
    const std::size_t sep = middle.find(L'_');
    if (sep == 0 || sep == std::wstring::npos || sep + 1 == middle.size()) return false;
    return middle.find_first_not_of(L"0123456789_") == std::wstring::npos && middle.find(L'_', sep + 1) == std::wstring::npos;
}

}  // namespace

std::wstring DataFileFolder() {
    wchar_t temp[MAX_PATH] = {};
    DWORD n = GetTempPathW(MAX_PATH, temp);
    std::wstring folder(temp, n);
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    folder += L"VemoDocBridge";
    const std::string path = Narrow(folder);
    // An existing folder is fine. After any other error the name is still returned, and the
    // failure shows when the file is created or opened.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return folder;
    ::chmod(path.c_str(), 0700);
    return folder;
}

bool WriteDataFile(const std::wstring& data, std::wstring* path, std::wstring* why) {
    static std::atomic<unsigned> counter{0};
    // The atomic increment gives concurrent threads different names, and the process id keeps
    // apart processes that run at the same time.
    const std::wstring name = L"data_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++counter) + L".xml";
    const std::wstring full = DataFileFolder() + L"/" + name;
    const char* step = nullptr;
    if (const std::error_code ec = vemo::platform::CreatePrivateFile(Narrow(full), vemo::text::WideToUtf8(data), &step)) {
        if (why) {
            const char* what = std::strcmp(step, "create") == 0 ? "the data file cannot be made" : "the data file cannot be written";
            *why = vemo::text::Utf8ToWide(std::string(what) + ": " + ec.message());
        }
        return false;
    }
    *path = full;
    return true;
}

bool TakeDataFile(const std::wstring& path, std::wstring* data, std::wstring* why) {
    const std::wstring folder = DataFileFolder() + L"/";
    // The path comes from the command text, so it is checked before the file system is touched.
    if (path.rfind(folder, 0) != 0 || !IsDataFileName(path.substr(folder.size()))) {
        if (why) *why = L"the data file is not one of the bridge's";
        return false;
    }
    const std::string narrow = Narrow(path);
    const int fd = ::open(narrow.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = Reason("the data file cannot be opened");
        return false;
    }
    struct stat st {};
    // The checks use the open descriptor, not the path, so they apply to the very file that is
    // read. A file that fails them is closed and left in place.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
        static_cast<unsigned long long>(st.st_size) > kMaxDecodedCommand) {
        ::close(fd);
        if (why) *why = L"the data file is no regular file of this user, or too large";
        return false;
    }
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    // One read may return less than was asked for, so the loop goes on until st_size bytes are in.
    // If the file ends sooner, the string is cut to what arrived.
    while (done < bytes.size()) {
        ssize_t r = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<std::size_t>(r);
    }
    ::close(fd);
    ::unlink(narrow.c_str());
    bytes.resize(done);
    *data = vemo::text::Utf8ToWide(bytes);
    return true;
}

}  // namespace docbridge
