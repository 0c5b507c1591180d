#pragma once
// One page worker for work the reader waits for (the document opened, a picture copied, a
// page's text recognised or read, a text's places found, the document printed), with the
// limits of the view's own drawing: each request is answered within its time bound, and a
// document or page that asks for more memory than the worker may have ends the worker, never
// this process. The caller's thread waits for the answer (in a wait of its own, which may serve
// its window messages meanwhile); calls from several threads take their turns.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common/ReaderPages/PageDrawer.h"
#include "Platform/Gdi/Gdi.h"

namespace docreader {

// The document as the worker opened it: each page's shown size in points (0 × 0 for a page the
// document cannot give) and the outline's entries (Platform/Reader/Document.h). Refused, `why`
// says why: the worker's own reason, or Damaged when the worker gave up on the document (past
// its time or memory bound) or could not be started.
struct OpenedDocument {
    vemo::platform::reader::OpenFailure why = vemo::platform::reader::OpenFailure::Damaged;
    std::vector<std::pair<double, double>> sizes;
    std::vector<vemo::platform::reader::OutlineItem> outline;
    bool Opened() const { return why == vemo::platform::reader::OpenFailure::None; }
    int PageCount() const { return static_cast<int>(sizes.size()); }
};

class PageJob {
public:
    PageJob(const std::wstring& path, PageDrawer::Limits limits);
    ~PageJob();
    PageJob(const PageJob&) = delete;
    PageJob& operator=(const PageJob&) = delete;

    // How the caller's thread waits until the answer comes: returns once `answered` (an event)
    // is set. Without one the thread blocks.
    using Wait = std::function<void(HANDLE answered)>;
    // The worker's answer to the request, waited for.
    PageDrawer::Result Run(const PageDrawer::Request& r, const Wait& wait = {});
    // The document opened by the worker; its information entries (PdfMetadata's), empty when
    // the worker cannot read them within its bounds.
    OpenedDocument Open(const Wait& wait = {});
    std::map<std::wstring, std::wstring> Information(const Wait& wait = {});
    // The page (or the part) drawn at the scale as a new 32-bit top-down DIB section; when the
    // worker cannot draw it there, at half the scale and so on down to `lowest` of it (the
    // picture then smaller than asked); null when none could be drawn. *scale (when given) is
    // the scale it was drawn at.
    HBITMAP Draw(PageDrawer::Request r, double lowest, double* scale = nullptr);
    // The document's calls of the same names (Platform/Reader/Document.h), answered by the
    // worker: empty (no text, no runs, no places) for a page that cannot be read within the
    // bounds.
    std::wstring PageText(int page);
    std::wstring TextInRect(int page, const vemo::platform::reader::PageBox& box,
                            std::vector<vemo::platform::reader::PageBox>* lines = nullptr);
    std::vector<vemo::platform::reader::PageBox> Find(int page, const std::wstring& text, bool matchCase);
    // The page as printed, a PDF file of that one page (PdfDocument::PageAsPdf); empty when
    // the worker cannot print it within the bounds.
    std::string PrintedPage(int page);
    // The job's worker, its document open, goes on drawing for `next` (PageDrawer::HandWorkerTo);
    // false when it cannot (the job has none, or `next` is of another document or has its own).
    bool HandWorkerTo(PageDrawer& next);

private:
    std::mutex m_turn;  // one request at a time
    std::mutex m_lock;
    std::condition_variable m_answered;
    std::optional<PageDrawer::Result> m_answer;
    HANDLE m_answeredEvent = nullptr;  // set with each answer, for a caller's own wait
    std::unique_ptr<PageDrawer> m_drawer;
};

// A DIB section of the worker's rows (top-down, 32-bit), null when there are none.
HBITMAP BitmapOfRows(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace docreader
