#include "Code/ManuscriptPost/Data/Utilities.h"

#include "Common/Settings/CommonSettings.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

std::wstring GetProductDocumentsPathW() { return GetProductFolder(); }

std::string GetProductDocumentsPathA() { return vemo::text::WideToAnsi(GetProductDocumentsPathW()); }

std::string MakeDownloadZipPath(const std::string& first, const std::string& second, const std::string& base) {
    return base + "download\\" + first + "\\" + second + ".zip";
}

std::string MakeUnzipPath(const std::string& first, const std::string& second, const std::string& base) {
    return base + "unzip\\" + first + "\\" + second + "\\";
}

std::string MakeZipUrl(const std::string& first, const std::string& second, const std::string& base) {
    return base + first + "/" + second + ".zip";
}

std::string AnsiToUtf8(const std::string& text) {
    if (vemo::text::AnsiCodePage() == CP_UTF8) return text;
    return vemo::text::WideToUtf8(vemo::text::ConvertCodePage(text, CP_ACP));
}

void SplitString(std::vector<std::string>& out, const std::string& text, const std::string& delimiters) {
    out.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = text.find_first_not_of(delimiters, pos);
        if (start == std::string::npos) break;
        size_t end = text.find_first_of(delimiters, start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        pos = end;
    }
}

namespace vemo::manuscript {

std::wstring NativeWide(const std::wstring& path) {
    return vemo::platform::WidePath(vemo::platform::NativePath(path));
}

std::recursive_mutex& SharedFolderLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace vemo::manuscript
