// The common colour dialog, answered by the UI script or shown by the display.
#include "Platform/Controls/ColorDialog.h"

#include <cwchar>
#include <cwctype>
#include <cstdlib>
#include <string>

#include "Platform/Controls/DisplayColorChooser.h"
#include "Platform/Controls/DisplayFileChooser.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"

namespace vemo::platform::controls::detail {

bool ParseColorAnswer(const std::wstring& text, DWORD* colour) {
    if (text.empty()) return false;
    std::wstring hex = text[0] == L'#' ? text.substr(1) : text;
    const bool allHex = hex.size() == 6 && hex.find_first_not_of(L"0123456789abcdefABCDEF") == std::wstring::npos;
    if (allHex && (text[0] == L'#' || hex.find_first_not_of(L"0123456789") != std::wstring::npos)) {
        const unsigned long rgb = std::wcstoul(hex.c_str(), nullptr, 16);
        *colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        return true;
    }
    if (text.size() > 8 || text.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
    const unsigned long value = std::wcstoul(text.c_str(), nullptr, 10);
    if (value > 0xFFFFFF) return false;
    *colour = static_cast<DWORD>(value);
    return true;
}

}  // namespace vemo::platform::controls::detail

namespace {

using namespace vemo::platform::controls::detail;

std::wstring ColourText(DWORD c) {
    return vemo::text::FormatW(L"#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

BOOL ChooseColorW(LPCHOOSECOLORW cc) {
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLORW) ||
        (cc->Flags & (CC_ENABLEHOOK | CC_ENABLETEMPLATE | CC_ENABLETEMPLATEHANDLE)))
        return FALSE;
    const DWORD initial = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0xFFFFFF) : 0;
    DWORD chosen = initial;
    bool taken = false;
    if (DisplayColorChooser* display = TheDisplayColorChooser()) {
        // A scripted run gives its answer first, then the chooser takes it.
        std::wstring scripted;
        if (!vemo::platform::window::UiScriptFile().empty()) {
            while (NextScriptAnswer(&scripted) && scripted != L"IDCANCEL" && !ParseColorAnswer(scripted, &chosen)) {
            }
            if (scripted.empty() || !ParseColorAnswer(scripted, &chosen)) scripted = L"IDCANCEL";
        }
        taken = display->Choose("颜色", initial, (cc->Flags & CC_FULLOPEN) != 0, scripted.empty() ? nullptr : &scripted,
                                &chosen);
    } else {
        std::wstring answer;
        while (!taken && NextScriptAnswer(&answer)) {
            if (answer == L"IDCANCEL") break;
            taken = ParseColorAnswer(answer, &chosen);
        }
    }
    vemo::platform::window::TraceUiLine({L"colordialog", taken ? ColourText(chosen) : std::wstring(L"IDCANCEL")});
    if (!taken) return FALSE;
    cc->rgbResult = chosen & 0xFFFFFF;
    return TRUE;
}

namespace vemo::platform::controls::detail {
// Under GTK the chooser is in the display's library (Gtk/GtkColorChooser.cpp).
DisplayColorChooser* TheDisplayColorChooser() {
    auto* entry = vemo::platform::window::DisplayEntryOf<DisplayColorChooser*()>("vemo_gtk_color_chooser");
    return entry ? entry() : nullptr;
}
}  // namespace vemo::platform::controls::detail
