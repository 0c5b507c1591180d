#pragma once
// Inside the reading view (ViewLiterature*.cpp, not a public header): the commands, the timer,
// the sizes and the skin item its parts share, and the ground they paint.
//
// ViewLiterature.cpp makes the view and its windows and takes the reader's events, the
// commands and the messages; ViewLiteratureOpen.cpp shows a record (its full text in the
// reader, a picture, a text or a web page, or why it cannot) and keeps its reading progress;
// ViewLiteratureLayout.cpp places the reader by the layout and zoom and runs the scroll bars;
// ViewLiteratureState.cpp paints the view without its document: the state text, its buttons
// and the source strip.

#include "Platform/Windows.h"

namespace View::reading_view {

// Pane commands by pane kind 1 to 4 (bit kind - 1 of the pane mask), and the page-note column.
inline constexpr UINT kPaneCommands[4] = {32836, 32845, 32970, 32838};
inline constexpr UINT kCmdPageNotes = 32848;
inline constexpr int kCmdDownloadFullText = 32870;
// The timer that stores the reading progress after the last of quick page turns.
inline constexpr UINT_PTR kProgressTimer = 7;
// A document read this far (the highest progress, percent) counts as read (its 阅读 "已读").
inline constexpr int kReadAtProgress = 80;
// The state buttons' and the text box's Save button's sizes.
inline constexpr int kButtonW = 88, kButtonH = 30;
inline constexpr int kSaveW = 80, kSaveH = 40;
// The skin's ground of the view without a document.
inline constexpr wchar_t kSkinGround[] = L"@50037";

// The window's client area in the view's ground colour; the client area.
RECT PaintGround(HWND h, HDC dc);

}  // namespace View::reading_view
