#pragma once
// Log lines of the web sync objects (source name "IWebSyncModel"); detail lines only when the
// site settings ask for them.

#include <string>

#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/SiteSettings/SiteSettings.h"

#define SYNC_LOG(...)                                                                              \
    ::CxLog::Instance().WriteFormatPretty("IWebSyncModel", __PRETTY_FUNCTION__, __LINE__,          \
                                          CXLOG_LEVEL_MESSAGE, __VA_ARGS__)
#define SYNC_DETAIL_LOG(...)                                                                       \
    do {                                                                                           \
        if (ISiteSettings::Instance()->NeedWriteDetailLog()) SYNC_LOG(__VA_ARGS__);                \
    } while (0)

// A task GUID as 32 upper-case hexadecimal digits.
std::wstring SyncGuidText(const GUID& g);
