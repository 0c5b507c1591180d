#pragma once
// Inputs that stand for large files, so that small mutated inputs reach the bounds of the
// readers of large files: the byte 0x01, a length L (1 to 64), L bytes and a count N of two
// bytes (high byte first) stand for those L bytes repeated 64 x N times. The expansion stops
// growing at `most` bytes (the rest of the input is still taken as it stands).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vemo::fuzz {

inline std::string Expanded(const uint8_t* data, size_t size, size_t most) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        const size_t length = i + 1 < size ? data[i + 1] : 0;
        if (data[i] != 0x01 || length < 1 || length > 64 || i + 3 + length >= size) {
            out.push_back(static_cast<char>(data[i]));
            continue;
        }
        const std::string piece(reinterpret_cast<const char*>(data + i + 2), length);
        const size_t count = 64 * ((size_t{data[i + 2 + length]} << 8) | data[i + 3 + length]);
        for (size_t k = 0; k < count && out.size() + length <= most; ++k) out += piece;
        i += 3 + length;
    }
    return out;
}

// The input that stands for `piece` (1 to 64 bytes) repeated about `times` times (rounded
// down to a multiple of 64, at most 4,194,240).
inline std::string Repeated(const std::string& piece, size_t times) {
    const size_t n = std::min<size_t>(times / 64, 0xFFFF);
    return std::string("\x01", 1) + static_cast<char>(piece.size()) + piece + static_cast<char>(n >> 8) +
           static_cast<char>(n & 0xFF);
}

}  // namespace vemo::fuzz
