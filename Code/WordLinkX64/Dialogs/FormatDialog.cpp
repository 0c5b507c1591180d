// The format dialog and its three pages, and the font lists they offer.

#include "Code/WordLinkX64/Dialogs/FormatDialog.h"

#include <cmath>
#include <filesystem>
#include <vector>
#include <cwchar>
#include <cwctype>
#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>

#include "Code/WordLinkX64/Dialogs/AddinDialogs.h"
#include "Common/Fonts/FontFamilies.h"
#include "Header/CiteForge/FontSizes.h"
#include "Header/CiteForge/StyleFile.h"
#include "Header/CiteForge/StyleText.h"
#include "Platform/Controls/AtlCtrls.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Path.h"
#include "Platform/Gdi/GdiText.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

// A default style is a few kilobytes; anything of megabytes is not one.
constexpr std::uintmax_t kMaxDefaultStyleBytes = 4u * 1024 * 1024;

void Fill(HWND combo, const std::set<std::wstring>& names) {
    for (const std::wstring& n : names) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
}

void FillSizes(HWND combo) {
    for (int i = 0; i <= 30; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FontSizeName(i).c_str()));
}

std::wstring ComboText(HWND combo) {
    const int at = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (at < 0) return L"";
    std::wstring text(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// Selects the first entry beginning with `name` without regard to case; a name no entry
// begins with is added (the sorted list keeps it in its place) so that a store keeps it.
void SelectFace(HWND combo, const std::wstring& name) {
    if (name.empty()) return;
    int at = static_cast<int>(SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())));
    if (at < 0) at = static_cast<int>(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void SelectExact(HWND combo, const std::wstring& text) {
    const int at =
        static_cast<int>(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())));
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

std::wstring ItemText(HWND page, int id) {
    HWND h = GetDlgItem(page, id);
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

HWND Item(HWND page, int id) { return GetDlgItem(page, id); }

}  // namespace

std::shared_ptr<const std::set<std::wstring>> GetFontFaceNames(int kind) {
    static std::mutex lock;
    static std::map<int, std::shared_ptr<const std::set<std::wstring>>> sets;
    std::lock_guard<std::mutex> hold(lock);
    auto& set = sets[kind];
    if (!set) {
        set = std::make_shared<const std::set<std::wstring>>(vemo::fonts::CollectFaceNames(static_cast<unsigned>(kind)));
    }
    return set;
}

std::wstring FontSizeName(int index) { return index >= 0 && index <= 30 ? citeforge::FontSizeName(index) : L""; }

// ---- Reference system -----------------------------------------------------------------------

LRESULT CRefStyle::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    HWND list = Item(m_hWnd, 240);
    SendMessageW(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"作者出版年制"));
    SendMessageW(list, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(L"顺序编码制"));
    LoadFromStyle();
    return TRUE;
}

void CRefStyle::LoadFromStyle() {
    const int system = m_style && m_style->has_common_info() ? m_style->common_info().reference_type() : 0;
    SendMessageW(Item(m_hWnd, 240), CB_SETCURSEL, system == literalstyle::RS_NUMERIC_REFERENCES_METHOD ? 1 : 0, 0);
}

int CRefStyle::SaveToStyle() {
    if (!m_style) return 1;
    const int at = static_cast<int>(SendMessageW(Item(m_hWnd, 240), CB_GETCURSEL, 0, 0));
    m_style->mutable_common_info()->set_reference_type(at == 1 ? literalstyle::RS_NUMERIC_REFERENCES_METHOD
                                                               : literalstyle::RS_AUTHORS_PUBLISHING_YEAR);
    CompleteForSystem(*m_style, m_defaultStylePath.empty() ? citeforge::DefaultStylePath(L"国标7714-2005.els")
                                                           : m_defaultStylePath,
                      at != 1);
    return 1;
}

bool CRefStyle::ReadDefaultStyleFile(const std::wstring& path, literalstyle::Style& into) {
    into.Clear();
    if (path.empty()) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(vemo::platform::NativePath(path), ec);
    if (ec || size > kMaxDefaultStyleBytes) return false;
    return citeforge::ReadStyleFile(path, into);
}

void CRefStyle::CompleteForSystem(literalstyle::Style& style, const std::wstring& defaultPath, bool authorYear) {
    literalstyle::Style defaults;
    enum { kUnread, kRead, kFailed } state = kUnread;
    const auto read = [&] {
        if (state == kUnread) state = ReadDefaultStyleFile(defaultPath, defaults) ? kRead : kFailed;
        return state == kRead;
    };
    if (authorYear) {
        std::vector<std::string> missing;
        for (const std::string& language : style.common_info().language()) {
            bool found = false;
            for (const auto& entry : style.author_year_in_text()) found = found || entry.language() == language;
            if (!found) missing.push_back(language);
        }
        if (!missing.empty()) {
            if (!read()) return;
            for (const std::string& language : missing)
                for (const auto& entry : defaults.author_year_in_text())
                    if (entry.language() == language) {
                        *style.add_author_year_in_text() = entry;
                        break;
                    }
        }
    }
    for (auto& list : *style.mutable_reference_list()) {
        literalstyle::Template* target = authorYear ? list.mutable_template_author_year() : list.mutable_template_order();
        if (target->edit_group_member_size() > 0) continue;
        if (!read()) return;
        for (const auto& known : defaults.reference_list())
            if (known.language() == list.language()) {
                *target = authorYear ? known.template_author_year() : known.template_order();
                break;
            }
    }
}

// ---- Reference list and title ---------------------------------------------------------------

bool CRefFormat::ParseNumber(const std::wstring& input, double low, double high, double* value) {
    const std::wstring text = input.substr(0, 31);
    size_t at = 0;
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t')) ++at;
    if (at == text.size()) return false;
    // A decimal number only: wcstod would also take hexadecimal, "inf" and "nan".
    for (size_t i = at; i < text.size() && text[i] != L' ' && text[i] != L'\t'; ++i)
        if (!std::iswdigit(text[i]) && !std::wcschr(L"+-.eE", text[i])) return false;
    wchar_t* end = nullptr;
    const double v = std::wcstod(text.c_str() + at, &end);
    if (end == text.c_str() + at || !std::isfinite(v)) return false;
    if (v == 0 && text[at] != L'0') return false;
    for (const wchar_t* p = end; *p; ++p)
        if (*p != L' ' && *p != L'\t') return false;
    if (v < low || v > high) return false;
    *value = v;
    return true;
}

void CRefFormat::ShowNumber(int id, double value) {
    SetDlgItemTextW(m_hWnd, id, vemo::text::FormatW(L"%.*g", 6, value).c_str());
}

LRESULT CRefFormat::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    vemo::platform::window::ExecuteDialogInit(m_hWnd, ModuleInstance(), MAKEINTRESOURCEW(IDD));
    const auto chinese = GetFontFaceNames(1), western = GetFontFaceNames(2), both = GetFontFaceNames(-1);
    Fill(Item(m_hWnd, 212), *both);
    Fill(Item(m_hWnd, 204), *western);
    Fill(Item(m_hWnd, 205), *chinese);
    FillSizes(Item(m_hWnd, 223));
    FillSizes(Item(m_hWnd, 206));
    // The formatting bar 10 pixels right of the heading's size list, at its top.
    m_toolbar = vemo::platform::controls::CreateToolbarFromResource(m_hWnd, ModuleInstance(), 142, FALSE,
                                                                    ATL_SIMPLE_TOOLBAR_PANE_STYLE, ATL_IDW_TOOLBAR);
    RECT sizes{}, frame{}, faces{};
    const auto place = [&](int id, RECT& r) {
        ::GetWindowRect(Item(m_hWnd, id), &r);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    };
    place(223, sizes);
    place(229, frame);
    place(212, faces);
    if (m_toolbar) {
        SIZE most{};
        SendMessageW(m_toolbar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&most));
        // Above the heading's frame, which covers it.
        ::SetWindowPos(m_toolbar, HWND_TOP, sizes.right + 10, sizes.top, most.cx, most.cy, SWP_NOACTIVATE);
    }
    // The heading box inside the heading's frame, below its font list.
    m_heading = CreateWindowExW(0, RICHEDIT_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL,
                                frame.left + 10, faces.bottom + 10, frame.right - frame.left - 20,
                                frame.bottom - 10 - (faces.bottom + 10), m_hWnd, reinterpret_cast<HMENU>(321), ModuleInstance(),
                                nullptr);
    if (m_heading) ::ShowWindow(m_heading, SW_SHOW);
    FrameGroupBoxes(m_hWnd);
    LoadFromStyle();
    return TRUE;
}

// Applies the parts `mask` of the format to the whole heading.
void CRefFormat::ApplyHeading(DWORD mask, const CHARFORMAT2W& format) {
    if (!m_heading) return;
    CHARFORMAT2W f = format;
    f.cbSize = sizeof(f);
    f.dwMask = mask;
    SendMessageW(m_heading, EM_SETSEL, 0, -1);
    SendMessageW(m_heading, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
}

// Aligns the heading (PA_LEFT, PA_RIGHT, anything else centred) and checks exactly its button.
void CRefFormat::AlignHeading(int alignment) {
    const int command = alignment == literalstyle::PA_LEFT ? 32768 : alignment == literalstyle::PA_RIGHT ? 32770 : 32769;
    for (int c = 32768; c <= 32770; ++c) SendMessageW(m_toolbar, TB_CHECKBUTTON, static_cast<WPARAM>(c), c == command);
    if (!m_heading) return;
    PARAFORMAT2 p{};
    p.cbSize = sizeof(p);
    p.dwMask = PFM_ALIGNMENT;
    p.wAlignment = static_cast<WORD>(command == 32768 ? PFA_LEFT : command == 32770 ? PFA_RIGHT : PFA_CENTER);
    SendMessageW(m_heading, EM_SETSEL, 0, -1);
    SendMessageW(m_heading, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&p));
}

// Twips of a size in points (10.5 points: 210).
static LONG Twips(float points) { return static_cast<LONG>(std::lround(points * 20.0)); }

static void SetFace(CHARFORMAT2W& format, const std::wstring& face) {
    const std::wstring cut = face.substr(0, LF_FACESIZE - 1);
    std::fill(std::begin(format.szFaceName), std::end(format.szFaceName), L'\0');
    std::copy(cut.begin(), cut.end(), format.szFaceName);
}

void CRefFormat::LoadTitle() {
    const auto& title = m_style->ref_title_layout();
    const auto& font = title.font();
    CHARFORMAT2W f{};
    SetFace(f, citeforge::StyleText(font.name()));
    f.yHeight = Twips(font.size());
    f.dwEffects = (font.bold() ? CFE_BOLD : 0) | (font.italic() ? CFE_ITALIC : 0) | (font.underline() ? CFE_UNDERLINE : 0);
    f.bCharSet = DEFAULT_CHARSET;
    f.crTextColor = RGB(0, 0, 0);
    SendMessageW(m_toolbar, TB_CHECKBUTTON, 32771, font.bold());
    SendMessageW(m_toolbar, TB_CHECKBUTTON, 32772, font.italic());
    SendMessageW(m_toolbar, TB_CHECKBUTTON, 32773, font.underline());
    SelectExact(Item(m_hWnd, 223), citeforge::FontNameFromSize(font.size()));
    if (m_heading) {
        SetWindowTextW(m_heading, L"");
        ApplyHeading(CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_CHARSET | CFM_COLOR, f);
        SendMessageW(m_heading, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(citeforge::StyleText(title.name()).c_str()));
    }
    SelectFace(Item(m_hWnd, 212), citeforge::StyleText(font.name()));
    AlignHeading(title.paragraph().alignment());
}

LRESULT CRefFormat::OnTitleFontChange(WORD, WORD, HWND, BOOL&) {
    const std::wstring face = ComboText(Item(m_hWnd, 212));
    if (face.empty() || !m_style) return 0;
    CHARFORMAT2W f{};
    SetFace(f, face);
    ApplyHeading(CFM_FACE, f);
    m_style->mutable_ref_title_layout()->mutable_font()->set_name(citeforge::ToStyleText(face));
    return 0;
}

LRESULT CRefFormat::OnTitleSizeChange(WORD, WORD, HWND, BOOL&) {
    const std::wstring name = ComboText(Item(m_hWnd, 223));
    if (name.empty() || !m_style) return 0;
    const float points = citeforge::FontSizeFromName(name);
    CHARFORMAT2W f{};
    f.yHeight = Twips(points);
    ApplyHeading(CFM_SIZE, f);
    m_style->mutable_ref_title_layout()->mutable_font()->set_size(points);
    return 0;
}

LRESULT CRefFormat::OnToolbarCommand(WORD, WORD command, HWND, BOOL&) {
    if (!m_style) return 0;
    auto* title = m_style->mutable_ref_title_layout();
    if (command <= 32770) {
        const auto alignment = command == 32768 ? literalstyle::PA_LEFT : command == 32769 ? literalstyle::PA_CENTER
                                                                                            : literalstyle::PA_RIGHT;
        title->mutable_paragraph()->set_alignment(alignment);
        AlignHeading(alignment);
        return 0;
    }
    auto* font = title->mutable_font();
    bool on = false;
    DWORD mask = 0, effect = 0;
    if (command == 32771) font->set_bold(on = !font->bold()), mask = CFM_BOLD, effect = CFE_BOLD;
    if (command == 32772) font->set_italic(on = !font->italic()), mask = CFM_ITALIC, effect = CFE_ITALIC;
    if (command == 32773) font->set_underline(on = !font->underline()), mask = CFM_UNDERLINE, effect = CFE_UNDERLINE;
    SendMessageW(m_toolbar, TB_CHECKBUTTON, command, on);
    CHARFORMAT2W f{};
    f.dwEffects = on ? effect : 0;
    ApplyHeading(mask, f);
    return 0;
}

void CRefFormat::LoadFromStyle() {
    if (!m_style) return;
    LoadTitle();
    const auto& list = m_style->ref_list_layout();
    SelectFace(Item(m_hWnd, 204), citeforge::StyleText(list.english_font().name()));
    SelectFace(Item(m_hWnd, 205), citeforge::StyleText(list.chinese_font().name()));
    SelectExact(Item(m_hWnd, 206), citeforge::FontNameFromSize(list.english_font().size()));
    const auto& p = list.paragraph();
    m_firstLine = p.first_line_indent().char_value();
    m_hanging = p.hanging_indent().char_value();
    // Below 0 none, 0 hanging, any other value first line; both indents are kept.
    const int special = p.hanging_indent_type() < 0 ? 0 : p.hanging_indent_type() == 0 ? 1 : 2;
    SendMessageW(Item(m_hWnd, 213), CB_SETCURSEL, static_cast<WPARAM>(special), 0);
    ::EnableWindow(Item(m_hWnd, 207), special != 0);
    ShowNumber(207, special == 1 ? m_hanging : special == 2 ? m_firstLine : 0);
    const int kind = static_cast<int>(p.line_spacing().type());
    SendMessageW(Item(m_hWnd, 210), CB_SETCURSEL, static_cast<WPARAM>(kind >= 0 && kind <= 5 ? kind : 0), 0);
    ::ShowWindow(Item(m_hWnd, 236), kind == 3 || kind == 4 ? SW_SHOW : SW_HIDE);
    ShowNumber(211, p.line_spacing().value());
    ShowNumber(208, p.space_before().line_value());
    ShowNumber(209, p.space_after().line_value());
}

int CRefFormat::SaveToStyle() {
    if (!m_style) return 1;
    struct Check {
        int id;
        double low, high, value;
    } checks[] = {{207, 0, 316.8, 0}, {211, 0, 132, 0}, {208, -0.2, 316.8, 0}, {209, -0.2, 316.8, 0}};
    for (Check& c : checks) {
        if (!ParseNumber(ItemText(m_hWnd, c.id), c.low, c.high, &c.value)) {
            MessageBeep(static_cast<UINT>(-1));
            SetFocus(Item(m_hWnd, c.id));
            return 0;
        }
    }
    auto* title = m_style->mutable_ref_title_layout();
    auto* list = m_style->mutable_ref_list_layout();
    if (m_heading) {
        std::wstring heading(static_cast<size_t>(GetWindowTextLengthW(m_heading)) + 1, L'\0');
        heading.resize(static_cast<size_t>(GetWindowTextW(m_heading, heading.data(), static_cast<int>(heading.size()))));
        title->set_name(citeforge::ToStyleText(heading));
    }
    const std::wstring titleFace = ComboText(Item(m_hWnd, 212));
    if (!titleFace.empty()) title->mutable_font()->set_name(citeforge::ToStyleText(titleFace));
    const std::wstring titleSize = ComboText(Item(m_hWnd, 223));
    if (!titleSize.empty()) title->mutable_font()->set_size(citeforge::FontSizeFromName(titleSize));
    const std::wstring west = ComboText(Item(m_hWnd, 204)), chinese = ComboText(Item(m_hWnd, 205));
    if (!west.empty()) list->mutable_english_font()->set_name(citeforge::ToStyleText(west));
    if (!chinese.empty()) list->mutable_chinese_font()->set_name(citeforge::ToStyleText(chinese));
    const std::wstring size = ComboText(Item(m_hWnd, 206));
    if (!size.empty()) {
        list->mutable_english_font()->set_size(citeforge::FontSizeFromName(size));
        list->mutable_chinese_font()->set_size(citeforge::FontSizeFromName(size));
    }
    auto* p = list->mutable_paragraph();
    const int special = std::max(0, static_cast<int>(SendMessageW(Item(m_hWnd, 213), CB_GETCURSEL, 0, 0)));
    if (special == 1) m_hanging = checks[0].value;
    if (special == 2) m_firstLine = checks[0].value;
    p->mutable_first_line_indent()->set_type(literalstyle::UT_CHAR);
    p->mutable_first_line_indent()->set_char_value(static_cast<float>(m_firstLine));
    p->mutable_hanging_indent()->set_type(literalstyle::UT_CHAR);
    p->mutable_hanging_indent()->set_char_value(static_cast<float>(m_hanging));
    p->set_hanging_indent_type(special - 1);
    const int kind = static_cast<int>(SendMessageW(Item(m_hWnd, 210), CB_GETCURSEL, 0, 0));
    p->mutable_line_spacing()->set_type(static_cast<literalstyle::LineSpacingType>(kind >= 0 && kind <= 5 ? kind : 0));
    p->mutable_line_spacing()->set_value(static_cast<float>(checks[1].value));
    p->mutable_space_before()->set_type(literalstyle::UT_LINE);
    p->mutable_space_before()->set_line_value(static_cast<float>(checks[2].value));
    p->mutable_space_after()->set_type(literalstyle::UT_LINE);
    p->mutable_space_after()->set_line_value(static_cast<float>(checks[3].value));
    return 1;
}

LRESULT CRefFormat::OnSpecialIndentChange(WORD, WORD, HWND, BOOL&) {
    const int special = static_cast<int>(SendMessageW(Item(m_hWnd, 213), CB_GETCURSEL, 0, 0));
    ::EnableWindow(Item(m_hWnd, 207), special != 0);
    ShowNumber(207, special == 1 ? m_hanging : special == 2 ? m_firstLine : 0);
    return 0;
}

LRESULT CRefFormat::OnLineSpacingKindChange(WORD, WORD, HWND, BOOL&) {
    const int kind = static_cast<int>(SendMessageW(Item(m_hWnd, 210), CB_GETCURSEL, 0, 0));
    ::ShowWindow(Item(m_hWnd, 236), kind == 3 || kind == 4 ? SW_SHOW : SW_HIDE);
    return 0;
}

// A spin button steps its edit: spaces by 0.5 line (-0.2 at the least), the special indent by
// 0.5 character, the line spacing by 0.25 (multiple) or 1 point; the value snaps to the step.
LRESULT CRefFormat::OnDeltaPos(int id, NMHDR* header, BOOL&) {
    auto* change = reinterpret_cast<NMUPDOWN*>(header);
    int edit = 0, step = 50;
    long low = 0;
    if (id == 224 || id == 225) {
        edit = id == 224 ? 208 : 209;
        low = -20;
    } else if (id == 228) {
        const int special = static_cast<int>(SendMessageW(Item(m_hWnd, 213), CB_GETCURSEL, 0, 0));
        if (special != 1 && special != 2) return 1;
        edit = 207;
    } else if (id == 227) {
        HWND kinds = Item(m_hWnd, 210);
        int kind = static_cast<int>(SendMessageW(kinds, CB_GETCURSEL, 0, 0));
        if (kind >= 0 && kind <= 2) {
            SendMessageW(kinds, CB_SETCURSEL, 5, 0);
            kind = 5;
        }
        edit = 211;
        step = kind == 5 ? 25 : 100;
    } else {
        return 0;
    }
    double value = 0;
    ParseNumber(ItemText(m_hWnd, edit), -1e9, 1e9, &value);
    long v = std::lround(value * 100);
    v -= v % step;
    v = change->iDelta < 0 ? v + step : v - step;
    v = std::max(low, std::min(31680L, v));
    const double result = v / 100.0;
    ShowNumber(edit, result);
    if (id == 228) {
        const int special = static_cast<int>(SendMessageW(Item(m_hWnd, 213), CB_GETCURSEL, 0, 0));
        (special == 1 ? m_hanging : m_firstLine) = result;
    }
    return 1;
}

// ---- In-text citations ----------------------------------------------------------------------

LRESULT CContentRefFormat::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    Fill(Item(m_hWnd, 241), *GetFontFaceNames(2));
    Fill(Item(m_hWnd, 242), *GetFontFaceNames(1));
    FillSizes(Item(m_hWnd, 243));
    LoadFromStyle();
    ::ShowWindow(Item(m_hWnd, 243), SW_HIDE);
    ::ShowWindow(Item(m_hWnd, 244), SW_HIDE);
    return TRUE;
}

void CContentRefFormat::LoadFromStyle() {
    if (!m_style) return;
    const auto& format = m_style->citation_format();
    const std::wstring west = citeforge::StyleText(format.west_font());
    const std::wstring chinese = citeforge::StyleText(format.chinese_font());
    SelectFace(Item(m_hWnd, 241), west.empty() ? L"Times New Roman" : west);
    SelectFace(Item(m_hWnd, 242), chinese.empty() ? L"宋体" : chinese);
    CheckDlgButton(m_hWnd, 244, format.using_font_size() ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(Item(m_hWnd, 243), !format.using_font_size());
    // A size the table does not name shows (and is stored as) 10.
    HWND sizes = Item(m_hWnd, 243);
    SelectExact(sizes, citeforge::FontNameFromSize(static_cast<float>(format.font_size())));
    if (SendMessageW(sizes, CB_GETCURSEL, 0, 0) < 0) SelectExact(sizes, L"10");
    const bool numeric = m_style->common_info().reference_type() != 0;
    ::ShowWindow(Item(m_hWnd, 245), numeric ? SW_SHOW : SW_HIDE);
    CheckDlgButton(m_hWnd, 245, format.foramt_super_script() ? BST_CHECKED : BST_UNCHECKED);
}

int CContentRefFormat::SaveToStyle() {
    if (!m_style) return 1;
    auto* format = m_style->mutable_citation_format();
    format->set_west_font(citeforge::ToStyleText(ComboText(Item(m_hWnd, 241))));
    format->set_chinese_font(citeforge::ToStyleText(ComboText(Item(m_hWnd, 242))));
    const std::wstring size = ComboText(Item(m_hWnd, 243));
    format->set_font_size(static_cast<int64_t>(size.empty() ? 10 : citeforge::FontSizeFromName(size)));
    format->set_foramt_super_script(IsDlgButtonChecked(m_hWnd, 245) == BST_CHECKED);
    return 1;
}

LRESULT CContentRefFormat::OnUseContextSize(WORD, WORD, HWND, BOOL&) {
    const bool use = IsDlgButtonChecked(m_hWnd, 244) == BST_CHECKED;
    ::EnableWindow(Item(m_hWnd, 243), !use);
    if (m_style) m_style->mutable_citation_format()->set_using_font_size(use);
    return 0;
}

// ---- The dialog -----------------------------------------------------------------------------

HWND CStyleDlg::PageWindow(int index) {
    return index == 0 ? m_refStyle.m_hWnd : index == 1 ? m_refFormat.m_hWnd : m_contentFormat.m_hWnd;
}

LRESULT CStyleDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_tab = GetDlgItem(m_hWnd, 239);
    RECT area{};
    ::GetWindowRect(m_tab, &area);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    area.left += 1;
    area.right -= 1;
    area.bottom -= 1;
    area.top += 25;
    m_refStyle.m_style = m_refFormat.m_style = m_contentFormat.m_style = &m_workStyle;
    m_refStyle.m_defaultStylePath = m_defaultStylePath;
    const wchar_t* labels[] = {L"著录格式", L"文后参考文献", L"文中引文"};
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(labels[i]);
        SendMessageW(m_tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        if (i == 0) m_refStyle.Create(m_hWnd);
        if (i == 1) m_refFormat.Create(m_hWnd);
        if (i == 2) m_contentFormat.Create(m_hWnd);
    }
    for (int i = 0; i < 3; ++i) {
        HWND page = PageWindow(i);
        ::SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOACTIVATE);
        ::ShowWindow(page, i == 0 ? SW_SHOW : SW_HIDE);
    }
    SendMessageW(m_tab, TCM_SETCURSEL, 0, 0);
    CenterOverOwner(m_hWnd);
    return TRUE;
}

void CStyleDlg::ShowTab(int index) {
    if (index < 0 || index > 2) return;
    SendMessageW(m_tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    // The others are stored first, so the shown page sees their choices.
    if (index != 0) m_refStyle.SaveToStyle();
    if (index != 1) m_refFormat.SaveToStyle();
    if (index != 2) m_contentFormat.SaveToStyle();
    if (index == 0) m_refStyle.LoadFromStyle();
    if (index == 1) m_refFormat.LoadFromStyle();
    if (index == 2) m_contentFormat.LoadFromStyle();
    ShowPage(index);
}

void CStyleDlg::ShowPage(int index) {
    for (int i = 0; i < 3; ++i) ::ShowWindow(PageWindow(i), i == index ? SW_SHOW : SW_HIDE);
    // The tab's panel lies under the page: the page paints again over it.
    RedrawWindow(PageWindow(index), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

LRESULT CStyleDlg::OnTabSelChange(int id, NMHDR*, BOOL& handled) {
    if (id != 239) {
        handled = FALSE;
        return 0;
    }
    ShowTab(static_cast<int>(SendMessageW(m_tab, TCM_GETCURSEL, 0, 0)));
    return 0;
}

LRESULT CStyleDlg::OnOK(WORD, WORD, HWND, BOOL&) {
    m_refStyle.SaveToStyle();
    if (!m_refFormat.SaveToStyle()) {
        SendMessageW(m_tab, TCM_SETCURSEL, 1, 0);
        ShowPage(1);
        return 0;
    }
    if (!m_contentFormat.SaveToStyle()) {
        SendMessageW(m_tab, TCM_SETCURSEL, 2, 0);
        ShowPage(2);
        return 0;
    }
    EndDialog(IDOK);
    return 0;
}

LRESULT CStyleDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
    m_workStyle.Clear();
    EndDialog(IDCANCEL);
    return 0;
}

}  // namespace wordlink
