#pragma once
// Dropped files and OLE drag and drop.
//
// Files travel as a DROPFILES block (CF_HDROP, WM_DROPFILES): the header, then the names,
// each ending in NUL, and one more NUL. Blocks from outside (another program's drop, the
// clipboard) are read with every offset, count and name length checked against the block:
// a block that runs past its end gives the names that lie wholly inside it, or none.
//
// Drag and drop: RegisterDragDrop makes a window a drop target (its descendants too, unless
// they have one of their own). DoDragDrop runs the drag on the calling thread until the
// left button comes up (a drop on the target under the mouse, DRAGDROP_S_DROP), Escape is
// pressed or the source ends it (DRAGDROP_S_CANCEL): the target under the mouse gets
// DragEnter, DragOver at each move and DragLeave when the mouse leaves it, the source is
// asked QueryContinueDrag at each step and told GiveFeedback after each answer of the target.
// The drag reads the input of the thread, so a script's "drag X1 Y1 X2 Y2" over a window that
// starts a drag runs the whole exchange. A drop from outside the process arrives through
// InjectDrop, the same calls on the target.
// A window that called DragAcceptFiles(TRUE) and has no drop target of its own gets
// WM_DROPFILES (wParam an HDROP the window frees with DragFinish) for drops holding CF_HDROP.

#include <string>
#include <vector>

#include "Platform/Com/Stream.h"
#include "Platform/Com/Unknown.h"
#include "Platform/Controls/Clipboard.h"

// ---- Dropped files -------------------------------------------------------------------------
#define WM_DROPFILES 0x0233

struct HDROP__;
typedef HDROP__* HDROP;

typedef struct _DROPFILES {
    DWORD pFiles;  // offset of the names from the start of the block
    POINT pt;      // the drop point (client coordinates unless fNC)
    BOOL fNC;      // the point is in the non-client area
    BOOL fWide;    // names are WCHAR (else ANSI code page)
} DROPFILES, *LPDROPFILES;

// iFile 0xFFFFFFFF: the number of files. Otherwise the length of name iFile (without NUL)
// when lpszFile is NULL, else the characters copied (cut to cch - 1, with a NUL). 0 for a
// damaged block or an index past the end.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
// The drop point; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
void DragFinish(HDROP hDrop);
void DragAcceptFiles(HWND hWnd, BOOL fAccept);

namespace vemo::platform::controls {
// A DROPFILES block of wide names (GlobalAlloc, the caller's); NULL when out of memory.
HDROP MakeDropFiles(const std::vector<std::wstring>& paths, POINT pt, BOOL nonClient);
// The names of a block, checked against its size (empty when damaged).
std::vector<std::wstring> ReadDropFiles(HDROP drop);
}  // namespace vemo::platform::controls

// ---- OLE data transfer -----------------------------------------------------------------------
typedef WORD CLIPFORMAT;
typedef struct tagDVTARGETDEVICE DVTARGETDEVICE;

#define TYMED_NULL 0
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4

#define DATADIR_GET 1
#define DATADIR_SET 2

typedef struct tagFORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;  // DVASPECT_CONTENT (1)
    LONG lindex;     // -1
    DWORD tymed;
} FORMATETC, *LPFORMATETC;

typedef struct tagSTGMEDIUM {
    DWORD tymed;
    union {
        HGLOBAL hGlobal;
        WCHAR* lpszFileName;
        IStream* pstm;
    };
    IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

// Frees the medium's block (or releases pUnkForRelease instead when set).
void ReleaseStgMedium(LPSTGMEDIUM pmedium);

#define DV_E_FORMATETC ((HRESULT)0x80040064L)
#define DV_E_TYMED ((HRESULT)0x80040069L)
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003L)
#define DATA_S_SAMEFORMATETC ((HRESULT)0x00040130L)

struct IEnumFORMATETC : IUnknown {
    virtual HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** ppenum) = 0;
};

struct IAdviseSink;
struct IEnumSTATDATA;

struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* pformatetc) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
    virtual HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
    virtual HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
    virtual HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
    virtual HRESULT DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
};

extern const IID IID_IDataObject;
extern const IID IID_IDropTarget;
extern const IID IID_IDropSource;
extern const IID IID_IEnumFORMATETC;

// ---- Drag and drop -----------------------------------------------------------------------------
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

#ifndef MK_ALT
#define MK_ALT 0x0020  // the key state of drag and drop only
#endif

#define DRAGDROP_S_DROP ((HRESULT)0x00040100L)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101L)
#define DRAGDROP_S_USEDEFAULTCURSORS ((HRESULT)0x00040102L)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101L)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102L)

struct IDropTarget : IUnknown {
    virtual HRESULT DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
    virtual HRESULT DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
};

struct IDropSource : IUnknown {
    virtual HRESULT QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) = 0;
    virtual HRESULT GiveFeedback(DWORD dwEffect) = 0;
};

HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();
// The window (of this process) becomes a drop target; the target is held (AddRef) until
// RevokeDragDrop or the window's end.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget);
HRESULT RevokeDragDrop(HWND hwnd);
HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, DWORD* pdwEffect);

// ---- Drag images -----------------------------------------------------------------------------------
// The drag-and-drop helper (CoCreateInstance of CLSID_DragDropHelper) keeps the drag image of
// a data object until the helper is released: InitializeFromBitmap takes the caller's bitmap
// (the helper's from then on: hbmpDragImage comes back NULL); InitializeFromWindow sends the
// window the registered message "ShellGetDragImage" (lParam the SHDRAGIMAGE) with a blank
// 32-bit bitmap of the structure's size already in it (the window's client width, at most
// 256, by 20) for the window to draw, and takes what the window leaves there when it answers
// non-zero (E_FAIL and no image otherwise). On a display the image is shown under the pointer
// during the drag of that data object, ptOffset being the pointer's place in it and
// crColorKey (CLR_NONE for none) its transparent colour. The target side's calls are
// accepted; the image is drawn by the dragging side.
#ifndef CLR_NONE
#define CLR_NONE 0xFFFFFFFFL
#endif

typedef struct SHDRAGIMAGE {
    SIZE sizeDragImage;
    POINT ptOffset;
    HBITMAP hbmpDragImage;
    COLORREF crColorKey;
} SHDRAGIMAGE, *LPSHDRAGIMAGE;

struct IDragSourceHelper : IUnknown {
    virtual HRESULT InitializeFromBitmap(LPSHDRAGIMAGE pshdi, IDataObject* pDataObject) = 0;
    virtual HRESULT InitializeFromWindow(HWND hwnd, POINT* ppt, IDataObject* pDataObject) = 0;
};

struct IDropTargetHelper : IUnknown {
    virtual HRESULT DragEnter(HWND hwndTarget, IDataObject* pDataObject, POINT* ppt, DWORD dwEffect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT DragOver(POINT* ppt, DWORD dwEffect) = 0;
    virtual HRESULT Drop(IDataObject* pDataObject, POINT* ppt, DWORD dwEffect) = 0;
    virtual HRESULT Show(BOOL fShow) = 0;
};

extern const GUID CLSID_DragDropHelper;  // {4657278A-411B-11D2-839A-00C04FD918D0}
extern const IID IID_IDragSourceHelper;  // {DE5BF786-477A-11D2-839D-00C04FD918D0}
extern const IID IID_IDropTargetHelper;  // {4657278B-411B-11D2-839A-00C04FD918D0}

namespace vemo::platform::ole {

// An IDataObject of the layer's (reference count 1): SetData keeps HGLOBAL media (taking
// the block with fRelease, else a copy), GetData hands out copies, EnumFormatEtc lists the
// formats in the order set.
IDataObject* CreateDataObject();
// A data object holding CF_HDROP of the paths.
IDataObject* CreateFileDataObject(const std::vector<std::wstring>& paths);

// A drop from outside at a client point of hwnd: DragEnter, DragOver and Drop (DragLeave when
// the target refuses) on the drop target of hwnd or its nearest ancestor, else WM_DROPFILES
// to a window that accepts files. The effect the target chose (DROPEFFECT_NONE when none
// took it). keyState is MK_* (MK_LBUTTON during the drag).
DWORD InjectDrop(HWND hwnd, POINT clientPoint, IDataObject* data, DWORD keyState, DWORD okEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

// The drag image the helper keeps for a data object (its bitmap stays the helper's); false
// when none was given.
bool DragImageOf(IDataObject* data, SHDRAGIMAGE* image);

// The drop target registered for exactly this window (not held), or null.
IDropTarget* DropTargetOf(HWND hwnd);

}  // namespace vemo::platform::ole
