#pragma once
// The format dialog (216): a working copy of the document's citation style edited on three
// tab pages, the reference system (217), the reference-list and title layout (138) and the
// in-text citation fonts (114).
//
// Contract:
// - The caller copies the style into m_workStyle, runs the dialog and, after IDOK, reads
//   m_workStyle; after IDCANCEL m_workStyle is empty.
// - Each page loads from the style when it is shown and stores into it when another page is
//   shown and at OK. OK stores the pages in order; a page that rejects a value (a number out
//   of its range: a beep and the focus on its edit) makes its tab current and keeps the dialog
//   open.
// - Font lists come from GetFontFaceNames (built once per process and kind, no "@" faces);
//   sizes are the 31 names of the font-size table.

#include <memory>
#include <set>
#include <string>

#include "Code/WordLinkX64/ModuleText.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/MessageBoxes.h"
#include "Platform/Controls/RichEdit.h"

namespace wordlink {

// Font family names of the screen: kind 1 Chinese (TrueType GB2312, or any Big5), 2 Western
// (TrueType ANSI), -1 both; the same set for every call of a kind.
std::shared_ptr<const std::set<std::wstring>> GetFontFaceNames(int kind);
// Entry `index` of the font-size table ("" above 30).
std::wstring FontSizeName(int index);

// A page of the format dialog: a child dialog over the tab's display area.
template <class T>
class CStylePage : public CAxDialogImpl<T> {
public:
    static HINSTANCE GetResourceInstance() { return ModuleInstance(); }
    literalstyle::Style* m_style = nullptr;
};

class CRefStyle : public CStylePage<CRefStyle> {
public:
    enum { IDD = 217 };
    BEGIN_MSG_MAP(CRefStyle)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    END_MSG_MAP()
    void LoadFromStyle();
    // Stores the chosen system and completes the style for it (CompleteForSystem).
    int SaveToStyle();

    // The default style that completes a style for its system (the shipped one unless set).
    std::wstring m_defaultStylePath;

    // Author-year: every style language without in-text settings gets the default style's
    // entry of that language. Then every reference list whose template of the system has no
    // groups gets the default style's template of its language. The default style is read
    // only when something is missing; when it cannot be read the style stays as completed so
    // far. Languages compare byte for byte; a second run adds nothing.
    static void CompleteForSystem(literalstyle::Style& style, const std::wstring& defaultPath, bool authorYear);
    // The default style: a complete style file of at most a few megabytes.
    static bool ReadDefaultStyleFile(const std::wstring& path, literalstyle::Style& into);

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
};

class CRefFormat : public CStylePage<CRefFormat> {
public:
    enum { IDD = 138 };
    BEGIN_MSG_MAP(CRefFormat)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(212, CBN_SELCHANGE, OnTitleFontChange)
    COMMAND_HANDLER(223, CBN_SELCHANGE, OnTitleSizeChange)
    COMMAND_RANGE_HANDLER(32768, 32773, OnToolbarCommand)
    COMMAND_HANDLER(213, CBN_SELCHANGE, OnSpecialIndentChange)
    COMMAND_HANDLER(210, CBN_SELCHANGE, OnLineSpacingKindChange)
    NOTIFY_CODE_HANDLER(UDN_DELTAPOS, OnDeltaPos)
    END_MSG_MAP()
    void LoadFromStyle();
    // 1 stored; 0 when a number lies outside its range (beep, focus on its edit, nothing of
    // the list layout written).
    int SaveToStyle();

    // One edit's number as the page reads it: at most 31 characters, blanks around it, a
    // decimal number (a zero only when the text starts with "0"), within [low, high].
    static bool ParseNumber(const std::wstring& text, double low, double high, double* value);

    // The heading's formatting bar (toolbar 142 as control 0xE800: bold, italic, underline,
    // align left, centre, right) and the rich-text box (321) that shows the heading in its
    // font, size, effects and alignment. Heading changes go into the style at once; saving
    // takes the box's text (the stored text stays when there is no box).
    HWND m_toolbar = nullptr;
    HWND m_heading = nullptr;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTitleFontChange(WORD, WORD, HWND, BOOL&);
    LRESULT OnTitleSizeChange(WORD, WORD, HWND, BOOL&);
    LRESULT OnToolbarCommand(WORD, WORD, HWND, BOOL&);
    void LoadTitle();
    void ApplyHeading(DWORD mask, const CHARFORMAT2W& format);
    void AlignHeading(int alignment);
    LRESULT OnSpecialIndentChange(WORD, WORD, HWND, BOOL&);
    LRESULT OnLineSpacingKindChange(WORD, WORD, HWND, BOOL&);
    LRESULT OnDeltaPos(int, NMHDR*, BOOL&);
    void ShowNumber(int id, double value);
    double m_firstLine = 0, m_hanging = 0;
};

class CContentRefFormat : public CStylePage<CContentRefFormat> {
public:
    enum { IDD = 114 };
    BEGIN_MSG_MAP(CContentRefFormat)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(244, BN_CLICKED, OnUseContextSize)
    END_MSG_MAP()
    void LoadFromStyle();
    int SaveToStyle();

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnUseContextSize(WORD, WORD, HWND, BOOL&);
};

class CStyleDlg : public CAxDialogImpl<CStyleDlg> {
public:
    enum { IDD = 216 };
    static HINSTANCE GetResourceInstance() { return ModuleInstance(); }

    BEGIN_MSG_MAP(CStyleDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    NOTIFY_CODE_HANDLER(TCN_SELCHANGE, OnTabSelChange)
    COMMAND_ID_HANDLER(IDOK, OnOK)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

    literalstyle::Style m_workStyle;
    // Completes the style when its reference system changes; empty: the shipped default.
    std::wstring m_defaultStylePath;
    CRefStyle m_refStyle;
    CRefFormat m_refFormat;
    CContentRefFormat m_contentFormat;
    HWND m_tab = nullptr;

    // Makes tab `index` current and shows its page (the other two stored and hidden).
    void ShowTab(int index);

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTabSelChange(int, NMHDR*, BOOL&);
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
    HWND PageWindow(int index);
    void ShowPage(int index);
};

}  // namespace wordlink
