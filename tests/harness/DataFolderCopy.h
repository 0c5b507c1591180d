#pragma once
// Copies of a data folder that a server made once, laid into each test's own place: the
// server's tablespaces and redo logs are mostly zeros when made, and a file made costs more
// than the bytes it holds, so a copy reads and writes only the extents that hold data, and the
// table definitions, which a server never writes in place, may be links to the original's.
//
// The original must not be written while copies share its files: SharedFilesChangedSince
// tells whether a server wrote into it after it was stamped as made.

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace recordvault_test {

// Table definitions (.frm): a server writes one only as a new file that it renames into place,
// never into a file it has open, so a copy may share the original's file.
bool IsSharedTableDefinition(const std::filesystem::path& file);

// Copies one file, reading only the extents of `from` that hold data and leaving a hole where
// a block is all zeros; the copy reads back as the file. Never replaces a file: false (with
// `ec`) when `to` exists.
bool CopyFileSparse(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Whether a shared table definition below `dir` was written after `stamp` (a file written
// once the folder was whole); true when the stamp or the folder cannot be read.
bool SharedFilesChangedSince(const std::filesystem::path& dir, const std::filesystem::path& stamp);

struct TreeCopy {
    // Table definitions become links to the original's files (copies where no link can be made).
    bool shareDefinitions = false;
    // A file already at the target is replaced; otherwise it fails the copy.
    bool replace = false;
    // Files of the original left out (by their path in the original).
    std::function<bool(const std::filesystem::path&)> leaveOut;
};

// Copies the tree `from` into `to` (made as needed) file by file; false with `why` naming the
// file that could not be copied.
bool CopyDataTree(const std::filesystem::path& from, const std::filesystem::path& to, const TreeCopy& how,
                  std::string& why);

}  // namespace recordvault_test
