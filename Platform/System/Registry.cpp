/*
 * Answers the Reg* calls from trees of keys, one per hive. An opened handle holds a case-folded
 * path and a key id, not a pointer into a tree, and calls that use the key look it up afresh.
 * Reads work on a Snapshot and hold it while they use its keys; changes run as a callback in
 * Mutate, which repeats the lookup and sets `changed` when it altered something. Handles of
 * HKEY_CLASSES_ROOT are first turned into a place in the user's or the machine's hive.
 */
#include "Platform/System/Registry.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/System/FileSupport.h"
#include "Platform/System/RegistryStore.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace fs = vemo::platform::filesupport;

namespace {

using namespace vemo::platform::registry;

// ---------------------------------------------------------------------------------------------
// Key handles

struct KeyRef {
    int hive = 0;
    std::vector<std::wstring> path;  // folded components below the hive's root
    // Tells the key that was opened from a later one at the same path. For a key of the classes
    // view it is not consulted; Concrete takes the id from the hive that holds the key.
    uint64_t id = kRootId;
    REGSAM access = KEY_ALL_ACCESS;
};

// What an HKEY points to unless it is predefined. The reference is shared and constant, so a call
// that has resolved it can finish while another thread closes the handle.
struct KeyHandle {
    std::shared_ptr<const KeyRef> ref;
};

// Guards Handles(). Both objects are allocated once and never freed, so they still exist for code
// that runs during static destruction.
std::mutex& HandleLock() {
    static auto* m = new std::mutex();
    return *m;
}
// The open handles. An HKEY is looked up here by address before it is dereferenced, which is how a
// closed or foreign one becomes ERROR_INVALID_HANDLE.
std::unordered_set<KeyHandle*>& Handles() {
    static auto* s = new std::unordered_set<KeyHandle*>();
    return *s;
}

int PredefinedHive(HKEY h) {
    if (h == HKEY_CLASSES_ROOT) return kClassesRoot;
    if (h == HKEY_CURRENT_USER) return kCurrentUser;
    if (h == HKEY_LOCAL_MACHINE) return kLocalMachine;
    if (h == HKEY_USERS) return kUsers;
    return -1;
}

// Predefined keys share one constant reference per hive, with an empty path and full access, and
// need no lock. Other handles are looked up among the open ones; null means not open.
std::shared_ptr<const KeyRef> Resolve(HKEY h) {
    int hive = PredefinedHive(h);
    if (hive >= 0) {
        static const auto* roots = [] {
            auto* r = new std::shared_ptr<const KeyRef>[kHiveCount];
            for (int i = 0; i < kHiveCount; ++i) {
                auto k = std::make_shared<KeyRef>();
                k->hive = i;
                r[i] = k;
            }
            return r;
        }();
        return roots[hive];
    }
    auto* kh = reinterpret_cast<KeyHandle*>(h);
    std::lock_guard<std::mutex> g(HandleLock());
    if (!kh || !Handles().count(kh)) return nullptr;
    return kh->ref;
}

// The caller must have found the key already, as nothing is checked here. The handle lives until
// RegCloseKey.
HKEY NewHandle(KeyRef ref) {
    auto* kh = new KeyHandle{std::make_shared<const KeyRef>(std::move(ref))};
    std::lock_guard<std::mutex> g(HandleLock());
    Handles().insert(kh);
    return reinterpret_cast<HKEY>(kh);
}

// The key a reference names in a hive's data, or null when it was deleted.
Key* Find(HiveData& h, const KeyRef& ref) {
    // Path and id must both match. If a key opened with id 7 is deleted and made again as id 9,
    // the path still leads somewhere, but 9 is not 7 and the old handle gets null.
    Key* k = h.root.get();
    for (const auto& f : ref.path) {
        k = k->Sub(f);
        if (!k) return nullptr;
    }
    return k->id == ref.id ? k : nullptr;
}
const Key* Find(const HiveData& h, const KeyRef& ref) { return Find(const_cast<HiveData&>(h), ref); }

// ---------------------------------------------------------------------------------------------
// HKEY_CLASSES_ROOT is a view, as on the platform: the keys of HKEY_CURRENT_USER\Software\Classes
// over those of HKEY_LOCAL_MACHINE\SOFTWARE\Classes. A key of the view is held by the user's
// hive when it exists there, else by the machine's; its values and writes are those of the key
// that holds it, its sub-keys the union of both. New keys are made in the machine's hive. A
// handle of the view keeps its path below Classes (KeyRef hive kClassesRoot) and is resolved
// at every call, so a key registered for the user in between is seen at once.

const std::vector<std::wstring>& ClassesPrefix() {
    // Folded because the `subkeys` maps are keyed by folded names; the spelling to show is in
    // Key::name.
    static const auto* p = new std::vector<std::wstring>{fs::Fold(L"Software"), fs::Fold(L"Classes")};
    return *p;
}

// An empty `rel` gives the Classes key itself, the root of the view.
std::vector<std::wstring> UnderClasses(const std::vector<std::wstring>& rel) {
    std::vector<std::wstring> out = ClassesPrefix();
    out.insert(out.end(), rel.begin(), rel.end());
    return out;
}

// Compares no id, unlike Find, so it takes whatever key is at the path now. An empty path gives
// the hive's root.
const Key* FindPath(const HiveData& h, const std::vector<std::wstring>& folded) {
    const Key* k = h.root.get();
    for (const auto& f : folded) {
        k = const_cast<Key*>(k)->Sub(f);
        if (!k) return nullptr;
    }
    return k;
}

// The hive whose Classes key holds `rel` (user first), or -1.
int ClassesHolder(const std::vector<std::wstring>& rel) {
    // This order gives the user's key precedence. The answer holds for the snapshots only, so
    // callers that go on to write look the key up again inside Mutate.
    for (int hive : {kCurrentUser, kLocalMachine}) {
        auto snap = Snapshot(hive);
        if (FindPath(*snap, UnderClasses(rel))) return hive;
    }
    return -1;
}

// The names of `rel` as stored (user's hive first), each component in its own case.
std::vector<std::wstring> StoredNames(const std::vector<std::wstring>& rel) {
    // Starts from the folded names, which stay for components that neither hive has.
    std::vector<std::wstring> names(rel);
    // The machine's hive goes first so that the user's spelling overwrites it. The inner loop
    // stops at the first component a hive lacks and leaves the deeper names as they were.
    for (int hive : {kLocalMachine, kCurrentUser}) {
        auto snap = Snapshot(hive);
        const Key* k = FindPath(*snap, ClassesPrefix());
        for (size_t i = 0; k && i < rel.size(); ++i) {
            k = const_cast<Key*>(k)->Sub(rel[i]);
            if (k) names[i] = k->name;
        }
    }
    return names;
}

// Makes HKEY_LOCAL_MACHINE\SOFTWARE\Classes when it is missing (the view's root).
LSTATUS EnsureMachineClasses() {
    // No change is started when the key is there. The callback still tests both levels, as another
    // caller may have made them since this snapshot.
    if (FindPath(*Snapshot(kLocalMachine), ClassesPrefix())) return ERROR_SUCCESS;
    return Mutate(kLocalMachine, [](HiveData& h, bool& changed) -> LSTATUS {
        Key* k = h.root.get();
        const wchar_t* names[] = {L"SOFTWARE", L"Classes"};
        for (int i = 0; i < 2; ++i) {
            Key* sub = k->Sub(ClassesPrefix()[i]);
            if (!sub) {
                auto n = std::make_unique<Key>();
                n->name = names[i];
                n->id = h.nextId++;
                n->written = fs::NowFileTime();
                sub = n.get();
                k->subkeys.emplace(ClassesPrefix()[i], std::move(n));
                changed = true;
            }
            k = sub;
        }
        return ERROR_SUCCESS;
    });
}

// The key of a real hive that a reference names: itself, or for a key of the view the key
// that holds it now (ERROR_KEY_DELETED when neither hive has it). The view's root is always
// there: when neither hive has a Classes key it is made for a write (`make`), and for a read
// the answer is null with ERROR_SUCCESS, an empty key.
std::shared_ptr<const KeyRef> Concrete(const std::shared_ptr<const KeyRef>& ref, LSTATUS* status, bool make = false) {
    *status = ERROR_SUCCESS;
    // A reference to a real hive comes back unchanged. Null passes through with ERROR_SUCCESS, so
    // callers test the result of Resolve before they come here.
    if (!ref || ref->hive != kClassesRoot) return ref;
    int holder = ClassesHolder(ref->path);
    if (holder < 0 && ref->path.empty()) {
        if (!make) return nullptr;
        if ((*status = EnsureMachineClasses()) != ERROR_SUCCESS) return nullptr;
        holder = kLocalMachine;
    }
    if (holder < 0) {
        *status = ERROR_KEY_DELETED;
        return nullptr;
    }
    auto out = std::make_shared<KeyRef>();
    out->hive = holder;
    out->path = UnderClasses(ref->path);
    out->access = ref->access;
    const Key* k = FindPath(*Snapshot(holder), out->path);
    out->id = k ? k->id : 0;
    return out;
}

// The sub-keys of a key of the view: both hives' merged in name order (case-insensitive).
std::vector<const Key*> ClassesSubkeys(const std::vector<std::wstring>& rel,
                                       std::vector<std::shared_ptr<const HiveData>>& keep) {
    // Keyed by folded name, so a sub-key present in both hives counts once. With .a and .b in the
    // machine's hive and .b and .c in the user's, the result is .a, the user's .b, and .c.
    std::map<std::wstring, const Key*> merged;
    for (int hive : {kLocalMachine, kCurrentUser}) {
        auto snap = Snapshot(hive);
        // The returned pointers lead into these snapshots, so the caller must hold `keep` for as
        // long as it uses them.
        keep.push_back(snap);
        if (const Key* k = FindPath(*snap, UnderClasses(rel)))
            for (const auto& [f, s] : k->subkeys) merged[f] = s.get();  // the user's key wins
    }
    std::vector<const Key*> out;
    for (const auto& [f, k] : merged) out.push_back(k);
    return out;
}

std::vector<std::wstring> FoldAll(const std::vector<std::wstring>& parts) {
    std::vector<std::wstring> out;
    out.reserve(parts.size());
    for (const auto& p : parts) out.push_back(fs::Fold(p));
    return out;
}

// A null name and an empty one both mean the key's unnamed value.
std::wstring ValueName(LPCWSTR n) { return n ? std::wstring(n) : std::wstring(); }

// Finds a value of an open key; *value points into *snap, which keeps it alive.
LSTATUS FindValue(HKEY hKey, LPCWSTR lpValueName, std::shared_ptr<const HiveData>* snap, const Value** value) {
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    // The rights tested are those the handle was opened with.
    if (!(ref->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    LSTATUS status = ERROR_SUCCESS;
    ref = Concrete(ref, &status);
    // Null with ERROR_SUCCESS is the view's root while neither hive has classes; it has no values,
    // so nothing is found.
    if (!ref) return status ? status : ERROR_FILE_NOT_FOUND;
    *snap = Snapshot(ref->hive);
    const Key* k = Find(**snap, *ref);
    if (!k) return ERROR_KEY_DELETED;
    *value = const_cast<Key*>(k)->FindValue(lpValueName ? std::wstring_view(lpValueName) : std::wstring_view());
    return *value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Copies type and data out, so the caller needs neither the snapshot nor the open key afterwards.
LSTATUS ReadValue(HKEY hKey, LPCWSTR lpValueName, DWORD* type, std::vector<BYTE>* data) {
    std::shared_ptr<const HiveData> snap;
    const Value* v = nullptr;
    LSTATUS r = FindValue(hKey, lpValueName, &snap, &v);
    if (r != ERROR_SUCCESS) return r;
    *type = v->type;
    *data = v->data;
    return ERROR_SUCCESS;
}

}  // namespace

// A null or empty lpSubKey gives a second handle to the same key with the rights now asked for.
// *phkResult stays null on failure.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (ref->hive == kClassesRoot) {
        // The handle keeps the path within the view, not the hive found now, so later calls choose
        // the hive again.
        KeyRef out = *ref;
        for (auto& f : FoldAll(SplitPath(lpSubKey ? lpSubKey : L""))) out.path.push_back(std::move(f));
        // Tells a missing sub-key from a parent that was deleted under the open handle. The view's
        // own root opens even when neither hive has it.
        if (!out.path.empty() && ClassesHolder(out.path) < 0)
            return ClassesHolder(ref->path) < 0 && !ref->path.empty() ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
        out.access = samDesired;
        *phkResult = NewHandle(std::move(out));
        return ERROR_SUCCESS;
    }
    auto snap = Snapshot(ref->hive);
    const Key* k = Find(*snap, *ref);
    if (!k) return ERROR_KEY_DELETED;
    KeyRef out = *ref;
    for (const auto& part : SplitPath(lpSubKey ? lpSubKey : L"")) {
        std::wstring f = fs::Fold(part);
        k = const_cast<Key*>(k)->Sub(f);
        if (!k) return ERROR_FILE_NOT_FOUND;
        out.path.push_back(std::move(f));
    }
    out.id = k->id;
    out.access = samDesired;
    *phkResult = NewHandle(std::move(out));
    return ERROR_SUCCESS;
}

// Looks for the key in a snapshot first and starts a change only when it is missing. Opening a key
// that exists therefore does not need KEY_CREATE_SUB_KEY.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass*/, DWORD /*dwOptions*/,
                        REGSAM samDesired, const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    // `parts` keeps the caller's spelling for the names of new keys; `folded` serves the lookups
    // and the handle's path.
    std::vector<std::wstring> parts = SplitPath(lpSubKey ? lpSubKey : L"");
    std::vector<std::wstring> folded = FoldAll(parts);
    if (ref->hive == kClassesRoot) {
        // A key of the view: opened where it is, else made in the machine's hive (with the
        // names its parents have in the view).
        KeyRef out = *ref;
        out.access = samDesired;
        out.path.insert(out.path.end(), folded.begin(), folded.end());
        if (!ref->path.empty() && ClassesHolder(ref->path) < 0) return ERROR_KEY_DELETED;
        if (out.path.empty() || ClassesHolder(out.path) >= 0) {
            if (lpdwDisposition) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
            *phkResult = NewHandle(std::move(out));
            return ERROR_SUCCESS;
        }
        if (!(ref->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        // The path is spelled out from the machine's root with stored names, because parents that
        // only the user's hive has must be made here too. Making `shell` below a user-only `.abc`
        // creates SOFTWARE\Classes\.abc\shell, with `.abc` in its stored case.
        std::wstring machinePath = L"SOFTWARE\\Classes";
        for (const auto& name : StoredNames(ref->path)) machinePath += L"\\" + name;
        for (const auto& name : parts) machinePath += L"\\" + name;
        HKEY made = nullptr;
        // This inner call names a real hive, so it takes the other branch and goes no deeper.
        LSTATUS r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, machinePath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &made, nullptr);
        if (r != ERROR_SUCCESS) return r;
        // The machine's handle was needed only to make the key; the caller gets one of the view.
        RegCloseKey(made);
        if (lpdwDisposition) *lpdwDisposition = REG_CREATED_NEW_KEY;
        *phkResult = NewHandle(std::move(out));
        return ERROR_SUCCESS;
    }
    KeyRef out = *ref;
    out.access = samDesired;
    out.path.insert(out.path.end(), folded.begin(), folded.end());
    {
        auto snap = Snapshot(ref->hive);
        const Key* k = Find(*snap, *ref);
        if (!k) return ERROR_KEY_DELETED;
        // Once a component is missing, k stays null for the rest of the path.
        for (const auto& f : folded) {
            k = k ? const_cast<Key*>(k)->Sub(f) : nullptr;
        }
        if (k) {
            out.id = k->id;
            if (lpdwDisposition) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
            *phkResult = NewHandle(std::move(out));
            return ERROR_SUCCESS;
        }
    }
    if (!(ref->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // Stays "opened" when another caller made the key between the snapshot above and this change.
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    LSTATUS r = Mutate(ref->hive, [&](HiveData& h, bool& changed) -> LSTATUS {
        // Looked up again because the snapshot's pointers do not belong to the data being changed.
        Key* k = Find(h, *ref);
        if (!k) return ERROR_KEY_DELETED;
        FILETIME now = fs::NowFileTime();
        // Creating A\B\C where only A exists, with nextId at 20: A is entered, B gets 20 and C
        // gets 21, A and B are marked as written, and the handle receives id 21.
        for (size_t i = 0; i < parts.size(); ++i) {
            Key* sub = k->Sub(folded[i]);
            if (!sub) {
                auto n = std::make_unique<Key>();
                n->name = parts[i];
                n->id = h.nextId++;
                n->written = now;
                sub = n.get();
                k->subkeys.emplace(folded[i], std::move(n));
                k->written = now;
                changed = true;
                disposition = REG_CREATED_NEW_KEY;
            }
            k = sub;
        }
        out.id = k->id;
        return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
    if (lpdwDisposition) *lpdwDisposition = disposition;
    *phkResult = NewHandle(std::move(out));
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey) {
    // Predefined keys are not in the set of handles, so closing one does nothing and it stays
    // usable.
    if (PredefinedHive(hKey) >= 0) return ERROR_SUCCESS;
    auto* kh = reinterpret_cast<KeyHandle*>(hKey);
    {
        std::lock_guard<std::mutex> g(HandleLock());
        // The erase decides who frees the handle: of two closes of the same one, the second finds
        // nothing. After it no other call can reach the handle, so the delete needs no lock.
        if (!kh || !Handles().erase(kh)) return ERROR_INVALID_HANDLE;
    }
    delete kh;
    return ERROR_SUCCESS;
}

// Without lpData only type and size are reported. The bytes are handed over as stored, and no
// terminator is added to strings, unlike in RegGetValueW.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const HiveData> snap;
    const Value* v = nullptr;
    LSTATUS r = FindValue(hKey, lpValueName, &snap, &v);
    if (r != ERROR_SUCCESS) return r;
    if (lpType) *lpType = v->type;
    DWORD size = static_cast<DWORD>(v->data.size());
    if (lpData) {
        // A value of 10 bytes and room for 4 gives ERROR_MORE_DATA with *lpcbData 10; the type is
        // already set and the buffer is untouched.
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(lpData, v->data.data(), size);
    }
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    LSTATUS status = ERROR_SUCCESS;
    // With `make` set, a write to the view's root creates the machine's Classes key if neither
    // hive has one.
    ref = Concrete(ref, &status, true);
    if (!ref) return status;
    std::wstring name = ValueName(lpValueName);
    std::vector<BYTE> data(lpData, lpData + cbData);
    return Mutate(ref->hive, [&](HiveData& h, bool& changed) -> LSTATUS {
        Key* k = Find(h, *ref);
        if (!k) return ERROR_KEY_DELETED;
        Value* v = k->FindValue(name);
        // `changed` stays false here, and the key keeps its last write time.
        if (v && v->type == dwType && v->data == data) return ERROR_SUCCESS;  // nothing to write
        if (!v) {
            // New values go to the end, so the indexes of the others stay. The pointer is taken
            // after push_back, which may move the elements. A later write keeps the spelling of
            // the name from the first.
            k->values.push_back(Value{name, dwType, {}});
            v = &k->values.back();
        }
        v->type = dwType;
        v->data = std::move(data);
        k->written = fs::NowFileTime();
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                     LPDWORD pcbData) {
    // Without RRF_NOEXPAND an expandable string is turned into REG_SZ below, so asking for
    // REG_EXPAND_SZ then is refused, as is a call that allows no type.
    if ((pvData && !pcbData) || ((dwFlags & RRF_RT_REG_EXPAND_SZ) && !(dwFlags & RRF_NOEXPAND)) ||
        !(dwFlags & RRF_RT_ANY)) {
        return ERROR_INVALID_PARAMETER;
    }
    // Kept before *pcbData is overwritten with the needed size; clearing the buffer on failure
    // must use the caller's real size.
    DWORD capacity = pcbData ? *pcbData : 0;
    auto fail = [&](LSTATUS r) {
        if ((dwFlags & RRF_ZEROONFAILURE) && pvData && capacity) std::memset(pvData, 0, capacity);
        return r;
    };
    HKEY key = hkey;
    bool opened = false;
    if (lpSubKey && *lpSubKey) {
        LSTATUS r = RegOpenKeyExW(hkey, lpSubKey, 0, KEY_QUERY_VALUE, &key);
        if (r != ERROR_SUCCESS) return fail(r);
        opened = true;
    }
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    LSTATUS r = ReadValue(key, lpValue, &type, &data);
    // Closed before the result is tested, so failures close it too; `data` is a copy and does not
    // depend on the key.
    if (opened) RegCloseKey(key);
    if (r != ERROR_SUCCESS) return fail(r);
    if (type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) {
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
        // Cuts the text at its first null, or at its end when it has none, so that a stored
        // terminator does not end up inside the expanded string.
        text = vemo::platform::ExpandEnvironment(text.substr(0, wcsnlen(text.c_str(), text.size())));
        // The + 1 takes in the terminator that c_str() provides.
        data.assign(reinterpret_cast<const BYTE*>(text.c_str()),
                    reinterpret_cast<const BYTE*>(text.c_str()) + (text.size() + 1) * sizeof(wchar_t));
        type = REG_SZ;
    }
    // Indexed by the type's number, for example REG_DWORD at 4 and REG_QWORD at 11. Types with a 0
    // here, or beyond the table, are not accepted.
    static const DWORD kFilter[] = {RRF_RT_REG_NONE, RRF_RT_REG_SZ, RRF_RT_REG_EXPAND_SZ, RRF_RT_REG_BINARY,
                                    RRF_RT_REG_DWORD, 0, 0, RRF_RT_REG_MULTI_SZ, 0, 0, 0, RRF_RT_REG_QWORD};
    DWORD bit = type < 12 ? kFilter[type] : 0;
    bool accepted = bit && (dwFlags & bit);
    // Applies only when binary is allowed together with DWORD or QWORD and no other type is. A
    // 3-byte binary value is then refused for RRF_RT_DWORD, while a mask that also allows strings
    // takes it at any size.
    if (type == REG_BINARY && (dwFlags & RRF_RT_REG_BINARY) && (dwFlags & (RRF_RT_REG_DWORD | RRF_RT_REG_QWORD)) &&
        !(dwFlags & 0xFFFF & ~(RRF_RT_REG_BINARY | RRF_RT_REG_DWORD | RRF_RT_REG_QWORD))) {
        size_t want = (dwFlags & RRF_RT_REG_DWORD) ? 4 : 8;
        accepted = data.size() == want;  // RRF_RT_DWORD / RRF_RT_QWORD take a binary of the right size
    }
    if (!accepted) return fail(ERROR_UNSUPPORTED_TYPE);
    // Stored strings need not end in a null, but those returned here do. A trailing part of a
    // character is first filled up with zero bytes.
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        while (data.size() % sizeof(wchar_t)) data.push_back(0);
        size_t n = data.size() / sizeof(wchar_t);
        const auto* w = reinterpret_cast<const wchar_t*>(data.data());
        // A REG_SZ "ab" without a null gets one. A REG_MULTI_SZ needs two at its end: "a" gets
        // two, "a" with one null gets one more, and a lone null passes as an empty list.
        bool terminated = n && w[n - 1] == 0 && (type != REG_MULTI_SZ || (n >= 2 && w[n - 2] == 0) || n == 1);
        if (!terminated) data.insert(data.end(), sizeof(wchar_t) * (type == REG_MULTI_SZ && n && w[n - 1] ? 2 : 1), 0);
    }
    if (pdwType) *pdwType = type;
    // Counts expansion and added terminators, so it can differ from the size RegQueryValueExW
    // reports for the same value.
    DWORD size = static_cast<DWORD>(data.size());
    if (pvData) {
        if (capacity < size) {
            *pcbData = size;
            return fail(ERROR_MORE_DATA);
        }
        if (size) std::memcpy(pvData, data.data(), size);
    }
    if (pcbData) *pcbData = size;
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    LSTATUS status = ERROR_SUCCESS;
    // Called without `make`: deleting from a view that has no Classes key creates nothing and ends
    // in ERROR_FILE_NOT_FOUND.
    ref = Concrete(ref, &status);
    if (!ref) return status ? status : ERROR_FILE_NOT_FOUND;
    std::wstring name = ValueName(lpValueName);
    return Mutate(ref->hive, [&](HiveData& h, bool& changed) -> LSTATUS {
        Key* k = Find(h, *ref);
        if (!k) return ERROR_KEY_DELETED;
        for (auto it = k->values.begin(); it != k->values.end(); ++it) {
            // Names match without regard to case. The erase invalidates the iterator, hence the
            // return at once, and moves later values down by one index.
            if (fs::EqualNoCase(it->name, name)) {
                k->values.erase(it);
                k->written = fs::NowFileTime();
                changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

namespace {
// Deletes hKey\lpSubKey (lpSubKey empty: hKey itself); `tree` takes the sub-keys with it.
LSTATUS DeleteKey(HKEY hKey, LPCWSTR lpSubKey, bool tree) {
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    std::vector<std::wstring> target = ref->path;
    for (auto& f : FoldAll(SplitPath(lpSubKey ? lpSubKey : L""))) target.push_back(std::move(f));
    // Reached for the view's root too, as its path is also empty.
    if (target.empty()) return ERROR_ACCESS_DENIED;  // a hive's root
    if (ref->hive == kClassesRoot) {
        // The key of the view goes from the hive that holds it (the user's first).
        if (!ref->path.empty() && ClassesHolder(ref->path) < 0) return ERROR_KEY_DELETED;
        // Only the holder's key goes. When both hives have it, the user's is deleted and the
        // machine's then shows in the view.
        const int holder = ClassesHolder(target);
        if (holder < 0) return ERROR_FILE_NOT_FOUND;
        auto concrete = std::make_shared<KeyRef>();
        concrete->hive = holder;
        // A default KeyRef has an empty path and the root's id, so Find succeeds in the callback
        // and `target` alone names the key.
        ref = concrete;  // the hive's root: checked below as present
        target = UnderClasses(target);
    }
    return Mutate(ref->hive, [&](HiveData& h, bool& changed) -> LSTATUS {
        if (!Find(h, *ref)) return ERROR_KEY_DELETED;
        Key* parent = h.root.get();
        // Stops one component early, since the erase has to be made in the parent's map.
        for (size_t i = 0; i + 1 < target.size(); ++i) {
            parent = parent->Sub(target[i]);
            if (!parent) return ERROR_FILE_NOT_FOUND;
        }
        Key* k = parent->Sub(target.back());
        if (!k) return ERROR_FILE_NOT_FOUND;
        // Keys with the seeded id cannot be deleted by name, with or without `tree`.
        if (k->id == kSeededId) return ERROR_ACCESS_DENIED;
        if (!tree && !k->subkeys.empty()) return ERROR_ACCESS_DENIED;
        // Frees the key and everything below it, so `k` must not be used from here on.
        parent->subkeys.erase(target.back());
        parent->written = fs::NowFileTime();
        changed = true;
        return ERROR_SUCCESS;
    });
}
}  // namespace

// Null is an error, but an empty string deletes hKey itself.
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    return DeleteKey(hKey, lpSubKey, false);
}

// With a sub-key path that key goes as well. Without one, hKey is emptied but stays, and handles
// to it remain valid.
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    if (lpSubKey && !SplitPath(lpSubKey).empty()) return DeleteKey(hKey, lpSubKey, true);
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    LSTATUS status = ERROR_SUCCESS;
    ref = Concrete(ref, &status);
    if (!ref) return status;
    return Mutate(ref->hive, [&](HiveData& h, bool& changed) -> LSTATUS {
        Key* k = Find(h, *ref);
        if (!k) return ERROR_KEY_DELETED;
        if (k->values.empty() && k->subkeys.empty()) return ERROR_SUCCESS;
        k->values.clear();
        k->subkeys.clear();
        // Clearing a hive's root takes its seeded keys too, so they are put back within the same
        // change.
        if (k == h.root.get()) Seed(h, ref->hive);
        k->written = fs::NowFileTime();
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                      LPWSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    // Holds the hive data that `subs` points into until the name has been copied.
    std::vector<std::shared_ptr<const HiveData>> snaps;
    std::vector<const Key*> subs;
    if (ref->hive == kClassesRoot) {
        if (!ref->path.empty() && ClassesHolder(ref->path) < 0) return ERROR_KEY_DELETED;
        subs = ClassesSubkeys(ref->path, snaps);
    } else {
        snaps.push_back(Snapshot(ref->hive));
        const Key* k = Find(*snaps.back(), *ref);
        if (!k) return ERROR_KEY_DELETED;
        if (dwIndex < k->subkeys.size()) {
            auto it = k->subkeys.begin();
            std::advance(it, dwIndex);
            // Filled with nulls up to dwIndex so that both branches are read as subs[dwIndex]:
            // index 2 gives null, null, third key. Past the end `subs` stays empty and the test
            // below answers.
            subs.assign(dwIndex, nullptr);
            subs.push_back(it->second.get());
        }
    }
    if (dwIndex >= subs.size()) return ERROR_NO_MORE_ITEMS;
    const Key& sub = *subs[dwIndex];
    // Sizes count characters. A name of 5 needs room for 6 with its null, and 5 is returned; when
    // the room is too small the count is left as it was.
    if (*lpcchName <= sub.name.size()) return ERROR_MORE_DATA;
    wmemcpy(lpName, sub.name.c_str(), sub.name.size() + 1);
    *lpcchName = static_cast<DWORD>(sub.name.size());
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = sub.written;
    return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD /*lpReserved*/,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    LSTATUS status = ERROR_SUCCESS;
    ref = Concrete(ref, &status);
    // The view's root without classes enumerates as a key with no values.
    if (!ref) return status ? status : ERROR_NO_MORE_ITEMS;
    auto snap = Snapshot(ref->hive);
    const Key* k = Find(*snap, *ref);
    if (!k) return ERROR_KEY_DELETED;
    if (dwIndex >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = k->values[dwIndex];
    if (*lpcchValueName <= v.name.size()) return ERROR_MORE_DATA;
    // The name goes out before the data's size is tested. After ERROR_MORE_DATA for the data,
    // *lpcchValueName already holds the length without the null, so a caller must set it again
    // before it retries.
    wmemcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(v.name.size());
    if (lpType) *lpType = v.type;
    DWORD size = static_cast<DWORD>(v.data.size());
    if (lpData) {
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(lpData, v.data.data(), size);
    }
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         LPFILETIME lpftLastWriteTime) {
    auto ref = Resolve(hKey);
    if (!ref) return ERROR_INVALID_HANDLE;
    if (!(ref->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    std::vector<std::shared_ptr<const HiveData>> snaps;
    std::vector<const Key*> subs;
    // Gathered before `ref` is replaced by the holder's key, because the union needs the path
    // within the view. Values and write time below come from the holder alone.
    if (ref->hive == kClassesRoot) subs = ClassesSubkeys(ref->path, snaps);
    LSTATUS status = ERROR_SUCCESS;
    const bool view = ref->hive == kClassesRoot;
    ref = Concrete(ref, &status);
    if (!ref && status) return status;
    // Lets that root be reported as a key with no values and no sub-keys instead of an error.
    static const Key kEmpty;  // the view's root while neither hive has classes
    auto snap = ref ? Snapshot(ref->hive) : nullptr;
    const Key* k = ref ? Find(*snap, *ref) : &kEmpty;
    if (!k) return ERROR_KEY_DELETED;
    if (!view)
        for (const auto& [f, s] : k->subkeys) subs.push_back(s.get());
    DWORD maxSub = 0, maxName = 0, maxData = 0;
    // Name lengths are in characters without the null, so a buffer for RegEnumKeyExW or
    // RegEnumValueW needs one more; the largest data size is in bytes.
    for (const Key* s : subs) maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(s->name.size()));
    for (const auto& v : k->values) {
        maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
        maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
    }
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(subs.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = static_cast<DWORD>(k->values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = k->written;
    return ERROR_SUCCESS;
}
