#pragma once
// OLE drag and drop helpers of the main program's windows (header only, so that every window
// library of the program can use them).
//
// CIDropTarget: the base of every drop target (the navigation tree, the main frame). It keeps
// a list of accepted formats (AddSuportedFormat) and the shell's drop-target image object.
// DragEnter takes the first accepted format the data object offers, in list order, and asks
// the hook QueryDrop; DragOver computes the effect (ChooseEffect: none without an accepted
// format or when QueryDrop refused; Ctrl+Shift a link, Ctrl a copy, Shift a move, each only
// when the source allows it; without a key a move, else a copy, else a link) and calls the
// hook OnDragOver; Drop gets the data of the taken format, calls the hook OnDrop
// (false: refused, the effect becomes none) and frees the medium it was handed either way,
// then releases the mouse capture and tells the process's drop observer (SetDropObserver:
// the target window, the format taken or 0, the effect answered); DragLeave
// forgets the format. The object is counted but never deletes itself: it lives as long as the
// window object it is a base of (registration holds a count until the window ends).
//
// CIDropSource: the drop source for DoDragDrop (heap, counted from 1 for its maker, atomic:
// the last Release deletes it). The drag goes on while a mouse button is down, drops (and
// says so, Dropped) when neither the left nor the right one is, and ends on Escape.
//
// CIDataObject: a data object made over a drop source (heap, counted from 1, atomic). It
// holds its own entries, a format and a medium each, in the order SetData added them; SetData
// with release true takes the medium over, otherwise stores a copy. GetData hands out a copy
// of the first entry whose aspect and format equal the request's and whose medium types meet
// it (DV_E_FORMATETC when none). QueryGetData: DV_E_DVASPECT without DVASPECT_CONTENT, S_OK
// for an entry of that format and a medium type in common, else DV_E_CLIPFORMAT when the
// last entry looked at had a medium type in common, else DV_E_TYMED. EnumFormatEtc serves
// DATADIR_GET only (E_NOTIMPL otherwise) with a CEnumFormatEtc over a copy of the formats.
//
// CEnumFormatEtc: IEnumFORMATETC over its own copy of the formats. Next answers S_FALSE at
// once for a count of 0, a null array, the end reached, or a null fetched count with more
// than one asked; otherwise it copies up to the count and answers S_OK only when it copied
// them all. Skip answers S_FALSE without moving when the end would be reached or passed.
//
// CDragSourceHelper: the shell's drag-image object (IDragSourceHelper), released with it.

#include <atomic>
#include <functional>
#include <cstring>
#include <vector>

#include "Platform/Com/ClassTable.h"
#include "Platform/Com/TaskMemory.h"
#include "Platform/Controls/DragDrop.h"
#include "Platform/Windows.h"

#ifndef DV_E_DVASPECT
#define DV_E_DVASPECT ((HRESULT)0x8004006BL)
#endif
#ifndef DV_E_CLIPFORMAT
#define DV_E_CLIPFORMAT ((HRESULT)0x8004006AL)
#endif

namespace DragDropHelper {

// Every drop a target of this process ran, once it ran: the target window, the format it took
// (0: none) and the effect it answered. For hosts that log drops; empty: nothing is told.
using DropObserver = std::function<void(HWND target, CLIPFORMAT format, DWORD effect)>;
inline DropObserver& DropObserverSlot() {
    static DropObserver observer;
    return observer;
}
inline void SetDropObserver(DropObserver observer) { DropObserverSlot() = std::move(observer); }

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
        const CLIPFORMAT taken = m_taken ? m_taken->cfFormat : 0;
        m_taken = nullptr;
        m_allowed = false;
        ReleaseCapture();
        if (const DropObserver& observer = DropObserverSlot()) observer(m_target, taken, *effect);
        return S_OK;
    }

    // The effect for the keys held and the effects the source allows, for a target that
    // takes the data (`allowed` false: none).
    static DWORD ChooseEffect(bool allowDrop, DWORD keyState, DWORD allowed) {
        if (!allowDrop) return DROPEFFECT_NONE;
        const bool ctrl = (keyState & MK_CONTROL) != 0, shift = (keyState & MK_SHIFT) != 0;
        if (ctrl || shift) {
            const DWORD wanted = ctrl && shift ? DROPEFFECT_LINK : ctrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
            return (allowed & wanted) ? wanted : DROPEFFECT_NONE;
        }
        for (DWORD e : {DWORD(DROPEFFECT_MOVE), DWORD(DROPEFFECT_COPY), DWORD(DROPEFFECT_LINK)})
            if (allowed & e) return e;
        return DROPEFFECT_NONE;
    }

protected:
    DWORD Effect(DWORD keyState, DWORD allowed) const { return ChooseEffect(m_allowed, keyState, allowed); }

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
        if (!(keyState & (MK_LBUTTON | MK_RBUTTON))) {
            m_dropped = true;
            return DRAGDROP_S_DROP;
        }
        return S_OK;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
    bool Dropped() const { return m_dropped; }

private:
    virtual ~CIDropSource() = default;
    std::atomic<ULONG> m_refs{1};
    bool m_dropped = false;
};

// A copy of a medium: HGLOBAL blocks and file names duplicated (within the block's own size),
// streams and the release object shared. False when it cannot be copied.
inline bool CopyMedium(const STGMEDIUM& from, STGMEDIUM& to) {
    to = STGMEDIUM{};
    to.tymed = from.tymed;
    switch (from.tymed) {
        case TYMED_HGLOBAL: {
            const SIZE_T size = from.hGlobal ? GlobalSize(from.hGlobal) : 0;
            HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size ? size : 1);
            if (!copy) return false;
            if (size) {
                const void* src = GlobalLock(from.hGlobal);
                if (src) std::memcpy(GlobalLock(copy), src, size);
                GlobalUnlock(copy);
                GlobalUnlock(from.hGlobal);
            }
            to.hGlobal = copy;
            break;
        }
        case TYMED_FILE: {
            const size_t n = from.lpszFileName ? std::wcslen(from.lpszFileName) + 1 : 1;
            auto* name = static_cast<WCHAR*>(CoTaskMemAlloc(n * sizeof(WCHAR)));
            if (!name) return false;
            if (from.lpszFileName) std::memcpy(name, from.lpszFileName, n * sizeof(WCHAR));
            else name[0] = 0;
            to.lpszFileName = name;
            break;
        }
        case TYMED_ISTREAM:
            to.pstm = from.pstm;
            if (to.pstm) to.pstm->AddRef();
            break;
        default:
            break;
    }
    to.pUnkForRelease = from.pUnkForRelease;
    if (to.pUnkForRelease) to.pUnkForRelease->AddRef();
    return true;
}

class CEnumFormatEtc : public IEnumFORMATETC {
public:
    explicit CEnumFormatEtc(std::vector<FORMATETC> formats, size_t index = 0)
        : m_formats(std::move(formats)), m_index(index) {}
    HRESULT QueryInterface(REFIID riid, void** out) override {
        return QueryOwn<IEnumFORMATETC>(this, IID_IEnumFORMATETC, riid, out);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
        if (count == 0 || !out || m_index >= m_formats.size() || (!fetched && count > 1)) return S_FALSE;
        ULONG copied = 0;
        while (copied < count && m_index < m_formats.size()) out[copied++] = m_formats[m_index++];
        if (fetched) *fetched = copied;
        return copied == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        if (m_index + count >= m_formats.size()) return S_FALSE;
        m_index += count;
        return S_OK;
    }
    HRESULT Reset() override {
        m_index = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        *out = new (std::nothrow) CEnumFormatEtc(m_formats, m_index);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    virtual ~CEnumFormatEtc() = default;
    std::atomic<ULONG> m_refs{1};
    std::vector<FORMATETC> m_formats;
    size_t m_index;
};

class CIDataObject : public IDataObject {
public:
    explicit CIDataObject(CIDropSource* source) : m_source(source) {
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
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (!f || !m) return E_INVALIDARG;
        for (size_t i = 0; i < m_formats.size(); ++i) {
            const FORMATETC& e = m_formats[i];
            if ((e.tymed & f->tymed) && e.dwAspect == f->dwAspect && e.cfFormat == f->cfFormat)
                return CopyMedium(m_media[i], *m) ? S_OK : E_OUTOFMEMORY;
        }
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override {
        if (!f) return E_INVALIDARG;
        if (!(f->dwAspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
        HRESULT answer = DV_E_TYMED;
        for (const FORMATETC& e : m_formats) {
            if (e.tymed & f->tymed) {
                if (e.cfFormat == f->cfFormat) return S_OK;
                answer = DV_E_CLIPFORMAT;
            } else {
                answer = DV_E_TYMED;
            }
        }
        return answer;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (!out) return E_INVALIDARG;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC* f, STGMEDIUM* m, BOOL release = TRUE) override {
        if (!f || !m) return E_INVALIDARG;
        STGMEDIUM kept{};
        if (release) kept = *m;
        else if (!CopyMedium(*m, kept)) return E_OUTOFMEMORY;
        m_formats.push_back(*f);
        m_media.push_back(kept);
        return S_OK;
    }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** e) override {
        if (!e) return E_POINTER;
        *e = nullptr;
        if (direction != DATADIR_GET) return E_NOTIMPL;
        *e = new (std::nothrow) CEnumFormatEtc(m_formats);
        return *e ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    virtual ~CIDataObject() {
        for (STGMEDIUM& m : m_media) ReleaseStgMedium(&m);
        if (m_source) m_source->Release();
    }
    CIDropSource* m_source;
    std::vector<FORMATETC> m_formats;
    std::vector<STGMEDIUM> m_media;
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
