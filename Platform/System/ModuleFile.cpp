// ELF reading for module resources: the section headers, the section names, ".vemo_rsrc" and
// the dynamic symbols, each read by offset and checked against the file's size.
#include "Platform/System/ModuleFile.h"

#include <cstring>
#include <fstream>

#include "Platform/Text/Unicode.h"

namespace vemo::platform::detail {

namespace {

constexpr uint64_t kMaxSection = uint64_t{256} << 20;
constexpr uint64_t kMaxSymbols = uint64_t{64} << 20;

struct File {
    std::ifstream in;
    uint64_t size = 0;
    bool Read(uint64_t offset, uint64_t length, void* out) {
        // Subtracting after offset is known to fit avoids the wrap that offset + length could
        // have. With size 100 and offset 90, a length of 10 passes and 11 fails.
        if (offset > size || length > size - offset) return false;
        in.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(in.read(static_cast<char*>(out), static_cast<std::streamsize>(length)));
    }
};

// Building numbers from single bytes works at any alignment and on any host byte order. The caller
// must have checked that the bytes exist.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint64_t U64(const unsigned char* p) { return uint64_t{U32(p)} | (uint64_t{U32(p + 4)} << 32); }

// The header fields of both ELF classes, widened to 64 bits where the classes differ, so later
// code needs no second form.
struct Section {
    uint32_t name = 0, type = 0, link = 0;
    uint64_t offset = 0, size = 0, entsize = 0;
};

// Maps one character at a time, so the length stays the same; the current C locale decides what
// happens to letters beyond ASCII.
std::wstring UpperText(const std::string& utf8) {
    std::wstring w = vemo::text::Utf8ToWide(utf8);
    for (wchar_t& c : w) c = static_cast<wchar_t>(towupper(static_cast<wint_t>(c)));
    return w;
}

// A text of the section at `offset`, ended by 0 inside it.
bool TextAt(const std::vector<unsigned char>& s, uint32_t offset, std::wstring& out) {
    if (offset >= s.size()) return false;
    // The search ends with the section, so a text without its terminator is refused instead of
    // being read past the buffer.
    const void* end = std::memchr(s.data() + offset, 0, s.size() - offset);
    if (!end) return false;
    out = UpperText(std::string(reinterpret_cast<const char*>(s.data() + offset),
                                static_cast<const unsigned char*>(end) - (s.data() + offset)));
    return true;
}

// The table is an 8-byte mark, a 32-bit count, then 28-byte entries of seven 32-bit numbers: type
// id, type text offset, name id, name text offset, language, data offset, data size. Offsets count
// from the start of the section. A bad entry stops the parse with the earlier ones still in
// m.resources; the caller clears them.
bool ParseTable(ModuleFile& m) {
    const auto& s = m.section;
    if (s.size() < 12 || std::memcmp(s.data(), "VRSRC1\0\0", 8) != 0) return false;
    const uint64_t count = U32(s.data() + 8);
    // Bounds the count before reserve uses it: 68 bytes leave room for two entries, 67 for only
    // one.
    if (count > (s.size() - 12) / 28) return false;
    m.resources.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* e = s.data() + 12 + 28 * i;
        ModuleResource r;
        r.typeId = U32(e);
        r.nameId = U32(e + 8);
        const uint32_t lang = U32(e + 16);
        r.language = static_cast<uint16_t>(lang);
        r.offset = U32(e + 20);
        r.size = U32(e + 24);
        // Tests the full 32-bit language, because r.language is already cut to 16 bits: 0x10409
        // would otherwise pass as 0x0409.
        if (lang > 0xffff || r.typeId > 0xffff || r.nameId > 0xffff) return false;
        if (r.offset > s.size() || r.size > s.size() - r.offset) return false;
        if (!r.typeId && !TextAt(s, U32(e + 4), r.typeName)) return false;
        if (!r.nameId && !TextAt(s, U32(e + 12), r.name)) return false;
        // An id of 0 means the text identifies the entry, so an empty text would leave it with no
        // identity.
        if ((!r.typeId && r.typeName.empty()) || (!r.nameId && r.name.empty())) return false;
        m.resources.push_back(std::move(r));
    }
    return true;
}

}  // namespace

ModuleFileResult ReadModuleFile(const std::string& nativePath, ModuleFile& out) {
    out = ModuleFile();
    File f;
    f.in.open(nativePath, std::ios::binary);
    if (!f.in) return ModuleFileResult::NotFound;
    f.in.seekg(0, std::ios::end);
    const auto end = f.in.tellg();
    if (end < 0) return ModuleFileResult::NotFound;
    f.size = static_cast<uint64_t>(end);

    unsigned char h[64] = {};
    // A short file is read only as far as it goes, the rest of h staying zero. 52 bytes is the
    // 32-bit header; the 64-bit one needs 64, checked once the class is known.
    if (!f.Read(0, std::min<uint64_t>(64, f.size), h) || f.size < 52 || std::memcmp(h, "\x7f" "ELF", 4) != 0)
        return ModuleFileResult::NotElf;
    const bool wide = h[4] == 2;
    if ((h[4] != 1 && h[4] != 2) || h[5] != 1) return ModuleFileResult::NotElf;  // little-endian only
    if (wide && f.size < 64) return ModuleFileResult::NotElf;
    const uint64_t shoff = wide ? U64(h + 0x28) : U32(h + 0x20);
    const uint16_t shentsize = wide ? U16(h + 0x3A) : U16(h + 0x2E);
    const uint16_t shnum = wide ? U16(h + 0x3C) : U16(h + 0x30);
    const uint16_t shstrndx = wide ? U16(h + 0x3E) : U16(h + 0x32);
    if (shnum == 0 || shoff == 0) return ModuleFileResult::NoSection;
    if (shentsize < (wide ? 64 : 40) || shstrndx >= shnum) return ModuleFileResult::Damaged;
    // Two 16-bit factors cannot overflow the 64-bit product. Entries may be larger than the fields
    // read here, so shentsize is the stride, not 40 or 64.
    if (shoff > f.size || static_cast<uint64_t>(shnum) * shentsize > f.size - shoff) return ModuleFileResult::Damaged;

    std::vector<unsigned char> table(static_cast<size_t>(shnum) * shentsize);
    if (!f.Read(shoff, table.size(), table.data())) return ModuleFileResult::Damaged;
    std::vector<Section> sections(shnum);
    for (uint16_t i = 0; i < shnum; ++i) {
        const unsigned char* p = table.data() + static_cast<size_t>(i) * shentsize;
        Section& s = sections[i];
        s.name = U32(p);
        s.type = U32(p + 4);
        s.offset = wide ? U64(p + 24) : U32(p + 16);
        s.size = wide ? U64(p + 32) : U32(p + 20);
        s.link = wide ? U32(p + 40) : U32(p + 24);
        s.entsize = wide ? U64(p + 56) : U32(p + 36);
    }
    const Section& names = sections[shstrndx];
    // Checked before the vector is sized, since Read would refuse a huge size only after the
    // allocation.
    if (names.size > kMaxSection) return ModuleFileResult::Damaged;
    std::vector<unsigned char> nameBytes(static_cast<size_t>(names.size));
    if (!f.Read(names.offset, names.size, nameBytes.data())) return ModuleFileResult::Damaged;

    const Section* found = nullptr;
    const Section* dynsym = nullptr;
    static const char kName[] = ".vemo_rsrc";
    for (const Section& s : sections) {
        if (s.type == 11 /* SHT_DYNSYM */) dynsym = &s;
        // sizeof counts the terminator, so all 11 bytes must match and a longer name with the same
        // beginning does not. If several sections match, the last one is used.
        if (s.name < nameBytes.size() && nameBytes.size() - s.name >= sizeof kName &&
            std::memcmp(nameBytes.data() + s.name, kName, sizeof kName) == 0)
            found = &s;
    }

    // Defined functions among the dynamic symbols (the start and end stubs aside).
    if (dynsym && dynsym->link < shnum && dynsym->size <= kMaxSymbols) {
        const uint64_t entry = wide ? 24 : 16;
        const Section& strs = sections[dynsym->link];
        std::vector<unsigned char> syms(static_cast<size_t>(dynsym->size));
        std::vector<unsigned char> strBytes(static_cast<size_t>(std::min(strs.size, kMaxSymbols)));
        // A failed read here leaves exportsCode false without failing the call, so the resources
        // can still be read.
        if (f.Read(dynsym->offset, dynsym->size, syms.data()) && f.Read(strs.offset, strBytes.size(), strBytes.data())) {
            for (uint64_t at = 0; at + entry <= syms.size() && !out.exportsCode; at += entry) {
                const unsigned char* sym = syms.data() + at;
                const uint32_t name = U32(sym);
                const unsigned char info = wide ? sym[4] : sym[12];
                const uint16_t shndx = wide ? U16(sym + 6) : U16(sym + 14);
                // The low four bits of info hold the symbol type; section index 0 marks a symbol
                // that is imported, not defined here.
                if ((info & 0xf) != 2 /* STT_FUNC */ || shndx == 0) continue;
                std::string n;
                // A name offset outside the strings leaves n empty, which still counts as an
                // exported function below.
                if (name < strBytes.size()) {
                    const char* c = reinterpret_cast<const char*>(strBytes.data() + name);
                    n.assign(c, strnlen(c, strBytes.size() - name));
                }
                if (n != "_init" && n != "_fini") out.exportsCode = true;
            }
        }
    }

    if (!found) return ModuleFileResult::NoSection;
    // A NOBITS section occupies no bytes in the file, so its offset and size describe no data to
    // read.
    if (found->size > kMaxSection || found->type == 8 /* SHT_NOBITS */) return ModuleFileResult::Damaged;
    out.section.resize(static_cast<size_t>(found->size));
    if (!f.Read(found->offset, found->size, out.section.data())) return ModuleFileResult::Damaged;
    if (!ParseTable(out)) {
        // Drops entries parsed before the bad one, so a Damaged result never carries a partial
        // list.
        out.resources.clear();
        return ModuleFileResult::Damaged;
    }
    return ModuleFileResult::Ok;
}

}  // namespace vemo::platform::detail
