// Toolbars made from TOOLBAR resources (AtlCtrls.h, CreateSimpleToolBarCtrl).
#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Controls/AtlCtrls.h"
#include "Platform/Controls/ControlBase.h"
#include "Platform/System/Error.h"
#include "Platform/System/Resource.h"

namespace vemo::platform::controls {

HWND CreateToolbarFromResource(HWND parent, HINSTANCE module, UINT resourceId, BOOL initialSeparator, DWORD style,
                               UINT controlId) {
    LPCWSTR name = MAKEINTRESOURCEW(resourceId);
    HRSRC res = FindResourceW(module, name, MAKEINTRESOURCEW(241));
    if (!res) return nullptr;  // FindResourceW's error
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, res)));
    const size_t size = SizeofResource(module, res);
    auto word = [&](size_t i) {
        WORD w = 0;
        std::memcpy(&w, data + i * 2, 2);
        return w;
    };
    if (!data || size < 8 || word(0) != 1 || size < 8 + static_cast<size_t>(word(3)) * 2) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const int width = word(1), height = word(2), count = word(3);
    std::vector<WORD> ids;
    for (int i = 0; i < count; ++i) ids.push_back(word(4 + static_cast<size_t>(i)));
    const int images = static_cast<int>(std::count_if(ids.begin(), ids.end(), [](WORD id) { return id != 0; }));
    HBITMAP bitmap = LoadBitmapW(module, name);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    if (width <= 0 || height <= 0 || info.bmWidth / width < images) {  // fewer pictures than buttons
        DeleteObject(bitmap);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, style, 0, 0, 100, 100, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(controlId)), module, nullptr);
    if (!bar) {
        DeleteObject(bitmap);
        return nullptr;
    }
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (parent) SendMessageW(bar, WM_SETFONT, SendMessageW(parent, WM_GETFONT, 0, 0), FALSE);
    const int fontHeight = static_cast<int>(detail::FontMetrics(bar, reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0))).tmHeight);
    const int bitmapHeight = std::max(height, fontHeight);
    SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELONG(width, bitmapHeight));
    SendMessageW(bar, TB_SETBUTTONSIZE, 0, MAKELONG(width + 7, bitmapHeight + 7));
    if (info.bmBitsPixel > 4) {
        // Deep pictures as an image list (32 bits keep their alpha, others the default mask).
        const bool alpha = info.bmBitsPixel == 32;
        HIMAGELIST list = ImageList_Create(width, height, (alpha ? ILC_COLOR32 : ILC_COLOR24 | ILC_MASK), images, 1);
        if (alpha) ImageList_Add(list, bitmap, nullptr);
        else ImageList_AddMasked(list, bitmap, RGB(192, 192, 192));
        SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
        DeleteObject(bitmap);
    } else {
        TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
        SendMessageW(bar, TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add));
    }
    std::vector<TBBUTTON> buttons;
    if (initialSeparator) {
        TBBUTTON sep{};
        sep.fsStyle = BTNS_SEP;
        buttons.push_back(sep);
    }
    int image = 0;
    for (WORD id : ids) {
        TBBUTTON b{};
        if (id == 0) {
            b.fsStyle = BTNS_SEP;
        } else {
            b.iBitmap = image++;
            b.idCommand = id;
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = BTNS_BUTTON;
            b.iString = -1;
        }
        buttons.push_back(b);
    }
    SendMessageW(bar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    return bar;
}

}  // namespace vemo::platform::controls
