#pragma once
// The page interface of the style editor and what its pages share.
//
// Every page is a child dialog that also derives from IPropInterface; the frame creates,
// places, shows, checks and saves pages only through it. A page edits its part of the style in
// place (the style belongs to the editor's call, not to the page). Texts of the style are bytes
// of the ANSI code page: a page shows them through citeforge::StyleText and stores them through
// citeforge::ToStyleText, never as UTF-8.

#include <memory>
#include <set>
#include <string>

#include "Code/ShapeCraft/FontNames.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Platform/Controls/Afx.h"

namespace shapecraft {

// Frame messages: the reference system in wParam rebuilds the page tree; the window in wParam
// gets the focus (the general page answers by focusing its name box).
constexpr UINT WMU_BUILD_TREE = WM_USER + 110;
constexpr UINT WMU_SET_FOCUS = WM_USER + 111;
// To a panel or view that a page shows again: invalidate its boxes (erasing).
constexpr UINT WMU_REPAINT_BOXES = 1312;

// Positions a page is shown at: top level, under "文中引文", under "文后参考文献".
constexpr int kTopLevel = -1;
constexpr int kInTextBranch = 0;
constexpr int kReferenceBranch = 1;

class IPropInterface {
public:
    virtual ~IPropInterface() = default;
    // Creates the page's dialog as a child of `parent` and keeps the handle.
    virtual BOOL CreatePage(HWND parent) {
        m_frame = parent;
        return FALSE;
    }
    virtual void MovePage(int x, int y, int width, int height, BOOL repaint) {
        (void)x, (void)y, (void)width, (void)height, (void)repaint;
    }
    virtual BOOL ShowPage(int show) {
        (void)show;
        return FALSE;
    }
    virtual BOOL IsPageVisible() = 0;
    virtual HWND GetPageHwnd() { return nullptr; }
    // Fills the controls from the style (once, after creation).
    virtual BOOL LoadFromStyle() { return TRUE; }
    // The page is being shown at a tree position (kTopLevel, kInTextBranch, kReferenceBranch).
    virtual BOOL Activate(int position) {
        (void)position;
        return TRUE;
    }
    // Checks the controls and writes them into the style; FALSE (style unchanged) when the
    // input is not acceptable, the page having told the user why.
    virtual BOOL SaveToStyle() { return TRUE; }
    virtual void OnIdle() {}

    // The first reference list of the style whose language has exactly these bytes; null when
    // there is none (or no style).
    literalstyle::ReferenceList* FindRefList(const std::string& language);

    literalstyle::Style* m_style = nullptr;
    HWND m_frame = nullptr;
};

// The usual answers of a page that is a dialog of class D built from template `id`.
template <class D>
class CPropPage : public D, public IPropInterface {
public:
    explicit CPropPage(UINT templateId) : D(templateId), m_template(templateId) {}

    BOOL CreatePage(HWND parent) override {
        m_frame = parent;
        return D::Create(m_template, CWnd::FromHandle(parent));
    }
    void MovePage(int x, int y, int width, int height, BOOL repaint) override {
        D::MoveWindow(x, y, width, height, repaint);
    }
    BOOL ShowPage(int show) override { return D::m_hWnd ? D::ShowWindow(show) : FALSE; }
    BOOL IsPageVisible() override { return D::m_hWnd && D::IsWindowVisible(); }
    HWND GetPageHwnd() override { return D::m_hWnd; }

protected:
    UINT m_template;
};

// A page of the factory: an object of that class, holding the style, no window yet; null for
// a name outside the table (compared exactly).
std::shared_ptr<IPropInterface> CreatePropPage(const std::string& className, literalstyle::Style* style);

// The brush static texts on a tab control's body are drawn with (here without visual styles:
// the button-face system brush, never deleted).
HBRUSH GetTabBodyBrush(HWND tab);

// The tabs "中文" (0) and "English" (1) into the tab control, the first selected.
void InsertLanguageTabs(HWND tab);

// Whether edit `id` of the page holds a whole number from low to high; else the range message
// as the dialog framework words it, with the edit's text selected for a new entry.
bool CheckIntRange(HWND page, int id, int low, int high);

// The style's texts as the pages show and store them.
std::wstring Wide(const std::string& ansi);
std::string Ansi(const std::wstring& text);

}  // namespace shapecraft
