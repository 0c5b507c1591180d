// host-rsrc: the resources of a module file, read as data (the module is never loaded).
//
//   host-rsrc list MODULE           one line per resource: TYPE<TAB>ID<TAB>LANG<TAB>SIZE
//   host-rsrc get MODULE TYPE ID    the resource's bytes to standard output
//
// Types and ids are numbers or names (names compared without case; the standard type names
// such as RCDATA or HTML stand for their numbers). Exit 0, 1 when the
// module has no such resource (or none at all; the reason goes to standard error), 2 for bad
// arguments.

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/Unicode.h"

namespace {

std::string Shown(const std::wstring& key) {
    return vemo::text::WideToUtf8(!key.empty() && key[0] == L'#' ? key.substr(1) : key);
}

// A number as an id, anything else as a name.
LPCWSTR Argument(const std::wstring& text) {
    if (!text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos)
        return MAKEINTRESOURCEW(std::wcstoul(text.c_str(), nullptr, 10));
    return text.c_str();
}

// The standard types by their names (RCDATA, HTML, ...) are their numbers.
LPCWSTR TypeArgument(const std::wstring& text) {
    static const struct {
        const wchar_t* name;
        WORD id;
    } kTypes[] = {{L"CURSOR", 1},  {L"BITMAP", 2},        {L"ICON", 3},        {L"MENU", 4},
                  {L"DIALOG", 5},  {L"STRING", 6},        {L"ACCELERATOR", 9}, {L"ACCELERATORS", 9},
                  {L"RCDATA", 10}, {L"GROUP_CURSOR", 12}, {L"GROUP_ICON", 14}, {L"VERSION", 16},
                  {L"HTML", 23}};
    for (const auto& t : kTypes)
        if (!wcscasecmp(t.name, text.c_str())) return MAKEINTRESOURCEW(t.id);
    return Argument(text);
}

const char* Reason(DWORD error) {
    switch (error) {
        case ERROR_MOD_NOT_FOUND: return "no such module";
        case ERROR_BAD_EXE_FORMAT: return "not a module";
        case ERROR_RESOURCE_DATA_NOT_FOUND: return "no resources";
        case ERROR_RESOURCE_TYPE_NOT_FOUND: return "no resource of that type";
        default: return "no such resource";
    }
}

}  // namespace

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-rsrc list MODULE\n"
    "       host-rsrc get MODULE TYPE ID\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const bool list = argc == 3 && !std::strcmp(argv[1], "list");
    const bool get = argc == 5 && !std::strcmp(argv[1], "get");
    if (!list && !get) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::wstring path = vemo::platform::WidePath(argv[2]);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        std::fprintf(stderr, "%s: %s\n", argv[2], Reason(GetLastError()));
        return 1;
    }
    if (list) {
        std::vector<vemo::platform::ResourceInfo> all;
        if (!vemo::platform::ListResources(module, all)) {
            std::fprintf(stderr, "%s: %s\n", argv[2], Reason(GetLastError()));
            return 1;
        }
        for (const auto& r : all)
            std::printf("%s\t%s\t%u\t%lu\n", Shown(r.type).c_str(), Shown(r.name).c_str(), r.language,
                        static_cast<unsigned long>(r.size));
        return 0;
    }
    const std::wstring type = vemo::text::Utf8ToWide(argv[3]), id = vemo::text::Utf8ToWide(argv[4]);
    HRSRC r = FindResourceW(module, Argument(id), TypeArgument(type));
    if (!r) {
        std::fprintf(stderr, "%s: %s %s: %s\n", argv[2], argv[3], argv[4], Reason(GetLastError()));
        return 1;
    }
    const DWORD size = SizeofResource(module, r);
    const void* data = LockResource(LoadResource(module, r));
    if (size && std::fwrite(data, 1, size, stdout) != size) return 1;
    FreeLibrary(module);
    return 0;
}
