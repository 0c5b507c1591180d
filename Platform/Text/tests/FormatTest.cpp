/*
 * Checks printf-style formatting by comparing whole results, first for strings returned by value
 * and then for caller-supplied buffers. The wide tests treat %s as wide and %S as narrow text; the
 * narrow tests swap the two. The buffer tests pin both the text left behind and the returned
 * count, since output that does not fit is cut rather than refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Platform/Text/Format.h"

using namespace vemo::text;

TEST(Format, WideFormatsFollowThePlatformRules) {
    // Typed null pointers, one per text width. The placeholder obeys precision as text does: %.2s
    // cuts "(null)" to "(n".
    const char* nullNarrow = nullptr;
    const wchar_t* nullWide = nullptr;
    // Each call runs while the array is being filled, before the loop compares anything. Size
    // prefixes narrow the value first: 70000 - 65536 gives 4464 for %hd, and 300 - 256 gives 44
    // for %hhd. With %.0f, 2.5 lies halfway and goes to the even 2.
    struct Case {
        std::wstring actual;
        const wchar_t* expected;
    } cases[] = {
        {FormatW(L"%s|%S|%hs|%ls", L"wide", "narrow", "h", L"l"), L"wide|narrow|h|l"},
        {FormatW(L"%s", L"\x4E2D\x6587"), L"\x4E2D\x6587"},
        {FormatW(L"%S", "\xE4\xB8\xAD"), L"\x4E2D"},  // narrow text is ANSI (UTF-8 here)
        {FormatW(L"[%d] [%5d] [%-5d] [%05d] [%+d]", -42, 42, 42, 42, 42), L"[-42] [   42] [42   ] [00042] [+42]"},
        {FormatW(L"%5.2f|%.0f|%e|%g", 3.14159, 2.5, 1234.5, 0.0001), L" 3.14|2|1.234500e+03|0.0001"},
        {FormatW(L"%08X|%x|%#x|%o", 0xBEEFu, 255u, 255u, 8u), L"0000BEEF|ff|0xff|10"},
        {FormatW(L"%I64d|%lld|%I64u", static_cast<int64_t>(-9000000000LL), 9000000000LL,
                 static_cast<uint64_t>(18446744073709551615ULL)),
         L"-9000000000|9000000000|18446744073709551615"},
        {FormatW(L"%ld|%lu|%I32d", static_cast<int32_t>(-7), static_cast<uint32_t>(4000000000u), 5), L"-7|4000000000|5"},
        {FormatW(L"%hd|%hu|%hhd", 70000, 70000, 300), L"4464|4464|44"},
        {FormatW(L"%zu|%Iu", static_cast<size_t>(12), static_cast<size_t>(34)), L"12|34"},
        {FormatW(L"%c%c%C%lc", L'\x4E2D', L'a', 'b', L'c'), L"\x4E2D" L"abc"},
        {FormatW(L"100%% %d%%", 5), L"100% 5%"},
        {FormatW(L"[%*d] [%-*d] [%.*s] [%*s]", 4, 7, 3, 7, 2, L"abcdef", -3, L"x"), L"[   7] [7  ] [ab] [x  ]"},
        {FormatW(L"[%s] [%S] [%.2s]", nullWide, nullNarrow, nullWide), L"[(null)] [(null)] [(n]"},
        {FormatW(L"[%6s] [%-6s] [%.3S]", L"ab", L"ab", "abcdef"), L"[    ab] [ab    ] [abc]"},
        {FormatW(L"%p", reinterpret_cast<void*>(static_cast<uintptr_t>(0x12ABu))), L"00000000000012AB"},
        {FormatW(L"%n|%y|%k%d", 5), L"%n|%y|%k5"},  // unknown conversions stand; "%n" writes nothing
        {FormatW(L"end %"), L"end %"},
        {FormatW(L"%d %s", 1, L"\U0001F600"), L"1 \U0001F600"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << i;
}

TEST(Format, NarrowFormatsTakeWideTextWithCapitalS) {
    EXPECT_EQ(FormatA("%s|%S|%ls|%hs", "a", L"\x4E2D", L"b", "c"), "a|\xE4\xB8\xAD|b|c");
    // One wide character becomes three UTF-8 bytes here, so %C may write more than one char.
    EXPECT_EQ(FormatA("%C%c", L'\x4E2D', 'x'), "\xE4\xB8\xADx");
    // A precision counts the bytes of the result and never cuts a character in two.
    EXPECT_EQ(FormatA("[%.4S]", L"\x4E2D\x6587"), "[\xE4\xB8\xAD]");
    EXPECT_EQ(FormatA("%08X %I64d", 0xABu, static_cast<int64_t>(-1)), "000000AB -1");
}

TEST(Format, PrecisionBoundsTheReadOfUnterminatedText) {
    const char bytes[3] = {'x', 'y', 'z'};  // no terminator
    // The precision equals the array length, so looking for a terminator after the third byte
    // would read past the array.
    EXPECT_EQ(FormatW(L"%.*S", 3, bytes), L"xyz");
    const wchar_t wide[2] = {L'p', L'q'};
    EXPECT_EQ(FormatW(L"%.*s", 2, wide), L"pq");
}

TEST(Format, BufferFormsCutAndTerminate) {
    wchar_t buf[6];
    // The capacity includes the terminator: 6 leaves room for five characters, and the result is
    // the count stored, not the eight wanted.
    EXPECT_EQ(FormatToBufferW(buf, 6, L"%s", L"abcdefgh"), 5);
    EXPECT_STREQ(buf, L"abcde");
    EXPECT_EQ(swprintf_s(buf, L"%d", 42), 2);
    EXPECT_STREQ(buf, L"42");
    // An explicit size overrides the real one: buf holds six, but 3 allows only two digits and the
    // terminator.
    EXPECT_EQ(swprintf_s(buf, 3, L"%d", 12345), 2);
    EXPECT_STREQ(buf, L"12");
    char narrow[4];
    EXPECT_EQ(sprintf_s(narrow, "%s", "abcdef"), 3);
    EXPECT_STREQ(narrow, "abc");
    std::wstring big(2000, L'#');
    wchar_t ws[1100];
    // No size is passed, so the fixed limit of 1023 characters plus terminator is what keeps 2000
    // characters inside ws.
    EXPECT_EQ(wsprintfW(ws, L"%s", big.c_str()), 1023);
    EXPECT_EQ(swprintf_s(nullptr, 4, L"x"), -1);
}
