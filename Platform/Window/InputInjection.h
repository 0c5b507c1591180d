#pragma once
// Input into the window model, as a display back end or a script delivers it (for the
// layer's script player, display back ends and tests; programs do not call these).
//
// Mouse input is in screen coordinates and goes to the thread of the window under the point
// (or of the capture); keys and input-method characters go to the thread of the focus window
// of the foreground window. Each becomes a raw entry of that thread's input stage, which
// turns it into the Windows messages (hit test, WM_SETCURSOR, activation, capture, double
// clicks) when the thread looks at its queue. False when no window of this process takes it.

#include <cstdint>

#include "Platform/Window/Window.h"

namespace vemo::platform::window {

enum class MouseButton { Left, Right, Middle };

bool InjectMouseMove(POINT screen);
bool InjectMouseButton(POINT screen, MouseButton button, bool down);
// delta in multiples of WHEEL_DELTA (120) per notch, positive away from the user.
bool InjectMouseWheel(POINT screen, int delta);
// A key going down or up (virtual-key code); the modifier keys are keys like the others.
bool InjectKey(UINT vk, bool down);
// One character committed by the input method (WM_IME_CHAR to the focus window).
bool InjectImeChar(uint32_t ch);

// Mouse input as the script player gives it: through the display server when the display
// has one (under GTK by XTest, coming back through GDK's events), else injected as above.
void PlayMouseMove(POINT screen);
void PlayMouseButton(POINT screen, MouseButton button, bool down);

// The character a key gives with the modifiers held (US layout; 0 for none), as
// TranslateMessage makes it.
uint32_t CharOfKey(UINT vk, bool shift, bool control);
// The key that types the character (US layout), with whether Shift is needed; false for
// characters no key types.
bool KeyOfChar(uint32_t ch, UINT* vk, bool* shift);

}  // namespace vemo::platform::window
