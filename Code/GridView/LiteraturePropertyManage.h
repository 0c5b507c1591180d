#pragma once
// LiteraturePropertyManageImpl: the object behind ILiteraturePropertyManage (its contract is in
// Header/GridView/ILiteraturePropertyManage.h). It owns the list library's pages as child
// dialogs of the host's panel and the pane library's five panes through their factories; a
// pane whose factory gives no object is left out (its types show nothing). Move lays out the
// page shown at once and every other page when it is next shown. User-interface thread only.

#include <memory>
#include <set>
#include <string>

#include "Code/GridView/AdjunctDlg.h"
#include "Code/GridView/PreviewDlg.h"
#include "Code/GridView/RemarkEditDlg.h"
#include "Code/GridView/SummaryEditDlg.h"
#include "Code/GridView/UnitManageDlg.h"
#include "Header/GridView/ILiteraturePropertyManage.h"
#include "Header/PaperKit/PaperKit.h"

namespace GridView {

class LiteraturePropertyManageImpl : public ILiteraturePropertyManage {
public:
    LiteraturePropertyManageImpl();
    ~LiteraturePropertyManageImpl() override;

    int Create(HWND parent) override;
    int Destroy() override;
    void RefreshType(int type) override;
    void SetLiterature(const std::wstring& unitKey, int type, const std::wstring& literatureKey,
                       const std::set<std::wstring>& keys) override;
    void Move(const RECT* rect) override;
    void ShowImportDialog(const std::wstring& unitKey, const std::wstring& folderKey) override;
    int QueryState(int32_t first, int32_t second) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void RefreshLayout() override;

    // What the panel shows now, for its hosts and tests: the page's window (null for none) and
    // its name (the page's class or the pane's interface; "none").
    HWND VisiblePage(std::wstring* name) const;
    int Type() const { return m_nType; }
    const std::wstring& UnitKey() const { return m_sVunGuid; }
    const std::set<std::wstring>& LiteratureKeys() const { return m_literatureKeys; }
    CPreviewDlg& Preview() { return m_previewDlg; }
    CRemarkEditDlg& Remarks() { return m_remarkEditDlg; }
    CSummaryEditDlg& Summary() { return m_summaryEditDlg; }
    CAdjunctDlg& Attachments() { return m_adjunctDlg; }
    ErrorInfoDlg& EmptyPanel() { return m_errorInfoDlg; }
    IReplyView* ReplyView() const { return m_replyView.get(); }
    IAssemblyWnd* AssemblyWnd() const { return m_assemblyWnd.get(); }
    // The windows of the panes that Create made (null when a pane is missing).
    HWND CitationWindow() const { return m_hCitationPreview; }
    HWND FilePropertyWindow() const { return m_hFilePropertyView; }
    HWND PushWindow() const { return m_hLiterPushPropWnd; }
    HWND AssemblyWindow() const { return m_hAssemblyWnd; }

private:
    void HideAll();
    HWND PaneWindow(HWND handle) const;
    // Moves a page (its type, or kEmptyPage) to the page rectangle once after each Move.
    enum { kEmptyPage = 100 };
    void Place(int page);
    void PlaceShown();

    HWND m_hParent = nullptr;
    std::wstring m_sVunGuid;
    std::wstring m_sLiterGuid;
    int m_nType = -1;
    std::set<std::wstring> m_literatureKeys;
    ErrorInfoDlg m_errorInfoDlg;
    CPreviewDlg m_previewDlg;
    std::shared_ptr<ICitationPreview> m_citationPreview;
    std::shared_ptr<IFilePropertyView> m_filePropertyView;
    CRemarkEditDlg m_remarkEditDlg;
    CSummaryEditDlg m_summaryEditDlg;
    CAdjunctDlg m_adjunctDlg;
    std::shared_ptr<IReplyView> m_replyView;
    HWND m_hReplyView = nullptr;
    HWND m_hFilePropertyView = nullptr;
    std::shared_ptr<IAssemblyWnd> m_assemblyWnd;
    HWND m_hAssemblyWnd = nullptr;
    std::shared_ptr<ILiterPushPropWnd> m_literPushPropWnd;
    HWND m_hLiterPushPropWnd = nullptr;
    // The citation pane's window, found among the panel's children when it is made (the pane's
    // interface does not hand it out); used only to tell what is shown.
    HWND m_hCitationPreview = nullptr;
    bool m_bCitationShown = false;
    bool m_bPushShown = false;
    // The page rectangle of the last Move, and the pages placed on it since.
    RECT m_rcPage{};
    bool m_bPlaced = false;
    std::set<int> m_placed;
    int m_nShown = -1;
};

}  // namespace GridView
