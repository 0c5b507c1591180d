/*
 * Adapts SExitState to the navigation tree's coding by copying its four fields to and from an
 * SItemData, and passes the stored text to and from the settings.
 */
#include "Code/VemoLumio/Frame/ExitState.h"

#include "Code/VemoLumio/Settings/AppSettings.h"

std::wstring EncodeExitState(const SExitState& state) {
    SItemData item;
    item.sVunGuid = state.vunGuid;
    item.nType = state.type;
    item.sObjGuid = state.objGuid;
    item.sText = state.text;
    // The SItemData overload does the coding.
    return EncodeExitState(item);
}

bool DecodeExitState(const std::wstring& stored, SExitState& state) {
    SItemData item;
    // Starts negative so that a decode that sets no type is refused; state is written only on
    // success.
    item.nType = -1;
    if (!DecodeExitState(stored, item) || item.nType < 0) return false;
    state.vunGuid = item.sVunGuid;
    state.type = item.nType;
    state.objGuid = item.sObjGuid;
    state.text = item.sText;
    return true;
}

void SaveExitStateText(const std::wstring& user, const std::wstring& stored) {
    RegWriteAppString(ExitStateSection(user).c_str(), L"ExitState", stored.c_str());
}

std::wstring ReadExitStateText(const std::wstring& user) { return ReadStoredExitState(user); }
