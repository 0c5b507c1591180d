#pragma once
// The program's per-user settings: HKEY_CURRENT_USER\software\<maker>\<product>\<section>.
//
// - The maker and product names are process-wide ("Ostar", "Vemo Lumio" until
//   SetRegistryRoot changes them, and again when it is given empty texts). They are set at
//   start, before other threads run.
// - "software" is only opened; the maker and product keys and the sections are created on
//   first use (non-volatile), opened for reading, creating sub-keys and setting values.
// - Texts are REG_SZ with their terminating zero (characters + 1, in WCHARs); bytes REG_BINARY.
// - Nothing is reported: a key that cannot be opened gives false, null or the reader's default.
//   Every other process of the account (Switchboard, NetCourier, CloudGate, ...) reads the
//   same values at its next call.
//
// Sections and values of the program (type, default when read):
//   SyncroSet          SyncroName (text, ""), SyncroPassword (binary, or text in the earlier
//                      form), SyncPath (text, "")
//   SyncroSet\<user>   VunInfoPath (text, written only), ExitState (text, "")
//   LocalExitSet       ExitState (text, "")
//   MainSetting        VersionSkip ("0.0"), UIDetailShowSet ("0"), UIFrameSet ("1"),
//                      UIToolbarSet ("1"), MainWindowRect (binary window placement),
//                      ExitProgramSet ("0"), FirstLogin (written only), UITabCtrlState ("1"),
//                      FloatbarNoteSet ("1"), HighlightNoteSet and LiteratureOptimize (the
//                      caller's default)
//   DeleteFileSetting  DelFileSet, DelFileTip (the caller's default)

#include <cstddef>
#include <set>
#include <string>

#include "Platform/System/Registry.h"

// Replaces the two process-wide key names.
void SetRegistryRoot(const std::wstring& maker, const std::wstring& product);

// The product key (the caller closes it); null when "software" cannot be opened or the maker
// or product key cannot be made.
HKEY RegOpenAppKey();
// A section below the product key, created when missing; null on failure.
HKEY RegOpenAppSubKey(const wchar_t* section);

// valueName null: deletes the section, only when it has no sub-keys of its own.
// text null: deletes the value. Otherwise stores the text, making the section when needed.
// True when the registry operation succeeded.
bool RegWriteAppString(const wchar_t* section, const wchar_t* valueName, const wchar_t* text);
// The same three cases with REG_BINARY data (bytes null deletes the value).
bool RegWriteAppBinary(const wchar_t* section, const wchar_t* valueName, const void* bytes, size_t byteCount);
// Reads the value's bytes into the buffer; false, with the buffer unchanged, when the value
// is missing, the key cannot be opened or the value's size is not exactly bufferSize.
bool RegReadAppBinary(const wchar_t* section, const wchar_t* valueName, void* buffer, size_t bufferSize);
// A text value cut at its first zero; the default when the section or the value is missing or
// the value is no text. The empty text stored reads back as empty.
std::wstring RegReadAppString(const wchar_t* section, const wchar_t* valueName, const std::wstring& defaultText);

// Adds the names of all sub-keys of SyncroSet (one per user who signed in on this account).
void EnumSyncroUsers(std::set<std::wstring>& users);
