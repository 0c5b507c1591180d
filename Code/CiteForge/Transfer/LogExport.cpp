// The log export.

#include "Code/CiteForge/Transfer/LogExport.h"

#include <filesystem>
#include <system_error>

#include "Common/Settings/CommonSettings.h"
#include "Header/Toolbox/ZipHelper.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace citeforge {
namespace {

namespace fs = std::filesystem;

std::wstring KnownFolderPath(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // The result of the call is not looked at: on failure the zeroed buffer gives an empty path.
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

bool EndsWithZip(const std::wstring& path) {
    if (path.size() < 4) return false;
    std::wstring tail = path.substr(path.size() - 4);
    for (auto& c : tail) c = static_cast<wchar_t>(towlower(c));
    return tail == L".zip";
}

// A new, empty folder of our own below the temporary folder ("" when none can be made).
std::wstring MakeOwnTempFolder() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring base = temp;
    for (unsigned n = 0; n < 10000; ++n) {
        const std::wstring dir =
            vemo::text::FormatW(L"%sLumioLog-%lu-%u", base.c_str(), static_cast<unsigned long>(GetCurrentProcessId()), n);
        // Creating the folder is itself the test for a free name, so an existing folder is never
        // reused. Only a name clash leads to the next number; any other error would recur and ends
        // the search.
        if (CreateDirectoryW(dir.c_str(), nullptr)) return dir;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

// Copies the regular files lying directly in `from` into `to` (links and folders left out).
void CopyOwnFiles(const std::wstring& from, const std::wstring& to) {
    std::error_code ec;
    const fs::path source = vemo::platform::NativePath(from);
    // symlink_status looks at the entry itself, so a log folder that is a link is not followed;
    // the same call below keeps out links to files.
    if (from.empty() || !fs::is_directory(fs::symlink_status(source, ec))) return;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        if (!fs::is_regular_file(it->symlink_status(ec))) continue;
        const std::wstring name = vemo::text::Utf8ToWide(it->path().filename().string());
        // The last argument forbids overwriting. A file that cannot be copied is passed over and
        // the rest still go in.
        CopyFileW(vemo::platform::WidePath(it->path().string()).c_str(), (to + L"\\" + name).c_str(), TRUE);
    }
}

void CopyErrorFile(const std::wstring& errorFile, const std::wstring& to) {
    std::error_code ec;
    if (errorFile.empty() || !fs::is_regular_file(fs::symlink_status(vemo::platform::NativePath(errorFile), ec))) return;
    CopyFileW(errorFile.c_str(), (to + L"\\Lumio.err").c_str(), TRUE);  // one from the log folder wins
}

// The copy goes to the recycle bin, as the shell deletes with undo; its empty parent is ours.
void RecycleOwnCopy(const std::wstring& temp, const std::wstring& copy) {
    // The shell expects a list of paths closed by an additional zero. This one ends the path and
    // the terminator of c_str() ends the list.
    std::wstring from = copy;
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    // If the shell refuses, the copy is deleted outright so that no logs stay behind in the
    // temporary folder.
    if (SHFileOperationW(&op) != 0) {
        std::error_code ec;
        fs::remove_all(vemo::platform::NativePath(copy), ec);
    }
    // Removes only an empty folder, so it must come after the copy inside has gone.
    RemoveDirectoryW(temp.c_str());
}

}  // namespace

SLogSources DefaultLogSources() {
    SLogSources s;
    s.logFolder = vemo::text::FormatW(L"%s\\%s\\%s\\Log", KnownFolderPath(CSIDL_APPDATA).c_str(),
                                      MakerKeyWord().c_str(), ProductKeyWord().c_str());
    // No separator is put between the two parts, so the data folder's path has to end with one.
    s.errorFile = vemo::text::FormatW(L"%svunlibrary\\data\\Lumio.err", GetSyncPath().c_str());
    return s;
}

std::wstring DefaultLogArchiveBase() {
    const std::wstring desktop = KnownFolderPath(CSIDL_DESKTOPDIRECTORY);
    return desktop + vemo::platform::PreferredSeparator(desktop) + L"LumioLog";
}

std::wstring LogArchivePath(const std::wstring& base) { return EndsWithZip(base) ? base : base + L".zip"; }

// Works in a fixed order: settle the path, refuse an existing archive, gather copies, pack, clean
// up. `archive` is filled before the first check, so the caller can name the file for every
// outcome.
ELogExport ExportLogArchive(const std::wstring& base, const SLogSources& sources, std::wstring* archive) {
    const std::wstring target = LogArchivePath(base);
    if (archive) *archive = target;
    if (PathFileExistsW(target.c_str())) return ELogExport::Exists;
    const std::wstring temp = MakeOwnTempFolder();
    if (temp.empty()) return ELogExport::Failed;
    const std::wstring copy = temp + L"\\Log";
    if (!CreateDirectoryW(copy.c_str(), nullptr)) {
        RemoveDirectoryW(temp.c_str());
        return ELogExport::Failed;
    }
    // The log folder goes first because neither copy overwrites: an Lumio.err found there keeps
    // its place and the data folder's file is dropped.
    CopyOwnFiles(sources.logFolder, copy);
    CopyErrorFile(sources.errorFile, copy);

    using vemo::text::WideToUtf8;
    CZipHelper zip;
    // The second path is the parent of the copied folder, so that entry names start at "Log".
    zip.SetZipFilePath(WideToUtf8(target), WideToUtf8(temp + L"\\"));
    zip.AddFolder(WideToUtf8(copy));
    const bool written = zip.ZipFile();
    if (!written) DeleteFileW(target.c_str());  // not there before: ours to remove
    // Runs whether or not packing succeeded, so a failed export leaves no copy either.
    RecycleOwnCopy(temp, copy);
    return written ? ELogExport::Written : ELogExport::Failed;
}

}  // namespace citeforge
