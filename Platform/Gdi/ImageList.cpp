// Image lists over the icon calls: each image an icon of the list's size.
#include "Platform/Gdi/ImageList.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "Platform/Gdi/ImageCodec.h"
#include "Platform/System/Error.h"

// Keeps lists of equally sized images, each held as an icon that the list owns. Bitmaps come in
// through Pieces, which settles the alpha of each pixel and cuts the strip into icons; single
// icons are copied in at the list's size. Drawing goes through DrawIconEx under a temporary clip.
// A handle counts as a list only while it is in the Live set, which ImageList_Create fills and
// ImageList_Destroy empties, so the calls ask Valid before they read a list.
struct _IMAGELIST {
    int cx = 0, cy = 0;
    UINT flags = 0;
    int grow = 4;
    COLORREF bk = CLR_NONE;
    std::vector<HICON> images;
};

namespace {

// Guards the set in Live(). Like that set it is allocated once and never deleted, so it can still
// be used while static objects are destroyed at exit.
std::mutex& Lock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::set<HIMAGELIST>& Live() {
    static std::set<HIMAGELIST>* s = new std::set<HIMAGELIST>;
    return *s;
}

// The handle is only looked up, not dereferenced, so null or a destroyed list can be passed in;
// both fail with ERROR_INVALID_HANDLE.
bool Valid(HIMAGELIST list) {
    std::lock_guard<std::mutex> g(Lock());
    if (Live().count(list)) return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

// A bitmap's pixels as 32-bit BGRA rows (top first), its size and depth.
bool ReadPixels(HBITMAP bm, std::vector<uint8_t>& out, int& w, int& h, int& bits) {
    BITMAP info{};
    if (!bm || !GetObjectW(bm, sizeof info, &info)) return false;
    // The depth is that of the bitmap itself, although the rows come out as 32 bits. Pieces needs
    // it to know whether the fourth byte can be real alpha.
    w = info.bmWidth, h = std::abs(info.bmHeight), bits = info.bmBitsPixel;
    return vemo::platform::gdi::detail::ReadBgra(bm, w, h, out);
}

HICON IconOf(const uint8_t* bgra, size_t stride, int w, int h) {
    return vemo::platform::gdi::CreateIconFromPixels(bgra, w, h, stride);
}

// Cuts a bitmap into images of the list's size; alpha from the bitmap's own (32 bits with
// alpha) or from the mask (1 = transparent), else opaque.
bool Pieces(HIMAGELIST list, HBITMAP image, HBITMAP mask, const COLORREF* key, std::vector<HICON>& out) {
    std::vector<uint8_t> px, mk;
    int w = 0, h = 0, bits = 0, mw = 0, mh = 0, mbits = 0;
    if (!ReadPixels(image, px, w, h, bits) || w < list->cx || h < list->cy) return false;
    // The mask counts only for a list made with ILC_MASK, and only when it covers the whole image;
    // otherwise it is ignored.
    const bool useMask = (list->flags & ILC_MASK) && mask && ReadPixels(mask, mk, mw, mh, mbits) && mw >= w && mh >= h;
    bool ownAlpha = false;
    // One alpha byte other than zero is enough to take the bitmap's alpha as real. With all of
    // them zero, a 32-bit bitmap is treated like one without alpha, or it would be wholly
    // invisible.
    if (bits == 32)
        for (size_t i = 3; i < px.size() && !ownAlpha; i += 4) ownAlpha = px[i] != 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
            if (ownAlpha) continue;
            bool masked = false;
            // The key's top byte is dropped, as pixels have only three colour bytes to compare.
            // Without ILC_MASK nothing matches and the pixel becomes opaque.
            if (key) masked = (list->flags & ILC_MASK) && RGB(p[2], p[1], p[0]) == (*key & 0xFFFFFF);
            else if (useMask) {
                // The mask may be wider than the image, so its rows are stepped by mw and not by
                // w.
                const uint8_t* m = mk.data() + (static_cast<size_t>(y) * mw + x) * 4;
                masked = (m[0] | m[1] | m[2]) != 0;
            }
            p[3] = masked ? 0 : 0xff;
            // Black under a masked pixel leaves the destination as it is when the colour is XORed
            // in.
            if (masked) p[0] = p[1] = p[2] = 0;
        }
    const size_t stride = static_cast<size_t>(w) * 4;
    // Only whole cells of the top cy rows are taken: a bitmap 50 wide with cx 16 gives icons at 0,
    // 16 and 32, and the last 2 columns are left out. The full bitmap's stride lets each icon be
    // read in place.
    for (int x = 0; x + list->cx <= w; x += list->cx) {
        HICON icon = IconOf(px.data() + static_cast<size_t>(x) * 4, stride, list->cx, list->cy);
        if (!icon) return false;
        out.push_back(icon);
    }
    return !out.empty();
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
    if (cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* list = new _IMAGELIST;
    list->cx = cx, list->cy = cy, list->flags = flags, list->grow = grow > 0 ? grow : 4;
    // Only room is reserved, and for at most 4096 images; the list starts empty and can grow past
    // this.
    if (initial > 0) list->images.reserve(static_cast<size_t>(std::min(initial, 4096)));
    std::lock_guard<std::mutex> g(Lock());
    Live().insert(list);
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    {
        std::lock_guard<std::mutex> g(Lock());
        // The handle leaves the set before anything is freed, so Valid already refuses it, and a
        // second destroy fails here instead of deleting twice.
        if (!Live().erase(list)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    for (HICON i : list->images) DestroyIcon(i);
    delete list;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    if (!Valid(list)) return -1;
    std::vector<HICON> added;
    if (!Pieces(list, image, mask, nullptr, added)) return -1;
    // The index of the first new image is returned. A strip of three cells added to a list of 4
    // returns 4 and fills 4 to 6.
    const int first = static_cast<int>(list->images.size());
    list->images.insert(list->images.end(), added.begin(), added.end());
    return first;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) {
    if (!Valid(list)) return -1;
    std::vector<HICON> added;
    // The pointer to the colour is what makes Pieces compare colours instead of reading a mask
    // bitmap.
    if (!Pieces(list, image, nullptr, &mask, added)) return -1;
    const int first = static_cast<int>(list->images.size());
    list->images.insert(list->images.end(), added.begin(), added.end());
    return first;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int i, HICON icon) {
    if (!Valid(list) || i < -1 || i >= static_cast<int>(list->images.size())) return -1;
    // The list stores its own scaled copy and the caller keeps the icon. Copying comes before the
    // old image is destroyed, so a failed copy leaves the list unchanged.
    HICON copy = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, list->cx, list->cy, 0));
    if (!copy) return -1;
    if (i == -1) {
        list->images.push_back(copy);
        return static_cast<int>(list->images.size()) - 1;
    }
    DestroyIcon(list->images[i]);
    list->images[i] = copy;
    return i;
}

BOOL ImageList_Replace(HIMAGELIST list, int i, HBITMAP image, HBITMAP mask) {
    if (!Valid(list) || i < 0 || i >= static_cast<int>(list->images.size())) return FALSE;
    std::vector<HICON> pieces;
    if (!Pieces(list, image, mask, nullptr, pieces)) return FALSE;
    DestroyIcon(list->images[i]);
    // A wide bitmap may give several icons; the first takes the slot and the others are destroyed,
    // as nothing else owns them.
    list->images[i] = pieces[0];
    for (size_t k = 1; k < pieces.size(); ++k) DestroyIcon(pieces[k]);
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int i) {
    if (!Valid(list) || i < -1 || i >= static_cast<int>(list->images.size())) return FALSE;
    if (i == -1) {
        for (HICON h : list->images) DestroyIcon(h);
        list->images.clear();
        return TRUE;
    }
    DestroyIcon(list->images[i]);
    // Later images move down by one: after image 1 is removed, the former image 3 is image 2.
    list->images.erase(list->images.begin() + i);
    return TRUE;
}

// 0 stands for an empty list as well as a bad handle; only the latter sets the last error.
int ImageList_GetImageCount(HIMAGELIST list) { return Valid(list) ? static_cast<int>(list->images.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    if (!Valid(list) || !cx || !cy) return FALSE;
    *cx = list->cx, *cy = list->cy;
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST list, int i, UINT) {
    if (!Valid(list) || i < 0 || i >= static_cast<int>(list->images.size())) return nullptr;
    // The caller gets a copy to destroy, so the list's own icon stays valid.
    return CopyIcon(list->images[i]);
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
    if (!Valid(list)) return CLR_NONE;
    const COLORREF old = list->bk;
    list->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) { return Valid(list) ? list->bk : CLR_NONE; }

HIMAGELIST ImageList_Duplicate(HIMAGELIST list) {
    if (!Valid(list)) return nullptr;
    HIMAGELIST copy = ImageList_Create(list->cx, list->cy, list->flags, static_cast<int>(list->images.size()), list->grow);
    copy->bk = list->bk;
    // Each icon is copied, because both lists destroy their images when they go.
    for (HICON h : list->images) copy->images.push_back(CopyIcon(h));
    return copy;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style) {
    if (!Valid(list) || i < 0 || i >= static_cast<int>(list->images.size()) || !hdc) return FALSE;
    HICON icon = list->images[i];
    const int w = dx > 0 ? std::min(dx, list->cx) : list->cx, h = dy > 0 ? std::min(dy, list->cy) : list->cy;
    const int saved = SaveDC(hdc);
    // The clip does the cropping, since DrawIconEx would stretch the image to a smaller size. With
    // cx 32, a dx of 10 shows the left 10 columns; a dx of 0 or above 32 shows all of them.
    IntersectClipRect(hdc, x, y, x + w, y + h);
    BOOL ok = TRUE;
    if (style & ILD_MASK) {
        ok = DrawIconEx(hdc, x, y, icon, list->cx, list->cy, 0, nullptr, DI_MASK);
    } else {
        if (bk == CLR_DEFAULT) bk = list->bk;
        // The fill must come before the icon, whose transparent pixels then show this colour.
        if (!(style & ILD_TRANSPARENT) && bk != CLR_NONE) {
            HBRUSH b = CreateSolidBrush(bk);
            RECT r{x, y, x + w, y + h};
            FillRect(hdc, &r, b);
            DeleteObject(b);
        }
        // ILD_BLEND50 wins when both styles are set. The weights are parts of 255, so 128 is about
        // half and 64 about a quarter.
        const int blend = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
        if (blend) {
            // The image's colours moved toward the foreground where the image is.
            std::vector<uint8_t> px;
            SIZE size{};
            POINT hot{};
            vemo::platform::gdi::IconPicture(icon, px, size, hot);
            const COLORREF c = (fg == CLR_DEFAULT || fg == CLR_NONE) ? GetSysColor(COLOR_HIGHLIGHT) : fg;
            const int f[3] = {GetBValue(c), GetGValue(c), GetRValue(c)};
            // Alpha is left alone, so the shape stays the same; adding 127 rounds to the nearest
            // value. A channel of 200 toward 50 at 128 gives (25400 + 6400 + 127) / 255 = 125.
            for (size_t k = 0; k + 3 < px.size(); k += 4)
                for (int ch = 0; ch < 3; ++ch) px[k + ch] = static_cast<uint8_t>((px[k + ch] * (255 - blend) + f[ch] * blend + 127) / 255);
            HICON blended = IconOf(px.data(), static_cast<size_t>(size.cx) * 4, size.cx, size.cy);
            ok = blended && DrawIconEx(hdc, x, y, blended, list->cx, list->cy, 0, nullptr, DI_NORMAL);
            if (blended) DestroyIcon(blended);
        } else {
            ok = DrawIconEx(hdc, x, y, icon, list->cx, list->cy, 0, nullptr, DI_NORMAL);
        }
    }
    RestoreDC(hdc, saved);
    return ok;
}

BOOL ImageList_Draw(HIMAGELIST list, int i, HDC hdc, int x, int y, UINT style) {
    // Zero sizes mean the whole image, and CLR_DEFAULT picks the list's background colour and, for
    // blending, the system highlight colour.
    return ImageList_DrawEx(list, i, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}
