// The object table (handles of index, generation and kind), stock objects, DeleteObject,
// GetObjectW and GetObjectType; the rectangle functions.
#include <algorithm>
#include <cstring>

#include "Platform/Gdi/Internal.h"
#include "Platform/System/Error.h"

namespace vemo::platform::gdi::detail {

namespace {

// A handle: kind in bits 28..31, generation in 20..27, slot index + 1 in 0..19. A slot whose
// generation has run through all 255 values is retired, so a handle is never reused.
constexpr uintptr_t kIndexBits = 20;
constexpr uintptr_t kIndexMask = (uintptr_t{1} << kIndexBits) - 1;
constexpr uintptr_t kGenerationMask = 0xFF;

// The object is null while the slot is free or retired. The generation goes up with each removal
// that frees the slot, which is what makes old handles to it fail.
struct Slot {
    std::shared_ptr<Object> object;
    uint8_t generation = 1;
};

// The one lock guards everything here. free lists the indices of emptied slots that may be used
// again; both handle arrays stay null until MakeStockLocked fills them.
struct Table {
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
    HGDIOBJ stock[DC_PEN + 1] = {};
    HGDIOBJ sysBrushes[COLOR_MENUBAR + 1] = {};
};

// Gives the table without building the stock objects. InsertLocked relies on this: going through
// Ready while the first stock brush is being made would recurse without end.
Table& T() {
    static Table* t = new Table;
    return *t;
}

// Index 0, generation 1 and type 1 give 0x10100001. Storing index + 1 keeps the low 20 bits from
// being zero, which Decode counts as no handle.
HGDIOBJ Encode(uint32_t index, uint8_t generation, DWORD type) {
    return reinterpret_cast<HGDIOBJ>((static_cast<uintptr_t>(type) << 28) |
                                     (static_cast<uintptr_t>(generation) << kIndexBits) | (index + 1));
}

// Only splits the value, so 0x10100001 gives back index 0, generation 1 and type 1; whether such a
// slot exists is for the caller to check. Null fails because its low bits are zero.
bool Decode(HGDIOBJ h, uint32_t* index, uint8_t* generation, DWORD* type) {
    const auto v = reinterpret_cast<uintptr_t>(h);
    if (v > 0xFFFFFFFFu || (v & kIndexMask) == 0) return false;
    *index = static_cast<uint32_t>((v & kIndexMask) - 1);
    *generation = static_cast<uint8_t>((v >> kIndexBits) & kGenerationMask);
    *type = static_cast<DWORD>(v >> 28);
    return true;
}

template <class T>
HGDIOBJ AddStockLocked(std::shared_ptr<T> o) {
    // Set before the handle exists, because this flag is what makes DeleteObject refuse the
    // object.
    o->stock = true;
    return InsertLocked(std::move(o));
}

HGDIOBJ StockBrushLocked(COLORREF c, UINT style = BS_SOLID) {
    auto b = std::make_shared<Brush>();
    b->style = style;
    b->color = c;
    return AddStockLocked(b);
}

HGDIOBJ StockPenLocked(COLORREF c, int style) {
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->color = c;
    return AddStockLocked(p);
}

LOGFONTW StockFont(LONG height, LONG weight, const wchar_t* face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // lf starts zeroed and the copy stops one short of the array, so the name stays terminated.
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Runs once, with the table lock held, so everything it calls must avoid taking that lock again:
// std::mutex is not recursive.
void MakeStockLocked(Table& t) {
    t.stock[WHITE_BRUSH] = StockBrushLocked(RGB(255, 255, 255));
    t.stock[LTGRAY_BRUSH] = StockBrushLocked(RGB(192, 192, 192));
    t.stock[GRAY_BRUSH] = StockBrushLocked(RGB(128, 128, 128));
    t.stock[DKGRAY_BRUSH] = StockBrushLocked(RGB(64, 64, 64));
    t.stock[BLACK_BRUSH] = StockBrushLocked(RGB(0, 0, 0));
    t.stock[NULL_BRUSH] = StockBrushLocked(0, BS_NULL);
    t.stock[WHITE_PEN] = StockPenLocked(RGB(255, 255, 255), PS_SOLID);
    t.stock[BLACK_PEN] = StockPenLocked(RGB(0, 0, 0), PS_SOLID);
    t.stock[NULL_PEN] = StockPenLocked(0, PS_NULL);
    // Three fonts serve seven stock numbers, so SYSTEM_FONT and DEVICE_DEFAULT_FONT, for example,
    // return the same handle.
    const HGDIOBJ system = CreateFontLocked(StockFont(16, FW_BOLD, L"微软雅黑"), true);
    const HGDIOBJ gui = CreateFontLocked(StockFont(-12, FW_NORMAL, L"微软雅黑"), true);
    const HGDIOBJ fixed = CreateFontLocked(StockFont(-12, FW_NORMAL, L"新宋体"), true);
    t.stock[SYSTEM_FONT] = system;
    t.stock[DEVICE_DEFAULT_FONT] = system;
    t.stock[DEFAULT_GUI_FONT] = gui;
    t.stock[ANSI_VAR_FONT] = gui;
    t.stock[OEM_FIXED_FONT] = fixed;
    t.stock[ANSI_FIXED_FONT] = fixed;
    t.stock[SYSTEM_FIXED_FONT] = fixed;
    auto dcBrush = std::make_shared<Brush>();
    dcBrush->dcBrush = true;
    t.stock[DC_BRUSH] = AddStockLocked(dcBrush);
    auto dcPen = std::make_shared<Pen>();
    dcPen->dcPen = true;
    t.stock[DC_PEN] = AddStockLocked(dcPen);
    // The system colours are read once, here; these brushes do not follow a later change of
    // GetSysColor.
    for (int i = 0; i <= COLOR_MENUBAR; ++i) t.sysBrushes[i] = StockBrushLocked(GetSysColor(i));
}

// Builds the stock objects at first use, with the lock held by the caller. WHITE_BRUSH is the
// first one stored and doubles as the mark that they are made.
Table& Ready() {
    Table& t = T();
    if (!t.stock[WHITE_BRUSH]) MakeStockLocked(t);
    return t;
}

}  // namespace

// Functions named Locked expect the caller to hold this mutex. Public functions such as
// GetStockObject take it themselves and would deadlock if called under it.
std::mutex& TableLock() { return T().lock; }

// Takes the most recently freed slot, whose generation RemoveLocked has already raised, or appends
// a new one. A full table gives null and ERROR_NOT_ENOUGH_MEMORY.
HGDIOBJ InsertLocked(std::shared_ptr<Object> object) {
    Table& t = T();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        // Keeps index + 1 within its 20 bits: the last slot has index 0xFFFFD, stored as 0xFFFFE.
        if (t.slots.size() >= kIndexMask - 1) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    // Read before the move, which leaves object null.
    const DWORD type = object->type;
    t.slots[index].object = std::move(object);
    return Encode(index, t.slots[index].generation, type);
}

std::shared_ptr<Object> FindLocked(HGDIOBJ h) {
    Table& t = Ready();
    uint32_t index;
    uint8_t generation;
    DWORD type;
    if (!Decode(h, &index, &generation, &type) || index >= t.slots.size()) return nullptr;
    Slot& s = t.slots[index];
    // All three must match. Once 0x10100001 is deleted, a new object of type 1 in that slot is
    // 0x10200001, and the old value fails on the generation.
    if (!s.object || s.generation != generation || s.object->type != type) return nullptr;
    return s.object;
}

// Does not look at stock, selections or type; DeleteObject checks those before it calls this.
void RemoveLocked(HGDIOBJ h) {
    Table& t = T();
    uint32_t index;
    uint8_t generation;
    DWORD type;
    if (!Decode(h, &index, &generation, &type) || index >= t.slots.size()) return;
    Slot& s = t.slots[index];
    if (s.generation != generation) return;
    // Drops only the table's reference, so a caller that still holds the shared_ptr from
    // FindLocked can finish with the object.
    s.object.reset();
    // Raising 255 would wrap to 0 and let old handles match again. The index is left out of free,
    // so the slot stays empty.
    if (s.generation == kGenerationMask) return;  // retired
    ++s.generation;
    t.free.push_back(index);
}

std::shared_ptr<DeviceContext> FindDcLocked(HDC hdc) {
    auto o = FindLocked(hdc);
    // The cast below is unchecked; this test of the type is what makes it valid.
    if (!o || (o->type != OBJ_DC && o->type != OBJ_MEMDC)) return nullptr;
    return std::static_pointer_cast<DeviceContext>(o);
}

HGDIOBJ StockLocked(int i) {
    Table& t = Ready();
    if (i < 0 || i > DC_PEN) return nullptr;
    return t.stock[i];
}

// Win32 lets a system colour number plus one stand in for a brush: COLOR_WINDOW + 1 is 6 and
// selects sysBrushes[5]. Real handles cannot collide with these values, since a generation of at
// least 1 puts them above 0x100000.
std::shared_ptr<Brush> BrushArgLocked(HBRUSH hbr) {
    const auto value = reinterpret_cast<uintptr_t>(hbr);
    if (value >= 1 && value <= COLOR_MENUBAR + 1) {
        return FindAsLocked<Brush>(Ready().sysBrushes[value - 1], OBJ_BRUSH);
    }
    return FindAsLocked<Brush>(hbr, OBJ_BRUSH);
}

}  // namespace vemo::platform::gdi::detail

using namespace vemo::platform::gdi::detail;

HGDIOBJ GetStockObject(int i) {
    std::lock_guard<std::mutex> g(TableLock());
    return StockLocked(i);
}

HBRUSH GetSysColorBrush(int nIndex) {
    std::lock_guard<std::mutex> g(TableLock());
    if (nIndex < 0 || nIndex > COLOR_MENUBAR) return nullptr;
    return static_cast<HBRUSH>(Ready().sysBrushes[nIndex]);
}

DWORD GetObjectType(HGDIOBJ h) {
    std::lock_guard<std::mutex> g(TableLock());
    auto o = FindLocked(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return o->type;
}

BOOL DeleteObject(HGDIOBJ ho) {
    std::lock_guard<std::mutex> g(TableLock());
    auto o = FindLocked(ho);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Stock objects, selected objects and device contexts are refused without setting an error
    // code.
    if (o->stock || o->selections > 0 || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
    RemoveLocked(ho);
    return TRUE;
}

namespace {

// A null buffer asks for the size needed. Otherwise at most c bytes are copied, so a short buffer
// gets the front of the structure and the count says how much.
template <class T>
int CopyOut(const T& value, int c, LPVOID pv) {
    if (!pv) return static_cast<int>(sizeof(T));
    const int n = std::min<int>(c, sizeof(T));
    if (n <= 0) return 0;
    std::memcpy(pv, &value, static_cast<size_t>(n));
    return n;
}

}  // namespace

int GetObjectW(HANDLE h, int c, LPVOID pv) {
    std::lock_guard<std::mutex> g(TableLock());
    auto o = FindLocked(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->type) {
        case OBJ_PEN: {
            auto& p = static_cast<Pen&>(*o);
            // LOGPEN keeps the width in the x of a POINT; the y is not used.
            return CopyOut(LOGPEN{static_cast<UINT>(p.style), POINT{p.width, 0}, p.color}, c, pv);
        }
        case OBJ_EXTPEN: {
            auto& p = static_cast<Pen&>(*o);
            EXTLOGPEN e{};
            e.elpPenStyle = p.extStyle;
            e.elpWidth = static_cast<DWORD>(p.width);
            e.elpBrushStyle = BS_SOLID;
            e.elpColor = p.color;
            return CopyOut(e, c, pv);
        }
        case OBJ_BRUSH: {
            auto& b = static_cast<Brush&>(*o);
            return CopyOut(LOGBRUSH{b.style, b.color, static_cast<ULONG_PTR>(b.hatch)}, c, pv);
        }
        case OBJ_FONT: return CopyOut(static_cast<Font&>(*o).lf, c, pv);
        case OBJ_BITMAP: {
            auto& b = static_cast<Bitmap&>(*o);
            BITMAP bm{};
            bm.bmWidth = b.surface->Width();
            bm.bmHeight = b.surface->Height();
            bm.bmPlanes = 1;
            bm.bmBitsPixel = static_cast<WORD>(b.bits);
            if (b.dibSection) {
                // Rows of a DIB section are padded to 4 bytes: 3 pixels of 24 bits are 72 bits,
                // rounded up to 12 bytes.
                bm.bmWidthBytes = static_cast<LONG>(((static_cast<size_t>(bm.bmWidth) * b.bits + 31) / 32) * 4);
                bm.bmBits = b.bitsPointer;
                // Only a buffer with room for a whole DIBSECTION gets one. A smaller buffer, or a
                // null one asking for the size, is answered with the plain BITMAP.
                if (pv && c >= static_cast<int>(sizeof(DIBSECTION))) {
                    DIBSECTION ds{};
                    ds.dsBm = bm;
                    ds.dsBmih = b.header;
                    ds.dsBmih.biSizeImage = static_cast<DWORD>(bm.bmWidthBytes) * static_cast<DWORD>(bm.bmHeight);
                    return CopyOut(ds, c, pv);
                }
            } else {
                // Other bitmaps pad rows to 2 bytes, so the same 3 pixels of 24 bits take 10;
                // bmBits stays null.
                bm.bmWidthBytes = ((bm.bmWidth * b.bits + 15) / 16) * 2;
            }
            return CopyOut(bm, c, pv);
        }
        default: SetLastError(ERROR_INVALID_HANDLE); return 0;
    }
}

namespace vemo::platform::gdi {
// The answer holds only for the moment of the call, as another thread may delete the object once
// the lock is released.
bool IsLiveObject(HGDIOBJ h) {
    std::lock_guard<std::mutex> g(TableLock());
    return FindLocked(h) != nullptr;
}
}  // namespace vemo::platform::gdi

// ---- Rectangles ----

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
    if (!lprc) return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
    if (!lprcDst || !lprcSrc) return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

// Null and inverted rectangles count as empty too; the functions below rely on this.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Works in a local first, so d may be a or b. Rectangles that only touch, such as x 0 to 10 and 10
// to 20, do not intersect.
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = r;
    return TRUE;
}

BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    // An empty rectangle is left out, so its position does not stretch the result: (0, 0, 10, 10)
    // with (50, 50, 50, 50) stays (0, 0, 10, 10).
    if (IsRectEmpty(a)) {
        *d = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *d = *a;
    } else {
        *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                  std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(d);
}

// Cuts only where the rest is still one rectangle: b must span a's full height or width and reach
// one of its edges. From (0, 0, 10, 10), taking (6, 0, 20, 10) leaves (0, 0, 6, 10), while (4, 0,
// 6, 10) lies in the middle and changes nothing.
BOOL SubtractRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        if (i.top == r.top && i.bottom == r.bottom) {
            // When b covers all of a, this moves left onto right, and the empty test below returns
            // FALSE.
            if (i.left == r.left) r.left = i.right;
            else if (i.right == r.right) r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top) r.top = i.bottom;
            else if (i.bottom == r.bottom) r.bottom = i.top;
        }
    }
    if (IsRectEmpty(&r)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = r;
    return TRUE;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

// Each side moves by the full amount, so the width grows by 2 * dx; negative amounts shrink.
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

// Right and bottom are outside, so neighbouring rectangles share no point: (10, 5) is not in (0,
// 0, 10, 10).
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
