/*
 * Copies a module's resource into a global block, wraps it in a stream and has GDI+ decode that,
 * giving null if a step fails.
 */
#include "Platform/Gdi/ImageResource.h"

#include <cstring>

#include "Platform/System/Resource.h"

namespace vemo::platform::gdi {

std::unique_ptr<Gdiplus::Image> LoadImageResource(HMODULE module, UINT id, const wchar_t* type) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!bytes || size == 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release; only when creation
    // fails is it still ours to free.
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalFree(block);
        return nullptr;
    }
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream));
    stream->Release();
    // A failed decode can still yield an object, so its status and size are checked too.
    if (image && (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 || image->GetHeight() == 0))
        image.reset();
    return image;
}

}  // namespace vemo::platform::gdi
