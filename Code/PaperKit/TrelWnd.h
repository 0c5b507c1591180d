#pragma once
// TrelWndImpl: the search platform's literature of one push kind for one record, as checkable
// lines in skin window 90023 (select all and import below), its empty state 90024, the wait
// window, or the search candidates of a record that has no platform link.
//
// Contract:
// - Exactly one face is visible after each state change: candidates, list, wait or empty.
// - A record with a platform link (ParseDetailLink) shows its stored pushes of the kind, or
//   waits for them; one linked elsewhere shows them or the empty state; one without a link
//   is searched for and its candidates are offered (never written without the user).
// - Lines are FormatPushLine's: every web field escaped for the rich text.
// - Import: the checked lines (or one line) become new records in the unit and folder the
//   chooser gives (the pane keeps its own unit for reloads and notice matching); with the
//   chooser's download choice their GUIDs go to the download service in one task.
// - Notices and notifications of another record, unit or kind change nothing.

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

constexpr int kTrelFirstItemId = 110001;

class TrelWndImpl : public ITrelWnd, public IWebServiceNotify, public IZyDataNotice {
public:
    enum class EFace { kNone, kCandidates, kList, kWait, kEmpty };

    TrelWndImpl() = default;
    ~TrelWndImpl() override;
    TrelWndImpl(const TrelWndImpl&) = delete;
    TrelWndImpl& operator=(const TrelWndImpl&) = delete;

    int Create(HWND parent, const RECT* rect) override;
    int Close() override;
    int ReloadIfHidden(int pushKind) override;
    int SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid, int pushKind) override;
    BOOL Show(BOOL show) override;
    BOOL Move(const RECT* rect) override;

    void OnTrelDataNotify(const std::wstring& text1, const std::wstring& text2, int32_t number) override;
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;
    void OnNotice10206(Text vunGuid, Text literGuid) override;
    void OnNotice10207(Text vunGuid, Text literGuid, int pushKind) override;

    int OnListEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);
    // Imports one row, or every checked row for a negative one.
    void ImportRecords(int row);

    // For the test host and tests.
    EFace Face() const { return m_face; }
    const std::shared_ptr<Oru::IUIWindow>& ListWindow() const { return m_list; }
    const std::shared_ptr<Oru::IUIWindow>& EmptyWindow() const { return m_empty; }
    HWND CandidateList() const { return m_select.List(); }
    // The item at a row of the list (empty when none).
    std::shared_ptr<Oru::ICtrlUnit> Item(int row);
    std::vector<int> CheckedRows();

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    bool Matches(const std::wstring& vunGuid, const std::wstring& literGuid) const;
    int LoadLiterature();
    void ShowState(bool wait);
    void FillPushList(const std::vector<std::shared_ptr<SPushLiterature>>& records);
    void SyncChecks(int mode);

    HWND m_hWnd = nullptr;
    std::shared_ptr<Oru::IUIWindow> m_list, m_empty;
    WaitWnd m_wait;
    SelectLiteratureWnd m_select;
    std::wstring m_vunGuid, m_literGuid, m_folder;
    int m_kind = 0;
    std::vector<std::shared_ptr<SPushLiterature>> m_records;
    std::vector<std::shared_ptr<SLiteratureInfo>> m_candidates;
    bool m_attached = false;
    EFace m_face = EFace::kNone;
};

}  // namespace paperkit
