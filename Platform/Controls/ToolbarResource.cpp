// Toolbars made from TOOLBAR resources (AtlCtrls.h, CreateSimpleToolBarCtrl).
#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Controls/AtlCtrls.h"
#include "Platform/Controls/ControlBase.h"
#include "Platform/System/Error.h"
#include "Platform/System/Resource.h"

namespace vemo::platform::controls {

namespace {

// A TOOLBAR resource with the BITMAP of its id, checked: the buttons' ids (0 for a separator)
// and their pictures.
struct ToolbarResource {
    int width = 0, height = 0;
    std::vector<WORD> ids;
    int images = 0;
    HBITMAP bitmap = nullptr;
};

bool ReadToolbarResource(HINSTANCE module, UINT resourceId, ToolbarResource* out) {
    LPCWSTR name = MAKEINTRESOURCEW(resourceId);
    HRSRC res = FindResourceW(module, name, MAKEINTRESOURCEW(241));
    if (!res) return false;  // FindResourceW's error
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, res)));
    const size_t size = SizeofResource(module, res);
    auto word = [&](size_t i) {
        WORD w = 0;
        std::memcpy(&w, data + i * 2, 2);
        return w;
    };
    if (!data || size < 8 || word(0) != 1 || size < 8 + static_cast<size_t>(word(3)) * 2) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    out->width = word(1);
    out->height = word(2);
    const int count = word(3);
    out->ids.clear();
    for (int i = 0; i < count; ++i) out->ids.push_back(word(4 + static_cast<size_t>(i)));
    out->images = static_cast<int>(std::count_if(out->ids.begin(), out->ids.end(), [](WORD id) { return id != 0; }));
    out->bitmap = LoadBitmapW(module, name);
    if (!out->bitmap) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    BITMAP info{};
    GetObjectW(out->bitmap, sizeof info, &info);
    if (out->width <= 0 || out->height <= 0 || info.bmWidth / out->width < out->images) {  // fewer pictures than buttons
        DeleteObject(out->bitmap);
        out->bitmap = nullptr;
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

// The resource's pictures and buttons into the bar (the bitmap is the bar's afterwards).
void FillToolbar(HWND bar, HWND parent, ToolbarResource& r, BOOL initialSeparator) {
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (parent) SendMessageW(bar, WM_SETFONT, SendMessageW(parent, WM_GETFONT, 0, 0), FALSE);
    const int fontHeight = static_cast<int>(detail::FontMetrics(bar, reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0))).tmHeight);
    const int bitmapHeight = std::max(r.height, fontHeight);
    SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELONG(r.width, bitmapHeight));
    SendMessageW(bar, TB_SETBUTTONSIZE, 0, MAKELONG(r.width + 7, bitmapHeight + 7));
    BITMAP info{};
    GetObjectW(r.bitmap, sizeof info, &info);
    if (info.bmBitsPixel > 4) {
        // Deep pictures as an image list (32 bits keep their alpha, others the default mask).
        const bool alpha = info.bmBitsPixel == 32;
        HIMAGELIST list = ImageList_Create(r.width, r.height, (alpha ? ILC_COLOR32 : ILC_COLOR24 | ILC_MASK), r.images, 1);
        if (alpha) ImageList_Add(list, r.bitmap, nullptr);
        else ImageList_AddMasked(list, r.bitmap, RGB(192, 192, 192));
        SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
        DeleteObject(r.bitmap);
    } else {
        TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(r.bitmap)};
        SendMessageW(bar, TB_ADDBITMAP, static_cast<WPARAM>(r.images), reinterpret_cast<LPARAM>(&add));
    }
    r.bitmap = nullptr;
    std::vector<TBBUTTON> buttons;
    if (initialSeparator) {
        TBBUTTON sep{};
        sep.fsStyle = BTNS_SEP;
        buttons.push_back(sep);
    }
    int image = 0;
    for (WORD id : r.ids) {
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
}

}  // namespace

HWND CreateToolbarFromResource(HWND parent, HINSTANCE module, UINT resourceId, BOOL initialSeparator, DWORD style,
                               UINT controlId) {
    ToolbarResource r;
    if (!ReadToolbarResource(module, resourceId, &r)) return nullptr;
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, style, 0, 0, 100, 100, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(controlId)), module, nullptr);
    if (!bar) {
        DeleteObject(r.bitmap);
        return nullptr;
    }
    FillToolbar(bar, parent, r, initialSeparator);
    return bar;
}

BOOL LoadToolbarResource(HWND bar, HINSTANCE module, UINT resourceId) {
    ToolbarResource r;
    if (!bar || !ReadToolbarResource(module, resourceId, &r)) return FALSE;
    while (SendMessageW(bar, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(bar, TB_DELETEBUTTON, 0, 0);
    FillToolbar(bar, GetParent(bar), r, FALSE);
    return TRUE;
}

}  // namespace vemo::platform::controls
