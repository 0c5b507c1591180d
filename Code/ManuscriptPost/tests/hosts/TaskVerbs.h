#pragma once
// The probe's verbs over the file tasks: copy, download, zip and unzip (docs/test-hosts.md).

// The verb's exit code, or -1 when argv[1] names none of them.
int RunTaskVerb(int argc, char** argv);
