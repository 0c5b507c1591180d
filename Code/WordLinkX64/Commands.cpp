// The command table, the commands' entry, and the command bar of host versions below "12.0"
// with its click sinks.

#include "Code/WordLinkX64/Commands.h"

#include <cwchar>

#include "Code/WordLinkX64/AddInModule.h"
#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/ToolBridge.h"
#include "Common/Log/CxLog.h"
#include "Platform/Com/Picture.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/System/Resource.h"

namespace wordlink {

// Turns a command position into a call on CConnect and builds a command bar whose buttons deliver
// such positions. The rows must stay in ascending order without gaps, because a lookup indexes the
// table with position - 1 and the buttons are added in row order. A click reads the button's
// Index, passes the command guard and ends in RunCommand, which logs and dispatches.
// BuildCommandBar needs m_spApplication to be set, and TearDownCommandBar drops the sinks it
// created.
const CommandRow kCommands[kCommandCount] = {
    {1, L"InsertRef", L"插入引文", L"添加引文标签", 202, 203, 100},
    {2, L"EditRef", L"编辑引文", L"设置参考文献的格式", 238, 239, 101},
    {3, L"UpdateRef", L"更新引文", L"更新引文", 206, 208, 102},
    {4, L"LocateRef", L"定位引文", L"标签和参考文献相互定位", 209, 210, 103},
    {5, L"EditStyle", L"编辑样式", L"编辑样式", 255, 256, 106},
    {6, L"ChangeStyle", L"更换引文样式", L"更换引文样式", 240, 241, 106},
    {7, L"RemoveFormat", L"去除格式化", L"去除格式", 212, 213, 104},
    {8, L"EditCommonFormat", L"编辑著录格式及布局格式", L"编辑著录格式及布局格式", 242, 243, 107},
    {9, L"Contribute", L"投稿", L"投稿", 216, 217, 105},
    {10, L"Write", L"选择出版物撰写论文", L"选择出版物撰写论文", 244, 245, 108},
    {11, L"ManageMyLib", L"管理我的投稿库", L"管理我的投稿库", 246, 247, 110},
    {12, L"ContributionPlatform", L"Vemo投稿中心", L"Vemo投稿中心", 248, 249, 109},
};

int CommandPosition(const std::wstring& id) {
    for (const CommandRow& row : kCommands)
        if (wcscasecmp(row.id, id.c_str()) == 0) return row.position;
    // 0 is no row's position, so CommandAt answers it with null and RunCommand with false.
    return 0;
}

const CommandRow* CommandAt(int position) {
    // Position 1 gives kCommands[0] and 12 gives kCommands[11]; 0 and 13 give null.
    return position >= 1 && position <= kCommandCount ? &kCommands[position - 1] : nullptr;
}

// True means that the position has a row and was dispatched, not that the command succeeded: the
// command methods return nothing. A new row needs its own case below as well.
bool CConnect::RunCommand(int position) {
    const CommandRow* row = CommandAt(position);
    if (!row) return false;
    // The commands themselves are methods of their own files; each starts here.
    VEMO_LOG_AS(L"Connect", L"CConnect::RunCommand", 0, L"command %d %ls", row->position,
                                    row->id);
    // Every command reports its use itself, only when it did its work.
    switch (position) {
        case 1: InsertRef(); return true;
        case 2: EditRef(); return true;
        case 3: UpdateRef(); return true;
        case 4: LocateRef(); return true;
        case 5: EditStyle(); return true;
        case 6: ChangeStyle(); return true;
        case 7: RemoveFormat(); return true;
        case 8: EditCommonFormat(); return true;
        case 9: Contribute(); return true;
        case 10: Write(); return true;
        case 11: ManageMyLib(); return true;
        case 12: ContributionPlatform(); return true;
        default: break;
    }
    return true;
}

// Automation's convention for a skipped optional argument. It holds the place, so that the
// arguments after it keep their positions.
VARIANT Omitted() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// VARIANT_TRUE is -1, not 1, so the bool is mapped rather than assigned.
VARIANT Flag(bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// ---- The command bar -----------------------------------------------------------------------

namespace {

using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;
using vemo::platform::word::InvokeByName;

// A member call whose arguments are cleared after it; the result (VT_EMPTY on failure).
VARIANT Call(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT> args, HRESULT* hr) {
    VARIANT v;
    VariantInit(&v);
    *hr = object ? InvokeByName(object, name, flags, args, &v) : E_POINTER;
    // The vector holds bitwise copies of the caller's variants, so this frees the strings and
    // references they carry. Callers pass fresh values and must not clear or reuse them.
    for (VARIANT& a : args) VariantClear(&a);
    return v;
}

// A bitmap resource of the module as a picture object.
VARIANT BitmapPicture(WORD id) {
    VARIANT v;
    VariantInit(&v);
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(_AtlModule.GetModuleInstance(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    // The result is still VT_EMPTY here, which makes BuildCommandBar skip the property instead of
    // failing.
    if (!bitmap) return v;
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    IDispatch* picture = nullptr;
    // TRUE hands the bitmap to the picture object, which deletes it when released. Only when
    // creation fails does the handle remain ours to delete.
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&picture)))) {
        DeleteObject(bitmap);
        return v;
    }
    v.vt = VT_DISPATCH;
    v.pdispVal = picture;
    return v;
}

}  // namespace

// The click sink of one command-bar button: runs the command of the button's position.
class CBtnEvent : public IDispEventSimpleImpl<1, CBtnEvent, &vemo::platform::word::DIID_CommandBarButtonEvents> {
public:
    // The advise runs in the body, after m_spButton has been set. The sink holds its own reference
    // to the button, which the destructor needs for the unadvise.
    CBtnEvent(CConnect* owner, IDispatch* button) : m_owner(owner), m_spButton(button) { DispEventAdvise(m_spButton); }
    ~CBtnEvent() {
        if (m_dwEventCookie != kNotAdvised) DispEventUnadvise(m_spButton);
    }

    BEGIN_SINK_MAP(CBtnEvent)
    SINK_ENTRY_INFO(1, vemo::platform::word::DIID_CommandBarButtonEvents, 1, &CBtnEvent::OnClick, &kClickInfo)
    END_SINK_MAP()

    void OnClick(IDispatch* control, VARIANT_BOOL*) {
        LoadText(149);
        if (!m_owner->CommandGuard() || !control) return;
        HRESULT hr = S_OK;
        VARIANT index = Call(control, L"Index", DISPATCH_PROPERTYGET, {}, &hr);
        // Index counts from 1 and is taken as the table position: the seventh button runs
        // RemoveFormat. A result of another type becomes 0, which RunCommand refuses.
        if (SUCCEEDED(hr)) m_owner->RunCommand(index.vt == VT_I4 ? index.lVal : index.vt == VT_I2 ? index.iVal : 0);
        VariantClear(&index);
    }

private:
    // Describes OnClick's parameters to the event dispatcher; change both together.
    static inline _ATL_FUNC_INFO kClickInfo = {CC_STDCALL, VT_EMPTY, 2, {VT_DISPATCH, VT_BYREF | VT_BOOL}};
    CConnect* m_owner;    // not counted: the owner keeps the sinks
    CComPtr<IDispatch> m_spButton;
};

// Reuses the bar and the buttons that already exist and adds only those not found, but sets the
// properties of every button again. A failure returned here makes OnConnection stop before it
// advises the application events.
HRESULT CConnect::BuildCommandBar() {
    HRESULT hr = S_OK;
    VARIANT bars = Call(m_spApplication, L"CommandBars", DISPATCH_PROPERTYGET, {}, &hr);
    if (FAILED(hr)) return hr;
    VARIANT bar = Call(bars.pdispVal, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {TextVariant(L"Vemo Lumio")}, &hr);
    if (FAILED(hr) || bar.vt != VT_DISPATCH || !bar.pdispVal) {
        VariantClear(&bar);
        Trace(L"工具条不存在新创建。\r\n");
        bar = Call(bars.pdispVal, L"Add", DISPATCH_METHOD, {TextVariant(L"Vemo Lumio"), IntVariant(1), Flag(false)}, &hr);
        if (FAILED(hr)) {
            VariantClear(&bars);
            return hr;
        }
        // HRESULT dropped: a refused setting leaves the bar as it was.
        (void)InvokeByName(bar.pdispVal, L"Enabled", DISPATCH_PROPERTYPUT, {Flag(true)}, nullptr);
        (void)InvokeByName(bar.pdispVal, L"Visible", DISPATCH_PROPERTYPUT, {Flag(true)}, nullptr);
    }
    VariantClear(&bars);
    // Attach adds no reference, so bar must not be cleared afterwards.
    m_spCommandBar.Attach(bar.pdispVal);  // the variant's reference
    for (const CommandRow& row : kCommands) {
        Trace(std::wstring(L"开始添加按钮[") + row.caption + L"]。\r\n");
        // The button is looked up by its tag, the row's id, so a changed caption or tooltip does
        // not lead to a second button.
        VARIANT button =
            Call(m_spCommandBar, L"FindControl", DISPATCH_METHOD, {IntVariant(1), Omitted(), TextVariant(row.id)}, &hr);
        if (FAILED(hr) || button.vt != VT_DISPATCH || !button.pdispVal) {
            VariantClear(&button);
            Trace(std::wstring(L"新添加按钮[") + row.caption + L"]。\r\n");
            VARIANT controls = Call(m_spCommandBar, L"Controls", DISPATCH_PROPERTYGET, {}, &hr);
            if (FAILED(hr)) return hr;
            // The last argument marks the button as temporary: the host drops it on closing, and a
            // later load adds it again.
            button = Call(controls.pdispVal, L"Add", DISPATCH_METHOD,
                          {IntVariant(1), Omitted(), Omitted(), Omitted(), Flag(true)}, &hr);
            VariantClear(&controls);
            if (FAILED(hr)) return hr;
        }
        IDispatch* b = button.pdispVal;
        // All the values, both pictures included, are made before the first property is set.
        struct Put {
            const wchar_t* name;
            VARIANT value;
        } puts[] = {{L"Style", IntVariant(11)},          {L"Caption", TextVariant(row.caption)},
                    {L"Picture", BitmapPicture(row.picture)}, {L"Mask", BitmapPicture(row.mask)},
                    {L"Tag", TextVariant(row.id)},       {L"TooltipText", TextVariant(row.tooltip)},
                    {L"Enabled", Flag(true)},            {L"Visible", Flag(true)}};
        for (Put& p : puts) {
            // After the first refusal the remaining properties are skipped, but the loop goes on
            // so that each value is still cleared.
            if (SUCCEEDED(hr) && p.value.vt != VT_EMPTY)
                hr = InvokeByName(b, p.name, DISPATCH_PROPERTYPUT, {p.value}, nullptr);
            VariantClear(&p.value);
        }
        if (FAILED(hr)) {
            VariantClear(&button);
            return hr;
        }
        // The sink has taken its own reference, so the variant can be cleared next.
        m_buttonEvents.push_back(std::make_shared<CBtnEvent>(this, b));
        VariantClear(&button);
        Trace(std::wstring(L"添加按钮[") + row.caption + L"]结束。\r\n");
    }
    // A group starts before RemoveFormat, the bar's seventh control.
    VARIANT controls = Call(m_spCommandBar, L"Controls", DISPATCH_PROPERTYGET, {}, &hr);
    if (FAILED(hr)) return hr;
    VARIANT seventh = Call(controls.pdispVal, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {IntVariant(7)}, &hr);
    VariantClear(&controls);
    if (SUCCEEDED(hr)) hr = InvokeByName(seventh.pdispVal, L"BeginGroup", DISPATCH_PROPERTYPUT, {Flag(true)}, nullptr);
    VariantClear(&seventh);
    return hr;
}

// Destroying the sinks unadvises their click events. OnDisconnection calls this before it releases
// the bar; where no bar was built, the list is empty and nothing happens.
void CConnect::TearDownCommandBar() { m_buttonEvents.clear(); }

}  // namespace wordlink
