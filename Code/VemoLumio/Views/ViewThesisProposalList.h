#pragma once
// View::CViewThesisProposalList: the user's thesis-proposal report documents (the report list
// file of ReportList.h), one row per entry in the file's order: name without extension (5),
// stored number (12), creation and write time (13, 14), full path (15), size text (16), under
// the column list of skin string 40062. Each row's key is its own ("r0", "r1", ...; the paths
// compare exactly while the list's keys do not), its second key the item's sVunGuid.
//
// The context menu adds, opens, deletes, exports and inspects documents; a double-click opens
// one. Only the document types the add dialog offers are opened, and only as documents: the
// list lies in the sync folder, which others may be able to write. A path too long for the
// shell's buffer is refused, never cut, when the document would go to the recycle bin. A file
// that is damaged shows the entries read completely and is never rewritten by the add command.
//
// Everything runs on the user-interface thread.

#include <memory>
#include <set>
#include <string>

#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/GridView/IGridView.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Windows.h"

namespace View {

enum : UINT {
    kCmdAddThesis = 32795,
    kCmdDeleteThesis = 32796,
    kCmdExportThesis = 32797,
    kCmdOpenThesis = 32798,
    kCmdThesisProperties = 32799,
};

class CViewThesisProposalList : public IViewCommon, public IZyDataNotice {
public:
    CViewThesisProposalList();
    ~CViewThesisProposalList() override;

    HWND GetHwnd() override { return m_hWnd; }
    HWND Create(HWND parent) override;
    int ShowItem(std::shared_ptr<SItemData> item, int flag) override;

    // The pop-up menu for the current selection (the caller destroys it).
    HMENU BuildContextMenu();
    void OnCommand(UINT id);
    void OnDeleteThesis();

    IGridView* GridView() const { return m_spGridView.get(); }
    const std::set<std::wstring>& Paths() const { return m_setPaths; }
    // Whether the last ShowItem found the file damaged.
    bool Damaged() const { return m_bDamaged; }
    // The folder of the last export of this run.
    static std::wstring& LastExportFolder();

private:
    friend LRESULT CALLBACK ObjectWndProc<CViewThesisProposalList>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    int OnCreate();
    void OnSize();
    void OnContextMenu(int x, int y);
    int OnListNotify(std::wstring key, EListCtrlNotify kind, unsigned int a, int b);
    int AppendRow(const std::wstring& path, int number);
    int SelectedCount(GridKeyMap* keys = nullptr);
    std::wstring PathOfKey(const std::wstring& key);
    // Hands one document to the shell: only report document types, as documents.
    void OpenDocument(const std::wstring& path, INT show);

    void AddThesis();
    void OpenSelected();
    void ExportSelected();
    void ShowProperties();

    HWND m_hWnd = nullptr;
    std::shared_ptr<IGridView> m_spGridView;
    HWND m_hGridWnd = nullptr;
    std::shared_ptr<Oru::IUIFactory> m_spUIFactory;
    std::wstring m_strKey;
    std::set<std::wstring> m_setPaths;
    int m_nNextKey = 0;
    bool m_bDamaged = false;
};

}  // namespace View
