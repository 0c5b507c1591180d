#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

namespace {

// UTF-8 decoded one byte at a time, as the rules read: a sequence of its lead byte's length
// whose value is in its range (no overlong form, nothing above U+10FFFF, a surrogate only when
// kept), else U+FFFD for its first byte.
std::wstring PlainDecode(const std::string& bytes, bool keepSurrogates) {
    std::wstring out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned c = p[i];
        const int len = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
        uint32_t v = len == 1 ? c : c & (0x7Fu >> len);
        bool ok = len > 0 && i + len <= bytes.size();
        for (int k = 1; ok && k < len; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            v = (v << 6) | (p[i + k] & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && v >= least[len] && v <= 0x10FFFF && (keepSurrogates || v < 0xD800 || v >= 0xE000);
        out.push_back(ok ? static_cast<wchar_t>(v) : L'\xFFFD');
        i += ok ? len : 1;
    }
    return out;
}

}  // namespace

// Both directions against the plain reading of the rules, on texts made of every kind of
// piece (plain runs of every length about the eight bytes read at once, sequences of each
// length, surrogates, overlong, too large, stray and cut ones) in random order.
TEST(Unicode, Utf8ConversionsMatchThePlainRules) {
    const std::vector<std::string> pieces = {
        "a", "abc", "abcdefg", "abcdefgh", "abcdefghi", "\x7F", "\xC2\x80", "\xDF\xBF", "\xC3\xA9", "\xE4\xB8\xAD",
        "\xE0\xA0\x80", "\xEF\xBF\xBF", "\xED\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xEE\x80\x80",
        "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xE0\x80\x80", "\xC0\x80",
        "\xC1\xBF", "\xF0\x80\x80\x80", "\x80", "\xBF", "\xE4\xB8", "\xF0\x9F\x98", "\xFF", std::string(1, '\0')};
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(rng() % 12);
        for (int k = 0; k < count; ++k) bytes += pieces[rng() % pieces.size()];
        for (bool keep : {true, false}) {
            const std::wstring expected = PlainDecode(bytes, keep);
            std::wstring got = L"x";
            const bool exact =
                AppendWideFromUtf8(bytes, got, keep ? Utf8Surrogates::Keep : Utf8Surrogates::Replace);
            ASSERT_EQ(got, L"x" + expected) << round;
            // (No piece is U+FFFD itself: a replacement in the output tells a loss.)
            EXPECT_EQ(exact, expected.find(L'\xFFFD') == std::wstring::npos) << round;
            // Encoded again: what was read, every replacement as its three bytes.
            std::string back = "y";
            AppendUtf8(got.substr(1), back, keep ? Utf8Surrogates::Keep : Utf8Surrogates::Replace);
            std::wstring again;
            AppendWideFromUtf8(back.substr(1), again, Utf8Surrogates::Keep);
            ASSERT_EQ(again, expected) << round;
        }
    }
    // Values no text holds: above U+10FFFF (and negative ones) become U+FFFD in either form.
    std::string out;
    EXPECT_FALSE(AppendUtf8(std::wstring{L'a', static_cast<wchar_t>(-1), L'b', L'c', L'd', static_cast<wchar_t>(0x110000)}, out));
    EXPECT_EQ(out, "a\xEF\xBF\xBD" "bcd\xEF\xBF\xBD");
}
