#pragma once
// What the reader's sources share: Poppler is called under one lock (it keeps process-wide
// state, and its messages are silenced when the lock is first taken), and only files that
// look like PDF documents reach it.

#include <limits>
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

// A point of a page as a destination names it: points from the lower left corner of the
// page's crop box, y upward, before the page's /Rotate; NaN for a coordinate it leaves as it is.
struct DestPoint {
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();
};

// The outline of the PDF file at the native path, depth first, each entry with the page it
// leads to (its left and top not set) and, in `points` (when given), the point it names there;
// empty when the file has none or cannot be read. Under the reader lock.
std::vector<OutlineItem> ReadOutline(const std::string& native, std::vector<DestPoint>* points = nullptr);

}  // namespace vemo::platform::reader::detail
