#pragma once
// The GDI+ subset of image decoding and drawing: start-up tokens, images loaded from streams
// and files (GIF: every frame composed into a full 32-bit picture, the frame-delay property),
// bitmaps with pixel access, and Graphics over a device context or a picture that draws
// images, rectangles, polygons and paths (lines, arcs, Bézier curves) with solid and linear
// gradient brushes and pens, under a rotation and translation of the world.
//
// Images are decoded while they are constructed; the stream is read to its end then and not
// kept. An image is used by one thread at a time, as in GDI+.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Base/WinTypes.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Stream.h"

struct HICON__;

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

// The image encoders: BMP, JPEG, GIF and PNG, each with its class id, MIME type ("image/bmp",
// "image/jpeg", "image/gif", "image/png") and extensions. GetImageEncoders fills the array
// (the texts point into the facility's own storage, valid for the process).
struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};
struct EncoderParameters;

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

// The number of image encoders and the bytes GetImageEncoders needs for them.
Status GetImageEncodersSize(UINT* numEncoders, UINT* size);
// InvalidParameter unless `numEncoders` and `size` are what GetImageEncodersSize answered.
Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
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

typedef float REAL;
typedef DWORD ARGB;

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };
enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
    SmoothingModeAntiAlias8x8 = 5
};
enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7
};
enum CombineMode { CombineModeReplace = 0, CombineModeIntersect = 1 };
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum LinearGradientMode {
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3
};
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

// A colour as 0xAARRGGBB.
class Color {
public:
    Color() : m_argb(0xFF000000) {}
    Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}
    Color(ARGB argb) : m_argb(argb) {}
    BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    BYTE GetAlpha() const { return GetA(); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetBlue() const { return GetB(); }
    ARGB GetValue() const { return m_argb; }
    void SetValue(ARGB argb) { m_argb = argb; }
    void SetFromCOLORREF(COLORREF c) { m_argb = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
        return (ARGB{a} << 24) | (ARGB{r} << 16) | (ARGB{g} << 8) | ARGB{b};
    }

private:
    ARGB m_argb;
};

struct Point {
    INT X = 0, Y = 0;
    Point() = default;
    Point(INT x, INT y) : X(x), Y(y) {}
};
struct PointF {
    REAL X = 0, Y = 0;
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) {}
};
struct Rect {
    INT X = 0, Y = 0, Width = 0, Height = 0;
    Rect() = default;
    Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
};
struct RectF {
    REAL X = 0, Y = 0, Width = 0, Height = 0;
    RectF() = default;
    RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
};

class LinearGradientBrush;

class Brush {
public:
    virtual ~Brush() = default;
    Color GetColor() const { return m_color; }
    virtual const LinearGradientBrush* AsLinearGradient() const { return nullptr; }

protected:
    explicit Brush(const Color& c) : m_color(c) {}
    Color m_color;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : Brush(color) {}
    Status SetColor(const Color& color) {
        m_color = color;
        return Ok;
    }
    Status GetColor(Color* color) const {
        if (!color) return InvalidParameter;
        *color = m_color;
        return Ok;
    }
};

// Colours along the line from one point to another (or across a rectangle by the mode), each
// point before the start and after the end repeating the gradient (WrapModeTile). Without
// interpolation colours the two colours run from position 0 to 1; SetInterpolationColors
// gives colours at positions (the first 0, the last 1, rising), InvalidParameter otherwise.
class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1, const Color& color2)
        : Brush(color1), m_from(point1), m_to(point2), m_colors{color1, color2}, m_positions{0.0f, 1.0f} {}
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, LinearGradientMode mode)
        : Brush(color1), m_colors{color1, color2}, m_positions{0.0f, 1.0f} {
        Across(rect, mode);
    }
    LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2, LinearGradientMode mode)
        : LinearGradientBrush(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), color1, color2, mode) {}
    const LinearGradientBrush* AsLinearGradient() const override { return this; }

    Status SetInterpolationColors(const Color* presetColors, const REAL* blendPositions, INT count);
    INT GetInterpolationColorCount() const { return static_cast<INT>(m_colors.size()); }
    Status SetLinearColors(const Color& color1, const Color& color2) {
        m_colors = {color1, color2};
        m_positions = {0.0f, 1.0f};
        m_color = color1;
        return Ok;
    }
    PointF From() const { return m_from; }
    PointF To() const { return m_to; }
    const std::vector<Color>& Colors() const { return m_colors; }
    const std::vector<REAL>& Positions() const { return m_positions; }

private:
    void Across(const RectF& r, LinearGradientMode mode);
    PointF m_from, m_to;
    std::vector<Color> m_colors;
    std::vector<REAL> m_positions;
};

class Pen {
public:
    explicit Pen(const Color& color, REAL width = 1.0f) : m_color(color), m_width(width) {}
    Status SetColor(const Color& color) {
        m_color = color;
        return Ok;
    }
    Status SetWidth(REAL width) {
        m_width = width;
        return Ok;
    }
    Color GetColor() const { return m_color; }
    REAL GetWidth() const { return m_width; }

private:
    Color m_color;
    REAL m_width;
};

// Figures of lines, arcs and Bézier curves; within a figure each part is joined to the one
// before it by a line, as GDI+ joins them.
class GraphicsPath {
public:
    explicit GraphicsPath(FillMode fillMode = FillModeAlternate) : m_fillMode(fillMode) {}
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(INT x1, INT y1, INT x2, INT y2) { return AddLine(REAL(x1), REAL(y1), REAL(x2), REAL(y2)); }
    Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
    // The arc of the ellipse in the rectangle from startAngle, sweepAngle degrees clockwise.
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
        return AddArc(REAL(x), REAL(y), REAL(width), REAL(height), startAngle, sweepAngle);
    }
    Status AddArc(const RectF& r, REAL startAngle, REAL sweepAngle) {
        return AddArc(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
    }
    Status AddArc(const Rect& r, REAL startAngle, REAL sweepAngle) {
        return AddArc(REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height), startAngle, sweepAngle);
    }
    Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
    Status AddBezier(INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4) {
        return AddBezier(REAL(x1), REAL(y1), REAL(x2), REAL(y2), REAL(x3), REAL(y3), REAL(x4), REAL(y4));
    }
    Status AddRectangle(const RectF& r);
    Status AddRectangle(const Rect& r) { return AddRectangle(RectF(REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height))); }
    Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
    Status AddEllipse(INT x, INT y, INT width, INT height) { return AddEllipse(REAL(x), REAL(y), REAL(width), REAL(height)); }
    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();
    Status Reset();
    FillMode GetFillMode() const { return m_fillMode; }
    Status SetFillMode(FillMode mode) {
        m_fillMode = mode;
        return Ok;
    }

    struct Part {
        enum Kind { Line, Arc, Bezier, Close, Start } kind;
        REAL v[8];
    };
    const std::vector<Part>& Parts() const { return m_parts; }

private:
    std::vector<Part> m_parts;
    FillMode m_fillMode;
};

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

    // Writes the picture to the file with the encoder of that class id (GetImageEncoders).
    // Only the BMP encoder of a Bitmap writes here: a 24-bit bottom-up BMP (file and info
    // headers, rows padded to four bytes) of the picture's colours (alpha dropped), written
    // beside and renamed into place; the other encoders answer UnknownImageFormat, a picture
    // that is no Bitmap NotImplemented, a file that cannot be written Win32Error.
    Status Save(const WCHAR* path, const CLSID* encoder, const EncoderParameters* params = nullptr);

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

    // The decoded pixels (the facility's own).
    struct Data;

protected:
    Image();
    friend class Graphics;
    void Decode(const unsigned char* bytes, size_t size);
    std::unique_ptr<Data> m_data;
    Status m_status;
};

struct BitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    INT PixelFormat;
    void* Scan0;
    UINT_PTR Reserved;
};

// A picture whose pixels can be read, written and drawn into.
class Bitmap : public Image {
public:
    // An opaque copy of a GDI bitmap's pixels (the palette is not used); a failed copy has its
    // status in GetLastStatus (InvalidParameter for a handle that is no bitmap).
    static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette);
    explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    explicit Bitmap(const WCHAR* path, BOOL useEmbeddedColorManagement = FALSE);
    // A transparent picture of that size (any format is kept as 32-bit ARGB).
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    ~Bitmap() override;
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromFile(const WCHAR* path, BOOL useEmbeddedColorManagement = FALSE);

    Status GetPixel(INT x, INT y, Color* color);
    Status SetPixel(INT x, INT y, const Color& color);
    // PixelFormat32bppARGB (straight), 32bppPARGB (premultiplied) or 24bppRGB; written pixels
    // go back with UnlockBits when the lock had ImageLockModeWrite.
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
    Status UnlockBits(BitmapData* data);
    // A new 32-bit DIB section of the picture over the background colour (the caller deletes
    // it); straight alpha where the result is not opaque.
    Status GetHBITMAP(const Color& background, HBITMAP* bitmap);
    // A new icon of the picture (the caller destroys it).
    Status GetHICON(HICON__** icon);
    // A copy of a part as a new bitmap (NULL when the part is outside).
    Bitmap* Clone(const Rect& rect, PixelFormat format);
    Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format) { return Clone(Rect(x, y, width, height), format); }

private:
    struct Lock;
    std::unique_ptr<Lock> m_lock;
};

class Graphics {
public:
    explicit Graphics(HDC hdc);
    // Draws into the picture (a GIF keeps only the frame it shows).
    explicit Graphics(Image* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static Graphics* FromHDC(HDC hdc);
    static Graphics* FromImage(Image* image);

    Status GetLastStatus() const;
    // Draws the image's active frame into the rectangle (scaled when the size differs),
    // blending its transparent pixels over what is there.
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, const Rect& dest);
    Status DrawImage(Image* image, const RectF& dest);
    // The source rectangle (UnitPixel only) at the point, or into the destination rectangle.
    Status DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit);
    Status DrawImage(Image* image, const Rect& dest, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit,
                     const void* imageAttributes = nullptr, void* callback = nullptr, void* callbackData = nullptr);

    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, const Rect& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
    Status FillRectangle(const Brush* brush, const RectF& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    // The closed polygon of the points (at least 3; fewer draw nothing).
    Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode fillMode = FillModeAlternate);
    Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode fillMode = FillModeAlternate);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    // Sets every pixel (within the clip) to the colour.
    Status Clear(const Color& color);

    // SmoothingModeAntiAlias (and HighQuality, AntiAlias8x8) draws antialiased edges; the
    // default draws on the pixel grid.
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    // NearestNeighbor repeats pixels when scaling; the others filter.
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
    Status ResetClip();

    // The world transformation applied to everything drawn after it (clips included):
    // rotation in degrees clockwise, translation in pixels; MatrixOrderPrepend applies the new
    // one before the present one.
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ResetTransform();

private:
    void Multiply(const double m[6], MatrixOrder order);
    double m_world[6] = {1, 0, 0, 1, 0, 0};  // xx, yx, xy, yy, x0, y0 (cairo's order)
    Status Render(const std::function<void(void* cairoContext)>& draw);
    HDC m_hdc;
    Image* m_image;
    Status m_status;
    SmoothingMode m_smoothing = SmoothingModeDefault;
    InterpolationMode m_interpolation = InterpolationModeDefault;
    bool m_clipped = false;
    RectF m_clip;
};

}  // namespace Gdiplus
