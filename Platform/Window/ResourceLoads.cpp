// Window resources of a module: accelerator tables.
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Resource.h"
#include "Platform/Window/Window.h"

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
    HRSRC r = FindResourceW(instance, name, RT_ACCELERATOR);
    if (!r) return nullptr;
    // Entries of 8 bytes (flags, key, command, padding); the one with 0x80 in its flags ends
    // the table.
    const auto* p = static_cast<const unsigned char*>(LockResource(LoadResource(instance, r)));
    const DWORD size = SizeofResource(instance, r);
    std::vector<ACCEL> entries;
    for (DWORD at = 0; at + 8 <= size; at += 8) {
        const WORD flags = static_cast<WORD>(p[at] | (p[at + 1] << 8));
        entries.push_back(ACCEL{static_cast<BYTE>(flags & 0x7f), static_cast<WORD>(p[at + 2] | (p[at + 3] << 8)),
                                static_cast<WORD>(p[at + 4] | (p[at + 5] << 8))});
        if (flags & 0x80) break;
    }
    if (entries.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}
