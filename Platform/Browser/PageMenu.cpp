// Page context-menu add-ons: the registered entries, the page's document object, the copy
// command's clipboard data and the call of an entry.
#include "Platform/Browser/PageMenu.h"

#include <cstring>

#include "Platform/Browser/Internal.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Html/DocumentStub.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::browser {
namespace {

constexpr wchar_t kMenuKey[] = L"Software\\Ostar\\Vemo Lumio\\BrowserMenuExt";

std::wstring StringValue(HKEY key, const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD bytes = sizeof(buffer) - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return L"";
    return std::wstring(buffer, wcsnlen(buffer, bytes / sizeof(wchar_t)));
}

BSTR Bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

// The document object of a view: the three members add-ons read.
class PageDocument final : public vemo::platform::html::DocumentStub {
public:
    explicit PageDocument(std::weak_ptr<View> view) : m_view(std::move(view)) {}

    HRESULT get_URL(BSTR* p) override {
        if (!p) return E_POINTER;
        *p = nullptr;
        auto v = Live();
        if (!v) return E_FAIL;
        *p = Bstr(vemo::text::Utf8ToWide(v->Url()));
        return S_OK;
    }
    HRESULT get_title(BSTR* p) override {
        if (!p) return E_POINTER;
        *p = nullptr;
        auto v = Live();
        if (!v) return E_FAIL;
        *p = Bstr(v->Title());
        return S_OK;
    }
    HRESULT queryCommandEnabled(BSTR cmdID, VARIANT_BOOL* pfRet) override {
        if (!pfRet) return E_POINTER;
        *pfRet = VARIANT_FALSE;
        auto v = Live();
        if (!v) return E_FAIL;
        std::wstring cmd = cmdID ? cmdID : L"";
        for (auto& c : cmd) c = static_cast<wchar_t>(towlower(c));
        if (cmd == L"copy" && v->HasSelection()) *pfRet = VARIANT_TRUE;
        return S_OK;
    }

private:
    std::shared_ptr<View> Live() const {
        auto v = m_view.lock();
        return v && !v->Closed() ? v : nullptr;
    }
    std::weak_ptr<View> m_view;
};

HGLOBAL BlockOf(const void* bytes, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, bytes, size);
        GlobalUnlock(block);
        return block;
    }
    GlobalFree(block);
    return nullptr;
}

}  // namespace

std::vector<MenuExtension> MenuExtensions() {
    std::vector<MenuExtension> out;
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMenuKey, 0, KEY_READ, &root) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD len = 256;
        if (RegEnumKeyExW(root, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        MenuExtension e;
        e.label = name;
        e.progId = StringValue(key, L"ProgID");
        e.method = StringValue(key, L"Method");
        DWORD contexts = 0, bytes = sizeof(contexts), type = 0;
        if (RegQueryValueExW(key, L"Contexts", nullptr, &type, reinterpret_cast<LPBYTE>(&contexts), &bytes) ==
                ERROR_SUCCESS &&
            type == REG_DWORD)
            e.contexts = contexts;
        RegCloseKey(key);
        if (!e.progId.empty() && !e.method.empty()) out.push_back(std::move(e));
    }
    RegCloseKey(root);
    return out;
}

std::vector<MenuExtension> MenuExtensionsFor(DWORD context) {
    std::vector<MenuExtension> out;
    for (auto& e : MenuExtensions())
        if (e.contexts & context) out.push_back(std::move(e));
    return out;
}

IDispatch* DocumentObject(View& view) {
    if (view.Closed()) return nullptr;
    std::weak_ptr<View> weak;
    for (auto& v : Views())
        if (v.get() == &view) weak = v;
    if (weak.expired()) return nullptr;
    return new PageDocument(weak);
}

HRESULT RunMenuExtension(View& view, const MenuExtension& entry) {
    if (view.Closed()) return E_FAIL;
    if (HWND w = view.Window()) SetFocus(w);
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(entry.progId.c_str(), &clsid);
    if (FAILED(hr)) return hr;
    IDispatch* object = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object));
    if (FAILED(hr)) return hr;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(entry.method.c_str());
    hr = object->GetIDsOfNames(IID_NULL, &name, 1, 0x0400, &id);
    if (SUCCEEDED(hr)) {
        IDispatch* document = DocumentObject(view);
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_DISPATCH;
        arg.pdispVal = document;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        hr = object->Invoke(id, IID_NULL, 0x0400, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        if (SUCCEEDED(hr) && result.vt == VT_ERROR) hr = result.scode;
        VariantClear(&result);
        if (document) document->Release();
    }
    object->Release();
    return hr;
}

namespace detail {

bool CopySelection(View& view) {
    if (!view.HasSelection()) return false;
    const std::string html = vemo::platform::controls::ClipboardHtmlOf(vemo::text::WideToUtf8(view.SelectionHtml()), view.Url());
    const std::wstring text = view.SelectionText();
    if (!OpenClipboard(view.Window())) return false;
    EmptyClipboard();
    if (HGLOBAL block = BlockOf(html.data(), html.size()))
        if (!SetClipboardData(RegisterClipboardFormatW(L"HTML Format"), block)) GlobalFree(block);
    if (HGLOBAL block = BlockOf(text.c_str(), (text.size() + 1) * sizeof(wchar_t)))
        if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    CloseClipboard();
    return true;
}

void ShowPageMenu(View& view, POINT screen) {
    const auto entries = MenuExtensionsFor(view.HasSelection() ? kMenuContextSelection : kMenuContextPage);
    if (entries.empty()) return;
    HMENU menu = CreatePopupMenu();
    for (size_t i = 0; i < entries.size(); ++i)
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), entries[i].label.c_str());
    const int chosen = static_cast<int>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, view.Window(), nullptr));
    DestroyMenu(menu);
    if (chosen > 0 && static_cast<size_t>(chosen) <= entries.size())
        RunMenuExtension(view, entries[static_cast<size_t>(chosen) - 1]);
}

}  // namespace detail
}  // namespace vemo::platform::browser
