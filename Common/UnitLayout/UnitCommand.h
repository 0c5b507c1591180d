#pragma once
// The command line the main program starts the unit updater with: the percent-encoded UTF-8
// text of the XML document <ImportVun path="..."/>, with no program name before it.
//
// Contract:
//  - UnitImportCommand writes it: ASCII letters and digits stay, every other byte becomes "%"
//    and two upper-case hexadecimal digits, so the text holds nothing a shell or the process
//    start could split or change.
//  - ReadUnitImportCommand reads it back: "%XX" becomes the byte, "+" a space, other bytes
//    pass; the bytes must be UTF-8 and the XML well formed, without a document type
//    declaration (no DTD is processed, no entity defined by the text is expanded), with exactly
//    one element ImportVun as its root. A path longer than kMaxUnitPathChars is refused.
//    Anything else is "no element": the caller then behaves as when none was given.

#include <optional>
#include <string>
#include <string_view>

// The longest path the updater accepts (the longest a wide path of the system can be).
constexpr size_t kMaxUnitPathChars = 32767;

std::wstring UnitImportCommand(const std::wstring& path);

// The bytes of the percent-encoded text; false when a "%" is not followed by two hex digits.
bool PercentDecodeCommand(std::string_view text, std::string& bytes);

// The path of the ImportVun element (empty when it has no path attribute), or nothing when the
// command line holds no acceptable element.
std::optional<std::wstring> ReadUnitImportCommand(const std::wstring& commandLine);
