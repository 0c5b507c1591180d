#pragma once
// A page with the language tabs "中文" (0, "zh-CHS") and "English" (1, "en") on its tab
// control 1014: LoadFromStyle and SaveToStyle are LoadTab and SaveTab of the current tab, and a
// change of tab saves the tab left (its result not used) and loads the new one. Static texts
// are drawn transparent on the tab body's brush.

#include "Code/ShapeCraft/PropInterface.h"

namespace shapecraft {

class CLanguageTabPage : public CPropPage<CDialog> {
public:
    static constexpr int kTab = 1014;
    static constexpr const char* kLanguages[] = {"zh-CHS", "en"};

    using CPropPage::CPropPage;

    BOOL LoadFromStyle() override { return LoadTab(m_tab); }
    BOOL SaveToStyle() override { return SaveTab(m_tab); }

    DECLARE_MESSAGE_MAP()

protected:
    // The two tabs, the first current; from OnInitDialog.
    void AddLanguageTabs();
    virtual BOOL LoadTab(int tab) = 0;
    virtual BOOL SaveTab(int tab) = 0;

    int m_tab = 0;

private:
    void OnTabChange(NMHDR*, LRESULT* result);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
};

}  // namespace shapecraft
