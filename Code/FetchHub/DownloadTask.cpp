#include "Code/FetchHub/DownloadTask.h"

#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"

namespace fetchhub {

std::wstring GetDownloadErrString(const std::shared_ptr<SDownloadInfo>& entry) {
    if (!entry) return L"下载失败";
    switch (entry->nStatus) {
        case kWaiting: return L"等待下载";
        case kStopped: return L"已停止";
        case kDailyMaximum: return vemo::text::FormatW(L"已达到每日最大下载量%d篇！", kDailyDownloadLimit);
        default: break;
    }
    switch (entry->nExpand) {
        case 1: return L" 链接为空或错误";
        case 2: return L" 网络连接失败";
        case 4: return L" 服务器拒绝访问";
        case 7: return L" 网页错误";
        case 8: return L" 文件保存路径不存在";
        default: break;
    }
    if (entry->nStatus == kDownloading) return L"正在下载";
    // A succeeded entry shows what the engine stored (the file's size).
    if (entry->nStatus == kSucceeded && !entry->sShowText.empty()) return entry->sShowText;
    return L"下载失败";
}

std::wstring EntryTimeNow() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return vemo::text::FormatW(L"%d-%d-%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

std::shared_ptr<SDownloadInfo> MakeEntry(const std::wstring& vunGuid, const std::wstring& literGuid, int status,
                                         const std::wstring& now) {
    auto entry = std::make_shared<SDownloadInfo>();
    entry->nMask = -1;
    entry->sLiterGuid = literGuid;
    entry->sVunGuid = vunGuid;
    entry->nStatus = status;
    entry->nExpand = 0;
    entry->sDownloadTime = now;
    entry->sShowText = GetDownloadErrString(entry);
    return entry;
}

}  // namespace fetchhub
