#pragma once
// CCtrlRichText ("CtrlRichText"): a short text in the engine's bracket mark-up, laid out into
// pieces on lines and painted as one block centred in the control.
//
// Mark-up: "[b]" "[/b]" "[strong]" "[i]" "[em]" "[u]" and their closings switch weight 700/400,
// italic and underline in place; "[br]" breaks the line; "[p align=left|center|right]",
// "[/p]", "[center]" and "[/center]" break it unless nothing was written since the last break;
// "[a href=TARGET]" ... "[/a]" makes a blue underlined link; "[font id=@N value=.. face=..
// height=.. color=..]" ... "[/font]" changes the font. "[a" and "[font" push the whole font
// state on one shared stack that "[/a" and "[/font" pop. Unknown tags are dropped; a "[" with
// no "]" after it and everything after it stay text. Entities "&quot;" (an apostrophe),
// "&lt;" "&gt;" "&amp;" "&lsb;" "&rsb;" are replaced in text between tags, any other "&NAME;"
// is removed. Line breaks are runs of their own holding CR LF.
//
// Layout: runs wrap at the layout box's right edge; a trailing Latin word moves to the next
// line whole, any other character breaks alone; a line that cannot take one whole piece takes
// characters one by one (at least one). Pieces of a line share one baseline; the next line
// starts one pixel below the line's lowest piece. Measuring lays out in a 9999-pixel box once;
// painting centres the block in the control's rectangle less its "margin".
//
// Links: the hand cursor over a link piece; a click on "cmd:N" raises UIEVENT_COMMAND (wParam
// N) to the control's event handler, and a handler that answers non-zero consumes the click.
// Only well-formed "http://", "https://" and "mailto:" links are opened, as the one URL with
// no parameters; every other clicked piece is only marked visited (purple).

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Code/PaneWorks/CtrlUnit.h"
#include "Code/PaneWorks/ResValues.h"

namespace Oru {

class PANEWORKS_API CCtrlRichText : public CCtrlUnit, public CUIObjPoolSupport<CCtrlRichText> {
public:
    struct PANEWORKS_API SRichFont : public CUIObjPoolSupport<SRichFont> {
        CResFont font;
        CResColor color;
        void PoolReset() { font.ResetLogFont(); }
    };

    struct PANEWORKS_API SRichAtom : public CUIObjPoolSupport<SRichAtom> {
        std::wstring text;
        SRichFont fontState;
        RECT rect{0, 0, 0, 0};
        int ascent = 0;
        int align = 0;
        int line = 0;
        std::wstring link;
        int state = 0;
        void PoolReset();
    };

    using AtomList = std::vector<std::shared_ptr<SRichAtom>>;

    std::wstring TypeName() const override { return L"CtrlRichText"; }
    RECT GetContentSize() override;
    void DrawContent(HDC hdc, RECT rect, int drawState) override;
    int ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    BOOL InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) override;
    void Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) override;
    void SetTextObject(std::shared_ptr<CResString> text) override;
    void SetTextRes(int stringId) override;
    void PoolReset() override;

    // Reads the control's text into runs appended to `runs`.
    void ParseMarkup(AtomList& runs);
    // Lays the text out in the box when nothing is laid out yet.
    void EnsureLayout(HDC hdc, int left, int top, int right, int bottom);

    const AtomList& Pieces() const { return m_pieces; }
    const AtomList& Links() const { return m_links; }
    const RECT& Block() const { return m_block; }
    void SetFont(const std::shared_ptr<CResFont>& font) { m_font = font; }

    // The link opened by the shell for a target, or empty when the target is not a
    // well-formed web or mail URL.
    static std::wstring OpenableLink(const std::wstring& link);

private:
    struct ParseState;
    void AddRun(ParseState& st, const std::wstring& text);
    void HandleTag(ParseState& st, const std::wstring& tag, bool lineStart);
    void LayoutRuns(HDC hdc, AtomList& runs, const RECT& box);
    void ClearLayout();

    int m_defaultAlign = 0;
    AtomList m_pieces;
    AtomList m_links;
    RECT m_margin{0, 0, 0, 0};
    RECT m_block{0, 0, 0, 0};
    std::shared_ptr<CResFont> m_font;
};

// Splits a tag's "name=value" attributes: values in double quotes may hold spaces, others end
// at the first space.
PANEWORKS_API void ParseTagAttributes(const std::wstring& text, std::vector<std::wstring>& names,
                                      std::vector<std::wstring>& values);

}  // namespace Oru
