// The task dialog: the platform's function when there is one, else the emulation's layout,
// template and messages (the controls' own painting is in TaskDialogControls.cpp).
#include "Code/ManuscriptPost/Dialogs/TaskDialog.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/MessageBoxes.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"

namespace {

// Shows a task dialog through the platform's TaskDialogIndirect and, when that is absent or fails,
// emulates it with an ordinary modal dialog. The emulation has a fixed order: Prepare resolves
// texts, icons and fonts, Layout measures them into a list of items in pixels, BuildTemplate turns
// the list into a dialog template in memory, and OnInitDialog puts the real controls at the exact
// pixels and subclasses them. Band positions and the place of the expandable text are shared by
// layout, painting and Toggle, and must move together with the controls. Button clicks end in
// ClickButton, which collects the results that Run hands out.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBand = RGB(240, 240, 240);
constexpr COLORREF kBandLine = RGB(233, 233, 233);
constexpr COLORREF kInstruction = RGB(0, 51, 153);
// Both timers belong to the dialog's window and arrive in OnTimer, which tells them apart by these
// ids.
constexpr UINT_PTR kCallbackTimer = 1;
constexpr UINT_PTR kAnimationTimer = 2;
constexpr int kButtonHeight = 23;

// Null is excluded first, because the macro alone would take it for resource id 0.
bool IsResourceId(PCWSTR text) { return text && IS_INTRESOURCE(text); }

// "<A HREF=...>" and "</A>" taken out, the link texts left (for measuring).
std::wstring WithoutLinks(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // The tags are matched exactly, in capitals. A text such as "See <A HREF="x">here</A>." is
        // measured as "See here.", while a lower-case tag stays in the text.
        if (text.compare(i, 4, L"</A>") == 0) {
            i += 4;
            continue;
        }
        if (text.compare(i, 8, L"<A HREF=") == 0) {
            const size_t end = text.find(L'>', i);
            // An opening tag without its ">" is no tag: the text is then copied character by
            // character, so nothing is lost.
            if (end != std::wstring::npos) {
                i = end + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// The text's size wrapped at `width`: as wide as its widest line (at most width, unless a word
// is wider), as high as its lines.
SIZE Measure(HDC dc, HFONT font, const std::wstring& text, int width, bool wrap) {
    if (text.empty()) return SIZE{0, 0};
    // The old font goes back in before returning; a font cannot be deleted while it is selected
    // into a device context.
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, std::max(width, 1), 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
    SIZE size{r.right - r.left, r.bottom - r.top};
    // A result above the given width means that a single word is wider than the column; that size
    // is kept as it is.
    if (wrap && size.cx <= width) {
        // The wrapped measure keeps the given width: the widest unwrapped line says how much is used.
        LONG widest = 0;
        // Running up to and including the size covers empty text behind a final line feed; the
        // position then moves past the end and the loop stops.
        for (size_t at = 0; at <= text.size();) {
            size_t end = text.find(L'\n', at);
            if (end == std::wstring::npos) end = text.size();
            RECT line{0, 0, 1, 0};
            if (end > at)
                DrawTextW(dc, text.c_str() + at, static_cast<int>(end - at), &line, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
            widest = std::max<LONG>(widest, line.right - line.left);
            // No later line can change the result any more, since it is capped at the given width.
            if (widest >= width) break;
            at = end + 1;
        }
        size.cx = std::min<LONG>(size.cx, widest);
    }
    SelectObject(dc, old);
    return size;
}

SIZE MeasureLabel(HDC dc, HFONT font, const std::wstring& text) {
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 1, 0};
    // Prefix handling stays on here, unlike in Measure: "&Yes" is measured without its ampersand,
    // as a button draws it.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT At(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// Pixels to dialog units: 200 pixels with a base of 8 and a divisor of 4 give 100. The division
// drops fractions, which is why OnInitDialog places everything again in pixels. The limits are
// those of the template's 16-bit fields.
short Dlu(long v, int base, int div) { return static_cast<short>(std::clamp<long>(v * div / std::max(base, 1), -32768, 32767)); }

void Append(std::vector<BYTE>& out, const void* p, size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    out.insert(out.end(), b, b + n);
}
void AppendWord(std::vector<BYTE>& out, WORD w) { Append(out, &w, sizeof w); }
void AppendText(std::vector<BYTE>& out, const std::wstring& text) {
    // The template takes 16-bit characters. Where wchar_t is wider, a character that does not fit
    // is replaced by U+FFFD; the zero word after the loop ends the string.
    for (wchar_t c : text) AppendWord(out, static_cast<WORD>(c <= 0xFFFF ? c : 0xFFFD));
    AppendWord(out, 0);
}
// Each item of a dialog template must start on a four-byte boundary, counted here from the start
// of the buffer: at 50 bytes two zeros are added.
void Align(std::vector<BYTE>& out) {
    while (out.size() % 4) out.push_back(0);
}

}  // namespace

const TaskDialogApi& GetTaskDialogApi() {
    // Resolved once per process. The library is not freed, so the function pointer stays valid.
    // Only version 6 of the common controls exports the function; without it ShowTaskDialog takes
    // the emulation.
    static const TaskDialogApi api = [] {
        TaskDialogApi a;
        a.module = ::LoadLibraryW(L"comctl32.dll");
        if (a.module)
            a.taskDialogIndirect = reinterpret_cast<PFTASKDIALOGINDIRECT>(::GetProcAddress(a.module, "TaskDialogIndirect"));
        return a;
    }();
    return api;
}

HRESULT ShowTaskDialog(const TASKDIALOGCONFIG* config, int* button, int* radioButton, BOOL* verificationChecked) {
    if (!config || config->cbSize != sizeof(TASKDIALOGCONFIG)) return E_INVALIDARG;
    // The caller's structure is const, so the missing owner is filled in on a copy. The texts are
    // not duplicated: the copy points to the caller's.
    TASKDIALOGCONFIG own = *config;
    if (!own.hwndParent) own.hwndParent = ::GetActiveWindow();
    const TaskDialogApi& api = GetTaskDialogApi();
    if (api.taskDialogIndirect) {
        const HRESULT hr = api.taskDialogIndirect(&own, button, radioButton, verificationChecked);
        // Any failure of the platform's function, not only its absence, goes on to the emulation;
        // success returns at once so the question is not shown twice.
        if (hr >= 0) return hr;
    }
    CXTaskDialog dialog;
    return dialog.Run(&own, button, radioButton, verificationChecked);
}

// ---- CXTaskDialog: preparing ------------------------------------------------------------

CXTaskDialog::~CXTaskDialog() {
    if (m_white) DeleteObject(m_white);
    if (m_band) DeleteObject(m_band);
    // LoadTaskIcon hands over icons that belong to this object, and the two flags record that;
    // TDM_UPDATE_ICON keeps each flag in step with its icon.
    if (m_ownMainIcon && m_mainIcon) DestroyIcon(m_mainIcon);
    if (m_ownFooterIcon && m_footerIcon) DestroyIcon(m_footerIcon);
    for (HICON i : {m_arrow, m_arrowHot, m_shield})
        if (i) DestroyIcon(i);
    if (m_font) DeleteObject(m_font);
    if (m_bigFont) DeleteObject(m_bigFont);
}

void CXTaskDialog::LoadButtonTexts() {
    // The English texts stand in when no module has the string. The order counts: Layout shows the
    // common buttons in this order and takes entry 0, OK, for the button it adds itself.
    const CommonButton table[6] = {
        {TDCBF_OK_BUTTON, IDOK, L"OK", 11000},         {TDCBF_YES_BUTTON, IDYES, L"&Yes", 11001},
        {TDCBF_NO_BUTTON, IDNO, L"&No", 11002},        {TDCBF_RETRY_BUTTON, IDRETRY, L"&Retry", 11003},
        {TDCBF_CANCEL_BUTTON, IDCANCEL, L"Cancel", 11004}, {TDCBF_CLOSE_BUTTON, IDCLOSE, L"&Close", 11005},
    };
    std::vector<HINSTANCE> modules;
    // The caller's module is asked before the program, so its translation wins.
    if (m_config && m_config->hInstance) modules.push_back(m_config->hInstance);
    modules.push_back(::GetModuleHandleW(nullptr));
    for (int i = 0; i < 6; ++i) {
        m_common[i] = table[i];
        for (HINSTANCE m : modules) {
            const wchar_t* text = nullptr;
            // With a buffer size of 0 LoadStringW returns a pointer to the resource itself. That
            // text need not end in a zero, so it is copied by the returned length.
            const int n = ::LoadStringW(m, table[i].stringId, reinterpret_cast<LPWSTR>(&text), 0);
            if (n > 0 && text) {
                m_common[i].text.assign(text, static_cast<size_t>(n));
                break;
            }
        }
    }
}

std::wstring CXTaskDialog::Text(PCWSTR text) const {
    if (!text) return std::wstring();
    // The argument may be a string or a resource id in pointer form; an id must not be read as
    // memory. A resource that is missing gives an empty text.
    if (!IsResourceId(text)) return text;
    const wchar_t* found = nullptr;
    const int n = ::LoadStringW(m_config->hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)),
                                reinterpret_cast<LPWSTR>(&found), 0);
    return n > 0 && found ? std::wstring(found, static_cast<size_t>(n)) : std::wstring();
}

HICON CXTaskDialog::LoadTaskIcon(PCWSTR icon, int size, bool handle) {
    if (!icon) return nullptr;
    // Every icon this method returns belongs to the caller. An icon handed in by the application
    // is therefore copied; otherwise destroying ours would take away theirs.
    if (handle) return CopyIcon(reinterpret_cast<HICON>(const_cast<wchar_t*>(icon)));
    struct Standard {
        PCWSTR value;
        WORD resource;
        PCWSTR system;
    };
    static const Standard standard[] = {
        {TD_WARNING_ICON, 204, IDI_WARNING},
        {TD_ERROR_ICON, 201, IDI_ERROR},
        {TD_INFORMATION_ICON, 205, IDI_INFORMATION},
        {TD_SHIELD_ICON, 131, IDI_APPLICATION},
    };
    for (const Standard& s : standard) {
        // The standard icons are small ids in pointer form, so comparing the pointers is the right
        // test and no string is read.
        if (s.value != icon) continue;
        if (HANDLE own = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(s.resource), IMAGE_ICON, size, size, 0))
            return static_cast<HICON>(own);
        // A shared system icon must not be destroyed, so the caller gets a copy that it may
        // destroy.
        HICON shared = static_cast<HICON>(LoadImageW(nullptr, s.system, IMAGE_ICON, size, size, LR_SHARED));
        return shared ? CopyIcon(shared) : nullptr;
    }
    return static_cast<HICON>(LoadImageW(m_config->hInstance, icon, IMAGE_ICON, size, size, 0));
}

HRESULT CXTaskDialog::Prepare(const TASKDIALOGCONFIG* config) {
    if (!config) return E_INVALIDARG;
    // The configuration is kept by pointer and read again while the dialog runs, so it must
    // outlive the dialog. It is set first because LoadButtonTexts and Text use it.
    m_config = config;
    LoadButtonTexts();
    m_white = CreateSolidBrush(kWhite);
    m_band = CreateSolidBrush(kBand);
    if (!m_white || !m_band) return HRESULT_FROM_WIN32(GetLastError());
    const DWORD flags = static_cast<DWORD>(config->dwFlags);
    m_title = Text(config->pszWindowTitle);
    // Without a title the program's file name is shown: "C:\dir\app.exe" becomes "app.exe".
    if (m_title.empty()) {
        wchar_t path[4096] = {};
        GetModuleFileNameW(nullptr, path, 4096);
        m_title = path;
        const size_t slash = m_title.find_last_of(L"\\/");
        if (slash != std::wstring::npos) m_title.erase(0, slash + 1);
    }
    m_instruction = Text(config->pszMainInstruction);
    m_content = Text(config->pszContent);
    m_expanded = Text(config->pszExpandedInformation);
    // Only a null pointer brings the default caption; a text given as empty stays empty.
    m_collapsedText = config->pszCollapsedControlText ? Text(config->pszCollapsedControlText) : L"See &details >>";
    m_expandedText = config->pszExpandedControlText ? Text(config->pszExpandedControlText) : L"Hide &details <<";
    m_verification = Text(config->pszVerificationText);
    m_footer = Text(config->pszFooter);
    const bool links = flags & TDF_ENABLE_HYPERLINKS;
    // Two versions are kept: the full text goes to the link control, which reads the tags, and the
    // plain one is used for measuring. Measuring with the tags would make the control too large.
    m_contentPlain = links ? WithoutLinks(m_content) : m_content;
    m_expandedPlain = links ? WithoutLinks(m_expanded) : m_expanded;
    m_footerPlain = links ? WithoutLinks(m_footer) : m_footer;

    m_mainIcon = LoadTaskIcon(config->pszMainIcon, 32, flags & TDF_USE_HICON_MAIN);
    m_ownMainIcon = m_mainIcon != nullptr;
    m_footerIcon = LoadTaskIcon(config->pszFooterIcon, 16, flags & TDF_USE_HICON_FOOTER);
    m_ownFooterIcon = m_footerIcon != nullptr;
    HMODULE program = GetModuleHandleW(nullptr);
    m_arrow = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(130), IMAGE_ICON, 16, 16, 0));
    m_arrowHot = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(132), IMAGE_ICON, 16, 16, 0));
    m_shield = LoadTaskIcon(TD_SHIELD_ICON, 16, false);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    m_font = CreateFontIndirectW(&metrics.lfMessageFont);
    LOGFONTW big = metrics.lfMessageFont;
    // The factor comes before the division so that little is lost, and the sign survives: -12
    // becomes -18.
    big.lfHeight = big.lfHeight * 3 / 2;
    m_bigFont = CreateFontIndirectW(&big);
    if (!m_font || !m_bigFont) return HRESULT_FROM_WIN32(GetLastError());
    // Must come last, since it measures with the fonts and makes room for the main icon when one
    // was loaded.
    Layout();
    return S_OK;
}

// ---- Layout -------------------------------------------------------------------------------

void CXTaskDialog::Layout() {
    const TASKDIALOGCONFIG& c = *m_config;
    const DWORD flags = static_cast<DWORD>(c.dwFlags);
    const bool commandLinks = flags & (TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON);
    const bool links = flags & TDF_ENABLE_HYPERLINKS;
    const bool expandInFooter = flags & TDF_EXPAND_FOOTER_AREA;
    m_items.clear();
    m_bandTops.clear();
    // -1 says that the expandable text is not in the footer; Toggle and OnEraseBkgnd test for
    // that.
    m_expandedBandTop = -1;
    HDC dc = GetDC(nullptr);  // the display's context

    int startWidth = 0;
    if (c.cxWidth) {
        startWidth = static_cast<int>(c.cxWidth * LOWORD(GetDialogBaseUnits()) / 8);
    } else {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        HMONITOR monitor = MonitorFromWindow(c.hwndParent, MONITOR_DEFAULTTOPRIMARY);
        // Half the monitor's work area plus 80: a width of 1920 gives 1040. This only limits where
        // texts wrap; the final width follows from what was measured.
        if (monitor && GetMonitorInfoW(monitor, &mi)) startWidth = (mi.rcWork.right - mi.rcWork.left) / 2 + 80;
        else startWidth = GetSystemMetrics(SM_CXSCREEN) / 2 + 80;
    }
    // 52 is the icon's left margin of 10, its width of 32 and a gap of 10.
    const int left = m_mainIcon ? 52 : 10;
    int wrap = startWidth - (m_mainIcon ? 52 : 20);

    // The push buttons: custom ones (unless they are command links), then the common ones.
    struct Push {
        int id;
        std::wstring text;
    };
    std::vector<Push> push;
    // Custom buttons become push buttons only here; with command links they are laid out further
    // down, as a column in the main area.
    if (!commandLinks)
        for (UINT i = 0; i < c.cButtons && c.pButtons; ++i) push.push_back({c.pButtons[i].nButtonID, Text(c.pButtons[i].pszButtonText)});
    for (const CommonButton& b : m_common)
        if (c.dwCommonButtons & b.flag) push.push_back({b.id, b.text});
    const bool anyLink = commandLinks && c.cButtons && c.pButtons;
    // A dialog without any button gets OK, so that there is something to close it with.
    if (push.empty() && !anyLink) push.push_back({IDOK, m_common[0].text});
    int buttonWidth = 0;
    for (const Push& p : push) buttonWidth = std::max<int>(buttonWidth, MeasureLabel(dc, m_font, p.text).cx + 24);
    // All push buttons share the width of the longest label plus 24, and at least 66. Three
    // buttons of 66 make a row of 3 * 74 - 8 = 214.
    buttonWidth = std::max(buttonWidth, 66);
    const int row = push.empty() ? 0 : (buttonWidth + 8) * static_cast<int>(push.size()) - 8;
    // The text column must not be narrower than the buttons; with that row of 214 it becomes 234.
    if (wrap < row) wrap = row + 20;

    // Holds the rightmost edge seen so far, not a width, so only the right margin has to be added
    // at the end.
    int widest = 0;
    // The top of the next item. It already includes the gap of 10 behind the previous one, which
    // is taken off again when the main area ends.
    int next = 10;
    // Adds an item and returns its rectangle. The order of these calls becomes the order of the
    // controls in the template and with it the tab order.
    auto place = [&](int kind, int id, int x, int y, SIZE size, const std::wstring& text, DWORD add = 0) {
        TemplateItem item;
        item.kind = kind;
        item.id = id;
        item.rect = At(x, y, size.cx, size.cy);
        item.text = text;
        item.addStyle = add;
        m_items.push_back(item);
        return item.rect;
    };
    auto text = [&](int id, const std::wstring& shown, const std::wstring& plain, HFONT font, bool link) {
        // The plain text is measured and the text with its tags is shown. Kind 6 is the link
        // control, kind 0 a static text.
        const SIZE s = Measure(dc, font, plain, wrap, true);
        const RECT r = place(link ? 6 : 0, id, left, next, s, shown);
        widest = std::max<int>(widest, r.right);
        next = r.bottom + 10;
    };
    if (!m_instruction.empty()) text(kTaskMainInstructionId, m_instruction, m_instruction, m_bigFont, false);
    if (!m_content.empty()) text(kTaskContentId, m_content, m_contentPlain, m_font, links);
    if (!m_expanded.empty() && !expandInFooter) {
        const SIZE s = Measure(dc, m_font, m_expandedPlain, wrap, true);
        const RECT r = place(links ? 6 : 0, kTaskExpandedId, left, next, s, m_expanded, 0);
        // The text starts hidden and next is not advanced, so the items below take its place until
        // Toggle moves them down.
        m_items.back().removeStyle = WS_VISIBLE;
        widest = std::max<int>(widest, r.right);
        // Toggle shifts everything at or below this line by the height plus 10; with a text of 40
        // that is 50.
        m_expandedTop = r.top;
        m_expandedHeight = s.cy;
        // Collapsed: what follows starts where the expanded information would.
    }
    const bool progress = flags & (TDF_SHOW_PROGRESS_BAR | TDF_SHOW_MARQUEE_PROGRESS_BAR);
    // Remembered because the bar spans the whole dialog, whose width is known only later; until
    // then its width is 0.
    size_t progressItem = m_items.size();
    if (progress) {
        place(5, kTaskProgressId, left, next, SIZE{0, 14}, L"", flags & TDF_SHOW_MARQUEE_PROGRESS_BAR ? PBS_MARQUEE : 0);
        next += 14 + 10;
    }
    m_radioIds.clear();
    if (c.cRadioButtons && c.pRadioButtons) {
        for (UINT i = 0; i < c.cRadioButtons; ++i) {
            const std::wstring label = Text(c.pRadioButtons[i].pszButtonText);
            // 30 is the indent of 10 and the 20 that the round mark takes; the mark's share is
            // added to the measured width again.
            SIZE s = Measure(dc, m_font, label, wrap - 30, true);
            s.cx += 20;
            s.cy = std::max<LONG>(s.cy, 16);
            // Only the first radio button starts a group, so the buttons after it belong to the
            // same one and exclude each other.
            const RECT r = place(7, c.pRadioButtons[i].nButtonID, left + 10, next, s, label, i == 0 ? WS_GROUP : 0);
            m_radioIds.push_back(c.pRadioButtons[i].nButtonID);
            widest = std::max<int>(widest, r.right);
            next = r.bottom + 5;
        }
        // Radio buttons stand 5 apart; another 5 restores the usual gap of 10 behind the last.
        next += 5;
    }
    if (anyLink) {
        const bool noIcon = flags & TDF_USE_COMMAND_LINKS_NO_ICON;
        const int margin = noIcon ? 20 : 46;
        const int inner = wrap - margin;
        struct Link {
            std::wstring label;
            int height;
        };
        std::vector<Link> measured;
        int used = 0;
        for (UINT i = 0; i < c.cButtons; ++i) {
            const std::wstring label = Text(c.pButtons[i].pszButtonText);
            const size_t br = label.find(L'\n');
            // The text up to the first line feed is the link's heading and the rest its note.
            const std::wstring first = br == std::wstring::npos ? label : label.substr(0, br);
            // An empty heading is measured as a blank, so the link still gets the height of a
            // line.
            const SIZE head = Measure(dc, m_bigFont, first.empty() ? L" " : first, inner, false);
            int height = std::max<int>(head.cy, 1) + 20;
            used = std::max<int>(used, head.cx);
            if (br != std::wstring::npos) {
                const SIZE rest = Measure(dc, m_font, label.substr(br + 1), inner, true);
                // With a heading of 24 and a note of 15 the link is 64 high; without a note it is
                // 24 + 20 = 44.
                height = head.cy + 25 + rest.cy;
                used = std::max<int>(used, rest.cx);
            }
            measured.push_back({label, height});
        }
        // Every link as wide as the widest text needs, within the column.
        const int linkWidth = std::min(wrap, used + margin);
        for (UINT i = 0; i < c.cButtons; ++i) {
            // BS_OWNERDRAW is what marks an item as a command link: BuildTemplate and OnInitDialog
            // tell it from a push button by this style. Links follow each other without a gap.
            const RECT r = place(1, c.pButtons[i].nButtonID, left, next, SIZE{linkWidth, measured[i].height}, measured[i].label,
                                 BS_OWNERDRAW);
            widest = std::max<int>(widest, r.right);
            next = r.bottom;
        }
        next += 10;
    }
    int bottom = next - 10;
    // The main icon reaches from 14 to 46, so a short text must not end the main area above that.
    if (m_mainIcon) bottom = std::max(bottom, 46);
    if (m_items.empty() && !m_mainIcon) bottom = 0;
    m_mainBottom = bottom;

    // The width, now that every text of the main area is measured.
    const SIZE verification = m_verification.empty() ? SIZE{0, 0} : Measure(dc, m_font, m_verification, wrap, false);
    const SIZE footer = m_footer.empty() ? SIZE{0, 0} : Measure(dc, m_font, m_footerPlain, wrap, true);
    // With an icon the footer text starts at 31: the margin of 10, the icon's 16 and a gap of 5.
    const int footerLeft = m_footerIcon ? 31 : 10;
    if (!m_verification.empty()) widest = std::max<int>(widest, 10 + verification.cx + 20);
    if (!m_footer.empty()) widest = std::max<int>(widest, footerLeft + footer.cx);
    SIZE expandedFooter{0, 0};
    if (!m_expanded.empty() && expandInFooter) {
        expandedFooter = Measure(dc, m_font, m_expandedPlain, wrap, true);
        widest = std::max<int>(widest, 10 + expandedFooter.cx);
    }
    // The verification box shares the row with the push buttons: room for both.
    const int shared = m_verification.empty() || push.empty() ? 0 : 10 + verification.cx + 20 + 16 + row + 10;
    // The widest need wins, and 200 is the least. Example for the shared row: a check text of 100
    // and buttons of 140 need 10 + 100 + 20 + 16 + 140 + 10 = 296.
    const int width = std::max({widest + 10, row + 20, shared, 200});
    // Now the bar gets its right edge, with the same margin of 10 as on the left.
    if (progress) m_items[progressItem].rect.right = width - 10;

    // The button band.
    int last = bottom;
    const bool expando = !m_expanded.empty();
    if (!push.empty() || !m_verification.empty() || expando) {
        const int line = bottom + 10;
        // The first entry is the border between the white main area and the grey bands; InMainArea
        // and the colours of the controls depend on it.
        m_bandTops.push_back(line);
        const int top = line + 10;
        int rowBottom = top;
        if (!m_verification.empty()) {
            const RECT r = place(4, kTaskVerificationId, 10, top, SIZE{verification.cx + 20, std::max<LONG>(verification.cy, 16)},
                                 m_verification);
            rowBottom = std::max<int>(rowBottom, r.bottom);
        }
        // The row is set against the right margin: its last button ends at width - 10.
        int x = width - 10 - row;
        for (const Push& p : push) {
            const RECT r = place(1, p.id, x, top, SIZE{buttonWidth, kButtonHeight}, p.text);
            rowBottom = std::max<int>(rowBottom, r.bottom);
            x += buttonWidth + 8;
        }
        last = rowBottom;
        if (expando) {
            // Wide enough for both captions, because Toggle swaps the text without resizing the
            // button.
            int expandoWidth = std::max(MeasureLabel(dc, m_font, m_collapsedText).cx, MeasureLabel(dc, m_font, m_expandedText).cx) + 24;
            const RECT r = place(1, kTaskExpandoId, 10, rowBottom + 5, SIZE{expandoWidth, kButtonHeight}, m_collapsedText);
            last = r.bottom;
        }
    }
    // The footer band.
    if (!m_footer.empty() || (expando && expandInFooter)) {
        const int line = last + 10;
        m_bandTops.push_back(line);
        const int top = line + 10;
        int footerBottom = top;
        if (!m_footer.empty()) {
            // A footer text higher than the icon has the icon centred beside it: at a height of 40
            // the icon starts 12 lower. A smaller text leaves both at the same top.
            const int iconTop = m_footerIcon && footer.cy > 16 ? top + (footer.cy - 16) / 2 : top;
            if (m_footerIcon) place(3, kTaskFooterIconId, 10, iconTop, SIZE{16, 16}, L"");
            const RECT r = place(links ? 6 : 0, kTaskFooterId, footerLeft, top, footer, m_footer);
            footerBottom = std::max<int>(r.bottom, m_footerIcon ? iconTop + 16 : 0);
        }
        last = footerBottom;
        if (expando && expandInFooter) {
            // This is exactly where the collapsed client area ends, so the expandable text lies
            // below the visible part until Toggle makes the window higher.
            m_expandedBandTop = last + 10;
            const RECT r = place(links ? 6 : 0, kTaskExpandedId, 10, m_expandedBandTop + 10, expandedFooter, m_expanded);
            m_items.back().removeStyle = WS_VISIBLE;
            m_expandedTop = m_expandedBandTop;
            // Works out as the text's own height, because the text starts 10 below the band.
            // Toggle adds that 10 again, so a text of 30 makes the window grow by 40.
            m_expandedHeight = r.bottom - m_expandedBandTop - 10;
        }
    }
    if (m_mainIcon) place(3, kTaskMainIconId, 10, 14, SIZE{32, 32}, L"");
    m_client = SIZE{width, last + 10};
    m_defaultButton = c.nDefaultButton;
    // Without a default from the caller the first command link is taken, else the first push
    // button.
    if (!m_defaultButton) {
        if (anyLink) m_defaultButton = c.pButtons[0].nButtonID;
        else if (!push.empty()) m_defaultButton = push.front().id;
    }
    ReleaseDC(nullptr, dc);
}

std::vector<BYTE> CXTaskDialog::BuildTemplate() const {
    const DWORD flags = static_cast<DWORD>(m_config->dwFlags);
    const LONG units = GetDialogBaseUnits();
    const int bx = LOWORD(units), by = HIWORD(units);
    std::vector<BYTE> out;
    DLGTEMPLATE t{};
    // DS_SETFONT obliges the template to carry a font size and face behind the title; they are
    // written in that place below.
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN | DS_MODALFRAME | DS_SETFONT;
    // Without cancellation there is no system menu and hence no close box. The minimise box needs
    // the system menu, so that flag brings it back; ClickButton still refuses the cancel.
    if (CanCancel()) t.style |= WS_SYSMENU;
    if (flags & TDF_CAN_BE_MINIMIZED) t.style |= WS_MINIMIZEBOX | WS_SYSMENU;
    if (flags & TDF_POSITION_RELATIVE_TO_WINDOW) t.style |= DS_CENTER;
    if (flags & TDF_RTL_LAYOUT) t.dwExtendedStyle |= WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LAYOUTRTL;
    // The field is 16 bits wide. The loop below runs to this same number, so the count in the
    // header agrees with the items written.
    t.cdit = static_cast<WORD>(std::min<size_t>(m_items.size(), 0xFFFF));
    t.cx = Dlu(m_client.cx, bx, 4);
    t.cy = Dlu(m_client.cy, by, 8);
    Append(out, &t, sizeof t);
    AppendWord(out, 0);  // no menu
    AppendWord(out, 0);  // the dialog class
    AppendText(out, m_title);
    AppendWord(out, 9);
    AppendText(out, L"微软雅黑");
    // Indexed by the kind that Layout gives an item; a new kind needs its entry here and its cases
    // in BuildTemplate and OnInitDialog.
    static const wchar_t* const classes[] = {L"Static", L"Button", L"Edit", L"Static", L"Button", L"msctls_progress32",
                                             L"SysLink", L"Button"};
    for (size_t i = 0; i < t.cdit; ++i) {
        const TemplateItem& item = m_items[i];
        Align(out);
        DWORD style = WS_CHILD | WS_VISIBLE;
        switch (item.kind) {
            case 0: style |= SS_LEFT | SS_NOPREFIX; break;
            case 1: style |= WS_TABSTOP | (item.addStyle & BS_OWNERDRAW ? 0 : BS_PUSHBUTTON); break;
            case 3: style |= SS_ICON; break;
            case 4: style |= WS_TABSTOP | BS_AUTOCHECKBOX; break;
            case 6: style |= WS_TABSTOP; break;
            case 7: style |= WS_TABSTOP | BS_AUTORADIOBUTTON; break;
            default: break;
        }
        // The removal comes last so that it can take away WS_VISIBLE, which every item starts
        // with.
        style = (style | item.addStyle) & ~item.removeStyle;
        DLGITEMTEMPLATE it{};
        it.style = style;
        it.x = Dlu(item.rect.left, bx, 4);
        it.y = Dlu(item.rect.top, by, 8);
        it.cx = Dlu(item.rect.right - item.rect.left, bx, 4);
        it.cy = Dlu(item.rect.bottom - item.rect.top, by, 8);
        it.id = static_cast<WORD>(item.id);
        Append(out, &it, sizeof it);
        AppendText(out, classes[item.kind]);
        // For an icon control the template's text would be read as the name of an icon resource;
        // the icon is set by OnInitDialog instead.
        AppendText(out, item.kind == 3 ? std::wstring() : item.text);
        AppendWord(out, 0);  // no creation data
    }
    return out;
}

HRESULT CXTaskDialog::Run(const TASKDIALOGCONFIG* config, int* button, int* radioButton, BOOL* verificationChecked) {
    const HRESULT prepared = Prepare(config);
    if (FAILED(prepared)) return prepared;
    const std::vector<BYTE> bytes = BuildTemplate();
    // The cast picks the base subobject before the type is lost, since a void pointer cannot be
    // adjusted afterwards.
    void* self = static_cast<CDialogImplBaseT<CWindow>*>(this);
    vemo::platform::window::PushCreatingObject(self);
    const INT_PTR result = ::DialogBoxIndirectParamW(config->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                                     config->hwndParent, StartDialogProc, 0);
    vemo::platform::window::DropCreatingObject(self);
    // -1 means that the dialog was not created. If no error code is set a fixed one is used,
    // because code 0 would turn into S_OK.
    if (result == -1) return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER);
    // The result pointers are optional and are written only on this successful way out.
    if (button) *button = m_resultButton ? m_resultButton : static_cast<int>(result);
    if (radioButton) *radioButton = m_resultRadio;
    if (verificationChecked) *verificationChecked = m_resultVerification;
    return S_OK;
}

// ---- Messages -----------------------------------------------------------------------------

HRESULT CXTaskDialog::Notify(UINT notification, WPARAM w, LPARAM l) {
    // Without a callback the answer is S_OK, which the callers take as consent, so buttons close
    // the dialog.
    if (!m_config || !m_config->pfCallback) return S_OK;
    return m_config->pfCallback(m_hWnd, notification, w, l, m_config->lpCallbackData);
}

bool CXTaskDialog::CanCancel() const {
    // The same rule decides whether the window gets a system menu and whether ClickButton accepts
    // IDCANCEL, so the two cannot drift apart.
    return (m_config->dwFlags & TDF_ALLOW_DIALOG_CANCELLATION) || (m_config->dwCommonButtons & TDCBF_CANCEL_BUTTON);
}

// Asks the window for its present place rather than reading the item list, because Toggle moves
// the controls and m_bandTops but leaves the items as laid out.
bool CXTaskDialog::InMainArea(HWND control) const {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return m_bandTops.empty() || r.top < m_bandTops.front();
}

HBRUSH CXTaskDialog::BrushAt(HWND control) const { return InMainArea(control) ? m_white : m_band; }

LRESULT CXTaskDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    const DWORD flags = static_cast<DWORD>(m_config->dwFlags);
    Notify(TDN_DIALOG_CONSTRUCTED);
    // The exact client size and places (the template's dialog units round).
    RECT frame{0, 0, m_client.cx, m_client.cy};
    // m_client is the inner size; the frame and caption for the window's actual styles are added
    // to it here.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    RECT area{};
    HWND owner = m_config->hwndParent;
    // The owner serves as the reference only if the flag asks for it and its window still exists;
    // otherwise the dialog is centred in the work area.
    if ((flags & TDF_POSITION_RELATIVE_TO_WINDOW) && owner && ::IsWindow(owner)) ::GetWindowRect(owner, &area);
    else SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Centres the window: 400 in an area of 1000 starts 300 in. A window larger than the area
    // starts at the area's edge, so its caption stays in reach.
    const int x = area.left + std::max(0, static_cast<int>((area.right - area.left - fw) / 2));
    const int y = area.top + std::max(0, static_cast<int>((area.bottom - area.top - fh) / 2));
    ::SetWindowPos(m_hWnd, nullptr, x, y, fw, fh, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const TemplateItem& item : m_items) {
        HWND h = Control(item.id);
        if (!h) continue;
        ::SetWindowPos(h, nullptr, item.rect.left, item.rect.top, item.rect.right - item.rect.left,
                       item.rect.bottom - item.rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        const bool main = m_bandTops.empty() || item.rect.top < m_bandTops.front();
        switch (item.kind) {
            case 0: {
                // A subclassing object must live as long as its control, so it is kept in a member
                // list. It is held by pointer because a growing list would otherwise move it while
                // the window refers to it.
                auto s = std::make_unique<CXTaskDialogStatic>();
                s->m_text = item.id == kTaskMainInstructionId ? kInstruction : RGB(0, 0, 0);
                s->m_back = main ? kWhite : kBand;
                s->SubclassWindow(h);
                ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(item.id == kTaskMainInstructionId ? m_bigFont : m_font), FALSE);
                m_statics.push_back(std::move(s));
                break;
            }
            case 3: {
                auto s = std::make_unique<CXTaskDialogIconStatic>();
                s->m_back = main ? kWhite : kBand;
                s->m_size = item.id == kTaskMainIconId ? 32 : 16;
                s->SubclassWindow(h);
                s->SetIcon(item.id == kTaskMainIconId ? m_mainIcon : m_footerIcon);
                m_icons.push_back(std::move(s));
                break;
            }
            case 1:
                // Only command links leave the switch here; push buttons go on to share the class
                // used for check boxes and radio buttons.
                if (item.addStyle & BS_OWNERDRAW) {
                    auto l = std::make_unique<CXTaskDialogCommandLink>();
                    l->SubclassWindow(h);
                    l->SetFonts(m_bigFont, m_font);
                    l->m_arrow = m_arrow;
                    l->m_arrowHot = m_arrowHot;
                    l->m_shield = m_shield;
                    l->m_noIcon = flags & TDF_USE_COMMAND_LINKS_NO_ICON;
                    m_links.push_back(std::move(l));
                    break;
                }
                [[fallthrough]];
            case 4:
            case 7: {
                auto b = std::make_unique<CXTaskDialogButton>();
                b->m_back = main ? kWhite : kBand;
                b->m_brush = main ? m_white : m_band;
                b->SubclassWindow(h);
                ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
                m_buttons.push_back(std::move(b));
                break;
            }
            default:
                ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
                break;
        }
    }
    if (flags & TDF_VERIFICATION_FLAG_CHECKED) ::SendMessageW(Control(kTaskVerificationId), BM_SETCHECK, BST_CHECKED, 0);
    if (flags & TDF_SHOW_MARQUEE_PROGRESS_BAR) ::SendMessageW(Control(kTaskProgressId), PBM_SETMARQUEE, TRUE, 20);
    if (!(flags & TDF_NO_DEFAULT_RADIO_BUTTON) && !m_radioIds.empty()) {
        int id = m_config->nDefaultRadioButton ? m_config->nDefaultRadioButton : m_radioIds.front();
        // A default id that no radio button has falls back to the first one.
        if (std::find(m_radioIds.begin(), m_radioIds.end(), id) == m_radioIds.end()) id = m_radioIds.front();
        ::SendMessageW(Control(id), BM_SETCHECK, BST_CHECKED, 0);
    }
    // Without cancellation the dialog has no system menu (BuildTemplate), so no close box to grey.
    if ((flags & TDF_CAN_BE_MINIMIZED) && m_mainIcon) {
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_mainIcon));
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_mainIcon));
    }
    if (flags & TDF_CALLBACK_TIMER) ::SetTimer(m_hWnd, kCallbackTimer, 200, nullptr);
    m_tickStart = GetTickCount();
    // With that flag the field holds an icon handle, which cannot be compared with the standard
    // icons, so no sound is chosen from it.
    if (!(flags & TDF_USE_HICON_MAIN)) {
        const PCWSTR icon = m_config->pszMainIcon;
        if (icon == TD_ERROR_ICON) MessageBeep(MB_ICONHAND);
        else if (icon == TD_WARNING_ICON) MessageBeep(MB_ICONEXCLAMATION);
        else if (icon == TD_INFORMATION_ICON) MessageBeep(MB_ICONASTERISK);
    }
    // The controls are in their collapsed places by now, which Toggle needs as its start. It also
    // sets the focus to the expander, so the default button gets the focus only after this.
    if (flags & TDF_EXPANDED_BY_DEFAULT && !m_expanded.empty()) Toggle(false);
    if (m_defaultButton) {
        ::SendMessageW(m_hWnd, DM_SETDEFID, static_cast<WPARAM>(m_defaultButton), 0);
        if (HWND b = Control(m_defaultButton)) ::SetFocus(b);
    }
    Notify(TDN_CREATED);
    return FALSE;  // the focus is set
}

void CXTaskDialog::ClickButton(int id) {
    // Return, Escape, the close box and TDM_CLICK_BUTTON can all lead here, so the rule on
    // cancelling is applied in this one place.
    if (id == IDCANCEL && !CanCancel()) return;
    // The callback can keep the dialog open by answering S_FALSE; nothing has been stored by then.
    if (Notify(TDN_BUTTON_CLICKED, static_cast<WPARAM>(id)) == S_FALSE) return;
    // The states are read while the controls still exist. Without a check box the message goes to
    // no window and returns 0, which counts as not ticked.
    m_resultVerification = ::SendMessageW(Control(kTaskVerificationId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    // Stays -1 when no radio button is chosen or there is none.
    m_resultRadio = -1;
    for (int r : m_radioIds)
        if (::SendMessageW(Control(r), BM_GETCHECK, 0, 0) == BST_CHECKED) {
            m_resultRadio = r;
            break;
        }
    m_resultButton = id;
    ::EndDialog(m_hWnd, id);
}

LRESULT CXTaskDialog::OnCommand(UINT, WPARAM w, LPARAM l, BOOL& handled) {
    const int id = LOWORD(w);
    const auto control = reinterpret_cast<HWND>(l);
    // Radio buttons, the expander and the check box are sorted out first; if one of them reached
    // ClickButton below, it would close the dialog.
    if (control && std::find(m_radioIds.begin(), m_radioIds.end(), id) != m_radioIds.end() && ::GetDlgCtrlID(control) == id) {
        if (HIWORD(w) == BN_CLICKED) Notify(TDN_RADIO_BUTTON_CLICKED, static_cast<WPARAM>(id));
        return 0;
    }
    if (control && id == kTaskExpandoId) {
        BOOL animate = FALSE;
        // The user's system setting for animations decides whether the window grows in steps.
        SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0);
        Toggle(animate);
        return 0;
    }
    if (control && id == kTaskVerificationId) {
        Notify(TDN_VERIFICATION_CLICKED, ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
        return 0;
    }
    // Other notifications of a button, such as a focus change, are left to the default handling;
    // treating them as clicks would close the dialog.
    if (control && HIWORD(w) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    ClickButton(id);
    return 0;
}

LRESULT CXTaskDialog::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    // Takes the same way as the Cancel button, so the cancel rule and the callback's refusal hold
    // for the close box too.
    ClickButton(IDCANCEL);
    return 0;
}

LRESULT CXTaskDialog::OnNotify(UINT m, WPARAM w, LPARAM l, BOOL& handled) {
    const auto* header = reinterpret_cast<const NMHDR*>(l);
    wchar_t kind[16] = {};
    if (header) ::GetClassNameW(header->hwndFrom, kind, 16);
    // Clicks of other controls can carry the same code, so the class name is compared before the
    // data is read as a link's. A name cut off at 15 characters cannot match.
    if (header && header->code == NM_CLICK && std::wcscmp(kind, L"SysLink") == 0) {
        const auto* link = reinterpret_cast<const NMLINK*>(l);
        Notify(TDN_HYPERLINK_CLICKED, 0, reinterpret_cast<LPARAM>(link->item.szUrl));
        return 0;
    }
    BOOL reflected = TRUE;
    const LRESULT r = vemo::platform::controls::ReflectNotification(m_hWnd, m, w, l, &reflected);
    handled = reflected;
    return r;
}

LRESULT CXTaskDialog::OnTimer(UINT, WPARAM w, LPARAM, BOOL&) {
    if (w == kCallbackTimer) {
        const DWORD now = GetTickCount();
        // The callback gets the milliseconds since the start and resets the count by answering
        // S_FALSE. The unsigned subtraction stays right when the tick count wraps round.
        if (Notify(TDN_TIMER, static_cast<WPARAM>(now - m_tickStart)) == S_FALSE) m_tickStart = now;
    } else if (w == kAnimationTimer) {
        // The last step is only what is left, so the total is exact: 57 goes in eleven steps of 5
        // and one of 2.
        const int step = std::min(m_animationStep, m_animationLeft);
        RECT r;
        ::GetWindowRect(m_hWnd, &r);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + m_animationSign * step,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_animationLeft -= step;
        if (m_animationLeft <= 0) {
            ::KillTimer(m_hWnd, kAnimationTimer);
            // Only the window's height is animated; the controls and bands jump to their places
            // once it is reached. For a text in the footer nothing lies lower, so this moves
            // nothing.
            MoveBelow(m_expandedTop, m_animationSign * (m_expandedHeight + 10));
            ::ShowWindow(Control(kTaskExpandedId), m_expandedState ? SW_SHOWNA : SW_HIDE);
            ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    }
    return 0;
}

LRESULT CXTaskDialog::OnHelp(UINT, WPARAM, LPARAM, BOOL&) {
    Notify(TDN_HELP);
    return TRUE;
}

LRESULT CXTaskDialog::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    ::KillTimer(m_hWnd, kCallbackTimer);
    ::KillTimer(m_hWnd, kAnimationTimer);
    Notify(TDN_DESTROYED);
    return 0;
}

LRESULT CXTaskDialog::OnEraseBkgnd(UINT, WPARAM w, LPARAM, BOOL&) {
    auto dc = reinterpret_cast<HDC>(w);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    FillRect(dc, &client, m_white);
    std::vector<int> bands = m_bandTops;
    // The footer's expandable band is drawn only while it is open. It is the lowest one and so
    // must come last.
    if (m_expandedBandTop >= 0 && m_expandedState) bands.push_back(m_expandedBandTop);
    // Each band is filled down to the window's bottom and the next one paints over it, so the
    // positions have to be in ascending order.
    for (int top : bands) {
        HBRUSH line = CreateSolidBrush(kBandLine);
        RECT r{client.left, top, client.right, top + 1};
        FillRect(dc, &r, line);
        DeleteObject(line);
        r = RECT{client.left, top + 1, client.right, top + 2};
        FillRect(dc, &r, m_white);
        r = RECT{client.left, top + 2, client.right, client.bottom};
        FillRect(dc, &r, m_band);
    }
    return 1;
}

LRESULT CXTaskDialog::OnCtlColor(UINT m, WPARAM w, LPARAM l, BOOL&) {
    const auto control = reinterpret_cast<HWND>(l);
    // The control is asked first: a subclassed one can answer with its own brush. Zero means that
    // it did not, and its place then decides the colour.
    if (const LRESULT own = ::SendMessageW(control, OCM__BASE + m, w, l)) return own;
    SetBkColor(reinterpret_cast<HDC>(w), InMainArea(control) ? kWhite : kBand);
    return reinterpret_cast<LRESULT>(BrushAt(control));
}

// ---- Expand and collapse ------------------------------------------------------------------

void CXTaskDialog::MoveBelow(int fromY, int delta) {
    HWND expanded = Control(kTaskExpandedId);
    // The z-order is left untouched by the move, so the walk along the siblings reaches each child
    // once.
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // The expandable text already has its final place from Layout; only what stands below it
        // has to give way.
        if (c == expanded) continue;
        RECT r;
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        if (r.top < fromY) continue;
        ::SetWindowPos(c, nullptr, r.left, r.top + delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The bands must follow the controls, since painting and InMainArea compare against these
    // values.
    for (int& top : m_bandTops)
        if (top >= fromY) top += delta;
}

void CXTaskDialog::Toggle(bool animate) {
    m_expandedState = !m_expandedState;
    ::SetWindowTextW(Control(kTaskExpandoId), m_expandedState ? m_expandedText.c_str() : m_collapsedText.c_str());
    // The text's height plus the gap of 10 that belongs to it, so expanding and collapsing cancel
    // out exactly.
    const int delta = m_expandedHeight + 10;
    const int sign = m_expandedState ? 1 : -1;
    const bool inFooter = m_expandedBandTop >= 0;
    // In the main area the text is hidden before the lower controls move up into its place.
    if (!m_expandedState && !inFooter) ::ShowWindow(Control(kTaskExpandedId), SW_HIDE);
    // While OnInitDialog runs the window is not visible yet, so that call always takes the direct
    // way.
    if (animate && m_hWnd && ::IsWindowVisible(m_hWnd)) {
        m_animationLeft = delta;
        // About ten ticks of 25 ms: a distance of 50 gives steps of 5. At least 1, or the
        // animation of a small distance would never end.
        m_animationStep = std::max(1, delta / 10);
        m_animationSign = sign;
        ::SetTimer(m_hWnd, kAnimationTimer, 25, nullptr);
    } else {
        // A text in the footer is the lowest thing in the window, so there is nothing below it to
        // move.
        if (!inFooter) MoveBelow(m_expandedTop, sign * delta);
        ::ShowWindow(Control(kTaskExpandedId), m_expandedState ? SW_SHOWNA : SW_HIDE);
        RECT r;
        ::GetWindowRect(m_hWnd, &r);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + sign * delta,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    m_client.cy += sign * delta;
    ::SetFocus(Control(kTaskExpandoId));
    Notify(TDN_EXPANDO_BUTTON_CLICKED, m_expandedState ? 1 : 0);
}

// ---- Task dialog messages -----------------------------------------------------------------

LRESULT CXTaskDialog::OnTaskMessage(UINT m, WPARAM w, LPARAM l, BOOL&) {
    HWND progress = Control(kTaskProgressId);
    switch (m) {
        case TDM_CLICK_BUTTON: {
            // The click is posted, so the sender gets its answer before the dialog reacts. An id
            // without a control still goes out as a command and can end the dialog with that id.
            HWND b = Control(static_cast<int>(w));
            if (b) ::SetFocus(b);
            ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w), BN_CLICKED), reinterpret_cast<LPARAM>(b));
            return 0;
        }
        case TDM_SET_MARQUEE_PROGRESS_BAR: {
            if (!progress) return 0;
            LONG style = GetWindowLongW(progress, GWL_STYLE);
            style = w ? (style | PBS_MARQUEE) : (style & ~PBS_MARQUEE);
            SetWindowLongW(progress, GWL_STYLE, style);
            ::InvalidateRect(progress, nullptr, TRUE);
            return TRUE;
        }
        case TDM_SET_PROGRESS_BAR_STATE:
            return progress ? ::SendMessageW(progress, PBM_SETSTATE, w, 0) : 0;
        case TDM_SET_PROGRESS_BAR_RANGE:
            return progress ? ::SendMessageW(progress, PBM_SETRANGE, 0, l) : 0;
        case TDM_SET_PROGRESS_BAR_POS:
            return progress ? ::SendMessageW(progress, PBM_SETPOS, w, 0) : 0;
        case TDM_SET_PROGRESS_BAR_MARQUEE:
            return progress ? ::SendMessageW(progress, PBM_SETMARQUEE, w, l) : 0;
        case TDM_SET_ELEMENT_TEXT:
        case TDM_UPDATE_ELEMENT_TEXT: {
            // The order follows the TDE_ element numbers, with w as the index; anything above 3 is
            // refused before the table is read.
            static const int ids[] = {kTaskContentId, kTaskExpandedId, kTaskFooterId, kTaskMainInstructionId};
            if (w > 3) return 0;
            HWND element = Control(ids[w]);
            if (!element) return 0;
            // The text may again be a resource id. The control keeps the size that Layout gave it.
            const std::wstring text = Text(reinterpret_cast<PCWSTR>(l));
            ::SetWindowTextW(element, text.c_str());
            return 1;
        }
        case TDM_CLICK_RADIO_BUTTON: {
            HWND chosen = nullptr;
            // BM_SETCHECK does not clear the other buttons of a group, so each one is set
            // explicitly. An id that matches none leaves all of them unchecked.
            for (int r : m_radioIds) {
                HWND h = Control(r);
                const bool it = r == static_cast<int>(w);
                ::SendMessageW(h, BM_SETCHECK, it ? BST_CHECKED : BST_UNCHECKED, 0);
                if (it) chosen = h;
            }
            if (chosen) ::SetFocus(chosen);
            return 0;
        }
        case TDM_ENABLE_BUTTON:
        case TDM_ENABLE_RADIO_BUTTON:
            if (HWND b = Control(static_cast<int>(w))) ::EnableWindow(b, l != 0);
            return 0;
        case TDM_CLICK_VERIFICATION:
            if (HWND v = Control(kTaskVerificationId)) {
                ::SendMessageW(v, BM_SETCHECK, w ? BST_CHECKED : BST_UNCHECKED, 0);
                if (l) ::SetFocus(v);
            }
            return 0;
        case TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE: {
            HWND b = Control(static_cast<int>(w));
            // Command links and plain buttons are kept in separate lists, so both are searched for
            // the control's window.
            for (auto& link : m_links)
                if (link->m_hWnd == b) link->m_elevated = l != 0;
            for (auto& button : m_buttons)
                if (button->m_hWnd == b) button->m_elevated = l != 0;
            if (b) ::InvalidateRect(b, nullptr, TRUE);
            return 0;
        }
        case TDM_UPDATE_ICON: {
            const DWORD flags = static_cast<DWORD>(m_config->dwFlags);
            const bool main = w == TDIE_ICON_MAIN;
            if (!main && w != TDIE_ICON_FOOTER) return 0;
            // The size and the meaning of the value, handle or resource, follow the flags the
            // dialog was opened with.
            HICON icon = LoadTaskIcon(reinterpret_cast<PCWSTR>(l), main ? 32 : 16,
                                      flags & (main ? TDF_USE_HICON_MAIN : TDF_USE_HICON_FOOTER));
            HICON& slot = main ? m_mainIcon : m_footerIcon;
            bool& own = main ? m_ownMainIcon : m_ownFooterIcon;
            for (auto& s : m_icons)
                if (::GetDlgCtrlID(s->m_hWnd) == (main ? kTaskMainIconId : kTaskFooterIconId)) s->SetIcon(icon);
            // The old icon goes only after the control has the new one, so no control is left
            // showing a destroyed handle. The new icon then belongs to this object and is
            // destroyed in the destructor.
            if (own && slot) DestroyIcon(slot);
            slot = icon;
            own = icon != nullptr;
            return 0;
        }
        default:
            return 0;  // TDM_NAVIGATE_PAGE and the gaps: not supported
    }
}
