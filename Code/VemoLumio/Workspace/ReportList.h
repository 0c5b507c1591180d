#pragma once
// The user's list of thesis-proposal report documents (the report list file) and the texts its
// view shows. The file lies in the user's folder of the sync tree under the name of skin string
// 40080 and holds, in the record stream's little-endian encoding:
//
//   int32 count, then per entry: int32 byte count (2 * UTF-16 units + 2), the path's UTF-16LE
//   units, a 2-byte zero, then an int32 number (written as 0).
//
// The file is outside input (the sync folder can be written by others): every count and length
// is checked against the bytes that are left before anything is read or allocated. A count
// below 0 or beyond the entries, an odd or short length, a length past the end, a path without
// its terminator or with a zero inside, or bytes after the last entry make the list damaged:
// the entries read completely before the fault are kept, and the writers here refuse to
// rewrite a damaged file so that nothing the user had is lost. An empty or missing file is an
// empty list.
//
// Paths are compared exactly (case-sensitive). Everything runs on the user-interface thread;
// the file is replaced at once (a new file renamed over it), never written in place.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Windows.h"

class CMsgBuffer;

struct SReportEntry {
    std::wstring path;
    int32_t number = 0;
    bool operator==(const SReportEntry&) const = default;
};

struct SReportList {
    std::vector<SReportEntry> entries;
    bool damaged = false;
    std::string fault;  // what made it damaged, for messages and the test tool
};

namespace ReportList {

// The decoding of a file's bytes and the bytes of a list.
SReportList Decode(const BYTE* data, size_t size);
std::vector<BYTE> Encode(const std::vector<SReportEntry>& entries);

// The file of the user: "<sync root><user>\" and skin string 40080; "" when the sync root
// cannot be had.
std::wstring FilePath(const std::wstring& user);

// Reads the whole file; false when it exists but cannot be read. A missing file gives an
// empty buffer.
bool ReadFileBytes(const std::wstring& path, std::vector<BYTE>& bytes);
// Makes the folder when missing and replaces the file with the bytes; false when it cannot.
bool WriteFileBytes(const std::wstring& path, const BYTE* data, size_t size);

// The list of the current user's file (through CGlobalRes::ReadToMemory); false when the file
// cannot be read.
bool Load(SReportList& list, const std::wstring& key);

enum EChange { eChanged = 0, eReadFailed = 1, eDamaged = 2, eWriteFailed = 3 };
// Appends the path with the number 0 (the frame's and the view's add command).
EChange Append(const std::wstring& path, const std::wstring& key);
// Removes every entry of exactly that path; the others keep their order and numbers.
EChange RemoveFromReportList(const std::wstring& path, const std::wstring& key);

// The open-file dialog of the add command ("添加报告文档", the report document types, the file
// must exist) owned by `owner`; false when it was cancelled.
bool ChooseReportDocument(HWND owner, std::wstring& path);

// The message shown when the add command refuses a damaged file.
std::wstring DamagedMessage(const std::wstring& file, const std::string& fault);

}  // namespace ReportList

// "%.2fKB" below 1000 KB, else the whole kilobytes grouped by "," and ".%02dKB" of the
// truncated hundredths.
std::wstring FormatFileSize(uint64_t bytes);

// "%d-%d-%d %d:%02d:%02d" of the file time in local time, with the offset the time zone had at
// that instant (not today's).
std::wstring FileTimeText(const FILETIME& utc);

// The creation and write times and the size of a file; empty texts and 0 when it cannot be
// found.
void FileFacts(const std::wstring& path, std::wstring& created, std::wstring& written, uint64_t& size);

// "<folder><name>_vemonew<n><ext>" for the first n from 1 that names no file, the candidate of
// 1000 when all of them exist.
std::wstring MakeUniqueFileName(const std::wstring& path);

// The report document types the add dialog offers (".doc", ".docx", ".dot", ".docm", ".rtf",
// ".dotx"), letter case aside.
bool IsReportDocument(const std::wstring& path);
