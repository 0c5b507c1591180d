#pragma once
// The product's registry settings: HKEY_CURRENT_USER\software\<company>\<product>\<section>,
// values stored as REG_SZ texts.

#include <string>

#include "Common/Settings/SettingsStore.h"
#include "Platform/System/Registry.h"

// The product key and its text values are the settings store's (RegOpenAppKey,
// RegReadAppString, RegWriteAppString of Common/Settings/SettingsStore.h).
// Replaces the process-wide company and product names ("Ostar", "Vemo Lumio" when empty).
inline void SetRegistryAppNames(const std::wstring& company, const std::wstring& product) {
    SetRegistryRoot(company, product);
}
// UpdateCitationSet\UpdateAllFields as a number: non-zero chooses UpdateAllLiteratureFields.
int ReadUpdateAllFieldsSetting(int defaultValue);
// UpdateCitationSet\ShowCompareDlg as a number: non-zero saves a single matching candidate
// without asking.
int ReadShowCompareDlgSetting(int defaultValue);
// Both settings written with "%d".
bool WriteUpdateAllFieldsSetting(int value);
bool WriteShowCompareDlgSetting(int value);
// The decimal value of the leading digits of a text (after an optional sign); 0 without any.
inline int DecimalValue(const std::wstring& text) { return SettingDecimal(text); }
