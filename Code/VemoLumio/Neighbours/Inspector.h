#pragma once
// The property dialogs and the system options dialog of the Inspector library as the workspace
// uses them.
//
// The Inspector library is not in this program yet: IProperty::NewObj and ISysOption::NewObj
// answer no object (unless a test gave a maker), so the commands that show properties or
// options do nothing beyond their log lines.

#include <functional>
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

class ISysOption {
public:
    virtual ~ISysOption() = default;
    // A new host of the system options dialog; null while the library is missing.
    static std::shared_ptr<ISysOption> NewObj();
    // Tests and a later library: what NewObj makes (empty: nothing).
    static void SetMaker(std::function<std::shared_ptr<ISysOption>()> maker);
    // Called once per change with its type: 2 switch the account, 4 and 10 settings changed,
    // 9 the data folder changed, 11 the interface settings (title bar, toolbar) changed.
    virtual void SetNotifyCallback(std::function<int(int changeType)> callback) = 0;
    // Runs the dialog modally at the named page (empty: the first page).
    virtual int ShowOptionDialog(const std::wstring& page) = 0;
};
