#pragma once
// Inside the controls: the display's print dialog (GTK's), shown for PrintDlgW while windows
// are shown on a display. Not a public header. Called on the display's thread only.

#include <string>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::controls::detail {

// What the dialog starts from and what it answers: pages from..to (0 and 0: all of them),
// within min..max (max 0: no range may be asked), and the copies.
struct PrintChoice {
    int from = 0, to = 0;
    int min = 1, max = 0;
    int copies = 1;
    std::wstring printer;  // the chosen printer's name
};

class DisplayPrintDialog {
public:
    virtual ~DisplayPrintDialog() = default;
    // Shows the dialog until it is answered: with a script's answer ("IDCANCEL", or "print"
    // with the choice already in *choice) that answer is given through it, else its user
    // answers. The chosen
    // printer's context (Gdi/Printing.h) with *choice filled, or null when cancelled.
    virtual HDC Choose(HWND owner, const std::wstring* scripted, PrintChoice* choice) = 0;
};

// The display's dialog when the calling thread runs a display, else null.
DisplayPrintDialog* TheDisplayPrintDialog();

// A script's answer for the print dialog: "print", or "pages=FROM-TO" and "copies=N" joined by
// a comma, applied to *choice; false for IDCANCEL and for any other text (or a range outside
// min..max).
bool ParsePrintAnswer(const std::wstring& text, PrintChoice* choice);

}  // namespace vemo::platform::controls::detail
