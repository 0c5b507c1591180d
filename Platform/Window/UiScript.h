#pragma once
// The scripted test interface of the window layer, as test hosts see it.
//
// VEMO_UI_SCRIPT=<file> replays one command a line into the UI thread (the thread of the
// first top-level window shown) once that window is shown; each command runs when the thread
// has gone idle from the previous one (queue empty, painting done), so a replay is
// deterministic ("drag" presses at X1 Y1, moves through the middle to X2 Y2 and lets go
// there, each move and the release a step of its own). Blank lines and lines starting with
// '#' are skipped. Commands (coordinates are client coordinates of the active top-level
// window, within 16 bits):
//   click X Y [[ctrl+][shift+][alt+]left|right|double]  (the modifier keys held around it)
//   move X Y   drag X1 Y1 X2 Y2
//   press X Y [left|right|middle]   release X Y [left|right|middle]  (one button held or let go)
//   wheel X Y DELTA                 (DELTA a non-zero multiple of 120, one notch each 120)
//   key [ctrl+][shift+][alt+]NAME|VK (Return, Escape, Tab, Back, Delete, Insert, Home, End,
//                                    Prior, Next, Left, Up, Right, Down, Space, F1..F24, a
//                                    letter or digit, or a number)
//   type TEXT                       (UTF-8; ASCII as key down, WM_CHAR, key up; other
//                                    characters as an input-method commit)
//   wait MS                         (VEMO_FAKE_CLOCK=1: the clocks of the window layer and of
//                                    Platform/System advance; else real time passes)
//   await FILE                      (the replay waits, in real time, until FILE exists: for a
//                                    test that watches the program from outside and says when
//                                    the script may go on)
//   snap FILE.png [TITLE|#HWND]     (the client surface of a window of this process; default
//                                    the active top-level window)
//   redraw [TITLE|#HWND]            (that window and all its children painted afresh)
//   answer IDOK|IDCANCEL|...|PATH   (the next message box's answer, or a file dialog's path;
//                                    several paths joined by "|" for a multi-selection)
//   dump ID FILE                    (the text of control ID of the active top-level window,
//                                    UTF-8, into FILE)
//   state ID FILE                   (whether that control takes input: one line "enabled" or
//                                    "disabled", with " hidden" while it is not visible)
//   close                           (WM_CLOSE to the active top-level window)
// A line that cannot be read (or a command that fails) stops the replay with a message on
// stderr naming the line; the program goes on. VEMO_UI_TRACE=<file> traces top-level
// windows and message boxes (Trace.h describes the lines).
//
// A script is its program's: once a program has taken VEMO_UI_SCRIPT (its first window shown,
// or QueueLeadingScriptAnswers), the programs it starts do not get that file, so none of them
// replays input meant for its starter; a starter that sets VEMO_UI_SCRIPT to another file
// before a start gives that program a script of its own. Started by a program that shows no
// window (a shell, a COM client), a program still takes the script its starter was given.
// VEMO_UI_SCRIPT_<NAME>=<file> is the script of every program whose file name is NAME (each
// character but an ASCII letter, digit or "_" written "_"), however far down the programs that
// start it: it passes every starter, and such a program replays it in place of
// VEMO_UI_SCRIPT (the main program's unit importer: VEMO_UI_SCRIPT_UnitRefresh).

#include <functional>
#include <string>
#include <vector>

#include "Platform/Window/WindowTypes.h"

namespace vemo::platform::window {

// Called on the UI thread when the replay has ended: true after its last command, false when
// it stopped at a line. Set before the first window is shown.
void SetUiScriptEndHandler(std::function<void(bool completed)> handler);

// The button queued by the script's "answer" for the next message box (false when none); for
// message boxes drawn by the controls layer.
bool TakeScriptButtonAnswer(int* answer);

// The path queued by the script's "answer" for the next file dialog (false when none).
bool TakeScriptPathAnswer(std::wstring* path);

// For a file or folder dialog: the next path queued by "answer", else a queued IDCANCEL
// (given as L"IDCANCEL"); false when neither is queued.
bool TakeScriptDialogAnswer(std::wstring* answer);

// Work that a window of the UI thread waits for elsewhere (a worker thread whose result the
// window posts to itself) holds the replay from HoldUiScript until ReleaseUiScript, so that
// the script's next command sees its outcome. Holds nest; both are called on the UI thread.
void HoldUiScript();
void ReleaseUiScript();

// For a program that may ask before its first window is shown (a host whose add-ins load
// first): the VEMO_UI_SCRIPT's leading `answer` lines are queued at once, so the message boxes
// and dialogs shown before the replay starts take them; the replay later goes on after them.
// Does nothing without a script, or once the replay has played a line.
void QueueLeadingScriptAnswers();

// The script this program replays (its own VEMO_UI_SCRIPT_<NAME>, else VEMO_UI_SCRIPT), ""
// when it has none: what the layer's dialogs ask to know whether a script answers them.
std::string UiScriptFile();

// True while a VEMO_UI_SCRIPT replay is under way (started and not ended), so that a dialog
// may wait for an answer still to come.
bool UiScriptRunning();

// For a test watching a window of this or another process of the root: whether the first
// descendant (depth first in child order) whose text contains `text` takes input: 1 enabled,
// 0 disabled, -1 when there is none (or the window's process cannot be asked).
int DescendantEnabled(HWND window, const std::wstring& text);

// Appends one line of tab-separated fields to VEMO_UI_TRACE (nothing when it is not set),
// each field escaped as the trace escapes them (\\, \t, \n, \r); for the layer's other
// facilities (file dialogs, the tray).
void TraceUiLine(const std::vector<std::wstring>& fields);

// Asks for one line "painted" in VEMO_UI_TRACE (#HWND, class, title and rectangle as with
// "shown") once the shown top-level window `top` and every shown window inside it have
// painted, none with an update pending (now when that holds already), and the display shows
// that frame: headless then, on a display once it has drawn the window. One line per call;
// nothing when VEMO_UI_TRACE is not set or the window goes first. Any thread.
void TraceFirstFrame(HWND top);

}  // namespace vemo::platform::window
