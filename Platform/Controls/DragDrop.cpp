// Dropped-file blocks, the layer's data object and the drag loop.
#include "Platform/Controls/DragDrop.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "Platform/Com/ClassTable.h"
#include "Platform/Controls/ComCounted.h"
#include "Platform/Controls/DisplayDragDrop.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/InputInjection.h"

// Dropped-file blocks, data objects and drop targets meet here to carry a drag from its source to
// a window. DoDragDrop first offers the drag to the display and, when that declines, runs its own
// message loop, which feeds mouse points to DragOverTargets. That object finds the target through
// a table filled by RegisterDragDrop, or falls back to posting WM_DROPFILES to a window with
// WS_EX_ACCEPTFILES. InjectDrop makes the same target calls without a mouse. The target table and
// the kept drag images are shared by the threads of the process, each behind its own mutex, while
// the OleInitialize count is per thread.
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID CLSID_DragDropHelper = {0x4657278A, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
const IID IID_IDragSourceHelper = {0xDE5BF786, 0x477A, 0x11D2, {0x83, 0x9D, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
const IID IID_IDropTargetHelper = {0x4657278B, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};

// ---- Dropped files -----------------------------------------------------------------------------

namespace vemo::platform::controls {

// Lays out a DROPFILES head followed by the wide names, each with its NUL, and one more NUL that
// ends the list. The caller owns the block until it hands it on. An empty path would read back as
// the end of the list, so names after it would be lost to ReadDropFiles.
HDROP MakeDropFiles(const std::vector<std::wstring>& paths, POINT pt, BOOL nonClient) {
    // Starts at 1 for the closing NUL of the list: the paths "a" and "bc" need 1 + 2 + 3 = 6
    // characters.
    size_t chars = 1;
    for (const auto& p : paths) chars += p.size() + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(WCHAR));
    if (!h) return nullptr;
    auto* block = static_cast<unsigned char*>(GlobalLock(h));
    // The names start right behind the head, so pFiles is the size of the head; the last TRUE
    // marks them as wide.
    DROPFILES head{static_cast<DWORD>(sizeof(DROPFILES)), pt, nonClient, TRUE};
    std::memcpy(block, &head, sizeof head);
    auto* names = reinterpret_cast<WCHAR*>(block + sizeof(DROPFILES));
    for (const auto& p : paths) {
        std::memcpy(names, p.c_str(), (p.size() + 1) * sizeof(WCHAR));
        names += p.size() + 1;
    }
    *names = 0;
    GlobalUnlock(h);
    return static_cast<HDROP>(h);
}

// Copies the names out of a block that may come from elsewhere, so each read is bounded by
// GlobalSize. A block too small for the head or with an offset out of range gives an empty list,
// and a last name without a NUL is dropped while the names before it are kept.
std::vector<std::wstring> ReadDropFiles(HDROP drop) {
    std::vector<std::wstring> out;
    const SIZE_T size = GlobalSize(drop);
    if (size < sizeof(DROPFILES)) return out;
    const auto* block = static_cast<const unsigned char*>(GlobalLock(drop));
    if (!block) return out;
    DROPFILES head;
    std::memcpy(&head, block, sizeof head);
    // The names may not overlap the head nor start at or past the end of the block; this also
    // keeps size - at above zero for the first memchr below.
    if (head.pFiles >= sizeof(DROPFILES) && head.pFiles < size) {
        SIZE_T at = head.pFiles;
        if (head.fWide) {
            // Names whose NUL lies inside the block; the list ends at an empty name.
            for (;;) {
                std::wstring name;
                bool ended = false;
                while (at + sizeof(WCHAR) <= size) {
                    WCHAR c;
                    // Copied bytewise because pFiles may be any offset, also one that is not
                    // aligned for a WCHAR.
                    std::memcpy(&c, block + at, sizeof c);
                    at += sizeof c;
                    if (!c) {
                        ended = true;
                        break;
                    }
                    name += c;
                }
                if (!ended || name.empty()) break;
                out.push_back(std::move(name));
            }
        } else {
            for (;;) {
                const auto* start = reinterpret_cast<const char*>(block + at);
                // The search stops at the end of the block, so a name that lacks its NUL ends the
                // list rather than running into foreign memory.
                const void* nul = std::memchr(start, 0, size - at);
                if (!nul) break;
                const size_t n = static_cast<const char*>(nul) - start;
                if (!n) break;
                out.push_back(vemo::text::AnsiToWide(std::string_view(start, n)));
                at += n + 1;
                // A block that ends right after a name's NUL, without the closing one, still
                // yields that name.
                if (at >= size) break;
            }
        }
    }
    GlobalUnlock(drop);
    return out;
}

}  // namespace vemo::platform::controls

using vemo::platform::controls::ReadDropFiles;

// Answers three questions by its arguments: the number of files for index 0xFFFFFFFF, the length
// of a name without its NUL for a null buffer, else the name itself. A name too long is cut and
// still terminated: "abcdef" with cch 4 stores "abc" and returns 3. The block is parsed anew on
// each call.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch) {
    const std::vector<std::wstring> files = ReadDropFiles(hDrop);
    if (iFile == 0xFFFFFFFF) return static_cast<UINT>(files.size());
    if (iFile >= files.size()) return 0;
    const std::wstring& name = files[iFile];
    if (!lpszFile) return static_cast<UINT>(name.size());
    if (!cch) return 0;
    const size_t n = std::min(name.size(), static_cast<size_t>(cch - 1));
    std::wmemcpy(lpszFile, name.data(), n);
    lpszFile[n] = 0;
    return static_cast<UINT>(n);
}

// The result tells whether the point lies in the client area, not whether the call worked: a
// non-client drop fills *lppt and still returns FALSE.
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt) {
    if (!lppt || GlobalSize(hDrop) < sizeof(DROPFILES)) return FALSE;
    const void* block = GlobalLock(hDrop);
    if (!block) return FALSE;
    DROPFILES head;
    std::memcpy(&head, block, sizeof head);
    GlobalUnlock(hDrop);
    *lppt = head.pt;
    return head.fNC ? FALSE : TRUE;
}

// Frees the block a WM_DROPFILES message carried; its receiver owns it, so the handle is dead
// afterwards.
void DragFinish(HDROP hDrop) {
    if (hDrop) GlobalFree(hDrop);
}

// Acceptance is just the WS_EX_ACCEPTFILES bit, which AcceptsFilesAbove looks for during a drag.
// Turning it on also starts the watch for drags from other programs.
void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    const LONG ex = GetWindowLongW(hWnd, GWL_EXSTYLE);
    SetWindowLongW(hWnd, GWL_EXSTYLE, fAccept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
    if (fAccept) vemo::platform::controls::detail::WatchDisplayDrops();
}

void ReleaseStgMedium(LPSTGMEDIUM pmedium) {
    if (!pmedium) return;
    // An owner named in pUnkForRelease is responsible for the storage, so the block must not be
    // freed here as well. The fields are cleared at the end, which makes a second call on the same
    // medium do nothing.
    if (pmedium->pUnkForRelease) {
        pmedium->pUnkForRelease->Release();
    } else if (pmedium->tymed == TYMED_HGLOBAL && pmedium->hGlobal) {
        GlobalFree(pmedium->hGlobal);
    } else if (pmedium->tymed == TYMED_ISTREAM && pmedium->pstm) {
        pmedium->pstm->Release();
    }
    pmedium->tymed = TYMED_NULL;
    pmedium->hGlobal = nullptr;
    pmedium->pUnkForRelease = nullptr;
}

// ---- The layer's data object ---------------------------------------------------------------------

namespace {

using vemo::platform::controls::detail::Counted;

// A new block with the same bytes, owned by the caller; the source stays as it was. Null when the
// allocation fails.
HGLOBAL CopyBlock(HGLOBAL from) {
    const SIZE_T n = GlobalSize(from);
    HGLOBAL to = GlobalAlloc(GMEM_MOVEABLE, n);
    if (!to) return nullptr;
    const void* src = GlobalLock(from);
    void* dst = GlobalLock(to);
    if (src && dst && n) std::memcpy(dst, src, n);
    if (src) GlobalUnlock(from);
    if (dst) GlobalUnlock(to);
    return to;
}

// Walks a private copy of a format list, so later changes to the data object do not disturb an
// enumeration under way.
class FormatEnum final : public Counted<IEnumFORMATETC> {
public:
    explicit FormatEnum(std::vector<FORMATETC> formats, size_t at = 0) : formats_(std::move(formats)), at_(at) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumFORMATETC), ppv);
    }
    // Gives up to celt formats and moves on by as many. With 3 left and 5 asked for, it fills 3,
    // sets *fetched to 3 and returns S_FALSE.
    HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* fetched) override {
        if (!rgelt) return E_POINTER;
        ULONG n = 0;
        while (n < celt && at_ < formats_.size()) rgelt[n++] = formats_[at_++];
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
        at_ += celt;
        if (at_ <= formats_.size()) return S_OK;
        // A skip past the end stops at the end, so Next then finds nothing and the index stays
        // within the list.
        at_ = formats_.size();
        return S_FALSE;
    }
    HRESULT Reset() override {
        at_ = 0;
        return S_OK;
    }
    // The copy starts at the current position, not at the beginning, and then moves on its own.
    HRESULT Clone(IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        *out = new FormatEnum(formats_, at_);
        return S_OK;
    }

private:
    std::vector<FORMATETC> formats_;
    size_t at_;
};

// Holds one global block per clipboard format and owns those blocks. The lookup goes by cfFormat
// and the HGLOBAL medium; aspect and index of a request are not looked at. The mutex guards the
// list, so calls may come from several threads.
class DataObject final : public Counted<IDataObject> {
public:
    ~DataObject() override {
        for (auto& [f, h] : data_) GlobalFree(h);
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject), ppv);
    }
    // Hands out a fresh copy each time, with pUnkForRelease null, so the caller frees it through
    // ReleaseStgMedium and can change it without touching the stored data.
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (!f || !m) return E_INVALIDARG;
        // Asked before the lock is taken, because QueryGetData locks the same mutex and a
        // std::mutex may not be locked twice by one thread. The loop below searches again since
        // the list may have changed in between.
        const HRESULT q = QueryGetData(f);
        if (q != S_OK) return q;
        std::lock_guard<std::mutex> g(lock_);
        for (auto& [format, h] : data_) {
            if (format != f->cfFormat) continue;
            HGLOBAL copy = CopyBlock(h);
            if (!copy) return E_OUTOFMEMORY;
            m->tymed = TYMED_HGLOBAL;
            m->hGlobal = copy;
            m->pUnkForRelease = nullptr;
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override {
        if (!f) return E_INVALIDARG;
        // tymed is a set of bits: a request for HGLOBAL or ISTREAM together is met with an
        // HGLOBAL.
        if (!(f->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        std::lock_guard<std::mutex> g(lock_);
        for (auto& [format, h] : data_)
            if (format == f->cfFormat) return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // A null ptd says that the data does not depend on a target device, which goes with the
        // "same format" answer.
        if (out) out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    // With fRelease the object takes the caller's block over; without it a copy is stored and the
    // caller keeps its own. The early failures leave the medium with the caller, who must still
    // release it.
    HRESULT SetData(FORMATETC* f, STGMEDIUM* m, BOOL fRelease) override {
        if (!f || !m) return E_INVALIDARG;
        if (m->tymed != TYMED_HGLOBAL || !m->hGlobal) return DV_E_TYMED;
        HGLOBAL h = fRelease ? m->hGlobal : CopyBlock(m->hGlobal);
        if (!h) return E_OUTOFMEMORY;
        if (fRelease && m->pUnkForRelease) {
            // The block belongs to someone else: keep a copy and let theirs go.
            h = CopyBlock(m->hGlobal);
            ReleaseStgMedium(m);
            if (!h) return E_OUTOFMEMORY;
        }
        std::lock_guard<std::mutex> g(lock_);
        for (auto& [format, old] : data_) {
            if (format != f->cfFormat) continue;
            // A second block for a format replaces the first in place, so a format is listed once
            // and keeps its position in the enumeration.
            GlobalFree(old);
            old = h;
            return S_OK;
        }
        data_.emplace_back(f->cfFormat, h);
        return S_OK;
    }
    HRESULT EnumFormatEtc(DWORD dir, IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        // Only the formats that can be read are listed; DATADIR_SET is not supported.
        if (dir != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        std::lock_guard<std::mutex> g(lock_);
        for (auto& [format, h] : data_) formats.push_back(FORMATETC{format, nullptr, 1, -1, TYMED_HGLOBAL});
        *out = new FormatEnum(std::move(formats));
        return S_OK;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::mutex lock_;
    std::vector<std::pair<CLIPFORMAT, HGLOBAL>> data_;
};

// ---- Drop targets --------------------------------------------------------------------------------

struct Targets {
    std::mutex lock;
    std::map<HWND, IDropTarget*> byWindow;
};
Targets& T() {
    // Allocated once and not deleted, so the table can still be used while other static objects
    // are being destroyed at exit.
    static auto* t = new Targets;
    return *t;
}

// The window holding a drop target at or above h, and its target (AddRef'ed); none when no
// window up the chain has one.
IDropTarget* TargetAbove(HWND h, HWND* where) {
    std::lock_guard<std::mutex> g(T().lock);
    for (HWND w = h; w; w = GetParent(w)) {
        auto it = T().byWindow.find(w);
        if (it == T().byWindow.end()) continue;
        if (!IsWindow(w)) {  // its window went without revoking
            it->second->Release();
            T().byWindow.erase(it);
            continue;
        }
        it->second->AddRef();
        if (where) *where = w;
        return it->second;
    }
    return nullptr;
}

// The nearest window from h upwards with WS_EX_ACCEPTFILES, so a drop on a child control reaches
// the dialog or frame that asked for files.
HWND AcceptsFilesAbove(HWND h) {
    for (HWND w = h; w; w = GetParent(w))
        if (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return w;
    return nullptr;
}

// Only asks whether CF_HDROP is offered, without fetching it, so it is cheap enough for mouse
// moves.
bool HasFiles(IDataObject* data) {
    FORMATETC f{CF_HDROP, nullptr, 1, -1, TYMED_HGLOBAL};
    return data && data->QueryGetData(&f) == S_OK;
}

// WM_DROPFILES to a window that accepts files: a block of its own with the client point.
DWORD DropFilesMessage(HWND accepting, POINT screen, IDataObject* data) {
    FORMATETC f{CF_HDROP, nullptr, 1, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    // The source's block is read and released, and a new one is built, because the message needs
    // the drop point in the client coordinates of the accepting window.
    if (data->GetData(&f, &m) != S_OK) return DROPEFFECT_NONE;
    const std::vector<std::wstring> files = ReadDropFiles(static_cast<HDROP>(m.hGlobal));
    ReleaseStgMedium(&m);
    if (files.empty()) return DROPEFFECT_NONE;
    POINT client = screen;
    ScreenToClient(accepting, &client);
    HDROP drop = vemo::platform::controls::MakeDropFiles(files, client, FALSE);
    if (!drop) return DROPEFFECT_NONE;
    // A posted block belongs to the receiver, which ends it with DragFinish. When posting fails
    // nobody receives it, so it is freed here.
    if (!PostMessageW(accepting, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        DragFinish(drop);
        return DROPEFFECT_NONE;
    }
    return DROPEFFECT_COPY;
}

thread_local int t_oleInits = 0;

// The drag images the helpers keep, by data object (held while kept).
struct KeptImage {
    const void* helper;
    IDataObject* data;
    SHDRAGIMAGE image;
};
struct KeptImages {
    std::mutex lock;
    std::vector<KeptImage> kept;
};
KeptImages& Images() {
    static auto* k = new KeptImages;
    return *k;
}

// Forgets what the helper kept (of one data object, or all when null).
void ForgetImages(const void* helper, IDataObject* data) {
    // Matching records are moved out under the lock and let go after it: releasing a data object
    // can run its destructor, or foreign code that comes back to this list.
    std::vector<KeptImage> gone;
    {
        std::lock_guard<std::mutex> g(Images().lock);
        auto& kept = Images().kept;
        for (auto it = kept.begin(); it != kept.end();) {
            if (it->helper == helper && (!data || it->data == data)) {
                gone.push_back(*it);
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& k : gone) {
        if (k.image.hbmpDragImage) DeleteObject(k.image.hbmpDragImage);
        k.data->Release();
    }
}

// Drops the earlier image of the same helper and data object first, so there is one at most for
// the pair. Takes over the bitmap in image and adds a reference to data.
void KeepImage(const void* helper, IDataObject* data, const SHDRAGIMAGE& image) {
    ForgetImages(helper, data);
    data->AddRef();
    std::lock_guard<std::mutex> g(Images().lock);
    Images().kept.push_back(KeptImage{helper, data, image});
}

// A blank 32-bit top-down bitmap for a window to draw its drag image in.
HBITMAP BlankImage(SIZE size) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size.cx;
    // A negative height makes the rows run from the top down.
    bi.bmiHeader.biHeight = -size.cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// The drag-image helper: both interfaces on one object; the source's images are kept for the
// drag, the target's calls accepted.
class DragImages final : public IDragSourceHelper, public IDropTargetHelper {
public:
    ~DragImages() { ForgetImages(this, nullptr); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // The object has two IUnknown bases, so the casts pick the right one. IUnknown is answered
        // with the IDragSourceHelper pointer every time, since COM compares those pointers to tell
        // objects apart.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDragSourceHelper)) *ppv = static_cast<IDragSourceHelper*>(this);
        else if (IsEqualIID(riid, IID_IDropTargetHelper)) *ppv = static_cast<IDropTargetHelper*>(this);
        else *ppv = nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // Kept in a local because the member is gone once the object has deleted itself.
        const ULONG r = --refs_;
        if (!r) delete this;
        return r;
    }
    HRESULT InitializeFromBitmap(LPSHDRAGIMAGE image, IDataObject* data) override {
        if (!image || !data || !image->hbmpDragImage) return E_INVALIDARG;
        KeepImage(this, data, *image);
        image->hbmpDragImage = nullptr;  // the helper's once given
        return S_OK;
    }
    // Lets the window supply the image: it gets a blank bitmap by the registered message
    // "ShellGetDragImage" and may draw in it or put its own in the structure. A zero answer, a
    // missing bitmap or an empty size gives E_FAIL, and the bitmap is deleted.
    HRESULT InitializeFromWindow(HWND hwnd, POINT*, IDataObject* data) override {
        if (!data) return E_INVALIDARG;
        if (!IsWindow(hwnd)) return E_FAIL;
        RECT client{};
        GetClientRect(hwnd, &client);
        SHDRAGIMAGE image{};
        // The width follows the client area within 16 to 256: a window 1000 wide gets 256, one 5
        // wide gets 16. The height is fixed at 20.
        image.sizeDragImage = SIZE{std::clamp<LONG>(client.right - client.left, 16, 256), 20};
        image.crColorKey = CLR_NONE;
        HBITMAP blank = BlankImage(image.sizeDragImage);
        if (!blank) return E_OUTOFMEMORY;
        image.hbmpDragImage = blank;
        static const UINT kGetDragImage = RegisterWindowMessageW(L"ShellGetDragImage");
        const LRESULT drawn = SendMessageW(hwnd, kGetDragImage, 0, reinterpret_cast<LPARAM>(&image));
        if (image.hbmpDragImage != blank) DeleteObject(blank);  // the window gave one of its own
        if (!drawn || !image.hbmpDragImage || image.sizeDragImage.cx <= 0 || image.sizeDragImage.cy <= 0) {
            if (image.hbmpDragImage) DeleteObject(image.hbmpDragImage);
            return E_FAIL;
        }
        KeepImage(this, data, image);
        return S_OK;
    }
    HRESULT DragEnter(HWND, IDataObject* data, POINT* pt, DWORD) override { return data && pt ? S_OK : E_INVALIDARG; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT DragOver(POINT* pt, DWORD) override { return pt ? S_OK : E_INVALIDARG; }
    HRESULT Drop(IDataObject* data, POINT* pt, DWORD) override { return data && pt ? S_OK : E_INVALIDARG; }
    HRESULT Show(BOOL) override { return S_OK; }

private:
    std::atomic<ULONG> refs_{1};
};

// Its one global instance registers the maker during static initialization, so the helper can be
// created by CLSID_DragDropHelper without a call from the program. A new DragImages starts with
// one reference, which goes to whoever asked for it.
struct DragImageClass {
    DragImageClass() {
        vemo::platform::com::RegisterClassMaker(CLSID_DragDropHelper, []() -> IUnknown* {
            return static_cast<IDragSourceHelper*>(new DragImages);
        });
    }
} g_dragImageClass;

}  // namespace

// Counts the calls per thread: the first returns S_OK, later ones S_FALSE until OleUninitialize
// has balanced them.
HRESULT OleInitialize(LPVOID) { return t_oleInits++ ? S_FALSE : S_OK; }

void OleUninitialize() {
    if (t_oleInits > 0) --t_oleInits;
}

// A window has one target at most: a second call fails with DRAGDROP_E_ALREADYREGISTERED, even for
// the same target, until it is revoked.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget) {
    if (!pDropTarget) return E_INVALIDARG;
    if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
    std::lock_guard<std::mutex> g(T().lock);
    if (T().byWindow.count(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
    pDropTarget->AddRef();
    T().byWindow[hwnd] = pDropTarget;
    vemo::platform::controls::detail::WatchDisplayDrops();
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
    IDropTarget* t = nullptr;
    {
        std::lock_guard<std::mutex> g(T().lock);
        auto it = T().byWindow.find(hwnd);
        // The table is searched first, so an entry whose window is already destroyed can still be
        // revoked.
        if (it == T().byWindow.end()) return IsWindow(hwnd) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
        t = it->second;
        T().byWindow.erase(it);
    }
    // Released after the lock is dropped, because this may be the last reference and the target's
    // destructor may call back into the drop functions.
    t->Release();
    return S_OK;
}

// ---- The drag loop -----------------------------------------------------------------------------------

namespace {

}  // namespace

namespace vemo::platform::controls::detail {

// The data object is not referenced here, so the caller must keep it alive for as long as the drag
// runs.
DragOverTargets::DragOverTargets(IDataObject* data, DWORD ok) : data_(data), ok_(ok) {}
// A drag that is dropped without an answer still tells its target so; after Drop or Leave there is
// no target left and nothing is sent.
DragOverTargets::~DragOverTargets() { Leave(); }

// TargetAbove returns a reference. On a change of target it moves into target_ and the old target
// is left first; on the same target it is surplus and released. A target gets DragEnter on the
// first move over it and DragOver on the ones after.
DWORD DragOverTargets::Move(POINT screen, DWORD keys) {
    HWND under = WindowFromPoint(screen);
    HWND where = nullptr;
    IDropTarget* t = under ? TargetAbove(under, &where) : nullptr;
    const POINTL pt{screen.x, screen.y};
    if (t != target_) {
        Leave();
        target_ = t;
        window_ = where;
        files_ = !t && under ? AcceptsFilesAbove(under) : nullptr;
        if (files_ && !HasFiles(data_)) files_ = nullptr;
        if (target_) {
            // The effect goes both ways: the target receives what the source allows and overwrites
            // it with its choice, so it is set anew before each call.
            effect_ = ok_;
            if (target_->DragEnter(data_, keys, pt, &effect_) != S_OK) effect_ = DROPEFFECT_NONE;
            // Limits the answer to what the source allows, letting the scroll flag through. With
            // COPY and MOVE allowed, an answer of LINK becomes NONE, and COPY with SCROLL stays as
            // it is.
            effect_ &= ok_ | DROPEFFECT_SCROLL;
            return effect_;
        }
    } else if (t) {
        t->Release();  // the one held already
    }
    if (target_) {
        effect_ = ok_;
        if (target_->DragOver(keys, pt, &effect_) != S_OK) effect_ = DROPEFFECT_NONE;
        effect_ &= ok_ | DROPEFFECT_SCROLL;
    } else {
        if (!under || !files_) files_ = under && HasFiles(data_) ? AcceptsFilesAbove(under) : nullptr;
        // WM_DROPFILES has no way to choose an effect, so it counts as a copy; a source that
        // allows only a move is shown NONE.
        effect_ = files_ && (ok_ & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    return effect_;
}

void DragOverTargets::Leave() {
    if (!target_) return;
    target_->DragLeave();
    target_->Release();
    target_ = nullptr;
    window_ = nullptr;
}

DWORD DragOverTargets::Drop(POINT screen, DWORD keys) {
    // Moves to the point first, so the target has been entered there before it gets the drop, and
    // its current answer is known.
    const DWORD shown = Move(screen, keys);
    if (target_) {
        IDropTarget* t = target_;
        // Cleared before the call: a target ends with either Drop or DragLeave, and the
        // destructor's Leave would otherwise add a DragLeave after the drop.
        target_ = nullptr;
        DWORD effect = ok_;
        // Scrolling alone is no consent: an answer of just SCROLL counts as a refusal, and the
        // target gets DragLeave in place of Drop.
        if ((shown & ~DROPEFFECT_SCROLL) == DROPEFFECT_NONE) {
            t->DragLeave();
            effect = DROPEFFECT_NONE;
        } else if (t->Drop(data_, keys, POINTL{screen.x, screen.y}, &effect) != S_OK) {
            effect = DROPEFFECT_NONE;
        }
        t->Release();
        return effect & ok_;
    }
    if (files_) return DropFilesMessage(files_, screen, data_);
    return DROPEFFECT_NONE;
}

}  // namespace vemo::platform::controls::detail

namespace {

using vemo::platform::controls::detail::DragOverTargets;

// GetKeyState is negative while a key is down; the result is the MK_* set that drop targets and
// sources expect.
DWORD KeyState() {
    DWORD k = 0;
    if (GetKeyState(VK_LBUTTON) < 0) k |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) k |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0) k |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) < 0) k |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) k |= MK_CONTROL;
    if (GetKeyState(VK_MENU) < 0) k |= MK_ALT;
    return k;
}

// After a drag of the display: the mouse where it ended and its button up, as the windows'
// input knows it (the messages are the drag's, not passed on).
void EndDisplayDrag(POINT end) {
    using vemo::platform::window::MouseButton;
    vemo::platform::window::InjectMouseMove(end);
    // Injected only while the button still counts as down, or the windows' input would go on
    // believing it is held.
    if (GetKeyState(VK_LBUTTON) < 0) vemo::platform::window::InjectMouseButton(end, MouseButton::Left, false);
    MSG m;
    // Removes the waiting mouse messages of the thread, the injected ones included, so no window
    // takes them for a click of its own.
    while (PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

}  // namespace

// Returns DRAGDROP_S_DROP or DRAGDROP_S_CANCEL, or the source's own error. *pdwEffect stays NONE
// unless the drop was taken, so a source that moves data can rely on it before deleting the
// original.
HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, DWORD* pdwEffect) {
    if (!pDataObj || !pDropSource || !pdwEffect) return E_INVALIDARG;
    *pdwEffect = DROPEFFECT_NONE;
    POINT at{};
    GetCursorPos(&at);
    // The drag takes the mouse: the window that has it keeps it, else the one under it.
    HWND capture = GetCapture();
    if (!capture) capture = WindowFromPoint(at);
    if (capture) SetCapture(capture);
    HRESULT shown = S_OK;
    POINT end{};
    if (vemo::platform::controls::detail::RunDisplayDrag(pDataObj, pDropSource, dwOKEffects, capture, &shown,
                                                         pdwEffect, &end)) {
        // The display's drag had the mouse: the button came up there, not in our windows.
        EndDisplayDrag(end);
        if (capture && GetCapture() == capture) ReleaseCapture();
        return shown;
    }
    DragOverTargets over(pDataObj, dwOKEffects);
    // The left button counts as held from the start, whatever the key state says; a source that
    // drops on button up would otherwise end the drag at its first question.
    DWORD keys = KeyState() | MK_LBUTTON;
    pDropSource->GiveFeedback(over.Move(at, keys));
    HRESULT result = DRAGDROP_S_CANCEL;
    bool escape = false;
    for (;;) {
        // The source decides before each message is fetched, on the keys and Escape of the one
        // before. A button up therefore takes effect on the next round, at the point stored in at.
        const HRESULT go = pDropSource->QueryContinueDrag(escape, keys);
        if (go == DRAGDROP_S_DROP) {
            *pdwEffect = over.Drop(at, keys);
            result = DRAGDROP_S_DROP;
            break;
        }
        if (go != S_OK) {
            over.Leave();
            result = go == DRAGDROP_S_CANCEL ? DRAGDROP_S_CANCEL : go;
            break;
        }
        MSG m;
        const BOOL got = GetMessageW(&m, nullptr, 0, 0);
        if (got <= 0) {  // WM_QUIT: end the drag and leave the quit for the loop outside
            if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
            over.Leave();
            break;
        }
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            GetCursorPos(&at);
            // Mouse messages carry their keys in wParam. The mask also cuts off the upper word,
            // which holds the wheel movement in a wheel message. Alt has no bit there and is read
            // separately.
            keys = static_cast<DWORD>(m.wParam) & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL);
            if (GetKeyState(VK_MENU) < 0) keys |= MK_ALT;
            if (m.message == WM_LBUTTONUP) keys &= ~MK_LBUTTON;
            if (m.message == WM_MOUSEMOVE) pDropSource->GiveFeedback(over.Move(at, keys));
            // Mouse and key messages stay with the drag and are not dispatched, so the windows
            // below do not react to them.
            continue;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) {
            if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) escape = true;
            // Keeps the buttons and reads Shift, Control and Alt anew, then asks the target again:
            // pressing Control can turn a move into a copy while the mouse stands still.
            keys = (keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) | (KeyState() & (MK_SHIFT | MK_CONTROL | MK_ALT));
            if (!escape) pDropSource->GiveFeedback(over.Move(at, keys));
            continue;
        }
        // Other messages are delivered as usual, so painting and timers go on during the drag.
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // Given back only if it is still ours; a window that took the mouse meanwhile keeps it.
    if (capture && GetCapture() == capture) ReleaseCapture();
    return result;
}

namespace vemo::platform::ole {

IDataObject* CreateDataObject() { return new DataObject(); }

// On success SetData takes the block over; otherwise it is released here and the caller gets an
// object without files, not null.
IDataObject* CreateFileDataObject(const std::vector<std::wstring>& paths) {
    IDataObject* d = CreateDataObject();
    FORMATETC f{CF_HDROP, nullptr, 1, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = vemo::platform::controls::MakeDropFiles(paths, POINT{0, 0}, FALSE);
    if (!m.hGlobal || d->SetData(&f, &m, TRUE) != S_OK) ReleaseStgMedium(&m);
    return d;
}

// Runs a whole drop at once: DragEnter, DragOver, then Drop, or DragLeave as soon as an answer
// shares no effect with okEffects. The target is looked up from hwnd upwards, not by what lies at
// the point, so a covered window can be reached too.
DWORD InjectDrop(HWND hwnd, POINT clientPoint, IDataObject* data, DWORD keyState, DWORD okEffects) {
    if (!IsWindow(hwnd) || !data) return DROPEFFECT_NONE;
    POINT screen = clientPoint;
    ClientToScreen(hwnd, &screen);
    const POINTL pt{screen.x, screen.y};
    if (IDropTarget* t = TargetAbove(hwnd, nullptr)) {
        DWORD effect = okEffects;
        if (t->DragEnter(data, keyState, pt, &effect) != S_OK) effect = DROPEFFECT_NONE;
        if (effect & okEffects) {
            effect = okEffects;
            if (t->DragOver(keyState, pt, &effect) != S_OK) effect = DROPEFFECT_NONE;
        }
        if (effect & okEffects) {
            effect = okEffects;
            // The button bits are taken out because the buttons are up at the moment of a drop.
            if (t->Drop(data, keyState & ~(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), pt, &effect) != S_OK) effect = DROPEFFECT_NONE;
        } else {
            t->DragLeave();
            effect = DROPEFFECT_NONE;
        }
        t->Release();
        return effect & okEffects;
    }
    if (HWND accepting = AcceptsFilesAbove(hwnd); accepting && HasFiles(data))
        return DropFilesMessage(accepting, screen, data);
    return DROPEFFECT_NONE;
}

// The pointer comes without a reference of its own, unlike that of TargetAbove, and is good only
// while the window stays registered.
IDropTarget* DropTargetOf(HWND hwnd) {
    std::lock_guard<std::mutex> g(T().lock);
    auto it = T().byWindow.find(hwnd);
    return it == T().byWindow.end() ? nullptr : it->second;
}

}  // namespace vemo::platform::ole

namespace vemo::platform::ole {

// Searches from the newest record, so the last image wins when several helpers keep one for the
// same data object. The bitmap stays the helper's: the caller must not delete it, and it lasts
// until the helper forgets it.
bool DragImageOf(IDataObject* data, SHDRAGIMAGE* image) {
    if (!data || !image) return false;
    std::lock_guard<std::mutex> g(Images().lock);
    const auto& kept = Images().kept;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (it->data != data) continue;
        *image = it->image;
        return true;
    }
    return false;
}

}  // namespace vemo::platform::ole

namespace vemo::platform::controls::detail {
// Under GTK the display's drags are in the display's library (Gtk/GtkDragDrop.cpp).
void WatchDisplayDrops() {
    // The entry is looked up by name at run time; without one this does nothing.
    if (auto* entry = vemo::platform::window::DisplayEntryOf<void()>("vemo_gtk_watch_drops")) entry();
}

bool RunDisplayDrag(IDataObject* data, IDropSource* source, DWORD okEffects, HWND from, HRESULT* result,
                    DWORD* effect, POINT* end) {
    auto* entry = vemo::platform::window::DisplayEntryOf<bool(IDataObject*, IDropSource*, DWORD, HWND, HRESULT*, DWORD*,
                                                             POINT*)>("vemo_gtk_run_drag");
    // False without an entry or when the entry declines, which sends DoDragDrop into its own loop.
    return entry && entry(data, source, okEffects, from, result, effect, end);
}
}  // namespace vemo::platform::controls::detail
