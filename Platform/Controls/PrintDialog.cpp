// The common print dialog, answered by the UI script or the platform's settings headless, or
// shown by the display.
#include "Platform/Controls/PrintDialog.h"

#include <cstdlib>
#include <cwchar>
#include <sstream>
#include <string>

#include "Platform/Controls/DisplayFileChooser.h"
#include "Platform/Controls/DisplayPrintDialog.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"

namespace vemo::platform::controls::detail {

// PrintDlgW turns the caller's structure into a PrintChoice, lets a script, the display's dialog
// or the defaults settle it, then writes the result back. Script answers pass through
// ScriptedPrintAnswer, which hands each one to ParsePrintAnswer until one is accepted. The parser
// works on a copy and stores it only at the end, so a refused answer such as "copies=2,pages=9-1"
// changes nothing. Page limits must therefore be in the choice before any answer is read.
bool ParsePrintAnswer(const std::wstring& text, PrintChoice* choice) {
    PrintChoice c = *choice;
    std::wstring spaced = text;
    for (wchar_t& ch : spaced)
        if (ch == L',') ch = L' ';
    std::wistringstream words(spaced);
    std::wstring word;
    bool any = false;
    // Digits only, five at most, so a sign or a blank is refused and the largest value, 99999,
    // fits an int.
    auto number = [](const std::wstring& s, int* out) {
        if (s.empty() || s.size() > 5 || s.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
        *out = static_cast<int>(std::wcstol(s.c_str(), nullptr, 10));
        return true;
    };
    while (words >> word) {
        any = true;
        if (word == L"print") continue;
        if (word.rfind(L"pages=", 0) == 0) {
            const std::wstring range = word.substr(6);
            const size_t dash = range.find(L'-');
            int from = 0, to = 0;
            // Without a dash the one number is read into both ends: "pages=4" gives 4 to 4. An
            // open range such as "2-" fails because the empty half is no number.
            if (dash == std::wstring::npos ? !number(range, &from) || !number(range, &to)
                                           : !number(range.substr(0, dash), &from) || !number(range.substr(dash + 1), &to))
                return false;
            // A maximum below 1 means there are no page limits to choose within, so a range is
            // then refused whatever its numbers.
            if (c.max < 1 || from < c.min || to > c.max || from > to) return false;
            c.from = from;
            c.to = to;
        } else if (word.rfind(L"copies=", 0) == 0) {
            int copies = 0;
            if (!number(word.substr(7), &copies) || copies < 1 || copies > 9999) return false;
            c.copies = copies;
        } else {
            return false;
        }
    }
    // An answer of nothing but blanks and commas is refused; it does not count as "print".
    if (!any) return false;
    *choice = c;
    return true;
}

// Under GTK the dialog is in the display's library (Gtk/GtkPrintDialog.cpp).
DisplayPrintDialog* TheDisplayPrintDialog() {
    // The entry is looked up by name, and null means no display dialog, which sends PrintDlgW down
    // its headless branch.
    auto* entry = vemo::platform::window::DisplayEntryOf<DisplayPrintDialog*()>("vemo_gtk_print_dialog");
    return entry ? entry() : nullptr;
}

}  // namespace vemo::platform::controls::detail

namespace {

using namespace vemo::platform::controls::detail;

// The script's answer for the dialog: true with one (IDCANCEL in *cancel), false with none to
// come. An answer the dialog cannot take is refused and the next one awaited.
bool ScriptedPrintAnswer(PrintChoice* choice, bool* cancel) {
    std::wstring answer;
    while (NextScriptAnswer(&answer)) {
        if (answer == L"IDCANCEL") {
            *cancel = true;
            return true;
        }
        if (ParsePrintAnswer(answer, choice)) return true;
    }
    return false;
}

}  // namespace

BOOL PrintDlgW(LPPRINTDLGW pd) {
    if (!pd || pd->lStructSize != sizeof(PRINTDLGW)) {
        SetCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (pd->Flags & (PD_PRINTSETUP | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_ENABLEPRINTTEMPLATE |
                     PD_ENABLESETUPTEMPLATE | PD_ENABLEPRINTTEMPLATEHANDLE | PD_ENABLESETUPTEMPLATEHANDLE)) {
        SetCommDlgError(CDERR_INITIALIZATION);
        return FALSE;
    }
    // Cleared before the dialog runs, so that FALSE with error 0 tells the caller of a cancel.
    SetCommDlgError(0);
    PrintChoice choice;
    // Limits are taken only when page numbers are allowed and the two ends are in order.
    if (!(pd->Flags & PD_NOPAGENUMS) && pd->nMaxPage >= pd->nMinPage) {
        choice.min = pd->nMinPage;
        choice.max = pd->nMaxPage;
        if (pd->Flags & PD_PAGENUMS) {
            choice.from = pd->nFromPage;
            choice.to = pd->nToPage;
        }
    }
    choice.copies = pd->nCopies > 0 ? pd->nCopies : 1;
    HDC hdc = nullptr;
    bool cancel = false;
    // PD_RETURNDEFAULT leaves this null, so neither the display nor the script is asked.
    DisplayPrintDialog* display = (pd->Flags & PD_RETURNDEFAULT) ? nullptr : TheDisplayPrintDialog();
    if (display) {
        // A scripted run gives its answer first, then the dialog takes it.
        std::wstring scripted;
        if (!vemo::platform::window::UiScriptFile().empty()) {
            // With none to come the settings are taken, as headless.
            ScriptedPrintAnswer(&choice, &cancel);
            scripted = cancel ? L"IDCANCEL" : L"print";
        }
        // A null script pointer tells the dialog that no script is answering. No context in return
        // counts as a cancel.
        hdc = display->Choose(pd->hwndOwner, scripted.empty() ? nullptr : &scripted, &choice);
        cancel = !hdc;
    } else {
        if (!(pd->Flags & PD_RETURNDEFAULT)) ScriptedPrintAnswer(&choice, &cancel);
        if (!cancel) {
            choice.printer = VEMO_FILE_PRINTER_NAME;
            hdc = CreateDCW(L"WINSPOOL", choice.printer.c_str(), nullptr, nullptr);
            if (!hdc) {
                SetCommDlgError(PDERR_NODEFAULTPRN);
                return FALSE;
            }
        }
    }
    // Traced ahead of the cancel return, so that a cancelled dialog leaves its line too.
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
        std::vector<std::wstring> trace{L"printdialog"};
        if (cancel) {
            trace.push_back(L"IDCANCEL");
        } else {
            trace.push_back(choice.printer);
            trace.push_back(choice.from > 0 ? vemo::text::FormatW(L"%d-%d", choice.from, choice.to) : L"all");
            trace.push_back(std::to_wstring(choice.copies));
        }
        vemo::platform::window::TraceUiLine(trace);
    }
    if (cancel) return FALSE;
    // Both bits go first; if no range was chosen, what remains is PD_ALLPAGES, which is zero.
    pd->Flags &= ~static_cast<DWORD>(PD_PAGENUMS | PD_SELECTION);
    if (choice.from > 0) {
        pd->Flags |= PD_PAGENUMS;
        pd->nFromPage = static_cast<WORD>(choice.from);
        pd->nToPage = static_cast<WORD>(choice.to);
    }
    pd->nCopies = static_cast<WORD>(choice.copies);
    if (pd->Flags & PD_RETURNDC) {
        pd->hDC = hdc;
    } else {
        // The context was made whether or not the caller wanted it, so without PD_RETURNDC it is
        // deleted here.
        DeleteDC(hdc);
    }
    return TRUE;
}
