#pragma once
// For the platform's facilities: the printers behind printer contexts (Gdi/Printing.h) and
// the page a facility draws on. Not for the programs' code (they print through Printing.h).
//
// A printer context holds a sheet (the paper's size and margins) and a job maker; StartDocW
// asks the maker for a job, which gives the Cairo surface the pages are drawn on (its units
// points from the sheet's top-left corner), takes each page as it ends and is finished at
// EndDoc or dropped. Every call comes on the thread that prints.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Gdi/Gdi.h"

typedef struct _cairo cairo_t;                  // (cairo.h)
typedef struct _cairo_surface cairo_surface_t;  // (cairo.h)

namespace vemo::platform::gdi::printing {

// Dots per inch of every printer context.
constexpr int kPrinterDpi = 600;

// A sheet in points: its size and the margins the printer cannot print on.
struct Sheet {
    double width = 595.2756, height = 841.8898;  // A4
    double left = 0, top = 0, right = 0, bottom = 0;
};

class PrintJob {
public:
    virtual ~PrintJob() = default;
    // The surface of the document's pages, or null when its output cannot be started.
    // `output` is DOCINFOW's lpszOutput (empty without one).
    virtual cairo_surface_t* Start(const std::wstring& title, const std::wstring& output) = 0;
    // After each page was drawn (cairo_show_page has been called).
    virtual void PageDone() {}
    // After the last page: the document goes to the printer; false when it cannot.
    virtual bool Finish() = 0;
    // The document is dropped; nothing is printed.
    virtual void Abort() = 0;
};

using JobMaker = std::function<std::unique_ptr<PrintJob>()>;

// A printer context of the sheet whose documents go to the jobs the maker makes.
HDC CreatePrinterDC(const std::wstring& printerName, const Sheet& sheet, JobMaker maker);

// The file printer: documents as PDF files of the sheet's pages, at lpszOutput or else
// VEMO_PRINT_TO.
std::unique_ptr<PrintJob> FilePrinterJob(const Sheet& sheet);

// Runs fn with a Cairo context on the context's current page, in its device units (dots from
// the printable area's top-left corner, clipped to it); false (fn not called) when hdc is no
// printer context inside a page.
bool WithPrinterPage(HDC hdc, const std::function<void(cairo_t*)>& fn);

// Whether hdc is a printer context.
bool IsPrinterDC(HDC hdc);

}  // namespace vemo::platform::gdi::printing
