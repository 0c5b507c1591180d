#pragma once
// What the reader's sources share: Poppler is called under one lock (it keeps process-wide
// state, and its messages are silenced when the lock is first taken), and only files that
// look like PDF documents reach it.

#include <mutex>
#include <string>
#include <vector>

#include "Platform/Reader/Document.h"

namespace vemo::platform::reader::detail {

std::mutex& ReaderLock();
// True when the file is a regular file whose first kilobyte holds the PDF header "%PDF-".
bool LooksLikePdf(const std::string& native);

// The text Tesseract reads in a 32-bit picture (rows `stride` bytes apart) of `dpi` dots an
// inch; "" when no recognition data is installed.
std::wstring RecognizeImage(const unsigned char* pixels, int width, int height, int stride, int dpi);

// The outline of the PDF file at the native path, depth first, each entry with the page it
// leads to; empty when the file has none or cannot be read. Under the reader lock.
std::vector<OutlineItem> ReadOutline(const std::string& native);

}  // namespace vemo::platform::reader::detail
