#pragma once
// The property dialogs and the system options dialog of the Inspector library as the workspace
// uses them.
//
// The property dialogs are not in this program yet: IProperty::NewObj answers no object, so
// the commands that show properties do nothing beyond their log lines. The system options are
// the library's ISysOption; NewSysOption gives the host the frame's commands open.

#include <functional>
#include <memory>
#include <string>

#include "Header/Inspector/ISysOption.h"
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

namespace vemo::lumio {

// A new options host: ISysOption::NewObj, or what a test gave to SetSysOptionMaker.
std::shared_ptr<ISysOption> NewSysOption();
// Tests: what NewSysOption makes (empty: the library's host).
void SetSysOptionMaker(std::function<std::shared_ptr<ISysOption>()> maker);

}  // namespace vemo::lumio
