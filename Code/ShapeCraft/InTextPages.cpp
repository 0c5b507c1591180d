// The in-text citation pages: the numeric page "文中引文设置" (152), the author-year common page
// "共有设置" (132), the in-text author page "作者格式设置" (133) with its language tabs, and the
// pinyin name page (136), listed twice: under "文中引文" it edits the in-text rule, under
// "文后参考文献" the reference-list rule (the tree position it is activated at says which).

#include "Code/ShapeCraft/NameFormatPanel.h"
#include "Code/ShapeCraft/Pages.h"
#include "Code/ShapeCraft/TabbedPage.h"

namespace shapecraft {
namespace {

// ---- The numeric page ------------------------------------------------------------------------

class CDlgQuotation : public CPropPage<CDialog> {
public:
    CDlgQuotation() : CPropPage(152) {}

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Check(pDX, 214, m_bracket);
        DDX_Check(pDX, 215, m_range);
        DDX_Check(pDX, 216, m_superscript);
    }
    BOOL LoadFromStyle() override {
        const auto& c = m_style->citation_format();
        m_bracket = c.format_bracket() ? 1 : 0;
        m_range = c.format_num_limit() > 0 ? 1 : 0;
        m_superscript = c.foramt_super_script() ? 1 : 0;
        return UpdateData(FALSE);
    }
    BOOL SaveToStyle() override {
        if (!UpdateData(TRUE)) return FALSE;
        auto* c = m_style->mutable_citation_format();
        c->set_format_bracket(m_bracket != 0);
        c->set_format_num_limit(m_range ? 2 : 0);
        c->set_foramt_super_script(m_superscript != 0);
        return TRUE;
    }

private:
    int m_bracket = 0, m_range = 0, m_superscript = 0;
};

// ---- The author-year common page -------------------------------------------------------------

class CDlgQuotationCommon : public CPropPage<CDialog> {
public:
    CDlgQuotationCommon() : CPropPage(132) {}

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 203, m_separator);
        DDX_Check(pDX, 216, m_letters);
    }
    BOOL LoadFromStyle() override {
        m_separator = Wide(m_style->citation_format().format_separator());
        m_letters = m_style->citation_format().format_separator_cap() ? 1 : 0;
        return UpdateData(FALSE);
    }
    BOOL SaveToStyle() override {
        if (!UpdateData(TRUE)) return FALSE;
        m_style->mutable_citation_format()->set_format_separator(Ansi(m_separator));
        m_style->mutable_citation_format()->set_format_separator_cap(m_letters != 0);
        return TRUE;
    }

private:
    CString m_separator;
    int m_letters = 0;
};

// ---- The in-text author page -----------------------------------------------------------------

class CDlgQuotationAuthorFormat : public CLanguageTabPage {
public:
    CDlgQuotationAuthorFormat() : CLanguageTabPage(133) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        HWND tab = ::GetDlgItem(m_hWnd, kTab);
        m_panel.CreateIn(this, kNameBox);
        m_panel.SetBackground(tab);
        ::ShowWindow(::GetDlgItem(m_hWnd, kNameBox), SW_HIDE);
        AddLanguageTabs();
        ::SendDlgItemMessageW(m_hWnd, kLimitSpin, UDM_SETRANGE32, 0, 10);
        m_panel.SetTransparent(true);
        return TRUE;
    }

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 203, m_separator);
        DDX_Text(pDX, 204, m_yearSeparator);
        DDX_Text(pDX, 205, m_lastSeparator);
        DDX_Text(pDX, kLimit, m_limit);
        DDV_MinMaxInt(pDX, m_limit, 0, 10);
        DDX_Text(pDX, 207, m_replace);
    }

private:
    enum : int { kLimit = 206, kLimitSpin = 224, kNameBox = 226 };

    literalstyle::AuthorYearInText* Entry(int tab) {
        for (auto& e : *m_style->mutable_author_year_in_text())
            if (e.language() == kLanguages[tab]) return &e;
        return nullptr;
    }

    BOOL LoadTab(int tab) override {
        literalstyle::AuthorYearInText* entry = Entry(tab);
        if (!entry) return FALSE;
        const bool english = tab == 1;
        ::ShowWindow(m_panel.m_hWnd, english ? SW_SHOW : SW_HIDE);
        auto* names = entry->mutable_citation_name()->mutable_citation_name();
        if (english) {
            m_panel.SetNameFormat(names->mutable_author_name());
            m_panel.SetMode(0);
            m_panel.PostMessage(WMU_REPAINT_BOXES);
        }
        m_separator = Wide(names->separator_author());
        m_yearSeparator = Wide(entry->citation_name().separator_author_year());
        m_lastSeparator = Wide(names->separator_last_author());
        m_limit = names->author_all_limit();
        m_replace = Wide(names->author_replace());
        return UpdateData(FALSE);
    }

    // A style without an entry for the tab stores nothing and lets the user go on: refusing
    // would keep every other page's edits from being written.
    BOOL SaveTab(int tab) override {
        literalstyle::AuthorYearInText* entry = Entry(tab);
        if (!entry) return TRUE;
        if (!CheckIntRange(m_hWnd, kLimit, 0, 10) || !UpdateData(TRUE)) return FALSE;
        auto* names = entry->mutable_citation_name()->mutable_citation_name();
        names->set_separator_author(Ansi(m_separator));
        entry->mutable_citation_name()->set_separator_author_year(Ansi(m_yearSeparator));
        names->set_separator_last_author(Ansi(m_lastSeparator));
        names->set_author_all_limit(m_limit);
        names->set_author_replace(Ansi(m_replace));
        if (tab == 1) m_panel.Save();
        return TRUE;
    }

    CDlgNameFormat m_panel;
    CString m_separator, m_yearSeparator, m_lastSeparator, m_replace;
    int m_limit = 0;
};

// ---- The pinyin name page --------------------------------------------------------------------

class CDlgQuotationAuthorPinYinFormat : public CPropPage<CDialog> {
public:
    CDlgQuotationAuthorPinYinFormat() : CPropPage(136) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_panel.CreateIn(this, kNameBox);
        m_panel.ShowWindow(SW_SHOW);
        return TRUE;
    }

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Radio(pDX, kNoSeparator, m_radio);
        DDX_Text(pDX, kSeparatorText, m_text);
    }

    BOOL LoadFromStyle() override { return TRUE; }

    BOOL Activate(int position) override {
        m_referenceList = position > 0;
        const int show = m_referenceList ? SW_SHOW : SW_HIDE;
        for (int id : {kSeparatorBox, kNoSeparator, kSpace, kOwnText, kSeparatorText, kSeparatorWord})
            ::ShowWindow(::GetDlgItem(m_hWnd, id), show);
        literalstyle::ChineseNameSetting* rule = Rule();
        m_panel.SetNameFormat(rule->mutable_full_name());
        if (m_referenceList) {
            if (!rule->separator_exist_rule()) {
                m_radio = 0;
            } else if (rule->separate_string() == " ") {
                m_radio = 1;
                m_text = L" ";
            } else if (!rule->separate_string().empty()) {
                m_radio = 2;
                m_text = Wide(rule->separate_string());
            } else {
                m_radio = 2;
                m_text = L"-";
            }
        }
        m_panel.SetMode(m_referenceList ? 0 : 1);
        return UpdateData(FALSE);
    }

    // The separator is stored only where its controls are shown (the reference-list rule):
    // the in-text rule keeps the separator it has.
    BOOL SaveToStyle() override {
        if (!UpdateData(TRUE)) return FALSE;
        literalstyle::ChineseNameSetting* rule = Rule();
        if (m_referenceList) {
            const std::wstring separator = m_radio == 1 ? std::wstring(L" ") : m_radio == 2 ? (m_text.empty() ? L"-" : m_text) : L"";
            rule->set_separate_string(Ansi(separator));
            rule->set_separator_exist_rule(m_radio == 1 || m_radio == 2);
        }
        return m_panel.Save();
    }

private:
    enum : int {
        kNameBox = 226, kSeparatorBox = 227, kNoSeparator = 207, kSpace = 208, kOwnText = 209, kSeparatorText = 203,
        kSeparatorWord = 228,
    };

    literalstyle::ChineseNameSetting* Rule() {
        auto* rule = m_referenceList ? m_style->mutable_common_rule()->mutable_reflist_pinyin_rule()
                                     : m_style->mutable_common_rule()->mutable_citation_pinyin_rule();
        if (!rule->has_rule_work()) rule->set_rule_work(false);
        return rule;
    }

    CDlgNameFormat m_panel;
    bool m_referenceList = false;
    int m_radio = 0;
    CString m_text = L"-";
};

}  // namespace

std::shared_ptr<IPropInterface> MakeQuotationPage() { return std::make_shared<CDlgQuotation>(); }
std::shared_ptr<IPropInterface> MakeQuotationCommonPage() { return std::make_shared<CDlgQuotationCommon>(); }
std::shared_ptr<IPropInterface> MakeQuotationAuthorPage() { return std::make_shared<CDlgQuotationAuthorFormat>(); }
std::shared_ptr<IPropInterface> MakePinyinNamePage() { return std::make_shared<CDlgQuotationAuthorPinYinFormat>(); }

}  // namespace shapecraft
