#pragma once
// citeforge-cite addin ...: the word-processor add-in's formatter, vocabulary and style text
// codec run from the command line (docs/tools.md lists the verbs).

namespace citeforge::tool {

// argv[1] is "addin"; the verb and its arguments follow. Returns the exit status; a usage
// error calls `usage` (which prints the tool's usage on standard error and gives 2).
int RunAddin(int argc, char** argv, int (*usage)());

// The usage lines of the verbs.
extern const char kAddinUsage[];

}  // namespace citeforge::tool
