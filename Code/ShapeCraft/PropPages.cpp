// The page factory and what the pages share: the reference list of a language, the tab body
// brush and the style's text conversion.

#include "Code/ShapeCraft/Pages.h"
#include "Header/CiteForge/StyleText.h"

namespace shapecraft {

std::wstring Wide(const std::string& ansi) { return citeforge::StyleText(ansi); }
std::string Ansi(const std::wstring& text) { return citeforge::ToStyleText(text); }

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
    {"CTemplateDlg", [] { return Make<CEmptyPage>(141); }},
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
    {"CReviewDlg", [] { return Make<CEmptyPage>(201); }},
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

}  // namespace shapecraft
