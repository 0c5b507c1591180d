#include "Code/VemoLumio/Workspace/ReportList.h"

#include <cstdio>
#include <cwctype>
#include <fstream>
#include <functional>
#include <iterator>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Path.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/Shell.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Text/Format.h"

namespace {

// The file's name when the skin has none (the skin's own string 40080).
constexpr wchar_t kDefaultFileName[] = L"ReportList.dat";

int32_t Int32At(const BYTE* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void PutInt32(std::vector<BYTE>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(u >> (8 * i)));
}

std::wstring Folder(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

}  // namespace

namespace ReportList {

SReportList Decode(const BYTE* data, size_t size) {
    SReportList list;
    if (size == 0) return list;
    auto fail = [&list](const char* why) {
        list.damaged = true;
        list.fault = why;
        return list;
    };
    if (size < 4) return fail("the count is cut short");
    const int32_t count = Int32At(data);
    if (count < 0) return fail("the count is negative");
    size_t at = 4;
    for (int32_t i = 0; i < count; ++i) {
        // The smallest entry is a length, an empty path's terminator and the number.
        if (size - at < 4) return fail("an entry is missing or cut short");
        const int32_t length = Int32At(data + at);
        at += 4;
        if (length < 2) return fail("a path length is below 2");
        if (length % 2 != 0) return fail("a path length is odd");
        if (static_cast<size_t>(length) > size - at) return fail("a path runs past the end of the file");
        const size_t units = static_cast<size_t>(length) / 2 - 1;
        const BYTE* text = data + at;
        if (text[length - 2] != 0 || text[length - 1] != 0) return fail("a path has no terminator");
        for (size_t u = 0; u < units; ++u)
            if (text[2 * u] == 0 && text[2 * u + 1] == 0) return fail("a path holds a zero");
        at += static_cast<size_t>(length);
        if (size - at < 4) return fail("an entry's number is cut short");
        SReportEntry e;
        e.path = vemo::text::DecodeUtf16LE(text, units);
        e.number = Int32At(data + at);
        at += 4;
        list.entries.push_back(std::move(e));
    }
    if (at != size) return fail("bytes follow the last entry");
    return list;
}

std::vector<BYTE> Encode(const std::vector<SReportEntry>& entries) {
    std::vector<BYTE> out;
    size_t total = 4;
    for (const SReportEntry& e : entries) total += 4 + 2 * vemo::text::Utf16Units(e.path) + 2 + 4;
    out.reserve(total);
    PutInt32(out, static_cast<int32_t>(entries.size()));
    for (const SReportEntry& e : entries) {
        const size_t units = vemo::text::Utf16Units(e.path);
        PutInt32(out, static_cast<int32_t>(2 * units + 2));
        const size_t start = out.size();
        out.resize(start + 2 * units + 2, 0);
        vemo::text::EncodeUtf16LE(e.path, out.data() + start);
        PutInt32(out, e.number);
    }
    return out;
}

std::wstring FilePath(const std::wstring& user) {
    std::wstring root;
    if (ISwitchboard::Instance().GetSyncRootPath(root, L"", user) != 0 || root.empty()) return {};
    std::wstring name;
    if (auto f = CGlobalRes::Instance().GetUIFactory())
        if (const wchar_t* s = f->GetStringText(40080, 0)) name = s;
    if (name.empty()) name = kDefaultFileName;
    if (root.back() != L'\\' && root.back() != L'/') root += L'\\';
    return root + name;
}

bool ReadFileBytes(const std::wstring& path, std::vector<BYTE>& bytes) {
    bytes.clear();
    if (path.empty()) return false;
    const std::wstring folder = Folder(path);
    if (!folder.empty() && !PathFileExistsW(folder.c_str())) SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::string native = vemo::platform::NativePath(path);
    if (!PathFileExistsW(path.c_str())) return true;
    std::ifstream in(native, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFileBytes(const std::wstring& path, const BYTE* data, size_t size) {
    if (path.empty()) return false;
    const std::wstring folder = Folder(path);
    if (!folder.empty() && !PathFileExistsW(folder.c_str()) &&
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr) != ERROR_SUCCESS && !PathFileExistsW(folder.c_str()))
        return false;
    // A failed write leaves the old list whole.
    return !vemo::platform::ReplaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size));
}

bool Load(SReportList& list, const std::wstring& key) {
    list = SReportList{};
    CMsgBuffer buffer(0);
    if (!CGlobalRes::Instance().ReadToMemory(buffer, key)) return false;
    list = Decode(buffer.GetData(), buffer.GetLength());
    return true;
}

namespace {

EChange Rewrite(const std::wstring& key, const std::function<void(std::vector<SReportEntry>&)>& change) {
    SReportList list;
    if (!Load(list, key)) return eReadFailed;
    if (list.damaged) return eDamaged;
    change(list.entries);
    const std::vector<BYTE> bytes = Encode(list.entries);
    CMsgBuffer buffer(static_cast<DWORD>(bytes.size()));
    buffer.WriteBytes(bytes);
    return CGlobalRes::Instance().WriteMemoryToFile(buffer, key) ? eChanged : eWriteFailed;
}

}  // namespace

EChange Append(const std::wstring& path, const std::wstring& key) {
    return Rewrite(key, [&](std::vector<SReportEntry>& entries) { entries.push_back({path, 0}); });
}

EChange RemoveFromReportList(const std::wstring& path, const std::wstring& key) {
    return Rewrite(key, [&](std::vector<SReportEntry>& entries) {
        std::erase_if(entries, [&](const SReportEntry& e) { return e.path == path; });
    });
}

bool ChooseReportDocument(HWND owner, std::wstring& path) {
    static const wchar_t kFilter[] =
        L"所有支持文件 (*.doc;*.docx;*.dot;*.docm;*.rtf;*.dotx)\0*.doc;*.docx;*.dot;*.docm;*.rtf;*.dotx\0";
    std::vector<wchar_t> buffer(4096, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = L"添加报告文档";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&ofn)) return false;
    path = buffer.data();
    return true;
}

std::wstring DamagedMessage(const std::wstring& file, const std::string& fault) {
    return vemo::text::FormatW(L"报告文档列表文件%s已损坏（%s），为保留其中的内容，未作修改。", file.c_str(),
                               vemo::text::Utf8ToWide(fault).c_str());
}

}  // namespace ReportList

std::wstring FormatFileSize(uint64_t bytes) {
    const double k = static_cast<double>(bytes) / 1024.0;
    if (k < 1000.0) return vemo::text::FormatW(L"%.2fKB", k);
    uint64_t whole = bytes / 1024;
    std::wstring groups;
    while (whole >= 1000) {
        groups = vemo::text::FormatW(L",%03d", static_cast<int>(whole % 1000)) + groups;
        whole /= 1000;
    }
    const int hundredths = static_cast<int>(static_cast<uint64_t>(k * 100.0) % 100);
    return vemo::text::FormatW(L"%d", static_cast<int>(whole)) + groups + vemo::text::FormatW(L".%02dKB", hundredths);
}

std::wstring FileTimeText(const FILETIME& utc) {
    FILETIME local{};
    SYSTEMTIME t{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return {};
    return vemo::text::FormatW(L"%d-%d-%d %d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

void FileFacts(const std::wstring& path, std::wstring& created, std::wstring& written, uint64_t& size) {
    created.clear();
    written.clear();
    size = 0;
    WIN32_FIND_DATAW fd{};
    HANDLE find = FindFirstFileW(path.c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        created = FileTimeText(fd.ftCreationTime);
        written = FileTimeText(fd.ftLastWriteTime);
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

std::wstring MakeUniqueFileName(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
    std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    std::wstring ext;
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) {
        ext = name.substr(dot);
        name.resize(dot);
    }
    std::wstring candidate;
    for (int n = 1; n <= 1000; ++n) {
        candidate = vemo::text::FormatW(L"%s%s_vemonew%d%s", folder.c_str(), name.c_str(), n, ext.c_str());
        if (!PathFileExistsW(candidate.c_str())) break;
    }
    return candidate;
}

bool IsReportDocument(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (cut != std::wstring::npos && dot < cut)) return false;
    std::wstring ext = path.substr(dot);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    for (const wchar_t* allowed : {L".doc", L".docx", L".dot", L".docm", L".rtf", L".dotx"})
        if (ext == allowed) return true;
    return false;
}
