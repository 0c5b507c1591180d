#pragma once
// CViewCitationSearch: the scholar search page (skin window 90004 inside its own child window).
//
// Contract:
// - One object per search tab; the item's nCount is the search source: 0 Baidu Scholar, 2
//   PubMed, 3 the scholar search, 4 the whole-library search. ShowItem shows the source's
//   header and, when the item brings a keyword, starts the search with it.
// - A search asks the web-access program for page 1 of 50 records (ScholarSearch for sources
//   0 to 3, BriefSearchAsyn for 4) and returns at once; no caller-owned record stays with the
//   request. While it runs the search button, the select-all box and the import button are
//   disabled and the status reads "当前正在搜索，请耐心等待！". A refused hand-over ends the
//   searching state with "检索请求发送失败，请稍后重试！"; no result within the time-out
//   (kSearchTimeoutMs) ends it with "检索超时，请稍后重试！".
// - A result is taken on the UI thread: the scholar notice only when its source is the view's,
//   the library notice only by a source-4 view, and neither when its query is not the keyword
//   of the search started last. Rows: template 800000 under ids 1100001 + n in container
//   900073, the keyword highlighted in red where a row control is a rich edit. No record:
//   "返回0条检索结果，请重新检索！".
// - Import (the row link 8000002, or the import button 900072 for the checked rows): the unit
//   and folder chooser (IBibliography::SelectDirectory) starts at the target of the last
//   successful import of any citation search view of the process, else at the first unit and
//   its first folder; the chosen records are added (10042) and, when asked, handed to the
//   download service.
// - Links: a record's web link and the source's own site (the HostBook value with "%s"
//   replaced textually by the keyword's UTF-8 bytes, every byte percent-encoded) are opened
//   only when they are http, https or mailto addresses, and only as the document to open.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/NetCourier/IWebServiceNotify.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/IZyDataNotice.h"

namespace View {

class CViewCitationSearch : public IViewCommon, public IZyDataNotice, public IWebServiceNotify {
public:
    using Records = std::vector<std::shared_ptr<SLiteratureInfo>>;

    static constexpr int kWindow = 90004, kKeywordEdit = 9000023, kSearchButton = 9000024, kSiteButton = 9000025,
                         kStatus = 9000011, kCountText = 9000026, kHeader0 = 9000021, kHeader2 = 9000022,
                         kHeader3 = 9000030, kHeader4 = 9000040, kSelectAll = 900071, kImportButton = 900072,
                         kResultBox = 900073, kRowWidget = 800000, kFirstRowId = 1100001;
    static constexpr int kRowCheck = 8000001, kRowImport = 8000002, kRowTitle = 8000003, kRowTitleLink = 8000004,
                         kRowSummary = 8000005, kRowKeywordLine = 8000006, kRowAuthors = 8000010,
                         kRowSource = 8000011, kRowYear = 8000012, kRowKeywords = 8000013;
    static constexpr int kPageSize = 50, kMaxLibraryKeyword = 100, kKeywordLineMax = 70;
    static constexpr unsigned kSearchTimeoutMs = 60000;

    CViewCitationSearch();
    ~CViewCitationSearch() override;
    CViewCitationSearch(const CViewCitationSearch&) = delete;
    CViewCitationSearch& operator=(const CViewCitationSearch&) = delete;

    HWND GetHwnd() override { return m_hWnd; }
    HWND Create(HWND parent) override;
    int ShowItem(std::shared_ptr<SItemData> item, int flag) override;

    // IWebServiceNotify: the results of commands 15 and 163.
    void OnScholarSearchNotify(const std::wstring& query, int32_t count, int32_t source, Records& found) override;
    void OnBriefSearchNotify(const std::wstring& query, int32_t count, Records& found) override;

    // Starts a search of the view's source (see the contract).
    void Search(const std::wstring& keyword);
    // Imports the row of that index, or the checked rows for a negative index.
    void ImportRecords(int row);

    int Source() const { return m_nSource; }
    bool Searching() const { return m_bSearching; }
    // The searches ShowItem started (items that brought a keyword).
    int SearchesStarted() const { return m_nSearches; }
    const std::wstring& Keyword() const { return m_sKeyword; }
    int Total() const { return m_nTotal; }
    // The stored result of a source; null when none is held.
    const Records* Result(int source) const;
    std::shared_ptr<Oru::ICtrlUnit> Ctrl(int id);
    // A control of result row n (from 0).
    std::shared_ptr<Oru::ICtrlUnit> RowCtrl(int row, int id);
    int RowCount();
    int OnUIEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam);

    // The time-out of a search for tests and benchmarks (0 gives the default back).
    static void SetSearchTimeoutForTests(unsigned ms);
    // The unit and folder the next import of any citation search view starts at.
    static std::pair<std::wstring, std::wstring> RememberedTarget();

private:
    friend LRESULT CALLBACK ObjectWndProc<CViewCitationSearch>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void TakeResult(int source, int32_t total, Records& found);
    void SendSearch();
    void EndSearching(const wchar_t* status);
    void SetSearching();
    void ShowStatus(const wchar_t* text);
    void UpdateCountText();
    void ShowSearchState();
    void FillResultList(const Records& records);
    void CheckAllRows(bool check);
    void SyncSelectAll();
    std::wstring CheckKeyword();
    void OpenSite();
    std::shared_ptr<Oru::ICtrlUnit> Cached(std::shared_ptr<Oru::ICtrlUnit>& slot, int id);

    HWND m_hWnd = nullptr;
    HWND m_hUIWnd = nullptr;
    std::shared_ptr<Oru::IUIWindow> m_spUIWindow;
    std::wstring m_sKeyword;
    int m_nSearches = 0;
    int m_nTotal = 0;
    int m_nSource = 3;
    bool m_bSearching = false;
    std::map<int, Records> m_mapResult;
    std::wstring m_sVunGuid, m_sFolderGuid;
    std::shared_ptr<Oru::ICtrlUnit> m_spSearch, m_spStatus, m_spSelectAll, m_spImport, m_spResultBox;
};

// The address of the source's own search page for a keyword: sources 0 and 2 replace every
// "%s" of the HostBook value by the encoded keyword, sources 3 and 4 append it; "" for
// another source or an empty value.
std::wstring CitationSiteUrl(int source, const std::wstring& hostBookValue, const std::wstring& keyword);
// The HostBook key of a source's site ("" for none).
const wchar_t* CitationSiteKey(int source);

}  // namespace View
