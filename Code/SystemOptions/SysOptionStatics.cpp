// A user's daily download count, read and written through the settings store.
#include <cstdio>

#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Platform/System/CaughtException.h"
#include "Platform/System/Files.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"

namespace {

// The hex digits of the user name's UTF-8 bytes: a file and object name for any user.
std::wstring NameOfUser(const std::wstring& user) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring out;
    for (unsigned char b : vemo::text::WideToUtf8(user)) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

// The named mutex orders the threads of this process; the lock file, locked exclusively,
// orders the processes of the root (named mutexes exclude within a process only here).
class HeldDownInfoLock : public DownInfoLock {
public:
    explicit HeldDownInfoLock(const std::wstring& user) {
        const std::wstring name = NameOfUser(user);
        m_mutex = CreateMutexW(nullptr, FALSE, (L"Local\\VemoLumioDownInfo-" + name).c_str());
        if (m_mutex) {
            const DWORD w = WaitForSingleObject(m_mutex, INFINITE);
            m_owned = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
        }
        const std::wstring folder = GetProductFolder() + L"locks\\";
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        m_file = CreateFileW((folder + L"downinfo-" + name + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_file != INVALID_HANDLE_VALUE && !LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, nullptr)) {
            CloseHandle(m_file);
            m_file = INVALID_HANDLE_VALUE;
        }
    }
    ~HeldDownInfoLock() override {
        if (m_file != INVALID_HANDLE_VALUE) {
            UnlockFileEx(m_file, 0, 1, 0, nullptr);
            CloseHandle(m_file);
        }
        if (m_mutex) {
            if (m_owned) ReleaseMutex(m_mutex);
            CloseHandle(m_mutex);
        }
    }

private:
    HANDLE m_mutex = nullptr;
    bool m_owned = false;
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

}  // namespace

void ISysOption::GetDownInfo(std::wstring& date, int& count, const std::wstring& user) {
    try {
        ParseDownInfoXml(GetDownInfoValue(user), date, count);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // A record that cannot be read counts as none: the date and count stay as the caller
        // set them, and the next SetDownInfo writes a whole record again.
        CXLOG_WARN(L"the download count of %s could not be read: %s", user.c_str(),
                   vemo::platform::CaughtExceptionText().c_str());
    }
}

void ISysOption::SetDownInfo(const std::wstring& date, int count, const std::wstring& user) {
    try {
        SetDownInfoValue(BuildDownInfoXml(date, count), user);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // The count is advisory (the server keeps the daily limit): the download goes on and the
        // stored record keeps its last value.
        CXLOG_WARN(L"the download count of %s could not be written: %s", user.c_str(),
                   vemo::platform::CaughtExceptionText().c_str());
    }
}

std::unique_ptr<DownInfoLock> LockDownInfo(const std::wstring& user) {
    return std::make_unique<HeldDownInfoLock>(user);
}
