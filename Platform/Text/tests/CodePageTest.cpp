/*
 * Checks the code-page conversions in both directions against fixed byte strings, through the
 * Windows-style calls and the string helpers. The sizes, the error codes and the replacement of
 * bad input are all pinned down. Several failing calls are preceded by a reset of the last error,
 * so that the code read afterwards comes from that call. The last test changes an environment
 * variable of the whole process and removes it again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Platform/Text/CodePage.h"
#include "Platform/Text/LastError.h"

using namespace vemo::text;
using vemo::platform::LastErrorValue;
using vemo::platform::SetLastErrorValue;

namespace {
// "中文文献" in GBK.
const char kGbk[] = "\xD6\xD0\xCE\xC4\xCE\xC4\xCF\xD7";
// Each of these four characters takes two bytes in GBK and three in UTF-8; the sizes expected
// below follow from that.
const wchar_t kChinese[] = L"\x4E2D\x6587\x6587\x732E";
}  // namespace

TEST(CodePage, GbkRoundTripThrough936) {
    wchar_t wide[16] = {};
    ASSERT_EQ(MultiByteToWideChar(936, 0, kGbk, -1, wide, 16), 5);  // 4 characters and the terminator
    EXPECT_STREQ(wide, kChinese);

    char bytes[16] = {};
    BOOL usedDefault = TRUE;
    // Eight bytes and the terminator make 9. usedDefault starts as TRUE, so the call itself has to
    // clear it.
    ASSERT_EQ(WideCharToMultiByte(936, 0, kChinese, -1, bytes, 16, nullptr, &usedDefault), 9);
    EXPECT_STREQ(bytes, kGbk);
    EXPECT_FALSE(usedDefault);

    // The euro sign has its one-byte code in 936.
    EXPECT_EQ(ConvertCodePage("\x80", 936), L"\x20AC");
    EXPECT_EQ(ConvertToCodePage(L"a\x4E2D", 936), "a\xD6\xD0");
}

// With -1 the terminator is converted too: 4 + 1 = 5 wide characters, or 4 * 3 + 1 = 13 bytes of
// UTF-8. An explicit length leaves it out and gives 4 and 12.
TEST(CodePage, SizeQueriesCountTheTerminatorOnlyWithMinusOne) {
    EXPECT_EQ(MultiByteToWideChar(936, 0, kGbk, -1, nullptr, 0), 5);
    EXPECT_EQ(MultiByteToWideChar(936, 0, kGbk, 8, nullptr, 0), 4);
    // The literal is split because an "a" right after \xAD would be read as another digit of the
    // escape.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE4\xB8\xAD" "a", -1, nullptr, 0), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kChinese, -1, nullptr, 0, nullptr, nullptr), 13);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kChinese, 4, nullptr, 0, nullptr, nullptr), 12);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"caf\xE9", 4, nullptr, 0, nullptr, nullptr), 4);
}

TEST(CodePage, ShortBufferFailsWithInsufficientBuffer) {
    wchar_t wide[3] = {L'#', L'#', L'#'};
    SetLastErrorValue(0);
    // Five characters are needed and three fit: the result is 0, not the number written.
    EXPECT_EQ(MultiByteToWideChar(936, 0, kGbk, -1, wide, 3), 0);
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(wide[0], L'\x4E2D');  // what fits is written

    char bytes[4];
    SetLastErrorValue(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kChinese, -1, bytes, 4, nullptr, nullptr), 0);
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, BadArgumentsAndFlags) {
    wchar_t w[4];
    char b[4];
    SetLastErrorValue(0);
    // A source length of 0 is an error, not an empty conversion.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 0, w, 4), 0);
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, w, 4), 0);
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, w, 4), 0);
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    BOOL used = FALSE;
    // UTF-8 accepts no used-default pointer, even for text that converts without loss.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a", 1, b, 4, nullptr, &used), 0);
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(IsValidCodePage(12345));
    EXPECT_TRUE(IsValidCodePage(936));
    EXPECT_TRUE(IsValidCodePage(CP_UTF8));
}

TEST(CodePage, InvalidInputAndUnmappableCharacters) {
    // Invalid UTF-8 (a stray continuation byte, an encoded surrogate, a cut sequence).
    EXPECT_EQ(ConvertCodePage("a\x80" "b", CP_UTF8), L"a\xFFFD" L"b");
    bool valid = true;
    // These bytes would encode U+D800. As surrogates are refused, each of the three bytes is
    // replaced on its own.
    EXPECT_EQ(ConvertCodePage("\xED\xA0\x80", CP_UTF8, &valid), L"\xFFFD\xFFFD\xFFFD");
    EXPECT_FALSE(valid);
    wchar_t w[8];
    SetLastErrorValue(0);
    // E4 announces three bytes but only two are given; with this flag the call fails instead of
    // writing U+FFFD.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xE4\xB8", 2, w, 8), 0);
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // A cut double-byte character of 936.
    EXPECT_EQ(ConvertCodePage("a\xD6", 936), L"a\xFFFD");

    // Characters 1252 lacks take the default character.
    char b[8] = {};
    BOOL used = FALSE;
    ASSERT_EQ(WideCharToMultiByte(1252, 0, L"a\x4E2D" L"b", 3, b, 8, "*", &used), 3);
    EXPECT_EQ(std::string(b, 3), "a*b");
    EXPECT_TRUE(used);
    // A lone surrogate becomes U+FFFD in UTF-8, or fails when asked to.
    std::wstring lone(1, static_cast<wchar_t>(0xD800));
    EXPECT_EQ(ConvertToCodePage(lone, CP_UTF8), "\xEF\xBF\xBD");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.c_str(), 1, b, 8, nullptr, nullptr), 0);
    // Beyond the BMP: one wide character, four UTF-8 bytes, four GB18030 bytes.
    EXPECT_EQ(ConvertToCodePage(L"\U0001F600", CP_UTF8), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ConvertCodePage(ConvertToCodePage(L"\U0001F600", 54936), 54936), L"\U0001F600");
}

TEST(CodePage, AnsiCodePageFollowsTheEnvironment) {
    // Cleared first, so that a value set outside the test run cannot change the default expected
    // here.
    unsetenv("VEMO_ANSI_CODEPAGE");
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    EXPECT_EQ(WideToAnsi(kChinese), "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE7\x8C\xAE");
    setenv("VEMO_ANSI_CODEPAGE", "936", 1);
    // The new value must show within the running process, so GetACP cannot keep its first answer.
    EXPECT_EQ(GetACP(), 936u);
    EXPECT_EQ(WideToAnsi(kChinese), kGbk);
    EXPECT_EQ(AnsiToWide(kGbk), kChinese);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kGbk, -1, nullptr, 0), 5);
    // Later tests in the same process would otherwise still see 936.
    unsetenv("VEMO_ANSI_CODEPAGE");
}
