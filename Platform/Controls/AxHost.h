#pragma once
// The ActiveX control host: a window of class "AtlAxWin140" whose window text names a class
// (a CLSID "{...}" or a registered ProgID) makes an object of that class when it is created
// and hosts it: the control's window fills the host's client area and follows its size. A
// control is an in-process object of ours that answers IAxHostedControl; a class that is not
// registered, or an object without that interface, leaves the host empty (it still exists).
// A windowless control (IOleObject, IOleInPlaceObjectWindowless and IViewObject, no
// IAxHostedControl) gets the host's site (IOleInPlaceSiteWindowless below) as its client site
// and DoVerb(OLEIVERB_INPLACEACTIVATE) with the host window as parent and its client area as
// position; the host paints it through IViewObject::Draw over the system window colour, hands
// it the mouse messages through OnWindowMessage, moves it by SetObjectRects on WM_SIZE and
// deactivates it when the host goes. The host keeps the font WM_SETFONT gives it (WM_GETFONT),
// which is also the site's ambient font.
// CAxDialogImpl is the dialog base whose templates may hold such hosts.

#include "Platform/Com/Dispatch.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/System/Resource.h"
#include "Platform/Window/WindowImpl.h"

extern const IID IID_IAxHostedControl;

struct IAxHostedControl : IUnknown {
    // Makes the control's window, a child of `host` at `rc` (the host's client area); null
    // when it cannot.
    virtual HWND CreateControlWindow(HWND host, const RECT& rc) = 0;
    // The host goes: the control's window is destroyed with it, the control lets it go.
    virtual void HostDestroyed() = 0;
};

extern const IID IID_IOleInPlaceSiteWindowless;

// The part of a windowless site that the layer's controls use: the window they draw into,
// the mouse capture (GetCapture: S_OK while the object holds it, else S_FALSE), invalidation
// of a rectangle of that window (null: the object's whole position), and the ambient font as
// a font handle (S_FALSE and null when there is none).
struct IOleInPlaceSiteWindowless : IUnknown {
    virtual HRESULT GetWindow(HWND* phwnd) = 0;
    virtual HRESULT GetCapture() = 0;
    virtual HRESULT SetCapture(BOOL fCapture) = 0;
    virtual HRESULT InvalidateRect(LPCRECT pRect, BOOL fErase) = 0;
    virtual HRESULT GetAmbientFont(HFONT* font) = 0;
};

// Registers "AtlAxWin140" (also done when the controls library loads). TRUE.
BOOL AtlAxWinInit();
// The hosted control's IUnknown (referenced); E_FAIL for a window that hosts none.
HRESULT AtlAxGetControl(HWND h, IUnknown** pp);

// A dialog made from the template IDD of the program's resources (of T::GetResourceInstance()
// when T declares it; a WS_CHILD template becomes a child of its parent), with the message
// map of T: modeless by Create, modal by DoModal (the dialog's end code; -1 when it cannot be
// made), ended by EndDialog.
template <class T, class TBase = CWindow>
class CAxDialogImpl : public CDialogImplBaseT<TBase> {
public:
    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0) {
        const auto* bytes = Template();
        if (!bytes) return nullptr;
        void* self = static_cast<CDialogImplBaseT<TBase>*>(this);
        vemo::platform::window::PushCreatingObject(self);
        HWND h = ::CreateDialogIndirectParamW(vemo::platform::window::DialogResourceInstance<T>(), bytes, hWndParent,
                                              T::StartDialogProc, dwInitParam);
        vemo::platform::window::DropCreatingObject(self);
        return h;
    }
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow(), LPARAM dwInitParam = 0) {
        const auto* bytes = Template();
        if (!bytes) return -1;
        void* self = static_cast<CDialogImplBaseT<TBase>*>(this);
        vemo::platform::window::PushCreatingObject(self);
        const INT_PTR result = ::DialogBoxIndirectParamW(vemo::platform::window::DialogResourceInstance<T>(), bytes,
                                                         hWndParent, T::StartDialogProc, dwInitParam);
        vemo::platform::window::DropCreatingObject(self);
        return result;
    }
    BOOL EndDialog(int nRetCode) { return ::EndDialog(this->m_hWnd, nRetCode); }

private:
    LPCDLGTEMPLATEW Template() {
        AtlAxWinInit();
        HINSTANCE instance = vemo::platform::window::DialogResourceInstance<T>();
        HRSRC res = FindResourceW(instance, MAKEINTRESOURCEW(static_cast<T*>(this)->IDD), RT_DIALOG);
        HGLOBAL data = res ? LoadResource(instance, res) : nullptr;
        return data ? static_cast<LPCDLGTEMPLATEW>(LockResource(data)) : nullptr;
    }
};
