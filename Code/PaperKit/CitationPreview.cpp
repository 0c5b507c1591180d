/*
 * Turns the records last handed to ShowCitation into numbered reference entries and writes them,
 * with the closing line, into a rich edit. The constructor loads the style first; a pass then
 * reads the records through the switchboard, formats them into one string and hands that to
 * Display, which alone changes the text in the control. The unit and GUIDs of the last pass are
 * kept, because a change notice repeats the pass from them. Passes also work before Create: the
 * text is built and stored, but nothing is drawn later until another pass runs.
 */
#include "Code/PaperKit/CitationPreview.h"

#include "Code/PaperKit/PaneText.h"
#include "Common/Log/CxLog.h"
#include "Header/CiteForge/LiteralDataHanding.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Header/CiteForge/StyleFields.h"
#include "Header/CiteForge/StyleFile.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace paperkit {

const wchar_t kCitationClosingLine[] = L"——符合《文后参考文献著录规则》国家标准（GB/T 7714-2005）";

namespace {

const wchar_t kDefaultStyleName[] = L"国标7714-2005.els";
// Margin in pixels on each side: a 400 x 300 rectangle leaves the control 368 x 268.
constexpr int kInset = 16;

}  // namespace

CitationPreview::CitationPreview() : m_style(std::make_unique<literalstyle::Style>()) {
    ISwitchboard::Instance().AttachDataNotice(this);
    LoadDefaultStyle();
}

CitationPreview::~CitationPreview() { ISwitchboard::Instance().DetachDataNotice(this); }

// m_styleRead turns true only after a complete read, so a style half filled by a failed read is
// never used for formatting.
void CitationPreview::LoadDefaultStyle() {
    const std::wstring path = citeforge::DefaultStylePath(kDefaultStyleName);
    std::string why;
    if (path.empty()) {
        CXLOG_WARN(L"the default citation style %s is missing: the preview formats no entries", kDefaultStyleName);
        return;
    }
    if (!citeforge::ReadStyleFile(path, *m_style, &why)) {
        CXLOG_WARN(L"the default citation style %s cannot be read (%s): the preview formats no entries", path.c_str(),
                   vemo::text::Utf8ToWide(why).c_str());
        return;
    }
    m_styleRead = true;
}

int CitationPreview::Create(HWND parent) {
    // The window class exists only once Msftedit.dll is loaded into the process; without it the
    // handle stays null.
    m_hWnd = CreateWindowExW(0, MSFTEDIT_CLASS, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_MULTILINE, 0, 0,
                             100, 100, parent, nullptr, nullptr, nullptr);
    if (m_hWnd) {
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        // CFM_BOLD is in the mask while dwEffects stays zero, which switches bold off. The height
        // is in twips, so 200 is 10 points.
        format.dwMask = CFM_SIZE | CFM_FACE | CFM_BOLD;
        format.yHeight = 200;
        wcscpy(format.szFaceName, L"宋体");
        SendMessageW(m_hWnd, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    }
    return 1;
}

BOOL CitationPreview::Move(const RECT* rect) {
    if (!rect) return FALSE;
    return MoveWindow(m_hWnd, rect->left + kInset, rect->top + kInset, rect->right - rect->left - 2 * kInset,
                      rect->bottom - rect->top - 2 * kInset, TRUE);
}

// The result is ShowWindow's: whether the control was visible before, not whether the call
// succeeded.
BOOL CitationPreview::Show(BOOL show) { return ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE); }

void CitationPreview::ShowCitation(const std::wstring& vunGuid, std::set<std::wstring> literGuids) {
    m_literGuids = std::move(literGuids);
    m_vunGuid = vunGuid;
    ++m_passes;
    std::wstring text;
    if (m_styleRead && !m_literGuids.empty()) {
        // The style's name rules are read once per pass; each entry gets a formatter of its
        // own made from that one, so no entry sees what the one before it selected.
        citeforge::CLiteralDataHanding prepared(m_style.get());
        prepared.LoadNameSettings();
        ++m_preparations;
        ISwitchboard& sb = ISwitchboard::Instance();
        const std::wstring user = CurrentUser();
        // Moves on only after an entry was formatted: with the second of three records not found,
        // the other two get 1 and 2.
        int ordinal = 1;
        for (const std::wstring& guid : m_literGuids) {
            std::shared_ptr<SLiteratureInfo> record;
            if (sb.GetLiteratureInfo(record, m_vunGuid, user, guid, -1, -1) != 0 || !record ||
                record->sLiterGuid.empty())
                continue;
            citeforge::LiteralFieldMap fields;
            citeforge::LiteratureToStyleFields(*record, fields);
            citeforge::CLiteralDataHanding formatter(prepared);
            std::wstring entry;
            formatter.FormatReference(fields, entry, ordinal);
            text += entry;
            text += L"\r\n";
            ++ordinal;
        }
    }
    // One empty line always stands before the closing line.
    text += L"\r\n";
    Display(text);
}

void CitationPreview::Display(const std::wstring& text) {
    // Stored before the window check, so Text() is right even when there is no control.
    m_text = text + kCitationClosingLine;
    if (!m_hWnd) return;
    // The whole content replaced; the entries go in as plain text (a setting text that starts
    // as rich text would be read as markup, and record fields are no markup).
    SETTEXTEX set{ST_DEFAULT, 1200};
    // Clearing leaves the caret at the start, where the next message inserts the entries. 1200 is
    // the UTF-16 code page.
    SendMessageW(m_hWnd, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set), reinterpret_cast<LPARAM>(L""));
    SendMessageW(m_hWnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    // The control counts a paragraph end as one character, so the end must be asked for:
    // "AB\r\n\r\n" has 6 characters in the string but ends at position 4.
    GETTEXTLENGTHEX length{GTL_NUMCHARS, 1200};
    const LONG end = static_cast<LONG>(SendMessageW(m_hWnd, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
    CHARRANGE caret{end, end};
    // With an empty selection the colour applies to what is inserted next. The caret must
    // therefore be set before the colour, and the colour before the closing line; otherwise the
    // entries would turn grey or the line stay black.
    SendMessageW(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    CHARFORMAT2W grey{};
    grey.cbSize = sizeof grey;
    grey.dwMask = CFM_COLOR;
    grey.crTextColor = RGB(128, 128, 128);
    SendMessageW(m_hWnd, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&grey));
    PARAFORMAT2 right{};
    right.cbSize = sizeof right;
    right.dwMask = PFM_ALIGNMENT;
    right.wAlignment = PFA_RIGHT;
    // Aligns only the paragraph holding the caret. The text ends in a line break, so that is the
    // empty last one and the entries keep their alignment.
    SendMessageW(m_hWnd, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&right));
    SendMessageW(m_hWnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(kCitationClosingLine));
}

void CitationPreview::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    if (!liter) return;
    bool shown = false;
    // The set orders its GUIDs with regard to case, so find() would miss one that differs only in
    // case; hence the scan.
    for (const std::wstring& guid : m_literGuids)
        if (EqualsNoCase(guid, liter->sLiterGuid)) {
            shown = true;
            break;
        }
    if (!shown) return;
    std::set<std::wstring> guids = m_literGuids;
    ShowCitation(m_vunGuid, std::move(guids));
}

}  // namespace paperkit
