#pragma once
// Ending the running copies of one program of this account.
//
// EndProgramOfThisAccount(program, waitMs, report): every process of the calling process's
// account and machine (IsProcessOfThisMachine: the same VEMO_ROOT) whose image is `program` (a full path as QueryFullProcessImageNameW gives it, without
// ".exe"), the caller excepted, is first asked to end (AskProcessToEnd, so that it can close its
// files); what is still running when waitMs have passed in all is terminated. `report` (when
// given) hears each process id as it is asked, with false, and again, with true, when it had to
// be terminated. It returns once every process asked has ended (a terminated one is waited for
// up to 10 s more). A program of that name from another folder, another account or another
// machine is left alone.

#include <functional>
#include <string>

#include "Platform/Base/WinTypes.h"

namespace vemo::platform {

void EndProgramOfThisAccount(const std::wstring& program, DWORD waitMs,
                             const std::function<void(DWORD processId, bool terminated)>& report = {});

}  // namespace vemo::platform
