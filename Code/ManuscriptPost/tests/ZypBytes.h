#pragma once
// The pieces of a journal list description ("Temp\_dbinfo.dec") as bytes: little-endian
// counts, length-prefixed texts and row records, for the tests and the fuzz target that make
// archives of their own.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vemo::test::zyp {

inline std::string U32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
inline std::string Text(const std::string& t) { return U32(static_cast<uint32_t>(t.size())) + t; }
inline std::string Row(const std::vector<std::pair<std::string, std::string>>& cells) {
    std::string out = U32(static_cast<uint32_t>(cells.size()));
    for (const auto& [name, value] : cells) out += Text(name) + Text(value);
    return out;
}

}  // namespace vemo::test::zyp
