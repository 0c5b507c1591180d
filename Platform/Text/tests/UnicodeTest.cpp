#include <gtest/gtest.h>

#include "Platform/Text/Unicode.h"

using namespace vemo::text;

TEST(Unicode, SurrogatePairsAndLoneSurrogatesRoundTrip) {
    std::wstring s = L"a\U0001F600\x4E2D";
    s.push_back(static_cast<wchar_t>(0xD800));  // lone high surrogate
    ASSERT_EQ(Utf16Units(s), 5u);
    uint8_t buf[16];
    ASSERT_EQ(EncodeUtf16LE(s, buf), 10u);
    EXPECT_EQ(buf[2], 0x3D);
    EXPECT_EQ(buf[3], 0xD8);
    EXPECT_EQ(buf[4], 0x00);
    EXPECT_EQ(buf[5], 0xDE);
    EXPECT_EQ(DecodeUtf16LE(buf, 5), s);
    EXPECT_EQ(Utf16ToWide(WideToUtf16(s)), s);
}

TEST(Unicode, Utf8RoundTripAndInvalidBytes) {
    std::wstring s = L"O'Brien \x4E2D\x6587 \U0001F600";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(s)), s);
    EXPECT_EQ(Utf8ToWide("a\xFF" "b"), L"a\xFFFD" L"b");
    EXPECT_EQ(Utf8ToWide("\xE4\xB8"), L"\xFFFD\xFFFD");  // truncated sequence
}
