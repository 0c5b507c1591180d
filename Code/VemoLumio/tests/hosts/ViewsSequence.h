#pragma once
// The view host's scripted runs of the views' test host (host-vemolumio-views): the host actions of
// a --sequence file, each followed by one line of the host's state, and the search page's tab
// list of --tabs (the formats are in ViewsHost.cpp's usage text and docs/test-hosts.md).

#include <string>

#include "Code/VemoLumio/Panes/WndContainer.h"

namespace demohost {

// Runs the host actions of FILE ("show", "close-reading", "notify"), printing the host's state
// after each; 1 (a message on stderr) for a file it cannot read or a line it does not know.
int RunSequence(CWndContainer& host, const std::string& file);
// One "tab" line per tab of the search page's strip: index, source, caption, 1 when selected.
void DumpTabs(CWndContainer& host);

}  // namespace demohost
