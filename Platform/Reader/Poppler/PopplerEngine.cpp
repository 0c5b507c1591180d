// The PDF engine over Poppler's C++ interface (its outline through the GLib one, Outline.cpp):
// the library libPlatformReaderPoppler.so, which the reader loads when it first opens a
// document (Engines.h). Splash draws the pages; the text boxes give the words.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "Platform/Reader/Engines.h"
#include "Platform/Reader/Poppler/Outline.h"
#include "Platform/Reader/Poppler/PrintPages.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::reader::detail {

namespace {

// The byte array is not zero-terminated, so the string is built from its range, not from a
// pointer.
std::wstring FromPoppler(const poppler::ustring& u) {
    poppler::byte_array bytes = u.to_utf8();
    return vemo::text::Utf8ToWide(std::string(bytes.begin(), bytes.end()));
}

poppler::ustring ToPoppler(const std::wstring& s) {
    const std::string utf8 = vemo::text::WideToUtf8(s);
    return poppler::ustring::from_utf8(utf8.c_str(), static_cast<int>(utf8.size()));
}

// One open PDF as the reader's engine sees it. Page objects are made when first asked for and kept
// in m_pages until the document closes. Methods taking a page number go through Page(), and a page
// it refuses gives an empty result or false.
class LoadedPdf final : public EngineDocument {
public:
    LoadedPdf(std::string native, std::unique_ptr<poppler::document> doc)
        : m_native(std::move(native)), m_doc(std::move(doc)) {
        // A negative count cast to size_t would become enormous, so it is raised to 0 first. The
        // number of slots fixed here is the page count from then on.
        m_pages.resize(static_cast<size_t>(std::max(0, m_doc->pages())));
    }
    ~LoadedPdf() override {
        // Poppler's pages point into their document, so they must be gone before it is released.
        m_pages.clear();
        m_doc.reset();
    }

    std::map<std::wstring, std::wstring> Information() override {
        std::map<std::wstring, std::wstring> out;
        for (const std::string& key : m_doc->info_keys()) out[vemo::text::Utf8ToWide(key)] = FromPoppler(m_doc->info_key(key));
        std::wstring xmp = FromPoppler(m_doc->metadata());
        // Set after the loop, so a non-empty packet replaces an information entry that is itself
        // named "XMP".
        if (!xmp.empty()) out[L"XMP"] = std::move(xmp);
        return out;
    }

    int PageCount() override { return static_cast<int>(m_pages.size()); }

    bool Shape(int page, PageShape* shape) override {
        poppler::page* p = Page(page);
        if (!p) return false;
        // The crop box is that of the unturned page, and the turn is reported beside it: an A4
        // page rotated by 90 gives about 595 by 842 with quarterTurns 1, not swapped sides. The
        // absolute values allow for a box whose corners come in the other order.
        const poppler::rectf crop = p->page_rect(poppler::crop_box);
        shape->width = std::fabs(crop.width());
        shape->height = std::fabs(crop.height());
        switch (p->orientation()) {
            case poppler::page::landscape: shape->quarterTurns = 1; break;
            case poppler::page::upside_down: shape->quarterTurns = 2; break;
            case poppler::page::seascape: shape->quarterTurns = 3; break;
            default: shape->quarterTurns = 0; break;
        }
        return true;
    }

    // Draws the part of the page that starts at x, y and is cx by cy, all in pixels at the given
    // dpi. A page that cannot be read or drawn gives a Picture with nothing filled in.
    Picture Render(int page, double dpi, int x, int y, int cx, int cy, uint32_t paper) override {
        Picture out;
        poppler::page* p = Page(page);
        if (!p) return out;
        poppler::page_renderer renderer;
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        renderer.set_image_format(poppler::image::format_argb32);
        renderer.set_paper_color(paper);
        auto img = std::make_shared<poppler::image>(renderer.render_page(p, dpi, dpi, x, y, cx, cy));
        // Checked before any field is set, so a filled Picture holds four-byte ARGB pixels and no
        // other layout.
        if (!img->is_valid() || img->format() != poppler::image::format_argb32) return out;
        out.width = img->width();
        out.height = img->height();
        out.stride = img->bytes_per_row();
        // This shared pointer aims at the pixels but shares ownership of the image, so the pixels
        // last as long as any copy of it, without copying them.
        out.pixels = std::shared_ptr<const unsigned char>(img, reinterpret_cast<const unsigned char*>(img->const_data()));
        return out;
    }

    std::wstring Text(int page) override {
        poppler::page* p = Page(page);
        // An empty rectangle asks Poppler for the whole page.
        return p ? FromPoppler(p->text(poppler::rectf(), poppler::page::physical_layout)) : std::wstring();
    }

    std::vector<PageWord> Words(int page) override {
        std::vector<PageWord> words;
        poppler::page* p = Page(page);
        if (!p) return words;
        for (const poppler::text_box& t : p->text_list()) {
            const poppler::rectf r = t.bbox();  // top-down, as shown
            words.push_back(PageWord{PageBox{r.left(), r.top(), r.right(), r.bottom()}, FromPoppler(t.text()),
                                     t.has_space_after()});
        }
        return words;
    }

    void Find(int page, const std::wstring& text, bool matchCase, std::vector<PageBox>* found) override {
        poppler::page* p = Page(page);
        if (!p) return;
        const poppler::ustring needle = ToPoppler(text);
        // The search both reads and writes this rectangle: it leaves each hit here and starts the
        // next search from it. It must therefore stay outside the loop and unchanged between
        // calls.
        poppler::rectf r;
        auto direction = poppler::page::search_from_top;
        // Each hit continues from the one before; a page has at most this many.
        for (int guard = 0; guard < 100000; ++guard) {
            if (!p->search(needle, r, direction, matchCase ? poppler::case_sensitive : poppler::case_insensitive))
                break;
            found->push_back(PageBox{r.left(), r.top(), r.right(), r.bottom()});
            direction = poppler::page::search_next_result;
        }
    }

    std::vector<OutlineItem> Outline(std::vector<DestPoint>* points) override { return ReadOutline(m_native, points); }

    // Page() is asked first, so a page this document refuses never causes m_vectors to open its
    // own second copy of the file.
    bool DrawVectors(int page, cairo_t* cr) override { return Page(page) && m_vectors.Draw(page, cr); }

private:
    // Made on first use; null for a page outside or one that cannot be read.
    poppler::page* Page(int number) {
        // Callers count pages from 1, slots and Poppler from 0: page 3 is slot 2 and
        // create_page(2). If the page cannot be made the slot stays null, and the next call tries
        // again.
        if (number < 1 || number > static_cast<int>(m_pages.size())) return nullptr;
        auto& slot = m_pages[static_cast<size_t>(number - 1)];
        if (!slot) slot.reset(m_doc->create_page(number - 1));
        return slot.get();
    }

    std::string m_native;
    std::unique_ptr<poppler::document> m_doc;
    std::vector<std::unique_ptr<poppler::page>> m_pages;
    // Initialised from m_native, so it must stay declared after it: members are built in order of
    // declaration.
    VectorPages m_vectors{m_native};
};

// Swallows Poppler's messages, which would otherwise go to the standard error stream.
void QuietPoppler(const std::string&, void*) {}

class PopplerPdfEngine final : public PdfEngine {
public:
    // The handler is global to the library. Setting it here puts it in place before the first
    // Load, which needs this object.
    PopplerPdfEngine() { poppler::set_debug_error_function(&QuietPoppler, nullptr); }

    // Writes the reason only on failure, so the caller sets it to None beforehand. No password is
    // passed, so a file that needs one counts as locked.
    std::unique_ptr<EngineDocument> Load(const std::string& native, OpenFailure* why) override {
        std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(native));
        if (!doc) {
            *why = OpenFailure::Damaged;
            return nullptr;
        }
        if (doc->is_locked()) {
            *why = OpenFailure::Locked;
            return nullptr;
        }
        return std::make_unique<LoadedPdf>(native, std::move(doc));
    }
};

}  // namespace

}  // namespace vemo::platform::reader::detail

// C linkage keeps the name unmangled, so it can be looked up in the library at run time. The
// engine is made once, at the first call, and never deleted; callers must not delete it.
extern "C" vemo::platform::reader::detail::PdfEngine* vemo_reader_pdf_engine() {
    static auto* engine = new vemo::platform::reader::detail::PopplerPdfEngine;
    return engine;
}
