#pragma once
// Everything of the platform layer a translated source expects from the system headers.
// Each facility adds its headers here, one line each.

#include "Platform/Base/WinTypes.h"
#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Error.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"
#include "Platform/System/Time.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Process.h"
#include "Platform/System/Console.h"
#include "Platform/System/CompletionPort.h"
#include "Platform/System/ThreadPool.h"
#include "Platform/System/Path.h"
#include "Platform/System/Files.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Ini.h"
