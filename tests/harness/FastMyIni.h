#pragma once
// The embedded server's option file for test roots: the product's options with a small redo
// log, buffered writes and no flush per commit, so that data folders are quick to create,
// small and quick to open.

#include <string>

namespace recordvault_test {

// <root>/Documents/Ostar/Vemo Lumio/vunsupport/my.ini, where the data server reads it.
std::string MyIniPath(const std::string& root);

// Writes the option file into the root's support folder. With `largeData` the buffer pool (its
// size, its page list kept across starts, its threads) and the redo log are as the product runs
// them (the server's own defaults), for roots that hold a large library (a benchmark's hundreds
// of thousands of records). With `flushEachCommit` every commit is flushed to disk, as the
// product does.
void WriteFastMyIni(const std::string& root, bool largeData = false, bool flushEachCommit = false);

}  // namespace recordvault_test
