#include "Code/CiteForge/Capture/TextFunctions.h"

#include <cstdio>

#include "Platform/Com/Dispatch.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace citeforge {

std::wstring MakeGuidText() {
    GUID g{};
    if (FAILED(CoCreateGuid(&g))) return L"";
    wchar_t text[40];
    std::swprintf(text, 40, L"%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.Data1),
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
    return text;
}

std::wstring GetLocalTimeText() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    wchar_t text[40];
    std::swprintf(text, 40, L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return text;
}

std::wstring Utf8ToWide(std::string_view bytes) { return vemo::text::Utf8ToWide(bytes); }

std::wstring AnsiToWide(std::string_view bytes) { return vemo::text::AnsiToWide(bytes); }

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>((hi << 4) | lo);
                i += 2;
                continue;
            }
        }
        out += c == '+' ? ' ' : c;
    }
    return out;
}

void CFilePathParts::SetPath(std::wstring path) {
    m_path = std::move(path);
    std::wstring drive(m_path.size() + 4, L'\0'), dir(m_path.size() + 4, L'\0'), name(m_path.size() + 4, L'\0'),
        ext(m_path.size() + 4, L'\0');
    if (_wsplitpath_s(m_path.c_str(), drive.data(), drive.size(), dir.data(), dir.size(), name.data(), name.size(),
                      ext.data(), ext.size()) != 0) {
        m_drive.clear(), m_folder.clear(), m_name.clear(), m_ext.clear();
        return;
    }
    m_drive = drive.c_str();
    m_folder = dir.c_str();
    m_name = name.c_str();
    m_ext = ext.c_str();
}

unsigned CFilePathParts::SetModulePath() {
    wchar_t buffer[261] = {};
    const DWORD n = GetModuleFileNameW(nullptr, buffer, 260);
    SetPath(std::wstring(buffer, n > 260 ? 260 : n));
    return n;
}

uint64_t CFilePathParts::GetFileSize() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(m_path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace citeforge
