#pragma once
// Inside the GTK display: what the window manager is told of a top-level window (its kind, its
// owner, its decorations and the functions it offers, the sizes it may take, whether it runs
// modally over its owner) and what it is asked to do (move or size the window from a press of
// the mouse). The hints come from the window's styles (ManagerHints, Display.h); a display
// without a window manager ignores them. Not a public header.

#include <gtk/gtk.h>

#include "Platform/Window/Display.h"

namespace vemo::platform::window::detail::gtk_manager {

// Before the window is realised: its kind (dialog, utility or normal) and that its position is
// the client area's own (static gravity: the manager puts its frame around the place asked for,
// and reports where the client area is).
void Prepare(GtkWindow* window, const ManagerHints& hints);

// Once realised, and again whenever the styles change: decorations, functions, the owner (null:
// none) and whether the window is modal over it.
void Apply(GtkWindow* window, const ManagerHints& hints, GtkWindow* owner);

// The sizes the user may give the window, before each change of its size: `client` is the
// client size it is given (a window that cannot be sized keeps it); `screen` bounds every size.
void SetSizes(GtkWindow* window, const ManagerHints& hints, SIZE client, SIZE screen);

// The modal hint alone (the owner was enabled or disabled).
void SetModal(GtkWindow* window, bool modal);

// Whether a window manager that moves and sizes windows on request manages the screen.
bool ManagerRunning(GtkWindow* window);

// Asks the window manager to raise the shown window and give it the focus, as of now (the
// server's time, so that a manager that keeps programs from taking the focus from a window the
// user worked in since does not refuse it); without a manager nothing.
void Activate(GtkWindow* window);

// Asks the window manager to move (HTCAPTION) or size (a border code) the window from the press
// of the left button at the screen point, at the server time of that press; false when no
// manager does it or the button is no longer down (a click that did not drag moves nothing).
bool BeginDrag(GtkWindow* window, int hit, POINT screen, guint32 pressTime);

}  // namespace vemo::platform::window::detail::gtk_manager
