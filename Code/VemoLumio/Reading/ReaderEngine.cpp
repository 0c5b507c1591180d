/*
 * Answers whether a file is of a reading type and whether the engine opens it, sends the engine
 * its settings, and calls the reader control by dispatch id. The engine work goes through one
 * short-lived object that loads the libraries, hands out entries by ordinal and frees the
 * libraries when its scope ends, so entries and document handles must be finished with before
 * then. A missing engine or entry shows as a null entry pointer, which the callers test before
 * use. The last function puts links into the same folder that the loader reads.
 */
#include "Code/VemoLumio/Reading/ReaderEngine.h"

#include <cwctype>
#include <filesystem>

#include "Common/Log/CxLog.h"
#include "Header/Leafscan/LeafscanEntries.h"
#include "Platform/System/CaughtException.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"

const wchar_t* const kReaderDocumentTypes[5] = {L".pdf", L".dov", L".dovx", L".dovp", L".dove"};

namespace {

// The engine's libraries, loaded in this order; freed engine first, then the others in their
// loading order.
struct EngineLibraries {
    HMODULE eay = nullptr, pixmill = nullptr, freetype = nullptr, engine = nullptr;

    EngineLibraries() {
        const std::wstring dir = ReaderEngineFolder();
        eay = LoadLibraryW((dir + L"libeay32").c_str());
        pixmill = LoadLibraryW((dir + L"Pixmill").c_str());
        freetype = LoadLibraryW((dir + L"freetype").c_str());
        engine = LoadLibraryW((dir + L"Leafscan").c_str());
    }
    ~EngineLibraries() {
        // Freed first, the engine can still reach the other three libraries while it unloads.
        for (HMODULE m : {engine, eay, pixmill, freetype})
            if (m) FreeLibrary(m);
    }
    // A copy would free the same four module handles a second time.
    EngineLibraries(const EngineLibraries&) = delete;
    EngineLibraries& operator=(const EngineLibraries&) = delete;

    template <class F>
    F Entry(WORD ordinal) const {
        return engine ? reinterpret_cast<F>(GetProcAddress(engine, MAKEINTRESOURCEA(ordinal))) : nullptr;
    }
};

}  // namespace

std::wstring GetLowerCaseExtension(const std::wstring& path) {
    const wchar_t* ext = PathFindExtensionW(path.c_str());
    std::wstring out = ext ? ext : L"";
    // The dot counts: ".dovx" is 5 characters and passes, ".dovxbackup" is 11 and is answered as
    // no extension.
    if (out.size() > 9) return L"";
    for (wchar_t& c : out) c = vemo::text::ToLowerChar(c);
    return out;
}

bool IsSupportedFullTextExtension(const std::wstring& path) {
    const std::wstring ext = GetLowerCaseExtension(path);
    if (ext.empty()) return false;
    for (const wchar_t* t : kReaderDocumentTypes)
        if (ext == t) return true;
    return false;
}

int CheckDocumentType(const std::wstring& path, int* supported) {
    int dummy = 0;
    int& out = supported ? *supported : dummy;
    // Type and opening are reported apart: a ".pdf" that the engine refuses leaves *supported at 1
    // and gives the result 0.
    out = 1;
    if (!IsSupportedFullTextExtension(path)) {
        out = 0;
        return 0;
    }
    // Declared outside the try block, so the engine is still loaded while the handler below reads
    // what it threw.
    EngineLibraries libs;
    auto openAnsi = libs.Entry<PFN_LeafscanOpenAnsi>(kLeafscanOpenAnsi);
    if (!openAnsi) return 1;
    auto close = libs.Entry<PFN_LeafscanClose>(kLeafscanClose);
    try {
        // The ANSI entry is tried first; a path that the code page cannot express may fail there
        // and gets its second chance as wide text.
        const std::string ansi = vemo::text::WideToAnsi(path);
        if (LeafscanHandle h = openAnsi(ansi.c_str())) {
            if (close) close(h);
            return 1;
        }
        auto openWide = libs.Entry<PFN_LeafscanOpenWide>(kLeafscanOpenWide);
        if (!openWide) return 0;
        if (LeafscanHandle h = openWide(path.c_str())) {
            if (close) close(h);
            return 1;
        }
    } catch (...) {
        // Anything the engine library throws stops at this boundary: the file counts as not
        // openable, which the caller answers like any file the engine refuses.
        CXLOG_WARN(L"the reading engine failed on %s: %s", path.c_str(), vemo::platform::CaughtExceptionText().c_str());
    }
    return 0;
}

std::wstring ReaderEngineFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, folder))) return L"";
    return std::wstring(folder) + L"\\Ostar\\Bin\\";
}

bool SetReaderEngineBackground(COLORREF colour) {
    // When the process already holds these libraries, LoadLibrary only raises their count, so the
    // setting reaches the copy in use.
    EngineLibraries libs;
    auto set = libs.Entry<PFN_LeafscanBackground>(kLeafscanBackground);
    if (!set) return false;
    set(colour);
    return true;
}

bool SetReaderEngineOption(const char* name, int value) {
    EngineLibraries libs;
    auto set = libs.Entry<PFN_LeafscanOption>(kLeafscanOption);
    if (!set || !name) return false;
    set(name, value);
    return true;
}

HRESULT CallReader(IDispatch* reader, DISPID id, std::vector<VARIANT> args, VARIANT* result, WORD flags) {
    HRESULT hr = E_POINTER;
    if (reader) {
        // IDispatch takes its arguments last to first: (a, b, c) is passed as {c, b, a}. The
        // copies are shallow and share their strings with args.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID named = DISPID_PROPERTYPUT;
        const bool put = flags == DISPATCH_PROPERTYPUT;
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), put ? &named : nullptr,
                          static_cast<UINT>(reversed.size()), put ? 1u : 0u};
        hr = reader->Invoke(id, IID_IUnknown, 0, flags, &params, result, nullptr, nullptr);
    }
    // Runs even without a reader, so callers hand over their BSTRs for good. Objects passed as
    // arguments stay the caller's to release.
    for (VARIANT& v : args)
        if (v.vt == VT_BSTR) VariantClear(&v);
    return hr;
}

bool IsReadableFile(const std::wstring& path) {
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Sharing is for reading alone, so a file that another handle has open for writing counts as
    // not readable.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

namespace vemo::lumio {

bool InstallReaderEngine(const std::wstring& from) {
    namespace fs = std::filesystem;
    const fs::path source = vemo::platform::NativePath(from.empty() ? vemo::platform::ExecutableDir() : from);
    const fs::path target = vemo::platform::NativePath(ReaderEngineFolder());
    std::error_code ec;
    fs::create_directories(target, ec);
    for (const char* name : {"Pixmill.so", "Leafscan.so"}) {
        const fs::path link = target / name;
        // A link left by an earlier call would make the new one fail. The removal's own error is
        // overwritten, so the test below sees the link's result.
        fs::remove(link, ec);
        fs::create_symlink(fs::absolute(source / name, ec), link, ec);
        if (ec) return false;
    }
    return true;
}

}  // namespace vemo::lumio
