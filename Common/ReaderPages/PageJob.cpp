#include "Common/ReaderPages/PageJob.h"

#include <cstring>

namespace docreader {

PageJob::PageJob(const std::wstring& path, PageDrawer::Limits limits) {
    m_drawer = std::make_unique<PageDrawer>(
        path,
        [this](PageDrawer::Result&& r) {
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_answer = std::move(r);
            }
            m_answered.notify_all();
        },
        limits);
}

PageJob::~PageJob() { m_drawer.reset(); }

PageDrawer::Result PageJob::Run(const PageDrawer::Request& r) {
    std::lock_guard<std::mutex> turn(m_turn);
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_answer.reset();
    }
    if (!m_drawer->Ask(r)) return PageDrawer::Result{r, PageDrawer::Outcome::Refused};
    // Every request is answered once, within the worker's time bound.
    std::unique_lock<std::mutex> g(m_lock);
    m_answered.wait(g, [&] { return m_answer.has_value(); });
    PageDrawer::Result out = std::move(*m_answer);
    m_answer.reset();
    return out;
}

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

HBITMAP BitmapOfRows(int width, int height, const std::vector<uint32_t>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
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
