// A stand-in reader engine for the type check's tests: its entry 4 (ANSI path) never opens
// anything, its wide-path entry opens files whose name holds "open", and every load, unload
// and entry call is appended as a line to the file VEMO_FAKE_ENGINE_LOG names. A file whose
// name holds "throw" makes the wide entry raise a fault.

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "Platform/System/Resource.h"

namespace {

void Note(const char* what) {
    const char* log = std::getenv("VEMO_FAKE_ENGINE_LOG");
    if (!log) return;
    if (FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

struct LoadMark {
    LoadMark() { Note("load"); }
    ~LoadMark() { Note("unload"); }
} g_mark;

int g_handle = 0;

}  // namespace

VEMO_ORDINAL_EXPORT(4)(const char*)->void* {
    Note("open-ansi");
    return nullptr;
}

VEMO_ORDINAL_EXPORT(143)(const wchar_t* path)->void* {
    Note("open-wide");
    if (path && std::wcsstr(path, L"throw")) throw std::runtime_error("engine fault");
    return path && std::wcsstr(path, L"open") ? &g_handle : nullptr;
}

VEMO_ORDINAL_EXPORT(7)(void* h)->void { Note(h == &g_handle ? "close" : "close-unknown"); }
