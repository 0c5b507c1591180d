// Literature files in the sync folder: the unit folders, and copying a literature's file
// into its unit's folder with free names on collisions.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <vector>

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/ClientSettings.h"
#include "Code/Switchboard/LiteratureFiles.h"
#include "Code/Switchboard/NameRules.h"
#include "Code/Switchboard/RequestOps.h"
#include "Common/Paths/SafeComponent.h"
#include "Common/Log/CxLog.h"
#include "Platform/Text/Format.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"

using namespace switchboard;

namespace {

constexpr wchar_t kTempRead[] = L"TempRead";
constexpr wchar_t kBrowserImport[] = L"BroswerImport";
// The e-book format whose files have a companion "<name>.xml".
constexpr wchar_t kEBookExtension[] = L".caj";
constexpr int kMaxCollisionNumber = 100000;

bool IsBuiltInUnit(const std::wstring& vunGuid) { return vunGuid == kTempRead || vunGuid == kBrowserImport; }

bool DirectoryExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void LogCopyError(DWORD code, const std::wstring& target, const std::wstring& source) {
    std::wstring line =
        vemo::text::FormatW(L"CopyFile Err %d newpath %s\r\nprepath %s\r\n", static_cast<int>(code), target.c_str(),
                            source.c_str());
    OutputDebugStringW(line.c_str());
    if (line.size() > 500) line.resize(500);
    VEMO_LOG_AS(L"DataRecvMiddle", L"CDataRecvMiddle::CopyFileToSycPath", CXLOG_LEVEL_MESSAGE, L"%ls", line.c_str());
}

std::wstring BuiltInFolder(const std::wstring& user, const std::wstring& vunGuid) {
    return vemo::text::FormatW(L"%s%s\\%s\\%s\\", GetSyncPath().c_str(), SafePathComponent(user).c_str(),
                               L"Literature", vunGuid.c_str());
}

}  // namespace

namespace switchboard {

bool SameFileContent(const std::wstring& a, const std::wstring& b) {
    std::ifstream fa(vemo::platform::NativePath(a), std::ios::binary);
    std::ifstream fb(vemo::platform::NativePath(b), std::ios::binary);
    if (!fa || !fb) return false;
    fa.seekg(0, std::ios::end);
    fb.seekg(0, std::ios::end);
    const std::streamoff size = fa.tellg();
    if (size < 0 || size != fb.tellg()) return false;
    constexpr std::streamoff kBlock = 1024;
    auto blockAt = [](std::ifstream& f, std::streamoff offset, std::streamoff n) {
        std::vector<char> buf(static_cast<size_t>(n));
        f.clear();
        f.seekg(offset);
        f.read(buf.data(), n);
        if (f.gcount() != n) buf.clear();
        return buf;
    };
    // A few sample blocks first (tail, head, middle) for a quick answer on different files.
    std::vector<std::streamoff> samples;
    if (size <= kBlock) {
        samples = {0};
    } else {
        samples = {size - kBlock, 0};
        if (size > 2 * kBlock) samples.push_back(size / 2);
    }
    for (auto offset : samples) {
        std::streamoff n = std::min(kBlock, size - offset);
        auto x = blockAt(fa, offset, n);
        auto y = blockAt(fb, offset, n);
        if (x.empty() != (n == 0) || x != y) return false;
    }
    // Equal samples do not make equal files: compare everything.
    fa.clear();
    fb.clear();
    fa.seekg(0);
    fb.seekg(0);
    std::vector<char> x(64 * 1024), y(64 * 1024);
    for (std::streamoff done = 0; done < size;) {
        std::streamoff n = std::min<std::streamoff>(static_cast<std::streamoff>(x.size()), size - done);
        fa.read(x.data(), n);
        fb.read(y.data(), n);
        if (fa.gcount() != n || fb.gcount() != n || std::memcmp(x.data(), y.data(), static_cast<size_t>(n)) != 0)
            return false;
        done += n;
    }
    return true;
}

}  // namespace switchboard

int CDataRecvMiddle::UnitFileFolder(std::wstring& folder, const std::wstring& vunGuid, const std::wstring& user,
                                    const std::wstring& userLevel, int includeRecycled) {
    if (IsBuiltInUnit(vunGuid)) {
        folder = BuiltInFolder(userLevel, vunGuid);
        return 0;
    }
    std::shared_ptr<SVunInfo> vun;
    int rc = GetVun(vun, vunGuid, user, -1, includeRecycled);
    if (rc != 0) return rc;
    folder = vemo::text::FormatW(L"%s%s\\%s\\%s\\", GetSyncPath().c_str(), SafePathComponent(userLevel).c_str(),
                                 L"Literature", UnitFolderName(vun->sVunName, vun->sVunGuid).c_str());
    return 0;
}

int CDataRecvMiddle::GetSyncRootPath(std::wstring& path, const std::wstring& /*unused*/, const std::wstring& user) {
    path = vemo::text::FormatW(L"%s%s\\", GetSyncPath().c_str(), SafePathComponent(user).c_str());
    return 0;
}

int CDataRecvMiddle::GetLiteratureFileFolder(std::wstring& folder, const std::wstring& vunGuid,
                                             const std::wstring& user) {
    std::wstring f;
    int rc = UnitFileFolder(f, vunGuid, user, user, 1);
    if (rc == 0) folder = f;
    return rc;
}

int CDataRecvMiddle::CopyFileToSycPath(std::wstring& outPath, const std::wstring& srcPath, const std::wstring& user,
                                       const std::wstring& vunGuid) {
    if (srcPath.empty()) return Refuse(SWB_ERR_COPY_FILE);
    const std::wstring userLevel = user.empty() ? std::wstring(L"Default") : user;
    std::wstring folder;
    if (UnitFileFolder(folder, vunGuid, user, userLevel, 0) != 0) return Refuse(SWB_ERR_COPY_FILE);
    if (!DirectoryExists(folder)) {
        int e = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        if (e != ERROR_SUCCESS && e != ERROR_ALREADY_EXISTS) SetLastError(static_cast<DWORD>(e));
    }

    // The source as an absolute path, split into folder, base name and extension.
    std::vector<wchar_t> full(MAX_PATH + 1, L'\0');
    std::wstring absolute = _wfullpath(full.data(), srcPath.c_str(), MAX_PATH) ? full.data() : srcPath;
    size_t slash = absolute.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? absolute : absolute.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    std::wstring base = dot == std::wstring::npos ? name : name.substr(0, dot);
    std::wstring ext = dot == std::wstring::npos ? std::wstring() : name.substr(dot);

    std::wstring target = folder + base + ext;
    if (target == srcPath) {
        outPath = srcPath;
        return 0;
    }
    bool shortened = false;
    for (int n = 1;;) {
        if (CopyFileW(srcPath.c_str(), target.c_str(), TRUE)) break;
        DWORD e = GetLastError();
        if (e == ERROR_FILE_EXISTS && n < kMaxCollisionNumber) {
            if (SameFileContent(srcPath, target)) break;
            target = vemo::text::FormatW(L"%s%s_%d%s", folder.c_str(), base.c_str(), n, ext.c_str());
            outPath = target;
            ++n;
            continue;
        }
        if ((e == ERROR_PATH_NOT_FOUND || e == ERROR_FILENAME_EXCED_RANGE) && !shortened) {
            if (base.size() > 10) base.resize(10);
            target = vemo::text::FormatW(L"%s%s%s", folder.c_str(), base.c_str(), ext.c_str());
            LogCopyError(ERROR_PATH_NOT_FOUND, target, srcPath);
            shortened = true;
            continue;
        }
        SetLastError(e);
        LogCopyError(e, target, srcPath);
        outPath = srcPath;
        return static_cast<int>(e);
    }
    outPath = target;
    std::wstring lowerExt = ext;
    for (auto& c : lowerExt) c = static_cast<wchar_t>(std::towlower(c));
    if (target != srcPath && lowerExt == kEBookExtension && srcPath.size() >= 4 && target.size() >= 4) {
        std::wstring from = srcPath.substr(0, srcPath.size() - 4) + L".xml";
        std::wstring to = target.substr(0, target.size() - 4) + L".xml";
        CopyFileW(from.c_str(), to.c_str(), FALSE);
    }
    return 0;
}
