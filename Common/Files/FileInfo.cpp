#include "Common/Files/FileInfo.h"

#include <cwctype>
#include <vector>

#include "Platform/Gdi/FileIcons.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Format.h"

namespace {

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// The default value of HKEY_CLASSES_ROOT\name as text; false when there is none.
bool ClassDefault(const std::wstring& name, std::wstring& value) {
    HKEY key = nullptr;
    if (name.empty() || RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    bool ok = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(wchar_t);
    if (ok) {
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
        ok = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) == ERROR_SUCCESS;
        if (ok) value = text.data();
    }
    RegCloseKey(key);
    return ok && !value.empty();
}

}  // namespace

void CFileInfo::SetPath(const std::wstring& path) {
    m_parsed = 0;
    m_full.clear();
    m_drive.clear();
    m_folder.clear();
    m_fileName.clear();
    m_extension.clear();
    m_title.clear();
    m_folderPath.clear();
    m_lastFolder.clear();
    if (path.empty()) return;
    wchar_t full[MAX_PATH + 1] = {};
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH + 1, full, nullptr);
    if (n == 0) return;
    if (n <= MAX_PATH) {
        m_full = full;
    } else {
        std::vector<wchar_t> longer(n + 1, L'\0');
        GetFullPathNameW(path.c_str(), n + 1, longer.data(), nullptr);
        m_full.assign(longer.data(), MAX_PATH);
    }
}

void CFileInfo::Parse() {
    if (m_parsed) return;
    wchar_t drive[_MAX_DRIVE] = {}, folder[_MAX_DIR] = {}, name[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
    if (!m_full.empty()) _wsplitpath(m_full.c_str(), drive, folder, name, ext);
    m_drive = drive;
    m_folder = folder;
    m_title = name;
    m_extension = ext;
    m_folderPath = m_drive + m_folder;
    m_fileName = m_title + m_extension;
    std::wstring last = m_folder;
    while (!last.empty() && vemo::platform::IsPathSeparator(last.back())) last.pop_back();
    const size_t cut = last.find_last_of(L"\\/");
    m_lastFolder = cut == std::wstring::npos ? last : last.substr(cut + 1);
    m_parsed = 1;
}

std::wstring CFileInfo::GetFileTitle() {
    Parse();
    return m_title;
}

std::wstring CFileInfo::GetFileName() {
    Parse();
    return m_fileName;
}

std::wstring CFileInfo::GetExtension() {
    Parse();
    return Lower(m_extension);
}

std::wstring CFileInfo::GetFolderPath() {
    Parse();
    return m_folderPath;
}

std::wstring CFileInfo::GetLastFolderName() {
    Parse();
    return m_lastFolder;
}

int CFileInfo::IsWebPage() {
    const std::wstring ext = GetExtension();
    return ext.find(L"htm") != std::wstring::npos || ext.find(L"mht") != std::wstring::npos ? 1 : 0;
}

std::wstring CFileInfo::GetTypeText() {
    std::wstring progId, description;
    if (!ClassDefault(GetExtension(), progId)) return ShellTypeName(GetExtension());
    return ClassDefault(progId, description) ? description : progId;
}

std::wstring CFileInfo::ShellTypeName(const std::wstring& extension) {
    if (extension.size() < 2 || extension[0] != L'.') return {};
    SHFILEINFOW info{};
    const std::wstring probe = L"file" + extension;
    if (!SHGetFileInfoW(probe.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES))
        return {};
    std::wstring type = info.szTypeName;
    // The shell names an extension it does not know "<EXT> File".
    std::wstring upper = extension.substr(1);
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    if (type == upper + L" File" || type == L"File") return {};
    return type;
}

std::wstring CFileInfo::GetSizeText() {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    uint64_t bytes = 0;
    if (!m_full.empty() && GetFileAttributesExW(m_full.c_str(), GetFileExInfoStandard, &data))
        bytes = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return SizeText(bytes);
}

std::wstring CFileInfo::SizeText(uint64_t bytes) {
    const double kb = static_cast<double>(bytes) / 1024.0;
    if (kb < 1000.0) return vemo::text::FormatW(L"%.2fKB", kb);
    uint64_t whole = bytes / 1024;
    // The first two decimals, cut: (bytes mod 1024) * 100 / 1024.
    const unsigned decimals = static_cast<unsigned>((bytes % 1024) * 100 / 1024);
    std::wstring groups;
    while (whole >= 1000) {
        groups = vemo::text::FormatW(L",%03u", static_cast<unsigned>(whole % 1000)) + groups;
        whole /= 1000;
    }
    return vemo::text::FormatW(L"%u", static_cast<unsigned>(whole)) + groups + vemo::text::FormatW(L".%02uKB", decimals);
}
