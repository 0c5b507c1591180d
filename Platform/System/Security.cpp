/*
 * Translates between Windows-style entry lists and the POSIX lists that libacl reads and writes on
 * files and folders. Reading turns a libacl list into Items, limits their rights with RightsOf and
 * packs the resulting Entry values with MakeList; writing takes each Entry through Resolve,
 * PermsOf and SetIn. A caller usually reads a list, merges entries into a new one with
 * SetEntriesInAclW and sets that. The inherited mark made while reading ties the three together:
 * the merge drops marked entries and the setter skips them.
 */
#include "Platform/System/Security.h"

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <strings.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"

using vemo::platform::security::Entry;

// A list: its entries in one LocalAlloc block.
struct _ACL {
    int count;
    Entry entries[1];
};

namespace {
namespace security_acl {

std::string LogPath() { return vemo::platform::RootDir() + "/security.log"; }

PACL MakeList(const std::vector<Entry>& entries) {
    // The struct already holds one entry, so three entries add the size of two more. The empty
    // case is handled apart because size() - 1 would wrap around there; its one slot is left
    // unused and count is 0.
    const size_t bytes = sizeof(_ACL) + sizeof(Entry) * (entries.empty() ? 0 : entries.size() - 1);
    auto* acl = static_cast<PACL>(LocalAlloc(0, bytes));
    if (!acl) return nullptr;
    acl->count = static_cast<int>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) acl->entries[i] = entries[i];
    return acl;
}

// The normalised Linux form of a path.
std::string Canonical(const std::wstring& path) {
    // Links in the existing part of the path are resolved, so the parent folder taken from the
    // result is that of the real object. If resolving fails, the path is only tidied as text.
    std::error_code ec;
    const std::filesystem::path native = vemo::platform::NativePath(path);
    auto p = std::filesystem::weakly_canonical(native, ec);
    return ec ? native.lexically_normal().string() : p.string();
}

// A trustee as a POSIX entry: its tag and, for a named account or group, its id.
struct Who {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    id_t id = 0;
};

// The three fixed names are tried first and stand for base entries, which carry no id. They are
// the same names GetNamedSecurityInfoW writes for those entries, so a list read there resolves
// back to the entries it came from. A name held by both an account and a group gives the account.
bool Resolve(const wchar_t* trustee, Who& who) {
    const std::string name = vemo::text::WideToUtf8(trustee);
    const struct {
        const char* name;
        acl_tag_t tag;
    } kWellKnown[] = {{"EVERYONE", ACL_OTHER}, {"CREATOR OWNER", ACL_USER_OBJ}, {"CREATOR GROUP", ACL_GROUP_OBJ}};
    for (const auto& known : kWellKnown)
        if (strcasecmp(name.c_str(), known.name) == 0) {
            who.tag = known.tag;
            return true;
        }
    if (const passwd* user = getpwnam(name.c_str())) {
        who.tag = ACL_USER;
        who.id = user->pw_uid;
        return true;
    }
    if (const group* g = getgrnam(name.c_str())) {
        who.tag = ACL_GROUP;
        who.id = g->gr_gid;
        return true;
    }
    return false;
}

// An id without an account is shown as its number, so 1007 becomes "1007" and the entry still has
// a trustee.
std::wstring UserName(uid_t uid) {
    const passwd* user = getpwuid(uid);
    return vemo::text::Utf8ToWide(user ? user->pw_name : std::to_string(uid));
}

std::wstring GroupName(gid_t gid) {
    const group* g = getgrgid(gid);
    return vemo::text::Utf8ToWide(g ? g->gr_name : std::to_string(gid));
}

// The folder rule adds x only when r or w was granted: FILE_READ_DATA gives r-- on a file and r-x
// on a folder, while a mask with none of the tested rights gives no rights on either.
acl_perm_t PermsOf(DWORD mask, bool folder) {
    acl_perm_t p = 0;
    if (mask & (FILE_READ_DATA | GENERIC_READ)) p |= ACL_READ;
    if (mask & (FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE)) p |= ACL_WRITE;
    if ((mask & (FILE_EXECUTE | GENERIC_EXECUTE)) || (folder && p)) p |= ACL_EXECUTE;
    return p;
}

// The way back from PermsOf, though not an exact one: r may have come from FILE_READ_DATA alone
// and returns as the whole of FILE_GENERIC_READ. Masks should therefore be compared through
// PermsOf, not bit by bit.
DWORD MaskOf(acl_perm_t p) {
    DWORD mask = 0;
    if (p & ACL_READ) mask |= FILE_GENERIC_READ;
    if (p & ACL_WRITE) mask |= FILE_GENERIC_WRITE;
    if (p & ACL_EXECUTE) mask |= READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_EXECUTE | SYNCHRONIZE;
    return mask;
}

acl_perm_t EntryPerms(acl_entry_t e) {
    // Stays null if the permission set cannot be had, and the entry then counts as holding no
    // rights.
    acl_permset_t set = nullptr;
    acl_get_permset(e, &set);
    acl_perm_t p = 0;
    for (acl_perm_t bit : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
        if (set && acl_get_perm(set, bit) == 1) p |= bit;
    return p;
}

// The entry of `who` in a list, or null.
acl_entry_t Find(acl_t acl, const Who& who) {
    acl_entry_t e = nullptr;
    for (int at = ACL_FIRST_ENTRY; acl && acl_get_entry(acl, at, &e) == 1; at = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_get_tag_type(e, &tag);
        if (tag != who.tag) continue;
        // The owner, group, others and mask entries occur once in a list, so the tag alone
        // identifies them; named entries must match by id as well.
        if (tag != ACL_USER && tag != ACL_GROUP) return e;
        void* q = acl_get_qualifier(e);
        const id_t id = q ? *static_cast<id_t*>(q) : static_cast<id_t>(-1);
        // The qualifier is a copy that libacl allocates for the caller, so it is freed once the id
        // has been read.
        if (q) acl_free(q);
        if (id == who.id) return e;
    }
    return nullptr;
}

// A list's entries read once (a walk of a list must not nest in another walk of it).
struct Item {
    Who who;
    acl_perm_t perms = 0;
};

// A null list gives no items, which lets callers pass the result of a failed or skipped
// acl_get_file straight in.
std::vector<Item> Items(acl_t acl) {
    std::vector<Item> items;
    acl_entry_t e = nullptr;
    for (int at = ACL_FIRST_ENTRY; acl && acl_get_entry(acl, at, &e) == 1; at = ACL_NEXT_ENTRY) {
        Item item;
        acl_get_tag_type(e, &item.who.tag);
        if (item.who.tag == ACL_USER || item.who.tag == ACL_GROUP) {
            void* q = acl_get_qualifier(e);
            item.who.id = q ? *static_cast<id_t*>(q) : 0;
            if (q) acl_free(q);
        }
        item.perms = EntryPerms(e);
        items.push_back(item);
    }
    return items;
}

// The rights `who` holds (-1: no entry), within the list's mask when `masked` and one applies.
int RightsOf(const std::vector<Item>& items, const Who& who, bool masked) {
    int rights = -1;
    // Starts as rwx, which limits nothing, for lists that have no mask entry.
    acl_perm_t mask = ACL_READ | ACL_WRITE | ACL_EXECUTE;
    for (const Item& i : items) {
        if (i.who.tag == ACL_MASK) mask = i.perms;
        if (i.who.tag == who.tag && i.who.id == who.id) rights = static_cast<int>(i.perms);
    }
    const bool limited = who.tag == ACL_USER || who.tag == ACL_GROUP || who.tag == ACL_GROUP_OBJ;
    // POSIX applies the mask to named accounts, named groups and the owning group, but not to the
    // owner or the others. An account holding rw- under a mask of r-- therefore gets r--. The test
    // for -1 comes first because -1 & mask would turn "no entry" into the full mask.
    return rights >= 0 && masked && limited ? static_cast<int>(rights & mask) : rights;
}

DWORD ErrorOf(int error) {
    if (error == EPERM || error == EACCES) return ERROR_ACCESS_DENIED;
    if (error == ENOTSUP) return ERROR_NOT_SUPPORTED;
    if (error == ENOENT || error == ENOTDIR) return ERROR_FILE_NOT_FOUND;
    return ERROR_INVALID_FUNCTION;
}

// The reason a change failed, as the record says it.
std::string Why(int error, const struct stat& st, DWORD* code) {
    // The code is optional: Apply passes none on for objects below a folder, whose failures only
    // reach the record.
    if (code) *code = ErrorOf(error);
    if (error == EPERM || error == EACCES)
        return "only its owner may change its access list (owner " +
               vemo::text::WideToUtf8(UserName(st.st_uid)) + ")";
    if (error == ENOTSUP) return "its file system keeps no access lists";
    return std::strerror(error);
}


// Sets `who`'s rights in one list of the object (the default list starts from the access
// list's own entries when the folder has none); 0 or the errno.
int SetIn(const std::string& path, acl_type_t type, const Who& who, acl_perm_t perms) {
    acl_t acl = acl_get_file(path.c_str(), type);
    if (!acl) return errno;
    // A folder without a default list yields an empty one. Adding just the trustee to it would not
    // make a valid list, since the owner, group and others entries are required; the access list
    // supplies them.
    if (type == ACL_TYPE_DEFAULT && acl_entries(acl) == 0) {
        acl_free(acl);
        acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
        if (!acl) return errno;
    }
    acl_entry_t e = Find(acl, who);
    if (!e) {
        // Creating an entry may move the list to new memory, which is why the address of acl is
        // passed and acl is used afresh from here on.
        if (acl_create_entry(&acl, &e) != 0) {
            const int error = errno;
            acl_free(acl);
            return error;
        }
        acl_set_tag_type(e, who.tag);
        if (who.tag == ACL_USER || who.tag == ACL_GROUP) acl_set_qualifier(e, &who.id);
    }
    acl_permset_t set = nullptr;
    acl_get_permset(e, &set);
    // The old rights are cleared first, so the entry ends up with exactly perms and not with a
    // union of old and new.
    acl_clear_perms(set);
    for (acl_perm_t bit : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
        if (perms & bit) acl_add_perm(set, bit);
    acl_set_permset(e, set);
    int error = 0;
    // The mask is worked out again before the check and the write, because a named entry needs one
    // and an older mask could cut the new rights down. With the group at r-- and a new account at
    // rw-, the mask becomes rw-. Nothing reaches the file unless both steps succeed.
    if (acl_calc_mask(&acl) != 0 || acl_valid(acl) != 0) error = errno ? errno : EINVAL;
    else if (acl_set_file(path.c_str(), type, acl) != 0) error = errno;
    acl_free(acl);
    return error;
}

// Applies one entry to one object; "" when it took it, else why not (its error in *code).
std::string Apply(const std::string& path, const Entry& entry, const Who& who, DWORD* code = nullptr) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (code) *code = ErrorOf(errno);
        return std::strerror(errno);
    }
    const bool folder = S_ISDIR(st.st_mode);
    const acl_perm_t perms = PermsOf(entry.mask, folder);
    // The access list is set before the default list, so a default list that SetIn starts from the
    // access list already contains this entry. If the second step fails, the first stays in force.
    if (const int error = SetIn(path, ACL_TYPE_ACCESS, who, perms)) return Why(error, st, code);
    if (folder && (entry.inheritance & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))) {
        if (const int error = SetIn(path, ACL_TYPE_DEFAULT, who, perms)) return Why(error, st, code);
    }
    // Writing into a folder without deleting what others stored there.
    if (folder && (perms & ACL_WRITE) && !(entry.mask & FILE_DELETE_CHILD) && !(st.st_mode & S_ISVTX) &&
        !(who.tag == ACL_USER && who.id == st.st_uid)) {
        // The mode as the new list left it (its bits are the list's base entries).
        struct stat now;
        // The mode is read again because SetIn may have changed the permission bits, and a chmod
        // with the older st.st_mode would undo that. For example 0770 becomes 01770.
        if (lstat(path.c_str(), &now) != 0 || chmod(path.c_str(), (now.st_mode & 07777) | S_ISVTX) != 0)
            return Why(errno, st, code);
    }
    return {};
}

std::string RecordLine(const std::string& path, const Entry& e, const char* protection, const std::string& why) {
    char fields[128];
    // Tabs part the fields: mask 0x20 with inheritance 3, granted and unprotected, reads
    // "00000020", "3", "grant", "unprotected".
    std::snprintf(fields, sizeof fields, "\t%08lX\t%lu\t%s\t%s\t", static_cast<unsigned long>(e.mask),
                  static_cast<unsigned long>(e.inheritance), e.mode == DENY_ACCESS ? "deny" : "grant", protection);
    return path + "\t" + vemo::text::WideToUtf8(e.trustee) + fields + (why.empty() ? "applied" : "not applied: " + why) +
           "\n";
}

}  // namespace security_acl
}  // namespace

using namespace security_acl;

namespace vemo::platform::security {

int EntryCount(const ACL* acl) { return acl ? acl->count : 0; }
// An index outside the list, or a null list, gives null, so a caller may simply count up until it
// gets one.
const Entry* EntryAt(const ACL* acl, int index) {
    return acl && index >= 0 && index < acl->count ? &acl->entries[index] : nullptr;
}

}  // namespace vemo::platform::security

DWORD GetNamedSecurityInfoW(LPCWSTR objectName, SE_OBJECT_TYPE type, DWORD info, PSID* owner, PSID* group,
                            PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
    // All results are cleared before anything is checked, so a caller that frees what it got finds
    // null after a failure.
    if (owner) *owner = nullptr;
    if (group) *group = nullptr;
    if (sacl) *sacl = nullptr;
    if (descriptor) *descriptor = nullptr;
    if (dacl) *dacl = nullptr;
    if (!objectName || type != SE_FILE_OBJECT || !(info & DACL_SECURITY_INFORMATION)) return ERROR_INVALID_PARAMETER;
    const std::string path = Canonical(objectName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    acl_t access = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!access) return ErrorOf(errno);
    const bool folder = S_ISDIR(st.st_mode);
    acl_t inherits = folder ? acl_get_file(path.c_str(), ACL_TYPE_DEFAULT) : nullptr;
    const std::string parent = std::filesystem::path(path).parent_path().string();
    // The root folder has no parent to inherit from. A parent list that cannot be read is no error
    // either: it gives no items, and no entry then counts as inherited.
    acl_t passed = path != "/" ? acl_get_file(parent.c_str(), ACL_TYPE_DEFAULT) : nullptr;
    const std::vector<Item> own = Items(access), inheritable = Items(inherits), passing = Items(passed);
    std::vector<Entry> entries;
    for (const Item& item : own) {
        std::wstring name;
        switch (item.who.tag) {
            case ACL_USER_OBJ: name = L"CREATOR OWNER"; break;
            case ACL_GROUP_OBJ: name = L"CREATOR GROUP"; break;
            case ACL_OTHER: name = L"EVERYONE"; break;
            case ACL_USER: name = UserName(item.who.id); break;
            case ACL_GROUP: name = GroupName(item.who.id); break;
            default: continue;  // the mask is folded into the entries it limits
        }
        Entry entry;
        // The mask reported is what the trustee can really use, after the list's own mask. The
        // comparisons below use the unlimited rights instead, since those are what a default list
        // hands on.
        entry.mask = MaskOf(static_cast<acl_perm_t>(RightsOf(own, item.who, true)));
        // Copying at most 63 characters leaves the last element of the zeroed array as the
        // terminator.
        std::wcsncpy(entry.trustee, name.c_str(), 63);
        // Passed on: the folder's default list holds the entry alike. Inherited: the parent's
        // does (a file takes no x from it).
        if (RightsOf(inheritable, item.who, false) == static_cast<int>(item.perms))
            entry.inheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
        const int from = RightsOf(passing, item.who, false);
        // With a parent default of rwx, a file created as rw- still matches, because x is removed
        // from both sides before comparing.
        const acl_perm_t compared = folder ? item.perms : item.perms & ~static_cast<acl_perm_t>(ACL_EXECUTE);
        // The owner's and group's entries are never marked as inherited, so SetEntriesInAclW
        // always carries them over.
        entry.inherited = item.who.tag != ACL_USER_OBJ && item.who.tag != ACL_GROUP_OBJ && from >= 0 &&
                          static_cast<int>(folder ? from : from & ~ACL_EXECUTE) == static_cast<int>(compared);
        entries.push_back(entry);
    }
    acl_free(access);
    if (inherits) acl_free(inherits);
    if (passed) acl_free(passed);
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
    // Inherited entries are left behind because they belong to the parent folder; carried over,
    // they would become entries of the object itself. The old list is only read and stays the
    // caller's to free.
    for (int i = 0; oldAcl && i < oldAcl->count; ++i)
        if (!oldAcl->entries[i].inherited) merged.push_back(oldAcl->entries[i]);
    for (ULONG i = 0; i < count; ++i) {
        const EXPLICIT_ACCESS_W& a = entries[i];
        if (a.Trustee.TrusteeForm != TRUSTEE_IS_NAME || !a.Trustee.ptstrName) return ERROR_INVALID_PARAMETER;
        Who who;
        // The id found here is thrown away: resolving only proves that the name is known. The list
        // stores names, and SetNamedSecurityInfoW resolves them again when it applies them.
        if (!Resolve(a.Trustee.ptstrName, who)) return ERROR_NONE_MAPPED;
        Entry e;
        e.mask = a.grfAccessPermissions;
        e.mode = a.grfAccessMode == DENY_ACCESS ? DENY_ACCESS : GRANT_ACCESS;
        e.inheritance = a.grfInheritance;
        std::wcsncpy(e.trustee, a.Trustee.ptstrName, 63);
        bool replaced = false;
        // Names are compared without regard to ASCII case, and the mode must match too, so a grant
        // and a denial for one name stand side by side.
        for (Entry& old : merged)
            if (vemo::text::EqualsAsciiNoCase(old.trustee, e.trustee) && old.mode == e.mode) old = e, replaced = true;
        if (!replaced) merged.push_back(e);
    }
    *newAcl = MakeList(merged);
    return *newAcl ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

DWORD SetNamedSecurityInfoW(LPWSTR objectName, SE_OBJECT_TYPE type, DWORD info, PSID /*owner*/, PSID /*group*/,
                            PACL dacl, PACL /*sacl*/) {
    if (!objectName || type != SE_FILE_OBJECT || !(info & DACL_SECURITY_INFORMATION) || !dacl)
        return ERROR_INVALID_PARAMETER;
    const std::string path = Canonical(objectName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
    const bool propagate = !(info & PROTECTED_DACL_SECURITY_INFORMATION);
    const char* protection = propagate ? "unprotected" : "protected";
    // The object's entries as they stand: a list entry of the same rights is already applied.
    PACL current = nullptr;
    // If the present list cannot be read, current stays null, standing() answers false for every
    // entry, and each one is then tried and gets its own line in the record.
    if (GetNamedSecurityInfoW(objectName, type, DACL_SECURITY_INFORMATION, nullptr, nullptr, &current, nullptr,
                              nullptr) != ERROR_SUCCESS)
        current = nullptr;
    auto standing = [&](const Entry& e) {
        for (int i = 0; current && i < current->count; ++i) {
            const Entry& c = current->entries[i];
            const bool folder = S_ISDIR(st.st_mode);
            // Rights are compared as r, w and x: on a file, FILE_READ_DATA and FILE_GENERIC_READ
            // both come to r--, so the entry counts as already applied.
            if (vemo::text::EqualsAsciiNoCase(c.trustee, e.trustee) && c.inheritance == e.inheritance &&
                PermsOf(c.mask, folder) == PermsOf(e.mask, folder))
                return true;
        }
        return false;
    };
    std::string record;
    DWORD result = ERROR_SUCCESS;
    for (int i = 0; i < dacl->count; ++i) {
        const Entry& e = dacl->entries[i];
        // Only grants may be skipped as standing. A denial always goes on, so that the record
        // shows it was not applied.
        if (e.inherited || (e.mode == GRANT_ACCESS && standing(e))) continue;
        Who who;
        std::string why;
        // This starting value is the code for a denial; the other two branches replace it when
        // they fail.
        DWORD code = ERROR_NOT_SUPPORTED;
        if (e.mode == DENY_ACCESS) why = "POSIX access lists hold no denials";
        else if (!Resolve(e.trustee, who)) why = "no account or group of that name", code = ERROR_NONE_MAPPED;
        else why = Apply(path, e, who, &code);
        record += RecordLine(path, e, protection, why);
        if (!why.empty()) {
            // The first failure decides the result, and later entries are still tried, so an error
            // does not mean that nothing changed.
            if (result == ERROR_SUCCESS) result = code;
            continue;
        }
        if (!propagate || !S_ISDIR(st.st_mode) || !(e.inheritance & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))) continue;
        // What lies below takes the entry as it would inherit it: files by OBJECT_INHERIT,
        // folders by CONTAINER_INHERIT (and pass it on by both).
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(path, std::filesystem::directory_options::none, ec), end;
             !ec && it != end; it.increment(ec)) {
            const bool below = it->is_directory(ec) && !it->is_symlink(ec);
            if (it->is_symlink(ec)) continue;
            // With inheritance 1 only files take the entry, with 2 only folders. A folder passed
            // over here is still walked into, so with 1 the files deeper down are reached as well.
            if (below ? !(e.inheritance & CONTAINER_INHERIT_ACE) : !(e.inheritance & OBJECT_INHERIT_ACE)) continue;
            const std::string notTaken = Apply(it->path().string(), e, who);
            if (!notTaken.empty()) record += RecordLine(it->path().string(), e, protection, notTaken);
        }
    }
    if (current) LocalFree(current);
    // The lines are gathered first and written in one go after all changes. A log that cannot be
    // opened does not alter the result.
    FILE* log = std::fopen(LogPath().c_str(), "a");
    if (log) {
        // The lock keeps lines of several processes from mixing. There is no separate unlock:
        // fclose writes out the buffer and then closes the file, which releases it.
        flock(fileno(log), LOCK_EX);
        std::fputs(record.c_str(), log);
        std::fclose(log);
    }
    return result;
}
