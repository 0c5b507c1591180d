#pragma once
// OLE pictures loaded from streams: OleLoadPicture of a GIF (its first frame, composed), BMP,
// JPEG, PNG or icon, as an IPicture (Com/Picture.h) holding a bitmap that it draws.
//
// OleLoadPicture reads lSize bytes from the stream's position (0: the rest of the stream) and
// decodes them with the Gdi decoders and their limits; a stream that holds fewer bytes than
// lSize claims, no bytes, or data that is no image, is damaged or too large fails with
// CTL_E_INVALIDPICTURE (nothing is kept). The picture (OleCreatePictureIndirect's) is
// PICTYPE_BITMAP; its handle is a bottom-up DIB section the picture owns (deleted with its
// last Release), 32 bits only for pictures with alpha. Sizes are in HIMETRIC: pixels * 2540 /
// 96, rounded. Every picture of Com/Picture.h renders as below once this facility is loaded.
//
// Render(hdc, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, bounds) draws the source rectangle (in
// HIMETRIC, y going up from the picture's bottom) into the destination rectangle: the usual
// call (0, height, width, -height) draws it upright; a positive cySrc mirrors it top to
// bottom. Pictures with alpha blend over what is there, others are copied.

#include "Platform/Com/Picture.h"
#include "Platform/Com/Stream.h"
#include "Platform/Gdi/Gdi.h"

typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;

#define CTL_E_INVALIDPICTURE ((HRESULT)0x800A017CL)

HRESULT OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj);

namespace vemo::platform::gdi {
// The bitmap of a picture made by OleLoadPicture (get_Handle gives only its low 32 bits).
HBITMAP PictureBitmap(IPicture* picture);
}  // namespace vemo::platform::gdi
