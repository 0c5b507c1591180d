#pragma once
// The reading actions of the views' test host (host-vemolumio-views --open): a text selection made
// in the reader as a drag would make it, typing into the search bar and choosing an engine,
// the shell's opens copied into a file, the printer file, and typing into a text attachment's
// box and saving it (docs/test-hosts.md).

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Code/VemoLumio/Views/ViewLiterature.h"

namespace demohost {

struct ReadingSteps {
    std::vector<std::pair<int, std::wstring>> selectText;  // --select-text PAGE:WORD, at most two
    bool searchBar = false;                                 // --search-bar TEXT ENGINE
    std::wstring searchText, searchEngine;
    std::string shellLog;                                   // --shell-log FILE
    std::vector<std::wstring> saveText;                     // --save-text TEXT
};

// Takes the option at argv[*i] (and its values) when it is one of these; false for another
// option or missing values. --shell-log and --print-to take effect at once (the shell records
// its opens instead of starting anything; the reader's printer is the file).
bool TakeReadingOption(int argc, char** argv, int* i, ReadingSteps* steps);
// The selection and the search bar, before the host's commands (the VEMO_UI_SCRIPT's leading
// `answer` lines queued first, for the boxes and dialogs of those commands); false (a message
// on stderr) for a selection the reader cannot make.
bool RunReadingSteps(View::CViewLiterature& v, HWND top, const ReadingSteps& steps);
// The text typed into the text box and saved, after the host's commands.
void RunSaveSteps(View::CViewLiterature& v, const ReadingSteps& steps);
// Appends this process's shell opens ("verb\tfile\tparameters" lines) to the --shell-log file.
void FinishReadingSteps(const ReadingSteps& steps);
// `search_bar=`, `search_text=`, `selection=`, `annotations=` (the reader's annotation kinds in
// order), `update_tasks=` and `update_task=` (the record updates asked of the web-access
// program, and the literature of the last one), `strict_scale=` (the engine's "EnableStrictScale"),
// `text_length=` and `text_saveable=` lines.
void DumpReadingActions(View::CViewLiterature& v, std::FILE* out);

// The state after the open: open_state=, state_text=, buttons=, page=, pages=, zoom=, layout=,
// shown=, and for what is shown its scroll, bars and text box lines (see --state).
void PrintReadingState(View::CViewLiterature& v);
// The reading view's command table as the frame shows it from the states it was told
// (WM_USER+1004 enabled, WM_USER+1003 checked): "ID<TAB>enabled|disabled[<TAB>checked]".
void DumpReadingCommands(const std::map<WPARAM, std::pair<bool, bool>>& states);
// One reader event "ID ARG..." delivered to the view's sink as the reader raises it; false
// for a text that is not one.
bool DeliverReaderEvent(View::CViewLiterature& v, const std::string& text);

}  // namespace demohost
