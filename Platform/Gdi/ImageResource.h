#pragma once
// A GDI+ image from a module's resources.

#include <memory>

#include "Platform/Gdi/GdiPlus.h"

namespace vemo::platform::gdi {

// The image file (PNG, GIF, JPEG or BMP) in resource `id` of `type` of `module`, decoded; null
// when the module has no such resource, it is empty or it does not decode (or GDI+ is not
// started).
std::unique_ptr<Gdiplus::Image> LoadImageResource(HMODULE module, UINT id, const wchar_t* type);

}  // namespace vemo::platform::gdi
