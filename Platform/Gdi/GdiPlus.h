#pragma once
// The GDI+ subset of image decoding and drawing: start-up tokens, images loaded from streams
// (GIF: every frame composed into a full 32-bit picture, the frame-delay property), and
// Graphics over a device context that draws them.
//
// Images are decoded while they are constructed; the stream is read to its end then and not
// kept. An image is used by one thread at a time, as in GDI+.

#include <cstdint>
#include <memory>

#include "Platform/Base/WinTypes.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Com/Stream.h"

// Frame dimensions of multi-frame images.
extern const GUID FrameDimensionTime;
extern const GUID FrameDimensionPage;

typedef ULONG PROPID;
#define PropertyTagFrameDelay 0x5100
#define PropertyTagLoopCount 0x5101
#define PropertyTagTypeByte 1
#define PropertyTagTypeShort 3
#define PropertyTagTypeLong 4

namespace Gdiplus {

typedef uint32_t UINT32;

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

typedef void(WINAPI* DebugEventProc)(int level, CHAR* message);
typedef Status(WINAPI* NotificationHookProc)(ULONG_PTR* token);
typedef void(WINAPI* NotificationUnhookProc)(ULONG_PTR token);

struct GdiplusStartupInput {
    UINT32 GdiplusVersion;
    DebugEventProc DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;

    GdiplusStartupInput(DebugEventProc debugEventCallback = nullptr, BOOL suppressBackgroundThread = FALSE,
                        BOOL suppressExternalCodecs = FALSE)
        : GdiplusVersion(1),
          DebugEventCallback(debugEventCallback),
          SuppressBackgroundThread(suppressBackgroundThread),
          SuppressExternalCodecs(suppressExternalCodecs) {}
};

struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;
};

// Version 1 only (else UnsupportedGdiplusVersion). With SuppressBackgroundThread the output
// is required and receives hook functions (they do nothing here). Images can be made while at
// least one token is alive.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// An unknown token is ignored.
void GdiplusShutdown(ULONG_PTR token);

struct PropertyItem {
    PROPID id;
    ULONG length;  // bytes of value
    WORD type;
    void* value;
};

// Pixel formats of decoded images.
typedef INT PixelFormat;
#define PixelFormatIndexed 0x00010000
#define PixelFormatGDI 0x00020000
#define PixelFormatAlpha 0x00040000
#define PixelFormatPAlpha 0x00080000
#define PixelFormatCanonical 0x00200000
#define PixelFormatUndefined 0
#define PixelFormat8bppIndexed (3 | (8 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat24bppRGB (8 | (24 << 8) | PixelFormatGDI)
#define PixelFormat32bppRGB (9 | (32 << 8) | PixelFormatGDI)
#define PixelFormat32bppARGB (10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical)
#define PixelFormat32bppPARGB (11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI)

class Graphics;

class Image {
public:
    // Decodes the stream's image from its current position (PNG, JPEG, BMP, GIF with all its
    // frames, ICO; other data gives UnknownImageFormat, damaged or cut-short data
    // GenericError, an image beyond the decoders' limits OutOfMemory). The result is in
    // GetLastStatus; the methods of an image that failed answer 0 or that status.
    explicit Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    // The same from a file (FileNotFound when it cannot be opened).
    explicit Image(const WCHAR* path, BOOL useEmbeddedColorManagement = FALSE);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    static Image* FromFile(const WCHAR* path, BOOL useEmbeddedColorManagement = FALSE);

    Status GetLastStatus() const;
    UINT GetWidth();
    UINT GetHeight();
    // 8bppIndexed, 24bppRGB, 32bppARGB (alpha) or 32bppRGB, as decoded.
    PixelFormat GetPixelFormat();

    // A GIF has the time dimension (one frame per picture), other images one page.
    UINT GetFrameDimensionsCount();
    Status GetFrameDimensionsList(GUID* dimensionIDs, UINT count);
    UINT GetFrameCount(const GUID* dimensionID);
    // Makes the frame the one that is drawn (composed with the frames before it).
    Status SelectActiveFrame(const GUID* dimensionID, UINT frameIndex);

    // Size of the item with its value (0 when the image has no such property).
    UINT GetPropertyItemSize(PROPID propId);
    // Copies the item and its value into the buffer; value points into the buffer after the
    // item.
    Status GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer);

private:
    friend class Graphics;
    void Decode(const unsigned char* bytes, size_t size);
    struct Data;
    std::unique_ptr<Data> m_data;
    Status m_status;
};

class Graphics {
public:
    explicit Graphics(HDC hdc);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static Graphics* FromHDC(HDC hdc);

    Status GetLastStatus() const;
    // Draws the image's active frame into the rectangle (scaled when the size differs),
    // blending its transparent pixels over what is there.
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, INT x, INT y);

private:
    HDC m_hdc;
    Status m_status;
};

}  // namespace Gdiplus
