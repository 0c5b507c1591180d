/*
 * Forwards calls to entries looked up by name in a module that is loaded at run time. Each public
 * function asks Loaded() for the shared table of entry pointers, tests its own pointer, and either
 * calls through it or gives a fixed fallback. Whichever function comes first pays for the loading;
 * later calls just read the table.
 */
#include "Code/VemoLumio/Services/LateServices.h"

#include <cstdio>
#include <mutex>

namespace vemo::lumio {
namespace {

struct Services {
    VemoLumioRegisterReaderControlEntry registerReaderControl = nullptr;
    VemoLumioHostBookEntry hostBook = nullptr;
    VemoLumioDocumentDoiEntry documentDoi = nullptr;
    VemoLumioDocumentTitleEntry documentTitle = nullptr;
    VemoLumioCheckConnectionEntry checkConnection = nullptr;
};

// Threads that arrive during the loading wait in call_once for the finished table. A failed load
// returns normally from the lambda and so counts as done: the pointers stay null and no later call
// tries again.
const Services& Loaded() {
    static Services services;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE module = LoadLibraryW(L"VemoLumioServices");
        if (!module) {
            std::fprintf(stderr, "VemoLumio: the module VemoLumioServices cannot be loaded (error %lu)\n",
                         static_cast<unsigned long>(GetLastError()));
            std::fflush(stderr);
            return;
        }
        // GetProcAddress gives null for a name the module does not export, so one absent entry
        // disables one call and leaves the others working.
        services.registerReaderControl = reinterpret_cast<VemoLumioRegisterReaderControlEntry>(
            GetProcAddress(module, "VemoLumioRegisterReaderControl"));
        services.hostBook = reinterpret_cast<VemoLumioHostBookEntry>(GetProcAddress(module, "VemoLumioHostBook"));
        services.documentDoi = reinterpret_cast<VemoLumioDocumentDoiEntry>(GetProcAddress(module, "VemoLumioDocumentDoi"));
        services.documentTitle =
            reinterpret_cast<VemoLumioDocumentTitleEntry>(GetProcAddress(module, "VemoLumioDocumentTitle"));
        services.checkConnection =
            reinterpret_cast<VemoLumioCheckConnectionEntry>(GetProcAddress(module, "VemoLumioCheckConnection"));
    });
    return services;
}

}  // namespace

bool LateRegisterReaderControl() {
    const auto entry = Loaded().registerReaderControl;
    return entry && entry();
}

IHostBook* LateHostBook() {
    const auto entry = Loaded().hostBook;
    return entry ? entry() : nullptr;
}

std::wstring LateDocumentDoi(const std::wstring& path) {
    std::wstring doi;
    if (const auto entry = Loaded().documentDoi) entry(path, &doi);
    return doi;
}

std::wstring LateDocumentTitle(const std::wstring& path) {
    std::wstring title;
    if (const auto entry = Loaded().documentTitle) entry(path, &title);
    return title;
}

BOOL LateCheckConnection(const wchar_t* url, DWORD flags, DWORD reserved) {
    if (const auto entry = Loaded().checkConnection) return entry(url, flags, reserved);
    // Set by hand, because a caller that reads GetLastError after FALSE would otherwise find an
    // unrelated earlier code.
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
}

}  // namespace vemo::lumio
