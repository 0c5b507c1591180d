/*
 * Answers the Windows drive queries from folders below the root directory and an environment
 * override. Drives merges both into a map keyed by lower-case letter, built anew for each query
 * that needs it, so nothing is cached between calls. Building it also creates folders, for C: and
 * for each overridden drive. The free space query then asks statvfs about the mapped path and lets
 * an override's number replace the free counts.
 */
#include "Platform/System/Drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"

namespace {

// One override entry: a fixed drive with its free bytes, or a drive of another type.
struct DriveOverride {
    UINT type = DRIVE_FIXED;
    bool hasSize = false;
    ULONGLONG freeBytes = 0;
};

// Gives 0 for anything but an ASCII letter; callers use that as "no drive".
char LowerLetter(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<char>(c - L'A' + 'a');
    if (c >= L'a' && c <= L'z') return static_cast<char>(c);
    return 0;
}

// VEMO_DRIVE_SPACE, by lower-case letter; malformed entries are skipped.
std::map<char, DriveOverride> Overrides() {
    std::map<char, DriveOverride> result;
    const char* v = std::getenv("VEMO_DRIVE_SPACE");
    if (!v) return result;
    std::string text(v);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(";,", start);
        std::string entry = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // Exactly one character may stand before "=": "D=5" passes, while " D=5" has it at index 2
        // and is skipped.
        size_t eq = entry.find('=');
        if (eq != 1) continue;
        char letter = LowerLetter(static_cast<unsigned char>(entry[0]));
        std::string value = entry.substr(2);
        if (!letter || value.empty()) continue;
        DriveOverride o;
        if (value == "removable") {
            o.type = DRIVE_REMOVABLE;
        } else if (value == "cdrom") {
            o.type = DRIVE_CDROM;
        } else if (value == "remote") {
            o.type = DRIVE_REMOTE;
        } else if (value == "ramdisk") {
            o.type = DRIVE_RAMDISK;
        } else {
            char* stop = nullptr;
            // strtoull sets errno only on failure, so an old value must be cleared first.
            // Afterwards errno catches overflow, *stop catches trailing text as in "100x", and the
            // "-" test is needed because strtoull accepts a sign and wraps the value to a huge
            // one.
            errno = 0;
            unsigned long long n = std::strtoull(value.c_str(), &stop, 10);
            if (errno || !stop || *stop || value[0] == '-') continue;
            o.hasSize = true;
            o.freeBytes = n;
        }
        // When a letter is listed twice, the later valid entry wins.
        result[letter] = o;
    }
    return result;
}

std::string DriveFolder(char letter) { return vemo::platform::RootDir() + "/drive_" + letter; }

// stat follows symbolic links, so a link to a directory counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The drives in letter order: C:, the drive folders, the drives of the override (whose
// folders are made so that paths on them work).
std::map<char, DriveOverride> Drives() {
    std::map<char, DriveOverride> overrides = Overrides();
    std::map<char, DriveOverride> drives;
    for (auto& [letter, o] : overrides) {
        vemo::platform::RootSubdir(std::string("drive_") + letter);
        drives[letter] = o;
    }
    vemo::platform::RootSubdir("drive_c");
    // emplace leaves an existing key alone, so an override of C: keeps its type and size; the same
    // holds for the folders found below.
    drives.emplace('c', DriveOverride{});
    if (DIR* d = ::opendir(vemo::platform::RootDir().c_str())) {
        while (dirent* e = ::readdir(d)) {
            const char* name = e->d_name;
            // Accepts names of exactly seven characters, such as "drive_d". Testing name[6] before
            // name[7] keeps the read inside the terminated string.
            if (std::strncmp(name, "drive_", 6) != 0 || !name[6] || name[7]) continue;
            char letter = LowerLetter(static_cast<unsigned char>(name[6]));
            // The letter must already be lower case: "drive_D" yields 'd', which differs from 'D',
            // and "drive_1" yields 0.
            if (letter != name[6] || !IsFolder(DriveFolder(letter))) continue;
            drives.emplace(letter, DriveOverride{});
        }
        ::closedir(d);
    }
    return drives;
}

// The letter of a root path "X:", "X:\" or "X:/"; 0 for anything else.
char RootLetter(LPCWSTR root) {
    if (!root || !root[0] || root[1] != L':') return 0;
    // After the colon, either the text ends or one separator ends it, so "C:\Windows" is no root.
    if (root[2] && !(vemo::platform::IsPathSeparator(root[2]) && !root[3])) return 0;
    return LowerLetter(root[0]);
}

void Put(PULARGE_INTEGER out, ULONGLONG value) {
    if (out) out->QuadPart = value;
}

}  // namespace

DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer) {
    std::wstring list;
    for (auto& [letter, o] : Drives()) {
        (void)o;
        list += static_cast<wchar_t>(letter - 'a' + L'A');
        list += L":\\";
        list += L'\0';
    }
    // The extra one is the final terminator. With C: and D: the list holds 8 characters, so 9 are
    // needed and success returns 8.
    DWORD needed = static_cast<DWORD>(list.size() + 1);
    if (!lpBuffer || nBufferLength < needed) return needed;
    std::wmemcpy(lpBuffer, list.data(), list.size());
    lpBuffer[list.size()] = L'\0';
    return static_cast<DWORD>(list.size());
}

UINT GetDriveTypeW(LPCWSTR lpRootPathName) {
    char letter = RootLetter(lpRootPathName);
    if (!letter) return DRIVE_NO_ROOT_DIR;
    std::map<char, DriveOverride> drives = Drives();
    auto it = drives.find(letter);
    return it == drives.end() ? DRIVE_NO_ROOT_DIR : it->second.type;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    std::wstring_view dir = lpDirectoryName ? lpDirectoryName : L"";
    const DriveOverride* o = nullptr;
    // Declared outside the branch because o points into this map and is read after statvfs.
    std::map<char, DriveOverride> drives;
    std::string native;
    if (vemo::platform::HasDriveLetter(dir)) {
        // The drive must exist: naming it would otherwise make its folder.
        drives = Drives();
        auto it = drives.find(LowerLetter(dir[0]));
        if (it == drives.end()) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        o = &it->second;
        native = vemo::platform::NativePath(dir);
    } else {
        // A null or empty name means the current folder; without a drive letter, no override
        // applies.
        native = dir.empty() ? std::string(".") : vemo::platform::NativePath(dir);
    }
    struct statvfs vs;
    if (::statvfs(native.c_str(), &vs) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // f_bavail counts the blocks open to unprivileged users, f_bfree all free ones, both in units
    // of f_frsize. The cast comes first so that the product is computed in 64 bits.
    ULONGLONG available = static_cast<ULONGLONG>(vs.f_bavail) * vs.f_frsize;
    ULONGLONG total = static_cast<ULONGLONG>(vs.f_blocks) * vs.f_frsize;
    ULONGLONG freeAll = static_cast<ULONGLONG>(vs.f_bfree) * vs.f_frsize;
    if (o && o->hasSize) {
        available = freeAll = o->freeBytes;
        // An override may exceed the real file system; raising the total keeps free space from
        // being larger than it.
        if (total < freeAll) total = freeAll;
    }
    Put(lpFreeBytesAvailableToCaller, available);
    Put(lpTotalNumberOfBytes, total);
    Put(lpTotalNumberOfFreeBytes, freeAll);
    return TRUE;
}

UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    static const wchar_t kWindows[] = L"C:\\Windows";
    const UINT length = static_cast<UINT>(std::wcslen(kWindows));
    // The text has 10 characters, so a size of 10 returns 11 and writes nothing, while 11 succeeds
    // and returns 10.
    if (!lpBuffer || uSize < length + 1) return length + 1;
    std::wmemcpy(lpBuffer, kWindows, length + 1);
    return length;
}
