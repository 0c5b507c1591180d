/*
 * Derives the configuration's file locations from the product folder and reads the download
 * address from an ini file there. ConfigPaths only builds strings; ConfigDocumentUrl takes its
 * result and touches the disk.
 */
#include "Code/HostBook/HostBookPaths.h"

#include "Code/HostBook/BuiltInTable.h"
#include "Common/Settings/CommonSettings.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"

namespace vemo::hostbook {

namespace {
const wchar_t kProduct[] = L"Vemo Lumio";
}

SPaths ConfigPaths() {
    const std::wstring product = GetProductFolder();
    SPaths p;
    p.folder = product.substr(0, product.size() - 1);  // without its closing separator
    p.configUrlIni = product + L"ConfigUrl.ini";
    p.savedCopy = product + kProduct + L".ini";
    return p;
}

std::wstring ConfigDocumentUrl(const SPaths& paths) {
    SHCreateDirectoryExW(nullptr, paths.folder.c_str(), nullptr);
    const std::wstring fallback = std::wstring(L"http://") + DefaultHost(EHost::Product) + kConfigDocumentPath;
    wchar_t url[2048] = {};
    // The size counts the terminating null, so an address longer than 2047 characters is cut
    // there.
    GetPrivateProfileStringW(L"PelagoIni", L"PelagoIniUrl", fallback.c_str(), url, 2048, paths.configUrlIni.c_str());
    return url;
}

}  // namespace vemo::hostbook
