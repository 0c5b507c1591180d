#include "Platform/System/SysInfo.h"

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/Bitness.h"
#include "Platform/System/Error.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"

extern char** environ;

namespace vemo::platform {

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

std::string ExecutablePathUtf8() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        if (static_cast<size_t>(n) < buf.size()) {
            std::string p(buf.data(), static_cast<size_t>(n));
            const char kDeleted[] = " (deleted)";
            if (p.size() > sizeof(kDeleted) - 1 && p.compare(p.size() - (sizeof(kDeleted) - 1), std::string::npos, kDeleted) == 0)
                p.resize(p.size() - (sizeof(kDeleted) - 1));
            return p;
        }
        buf.resize(buf.size() * 2);
    }
}

const void* MainProgramBase() {
    Dl_info info{};
    auto entry = reinterpret_cast<const void*>(getauxval(AT_ENTRY));
    if (entry && dladdr(entry, &info) && info.dli_fbase) return info.dli_fbase;
    return nullptr;
}

std::string ModulePathUtf8(const void* address) {
    Dl_info info{};
    struct link_map* lm = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP)) return std::string();
    if (info.dli_fbase == MainProgramBase() || !lm || !lm->l_name || !*lm->l_name) return ExecutablePathUtf8();
    std::string p = lm->l_name;
    if (p[0] != '/') {
        std::error_code ec;
        auto abs = std::filesystem::absolute(p, ec);
        if (!ec) p = abs.lexically_normal().string();
    }
    return p;
}

bool EqualNoCaseAscii(const char* a, size_t an, const char* b, size_t bn) {
    if (an != bn) return false;
    for (size_t i = 0; i < an; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The variable's exact name in the environment when one matches in any case.
bool FindVariable(const std::string& name, std::string& exactName, std::string& value) {
    if (const char* v = std::getenv(name.c_str())) {
        exactName = name;
        value = v;
        return true;
    }
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        if (EqualNoCaseAscii(*e, static_cast<size_t>(eq - *e), name.data(), name.size())) {
            exactName.assign(*e, static_cast<size_t>(eq - *e));
            value = eq + 1;
            return true;
        }
    }
    return false;
}

struct Folder {
    int csidl;
    const char* below;
};
const Folder kFolders[] = {
    {CSIDL_COMMON_DOCUMENTS, "Documents"},
    {CSIDL_COMMON_APPDATA, "ProgramData"},
    {CSIDL_PERSONAL, "User/Documents"},
    {CSIDL_DESKTOPDIRECTORY, "User/Desktop"},
    {CSIDL_APPDATA, "User/AppData/Roaming"},
    {CSIDL_LOCAL_APPDATA, "User/AppData/Local"},
    {CSIDL_PROGRAM_FILES_COMMON, "Program Files/Common Files"},
};

DWORD CopyOut(const std::wstring& s, LPWSTR buffer, DWORD size) {
    if (!buffer || size < s.size() + 1) return static_cast<DWORD>(s.size() + 1);
    std::memcpy(buffer, s.c_str(), (s.size() + 1) * sizeof(wchar_t));
    return static_cast<DWORD>(s.size());
}

std::wstring UserName() {
    struct passwd pw {};
    struct passwd* result = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_name &&
        *result->pw_name)
        return Utf8ToWide(result->pw_name);
    if (const char* u = std::getenv("USER"); u && *u) return Utf8ToWide(u);
    if (const char* u = std::getenv("LOGNAME"); u && *u) return Utf8ToWide(u);
    return std::to_wstring(geteuid());
}

}  // namespace

std::wstring ModuleOfAddress(const void* address) { return Utf8ToWide(ModulePathUtf8(address)); }

void* EntryOfLibraryBeside(const void* address, const char* file, const char* symbol, std::string* error) {
    const std::string path = (std::filesystem::path(ModulePathUtf8(address)).parent_path() / file).string();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
    if (!library) {
        if (error) *error = dlerror();
        return nullptr;
    }
    void* entry = dlsym(library, symbol);
    if (!entry && error) *error = path + " has no entry " + symbol;
    return entry;
}

HMODULE ModuleHandleOfAddress(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info)) return nullptr;
    return info.dli_fbase;
}

std::wstring ExecutablePath() { return Utf8ToWide(ExecutablePathUtf8()); }

std::wstring ExecutableDir() {
    std::wstring p = ExecutablePath();
    size_t slash = p.rfind(L'/');
    if (slash == std::wstring::npos) return L".";
    return slash == 0 ? L"/" : p.substr(0, slash);
}

std::wstring KnownFolder(int csidl) {
    int id = csidl & ~CSIDL_FLAG_MASK;
    for (const auto& f : kFolders) {
        if (f.csidl != id) continue;
        std::string dir = RootDir() + "/" + f.below;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return Utf8ToWide(dir);
    }
    return std::wstring();
}

// The Windows variables of the machine's and the user's folders, as folders below the root
// (created when missing): what the configuration files name with %APPDATA% and the like lands
// there, so that two roots never share a file.
namespace {
struct RootVariable {
    const wchar_t* name;
    const char* below;
};
const RootVariable kRootVariables[] = {
    {L"APPDATA", "User/AppData/Roaming"},
    {L"LOCALAPPDATA", "User/AppData/Local"},
    {L"ALLUSERSPROFILE", "ProgramData"},
    {L"PROGRAMDATA", "ProgramData"},
    {L"USERPROFILE", "User"},
    {L"PUBLIC", ""},
    {L"TEMP", "User/AppData/Local/Temp"},
    {L"TMP", "User/AppData/Local/Temp"},
};
}  // namespace

bool GetEnvironment(const std::wstring& name, std::wstring& value) {
    std::string exact, v;
    if (FindVariable(WideToUtf8(name), exact, v)) {
        value = Utf8ToWide(v);
        return true;
    }
    for (const RootVariable& r : kRootVariables) {
        if (!vemo::text::EqualsNoCaseInLocale(name, r.name)) continue;
        std::string dir = RootDir();
        if (*r.below) dir += std::string("/") + r.below;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        value = Utf8ToWide(dir);
        return true;
    }
    return false;
}

std::wstring ExpandEnvironment(const std::wstring& text) {
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != L'%') {
            out.push_back(text[i++]);
            continue;
        }
        size_t close = text.find(L'%', i + 1);
        if (close == std::wstring::npos) {
            out.append(text, i, std::wstring::npos);
            break;
        }
        std::wstring name = text.substr(i + 1, close - i - 1);
        std::wstring value;
        if (!name.empty() && GetEnvironment(name, value)) {
            out += value;
            i = close + 1;
        } else {
            // Not a variable: the first percent sign stands, the second may open another name.
            out.push_back(L'%');
            out += name;
            i = close;
        }
    }
    return out;
}

}  // namespace vemo::platform

using namespace vemo::platform;

HRESULT SHGetFolderPathW(HWND__*, int csidl, HANDLE, DWORD, LPWSTR path) {
    if (!path) return E_INVALIDARG;
    std::wstring dir = KnownFolder(csidl);
    if (dir.empty()) {
        path[0] = 0;
        return E_INVALIDARG;
    }
    if (dir.size() >= MAX_PATH) {
        path[0] = 0;
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
    std::memcpy(path, dir.c_str(), (dir.size() + 1) * sizeof(wchar_t));
    return S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND__* owner, LPWSTR path, int csidl, BOOL) {
    return SHGetFolderPathW(owner, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? TRUE : FALSE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    std::wstring path = module ? ModuleOfAddress(module) : ExecutablePath();
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() + 1 > size) {
        std::memcpy(fileName, path.data(), (size - 1) * sizeof(wchar_t));
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return static_cast<DWORD>(path.size());
}

namespace {
struct FindModule {
    std::string wanted;  // lower case
    const void* address = nullptr;
};

std::string Lower(std::string s) {
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string StemOf(const std::string& file) {
    std::string f = file;
    if (size_t so = f.find(".so"); so != std::string::npos && (so + 3 == f.size() || f[so + 3] == '.')) f.resize(so);
    else if (size_t dot = f.rfind('.'); dot != std::string::npos && dot > 0) f.resize(dot);
    if (f.size() > 3 && f.compare(0, 3, "lib") == 0) f = f.substr(3);
    return f;
}

int MatchModule(struct dl_phdr_info* info, size_t, void* data) {
    auto* find = static_cast<FindModule*>(data);
    std::string path = (info->dlpi_name && *info->dlpi_name) ? info->dlpi_name : ExecutablePathUtf8();
    std::string file = Lower(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
    if (file != find->wanted && StemOf(file) != StemOf(find->wanted)) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            find->address = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
        }
    }
    return 0;
}
}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName) return const_cast<void*>(MainProgramBase());
    std::wstring name = moduleName;
    size_t sep = name.find_last_of(L"\\/");
    if (sep != std::wstring::npos) name = name.substr(sep + 1);
    if (std::string lower = Lower(WideToUtf8(name)); lower == "kernel32" || lower == "kernel32.dll")
        return SystemModuleHandle();
    FindModule find;
    find.wanted = Lower(WideToUtf8(name));
    dl_iterate_phdr(MatchModule, &find);
    HMODULE h = find.address ? ModuleHandleOfAddress(find.address) : nullptr;
    if (!h) SetLastError(ERROR_MOD_NOT_FOUND);
    return h;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
                  ? ModuleHandleOfAddress(reinterpret_cast<const void*>(moduleName))
                  : GetModuleHandleW(moduleName);
    if (!*module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

DWORD ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dst, DWORD size) {
    if (!src) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring s = ExpandEnvironment(src);
    if (dst && size >= s.size() + 1) std::memcpy(dst, s.c_str(), (s.size() + 1) * sizeof(wchar_t));
    return static_cast<DWORD>(s.size() + 1);
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    std::wstring value;
    if (!name || !GetEnvironment(name, value)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    return CopyOut(value, buffer, size);
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    if (!name || !*name || std::wcschr(name, L'=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string n = WideToUtf8(name), exact, old;
    if (FindVariable(n, exact, old)) n = exact;
    int rc = value ? setenv(n.c_str(), WideToUtf8(value).c_str(), 1) : unsetenv(n.c_str());
    if (rc != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring name = UserName();
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    *size = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0 || !*host) std::strcpy(host, "localhost");
    if (char* dot = std::strchr(host, '.')) *dot = 0;
    std::wstring name = Utf8ToWide(host);
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void OutputDebugStringA(LPCSTR text) {
    if (!text || !std::getenv("VEMO_DEBUG_OUTPUT")) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void OutputDebugStringW(LPCWSTR text) {
    if (!text || !std::getenv("VEMO_DEBUG_OUTPUT")) return;
    std::string s = WideToUtf8(text);
    std::fputs(s.c_str(), stderr);
    std::fflush(stderr);
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
    // TMP or TEMP as the process has them, else the machine's own temporary folder below the
    // root (what %TEMP% names): two roots never share a temporary file.
    std::string exact, value;
    std::wstring dir;
    if ((FindVariable("TMP", exact, value) && !value.empty()) || (FindVariable("TEMP", exact, value) && !value.empty()))
        dir = vemo::text::Utf8ToWide(value);
    else if (!vemo::platform::GetEnvironment(L"TMP", dir) || dir.empty())
        dir = L"/tmp";
    if (dir.back() != L'/' && dir.back() != L'\\') dir.push_back(L'/');
    return CopyOut(dir, buffer, size);
}
