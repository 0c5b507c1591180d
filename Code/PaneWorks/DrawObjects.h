#pragma once
// The built-in draw objects. Every kind paints inside its rectangle shrunk by its margin, with
// the clipping narrowed to that inner rectangle grown by one pixel, and leaves the device
// context as it found it (CDrawReal). A kind paints only in the draw states of its mask
// (CUIDrawSet checks it); "grey" below means a state other than -1 with DRAWSTATE_DISABLED.
//
//   DrawRect        fill ("fillcolor"), then an inside-frame edge ("edgecolor", "edgewidth")
//   DrawRoundRect   the same with "cornerwidth" and "cornerheight"
//   DrawLine        one line by "align" placement (0 middle across ... 6 diagonal)
//   DrawImage       one piece placed by "align", or nine pieces for alignment 0 with "edge";
//                   "part" of the strip, "blankedge" cut from the source, "transcolor"
//   DrawGif         the GIF's current frame placed by "align"; the set's animated member
//   DrawText        the owner's text in "font", "color", "bkcolor" and "format"
//   DrawBackground  a combo box's border; DrawPart the drop-down arrow
//   DrawButton      a push button, radio button or check box face, or an image strip's part
// The combo-box face and the scroll-bar piece are built-in only (no element names them).
// Themed pieces fall back to classic frame controls when no theme data opens.

#include <memory>
#include <string>

#include "Code/PaneWorks/ResImage.h"
#include "Code/PaneWorks/ResValues.h"
#include "Code/PaneWorks/SkinElements.h"

namespace Oru {

// The common fields of every kind and the drawing frame around its own painting.
class PANEWORKS_API CUIDrawBase : public IUIDraw {
public:
    explicit CUIDrawBase(UINT stateMask = 0xFFFFFFFF) : m_stateMask(stateMask) {}
    int GetID() const override { return m_id; }
    UINT GetStateMask() const override { return m_stateMask; }
    RECT GetMargin() const override { return m_margin; }
    void SetMargin(const RECT& margin) { m_margin = margin; }
    void SetStateMask(UINT mask) { m_stateMask = mask; }
    void InitFromXml(CMarkup& doc, CUIResMgr* mgr) override;
    int Draw(HDC hdc, const RECT& rect, int state, const wchar_t* text, int param) override;
    BOOL Measure(HDC, RECT*, int, const wchar_t*, int) override { return FALSE; }
    // Paints the inner rectangle (no margin, no clipping of its own).
    virtual void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) = 0;

protected:
    virtual void ReadOwn(CMarkup& doc, CUIResMgr* mgr) = 0;

    UINT m_stateMask;
    RECT m_margin{0, 0, 0, 0};
    CUIResMgr* m_mgr = nullptr;
    int m_id = -1;
};

class PANEWORKS_API CUIDrawRect : public CUIDrawBase {
public:
    std::wstring KindName() const override { return L"DrawRect"; }
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;
    void SetColors(DWORD fillArgb, int edgeWidth, DWORD edgeArgb);

protected:
    void ReadOwn(CMarkup& doc, CUIResMgr* mgr) override;
    std::shared_ptr<CResColor> m_fill;
    std::shared_ptr<CResColor> m_edge;
    int m_edgeWidth = 0;
};

class PANEWORKS_API CUIDrawRoundRect : public CUIDrawRect {
public:
    std::wstring KindName() const override { return L"DrawRoundRect"; }
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;

protected:
    void ReadOwn(CMarkup& doc, CUIResMgr* mgr) override;
    int m_cornerWidth = 0;
    int m_cornerHeight = 0;
};

class PANEWORKS_API CUIDrawLine : public CUIDrawBase {
public:
    std::wstring KindName() const override { return L"DrawLine"; }
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;

protected:
    void ReadOwn(CMarkup& doc, CUIResMgr* mgr) override;
    std::shared_ptr<CResColor> m_color;
    int m_width = 1;
    UINT m_style = 0;
    int m_align = 0;
};

class PANEWORKS_API CUIDrawImage : public CUIDrawBase {
public:
    std::wstring KindName() const override { return L"DrawImage"; }
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;
    // The part's rectangle (not cut by the blank edge); FALSE when the image does not load.
    BOOL Measure(HDC hdc, RECT* rect, int state, const wchar_t* text, int param) override;
    void SetImage(const std::shared_ptr<CResImage>& image) { m_image = image; }
    void SetPart(int part) { m_part = part; }
    void SetAlign(int align) { m_align = align; }
    void SetEdge(const RECT& edge) { m_edge = edge; }
    const std::shared_ptr<CResImage>& Image() const { return m_image; }

protected:
    void ReadOwn(CMarkup& doc, CUIResMgr* mgr) override;
    std::shared_ptr<CResImage> m_image;
    RECT m_edge{0, 0, 0, 0};
    int m_part = -1;
    std::shared_ptr<CResColor> m_trans;
    RECT m_blank{0, 0, 0, 0};
    int m_align = 1;
};

class PANEWORKS_API CUIDrawGif : public CUIDrawBase {
public:
    std::wstring KindName() const override { return L"DrawGif"; }
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;
    BOOL Measure(HDC hdc, RECT* rect, int state, const wchar_t* text, int param) override;
    BOOL IsAnimated() override { return TRUE; }
    int NextFrame(HWND window, HDC hdc, const RECT& rect, UINT* frameCursor) override;

protected:
    void ReadOwn(CMarkup& doc, CUIResMgr* mgr) override;
    RECT Place(const RECT& inner) const;
    std::shared_ptr<CResGifImage> m_gif;
    RECT m_edge{0, 0, 0, 0};
    std::shared_ptr<CResColor> m_trans;
    RECT m_blank{0, 0, 0, 0};
    int m_align = 1;
};

class PANEWORKS_API CUIDrawText : public CUIDrawBase {
public:
    std::wstring KindName() const override { return L"DrawText"; }
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;
    BOOL Measure(HDC hdc, RECT* rect, int state, const wchar_t* text, int param) override;
    // TRUE after a drawing whose text did not fit its rectangle.
    BOOL IsTextCut() override { return m_cut; }
    void Setup(UINT format, const std::shared_ptr<CResFont>& font, const std::shared_ptr<CResColor>& color);

protected:
    void ReadOwn(CMarkup& doc, CUIResMgr* mgr) override;
    std::shared_ptr<CResFont> m_font;
    std::shared_ptr<CResColor> m_color;
    std::shared_ptr<CResColor> m_bkColor;
    UINT m_format = 0x8024;
    BOOL m_cut = FALSE;
};

class PANEWORKS_API CUIDrawBackground : public CUIDrawBase {
public:
    CUIDrawBackground() : CUIDrawBase(0x11C) {}
    std::wstring KindName() const override { return L"DrawBackground"; }
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;

protected:
    void ReadOwn(CMarkup& doc, CUIResMgr* mgr) override;
    int m_type = 0;
};

class PANEWORKS_API CUIDrawPart : public CUIDrawBase {
public:
    std::wstring KindName() const override { return L"DrawPart"; }
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;

protected:
    void ReadOwn(CMarkup& doc, CUIResMgr* mgr) override;
    int m_type = 0;
};

class PANEWORKS_API CUIDrawButton : public CUIDrawBase {
public:
    CUIDrawButton() : CUIDrawBase(0xD3C) {}
    std::wstring KindName() const override { return L"DrawButton"; }
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;
    BOOL Measure(HDC hdc, RECT* rect, int state, const wchar_t* text, int param) override;
    void Setup(int type, const std::shared_ptr<CResImage>& image);

protected:
    void ReadOwn(CMarkup& doc, CUIResMgr* mgr) override;
    void SetFace(const std::shared_ptr<CResImage>& image);
    int m_type = 0;
    std::shared_ptr<CUIDrawImage> m_face;
};

class PANEWORKS_API CUIDrawCombox : public CUIDrawBase {
public:
    CUIDrawCombox() : CUIDrawBase(0x11C) {}
    std::wstring KindName() const override { return L"DrawCombox"; }
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;

protected:
    void ReadOwn(CMarkup&, CUIResMgr*) override {}
    CUIDrawButton m_button;
    CUIDrawPart m_arrow;
};

class PANEWORKS_API CUIDrawScrollbar : public CUIDrawBase {
public:
    CUIDrawScrollbar() : CUIDrawBase(0xD3C) {}
    std::wstring KindName() const override { return L"DrawScrollbar"; }
    // param: 0 track, 1 first arrow, 2 second arrow, 3 thumb.
    void DrawReal(HDC hdc, RECT rect, int state, const wchar_t* text, int param) override;
    // 2 horizontal, any other value vertical.
    void SetType(int orientation) { m_orientation = orientation; }

protected:
    void ReadOwn(CMarkup&, CUIResMgr*) override {}
    int m_orientation = 0;
};

// The thickness of scroll bars, shared by containers and the scroll-bar piece.
constexpr int SCROLLBAR_THICKNESS = 16;

}  // namespace Oru
