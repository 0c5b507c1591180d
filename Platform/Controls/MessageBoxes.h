#pragma once
// Message boxes drawn by the controls layer.
//
// A box is a "#32770" dialog: the text (a Static of id 0xFFFF, wrapped at 400 pixels) beside
// the icon of MB_ICON* (IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK) on the window
// colour, and a band of the button face below with the buttons of MB_TYPEMASK to the right,
// each of the id it answers ("确定", "取消", "中止(&A)", "重试(&R)", "忽略(&I)", "是(&Y)",
// "否(&N)", "重试(&T)", "继续(&C)"), the one of MB_DEFBUTTONn the default with the focus. It
// is centred on its owner (else on the primary monitor's work area) and kept inside that
// work area; MB_TOPMOST and MB_SYSTEMMODAL keep it on top.
//
// While it runs, its owner is disabled. A click of a button, Enter (the focused button),
// Esc or closing (IDCANCEL when there is a Cancel button, IDOK for MB_OK, else nothing), a
// button's letter with or without Alt, or the script's "answer" (UiScript.h) ends it. A
// WM_QUIT ends it with the default button and is posted again.
//
// When the library loads it becomes MessageBoxW's presenter (WindowFunctions.h): a box for
// the user of a display when no script runs and no responder is set.

#include <string>

#include "Platform/Window/Window.h"

// The sound of a message box type (MB_OK, MB_ICONHAND ... or 0xFFFFFFFF, the simple beep):
// no sound here, a line "beep" and the type in hexadecimal in the UI trace. TRUE.
BOOL MessageBeep(UINT uType);

namespace vemo::platform::controls {

// The box laid out and hidden, not running (its owner left enabled); destroy it when done.
HWND CreateMessageBoxWindow(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

// Shows the box and runs it on the calling thread until it is answered; the answer, and the
// box's window rectangle in *shownAt when given.
int RunMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type,
                  RECT* shownAt = nullptr);

}  // namespace vemo::platform::controls
