// The missing-item page "缺失项设置" (template 131): per language tab, what the reference list
// writes for a missing author, place of publication and publisher: nothing ("省略") or a
// replacement text ("用 ... 替代"). A radio click stores the choice at once.

#include "Code/ShapeCraft/Pages.h"

namespace shapecraft {
namespace {

constexpr int kTab = 1014;

struct MissingRow {
    int omit;  // the "省略" radio; "用" is omit + 1
    int edit;
    literalstyle::MissingItemFormat* (literalstyle::ReferenceList::*field)();
};
const MissingRow kRows[] = {
    {207, 221, &literalstyle::ReferenceList::mutable_ref_list_author},
    {209, 222, &literalstyle::ReferenceList::mutable_ref_list_place_publish},
    {211, 223, &literalstyle::ReferenceList::mutable_ref_list_publisher},
};
constexpr int kRowCount = 3;
const char* const kLanguages[] = {"zh-CHS", "en"};

class CDlgLostItem : public CPropPage<CDialog> {
public:
    CDlgLostItem() : CPropPage(131) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        HWND tab = ::GetDlgItem(m_hWnd, kTab);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(L"中文");
        ::SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        item.pszText = const_cast<LPWSTR>(L"English");
        ::SendMessageW(tab, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&item));
        ::SendMessageW(tab, TCM_SETCURSEL, 0, 0);
        for (int i = 0; i < kRowCount; ++i) ::SendDlgItemMessageW(m_hWnd, kRows[i].edit, EM_LIMITTEXT, 50, 0);
        return TRUE;
    }

    void DoDataExchange(CDataExchange* pDX) override {
        for (int i = 0; i < kRowCount; ++i) {
            DDX_Radio(pDX, kRows[i].omit, m_use[i]);
            DDX_Text(pDX, kRows[i].edit, m_text[i]);
            DDV_MaxChars(pDX, m_text[i], 50);
        }
    }

    BOOL LoadFromStyle() override { return LoadTab(m_tab); }
    BOOL SaveToStyle() override { return SaveTab(m_tab); }

    DECLARE_MESSAGE_MAP()

private:
    BOOL LoadTab(int tab) {
        literalstyle::ReferenceList* list = FindRefList(kLanguages[tab]);
        if (!list) return FALSE;
        for (int i = 0; i < kRowCount; ++i) {
            const literalstyle::MissingItemFormat& f = *(list->*kRows[i].field)();
            m_use[i] = f.type() != literalstyle::MIT_OMIT ? 1 : 0;
            m_text[i] = Wide(f.value());
        }
        UpdateData(FALSE);
        for (int i = 0; i < kRowCount; ++i) ::EnableWindow(::GetDlgItem(m_hWnd, kRows[i].edit), m_use[i] == 1);
        return TRUE;
    }

    BOOL SaveTab(int tab) {
        literalstyle::ReferenceList* list = FindRefList(kLanguages[tab]);
        if (!list) return TRUE;
        if (!UpdateData(TRUE)) return FALSE;
        for (int i = 0; i < kRowCount; ++i) {
            literalstyle::MissingItemFormat* f = (list->*kRows[i].field)();
            f->set_type(m_use[i] == 1 ? literalstyle::MIT_REPLACE_TEXT : literalstyle::MIT_OMIT);
            if (m_use[i] == 1) f->set_value(Ansi(m_text[i]));
        }
        return TRUE;
    }

    void OnRadio(UINT) {
        SaveTab(m_tab);
        LoadTab(m_tab);
    }

    void OnTabChange(NMHDR*, LRESULT* result) {
        SaveTab(m_tab);
        const int now = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kTab, TCM_GETCURSEL, 0, 0));
        m_tab = now == 1 ? 1 : 0;
        LoadTab(m_tab);
        *result = 0;
    }

    // Static texts over the tab body: transparent, on the body's brush.
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
        if (kind != CTLCOLOR_STATIC || !control) return reinterpret_cast<HBRUSH>(Default());
        // The body brush is solid here (no visual styles), so its origin does not matter.
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        return GetTabBodyBrush(::GetDlgItem(m_hWnd, kTab));
    }

    int m_tab = 0;
    int m_use[kRowCount] = {0, 0, 0};
    CString m_text[kRowCount];
};

BEGIN_MESSAGE_MAP(CDlgLostItem, CDialog)
ON_COMMAND_RANGE(207, 212, &CDlgLostItem::OnRadio)
ON_NOTIFY(TCN_SELCHANGE, kTab, &CDlgLostItem::OnTabChange)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

}  // namespace

std::shared_ptr<IPropInterface> MakeLostItemPage() { return std::make_shared<CDlgLostItem>(); }

}  // namespace shapecraft
