// The download-task sender as a program of its own, for the tests that start it from a
// program folder of theirs (the sender starts the service from its own folder):
//   host-fetchhub-sender UNIT USER COUNT [ENTRY...]
// hands COUNT made-up literature GUIDs ("{00000000-0000-0000-0000-NNNNNNNNNNNN}", N from 1)
// and the further entries as they stand to DownloadLiterature::AddDownloadTask, then prints
// "done".
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "Common/Notify/DownloadTask.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    std::set<std::wstring> guids;
    const long count = std::strtol(argv[3], nullptr, 10);
    for (long i = 1; i <= count; ++i) guids.insert(vemo::text::FormatW(L"{00000000-0000-0000-0000-%012ld}", i));
    for (int i = 4; i < argc; ++i) guids.insert(vemo::text::Utf8ToWide(argv[i]));
    DownloadLiterature::AddDownloadTask(vemo::text::Utf8ToWide(argv[1]), vemo::text::Utf8ToWide(argv[2]), guids);
    std::puts("done");
    return 0;
}
