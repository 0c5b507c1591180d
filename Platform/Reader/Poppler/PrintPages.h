#pragma once
// Pages of a PDF file drawn as vectors on a Cairo context, through Poppler's GLib interface
// (PrintPages.cpp): text stays text, pictures stay the pictures the file holds.

#include <cairo.h>

#include <string>

namespace vemo::platform::reader::detail {

class VectorPages {
public:
    // The file at the native path, opened at the first page drawn.
    explicit VectorPages(std::string native) : m_native(std::move(native)) {}
    ~VectorPages();
    VectorPages(const VectorPages&) = delete;
    VectorPages& operator=(const VectorPages&) = delete;

    // Draws the page (from 1) as it is printed, in points from its top-left corner as shown;
    // false for a page outside the file or one that cannot be read.
    bool Draw(int page, cairo_t* cr);

private:
    std::string m_native;
    void* m_doc = nullptr;  // PopplerDocument
    bool m_tried = false;
};

}  // namespace vemo::platform::reader::detail
