// The template page "模板" (template 141): the language tabs around the template editor view,
// the button "插入字段" with the item pop-up of the current box's reference type, the check box
// "必填项" and the bold, italic and underline buttons. The tab being left is saved into the
// style; the page is saved when the frame leaves it and reloaded when the style's reference
// system changed while it was hidden.

#include "Code/ShapeCraft/DlgToolBar.h"
#include "Code/ShapeCraft/EditFormView.h"
#include "Code/ShapeCraft/Pages.h"
#include "Platform/Controls/Menus.h"

namespace shapecraft {
namespace {

enum : int { kTab = 1014, kGroup = 1017, kInsert = 1016, kRequired = 214, kViewId = 59649 };

class CTemplateDlg : public CPropPage<CDialog> {
public:
    CTemplateDlg() : CPropPage(141) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        InsertLanguageTabs(::GetDlgItem(m_hWnd, kTab));

        if (!m_bar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_HIDE_INPLACE,
                            CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR))
            return FALSE;
        m_bar.SetOwner(this);
        m_bar.SetRouteCommandsViaFrame(FALSE);
        m_bar.LoadToolBar(kToolBarResource, 0, 0, TRUE);
        m_bar.SetPaneStyle((m_bar.GetPaneStyle() & ~(CBRS_GRIPPER | CBRS_BORDER_ANY | CBRS_SIZE_DYNAMIC)) | CBRS_TOOLTIPS | CBRS_FLYBY);
        for (UINT id : {kAlignLeft, kAlignCenter, kAlignRight}) m_bar.RemoveButton(m_bar.CommandToIndex(id));
        const CSize size = m_bar.CalcFixedLayout(FALSE, TRUE);
        const RECT insert = ItemRect(kInsert), group = ItemRect(kGroup);
        // Above the tab control, which is made before it and paints its body under the siblings
        // above it.
        ::SetWindowPos(m_bar.m_hWnd, HWND_TOP, insert.right + 10, insert.top, size.cx, size.cy, SWP_NOACTIVATE);

        // "必填项" at the group box's right, level with the middle of the tool bar.
        const RECT check = ItemRect(kRequired);
        ::SetWindowPos(::GetDlgItem(m_hWnd, kRequired), nullptr, group.right - 20 - (check.right - check.left),
                       insert.top + (size.cy - (check.bottom - check.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

        if (!m_view) m_view = static_cast<CEditFormView*>(RUNTIME_CLASS(CEditFormView)->CreateObject());
        m_view->SetStyle(m_style);
        m_view->SetLists(FindRefList(kLanguages[0]), FindRefList(kLanguages[1]));
        if (!m_view->m_hWnd) {
            const RECT r{group.left + 10, insert.bottom + 10, group.right - 10, group.bottom - 10};
            m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER, r, this, kViewId);
            m_view->SendMessage(WM_INITIALUPDATE);
        }
        m_bar.OnUpdateCmdUI(this, FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, kRequired), FALSE);
        return TRUE;
    }

    BOOL LoadFromStyle() override {
        if (!m_view) return TRUE;
        m_view->LoadTemplate(m_tab == 0);
        m_view->PostMessage(WMU_REPAINT_BOXES);
        return TRUE;
    }

    BOOL Activate(int) override {
        if (!m_view || !m_style) return TRUE;
        const bool authorYear = m_style->common_info().reference_type() == literalstyle::RS_AUTHORS_PUBLISHING_YEAR;
        if (authorYear != m_view->AuthorYear()) {
            m_view->SaveTemplate(m_tab == 0);
            m_view->LoadTemplate(m_tab == 0);
        }
        return TRUE;
    }

    // The page never refuses to be left.
    BOOL SaveToStyle() override {
        if (m_view) m_view->SaveTemplate(m_tab == 0);
        return TRUE;
    }

    void OnIdle() override { m_bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE); }

    CEditFormView* View() const { return m_view; }

    DECLARE_MESSAGE_MAP()

private:
    static constexpr const char* kLanguages[] = {"zh-CHS", "en"};

    RECT ItemRect(int id) const {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, id), &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    void OnInsertField() {
        RECT button{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, kInsert), &button);
        HMENU menu = MakeItemMenu();
        HMENU popup = ::GetSubMenu(menu, m_view ? m_view->GetCurBoxIndex() : 0);
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, button.right, button.top, 0, m_hWnd, nullptr);
        ::DestroyMenu(menu);
    }

    // Commands outside the item range never reach here; an item the box's pop-up lacks is
    // refused by the view.
    void OnItemCommand(UINT id) {
        if (m_view) m_view->InsertCommand(id);
    }
    void OnFormat(UINT id) {
        if (m_view) m_view->ToggleCharFormat(id);
    }
    void OnUpdateFormat(CCmdUI* ui) { ui->Enable(m_view && m_view->HasSelection()); }

    void OnRequired() {
        if (m_view)
            m_view->SendMessage(WMU_SET_REQUIRED, ::SendDlgItemMessageW(m_hWnd, kRequired, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    }

    // The tool bar's buttons follow every change of the box's selection (an item chosen or
    // inserted), so they are right before the next command without an idle pass.
    LRESULT OnItemState(WPARAM enable, LPARAM check) {
        ::SendDlgItemMessageW(m_hWnd, kRequired, BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
        ::EnableWindow(::GetDlgItem(m_hWnd, kRequired), enable != 0);
        m_bar.OnUpdateCmdUI(this, FALSE);
        return 0;
    }
    LRESULT OnSelState(WPARAM, LPARAM) {
        m_bar.OnUpdateCmdUI(this, FALSE);
        return 0;
    }

    void OnTabChange(NMHDR*, LRESULT* result) {
        *result = 0;
        if (!m_view) return;
        if (!m_view->ChineseList() || !m_view->EnglishList())
            m_view->SetLists(m_view->ChineseList() ? m_view->ChineseList() : FindRefList(kLanguages[0]),
                             m_view->EnglishList() ? m_view->EnglishList() : FindRefList(kLanguages[1]));
        const int now = ::SendDlgItemMessageW(m_hWnd, kTab, TCM_GETCURSEL, 0, 0) == 1 ? 1 : 0;
        m_view->SaveTemplate(m_tab == 0);
        m_view->LoadTemplate(now == 0);
        m_tab = now;
        ::EnableWindow(::GetDlgItem(m_hWnd, kRequired), FALSE);
    }

    void OnSize(UINT type, int cx, int cy) {
        CDialog::OnSize(type, cx, cy);
        if (!::GetDlgItem(m_hWnd, kGroup) || !m_view || !m_view->m_hWnd) return;
        RECT r{};
        ::GetWindowRect(m_view->m_hWnd, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::SetWindowPos(m_view->m_hWnd, HWND_TOP, 0, 0, cx - 20 - r.left, cy - 20 - r.top, SWP_NOMOVE);
    }

    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
        if (kind != CTLCOLOR_STATIC || !control) return reinterpret_cast<HBRUSH>(Default());
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        return GetTabBodyBrush(::GetDlgItem(m_hWnd, kTab));
    }

    CMFCDlgToolBar m_bar;
    CEditFormView* m_view = nullptr;  // deletes itself with its window
    int m_tab = 0;
};

BEGIN_MESSAGE_MAP(CTemplateDlg, CDialog)
ON_BN_CLICKED(kInsert, &CTemplateDlg::OnInsertField)
ON_BN_CLICKED(kRequired, &CTemplateDlg::OnRequired)
ON_COMMAND_RANGE(kFirstItemCommand, kLastItemCommand, &CTemplateDlg::OnItemCommand)
ON_COMMAND_RANGE(kBold, kUnderline, &CTemplateDlg::OnFormat)
ON_UPDATE_COMMAND_UI_RANGE(kBold, kUnderline, &CTemplateDlg::OnUpdateFormat)
ON_MESSAGE(WMU_ITEM_STATE, &CTemplateDlg::OnItemState)
ON_MESSAGE(WMU_SEL_STATE, &CTemplateDlg::OnSelState)
ON_NOTIFY(TCN_SELCHANGE, kTab, &CTemplateDlg::OnTabChange)
ON_WM_SIZE()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

}  // namespace

std::shared_ptr<IPropInterface> MakeTemplatePage() { return std::make_shared<CTemplateDlg>(); }

}  // namespace shapecraft
