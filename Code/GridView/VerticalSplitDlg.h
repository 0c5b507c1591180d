#pragma once
// CVerticalSplitDlg: a child dialog (template 2019) of two panes and a draggable bar 8 pixels
// thick between them: the remark editor left (or on top) and the remark list right (or below).
// Stacked or side by side follows MainSetting\UIDetailShowSet ("0" side by side), read once
// at construction.
//
// Limits: side by side the list keeps at least 200 pixels and at a width of 200 or less the
// editor goes; stacked the editor is between 200 and height - 200 high, two thirds of the
// height at 400 or less. A drag moves the bar only while its left edge stays inside
// (200, width - 8), stacked its top inside (200, height - 200). The bar is drawn as a half
// ellipse, blue while hot, silver otherwise; the list pane is outlined light blue.
// User-interface thread only.

#include <string>

#include "Code/GridView/RemarkEditor.h"
#include "Code/GridView/TransferList.h"
#include "Platform/Controls/Afx.h"

namespace GridView {

struct SSplitLayout {
    RECT editor{};
    RECT bar{};
};

// The panes for a client of width x height, the editor's rectangle before and the size's
// change (dx, dy) since the last layout.
SSplitLayout LayoutSplit(bool stacked, const RECT& editor, int width, int height, int dx, int dy);

// MainSetting\UIDetailShowSet as text; "0" when the key or the value is missing or unreadable.
std::wstring ReadDetailShowSetting();

class CVerticalSplitDlg : public CDialog {
public:
    enum { IDD = 2019 };

    CVerticalSplitDlg();
    ~CVerticalSplitDlg() override;

    BOOL CreatePage(HWND parent);
    bool Stacked() const { return m_bStacked != 0; }
    // Reads the layout setting again (and the bar's cursor with it) and repaints; the panes
    // follow at the next change of size.
    void ReloadLayoutSetting();
    HCURSOR BarCursor() const { return m_hBarCursor; }
    const RECT& BarRect() const { return m_rcBar; }

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LayoutPanes();
    void DrawSplitter(HDC dc);

    CRemarkEditorDlg m_editor;
    CMFCTransferList m_list;
    HWND m_pToolTip = nullptr;
    int m_bBarHot = 0;
    RECT m_rcBar{};
    HCURSOR m_hBarCursor = nullptr;
    int m_nBarToolId = 1;
    int m_nLastWidth = 0;
    int m_nLastHeight = 0;
    ULONG_PTR m_gdiplusToken = 0;
    int m_bStacked = 0;

private:
    void OnSize(int width, int height);
    void MoveBarTool();
    bool OnSetCursor();
};

}  // namespace GridView
