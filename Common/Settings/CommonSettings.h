#pragma once
// The settings helpers every deliverable compiles in, so that all of them open the product's
// registry key the same way and agree on the user's data folder.
//
// - The product key is HKEY_CURRENT_USER\software\<maker>\<product> (maker "Ostar", product
//   "Vemo Lumio"), created when missing.
// - The data folder (GetSyncPath) is [SyncroSet] SyncPath of
//   "<common documents>\Ostar\Vemo Lumio\SyncroSet.ini"; without it, the registry value
//   SyncroSet\SyncPath of the product key (then written into the ini file); without that, a
//   default computed once: "<fixed drive with the most free space>\Vemo Lumio\", or
//   "<documents folder>\Vemo Lumio\" when only the Windows drive is fixed. The default is
//   written into the ini file on first use, so later calls, and every other process of the
//   root, find the same folder even when the drives' free space changes.
// - Nothing is reported: missing keys, values and files give the next fall-back, or 0.
// Every function may run on any thread; nothing is cached between calls.

#include <string>

#include "Platform/System/Registry.h"

// The maker and product key words ("Ostar", "Vemo Lumio"): the registry key's names and the
// product's folder names.
const std::wstring& MakerKeyWord();
const std::wstring& ProductKeyWord();
// Replaces the maker and product names of the registry key (empty texts: back to the two key
// words). Set at start, before other threads run; the folder names keep the key words.
void SetProductKeyWords(const std::wstring& maker, const std::wstring& product);

// HKEY_CURRENT_USER\software\<maker>\<product> with read, create-sub-key and set-value
// access (the caller closes it); null when "software" cannot be opened or a key not made.
HKEY OpenProductKey();

// The string value `valueName` of the product key's sub-key `subKey` (created when missing),
// cut at its first terminator; `defaultText` when a key or the value is missing or the value
// is not a string. With the defaults, the registry's data folder.
std::wstring ReadRegistrySyncPath(const std::wstring& subKey = L"SyncroSet",
                                  const std::wstring& valueName = L"SyncPath",
                                  const std::wstring& defaultText = L"");

// The ini file of the data folder: <common documents>\Ostar\Vemo Lumio\SyncroSet.ini.
std::wstring SyncroSetIniPath();

// The fixed drive other than the Windows drive with the most bytes free to the caller, as a
// letter and a colon ("D:"); among equal drives the first in drive order, and a drive with
// nothing free never wins. `drive` is emptied first; false when there is none.
bool FindLargestFixedDrive(std::wstring& drive);

// The user's data folder, always ending in a separator (see above).
std::wstring GetSyncPath();

// The folders the main program and the data server derive from the sync path, one rule for
// both. Paths are built with "\" as stored.
// <common documents>\Ostar\Vemo Lumio\ (with its closing backslash).
std::wstring GetProductFolder();
// <product folder>vunsupport\, created with its parents when missing. The letters are kept
// (a lower-cased path would name another folder on a case-sensitive file system).
std::wstring GetSupportFolder();
// <support folder>my.ini: the embedded database server's options file.
std::wstring GetMyIniPath();
// The embedded server's data folder of a sync path: <sync path>vunlibrary\data (no closing
// backslash). It is the datadir the main program writes into my.ini and the folder the data
// server serves; the database "lumio" lives in <data folder>\lumio\.
std::wstring DataDirOfSyncPath(const std::wstring& syncPath);
// DataDirOfSyncPath(GetSyncPath()).
std::wstring GetDataDirPath();
// <data folder>\lumio\ (with its closing backslash).
std::wstring GetDBPath();

// The version number of a COM ProgID: the number after the last "." of the default value of
// HKEY_CLASSES_ROOT\<progId>\CurVer ("Word.Application.16" gives 16); 0 when a key or the
// value is missing, when the value is longer than 39 characters or has no ".".
int GetProgIdVersion(const std::wstring& progId);

// The major version of Internet Explorer: the number before the first "." of
// HKEY_LOCAL_MACHINE\software\Microsoft\Internet Explorer "Version"; 0 when missing.
int GetIEVersion();
