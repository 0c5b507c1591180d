#pragma once
// Unit files as earlier releases wrote them, for the tests and the benchmark of the upgrade.
//
// WriteOldUnit writes a keyed unit file of layout 1 to 15 (each table as it was at that
// version) holding a small library: a folder tree of three levels and a second top-level
// folder, six literature (one filed in two folders, one at the root, one in the bin), reading
// states with marks, notes with labels and annotation references, and for versions below 13
// two saved web pages, the second in the web-page bin. `literature` adds that many more
// literature (each with a note) to the folder "力学" for the benchmark.

#include <string>

namespace vemo::unitrefresh {

bool WriteOldUnit(const std::wstring& path, int version, std::string& error, int literature = 0);

}  // namespace vemo::unitrefresh
