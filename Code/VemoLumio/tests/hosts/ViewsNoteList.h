#pragma once
// host-vemolumio-views' note lists (--kind 5 ... 28 of the note nodes): the options they add and
// what the host does with a note list once the view host shows it.
//
//   --label NAME          the caption of a label node (kind 11)
//   --sort MODE           the sort menu's entry for mode 0 to 4 (as chosen in the menu)
//   --reverse             the menu's "倒序排列"
//   --collapse KEY        collapses the group of that key
//   --date-range FROM,TO  answers the date range dialog of kind 17 ("YYYY-MM-DD,YYYY-MM-DD")
//   --wait-notices MS     follows the data server's notices for MS ms before the dumps
//   --snap-dialog FILE    writes the date range dialog (its first showing) to FILE.png
//   --now "Y-M-D H:M:S"   the local time the program takes as now
// --search TEXT searches the notes, --select GUID[,GUID] checks those cards (the last one is
// the selected card), --command ID runs a frame command (32890 ... 32944) or a card menu
// command (201 ... 208 of the note menu, 1206 ... 1208 of the bin menu: the bin's ids plus
// 1000) on the selected card; --dump-rows prints one "group" line per shown header (key,
// title, count text, collapsed 0|1) and one "note" line per shown card (note GUID, title as
// shown, date, labels joined by ",", starred 0|1), tab separated, in list order; --snap
// writes the window.

#include <string>
#include <vector>

#include "Platform/Windows.h"

namespace View {
class CViewNoteList;
}

namespace demohost {

struct SNoteListOptions {
    std::string label, collapse, dateRange, snapDialog, now;
    int sort = -1;
    bool reverse = false;
    int waitMs = 0;
};

// Takes the option at argv[i] (and its value) when it is one of the above; false otherwise.
bool TakeNoteListOption(int argc, char** argv, int& i, SNoteListOptions& o);
// Before the node is shown: the clock and the dialog's answer.
void PrepareNoteList(const SNoteListOptions& o);
// The host's part once the view shows the node; the process's exit status.
int RunNoteList(View::CViewNoteList& view, HWND top, const SNoteListOptions& o, const std::string& search,
                bool haveSearch, const std::string& select, const std::vector<int>& commands, bool dumpRows,
                const std::string& snap);

}  // namespace demohost
