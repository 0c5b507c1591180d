#pragma once
// Small shared functions of the bibliography library: identifiers, the local time as text,
// byte-text decoding, percent-decoding, and the path-parts object.
//
// Contract:
// - MakeGuidText: a new GUID as 32 upper-case hexadecimal digits (no braces or hyphens);
//   empty when no GUID could be made.
// - GetLocalTimeText: the local time (the test clock when one is set) as
//   "YYYY-MM-DD hh:mm:ss", every part padded with zeros.
// - Utf8ToWide / AnsiToWide: the bytes decoded as UTF-8 / in the ANSI code page; invalid
//   bytes become U+FFFD.
// - UrlDecode: "%" and two hexadecimal digits become one byte, "+" a blank, any other byte
//   stays. A "%" without two hexadecimal digits after it (a bad escape, or the end of the
//   input) stays as it stands; nothing past the end is read.
// - CFilePathParts: a path and its parts (drive "X:", folder up to the last separator,
//   name, extension with its "."), its file size (0 when it cannot be read, as for an empty
//   file) and the running program's path.

#include <cstdint>
#include <string>
#include <string_view>

namespace citeforge {

std::wstring MakeGuidText();
std::wstring GetLocalTimeText();
std::wstring Utf8ToWide(std::string_view bytes);
std::wstring AnsiToWide(std::string_view bytes);
std::string UrlDecode(std::string_view text);

class CFilePathParts {
public:
    CFilePathParts() = default;
    explicit CFilePathParts(std::wstring path) { SetPath(std::move(path)); }

    void SetPath(std::wstring path);
    // The running program's full file name (at most 260 characters); the length reported.
    unsigned SetModulePath();
    uint64_t GetFileSize() const;

    const std::wstring& Path() const { return m_path; }
    const std::wstring& Drive() const { return m_drive; }
    const std::wstring& Folder() const { return m_folder; }
    const std::wstring& Name() const { return m_name; }
    const std::wstring& Extension() const { return m_ext; }

private:
    std::wstring m_path, m_drive, m_folder, m_name, m_ext;
};

}  // namespace citeforge
