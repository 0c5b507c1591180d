// The product's registry key and its settings.
#include "Code/CloudGate/Resources/AppRegistry.h"

int ReadUpdateAllFieldsSetting(int defaultValue) { return GetUpdateAllFields(defaultValue); }

int ReadShowCompareDlgSetting(int defaultValue) { return GetShowCompareDlg(defaultValue); }

bool WriteUpdateAllFieldsSetting(int value) {
    return RegWriteAppString(L"UpdateCitationSet", L"UpdateAllFields", std::to_wstring(value));
}

bool WriteShowCompareDlgSetting(int value) {
    return RegWriteAppString(L"UpdateCitationSet", L"ShowCompareDlg", std::to_wstring(value));
}
