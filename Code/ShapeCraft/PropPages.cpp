// The page factory and what the pages share: the reference list of a language, the tab body
// brush and the range check of whole numbers.

#include <cwchar>

#include "Code/ShapeCraft/Pages.h"
#include "Code/ShapeCraft/TabbedPage.h"

namespace shapecraft {

// Makes the editor's pages from a fixed table of class names and holds the helpers they share.
// CreatePropPage hands a new page its style, and FindRefList then looks up one language's
// reference list inside that same style, so changes made through the returned pointer are changes
// to the style. A page with language tabs keeps the index of the tab on view in m_tab; on a tab
// change the old tab is saved before the new one is loaded.
literalstyle::ReferenceList* IPropInterface::FindRefList(const std::string& language) {
    if (!m_style) return nullptr;
    for (auto& list : *m_style->mutable_reference_list())
        if (list.language() == language) return &list;
    return nullptr;
}

namespace {

// The table's lambdas capture nothing, so each converts to the plain function pointer held here.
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
    {"CDlgReferenceDateFormat", [] { return MakeDatePage(); }},
    {"CDlgReferenceNumberFormat", [] { return MakeNumberingPage(); }},
    {"CDlgReferencesAuthorFormat", [] { return MakeReferencesAuthorPage(); }},
    {"CDlgReferencesEnJournalFormat", [] { return MakeEnglishJournalPage(); }},
    {"CDlgReferencesFormat", [] { return MakeReferencesFormatPage(); }},
    {"CDlgReferenceSortFormat", [] { return MakeSortPage(); }},
    {"CDlgReferencesPageFormat", [] { return MakePageNumberPage(); }},
    {"CDlgReferenceVersionFormat", [] { return MakeEditionPage(); }},
    {"CReviewDlg", [] { return MakeReviewPage(); }},
    {"CDlgQuotation", [] { return MakeQuotationPage(); }},
};

}  // namespace

std::shared_ptr<IPropInterface> CreatePropPage(const std::string& className, literalstyle::Style* style) {
    for (const auto& entry : kFactory) {
        if (className != entry.name) continue;
        auto page = entry.make();
        // The style is set before any window exists, so it is already there when the frame later
        // calls CreatePage and LoadFromStyle.
        page->m_style = style;
        return page;
    }
    return nullptr;
}

HBRUSH GetTabBodyBrush(HWND) { return GetSysColorBrush(COLOR_BTNFACE); }

bool CheckIntRange(HWND page, int id, int low, int high) {
    wchar_t text[32] = {};
    ::GetDlgItemTextW(page, id, text, 32);
    wchar_t* end = nullptr;
    // wcstol leaves end at the first character it can't use: "12 " passes once the blanks are
    // skipped, "12a" fails at the "a". An empty edit also gives 0, so text[0] is tested apart. Too
    // large a number comes back as LONG_MAX and fails any lower limit.
    const long value = std::wcstol(text, &end, 10);
    while (end && *end == L' ') ++end;
    if (text[0] && end && !*end && value >= low && value <= high) return true;
    const std::wstring message = L"请输入一个介于 " + std::to_wstring(low) + L" 和 " + std::to_wstring(high) + L" 之间的整数。";
    AfxMessageBox(message.c_str(), MB_OK | MB_ICONEXCLAMATION);
    HWND edit = ::GetDlgItem(page, id);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    return false;
}

BEGIN_MESSAGE_MAP(CLanguageTabPage, CDialog)
ON_NOTIFY(TCN_SELCHANGE, CLanguageTabPage::kTab, &CLanguageTabPage::OnTabChange)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void InsertLanguageTabs(HWND tab) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(L"中文");
    ::SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.pszText = const_cast<LPWSTR>(L"English");
    ::SendMessageW(tab, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&item));
    ::SendMessageW(tab, TCM_SETCURSEL, 0, 0);
}

void CLanguageTabPage::AddLanguageTabs() {
    InsertLanguageTabs(::GetDlgItem(m_hWnd, kTab));
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so OnTabChange doesn't run here and m_tab must be set
    // by hand.
    m_tab = 0;
}

void CLanguageTabPage::OnTabChange(NMHDR*, LRESULT* result) {
    // Must come first, while m_tab still names the tab being left: from "中文" to "English" the
    // calls are SaveTab(0), then LoadTab(1).
    SaveTab(m_tab);
    m_tab = ::SendDlgItemMessageW(m_hWnd, kTab, TCM_GETCURSEL, 0, 0) == 1 ? 1 : 0;
    LoadTab(m_tab);
    *result = 0;
}

// The body brush is solid here (no visual styles), so its origin does not matter.
HBRUSH CLanguageTabPage::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
    // Read-only and disabled edits also ask for colours as CTLCOLOR_STATIC, so they get the tab
    // body brush too.
    if (kind != CTLCOLOR_STATIC || !control) return reinterpret_cast<HBRUSH>(Default());
    ::SetBkMode(dc->m_hDC, TRANSPARENT);
    return GetTabBodyBrush(::GetDlgItem(m_hWnd, kTab));
}

}  // namespace shapecraft
