#pragma once
// The worker's log lines: level 0, source "ProposalSmith", the writer's function name. Step
// lines (Detail) are written only while ISiteSettings::NeedWriteDetailLog says so; error lines
// (Always) in every case.

#include <string>

namespace proposalsmith {

void Detail(const wchar_t* function, int line, const wchar_t* format, ...);
void Always(const wchar_t* function, int line, const wchar_t* format, ...);
// The text cut to its first 1024 characters (what a log line may show of command data).
std::wstring LogCut(const std::wstring& text);
// Waits until every line so far is on disk (before the process ends at once).
void FlushLog();

}  // namespace proposalsmith

#define PS_DETAIL(function, ...) ::proposalsmith::Detail(function, __LINE__, __VA_ARGS__)
#define PS_ALWAYS(function, ...) ::proposalsmith::Always(function, __LINE__, __VA_ARGS__)
