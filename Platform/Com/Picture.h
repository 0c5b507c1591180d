#pragma once
// OLE pictures: a bitmap (or icon) handle wrapped as IPicture and IPictureDisp, as add-ins
// hand ribbon images to their host (OleCreatePictureIndirect).
//
// The picture keeps the handle it was given; with fOwn its last Release closes the handle
// through the closer the process set (SetPictureHandleCloser; the drawing facility's
// DeleteObject in hosts), else the handle stays the caller's. Width and height are in
// HIMETRIC (2540 per inch at 96 pixels per inch), from the bitmap's size in pixels
// when the process set a size reader (SetPictureSizeReader). Render draws through the
// renderer the process set (SetPictureRenderer; E_NOTIMPL without one). The drawing facility
// (Platform/Gdi) sets all three when it loads.

#include "Platform/Com/Dispatch.h"

struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HPALETTE__;
typedef HPALETTE__* HPALETTE;
struct HICON__;
typedef HICON__* HICON;

typedef UINT OLE_HANDLE;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;

#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1
#define PICTYPE_METAFILE 2
#define PICTYPE_ICON 3
#define PICTYPE_ENHMETAFILE 4

typedef struct tagPICTDESC {
    UINT cbSizeofstruct;
    UINT picType;
    union {
        struct {
            HBITMAP hbitmap;
            HPALETTE hpal;
        } bmp;
        struct {
            HICON hicon;
        } icon;
    };
} PICTDESC, *LPPICTDESC;

extern const IID IID_IPicture;      // {7BF80980-BF32-101A-8BBB-00AA00300CAB}
extern const IID IID_IPictureDisp;  // {7BF80981-BF32-101A-8BBB-00AA00300CAB}

struct IPicture : IUnknown {
    virtual HRESULT get_Handle(OLE_HANDLE* handle) = 0;
    virtual HRESULT get_hPal(OLE_HANDLE* palette) = 0;
    virtual HRESULT get_Type(short* type) = 0;
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) = 0;
    // Rendering into a device context is the drawing facility's (draw the handle).
    virtual HRESULT Render(void* hdc, LONG x, LONG y, LONG cx, LONG cy, OLE_XSIZE_HIMETRIC xSrc,
                           OLE_YSIZE_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                           const void* bounds) = 0;
    virtual HRESULT set_hPal(OLE_HANDLE palette) = 0;
    virtual HRESULT get_KeepOriginalFormat(BOOL* keep) = 0;
    virtual HRESULT put_KeepOriginalFormat(BOOL keep) = 0;
    virtual HRESULT PictureChanged() = 0;
    virtual HRESULT get_Attributes(DWORD* attributes) = 0;
};

// Properties by DISPID: Handle 0, hPal 2, Type 3, Width 4, Height 5.
struct IPictureDisp : IDispatch {};

// A picture of the handle (PICTYPE_BITMAP, PICTYPE_ICON or PICTYPE_NONE), asked for riid
// (IID_IPicture, IID_IPictureDisp, IID_IDispatch or IID_IUnknown).
HRESULT OleCreatePictureIndirect(LPPICTDESC desc, REFIID riid, BOOL fOwn, LPVOID* ppv);

namespace vemo::platform::com {

// How pictures close the handles they own, and read a bitmap's size in pixels (both set once
// by the drawing facility's user; null: handles are not closed, sizes are 0).
using PictureHandleCloser = void (*)(UINT type, void* handle);
using PictureSizeReader = bool (*)(UINT type, void* handle, LONG* width, LONG* height);
// A renderer draws the picture's handle into the context (Render's arguments, and the
// picture's size in HIMETRIC).
using PictureRenderer = HRESULT (*)(UINT type, void* handle, void* hdc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc,
                                    LONG ySrc, LONG cxSrc, LONG cySrc, LONG himetricWidth, LONG himetricHeight);
void SetPictureHandleCloser(PictureHandleCloser closer);
void SetPictureSizeReader(PictureSizeReader reader);
void SetPictureRenderer(PictureRenderer renderer);
// The handle inside a picture (its IPicture), null when it is none.
void* PictureHandle(IUnknown* picture, UINT* type = nullptr);

}  // namespace vemo::platform::com
