#pragma once
// A learning unit's folder of the sync tree ("...\Literature\<name>_<GUID>\", as the data middle
// layer forms it from the unit's stored name): whether a folder is there, making it, and
// moving it to the path of the unit's current name. Paths are the data layer's (either
// separator, a closing separator allowed).

#include <string>

#include "Header/Switchboard/ISwitchboard.h"

// A folder is at the path.
bool VunFolderExists(const std::wstring& path);

// Makes the unit's folder when it is missing; false when its path cannot be had or made.
bool EnsureVunFolder(ISwitchboard& sb, const std::wstring& vunGuid, const std::wstring& user);

// Moves the folder at `oldPath` to the path of the unit's current name. True when the unit's
// folder is where its name says afterwards: moved now, already there, or there was no folder
// to move. False when the folder stays at `oldPath` (the new path cannot be had, something is
// in the way, or the move fails).
bool MoveVunFolderToName(ISwitchboard& sb, const std::wstring& vunGuid, const std::wstring& user,
                         const std::wstring& oldPath);
