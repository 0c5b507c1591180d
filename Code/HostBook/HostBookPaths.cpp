#include "Code/HostBook/HostBookPaths.h"

#include "Code/HostBook/BuiltInTable.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"

namespace vemo::hostbook {

namespace {
const wchar_t kProduct[] = L"Vemo Lumio";
}

SPaths ConfigPaths() {
    wchar_t docs[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, docs);
    SPaths p;
    p.folder = vemo::text::FormatW(L"%s\\Ostar\\%s", docs, kProduct);
    p.configUrlIni = vemo::text::FormatW(L"%s\\Ostar\\%s\\ConfigUrl.ini", docs, kProduct);
    p.savedCopy = vemo::text::FormatW(L"%s\\Ostar\\%s\\%s.ini", docs, kProduct, kProduct);
    return p;
}

std::wstring ConfigDocumentUrl(const SPaths& paths) {
    SHCreateDirectoryExW(nullptr, paths.folder.c_str(), nullptr);
    const std::wstring fallback = std::wstring(L"http://") + DefaultHost(EHost::Product) + kConfigDocumentPath;
    wchar_t url[2048] = {};
    GetPrivateProfileStringW(L"PelagoIni", L"PelagoIniUrl", fallback.c_str(), url, 2048, paths.configUrlIni.c_str());
    return url;
}

}  // namespace vemo::hostbook
