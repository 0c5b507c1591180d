#pragma once
// The side-pane steps of the views' test host (host-vemolumio-views --open): show or close a pane
// tab, search the text, pick a search entry, and the dump of the panes (docs/test-hosts.md).

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Code/VemoLumio/Views/ViewSplitLiterature.h"

namespace demohost {

// (option without its dashes, value): "pane", "close-pane", "search-text", "pick".
using PaneSteps = std::vector<std::pair<std::string, std::string>>;

// Runs the steps in order, painting the window after each; false for a step that cannot be
// read (a message on stderr). `picked` gets the reader's page after a pick.
bool RunPaneSteps(View::CViewSplitLiterature& split, HWND top, const PaneSteps& steps, int* picked);
// The `tab`, `pane`, `layout`, `counter=`, `hit` and `row` lines, then `reader_page=` when
// a pick ran.
void DumpPanes(View::CViewSplitLiterature& split, std::FILE* out, int picked);

}  // namespace demohost
