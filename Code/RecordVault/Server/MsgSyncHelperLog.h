#pragma once
// Log lines of the web sync objects (source name "IWebSyncModel") and of the transfer
// notifications; detail lines only when the site settings ask for them.

#include <string>

#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/SiteSettings/SiteSettings.h"

// A line under the given source name; a detail line only when the site settings ask for it.
#define SOURCE_LOG(source, ...) VEMO_LOG_FROM(source, CXLOG_LEVEL_MESSAGE, __VA_ARGS__)
#define SOURCE_DETAIL_LOG(source, ...)                                                             \
    do {                                                                                           \
        if (ISiteSettings::Instance()->NeedWriteDetailLog()) SOURCE_LOG(source, __VA_ARGS__);      \
    } while (0)

#define SYNC_LOG(...) SOURCE_LOG("IWebSyncModel", __VA_ARGS__)
#define SYNC_DETAIL_LOG(...) SOURCE_DETAIL_LOG("IWebSyncModel", __VA_ARGS__)

// A task GUID as 32 upper-case hexadecimal digits.
std::wstring SyncGuidText(const GUID& g);
