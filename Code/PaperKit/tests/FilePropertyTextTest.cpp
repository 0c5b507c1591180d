// The file pane's texts that need no data server: sizes, times and type descriptions.
#include <gtest/gtest.h>

#include <string>

#include "Code/PaperKit/FilePropertyView.h"
#include "Platform/Text/Unicode.h"

using paperkit::FileSizeText;

TEST(FilePropertyText, SizesInKilobytesGroupedFromAThousandWithoutOverflow) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.00KB"},
        {1536, "1.50KB"},
        {1023, "1.00KB"},  // the short form rounds
        {1023999, "1000.00KB"},  // below 1000 KB by a byte: still the short form, as printed
        {1024000, "1,000.00KB"},
        {2621440, "2,560.00KB"},
        {1024125952, "1,000,123.00KB"},
        {1024000 + 1023, "1,000.99KB"},  // the long form truncates
        {30ull * 1024 * 1024 * 1024, "31,457,280.00KB"},  // 30 GB
        {(1ull << 40) + 512, "1,073,741,824.50KB"},
    };
    for (const auto& c : cases) EXPECT_EQ(vemo::text::WideToUtf8(FileSizeText(c.bytes)), c.text) << c.bytes;
}

TEST(FilePropertyText, TimesWithoutLeadingZerosExceptMinutesAndSeconds) {
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 1, t.wDay = 2, t.wHour = 7, t.wMinute = 5, t.wSecond = 9;
    EXPECT_EQ(paperkit::FileTimeText(t), L"2026-1-2 7:05:09");
}

TEST(FilePropertyText, TheTypeIsTheSharedMimeDescriptionOfTheExtension) {
    EXPECT_EQ(paperkit::FileTypeDescription(L".pdf"), L"PDF document");
    EXPECT_EQ(paperkit::FileTypeDescription(L".qqzzxx"), L"");  // unknown to the database
    EXPECT_EQ(paperkit::FileTypeDescription(L""), L"");
}
