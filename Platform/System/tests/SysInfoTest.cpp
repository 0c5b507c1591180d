/*
 * Compares what the system information and error calls report with facts obtained another way: the
 * test root, /proc/self/exe, the process environment, getpid and fixed tables. Much of it concerns
 * the length rules of the Win32 calls, which differ from one call to the next in whether the
 * terminator is counted on success and on a buffer that is too small. The environment test changes
 * variables of the whole process, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::Root;

// Its only use is its address, which lies in the test program itself and so contrasts with an
// address inside the shared library.
static void InThisProgram() {}

TEST(SysInfo, KnownFoldersLiveBelowTheRootAndExist) {
    struct Case {
        int csidl;
        const char* below;
    } cases[] = {
        {CSIDL_COMMON_DOCUMENTS, "Documents"},
        {CSIDL_COMMON_APPDATA, "ProgramData"},
        {CSIDL_PERSONAL, "User/Documents"},
        {CSIDL_APPDATA, "User/AppData/Roaming"},
        {CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, "User/AppData/Local"},
    };
    // The last case carries the create flag in the same integer as the folder id, so the lookup
    // must separate the two. Each folder must exist once the call has returned.
    for (const auto& c : cases) {
        wchar_t path[MAX_PATH] = {};
        ASSERT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(fs::path(path), Root() / c.below);
        EXPECT_TRUE(fs::is_directory(path));
    }
    wchar_t path[MAX_PATH];
    // The two calls report differently: this one gives a truth value, the other an HRESULT, with
    // E_INVALIDARG for an id it does not serve.
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_DOCUMENTS, FALSE));
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0007, nullptr, 0, path), E_INVALIDARG);
}

TEST(SysInfo, ModulePathsOfTheProgramAndOfALibrary) {
    wchar_t buf[4096];
    DWORD n = GetModuleFileNameW(nullptr, buf, 4096);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(fs::path(buf), fs::canonical("/proc/self/exe"));
    EXPECT_EQ(vemo::platform::ExecutableDir(), fs::path(buf).parent_path().wstring());

    // Room for four characters and the terminator. A cut path is reported by a return value equal
    // to the buffer size together with the error, and what was written is still terminated.
    wchar_t small[5];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::wstring(small), std::wstring(buf, 4));

    // Code of the System facility lies in its shared library, not in this program.
    std::wstring lib = vemo::platform::ModuleOfAddress(reinterpret_cast<const void*>(&CreateEventW));
    EXPECT_EQ(fs::path(lib).filename(), "libPlatformSystem.so");
    EXPECT_TRUE(fs::exists(lib));
    HMODULE h = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&CreateEventW));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetModuleFileNameW(h, buf, 4096), lib.size());
    // The Windows style library name must lead to the same module as libPlatformSystem.so, whose
    // handle was found by address.
    EXPECT_EQ(GetModuleHandleW(L"PlatformSystem.dll"), h);
    HMODULE byAddress = nullptr;
    // With the from-address flag the second argument is an address inside the module and not a
    // name, hence the cast. The other flag leaves the reference count alone, so no release has to
    // follow.
    EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(&CreateEventW), &byAddress));
    EXPECT_EQ(byAddress, h);
    // A null name stands for the program, so its handle equals the one found through a function of
    // this file.
    EXPECT_EQ(GetModuleHandleW(nullptr), vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&InThisProgram)));
    EXPECT_EQ(vemo::platform::ModuleOfAddress(reinterpret_cast<const void*>(&InThisProgram)), vemo::platform::ExecutablePath());
}

TEST(SysInfo, EnvironmentExpansionAndVariables) {
    // These three UTF-8 bytes are the single character U+4E2D, so the wide results below also
    // prove the conversion.
    setenv("VEMO_SYSINFO_X", "\xE4\xB8\xAD", 1);
    // Values inherited from the shell running the test would win over the root's folders, so they
    // are removed first.
    for (const char* v : {"TEMP", "TMP", "APPDATA", "LOCALAPPDATA", "ALLUSERSPROFILE", "PROGRAMDATA", "USERPROFILE", "PUBLIC"})
        unsetenv(v);
    const std::wstring root = vemo::text::Utf8ToWide(vemo::platform::RootDir());
    // Text that names no variable stays as it is, percent signs included. In the case starting
    // with `50%` the first sign opens nothing valid, yet the second must still be able to open the
    // name after it. Backslashes are not converted.
    struct Case {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"%VEMO_SYSINFO_X%\\log", L"\x4E2D\\log"},
        {L"%vemo_sysinfo_x%", L"\x4E2D"},  // names in any case
        // Unset in the process, the Windows folder variables are the root's folders.
        {L"%TEMP%\\", root + L"/User/AppData/Local/Temp\\"},
        {L"%tmp%", root + L"/User/AppData/Local/Temp"},
        {L"%appdata%\\Ostar\\Vemo Lumio\\Log\\", root + L"/User/AppData/Roaming\\Ostar\\Vemo Lumio\\Log\\"},
        {L"%LocalAppData%", root + L"/User/AppData/Local"},
        {L"%ALLUSERSPROFILE%|%ProgramData%", root + L"/ProgramData|" + root + L"/ProgramData"},
        {L"%UserProfile%", root + L"/User"},
        {L"%PUBLIC%\\Documents", root + L"\\Documents"},
        {L"%NO_SUCH_VAR%x", L"%NO_SUCH_VAR%x"},
        {L"50% of %VEMO_SYSINFO_X%", L"50% of \x4E2D"},
        {L"100%", L"100%"},
        {L"%%", L"%%"},
    };
    for (const auto& c : cases) {
        // The first call only asks for the size, which includes the terminator: `100%` needs 5.
        // The terminator is then cut off, or the comparison with the 4 expected characters would
        // fail.
        DWORD need = ExpandEnvironmentStringsW(c.in.c_str(), nullptr, 0);
        std::wstring out(need, L'\0');
        ASSERT_EQ(ExpandEnvironmentStringsW(c.in.c_str(), out.data(), need), need);
        out.resize(need - 1);
        EXPECT_EQ(out, c.out) << vemo::text::WideToUtf8(c.in);
    }

    wchar_t buf[8];
    // When the value fits, the length comes back without the terminator; when it does not, the
    // needed size with it. One character thus gives 1 or 2, and the ten digits set below give 11
    // for a buffer of 8.
    EXPECT_EQ(GetEnvironmentVariableW(L"VEMO_SYSINFO_X", buf, 8), 1u);
    EXPECT_EQ(GetEnvironmentVariableW(L"VEMO_SYSINFO_X", buf, 1), 2u);  // size with the terminator
    EXPECT_TRUE(SetEnvironmentVariableW(L"vemo_sysinfo_x", L"0123456789"));
    EXPECT_STREQ(std::getenv("VEMO_SYSINFO_X"), "0123456789");  // the existing name is kept
    EXPECT_EQ(GetEnvironmentVariableW(L"VEMO_SYSINFO_X", buf, 8), 11u);
    // A null value removes the variable. The return value 0 is then told apart by the last error.
    EXPECT_TRUE(SetEnvironmentVariableW(L"VEMO_SYSINFO_X", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(L"VEMO_SYSINFO_X", buf, 8), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    // The folders exist, and a variable the process sets wins.
    EXPECT_TRUE(std::filesystem::is_directory(vemo::platform::RootDir() + "/User/AppData/Roaming"));
    setenv("APPDATA", "/srv/appdata", 1);
    EXPECT_EQ(vemo::platform::ExpandEnvironment(L"%AppData%"), L"/srv/appdata");
    unsetenv("APPDATA");

    wchar_t temp[MAX_PATH];
    const std::wstring own = vemo::text::Utf8ToWide(vemo::platform::RootDir()) + L"/User/AppData/Local/Temp/";
    EXPECT_EQ(GetTempPathW(MAX_PATH, temp), own.size());
    EXPECT_EQ(std::wstring(temp), own);
    EXPECT_TRUE(std::filesystem::is_directory(vemo::platform::NativePath(own)));
    // The value has 8 characters and the call appends a slash. That makes 9 on success, and 10
    // with the terminator when the buffer of 3 is too small.
    setenv("TEMP", "/var/tmp", 1);
    EXPECT_EQ(GetTempPathW(3, temp), 10u);
    EXPECT_EQ(GetTempPathW(MAX_PATH, temp), 9u);
    EXPECT_STREQ(temp, L"/var/tmp/");
}

TEST(SysInfo, UserComputerAndProcess) {
    // The failed call stores the needed size, terminator included. The successful one reports the
    // same count, so the string keeps its full size here.
    DWORD size = 0;
    EXPECT_FALSE(GetUserNameW(nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::wstring user(size, L'\0');
    ASSERT_TRUE(GetUserNameW(user.data(), &size));
    EXPECT_EQ(user.size(), size);
    EXPECT_FALSE(user.empty());

    wchar_t host[256];
    DWORD hsize = 256;
    ASSERT_TRUE(GetComputerNameW(host, &hsize));
    EXPECT_EQ(hsize, std::wcslen(host));
    // Here the two counts differ: success gives the length without the terminator, failure the
    // size with it, hence the one more. The error is also another than for the user name.
    DWORD tiny = 1;
    EXPECT_FALSE(GetComputerNameW(host, &tiny));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(tiny, hsize + 1);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(Error, ErrnoMappingAndMessageTexts) {
    struct Case {
        int err;
        DWORD code;
    } cases[] = {{0, 0},           {ENOENT, 2},      {ENOTDIR, 3},     {EACCES, 5},   {EPERM, 5},
                 {EBADF, 6},       {ENOMEM, 8},      {EEXIST, 183},    {ENOSPC, 112}, {EINVAL, 87},
                 {ENOTEMPTY, 145}, {ECONNRESET, 10054}, {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},
                 {ENOTSOCK, 10038}, {ENOPROTOOPT, 10042}, {ESHUTDOWN, 10058}, {EHOSTUNREACH, 10065}};
    // The mapping is not reversible: EACCES and EPERM both become 5, access denied.
    for (const auto& c : cases) EXPECT_EQ(vemo::platform::ErrorFromErrno(c.err), c.code) << c.err;

    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
    std::thread([] { EXPECT_EQ(GetLastError(), 0u); }).join();  // per thread

    wchar_t buf[256];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND,
                             0, buf, 256, nullptr);
    ASSERT_GT(n, 2u);
    // The count leaves out the terminator, so the two characters before position `n` are the line
    // break that ends a system message.
    EXPECT_EQ(n, std::wcslen(buf));
    EXPECT_EQ(std::wstring(buf + n - 2), L"\r\n");

    LPWSTR allocated = nullptr;
    // With the allocate flag the buffer argument is really the address of a pointer, hence the
    // cast, and the caller frees the text with LocalFree. The width mask suppresses line breaks,
    // so this text ends at the full stop. The low 16 bits of 0x80070005 are 5, the system code
    // whose text is expected.
    n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                       nullptr, 0x80070005u, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       reinterpret_cast<LPWSTR>(&allocated), 0, nullptr);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::wstring(allocated), L"Access was denied.");  // an HRESULT of a system code
    LocalFree(allocated);

    n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 987654u, 0, buf, 256, nullptr);
    EXPECT_NE(std::wstring(buf, n).find(L"987654"), std::wstring::npos);  // a generic text
    // Four characters cannot hold the message, and the call returns 0 with an error instead of a
    // shortened text.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, buf, 4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}
