#pragma once
// CWndLiterPushProp: the literature the web service pushes for one record, in four lists of
// skin window 900141 (references, citing, similar, reader recommendations), each a header
// (collapse and expand buttons, "共N条") and its item rows, or one row "没有相符的推送文献".
//
// Contract:
// - One face at a time fills the pane: the wait window, the candidate window (several search
//   candidates), the lists, or nothing (a single candidate was just written).
// - A record whose link names a database and a file is identified: every push type whose
//   update time is empty or 24 hours old or more goes into one request mask of LoadPushData,
//   and the pane waits for notification 64 of this literature (posted to itself as
//   WM_USER+50). All types fresh: the lists show at once and no request is made.
// - A record without a link is searched for. A single candidate is merged into the local
//   record once per literature, and only when its own link identifies it; the key stays
//   matched across the reloads its change notice causes, so a merged record that still has no
//   link is never written again. Several candidates go to the candidate window.
// - Positions: every header and row of the list container has its position as id (header of
//   the references 0); PushPositionRecord maps a position back to its list and record.
// - Import: the checked rows (or one row) are added with AddLiterature into the folder and
//   unit the chooser gives; the pane keeps its own unit. Notices and notifications of another
//   record change nothing.
// - Every line is escaped rich text (PushFormat.h).

#include <array>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "Code/PaperKit/SelectLiteratureWnd.h"
#include "Code/PaperKit/WaitWnd.h"
#include "Header/NetCourier/IWebServiceNotify.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/PaperKit/PaperKit.h"
#include "Header/Switchboard/IZyDataNotice.h"

namespace paperkit {

constexpr int kPushTypes[4] = {1, 2, 4, 8};
constexpr UINT kPushLoadedMessage = WM_USER + 50;

// The list (0 to 3) and record index of a position, given the four list sizes; false for a
// header, an empty list's row or a position past the last row.
bool PushPositionRecord(const std::array<int, 4>& sizes, int position, int* list, int* index);

// Whether a push update time ("%d-%d-%d %d:%d:%d", local) is stale at `now`: empty, not a
// time, or 24 whole hours old or more. A time in the future is fresh.
bool IsStalePushTime(const std::wstring& time, const SYSTEMTIME& now);

class CWndLiterPushProp : public ILiterPushPropWnd, public IWebServiceNotify, public IZyDataNotice {
public:
    enum class EFace { kNone, kWait, kCandidates, kLists };

    CWndLiterPushProp();
    ~CWndLiterPushProp() override;
    CWndLiterPushProp(const CWndLiterPushProp&) = delete;
    CWndLiterPushProp& operator=(const CWndLiterPushProp&) = delete;

    HWND Create(HWND parent) override;
    void SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) override;
    int Move(const RECT* rect) override;
    BOOL Show(BOOL show) override;
    int MoveTo(const RECT* rect) override;

    void OnSearchLiteratureNotify(const std::wstring& vunGuid, const std::wstring& literGuid,
                                  std::vector<std::shared_ptr<SLiteratureInfo>>& found) override;
    void OnLoadPushDataNotify(const std::wstring& vunGuid, const std::wstring& literGuid, int32_t pushType) override;
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;

    // Imports the row at the position, or every checked row for a negative one.
    void Import(int position);
    // The skin window's events.
    int OnEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);

    // For the test host and tests.
    EFace Face() const { return m_face; }
    HWND Window() const { return m_hWnd; }
    const std::shared_ptr<Oru::IUIWindow>& SkinWindow() const { return m_window; }
    const std::array<int, 4>& ListCounts() const { return m_counts; }
    // The mask of the last push request (0: none since the record was set).
    int LastRequestMask() const { return m_lastMask; }
    HWND CandidateList() const { return m_select.List(); }
    // The row at a position of the list container (empty when none).
    std::shared_ptr<Oru::ICtrlUnit> Row(int position);
    static void SetClockForTests(std::function<SYSTEMTIME()> now);

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    void Load();
    void RefreshPushes();
    void ShowState(bool wait);
    void BuildLists();
    void MergeSingleCandidate();
    void SetAllChecks(bool checked);
    void SyncSelectAll();
    std::vector<int> CheckedPositions();
    void Message(const wchar_t* text, const wchar_t* caption, UINT icon);

    HWND m_hWnd = nullptr;
    std::shared_ptr<Oru::IUIWindow> m_window;
    HWND m_skinHwnd = nullptr;
    WaitWnd m_wait;
    SelectLiteratureWnd m_select;
    std::wstring m_vunGuid, m_literGuid, m_importFolder;
    std::vector<std::shared_ptr<SLiteratureInfo>> m_candidates;
    std::array<std::vector<std::shared_ptr<SPushLiterature>>, 4> m_lists;
    std::array<int, 4> m_counts{};
    // The collapse and expand buttons and the rows of each list, by list.
    struct SGroup {
        std::shared_ptr<Oru::ICtrlUnit> collapse, expand;
        std::vector<std::shared_ptr<Oru::ICtrlUnit>> rows;
    };
    std::array<SGroup, 4> m_groups;
    std::set<std::wstring> m_matched;  // literatures a single candidate was merged into
    bool m_upToDate = false;
    int m_lastMask = 0;
    EFace m_face = EFace::kNone;
};

}  // namespace paperkit
