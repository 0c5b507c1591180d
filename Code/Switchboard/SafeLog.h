#pragma once
// Logging that never throws: the module's logger refuses work once the module is unloading,
// and the library may still write from its receive threads or its destructor then. What the
// logger throws then is dropped: there is nothing left to write it to.

#include "Common/Log/CxLog.h"

#define SWB_LOG(level, ...)                \
    do {                                   \
        try {                              \
            CXLOG((level), __VA_ARGS__);   \
        } catch (...) {                    \
        }                                  \
    } while (0)
#define SWB_LOG_AS(source, function, level, ...)                                                      \
    do {                                                                                              \
        try {                                                                                         \
            ::CxLog::Instance().WriteFormat((source), (function), __LINE__, (level), __VA_ARGS__);    \
        } catch (...) {                                                                               \
        }                                                                                             \
    } while (0)
