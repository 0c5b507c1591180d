#pragma once
// The probe's taskdialog verb: ShowTaskDialog of a configuration read from JSON (docs/test-hosts.md).

// The verb's exit code, or -1 when argv[1] names another verb.
int RunTaskDialogVerb(int argc, char** argv);
