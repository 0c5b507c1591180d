#include "Code/PaneWorks/UIConfig.h"

#include <mutex>
#include <new>

#include "Code/PaneWorks/ValueText.h"
#include "Platform/Window/Window.h"

namespace Oru {

// ---- registered messages -------------------------------------------------------------------

const SUIMessages& UIMessages() {
    static const SUIMessages messages = {
        RegisterWindowMessageW(L"WM_CLOSE_DLG_WND"), RegisterWindowMessageW(L"WM_DUI_EVENT_NOTIFY"),
        RegisterWindowMessageW(L"WM_DUI_PLAYGIF_NOTIFY"), RegisterWindowMessageW(L"WM_END_POP_WND"),
        RegisterWindowMessageW(L"WM_RELAYOUT_WND")};
    return messages;
}

UINT WM_DUI_EVENT_NOTIFY = UIMessages().eventNotify;
UINT WM_DUI_PLAYGIF_NOTIFY = UIMessages().playGifNotify;

// ---- configuration -------------------------------------------------------------------------

namespace {

struct SConfigState {
    std::mutex lock;
    CUIConfig* config = nullptr;
    int factories = 0;
};

SConfigState& State() {
    static SConfigState* s = new SConfigState;
    return *s;
}

}  // namespace

void CUIConfig::Acquire() {
    SConfigState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.config) {
        s.config = new (std::nothrow) CUIConfig;
        s.factories = 0;
    }
    ++s.factories;
}

void CUIConfig::Release() {
    SConfigState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    if (--s.factories == 0 && s.config) {
        s.config->m_drawSets.clear();
        s.config->m_skins.clear();
        delete s.config;
        s.config = nullptr;
    }
}

CUIConfig* CUIConfig::Current() {
    SConfigState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    return s.config;
}

std::wstring CUIConfig::ResolveSkinFile(const std::wstring& file) { return PackLocation(file); }

std::shared_ptr<CUIResMgr> CUIConfig::LoadFile(const std::wstring& file, IUINotifyEventCallback* callback) {
    auto it = m_skins.find(file);
    if (it != m_skins.end()) return it->second;
    auto mgr = std::make_shared<CUIResMgr>();
    mgr->InitFromXMlFile(ResolveSkinFile(file), callback);
    m_skins[file] = mgr;
    return mgr;
}

std::shared_ptr<CUIResMgr> CUIConfig::GetResMgr(const std::wstring& file) { return LoadFile(file, nullptr); }

std::shared_ptr<IUIWindow> CUIConfig::CreateWindowFromFile(const std::wstring& file, int id,
                                                           IUINotifyEventCallback* callback, BOOL newInstance) {
    return LoadFile(file, callback)->GetWindow(id, callback, newInstance);
}

std::shared_ptr<IUIWindow> CUIConfig::CreateWindowFromText(const std::wstring& key, const std::wstring& text, int id,
                                                           IUINotifyEventCallback* callback, BOOL newInstance) {
    auto it = m_skins.find(key);
    if (it == m_skins.end()) {
        auto mgr = std::make_shared<CUIResMgr>();
        mgr->InitFromDOC(text, callback);
        it = m_skins.emplace(key, mgr).first;
    }
    return it->second->GetWindow(id, callback, newInstance);
}

std::shared_ptr<ICtrlUnit> CUIConfig::GetWidget(const std::wstring& file, int id) {
    return GetResMgr(file)->GetWidgetTemplate(id);
}

std::shared_ptr<CUIDrawSet> CUIConfig::GetDrawSet(const std::wstring& file, const wchar_t* drawList) {
    const std::wstring list = drawList ? drawList : L"";
    const std::wstring key = file + L"#" + list;
    if (auto it = m_drawSets.find(key); it != m_drawSets.end()) return it->second;
    std::shared_ptr<CUIResMgr> mgr = GetResMgr(file);
    if (!mgr) return nullptr;
    const std::wstring trimmed = TrimText(list);
    if (trimmed.empty()) return nullptr;
    auto set = NewDrawSet();
    for (const std::wstring& piece : SplitText(trimmed, L'|')) {
        const std::wstring p = TrimText(piece);
        if (p.empty()) continue;
        if (auto draw = mgr->GetDrawObject(ReadDecimal(p.c_str() + 1))) set->Add(draw);
    }
    m_drawSets[key] = set;
    return set;
}

void CUIConfig::Unload() { m_skins.clear(); }

std::shared_ptr<CUIResMgr> CUIConfig::CachedResMgr(const std::wstring& key) const {
    auto it = m_skins.find(key);
    return it == m_skins.end() ? nullptr : it->second;
}

HBITMAP CUIConfig::GetImageBitmap(const std::wstring& file, int resId, int reserved) {
    auto image = GetResMgr(file)->GetImageRes(resId, reserved);
    return image && image->EnsureLoaded() ? image->GetBitmap() : nullptr;
}

const wchar_t* CUIConfig::GetStringText(const std::wstring& file, int resId, int reserved) {
    auto s = GetResMgr(file)->GetStringRes(resId, reserved);
    return s ? s->GetText() : nullptr;
}

HFONT CUIConfig::GetFont(const std::wstring& file, int resId, int reserved) {
    auto f = GetResMgr(file)->GetFontRes(resId, reserved);
    return f ? f->GetHFont() : nullptr;
}

HICON CUIConfig::GetImageIcon(const std::wstring& file, int resId, int reserved) {
    auto image = GetResMgr(file)->GetImageRes(resId, reserved);
    return image ? image->GetIcon() : nullptr;
}

COLORREF CUIConfig::GetColorRef(const std::wstring& file, int resId, int reserved) {
    auto c = GetResMgr(file)->GetColorRes(resId, reserved);
    return c ? c->GetColorRef() : 0;
}

DWORD CUIConfig::GetColorArgb(const std::wstring& file, int resId, int reserved) {
    auto c = GetResMgr(file)->GetColorRes(resId, reserved);
    return c ? c->GetArgb() : 0;
}

HGLOBAL CUIConfig::GetImageData(const std::wstring& file, int resId, int reserved) {
    auto image = GetResMgr(file)->GetImageRes(resId, reserved);
    return image ? image->GetImageData() : nullptr;
}

int CUIConfig::DrawSkinItem(const std::wstring& file, const wchar_t* drawList, HDC hdc, RECT rect, int state,
                            const wchar_t* text, int param) {
    auto set = GetDrawSet(file, drawList);
    if (!set) return -1;
    return set->Draw(hdc, rect, state, text, param);
}

BOOL CUIConfig::MeasureSkinItem(const std::wstring& file, const wchar_t* drawList, HDC hdc, RECT* rect, int state,
                                const wchar_t* text, int param) {
    auto set = GetDrawSet(file, drawList);
    if (!set) return FALSE;
    return set->Measure(hdc, rect, state, text, param);
}

// ---- the factory ---------------------------------------------------------------------------

namespace {

class CUIObjFactory final : public IUIFactory {
public:
    CUIObjFactory() { CUIConfig::Acquire(); }
    ~CUIObjFactory() override { CUIConfig::Release(); }

    void SetSkinFile(const wchar_t* fileName) override { m_file = fileName ? fileName : L""; }
    void SetSkinText(const wchar_t* key, const wchar_t* xmlText) override {
        m_key = key ? key : L"";
        m_text = xmlText ? xmlText : L"";
    }
    void UnloadSkins() override {
        if (CUIConfig* c = CUIConfig::Current()) c->Unload();
    }
    std::shared_ptr<IUIWindow> CreateUIWindow(int windowId, IUINotifyEventCallback* callback,
                                              BOOL newInstance) override {
        CUIConfig* c = CUIConfig::Current();
        if (!c) return nullptr;
        if (!m_key.empty()) return c->CreateWindowFromText(m_key, m_text, windowId, callback, newInstance);
        return c->CreateWindowFromFile(m_file, windowId, callback, newInstance);
    }
    HBITMAP GetImageBitmap(int resId, int reserved) override {
        CUIConfig* c = CUIConfig::Current();
        return c ? c->GetImageBitmap(m_file, resId, reserved) : nullptr;
    }
    const wchar_t* GetStringText(int resId, int reserved) override {
        CUIConfig* c = CUIConfig::Current();
        return c ? c->GetStringText(m_file, resId, reserved) : nullptr;
    }
    HFONT GetFont(int resId, int reserved) override {
        CUIConfig* c = CUIConfig::Current();
        return c ? c->GetFont(m_file, resId, reserved) : nullptr;
    }
    HICON GetImageIcon(int resId, int reserved) override {
        CUIConfig* c = CUIConfig::Current();
        return c ? c->GetImageIcon(m_file, resId, reserved) : nullptr;
    }
    COLORREF GetColorRef(int resId, int reserved) override {
        CUIConfig* c = CUIConfig::Current();
        return c ? c->GetColorRef(m_file, resId, reserved) : 0;
    }
    DWORD GetColorArgb(int resId, int reserved) override {
        CUIConfig* c = CUIConfig::Current();
        return c ? c->GetColorArgb(m_file, resId, reserved) : 0;
    }
    HGLOBAL GetImageData(int resId, int reserved) override {
        CUIConfig* c = CUIConfig::Current();
        return c ? c->GetImageData(m_file, resId, reserved) : nullptr;
    }
    std::shared_ptr<ICtrlUnit> GetWidget(int widgetId) override {
        CUIConfig* c = CUIConfig::Current();
        return c ? c->GetWidget(m_file, widgetId) : nullptr;
    }
    int DrawSkinItem(const wchar_t* drawList, HDC hdc, RECT rect, int state, const wchar_t* text, int param,
                     int) override {
        CUIConfig* c = CUIConfig::Current();
        return c ? c->DrawSkinItem(m_file, drawList, hdc, rect, state, text, param) : -1;
    }
    BOOL MeasureSkinItem(const wchar_t* drawList, HDC hdc, RECT* rect, int state, const wchar_t* text, int param,
                         int) override {
        CUIConfig* c = CUIConfig::Current();
        return c ? c->MeasureSkinItem(m_file, drawList, hdc, rect, state, text, param) : FALSE;
    }

private:
    std::wstring m_file;
    std::wstring m_text;
    std::wstring m_key;
};

}  // namespace

IUIFactory::IUIFactory() = default;
IUIFactory::IUIFactory(const IUIFactory&) = default;
IUIFactory& IUIFactory::operator=(const IUIFactory&) = default;
IUIFactory::~IUIFactory() = default;

std::shared_ptr<IUIFactory> IUIFactory::NewUIFactory(unsigned int) { return std::make_shared<CUIObjFactory>(); }

}  // namespace Oru
