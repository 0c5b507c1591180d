#pragma once
// ListCtrl: the report-style list of the annotations of the open document (the note-set
// pane's). It adds to the system list view only its painting, from the reflected NM_CUSTOMDRAW:
// even rows on grey 239, the selected row on RGB(255, 240, 201) instead of the system
// highlight, and in the left 30 px of each row the skin drawing of its annotation kind.
//
// Contract:
//   - The owner inserts the rows, gives each an item data (lParam) and keeps `m_mapRowIcon`
//     filled with the same keys (and empties it with the rows); a row without an entry is
//     drawn without an icon.
//   - The parent reflects its notices (REFLECT_NOTIFICATIONS); LVN_ITEMCHANGED is taken with
//     0 and nothing else; everything else is the list view's.

#include <map>
#include <memory>
#include <string>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

// One annotation row of the owner; the control reads its skin drawing reference.
struct SAnnotationRow {
    std::wstring sIcon;  // e.g. "@50462"
    std::wstring sKind;
    int nPage = 0;
    std::wstring sText;
};

class ListCtrl : public CWindowImpl<ListCtrl> {
public:
    DECLARE_WND_SUPERCLASS(L"VemoAnnotationList", WC_LISTVIEWW)

    static constexpr COLORREF kEvenRow = RGB(239, 239, 239);
    static constexpr COLORREF kSelectedRow = RGB(255, 240, 201);
    static constexpr int kIconWidth = 30;

    BEGIN_MSG_MAP(ListCtrl)
        MESSAGE_HANDLER(OCM_NOTIFY, OnReflectedNotify)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    std::map<int, std::shared_ptr<SAnnotationRow>> m_mapRowIcon;

    // The answer to one custom-draw stage (also for callers that drive the stages themselves).
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);

private:
    LRESULT OnReflectedNotify(UINT, WPARAM, LPARAM, BOOL& handled);
};
