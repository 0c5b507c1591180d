// SHGetFileInfoW over the shared MIME database (/usr/share/mime) and the icon theme
// (/usr/share/icons), read as plain files.
#include "Platform/Gdi/FileIcons.h"

#include <sys/stat.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "Platform/Gdi/ImageCodec.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace {

// Turns a file name into a MIME type by its extension, then uses that type string to find a
// description, an icon and a place in an image list. SHGetFileInfoW takes the one lock, has the
// glob and icon-name tables loaded on first use, and calls the helpers while still holding it.
// Icons are looked for in the theme directories first and in this library's own resources last.
// Results, failed ones included, stay in the shared Database for the life of the process, so a
// later query for the same type and size reads no files.
const char* const kMimeDir = "/usr/share/mime";
const char* const kThemes[] = {"/usr/share/icons/Adwaita", "/usr/share/icons/hicolor"};
const char* const kContexts[] = {"mimetypes", "places", "legacy"};

struct Database {
    std::mutex lock;
    bool loaded = false;
    // Keys are lower case and have no dot, so lookups must lower the extension too.
    std::map<std::string, std::string> byExtension;  // "pdf" -> "application/pdf"
    std::map<std::string, std::string> icons, generic;
    // Filled on demand by CommentLocked; an empty string records that a type has no description.
    std::map<std::string, std::string> comments;
    // Cached icons and their places in the system image lists, per type ("" = unknown,
    // "inode/directory" = folder) and size.
    std::map<std::pair<std::string, int>, HICON> cache;
    // Holds -1 for an icon that could not be added.
    std::map<std::pair<std::string, int>, int> index;
    HIMAGELIST small = nullptr, large = nullptr;
};

// Allocated once and never deleted, so it stays usable while other static objects are being
// destroyed at exit.
Database& D() {
    static Database* d = new Database;
    return *d;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The caller holds the lock. The flag is set before reading, so a missing database is not tried
// again: the maps stay empty and every extension counts as unknown.
void LoadLocked() {
    Database& d = D();
    if (d.loaded) return;
    d.loaded = true;
    // "weight:type:glob[:flags]" lines, heaviest first: the first "*.ext" of an extension wins.
    std::ifstream globs(std::string(kMimeDir) + "/globs2");
    std::string line;
    while (std::getline(globs, line)) {
        if (line.empty() || line[0] == '#') continue;
        // For "50:application/pdf:*.pdf" a is 2 and b is 18, giving the type from 3 to 17 and the
        // glob from 19. Without any colon a + 1 wraps to 0, which is harmless because the next
        // test rejects the line.
        const size_t a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        std::string glob = line.substr(b + 1);
        glob = glob.substr(0, glob.find(':'));
        // Accepts a plain "*.ext" with at least one character after the dot; literal names and
        // globs with further wildcards cannot be looked up by extension.
        if (glob.size() < 3 || glob.compare(0, 2, "*.") != 0 || glob.find_first_of("*?[", 2) != std::string::npos) continue;
        // emplace leaves an existing entry alone, which is what lets the earlier line win. Globs
        // that differ only in case share one key.
        d.byExtension.emplace(Lower(glob.substr(2)), line.substr(a + 1, b - a - 1));
    }
    for (auto [file, map] : {std::pair{"/icons", &d.icons}, std::pair{"/generic-icons", &d.generic}}) {
        std::ifstream in(std::string(kMimeDir) + file);
        while (std::getline(in, line)) {
            const size_t c = line.find(':');
            if (c != std::string::npos) map->emplace(line.substr(0, c), line.substr(c + 1));
        }
    }
}

// An empty result means an unknown type. The map is read without locking here, so the caller must
// hold the lock and have called LoadLocked.
std::string TypeOfExtension(const std::string& ext) {
    if (ext.empty()) return std::string();
    auto it = D().byExtension.find(Lower(ext));
    return it == D().byExtension.end() ? std::string() : it->second;
}

// The first <comment> without a language of the type's description.
std::string CommentLocked(const std::string& type) {
    auto it = D().comments.find(type);
    if (it != D().comments.end()) return it->second;
    std::string comment;
    // The type becomes part of a path, so one with ".." or without a slash opens no file and gets
    // an empty description.
    if (type.find("..") == std::string::npos && type.find('/') != std::string::npos) {
        std::ifstream in(std::string(kMimeDir) + "/" + type + ".xml");
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find("<comment>");
            if (at == std::string::npos) continue;
            const size_t end = line.find("</comment>", at);
            // 9 is the length of the opening tag. With the tag at 2 and the closing tag at 23, the
            // text is the 12 characters from 11, such as "PDF document".
            if (end != std::string::npos) comment = line.substr(at + 9, end - at - 9);
            break;
        }
    }
    D().comments[type] = comment;
    return comment;
}

HICON FromPng(const std::vector<unsigned char>& bytes, int side) {
    vemo::platform::gdi::detail::DecodedImage d;
    if (vemo::platform::gdi::detail::DecodePng(bytes.data(), bytes.size(), d) != vemo::platform::gdi::detail::DecodeResult::Ok)
        return nullptr;
    const std::vector<uint8_t> bgra = vemo::platform::gdi::detail::ToBgra(d);
    HICON icon = vemo::platform::gdi::CreateIconFromPixels(bgra.data(), d.width, d.height, static_cast<size_t>(d.width) * 4);
    // A picture of another size is scaled. LR_COPYDELETEORG gives up the original for the copy, so
    // the handle must be replaced; if no copy comes back, the unscaled icon is returned.
    if (icon && (d.width != side || d.height != side)) {
        HICON scaled = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, side, side, LR_COPYDELETEORG));
        if (scaled) icon = scaled;
    }
    return icon;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The theme's picture of the first name that has one at that size.
HICON ThemeIcon(const std::vector<std::string>& names, int side) {
    // Names are the outer loop, so a specific name found in the last theme still beats a more
    // general name in the first.
    for (const std::string& name : names) {
        if (name.empty() || name.find('/') != std::string::npos) continue;
        for (const char* theme : kThemes)
            for (const char* context : kContexts) {
                // For "application-pdf" at 16 the first path tried is
                // /usr/share/icons/Adwaita/16x16/mimetypes/application-pdf.png.
                const std::string path = std::string(theme) + "/" + std::to_string(side) + "x" + std::to_string(side) + "/" +
                                         context + "/" + name + ".png";
                struct stat st {};
                if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
                // A file that does not decode is passed over and the search goes on.
                if (HICON icon = FromPng(ReadFileBytes(path), side)) return icon;
            }
    }
    return nullptr;
}

// The layer's own generic pictures (resources 100..103 of this library).
HICON BuiltIn(bool folder, int side) {
    // An address inside this code identifies the module that contains it, so the resources are
    // found in this library and not in the main program.
    HMODULE self = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&BuiltIn));
    // A document is 100 at 16 pixels and 101 at 32; a folder is 102 and 103.
    const WORD id = static_cast<WORD>(100 + (folder ? 2 : 0) + (side > 16 ? 1 : 0));
    HRSRC r = FindResourceW(self, MAKEINTRESOURCEW(id), L"png");
    if (!r) return nullptr;
    const auto* p = static_cast<const unsigned char*>(LockResource(LoadResource(self, r)));
    return FromPng(std::vector<unsigned char>(p, p + SizeofResource(self, r)), side);
}

// The cache keeps the returned icon, so callers must not destroy it. A null result is cached as
// well.
HICON IconOfTypeLocked(const std::string& type, int side) {
    auto key = std::make_pair(type, side);
    auto it = D().cache.find(key);
    if (it != D().cache.end()) return it->second;
    HICON icon = nullptr;
    const bool folder = type == "inode/directory";
    if (folder) {
        icon = ThemeIcon({"folder", "inode-directory"}, side);
    } else if (!type.empty()) {
        // Candidates run from specific to general. "application/pdf" tries its entry in icons,
        // "application-pdf", its entry in generic, then "application-x-generic".
        std::vector<std::string> names;
        if (auto i = D().icons.find(type); i != D().icons.end()) names.push_back(i->second);
        std::string dashed = type;
        std::replace(dashed.begin(), dashed.end(), '/', '-');
        names.push_back(dashed);
        if (auto g = D().generic.find(type); g != D().generic.end()) names.push_back(g->second);
        names.push_back(type.substr(0, type.find('/')) + "-x-generic");
        icon = ThemeIcon(names, side);
    }
    if (!icon && !folder) icon = ThemeIcon({"text-x-generic", "application-x-generic"}, side);
    if (!icon) icon = BuiltIn(folder, side);
    D().cache[key] = icon;
    return icon;
}

// Adds an icon once per type and size, so repeated queries return the same index and the list does
// not grow.
int SystemIndexLocked(const std::string& type, int side, HICON icon) {
    auto key = std::make_pair(type, side);
    auto it = D().index.find(key);
    if (it != D().index.end()) return it->second;
    HIMAGELIST& list = side == 16 ? D().small : D().large;
    if (!list) list = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, 16, 16);
    const int i = icon ? ImageList_AddIcon(list, icon) : -1;
    D().index[key] = i;
    return i;
}

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(towupper(static_cast<wint_t>(c)));
    return s;
}

// size must be at least 1, since size - 1 would wrap at 0. Longer text is cut: a buffer of 80
// takes 79 characters and the terminator.
void CopyText(const std::wstring& text, WCHAR* out, size_t size) {
    const size_t n = std::min(text.size(), size - 1);
    std::copy(text.begin(), text.begin() + static_cast<long>(n), out);
    out[n] = 0;
}

}  // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
    if (!path || (flags & SHGFI_PIDL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool folder = false;
    // Here the file system is not asked about the path; the name and the given attributes decide.
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } else {
        struct stat st {};
        if (stat(vemo::platform::NativePath(path).c_str(), &st) != 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        folder = S_ISDIR(st.st_mode);
    }
    const LPCWSTR dot = PathFindExtensionW(path);
    const std::wstring ext = dot && *dot ? std::wstring(dot + 1) : std::wstring();
    const int side = (flags & SHGFI_SMALLICON) ? 16 : 32;

    // Held until return because the helpers read and fill the shared maps without locking. The
    // mutex is not recursive, so none of them may take it.
    std::lock_guard<std::mutex> g(D().lock);
    LoadLocked();
    const std::string type = folder ? "inode/directory" : TypeOfExtension(vemo::text::WideToUtf8(ext));
    if (info && size >= sizeof(SHFILEINFOW)) {
        if (flags & SHGFI_DISPLAYNAME) CopyText(PathFindFileNameW(path), info->szDisplayName, MAX_PATH);
        if (flags & SHGFI_TYPENAME) {
            // A known type without a description falls through to the extension form too, and a
            // name without an extension becomes plain "File".
            std::wstring name;
            if (folder) name = L"File folder";
            else if (!type.empty() && !CommentLocked(type).empty()) name = vemo::text::Utf8ToWide(CommentLocked(type));
            else name = ext.empty() ? L"File" : Upper(ext) + L" File";
            CopyText(name, info->szTypeName, 80);
        }
        if (flags & SHGFI_ATTRIBUTES) info->dwAttributes = 0;
    }
    // Queries for names alone end here and load no icon.
    if (!(flags & (SHGFI_ICON | SHGFI_SYSICONINDEX))) return 1;
    HICON icon = IconOfTypeLocked(type, side);
    if (!icon) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (info && size >= sizeof(SHFILEINFOW)) {
        // The caller destroys its icon, so it gets a copy and the cached one stays valid.
        if (flags & SHGFI_ICON) info->hIcon = CopyIcon(icon);
        if (flags & SHGFI_SYSICONINDEX) info->iIcon = SystemIndexLocked(type, side, icon);
    }
    if (flags & SHGFI_SYSICONINDEX) {
        // Without a usable info there is nowhere to put the index, but the call still creates the
        // list that is returned next.
        if (!info || size < sizeof(SHFILEINFOW)) SystemIndexLocked(type, side, icon);
        // The list is shared by later calls and remains owned by the Database.
        return reinterpret_cast<DWORD_PTR>(side == 16 ? D().small : D().large);
    }
    return 1;
}
