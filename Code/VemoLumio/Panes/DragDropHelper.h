#pragma once
// OLE drag and drop helpers of the main program's windows (header only, so that every window
// library of the program can use them).
//
// CIDropTarget: the base of every drop target (the navigation tree, the main frame). It keeps
// a list of accepted formats (AddSuportedFormat) and the shell's drop-target image object.
// DragEnter takes the first accepted format the data object offers, in list order, and asks
// the hook QueryDrop; DragOver computes the effect (copy with the Ctrl key or when a move is
// not allowed, else move; none without an accepted format or when QueryDrop refused) and
// calls the hook OnDragOver; Drop gets the data of the taken format, calls the hook OnDrop
// (false: refused, the effect becomes none) and frees the medium it was handed either way,
// then releases the mouse capture; DragLeave
// forgets the format. The object is counted but never deletes itself: it lives as long as the
// window object it is a base of (registration holds a count until the window ends).
//
// CIDropSource: the drop source for DoDragDrop (heap, counted: the last Release deletes it).
// The drag goes on while the left button is down, drops when it comes up and ends on Escape.
//
// CIDataObject: a data object made over a drop source (heap, counted); SetData with release
// true takes the medium's block, otherwise copies it; GetData hands out copies.
//
// CDragSourceHelper: the shell's drag-image object (IDragSourceHelper), released with it.

#include <atomic>
#include <vector>

#include "Platform/Com/ClassTable.h"
#include "Platform/Controls/DragDrop.h"
#include "Platform/Windows.h"

namespace DragDropHelper {

// QueryInterface of an object that offers IUnknown and one interface (`self` as that one).
template <class Interface>
HRESULT QueryOwn(Interface* self, const IID& own, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, own)) {
        *out = self;
        self->AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

class CIDropTarget : public IDropTarget {
public:
    explicit CIDropTarget(HWND target = nullptr) : m_target(target) {
        void* helper = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                                       &helper)))
            m_helper = static_cast<IDropTargetHelper*>(helper);
    }
    virtual ~CIDropTarget() {
        if (m_helper) m_helper->Release();
        m_formats.clear();
    }
    CIDropTarget(const CIDropTarget&) = delete;
    CIDropTarget& operator=(const CIDropTarget&) = delete;

    void SetTargetWindow(HWND target) { m_target = target; }
    void AddSuportedFormat(const FORMATETC& format) { m_formats.push_back(format); }
    const std::vector<FORMATETC>& SupportedFormats() const { return m_formats; }

    // Hooks.
    virtual bool QueryDrop(FORMATETC* format, IDataObject* data) {
        (void)format, (void)data;
        return true;
    }
    virtual bool OnDragOver(POINTL screenPoint) {
        (void)screenPoint;
        return true;
    }
    // True: handled; false: refused. The base frees the medium afterwards.
    virtual bool OnDrop(POINTL screenPoint, FORMATETC* format, STGMEDIUM& medium, DWORD* effect) = 0;

    // IUnknown.
    HRESULT QueryInterface(REFIID riid, void** out) override {
        return QueryOwn<IDropTarget>(this, IID_IDropTarget, riid, out);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return m_refs > 0 ? --m_refs : 0; }

    // IDropTarget.
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override {
        if (!data || !effect) return E_INVALIDARG;
        m_taken = nullptr;
        for (FORMATETC& f : m_formats)
            if (data->QueryGetData(&f) == S_OK) {
                m_taken = &f;
                break;
            }
        m_allowed = m_taken && QueryDrop(m_taken, data);
        *effect = Effect(keyState, *effect);
        if (m_helper) {
            POINT p{pt.x, pt.y};
            m_helper->DragEnter(m_target, data, &p, *effect);
        }
        return S_OK;
    }
    HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        if (m_helper) {
            POINT p{pt.x, pt.y};
            m_helper->DragOver(&p, *effect);
        }
        *effect = Effect(keyState, *effect);
        if (m_allowed) OnDragOver(pt);
        return S_OK;
    }
    HRESULT DragLeave() override {
        if (m_helper) m_helper->DragLeave();
        m_taken = nullptr;
        m_allowed = false;
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override {
        if (!data || !effect) return E_INVALIDARG;
        if (m_helper) {
            POINT p{pt.x, pt.y};
            m_helper->Drop(data, &p, *effect);
        }
        *effect = Effect(keyState, *effect);
        if (m_taken && m_allowed && *effect != DROPEFFECT_NONE) {
            STGMEDIUM medium{};
            if (data->GetData(m_taken, &medium) == S_OK) {
                // The copy is ours whatever the hook answers (a refused drop keeps nothing).
                if (!OnDrop(pt, m_taken, medium, effect)) *effect = DROPEFFECT_NONE;
                ReleaseStgMedium(&medium);
            } else {
                *effect = DROPEFFECT_NONE;
            }
        }
        m_taken = nullptr;
        m_allowed = false;
        ReleaseCapture();
        return S_OK;
    }

protected:
    DWORD Effect(DWORD keyState, DWORD allowed) const {
        if (!m_allowed) return DROPEFFECT_NONE;
        if ((keyState & MK_CONTROL) && (allowed & DROPEFFECT_COPY)) return DROPEFFECT_COPY;
        if (allowed & DROPEFFECT_MOVE) return DROPEFFECT_MOVE;
        return allowed & DROPEFFECT_COPY;
    }

private:
    HWND m_target;
    std::atomic<ULONG> m_refs{0};
    std::vector<FORMATETC> m_formats;
    FORMATETC* m_taken = nullptr;
    bool m_allowed = false;
    IDropTargetHelper* m_helper = nullptr;
};

class CIDropSource : public IDropSource {
public:
    CIDropSource() = default;
    HRESULT QueryInterface(REFIID riid, void** out) override {
        return QueryOwn<IDropSource>(this, IID_IDropSource, riid, out);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keyState) override {
        if (escape) return DRAGDROP_S_CANCEL;
        if (!(keyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    virtual ~CIDropSource() = default;
    std::atomic<ULONG> m_refs{1};
};

class CIDataObject : public IDataObject {
public:
    explicit CIDataObject(CIDropSource* source) : m_source(source), m_data(vemo::platform::ole::CreateDataObject()) {
        if (m_source) m_source->AddRef();
    }
    HRESULT QueryInterface(REFIID riid, void** out) override {
        return QueryOwn<IDataObject>(this, IID_IDataObject, riid, out);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override { return m_data ? m_data->GetData(f, m) : E_FAIL; }
    HRESULT GetDataHere(FORMATETC* f, STGMEDIUM* m) override { return m_data ? m_data->GetDataHere(f, m) : E_FAIL; }
    HRESULT QueryGetData(FORMATETC* f) override { return m_data ? m_data->QueryGetData(f) : E_FAIL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override {
        return m_data ? m_data->GetCanonicalFormatEtc(in, out) : E_FAIL;
    }
    HRESULT SetData(FORMATETC* f, STGMEDIUM* m, BOOL release = TRUE) override {
        return m_data ? m_data->SetData(f, m, release) : E_FAIL;
    }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** e) override {
        return m_data ? m_data->EnumFormatEtc(direction, e) : E_FAIL;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    virtual ~CIDataObject() {
        if (m_data) m_data->Release();
        if (m_source) m_source->Release();
    }
    CIDropSource* m_source;
    IDataObject* m_data;
    std::atomic<ULONG> m_refs{1};
};

class CDragSourceHelper {
public:
    CDragSourceHelper() {
        void* helper = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                                       &helper)))
            m_helper = static_cast<IDragSourceHelper*>(helper);
    }
    ~CDragSourceHelper() {
        if (m_helper) m_helper->Release();
    }
    CDragSourceHelper(const CDragSourceHelper&) = delete;
    CDragSourceHelper& operator=(const CDragSourceHelper&) = delete;
    IDragSourceHelper* get() const { return m_helper; }
    // Lets the shell take the drag image from the window (it asks with "ShellGetDragImage").
    HRESULT InitializeFromWindow(HWND wnd, POINT* pt, IDataObject* data) {
        return m_helper ? m_helper->InitializeFromWindow(wnd, pt, data) : E_FAIL;
    }

private:
    IDragSourceHelper* m_helper = nullptr;
};

}  // namespace DragDropHelper
