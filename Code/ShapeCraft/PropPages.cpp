// The page factory and what the pages share: the reference list of a language, the tab body
// brush and the style's text conversion.

#include "Code/ShapeCraft/Pages.h"
#include "Code/ShapeCraft/TabbedPage.h"

namespace shapecraft {

literalstyle::ReferenceList* IPropInterface::FindRefList(const std::string& language) {
    if (!m_style) return nullptr;
    for (auto& list : *m_style->mutable_reference_list())
        if (list.language() == language) return &list;
    return nullptr;
}

namespace {

// A page whose editing is not offered yet: an empty child dialog that validates and keeps the
// style as it is.
class CEmptyPage : public CPropPage<CDialog> {
public:
    using CPropPage::CPropPage;
};

template <class P>
std::shared_ptr<IPropInterface> Make(UINT templateId) {
    return std::make_shared<P>(templateId);
}

struct FactoryEntry {
    const char* name;
    std::shared_ptr<IPropInterface> (*make)();
};

// In the order the names are compared.
const FactoryEntry kFactory[] = {
    {"CDlgGeneral", [] { return MakeGeneralPage(); }},
    {"CDlgLostItem", [] { return MakeLostItemPage(); }},
    {"CDlgQuotationCommon", [] { return MakeQuotationCommonPage(); }},
    {"CTemplateDlg", [] { return MakeTemplatePage(); }},
    {"CDlgQuotationAuthorFormat", [] { return MakeQuotationAuthorPage(); }},
    {"CDlgQuotationAuthorPinYinFormat", [] { return MakePinyinNamePage(); }},
    {"CDlgReferenceDateFormat", [] { return Make<CEmptyPage>(147); }},
    {"CDlgReferenceNumberFormat", [] { return Make<CEmptyPage>(149); }},
    {"CDlgReferencesAuthorFormat", [] { return Make<CEmptyPage>(139); }},
    {"CDlgReferencesEnJournalFormat", [] { return Make<CEmptyPage>(143); }},
    {"CDlgReferencesFormat", [] { return Make<CEmptyPage>(138); }},
    {"CDlgReferenceSortFormat", [] { return Make<CEmptyPage>(148); }},
    {"CDlgReferencesPageFormat", [] { return Make<CEmptyPage>(146); }},
    {"CDlgReferenceVersionFormat", [] { return Make<CEmptyPage>(150); }},
    {"CReviewDlg", [] { return MakeReviewPage(); }},
    {"CDlgQuotation", [] { return MakeQuotationPage(); }},
};

}  // namespace

std::shared_ptr<IPropInterface> CreatePropPage(const std::string& className, literalstyle::Style* style) {
    for (const auto& entry : kFactory) {
        if (className != entry.name) continue;
        auto page = entry.make();
        page->m_style = style;
        return page;
    }
    return nullptr;
}

HBRUSH GetTabBodyBrush(HWND) { return GetSysColorBrush(COLOR_BTNFACE); }

BEGIN_MESSAGE_MAP(CLanguageTabPage, CDialog)
ON_NOTIFY(TCN_SELCHANGE, CLanguageTabPage::kTab, &CLanguageTabPage::OnTabChange)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void CLanguageTabPage::AddLanguageTabs() {
    HWND tab = ::GetDlgItem(m_hWnd, kTab);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(L"中文");
    ::SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.pszText = const_cast<LPWSTR>(L"English");
    ::SendMessageW(tab, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&item));
    ::SendMessageW(tab, TCM_SETCURSEL, 0, 0);
    m_tab = 0;
}

void CLanguageTabPage::OnTabChange(NMHDR*, LRESULT* result) {
    SaveTab(m_tab);
    m_tab = ::SendDlgItemMessageW(m_hWnd, kTab, TCM_GETCURSEL, 0, 0) == 1 ? 1 : 0;
    LoadTab(m_tab);
    *result = 0;
}

// The body brush is solid here (no visual styles), so its origin does not matter.
HBRUSH CLanguageTabPage::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
    if (kind != CTLCOLOR_STATIC || !control) return reinterpret_cast<HBRUSH>(Default());
    ::SetBkMode(dc->m_hDC, TRANSPARENT);
    return GetTabBodyBrush(::GetDlgItem(m_hWnd, kTab));
}

}  // namespace shapecraft
