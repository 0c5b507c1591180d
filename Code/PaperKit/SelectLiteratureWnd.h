#pragma once
// SelectLiteratureWnd: the candidate records of the web service for a local record that has
// no link to the search platform, in a report list over skin window 90025 (title, authors,
// year, source and the record type's icon), with the confirm button 900083.
//
// Contract:
// - SetCandidates shows the candidates in order, selects and focuses the first and sizes the
//   list to its rows (up to the window's height less the button strip).
// - Confirm (any event of the button) reads the local record; with a candidate chosen in the
//   list it takes the candidate's fields into the local record (MergeLiteratureRecord, the
//   local GUID and DOI kept) and stores it. Without a local record or a chosen candidate it
//   does nothing.
// - Rows are drawn with the type's icon ("@50046".."@50055"; unknown, missing and non-numeric
//   types as a journal, "@50049"), the chosen row's marker "@50083" in its first 30 pixels,
//   the selected row's ground 0xC9F0FF and every other even row's 0xEFEFEF.
// - The title column is as wide as the window less 500 from 751 pixels on, else 250.
// - Texts are list cells: record fields are shown as plain text.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Header/PaneWorks/UIFactory.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/Windows.h"

namespace paperkit {

struct SRecordType {
    std::wstring name;
    std::wstring letter;    // the citation type letter of GB/T 7714
    std::wstring drawItem;  // the skin item of its icon
};

// Record type number -> entry, made once.
const std::map<int, SRecordType>& GetRecordTypeTable();
// The entry of the number; the journal's (5) for any number not in the table.
const SRecordType& FindRecordType(int type);
// The entry of a record type text ("5"); not a number counts as unknown.
const SRecordType& FindRecordType(const std::wstring& type);
// The title column's width in a window of that width.
int TitleColumnWidth(int windowWidth);

class SelectLiteratureWnd {
public:
    SelectLiteratureWnd() = default;
    ~SelectLiteratureWnd();
    SelectLiteratureWnd(const SelectLiteratureWnd&) = delete;
    SelectLiteratureWnd& operator=(const SelectLiteratureWnd&) = delete;

    HWND Create(HWND parent, const RECT& rect, DWORD style);
    HWND GetHWND() const { return m_hWnd; }
    HWND List() const { return m_list; }
    int SetCandidates(const std::wstring& vunGuid, const std::wstring& literGuid,
                      std::vector<std::shared_ptr<SLiteratureInfo>> candidates);
    // What the confirm button does; 1 when a record was stored.
    int OnConfirm(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);
    int ChosenRow() const { return m_chosen; }

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK SkinProc(HWND, UINT, WPARAM, LPARAM);
    void OnCreate();
    void OnSize(int width, int height);
    void PlaceList(bool filling);
    LRESULT OnCustomDraw(NMHDR* header);

    HWND m_hWnd = nullptr;
    HWND m_list = nullptr;
    WNDPROC m_skinProc = nullptr;
    std::shared_ptr<Oru::IUIFactory> m_factory;
    std::shared_ptr<Oru::IUIWindow> m_window;
    std::wstring m_vunGuid, m_literGuid;
    std::vector<std::shared_ptr<SLiteratureInfo>> m_candidates;
    int m_rows = 0;
    int m_chosen = -1;  // the row of the latest item change
};

}  // namespace paperkit
