#pragma once
// The records of the duplicate search read from the running data server through the data
// middle layer, and the folder count of folder mode.
//
// - LoadVaultRecords: with a unit GUID, that unit's records filed in its folders (outside the
//   recycle bin), each once; without, the same for every unit of the user, in the order the
//   server lists them (a GUID listed twice keeps its first list). A failed request
//   contributes no records; the failures are counted and the first code kept.
// - VaultFolderCounter: the folders of a record's unit holding it; 0 when that cannot be read.
//   A lost data server (no connection, not started, no reply) also sets the stop flag, so a
//   search ends with what it found instead of asking again for every record.

#include <atomic>
#include <cstdint>
#include <string>

#include "Code/CiteForge/Duplicate/DuplicateFinder.h"

class ISwitchboard;

namespace citeforge {

struct SVaultLoad {
    UnitRecords units;
    size_t records = 0;
    int failures = 0;   // requests that failed
    int firstError = 0; // the code of the first of them
};

SVaultLoad LoadVaultRecords(ISwitchboard& sb, const std::wstring& user, const std::wstring& vunGuid);

// Whether a request code means the data server cannot be reached.
bool IsVaultLost(int code);

// `lostError` receives the code of the request that found the server gone.
FolderCounter VaultFolderCounter(ISwitchboard& sb, const std::wstring& user, std::atomic<int32_t>& stop,
                                 std::atomic<int>& lostError);

}  // namespace citeforge
