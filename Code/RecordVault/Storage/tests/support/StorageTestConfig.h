#pragma once
// What the storage tests and the template maker share.

#include <string>

namespace storage_test {

// The option file of the test servers: the product's, with a small redo log and no flush per
// commit, so that a data folder is small to copy and quick to write.
const char* TestMyIni();

// Writes TestMyIni() as the support folder's "my.ini" of the current root.
void WriteTestMyIni();

}  // namespace storage_test
