// The task-pane control TaskpaneControlX64: creatable and registered with the connection
// class; it has no methods of its own and shows its name.

#include <iterator>

#include "Code/WordLinkX64/AddInModule.h"
#include "Code/WordLinkX64/WordLinkX64Lib.h"
#include "Platform/Com/AtlControl.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiText.h"

namespace wordlink {
namespace {

class CTaskpaneControlX64
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CTaskpaneControlX64, &CLSID_TaskpaneControlX64>,
      public IDispatchImpl<ITaskpaneControlX64, &IID_ITaskpaneControlX64, &LIBID_VemoReferenceAddinX64Lib, 1, 0>,
      public IOleControlImpl<CTaskpaneControlX64>,
      public IOleObjectImpl<CTaskpaneControlX64>,
      public IOleInPlaceActiveObjectImpl<CTaskpaneControlX64>,
      public IViewObjectExImpl<CTaskpaneControlX64>,
      public IOleInPlaceObjectWindowlessImpl<CTaskpaneControlX64>,
      public ISupportErrorInfo,
      public IQuickActivateImpl<CTaskpaneControlX64>,
      public IDataObjectImpl<CTaskpaneControlX64>,
      public IProvideClassInfo2Impl<&CLSID_TaskpaneControlX64, nullptr, &LIBID_VemoReferenceAddinX64Lib>,
      public CComControl<CTaskpaneControlX64> {
public:
    // 131473 (0x20191): the "OLEMISC" replacement of its registry script.
    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)
    DECLARE_REGISTRY_RESOURCEID(180)

    BEGIN_COM_MAP(CTaskpaneControlX64)
    COM_INTERFACE_ENTRY(ITaskpaneControlX64)
    COM_INTERFACE_ENTRY2(IDispatch, ITaskpaneControlX64)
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

    BEGIN_MSG_MAP(CTaskpaneControlX64)
    CHAIN_MSG_MAP(CComControl<CTaskpaneControlX64>)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
        return IsEqualIID(riid, IID_ITaskpaneControlX64) ? S_OK : S_FALSE;
    }
    // The control's name, centred on the middle of its bounds with its baseline there, clipped
    // to the bounds.
    HRESULT OnDraw(ATL_DRAWINFO& di) override {
        if (!di.prcBounds || !di.hdcDraw) return S_FALSE;
        const RECT bounds{static_cast<LONG>(di.prcBounds->left), static_cast<LONG>(di.prcBounds->top),
                          static_cast<LONG>(di.prcBounds->right), static_cast<LONG>(di.prcBounds->bottom)};
        HRGN clip = CreateRectRgnIndirect(&bounds);
        SelectClipRgn(di.hdcDraw, clip);
        const UINT align = SetTextAlign(di.hdcDraw, TA_CENTER | TA_BASELINE);
        static const wchar_t kText[] = L"TaskpaneControlX64";
        TextOutW(di.hdcDraw, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, kText,
                 static_cast<int>(std::size(kText) - 1));
        SetTextAlign(di.hdcDraw, align);
        SelectClipRgn(di.hdcDraw, nullptr);
        DeleteObject(clip);
        return S_OK;
    }
};

// The connection class comes first in the object map (Connect.cpp is linked before this file).
OBJECT_ENTRY_AUTO(CLSID_TaskpaneControlX64, CTaskpaneControlX64)

}  // namespace
}  // namespace wordlink
