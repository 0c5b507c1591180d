// Base64: the encoder with and without line breaks and the four readings, each on the texts
// that tell them apart.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Platform/System/Base64.h"

using vemo::platform::Base64DecodeFixed;
using vemo::platform::Base64DecodeGroups;
using vemo::platform::Base64DecodeStream;
using vemo::platform::Base64DecodeStrict;
using vemo::platform::Base64Encode;
using vemo::platform::Base64Lines;

namespace {

std::string Mime(const std::string& s) {
    return Base64Encode(s, Base64Lines::Mime);
}

std::string Fixed(const std::wstring& text) {
    std::vector<unsigned char> bytes(text.size() + 1);
    const size_t n = Base64DecodeFixed(text, bytes.data());
    return std::string(reinterpret_cast<const char*>(bytes.data()), n);
}

}  // namespace

TEST(Base64, KnownVectorsAndPaddingInEveryReading) {
    const char* cases[][2] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
                              {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"}, {"\xFF\xFE", "//4="}};
    for (auto& c : cases) {
        EXPECT_EQ(Base64Encode(std::string(c[0])), c[1]) << c[0];
        EXPECT_EQ(Mime(c[0]), c[1]) << c[0];
        std::string strict = "unchanged";
        EXPECT_TRUE(Base64DecodeStrict(c[1], strict)) << c[1];
        EXPECT_EQ(strict, c[0]);
        EXPECT_EQ(Base64DecodeGroups(c[1]), c[0]) << c[1];
        EXPECT_EQ(Base64DecodeStream(c[1]), c[0]) << c[1];
        const std::string text = c[1];
        EXPECT_EQ(Fixed(std::wstring(text.begin(), text.end())), c[0]) << c[1];
    }
}

TEST(Base64, MimeLinesOf76CharactersEndInCrLf) {
    std::string e57 = Mime(std::string(57, 'x'));
    ASSERT_EQ(e57.size(), 78u);
    EXPECT_EQ(e57.find("\r\n"), 76u);

    std::string e58 = Mime(std::string(58, 'x'));
    ASSERT_EQ(e58.size(), 82u);
    EXPECT_EQ(e58.substr(0, 78), e57);
    EXPECT_EQ(e58.substr(78), "eA==");  // the padded final group has no CR LF

    std::string e114 = Mime(std::string(114, 'x'));
    EXPECT_EQ(e114.size(), 156u);
    EXPECT_EQ(e114.substr(76, 2), "\r\n");
    EXPECT_EQ(e114.substr(154), "\r\n");
    // Without lines the same bytes give one line.
    EXPECT_EQ(Base64Encode(std::string(114, 'x')).find('\r'), std::string::npos);
}

TEST(Base64, StrictRefusesAllButWholePaddedGroups) {
    std::string bytes = "left";
    for (const char* bad : {"Zg=", "Z===", "====", "Zg==Zg==", "Zm9v\r\n", "Zm 9", "Zm=v", "Zé9v", "Zg=A"}) {
        EXPECT_FALSE(Base64DecodeStrict(bad, bytes)) << bad;
        EXPECT_TRUE(bytes.empty()) << bad;
    }
    // White space anywhere may be passed over; other characters still fail.
    EXPECT_TRUE(Base64DecodeStrict(" Zm9v\r\nYm\tE= ", bytes, true));
    EXPECT_EQ(bytes, "fooba");
    EXPECT_FALSE(Base64DecodeStrict("Zm9v*Zg==", bytes, true));
    EXPECT_FALSE(Base64DecodeStrict("Zg= =Zg", bytes, true));
}

TEST(Base64, TolerantReadingsDifferOnDamagedTexts) {
    struct Case {
        std::string text;
        std::string groups;
        std::string stream;
    };
    const Case cases[] = {
        {"Zm9v\r\nYmFy\nZg==\rZm8=", "foobarffo", "foobarf\x06" "f"},  // padding is no boundary to a stream
        {"Zm9\r\nvYmFy", "foobar", "foobar"},      // a line break inside a group
        {"A*A*", std::string("\0\0\0", 3), std::string("\0", 1)},  // unknown characters: 0, or skipped
        {"Zm9vYg", "foob", "foob"},                // a short last group gives its whole bytes
        {"Zm9vY", "foo", "foo"},                   // one character holds no byte
        {"Zg==Zm8=", "ffo", "f\x06" "f"},          // padding ends a group, reading goes on
        {"Zm=v", "f", "fk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64DecodeGroups(c.text), c.groups) << c.text;
        EXPECT_EQ(Base64DecodeStream(c.text), c.stream) << c.text;
    }
}

TEST(Base64, FixedReadingCountsGroupsFromTheLength) {
    const struct {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"", ""},
        {L"Z", ""},
        {L"Zg", ""},
        {L"==", ""},
        {L"Zg=", std::string("f\0", 2)},
        {L"Zm9vYg", "foo"},                          // 6 characters: one group
        {L"Zm9v==", "f"},                            // ... less the padding
        {L"Zm9vYmE", std::string("fooba\0", 6)},     // 7: the missing fourth character reads as 0
        {L"Zm9vYmFyZ", "foobar"},                    // 9: the last character is ignored
        {L"Zm=v", "f"},                              // "=" inside reads as 0 and counts as padding
        {L"Zm=vYg", "f`/"},
        {L"Zm 9v", std::string("f`\x3d", 3)},        // so does a blank
        {L"Zé9v", std::string("d\x0f\x6f", 3)},      // and a character beyond ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(Fixed(c.text), c.bytes);
}

TEST(Base64, RandomDataRoundTripsThroughEveryReading) {
    std::mt19937 rng(1234);
    for (size_t n : {1u, 2u, 3u, 56u, 57u, 58u, 59u, 113u, 114u, 115u, 1000u, 4099u}) {
        std::string data(n, '\0');
        for (auto& c : data) c = static_cast<char>(rng());
        const std::string mime = Mime(data);
        for (size_t i = 0; i + 76 < mime.size(); i += 78) EXPECT_EQ(mime.substr(i + 76, 2), "\r\n");
        EXPECT_EQ(Base64DecodeGroups(mime), data) << n;
        EXPECT_EQ(Base64DecodeStream(mime), data) << n;
        std::string strict;
        EXPECT_TRUE(Base64DecodeStrict(mime, strict, true)) << n;
        EXPECT_EQ(strict, data);
        const std::string plain = Base64Encode(data);
        EXPECT_TRUE(Base64DecodeStrict(plain, strict)) << n;
        EXPECT_EQ(strict, data);
        EXPECT_EQ(Fixed(std::wstring(plain.begin(), plain.end())), data) << n;
    }
}
