#pragma once
// CFilePathParts: one path taken apart, computed once on first use: the full path (made
// absolute, at most 260 characters), drive, folder, file name and extension, and from them
// the name with its extension, drive and folder together and the last folder's name.

#include <string>

class CFilePathParts {
public:
    explicit CFilePathParts(std::wstring path) : m_path(std::move(path)) {}
    const std::wstring& FullPath() { return Parts().full; }
    const std::wstring& Drive() { return Parts().drive; }
    const std::wstring& Folder() { return Parts().folder; }
    const std::wstring& Name() { return Parts().name; }
    const std::wstring& Extension() { return Parts().ext; }
    std::wstring NameWithExtension() { return Parts().name + Parts().ext; }
    std::wstring DriveAndFolder() { return Parts().drive + Parts().folder; }
    std::wstring LastFolder();

private:
    struct Split {
        bool done = false;
        std::wstring full, drive, folder, name, ext;
    };
    const Split& Parts();
    std::wstring m_path;
    Split m_split;
};
