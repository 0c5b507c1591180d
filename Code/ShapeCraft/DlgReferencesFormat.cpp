// The reference-list format page "参考文献格式设置" (template 138): the list's heading as a
// formatted sample in a rich edit (its font, size, bold, italic, underline and alignment are
// written into the style the moment they change), and the list's western and Chinese fonts,
// size, special indent, line spacing and spacing before and after each entry (written when the
// page is saved). Values that are no number, or beyond their range, keep the page.

#include <cmath>
#include <cwchar>

#include "Code/ShapeCraft/DlgToolBar.h"
#include "Code/ShapeCraft/ListFormat.h"
#include "Code/ShapeCraft/Pages.h"

namespace shapecraft {
namespace {

enum : int {
    kHeadingBox = 229, kHeadingFont = 212, kHeadingSize = 214, kHeadingText = 321,
    kWesternFont = 204, kChineseFont = 205, kListSize = 206, kSpecial = 213, kIndent = 207, kIndentSpin = 228,
    kLineType = 210, kLineValue = 211, kLineSpin = 226, kPoints = 236, kBefore = 208, kBeforeSpin = 224,
    kAfter = 209, kAfterSpin = 225,
};
// Also the indexes into m_indent. They are not the item numbers of the kSpecial list;
// OnSpecialChange translates between the two.
enum Indent : int { kNone = 0, kFirstLine = 1, kHanging = 2 };
// Upper limit of the indent, line and spacing fields. The spin handlers pass the same limit as
// 31680, a hundred times as much, so the two change together.
constexpr float kMaxValue = 316.8f;

// Turns a toolbar command into the stored alignment. Everything but left and centre is right,
// which fits because the message map sends only the range kAlignLeft to kAlignRight.
literalstyle::ParagraphAlignment Alignment(UINT command) {
    return command == kAlignLeft ? literalstyle::PA_LEFT : command == kAlignCenter ? literalstyle::PA_CENTER : literalstyle::PA_RIGHT;
}

class CDlgReferencesFormat : public CPropPage<CDialog> {
public:
    CDlgReferencesFormat() : CPropPage(138) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (m_bar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) {
            m_bar.SetOwner(this);
            // Commands go to the bar's owner, this page, and not to the frame, so that OnAlign and
            // OnEffect in the message map below receive them.
            m_bar.SetRouteCommandsViaFrame(FALSE);
            m_bar.LoadToolBar(kToolBarResource);
            m_bar.SetPaneStyle((m_bar.GetPaneStyle() & ~(CBRS_GRIPPER | CBRS_BORDER_ANY)) | CBRS_TOOLTIPS);
            const CSize size = m_bar.CalcFixedLayout(FALSE, TRUE);
            // The bar is placed by the real position of the size list, 10 pixels to the right of
            // it, and so follows a change of the template.
            const RECT sizeList = ItemRect(kHeadingSize);
            ::SetWindowPos(m_bar.m_hWnd, HWND_TOP, sizeList.right + 10, sizeList.top, size.cx, size.cy, SWP_NOACTIVATE);
        }
        const RECT font = ItemRect(kHeadingFont), box = ItemRect(kHeadingBox);
        // The sample fills the box below the font list with a margin of 10. A box from (20, 30) to
        // (420, 180) and a font list ending at 60 give (30, 70) to (410, 170).
        const RECT r{box.left + 10, font.bottom + 10, box.right - 10, box.bottom - 10};
        m_heading.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, r, this, kHeadingText);
        ::SetWindowPos(m_heading.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_heading.ShowWindow(SW_SHOW);
        // The heading has a single font for all its text and so offers both groups; the list below
        // has a separate font for each script.
        for (const auto& name : *GetFontNames(kChineseFonts | kWesternFonts)) AddString(kHeadingFont, name);
        for (const auto& name : *GetFontNames(kWesternFonts)) AddString(kWesternFont, name);
        for (const auto& name : *GetFontNames(kChineseFonts)) AddString(kChineseFont, name);
        for (const auto& s : FontSizeTable) {
            AddString(kHeadingSize, s.name);
            AddString(kListSize, s.name);
        }
        return TRUE;
    }

    // The indent and line edits are bound to whichever slot is current, so m_indentSlot and
    // m_lineSlot have to be set before a transfer. Moving a slot and transferring with FALSE shows
    // that slot's own value.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kIndent, m_indent[m_indentSlot]);
        DDV_MinMaxFloat(pDX, m_indent[m_indentSlot], 0, kMaxValue);
        DDX_Text(pDX, kLineValue, m_line[m_lineSlot]);
        DDV_MinMaxFloat(pDX, m_line[m_lineSlot], 0, kMaxValue);
        DDX_Text(pDX, kBefore, m_before);
        // The lower limit of -0.2 is the -20 that the two spacing spins pass, in hundredths.
        DDV_MinMaxFloat(pDX, m_before, -0.2f, kMaxValue);
        DDX_Text(pDX, kAfter, m_after);
        DDV_MinMaxFloat(pDX, m_after, -0.2f, kMaxValue);
    }

    BOOL LoadFromStyle() override {
        ShowTitle();
        const auto& layout = m_style->ref_list_layout();
        SelectString(kWesternFont, -1, Wide(layout.english_font().name()));
        SelectString(kChineseFont, -1, Wide(layout.chinese_font().name()));
        // One list shows the size of both fonts. It is read from the Chinese one, and SaveToStyle
        // writes it to both.
        SelectString(kListSize, -1, FontSizeToName(layout.chinese_font().size()));
        const auto& p = layout.paragraph();
        // Both indents are loaded whichever is in use, so changing the special format shows the
        // stored value of the other. The item is the stored type plus 1: -1 is none (item 0), 0
        // hanging (1), 1 first line (2).
        m_indent[kFirstLine] = p.first_line_indent().char_value();
        m_indent[kHanging] = p.hanging_indent().char_value();
        ::SendDlgItemMessageW(m_hWnd, kSpecial, CB_SETCURSEL, static_cast<WPARAM>(p.hanging_indent_type() + 1), 0);
        m_before = p.space_before().line_value();
        m_after = p.space_after().line_value();
        const int type = p.line_spacing().type();
        ::SendDlgItemMessageW(m_hWnd, kLineType, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
        // Keeps the index inside the six slots; a type beyond them uses slot 0.
        m_lineSlot = type >= 0 && type < 6 ? type : 0;
        m_line[m_lineSlot] = p.line_spacing().value();
        ::ShowWindow(::GetDlgItem(m_hWnd, kPoints), InPoints(type) ? SW_SHOW : SW_HIDE);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the handler is called directly. Its transfer
        // also puts the line and spacing values set above into their edits, which is why it comes
        // last.
        OnSpecialChange();
        return TRUE;
    }

    BOOL SaveToStyle() override {
        // Everything is checked before the first write, so a value that is refused leaves the
        // style unchanged, the heading's text included.
        if (!Transfer(TRUE)) return FALSE;
        SaveTitle();
        auto* layout = m_style->mutable_ref_list_layout();
        layout->mutable_english_font()->set_name(Ansi(Text(kWesternFont)));
        layout->mutable_chinese_font()->set_name(Ansi(Text(kChineseFont)));
        const float size = FontSizeFromName(Text(kListSize));
        layout->mutable_english_font()->set_size(size);
        layout->mutable_chinese_font()->set_size(size);
        auto* p = layout->mutable_paragraph();
        // Undoes the shift made on loading: item 1, hanging, is stored as 0.
        p->set_hanging_indent_type(static_cast<int>(::SendDlgItemMessageW(m_hWnd, kSpecial, CB_GETCURSEL, 0, 0)) - 1);
        p->mutable_first_line_indent()->set_type(literalstyle::UT_CHAR);
        // Both indents are written, not just the selected one; the type stored above says which of
        // them applies.
        p->mutable_first_line_indent()->set_char_value(m_indent[kFirstLine]);
        p->mutable_hanging_indent()->set_type(literalstyle::UT_CHAR);
        p->mutable_hanging_indent()->set_char_value(m_indent[kHanging]);
        p->mutable_space_before()->set_type(literalstyle::UT_LINE);
        p->mutable_space_before()->set_line_value(m_before);
        p->mutable_space_after()->set_type(literalstyle::UT_LINE);
        p->mutable_space_after()->set_line_value(m_after);
        // A type outside the list (no item selected) is kept as stored.
        const int type = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kLineType, CB_GETCURSEL, 0, 0));
        if (literalstyle::LineSpacingType_IsValid(type)) p->mutable_line_spacing()->set_type(static_cast<literalstyle::LineSpacingType>(type));
        else if (!p->line_spacing().has_type()) p->mutable_line_spacing()->set_type(literalstyle::LS_SINGLE);
        // Only the value of the selected type is stored; the other slots last as long as the page.
        p->mutable_line_spacing()->set_value(m_line[m_lineSlot]);
        return TRUE;
    }

    // A frame's idle update does not reach a bar inside a dialog, so the page passes it on. TRUE
    // disables the buttons that have no handler.
    void OnIdle() override { m_bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE); }

    DECLARE_MESSAGE_MAP()

private:
    // A RECT is two POINTs in a row, hence the count of 2 when it is mapped from the screen to the
    // dialog.
    RECT ItemRect(int id) const {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, id), &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    void AddString(int id, const std::wstring& text) {
        ::SendDlgItemMessageW(m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // CB_SELECTSTRING selects the first item that begins with the text, ignoring case. The search
    // starts behind `after` and wraps round: -1 starts at item 0, and 0 starts at item 1. Without
    // a match the box's text is set empty.
    void SelectString(int id, int after, const std::wstring& text) {
        if (::SendDlgItemMessageW(m_hWnd, id, CB_SELECTSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(text.c_str())) ==
            CB_ERR)
            ::SetDlgItemTextW(m_hWnd, id, L"");
    }
    std::wstring Text(int id) const {
        wchar_t text[256] = {};
        ::GetDlgItemTextW(m_hWnd, id, text, 256);
        return text;
    }
    // LB and CB texts need room for the terminating null, which the last resize removes again. An
    // index out of range gives an empty text.
    std::wstring ItemText(int id, int index) const {
        const auto n = ::SendDlgItemMessageW(m_hWnd, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        if (n < 0) return {};
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        ::SendDlgItemMessageW(m_hWnd, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(n));
        return text;
    }
    // Writing the edits raises EN_CHANGE while UpdateData is still running. The flag lets
    // OnLineValueChange ignore that, as it would otherwise take a value shown by the page for a
    // typed one and change the line type.
    BOOL Transfer(BOOL save) {
        m_transferring = true;
        const BOOL ok = UpdateData(save);
        m_transferring = false;
        return ok;
    }
    void UpdateButtons() { m_bar.OnUpdateCmdUI(this, FALSE); }

    literalstyle::RefTitleLayout* Title() { return m_style->mutable_ref_title_layout(); }

    // The heading in the sample box as stored: text, face, size, effects and alignment.
    void ShowTitle() {
        const auto& t = m_style->ref_title_layout();
        CHARFORMAT2W cf{};
        cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_CHARSET;
        // Cut to 31 characters so that the copy with its terminating null fits szFaceName.
        const std::wstring face = Wide(t.font().name()).substr(0, LF_FACESIZE - 1);
        std::wcscpy(cf.szFaceName, face.c_str());
        // yHeight is in twips, 20 to a point: a size of 12 gives 240.
        cf.yHeight = static_cast<LONG>(std::fabs(t.font().size())) * 20;
        cf.dwEffects = (t.font().bold() ? CFE_BOLD : 0) | (t.font().italic() ? CFE_ITALIC : 0) | (t.font().underline() ? CFE_UNDERLINE : 0);
        cf.crTextColor = RGB(0, 0, 0);
        cf.bCharSet = DEFAULT_CHARSET;
        SelectString(kHeadingSize, 0, FontSizeToName(t.font().size()));
        ::SetWindowTextW(m_heading.m_hWnd, L"");
        // The format is set while the box is empty, so it applies to the insertion point and the
        // text inserted next takes it on.
        m_heading.SetSel(0, -1);
        m_heading.SetSelectionCharFormat(cf);
        m_heading.ReplaceSel(Wide(t.name()).c_str());
        SelectString(kHeadingFont, 0, Wide(t.font().name()));
        ApplyAlignment(t.paragraph().alignment());
        UpdateButtons();
    }

    void SaveTitle() {
        // One character more for the terminating null. GetTextLength may report more than is
        // copied, so the text is then cut to the count that GetWindowTextW returns.
        std::wstring text(static_cast<size_t>(m_heading.GetTextLength()) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowTextW(m_heading.m_hWnd, text.data(), static_cast<int>(text.size()))));
        Title()->set_name(Ansi(text));
    }

    void ApplyAlignment(int alignment) {
        PARAFORMAT2 pf{};
        pf.dwMask = PFM_ALIGNMENT;
        // Any value other than left and right is shown centred.
        pf.wAlignment = alignment == literalstyle::PA_LEFT ? PFA_LEFT : alignment == literalstyle::PA_RIGHT ? PFA_RIGHT : PFA_CENTER;
        long s = 0, e = 0;
        // The alignment covers the whole heading, so everything is selected for a moment and the
        // user's own selection is put back afterwards.
        m_heading.GetSel(s, e);
        m_heading.SetSel(0, -1);
        m_heading.SetParaFormat(pf);
        m_heading.SetSel(s, e);
    }

    // The whole heading's format changed by `cf` (only what its mask names).
    void FormatHeading(CHARFORMAT2W cf) {
        // Everything is selected first, because the format applies only to the selection. Bits
        // missing from the mask leave the other attributes as they are.
        m_heading.SetSel(0, -1);
        m_heading.SetSelectionCharFormat(cf);
    }

    void OnHeadingFont() {
        const int i = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kHeadingFont, CB_GETCURSEL, 0, 0));
        if (i < 0) return;
        // CBN_SELCHANGE arrives before the box shows the new choice, so the name is read from the
        // list by its index and not from the box's text.
        const std::wstring name = ItemText(kHeadingFont, i);
        CHARFORMAT2W cf{};
        cf.dwMask = CFM_FACE;
        std::wcscpy(cf.szFaceName, name.substr(0, LF_FACESIZE - 1).c_str());
        FormatHeading(cf);
        // The style gets the full name, while the sample uses the one cut to fit the format
        // structure.
        Title()->mutable_font()->set_name(Ansi(name));
    }

    void OnHeadingSize() {
        const int i = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kHeadingSize, CB_GETCURSEL, 0, 0));
        if (i < 0) return;
        // The item's text goes through FontSizeFromName, the same conversion that SaveToStyle uses
        // for the list's size.
        const float points = FontSizeFromName(ItemText(kHeadingSize, i));
        CHARFORMAT2W cf{};
        cf.dwMask = CFM_SIZE;
        cf.yHeight = static_cast<LONG>(std::fabs(points)) * 20;
        FormatHeading(cf);
        Title()->mutable_font()->set_size(points);
    }

    void OnAlign(UINT command) {
        Title()->mutable_paragraph()->set_alignment(Alignment(command));
        ApplyAlignment(Alignment(command));
        // OnUpdateAlign reads the style, so the buttons are refreshed after the new alignment is
        // stored.
        UpdateButtons();
    }

    // Toggles the flag in the style and copies the result to the sample. For bold off, `on`
    // becomes true and CFE_BOLD is set; at the next click the mask still names bold but the
    // effects are 0, which clears it.
    void OnEffect(UINT command) {
        auto* font = Title()->mutable_font();
        DWORD effect = 0;
        bool on = false;
        if (command == kBold) font->set_bold(on = !font->bold()), effect = CFE_BOLD;
        if (command == kItalic) font->set_italic(on = !font->italic()), effect = CFE_ITALIC;
        if (command == kUnderline) font->set_underline(on = !font->underline()), effect = CFE_UNDERLINE;
        CHARFORMAT2W cf{};
        // The CFM_ and CFE_ values of bold, italic and underline are equal, so one number serves
        // as mask and as effect.
        cf.dwMask = effect;
        cf.dwEffects = on ? effect : 0;
        FormatHeading(cf);
        UpdateButtons();
    }

    void OnUpdateAlign(CCmdUI* ui) {
        const int a = m_style->ref_title_layout().paragraph().alignment();
        // Goes through the same mapping as OnAlign, so exactly the button whose command would
        // store the present alignment is checked.
        ui->SetCheck(Alignment(ui->m_nID) == a);
    }
    void OnUpdateEffect(CCmdUI* ui) {
        const auto& f = m_style->ref_title_layout().font();
        // The last case can only be underline, since the message map sends just the range kBold to
        // kUnderline here.
        ui->SetCheck(ui->m_nID == kBold ? f.bold() : ui->m_nID == kItalic ? f.italic() : f.underline());
    }

    // A new special format: its slot is bound to 207 (what was typed before is not kept).
    void OnSpecialChange() {
        const int item = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kSpecial, CB_GETCURSEL, 0, 0));
        // The items run none, hanging, first line, while the slots run none, first line, hanging,
        // so 1 and 2 change places. Without a special indent the edit is disabled and shows the
        // kNone slot.
        m_indentSlot = item == 1 ? kHanging : item == 2 ? kFirstLine : kNone;
        ::EnableWindow(::GetDlgItem(m_hWnd, kIndent), item > 0);
        Transfer(FALSE);
    }

    void OnLineTypeChange() {
        const int item = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kLineType, CB_GETCURSEL, 0, 0));
        ::ShowWindow(::GetDlgItem(m_hWnd, kPoints), InPoints(item) ? SW_SHOW : SW_HIDE);
        // Each line type remembers its own value: after a switch from a multiple of 1.25 and back,
        // 1.25 is shown again. A type that has had no value yet shows 0.
        m_lineSlot = item >= 0 && item < 6 ? item : 0;
        Transfer(FALSE);
    }

    // Changes the selection and the slot but not the edit. Callers then store the value in the new
    // slot, which may still hold an older one.
    void SelectLineType(int type) {
        ::SendDlgItemMessageW(m_hWnd, kLineType, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
        ::ShowWindow(::GetDlgItem(m_hWnd, kPoints), InPoints(type) ? SW_SHOW : SW_HIDE);
        m_lineSlot = type;
    }

    // Typing a spacing: a multiple of 0 is single spacing, a value with single, 1.5 or double
    // lines a multiple; "at least" and "exactly" stay.
    void OnLineValueChange() {
        if (m_transferring) return;
        // Text that is no number or is out of range ends here, before the line type is touched.
        if (!Transfer(TRUE)) return;
        // Read before SelectLineType moves the slot, and then stored in the new one.
        const float v = m_line[m_lineSlot];
        const int type = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kLineType, CB_GETCURSEL, 0, 0));
        // Typing 2 under single spacing selects the multiple type and stores 2 in its slot; typing
        // 0 there goes back to single. The edit already shows the typed number, so nothing is
        // transferred back.
        if (std::fabs(v) <= 0.000001f && type == literalstyle::LS_MULTIPLE) {
            SelectLineType(literalstyle::LS_SINGLE);
            m_line[literalstyle::LS_SINGLE] = v;
        } else if (type == literalstyle::LS_SINGLE || type == literalstyle::LS_1PT5 || type == literalstyle::LS_DOUBLE || type < 0) {
            SelectLineType(literalstyle::LS_MULTIPLE);
            m_line[literalstyle::LS_MULTIPLE] = v;
        }
    }

    void Step(NMHDR* header, LRESULT* result, float& slot, int edit, int minimum, int step, int maximum) {
        *result = 1;  // the page writes the edit itself
        const auto* ud = reinterpret_cast<const NMUPDOWN*>(header);
        // Starts from the text in the edit and not from the slot, so a number just typed is the
        // one that is stepped.
        slot = StepValue(Text(edit), minimum, step, maximum, ud->iDelta);
        Transfer(FALSE);
    }
    // Minimum, step and maximum are whole hundredths: -20, 50 and 31680 stand for -0.2, 0.5 and
    // 316.8, the limits in DoDataExchange.
    void OnBeforeSpin(NMHDR* h, LRESULT* r) { Step(h, r, m_before, kBefore, -20, 50, 31680); }
    void OnAfterSpin(NMHDR* h, LRESULT* r) { Step(h, r, m_after, kAfter, -20, 50, 31680); }
    // Steps the slot that is current at the click, so one spin serves both the first-line and the
    // hanging indent.
    void OnIndentSpin(NMHDR* h, LRESULT* r) { Step(h, r, m_indent[m_indentSlot], kIndent, 0, 50, 31680); }
    void OnLineSpin(NMHDR* header, LRESULT* result) {
        *result = 1;
        const int type = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kLineType, CB_GETCURSEL, 0, 0));
        const LineStep s = StepLineSpacing(type, Text(kLineValue), reinterpret_cast<const NMUPDOWN*>(header)->iDelta);
        // A step may lead to another line type, so the type is selected before its value is
        // stored, and the edit is written last from the new slot.
        SelectLineType(s.type);
        m_line[s.type] = s.value;
        Transfer(FALSE);
    }

    CMFCDlgToolBar m_bar;
    CRichEditCtrl m_heading;
    // Indexed by Indent, so the first-line and hanging values live side by side.
    float m_indent[3] = {0, 0, 0};
    // Indexed by the item of the kLineType list, which is also the stored type; the checks for 0
    // to 5 above follow this size.
    float m_line[6] = {0, 0, 0, 0, 0, 0};
    float m_before = 0, m_after = 0;
    int m_indentSlot = kNone, m_lineSlot = 0;
    bool m_transferring = false;
};

// The range entries rely on the ids between kAlignLeft and kAlignRight, and between kBold and
// kUnderline, belonging to these buttons alone.
BEGIN_MESSAGE_MAP(CDlgReferencesFormat, CDialog)
ON_COMMAND_RANGE(kAlignLeft, kAlignRight, &CDlgReferencesFormat::OnAlign)
ON_COMMAND_RANGE(kBold, kUnderline, &CDlgReferencesFormat::OnEffect)
ON_UPDATE_COMMAND_UI_RANGE(kAlignLeft, kAlignRight, &CDlgReferencesFormat::OnUpdateAlign)
ON_UPDATE_COMMAND_UI_RANGE(kBold, kUnderline, &CDlgReferencesFormat::OnUpdateEffect)
ON_CBN_SELCHANGE(kHeadingFont, &CDlgReferencesFormat::OnHeadingFont)
ON_CBN_SELCHANGE(kHeadingSize, &CDlgReferencesFormat::OnHeadingSize)
ON_CBN_SELCHANGE(kSpecial, &CDlgReferencesFormat::OnSpecialChange)
ON_CBN_SELCHANGE(kLineType, &CDlgReferencesFormat::OnLineTypeChange)
ON_EN_CHANGE(kLineValue, &CDlgReferencesFormat::OnLineValueChange)
ON_NOTIFY(UDN_DELTAPOS, kBeforeSpin, &CDlgReferencesFormat::OnBeforeSpin)
ON_NOTIFY(UDN_DELTAPOS, kAfterSpin, &CDlgReferencesFormat::OnAfterSpin)
ON_NOTIFY(UDN_DELTAPOS, kIndentSpin, &CDlgReferencesFormat::OnIndentSpin)
ON_NOTIFY(UDN_DELTAPOS, kLineSpin, &CDlgReferencesFormat::OnLineSpin)
END_MESSAGE_MAP()

}  // namespace

std::shared_ptr<IPropInterface> MakeReferencesFormatPage() { return std::make_shared<CDlgReferencesFormat>(); }

}  // namespace shapecraft
