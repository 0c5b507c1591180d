#include "Platform/System/Security.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"

using vemo::platform::security::Entry;

// A list: its entries in one LocalAlloc block.
struct _ACL {
    int count;
    Entry entries[1];
};

namespace {

std::string LogPath() { return vemo::platform::RootDir() + "/security.log"; }

PACL MakeList(const std::vector<Entry>& entries) {
    const size_t bytes = sizeof(_ACL) + sizeof(Entry) * (entries.empty() ? 0 : entries.size() - 1);
    auto* acl = static_cast<PACL>(LocalAlloc(0, bytes));
    if (!acl) return nullptr;
    acl->count = static_cast<int>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) acl->entries[i] = entries[i];
    return acl;
}

// The normalised Linux form of a path, for comparing recorded lines.
std::string Canonical(const std::wstring& path) {
    std::error_code ec;
    const std::filesystem::path native = vemo::platform::NativePath(path);
    auto p = std::filesystem::weakly_canonical(native, ec);
    return ec ? native.lexically_normal().string() : p.string();
}

struct Line {
    std::string path;
    Entry entry;
};

std::vector<Line> Recorded() {
    std::vector<Line> lines;
    std::ifstream in(LogPath());
    for (std::string text; std::getline(in, text);) {
        std::vector<std::string> f;
        std::stringstream split(text);
        for (std::string part; std::getline(split, part, '\t');) f.push_back(part);
        if (f.size() < 5) continue;
        Line l;
        l.path = f[0];
        const std::wstring trustee = vemo::text::Utf8ToWide(f[1]);
        std::wcsncpy(l.entry.trustee, trustee.c_str(), 63);
        l.entry.mask = static_cast<DWORD>(std::strtoul(f[2].c_str(), nullptr, 16));
        l.entry.inheritance = static_cast<DWORD>(std::strtoul(f[3].c_str(), nullptr, 10));
        l.entry.mode = f[4] == "deny" ? DENY_ACCESS : GRANT_ACCESS;
        lines.push_back(l);
    }
    return lines;
}

}  // namespace

namespace vemo::platform::security {

int EntryCount(const ACL* acl) { return acl ? acl->count : 0; }
const Entry* EntryAt(const ACL* acl, int index) {
    return acl && index >= 0 && index < acl->count ? &acl->entries[index] : nullptr;
}

}  // namespace vemo::platform::security

DWORD GetNamedSecurityInfoW(LPCWSTR objectName, SE_OBJECT_TYPE type, DWORD info, PSID* owner, PSID* group,
                            PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
    if (owner) *owner = nullptr;
    if (group) *group = nullptr;
    if (sacl) *sacl = nullptr;
    if (descriptor) *descriptor = nullptr;
    if (dacl) *dacl = nullptr;
    if (!objectName || type != SE_FILE_OBJECT || !(info & DACL_SECURITY_INFORMATION)) return ERROR_INVALID_PARAMETER;
    struct stat st;
    if (stat(vemo::platform::NativePath(objectName).c_str(), &st) != 0)
        return errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    const std::string path = Canonical(objectName);
    std::vector<Entry> entries;
    for (const Line& l : Recorded()) {
        if (l.path == path) {
            entries.push_back(l.entry);
        } else if (l.entry.inheritance != NO_INHERITANCE && path.size() > l.path.size() &&
                   path.compare(0, l.path.size(), l.path) == 0 && path[l.path.size()] == '/') {
            Entry e = l.entry;
            e.inherited = true;
            entries.push_back(e);
        }
    }
    PACL list = MakeList(entries);
    if (!list) return ERROR_NOT_ENOUGH_MEMORY;
    if (dacl) *dacl = list;
    // The descriptor is the block that holds the list; freeing it frees both.
    if (descriptor) *descriptor = list;
    else if (!dacl) LocalFree(list);
    return ERROR_SUCCESS;
}

DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL oldAcl, PACL* newAcl) {
    if (!newAcl || (count > 0 && !entries)) return ERROR_INVALID_PARAMETER;
    std::vector<Entry> merged;
    for (int i = 0; oldAcl && i < oldAcl->count; ++i)
        if (!oldAcl->entries[i].inherited) merged.push_back(oldAcl->entries[i]);
    for (ULONG i = 0; i < count; ++i) {
        const EXPLICIT_ACCESS_W& a = entries[i];
        if (a.Trustee.TrusteeForm != TRUSTEE_IS_NAME || !a.Trustee.ptstrName) return ERROR_INVALID_PARAMETER;
        Entry e;
        e.mask = a.grfAccessPermissions;
        e.mode = a.grfAccessMode == DENY_ACCESS ? DENY_ACCESS : GRANT_ACCESS;
        e.inheritance = a.grfInheritance;
        std::wcsncpy(e.trustee, a.Trustee.ptstrName, 63);
        bool replaced = false;
        for (Entry& old : merged)
            if (std::wcscmp(old.trustee, e.trustee) == 0 && old.mode == e.mode) old = e, replaced = true;
        if (!replaced) merged.push_back(e);
    }
    *newAcl = MakeList(merged);
    return *newAcl ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

DWORD SetNamedSecurityInfoW(LPWSTR objectName, SE_OBJECT_TYPE type, DWORD info, PSID /*owner*/, PSID /*group*/,
                            PACL dacl, PACL /*sacl*/) {
    if (!objectName || type != SE_FILE_OBJECT || !(info & DACL_SECURITY_INFORMATION) || !dacl)
        return ERROR_INVALID_PARAMETER;
    struct stat st;
    if (stat(vemo::platform::NativePath(objectName).c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
    const std::string path = Canonical(objectName);
    const char* mode = (info & PROTECTED_DACL_SECURITY_INFORMATION) ? "protected" : "unprotected";
    FILE* log = std::fopen(LogPath().c_str(), "a");
    if (!log) return ERROR_ACCESS_DENIED;
    flock(fileno(log), LOCK_EX);
    for (int i = 0; i < dacl->count; ++i) {
        const Entry& e = dacl->entries[i];
        if (e.inherited) continue;
        std::fprintf(log, "%s\t%s\t%08lX\t%lu\t%s\t%s\n", path.c_str(), vemo::text::WideToUtf8(e.trustee).c_str(),
                     static_cast<unsigned long>(e.mask), static_cast<unsigned long>(e.inheritance),
                     e.mode == DENY_ACCESS ? "deny" : "grant", mode);
    }
    std::fclose(log);
    return ERROR_SUCCESS;
}
