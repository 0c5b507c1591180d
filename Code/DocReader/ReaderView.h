#pragma once
// The reader control's window and model: one PDF document, its pages laid out at a zoom in
// one of four layouts, a vertical (and, when pages are wider than the window, horizontal)
// scroll position, the current page, the tool and a text selection.
//
// Layouts: 1 continuous (pages one below the other), 2 facing (the two pages of the current
// spread), 3 continuous facing (spreads one below the other), 4 single (the current page).
// Pages are kGap pixels apart and from the edges, centred across the window, drawn through
// Pixmill on its paper colour over a grey ground; the drawn pages of one zoom are kept (the
// current page and its neighbours, and the pages shown) until the zoom, the paper or the
// document change.
//
// The document is opened in a worker process too (PageJob), within the limits of the pages'
// drawing: its pages' sizes and its outline are what the worker reads, and a document the worker
// refuses, or gives up on (past kDrawSeconds or its memory), is not opened (Open is false). While
// the worker opens it the window's thread serves its messages but the keyboard's and the mouse's
// (which wait until the open is over), so the window paints and answers meanwhile. That worker,
// the document open in it, then draws the pages.
//
// Pages are drawn in a worker process (PageDrawer; a spare one is started with the window, so
// that the first document does not wait for its start), never on the window's thread: until its
// picture comes a page shows its frame and a waiting state (the paper with kWaitingMark's
// three dots in its middle), and the window answers meanwhile. The picture, when it comes, is
// painted at once. A page no longer wanted (another zoom or paper, the document closed, a page
// far from the current one and not shown) is dropped, its drawing stopped. A page the worker
// cannot draw (it asked for more memory than a page may have, and the worker ended or refused
// it; a picture past the bitmap limits) is drawn again at half the resolution, down to
// kLowestScaleShare of it, and shown stretched to its size; a page that cannot be drawn
// within kDrawSeconds, or at all, is an error page. A snapshot (WaitForPendingPaints) waits
// for the pages shown. Once the shown pages are drawn, the page after them is drawn ahead, so
// that turning to it shows it at once. A page
// the document cannot give (a damaged page tree) takes the size of the readable page before
// it (after it, for leading pages) and is drawn as an error page: white, kErrorPageMessage in
// its middle; so is a page that cannot be drawn at the zoom.
//
// The pages' text (the current page's, a page's first line, a selection's text and runs, the
// places of a text) is read by a worker process of its own too, within the same limits: the
// window's thread waits for it, at most kReadSeconds a reading, and a page that takes longer,
// or more memory than the worker may have, reads as one without text; this process never reads
// it.
//
// The current page is the page under the window's middle (continuous layouts) or the page
// turned to; a change raises onPageChanged, a change of what is shown onDisplayChanged.
//
// Annotations (Code/DocReader/Annotations.h) are drawn over their pages: a highlight tints
// its text boxes (the paper multiplied by its colour), an underline is a 2-pixel line below
// each box, lines, curves, rectangles and ellipses are 2-pixel outlines, a commented mark has
// a small square of its colour at its top-right corner, and the selected mark a 1-pixel frame
// 3 pixels around it. A text selection tints its line boxes light blue; a bookmarked page has
// a red ribbon at its top-right corner.
//
// The mouse: with a shape tool (kToolLine, kToolCurve, kToolRectangle, kToolEllipse) a drag
// on a page draws that mark (a drag under 3 pixels makes none); with any other tool a click
// on a mark selects it (selection kind 3), elsewhere a drag selects text (kind 1; with
// kToolImage or kToolRecognize a part of the page's picture, kind 2, framed) and a click ends a selection
// (kind 0). A text drag from one page into a later one selects, on the first page, from the
// drag's start down to the page's foot, on the pages between them their whole height, and on
// the last page from its head down to the drag's end, each across the drag's width; the
// selection holds one part per page with text. A rectangle drawn while the pen is on is a
// comment rectangle (a commented mark of the rectangle's kind). With kToolZoomIn or kToolZoomOut a click zooms in or out by kZoomToolStep and
// raises onUserZoom. Every change of the selection kind raises onSelection, every change of
// the zoom onZoomPercent.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Code/DocReader/Annotations.h"
#include "Common/ReaderPages/PageDrawer.h"
#include "Common/ReaderPages/PageJob.h"
#include "Platform/Reader/Document.h"
#include "Platform/Windows.h"

namespace docreader {

class ReaderView {
public:
    static constexpr int kGap = 10;
    static constexpr COLORREF kGround = RGB(128, 128, 128);
    // The zoom's bounds: below and above what a host allows, so that a host sees and mends
    // a zoom out of its own range.
    static constexpr double kMinZoom = 0.05, kMaxZoom = 8.0;
    // A click with the zoom tools multiplies or divides the zoom by this.
    static constexpr double kZoomToolStep = 1.25;
    static constexpr int kToolZoomOut = 12, kToolZoomIn = 13;
    static constexpr int kToolText = 1, kToolImage = 2, kToolRecognize = 3, kToolLine = 5, kToolCurve = 6, kToolRectangle = 9,
                         kToolEllipse = 10;
    static constexpr COLORREF kSelectionTint = RGB(153, 201, 255);
    static constexpr COLORREF kBookmarkColor = RGB(200, 30, 30);
    static constexpr COLORREF kSelectedFrame = RGB(0, 120, 215);
    static constexpr COLORREF kErrorPageText = RGB(96, 96, 96);
    static constexpr COLORREF kHitTint = RGB(255, 170, 60);
    static constexpr const wchar_t* kErrorPageMessage = L"此页无法显示";
    static constexpr COLORREF kWaitingMark = RGB(160, 160, 160);
    static constexpr double kDrawSeconds = 30;
    // A reading of a page's text, which the window's thread waits for (a page's text takes
    // some milliseconds).
    static constexpr double kReadSeconds = 5;
    // A page's text is recognised within this many times a page's drawing time.
    static constexpr double kRecognizeShare = 4;
    static constexpr double kLowestScaleShare = 1.0 / 8;

    ReaderView();
    ~ReaderView();

    HWND Create(HWND parent, const RECT& rc);
    void Destroy();
    HWND Window() const { return m_hwnd; }

    bool Open(const std::wstring& path);
    void Close();
    int PageCount() const;
    // The document's outline (empty without a document).
    std::vector<vemo::platform::reader::OutlineItem> Outline() const;
    int CurrentPage() const { return m_doc ? m_current : 0; }
    // In 1/7200 inch (points × 100, rounded).
    bool PageSize(int page, int* width, int* height) const;
    bool GoToPage(int page);
    // Turns to the page and scrolls so that its point (page points; a negative coordinate leaves
    // that direction as GoToPage puts it) stands at the window's top-left corner, as far as the
    // scroll range allows; the page becomes the current one. False for a page outside.
    bool GoToPlace(int page, double left, double top);
    // Turns to the page and marks a search hit there: its boxes (page points) tinted kHitTint
    // and scrolled into the window. A later hit, or another document, takes the mark away;
    // false for a page outside the document.
    bool ShowHit(int page, const std::vector<PageBox>& boxes);
    // The places of the text on the page (letter case ignored), as Poppler finds them.
    std::vector<PageBox> Find(int page, const std::wstring& text) const;
    int HitPage() const { return m_hitPage; }
    const std::vector<PageBox>& HitBoxes() const { return m_hitBoxes; }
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
    // The page's rectangle in document pixels (false for a page not laid out now).
    bool PageDocRect(int page, RECT* rc) const;
    // The first and last page that the window shows now (false without a document).
    bool ShownPages(int* first, int* last) const;
    int ScrollPos(bool vertical) const { return vertical ? m_scrollY : m_scrollX; }
    // The selected text, page after page (pages joined by "\r\n").
    std::wstring SelectedText() const;
    // Selects as a text drag from the start of the first place of `firstWord` on `firstPage` to
    // the end of the first place of `lastWord` on `lastPage` (on one page: the first place at or
    // after the start) would, raising onSelection and, when the last page is laid out,
    // onMouse's button release at the end; false (nothing selected) when a word is not there.
    bool SelectWords(int firstPage, const std::wstring& firstWord, int lastPage, const std::wstring& lastWord);
    // Prints pages first..last (within the document), `copies` times over, on a printer context
    // (Gdi/Printing.h) as one document named after the file, into `output` when given: each
    // page drawn as vectors by a worker within the view's limits, then onto the sheet's
    // printable area, centred, at its own size with `exactSize` (what does not fit is cut),
    // else fitted to it. False (nothing printed) without a document, when the printer refuses
    // the document or when a page cannot be printed.
    bool Print(HDC printer, int first, int last, int copies, bool exactSize, const std::wstring& output = {}) const;
    // The selection's parts: one for each page with selected text, in page order.
    struct SelectionPart {
        int page = 0;
        std::vector<PageBox> lines;
        std::wstring text;
    };
    const std::vector<SelectionPart>& SelectionParts() const { return m_selParts; }
    void SetPen(bool on) { m_pen = on; }
    // The selected part of a page's picture as a packed DIB (CF_DIB: a BITMAPINFOHEADER and
    // 32-bit rows, bottom-up) at the zoom: from the page's shown picture, else drawn by a worker
    // within the view's limits; empty without a picture selection or when it cannot be drawn.
    std::vector<BYTE> SelectedPicture();
    // The text recognised in the selected picture, else in the current page, by a worker within
    // kRecognizeShare times the view's drawing time and its memory ("" without a document, or
    // when the worker cannot read it).
    std::wstring RecognizeText() const;
    // The current page's text ("" without a document).
    std::wstring CurrentPageText() const;
    // The page's first line of text (trimmed, at most 100 characters).
    std::wstring FirstLine(int page) const;
    // Drops the drawn pages (the paper may have changed) and repaints.
    void Redraw();
    // The zoom at which the widest page (in the facing layouts two of them) fills the
    // window's width between the gaps.
    double FitWidthZoom() const;
    // The zoom at which the tallest page also fits the window's height between the gaps.
    double FitPageZoom() const;
    // Scrolls by pixels (clamped); true when the position moved.
    bool ScrollBy(int dy);
    // Scrolls to the position of that direction (clamped); true when it moved.
    bool ScrollTo(bool vertical, int position);

    // Annotations of the open document.
    const AnnotationStore& Notes() const { return m_notes; }
    // Merges a note package (false without a document or for a file that is not one).
    bool LoadNotes(const std::wstring& path);
    bool SetCurrentNoteList(const std::wstring& guid) { return m_notes.SetCurrentList(guid); }
    // The mark at a point of the window (the last drawn when marks overlap), or null; *page
    // the page under the point (0 off the pages).
    const Mark* MarkAt(POINT client, int* page) const;
    // Marks the text selection as a highlight or an underline (colour: the type's default
    // when CLR_INVALID), one mark on each page of the selection; the first, or null without a
    // text selection. Raises onAnnotation (0) for each, in page order.
    const Mark* MarkSelection(MarkType type, COLORREF color);
    // Marks the text selection for a note: one commented highlight on each page of the
    // selection, each of the kind given: a note piece (kKindNote, 19), a knowledge point
    // (kKindKnowledgePoint, 9) or a highlight that carries the note (kKindHighlight, 1).
    // Raises onAnnotation (0) for each, in page order, and answers the last one (the piece a
    // note is anchored on), or null without a text selection or for another kind.
    const Mark* MarkSelectionForNote(int kind, COLORREF color);
    bool RemoveMark(const std::wstring& id, int integer);
    // The mark's colour (a COLORREF), repainted; false for an unknown id.
    bool SetMarkColor(const std::wstring& id, COLORREF color);
    // The mark's box on the screen; empty while its page is not laid out.
    RECT MarkScreenRect(const std::wstring& id) const;
    // Turns to the mark's page and scrolls the mark into the window; false for an unknown id.
    bool ScrollToMark(const std::wstring& id);
    // The mark of one `Item` element (as MarkFromItemXml reads it), added unless the document
    // has its id already (then that one is answered); null when it describes no mark here.
    const Mark* AddMarkFromXml(const std::wstring& xml);
    // Makes the mark the selected one (kind 3, no event); false for an unknown id.
    bool SelectMark(const std::wstring& id);
    // The selected mark, or null.
    const Mark* SelectedMark() const;
    int SelectionKind() const { return m_selKind; }
    // Bookmarks the page (0: the current one); false for a page outside the document.
    bool AddBookmark(int page, int* added);
    const std::vector<int>& Bookmarks() const { return m_bookmarks; }

    std::function<void(int page)> onPageChanged;
    std::function<void()> onDisplayChanged;
    std::function<void(int y)> onScrolled;
    // The wheel turned over the window (its delta), before the window scrolls by it; when the
    // current page changed meanwhile the window does not scroll.
    std::function<void(int delta)> onWheel;
    std::function<void(int kind, int x, int y, int button)> onMouse;
    // The selection kind changed: 0 none, 1 text, 3 a mark.
    std::function<void(int kind)> onSelection;
    // A mark was made (0) by the user or by MarkSelection.
    std::function<void(int kind, const Mark& mark)> onAnnotation;
    // The zoom changed (its integer percent).
    std::function<void(int percent)> onZoomPercent;
    // The user zoomed with a zoom tool.
    std::function<void()> onUserZoom;
    // The user clicked a mark.
    std::function<void(const Mark& mark)> onAnnotationChosen;

    // The window procedure's work.
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);

    // The limits of the page worker of documents opened later (tests lower them).
    static void SetDrawLimitsForTests(double seconds, unsigned long long addressSpace);
    // The limits of the page workers: the view's drawing (the search's reading too), and the
    // readings the window's thread waits for (at most kReadSeconds).
    static PageDrawer::Limits DrawLimits();
    static PageDrawer::Limits ReadLimits();
    // Pages asked of the worker and not come yet; the worker's process (0 while none runs),
    // the page it draws now (0: none) and how many workers this document has had.
    int PagesWaiting() const { return static_cast<int>(m_asked.size()); }
    int DrawWorker() const;
    int PageUnderWay() const { return m_drawer ? m_drawer->PageUnderWay() : 0; }
    int DrawWorkersStarted() const;
    // The scale (pixels per point) the page's picture was drawn at; 0 when it is not drawn.
    double DrawnScale(int page) const;

private:
    struct Placed {
        int page;
        RECT rc;  // document pixels
    };
    void Relayout();
    void Paint(HDC dc, const RECT& clip);
    // The page's picture at the zoom (null: an error page); *waiting when it is still drawn.
    HBITMAP PageBitmap(int page, bool* waiting);
    void TrimCache();
    void DropCache();
    // True for the pages kept drawn: near the current page, or shown.
    bool Wanted(int page) const;
    // The worker stops what is no longer asked.
    void RetainAsked();
    // `shown`: a page on the window, which a snapshot waits for (else one drawn ahead).
    void Ask(int page, double scale, bool shown);
    // The pictures the worker sent, on the window's thread.
    void TakeDrawn();
    void PaintWaiting(HDC dc, const RECT& r);
    // Posted by the drawer's thread: pictures are in the mailbox.
    static constexpr UINT kMsgPageDrawn = WM_APP + 0x156;
    void ClampScroll();
    void UpdateCurrentFromScroll();
    void SetCurrent(int page);
    void Changed();
    SIZE PagePixels(int page) const;
    int PageAt(POINT docPoint) const;
    const Placed* PlacedOf(int page) const;
    // A point of the window in points of the placed page, and back.
    PagePoint ToPage(const Placed& p, POINT client) const;
    POINT ToClient(const Placed& p, double x, double y) const;
    RECT ToClient(const Placed& p, const PageBox& b) const;
    // The marks of a page, those that reach `shown` (client coordinates) only.
    void PaintMarks(HDC dc, const Placed& p, const RECT& shown);
    void PaintErrorPage(HDC dc, const RECT& r);
    // Scrolls the box of the page (page points) into the window when it is not in it.
    void ScrollToBox(int page, const PageBox& box);
    void SetSelectionKind(int kind);
    void FinishDrawing(POINT client);
    // The selection of a text drag from `from` to `to` (document pixels).
    void SelectText(POINT from, POINT to);
    // One mark per selection part, made by `make`, the selection ended; the marks' ids.
    std::vector<std::wstring> MarkParts(const std::function<void(Mark&)>& make);

    HWND m_hwnd = nullptr;
    // The open document as its worker read it (its pages' sizes, its outline).
    std::optional<OpenedDocument> m_doc;
    unsigned m_opening = 0;  // counts the opens and closes, so that an open outrun by another ends
    std::wstring m_path;  // the document's, for the workers
    std::vector<SIZE> m_pointsX100;  // page sizes in 1/7200 inch
    double m_zoom = 1.0;
    int m_layout = 1;
    int m_current = 1;
    int m_tool = 0;
    int m_scrollX = 0, m_scrollY = 0;
    std::vector<Placed> m_placed;
    SIZE m_extent{0, 0};
    struct Drawn {
        HBITMAP bmp = nullptr;  // null: an error page
        double scale = 0;
    };
    std::map<int, Drawn> m_cache;
    COLORREF m_cachePaper = 0xFFFFFFFF;
    // The pages asked of the worker and the request of each; what it answered, until the
    // window's thread takes it. The drawer goes before the mailbox.
    std::map<int, PageDrawer::Request> m_asked;
    std::vector<PageDrawer::Request> m_awaited;  // those of them shown (WaitForPendingPaints)
    std::mutex m_mailLock;
    std::vector<PageDrawer::Result> m_mail;
    std::unique_ptr<PageDrawer> m_drawer;
    // The worker that reads the pages' text (a page's, a selection's, a text's places) within
    // the view's limits, the window's thread waiting for it; started at the first reading.
    mutable std::unique_ptr<PageJob> m_reader;
    PageJob& TextReader() const;
    std::map<std::wstring, int> m_options;
    std::vector<SelectionPart> m_selParts;
    bool m_pen = false;
    bool m_selecting = false;
    POINT m_selFrom{0, 0};
    int m_selKind = 0;
    int m_picturePage = 0;
    int m_hitPage = 0;  // the shown search hit's page, 0 for none
    std::vector<PageBox> m_hitBoxes;
    PageBox m_picture;  // the selected part of a page's picture, in points
    std::wstring m_selectedMark;
    AnnotationStore m_notes;
    std::vector<int> m_bookmarks;
    // A mark being drawn: its page and points (page points).
    bool m_drawing = false;
    int m_drawPage = 0;
    std::vector<PagePoint> m_drawPoints;
};

}  // namespace docreader
