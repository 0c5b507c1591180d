/*
 * Files parsed resources by kind and id, and fetches the raw bytes of pack items from a folder, a
 * zip package or a module already in the process. AddResource passes the holder to Parse, where
 * images and GIFs take a share of its reader, so they can still read after the holder is gone.
 * CResPackReader picks the source by pack type in Read. Zip reads go on to a process-wide
 * CFileHandleHolder, which exists while some reader is counted and lets readers share open
 * packages. The locks nest in one order, the reader's first and then the package holder's.
 */
#include "Code/PaneWorks/ResHolder.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include "Code/PaneWorks/EngineLog.h"
#include "Code/PaneWorks/ResImage.h"
#include "Code/PaneWorks/ValueText.h"
#include "Platform/System/Path.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/Unicode.h"

namespace Oru {

EResKind ResKindFromName(const std::wstring& name) {
    static const struct {
        const wchar_t* name;
        EResKind kind;
    } kKinds[] = {{L"Color", RESKIND_COLOR}, {L"String", RESKIND_STRING}, {L"Font", RESKIND_FONT},
                  {L"Image", RESKIND_IMAGE}, {L"GifImage", RESKIND_GIF}};
    for (const auto& k : kKinds)
        if (EqualsNoCase(name, k.name)) return k.kind;
    return RESKIND_NONE;
}

std::wstring GetExeFolder() {
    std::wstring dir = vemo::platform::ExecutableDir();
    if (dir.empty() || (dir.back() != L'/' && dir.back() != L'\\')) dir += L'/';
    return dir;
}

std::wstring PackLocation(const std::wstring& path) {
    if (path.find(L':') != std::wstring::npos || (!path.empty() && path[0] == L'/')) return path;
    return GetExeFolder() + path;
}

// ---- process-wide open packages ------------------------------------------------------------

namespace {

// Item names of a zip package as compared: separators as "/", letters upper-cased.
std::wstring FoldItemName(const std::wstring& name) {
    // Folded one character at a time, so "Img\Ok.png" becomes "IMG/OK.PNG". IndexItems and ReadZip
    // both go through here; folding on one side alone would make lookups miss.
    std::wstring out;
    out.reserve(name.size());
    for (wchar_t ch : name) out += ch == L'\\' ? L'/' : vemo::text::ToUpperChar(ch);
    return out;
}

// A null file marks a package that failed to open. The positions in items belong to this file's
// handle and mean nothing for another.
struct SZipPack {
    unzFile file = nullptr;
    std::unordered_map<std::wstring, unz64_file_pos> items;  // by folded name; the first wins
};

}  // namespace

// Every zip package opened so far, by pack path (exactly as written); an entry without a
// file failed to open and is not tried again. Exists while some pack reader does.
class CFileHandleHolder {
public:
    static void AddRef() {
        std::lock_guard<std::mutex> g(Lock());
        if (!Instance()) Instance() = new CFileHandleHolder;
        ++Count();
    }
    static void Release() {
        std::lock_guard<std::mutex> g(Lock());
        // The last reader closes the packages and also forgets the failed ones, so a later reader
        // tries those afresh.
        if (--Count() == 0) {
            delete Instance();
            Instance() = nullptr;
        }
    }
    static bool AnyOpen() {
        std::lock_guard<std::mutex> g(Lock());
        return Instance() && !Instance()->m_zips.empty();
    }
    // Under the returned lock: the pack's zip package, opened on first request.
    static SZipPack* GetZip(const std::wstring& packPath, std::unique_lock<std::mutex>& held) {
        // The lock goes back to the caller and has to be kept while the package is used: a minizip
        // handle has a single current item, so two threads reading through it would disturb each
        // other. It covers the returned pointer too, since Release deletes the map under the same
        // lock.
        held = std::unique_lock<std::mutex>(Lock());
        CFileHandleHolder* self = Instance();
        if (!self) return nullptr;
        auto it = self->m_zips.find(packPath);
        if (it == self->m_zips.end()) {
            SZipPack pack;
            const std::string file = vemo::platform::NativePath(PackLocation(packPath));
            pack.file = unzOpen64(file.c_str());
            if (!pack.file) {
                EngineLog(L"ResHolder", L"Oru::CFileHandleHolder::GetZip", __LINE__, 3, L"Unzip File %s Failed",
                          packPath.c_str());
            } else {
                IndexItems(pack);
            }
            // Filed even when opening failed, which is what stops the next call from trying and
            // logging again.
            it = self->m_zips.emplace(packPath, std::move(pack)).first;
        }
        return it->second.file ? &it->second : nullptr;
    }

private:
    ~CFileHandleHolder() {
        for (auto& [path, pack] : m_zips)
            if (pack.file) unzClose(pack.file);
    }

    static void IndexItems(SZipPack& pack) {
        // Walks the package directory once and notes where the items are, so ReadZip can jump to
        // one without searching the directory again.
        for (int rc = unzGoToFirstFile(pack.file); rc == UNZ_OK; rc = unzGoToNextFile(pack.file)) {
            unz_file_info64 info;
            char name[4096];
            if (unzGetCurrentFileInfo64(pack.file, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
                continue;
            // minizip ends the name with a zero only when it fits the buffer, so the length is
            // capped at the buffer's size.
            const std::string_view raw(name, strnlen(name, sizeof(name)));
            // Bit 11: the name is UTF-8; otherwise it is in the ANSI code page.
            const std::wstring wide = (info.flag & 0x800) ? vemo::text::Utf8ToWide(raw) : vemo::text::AnsiToWide(raw);
            unz64_file_pos pos;
            if (unzGetFilePos64(pack.file, &pos) == UNZ_OK) pack.items.emplace(FoldItemName(wide), pos);
        }
    }

    // Made once and not destroyed, so a reader released during program exit still finds a valid
    // mutex.
    static std::mutex& Lock() {
        static std::mutex* m = new std::mutex;
        return *m;
    }
    static CFileHandleHolder*& Instance() {
        static CFileHandleHolder* p = nullptr;
        return p;
    }
    static int& Count() {
        static int n = 0;
        return n;
    }

    std::map<std::wstring, SZipPack> m_zips;
};

bool PackFilesOpen() { return CFileHandleHolder::AnyOpen(); }

// ---- pack reader ---------------------------------------------------------------------------

CResPackReader::CResPackReader() { CFileHandleHolder::AddRef(); }
CResPackReader::~CResPackReader() { CFileHandleHolder::Release(); }

// Takes effect on the next Read, also for images that already share this reader. Neither path nor
// type is checked here; an unknown type shows up as Read returning false.
void CResPackReader::SetPack(const std::wstring& path, int type) {
    std::lock_guard<std::mutex> g(m_lock);
    m_path = path;
    m_type = type;
}

// The lock is held for the whole read, so SetPack cannot change the path halfway. After false the
// content of out means nothing, since a folder read can fail once the vector is sized.
bool CResPackReader::Read(const std::wstring& item, std::vector<BYTE>& out) {
    std::lock_guard<std::mutex> g(m_lock);
    switch (m_type) {
    case 0: return ReadFolder(item, out);
    case 1: return ReadZip(item, out);
    case 2: return ReadModule(item, out);
    default: return false;
    }
}

namespace {

// Whether a relative item stays below its folder: no "..", not absolute, no drive.
bool StaysBelow(const std::wstring& item) {
    if (item.empty() || item[0] == L'/' || item[0] == L'\\' || item.find(L':') != std::wstring::npos) return false;
    // Folding first makes "a\..\b" and "a/../b" split alike. Only a whole part equal to ".." is
    // refused, so "a..b.png" passes.
    for (const std::wstring& part : SplitText(FoldItemName(item), L'/'))
        if (part == L"..") return false;
    return true;
}

}  // namespace

bool CResPackReader::ReadFolder(const std::wstring& item, std::vector<BYTE>& out) {
    std::wstring dir = PackLocation(m_path);
    if (dir.empty() || (dir.back() != L'\\' && dir.back() != L'/')) dir += L'\\';
    const std::wstring full = dir + item;
    const std::string native = vemo::platform::NativePath(full);
    std::error_code ec;
    if (!StaysBelow(item) || !std::filesystem::exists(native, ec)) {
        EngineLog(L"ResHolder", L"Oru::CResHolder::GetBuff", __LINE__, 3, L" <%s> not exist", full.c_str());
        return false;
    }
    FILE* f = std::fopen(native.c_str(), "rbe");
    if (!f) return false;
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    if (std::fseek(f, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(f);
    // An empty file counts as a failure, as does one whose size cannot be told (ftell gives -1).
    if (size <= 0 || static_cast<unsigned long>(size) > 0xFFFFFFFFul) return false;
    std::rewind(f);
    try {
        out.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (std::fread(out.data(), 1, out.size(), f) != out.size()) {
        EngineLog(L"ResHolder", L"Oru::CResHolder::GetBuff", __LINE__, 3, L"read file failed %s", full.c_str());
        return false;
    }
    return true;
}

bool CResPackReader::ReadZip(const std::wstring& item, std::vector<BYTE>& out) {
    std::unique_lock<std::mutex> held;
    SZipPack* zip = CFileHandleHolder::GetZip(m_path, held);
    if (!zip) return false;
    auto it = zip->items.find(FoldItemName(item));
    if (it == zip->items.end() || unzGoToFilePos64(zip->file, &it->second) != UNZ_OK) {
        EngineLog(L"ResHolder", L"Oru::CResHolder::GetBuff", __LINE__, 3, L"No Unzip File Item %s ", item.c_str());
        return false;
    }
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip->file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // The declared size is checked before any memory is taken for it.
    if (info.uncompressed_size > kMaxPackItemBytes) return false;
    try {
        out.assign(static_cast<size_t>(info.uncompressed_size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (unzOpenCurrentFile(zip->file) != UNZ_OK) return false;
    size_t done = 0;
    bool ok = true;
    while (done < out.size()) {
        // Asked for in pieces of at most 1 MiB: an item of 2,500,000 bytes takes requests of
        // 1,048,576, 1,048,576 and 402,848 bytes when each is filled.
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(out.size() - done, 1u << 20));
        const int n = unzReadCurrentFile(zip->file, out.data() + done, chunk);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Data beyond the declared size, or a wrong checksum, is damage.
    BYTE extra;
    if (ok && unzReadCurrentFile(zip->file, &extra, 1) != 0) ok = false;
    // Called after a failed read too, since the item has to be closed before the next one is
    // opened. minizip reports a checksum mismatch here, once all the data was read, so its result
    // counts.
    if (unzCloseCurrentFile(zip->file) != UNZ_OK) ok = false;
    if (!ok) out.clear();
    return ok;
}

bool CResPackReader::ReadModule(const std::wstring& item, std::vector<BYTE>& out) {
    // The module named by the pack, when it is one already in the process.
    const std::wstring location = PackLocation(m_path);
    std::error_code ec;
    auto canonical = [&](const std::wstring& p) {
        return std::filesystem::weakly_canonical(vemo::platform::NativePath(p), ec);
    };
    const auto wanted = canonical(location);
    HMODULE module = nullptr;
    if (wanted == canonical(vemo::platform::ExecutablePath())) {
        module = GetModuleHandleW(nullptr);
    } else if (HMODULE candidate = GetModuleHandleW(location.c_str())) {
        // A handle found by name counts only if the file behind it is the wanted one.
        if (canonical(vemo::platform::ModuleOfAddress(candidate)) == wanted) module = candidate;
    }
    if (!module) return false;

    // Leading bars are skipped: "12|PNG" and "|12|PNG" both give id 12 and type "png". Without a
    // second part the type stays empty and the item is refused. An id of 70000 is cut to 4464.
    size_t start = item.find_first_not_of(L'|');
    if (start == std::wstring::npos) return false;
    const size_t bar = item.find(L'|', start);
    const WORD id = static_cast<WORD>(ReadDecimal(item.substr(start, bar - start)) & 0xFFFF);
    const std::wstring type = bar == std::wstring::npos ? std::wstring() : LowerText(item.substr(bar + 1));
    if (type.empty()) return false;
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), type.c_str());
    if (!res) return false;
    const DWORD size = SizeofResource(module, res);
    HGLOBAL data = LoadResource(module, res);
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(data));
    if (!bytes || size == 0) return false;
    out.assign(bytes, bytes + size);
    FreeResource(data);
    return true;
}

// ---- holder --------------------------------------------------------------------------------

CResHolder::CResHolder() : m_reader(std::make_shared<CResPackReader>()) {}
CResHolder::~CResHolder() = default;

// The kinds have separate maps, so a colour and a font may share an id. Replacing an entry drops
// the holder's reference only; whoever fetched the earlier object through a getter keeps it alive.
bool CResHolder::AddResource(EResKind kind, int id, const wchar_t* value) {
    switch (kind) {
    case RESKIND_COLOR: {
        auto c = CUIObjPool<CResColor>::Create();
        c->Parse(id, value, this);
        m_colors[id] = c;
        return true;
    }
    case RESKIND_STRING: {
        auto s = NewResString();
        s->SetText(id, value ? value : L"");
        m_strings[id] = s;
        return true;
    }
    case RESKIND_FONT: {
        auto f = CUIObjPool<CResFont>::Create();
        f->Parse(id, value, this);
        m_fonts[id] = f;
        return true;
    }
    case RESKIND_IMAGE: {
        auto img = CUIObjPool<CResImage>::Create();
        img->Parse(id, value, this);
        m_images[id] = img;
        return true;
    }
    case RESKIND_GIF: {
        auto gif = CUIObjPool<CResGifImage>::Create();
        gif->Parse(id, value, this);
        m_gifs[id] = gif;
        return true;
    }
    default: return false;
    }
}

bool CResHolder::AddResource(const std::wstring& kindName, const std::wstring& idText, const wchar_t* value) {
    return AddResource(ResKindFromName(kindName), ReadDecimal(idText), value);
}

namespace {
template <class M, class P>
bool Find(const M& map, int id, P& out) {
    auto it = map.find(id);
    if (it == map.end()) return false;
    out = it->second;
    return true;
}
}  // namespace

bool CResHolder::GetColor(int id, std::shared_ptr<CResColor>& out) const { return Find(m_colors, id, out); }
bool CResHolder::GetString(int id, std::shared_ptr<CResString>& out) const { return Find(m_strings, id, out); }
bool CResHolder::GetFont(int id, std::shared_ptr<CResFont>& out) const { return Find(m_fonts, id, out); }
bool CResHolder::GetImage(int id, std::shared_ptr<CResImage>& out) const { return Find(m_images, id, out); }
bool CResHolder::GetGifImage(int id, std::shared_ptr<CResGifImage>& out) const { return Find(m_gifs, id, out); }

// Read into a vector of its own first, so a failed read leaves the previous item's bytes in place.
// Callers need the reported length, as the buffer itself can be larger.
bool CResHolder::GetBuff(const std::wstring& item, const BYTE** bytes, size_t* length) {
    std::vector<BYTE> data;
    if (!m_reader->Read(item, data)) return false;
    if (!ReserveBuffer(data.size())) return false;
    std::copy(data.begin(), data.end(), m_buffer.begin());
    if (bytes) *bytes = m_buffer.data();
    if (length) *length = data.size();
    return true;
}

// The buffer does not shrink to the request: after 500 bytes, a request for 200 keeps 500 and
// clears the first 200. Growing may move it, which ends earlier pointers, and running out of
// memory empties it.
bool CResHolder::ReserveBuffer(size_t n) {
    try {
        if (m_buffer.size() < n) m_buffer.resize(n);
    } catch (const std::bad_alloc&) {
        m_buffer.clear();
        m_buffer.shrink_to_fit();
        return false;
    }
    std::fill(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(n), 0);
    return true;
}

}  // namespace Oru
