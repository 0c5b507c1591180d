#pragma once
// CSelectDlg: the modal literature chooser (template 217 "选择文献", 440 x 256 dialog units).
//
// Contract:
// - While a worker thread loads every unit, folder and record of the current user into the
//   tree view (units and folders image 0, records 1 when their file can be read, else 2; the
//   columns author, source, type name, year), the waiting picture plays, the search field is
//   collapsed to nothing and OK, "清除所有选择" and the tree are disabled. The loader ends by
//   posting kLoadFinished (1112); then the tree shows and OK takes the focus. A UI script
//   (VEMO_UI_SCRIPT) waits for that.
// - Records are kept once per (unit GUID, literature id); both views' record items point at
//   those entries.
// - The search field's change events (ignored until loaded) switch between the tree (empty
//   text) and the search view, which lists under "学习单元 - <name>" the records whose title
//   or authors hold the text, without case; the tree keeps its check marks meanwhile.
// - OK with the focus in the search field reports "检索词为空。" or, after a search without
//   hits, "没有符合条件的检索结果。"; otherwise the checked records of both views (each once)
//   are confirmed: more than a positive maximum shows "请选择%d篇以内的文献。", none
//   "请选择文献！", both keeping the dialog open; else the result list holds them in key
//   order and the dialog ends with IDOK.
// - Cancel stops the loader; while it runs the caption gets " - 正在取消..." (once) and the
//   dialog ends with IDCANCEL when the loader is done.
// User-interface thread, but for the loader.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Code/LinkAide/PictureEx.h"
#include "Code/LinkAide/TreeList.h"
#include "Header/LinkAide/ILinkAide.h"
#include "Header/LinkAide/LinkAideExport.h"
#include "Header/QueryField/IQueryField.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/Afx.h"

namespace linkaide {

inline constexpr UINT kLoadFinished = WM_USER + 88;  // 1112
inline constexpr UINT kSearchViewId = 1111;
inline constexpr UINT kTreeViewId = 237;
inline constexpr UINT kSearchFieldId = 234;
inline constexpr UINT kClearAllId = 1000;
inline constexpr UINT kPictureId = 254;
inline constexpr UINT kWaitTextId = 255;
inline constexpr UINT kPreviewId = 236;

// One loaded record and the lower-cased texts the search compares.
struct SLoadedRecord {
    std::shared_ptr<SLiteratureInfo> record;
    std::wstring lowerTitle;
    std::wstring lowerAuthors;
};

// (unit GUID, literature id), in ordinal order (the GUIDs' own order).
using LoadedKey = std::pair<std::wstring, std::wstring>;
using LoadedRecords = std::map<LoadedKey, SLoadedRecord>;

// The type name the column "类型" shows for a record's data type (a decimal number; "期刊"
// for a missing or unknown one).
LINKAIDE_API std::wstring TypeName(const std::wstring& dataType);
// The summary as previewed: each run of four line feeds becomes one "\r".
LINKAIDE_API std::wstring PreviewSummary(const std::wstring& summary);

class LINKAIDE_API CSelectDlg : public CDialog {
public:
    enum { IDD = 217 };

    explicit CSelectDlg(CWnd* parent = nullptr);
    ~CSelectDlg() override;

    CString m_strCaption;
    int m_nMaxCount = -1;
    LiteratureStructList m_vecResult;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // For tests and test hosts: called on the user-interface thread when the loading has
    // finished (the tree shown), and on the loader thread before it asks for anything.
    struct Hooks {
        std::function<void(CSelectDlg&)> started;
        std::function<void()> beforeLoad;
        std::function<void(CSelectDlg&)> loaded;
    };
    static void SetHooks(Hooks hooks);

    CTreeListView& TreeView() { return m_treeView; }
    CTreeListView& SearchView() { return m_searchView; }
    IQueryField* SearchField();
    CPictureEx& Picture() { return m_picture; }
    const LoadedRecords& Records() const { return m_records; }
    bool Loaded() const { return m_bLoaded != 0; }
    int HitCount() const { return m_nHitCount; }
    // The search field's change event (dispatch id 1).
    void OnEnChangeSearch(const wchar_t* text);

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static DWORD WINAPI LoaderThread(LPVOID self);
    void Load();
    void LoadRecords(const SVunInfo& unit, const SLiteratureFolder& folder, HTREEITEM parent);
    HTREEITEM InsertRecord(CTreeList& tree, HTREEITEM parent, LoadedRecords::value_type& entry);
    LRESULT OnLoadFinished(WPARAM, LPARAM);
    void OnClearAll();
    void OnSelChanged(NMHDR* hdr, LRESULT* result);
    void RunSearch(const std::wstring& text);
    void CollectChecked(CTreeList& tree, std::map<LoadedKey, std::shared_ptr<SLiteratureInfo>>& into);
    HWND SearchEditWindow();
    void FocusSearchField();

    CTreeListView m_treeView;
    CTreeListView m_searchView;
    CPictureEx m_picture;
    HIMAGELIST m_hImages = nullptr;
    std::atomic<int> m_bKeepLoading{1};
    int m_bLoaded = 0;
    std::wstring m_user;
    std::vector<std::shared_ptr<SVunInfo>> m_units;
    LoadedRecords m_records;
    std::map<LoadedKey, std::shared_ptr<SLiteratureInfo>> m_selection;
    CString m_strSearch;
    int m_nHitCount = 0;
    HTREEITEM m_hLastPreviewed = nullptr;
    RECT m_rcSearchField{};
    IQueryField* m_pSearchField = nullptr;
    bool m_bHolding = false;
};

}  // namespace linkaide
