#pragma once
// Pages of one PDF document drawn away from the window's thread, in a worker process
// ("docreader-pages", beside the program or beside this library), so that a page that takes
// long, or asks for more memory than it may have, costs neither the window's answers nor the
// program.
//
// Contract:
//   - Ask(page, scale, paper) queues a drawing (RenderPage's arguments, a part of the page
//     among them), a recognition of the page's text (RecognizeText's), or a reading of the
//     page's text: the whole (PageText), the part's with its runs (TextInRect), or the places
//     of a text (Find); or, for the document (page 0), its opening (its pages' sizes and its
//     outline, or why it is refused: Open) or its information entries (Information); a
//     request equal to one queued or under way is not queued again.
//     Requests are answered in the order asked.
//   - Every request ends exactly once through `done`, called on the drawer's own thread
//     (never inside Ask or Retain), with one of the outcomes below. The pixels are the
//     rows RenderPage makes (32-bit, top-down, opaque), unchanged.
//   - Retain(keep) drops every queued request that `keep` refuses (outcome Cancelled) and,
//     when the one under way is refused, ends the worker at once: the library cannot be
//     stopped inside a page, so the process is, and a new one starts for the next request.
//   - A page that draws for longer than the time limit ends the worker too (TimedOut). The
//     worker runs under an address-space limit: a page that asks for more dies in the worker
//     (WorkerDied) or is refused there (Refused); either way the next request gets a new
//     worker. A worker that cannot be started answers every request Refused.
//   - The destructor ends the worker and waits for the drawer's thread; requests still
//     queued end Cancelled before it returns.

#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Base/WinTypes.h"
#include "Platform/Reader/Document.h"

namespace docreader {

class PageDrawer {
public:
    struct Limits {
        double seconds = 30;                            // one page's drawing time
        unsigned long long addressSpace = 1ULL << 30;   // the worker's address space, bytes
        // A spare worker started for the next drawer once this one takes its worker (false
        // for a library loaded and freed around each use, whose spare nobody would take).
        bool spare = true;
    };
    // PrintPage: the page as printed, a PDF file of that one page (PdfDocument::PageAsPdf).
    enum class Kind { Draw, Recognize, Text, TextInRect, Find, PrintPage, Open, Information };
    struct Request {
        int page = 0;
        double scale = 0;  // pixels per point
        DWORD paper = 0;   // COLORREF
        Kind kind = Kind::Draw;
        // The part of the page in points (RenderPage's, RecognizeText's, TextInRect's box); all
        // 0: the whole page.
        double left = 0, top = 0, right = 0, bottom = 0;
        // Find's text and its letter case.
        std::wstring words;
        bool matchCase = false;
        bool operator==(const Request&) const = default;
    };
    enum class Outcome { Drawn, Refused, TimedOut, WorkerDied, Cancelled };
    struct Result {
        Request request;
        Outcome outcome = Outcome::Refused;
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;  // width × height when Drawn
        std::wstring text;             // a recognition's or a reading's, when Drawn
        std::vector<vemo::platform::reader::PageBox> boxes;  // TextInRect's runs, Find's places
        std::string bytes;             // a printed page's PDF file, when Drawn
        // An Open's: the page count in `width`, the pages' sizes and the outline's entries in
        // `boxes`, their titles in `text` (PageWire.h); refused by the worker, its reason here.
        vemo::platform::reader::OpenFailure failure = vemo::platform::reader::OpenFailure::None;
    };

    PageDrawer(std::wstring path, std::function<void(Result&&)> done, Limits limits);
    PageDrawer(std::wstring path, std::function<void(Result&&)> done) : PageDrawer(std::move(path), std::move(done), Limits{}) {}
    ~PageDrawer();
    PageDrawer(const PageDrawer&) = delete;
    PageDrawer& operator=(const PageDrawer&) = delete;

    // False when the same request is queued or under way already (its one answer stands).
    bool Ask(const Request& r);
    void Retain(const std::function<bool(const Request&)>& keep);

    // The worker's process id now (0 while none runs), and how many workers were started.
    int WorkerProcess() const;
    // The page the worker draws now (0 when none).
    int PageUnderWay() const;
    int WorkersStarted() const;

    // Gives this drawer's worker, idle and with its document open, to `next`, a drawer of the
    // same document and limits that has none yet and is not drawing: `next` draws with it
    // (counted among its workers started) instead of starting one that opens the document
    // again, and starts the next spare when this one was to. False, and nothing moves, when
    // either is not so.
    bool HandWorkerTo(PageDrawer& next);

    // The time bound of a document's opening and a page's drawing: VEMO_READER_SECONDS when it
    // is set to a positive number (test infrastructure: a test of a document that hangs the
    // library need not wait the bound users get), else `seconds`.
    static double DefaultSeconds(double seconds);
    // The worker program's path (empty when it is nowhere to be found): beside the program, or
    // beside the library that holds the drawer, as loaded or where its link leads.
    static std::string WorkerProgram();
    // Starts a worker that waits for the next document (one for the process; one of another
    // limit is ended): the first page of a document opened later does not wait for the
    // worker's start. A drawer that takes a document's worker starts the next once that
    // worker has answered something else than the document's opening (or the drawer ends).
    static void StartSpare(unsigned long long addressSpace);

private:
    void Run();
    bool StartWorker();
    void EndWorker();
    void StartOwedSpare();
    // Draws one request in the worker; Cancelled when it stopped being wanted meanwhile.
    Result Draw(const Request& r);

    const std::string m_native;
    const std::function<void(Result&&)> m_done;
    const Limits m_limits;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Request> m_queue;
    bool m_busy = false;
    Request m_current;
    bool m_cancelCurrent = false;
    bool m_stop = false;
    int m_wakeFd = -1;  // an eventfd: the drawer's thread polls it beside the worker's answers

    int m_pid = 0;
    int m_toWorker = -1, m_fromWorker = -1;
    int m_started = 0;
    // The spare this drawer took is to be followed by the next, started once its worker has
    // answered (not while the document is opened and its first page drawn: the new worker's
    // start would take the processor from them).
    bool m_spareOwed = false;
    std::thread m_thread;
};

}  // namespace docreader
