#include "Platform/System/Resource.h"

#include <wctype.h>

#include <list>
#include <mutex>
#include <string>

#include "Platform/System/Error.h"
#include "Platform/System/SysInfo.h"

namespace {

struct Entry {
    HMODULE module;
    std::wstring type;  // upper case
    std::wstring name;  // upper case; "#<id>" for ids
    const void* data;
    DWORD size;
};

std::mutex& Lock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Entries are never removed, so their addresses serve as HRSRC values.
std::list<Entry>& Entries() {
    static std::list<Entry>* e = new std::list<Entry>;
    return *e;
}

std::wstring Upper(const wchar_t* s) {
    std::wstring out = s ? s : L"";
    for (wchar_t& c : out) c = static_cast<wchar_t>(towupper(static_cast<wint_t>(c)));
    return out;
}

std::wstring NameKey(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] == L'#') return L"#" + std::to_wstring(std::wcstoul(name + 1, nullptr, 10));
    return Upper(name);
}

void Add(const void* data, size_t size, const wchar_t* type, std::wstring name) {
    HMODULE module = vemo::platform::ModuleHandleOfAddress(data);
    if (!module) module = GetModuleHandleW(nullptr);  // data made at run time
    std::lock_guard<std::mutex> lock(Lock());
    const std::wstring t = Upper(type);
    for (Entry& e : Entries()) {
        if (e.module == module && e.type == t && e.name == name) {
            e.data = data;
            e.size = static_cast<DWORD>(size);
            return;
        }
    }
    Entries().push_back({module, t, std::move(name), data, static_cast<DWORD>(size)});
}

Entry* Find(HRSRC resource) {
    for (Entry& e : Entries())
        if (reinterpret_cast<HRSRC>(&e) == resource) return &e;
    return nullptr;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    if (!module) module = GetModuleHandleW(nullptr);
    if (!name || !type || IS_INTRESOURCE(type)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const std::wstring t = Upper(type), n = NameKey(name);
    std::lock_guard<std::mutex> lock(Lock());
    bool typeSeen = false;
    for (Entry& e : Entries()) {
        if (e.module != module || e.type != t) continue;
        typeSeen = true;
        if (e.name == n) return reinterpret_cast<HRSRC>(&e);
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    std::lock_guard<std::mutex> lock(Lock());
    Entry* e = Find(resource);
    if (!e) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return const_cast<void*>(e->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    std::lock_guard<std::mutex> lock(Lock());
    Entry* e = Find(resource);
    if (!e) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return e->size;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

namespace vemo::platform {

void RegisterResource(const void* data, size_t size, const wchar_t* type, const wchar_t* name) {
    Add(data, size, type, NameKey(name));
}

void RegisterResource(const void* data, size_t size, const wchar_t* type, WORD id) {
    Add(data, size, type, L"#" + std::to_wstring(id));
}

}  // namespace vemo::platform
