#pragma once
// The outline of a PDF file, read through Poppler's GLib interface (Outline.cpp).

#include <string>
#include <vector>

#include "Platform/Reader/Engines.h"

namespace vemo::platform::reader::detail {

// The outline of the PDF file at the native path, depth first, each entry with the page it
// leads to (its left and top not set) and, in `points` (when given), the point it names there;
// empty when the file has none or cannot be read.
std::vector<OutlineItem> ReadOutline(const std::string& native, std::vector<DestPoint>* points = nullptr);

}  // namespace vemo::platform::reader::detail
