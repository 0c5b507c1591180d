#include "Platform/Html/PageDrag.h"

#include <cstring>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::html::detail {

namespace {

UINT HtmlFormat() {
    static const UINT format = RegisterClipboardFormatW(L"HTML Format");
    return format;
}

bool Put(IDataObject* data, UINT format, const void* bytes, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return false;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    FORMATETC f{static_cast<CLIPFORMAT>(format), nullptr, 1, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = block;
    if (data->SetData(&f, &m, TRUE) == S_OK) return true;
    GlobalFree(block);
    return false;
}

// The bytes of one format of the data (false when it has none).
bool Get(IDataObject* data, UINT format, std::string* bytes) {
    FORMATETC f{static_cast<CLIPFORMAT>(format), nullptr, 1, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    if (data->GetData(&f, &m) != S_OK) return false;
    bool ok = false;
    if (m.tymed == TYMED_HGLOBAL && m.hGlobal) {
        if (const void* p = GlobalLock(m.hGlobal)) {
            bytes->assign(static_cast<const char*>(p), GlobalSize(m.hGlobal));
            GlobalUnlock(m.hGlobal);
            ok = true;
        }
    }
    ReleaseStgMedium(&m);
    return ok;
}

// "HTML Format" around a fragment: the header of byte offsets, then the page.
std::string HtmlBlock(const std::wstring& fragment) {
    const char head[] =
        "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\nEndFragment:%010zu\r\n";
    const std::string before = "<html><body>\r\n<!--StartFragment-->", after = "<!--EndFragment-->\r\n</body></html>";
    const std::string body = vemo::text::WideToUtf8(fragment);
    char buf[256];
    const size_t headSize = static_cast<size_t>(std::snprintf(buf, sizeof buf, head, size_t{0}, size_t{0}, size_t{0}, size_t{0}));
    const size_t start = headSize + before.size(), end = start + body.size();
    std::snprintf(buf, sizeof buf, head, headSize, end + after.size(), start, end);
    return buf + before + body + after;
}

class DropSource final : public IDropSource {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
            *out = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (!left) delete this;
        return left;
    }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ULONG m_refs = 1;
};

}  // namespace

IDataObject* MakeTextData(const std::wstring& text, const std::wstring* html) {
    IDataObject* data = vemo::platform::ole::CreateDataObject();
    Put(data, CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    if (html) {
        const std::string block = HtmlBlock(*html);
        Put(data, HtmlFormat(), block.c_str(), block.size() + 1);
    }
    return data;
}

bool HoldsText(IDataObject* data) {
    if (!data) return false;
    for (UINT format : {static_cast<UINT>(CF_UNICODETEXT), HtmlFormat()}) {
        FORMATETC f{static_cast<CLIPFORMAT>(format), nullptr, 1, -1, TYMED_HGLOBAL};
        if (data->QueryGetData(&f) == S_OK) return true;
    }
    return false;
}

std::wstring ReadTextData(IDataObject* data, std::wstring* html, bool* hasHtml) {
    if (hasHtml) *hasHtml = false;
    std::wstring text;
    std::string bytes;
    if (data && Get(data, CF_UNICODETEXT, &bytes)) {
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        text.resize(std::wcslen(text.c_str()));
    }
    if (data && html && hasHtml && Get(data, HtmlFormat(), &bytes)) {
        const std::string block(bytes.c_str(), strnlen(bytes.c_str(), bytes.size()));
        auto number = [&](const char* key) -> long {
            const size_t at = block.find(key);
            return at == std::string::npos ? -1 : std::strtol(block.c_str() + at + std::strlen(key), nullptr, 10);
        };
        const long start = number("StartFragment:"), end = number("EndFragment:");
        if (start >= 0 && end >= start && static_cast<size_t>(end) <= block.size()) {
            *html = vemo::text::Utf8ToWide(std::string_view(block).substr(static_cast<size_t>(start),
                                                                          static_cast<size_t>(end - start)));
            *hasHtml = true;
        }
    }
    return text;
}

IDropSource* MakeDropSource() { return new DropSource(); }

// ---- The view's drop target ------------------------------------------------------------

PageDropTarget::~PageDropTarget() { Forget(); }

void PageDropTarget::Detach() {
    m_handler = nullptr;
    Forget();
}

void PageDropTarget::Forget() {
    if (m_outer) m_outer->Release();
    m_outer = nullptr;
    m_ours = false;
}

HRESULT PageDropTarget::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG PageDropTarget::Release() {
    const ULONG left = --m_refs;
    if (!left) delete this;
    return left;
}

HRESULT PageDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    Forget();
    const DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    if (m_handler && HoldsText(data)) {
        m_ours = true;
        *effect = m_handler->DragEnterAt(data, keys, {pt.x, pt.y}, allowed);
        return S_OK;
    }
    // Not ours: the nearest drop target around the view takes it.
    for (HWND w = GetParent(m_window); w && !m_outer; w = GetParent(w))
        if (IDropTarget* t = vemo::platform::ole::DropTargetOf(w)) {
            m_outer = t;
            m_outer->AddRef();
        }
    if (!m_outer) return S_OK;
    *effect = allowed;
    return m_outer->DragEnter(data, keys, pt, effect);
}

HRESULT PageDropTarget::DragOver(DWORD keys, POINTL pt, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    if (m_outer) return m_outer->DragOver(keys, pt, effect);
    *effect = m_ours && m_handler ? m_handler->DragOverAt(keys, {pt.x, pt.y}, *effect) : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT PageDropTarget::DragLeave() {
    HRESULT hr = S_OK;
    if (m_outer) hr = m_outer->DragLeave();
    else if (m_ours && m_handler) m_handler->DragLeft();
    Forget();
    return hr;
}

HRESULT PageDropTarget::Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    HRESULT hr = S_OK;
    if (m_outer) {
        hr = m_outer->Drop(data, keys, pt, effect);
    } else if (m_ours && m_handler) {
        *effect = m_handler->DropAt(data, keys, {pt.x, pt.y}, *effect);
    } else {
        *effect = DROPEFFECT_NONE;
    }
    Forget();
    return hr;
}

}  // namespace vemo::platform::html::detail
