#pragma once
// The parts of host-gridview-fields (each takes the arguments after its command word) and what
// they share: UTF-8 conversions, the result stream and one way of writing a text as a field.
#include <cstdio>
#include <string>

#include "Common/Console/ResultOutput.h"
#include "Platform/Text/Unicode.h"

namespace gridview_fields {

inline std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
inline std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
inline FILE* Out() { return vemo::console::ResultOutput(); }

// A text as one field of a line: tabs and line breaks as \t, \r, \n, backslashes doubled.
inline std::string Field(const std::wstring& text) {
    std::string out;
    for (char c : U(text)) {
        if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// editlist: the in-place editing list in a window.
int EditList(int argc, char** argv);
// header: a list with a skinned header.
int Header(int argc, char** argv);
// fields, and type-name, type-number and languages.
int Fields(int argc, char** argv);
int Lookups(const std::string& what, int argc, char** argv);

}  // namespace gridview_fields
