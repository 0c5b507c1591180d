#include "Code/VemoLumio/Startup/RestartUpdate.h"

#include <cstdio>
#include <cwchar>
#include <exception>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Code/VemoLumio/Startup/Companions.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/Digest.h"
#include "Platform/System/Path.h"
#include "Platform/Windows.h"
#include "Platform/Xml/XmlDom.h"
#include "Common/Log/DetailLog.h"

namespace {

// The shell folder names and the values the platform gives them, built once.
const std::map<std::wstring, int>& ShellFolderNames() {
#define VEMO_CSIDL(name) {L## #name, name}
    static const std::map<std::wstring, int> names = {
        VEMO_CSIDL(CSIDL_DESKTOP), VEMO_CSIDL(CSIDL_INTERNET), VEMO_CSIDL(CSIDL_PROGRAMS),
        VEMO_CSIDL(CSIDL_CONTROLS), VEMO_CSIDL(CSIDL_PRINTERS), VEMO_CSIDL(CSIDL_PERSONAL),
        VEMO_CSIDL(CSIDL_FAVORITES), VEMO_CSIDL(CSIDL_STARTUP), VEMO_CSIDL(CSIDL_RECENT),
        VEMO_CSIDL(CSIDL_SENDTO), VEMO_CSIDL(CSIDL_BITBUCKET), VEMO_CSIDL(CSIDL_STARTMENU),
        VEMO_CSIDL(CSIDL_MYDOCUMENTS), VEMO_CSIDL(CSIDL_MYMUSIC), VEMO_CSIDL(CSIDL_MYVIDEO),
        VEMO_CSIDL(CSIDL_DESKTOPDIRECTORY), VEMO_CSIDL(CSIDL_DRIVES), VEMO_CSIDL(CSIDL_NETWORK),
        VEMO_CSIDL(CSIDL_NETHOOD), VEMO_CSIDL(CSIDL_FONTS), VEMO_CSIDL(CSIDL_TEMPLATES),
        VEMO_CSIDL(CSIDL_COMMON_STARTMENU), VEMO_CSIDL(CSIDL_COMMON_PROGRAMS), VEMO_CSIDL(CSIDL_COMMON_STARTUP),
        VEMO_CSIDL(CSIDL_COMMON_DESKTOPDIRECTORY), VEMO_CSIDL(CSIDL_APPDATA), VEMO_CSIDL(CSIDL_PRINTHOOD),
        VEMO_CSIDL(CSIDL_LOCAL_APPDATA), VEMO_CSIDL(CSIDL_ALTSTARTUP), VEMO_CSIDL(CSIDL_COMMON_ALTSTARTUP),
        VEMO_CSIDL(CSIDL_COMMON_FAVORITES), VEMO_CSIDL(CSIDL_INTERNET_CACHE), VEMO_CSIDL(CSIDL_COOKIES),
        VEMO_CSIDL(CSIDL_HISTORY), VEMO_CSIDL(CSIDL_COMMON_APPDATA), VEMO_CSIDL(CSIDL_WINDOWS),
        VEMO_CSIDL(CSIDL_SYSTEM), VEMO_CSIDL(CSIDL_PROGRAM_FILES), VEMO_CSIDL(CSIDL_MYPICTURES),
        VEMO_CSIDL(CSIDL_PROFILE), VEMO_CSIDL(CSIDL_SYSTEMX86), VEMO_CSIDL(CSIDL_PROGRAM_FILESX86),
        VEMO_CSIDL(CSIDL_PROGRAM_FILES_COMMON), VEMO_CSIDL(CSIDL_PROGRAM_FILES_COMMONX86),
        VEMO_CSIDL(CSIDL_COMMON_TEMPLATES), VEMO_CSIDL(CSIDL_COMMON_DOCUMENTS), VEMO_CSIDL(CSIDL_COMMON_ADMINTOOLS),
        VEMO_CSIDL(CSIDL_ADMINTOOLS), VEMO_CSIDL(CSIDL_CONNECTIONS), VEMO_CSIDL(CSIDL_COMMON_MUSIC),
        VEMO_CSIDL(CSIDL_COMMON_PICTURES), VEMO_CSIDL(CSIDL_COMMON_VIDEO), VEMO_CSIDL(CSIDL_RESOURCES),
        VEMO_CSIDL(CSIDL_RESOURCES_LOCALIZED), VEMO_CSIDL(CSIDL_COMMON_OEM_LINKS), VEMO_CSIDL(CSIDL_CDBURN_AREA),
        VEMO_CSIDL(CSIDL_COMPUTERSNEARME), VEMO_CSIDL(CSIDL_FLAG_CREATE), VEMO_CSIDL(CSIDL_FLAG_DONT_VERIFY),
        VEMO_CSIDL(CSIDL_FLAG_DONT_UNEXPAND), VEMO_CSIDL(CSIDL_FLAG_NO_ALIAS), VEMO_CSIDL(CSIDL_FLAG_PER_USER_INIT),
        VEMO_CSIDL(CSIDL_FLAG_MASK),
    };
#undef VEMO_CSIDL
    return names;
}

// A relative path that stays below its folder: not absolute, no ".." component.
bool StaysBelow(const std::wstring& path) {
    if (path.empty()) return true;
    if (vemo::platform::IsPathSeparator(path[0]) || vemo::platform::HasDriveLetter(path)) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = path.size();
        if (path.compare(start, end - start, L"..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// No account but the owner's may change it (neither group nor others may write).
bool OnlyOwnerWrites(const std::wstring& path) {
    std::error_code ec;
    const auto perms = std::filesystem::status(vemo::platform::NativePath(path), ec).permissions();
    if (ec) return false;
    using std::filesystem::perms;
    return (perms & (perms::group_write | perms::others_write)) == perms::none;
}

bool SameHex(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

}  // namespace

int CPatcherParse::GetRestartUpdateData(std::map<std::wstring, std::shared_ptr<SPatcherParam>>& entries,
                                        const std::wstring& source, int fromFile) {
    const wchar_t* fn = L"CPatcherParse::GetRestartUpdateData";
    VEMO_DETAIL_AT(L"Common\\PatcherParse", fn, 0, L"GetRestartUpdateData");
    try {
        IXMLDOMDocumentPtr doc = CreateDOMDocument();
        if (!doc) return 0;
        const VARIANT_BOOL loaded = fromFile ? doc->load(source) : doc->loadXML(source);
        if (loaded != VARIANT_TRUE) {
            CXLOG_WARN(L"the update list %s cannot be read", fromFile ? source.c_str() : L"(text)");
            return 0;
        }
        IXMLDOMNodePtr list = doc->selectSingleNode(vemo::text::FormatW(L".//%s", L"UpdateFiles"));
        if (!list) return 0;
        IXMLDOMNodeListPtr children = list->childNodes();
        struct SField {
            const wchar_t* name;
            bool required;
        };
        static const SField kFields[] = {{L"FileName", true}, {L"FileDes", true},   {L"FileVersion", true},
                                         {L"SavePath", true}, {L"md5", true},       {L"URL", true},
                                         {L"FileSrcPath", false}, {L"MustUpdate", true}, {L"Compress", true}};
        for (long i = 0; children && i < children->length(); ++i) {
            IXMLDOMNodePtr child = children->item(i);
            if (!child || child->nodeType() != NODE_ELEMENT) continue;
            std::wstring values[9];
            bool complete = true;
            for (size_t f = 0; f < std::size(kFields) && complete; ++f) {
                IXMLDOMNodePtr value = child->selectSingleNode(kFields[f].name);
                if (value) values[f] = value->text();
                else complete = !kFields[f].required;
            }
            if (!complete) {
                VEMO_DETAIL_AT(L"Common\\PatcherParse", fn, 0, L"GetRestartUpdateData-%d", static_cast<int>(i));
                continue;
            }
            auto entry = std::make_shared<SPatcherParam>();
            entry->fileName = values[0];
            entry->description = values[1];
            entry->version = values[2];
            entry->savePath = values[3];
            entry->md5 = values[4];
            entry->url = values[5];
            entry->sourcePath = values[6];
            entry->mustUpdate = std::wcstol(values[7].c_str(), nullptr, 10) != 0;
            entry->compress = std::wcstol(values[8].c_str(), nullptr, 10) != 0;
            entries[entry->fileName] = entry;
        }
        VEMO_DETAIL_AT(L"Common\\PatcherParse", fn, 0, L"GetRestartUpdateData47");
        return 1;
    } catch (const std::exception& e) {
        // No memory for the list (the document stand-in throws nothing of its own): the
        // update is left for the next start, the program runs as it is.
        CXLOG_ERR(L"the update list could not be read: %hs", e.what());
        return 0;
    }
}

std::wstring ResolveSavePath(const std::wstring& savePath, const std::wstring& programFolder) {
    const size_t bar = savePath.find(L'|');
    if (bar == std::wstring::npos) return programFolder + savePath;
    const std::wstring rest = savePath.substr(bar + 1);
    const size_t second = rest.find(L'|');
    if (second == std::wstring::npos) return programFolder + rest;
    const auto found = ShellFolderNames().find(rest.substr(0, second));
    if (found != ShellFolderNames().end()) {
        wchar_t folder[MAX_PATH] = {};
        if (SHGetFolderPathW(nullptr, found->second, nullptr, SHGFP_TYPE_CURRENT, folder) == S_OK)
            return std::wstring(folder) + L"\\" + rest.substr(second + 1);
        CXLOG_WARN(L"the folder %s is not known here; %s goes below the program folder", found->first.c_str(),
                   savePath.c_str());
    }
    return programFolder + rest;
}

void RestartUpdate() { RestartUpdate(GetProductFolder(), ProgramFolder()); }

void RestartUpdate(const std::wstring& product, const std::wstring& program) {
    const wchar_t* fn = L"RestartUpdate";
    const std::wstring list = product + L"RestartUpdate.xml";
    VEMO_DETAIL_AT(L"Common\\PatcherParse", fn, 0, L"RestartUpdate6：%s", list.c_str());
    if (!PathFileExistsW(list.c_str())) return;
    std::map<std::wstring, std::shared_ptr<SPatcherParam>> entries;
    if (!CPatcherParse::GetRestartUpdateData(entries, list, 1)) {
        CXLOG_ERR(L"the update list %s cannot be read; it is kept", list.c_str());
        return;
    }
    // Files anyone could have put there are not installed.
    const bool trusted = OnlyOwnerWrites(product) && OnlyOwnerWrites(list);
    if (!trusted) CXLOG_ERR(L"%s can be written by other accounts: no update is applied", product.c_str());
    bool failed = false;
    for (const auto& [name, entry] : entries) {
        const std::wstring source = product + name;
        std::wstring folder = ResolveSavePath(entry->savePath, program);
        if (!folder.empty() && !vemo::platform::IsPathSeparator(folder.back())) folder += L'\\';
        const std::wstring destination = folder + name;
        // What is appended to a base folder: the whole save path without "|", else each part
        // after the first "|".
        bool below = StaysBelow(name);
        const size_t bar = entry->savePath.find(L'|');
        if (bar == std::wstring::npos) {
            below = below && StaysBelow(entry->savePath);
        } else {
            for (size_t at = bar + 1; at <= entry->savePath.size();) {
                size_t end = entry->savePath.find(L'|', at);
                if (end == std::wstring::npos) end = entry->savePath.size();
                below = below && StaysBelow(entry->savePath.substr(at, end - at));
                at = end + 1;
            }
        }
        DWORD code = ERROR_ACCESS_DENIED;
        bool ok = false;
        if (!trusted || !below || !OnlyOwnerWrites(source)) {
            CXLOG_ERR(L"the update entry %s (%s) is refused", name.c_str(), entry->savePath.c_str());
        } else if (!SameHex(vemo::platform::FileMd5HexW(source), entry->md5)) {
            code = ERROR_INVALID_DATA;
            CXLOG_ERR(L"%s does not have the update's md5 %s", source.c_str(), entry->md5.c_str());
        } else {
            SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
            ok = CopyFileW(source.c_str(), destination.c_str(), FALSE) != FALSE;
            code = ok ? 0 : GetLastError();
        }
        if (ok) {
            DeleteFileW(source.c_str());
        } else {
            ::CxLog::WriteTextNoThrow(L"RestartUpdate", fn, 0, CXLOG_LEVEL_ERROR,
                                    vemo::text::FormatW(L"%s 拷贝到%s 失败：%d", source.c_str(), destination.c_str(),
                                                        static_cast<int>(code))
                                        .c_str());
            failed = true;
        }
    }
    if (!failed) DeleteFileW(list.c_str());
}
