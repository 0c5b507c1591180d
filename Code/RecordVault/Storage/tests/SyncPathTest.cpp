// The data server's data folder is the one every deliverable finds (Common/Settings).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Code/RecordVault/Storage/StoragePaths.h"
#include "tests/support/TestSupport.h"

TEST(SyncPath, TheDataServerAgreesWithTheOtherDeliverables) {
    // The other side asks first and settles the default; the server then finds the same
    // folder although the drives have changed.
    setenv("VEMO_DRIVE_SPACE", "D=200000000000;E=100000000000", 1);
    int status = -1;
    EXPECT_EQ(vemo::test::ProgramOutput("host-citeforge-settings", {"sync-path"}, &status), "D:\\Vemo Lumio\\\n");
    EXPECT_EQ(status, 0);
    setenv("VEMO_DRIVE_SPACE", "D=100000000000;E=200000000000", 1);
    EXPECT_EQ(GetSyncPathIni(), L"D:\\Vemo Lumio\\");
    EXPECT_EQ(GetDBPath(), L"D:\\Vemo Lumio\\vunlibrary\\data\\lumio\\");
    unsetenv("VEMO_DRIVE_SPACE");
}
