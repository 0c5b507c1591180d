#include "Platform/System/Version.h"

#include <cstring>
#include <cwctype>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Path.h"

namespace {

constexpr DWORD kMagic = 0x56455256;  // the caller's block: header, the raw resource, texts
constexpr size_t kMaxFile = 256u << 20;

struct BlockHeader {
    DWORD magic;
    DWORD rawSize;
    DWORD used;  // bytes of the text area in use
    DWORD capacity;
};

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// The VS_VERSIONINFO bytes of a PE file; empty when there are none.
std::vector<uint8_t> VersionResource(const std::wstring& fileName) {
    std::ifstream in(vemo::platform::NativePath(fileName), std::ios::binary);
    if (!in) return {};
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (f.size() < 0x40 || f.size() > kMaxFile || f[0] != 'M' || f[1] != 'Z') return {};
    const size_t pe = U32(f, 0x3C);
    if (pe > f.size() - 24 || std::memcmp(f.data() + pe, "PE\0\0", 4) != 0) return {};
    const size_t coff = pe + 4;
    const unsigned sections = U16(f, coff + 2);
    const unsigned optionalSize = U16(f, coff + 16);
    const size_t optional = coff + 20;
    if (optional + optionalSize > f.size() || optionalSize < 2) return {};
    const uint16_t magic = U16(f, optional);
    const size_t directories = optional + (magic == 0x20B ? 112 : 96);
    if (directories + 3 * 8 > optional + optionalSize) return {};
    const uint32_t resourceRva = U32(f, directories + 2 * 8);
    if (resourceRva == 0) return {};
    const size_t table = optional + optionalSize;
    if (table + static_cast<size_t>(sections) * 40 > f.size()) return {};
    auto fileOffset = [&](uint32_t rva, size_t& out) {
        for (unsigned i = 0; i < sections; ++i) {
            const size_t s = table + i * 40;
            const uint32_t va = U32(f, s + 12), rawSize = U32(f, s + 16), raw = U32(f, s + 20);
            const uint32_t span = std::max(U32(f, s + 8), rawSize);
            if (rva >= va && rva - va < span && rva - va < rawSize) {
                out = static_cast<size_t>(raw) + (rva - va);
                return out < f.size();
            }
        }
        return false;
    };
    size_t root = 0;
    if (!fileOffset(resourceRva, root)) return {};
    // One directory level: the entry of `id` (or the first entry when id is 0).
    auto entry = [&](size_t directory, uint32_t id, uint32_t& target) {
        if (directory + 16 > f.size()) return false;
        const unsigned count = U16(f, directory + 12) + U16(f, directory + 14);
        for (unsigned i = 0; i < count; ++i) {
            const size_t e = directory + 16 + i * 8;
            if (e + 8 > f.size()) return false;
            const uint32_t name = U32(f, e);
            if (id == 0 || (!(name & 0x80000000u) && name == id)) {
                target = U32(f, e + 4);
                return true;
            }
        }
        return false;
    };
    uint32_t next = 0;
    if (!entry(root, 16, next) || !(next & 0x80000000u)) return {};  // RT_VERSION
    if (!entry(root + (next & 0x7FFFFFFFu), 0, next) || !(next & 0x80000000u)) return {};
    if (!entry(root + (next & 0x7FFFFFFFu), 0, next) || (next & 0x80000000u)) return {};
    const size_t data = root + next;
    if (data + 16 > f.size()) return {};
    size_t at = 0;
    const uint32_t size = U32(f, data + 4);
    if (!fileOffset(U32(f, data), at) || size > f.size() - at || size < 6) return {};
    return std::vector<uint8_t>(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + size));
}

struct Node {
    size_t start = 0, end = 0;  // within the raw block
    uint16_t valueLength = 0, type = 0;
    std::u16string key;
    size_t value = 0;     // offset of the value
    size_t children = 0;  // offset of the first child
};

size_t Align4(size_t v) { return (v + 3) & ~size_t{3}; }

bool ReadNode(const uint8_t* raw, size_t rawSize, size_t at, Node& n) {
    if (at + 6 > rawSize) return false;
    uint16_t length = 0;
    std::memcpy(&length, raw + at, 2);
    std::memcpy(&n.valueLength, raw + at + 2, 2);
    std::memcpy(&n.type, raw + at + 4, 2);
    if (length < 6 || at + length > rawSize) return false;
    n.start = at;
    n.end = at + length;
    n.key.clear();
    size_t p = at + 6;
    for (;; p += 2) {
        if (p + 2 > n.end) return false;
        char16_t c = 0;
        std::memcpy(&c, raw + p, 2);
        if (c == 0) break;
        n.key.push_back(c);
    }
    n.value = Align4(p + 2);
    const size_t valueBytes = n.type == 1 ? n.valueLength * 2u : n.valueLength;
    n.children = Align4(n.value + valueBytes);
    return n.value <= n.end;
}

bool Child(const uint8_t* raw, const Node& parent, const std::u16string& key, Node& out) {
    for (size_t at = parent.children; at + 6 <= parent.end;) {
        Node n;
        if (!ReadNode(raw, parent.end, at, n)) return false;
        bool same = n.key.size() == key.size();
        for (size_t i = 0; same && i < key.size(); ++i)
            same = std::towlower(static_cast<wint_t>(n.key[i])) == std::towlower(static_cast<wint_t>(key[i]));
        if (same) {
            out = n;
            return true;
        }
        at = Align4(n.end);
    }
    return false;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
    if (handle) *handle = 0;
    const std::vector<uint8_t> raw = fileName ? VersionResource(fileName) : std::vector<uint8_t>();
    if (raw.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    // Room for every text of the block converted to wide characters.
    return static_cast<DWORD>(sizeof(BlockHeader) + raw.size() + raw.size() * 2 + 64);
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD /*handle*/, DWORD size, LPVOID data) {
    const std::vector<uint8_t> raw = fileName ? VersionResource(fileName) : std::vector<uint8_t>();
    if (raw.empty() || !data) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    if (size < sizeof(BlockHeader) + raw.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BlockHeader h{kMagic, static_cast<DWORD>(raw.size()), 0,
                  static_cast<DWORD>(size - sizeof(BlockHeader) - raw.size())};
    std::memcpy(data, &h, sizeof h);
    std::memcpy(static_cast<uint8_t*>(data) + sizeof h, raw.data(), raw.size());
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
    if (!block || !subBlock || !buffer) return FALSE;
    BlockHeader h;
    std::memcpy(&h, block, sizeof h);
    if (h.magic != kMagic) return FALSE;
    auto* base = const_cast<uint8_t*>(static_cast<const uint8_t*>(block));
    const uint8_t* raw = base + sizeof h;
    Node node;
    if (!ReadNode(raw, h.rawSize, 0, node)) return FALSE;
    std::vector<std::u16string> parts;
    for (const wchar_t* p = subBlock; *p;) {
        while (*p == L'\\') ++p;
        std::u16string part;
        while (*p && *p != L'\\') part.push_back(static_cast<char16_t>(*p++));
        if (!part.empty()) parts.push_back(part);
    }
    for (const std::u16string& part : parts)
        if (!Child(raw, node, part, node)) return FALSE;
    if (parts.empty()) {  // the fixed information
        if (node.valueLength < sizeof(VS_FIXEDFILEINFO)) return FALSE;
        *buffer = base + sizeof h + node.value;
        if (length) *length = node.valueLength;
        return TRUE;
    }
    if (node.type == 1) {  // a text: converted into the block's text area
        const size_t chars = node.valueLength;
        std::wstring text;
        for (size_t i = 0; i < chars; ++i) {
            char16_t c = 0;
            if (node.value + 2 * i + 2 > node.end) break;
            std::memcpy(&c, raw + node.value + 2 * i, 2);
            if (c == 0) break;
            text.push_back(static_cast<wchar_t>(c));
        }
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        const size_t place = Align4(h.used);
        if (place + bytes > h.capacity) return FALSE;
        auto* out = reinterpret_cast<wchar_t*>(base + sizeof h + h.rawSize + place);
        std::memcpy(out, text.c_str(), bytes);
        h.used = static_cast<DWORD>(place + bytes);
        std::memcpy(base, &h, sizeof h);
        *buffer = out;
        if (length) *length = static_cast<UINT>(text.size() + 1);
        return TRUE;
    }
    *buffer = base + sizeof h + node.value;
    if (length) *length = node.valueLength;
    return TRUE;
}
