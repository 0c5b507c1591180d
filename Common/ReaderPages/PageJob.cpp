/*
 * Turns the drawer's answers, which arrive on its own thread, into calls that return their result
 * to the caller. The requests for the opening, information, drawing and text go through Run, which
 * clears a single answer slot, asks the drawer and waits until its callback fills the slot. The
 * other methods build a request and unpack the result, turning an outcome other than Drawn into an
 * empty or null value or a failure reason. One mutex gives callers their turns for the whole of a
 * request; a second guards the slot for moments, so that the callback can get in.
 */
#include "Common/ReaderPages/PageJob.h"

#include <algorithm>

#include <cstring>

#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"

namespace docreader {

namespace {

// The texts the worker ends each with a zero byte, in order.
std::vector<std::wstring> ZeroEnded(const std::wstring& text) {
    std::vector<std::wstring> out;
    size_t from = 0;
    // Empty texts are kept and whatever follows the last zero is dropped: "a", zero, zero, "b"
    // gives "a" and "".
    for (size_t end = text.find(L'\0'); end != std::wstring::npos; end = text.find(L'\0', from)) {
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

}  // namespace

PageJob::PageJob(const std::wstring& path, PageDrawer::Limits limits) {
    // Manual-reset, so an answer that comes before the caller starts to wait still leaves the
    // event set. It is created before the drawer, whose callback uses it.
    m_answeredEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_drawer = std::make_unique<PageDrawer>(
        path,
        [this](PageDrawer::Result&& r) {
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_answer = std::move(r);
            }
            m_answered.notify_all();
            if (m_answeredEvent) SetEvent(m_answeredEvent);
        },
        limits);
}

PageJob::~PageJob() {
    // The drawer goes first: its destructor waits for its thread, which may still run the callback
    // and set the event.
    m_drawer.reset();
    if (m_answeredEvent) CloseHandle(m_answeredEvent);
}

PageDrawer::Result PageJob::Run(const PageDrawer::Request& r, const Wait& wait) {
    // Held until the answer is taken, also while `wait` runs, so a `wait` that serves messages
    // must not call this job again on the same thread.
    std::lock_guard<std::mutex> turn(m_turn);
    {
        // Cleared before Ask, because the answer may come before Ask returns and clearing later
        // would lose it.
        std::lock_guard<std::mutex> g(m_lock);
        m_answer.reset();
        if (m_answeredEvent) ResetEvent(m_answeredEvent);
    }
    if (!m_drawer->Ask(r)) return PageDrawer::Result{r, PageDrawer::Outcome::Refused};
    // Every request is answered once, within the worker's time bound.
    if (wait && m_answeredEvent) {
        // `wait` may return early, so the slot decides; the lock is released around `wait` because
        // the callback needs it.
        for (;;) {
            {
                std::lock_guard<std::mutex> g(m_lock);
                if (m_answer) break;
            }
            wait(m_answeredEvent);
        }
    }
    std::unique_lock<std::mutex> g(m_lock);
    m_answered.wait(g, [&] { return m_answer.has_value(); });
    PageDrawer::Result out = std::move(*m_answer);
    m_answer.reset();
    return out;
}

OpenedDocument PageJob::Open(const Wait& wait) {
    PageDrawer::Request r;
    r.kind = PageDrawer::Kind::Open;
    const PageDrawer::Result got = Run(r, wait);
    OpenedDocument doc;
    if (got.outcome != PageDrawer::Outcome::Drawn) {
        // A worker that timed out or died leaves no reason; passing None on would make the
        // document count as opened.
        doc.why = got.failure != vemo::platform::reader::OpenFailure::None ? got.failure
                                                                          : vemo::platform::reader::OpenFailure::Damaged;
        return doc;
    }
    const size_t pages = static_cast<size_t>(std::max(0, got.width));
    const std::vector<std::wstring> titles = ZeroEnded(got.text);
    // Three pages and two outline entries must come as five boxes and two titles. A mismatch
    // returns with `why` still at its initial Damaged, as None is set only at the end.
    if (pages == 0 || pages > got.boxes.size() || titles.size() != got.boxes.size() - pages) return doc;
    for (size_t i = 0; i < pages; ++i) doc.sizes.emplace_back(got.boxes[i].right, got.boxes[i].bottom);
    for (size_t i = pages; i < got.boxes.size(); ++i) {
        const vemo::platform::reader::PageBox& b = got.boxes[i];
        vemo::platform::reader::OutlineItem item;
        item.level = static_cast<int>(b.left);
        item.page = static_cast<int>(b.top);
        item.left = b.right;
        item.top = b.bottom;
        item.title = titles[i - pages];
        doc.outline.push_back(std::move(item));
    }
    doc.why = vemo::platform::reader::OpenFailure::None;
    return doc;
}

std::map<std::wstring, std::wstring> PageJob::Information(const Wait& wait) {
    PageDrawer::Request r;
    r.kind = PageDrawer::Kind::Information;
    const PageDrawer::Result got = Run(r, wait);
    std::map<std::wstring, std::wstring> out;
    if (got.outcome != PageDrawer::Outcome::Drawn) return out;
    const std::vector<std::wstring> texts = ZeroEnded(got.text);
    // A last name without a value is dropped, and a repeated name keeps its last value.
    for (size_t i = 0; i + 1 < texts.size(); i += 2) out[texts[i]] = texts[i + 1];
    return out;
}

// With a scale of 2 and `lowest` 0.25 it tries 2, 1 and 0.5, then stops because 0.25 is below the
// bound. The factor 0.999 keeps rounding from refusing the last permitted step. *scale is left
// untouched when no drawing succeeds.
HBITMAP PageJob::Draw(PageDrawer::Request r, double lowest, double* scale) {
    const double asked = r.scale;
    for (;;) {
        PageDrawer::Result got = Run(r);
        if (got.outcome == PageDrawer::Outcome::Drawn) {
            if (scale) *scale = r.scale;
            return BitmapOfRows(got.width, got.height, got.pixels);
        }
        // Less memory at a lower resolution; a page past its time bound would only take it
        // again.
        if (got.outcome == PageDrawer::Outcome::TimedOut || got.outcome == PageDrawer::Outcome::Cancelled ||
            r.scale / 2 < asked * lowest * 0.999)
            return nullptr;
        r.scale /= 2;
    }
}

std::wstring PageJob::PageText(int page) {
    PageDrawer::Request r;
    r.page = page;
    r.kind = PageDrawer::Kind::Text;
    PageDrawer::Result got = Run(r);
    return got.outcome == PageDrawer::Outcome::Drawn ? std::move(got.text) : std::wstring();
}

std::wstring PageJob::TextInRect(int page, const vemo::platform::reader::PageBox& box,
                                 std::vector<vemo::platform::reader::PageBox>* lines) {
    if (lines) lines->clear();
    PageDrawer::Request r;
    r.page = page;
    r.kind = PageDrawer::Kind::TextInRect;
    r.left = box.left, r.top = box.top, r.right = box.right, r.bottom = box.bottom;
    // (all 0 is the whole page to the worker; to the document it is no part at all)
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return L"";
    PageDrawer::Result got = Run(r);
    if (got.outcome != PageDrawer::Outcome::Drawn) return L"";
    if (lines) *lines = std::move(got.boxes);
    return std::move(got.text);
}

std::vector<vemo::platform::reader::PageBox> PageJob::Find(int page, const std::wstring& text, bool matchCase) {
    if (text.empty()) return {};
    PageDrawer::Request r;
    r.page = page;
    r.kind = PageDrawer::Kind::Find;
    r.words = text;
    r.matchCase = matchCase;
    PageDrawer::Result got = Run(r);
    return got.outcome == PageDrawer::Outcome::Drawn ? std::move(got.boxes) : std::vector<vemo::platform::reader::PageBox>{};
}

std::string PageJob::PrintedPage(int page) {
    PageDrawer::Request r;
    r.page = page;
    r.kind = PageDrawer::Kind::PrintPage;
    PageDrawer::Result got = Run(r);
    return got.outcome == PageDrawer::Outcome::Drawn ? std::move(got.bytes) : std::string();
}

bool PageJob::HandWorkerTo(PageDrawer& next) {
    // Waits for a request under way to finish, so its worker is not given away in the middle of
    // it.
    std::lock_guard<std::mutex> turn(m_turn);
    return m_drawer->HandWorkerTo(next);
}

HBITMAP BitmapOfRows(int width, int height, const std::vector<uint32_t>& pixels) {
    // The exact size match keeps the copy below within both buffers; the product is taken in
    // size_t so that it does not overflow int.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the section top-down like the worker's rows, and 32-bit rows have no
    // padding, so one copy moves them all.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits) {
        if (bmp) DeleteObject(bmp);
        return nullptr;
    }
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
    return bmp;
}

}  // namespace docreader
