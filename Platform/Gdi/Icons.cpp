// Icons and cursors: a table of our own (icons are no GDI objects), pictures kept as straight
// BGRA with their masks, drawn through the facility's blits.
#include "Platform/Gdi/Icons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "Platform/Gdi/ImageCodec.h"
#include "Platform/System/Error.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"

namespace vemo::platform::gdi::detail {

// Held by shared_ptr: the table has one reference and each running call its own, so an icon
// destroyed during drawing lives until the drawing ends. The pixels and mask do not change once
// the icon is in the table.
struct IconObject {
    int width = 0, height = 0;
    bool icon = true;
    POINT hotspot{0, 0};
    // Set for system icons and those cached by Shared. DestroyIcon reports success for them but
    // leaves them in place.
    bool shared = false;
    std::vector<uint8_t> bgra;  // straight, top row first; masked pixels have alpha 0
    std::vector<uint8_t> mask;  // 1 = masked (the AND bit), one byte per pixel
    std::mutex drawLock;        // the drawing bitmaps are selected into one context at a time
    // Both bitmaps stay null until the first DrawIconEx makes them under drawLock; icons that are
    // never drawn cost no GDI objects.
    HBITMAP colorBitmap = nullptr;
    HBITMAP maskBitmap = nullptr;
    ~IconObject() {
        if (colorBitmap) DeleteObject(colorBitmap);
        if (maskBitmap) DeleteObject(maskBitmap);
    }
};

namespace {

// System icons are 0x200000 + id and system cursors 0x100000 + id, as the window layer hands
// them out; made icons count up from 0x40000000.
constexpr ULONG_PTR kSystemCursorBase = 0x100000;
constexpr ULONG_PTR kSystemIconBase = 0x200000;

// lock guards every member. The key in shared includes type and size, so one resource loaded at
// two sizes gives two icons.
struct IconTable {
    std::mutex lock;
    std::map<HICON, std::shared_ptr<IconObject>> icons;
    std::map<std::tuple<HMODULE, std::wstring, UINT, int, int>, HICON> shared;
    ULONG_PTR next = 0x40000000;
};

// The table is created on first use and never deleted, so it can still be used by code that runs
// while static objects are being destroyed.
IconTable& T() {
    static IconTable* t = new IconTable;
    return *t;
}

// The returned reference keeps the icon alive after the table lock is released, so callers can
// work on its pixels without blocking others. Handles of system cursors have no entry here and
// give null.
std::shared_ptr<IconObject> FindIcon(HICON h) {
    std::lock_guard<std::mutex> g(T().lock);
    auto it = T().icons.find(h);
    return it == T().icons.end() ? nullptr : it->second;
}

// Handles go up in steps of 4: 0x40000000, 0x40000004 and so on. The counter is not turned back
// when an icon is destroyed, so a stale handle does not name the next icon made. It takes the
// table lock, so callers must not hold it.
HICON Insert(std::shared_ptr<IconObject> icon) {
    std::lock_guard<std::mutex> g(T().lock);
    HICON h = reinterpret_cast<HICON>(T().next);
    T().next += 4;
    T().icons[h] = std::move(icon);
    return h;
}

// Area-averaged resampling of straight BGRA (weights by alpha, so transparent pixels lend no
// colour).
std::vector<uint8_t> Resample(const std::vector<uint8_t>& in, int w, int h, int nw, int nh) {
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
        // Each output pixel covers a span of source pixels, and partly covered ones count by their
        // share. Going from 3 pixels to 2, the first output covers 0 to 1.5 and takes source pixel
        // 0 with weight 1 and pixel 1 with weight 0.5.
        const double y0 = static_cast<double>(y) * h / nh, y1 = static_cast<double>(y + 1) * h / nh;
        for (int x = 0; x < nw; ++x) {
            const double x0 = static_cast<double>(x) * w / nw, x1 = static_cast<double>(x + 1) * w / nw;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int sy = static_cast<int>(y0); sy < h && sy < y1; ++sy) {
                const double fy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int sx = static_cast<int>(x0); sx < w && sx < x1; ++sx) {
                    const double f = fy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    const uint8_t* p = in.data() + (static_cast<size_t>(sy) * w + sx) * 4;
                    const double a = p[3] / 255.0;
                    // Colour is summed multiplied by alpha, while alpha is summed by area alone.
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * a * f;
                    sum[3] += p[3] * f;
                    area += f;
                }
            }
            uint8_t* o = out.data() + (static_cast<size_t>(y) * nw + x) * 4;
            const double alpha = area > 0 ? sum[3] / area : 0;
            // Dividing by the averaged alpha brings the colour back to straight form. An opaque
            // 255 averaged with a transparent pixel gives alpha 127.5 and colour 127.5 / 0.5 =
            // 255, so the edge fades without darkening. With no alpha at all the colour is set to
            // 0, which avoids a division by zero.
            for (int c = 0; c < 3; ++c) o[c] = alpha > 0 ? static_cast<uint8_t>(std::lround(std::min(255.0, sum[c] / area / (alpha / 255.0)))) : 0;
            o[3] = static_cast<uint8_t>(std::lround(alpha));
        }
    }
    return out;
}

// Turns a decoded picture into an icon object and scales it on request. The result is not in the
// table yet; callers pass it to Insert or place it there themselves.
std::shared_ptr<IconObject> FromDecoded(const DecodedImage& d, bool icon, int cx, int cy) {
    auto o = std::make_shared<IconObject>();
    o->icon = icon;
    o->hotspot = d.hotspot;
    std::vector<uint8_t> bgra = ToBgra(d);
    int w = d.width, h = d.height;
    // Scaling needs both sides to be positive. A 0 in either keeps the picture's own size, which
    // is what DefaultSide returns when no size was asked for.
    if (cx > 0 && cy > 0 && (cx != w || cy != h)) {
        bgra = Resample(bgra, w, h, cx, cy);
        // The hotspot moves with the picture: x = 8 in a width of 32 becomes 16 at width 64. This
        // must come before w and h take the new size.
        o->hotspot.x = static_cast<LONG>(static_cast<long long>(o->hotspot.x) * cx / w);
        o->hotspot.y = static_cast<LONG>(static_cast<long long>(o->hotspot.y) * cy / h);
        w = cx, h = cy;
    }
    o->width = w, o->height = h;
    o->mask.resize(static_cast<size_t>(w) * h);
    // The decoded mask fits only while the size is unchanged. After scaling, the mask is derived
    // from the new alpha, and a pixel is masked where its alpha is 0.
    const bool sameMask = d.mask.size() == o->mask.size() && d.width == w && d.height == h;
    for (size_t i = 0; i < o->mask.size(); ++i) {
        o->mask[i] = sameMask ? d.mask[i] : bgra[4 * i + 3] == 0;
        // Below 32 bits the mask decides on transparency, so it is written into the alpha channel,
        // which is what normal drawing uses. A 32-bit picture keeps its own alpha.
        if (o->mask[i] && d.bpp != 32) bgra[4 * i + 3] = 0;
    }
    o->bgra = std::move(bgra);
    return o;
}

// The picture as a 32-bit top-down DIB section (straight alpha) and the mask as a 32-bit one
// (white where masked), for drawing.
void MakeDrawingBitmaps(IconObject& o) {
    // The caller must hold drawLock. An existing colour bitmap marks the work as done.
    if (o.colorBitmap) return;
    o.colorBitmap = MakeBgraSection(o.bgra.data(), o.width, o.height, static_cast<size_t>(o.width) * 4);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = o.width;
    // A negative height makes the section top-down, so that its rows match the order of mask and
    // one index serves both.
    bmi.bmiHeader.biHeight = -o.height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* maskBits = nullptr;
    o.maskBitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &maskBits, nullptr, 0);
    if (o.maskBitmap && maskBits) {
        auto* p = static_cast<uint32_t*>(maskBits);
        // DrawIconEx combines this with SRCAND: white leaves the target as it is where the icon is
        // masked, and black clears it elsewhere.
        for (size_t i = 0; i < o.mask.size(); ++i) p[i] = o.mask[i] ? 0xFFFFFFFFu : 0xFF000000u;
    }
}

// ---- Icon groups ----

struct GroupEntry {
    int width, height, bits;
    WORD id;
};

// Reads an icon or cursor directory: a 6-byte header with the count at byte 4, then 14 bytes per
// entry. Values are put together byte by byte, so the data needs no alignment.
std::vector<GroupEntry> ReadGroup(const unsigned char* p, size_t size, bool icon) {
    std::vector<GroupEntry> out;
    if (size < 6) return out;
    const size_t count = p[4] | (p[5] << 8);
    // Three entries need 6 + 42 = 48 bytes. If the data is shorter than its count demands, the
    // result is empty rather than a partial list.
    if (6 + 14 * count > size) return out;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* e = p + 6 + 14 * i;
        GroupEntry g{};
        if (icon) {
            // The sides are single bytes here, and 0 stands for 256.
            g.width = e[0] ? e[0] : 256;
            g.height = e[1] ? e[1] : 256;
            g.bits = e[6] | (e[7] << 8);
        } else {
            // Cursor entries hold 16-bit sides, and their height counts picture and mask together:
            // 64 means a cursor 32 high.
            g.width = e[0] | (e[1] << 8);
            g.height = (e[2] | (e[3] << 8)) / 2;
            g.bits = e[6] | (e[7] << 8);
        }
        g.id = static_cast<WORD>(e[12] | (e[13] << 8));
        out.push_back(g);
    }
    return out;
}

// Returns the index of the lowest score, and the first one on a tie. One pixel of difference costs
// 1000, more than any usual depth can make up. For 32 x 32, an 8-bit entry of that size scores -8,
// a 32-bit one -32 and wins, and a 48 x 48 one at 32 bits scores 31968. An empty list also gives
// 0, so callers must rule that out first.
template <class Entry>
size_t Nearest(const std::vector<Entry>& entries, int cx, int cy) {
    size_t best = 0;
    long bestScore = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Nearest size first, then the deepest colour.
        const long score = (std::labs(entries[i].width - cx) + std::labs(entries[i].height - cy)) * 1000 - entries[i].bits;
        if (i == 0 || score < bestScore) best = i, bestScore = score;
    }
    return best;
}

// A positive size is taken as given. Otherwise LR_DEFAULTSIZE means 32, and without it 0 goes on
// to FromDecoded, which then keeps the picture's own size.
int DefaultSide(UINT flags, int given) { return given > 0 ? given : (flags & LR_DEFAULTSIZE) ? 32 : 0; }

// Returns the cached icon for this key, or calls make and caches its result. Failures are not
// cached, so a later call tries again.
HICON Shared(HMODULE module, LPCWSTR name, UINT type, int cx, int cy, const std::function<HICON()>& make) {
    // Numbers become text such as "#5" and names are copied, so the key does not depend on the
    // caller's pointer.
    const std::wstring key = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name);
    auto k = std::make_tuple(module, key, type, cx, cy);
    {
        std::lock_guard<std::mutex> g(T().lock);
        auto it = T().shared.find(k);
        if (it != T().shared.end()) return it->second;
    }
    // make runs without the lock because it ends in Insert, which takes the same non-recursive
    // mutex; holding it here would deadlock. Two threads can therefore both get this far with one
    // key.
    HICON h = make();
    if (!h) return nullptr;
    std::lock_guard<std::mutex> g(T().lock);
    auto [it, added] = T().shared.emplace(k, h);
    if (added) {
        // Marked under the same lock that publishes the handle, so no later caller can get it from
        // the cache and then destroy it.
        if (auto o = T().icons[h]) o->shared = true;
    } else {
        T().icons.erase(h);  // made twice at once: keep the first
    }
    return it->second;
}

// Works in two stages: the group resource lists the sizes on offer, and the id of the best entry
// names the resource with the actual picture.
HICON FromModule(HMODULE module, LPCWSTR name, bool icon, int cx, int cy, UINT flags) {
    HRSRC group = FindResourceW(module, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR);
    if (!group) return nullptr;
    auto* dir = static_cast<PBYTE>(LockResource(LoadResource(module, group)));
    const DWORD dirSize = SizeofResource(module, group);
    std::vector<GroupEntry> entries = ReadGroup(dir, dirSize, icon);
    if (entries.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The fallback of 32 only steers the choice of entry. cx and cy are passed on as given, so a
    // size of 0 does not scale the chosen picture unless LR_DEFAULTSIZE is set.
    const int wantX = cx > 0 ? cx : 32, wantY = cy > 0 ? cy : 32;
    const GroupEntry& e = entries[Nearest(entries, wantX, wantY)];
    HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(e.id), icon ? RT_ICON : RT_CURSOR);
    if (!image) return nullptr;
    auto* bits = static_cast<PBYTE>(LockResource(LoadResource(module, image)));
    return CreateIconFromResourceEx(bits, SizeofResource(module, image), icon, 0x00030000, cx, cy, flags);
}

// The layer's own pictures of the system icons (resources of this library).
HICON SystemIcon(ULONG_PTR id) {
    // Only these six ids have pictures. The handle follows from the id, 32512 (0x7F00) giving
    // 0x207F00, so it is the same on each call and serves as the key for the lookup.
    if (id < 32512 || id > 32517) return nullptr;
    const HICON h = reinterpret_cast<HICON>(kSystemIconBase + id);
    {
        std::lock_guard<std::mutex> g(T().lock);
        if (T().icons.count(h)) return h;
    }
    // The module is found from the address of this very function, so the pictures are looked up in
    // the binary that holds this code and not in the program that calls it.
    HMODULE self = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&SystemIcon));
    HRSRC r = FindResourceW(self, MAKEINTRESOURCEW(id), L"png");
    if (!r) return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(self, r)));
    DecodedImage d;
    if (DecodePng(bytes, SizeofResource(self, r), d) != DecodeResult::Ok) return nullptr;
    auto o = FromDecoded(d, true, 32, 32);
    o->shared = true;
    std::lock_guard<std::mutex> g(T().lock);
    // If two threads decode the same icon, emplace keeps the first object and drops the second.
    // Both return the same handle.
    T().icons.emplace(h, std::move(o));
    return h;
}

}  // namespace
}  // namespace vemo::platform::gdi::detail

using namespace vemo::platform::gdi::detail;

// Decodes one picture from a resource and enters it in the table as a new icon. The version
// argument is ignored.
HICON CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD, int cx, int cy, UINT flags) {
    if (!bits || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    POINT hotspot{0, 0};
    // Cursor data starts with the hotspot as two 16-bit numbers: the bytes 05 00 07 00 mean x = 5,
    // y = 7. They are cut off here because the decoder expects the picture itself.
    if (!icon) {
        if (size < 4) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        hotspot = POINT{bits[0] | (bits[1] << 8), bits[2] | (bits[3] << 8)};
        bits += 4;
        size -= 4;
    }
    DecodedImage d;
    if (DecodeIconImage(bits, size, d) != DecodeResult::Ok) {
        SetImageError(d.reason);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Set before FromDecoded, so that the hotspot is scaled together with the picture. For icons
    // it is (0, 0).
    d.hotspot = hotspot;
    return Insert(FromDecoded(d, icon, DefaultSide(flags, cx), DefaultSide(flags, cy)));
}

HICON CreateIconFromResource(PBYTE bits, DWORD size, BOOL icon, DWORD version) {
    return CreateIconFromResourceEx(bits, size, icon, version, 0, 0, LR_DEFAULTSIZE);
}

// The caller passes no size, so ReadGroup is told the space of 256 entries, 3590 bytes. It touches
// only the header and as many entries as the directory counts; a larger count gives an empty list
// and the result 0. LR_DEFAULTSIZE is added so that a missing size means 32.
int LookupIconIdFromDirectoryEx(PBYTE dir, BOOL icon, int cx, int cy, UINT flags) {
    if (!dir) return 0;
    const auto entries = ReadGroup(dir, 6 + 14 * 256, icon);  // the count bounds the read
    if (entries.empty()) return 0;
    return entries[Nearest(entries, DefaultSide(flags | LR_DEFAULTSIZE, cx), DefaultSide(flags | LR_DEFAULTSIZE, cy))].id;
}

// Without a module the name must be the number of a system icon. With one, the icon is loaded at
// 32 x 32 and cached, so repeated calls return the same handle and DestroyIcon does not remove it.
HICON LoadIconW(HMODULE module, LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!module) {
        HICON h = IS_INTRESOURCE(name) ? SystemIcon(reinterpret_cast<ULONG_PTR>(name)) : nullptr;
        if (!h) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return h;
    }
    return Shared(module, name, IMAGE_ICON, 32, 32, [&] { return FromModule(module, name, true, 32, 32, 0); });
}

HCURSOR LoadCursorW(HMODULE module, LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!module) {
        // The display back end shows system cursors by their ids.
        const ULONG_PTR id = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 0;
        // No object is made for a system cursor. The handle is only base plus id, 32512 giving
        // 0x107F00, and SystemCursorId turns it back.
        if (id < 32512 || id > 32651) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        return reinterpret_cast<HCURSOR>(kSystemCursorBase + id);
    }
    // The size 0 keeps the cursor at its own size, taken from the entry nearest to 32 x 32.
    return Shared(module, name, IMAGE_CURSOR, 0, 0, [&] { return FromModule(module, name, false, 0, 0, 0); });
}

HBITMAP LoadBitmapW(HMODULE module, LPCWSTR name) {
    return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// Takes pictures from a file if LR_LOADFROMFILE is set, else from the module's resources. Bitmaps
// come back as DIB sections, icons and cursors as handles of the table above.
HANDLE LoadImageW(HMODULE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    // Bitmap, icon and cursor are the types 0, 1 and 2, and the type is unsigned, so one
    // comparison rules out all others.
    if (!name || type > IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int w = DefaultSide(flags, cx), h = DefaultSide(flags, cy);
    if (flags & LR_LOADFROMFILE) {
        std::vector<unsigned char> bytes;
        DWORD error = 0;
        if (IS_INTRESOURCE(name) || !ReadImageFile(name, bytes, &error)) {
            // error is still 0 when the name was a number and no file was tried; the call then
            // reports that the file was not found.
            SetLastError(error ? error : ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        if (type == IMAGE_BITMAP) {
            DecodedImage d;
            const DecodeResult r = DecodeImage(bytes.data(), bytes.size(), d);
            if (r != DecodeResult::Ok) {
                SetImageError(DecodeErrorText(r, d));
                SetLastError(ERROR_INVALID_DATA);
                return nullptr;
            }
            return MakeDibSection(d, nullptr);
        }
        std::vector<DecodedImage> entries;
        if (DecodeIconFile(bytes.data(), bytes.size(), entries) != DecodeResult::Ok) {
            // Any other picture serves as an icon of its own size.
            DecodedImage d;
            if (DecodeImage(bytes.data(), bytes.size(), d) != DecodeResult::Ok) {
                SetLastError(ERROR_INVALID_DATA);
                return nullptr;
            }
            entries.push_back(std::move(d));
        }
        // Nearest reads a member called bits, which DecodedImage has as bpp, so the entries are
        // first copied to GroupEntry. The order stays the same, and the index is valid for entries
        // as well.
        const size_t best = Nearest(
            [&] {
                std::vector<GroupEntry> g;
                for (const auto& e : entries) g.push_back({e.width, e.height, e.bpp, 0});
                return g;
            }(),
            w ? w : 32, h ? h : 32);
        return Insert(FromDecoded(entries[best], type == IMAGE_ICON, w, h));
    }
    if (type == IMAGE_BITMAP) {
        HRSRC r = FindResourceW(module, name, RT_BITMAP);
        if (!r) return nullptr;
        DecodedImage d;
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, r)));
        // A bitmap resource holds a DIB without the file header, hence DecodeDib here and not the
        // general DecodeImage used for files.
        if (DecodeDib(bytes, SizeofResource(module, r), d) != DecodeResult::Ok) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        return MakeDibSection(d, nullptr);
    }
    if (!module) {
        if (type == IMAGE_ICON) return LoadIconW(nullptr, name);
        return LoadCursorW(nullptr, name);
    }
    const bool icon = type == IMAGE_ICON;
    // Without LR_SHARED each call makes a new icon, which the caller has to destroy.
    if (flags & LR_SHARED) return Shared(module, name, type, w, h, [&] { return FromModule(module, name, icon, w, h, flags); });
    return FromModule(module, name, icon, w, h, flags);
}

// Builds an icon from a mask bitmap and an optional colour bitmap. The pixels are read out into
// the icon's own storage, so both bitmaps remain the caller's.
HICON CreateIconIndirect(PICONINFO info) {
    if (!info || !info->hbmMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BITMAP mb{};
    if (!GetObjectW(info->hbmMask, sizeof mb, &mb)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto read = [](HBITMAP bm, int w, int h, std::vector<uint8_t>& out) { return ReadBgra(bm, w, h, out); };
    const bool mono = info->hbmColor == nullptr;
    // Without a colour bitmap the mask bitmap holds two pictures, the mask above and the colours
    // below, so an icon 32 high comes with a bitmap of 64 rows.
    const int w = mb.bmWidth, h = mono ? mb.bmHeight / 2 : mb.bmHeight;
    if (!ImageSizeAllowed(w, h)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<uint8_t> maskPixels, color;
    if (!read(info->hbmMask, w, mono ? 2 * h : h, maskPixels)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BITMAP cb{};
    if (!mono) {
        // The widths must be equal because one index serves mask and colour. The colour bitmap may
        // be taller; only h rows are asked for.
        if (!GetObjectW(info->hbmColor, sizeof cb, &cb) || cb.bmWidth != w || cb.bmHeight < h ||
            !read(info->hbmColor, w, h, color)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    } else {
        // Takes the lower half as the colours. At 32 x 32 it starts at byte 4096 of the four-byte
        // pixels.
        color.assign(maskPixels.begin() + static_cast<long>(static_cast<size_t>(w) * h * 4), maskPixels.end());
    }
    auto o = std::make_shared<IconObject>();
    o->icon = info->fIcon != FALSE;
    // The hotspot in info counts for cursors only; an icon has it at its centre.
    o->hotspot = o->icon ? POINT{w / 2, h / 2} : POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    o->width = w, o->height = h;
    o->mask.resize(static_cast<size_t>(w) * h);
    // A 32-bit colour with any alpha has its own transparency; the mask serves the others.
    bool ownAlpha = false;
    // The search stops at the first pixel with alpha. If all are 0 the channel is taken as unused,
    // since the icon would otherwise be invisible.
    if (!mono && cb.bmBitsPixel == 32)
        for (size_t i = 0; i < o->mask.size() && !ownAlpha; ++i) ownAlpha = color[4 * i + 3] != 0;
    for (size_t i = 0; i < o->mask.size(); ++i) {
        const uint8_t* m = maskPixels.data() + 4 * i;
        const bool masked = (m[0] | m[1] | m[2]) != 0;
        // With its own alpha the icon's mask follows from that, and the mask bitmap has no say.
        // Otherwise any colour but black in the mask bitmap means masked, and alpha is set to 0 or
        // 255 accordingly.
        o->mask[i] = ownAlpha ? color[4 * i + 3] == 0 : masked;
        if (!ownAlpha) color[4 * i + 3] = masked ? 0 : 0xff;
    }
    o->bgra = std::move(color);
    return Insert(std::move(o));
}

// Makes two new bitmaps on each call, which the caller must delete. info is written only after
// both exist, so a failure leaves it unchanged.
BOOL GetIconInfo(HICON icon, PICONINFO info) {
    auto o = FindIcon(icon);
    if (!o || !info) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    HBITMAP color = MakeBgraSection(o->bgra.data(), o->width, o->height, static_cast<size_t>(o->width) * 4);
    if (!color) return FALSE;
    // The mask as a 1-bit bitmap, rows 2-byte aligned, 1 where masked.
    const size_t stride = ((static_cast<size_t>(o->width) + 15) / 16) * 2;
    // A width of 17 gives (17 + 15) / 16 = 2 words, so 4 bytes per row. The leftmost pixel is the
    // highest bit: x = 9 sets 0x40 in byte 1.
    std::vector<uint8_t> maskBits(stride * o->height, 0);
    for (int y = 0; y < o->height; ++y)
        for (int x = 0; x < o->width; ++x)
            if (o->mask[static_cast<size_t>(y) * o->width + x]) maskBits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    HBITMAP mask = CreateBitmap(o->width, o->height, 1, 1, maskBits.data());
    if (!mask) {
        DeleteObject(color);
        return FALSE;
    }
    info->fIcon = o->icon;
    info->xHotspot = static_cast<DWORD>(o->hotspot.x);
    info->yHotspot = static_cast<DWORD>(o->hotspot.y);
    info->hbmColor = color;
    info->hbmMask = mask;
    return TRUE;
}

// The copy starts with shared unset, so even the copy of a system icon can be destroyed. The
// drawing bitmaps are not carried over; the copy makes its own when first drawn.
HICON CopyIcon(HICON icon) {
    auto o = FindIcon(icon);
    if (!o) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return nullptr;
    }
    auto copy = std::make_shared<IconObject>();
    copy->width = o->width, copy->height = o->height, copy->icon = o->icon, copy->hotspot = o->hotspot;
    copy->bgra = o->bgra, copy->mask = o->mask;
    return Insert(std::move(copy));
}

HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags) {
    if (type == IMAGE_BITMAP) {
        // For a bitmap that is no DIB section GetObjectW fills just the leading BITMAP part, and
        // nothing beyond dsBm is read here.
        DIBSECTION ds{};
        const int n = GetObjectW(image, sizeof ds, &ds);
        if (!n) return nullptr;
        const int w = cx > 0 ? cx : ds.dsBm.bmWidth, h = cy > 0 ? cy : std::abs(ds.dsBm.bmHeight);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP copy = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!copy) return nullptr;
        HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
        HGDIOBJ a = SelectObject(src, image), b = SelectObject(dst, copy);
        SetStretchBltMode(dst, HALFTONE);
        StretchBlt(dst, 0, 0, w, h, src, 0, 0, ds.dsBm.bmWidth, std::abs(ds.dsBm.bmHeight), SRCCOPY);
        // The old objects are selected back before the contexts go, which frees both bitmaps:
        // image may be deleted next, and copy can be selected elsewhere by the caller.
        SelectObject(src, a), SelectObject(dst, b);
        DeleteDC(src), DeleteDC(dst);
        if (flags & LR_COPYDELETEORG) DeleteObject(image);
        return copy;
    }
    auto o = FindIcon(static_cast<HICON>(image));
    if (!o) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return nullptr;
    }
    DecodedImage d;
    // Wraps the icon as a decoded picture so that FromDecoded does the scaling. With a depth of 32
    // the stored alpha is kept as it is, and at unchanged size the mask is too.
    d.Allocate(o->width, o->height, 32);
    d.pixels = o->bgra;
    d.mask = o->mask;
    d.hotspot = o->hotspot;
    HICON copy = Insert(FromDecoded(d, type == IMAGE_ICON, cx, cy));
    // The original goes only after the copy has been made. A shared icon survives this.
    if (flags & LR_COPYDELETEORG) DestroyIcon(static_cast<HICON>(image));
    return copy;
}

BOOL DestroyIcon(HICON icon) {
    std::lock_guard<std::mutex> g(T().lock);
    // Handles from 0x100000 up to 0x2FFFFF stand for system cursors and icons. Destroying them
    // succeeds without effect.
    if (reinterpret_cast<ULONG_PTR>(icon) >= kSystemCursorBase && reinterpret_cast<ULONG_PTR>(icon) < 0x300000) return TRUE;
    auto it = T().icons.find(icon);
    if (it == T().icons.end()) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // This gives up the table's reference only. A call that is still drawing the icon holds its
    // own, and the object is freed when that ends.
    if (!it->second->shared) T().icons.erase(it);
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

// Lists the icon groups of a file in the order of enumeration and makes icons from count of them,
// starting at index. An index of -1 without arrays asks just for the number of groups.
UINT ExtractIconExW(LPCWSTR file, int index, HICON* large, HICON* small, UINT count) {
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 0;
    std::vector<std::wstring> names;  // "#id" for numbered groups
    EnumResourceNamesW(
        module, RT_GROUP_ICON,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            auto* list = reinterpret_cast<std::vector<std::wstring>*>(param);
            // The names are copied because the pointer is only good during the callback. Numbers
            // are kept as "#12" and turned back into resource ids below.
            list->push_back(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    UINT made = 0;
    if (index == -1 && !large && !small) {
        made = static_cast<UINT>(names.size());
    } else if (index >= 0) {
        UINT madeLarge = 0, madeSmall = 0;
        for (UINT i = 0; i < count && static_cast<size_t>(index) + i < names.size(); ++i) {
            const std::wstring& n = names[static_cast<size_t>(index) + i];
            LPCWSTR name = n[0] == L'#' ? MAKEINTRESOURCEW(std::wcstoul(n.c_str() + 1, nullptr, 10)) : n.c_str();
            // A group that cannot be loaded leaves null in its slot and is not counted, but the
            // loop goes on with the next.
            if (large && (large[i] = FromModule(module, name, true, 32, 32, 0))) ++madeLarge;
            if (small && (small[i] = FromModule(module, name, true, 16, 16, 0))) ++madeSmall;
        }
        // The result counts groups, not handles: two large and two small icons give 2.
        made = std::max(madeLarge, madeSmall);
    }
    // The icons hold their own copies of the pixels, so the module can be released while they live
    // on.
    FreeLibrary(module);
    return made;
}

// Draws the icon stretched to cx by cy. The flags choose the blended picture, the mask alone or
// the colours alone.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH flickerFree, UINT flags) {
    auto o = FindIcon(icon);
    if (!o || !hdc) {
        SetLastError(o ? ERROR_INVALID_HANDLE : ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // A size of 0 means 32 with DI_DEFAULTSIZE, else the icon's own size. This is settled first
    // because the off-screen bitmap is made to it.
    if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? 32 : o->width;
    if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? 32 : o->height;
    // DI_NORMAL is the two bits DI_MASK and DI_IMAGE together. If neither is given, the icon is
    // drawn normally.
    if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
    // Held until the end, since the icon's bitmaps are selected into src below. Other icons can be
    // drawn at the same time.
    std::lock_guard<std::mutex> g(o->drawLock);
    MakeDrawingBitmaps(*o);
    if (!o->colorBitmap || !o->maskBitmap) return FALSE;

    // With a flicker-free brush the icon is drawn on the brush in an off-screen bitmap first.
    HDC target = hdc;
    HDC off = nullptr;
    HBITMAP offBitmap = nullptr;
    HGDIOBJ offOld = nullptr;
    int tx = x, ty = y;
    if (flickerFree) {
        off = CreateCompatibleDC(hdc);
        offBitmap = CreateCompatibleBitmap(hdc, cx, cy);
        offOld = SelectObject(off, offBitmap);
        RECT r{0, 0, cx, cy};
        FillRect(off, &r, flickerFree);
        // From here on drawing goes to the origin of the off-screen bitmap; x and y are needed
        // again for the final copy.
        target = off, tx = 0, ty = 0;
    }
    HDC src = CreateCompatibleDC(hdc);
    BOOL ok = TRUE;
    // Both bits have to be tested together first, because the DI_MASK test below is true for
    // normal drawing as well.
    if ((flags & DI_NORMAL) == DI_NORMAL) {
        HGDIOBJ old = SelectObject(src, o->colorBitmap);
        const BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        // Transparency comes from the alpha channel alone; the mask bitmap plays no part in normal
        // drawing.
        ok = AlphaBlend(target, tx, ty, cx, cy, src, 0, 0, o->width, o->height, bf);
        SelectObject(src, old);
    } else if (flags & DI_MASK) {
        HGDIOBJ old = SelectObject(src, o->maskBitmap);
        ok = StretchBlt(target, tx, ty, cx, cy, src, 0, 0, o->width, o->height, SRCAND);
        SelectObject(src, old);
    } else {
        HGDIOBJ old = SelectObject(src, o->colorBitmap);
        ok = StretchBlt(target, tx, ty, cx, cy, src, 0, 0, o->width, o->height, SRCCOPY);
        SelectObject(src, old);
    }
    DeleteDC(src);
    if (off) {
        // The finished picture reaches the screen in one copy, so the bare brush is never seen
        // there. The bitmap is then deselected before it is deleted.
        BitBlt(hdc, x, y, cx, cy, off, 0, 0, SRCCOPY);
        SelectObject(off, offOld);
        DeleteObject(offBitmap);
        DeleteDC(off);
    }
    return ok;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

namespace vemo::platform::gdi {

// Hands out copies, so the results stay valid after the icon is destroyed. On an unknown handle it
// returns false and leaves the outputs alone. System cursors are among those, as they have no
// entry in the table; SystemCursorId recognises them.
bool IconPicture(HICON icon, std::vector<uint8_t>& bgra, SIZE& size, POINT& hotspot) {
    auto o = FindIcon(icon);
    if (!o) return false;
    bgra = o->bgra;
    size = SIZE{o->width, o->height};
    hotspot = o->hotspot;
    return true;
}

// Makes an icon from straight BGRA with the top row first and the hotspot at the centre. stride is
// the distance between source rows in bytes and may exceed width * 4; the icon stores its rows
// without gaps.
HICON CreateIconFromPixels(const uint8_t* bgra, int width, int height, size_t stride) {
    if (!bgra || !ImageSizeAllowed(width, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto o = std::make_shared<IconObject>();
    o->width = width, o->height = height, o->hotspot = POINT{width / 2, height / 2};
    o->bgra.resize(static_cast<size_t>(width) * height * 4);
    o->mask.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(o->bgra.data() + static_cast<size_t>(y) * width * 4, bgra + stride * y, static_cast<size_t>(width) * 4);
    // There is no separate mask, so a pixel counts as masked where its alpha is 0.
    for (size_t i = 0; i < o->mask.size(); ++i) o->mask[i] = o->bgra[4 * i + 3] == 0;
    return Insert(std::move(o));
}

// The reverse of LoadCursorW without a module: 0x107F00 gives 32512. The range must match the one
// tested there. Any other handle gives 0, which is no valid cursor id.
unsigned SystemCursorId(HCURSOR cursor) {
    const ULONG_PTR v = reinterpret_cast<ULONG_PTR>(cursor);
    return v >= kSystemCursorBase + 32512 && v <= kSystemCursorBase + 32651 ? static_cast<unsigned>(v - kSystemCursorBase) : 0;
}

}  // namespace vemo::platform::gdi
