#pragma once
// The probe's verbs over the journal table tool and the text helpers: pinyin, split, lower and
// tool (docs/test-hosts.md).

#include <functional>
#include <string>

// The edit script of the probe's `edit` verb over a table; afterSignal runs after each line a
// table signal printed.
int RunEditScript(const std::string& tableId, const std::string& script, const std::function<void()>& afterSignal);

// The verb's exit code, or -1 when argv[1] names none of them.
int RunToolVerb(int argc, char** argv);
