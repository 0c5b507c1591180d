#pragma once
// A PDF document opened for reading: its pages, their sizes, each page drawn into a bitmap at
// a scale, the text of a page or of a rectangle of it, and the places where a text occurs.
//
// Files come from outside (downloaded full texts): a missing or empty file, one whose first
// kilobyte holds no "%PDF-", one Poppler cannot open (or repair: a file cut short or padded
// past its end opens as far as Poppler reads it), one locked with a password, one without
// pages and one of which no page can be read are refused with their reason. A document may
// hold pages it cannot give (a damaged page tree): PageSize, RenderPage and the text calls
// refuse those as pages outside. Page numbers count from 1; a page outside 1 .. PageCount()
// is refused by every call. Coordinates are PDF points (1/72 inch) from the page's top-left
// corner as the page is shown (its /Rotate applied). One call runs at a time in the process
// (Poppler keeps shared state); a document may be used from any thread.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Base/Geometry.h"
#include "Platform/Base/WinTypes.h"

struct HBITMAP__;
struct HDC__;

namespace vemo::platform::reader {

enum class OpenFailure { None, Missing, Empty, NotPdf, Damaged, Locked, NoPages };

// A short English reason for logs and for the test hosts' error output.
const wchar_t* OpenFailureText(OpenFailure why);

// Loads the PDF library now rather than with the first document opened, for a process that
// waits for a document it is soon to open; false when it cannot be loaded (said on stderr).
bool LoadPdfLibrary();

struct PageBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

// An entry of the document's outline (its table of contents), in the outline's order: its
// depth (1 the top level), its title and the page it leads to (its explicit or named
// destination, directly or through a go-to action), 0 when it leads to no page of the
// document (an address, another file, a name the document does not define). Where on that page
// it leads: the destination's left edge and top in points from the page's top-left corner as
// shown (inside the page), -1 for one the destination does not give (a whole-page fit, a null
// coordinate, no page).
struct OutlineItem {
    int level = 1;
    std::wstring title;
    int page = 0;
    double left = -1, top = -1;
};

// The largest bitmap RenderPage makes, a side and in all.
constexpr int kMaxRenderSide = 32767;
constexpr long long kMaxRenderPixels = 64LL * 1024 * 1024;

class PdfDocument {
public:
    // Null when the file is refused; *why (when given) says why (Damaged, too, when the PDF
    // engine cannot be loaded: its library beside this facility's, named on stderr).
    static std::unique_ptr<PdfDocument> Open(const std::wstring& path, OpenFailure* why = nullptr);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int PageCount() const;
    // The outline's entries, depth first; empty when the document has none.
    std::vector<OutlineItem> Outline() const;
    // The page's shown size in points; false for a page outside the document.
    bool PageSize(int page, double* width, double* height) const;
    // The page drawn at `scale` pixels per point (96.0 / 72 is 100 % on the screen) on a
    // ground of `paper` (COLORREF 0x00BBGGRR): a new 32-bit top-down DIB section, opaque, of
    // round(width * scale) × round(height * scale) pixels, or null for a page outside the
    // document, a scale that is not positive, or a size beyond the limits above. With a part
    // (points of the page), only that part: round(left * scale), round(top * scale) its first
    // pixel, max(1, round(its width * scale)) × max(1, round(its height * scale)) pixels
    // (what lies off the page is paper).
    HBITMAP__* RenderPage(int page, double scale, DWORD paper, const PageBox* part = nullptr) const;
    // The page's text in reading order, lines ending in "\n"; empty for a page outside.
    std::wstring PageText(int page) const;
    // The words whose boxes meet the rectangle, in reading order (a line of right-to-left
    // script read from its right, as pdftotext gives it), separated as on the page;
    // with `lines`, also the boxes of those words joined into runs: the words of one line that
    // follow each other closely (a run of words set far larger than the line it stands in
    // keeps that line's height). A line's words far apart (the cells of a table row, columns
    // side by side) make runs of their own, a space apart in the text; runs of different lines
    // are a line break apart.
    std::wstring TextInRect(int page, const PageBox& box, std::vector<PageBox>* lines = nullptr) const;
    // Every place on the page where the text occurs, in page order.
    std::vector<PageBox> Find(int page, const std::wstring& text, bool matchCase) const;
    // The text recognised in the page's picture (the whole page when the box is empty), drawn
    // at 300 dpi (less when that would pass the render limits) and read by Tesseract in
    // simplified Chinese and English (English alone when the Chinese data is not installed);
    // lines end in "\n". Empty for a page outside the document, a box off the page, or when
    // no recognition data is installed (or the recognition's library cannot be loaded).
    std::wstring RecognizeText(int page, const PageBox& box) const;
    // The page drawn as vectors, as it is printed (its text staying text, its pictures those
    // the file holds), into a PDF file of one page of its shown size, as the file's bytes;
    // empty for a page outside the document or one the engine cannot draw.
    std::string PageAsPdf(int page) const;
    // Draws the page as vectors, as it is printed, into the rectangle of a printer context's
    // current page (device units of Gdi/Printing.h), stretched to fill it (the caller keeps
    // the proportions); false for a page outside the document, a context that is no printer's
    // or not inside a page, or when the engine cannot draw it.
    bool PrintPage(HDC__* printer, int page, const RECT& area) const;

private:
    struct Impl;
    explicit PdfDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace vemo::platform::reader
