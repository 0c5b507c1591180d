// Pictures of page areas through the reader engine, the image encoder of a file name and GUID
// texts (Header/Marginalia/PageSnapshot.h).

#include "Header/Marginalia/PageSnapshot.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <vector>

#include "Header/Leafscan/LeafscanEntries.h"
#include "Code/Marginalia/NoteMessages.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Windows.h"

namespace {

// The engine's libraries for one call: loaded in order, freed engine first, then the others.
struct Engine {
    HMODULE libs[3] = {nullptr, nullptr, nullptr};
    HMODULE leafscan = nullptr;

    Engine() {
        wchar_t folder[MAX_PATH] = {};
        // Without the folder all handles stay null, and Entry then answers null for every ordinal.
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, folder))) return;
        const std::wstring root = folder;
        const wchar_t* names[3] = {L"\\Ostar\\Bin\\libeay32", L"\\Ostar\\Bin\\Pixmill", L"\\Ostar\\Bin\\freetype"};
        // The names have no extension, so LoadLibraryW adds ".dll". A library that fails to load
        // leaves a null and the loop goes on; callers judge the engine by `leafscan` alone.
        for (int i = 0; i < 3; ++i) libs[i] = LoadLibraryW((root + names[i]).c_str());
        leafscan = LoadLibraryW((root + L"\\Ostar\\Bin\\Leafscan").c_str());
    }
    ~Engine() {
        if (leafscan) FreeLibrary(leafscan);
        for (HMODULE m : libs)
            if (m) FreeLibrary(m);
    }
    // A copy would free the same library handles a second time.
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    template <typename F>
    F Entry(WORD ordinal) const {
        // The entry is looked up by number, and null comes back when the library lacks it, so each
        // caller tests the pointer first. Nothing checks that F fits the ordinal; the call site
        // must pair them correctly.
        return leafscan ? reinterpret_cast<F>(GetProcAddress(leafscan, MAKEINTRESOURCEA(ordinal))) : nullptr;
    }
};

// GDI+ for one call.
struct GdiPlusSession {
    ULONG_PTR token = 0;
    // Shutdown may only follow a startup that succeeded, so the destructor looks at this flag and
    // not at the token.
    bool started = false;
    GdiPlusSession() {
        Gdiplus::GdiplusStartupInput input;
        started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiPlusSession() {
        if (started) Gdiplus::GdiplusShutdown(token);
    }
};

void Log(const std::wstring& what) { LogErrorText(L"PageSnapshot", L"RenderPageAreaToBmp", 0, what); }

// Draws the opened document's area into a new bitmap and saves it; false when nothing was written.
bool DrawAndSave(const Engine& engine, LeafscanHandle doc, const std::wstring& bmpPath, int page, int x, int y, int width,
                 int height) {
    auto draw = engine.Entry<PFN_LeafscanDrawArea>(kLeafscanDrawArea);
    if (!draw) return false;
    // The page size entry is optional. With it the area is cut to the page; without it only the
    // size limits further down apply.
    if (auto size = engine.Entry<PFN_LeafscanPageSize>(kLeafscanPageSize)) {
        int pw = 0, ph = 0;
        if (!size(doc, page, &pw, &ph)) {
            Log(L"page " + std::to_wstring(page) + L" is not in the document");
            return false;
        }
        // The area cut to the page.
        const long long left = std::max(0, x), top = std::max(0, y);
        // Summed in 64 bits so that a large x plus width cannot overflow. With x = -10, width =
        // 100 and a page 595 wide, left is 0 and right is 90, which leaves a width of 90.
        const long long right = std::min<long long>(static_cast<long long>(x) + width, pw);
        const long long bottom = std::min<long long>(static_cast<long long>(y) + height, ph);
        // An area starting at x = 700 on a page 595 wide gives left 700 and right 595, so nothing
        // is left to draw.
        if (right <= left || bottom <= top) {
            Log(L"the area lies off the page");
            return false;
        }
        x = static_cast<int>(left), y = static_cast<int>(top);
        width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);
    } else if (width > 32767 || height > 32767 || static_cast<long long>(width) * height > 64LL * 1024 * 1024) {
        // Each side may be at most 32767 and the whole at most 64 * 1024 * 1024 pixels: 8192 by
        // 8192 just passes, 8192 by 8193 does not.
        Log(L"the area is too large");
        return false;
    }
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Made to match the screen and not `mem`: a new memory DC holds a monochrome bitmap, and one
    // made to match it would be monochrome too.
    HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
    if (screen) ReleaseDC(nullptr, screen);
    bool saved = false;
    if (mem && bmp) {
        HGDIOBJ old = SelectObject(mem, bmp);
        // Shifts the drawing so that the point (x, y) lands on the bitmap's pixel (0, 0); the
        // bitmap is only as large as the area.
        SetViewportOrgEx(mem, -x, -y, nullptr);
        const bool drawn = draw(doc, page, mem, 0, 100, x, y, width, height, 0, 0, 1) != 0;
        // The bitmap has to leave the DC before GDI+ reads it and before DeleteObject can free it.
        SelectObject(mem, old);
        CLSID encoder{};
        // Must be started before FindImageEncoder, which asks GDI+ for its encoders, and must
        // outlive `picture`; that is why the picture is deleted inside the block below.
        GdiPlusSession gdiplus;
        if (drawn && gdiplus.started && FindImageEncoder(bmpPath, &encoder) >= 0) {
            Gdiplus::Bitmap* picture = Gdiplus::Bitmap::FromHBITMAP(bmp, nullptr);
            saved = picture && picture->GetLastStatus() == Gdiplus::Ok && picture->Save(bmpPath.c_str(), &encoder) == Gdiplus::Ok;
            delete picture;
        }
        if (!drawn) Log(L"the engine did not draw page " + std::to_wstring(page));
        else if (!saved) Log(L"the picture was not written: " + bmpPath);
    }
    if (mem) DeleteDC(mem);
    if (bmp) DeleteObject(bmp);
    return saved;
}

}  // namespace

int RenderPageAreaToBmp(const std::wstring& documentPath, const std::wstring& bmpPath, int page, int x, int y, int width,
                        int height) {
    if (width <= 0 || height <= 0) {
        Log(L"empty area");
        return 0;
    }
    // Declared outside the try block, so the libraries are still loaded when the document is
    // closed and are freed only on return.
    Engine engine;
    if (!engine.leafscan) return 1;
    try {
        LeafscanHandle doc = nullptr;
        if (auto open = engine.Entry<PFN_LeafscanOpenAnsi>(kLeafscanOpenAnsi))
            doc = open(vemo::text::WideToAnsi(documentPath).c_str());
        // The wide entry is the second choice, used when the ANSI one is absent or could not open
        // the path, for example because the code page lacks one of its characters.
        if (!doc)
            if (auto open = engine.Entry<PFN_LeafscanOpenWide>(kLeafscanOpenWide)) doc = open(documentPath.c_str());
        if (!doc) return 0;
        const bool saved = DrawAndSave(engine, doc, bmpPath, page, x, y, width, height);
        if (auto close = engine.Entry<PFN_LeafscanClose>(kLeafscanClose)) close(doc);
        return saved ? 1 : 0;
    } catch (const std::exception& e) {
        Log(vemo::text::AnsiToWide(e.what()));
        return 0;
    }
}

int FindImageEncoder(const std::wstring& fileName, CLSID* encoder) {
    const size_t slash = fileName.find_last_of(L"\\/");
    const size_t dot = fileName.rfind(L'.');
    // A dot before the last slash belongs to a folder: "C:\a.b\pic" has no extension and so gets
    // the BMP encoder.
    const std::wstring ext = dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? L"" : fileName.substr(dot);
    // Compares only as many characters as the listed extension has, and minds letter case:
    // ".jpeg2" counts as JPEG, while ".PNG" matches nothing and stays BMP.
    const auto is = [&](const wchar_t* listed) { return ext.compare(0, std::wcslen(listed), listed) == 0; };
    const wchar_t* mime = L"image/bmp";
    if (is(L".png")) mime = L"image/png";
    else if (is(L".jpg") || is(L".jpeg")) mime = L"image/jpeg";
    else if (is(L".gif")) mime = L"image/gif";
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return -1;
    // `size` is in bytes and exceeds count times the structure, because the strings the entries
    // point to lie in the same block. The MIME names can be read only while this buffer lives.
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return -1;
    for (UINT i = 0; i < count; ++i)
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, mime) == 0) {
            // A caller that wants only the index may pass null.
            if (encoder) *encoder = codecs[i].Clsid;
            return static_cast<int>(i);
        }
    return -1;
}

std::wstring NewGuidText() {
    GUID g{};
    if (FAILED(CoCreateGuid(&g))) return L"";
    // The text is 8 + 4 + 4 + 16 = 32 hex digits without braces or hyphens, and with its
    // terminator fits the 40 characters.
    wchar_t text[40] = {};
    std::swprintf(text, 40, L"%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.Data1), g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}
