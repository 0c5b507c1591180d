#pragma once
// A built program laid out for another account to run: the build folder may lie where only its
// owner can read (a home folder of mode 0700, /root), so a test that starts a program as
// another account (ChildOptions::uid, setpriv) starts this copy instead.
//
// AccountCopy(program, uid, gid) copies the program (by name, as ProgramPath finds it, or a
// path) and every library of the suite it loads (those ldd resolves inside the build folder)
// into a fresh folder of the temporary folder, readable and runnable by all; the libraries lie
// beside the program, where its run path ($ORIGIN) looks first. It then checks, as that account,
// that the copy can be run there. When either fails, path() is empty and failure() says why
// (a temporary folder the account cannot reach: set TMPDIR to one it can). The folder goes with
// the object.

#include <sys/types.h>

#include <memory>
#include <string>

#include "tests/support/TestSupport.h"

namespace vemo::test {

class AccountCopy {
public:
    AccountCopy(const std::string& program, uid_t uid, gid_t gid);
    const std::string& path() const { return m_path; }
    const std::string& failure() const { return m_failure; }

private:
    std::unique_ptr<TempDir> m_dir;
    std::string m_path, m_failure;
};

}  // namespace vemo::test
