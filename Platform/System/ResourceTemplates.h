#pragma once
// Reading the dialog templates a module's resources hold, for the code that builds dialogs
// from them (DialogBoxParamW, CreateDialogParamW and their Indirect forms).
//
// The bytes are those of FindResourceW(module, id, RT_DIALOG) + LockResource, in the Windows
// layouts DLGTEMPLATE or DLGTEMPLATEEX with their items (texts in UTF-16LE, every item on a
// 4-byte boundary from the template's start). The reader checks every length against the
// size given and answers false for anything short or malformed; it never reads past it.

#include <stddef.h>

#include <string>
#include <vector>

#include "Platform/Base/WinTypes.h"

namespace vemo::platform {

// A name or an ordinal, as templates hold menus, classes and titles. Neither when empty.
struct TemplateName {
    WORD id = 0;        // the ordinal, when isId
    std::wstring text;  // the name, otherwise
    bool isId = false;
    bool Empty() const { return !isId && text.empty(); }
};

struct DialogItemTemplate {
    DWORD helpId = 0, exStyle = 0, style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD id = 0;                        // 16 bits in DLGTEMPLATE; (WORD)-1 there reads 0xFFFFFFFF
    TemplateName windowClass;            // atoms 0x80..0x85: Button, Edit, Static, ListBox, ScrollBar, ComboBox
    TemplateName title;                  // an ordinal: a resource (the picture of SS_BITMAP/SS_ICON)
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    bool extended = false;  // DLGTEMPLATEEX
    DWORD helpId = 0, exStyle = 0, style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu, windowClass;
    std::wstring title;
    bool hasFont = false;  // DS_SETFONT (or DS_SHELLFONT)
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::wstring face;
    std::vector<DialogItemTemplate> items;
};

bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate& out);

}  // namespace vemo::platform
