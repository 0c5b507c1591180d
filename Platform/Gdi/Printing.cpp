// Printer contexts: their sheet, the document open on them and its pages on the job's Cairo
// surface; the file printer writing PDF files.
#include <cairo-pdf.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "Platform/Gdi/Internal.h"
#include "Platform/Gdi/PrintJobs.h"
#include "Platform/System/Error.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::gdi::detail {

// Carries a printer context's document from start to end. StartDocW makes a job and keeps the
// surface it gives, StartPage opens a Cairo context on that surface, WithPrinterPage lends that
// out for drawing, EndPage closes it, and EndDoc finishes the job while AbortDoc drops it. Which
// of job, surface and page are set tells each call whether it is in order. The calls find the
// state under the table lock, let that go, then take the state's own lock. The file printer's job
// gathers the PDF in memory and replaces the target file at Finish.
struct PrinterState {
    std::mutex lock;  // the document's calls; the table lock is never held with it
    std::wstring name;
    printing::Sheet sheet;
    printing::JobMaker maker;
    std::unique_ptr<printing::PrintJob> job;
    cairo_surface_t* surface = nullptr;  // the job's, while a document is open
    cairo_t* page = nullptr;             // while a page is open
};

namespace {

// Points are 1/72 inch, so A4's width of 595.2756 gives 595.2756 * 600 / 72 = 4960.63, rounded to
// 4961 dots.
int PrinterDots(double points) { return static_cast<int>(std::lround(points * printing::kPrinterDpi / 72.0)); }

// The open document's job and page, dropped.
void CloseDocumentLocked(PrinterState& p, bool abort) {
    // The page goes before the job because a Cairo context holds a reference to its surface. If
    // the job went first, the surface would outlive it and could still stream into the deleted
    // job.
    if (p.page) cairo_destroy(p.page);
    p.page = nullptr;
    // Just forgotten, not destroyed: the surface belongs to the job.
    p.surface = nullptr;
    if (p.job && abort) p.job->Abort();
    p.job.reset();
}

// The shared pointer keeps the state alive when the context is deleted during a call. A context
// that is no printer also gives null, but the last error is set just for an unknown handle.
std::shared_ptr<PrinterState> PrinterOf(HDC hdc) {
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = FindDcLocked(hdc);
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    return dc ? dc->printer : nullptr;
}

}  // namespace

int PrinterCaps(const PrinterState& p, int index) {
    const printing::Sheet& s = p.sheet;
    // Margins wider than the sheet give a printable size of 0, not a negative one.
    const double printableWidth = std::max(0.0, s.width - s.left - s.right);
    const double printableHeight = std::max(0.0, s.height - s.top - s.bottom);
    switch (index) {
        case TECHNOLOGY: return DT_RASPRINTER;
        case LOGPIXELSX:
        case LOGPIXELSY: return printing::kPrinterDpi;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case HORZRES: return PrinterDots(printableWidth);
        case VERTRES: return PrinterDots(printableHeight);
        case PHYSICALWIDTH: return PrinterDots(s.width);
        case PHYSICALHEIGHT: return PrinterDots(s.height);
        case PHYSICALOFFSETX: return PrinterDots(s.left);
        case PHYSICALOFFSETY: return PrinterDots(s.top);
        // Points to millimetres: A4's 595.2756 * 25.4 / 72 gives 210.
        case HORZSIZE: return static_cast<int>(std::lround(printableWidth * 25.4 / 72.0));
        case VERTSIZE: return static_cast<int>(std::lround(printableHeight * 25.4 / 72.0));
        default: return 0;
    }
}

void DropPrinterDocument(PrinterState& p) {
    // Takes the state's lock itself, so the caller must not hold it. Without an open document it
    // changes nothing.
    std::lock_guard<std::mutex> g(p.lock);
    CloseDocumentLocked(p, true);
}

}  // namespace vemo::platform::gdi::detail

namespace vemo::platform::gdi::printing {

using detail::PrinterState;

namespace {

// A PDF file written whole at the end: the pages go into memory, then the file is replaced.
class FilePdfJob final : public PrintJob {
public:
    explicit FilePdfJob(const Sheet& sheet) : m_sheet(sheet) {}
    // Destroying an unfinished surface can still write through Append, which is possible here
    // because the members outlive the destructor's body.
    ~FilePdfJob() override { Drop(); }

    cairo_surface_t* Start(const std::wstring& title, const std::wstring& output) override {
        m_path = output;
        if (m_path.empty())
            if (const char* to = std::getenv("VEMO_PRINT_TO")) m_path = vemo::text::Utf8ToWide(to);
        if (m_path.empty()) return nullptr;
        // Cairo reports failure through the surface's status, not by a null pointer, hence the
        // check that follows. The job is the stream's closure, so it must stay at its address
        // while the surface lives.
        m_surface = cairo_pdf_surface_create_for_stream(&FilePdfJob::Append, this, m_sheet.width, m_sheet.height);
        if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
            Drop();
            return nullptr;
        }
        if (!title.empty())
            cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, vemo::text::WideToUtf8(title).c_str());
        cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, "Vemo Lumio");
        return m_surface;
    }

    bool Finish() override {
        if (!m_surface) return false;
        // Finishing writes the rest of the PDF into m_bytes, so it must come before the bytes are
        // used. The status is read before Drop releases the surface.
        cairo_surface_finish(m_surface);
        const bool ok = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
        Drop();
        // After a Cairo error the target file is not touched.
        return ok && !vemo::platform::ReplaceFileAtomically(std::wstring_view(m_path), m_bytes);
    }

    void Abort() override { Drop(); }

private:
    static cairo_status_t Append(void* self, const unsigned char* data, unsigned int length) {
        // The bytes are copied because Cairo lends the buffer for the length of this call.
        static_cast<FilePdfJob*>(self)->m_bytes.append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    }
    void Drop() {
        if (m_surface) cairo_surface_destroy(m_surface);
        // Cleared so that a second Drop, as from the destructor after Finish or Abort, does
        // nothing.
        m_surface = nullptr;
    }

    Sheet m_sheet;
    std::wstring m_path;
    std::string m_bytes;
    cairo_surface_t* m_surface = nullptr;
};

}  // namespace

HDC CreatePrinterDC(const std::wstring& printerName, const Sheet& sheet, JobMaker maker) {
    auto state = std::make_shared<PrinterState>();
    state->name = printerName;
    state->sheet = sheet;
    state->maker = std::move(maker);
    return detail::AddPrinterContext(std::move(state));
}

std::unique_ptr<PrintJob> FilePrinterJob(const Sheet& sheet) { return std::make_unique<FilePdfJob>(sheet); }

bool WithPrinterPage(HDC hdc, const std::function<void(cairo_t*)>& fn) {
    auto p = detail::PrinterOf(hdc);
    if (!p) return false;
    // Held while fn runs, and the mutex is not recursive: fn must not call StartPage, EndPage or
    // another document call on this context.
    std::lock_guard<std::mutex> g(p->lock);
    if (!p->page) return false;
    cairo_t* cr = p->page;
    const Sheet& s = p->sheet;
    cairo_save(cr);
    cairo_translate(cr, s.left, s.top);
    // The rectangle is in points, so the clip must be set before the scale below.
    cairo_rectangle(cr, 0, 0, std::max(0.0, s.width - s.left - s.right), std::max(0.0, s.height - s.top - s.bottom));
    cairo_clip(cr);
    // One dot becomes 72 / 600 = 0.12 points, so x = 600 in fn lands 72 points, one inch, from the
    // printable area's left edge.
    cairo_scale(cr, 72.0 / kPrinterDpi, 72.0 / kPrinterDpi);
    fn(cr);
    cairo_restore(cr);
    return true;
}

bool IsPrinterDC(HDC hdc) {
    std::lock_guard<std::mutex> g(detail::TableLock());
    auto dc = detail::FindDcLocked(hdc);
    return dc && dc->printer;
}

}  // namespace vemo::platform::gdi::printing

using vemo::platform::gdi::detail::PrinterOf;
using vemo::platform::gdi::detail::PrinterState;

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const _devicemodeW*) {
    const std::wstring d = driver ? driver : L"WINSPOOL";
    const std::wstring name = device && *device ? device : VEMO_FILE_PRINTER_NAME;
    if (d != L"WINSPOOL" || name != VEMO_FILE_PRINTER_NAME) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    using namespace vemo::platform::gdi::printing;
    const Sheet sheet;
    // The sheet is captured by value because the maker is kept in the context and runs at each
    // StartDocW, long after this call returned.
    return CreatePrinterDC(name, sheet, [sheet] { return FilePrinterJob(sheet); });
}

int StartDocW(HDC hdc, const DOCINFOW* di) {
    // One count for all contexts. It is atomic because two contexts hold different locks, and it
    // goes up just for documents that started.
    static std::atomic<int> s_jobs{0};
    auto p = PrinterOf(hdc);
    if (!p || !di || di->cbSize < static_cast<int>(sizeof(DOCINFOW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    std::lock_guard<std::mutex> g(p->lock);
    // A document already open is left as it is.
    if (p->job) return SP_ERROR;
    p->job = p->maker ? p->maker() : nullptr;
    p->surface = p->job ? p->job->Start(di->lpszDocName ? di->lpszDocName : L"", di->lpszOutput ? di->lpszOutput : L"")
                        : nullptr;
    if (!p->surface) {
        // Without this reset the failed job would make the next StartDocW believe a document is
        // open.
        p->job.reset();
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return SP_ERROR;
    }
    return ++s_jobs;
}

int StartPage(HDC hdc) {
    auto p = PrinterOf(hdc);
    if (!p) return SP_ERROR;
    std::lock_guard<std::mutex> g(p->lock);
    if (!p->surface || p->page) return SP_ERROR;
    p->page = cairo_create(p->surface);
    return 1;
}

int EndPage(HDC hdc) {
    auto p = PrinterOf(hdc);
    if (!p) return SP_ERROR;
    std::lock_guard<std::mutex> g(p->lock);
    if (!p->page) return SP_ERROR;
    cairo_show_page(p->page);
    // Read after cairo_show_page, so that its errors count too, and before the context is
    // destroyed.
    const bool ok = cairo_status(p->page) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(p->page);
    // The page is closed even when it failed. The document stays open, so the caller can still end
    // or abort it.
    p->page = nullptr;
    if (ok) p->job->PageDone();
    return ok ? 1 : SP_ERROR;
}

int EndDoc(HDC hdc) {
    auto p = PrinterOf(hdc);
    if (!p) return SP_ERROR;
    std::lock_guard<std::mutex> g(p->lock);
    if (!p->job) return SP_ERROR;
    if (p->page) {
        vemo::platform::gdi::detail::CloseDocumentLocked(*p, true);
        return SP_ERROR;
    }
    const bool ok = p->job->Finish();
    // The job has had its Finish, whatever came of it, so it is released without an Abort.
    vemo::platform::gdi::detail::CloseDocumentLocked(*p, false);
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    auto p = PrinterOf(hdc);
    if (!p) return SP_ERROR;
    std::lock_guard<std::mutex> g(p->lock);
    if (!p->job) return SP_ERROR;
    vemo::platform::gdi::detail::CloseDocumentLocked(*p, true);
    return 1;
}
