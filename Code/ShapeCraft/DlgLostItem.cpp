// The missing-item page "缺失项设置" (template 131): per language tab, what the reference list
// writes for a missing author, place of publication and publisher: nothing ("省略") or a
// replacement text ("用 ... 替代"). A radio click stores the choice at once.

#include "Code/ShapeCraft/Pages.h"
#include "Code/ShapeCraft/TabbedPage.h"

namespace shapecraft {
namespace {

// One line of the page: its controls and the accessor of its message in the list. The member
// function pointer lets one loop serve all three items.
struct MissingRow {
    int omit;  // the "省略" radio; "用" is omit + 1
    int edit;
    literalstyle::MissingItemFormat* (literalstyle::ReferenceList::*field)();
};
// The omit ids go up by 2 because omit + 1 is the second radio of the row. Together they fill 207
// to 212, the range that the message map sends to OnRadio.
const MissingRow kRows[] = {
    {207, 221, &literalstyle::ReferenceList::mutable_ref_list_author},
    {209, 222, &literalstyle::ReferenceList::mutable_ref_list_place_publish},
    {211, 223, &literalstyle::ReferenceList::mutable_ref_list_publisher},
};
constexpr int kRowCount = 3;

class CDlgLostItem : public CLanguageTabPage {
public:
    CDlgLostItem() : CLanguageTabPage(131) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        AddLanguageTabs();
        for (int i = 0; i < kRowCount; ++i) ::SendDlgItemMessageW(m_hWnd, kRows[i].edit, EM_LIMITTEXT, 50, 0);
        return TRUE;
    }

    void DoDataExchange(CDataExchange* pDX) override {
        for (int i = 0; i < kRowCount; ++i) {
            // Index 0 is the omit radio and 1 the replacement, so m_use[i] == 1 means that the
            // text applies.
            DDX_Radio(pDX, kRows[i].omit, m_use[i]);
            DDX_Text(pDX, kRows[i].edit, m_text[i]);
            DDV_MaxChars(pDX, m_text[i], 50);
        }
    }

    DECLARE_MESSAGE_MAP()

private:
    BOOL LoadTab(int tab) override {
        literalstyle::ReferenceList* list = FindRefList(kLanguages[tab]);
        if (!list) return FALSE;
        for (int i = 0; i < kRowCount; ++i) {
            const literalstyle::MissingItemFormat& f = *(list->*kRows[i].field)();
            // Any type other than MIT_OMIT is shown as a replacement text.
            m_use[i] = f.type() != literalstyle::MIT_OMIT ? 1 : 0;
            m_text[i] = Wide(f.value());
        }
        UpdateData(FALSE);
        // Only rows with a replacement can be edited.
        for (int i = 0; i < kRowCount; ++i) ::EnableWindow(::GetDlgItem(m_hWnd, kRows[i].edit), m_use[i] == 1);
        return TRUE;
    }

    BOOL SaveTab(int tab) override {
        literalstyle::ReferenceList* list = FindRefList(kLanguages[tab]);
        if (!list) return TRUE;
        if (!UpdateData(TRUE)) return FALSE;
        for (int i = 0; i < kRowCount; ++i) {
            literalstyle::MissingItemFormat* f = (list->*kRows[i].field)();
            f->set_type(m_use[i] == 1 ? literalstyle::MIT_REPLACE_TEXT : literalstyle::MIT_OMIT);
            // An omitted item keeps its stored text, and LoadTab goes on showing it in the
            // disabled edit.
            if (m_use[i] == 1) f->set_value(Ansi(m_text[i]));
        }
        return TRUE;
    }

    // Loading after the save also sets the edits' enabled state from the stored choice. If the
    // save is refused, the stored values come back.
    void OnRadio(UINT) {
        SaveTab(m_tab);
        LoadTab(m_tab);
    }

    int m_use[kRowCount] = {0, 0, 0};
    CString m_text[kRowCount];
};

BEGIN_MESSAGE_MAP(CDlgLostItem, CLanguageTabPage)
ON_COMMAND_RANGE(207, 212, &CDlgLostItem::OnRadio)
END_MESSAGE_MAP()

}  // namespace

std::shared_ptr<IPropInterface> MakeLostItemPage() { return std::make_shared<CDlgLostItem>(); }

}  // namespace shapecraft
