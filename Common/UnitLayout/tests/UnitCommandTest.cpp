/*
 * These tests pin how a unit file's path travels through a command line and back.
 * UnitImportCommand writes a path into a percent-encoded line and ReadUnitImportCommand turns such
 * a line into an optional path, where an empty optional means that the line was refused. Good
 * paths go through both functions, while most bad lines are built by hand with Encoded, so that
 * the reader meets text the writer would not produce.
 */
#include <gtest/gtest.h>

#include <string>

#include "Common/UnitLayout/UnitCommand.h"
#include "Platform/Text/Unicode.h"

namespace {

std::wstring W(const std::string& utf8) { return vemo::text::Utf8ToWide(utf8); }

// Escapes every byte, letters included, so a test can encode XML that is malformed or not UTF-8:
// "<I" becomes "%3C%49".
std::wstring Encoded(const std::string& xmlUtf8) {
    static const char hex[] = "0123456789ABCDEF";
    std::wstring out;
    for (unsigned char c : xmlUtf8) {
        out += L'%';
        out += static_cast<wchar_t>(hex[c >> 4]);
        out += static_cast<wchar_t>(hex[c & 15]);
    }
    return out;
}

TEST(UnitCommand, PathsComeBackAndTheTextIsLettersDigitsAndEscapes) {
    for (const std::string& path : {std::string("/home/u/物理 单元.vun"), std::string("a&b<'c\".vun"), std::string(""),
                                    std::string("C:\\单元\\x y\\%41+.vun")}) {
        const std::wstring line = UnitImportCommand(W(path));
        for (size_t i = 0; i < line.size(); ++i) {
            const wchar_t c = line[i];
            if (c == L'%') {
                ASSERT_LT(i + 2, line.size());
                EXPECT_TRUE(iswxdigit(line[i + 1]) && iswxdigit(line[i + 2]));
                EXPECT_FALSE(iswlower(line[i + 1]) || iswlower(line[i + 2]));
                // The escape is three characters long; with the loop's own step this lands on the
                // character after it.
                i += 2;
            } else {
                EXPECT_TRUE((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9')) << path;
            }
        }
        auto back = ReadUnitImportCommand(line);
        ASSERT_TRUE(back.has_value()) << path;
        EXPECT_EQ(*back, W(path));
    }
}

TEST(UnitCommand, PlusIsASpace) {
    // Both pluses must turn into spaces: the first parts the element name from its attribute, the
    // second belongs to the path.
    auto path = ReadUnitImportCommand(L"%3CImportVun+path%3D%22a+b.vun%22%2F%3E");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, L"a b.vun");
}

TEST(UnitCommand, BadCommandLinesGiveNoElement) {
    // One character over the limit, so this case fails on length alone.
    const std::wstring hugePath(kMaxUnitPathChars + 1, L'a');
    struct Case {
        const char* what;
        std::wstring line;
        bool element;
    } cases[] = {
        {"empty", L"", false},
        {"not encoded, not XML", L"hello world", false},
        {"percent then non-hex", L"%3CImportVun path=%ZZ/%3E", false},
        {"percent cut short", Encoded("<ImportVun path=\"a\"/>").substr(0, 10) + L"%3", false},
        {"not UTF-8", Encoded("<ImportVun path=\"\xff\xfe\"/>"), false},
        {"not well formed", Encoded("<ImportVun path=\"a\">"), false},
        {"another element", Encoded("<Other path=\"a\"/>"), false},
        {"two elements", Encoded("<ImportVun path=\"a\"/><ImportVun path=\"b\"/>"), false},
        {"a document type", Encoded("<!DOCTYPE x [<!ENTITY e \"boom\">]><ImportVun path=\"&e;\"/>"), false},
        {"a path too long", UnitImportCommand(hugePath), false},
        {"no path attribute", Encoded("<ImportVun/>"), true},
        {"a non-ASCII character in the line", L"%3CImportVun path=\"\u7269\"/%3E", false},
    };
    for (const Case& c : cases) {
        auto path = ReadUnitImportCommand(c.line);
        EXPECT_EQ(path.has_value(), c.element) << c.what;
        // A missing attribute is not a refusal: the optional holds a value, and that value is the
        // empty path.
        if (c.element && path) {
            EXPECT_EQ(*path, L"") << c.what;
        }
    }
    // A megabyte of text is read and refused, not hung on.
    EXPECT_FALSE(ReadUnitImportCommand(std::wstring(1 << 20, L'A')).has_value());
}

}  // namespace
