// The task-pane control (TaskpaneControlX64, or TaskpaneControl in the other build): creatable and registered with the connection
// class; it has no methods of its own and shows its name.

#include <string>

#include "Code/WordLinkX64/AddInModule.h"
#include "Code/WordLinkX64/WordLinkX64Lib.h"
#include "Platform/Controls/AtlControl.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiText.h"

namespace wordlink {
namespace {

class CTaskpaneControl
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CTaskpaneControl, &CLSID_TaskpaneControl>,
      public IDispatchImpl<ITaskpaneControl, &IID_ITaskpaneControl, &LIBID_AddInLib, 1, 0>,
      public IOleControlImpl<CTaskpaneControl>,
      public IOleObjectImpl<CTaskpaneControl>,
      public IOleInPlaceActiveObjectImpl<CTaskpaneControl>,
      public IViewObjectExImpl<CTaskpaneControl>,
      public IOleInPlaceObjectWindowlessImpl<CTaskpaneControl>,
      public ISupportErrorInfo,
      public IQuickActivateImpl<CTaskpaneControl>,
      public IDataObjectImpl<CTaskpaneControl>,
      public IProvideClassInfo2Impl<&CLSID_TaskpaneControl, nullptr, &LIBID_AddInLib>,
      public CComControl<CTaskpaneControl> {
public:
    // 131473 (0x20191): the "OLEMISC" replacement of its registry script.
    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)
    DECLARE_REGISTRY_RESOURCEID(180)

    BEGIN_COM_MAP(CTaskpaneControl)
    COM_INTERFACE_ENTRY(ITaskpaneControl)
    COM_INTERFACE_ENTRY2(IDispatch, ITaskpaneControl)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY2(IViewObject2, IViewObjectEx)
    COM_INTERFACE_ENTRY2(IViewObject, IViewObjectEx)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY2(IOleInPlaceObject, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
    COM_INTERFACE_ENTRY(IOleControl)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IQuickActivate)
    COM_INTERFACE_ENTRY(IDataObject)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    BEGIN_MSG_MAP(CTaskpaneControl)
    CHAIN_MSG_MAP(CComControl<CTaskpaneControl>)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
        return IsEqualIID(riid, IID_ITaskpaneControl) ? S_OK : S_FALSE;
    }
    // The control's name, centred on the middle of its bounds with its baseline there, clipped
    // to the bounds.
    HRESULT OnDraw(ATL_DRAWINFO& di) override {
        if (!di.prcBounds || !di.hdcDraw) return S_FALSE;
        const RECT bounds{static_cast<LONG>(di.prcBounds->left), static_cast<LONG>(di.prcBounds->top),
                          static_cast<LONG>(di.prcBounds->right), static_cast<LONG>(di.prcBounds->bottom)};
        vemo::platform::com::DrawCentredText(di.hdcDraw, bounds, std::wstring(identity::kPaneText).c_str());
        return S_OK;
    }
};

// The connection class comes first in the object map (Connect.cpp is linked before this file).
OBJECT_ENTRY_AUTO(CLSID_TaskpaneControl, CTaskpaneControl)

}  // namespace
}  // namespace wordlink
