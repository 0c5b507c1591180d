#pragma once
// CWndLabelList: the pop-up list of some labels of one note (skin window 90010: rows from
// template 80030 in container 9000080, each with its delete control 800006), opened beside
// the note in the note views and the note editor.
//
// Contract:
// - ShowLabels fills one row per label in the set's order (ids from 1) and runs the pop-up
//   at (x, y) on the screen: as wide as the widest row plus 24, as high as the first five
//   rows (each plus 5) plus 5; later rows scroll. It returns when the pop-up ends (a click
//   outside, or the last row deleted): 1, or 0 (nothing shown) when the note cannot be read.
//   The note is read only when its GUID or unit changed since the last showing.
// - A delete control removes its label: a note placed in a document (a position id) through
//   the data server, any other through the owner's callback (nonzero for done). The row goes
//   only when that succeeded; a refusal is shown in a message box and the row stays. Without
//   a callback a row of an unplaced note simply goes. Fewer than five rows left: the pop-up
//   shrinks by the row; none left: it closes.
// - The labels still listed are Rows(). Everything runs on the UI thread.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"

class CWndLabelList : public Oru::IUINotifyEventCallback {
public:
    enum { kWindowId = 90010, kRows = 9000080, kRowTemplate = 80030, kDelete = 800006 };

    CWndLabelList();
    ~CWndLabelList() override;
    CWndLabelList(const CWndLabelList&) = delete;
    CWndLabelList& operator=(const CWndLabelList&) = delete;

    void SetDeleteCallback(std::function<int(const std::wstring&)> callback) { m_onDelete = std::move(callback); }
    int ShowLabels(HWND parent, int x, int y, const std::wstring& noteGuid, const std::wstring& unitGuid,
                   const std::set<std::wstring>& labels);
    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override;

    const std::shared_ptr<Oru::IUIWindow>& Window() const { return m_window; }
    const std::map<std::wstring, int>& Rows() const { return m_rows; }
    // The delete control of a listed label's row (null when not listed), as a click finds it.
    std::shared_ptr<Oru::ICtrlUnit> DeleteControlOf(const std::wstring& label);

private:
    std::shared_ptr<Oru::ICtrlContainer> RowContainer();

    std::shared_ptr<Oru::IUIWindow> m_window;
    std::wstring m_noteGuid, m_unitGuid, m_posId;
    std::set<std::wstring> m_labels;
    std::map<std::wstring, int> m_rows;
    std::function<int(const std::wstring&)> m_onDelete;
};
