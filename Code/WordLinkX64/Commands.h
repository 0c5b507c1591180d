#pragma once
// The command table: one row per command, in the order of the command bar's buttons (its
// position, from 1). The ribbon names a command by its button id (compared without case), the
// command bar by the clicked button's position.

#include <string>

#include "Platform/Com/Dispatch.h"

namespace wordlink {

struct CommandRow {
    int position;            // 1 to 12
    const wchar_t* id;       // ribbon button id and command-bar tag
    const wchar_t* caption;  // command-bar caption
    const wchar_t* tooltip;  // command-bar tooltip
    WORD picture;            // command-bar picture bitmap
    WORD mask;               // command-bar mask bitmap
    int usageCode;           // code of the command's usage report
};

inline constexpr int kCommandCount = 12;
extern const CommandRow kCommands[kCommandCount];

// The position of a command id (compared without case); 0 when none has it.
int CommandPosition(const std::wstring& id);
// The row of a position; null outside 1 to 12.
const CommandRow* CommandAt(int position);

// PNG resource id of a ribbon image name (227 for any other name), and the picture of a PNG
// resource (32-bit with its alpha; null when the resource is missing or does not decode).
WORD RibbonImageId(const std::wstring& name);
IDispatch* PictureOfPng(WORD id);
// Arguments of calls on the host's objects: an omitted optional one, and a VARIANT_BOOL.
VARIANT Omitted();
VARIANT Flag(bool value);

// The ribbon description as handed to the host (empty when the resource is missing).
std::wstring RibbonXml();

}  // namespace wordlink
