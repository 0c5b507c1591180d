#pragma once
// The workspace's exit state: the node the user last looked at, stored at close and selected
// again at the next start.
//
// Stored form: the XML <ExitState><VunUid/><Type/><ID/><Text/></ExitState> (in this order;
// Type in decimal) as UTF-8, in base64 (standard alphabet, "=" padding, no line breaks), then
// shifted as the per-user database path is (ShiftScramble). The value is "ExitState" under
// "SyncroSet\<user>" when a user is signed in, else under "LocalExitSet". The coding and the
// section are the navigation tree's (Code/VemoLumio/NaviTree/ExitState.h), which reopens it too.

#include <string>

#include "Code/VemoLumio/NaviTree/ExitState.h"

struct SExitState {
    std::wstring vunGuid;
    int type = -1;
    std::wstring objGuid;
    std::wstring text;
};

std::wstring EncodeExitState(const SExitState& state);
// False for a text that is not a stored exit state (the state keeps what was read).
bool DecodeExitState(const std::wstring& stored, SExitState& state);

void SaveExitStateText(const std::wstring& user, const std::wstring& stored);
std::wstring ReadExitStateText(const std::wstring& user);
