/*
 * Pins down Base64Encode and Base64Decode with fixed texts, line-length edges and seeded random
 * data. The encoder puts CR LF after each full 76 characters, and the decoder skips CR and LF and
 * adds the bytes it produces to the caller's count. Two helpers turn the pointer-and-length calls
 * into string comparisons.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Common/Stream/Base64.h"

namespace {

std::string Encode(const std::string& s) {
    return Base64Encode(reinterpret_cast<const BYTE*>(s.data()), s.size());
}

std::string Decode(const std::string& s, size_t* count = nullptr) {
    // Must start at 0, because the decoder adds to it.
    size_t n = 0;
    std::string out = Base64Decode(s.data(), s.size(), n);
    if (count) *count = n;
    return out;
}

}  // namespace

TEST(Base64, KnownVectorsAndPadding) {
    const char* cases[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                              {"foo", "Zm9v"},  {"foobar", "Zm9vYmFy"}, {"\xFF\xFE", "//4="}};
    for (auto& c : cases) {
        EXPECT_EQ(Encode(c[0]), c[1]) << c[0];
        EXPECT_EQ(Decode(c[1]), c[0]) << c[1];
    }
}

TEST(Base64, LinesOf76CharactersEndInCrLf) {
    // 57 bytes make 19 groups of 3, so 19 * 4 = 76 characters plus CR LF give 78.
    std::string b57(57, 'x');
    std::string e57 = Encode(b57);
    ASSERT_EQ(e57.size(), 78u);
    EXPECT_EQ(e57.find("\r\n"), 76u);

    std::string e58 = Encode(std::string(58, 'x'));
    ASSERT_EQ(e58.size(), 82u);
    EXPECT_EQ(e58.substr(0, 78), e57);
    EXPECT_EQ(e58.substr(78), "eA==");  // the padded final group has no CR LF

    // Two full lines, 2 * 78 = 156: a break also follows the last line when it is full.
    std::string e114 = Encode(std::string(114, 'x'));
    EXPECT_EQ(e114.size(), 156u);
    EXPECT_EQ(e114.substr(76, 2), "\r\n");
    EXPECT_EQ(e114.substr(154), "\r\n");
}

TEST(Base64, DecodeSkipsLineBreaksAndCountsBytes) {
    size_t count = 5;  // the count is added to
    std::string text = "Zm9v\r\nYmFy\nZg==\rZm8=";
    std::string out = Base64Decode(text.data(), text.size(), count);
    EXPECT_EQ(out, "foobarffo");
    EXPECT_EQ(count, 5u + 9);

    // characters outside the alphabet count as 0; a short last group gives its whole bytes
    EXPECT_EQ(Decode("A*A*"), std::string("\0\0\0", 3));
    // Two leftover characters carry 12 bits, one whole byte; a single one carries 6 bits and gives
    // none.
    EXPECT_EQ(Decode("Zm9vYg"), "foob");
    EXPECT_EQ(Decode("Zm9vY"), "foo");
}

TEST(Base64, RandomDataRoundTrips) {
    std::mt19937 rng(1234);
    for (size_t n : {1u, 2u, 3u, 56u, 57u, 58u, 59u, 113u, 114u, 115u, 1000u, 4099u}) {
        std::string data(n, '\0');
        for (auto& c : data) c = static_cast<char>(rng());
        std::string text = Encode(data);
        for (size_t i = 0; i + 2 <= text.size(); i += 78) {
            if (i + 76 < text.size()) {
                EXPECT_EQ(text.substr(i + 76, 2), "\r\n");
            }
        }
        size_t count = 0;
        EXPECT_EQ(Decode(text, &count), data) << n;
        EXPECT_EQ(count, n);
    }
}
