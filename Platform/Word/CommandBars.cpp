// Command bars, as word processors before version 12 offer them to add-ins: bars by name,
// their buttons and the buttons' Click events (_CommandBarButtonEvents, DISPID 1). A bar that
// is not temporary is kept in the host's settings (the key CommandBars of wordhost's own key
// under HKEY_CURRENT_USER\Software\Vemo) with its buttons that are not temporary, shown or
// hidden and enabled or not as it was left, and is there again at the next start.

#include <algorithm>
#include <cwctype>

#include "Platform/System/Registry.h"
#include "Platform/Word/CommandBars.h"

// The event interface a button offers: ButtonObj gives this id to its connection point, and
// FindConnectionPoint accepts no other.
const IID vemo::platform::word::DIID_CommandBarButtonEvents = {
    0x000C0351, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace vemo::platform::word {

namespace {

// Below this key lies one subkey for each kept bar, named after the bar and holding its flags, and
// below that one numbered subkey for each kept button, holding its texts.
const wchar_t* kBarsKey = L"Software\\Vemo\\wordhost\\CommandBars";

enum Member : DISPID {
    kItem = 5001, kAdd, kCount, kName, kEnabled, kVisible, kFindControl, kControls, kStyle, kCaption, kPicture, kMask,
    kTag, kTooltipText, kIndex, kBeginGroup, kDelete, kExecute, kId,
};

// Compares unit by unit after lowering the case of each UTF-16 unit, so texts of different lengths
// never match. Used for bar names; tags and captions are compared exactly.
bool SameText(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

void SaveText(HKEY key, const wchar_t* name, const std::u16string& value) {
    std::wstring w = ToWide(value);
    // The registry wants the size in bytes with the terminator: "ab" is stored as (2 + 1) * 2 = 6
    // bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                   static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
}

// A missing value or one of another type reads as empty text, so the caller can't tell it from a
// stored empty text.
std::u16string LoadText(HKEY key, const wchar_t* name) {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS || type != REG_SZ)
        return u"";
    return ToU16(std::wstring(buffer));
}

void SaveFlag(HKEY key, const wchar_t* name, bool value) {
    const DWORD v = value ? 1 : 0;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

// Answers otherwise when the value is missing or not a REG_DWORD, so each flag can have its own
// default.
bool LoadFlag(HKEY key, const wchar_t* name, bool otherwise) {
    DWORD v = 0, size = sizeof v, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS || type != REG_DWORD)
        return otherwise;
    return v != 0;
}

}  // namespace

// --- Button ---

class ButtonObj : public DispatchObject, public IConnectionPointContainer {
public:
    // The button object holds the set and shares the state, while the state's spObject holds the
    // button object. This is a reference cycle; Remove, the bar's Delete and Drop break it by
    // releasing spObject.
    ButtonObj(CommandBarSet* set, std::shared_ptr<ButtonState> state)
        : m_spSet(set), m_state(std::move(state)), m_events(static_cast<IDispatch*>(this), this, DIID_CommandBarButtonEvents) {}
    ~ButtonObj() override { m_events.DropAll(); }
    // Both base interfaces declare the IUnknown methods. These overrides serve both, so a
    // reference taken through either pointer counts on the same m_refs.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return DispatchObject::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return DispatchObject::AddRef(); }
    ULONG Release() override { return DispatchObject::Release(); }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** cp) override {
        if (!cp) return E_POINTER;
        if (!IsEqualIID(riid, DIID_CommandBarButtonEvents)) {
            *cp = nullptr;
            return CONNECT_E_NOCONNECTION;
        }
        *cp = &m_events;
        // The pointer handed out carries a reference that the caller must release.
        m_events.AddRef();
        return S_OK;
    }
    // Click(Ctrl, CancelDefault*) to the sinks.
    void Click() {
        // Sinks get a pointer to this local, so it has to live until Fire returns. What they write
        // to it is not read afterwards.
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT c;
        VariantInit(&c);
        c.vt = VT_BYREF | VT_BOOL;
        c.pboolVal = &cancel;
        m_events.Fire(1, {com::LentObjectVariant(this), c});
    }
    const std::shared_ptr<ButtonState>& state() const { return m_state; }

protected:
    // DispatchObject::QueryInterface comes here after ruling out IUnknown and IDispatch. The cast
    // matters, since the container interface is a separate base with its own address within the
    // object.
    HRESULT QueryMore(REFIID riid, void** ppv) override {
        if (!IsEqualIID(riid, IID_IConnectionPointContainer)) return E_NOINTERFACE;
        *ppv = static_cast<IConnectionPointContainer*>(this);
        DispatchObject::AddRef();
        return S_OK;
    }
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {
            {"Style", kStyle},       {"Caption", kCaption},         {"Picture", kPicture}, {"Mask", kMask},
            {"Tag", kTag},           {"TooltipText", kTooltipText}, {"Enabled", kEnabled}, {"Visible", kVisible},
            {"Index", kIndex},       {"BeginGroup", kBeginGroup},   {"Delete", kDelete},   {"Execute", kExecute},
            {"Id", kId}};
        return n;
    }
    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        ButtonState& b = *m_state;
        // Shared by the three text members: without a put value the field is read into the result,
        // otherwise it is replaced, and a put of an empty variant clears it.
        auto text = [&](std::u16string& field) {
            if (!args.IsPut()) SetText(result, field);
            else if (!args.PutText(&field)) return Fail(DISP_E_TYPEMISMATCH, "A text is expected.");
            m_spSet->Save();
            return S_OK;
        };
        // Any nonzero number sets the flag, so the -1 of an automation True works. There is no
        // Save here because Save stores a button's texts but not its flags.
        auto flag = [&](bool& field) {
            long v = 0;
            if (!args.IsPut()) SetBool(result, field);
            else if (args.PutInt(&v)) field = v != 0;
            else return Fail(DISP_E_TYPEMISMATCH, "A flag is expected.");
            return S_OK;
        };
        switch (id) {
            case kStyle: {
                if (!args.IsPut()) SetInt(result, b.style);
                else args.PutInt(&b.style);
                return S_OK;
            }
            case kCaption: return text(b.caption);
            case kTag: return text(b.tag);
            case kTooltipText: return text(b.tooltip);
            case kEnabled: return flag(b.enabled);
            case kVisible: return flag(b.visible);
            case kBeginGroup: return flag(b.beginGroup);
            case kPicture:
            case kMask: {
                // A reference to the state's own pointer, so one branch serves both members and an
                // assignment releases the picture held before.
                CComPtr<IDispatch>& slot = id == kPicture ? b.spPicture : b.spMask;
                if (!args.IsPut()) {
                    SetObject(result, slot);
                    return S_OK;
                }
                slot = com::ArgObject(*args.Put());
                return S_OK;
            }
            // The position is looked up anew on each call, as other buttons may have come or gone;
            // a deleted button answers 0.
            case kIndex: SetInt(result, m_spSet->IndexOf(m_state)); return S_OK;
            case kId: SetInt(result, 1); return S_OK;
            // Fires the same event as CommandBarSet::Click, so an add-in's handler runs for both.
            case kExecute: Click(); return S_OK;
            // Remove releases the set's reference to this very object. The reference Invoke holds
            // during the call keeps it, and with it m_state, alive until the return.
            case kDelete: m_spSet->Remove(m_state); return S_OK;
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    CComPtr<CommandBarSet> m_spSet;
    std::shared_ptr<ButtonState> m_state;
    com::ConnectionPoint m_events;
};

// --- The set of bars ---

CommandBarSet::CommandBarSet(bool load) {
    if (load) Load();
}

// No button object of these bars can exist by now, since each holds a reference to the set. The
// pictures are released by hand because a button's state is shared and could outlive the set.
CommandBarSet::~CommandBarSet() {
    for (auto& bar : bars)
        for (auto& b : bar->buttons) {
            b->spPicture.Release();
            b->spMask.Release();
        }
}

void CommandBarSet::Load() {
    HKEY key = nullptr;
    // No key means nothing was kept, and the set starts without bars.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kBarsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // In characters, with room for the terminator; a registry key name has at most 255. The
        // call overwrites size with the length found, so it is set again for each key.
        DWORD size = 256;
        if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        auto bar = std::make_shared<BarState>();
        bar->name = ToU16(std::wstring(name));
        HKEY b = nullptr;
        // If the bar's key can't be opened, the bar is still added below, with its name and the
        // defaults of BarState.
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &b) == ERROR_SUCCESS) {
            // A kept bar comes back as shown or hidden as it was left.
            bar->visible = LoadFlag(b, L"Visible", false);
            bar->enabled = LoadFlag(b, L"Enabled", true);
            // Buttons come back in the order RegEnumKeyExW lists their subkeys. One that can't be
            // opened is skipped and the rest still load.
            for (DWORD k = 0;; ++k) {
                wchar_t sub[64];
                DWORD n = 64;
                if (RegEnumKeyExW(b, k, sub, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
                HKEY c = nullptr;
                if (RegOpenKeyExW(b, sub, 0, KEY_READ, &c) != ERROR_SUCCESS) continue;
                auto button = std::make_shared<ButtonState>();
                button->caption = LoadText(c, L"Caption");
                button->tag = LoadText(c, L"Tag");
                button->tooltip = LoadText(c, L"TooltipText");
                bar->buttons.push_back(button);
                RegCloseKey(c);
            }
            RegCloseKey(b);
        }
        bars.push_back(bar);
    }
    RegCloseKey(key);
}

void CommandBarSet::Save() {
    // The whole tree goes first and is then written afresh from memory, so bars and buttons
    // deleted since the last save leave nothing behind. Every change that must survive a restart
    // has to be followed by a call to Save.
    RegDeleteTreeW(HKEY_CURRENT_USER, kBarsKey);
    for (const auto& bar : bars) {
        if (bar->temporary) continue;
        std::wstring path = std::wstring(kBarsKey) + L"\\" + ToWide(bar->name);
        HKEY b = nullptr;
        // Creates the missing parent keys too, which is needed because the bars key itself was
        // just deleted.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &b, nullptr) != ERROR_SUCCESS)
            continue;
        SaveFlag(b, L"Visible", bar->visible);
        SaveFlag(b, L"Enabled", bar->enabled);
        int n = 0;
        for (const auto& button : bar->buttons) {
            if (button->temporary) continue;
            wchar_t sub[16];
            // Numbered after the check for temporary ones, so these leave no gap: of the buttons
            // A, B (temporary) and C, A is stored as 001 and C as 002.
            swprintf(sub, 16, L"%03d", ++n);
            HKEY c = nullptr;
            if (RegCreateKeyExW(b, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &c, nullptr) != ERROR_SUCCESS) continue;
            SaveText(c, L"Caption", button->caption);
            SaveText(c, L"Tag", button->tag);
            SaveText(c, L"TooltipText", button->tooltip);
            RegCloseKey(c);
        }
        RegCloseKey(b);
    }
}

// Looks for the same state object, not equal contents, and answers its position within its own bar
// counted from 1, or 0 when no bar has it.
long CommandBarSet::IndexOf(const std::shared_ptr<ButtonState>& button) const {
    for (const auto& bar : bars)
        for (std::size_t i = 0; i < bar->buttons.size(); ++i)
            if (bar->buttons[i] == button) return static_cast<long>(i + 1);
    return 0;
}

void CommandBarSet::Remove(const std::shared_ptr<ButtonState>& button) {
    // Erasing destroys or overwrites the shared pointers in the list, and the parameter may refer
    // to one of them. The copy also keeps the state alive for the release at the end.
    const std::shared_ptr<ButtonState> removed = button;  // the caller's may be the button object's own
    for (auto& bar : bars) bar->buttons.erase(std::remove(bar->buttons.begin(), bar->buttons.end(), removed), bar->buttons.end());
    Save();
    // The set lets the button's object go (a caller holding it keeps it and its state).
    removed->spObject.Release();
}

// Made on first request and then reused, so sinks connected through one lookup also hear clicks
// that come through another. The pointer returned is borrowed: a caller that keeps it must add a
// reference, as SetObject does.
IDispatch* CommandBarSet::ButtonObject(const std::shared_ptr<ButtonState>& state) {
    if (!state->spObject) state->spObject.Attach(new ButtonObj(this, state));  // the set keeps this reference
    return state->spObject;
}

// Takes the first match in bar order, by exact tag or caption, and answers false when there is
// none.
bool CommandBarSet::Click(const std::u16string& tagOrCaption) {
    for (auto& bar : bars)
        for (auto& b : bar->buttons)
            if (b->tag == tagOrCaption || b->caption == tagOrCaption) {
                Click(b);
                // Returning at once is needed: a sink may have added or deleted buttons during the
                // click, which would leave both loops with invalid iterators.
                return true;
            }
    return false;
}

void CommandBarSet::Click(const std::shared_ptr<ButtonState>& button) {
    // The cast relies on ButtonObject filling spObject with a ButtonObj and nothing else.
    static_cast<ButtonObj*>(ButtonObject(button))->Click();
}

// Breaks the cycle between the set and its button objects; without it, a set whose buttons were
// ever handed out would not reach a count of zero. The caller needs its own reference to the set
// meanwhile, as each button object destroyed gives one back.
void CommandBarSet::Drop() {
    for (auto& bar : bars)
        for (auto& b : bar->buttons)
            b->spObject.Release();
}

namespace {

class ControlsObj : public DispatchObject {
public:
    // A view of the bar with no list of its own: each call reads the shared state, so changes made
    // through other objects show at once. The shared pointer keeps the bar's state valid even
    // after the bar is deleted.
    ControlsObj(CommandBarSet* set, std::shared_ptr<BarState> bar) : m_spSet(set), m_bar(std::move(bar)) {}

protected:
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {{"Add", kAdd}, {"Item", kItem}, {"Count", kCount}};
        return n;
    }
    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        auto& list = m_bar->buttons;
        if (id == kCount) {
            SetInt(result, static_cast<long>(list.size()));
            return S_OK;
        }
        if (id == kItem) {
            long i = 0;
            // Items are numbered from 1 and found by number alone, so a caption fails here.
            if (!args.Int(0, &i) || i < 1 || i > static_cast<long>(list.size()))
                return Fail(kBadValue, "The requested member of the collection does not exist.");
            SetObject(result, m_spSet->ButtonObject(list[i - 1]));
            return S_OK;
        }
        // Add(Type, Id, Parameter, Before, Temporary)
        auto b = std::make_shared<ButtonState>();
        // Stays false when the argument is omitted, and the button is then kept in the registry.
        // Invoke lets no unknown id through, so what is left at this point is Add.
        bool temporary = false;
        args.Bool(4, &temporary);
        b->temporary = temporary;
        long before = 0;
        // With three buttons, Before = 2 inserts at index 1 and the old second button becomes the
        // third. An omitted value, 0 or 4 appends.
        if (args.Int(3, &before) && before >= 1 && before <= static_cast<long>(list.size()))
            list.insert(list.begin() + (before - 1), b);
        else
            list.push_back(b);
        m_spSet->Save();
        // SetObject rather than TakeObject, because the set keeps its own reference to the
        // button's object and the caller needs a second one.
        SetObject(result, m_spSet->ButtonObject(b));
        return S_OK;
    }

private:
    CComPtr<CommandBarSet> m_spSet;
    std::shared_ptr<BarState> m_bar;
};

class BarObj : public DispatchObject {
public:
    // Bars get a new object for each lookup, unlike buttons, as there are no event sinks to keep.
    // Two objects for one bar stay in step because they share its BarState.
    BarObj(CommandBarSet* set, std::shared_ptr<BarState> bar) : m_spSet(set), m_bar(std::move(bar)) {}

protected:
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {{"Name", kName},         {"Enabled", kEnabled},
                                                  {"Visible", kVisible},   {"FindControl", kFindControl},
                                                  {"Controls", kControls}, {"Delete", kDelete}};
        return n;
    }
    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        switch (id) {
            case kName: SetText(result, m_bar->name); return S_OK;
            case kEnabled:
            case kVisible: {
                bool& f = id == kEnabled ? m_bar->enabled : m_bar->visible;
                long v = 0;
                if (!args.IsPut()) {
                    SetBool(result, f);
                } else if (args.PutInt(&v)) {
                    f = v != 0;
                    // Unlike a button's flags, both bar flags are stored, so the change is saved
                    // at once.
                    m_spSet->Save();
                }
                return S_OK;
            }
            case kFindControl: {
                // FindControl(Type, Id, Tag, Visible, Recursive): the first button with the tag.
                std::u16string tag;
                // The tag is the one argument read. If it is omitted it stays empty, and the loop
                // then matches nothing, not even buttons without a tag.
                args.Text(2, &tag);
                for (auto& b : m_bar->buttons)
                    if (!tag.empty() && b->tag == tag) {
                        SetObject(result, m_spSet->ButtonObject(b));
                        return S_OK;
                    }
                // Finding nothing is a success with an empty object, which scripts see as Nothing,
                // not an error.
                SetObject(result, nullptr);
                return S_OK;
            }
            case kControls: TakeObject(result, new ControlsObj(m_spSet, m_bar)); return S_OK;
            case kDelete:
                // The bar leaves the set before Save, so that it isn't written back. m_bar still
                // holds its state, so the loop below can go through the buttons.
                m_spSet->bars.erase(std::remove(m_spSet->bars.begin(), m_spSet->bars.end(), m_bar), m_spSet->bars.end());
                m_spSet->Save();
                for (auto& b : m_bar->buttons) b->spObject.Release();  // as Remove does for one button
                return S_OK;
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    CComPtr<CommandBarSet> m_spSet;
    std::shared_ptr<BarState> m_bar;
};

}  // namespace

const std::vector<MemberName>& CommandBarSet::Names() const {
    // Item has id 0, DISPID_VALUE, which makes it the default member: a script can write
    // CommandBars("Name") without naming Item.
    static const std::vector<MemberName> n = {{"Item", 0}, {"Add", kAdd}, {"Count", kCount}};
    return n;
}

HRESULT CommandBarSet::Call(DISPID id, WORD, const Args& args, VARIANT* result) {
    if (id == kCount) {
        SetInt(result, static_cast<long>(bars.size()));
        return S_OK;
    }
    if (id == 0) {
        std::u16string name;
        long index = 0;
        // A number is tried before a name, and Int also reads numeric text: "2" asks for the
        // second bar, not for one called 2.
        if (args.Int(0, &index)) {
            if (index < 1 || index > static_cast<long>(bars.size()))
                return Fail(kBadValue, "The requested member of the collection does not exist.");
            TakeObject(result, new BarObj(this, bars[index - 1]));
            return S_OK;
        }
        if (!args.Text(0, &name)) return Fail(DISP_E_PARAMNOTFOUND, "A required argument is missing.");
        for (auto& bar : bars)
            if (SameText(bar->name, name)) {
                TakeObject(result, new BarObj(this, bar));
                return S_OK;
            }
        return Fail(kBadValue, "The requested member of the collection does not exist.");
    }
    // Add(Name, Position, MenuBar, Temporary)
    std::u16string name;
    if (!args.Text(0, &name) || name.empty()) return Fail(DISP_E_PARAMNOTFOUND, "A bar name is required.");
    // Names must be unique without regard to case, because Item compares them that way and each
    // names a registry key, where case doesn't count either.
    for (auto& bar : bars)
        if (SameText(bar->name, name)) return Fail(kBadValue, "A command bar of that name exists.");
    auto bar = std::make_shared<BarState>();
    bar->name = name;
    bool temporary = false;
    args.Bool(3, &temporary);
    bar->temporary = temporary;
    bars.push_back(bar);
    // Saved even for a temporary bar, which Save itself passes over.
    Save();
    TakeObject(result, new BarObj(this, bar));
    return S_OK;
}

}  // namespace vemo::platform::word
