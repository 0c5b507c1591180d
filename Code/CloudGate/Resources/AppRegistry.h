#pragma once
// The product's registry settings: HKEY_CURRENT_USER\software\<company>\<product>\<section>,
// values stored as REG_SZ texts.

#include <string>

#include "Platform/System/Registry.h"

// Replaces the process-wide company and product names ("Ostar", "Vemo Lumio" when empty).
void SetRegistryAppNames(const std::wstring& company, const std::wstring& product);
// Opens the product's key for reading and writing, creating the company and product keys;
// null on failure. The caller closes it.
HKEY RegOpenAppKey();
// The text of a value in a section (created when missing), or the default.
std::wstring RegReadAppString(const std::wstring& section, const std::wstring& valueName,
                              const std::wstring& defaultValue);
// Writes a value of a section as a zero-terminated REG_SZ text; false on failure.
bool RegWriteAppString(const std::wstring& section, const std::wstring& valueName, const std::wstring& value);
// UpdateCitationSet\UpdateAllFields as a number: non-zero chooses UpdateAllLiteratureFields.
int ReadUpdateAllFieldsSetting(int defaultValue);
// UpdateCitationSet\ShowCompareDlg as a number: non-zero saves a single matching candidate
// without asking.
int ReadShowCompareDlgSetting(int defaultValue);
// Both settings written with "%d".
bool WriteUpdateAllFieldsSetting(int value);
bool WriteShowCompareDlgSetting(int value);
// The decimal value of the leading digits of a text (after an optional sign); 0 without any.
int DecimalValue(const std::wstring& text);
