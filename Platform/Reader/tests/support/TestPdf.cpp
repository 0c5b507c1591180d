/*
 * Test PDFs are written here by two routes. Drawn pages go through Cairo: NewSurface opens the
 * target, a context draws on it, and Finish closes both and reports success. Hand-made structures
 * go as object strings to WritePdfObjects, which numbers them and works out the cross-reference
 * table. WriteTruncatedCopy stands apart and cuts down a file that already exists. The writers
 * return false when they cannot do their work.
 */
#include "Platform/Reader/tests/support/TestPdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace vemo::platform::reader::testing {

namespace {

// The heading "Page N" and the body's lines, then the page is finished.
void DrawTextPage(cairo_t* cr, int number, const std::string& body) {
    // Black is set again for each page because WritePlacedOutlinePdf leaves the source red after
    // its bands. The font face is not set here: the caller must have selected one on the context.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, 28);
    cairo_move_to(cr, 72, 100);
    const std::string heading = "Page " + std::to_string(number);
    cairo_show_text(cr, heading.c_str());
    cairo_set_font_size(cr, 12);
    double y = 160;
    size_t start = 0;
    // With the body "a\nb" the first pass draws "a" at 160 and moves start to 2, and the second
    // finds no line break, draws "b" at 176 and leaves. The test uses <= because a body ending in
    // a line break puts start at size(), where substr still gives an empty last line. An empty
    // body draws nothing.
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('\n', start);
        const std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        cairo_move_to(cr, 72, y);
        cairo_show_text(cr, line.c_str());
        y += 16;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    cairo_show_page(cr);
}

// Cairo reports a failed creation through the surface's status rather than a null pointer, so the
// status is turned into nullptr here, and the error surface is released first. A surface that is
// returned belongs to the caller, who gives it up to Finish.
cairo_surface_t* NewSurface(const std::string& path, double width, double height) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "vemo test pages");
    return surface;
}

// Takes over both objects. The context goes first as it holds a reference to the surface.
// Finishing writes out the rest of the file, so the status is read after it to include those write
// errors, and before the last reference is dropped.
bool Finish(cairo_surface_t* surface, cairo_t* cr) {
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

bool WriteTextPdf(const std::string& path, int pages, double width, double height, const std::string& body) {
    cairo_surface_t* surface = NewSurface(path, width, height);
    if (!surface) return false;
    cairo_t* cr = cairo_create(surface);
    // One selection serves all the pages: the font face stays in the context's state across
    // cairo_show_page.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    for (int p = 1; p <= pages; ++p) DrawTextPage(cr, p, body);
    return Finish(surface, cr);
}

// Each run is drawn with cairo_show_text, which does no shaping or reordering, and whose current
// point is the baseline's left end, so x and y are used as given. An empty list still gives one
// blank page.
bool WriteTextRunsPdf(const std::string& path, double width, double height, const std::vector<TextRun>& runs) {
    cairo_surface_t* surface = NewSurface(path, width, height);
    if (!surface) return false;
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, 12);
    for (const TextRun& r : runs) {
        cairo_move_to(cr, r.x, r.y);
        cairo_show_text(cr, r.text.c_str());
    }
    cairo_show_page(cr);
    return Finish(surface, cr);
}

bool WriteShapedTextPdf(const std::string& path, double width, double height, const std::vector<TextRun>& runs) {
    cairo_surface_t* surface = NewSurface(path, width, height);
    if (!surface) return false;
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // One description serves all the runs. Each layout keeps its own copy, so it is freed once,
    // after the loop.
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12");
    for (const TextRun& r : runs) {
        // Pango places a layout by its top-left corner, while a run gives its baseline, in page
        // units. The baseline comes back in units of 1/PANGO_SCALE: with a scale of 1024, 15360
        // means 15, so a run at y = 100 has its layout placed at 85.
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, r.text.c_str(), -1);
        // The layout's top at the run's place less its first line's baseline.
        cairo_move_to(cr, r.x, r.y - pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE));
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    pango_font_description_free(font);
    cairo_show_page(cr);
    return Finish(surface, cr);
}

bool WriteBookPdf(const std::string& path, const std::vector<std::pair<double, double>>& sizes,
                  const std::vector<OutlineEntry>& outline) {
    // The first size is needed to open the surface, so a book without pages is refused before any
    // file is made.
    if (sizes.empty()) return false;
    cairo_surface_t* surface = NewSurface(path, sizes[0].first, sizes[0].second);
    if (!surface) return false;
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // The outline's parents by level (0 the root).
    std::vector<int> parents{CAIRO_PDF_OUTLINE_ROOT};
    // parents[k] holds the id of the latest entry at level k, and an entry hangs under
    // parents[level - 1]. For levels 1, 2, 2, 1 with ids a, b, c, d the list goes from root to
    // root a, root a b, root a c and root d, so b and c are both children of a.
    for (const OutlineEntry& e : outline) {
        // A level of 0 or less counts as 1; otherwise level - 1 below would index outside the
        // list.
        const size_t level = static_cast<size_t>(std::max(1, e.level));
        // Cutting the list to level items forgets entries at this depth or deeper. When a level is
        // skipped, as from 1 to 3, the list is filled with its last id, so the entry hangs under
        // the nearest entry above it.
        parents.resize(std::min(parents.size(), level));
        while (parents.size() < level) parents.push_back(parents.back());
        // Pages count from 1 in Cairo's link attributes. The page need not be drawn yet when the
        // entry is added.
        const std::string link = "page=" + std::to_string(e.page);
        parents.push_back(cairo_pdf_surface_add_outline(surface, parents[level - 1], e.title.c_str(), link.c_str(),
                                                        CAIRO_PDF_OUTLINE_FLAG_OPEN));
    }
    for (size_t p = 0; p < sizes.size(); ++p) {
        // The size must be set before anything is drawn on the page, since Cairo applies it to the
        // current page and those after it.
        cairo_pdf_surface_set_size(surface, sizes[p].first, sizes[p].second);
        DrawTextPage(cr, static_cast<int>(p + 1), "");
    }
    return Finish(surface, cr);
}

// Links and destinations are tied only by name: entry i is linked to "d" plus i + 1 in the first
// loop, and the page loop writes a destination under the same name. Both loops must keep the same
// numbering.
bool WritePlacedOutlinePdf(const std::string& path, int pages, double width, double height,
                           const std::vector<PlacedEntry>& outline) {
    cairo_surface_t* surface = NewSurface(path, width, height);
    if (!surface) return false;
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    std::vector<int> parents{CAIRO_PDF_OUTLINE_ROOT};
    for (size_t i = 0; i < outline.size(); ++i) {
        const PlacedEntry& e = outline[i];
        const size_t level = static_cast<size_t>(std::max(1, e.level));
        parents.resize(std::min(parents.size(), level));
        while (parents.size() < level) parents.push_back(parents.back());
        const std::string link = "dest='d" + std::to_string(i + 1) + "'";
        parents.push_back(cairo_pdf_surface_add_outline(surface, parents[level - 1], e.title.c_str(), link.c_str(),
                                                        CAIRO_PDF_OUTLINE_FLAG_OPEN));
    }
    for (int p = 1; p <= pages; ++p) {
        // The whole outline is searched for each page, so entries may come in any page order and
        // several may share a page.
        for (size_t i = 0; i < outline.size(); ++i) {
            if (outline[i].page != p) continue;
            const double top = outline[i].top;
            // For the first entry with top 120.5 this gives name='d1' x=0 y=120.500000.
            const std::string dest = "name='d" + std::to_string(i + 1) + "' x=0 y=" + std::to_string(top);
            // The tag encloses no drawing, as its position comes from the x and y attributes. It
            // must still be closed before the page ends.
            cairo_tag_begin(cr, CAIRO_TAG_DEST, dest.c_str());
            cairo_tag_end(cr, CAIRO_TAG_DEST);
            cairo_set_source_rgb(cr, 1, 0, 0);
            // The band is painted before the page's text, so a heading that falls inside it stays
            // visible on top.
            cairo_rectangle(cr, 0, top, width, 24);
            cairo_fill(cr);
        }
        DrawTextPage(cr, p, "");
    }
    return Finish(surface, cr);
}

// The place in the list is the object's number, so references inside the strings, such as 3 0 R,
// must be written to match the order.
bool WritePdfObjects(const std::string& path, const std::vector<std::string>& objects, const std::string& trailer) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's number.
        // The first is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The count includes entry 0, the head of the free list, so three objects give "0 4".
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t off : offsets) {
        // An entry must be exactly 20 bytes, since readers find entries by multiplication. Ten
        // digits, five digits, the letter, the spaces and the line feed make up that length;
        // offset 9 becomes 0000000009.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    // /Root is fixed to object 1, and the extra entries go inside the dictionary, so the caller
    // passes bare keys and values without brackets.
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailer + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    // Binary mode keeps line ends as they are; a translated line end would shift the recorded
    // offsets.
    std::ofstream out(path, std::ios::binary);
    out << pdf;
    return static_cast<bool>(out);
}

// References are written by hand: pages are objects 6 to 9 and outline entries 10 to 16, so a
// string inserted among them means renumbering. To follow one, Scope (object 12) goes to the name
// "method", which names object 8, the third page.
bool WriteLinkedOutlinePdf(const std::string& path, bool oldDests) {
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
    // Object 4 the names' destinations, object 5 unused in the other form.
    return WritePdfObjects(
        path, {
                  oldDests ? "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R /Dests 4 0 R >>"
                           : "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R /Names << /Dests 4 0 R >> >>",
                  "<< /Type /Pages /Kids [6 0 R 7 0 R 8 0 R 9 0 R] /Count 4 >>",
                  "<< /Type /Outlines /First 10 0 R /Last 16 0 R /Count 7 >>",
                  oldDests ? "<< /intro [6 0 R /XYZ 0 792 0] /method [8 0 R /Fit] /results [9 0 R /FitH 500] >>"
                           : "<< /Names [(intro) [6 0 R /XYZ 0 792 0] (method) [8 0 R /Fit] (results) [9 0 R /FitH 500]] >>",
                  "<< >>",
                  page, page, page, page,
                  "<< /Title (Introduction) /Parent 3 0 R /Next 13 0 R /First 11 0 R /Last 12 0 R /Count 3 /Dest (intro) >>",
                  "<< /Title (Background) /Parent 10 0 R /Next 12 0 R /A << /S /GoTo /D [7 0 R /XYZ 0 400 0] >> >>",
                  "<< /Title (Scope) /Parent 10 0 R /Prev 11 0 R /First 15 0 R /Last 15 0 R /Count 1 "
                  "/A << /S /GoTo /D (method) >> >>",
                  "<< /Title (Results) /Parent 3 0 R /Prev 10 0 R /Next 14 0 R /Dest /results >>",
                  "<< /Title (Web site) /Parent 3 0 R /Prev 13 0 R /Next 16 0 R /A << /S /URI /URI (http://example.org/) >> >>",
                  "<< /Title <FEFF65B96CD5> /Parent 12 0 R /Dest [9 0 R /Fit] >>",
                  "<< /Title (Nowhere) /Parent 3 0 R /Prev 14 0 R /Dest (nowhere) >>",
              });
}

// Object 4 lists itself as its only kid, so a walk that does not remember visited nodes never ends
// there. With onlyLoop, objects 3 and 5 are still written but no kid list names them.
bool WriteLoopedPageTreePdf(const std::string& path, bool onlyLoop) {
    return WritePdfObjects(path, {"<< /Type /Catalog /Pages 2 0 R >>",
                                  onlyLoop ? "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"
                                           : "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                  "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] >>"});
}

bool WriteLockedPdf(const std::string& path) {
    // Standard security handler, revision 2: /O and /U that no empty password matches.
    const std::string hex32(64, 'A');
    // The trailer's /Encrypt is what makes object 4 count as the document's encryption dictionary.
    // /ID goes with it because the standard handler mixes its first string into the key. /O and /U
    // are 32 bytes each, hence 64 hexadecimal digits.
    return WritePdfObjects(path,
                           {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                            "<< /Filter /Standard /V 1 /R 2 /O <" + hex32 + "> /U <" + hex32 + "> /P -4 >>"},
                           "/Encrypt 4 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]");
}

bool WriteTruncatedCopy(const std::string& from, const std::string& to, long bytes) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    // The source is read whole before the target is opened, so both paths may name the same file.
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checked before the target is opened, so a refused length leaves an existing target
    // untouched. Zero gives an empty file and the exact size a full copy.
    if (bytes < 0 || static_cast<size_t>(bytes) > data.size()) return false;
    std::ofstream out(to, std::ios::binary);
    out.write(data.data(), bytes);
    return static_cast<bool>(out);
}

}  // namespace vemo::platform::reader::testing
