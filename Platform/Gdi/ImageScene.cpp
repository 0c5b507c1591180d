// The probe's "images" scene: pictures of the program's own resources decoded and drawn as
// the skins draw them (nine-grid, stretched, alpha over a pattern, colour key), the system
// icons and a row of an image list.
#include <cstring>
#include <memory>

#include "Platform/Gdi/AtlImage.h"
#include "Platform/Gdi/ImageList.h"
#include "Platform/Gdi/Scenes.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"

namespace vemo::platform::gdi {

namespace {

// Picture `id` of type `type` among the program's resources.
std::unique_ptr<CImage> Picture(WORD id, const wchar_t* type) {
    auto image = std::make_unique<CImage>();
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC r = FindResourceW(program, MAKEINTRESOURCEW(id), type);
    if (!r) return image;
    const DWORD size = SizeofResource(program, r);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), LockResource(LoadResource(program, r)), size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(block, TRUE, &stream) == S_OK) {
        image->Load(stream);
        stream->Release();
    }
    return image;
}

// A 30x30 picture drawn into the rectangle by its nine parts (5-pixel corners).
void NineGrid(HDC dc, const CImage& image, const RECT& d, int edge) {
    const int sw = image.GetWidth(), sh = image.GetHeight();
    const int xs[4] = {0, edge, sw - edge, sw}, ys[4] = {0, edge, sh - edge, sh};
    const LONG xd[4] = {d.left, d.left + edge, d.right - edge, d.right};
    const LONG yd[4] = {d.top, d.top + edge, d.bottom - edge, d.bottom};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            image.Draw(dc, RECT{xd[c], yd[r], xd[c + 1], yd[r + 1]}, RECT{xs[c], ys[r], xs[c + 1], ys[r + 1]});
}

}  // namespace

void DrawImagesScene(HDC dc, const RECT& client) {
    const int saved = SaveDC(dc);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    auto nine = Picture(1, L"png");
    if (!nine->IsNull()) {
        NineGrid(dc, *nine, RECT{10, 10, 110, 34}, 5);
        NineGrid(dc, *nine, RECT{10, 44, 210, 84}, 5);
    }
    auto photo = Picture(2, L"jpeg");
    if (!photo->IsNull()) photo->Draw(dc, 230, 10, 120, 90);

    // A checker pattern, and the alpha picture stretched over it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            RECT r{10 + 8 * x, 100 + 8 * y, 18 + 8 * x, 108 + 8 * y};
            HBRUSH b = CreateSolidBrush((x + y) % 2 ? RGB(40, 40, 40) : RGB(220, 220, 120));
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
    auto alpha = Picture(3, L"png");
    if (!alpha->IsNull()) alpha->Draw(dc, 10, 100, 64, 64);

    // The colour-keyed bitmap on a tinted field, twice its size.
    RECT field{90, 100, 150, 160};
    HBRUSH tint = CreateSolidBrush(RGB(255, 240, 200));
    FillRect(dc, &field, tint);
    DeleteObject(tint);
    auto key = Picture(4, L"bmp");
    if (!key->IsNull()) key->TransparentBlt(dc, 96, 106, 48, 48, RGB(255, 0, 255));

    // The system icons, then the same at 16x16 in an image list row (the last one selected).
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 4);
    for (int i = 0; i < 6; ++i) {
        HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512 + i));
        DrawIconEx(dc, 10 + 40 * i, 180, icon, 0, 0, 0, nullptr, DI_NORMAL);
        ImageList_AddIcon(list, icon);
    }
    for (int i = 0; i < ImageList_GetImageCount(list); ++i)
        ImageList_Draw(list, i, dc, 10 + 20 * i, 230, i == 5 ? ILD_SELECTED : ILD_TRANSPARENT);
    ImageList_Destroy(list);
    RestoreDC(dc, saved);
}

}  // namespace vemo::platform::gdi
