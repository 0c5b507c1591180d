#pragma once
// Folder access lists over POSIX access lists (libacl). A trustee is a name: "EVERYONE" (any
// case) is the others' entry, any other name an account, else a group, of the system's
// databases (SetEntriesInAclW: ERROR_NONE_MAPPED for a name neither knows). Rights map to
// r, w and x: reading (FILE_READ_DATA) r, writing or appending w, FILE_EXECUTE x, and on a
// folder x with either of the others (going through a folder needs no right of its own on the
// platform).
// - GetNamedSecurityInfoW answers the object's entries: its owner's, its group's, the named
//   accounts' and groups' (each within the list's mask) and the others'; an
//   entry the folder's default list holds alike is inherited by sub-folders and files
//   (SUB_CONTAINERS_AND_OBJECTS_INHERIT), one the parent folder's default list holds alike
//   counts as inherited.
// - SetNamedSecurityInfoW applies the list's own entries that the object does not hold alike,
//   each as its trustee's entry of the object's access list (the entries it does not name stay), and an inherited
//   one to a folder's default list too; unless PROTECTED_DACL_SECURITY_INFORMATION is given,
//   an inherited entry reaches every folder and file already below (links are not followed).
//   A folder that others may write into but not delete from (writing without
//   FILE_DELETE_CHILD) gets the sticky bit: only a file's owner removes or renames it. Denials
//   have no POSIX form and are not applied.
// - What was applied and what not, and why, is recorded in VEMO_ROOT/security.log: one line an
//   entry for the object (path, trustee, mask in hexadecimal, inheritance, grant/deny,
//   unprotected/protected, then "applied" or "not applied: REASON") and one for each object below
//   that could not take it. Only an object's owner (or root) may change its list: an object
//   below owned by another account is left as it is and recorded. The object's own failure is
//   the call's result (ERROR_ACCESS_DENIED, ERROR_NOT_SUPPORTED where its file system keeps no
//   access lists, ERROR_FILE_NOT_FOUND); failures below are only recorded.
// Lists are blocks freed with LocalFree.

#include "Platform/Base/WinTypes.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"

#ifndef ERROR_NONE_MAPPED
#define ERROR_NONE_MAPPED 1332L
#endif

// The rights of a file beyond those the file functions name (Files.h).
#define FILE_READ_EA 0x0008
#define FILE_WRITE_EA 0x0010
#define FILE_EXECUTE 0x0020
#define FILE_DELETE_CHILD 0x0040
#ifndef READ_CONTROL
#define READ_CONTROL 0x00020000L
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000L
#endif
#define FILE_GENERIC_READ (READ_CONTROL | FILE_READ_DATA | FILE_READ_ATTRIBUTES | FILE_READ_EA | SYNCHRONIZE)
#define FILE_GENERIC_WRITE \
    (READ_CONTROL | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA | FILE_APPEND_DATA | SYNCHRONIZE)

#define DACL_SECURITY_INFORMATION 0x00000004L
#define UNPROTECTED_DACL_SECURITY_INFORMATION 0x20000000L
#define PROTECTED_DACL_SECURITY_INFORMATION 0x80000000L

#define NO_INHERITANCE 0x0
#define OBJECT_INHERIT_ACE 0x1
#define CONTAINER_INHERIT_ACE 0x2
#define SUB_CONTAINERS_AND_OBJECTS_INHERIT 0x3

typedef enum _SE_OBJECT_TYPE { SE_UNKNOWN_OBJECT_TYPE = 0, SE_FILE_OBJECT = 1 } SE_OBJECT_TYPE;
typedef enum _ACCESS_MODE { NOT_USED_ACCESS = 0, GRANT_ACCESS, SET_ACCESS, DENY_ACCESS, REVOKE_ACCESS } ACCESS_MODE;
typedef enum _TRUSTEE_FORM { TRUSTEE_IS_SID = 0, TRUSTEE_IS_NAME = 1 } TRUSTEE_FORM;
typedef enum _TRUSTEE_TYPE {
    TRUSTEE_IS_UNKNOWN = 0,
    TRUSTEE_IS_USER,
    TRUSTEE_IS_GROUP,
    TRUSTEE_IS_DOMAIN,
    TRUSTEE_IS_ALIAS,
    TRUSTEE_IS_WELL_KNOWN_GROUP
} TRUSTEE_TYPE;

typedef struct _TRUSTEE_W {
    void* pMultipleTrustee;
    int MultipleTrusteeOperation;
    TRUSTEE_FORM TrusteeForm;
    TRUSTEE_TYPE TrusteeType;
    LPWSTR ptstrName;
} TRUSTEE_W;

typedef struct _EXPLICIT_ACCESS_W {
    DWORD grfAccessPermissions;
    ACCESS_MODE grfAccessMode;
    DWORD grfInheritance;
    TRUSTEE_W Trustee;
} EXPLICIT_ACCESS_W, *PEXPLICIT_ACCESS_W;

struct _ACL;
typedef struct _ACL ACL, *PACL;
typedef void* PSECURITY_DESCRIPTOR;
typedef void* PSID;

DWORD GetNamedSecurityInfoW(LPCWSTR objectName, SE_OBJECT_TYPE type, DWORD info, PSID* owner, PSID* group,
                            PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor);
DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL oldAcl, PACL* newAcl);
DWORD SetNamedSecurityInfoW(LPWSTR objectName, SE_OBJECT_TYPE type, DWORD info, PSID owner, PSID group, PACL dacl,
                            PACL sacl);

namespace vemo::platform::security {

// One entry of a list as the stand-in keeps it.
struct Entry {
    DWORD mask = 0;
    DWORD mode = GRANT_ACCESS;
    DWORD inheritance = NO_INHERITANCE;
    wchar_t trustee[64] = {};
    bool inherited = false;
};
// The entries of a list (for tests).
int EntryCount(const ACL* acl);
const Entry* EntryAt(const ACL* acl, int index);

}  // namespace vemo::platform::security
