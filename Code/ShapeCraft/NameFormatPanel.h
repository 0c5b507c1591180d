#pragma once
// The name-format panel (template 151): a child dialog of a page that edits one NameFormat
// through three lists, the name order (204), the letter case (205) and, for western names, the
// initials of the given name (206). Mode 0 is for western names, mode 1 for names written in
// pinyin (no initials list; the case list sets both formats). A list without a selection leaves
// its fields as they are; use_chinese is never touched.

#include "Code/ShapeCraft/PropInterface.h"

namespace shapecraft {

class CDlgNameFormat : public CDialog {
public:
    CDlgNameFormat() : CDialog(151) {}

    // Made as a child of `page` on the rectangle of the page's group box `box`, shrunk by 5
    // at the left and right and by 25 at the top and bottom.
    BOOL CreateIn(CWnd* page, int box);
    void SetNameFormat(literalstyle::NameFormat* format) { m_format = format; }
    void SetBackground(HWND window) { m_background = window; }
    void SetTransparent(bool on) { m_transparent = on; }

    // Fills the lists for the mode and shows the format's values.
    void SetMode(int mode);
    // Stores the lists into the format; 0 when the controls' values cannot be taken.
    BOOL Save();

    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()

private:
    LRESULT OnRepaintBoxes(WPARAM, LPARAM);
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

    literalstyle::NameFormat* m_format = nullptr;
    int m_mode = 0;
    HWND m_background = nullptr;
    bool m_transparent = false;
    int m_order = -1, m_case = -1, m_initials = -1;
};

}  // namespace shapecraft
