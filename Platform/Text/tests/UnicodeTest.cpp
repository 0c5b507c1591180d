#include <gtest/gtest.h>

#include "Platform/Text/Unicode.h"
#include "Platform/Text/Utf8.h"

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

// The one UTF-8 transform keeps a surrogate in its three-byte form by default and replaces it
// (reporting the loss) in the strict form the code-page conversions use.
TEST(Unicode, Utf8SurrogatesKeptOrReplaced) {
    const std::wstring lone(1, static_cast<wchar_t>(0xDC01));
    std::string kept, strict;
    EXPECT_TRUE(vemo::text::AppendUtf8(lone, kept));
    EXPECT_EQ(kept, "\xED\xB0\x81");
    EXPECT_FALSE(vemo::text::AppendUtf8(lone, strict, vemo::text::Utf8Surrogates::Replace));
    EXPECT_EQ(strict, "\xEF\xBF\xBD");

    std::wstring back;
    EXPECT_TRUE(vemo::text::AppendWideFromUtf8(kept, back));
    EXPECT_EQ(back, lone);
    back.clear();
    EXPECT_FALSE(vemo::text::AppendWideFromUtf8(kept, back, vemo::text::Utf8Surrogates::Replace));
    EXPECT_EQ(back, std::wstring(3, L'\xFFFD'));
    // Appending keeps what was there.
    std::string joined = "a";
    EXPECT_FALSE(vemo::text::AppendUtf8(std::wstring(1, static_cast<wchar_t>(0x110000)), joined));
    EXPECT_EQ(joined, "a\xEF\xBF\xBD");
}
