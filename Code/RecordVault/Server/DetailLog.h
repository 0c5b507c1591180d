#pragma once
// Detail log lines: written through CxLog only when the site settings ask for them.

#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"

#define DETAIL_LOG(...)                                                     \
    do {                                                                    \
        if (ISiteSettings::Instance()->NeedWriteDetailLog()) CXLOG_MSG(__VA_ARGS__); \
    } while (0)
