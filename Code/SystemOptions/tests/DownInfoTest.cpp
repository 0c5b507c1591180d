// The download counter exports as the download service calls them, in this process.
#include <gtest/gtest.h>

#include <string>

#include "Header/SystemOptions/ISysOption.h"

TEST(DownInfo, NothingStoredLeavesTheOutputsAndUsersStayApart) {
    std::wstring date = L"kept";
    int count = 41;
    ISysOption::GetDownInfo(date, count, L"nobody");
    EXPECT_EQ(date, L"kept");
    EXPECT_EQ(count, 41);

    ISysOption::SetDownInfo(L"2017-09-01", 12, L"alice");
    {
        auto lock = LockDownInfo(L"alice");  // held across a read-modify-write
        ISysOption::GetDownInfo(date, count, L"alice");
        ISysOption::SetDownInfo(date, count + 1, L"alice");
    }
    date.clear();
    count = 0;
    ISysOption::GetDownInfo(date, count, L"alice");
    EXPECT_EQ(date, L"2017-09-01");
    EXPECT_EQ(count, 13);
    // A name that would reach another key level writes nothing and reads nothing.
    ISysOption::SetDownInfo(L"2017-09-02", 5, L"alice\\DownloadSetting\\..");
    date = L"kept";
    count = 41;
    ISysOption::GetDownInfo(date, count, L"alice\\DownloadSetting\\..");
    EXPECT_EQ(date, L"kept");
    EXPECT_EQ(count, 41);
    ISysOption::GetDownInfo(date, count, L"alice");
    EXPECT_EQ(count, 13);
}
