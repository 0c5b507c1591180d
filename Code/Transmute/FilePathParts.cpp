// The path splitter of the front end (FilePathParts.h).

#include "Code/Transmute/FilePathParts.h"

#include "Platform/System/Path.h"

const CFilePathParts::Split& CFilePathParts::Parts() {
    if (m_split.done) return m_split;
    m_split.done = true;
    wchar_t full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameW(m_path.c_str(), MAX_PATH, full, nullptr);
    m_split.full = n > 0 && n < MAX_PATH ? std::wstring(full) : m_path;
    wchar_t drive[MAX_PATH] = {}, dir[MAX_PATH] = {}, name[MAX_PATH] = {}, ext[MAX_PATH] = {};
    _wsplitpath_s(m_split.full.c_str(), drive, MAX_PATH, dir, MAX_PATH, name, MAX_PATH, ext, MAX_PATH);
    m_split.drive = drive;
    m_split.folder = dir;
    m_split.name = name;
    m_split.ext = ext;
    return m_split;
}

std::wstring CFilePathParts::LastFolder() {
    std::wstring folder = Parts().folder;
    while (!folder.empty() && vemo::platform::IsPathSeparator(folder.back())) folder.pop_back();
    const std::size_t cut = folder.find_last_of(L"\\/");
    return cut == std::wstring::npos ? folder : folder.substr(cut + 1);
}
