#pragma once
// CLiteratureToolBar: the reading view's one-line toolbar, a child dialog of template 129:
// page navigation (page box, "/ count", jump, first, previous, next, last) and zoom (zoom
// box, zoom out, slider 25–500, zoom in), right-aligned. It keeps no document state: the view
// sets the page, the count and the zoom, and the toolbar reports requests through two
// callbacks (pages with the codes below; zooms as factors, 1.0 = 100 %). It checks no range:
// the view decides what a page outside the document means.

#include <functional>
#include <string>

#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/CommCtrl.h"

class CLiteratureToolBar : public CAxDialogImpl<CLiteratureToolBar> {
public:
    enum { IDD = 129 };
    enum EPageCommand { kFirstPage = 0, kPrevPage = 1, kNextPage = 2, kLastPage = 3, kJumpToPage = 4 };
    enum {
        IDC_PAGE_LABEL = 1014, IDC_PAGE = 1010, IDC_PAGE_COUNT = 1012, IDC_JUMP = 1009, IDC_FIRST = 1022,
        IDC_PREV = 1028, IDC_NEXT = 1029, IDC_LAST = 1023, IDC_ZOOM_LABEL = 1026, IDC_ZOOM = 1024,
        IDC_ZOOM_OUT = 1020, IDC_SLIDER = 1013, IDC_ZOOM_IN = 1021,
    };
    static constexpr int kMinZoom = 25, kMaxZoom = 500, kZoomStep = 20;

    // One control's horizontal place from the client's right edge R: left = R - fromRight,
    // right = R - toRight.
    struct Place {
        int id;
        int fromRight;
        int toRight;
    };
    static const Place kLayout[13];

    BEGIN_MSG_MAP(CLiteratureToolBar)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_HSCROLL, OnTrackEnd)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
        COMMAND_HANDLER(IDC_JUMP, 0, OnJumpToPage)
        COMMAND_HANDLER(IDC_ZOOM_OUT, 0, OnZoomOut)
        COMMAND_HANDLER(IDC_ZOOM_IN, 0, OnZoomIn)
        COMMAND_HANDLER(IDC_FIRST, 0, OnFirstPage)
        COMMAND_HANDLER(IDC_LAST, 0, OnLastPage)
        COMMAND_HANDLER(IDC_PREV, 0, OnPrevPage)
        COMMAND_HANDLER(IDC_NEXT, 0, OnNextPage)
    END_MSG_MAP()

    void SetPageCallback(std::function<void(int, int)> fn) { m_fnPageCommand = std::move(fn); }
    void SetZoomCallback(std::function<void(float)> fn) { m_fnZoom = std::move(fn); }
    void SetPage(int page);
    void SetPageCount(int count);
    void SetZoom(int percent);
    void EnableControls(bool enable);
    void GetPageNumber(int& page) const;
    void GetZoomText(std::wstring& text) const;
    void ApplyZoom();

    // The factor a zoom box text asks for: the number before a "%" that follows at least one
    // character, divided by 100; else 1.0.
    static float ZoomFactorOfText(const std::wstring& text);

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTrackEnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSliderCustomDraw(NMHDR* header);
    LRESULT OnJumpToPage(WORD, WORD, HWND, BOOL&);
    LRESULT OnZoomOut(WORD, WORD, HWND, BOOL&);
    LRESULT OnZoomIn(WORD, WORD, HWND, BOOL&);
    LRESULT OnFirstPage(WORD, WORD, HWND, BOOL&);
    LRESULT OnLastPage(WORD, WORD, HWND, BOOL&);
    LRESULT OnPrevPage(WORD, WORD, HWND, BOOL&);
    LRESULT OnNextPage(WORD, WORD, HWND, BOOL&);

private:
    void Page(int page, int code) {
        if (m_fnPageCommand) m_fnPageCommand(page, code);
    }
    void ShowZoom(int percent);

    std::function<void(int, int)> m_fnPageCommand;
    HWND m_slider = nullptr;
    std::function<void(float)> m_fnZoom;
    HWND m_zoomBox = nullptr;
    HWND m_pageBox = nullptr;
    int m_nPageCount = 0;
    int m_nShownPage = 0;
};
