#pragma once
// CFileInfo: what the property dialogs show of one file path — its parts, its type description
// from the classes registry and its size text.
//
// - SetPath (and the constructor taking a path) takes the absolute form of the path as the
//   system completes it (GetFullPathNameW; an empty path stays empty, a result longer than 260
//   characters is cut there) and forgets the parts; the parts are split once, on the first
//   call that needs them: drive, folder (with its trailing separator), name part, extension
//   (with its dot), the folder path (drive and folder), the file name (name part and
//   extension) and the last folder's name.
// - GetExtension is the extension in lower case; IsWebPage is 1 when it holds "htm" or "mht".
// - GetTypeText: HKEY_CLASSES_ROOT\<lower-case extension>'s default value names the type
//   (a ProgID); the description is that ProgID key's default value, else the ProgID itself.
//   When the extension has no key (or no string default) the desktop's type database names
//   it, as the shell's type name (ShellTypeName); empty for a type it does not know either.
//   Values of another type than REG_SZ / REG_EXPAND_SZ count as missing.
// - GetSizeText: the file's size in kilobytes: under 1000 KB "%.2fKB" (512 bytes "0.50KB"),
//   else the whole kilobytes in groups of three digits joined by "," and the first two
//   decimals cut, not rounded (1,234,567 bytes "1,205.63KB"); a file that cannot be read
//   counts 0 bytes.
// Nothing fails or throws.

#include <cstdint>
#include <string>

class CFileInfo {
public:
    CFileInfo() = default;
    explicit CFileInfo(const std::wstring& path) { SetPath(path); }

    void SetPath(const std::wstring& path);
    const std::wstring& GetFullPath() const { return m_full; }
    std::wstring GetFileTitle();
    std::wstring GetFileName();
    std::wstring GetExtension();
    std::wstring GetFolderPath();
    std::wstring GetLastFolderName();
    int IsWebPage();
    std::wstring GetTypeText();
    std::wstring GetSizeText();

    // The size text of a number of bytes (GetSizeText's rule).
    static std::wstring SizeText(uint64_t bytes);
    // The shell's type name of an extension (".pdf"); empty when the shell only names it by
    // the extension ("PDF File") or the extension is no extension.
    static std::wstring ShellTypeName(const std::wstring& extension);

private:
    void Parse();

    int m_parsed = 0;
    std::wstring m_full, m_drive, m_folder, m_fileName, m_extension, m_title, m_folderPath, m_lastFolder;
};
