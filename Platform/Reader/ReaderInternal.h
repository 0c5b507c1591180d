#pragma once
// What the reader's sources share: the PDF engine is called under one lock (Poppler keeps
// process-wide state), and only files that look like PDF documents reach it.

#include <mutex>
#include <string>

namespace vemo::platform::reader::detail {

std::mutex& ReaderLock();
// True when the file is a regular file whose first kilobyte holds the PDF header "%PDF-".
bool LooksLikePdf(const std::string& native);

}  // namespace vemo::platform::reader::detail
