// The note-saving control's registry question, site rule and notes exchange file.
#include "Code/Quobex/NotesFile.h"

#include <cwctype>

#include "Header/HostBook/IHostBook.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Path.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Charset.h"
#include "Platform/Xml/Markup.h"

namespace quobex {
namespace {

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// The host of "scheme://host[:port]/..." (lower case, without user and port); empty for
// anything else.
std::wstring HostOf(const std::wstring& url) {
    const size_t scheme = url.find(L"://");
    if (scheme == std::wstring::npos) return L"";
    std::wstring rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of(L"/?#"));
    if (const size_t at = rest.rfind(L'@'); at != std::wstring::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest[0] == L'[') return Lower(rest.substr(0, rest.find(L']') + 1));
    return Lower(rest.substr(0, rest.find(L':')));
}

// The text's bytes in its declared encoding; false for an encoding the code pages lack.
bool Encoded(const std::wstring& xml, std::string& bytes) {
    const std::string head = vemo::text::WideToUtf8(xml.substr(0, 512));
    const std::string declared = vemo::xml::DeclaredEncoding(head);
    const UINT codePage = declared.empty() ? 65001 : vemo::xml::CodePageOfCharset(declared);
    if (codePage == 0) return false;
    if (codePage == 65001) {
        bytes = vemo::text::WideToUtf8(xml);
    } else if (codePage == 1200 || codePage == 1201) {
        bytes.clear();
        bytes.reserve(xml.size() * 2);
        for (const std::u16string::value_type u : vemo::text::WideToUtf16(xml)) {
            const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
            bytes += codePage == 1200 ? lo : hi;
            bytes += codePage == 1200 ? hi : lo;
        }
    } else {
        bytes = vemo::text::ConvertToCodePage(xml, codePage);
    }
    return true;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        DWORD written = 0;
        ok = WriteFile(f, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
        done += written;
    }
    ok = CloseHandle(f) && ok;
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

}  // namespace

bool PelagoInstalled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Pelago.vun\\shell\\open\\command", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    wchar_t buffer[512] = {};
    DWORD bytes = sizeof(buffer), type = 0;
    const LSTATUS read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    std::wstring command(buffer, wcsnlen(buffer, bytes / sizeof(wchar_t)));
    const size_t placeholder = command.find(L"\"%1\"");
    if (placeholder != std::wstring::npos && placeholder > 0) command = command.substr(0, placeholder);
    return PathFileExistsW(command.c_str()) != FALSE;
}

bool SiteAllowed(const std::wstring& pageUrl, std::wstring* hostOut) {
    const std::wstring url = Lower(pageUrl);
    if (url.empty() || url.rfind(L"about:", 0) == 0 || url.rfind(L"file:", 0) == 0) {
        if (hostOut) *hostOut = L"本机";
        return true;
    }
    const std::wstring host = HostOf(url);
    if (hostOut) *hostOut = host.empty() ? pageUrl : host;
    if (url.rfind(L"https://", 0) != 0 || host.empty()) return false;
    IHostBook* book = IHostBook::NewObj();
    if (!book) return false;
    for (int id = 0; id <= 170; ++id)
        if (HostOf(book->GetValueById(id)) == host) return true;
    return false;
}

int RecordCount(const std::wstring& xml) {
    CMarkup doc;
    if (!doc.SetDoc(xml) || !doc.FindElem()) return 0;
    int n = 0;
    while (doc.FindChildElem()) ++n;
    return n;
}

std::wstring SaveNotesFile(const std::wstring& xml, const std::wstring& folder) {
    if (xml.empty()) return L"";
    {
        CMarkup doc;
        if (!doc.SetDoc(xml) || !doc.IsWellFormed()) return L"";
    }
    std::string bytes;
    if (!Encoded(xml, bytes)) return L"";
    if (!PathIsDirectoryW(folder.c_str())) return L"";
    SYSTEMTIME t{};
    GetLocalTime(&t);
    wchar_t stamp[32];
    swprintf(stamp, 32, L"%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    const std::wstring base = folder + L"SaveNotes_" + stamp;
    wchar_t unique[32];
    swprintf(unique, 32, L"~%lu.tmp", static_cast<unsigned long>(GetCurrentProcessId()));
    const std::wstring temp = base + unique;
    if (!WriteWhole(temp, bytes)) return L"";
    for (int n = 0; n < 10000; ++n) {
        const std::wstring path = n == 0 ? base + L".zyn" : base + L"_" + std::to_wstring(n) + L".zyn";
        if (MoveFileW(temp.c_str(), path.c_str())) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    DeleteFileW(temp.c_str());
    return L"";
}

}  // namespace quobex
