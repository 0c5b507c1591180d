/*
 * Checks, creates and moves the literature folder of a unit on disk, asking the switchboard for
 * its path. Paths lose their trailing separators before they are compared or given to Windows.
 */
#include "Code/VemoLumio/NaviTree/VunFolder.h"

#include "Platform/Windows.h"

namespace {

std::wstring WithoutSeparator(std::wstring path) {
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

}  // namespace

bool VunFolderExists(const std::wstring& path) {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(WithoutSeparator(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool EnsureVunFolder(ISwitchboard& sb, const std::wstring& vunGuid, const std::wstring& user) {
    std::wstring path;
    if (sb.GetLiteratureFileFolder(path, vunGuid, user) != 0 || path.empty()) return false;
    if (VunFolderExists(path)) return true;
    const int rc = SHCreateDirectoryExW(nullptr, WithoutSeparator(path).c_str(), nullptr);
    // "Already exists" covers a folder that appeared after the check above.
    return rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS;
}

bool MoveVunFolderToName(ISwitchboard& sb, const std::wstring& vunGuid, const std::wstring& user,
                         const std::wstring& oldPath) {
    // Nothing to move counts as success. The caller must pass the path from before the change,
    // since the switchboard gives the current one.
    if (!VunFolderExists(oldPath)) return true;
    std::wstring newPath;
    if (sb.GetLiteratureFileFolder(newPath, vunGuid, user) != 0) return false;
    const std::wstring from = WithoutSeparator(oldPath), to = WithoutSeparator(newPath);
    if (from == to) return true;
    // Anything already at the target stops the move, so contents are never merged.
    if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    return MoveFileW(from.c_str(), to.c_str()) != FALSE;
}
