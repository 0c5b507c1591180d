#pragma once
// Filling the navigation tree from the data server, on the thread that owns the tree.
//
// InsertFixedNodes makes the nodes every tree has: at the top, in this order, the units root
// "学习单元", TempRead, BroswerImport and the recycle bin with its bins for deleted units,
// literature and notes (counts 0). LoadUnits reads the user's learning units and places them
// under the units root: the open units in the data server's order, each with its folders
// (inserted level by level before the note groupings, each with its literature count from
// a count-only request), its note groupings (the fixed shape below) with their counts and one
// node per user label; then the closed units, which get no children. Last, the bins' counts.
//
// A request that fails leaves out what depends on it and nothing else: no units when the
// list of units cannot be read (the answer is that request's error code), no sub-folders of
// a folder whose list failed, no count (the node keeps its initial value) when a count
// request failed.
//
// The refresh workers of the navigation pane will read the same way from worker threads and
// hand each change to the pane as a message; until then the tree is filled here directly.

#include <functional>
#include <string>

#include "Code/VemoLumio/OwerDrawControl/CtrlNaviTree.h"
#include "Header/Switchboard/ISwitchboard.h"

namespace NaviTree {

// The skin string of a number (null when the skin has none).
using StringOf = std::function<const wchar_t*(int)>;

struct SFixedNodes {
    HTREEITEM vunRoot = nullptr, tempRead = nullptr, browserImport = nullptr, recycleRoot = nullptr;
    HTREEITEM recycleVun = nullptr, recycleLiterature = nullptr, recycleNote = nullptr;
};

SFixedNodes InsertFixedNodes(OwerDrawControl::CCtrlNaviTree& tree, const StringOf& stringOf);

// 0, or the error of the request for the units (nothing placed then).
int LoadUnits(OwerDrawControl::CCtrlNaviTree& tree, const SFixedNodes& fixed, ISwitchboard& sb,
              const std::wstring& user, const StringOf& stringOf);

}  // namespace NaviTree
