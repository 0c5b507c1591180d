// The name-format panel: one table per mode for the name order and the letter case, each row
// the fields it stands for.

#include "Code/ShapeCraft/NameFormatPanel.h"

namespace shapecraft {
namespace {

enum : int { kOrder = 204, kCase = 205, kInitials = 206, kInitialsLabel = 227, kCaseLabel = 228 };

struct OrderRow {
    const wchar_t* text;
    bool onlyFamily, familyFirst, separated;
};
const OrderRow kWesternOrder[] = {
    {L"名 姓", false, false, false},
    {L"姓,名", false, true, true},
    {L"姓 名", false, true, false},
    {L"仅有姓氏", true, false, false},
};
const OrderRow kPinyinOrder[] = {
    {L"名 姓", false, false, false},
    {L"姓 名", false, true, false},
    {L"仅有姓氏", true, false, false},
};

struct CaseRow {
    const wchar_t* text;
    literalstyle::WestSpellFormat last;
    literalstyle::FirstNameSpellFormat first;  // mode 1 only
};
const CaseRow kWesternCase[] = {
    {L"大小写不变", literalstyle::WSF_KEEPOLD, literalstyle::FNSF_KEEPOLD},
    {L"首字母大写", literalstyle::WSF_SENTENCE_FIRST_LETTER_CAP, literalstyle::FNSF_KEEPOLD},
    {L"全部大写", literalstyle::WSF_ALL_LETTER_CAP, literalstyle::FNSF_KEEPOLD},
};
const CaseRow kPinyinCase[] = {
    {L"大小写不变", literalstyle::WSF_KEEPOLD, literalstyle::FNSF_KEEPOLD},
    {L"姓名首字母大写", literalstyle::WSF_SENTENCE_FIRST_LETTER_CAP, literalstyle::FNSF_FIRST_CAP},
    {L"全部大写", literalstyle::WSF_ALL_LETTER_CAP, literalstyle::FNSF_CAP_ALL},
    {L"姓全部大写，名首字母大写", literalstyle::WSF_ALL_LETTER_CAP, literalstyle::FNSF_FIRST_CAP},
};

template <size_t N>
void Fill(HWND list, const OrderRow (&rows)[N]) {
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const auto& r : rows) ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.text));
}
template <size_t N>
void Fill(HWND list, const CaseRow (&rows)[N]) {
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const auto& r : rows) ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.text));
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgNameFormat, CDialog)
ON_MESSAGE(WMU_REPAINT_BOXES, &CDlgNameFormat::OnRepaintBoxes)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BOOL CDlgNameFormat::CreateIn(CWnd* page, int box) {
    if (!Create(151, page)) return FALSE;
    RECT r{};
    ::GetWindowRect(::GetDlgItem(page->m_hWnd, box), &r);
    page->ScreenToClient(&r);
    MoveWindow(r.left + 5, r.top + 25, (r.right - r.left) - 10, (r.bottom - r.top) - 50, FALSE);
    return TRUE;
}

void CDlgNameFormat::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, kOrder, m_order);
    DDX_CBIndex(pDX, kCase, m_case);
    if (m_mode == 0) DDX_CBIndex(pDX, kInitials, m_initials);
}

void CDlgNameFormat::SetMode(int mode) {
    m_mode = mode == 1 ? 1 : 0;
    const int show = m_mode == 0 ? SW_SHOW : SW_HIDE;
    ::ShowWindow(::GetDlgItem(m_hWnd, kInitialsLabel), show);
    ::ShowWindow(::GetDlgItem(m_hWnd, kInitials), show);
    HWND order = ::GetDlgItem(m_hWnd, kOrder), letterCase = ::GetDlgItem(m_hWnd, kCase);
    const literalstyle::NameFormat& f = m_format ? *m_format : literalstyle::NameFormat::default_instance();
    if (m_mode == 0) {
        Fill(order, kWesternOrder);
        Fill(letterCase, kWesternCase);
        ::SetDlgItemTextW(m_hWnd, kCaseLabel, L"作者姓大小写：");
        const int first = static_cast<int>(f.firstname_format());
        m_initials = first >= 0 && first <= 3 ? first : -1;
        m_order = f.only_family_name() ? 3 : f.family_name_first() ? (f.name_separtor_name() ? 1 : 2) : 0;
        m_case = f.lastname_format() == literalstyle::WSF_ALL_LETTER_CAP            ? 2
                 : f.lastname_format() == literalstyle::WSF_SENTENCE_FIRST_LETTER_CAP ? 1
                                                                                     : 0;
    } else {
        Fill(order, kPinyinOrder);
        Fill(letterCase, kPinyinCase);
        ::SetDlgItemTextW(m_hWnd, kCaseLabel, L"      大小写：");
        m_order = f.only_family_name() ? 2 : f.family_name_first() ? 1 : 0;
        m_case = 0;
        for (int i = 0; i < 4; ++i)
            if (kPinyinCase[i].last == f.lastname_format() && kPinyinCase[i].first == f.firstname_format()) m_case = i;
    }
    UpdateData(FALSE);
}

BOOL CDlgNameFormat::Save() {
    if (!UpdateData(TRUE)) return FALSE;
    if (!m_format) return TRUE;
    if (m_mode == 0) {
        if (m_order >= 0 && m_order < 4) {
            m_format->set_only_family_name(kWesternOrder[m_order].onlyFamily);
            m_format->set_family_name_first(kWesternOrder[m_order].familyFirst);
            m_format->set_name_separtor_name(kWesternOrder[m_order].separated);
        }
        if (m_case >= 0 && m_case < 3) m_format->set_lastname_format(kWesternCase[m_case].last);
        if (m_initials >= 0 && m_initials <= 3) m_format->set_firstname_format(static_cast<literalstyle::FirstNameSpellFormat>(m_initials));
    } else {
        if (m_order >= 0 && m_order < 3) {
            m_format->set_only_family_name(kPinyinOrder[m_order].onlyFamily);
            m_format->set_family_name_first(kPinyinOrder[m_order].familyFirst);
            if (!m_format->has_name_separtor_name()) m_format->set_name_separtor_name(false);
        }
        if (m_case >= 0 && m_case < 4) {
            m_format->set_lastname_format(kPinyinCase[m_case].last);
            m_format->set_firstname_format(kPinyinCase[m_case].first);
        }
    }
    return TRUE;
}

LRESULT CDlgNameFormat::OnRepaintBoxes(WPARAM, LPARAM) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::InvalidateRect(::GetDlgItem(m_hWnd, kCase), nullptr, TRUE);
    ::InvalidateRect(::GetDlgItem(m_hWnd, kInitials), nullptr, TRUE);
    return 0;
}

HBRUSH CDlgNameFormat::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
    if (kind != CTLCOLOR_STATIC || !m_transparent || !m_background || !control) return reinterpret_cast<HBRUSH>(Default());
    ::SetBkMode(dc->m_hDC, TRANSPARENT);
    return GetTabBodyBrush(m_background);
}

}  // namespace shapecraft
