// The library's sync root is the data folder every deliverable finds (Common/Settings).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Code/Switchboard/tests/support/FakeVaultTest.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "tests/support/TestSupport.h"

using namespace switchboardtest;

class SyncRootTest : public FakeVaultTest {};

TEST_F(SyncRootTest, IsTheFolderTheOtherDeliverablesFind) {
    // No ini value and no registry value: the drive with the most free space, kept.
    setenv("VEMO_DRIVE_SPACE", "D=100000000000;E=200000000000", 1);
    std::wstring root;
    ASSERT_EQ(sb->GetSyncRootPath(root, L"", L"u"), 0);
    EXPECT_EQ(root, L"E:\\Vemo Lumio\\u\\");
    setenv("VEMO_DRIVE_SPACE", "D=300000000000;E=200000000000", 1);
    int status = -1;
    EXPECT_EQ(vemo::test::ProgramOutput("host-citeforge-settings", {"sync-path"}, &status), "E:\\Vemo Lumio\\\n");
    EXPECT_EQ(status, 0);
    unsetenv("VEMO_DRIVE_SPACE");
}
