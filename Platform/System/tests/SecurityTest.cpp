// Folder access lists as POSIX access lists, set by one account over files of two and read back
// with getfacl: an inheritable entry reaches what the account owns below the folder, what
// another account owns is left as it is, and the record says which and why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/System/Security.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/NeededTools.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using vemo::test::ReadFile;

constexpr uid_t kNobody = 65534;

std::string Acl(const fs::path& path) {
    return vemo::test::ProgramOutput("/bin/sh", {"-c", "getfacl -c -p '" + path.string() + "' 2>&1"});
}

// Grants `trustee` read and write on `folder`, inherited, the way the sync-folder service does;
// the result of the last call that failed, else 0.
DWORD Grant(const fs::path& folder, const wchar_t* trustee, ACCESS_MODE mode = GRANT_ACCESS) {
    const std::wstring path = vemo::text::Utf8ToWide(folder.string());
    PACL old = nullptr, merged = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD rc = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                                     nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) return rc;
    EXPLICIT_ACCESS_W access{};
    access.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
    access.grfAccessMode = mode;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    std::wstring name = trustee;
    access.Trustee.ptstrName = name.data();
    rc = SetEntriesInAclW(1, &access, old, &merged);
    if (rc == ERROR_SUCCESS) {
        std::wstring target = path;
        rc = SetNamedSecurityInfoW(target.data(), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                   merged, nullptr);
        LocalFree(merged);
    }
    LocalFree(descriptor);
    return rc;
}

TEST(AccessLists, AnEntryReachesWhatTheAccountOwnsBelowAndWhatItCannotChangeIsRecordedWithWhy) {
    if (!vemo::test::Needs(geteuid() == 0, "needs root to set files up for another account") ||
        !vemo::test::Needs(std::system("command -v getfacl >/dev/null") == 0, "getfacl is missing"))
        GTEST_SKIP() << "needs root and getfacl";
    const fs::path root = vemo::test::Root(), shared = root / "shared";
    fs::create_directories(shared / "sub");
    vemo::test::WriteFile(shared / "mine.txt", "mine");
    vemo::test::WriteFile(shared / "theirs.txt", "theirs");
    vemo::test::WriteFile(root / "security.log", "");
    fs::permissions(root, fs::perms(0755));
    fs::permissions(root / "security.log", fs::perms(0666));
    for (const fs::path& p : {shared, shared / "sub", shared / "mine.txt"}) ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0);
    fs::permissions(shared / "theirs.txt", fs::perms(0644));

    // The folder's owner, another account than the owner of one of its files, sets the entry.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
        _exit(static_cast<int>(Grant(shared, L"everyone")));
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_NE(Acl(shared).find("default:other::rwx\n"), std::string::npos) << Acl(shared);
    EXPECT_NE(Acl(shared / "sub").find("default:other::rwx\n"), std::string::npos) << Acl(shared / "sub");
    EXPECT_NE(Acl(shared / "mine.txt").find("other::rw-\n"), std::string::npos) << Acl(shared / "mine.txt");
    EXPECT_NE(Acl(shared / "theirs.txt").find("other::r--\n"), std::string::npos) << Acl(shared / "theirs.txt");
    const std::string canonical = fs::canonical(shared).string();
    EXPECT_EQ(ReadFile(root / "security.log"),
              canonical + "\teveryone\t0012019F\t3\tgrant\tunprotected\tapplied\n" + canonical +
                  "/theirs.txt\teveryone\t0012019F\t3\tgrant\tunprotected\tnot applied: only its owner may change its "
                  "access list (owner root)\n");
}

TEST(AccessLists, WhatHasNoPosixFormIsRefusedOrRecorded) {
    const fs::path folder = vemo::test::Root() / "folder";
    fs::create_directories(folder);
    EXPECT_EQ(Grant(folder, L"no-such-account-or-group"), static_cast<DWORD>(ERROR_NONE_MAPPED));
    EXPECT_EQ(Grant(vemo::test::Root() / "missing", L"EVERYONE"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Grant(folder, L"EVERYONE", DENY_ACCESS), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_NE(ReadFile(vemo::test::Root() / "security.log").find("\tdeny\tunprotected\tnot applied: POSIX access lists hold no denials\n"),
              std::string::npos);
    // Granted twice, the second call finds it standing and records nothing more.
    ASSERT_EQ(Grant(folder, L"EVERYONE"), 0u);
    const std::string once = ReadFile(vemo::test::Root() / "security.log");
    ASSERT_EQ(Grant(folder, L"EVERYONE"), 0u);
    EXPECT_EQ(ReadFile(vemo::test::Root() / "security.log"), once);
}

}  // namespace
