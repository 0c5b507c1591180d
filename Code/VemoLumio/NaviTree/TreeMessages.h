#pragma once
// The navigation pane's registered window messages and the records they carry.
//
// Records passed by pointer are allocated by the sender with new and always freed by the
// pane, also when it refuses the request (and when the sender's timed send gave up waiting:
// the pane still handles the message). Only a message that never reached the pane (its
// window gone, the post refused) is freed by the sender.
//
//   message              wParam                 lParam                      answer
//   WM_TREEINSERT        STreeInsertData*       1: a folder goes after the  the new item, the
//                                               parent's leading folders    existing folder, or 0
//   WM_TREEUPDATE        STreeUpdateData*       0                           0
//   WM_GETTREEITEM       kind to find           STreeItemKey*               the item or 0
//   WM_TREEEXPEND        item to expand (0 none) 0                          0
//   WM_TREEOPENLASTREAD  0                      0                           0
//   WM_ONEDITLABEL       item (0: focus only)   0                           0
//   WM_ONDELETEVUN       1                      std::wstring* unit GUID     0
//
// WM_TREEUPDATE operations on the node's record: 0 sText := sText, 1 nCount := nValue,
// 2 both, 3 nCount += nValue, 4 nCount -= nValue (never below 0), 5 nState := nValue; any
// other changes nothing.

#include <string>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"

struct STreeInsertData {
    std::wstring sName;
    HTREEITEM hParent = nullptr;
    int nType = 0;
    std::wstring sVunGuid;
    int nCount = -1;
    std::wstring sObjGuid;
    HTREEITEM hInsertAfter = TVI_LAST;
};

struct STreeUpdateData {
    std::wstring sVunGuid;
    std::wstring sObjGuid;
    int nType = 0;
    std::wstring sText;
    int nValue = 0;
    int nOperation = 0;
};

struct STreeItemKey {
    std::wstring sVunGuid;
    std::wstring sObjGuid;
};

// The message numbers, registered by name on first use (the same in every thread).
struct STreeMessages {
    UINT insert, update, getItem, expand, openLastRead, editLabel, deleteVun;
    // The pane's own: a refresh request has ended (posted by the worker after everything the
    // request posted).
    UINT requestDone;
};
const STreeMessages& TreeMessages();
