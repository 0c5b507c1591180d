// The registered note messages and the logging of error texts (Code/Marginalia/NoteMessages.h).

#include "Code/Marginalia/NoteMessages.h"

#include "Common/Log/CxLog.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

NoteMessageIds RegisterAll() {
    NoteMessageIds ids;
    UINT* const slots[8] = {&ids.noteOmit,   &ids.noteSelect,          &ids.noteContextMenu, &ids.jumpToSourceLiteral,
                            &ids.deleteNote, &ids.literatureInTempReading, &ids.getContextMenu, &ids.menuUpdate};
    for (int i = 0; i < 8; ++i) *slots[i] = RegisterWindowMessageW(kNoteMessageNames[i]);
    return ids;
}

// Registered while the library loads, before any of its windows can exist.
const NoteMessageIds g_noteMessages = RegisterAll();

}  // namespace

const NoteMessageIds& NoteMessages() { return g_noteMessages; }

void LogErrorText(const wchar_t* sourceFile, const wchar_t* function, int line, const std::wstring& text) {
    CxLog::WriteNoThrow(sourceFile, function, line, CXLOG_LEVEL_MESSAGE, L"%s", text.c_str());
}
