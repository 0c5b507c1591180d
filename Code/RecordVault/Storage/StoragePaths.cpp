/*
 * Turns stored backslash paths into paths of this file system, and builds, splits and checks them.
 * EnsureFolder and PathExists pass their path through NativeFilePath before std::filesystem sees
 * it, while UnitLiteratureFolder and SafeRelativePath return text still in the stored form.
 * CPathString cuts its path up on the first getter call and answers later calls from the kept
 * parts.
 */
#include "Code/RecordVault/Storage/StoragePaths.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "Common/Settings/CommonSettings.h"
#include "Platform/Text/Unicode.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/PlatformCalls.h"

std::string ProgramFolderAnsi() {
    std::wstring exe = storage_platform::ProgramPath();
    size_t cut = exe.find_last_of(L"\\/");
    // The cut keeps the separator, so a file name can be appended directly; a path without one
    // gives an empty folder.
    std::wstring dir = cut == std::wstring::npos ? std::wstring() : exe.substr(0, cut + 1);
    return storage_platform::WideToAnsi(dir);
}

std::string NativeFilePath(const std::wstring& path) { return storage_platform::NativePath(path); }

std::string NativeFilePath(const std::string& ansiPath) {
    return storage_platform::NativePath(storage_platform::AnsiToWide(ansiPath));
}

std::wstring GetSyncPathIni() { return GetSyncPath(); }

bool EnsureFolder(const std::wstring& path) {
    std::error_code ec;
    std::filesystem::path p(NativeFilePath(path));
    // The return value is ignored because it is false for a folder that already exists;
    // is_directory decides, so a plain file of that name gives false.
    std::filesystem::create_directories(p, ec);
    return std::filesystem::is_directory(p, ec);
}

bool PathExists(const std::wstring& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(NativeFilePath(path)), ec);
}

CPathString::CPathString(const std::wstring& fileName) : m_sPath(fileName) {
    if (m_sPath.size() > 260) m_sPath.resize(260);
}

void CPathString::Split() {
    if (m_bSplit) return;
    m_bSplit = true;
    size_t sep = m_sPath.find_last_of(L"\\/");
    m_sDir = sep == std::wstring::npos ? std::wstring() : m_sPath.substr(0, sep + 1);
    std::wstring file = sep == std::wstring::npos ? m_sPath : m_sPath.substr(sep + 1);
    // Searched in the file part alone, so a dot in a folder name is not taken: "x.tar.gz" gives
    // the name "x.tar" and the extension ".gz".
    size_t dot = file.find_last_of(L'.');
    if (dot == std::wstring::npos) {
        m_sName = file;
    } else {
        m_sName = file.substr(0, dot);
        m_sExt = file.substr(dot);
    }
}

static std::wstring Lower(std::wstring s, bool lower) {
    if (lower) std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
    return s;
}

std::wstring CPathString::GetDirectory(bool lower) {
    Split();
    return Lower(m_sDir, lower);
}

std::wstring CPathString::GetFileName(bool lower) {
    Split();
    return Lower(m_sName + m_sExt, lower);
}

std::wstring CPathString::GetExtension(bool lower) {
    Split();
    return Lower(m_sExt, lower);
}

std::wstring UnitLiteratureFolder(const std::wstring& syncPath, const std::wstring& user, const std::wstring& vunGuid,
                                  const std::wstring& vunName) {
    // syncPath must already end with a separator, as none is added after it.
    const std::wstring folder = syncPath + SafeComponent(user.empty() ? L"Default" : user) + L"\\Literature\\";
    if (IsBuiltInVun(vunGuid)) return folder + vunGuid + L"\\";
    return folder + UnitFolderName(vunName, vunGuid) + L"\\";
}

std::wstring SafeRelativePath(const std::wstring& path) {
    std::wstring safe;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"\\/", start);
        std::wstring part = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // Empty parts are dropped, so leading, doubled and trailing separators vanish: "/a//b/"
        // yields just the parts "a" and "b".
        if (!part.empty()) safe += (safe.empty() ? L"" : L"\\") + SafeComponent(part);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return safe;
}
