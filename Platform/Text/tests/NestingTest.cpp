#include <gtest/gtest.h>

#include <string>

#include "Platform/Text/Nesting.h"

using namespace vemo::text;

TEST(Nesting, JsonDepthCountsOnlyBracketsOfTheDocument) {
    const std::string atLimit = std::string(kMaxNesting, '[') + std::string(kMaxNesting, ']');
    const std::string pastLimit = "{\"a\":" + std::string(kMaxNesting, '[') + "}";
    struct Case {
        std::string text;
        bool within;
    };
    const Case cases[] = {
        {"", true},
        {"[]", true},
        {atLimit, true},
        {pastLimit, false},
        {std::string(1000000, '['), false},
        // Brackets in strings (escaped quotes included) and comments are text, not nesting.
        {"[\"" + std::string(1000, '[') + "\"]", true},
        {"[\"\\\"" + std::string(1000, '{') + "\"]", true},
        {"// " + std::string(1000, '[') + "\n[]", true},
        {"/* " + std::string(1000, '[') + " */ []", true},
        // Closings beyond the openings do not buy depth for later openings.
        {std::string(1000, ']') + std::string(kMaxNesting + 1, '['), false},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonNestingWithin(c.text), c.within) << c.text.substr(0, 40);
    EXPECT_TRUE(JsonNestingWithin("[[[]]]", 3));
    EXPECT_FALSE(JsonNestingWithin("[[[]]]", 2));
}
