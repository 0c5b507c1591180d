#pragma once
// Pictures of a skin: CResImage (a picture file of a pack, cut into a strip of equal parts,
// or a system icon named "sys:IDI_..."), and CResGifImage (an animated GIF with its frames
// and frame delays). Both load lazily, on the first draw or query, through their pack's
// reader; an inline value (no pack) has no bytes, so only a "sys:" image works without one.
//
// Pictures are decoded by the platform's GDI+ image into a 32-bit bitmap of their first frame;
// a format it does not read (today only GIF is read) leaves the picture empty (no bitmap,
// size 0), while its bytes are still handed out by GetImageData.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Code/PaneWorks/ObjPool.h"
#include "Header/PaneWorks/PaneWorksExport.h"
#include "Platform/Base/Geometry.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Window/WindowTypes.h"

namespace Oru {

class CResHolder;
class CResPackReader;

// Each of red, green and blue: source × w + destination × w2, cut to an integer; top byte 0.
PANEWORKS_API DWORD BlendPixel(DWORD source, double w, DWORD destination, double w2);

// Pixels as a DIB holds them (rows top-down, `pitch` bytes apart; BGR(A) order).
struct SDibPixels {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // 8, 24 or 32
    int pitch = 0;
    std::vector<BYTE> bits;
    std::vector<DWORD> palette;  // 8 bits: 0x00RRGGBB per entry
};

// The grey copy for disabled drawing, always 32 bits: a 32-bit picture's pixels become
// g × 3 / 4 + 64 (g = 0.30 red + 0.59 green + 0.11 blue, cut) with their alpha; 24- and 8-bit
// pictures become g with alpha 255, so they stay visible when blended.
PANEWORKS_API SDibPixels MakeGreyCopy(const SDibPixels& picture);

class PANEWORKS_API CResImage : public CUIObjPoolSupport<CResImage> {
public:
    CResImage() = default;
    ~CResImage() override;

    // "path" or "path#strip"; loads nothing.
    void Parse(int id, const wchar_t* value, CResHolder* holder);
    // Loads once; true when a picture or an icon exists.
    bool EnsureLoaded();
    HBITMAP GetBitmap();
    HICON GetIcon();
    // A new fixed block with the file's bytes (the caller owns it); null for "sys:" images,
    // without a pack, or when the pack cannot be read.
    HGLOBAL GetImageData();
    RECT GetSubRect(unsigned part) const;
    // Draws the source rectangle of the picture into the destination one (stretching as
    // needed): the grey copy blended by its alpha when `grey`, else keyed by `transparent`
    // (CLR_INVALID: none), else the icon at the destination's corner, else the picture blended
    // by its own alpha. The image must be loaded; source parts outside the picture are not read.
    void Draw(HDC hdc, const RECT& dest, const RECT& source, COLORREF transparent, bool grey);
    void Reset();
    void PoolReset();

    const std::wstring& GetPath() const { return m_path; }
    int GetID() const { return m_id; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    unsigned GetStripCount() const { return m_strip; }
    // The loaded size (tests and picture decoding).
    void SetLoadedSize(int width, int height) {
        m_width = width;
        m_height = height;
    }

private:
    void Load();

    std::wstring m_path;
    int m_id = -1;
    int m_width = 0;
    int m_height = 0;
    unsigned m_strip = 0;
    HICON m_icon = nullptr;
    bool m_systemIcon = false;
    HBITMAP m_bitmap = nullptr;
    HBITMAP m_grey = nullptr;
    std::shared_ptr<CResPackReader> m_reader;
};

class PANEWORKS_API CResGifImage : public CUIObjPoolSupport<CResGifImage> {
public:
    CResGifImage();
    ~CResGifImage() override;

    void Parse(int id, const wchar_t* value, CResHolder* holder);
    // Loads once; true when the file's bytes were read.
    bool EnsureLoaded();
    // Shows frame `index` (drawn when `hdc` is given), advances the index (wrapping) and
    // returns the next frame's delay in milliseconds (at least 20); 500 and the index unchanged
    // without a window or a decoded image.
    int NextFrame(HWND hwnd, HDC hdc, const RECT& rect, int& index);
    void DrawFrame(HDC hdc, int x, int y);
    RECT GetRect(int part) const;
    // A GIF given back forgets its file, its frames and its delays, so it loads its next path.
    void PoolReset();

    const std::wstring& GetPath() const { return m_path; }
    int GetID() const { return m_id; }
    UINT GetFrameCount() const { return m_frameCount; }
    const std::vector<UINT>& GetDelays() const { return m_delays; }

private:
    void Release();

    ULONG_PTR m_token = 0;
    std::unique_ptr<Gdiplus::Image> m_image;
    UINT m_frameCount = 0;
    std::vector<UINT> m_delays;  // hundredths of a second
    IStream* m_stream = nullptr;
    std::wstring m_path;
    int m_id = -1;
    UINT m_width = 0;
    UINT m_height = 0;
    std::shared_ptr<CResPackReader> m_reader;
    std::mutex m_lock;
};

}  // namespace Oru
