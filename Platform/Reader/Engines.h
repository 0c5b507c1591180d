#pragma once
// The engines behind the reader, not a public header. Poppler (with NSS, lcms2, openjpeg, ...)
// and Tesseract (with Leptonica) take longer to load than most programs that use this facility
// run without opening a document: each is a library of its own beside this one, loaded at its
// first use. libPlatformReaderPoppler.so (Poppler/) reads the documents and draws their pages,
// libPlatformReaderTesseract.so (Tesseract/) recognises text in pictures. What needs neither
// (checking files, the bitmaps, joining words into lines, the DOIs, printing) stays here.
//
// Both sides are built together with one compiler and standard library: the PDF engine's
// documents are objects of the interface below, handed across as they are. Every call of an
// engine's document is made under the reader lock; any may throw the standard library's
// exceptions (no memory for a page's picture or text among them).

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Reader/Document.h"

typedef struct _cairo cairo_t;  // (cairo.h)

namespace vemo::platform::reader::detail {

// A page's crop box as the file gives it, before its /Rotate, and how far /Rotate turns it
// clockwise, in quarter turns (0 to 3).
struct PageShape {
    double width = 0, height = 0;
    int quarterTurns = 0;
};

// A point of a page as a destination names it: points from the lower left corner of the
// page's crop box, y upward, before the page's /Rotate; NaN for a coordinate it leaves as it is.
struct DestPoint {
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();
};

// A word as the engine reads it off the page: its box (points, top-down, as the page is shown),
// its text and whether a space follows it. A line's words come in the order they stand.
struct PageWord {
    PageBox box;
    std::wstring text;
    bool spaceAfter = false;
};

// A picture the engine drew: 32-bit pixels (0xAARRGGBB), rows `stride` bytes apart, kept as
// long as `pixels` is held; no pixels when it drew none.
struct Picture {
    int width = 0, height = 0, stride = 0;
    std::shared_ptr<const unsigned char> pixels;
};

class EngineDocument {
public:
    virtual ~EngineDocument() = default;
    // The information dictionary's entries by their own names, and the XMP packet as "XMP".
    virtual std::map<std::wstring, std::wstring> Information() = 0;
    // The pages the page tree counts.
    virtual int PageCount() = 0;
    // False for a page outside 1 .. PageCount() and for one the engine cannot read (of which
    // the calls below draw, read and find nothing).
    virtual bool Shape(int page, PageShape* shape) = 0;
    // The part of the page whose first pixel is (x, y) at `dpi`, at most cx × cy pixels (less at
    // the page's edge), on the paper (0xAARRGGBB).
    virtual Picture Render(int page, double dpi, int x, int y, int cx, int cy, uint32_t paper) = 0;
    // The page's text in its physical layout, as the engine gives it (its line breaks "\r\n"
    // or "\n", its page ends "\f").
    virtual std::wstring Text(int page) = 0;
    virtual std::vector<PageWord> Words(int page) = 0;
    // Appends every place on the page where the text occurs, in page order.
    virtual void Find(int page, const std::wstring& text, bool matchCase, std::vector<PageBox>* found) = 0;
    // The outline's entries depth first, each with the page it leads to (its left and top not
    // set) and, in `points`, the point it names there.
    virtual std::vector<OutlineItem> Outline(std::vector<DestPoint>* points) = 0;
    // Draws the page as vectors, as it is printed, in points from its top-left corner as shown;
    // false when it cannot.
    virtual bool DrawVectors(int page, cairo_t* cr) = 0;
};

class PdfEngine {
public:
    // The document at the native path, or null with Damaged (the engine cannot open or repair
    // it) or Locked (a password is needed).
    virtual std::unique_ptr<EngineDocument> Load(const std::string& native, OpenFailure* why) = 0;

protected:
    ~PdfEngine() = default;
};

// The PDF engine, its library loaded at the first call; null when it cannot be loaded (said
// once on stderr, naming the library).
PdfEngine* LoadedPdfEngine();

// The text Tesseract reads in a 32-bit picture (rows `stride` bytes apart) of `dpi` dots an
// inch, its library loaded at the first call; "" when no recognition data is installed or the
// library cannot be loaded (said once on stderr, naming it).
std::wstring RecognizeImage(const unsigned char* pixels, int width, int height, int stride, int dpi);

}  // namespace vemo::platform::reader::detail

// The entries the engines' libraries give, which the reader looks up by these names (the
// only names the libraries show).
extern "C" {
__attribute__((visibility("default"))) vemo::platform::reader::detail::PdfEngine* vemo_reader_pdf_engine();
__attribute__((visibility("default"))) void vemo_reader_recognize_image(const unsigned char* pixels, int width,
                                                                       int height, int stride, int dpi,
                                                                       std::wstring* text);
}
