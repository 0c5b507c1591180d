// Module resources: registered entries and the ".vemo_rsrc" sections of module files, data
// modules, and the string tables.
#include "Platform/System/Resource.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/System/Bitness.h"
#include "Platform/System/Error.h"
#include "Platform/System/ModuleFile.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace {

using vemo::platform::detail::ModuleFile;
using vemo::platform::detail::ModuleFileResult;

// Type and name are stored in the form Key makes, so a lookup compares plain strings whether the
// caller gave an id or a text. The entry's own address is handed out as its HRSRC, so an entry
// must never move.
struct Entry {
    HMODULE module;
    std::wstring type;  // upper case; "#<id>" for ids
    std::wstring name;  // upper case; "#<id>" for ids
    // Registered entries have language 0.
    WORD language;
    const void* data;
    DWORD size;
    bool fromSection = false;
};

// A module opened as data: its handle is the record's address with the low bit set (loaded
// modules are page-aligned).
struct DataModule {
    std::string path;
    int references = 1;
};

// What is remembered of one read of a module's file. `file` owns the section bytes that the
// entries' `data` points into, so it must live as long as the entries do.
struct ModuleState {
    bool scanned = false;
    ModuleFileResult result = ModuleFileResult::NoSection;
    std::unique_ptr<ModuleFile> file;
};

struct State {
    // Not recursive: the ...Locked functions expect it to be held already, and it must not be held
    // while code of a module or a callback runs, since that may call back into these functions.
    std::mutex lock;
    std::list<Entry> entries;  // never removed, so their addresses serve as HRSRC values
    // ScanLocked returns references into this map; they stay valid because a std::map does not
    // move its elements when others are added.
    std::map<HMODULE, ModuleState> modules;
    std::map<std::string, DataModule*> dataByPath;
    std::map<HMODULE, std::pair<void*, int>> loaded;  // LoadLibraryW: base -> dlopen handle, count
    std::map<std::pair<HMODULE, UINT>, std::wstring> strings;  // LoadStringW's converted texts
};

// Made at the first use and never destroyed, so a module's static constructors can register
// resources before this file's own statics would be ready, and late calls at exit still find the
// state whole.
State& S() {
    static State* s = new State;
    return *s;
}

std::wstring Upper(const wchar_t* s) {
    std::wstring out = s ? s : L"";
    for (wchar_t& c : out) c = static_cast<wchar_t>(towupper(static_cast<wint_t>(c)));
    return out;
}

// Brings the spellings of one id to one key: MAKEINTRESOURCEW(7), L"#7" and L"#007" all become
// "#7", while L"png" becomes "PNG". `name` must not be null, since a null pointer would count as
// id 0.
std::wstring Key(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] == L'#') return L"#" + std::to_wstring(std::wcstoul(name + 1, nullptr, 10));
    return Upper(name);
}

bool IsDataModule(HMODULE m) { return (reinterpret_cast<ULONG_PTR>(m) & 1) != 0; }
DataModule* DataOf(HMODULE m) { return reinterpret_cast<DataModule*>(reinterpret_cast<ULONG_PTR>(m) & ~ULONG_PTR{1}); }

std::string ModulePathLocked(HMODULE module) {
    if (IsDataModule(module)) return DataOf(module)->path;
    if (module == GetModuleHandleW(nullptr)) return vemo::text::WideToUtf8(vemo::platform::ExecutablePath());
    return vemo::text::WideToUtf8(vemo::platform::ModuleOfAddress(module));
}

// Reads the module's section once and files its resources as entries.
ModuleState& ScanLocked(HMODULE module) {
    // The mark is set before the file is read, so a failed read is remembered too and the file is
    // not opened again at the next lookup; the result stays in `m` for MissingErrorLocked.
    ModuleState& m = S().modules[module];
    if (m.scanned) return m;
    m.scanned = true;
    m.file = std::make_unique<ModuleFile>();
    const std::string path = ModulePathLocked(module);
    m.result = path.empty() ? ModuleFileResult::NotFound : vemo::platform::detail::ReadModuleFile(path, *m.file);
    if (m.result != ModuleFileResult::Ok) return m;
    for (const auto& r : m.file->resources) {
        Entry e;
        e.module = module;
        // An id of 0 means that the text applies. A type id of 3 becomes "#3", the key that
        // Key(RT_ICON) gives.
        e.type = r.typeId ? L"#" + std::to_wstring(r.typeId) : r.typeName;
        e.name = r.nameId ? L"#" + std::to_wstring(r.nameId) : r.name;
        e.language = r.language;
        // A pointer into the bytes that m.file holds, not a copy.
        e.data = m.file->section.data() + r.offset;
        e.size = r.size;
        e.fromSection = true;
        S().entries.push_back(std::move(e));
    }
    return m;
}

// Chooses the error for a failed lookup. A module without a single entry, registered or read, gets
// the "no data" error, or the bad format error if its file is not ELF; otherwise the answer
// depends on whether the wanted type was met.
DWORD MissingErrorLocked(HMODULE module, bool typeSeen) {
    const ModuleState& m = ScanLocked(module);
    bool any = false;
    for (const Entry& e : S().entries)
        if (e.module == module) {
            any = true;
            break;
        }
    if (!any) return m.result == ModuleFileResult::NotElf ? ERROR_BAD_EXE_FORMAT : ERROR_RESOURCE_DATA_NOT_FOUND;
    return typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
}

// Compares addresses and never reads through `resource`, so a handle that belongs to no entry
// gives null instead of a wild read.
Entry* Find(HRSRC resource) {
    for (Entry& e : S().entries)
        if (reinterpret_cast<HRSRC>(&e) == resource) return &e;
    return nullptr;
}

// The owner is worked out from the address of `data`, so a registration need not know its module's
// handle. `name` must already be a key; `type` is turned into one here.
void Add(const void* data, size_t size, const wchar_t* type, std::wstring name) {
    HMODULE module = vemo::platform::ModuleHandleOfAddress(data);
    if (!module) module = GetModuleHandleW(nullptr);  // data made at run time
    std::lock_guard<std::mutex> lock(S().lock);
    const std::wstring t = Key(type);
    for (Entry& e : S().entries) {
        // Updated in place, so an HRSRC given out earlier stays valid and now leads to the new
        // data.
        if (e.module == module && e.type == t && e.name == name) {
            e.data = data;
            e.size = static_cast<DWORD>(size);
            return;
        }
    }
    // Registered entries come before the section's, which are filed on the first lookup.
    auto at = S().entries.begin();
    while (at != S().entries.end() && !(at->module == module && at->fromSection)) ++at;
    // Lookups take the first match in list order, so a place before the module's first section
    // entry makes the registered one win. With no section entries filed yet, `at` is the end of
    // the list.
    S().entries.insert(at, {module, t, std::move(name), 0, data, static_cast<DWORD>(size), false});
}

// Walks the list once and notes how far the match got, which decides the error: type, then name,
// then language. If a name exists only in language 7 and language 9 is asked for, the error is
// ERROR_RESOURCE_LANG_NOT_FOUND. The caller holds the lock.
HRSRC FindLocked(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, bool anyLanguage) {
    if (!module) module = GetModuleHandleW(nullptr);
    if (!name || !type) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    // Must come before the walk, as it files the section's entries at the first lookup.
    ScanLocked(module);
    const std::wstring t = Key(type), n = Key(name);
    bool typeSeen = false, nameSeen = false;
    for (Entry& e : S().entries) {
        if (e.module != module || e.type != t) continue;
        typeSeen = true;
        if (e.name != n) continue;
        nameSeen = true;
        if (anyLanguage || language == 0 || e.language == language) return reinterpret_cast<HRSRC>(&e);
    }
    SetLastError(nameSeen ? ERROR_RESOURCE_LANG_NOT_FOUND : MissingErrorLocked(module, typeSeen));
    return nullptr;
}

// One record for each path text: opening the same path again returns the same handle with a higher
// count, so its section is not read and filed a second time.
HMODULE OpenData(const std::string& path) {
    std::lock_guard<std::mutex> lock(S().lock);
    auto it = S().dataByPath.find(path);
    if (it != S().dataByPath.end()) {
        ++it->second->references;
        return reinterpret_cast<HMODULE>(reinterpret_cast<ULONG_PTR>(it->second) | 1);
    }
    // Records stay (their resources may still be in use); a closed one is opened again.
    auto* d = new DataModule{path, 1};
    S().dataByPath[path] = d;
    return reinterpret_cast<HMODULE>(reinterpret_cast<ULONG_PTR>(d) | 1);
}

}  // namespace

// Finds and examines the file first, then either opens it as data or loads its code. The second
// parameter is ignored.
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A bare file name is looked for beside the program first, then in the current folder, as
    // Windows does; in each place a name without an extension is tried with the library's.
    const std::wstring given = fileName;
    std::vector<std::string> places;
    if (given.find_first_of(L"\\/") == std::wstring::npos)
        places.push_back(vemo::platform::NativePath(vemo::platform::ExecutableDir() + L"/" + given));
    places.push_back(vemo::platform::NativePath(vemo::platform::FullPath(fileName)));
    std::string path;
    ModuleFile file;
    ModuleFileResult r = ModuleFileResult::NotFound;
    for (const std::string& place : places) {
        const size_t slash = place.rfind('/');
        // Only a dot after the last slash counts, so a dot in a folder's name does not matter:
        // "/opt/my.app/icons" is tried as it is and then as "/opt/my.app/icons.so".
        const bool bare = place.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos;
        for (const std::string& candidate : bare ? std::vector<std::string>{place, place + ".so"}
                                                 : std::vector<std::string>{place}) {
            file = ModuleFile();
            r = vemo::platform::detail::ReadModuleFile(candidate, file);
            path = candidate;
            // Any file that exists ends the search, even one that is not a module; a later place
            // is not tried in its stead.
            if (r != ModuleFileResult::NotFound) break;
        }
        if (r != ModuleFileResult::NotFound) break;
    }
    if (r == ModuleFileResult::NotFound) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (r == ModuleFileResult::NotElf) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    const bool asData = (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                                  LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE)) != 0;
    // A resource pack (resources and no functions) never runs: it is opened as data.
    if (asData || (r == ModuleFileResult::Ok && !file.exportsCode)) return OpenData(path);

    // Called without the lock, because the module's static constructors run inside dlopen and may
    // call RegisterResource, which takes it. RTLD_NOW makes an unresolved function fail here and
    // not at its first call.
    void* h = dlopen(path.c_str(), RTLD_NOW);
    if (!h) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    link_map* map = nullptr;
    if (dlinfo(h, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        dlclose(h);
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    // The handle has to be the value that ModuleHandleOfAddress gives for the module's own data;
    // otherwise resources that the module registers would be filed under a different handle from
    // the one returned here.
    HMODULE base = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(map->l_addr));
    if (!base) base = reinterpret_cast<HMODULE>(map->l_addr);
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(S().lock);
        // A new slot starts as a null handle with count 0. Two loads of one module leave one
        // dlopen handle and a count of 2, so the second FreeLibrary is the one that unloads it.
        auto& slot = S().loaded[base];
        if (slot.first) dlclose(h);  // dlopen counts too: keep one handle and our own count
        else slot.first = h, first = true;
        ++slot.second;
    }
    // The module's entry point, as the loader calls it: at its first load, with its handle.
    using EntryPoint = BOOL (*)(HINSTANCE, DWORD, LPVOID);
    // Runs with the lock released, so DllMain may itself look up resources or load modules.
    if (auto entry = first ? reinterpret_cast<EntryPoint>(dlsym(h, "DllMain")) : nullptr;
        entry && !entry(base, DLL_PROCESS_ATTACH, nullptr)) {
        {
            std::lock_guard<std::mutex> lock(S().lock);
            auto it = S().loaded.find(base);
            // Takes back this load's count, so that a module which refused to start does not stay
            // listed as loaded.
            if (it != S().loaded.end() && --it->second.second == 0) S().loaded.erase(it);
        }
        dlclose(h);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return base;
}

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE module) {
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A unique_lock, because it has to be released before DllMain is called below.
    std::unique_lock<std::mutex> lock(S().lock);
    if (IsDataModule(module)) {
        DataModule* d = DataOf(module);
        // The handle is first looked for among the known records and only then read through. The
        // record stays in the map even at count 0, so the resource pointers taken from it remain
        // usable.
        for (auto& [path, record] : S().dataByPath)
            if (record == d) {
                if (d->references > 0) --d->references;
                return TRUE;
            }
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto it = S().loaded.find(module);
    if (it == S().loaded.end()) return TRUE;  // a module the process loaded itself
    if (--it->second.second == 0) {
        // Its resources stay readable: they were copied from the file.
        void* h = it->second.first;
        // Taken out of the map while the lock is still held, so GetProcAddress can no longer hand
        // out functions of a module that is about to go; `h` was saved above for the last steps.
        S().loaded.erase(it);
        using EntryPoint = BOOL (*)(HINSTANCE, DWORD, LPVOID);
        if (auto entry = reinterpret_cast<EntryPoint>(dlsym(h, "DllMain"))) {
            lock.unlock();
            // Has to come before dlclose, which may unmap the code of the entry point.
            entry(module, DLL_PROCESS_DETACH, nullptr);
        }
        dlclose(h);
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (module && module == vemo::platform::SystemModuleHandle()) {
        // The system module is served by name only; an ordinal counts as not found.
        void* f = procName && !IS_INTRESOURCE(procName) ? vemo::platform::SystemModuleFunction(procName) : nullptr;
        if (!f) SetLastError(ERROR_PROC_NOT_FOUND);
        return reinterpret_cast<FARPROC>(f);
    }
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(S().lock);
        // Modules opened as data and a null module take the end iterator, so they leave `handle`
        // null and get ERROR_INVALID_HANDLE below.
        auto it = module && !IsDataModule(module) ? S().loaded.find(module) : S().loaded.end();
        if (it != S().loaded.end()) handle = it->second.first;
    }
    if (!handle || !procName) {
        SetLastError(handle ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Ordinal 5 is looked up as the symbol "vemo_ordinal_5".
    const std::string symbol = IS_INTRESOURCE(procName)
                                   ? "vemo_ordinal_" + std::to_string(reinterpret_cast<ULONG_PTR>(procName))
                                   : std::string(procName);
    void* f = dlsym(handle, symbol.c_str());
    if (!f) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(f);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    std::lock_guard<std::mutex> lock(S().lock);
    // FindLocked takes the type before the name, the reverse of this function's parameters.
    return FindLocked(module, type, name, 0, true);
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    std::lock_guard<std::mutex> lock(S().lock);
    return FindLocked(module, type, name, language, false);
}

// The entry alone identifies the data, so the module is ignored. The result is the data's own
// address, which is why LockResource just returns its argument. Treat the bytes as read-only
// although the pointer is not const.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    std::lock_guard<std::mutex> lock(S().lock);
    Entry* e = Find(resource);
    if (!e) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return const_cast<void*>(e->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    std::lock_guard<std::mutex> lock(S().lock);
    Entry* e = Find(resource);
    if (!e) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return e->size;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

namespace {

// A key back as a resource name argument: an id, or the text (kept alive in `keep`).
LPWSTR AsArgument(const std::wstring& key, std::wstring& keep) {
    // An id travels as a small pointer value. A text is copied into `keep`, so the pointer is good
    // only as long as the caller's `keep`, here one callback.
    if (!key.empty() && key[0] == L'#') return MAKEINTRESOURCEW(std::wcstoul(key.c_str() + 1, nullptr, 10));
    keep = key;
    return keep.data();
}

}  // namespace

// ListResources copies its list and releases the lock before the first callback, so `proc` may
// call the functions of this file. Types come in the order they are first met, and TRUE is
// returned even when the callback stops early.
BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW proc, LONG_PTR param) {
    std::vector<vemo::platform::ResourceInfo> all;
    if (!proc || !vemo::platform::ListResources(module, all)) return FALSE;
    std::vector<std::wstring> types;
    for (const auto& r : all)
        if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
    for (const std::wstring& t : types) {
        std::wstring keep;
        if (!proc(module ? module : GetModuleHandleW(nullptr), AsArgument(t, keep), param)) break;
    }
    return TRUE;
}

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param) {
    std::vector<vemo::platform::ResourceInfo> all;
    if (!proc || !type || !vemo::platform::ListResources(module, all)) return FALSE;
    const std::wstring t = Key(type);
    std::vector<std::wstring> names;
    for (const auto& r : all)
        if (r.type == t && std::find(names.begin(), names.end(), r.name) == names.end()) names.push_back(r.name);
    if (names.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    for (const std::wstring& n : names) {
        std::wstring keep;
        // The callback receives the caller's own `type` argument, not its key.
        if (!proc(module ? module : GetModuleHandleW(nullptr), type, AsArgument(n, keep), param)) break;
    }
    return TRUE;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HMODULE module = instance ? instance : GetModuleHandleW(nullptr);
    std::lock_guard<std::mutex> lock(S().lock);
    auto key = std::make_pair(module, id);
    auto cached = S().strings.find(key);
    if (cached == S().strings.end()) {
        // Blocks are numbered from 1: string 37 is in block (37 >> 4) + 1 = 3, at position 37 & 15
        // = 5. FindLocked is called directly because FindResourceW would lock the mutex a second
        // time.
        HRSRC r = FindLocked(module, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1), 0, true);
        Entry* e = r ? Find(r) : nullptr;
        if (!e) {
            if (size > 0) buffer[0] = 0;
            return 0;
        }
        // 16 counted UTF-16 strings; the block's own sizes are checked as they are walked.
        const auto* p = static_cast<const uint8_t*>(e->data);
        size_t at = 0;
        std::wstring text;
        bool found = false;
        // Each string is a two-byte little-endian length in UTF-16 units followed by the text. The
        // loop condition keeps `at` within the block, so the subtraction in the length check
        // cannot wrap; a length that runs past the end stops the walk and the string counts as
        // missing.
        for (UINT i = 0; i < 16 && at + 2 <= e->size; ++i) {
            const size_t units = p[at] | (p[at + 1] << 8);
            at += 2;
            if (units * 2 > e->size - at) break;
            if (i == (id & 15)) {
                text = vemo::text::DecodeUtf16LE(p + at, units);
                found = true;
                break;
            }
            at += units * 2;
        }
        // A zero length marks an unused position in the block, so an empty string is reported as
        // not found and is not cached.
        if (!found || text.empty()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            if (size > 0) buffer[0] = 0;
            return 0;
        }
        // Entries of this map are not erased, so the pointer handed out for size 0 stays valid.
        cached = S().strings.emplace(key, std::move(text)).first;
    }
    const std::wstring& s = cached->second;
    if (size == 0) {
        *reinterpret_cast<const wchar_t**>(buffer) = s.c_str();
        return static_cast<int>(s.size());
    }
    // With size 5, "Settings" is cut to "Sett" plus the terminator and the result is 4; with size
    // 1 only the terminator is written.
    const size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
    std::copy(s.begin(), s.begin() + static_cast<long>(n), buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

namespace vemo::platform {

void RegisterResource(const void* data, size_t size, const wchar_t* type, const wchar_t* name) {
    Add(data, size, type, Key(name));
}

void RegisterResource(const void* data, size_t size, const wchar_t* type, WORD id) {
    // The same form that Key gives for an id, so this entry is found through MAKEINTRESOURCEW(id).
    Add(data, size, type, L"#" + std::to_wstring(id));
}

bool ListResources(HMODULE module, std::vector<ResourceInfo>& out) {
    out.clear();
    if (!module) module = GetModuleHandleW(nullptr);
    std::lock_guard<std::mutex> lock(S().lock);
    ScanLocked(module);
    for (Entry& e : S().entries)
        if (e.module == module) out.push_back({e.type, e.name, e.language, e.size, reinterpret_cast<HRSRC>(&e)});
    if (out.empty()) {
        // No entry exists at this point, so the type flag passed here does not affect the error.
        SetLastError(MissingErrorLocked(module, false));
        return false;
    }
    return true;
}

bool ReadResourceUrl(const std::wstring& url, std::vector<unsigned char>& bytes) {
    bytes.clear();
    static const std::wstring kScheme = L"res://";
    if (url.size() <= kScheme.size() || Upper(url.substr(0, kScheme.size()).c_str()) != L"RES://") return false;
    std::wstring rest = url.substr(kScheme.size());
    std::vector<std::wstring> parts;
    size_t start = 0;
    // "app/5" gives two parts, an HTML page by id; "app/png/logo" gives three, with the type in
    // the middle. A rest without a slash gives one part and is refused.
    for (;;) {
        const size_t slash = rest.find(L'/', start);
        parts.push_back(rest.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start));
        if (slash == std::wstring::npos) break;
        start = slash + 1;
    }
    if (parts.size() < 2 || parts.size() > 3 || parts[0].empty()) return false;
    // The module by its file name only: an address never names a path.
    const std::wstring moduleName = parts[0];
    if (moduleName.find_first_of(L"\\") != std::wstring::npos || moduleName == L"." || moduleName == L"..")
        return false;
    // Digits alone mean an id. Other text is copied to `keep` and pointed to there, so type and
    // name each need a string of their own that outlives the lookup.
    auto idOrName = [](const std::wstring& s, std::wstring& keep) -> LPCWSTR {
        if (!s.empty() && s.find_first_not_of(L"0123456789") == std::wstring::npos)
            return MAKEINTRESOURCEW(std::wcstoul(s.c_str(), nullptr, 10));
        keep = s;
        return keep.c_str();
    };
    std::wstring keepType, keepName;
    LPCWSTR type = parts.size() == 3 ? idOrName(parts[1], keepType) : RT_HTML;
    LPCWSTR name = idOrName(parts.back(), keepName);
    if (!name[0] && !IS_INTRESOURCE(name)) return false;

    std::wstring bare = Upper(moduleName.c_str());
    // If the program file is "viewer", both "Viewer" and "viewer.exe" match it. A name that is
    // just ".exe" is left as it is.
    if (bare.size() > 4 && bare.compare(bare.size() - 4, 4, L".EXE") == 0) bare.resize(bare.size() - 4);
    const std::wstring program = ExecutablePath();
    std::wstring programName = Upper(program.substr(program.rfind(L'/') + 1).c_str());
    HMODULE module = nullptr;
    bool opened = false;
    if (bare == programName) {
        module = GetModuleHandleW(nullptr);
    } else if (!(module = GetModuleHandleW(moduleName.c_str()))) {
        // The full path holds a slash, so LoadLibraryExW does not go on to search the current
        // folder, and the data flag keeps an address from running the module's code.
        module = LoadLibraryExW((ExecutableDir() + L"/" + moduleName).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        opened = module != nullptr;
    }
    if (!module) return false;
    HRSRC r = FindResourceW(module, name, type);
    if (r) {
        const auto* p = static_cast<const unsigned char*>(LockResource(LoadResource(module, r)));
        // The bytes are copied out before the module is released. An empty resource gives true
        // with no bytes.
        bytes.assign(p, p + SizeofResource(module, r));
    }
    // Only a module opened above is released; one that was already in the process keeps its count.
    if (opened) FreeLibrary(module);
    return r != nullptr;
}

}  // namespace vemo::platform
