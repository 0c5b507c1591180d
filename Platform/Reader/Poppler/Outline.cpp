// The outline's entries with the pages they lead to. Poppler's C++ interface gives an entry's
// title only, so the outline is read through its GLib interface: each entry's action, and for
// a named destination the destination the document's name tree (or its old /Dests
// dictionary) gives that name, with the point of the page it names.
//
// The GLib headers share file names with the C++ ones, so they are reached by their folder.

#include <glib/poppler.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Platform/Reader/Poppler/Outline.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::reader::detail {

namespace {

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const {
        if (p) Free(p);
    }
};
using Iter = std::unique_ptr<PopplerIndexIter, Freer<PopplerIndexIter, poppler_index_iter_free>>;
using Action = std::unique_ptr<PopplerAction, Freer<PopplerAction, poppler_action_free>>;
using Dest = std::unique_ptr<PopplerDest, Freer<PopplerDest, poppler_dest_free>>;

// The point a destination names on its page: the left edge of a destination that sets one
// (a point, a fit of the height, a rectangle) and the top of one that sets one (a point, a fit
// of the width, a rectangle); a whole-page fit and a null coordinate name none.
DestPoint PointOf(const PopplerDest& d) {
    DestPoint at;
    const bool rect = d.type == POPPLER_DEST_FITR;
    const bool x = rect || ((d.type == POPPLER_DEST_XYZ || d.type == POPPLER_DEST_FITV || d.type == POPPLER_DEST_FITBV) &&
                            d.change_left);
    const bool y = rect || ((d.type == POPPLER_DEST_XYZ || d.type == POPPLER_DEST_FITH || d.type == POPPLER_DEST_FITBH) &&
                            d.change_top);
    if (x && std::isfinite(d.left)) at.x = d.left;
    if (y && std::isfinite(d.top)) at.y = rect ? std::max(d.top, d.bottom) : d.top;
    return at;
}

// The page (from 1) a destination of this document leads to, 0 when none, and the point it
// names there.
int PageOf(PopplerDocument* doc, const PopplerDest* dest, int pages, DestPoint* at) {
    if (!dest) return 0;
    int page = dest->page_num;
    if (dest->type == POPPLER_DEST_NAMED) {
        if (!dest->named_dest) return 0;
        Dest found(poppler_document_find_dest(doc, dest->named_dest));
        if (!found || found->type == POPPLER_DEST_NAMED) return 0;
        page = found->page_num;
        *at = PointOf(*found);
    } else if (dest->type == POPPLER_DEST_UNKNOWN) {
        return 0;
    } else {
        *at = PointOf(*dest);
    }
    if (page >= 1 && page <= pages) return page;
    *at = DestPoint{};
    return 0;
}

// More entries than a book's outline holds: an outline whose entries share their children
// (each read again under every parent that names them) doubles with every level.
constexpr size_t kMostEntries = 100000;

void Walk(PopplerDocument* doc, PopplerIndexIter* iter, int level, int pages, std::vector<OutlineItem>& out,
          std::vector<DestPoint>& points) {
    // A loop in a damaged outline would never end: Poppler breaks loops of siblings, and
    // depth and size are bounded here.
    if (level > 64) return;
    do {
        if (out.size() >= kMostEntries) return;
        Action action(poppler_index_iter_get_action(iter));
        if (!action) continue;
        OutlineItem item;
        item.level = level;
        if (action->any.title) item.title = vemo::text::Utf8ToWide(action->any.title);
        DestPoint at;
        if (action->type == POPPLER_ACTION_GOTO_DEST) item.page = PageOf(doc, action->goto_dest.dest, pages, &at);
        out.push_back(std::move(item));
        points.push_back(at);
        if (Iter child{poppler_index_iter_get_child(iter)}) Walk(doc, child.get(), level + 1, pages, out, points);
    } while (poppler_index_iter_next(iter));
}

}  // namespace

std::vector<OutlineItem> ReadOutline(const std::string& native, std::vector<DestPoint>* points) {
    std::vector<OutlineItem> out;
    std::vector<DestPoint> at;
    GError* error = nullptr;
    // A file URL names an absolute path.
    gchar* absolute = g_canonicalize_filename(native.c_str(), nullptr);
    gchar* uri = g_filename_to_uri(absolute, nullptr, &error);
    g_free(absolute);
    if (!uri) {
        g_clear_error(&error);
        return out;
    }
    PopplerDocument* doc = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    g_clear_error(&error);
    if (!doc) return out;
    if (Iter root{poppler_index_iter_new(doc)}) Walk(doc, root.get(), 1, poppler_document_get_n_pages(doc), out, at);
    g_object_unref(doc);
    if (points) *points = std::move(at);
    return out;
}

}  // namespace vemo::platform::reader::detail
