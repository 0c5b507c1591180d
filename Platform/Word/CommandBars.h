#pragma once
// Command bars of the application (offered while Version compares below "12.0"): bars by
// name with their buttons; a bar made without Temporary is kept in the host's settings with
// its buttons made without Temporary and whether it is shown and enabled, and is loaded again
// at the next start.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Com/ComPtr.h"
#include "Platform/Word/Automation.h"
#include "Platform/Word/Story.h"
#include "Platform/Word/Word.h"

namespace vemo::platform::word {

struct ButtonState {
    std::u16string caption, tag, tooltip;
    long style = 0;
    bool enabled = true, visible = true, beginGroup = false, temporary = false;
    CComPtr<IDispatch> spPicture;
    CComPtr<IDispatch> spMask;
    CComPtr<IDispatch> spObject;  // the button's one object (so its sinks stay)
};

struct BarState {
    std::u16string name;
    bool enabled = true, visible = false, temporary = false;
    std::vector<std::shared_ptr<ButtonState>> buttons;
};

class CommandBarSet : public DispatchObject {
public:
    // load: the bars kept in the settings.
    explicit CommandBarSet(bool load);
    ~CommandBarSet() override;

    std::vector<std::shared_ptr<BarState>> bars;
    void Save();
    long IndexOf(const std::shared_ptr<ButtonState>& button) const;
    void Remove(const std::shared_ptr<ButtonState>& button);
    IDispatch* ButtonObject(const std::shared_ptr<ButtonState>& state);
    // Clicks the first button with that tag or caption: its Click event; false when none.
    bool Click(const std::u16string& tagOrCaption);
    // Clicks that button (one of the bars' own): its Click event.
    void Click(const std::shared_ptr<ButtonState>& button);
    // Lets the buttons' objects go (at the application's end).
    void Drop();

protected:
    const std::vector<MemberName>& Names() const override;
    HRESULT Call(DISPID id, WORD flags, const Args& args, VARIANT* result) override;

private:
    void Load();
};

}  // namespace vemo::platform::word
