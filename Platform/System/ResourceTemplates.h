#pragma once
// Reading the templates a module's resources hold, for the code that builds dialogs and menus
// from them (DialogBoxParamW, LoadMenuW and their Indirect forms).
//
// The bytes are those of FindResourceW(module, id, RT_DIALOG or RT_MENU) + LockResource, in
// the Windows layouts: dialogs as DLGTEMPLATE or DLGTEMPLATEEX with their items (texts in
// UTF-16LE, every item on a 4-byte boundary from the template's start), menus as the standard
// MENUITEMTEMPLATE list (version 0). Readers check every length against the size given and
// answer false for anything short, malformed or of another layout; they never read past it.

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

// One item of a menu: a pop-up (MF_POPUP in flags) has its items, others an id; a separator is
// an item with id 0, no text and no flags. MF_END is taken off the flags.
struct MenuTemplateItem {
    WORD flags = 0;
    WORD id = 0;
    std::wstring text;
    std::vector<MenuTemplateItem> items;
};

bool ReadMenuTemplate(const void* data, size_t size, std::vector<MenuTemplateItem>& out);

}  // namespace vemo::platform
