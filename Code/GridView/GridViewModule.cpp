#include "Code/GridView/GridViewModule.h"

#include <cstring>

#include "Platform/Com/Stream.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"

namespace GridView {

namespace {

thread_local HINSTANCE t_resourceModule = nullptr;

}  // namespace

HINSTANCE GridViewModule() {
    static const HINSTANCE module = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&GridViewModule));
    return module;
}

HINSTANCE ResourceModule() { return t_resourceModule; }

CGridViewModuleState::CGridViewModuleState() : m_previous(t_resourceModule) { t_resourceModule = GridViewModule(); }

CGridViewModuleState::~CGridViewModuleState() { t_resourceModule = m_previous; }

std::unique_ptr<Gdiplus::Image> LoadPngResource(int id) {
    const HMODULE module = ResourceModule() ? ResourceModule() : GridViewModule();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!bytes || size == 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalFree(block);
        return nullptr;
    }
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream));
    stream->Release();
    if (image && image->GetLastStatus() != Gdiplus::Ok) image.reset();
    return image;
}

}  // namespace GridView
