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
#include <vector>

#include "Common/Settings/SettingsStore.h"
#include "Platform/System/Registry.h"

// The product key, its sections and the shared text values are the settings store's
// (Common/Settings/SettingsStore.h: SetRegistryRoot, RegOpenAppKey, RegOpenAppSubKey,
// RegReadAppString, RegWriteAppString, EnumSyncroUsers); the program adds its binary values.

// valueName null: deletes the section, only when it has no sub-keys of its own.
// bytes null: deletes the value. Otherwise stores the bytes as REG_BINARY, making the section
// when needed. True when the registry operation succeeded.
bool RegWriteAppBinary(const wchar_t* section, const wchar_t* valueName, const void* bytes, size_t byteCount);
// Reads the value's bytes into the buffer; false, with the buffer unchanged, when the value
// is missing, the key cannot be opened or the value's size is not exactly bufferSize.
bool RegReadAppBinary(const wchar_t* section, const wchar_t* valueName, void* buffer, size_t bufferSize);

// The typed readers of the program's numeric settings, one table (AppSettings.cpp): each
// reads its value through RegReadAppString with its default text (its own fixed one, or the
// caller's default formatted "%d"), gives 0 for an empty text and otherwise the text's decimal
// value (leading blanks skipped, an optional sign, up to the first non-digit; none gives 0).
// "BkColor" differs: missing, empty or no number is white (0xFFFFFF), as GetBkColor reads it.
//   DeleteFileSetting  DelFileSet, DelFileTip                     the caller's default
//   MainSetting        UIFrameSet "1", UIToolbarSet "1", UIDetailShowSet "0",
//                      UITabCtrlState "1", ExitProgramSet "0", FloatbarNoteSet "1",
//                      HighlightNoteSet and LiteratureOptimize    the caller's default
//   BkClr              BkColor (see above), ForceBkColor "0"
struct STypedSetting {
    const wchar_t* section;
    const wchar_t* name;
    const wchar_t* fixedDefault;  // null: the caller's default
};
// The table entry of a value name; null when the name is not a typed setting.
const STypedSetting* FindTypedSetting(const std::wstring& name);
int ReadTypedSetting(const STypedSetting& setting, int callerDefault);
// The same by value name (0 for a name outside the table).
int ReadTypedSetting(const std::wstring& name, int callerDefault);
// Every typed setting, in table order.
const std::vector<STypedSetting>& TypedSettings();

