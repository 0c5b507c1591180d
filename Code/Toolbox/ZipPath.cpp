/*
 * Thin wrappers over the platform's code page and path functions; only UnifySeparators has logic
 * of its own.
 */
#include "Code/Toolbox/ZipPath.h"

#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"

namespace vemo::toolbox {

std::wstring FromAnsi(const std::string& ansi) {
    return vemo::text::AnsiToWide(ansi);
}

std::string ToAnsi(const std::wstring& wide) {
    return vemo::text::WideToAnsi(wide);
}

std::wstring UnifySeparators(std::wstring path) {
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : path) {
        if (c == L'\\') c = L'/';
        // Tested after the backslash is mapped, so mixed runs collapse too: a\/b gives a/b.
        if (c == L'/' && !out.empty() && out.back() == L'/') continue;
        out += c;
    }
    return out;
}

std::string FsPath(const std::wstring& path) {
    return vemo::platform::NativePath(path);
}

}  // namespace vemo::toolbox
