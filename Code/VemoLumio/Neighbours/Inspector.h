#pragma once
// The property dialogs of the Inspector library as the workspace uses them.
//
// The Inspector library is not in this program yet: IProperty::NewObj answers no object,
// so the commands that show properties do nothing beyond their log lines.

#include <memory>
#include <string>

#include "Platform/Windows.h"

class IProperty {
public:
    virtual ~IProperty() = default;
    // A new property-dialog host; null while the library is missing.
    static std::shared_ptr<IProperty> NewObj();
    // Runs the property dialog of the learning unit, folder or record that the node kind and
    // the GUIDs name, modally over the owner.
    virtual void ShowVunProperty(HWND owner, const std::wstring& vunGuid, int kind, const std::wstring& objGuid,
                                 int reserved) = 0;
};
