#pragma once
// The exit state: the node shown last, stored when the main window closes and reopened after
// the tree has loaded at the next start.
//
// Stored form: the XML text <ExitState><VunUid/><Type/><ID/><Text/></ExitState> (the node's
// unit GUID, its kind in decimal, its object GUID and its caption), as UTF-8, encoded as
// base64 (RFC 4648 with padding), then shifted with the shared ShiftScramble, as the registry
// string "ExitState" in the section "SyncroSet\<user>", or "LocalExitSet" when no user is
// signed in.
//
// Reading takes at most kMaxExitStateChars stored characters; a value that is longer, not
// base64, not UTF-8 or not such an XML document decodes to nothing.

#include <cstddef>
#include <string>

#include "Code/VemoLumio/NaviTree/ItemData.h"

inline constexpr size_t kMaxExitStateChars = 64 * 1024;

std::wstring ExitStateSection(const std::wstring& user);

std::wstring BuildExitStateXml(const SItemData& item);
// The XML's record in `item` (a missing element leaves that field as it is); false when the
// text is no exit-state document.
bool ParseExitStateXml(const std::wstring& xml, SItemData& item);

// The stored text of a record, and back (false: nothing usable; `item` untouched).
std::wstring EncodeExitState(const SItemData& item);
bool DecodeExitState(const std::wstring& stored, SItemData& item);
// The XML text of a stored value ("" when it does not decode).
std::wstring DecodeExitStateXml(const std::wstring& stored);

// The registry value of the user (written by the main window when it closes).
bool WriteExitState(const std::wstring& user, const SItemData& item);
std::wstring ReadStoredExitState(const std::wstring& user);
