#pragma once
// One page worker for work the reader waits for (a picture copied, a page's text recognised or
// read, a text's places found, the document printed), with the limits of the view's own
// drawing: each request is answered within its time bound, and a page that asks for more
// memory than the worker may have ends the worker, never this process. The caller's thread
// waits for the answer; calls from several threads take their turns.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Common/ReaderPages/PageDrawer.h"
#include "Platform/Gdi/Gdi.h"

namespace docreader {

class PageJob {
public:
    PageJob(const std::wstring& path, PageDrawer::Limits limits);
    ~PageJob();
    PageJob(const PageJob&) = delete;
    PageJob& operator=(const PageJob&) = delete;

    // The worker's answer to the request, waited for.
    PageDrawer::Result Run(const PageDrawer::Request& r);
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

private:
    std::mutex m_turn;  // one request at a time
    std::mutex m_lock;
    std::condition_variable m_answered;
    std::optional<PageDrawer::Result> m_answer;
    std::unique_ptr<PageDrawer> m_drawer;
};

// A DIB section of the worker's rows (top-down, 32-bit), null when there are none.
HBITMAP BitmapOfRows(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace docreader
