#pragma once
// Helpers the verbs of citeforge-cite share: UTF-8 texts, files, the style to format with and
// numbers from the command line.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"

namespace citeforge::tool {

inline const wchar_t kDefaultStyleName[] = L"国标7714-2005.els";

inline std::wstring Wide(const std::string& utf8) { return vemo::text::ConvertCodePage(utf8, CP_UTF8); }
inline std::string Utf8(const std::wstring& wide) { return vemo::text::ConvertToCodePage(wide, CP_UTF8); }

inline bool ReadText(const std::string& path, std::string& text) {
    std::ifstream in(vemo::platform::NativePath(Wide(path)), std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The style of --style, or the shipped default style without one; false after a message on
// standard error.
inline bool LoadStyle(const std::string& path, literalstyle::Style& style) {
    std::wstring file = path.empty() ? DefaultStylePath(kDefaultStyleName) : Wide(path);
    if (file.empty()) {
        std::cerr << "citeforge-cite: the shipped style " << Utf8(kDefaultStyleName) << " is not installed\n";
        return false;
    }
    std::string error;
    if (!ReadStyleFile(file, style, &error)) {
        std::cerr << "citeforge-cite: " << error << "\n";
        return false;
    }
    return true;
}

inline bool ParseInt(const std::string& s, long long low, long long high, int& value) {
    try {
        size_t used = 0;
        const long long v = std::stoll(s, &used, 10);
        if (used != s.size() || v < low || v > high) return false;
        value = static_cast<int>(v);
        return true;
    } catch (const std::logic_error&) {  // no number, or out of range
        return false;
    }
}

}  // namespace citeforge::tool
