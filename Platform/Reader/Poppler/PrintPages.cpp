// Pages drawn as vectors for printing through Poppler's GLib interface, whose Cairo output
// keeps the page's text, paths and pictures as they are. Its headers are reached by their
// folder (they share file names with the C++ ones).

#include "Platform/Reader/Poppler/PrintPages.h"

#include <glib/poppler.h>

namespace vemo::platform::reader::detail {

VectorPages::~VectorPages() {
    if (m_doc) g_object_unref(static_cast<PopplerDocument*>(m_doc));
}

bool VectorPages::Draw(int page, cairo_t* cr) {
    if (!m_tried) {
        m_tried = true;
        GError* error = nullptr;
        if (gchar* uri = g_filename_to_uri(m_native.c_str(), nullptr, &error)) {
            m_doc = poppler_document_new_from_file(uri, nullptr, &error);
            g_free(uri);
        }
        g_clear_error(&error);
    }
    auto* doc = static_cast<PopplerDocument*>(m_doc);
    if (!doc || page < 1 || page > poppler_document_get_n_pages(doc)) return false;
    PopplerPage* p = poppler_document_get_page(doc, page - 1);
    if (!p) return false;
    cairo_save(cr);
    poppler_page_render_for_printing(p, cr);
    cairo_restore(cr);
    g_object_unref(p);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

}  // namespace vemo::platform::reader::detail
