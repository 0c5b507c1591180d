// Virtual keys and X key symbols, and the names of the system cursors (GtkKeys.h).

#include "Platform/Window/Gtk/GtkKeys.h"

#include <cstdint>

// After our headers: X11's macros (None, Bool, Status...) would change them.
#include <X11/keysym.h>

#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"

namespace vemo::platform::window::detail {

namespace {

// Virtual keys and the X key symbols of their unshifted keys (US layout).
struct KeyPair {
    // A row pairs one virtual key with one symbol, and neither repeats in another row, so the
    // order of the rows does not matter.
    UINT vk;
    KeySym sym;
};
// Searched from both sides: VkOfKeySym looks for the symbol, KeySymOfVk for the virtual key.
// Letters, digits, function keys and keypad digits are runs that both compute before they come
// here.
const KeyPair kKeys[] = {
    {VK_BACK, XK_BackSpace},   {VK_TAB, XK_Tab},           {VK_RETURN, XK_Return},      {VK_SHIFT, XK_Shift_L},
    {VK_CONTROL, XK_Control_L}, {VK_MENU, XK_Alt_L},        {VK_PAUSE, XK_Pause},        {VK_CAPITAL, XK_Caps_Lock},
    {VK_ESCAPE, XK_Escape},    {VK_SPACE, XK_space},       {VK_PRIOR, XK_Prior},        {VK_NEXT, XK_Next},
    {VK_END, XK_End},          {VK_HOME, XK_Home},         {VK_LEFT, XK_Left},          {VK_UP, XK_Up},
    {VK_RIGHT, XK_Right},      {VK_DOWN, XK_Down},         {VK_SNAPSHOT, XK_Print},     {VK_INSERT, XK_Insert},
    {VK_DELETE, XK_Delete},    {VK_LWIN, XK_Super_L},      {VK_RWIN, XK_Super_R},       {VK_APPS, XK_Menu},
    {VK_MULTIPLY, XK_KP_Multiply}, {VK_ADD, XK_KP_Add},    {VK_SUBTRACT, XK_KP_Subtract}, {VK_DECIMAL, XK_KP_Decimal},
    {VK_DIVIDE, XK_KP_Divide}, {VK_NUMLOCK, XK_Num_Lock},  {VK_SCROLL, XK_Scroll_Lock}, {VK_OEM_1, XK_semicolon},
    {VK_OEM_PLUS, XK_equal},   {VK_OEM_COMMA, XK_comma},   {VK_OEM_MINUS, XK_minus},    {VK_OEM_PERIOD, XK_period},
    {VK_OEM_2, XK_slash},      {VK_OEM_3, XK_grave},       {VK_OEM_4, XK_bracketleft},  {VK_OEM_5, XK_backslash},
    {VK_OEM_6, XK_bracketright}, {VK_OEM_7, XK_apostrophe},
};

}  // namespace

UINT VkOfKeySym(KeySym s) {
    // Either case of a letter gives the same key, since a virtual key names the key and not the
    // character: XK_c and XK_C both give 'C'.
    if (s >= XK_a && s <= XK_z) return static_cast<UINT>('A' + (s - XK_a));
    if (s >= XK_A && s <= XK_Z) return static_cast<UINT>('A' + (s - XK_A));
    if (s >= XK_0 && s <= XK_9) return static_cast<UINT>('0' + (s - XK_0));
    if (s >= XK_F1 && s <= XK_F24) return static_cast<UINT>(VK_F1 + (s - XK_F1));
    if (s >= XK_KP_0 && s <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (s - XK_KP_0));
    // Symbols that share a virtual key with a table row. They stand here because a second row for
    // VK_SHIFT, say, would make the way back ambiguous; KeySymOfVk(VK_SHIFT) is XK_Shift_L.
    switch (s) {
        case XK_Shift_R: return VK_SHIFT;
        case XK_Control_R: return VK_CONTROL;
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
        case XK_ISO_Level3_Shift: return VK_MENU;
        case XK_ISO_Left_Tab: return VK_TAB;
        case XK_KP_Enter: return VK_RETURN;
        default: break;
    }
    for (const KeyPair& k : kKeys) {
        if (k.sym == s) return k.vk;
    }
    // Shifted punctuation ends here too: XK_colon gives 0, as the table holds XK_semicolon for
    // that key.
    return 0;
}

KeySym KeySymOfVk(UINT vk) {
    // The unshifted key, so the lower-case symbol: 'C' gives XK_a + 2, which is XK_c.
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= VK_F1 && vk < VK_F1 + 24) return XK_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return XK_KP_0 + (vk - VK_NUMPAD0);
    // The side is kept in this direction alone: VK_RSHIFT gives XK_Shift_R, which VkOfKeySym turns
    // into plain VK_SHIFT.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) return vk == VK_LSHIFT ? XK_Shift_L : XK_Shift_R;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) return vk == VK_LCONTROL ? XK_Control_L : XK_Control_R;
    if (vk == VK_LMENU || vk == VK_RMENU) return vk == VK_LMENU ? XK_Alt_L : XK_Alt_R;
    for (const KeyPair& k : kKeys) {
        if (k.vk == vk) return k.sym;
    }
    return NoSymbol;
}

const char* CursorName(HCURSOR c) {
    // A system cursor's handle is its number plus 0x100000, so 0x100000 + 32513 gives "text". A
    // null handle wraps round to a huge unsigned number and falls to "default".
    const uintptr_t id = reinterpret_cast<uintptr_t>(c) - 0x100000;
    switch (id) {
        case 32513: return "text";         // IDC_IBEAM
        case 32514: return "wait";         // IDC_WAIT
        case 32515: return "crosshair";    // IDC_CROSS
        case 32642: return "nwse-resize";  // IDC_SIZENWSE
        case 32643: return "nesw-resize";  // IDC_SIZENESW
        case 32644: return "ew-resize";    // IDC_SIZEWE
        case 32645: return "ns-resize";    // IDC_SIZENS
        case 32646: return "move";         // IDC_SIZEALL
        case 32648: return "not-allowed";  // IDC_NO
        case 32649: return "pointer";      // IDC_HAND
        default: return "default";
    }
}

}  // namespace vemo::platform::window::detail
