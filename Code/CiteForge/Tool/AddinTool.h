#pragma once
// citeforge-cite addin ...: the word-processor add-in's formatter, vocabulary and style text
// codec run from the command line (docs/tools.md lists the verbs).

namespace citeforge::tool {

// argv[1] is "addin"; the verb and its arguments follow. Returns the exit status.
int RunAddin(int argc, char** argv);

// The usage lines of the verbs.
extern const char kAddinUsage[];

}  // namespace citeforge::tool
