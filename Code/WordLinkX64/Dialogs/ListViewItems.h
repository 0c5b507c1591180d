#pragma once
// The few list-view and message-box calls the add-in's dialogs share: columns, items with their
// item data, texts of columns, the selection, and the task-modal box of the module's strings.

#include <string>

#include "Code/WordLinkX64/ModuleText.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/MessageBoxes.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

inline void InsertListColumn(HWND list, int index, const wchar_t* text, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(text);
    ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// The index of the new item, -1 when it could not be inserted.
inline int InsertListItem(HWND list, int index, const std::wstring& text, LPARAM data) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.lParam = data;
    return static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

inline void SetListItemText(HWND list, int index, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

inline LPARAM ListItemData(HWND list, int index) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}

// The next selected item after `after` (-1: from the start); -1 when there is none.
inline int NextSelectedItem(HWND list, int after = -1) {
    return static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(after), LVNI_SELECTED));
}

// A message box with the module's string `textId` (or `text` when 0) under the caption string.
inline int ModuleMessageBox(HWND owner, UINT textId, const std::wstring& text, UINT captionId, UINT flags) {
    const std::wstring shown = textId ? LoadText(textId) : text;
    return MessageBoxW(owner, shown.c_str(), LoadText(captionId).c_str(), flags);
}

}  // namespace wordlink
