#pragma once
// Whole files of the page capture, by the platform's paths ("\" or "/").

#include <fstream>
#include <iterator>
#include <string>

#include "Platform/System/Path.h"

namespace citeforge {

inline bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    std::ifstream in(vemo::platform::NativePath(path), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Created or emptied first; false when the file cannot be made or not all was written.
inline bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(vemo::platform::NativePath(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace citeforge
