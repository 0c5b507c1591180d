#pragma once
// Inside the controls: the display's colour chooser (GTK's), shown for ChooseColorW while
// windows are shown on a display. Not a public header. Called on the display's thread only.

#include <string>

#include "Platform/Base/WinTypes.h"

namespace vemo::platform::controls::detail {

class DisplayColorChooser {
public:
    virtual ~DisplayColorChooser() = default;
    // Shows the chooser at `initial` (0x00BBGGRR) until it is answered: with a script's answer
    // (a colour text or "IDCANCEL") that answer is given through it, else its user answers.
    // True with the chosen colour, false when cancelled.
    virtual bool Choose(const std::string& title, DWORD initial, bool fullOpen, const std::wstring* scripted,
                        DWORD* chosen) = 0;
};

// The display's chooser when the calling thread runs a display, else null.
DisplayColorChooser* TheDisplayColorChooser();

// A script's colour answer: "#RRGGBB" (also without "#" when a letter shows it is hexadecimal), or a decimal COLORREF; false
// for any other text.
bool ParseColorAnswer(const std::wstring& text, DWORD* colour);

}  // namespace vemo::platform::controls::detail
