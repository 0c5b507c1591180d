#pragma once
// The reader control's window and model: one PDF document, its pages laid out at a zoom in
// one of four layouts, a vertical (and, when pages are wider than the window, horizontal)
// scroll position, the current page, the tool and a text selection.
//
// Layouts: 1 continuous (pages one below the other), 2 facing (the two pages of the current
// spread), 3 continuous facing (spreads one below the other), 4 single (the current page).
// Pages are kGap pixels apart and from the edges, centred across the window, drawn through
// Pixmill on its paper colour over a grey ground; the drawn pages of one zoom are kept (the
// current page and its neighbours) until the zoom, the paper or the document change.
//
// The current page is the page under the window's middle (continuous layouts) or the page
// turned to; a change raises onPageChanged, a change of what is shown onDisplayChanged.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Reader/Document.h"
#include "Platform/Windows.h"

namespace docreader {

class ReaderView {
public:
    static constexpr int kGap = 10;
    static constexpr COLORREF kGround = RGB(128, 128, 128);
    static constexpr double kMinZoom = 0.1, kMaxZoom = 8.0;

    ReaderView();
    ~ReaderView();

    HWND Create(HWND parent, const RECT& rc);
    void Destroy();
    HWND Window() const { return m_hwnd; }

    bool Open(const std::wstring& path);
    void Close();
    int PageCount() const;
    int CurrentPage() const { return m_doc ? m_current : 0; }
    // In 1/7200 inch (points × 100, rounded).
    bool PageSize(int page, int* width, int* height) const;
    bool GoToPage(int page);
    bool SetZoom(double zoom);
    double Zoom() const { return m_zoom; }
    void SetLayout(int layout);
    int Layout() const { return m_layout; }
    void SetTool(int tool) { m_tool = tool; }
    void SetOption(const std::wstring& name, int value) { m_options[name] = value; }
    // The window's part of the laid-out pages, in document pixels.
    RECT ViewExtents() const;
    // The page's rectangle in the window's client pixels (false for a page not laid out now).
    bool PageRect(int page, RECT* rc) const;
    int ScrollPos(bool vertical) const { return vertical ? m_scrollY : m_scrollX; }
    std::wstring SelectedText() const { return m_selection; }
    std::wstring CurrentPageText() const;
    // Drops the drawn pages (the paper may have changed) and repaints.
    void Redraw();
    // The zoom at which the widest page fills the window's width between the gaps.
    double FitWidthZoom() const;
    // Scrolls by pixels (clamped); true when the position moved.
    bool ScrollBy(int dy);

    std::function<void(int page)> onPageChanged;
    std::function<void()> onDisplayChanged;
    std::function<void(int y)> onScrolled;
    std::function<void(int kind, int x, int y, int button)> onMouse;
    // A text selection was made (kind 1).
    std::function<void(int kind)> onSelection;

    // The window procedure's work.
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);

private:
    struct Placed {
        int page;
        RECT rc;  // document pixels
    };
    void Relayout();
    void Paint(HDC dc, const RECT& clip);
    HBITMAP PageBitmap(int page);
    void TrimCache();
    void ClampScroll();
    void UpdateCurrentFromScroll();
    void SetCurrent(int page);
    void Changed();
    SIZE PagePixels(int page) const;
    int PageAt(POINT docPoint) const;

    HWND m_hwnd = nullptr;
    std::unique_ptr<vemo::platform::reader::PdfDocument> m_doc;
    std::vector<SIZE> m_pointsX100;  // page sizes in 1/7200 inch
    double m_zoom = 1.0;
    int m_layout = 1;
    int m_current = 1;
    int m_tool = 0;
    int m_scrollX = 0, m_scrollY = 0;
    std::vector<Placed> m_placed;
    SIZE m_extent{0, 0};
    std::map<int, HBITMAP> m_cache;
    COLORREF m_cachePaper = 0xFFFFFFFF;
    std::map<std::wstring, int> m_options;
    std::wstring m_selection;
    bool m_selecting = false;
    POINT m_selFrom{0, 0};
};

}  // namespace docreader
