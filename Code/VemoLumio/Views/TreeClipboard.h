#pragma once
// The navigation tree's clipboard commands, for the workspace's handler of the tree's menu
// commands: 32792 copy and 32976 cut a folder node (one "CopyItem" of type 3: the folder, its
// parent folder, its unit), 32811 pastes the clipboard onto a folder or open-unit node in the
// progress window (operation 7; a unit node takes folders only, as the tree's menu offers).

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Platform/Windows.h"

inline constexpr UINT kTreeCmdCopy = 32792, kTreeCmdCut = 32976, kTreeCmdPaste = 32811;

// Runs the command for the node; false when it is none of the three or does not apply to the
// node (nothing done then).
bool RunTreeClipboardCommand(UINT id, const SItemData& node, HWND owner);
