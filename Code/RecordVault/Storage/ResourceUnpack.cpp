// The program's zip resources unpacked into folders (the support folder's option file).

#include <stdio.h>

#include <string>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Common/Log/CxLog.h"
#include "Header/Toolbox/ZipHelper.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/Files.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/CodePage.h"
#include "Common/Log/DetailLog.h"

int DBClient::UnzipResourceToConfig(unsigned resourceId, const std::wstring& fileName,
                                    const std::wstring& targetFolder) {
    const std::wstring zipFile = targetFolder + fileName;
    const bool detail = ::vemo::log::DetailWanted();
    if (detail) CXLOG_MSG(L"资源文件保存到%s", zipFile.c_str());

    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(resourceId), L"ZIP");
    HGLOBAL data = res ? LoadResource(nullptr, res) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    const DWORD size = res ? SizeofResource(nullptr, res) : 0;
    if (!bytes) {
        CXLOG_ERR(L"从资源中导出文件失败");
        CXLOG_ERR(L"the program has no zip resource %u\r\n", resourceId);
        return 5;
    }
    EnsureFolder(targetFolder);
    FILE* f = _wfopen(zipFile.c_str(), L"wb");
    if (!f) {
        CXLOG_ERR(L"从资源中导出文件失败");
        FreeResource(data);
        return 5;
    }
    const bool written = fwrite(bytes, 1, size, f) == size;
    const bool closed = fclose(f) == 0;
    FreeResource(data);
    if (!written || !closed) {
        CXLOG_ERR(L"从资源中导出文件失败");
        DeleteFileW(zipFile.c_str());
        return 5;
    }

    if (detail) CXLOG_MSG(L"资源文件解压到%s", targetFolder.c_str());
    CZipHelper zip;
    zip.SetZipFilePath(vemo::text::WideToAnsi(zipFile), vemo::text::WideToAnsi(targetFolder));
    const bool unpacked = zip.UnZip();
    DeleteFileW(zipFile.c_str());
    if (!unpacked) {
        // Refused or damaged entries: what they should have given is missing.
        CXLOG_ERR(L"the resource %u could not be unpacked whole into %s\r\n", resourceId, targetFolder.c_str());
        return 5;
    }
    return 0;
}
