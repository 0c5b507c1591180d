// A tool that starts the data server on demand, as a shell runs it: `x=$(tool 2>&1)` ends with
// the tool, while the data server it started runs on for the next caller, and holds only the
// tool's result (the libraries' start lines go to their logs).
#include <gtest/gtest.h>

#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/TestSupport.h"

using namespace recordvault_test;

TEST(OnDemandServer, ACallerReadingTheToolsOutputEndsWithTheToolWhileTheDataServerRunsOn) {
    setenv("VEMO_HEADLESS", "1", 1);
    ASSERT_FALSE(MutexExists(L"Global\\RecordVault.exe"));
    const std::string out = (vemo::test::Root() / "out.txt").string();
    const std::string script = "x=$('" + Program("host-docbridge-run") +
                               "' --report-data 0123 --user u 2>&1); printf '%s' \"$x\" > '" + out + "'";
    ChildProcess shell;
    ASSERT_TRUE(shell.Start("/bin/sh", {"-c", script}));
    EXPECT_EQ(shell.Wait(kStartDeadline), 0) << "the caller waits for what the tool started";
    EXPECT_EQ(vemo::test::ReadFile(out), "<WordOperations><ProposalSmiths/></WordOperations>\r");  // CR LF, less the LF
    EXPECT_TRUE(MutexExists(L"Global\\RecordVault.exe")) << "the data server ended with the tool";
    EXPECT_TRUE(MutexExists(L"Global\\DataSrvDBStart"));
}
