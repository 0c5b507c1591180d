#pragma once
// The probe's verbs over the journal table tool and the text helpers: pinyin, split, lower and
// tool (docs/tools.md).

// The verb's exit code, or -1 when argv[1] names none of them.
int RunToolVerb(int argc, char** argv);
