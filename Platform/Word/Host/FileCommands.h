#pragma once
// The host window's file commands, as the word processor offers them to its user: 保存 (the
// document's own file; a document never saved, or one opened from another format, asks for a
// place first), 另存为 (the Save As dialog: GTK's file chooser on a display, the UI script's
// answer headless), and before the window closes at the user's hand the question about each
// document with unsaved changes ("是否保存对“NAME”的更改？": 是 saves, 否 leaves the changes,
// 取消 keeps the window open), which 关闭 asks about the active document before it closes it.
// 退出 closes the window as its close box does. A save that fails says why in a message box and
// changes nothing on disk.

#include "Platform/Window/Window.h"

#include "Platform/Word/Objects.h"

namespace vemo::platform::word::host {

// Saves the active document (asking for the place when ask is set, or when it has none);
// false when nothing was saved (no document, cancelled, or failed and shown).
bool SaveFromWindow(HWND owner, ApplicationObj* app, bool ask);

// Asks about every document with unsaved changes, saving those the user says to; false when
// the user cancelled (or a save failed): the window stays open.
bool AskToSaveChanges(HWND owner, ApplicationObj* app);

// 关闭: closes the active document, first asking about its unsaved changes; false when
// nothing was closed (no document, the user cancelled, a save failed, an add-in kept it open).
// The window stays, without a document when that was the last one, as the word processor's
// does.
bool CloseFromWindow(HWND owner, ApplicationObj* app);

// The name the title bar and the questions show: the file's name, else the document's.
std::u16string DocumentTitle(const DocumentObj* doc);

}  // namespace vemo::platform::word::host
