#pragma once
// Folder access lists: a recording stand-in, as the firewall's is. Linux has no access lists
// of that kind: a change appends one line per entry to VEMO_ROOT/security.log (path, trustee,
// mask in hexadecimal, inheritance, mode; tab separated) and GetNamedSecurityInfoW answers the
// entries recorded for the path merged with those its ancestors pass on by inheritance. The
// files' real permissions are never changed. Lists are blocks freed with LocalFree.

#include "Platform/Base/WinTypes.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"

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
