// The reference list's detail pages: authors "作者显示设置" (139, language tabs), English journals
// "英文期刊格式设置" (143), dates "日期格式" (147, tabs), page numbers "页码格式" (146), the sort order
// "排序方式" (148), numbering "参考文献编号设置" (149) and editions "版本设置" (150, tabs). Each
// writes its fields when it is saved (the tabbed ones also when their tab is left); a value
// that does not validate keeps the page.

#include "Code/ShapeCraft/NameFormatPanel.h"
#include "Code/ShapeCraft/Pages.h"
#include "Code/ShapeCraft/TabbedPage.h"

namespace shapecraft {
namespace {

// ---- Authors ------------------------------------------------------------------------------------

class CDlgReferencesAuthorFormat : public CLanguageTabPage {
public:
    CDlgReferencesAuthorFormat() : CLanguageTabPage(139) {}

    // LoadTab shows or hides the name panel through its window handle, so the panel has to be
    // created before the first tab is loaded. The spin's range of 0 to 10 repeats the limits that
    // DoDataExchange and SaveTab check, and the three must stay equal.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_panel.CreateIn(this, kNameBox);
        m_panel.SetBackground(::GetDlgItem(m_hWnd, kTab));
        AddLanguageTabs();
        ::SendDlgItemMessageW(m_hWnd, kLimitSpin, UDM_SETRANGE32, 0, 10);
        m_panel.SetTransparent(true);
        ::SendDlgItemMessageW(m_hWnd, 205, EM_LIMITTEXT, 10, 0);
        ::SendDlgItemMessageW(m_hWnd, 206, EM_LIMITTEXT, 10, 0);
        return TRUE;
    }

    // An exchange that fails throws inside MFC and makes UpdateData return FALSE, with the members
    // of the fields after it left as they were. Each DDV call stands right after the DDX call of
    // its own field, because MFC puts the focus back on the control exchanged last.
    void DoDataExchange(CDataExchange* pDX) override {
        // The group starts at kAll, so m_radio is 0 for kAll and 1 for kFirst. It is exchanged
        // first, which lets OnRadio rely on it even when a later field does not validate.
        DDX_Radio(pDX, kAll, m_radio);
        DDX_Text(pDX, kLimit, m_limit);
        DDV_MinMaxInt(pDX, m_limit, 0, 10);
        DDX_Text(pDX, 204, m_replace);
        DDX_Text(pDX, 205, m_separator);
        DDV_MaxChars(pDX, m_separator, 10);
        DDX_Text(pDX, 206, m_lastSeparator);
        DDV_MaxChars(pDX, m_lastSeparator, 10);
        DDX_Check(pDX, kUseChinese, m_useChinese);
    }

    DECLARE_MESSAGE_MAP()

private:
    enum : int { kAll = 207, kFirst = 208, kLimit = 203, kLimitSpin = 224, kUseChinese = 214, kNameBox = 226 };

    // The limit and the replacement text count only when the authors are cut off (m_radio 1). The
    // state comes from the member and not from the buttons, so callers set m_radio first.
    void EnableLimit() {
        ::EnableWindow(::GetDlgItem(m_hWnd, kLimit), m_radio == 1);
        ::EnableWindow(::GetDlgItem(m_hWnd, 204), m_radio == 1);
    }

    // Fills the members from the tab's list and then shows them in a single UpdateData(FALSE). A
    // language without a list counts as loaded and leaves the controls alone; SaveTab likewise
    // stores nothing for it.
    BOOL LoadTab(int tab) override {
        literalstyle::ReferenceList* list = FindRefList(kLanguages[tab]);
        if (!list) return TRUE;
        auto* names = list->mutable_ref_list_name();
        m_radio = names->show_all_authors() ? 0 : 1;
        EnableLimit();
        m_limit = names->author_party_limit();
        m_replace = Wide(names->author_replace());
        m_separator = Wide(names->separator_author());
        m_lastSeparator = Wide(names->separator_last_author());
        // Tab 1 is the English one. It edits author names in the panel, the other tab has just the
        // kUseChinese check, and the two are shown in turn.
        const bool english = tab == 1;
        ::ShowWindow(m_panel.m_hWnd, english ? SW_SHOW : SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, kUseChinese), english ? SW_HIDE : SW_SHOW);
        if (english) {
            m_panel.SetNameFormat(names->mutable_author_name());
            m_panel.SetMode(0);
            // Posted and not sent, so the panel handles it from the message queue after this load
            // has returned.
            m_panel.PostMessage(WMU_REPAINT_BOXES);
        } else {
            m_useChinese = names->author_name().use_chinese() ? 1 : 0;
        }
        return UpdateData(FALSE);
    }

    // Both checks run before the first setter, so a refused tab leaves the style exactly as it
    // was. CheckIntRange goes first and looks at the limit's control itself, ahead of the exchange
    // of all the fields.
    BOOL SaveTab(int tab) override {
        literalstyle::ReferenceList* list = FindRefList(kLanguages[tab]);
        if (!list) return TRUE;
        if (!CheckIntRange(m_hWnd, kLimit, 0, 10) || !UpdateData(TRUE)) return FALSE;
        auto* names = list->mutable_ref_list_name();
        names->set_show_all_authors(m_radio == 0);
        names->set_author_party_limit(m_limit);
        names->set_author_replace(Ansi(m_replace));
        names->set_separator_author(Ansi(m_separator));
        names->set_separator_last_author(Ansi(m_lastSeparator));
        // Mirrors LoadTab: the name format comes from the panel on the English tab, and on the
        // other one just the use_chinese flag is written.
        if (tab == 1) m_panel.Save();
        else names->mutable_author_name()->set_use_chinese(m_useChinese != 0);
        return TRUE;
    }

    // EnableLimit reads m_radio, so the clicked button has to be fetched into it first.
    void OnRadio() {
        UpdateData(TRUE);
        EnableLimit();
    }

    CDlgNameFormat m_panel;
    // m_radio is 0 for all authors and 1 for the first ones up to m_limit; m_useChinese is a check
    // state, 0 or 1.
    int m_radio = 0, m_limit = 0, m_useChinese = 0;
    CString m_replace, m_separator, m_lastSeparator;
};

BEGIN_MESSAGE_MAP(CDlgReferencesAuthorFormat, CLanguageTabPage)
ON_BN_CLICKED(207, &CDlgReferencesAuthorFormat::OnRadio)
ON_BN_CLICKED(208, &CDlgReferencesAuthorFormat::OnRadio)
END_MESSAGE_MAP()

// ---- English journals ---------------------------------------------------------------------------

// The three cases the lists offer; the other stored cases show as the first.
int CaseItem(int format) {
    // For example, a stored WSF_WORDS_FIRST_LETTER_CAP selects item 2, and CaseOfItem(2) gives the
    // same value back on saving.
    return format == literalstyle::WSF_SENTENCE_FIRST_LETTER_CAP ? 1 : format == literalstyle::WSF_WORDS_FIRST_LETTER_CAP ? 2 : 0;
}
// Turns a list item into the case to store. Any item but 1 and 2, also the -1 of a list without a
// selection, gives WSF_KEEPOLD.
literalstyle::WestSpellFormat CaseOfItem(int item) {
    return item == 1 ? literalstyle::WSF_SENTENCE_FIRST_LETTER_CAP
                     : item == 2 ? literalstyle::WSF_WORDS_FIRST_LETTER_CAP : literalstyle::WSF_KEEPOLD;
}

// Works on the common rule, which has no language, so it needs no tabs: loading and saving each
// run once for the whole page.
class CDlgReferencesEnJournalFormat : public CPropPage<CDialog> {
public:
    CDlgReferencesEnJournalFormat() : CPropPage(143) {}

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Radio(pDX, 207, m_short);
        // kLists[i] and m_case[i] belong together: 0 journal, 1 title, 2 place, 3 publisher.
        // LoadFromStyle and SaveToStyle use the same numbers, so a new order has to be made in all
        // three places.
        for (int i = 0; i < 4; ++i) DDX_CBIndex(pDX, kLists[i], m_case[i]);
    }
    BOOL LoadFromStyle() override {
        const auto& r = m_style->common_rule();
        // The stored enum number serves directly as the index of the radio button, counted from
        // 207.
        m_short = r.journal_short_name();
        m_case[0] = CaseItem(r.journal_spell_rule());
        m_case[1] = CaseItem(r.title_spell_rule());
        m_case[2] = CaseItem(r.organ_spell_rule());
        m_case[3] = CaseItem(r.publisher_spell_rule());
        return UpdateData(FALSE);
    }
    // UpdateData comes before mutable_common_rule, so a failed exchange changes nothing in the
    // style.
    BOOL SaveToStyle() override {
        if (!UpdateData(TRUE)) return FALSE;
        auto* r = m_style->mutable_common_rule();
        // With no button checked DDX_Radio yields -1. A number that the enum does not know is
        // skipped and the stored value stays.
        if (literalstyle::JournalShortName_IsValid(m_short)) r->set_journal_short_name(static_cast<literalstyle::JournalShortName>(m_short));
        r->set_journal_spell_rule(CaseOfItem(m_case[0]));
        r->set_title_spell_rule(CaseOfItem(m_case[1]));
        r->set_organ_spell_rule(CaseOfItem(m_case[2]));
        r->set_publisher_spell_rule(CaseOfItem(m_case[3]));
        return TRUE;
    }

private:
    // The journal, title, place and publisher lists.
    static constexpr int kLists[4] = {204, 212, 205, 206};
    int m_short = 0;
    int m_case[4] = {0, 0, 0, 0};
};

// A tabbed page of one radio group starting at 207.
class CRadioTabPage : public CLanguageTabPage {
public:
    using CLanguageTabPage::CLanguageTabPage;

    // Derived pages supply just LoadTab and SaveTab; the tabs and the exchange of the radio group
    // are shared here.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        AddLanguageTabs();
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Radio(pDX, 207, m_radio); }

protected:
    // Index of the checked button counted from 207. With -1, DDX_Radio checks none of them, and it
    // gives -1 back when none is checked.
    int m_radio = -1;
};

// ---- Dates --------------------------------------------------------------------------------------

class CDlgReferenceDateFormat : public CRadioTabPage {
public:
    CDlgReferenceDateFormat() : CRadioTabPage(147) {}

private:
    // The month-first form is offered on the English tab only; a stored one stays selected,
    // hidden, on the Chinese tab and is saved unchanged.
    BOOL LoadTab(int tab) override {
        // 209 and 225 are hidden, not disabled or cleared, so a check on the hidden button still
        // comes back through UpdateData in SaveTab.
        const int show = tab == 1 ? SW_SHOW : SW_HIDE;
        ::ShowWindow(::GetDlgItem(m_hWnd, 209), show);
        ::ShowWindow(::GetDlgItem(m_hWnd, 225), show);
        if (literalstyle::ReferenceList* list = FindRefList(kLanguages[tab])) {
            // The stored number is the radio index itself: 0 checks 207, 1 the next button of the
            // group, and so on. SaveTab casts the index back, so the buttons must keep the order
            // of the enum.
            m_radio = list->data_foramt();
            UpdateData(FALSE);
        }
        return TRUE;
    }
    BOOL SaveTab(int tab) override {
        literalstyle::ReferenceList* list = FindRefList(kLanguages[tab]);
        if (!list) return TRUE;
        if (!UpdateData(TRUE)) return FALSE;
        // An index outside the enum, such as a -1 that it does not define, leaves the stored
        // format alone.
        if (literalstyle::DateFormatHandle_IsValid(m_radio))
            list->set_data_foramt(static_cast<literalstyle::DateFormatHandle>(m_radio));
        return TRUE;
    }
};

// ---- Page numbers -------------------------------------------------------------------------------

class CDlgReferencesPageFormat : public CPropPage<CDialog> {
public:
    CDlgReferencesPageFormat() : CPropPage(146) {}

    // Neither field has a DDV check, so a separator of any length is accepted by this exchange.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Radio(pDX, 207, m_radio);
        DDX_Text(pDX, 203, m_separator);
    }
    BOOL LoadFromStyle() override {
        // As on the date page, the enum number and the radio index are the same, counted from 207.
        m_radio = m_style->common_rule().page_num_show_format();
        m_separator = Wide(m_style->common_rule().page_num_separator());
        return UpdateData(FALSE);
    }
    BOOL SaveToStyle() override {
        if (!UpdateData(TRUE)) return FALSE;
        auto* r = m_style->mutable_common_rule();
        // The format is written only if the enum knows it; the separator below is written in
        // either case.
        if (literalstyle::PageNumShowFormat_IsValid(m_radio))
            r->set_page_num_show_format(static_cast<literalstyle::PageNumShowFormat>(m_radio));
        r->set_page_num_separator(Ansi(m_separator));
        return TRUE;
    }

private:
    int m_radio = 0;
    CString m_separator;
};

// ---- Sort order ---------------------------------------------------------------------------------

class CDlgReferenceSortFormat : public CPropPage<CDialog> {
public:
    // The list box itself is the working copy. Move changes just the box, and the style gets the
    // new order in SaveToStyle.
    CDlgReferenceSortFormat() : CPropPage(148) {}

    // The box is emptied first, so loading again does not add the entries a second time.
    BOOL LoadFromStyle() override {
        ::SendDlgItemMessageW(m_hWnd, kList, LB_RESETCONTENT, 0, 0);
        for (const auto& entry : m_style->common_rule().sort_list())
            ::SendDlgItemMessageW(m_hWnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry).c_str()));
        return UpdateData(FALSE);
    }
    // Entries are replaced in place; none is added or removed.
    BOOL SaveToStyle() override {
        // This class exchanges no fields of its own; its data is read from the list box below.
        if (!UpdateData(TRUE)) return FALSE;
        auto* list = m_style->mutable_common_rule()->mutable_sort_list();
        const int count = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kList, LB_GETCOUNT, 0, 0));
        // Stops at the shorter of the two lists: with five stored entries and four items, the
        // first four are rewritten and the fifth stays.
        for (int i = 0; i < list->size() && i < count; ++i) *list->Mutable(i) = Ansi(ItemText(i));
        return TRUE;
    }

    DECLARE_MESSAGE_MAP()

private:
    enum : int { kList = 216 };

    // The buffer has one character more than LB_GETTEXTLEN reports, because LB_GETTEXT also writes
    // the terminating null; the resize then cuts it off. A bad index gives LB_ERR (-1) and so an
    // empty text.
    std::wstring ItemText(int i) const {
        const auto n = ::SendDlgItemMessageW(m_hWnd, kList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n < 0) return {};
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        ::SendDlgItemMessageW(m_hWnd, kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(n));
        return text;
    }

    // Takes the selected entry out and puts it back one place further. With A, B, C and A
    // selected, Move(1) deletes A, leaving B, C, and inserts it at 1: B, A, C. The same index sum
    // works upwards, as the entries above the removed one do not shift.
    void Move(int by) {
        HWND list = ::GetDlgItem(m_hWnd, kList);
        const int selected = static_cast<int>(::SendMessageW(list, LB_GETCURSEL, 0, 0));
        const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
        // The missing selection is tested first, which also covers an empty list: LB_GETCURSEL
        // then gives -1. Past the refusals, selected + by lies between 0 and count - 1.
        const wchar_t* refusal = selected < 0 ? L"没有条目被选中"
                                 : by < 0 && selected == 0 ? L"已经是最顶项!"
                                 : by > 0 && selected == count - 1 ? L"已经是最底项!" : nullptr;
        if (refusal) {
            ::MessageBoxW(m_hWnd, refusal, L"样式编辑器", MB_OK);
            return;
        }
        ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        // Copied before the delete below, after which the box no longer holds the text. Redrawing
        // is off meanwhile, so the gap is not seen.
        const std::wstring text = ItemText(selected);
        ::SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
        ::SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(selected + by), reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected + by), 0);
        ::SetFocus(list);
        ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(list, nullptr, TRUE);
    }
    void OnUp() { Move(-1); }
    void OnDown() { Move(1); }
};

BEGIN_MESSAGE_MAP(CDlgReferenceSortFormat, CDialog)
ON_BN_CLICKED(217, &CDlgReferenceSortFormat::OnUp)
ON_BN_CLICKED(218, &CDlgReferenceSortFormat::OnDown)
END_MESSAGE_MAP()

// ---- Numbering ----------------------------------------------------------------------------------

class CDlgReferenceNumberFormat : public CPropPage<CDialog> {
public:
    // Prefix and suffix belong to the layout of the whole list and not to a language, hence no
    // tabs. Both are free text and either may be empty.
    CDlgReferenceNumberFormat() : CPropPage(149) {}

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 203, m_prefix);
        DDX_Text(pDX, 204, m_suffix);
    }
    BOOL LoadFromStyle() override {
        m_prefix = Wide(m_style->ref_list_layout().reference_index_prefix());
        m_suffix = Wide(m_style->ref_list_layout().reference_index_suffix());
        return UpdateData(FALSE);
    }
    // Both texts are written together after the exchange, so a failed exchange leaves the old pair
    // in place.
    BOOL SaveToStyle() override {
        if (!UpdateData(TRUE)) return FALSE;
        m_style->mutable_ref_list_layout()->set_reference_index_prefix(Ansi(m_prefix));
        m_style->mutable_ref_list_layout()->set_reference_index_suffix(Ansi(m_suffix));
        return TRUE;
    }

private:
    CString m_prefix, m_suffix;
};

// ---- Editions -----------------------------------------------------------------------------------

class CDlgReferenceVersionFormat : public CRadioTabPage {
public:
    CDlgReferenceVersionFormat() : CRadioTabPage(150) {}

private:
    // A stored form of the other language selects no radio and is left as it is.
    BOOL LoadTab(int tab) override {
        static const wchar_t* const kCaptions[2][4] = {
            {L"N版", L"例如 2005版 （表示2005年版）", L"N版", L"例如 3版 （表示第3版或者第三版）"},
            {L"Nth ed", L"例如 5th ed （表示Fifth edition）", L"edition N", L"例如 edition 2005"},
        };
        // ids[i] takes kCaptions[tab][i]: radio 207 with its example 227, then radio 208 with its
        // example 228. Both tabs use the same four controls, so the captions are set again at each
        // load.
        const int ids[4] = {207, 227, 208, 228};
        for (int i = 0; i < 4; ++i) ::SetDlgItemTextW(m_hWnd, ids[i], kCaptions[tab][i]);
        literalstyle::ReferenceList* list = FindRefList(kLanguages[tab]);
        // A missing list makes this page report failure, where the author and date pages return
        // TRUE.
        if (!list) return FALSE;
        // One enum holds the forms of both languages, two each: 0 and 1 for tab 0, 2 and 3 for tab
        // 1. A stored 3 gives 3 - 2 = 1 on tab 1, the second radio; on tab 0 it stays 3 and
        // becomes -1, no radio.
        const int radio = list->edition_publish() - 2 * tab;
        m_radio = radio == 0 || radio == 1 ? radio : -1;
        return UpdateData(FALSE);
    }
    BOOL SaveTab(int tab) override {
        if (!UpdateData(TRUE)) return FALSE;
        literalstyle::ReferenceList* list = FindRefList(kLanguages[tab]);
        if (!list) return FALSE;
        // The inverse of LoadTab: the first radio on tab 1 stores 0 + 2 = 2. With -1, when no
        // radio is checked, nothing is written.
        if (m_radio == 0 || m_radio == 1) list->set_edition_publish(static_cast<literalstyle::EditionFormat>(m_radio + 2 * tab));
        return TRUE;
    }
};

}  // namespace

// The page classes are local to this file, so these functions are the way to get one. Each call
// makes a new page, shared through the returned pointer.
std::shared_ptr<IPropInterface> MakeReferencesAuthorPage() { return std::make_shared<CDlgReferencesAuthorFormat>(); }
std::shared_ptr<IPropInterface> MakeEnglishJournalPage() { return std::make_shared<CDlgReferencesEnJournalFormat>(); }
std::shared_ptr<IPropInterface> MakeDatePage() { return std::make_shared<CDlgReferenceDateFormat>(); }
std::shared_ptr<IPropInterface> MakePageNumberPage() { return std::make_shared<CDlgReferencesPageFormat>(); }
std::shared_ptr<IPropInterface> MakeSortPage() { return std::make_shared<CDlgReferenceSortFormat>(); }
std::shared_ptr<IPropInterface> MakeNumberingPage() { return std::make_shared<CDlgReferenceNumberFormat>(); }
std::shared_ptr<IPropInterface> MakeEditionPage() { return std::make_shared<CDlgReferenceVersionFormat>(); }

}  // namespace shapecraft
