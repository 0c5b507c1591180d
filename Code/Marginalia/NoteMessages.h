#pragma once
// The window messages the note windows register by name, the highlight setting, and the
// logging of error texts.
//
// The eight numbers are registered (RegisterWindowMessageW, equal in every process of the
// root) while the library loads, before any window of it exists; every send, post and
// comparison uses them, never a constant.
//   NOTEOMIT          note item window -> pane -> pane's parent (sent; 0, 0)
//   NOTESELECT        note item window -> pane -> pane's parent (sent; 0, 0)
//   NoteContextMenu   note item window -> pane (sent; default processing)
//   JUMPTOSRCLITERAL  pane -> parent (position id, note type)
//   DeleteNote        host window -> pane (the note item window)
//   LiterInTempReading host window -> pane (address of an int the pane fills)
//   GetContextMenu    host window -> note windows (answer 0)
//   MenuUpdate        host window -> note windows (answer 1)
//
// The highlight setting is "HighlightNoteSet" of MainSetting as the settings store reads it
// (GetHighlightNoteSet of Common/Settings/SettingsStore.h: the default when missing, the
// leading decimal number otherwise, 0 without one); the library never writes it.

#include <string>

#include "Header/Marginalia/MarginaliaExport.h"
#include "Platform/Base/WinTypes.h"

struct NoteMessageIds {
    UINT noteOmit = 0;
    UINT noteSelect = 0;
    UINT noteContextMenu = 0;
    UINT jumpToSourceLiteral = 0;
    UINT deleteNote = 0;
    UINT literatureInTempReading = 0;
    UINT getContextMenu = 0;
    UINT menuUpdate = 0;
};

// The names, in the order of the members above.
inline constexpr const wchar_t* kNoteMessageNames[8] = {
    L"NOTEOMIT",   L"NOTESELECT",         L"NoteContextMenu", L"JUMPTOSRCLITERAL",
    L"DeleteNote", L"LiterInTempReading", L"GetContextMenu",  L"MenuUpdate"};

// The numbers registered when the library was loaded.
MARGINALIA_API const NoteMessageIds& NoteMessages();

// Writes `text` (an error text, which may hold "%1" or "%s") at level 0 as the argument of
// "%s", never as the format. Note texts are never passed here.
MARGINALIA_API void LogErrorText(const wchar_t* sourceFile, const wchar_t* function, int line,
                                 const std::wstring& text);
