// The in-process notify bus and the current user.
#include <vector>

#include "Code/Switchboard/ClientSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/SysInfo.h"

#include <cwctype>

SNotifyData::~SNotifyData() = default;

IZyMoudleNotify::IZyMoudleNotify() = default;
IZyMoudleNotify::~IZyMoudleNotify() = default;
void IZyMoudleNotify::ZyMoudleNotifyFunc(ENotifyType, std::shared_ptr<SNotifyData>&) {}

IZyMoudle::IZyMoudle() = default;
IZyMoudle::~IZyMoudle() = default;

// Copies the observer pointers, not the observers; each object keeps a lock of its own.
IZyMoudle::IZyMoudle(const IZyMoudle& other) {
    std::lock_guard<std::mutex> g(other.m_lock);
    m_observers = other.m_observers;
}

IZyMoudle& IZyMoudle::operator=(const IZyMoudle& other) {
    if (this == &other) return *this;
    // The local copy lets the two locks be taken one after the other, never together, so a = b and
    // b = a on two threads cannot deadlock.
    std::set<IZyMoudleNotify*> copy;
    {
        std::lock_guard<std::mutex> g(other.m_lock);
        copy = other.m_observers;
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_observers = std::move(copy);
    return *this;
}

IZyMoudle& IZyMoudle::Instance() {
    static IZyMoudle bus;
    return bus;
}

// Observers form a set: attaching one twice still gives one call per Notify, and a single detach
// removes it.
void IZyMoudle::AttachNotice(IZyMoudleNotify* observer) {
    if (!observer) return;
    std::lock_guard<std::mutex> g(m_lock);
    m_observers.insert(observer);
}

void IZyMoudle::DetachNotice(IZyMoudleNotify* observer) {
    std::lock_guard<std::mutex> g(m_lock);
    m_observers.erase(observer);
}

// Walks a snapshot and calls observers without the lock, so a callback may attach, detach or
// notify. If A, B and C are listed and A detaches B, B is skipped; one attached meanwhile waits
// for the next Notify.
void IZyMoudle::Notify(ENotifyType type, std::shared_ptr<SNotifyData> data) {
    std::vector<IZyMoudleNotify*> walk;
    {
        std::lock_guard<std::mutex> g(m_lock);
        walk.assign(m_observers.begin(), m_observers.end());
    }
    for (IZyMoudleNotify* o : walk) {
        {
            // Checked again just before each call. DetachNotice does not wait for a call already
            // past this point.
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_observers.count(o)) continue;
        }
        // data is passed by reference, so an observer that replaces the pointer changes what later
        // observers receive.
        o->ZyMoudleNotifyFunc(type, data);
    }
}

// ---- ZySysUser ------------------------------------------------------------------------

namespace {

bool IsMainProgram() {
    // The main program is the program file named "Vemo Lumio" (any extension, any case); the
    // folder it lies in does not count.
    std::wstring path = vemo::platform::ExecutablePath();
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    // Only the last extension is cut, so "a.b.exe" becomes "a.b"; a name whose only dot comes
    // first stays whole.
    if (dot != std::wstring::npos && dot != 0) name.resize(dot);
    const std::wstring main = L"vemo lumio";
    // Equal lengths rule out mere prefixes and keep main[i] in range below.
    if (name.size() != main.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (static_cast<wchar_t>(std::towlower(name[i])) != main[i]) return false;
    return true;
}

std::wstring StoredUser() {
    return GetSyncroName();
}

}  // namespace

// The program check runs once, here; GetUser relies on its result from then on.
ZySysUser::ZySysUser() {
    m_mainProgram = IsMainProgram() ? 1 : 0;
    m_user = StoredUser();
}

ZySysUser::~ZySysUser() = default;

ZySysUser::ZySysUser(const ZySysUser& other) {
    std::lock_guard<std::mutex> g(other.m_lock);
    m_user = other.m_user;
    m_mainProgram = other.m_mainProgram;
    m_userId = other.m_userId;
}

ZySysUser& ZySysUser::operator=(const ZySysUser& other) {
    if (this == &other) return *this;
    std::wstring user, userId;
    int32_t main;
    {
        std::lock_guard<std::mutex> g(other.m_lock);
        user = other.m_user;
        main = other.m_mainProgram;
        userId = other.m_userId;
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_user = std::move(user);
    m_mainProgram = main;
    m_userId = std::move(userId);
    return *this;
}

ZySysUser& ZySysUser::Instance() {
    static ZySysUser user;
    return user;
}

// The main program answers from memory. Elsewhere the stored name is read afresh on each call, so
// SetUser does not affect the answer there.
std::wstring ZySysUser::GetUser() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_mainProgram) return m_user;
    }
    return StoredUser();
}

void ZySysUser::SetUser(const std::wstring& user) {
    std::lock_guard<std::mutex> g(m_lock);
    // The id belongs to the user name, so a new name drops it while setting the same name keeps
    // it. Call SetUserId after SetUser, or the id is lost when the name changes.
    if (user != m_user) m_userId.clear();
    m_user = user;
}

std::wstring ZySysUser::GetUserId() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_userId;
}

void ZySysUser::SetUserId(const std::wstring& userId) {
    std::lock_guard<std::mutex> g(m_lock);
    m_userId = userId;
}
