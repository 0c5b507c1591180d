#include "Platform/Word/Host/AddIns.h"

#include <cstdio>
#include <cstring>

#include <pugixml.hpp>

#include "Platform/Controls/AxHost.h"
#include "Platform/System/Registry.h"
#include "Platform/Word/Story.h"

namespace vemo::platform::word::host {

// The class factory of an in-process server, as its DllGetClassObject hands it out (outside
// an anonymous namespace: its implementations live in the add-ins' modules).
struct ClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

namespace {

const IID kIID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT (*)();

std::string Narrow(const std::u16string& s) { return ToUtf8(s); }
std::string Narrow(const std::wstring& s) { return ToUtf8(ToU16(s)); }

void Log(const std::string& line) {
    std::fprintf(stderr, "wordhost: %s\n", line.c_str());
    std::fflush(stderr);
}

bool ReadString(HKEY root, const std::wstring& key, const wchar_t* value, std::wstring* out) {
    wchar_t buffer[2048];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    if (RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, &type, buffer, &size) != ERROR_SUCCESS)
        return false;
    *out = buffer;
    return true;
}

bool ReadDword(HKEY root, const std::wstring& key, const wchar_t* value, DWORD* out) {
    DWORD size = sizeof(DWORD);
    DWORD type = 0;
    return RegGetValueW(root, key.c_str(), value, RRF_RT_REG_DWORD, &type, out, &size) == ERROR_SUCCESS;
}

const wchar_t* kAddInsKey = L"Software\\Microsoft\\Office\\Word\\Addins";

// The processor architecture a module's manifest names ("" without one).
std::string ManifestArchitecture(const std::wstring& path) {
    HMODULE data = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!data) return "";
    std::string arch;
    for (int id : {2, 1}) {
        HRSRC res = FindResourceW(data, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(24));
        if (!res) continue;
        HGLOBAL mem = LoadResource(data, res);
        const char* bytes = mem ? static_cast<const char*>(LockResource(mem)) : nullptr;
        if (!bytes) continue;
        std::string text(bytes, SizeofResource(data, res));
        std::size_t at = text.find("processorArchitecture=");
        if (at != std::string::npos && at + 23 < text.size()) {
            char quote = text[at + 22];
            std::size_t end = text.find(quote, at + 23);
            if (end != std::string::npos) arch = text.substr(at + 23, end - at - 23);
        }
        break;
    }
    FreeLibrary(data);
    for (char& c : arch) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return arch;
}

// IRibbonControl handed to callbacks: the control's id.
class RibbonControl : public HostObject<IRibbonControl> {
public:
    explicit RibbonControl(std::u16string id)
        : HostObject(IID_IRibbonControl, {{L"Id", 1}, {L"Context", 2}, {L"Tag", 3}}), m_id(std::move(id)) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (!result) return S_OK;
        VariantInit(result);
        if (id == 2) {
            result->vt = VT_DISPATCH;
            result->pdispVal = nullptr;
            return S_OK;
        }
        if (id != 1 && id != 3) return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_BSTR;
        result->bstrVal = MakeBstr(id == 1 ? m_id : u"");
        return S_OK;
    }
    HRESULT get_Id(BSTR* id) override {
        if (!id) return E_POINTER;
        *id = MakeBstr(m_id);
        return S_OK;
    }
    HRESULT get_Context(IDispatch** c) override {
        if (!c) return E_POINTER;
        *c = nullptr;
        return S_OK;
    }
    HRESULT get_Tag(BSTR* tag) override {
        if (!tag) return E_POINTER;
        *tag = MakeBstr(u"");
        return S_OK;
    }

private:
    std::u16string m_id;
};

// IRibbonUI of one add-in's ribbon.
class RibbonUi : public HostObject<IRibbonUI> {
public:
    explicit RibbonUi(AddInHost* host)
        : HostObject(IID_IRibbonUI, {{L"Invalidate", 1}, {L"InvalidateControl", 2}}), m_host(host) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == 1) return Invalidate();
        if (id == 2 && params && params->cArgs == 1) {
            std::wstring t;
            if (!com::ArgText(params->rgvarg[0], &t)) return DISP_E_TYPEMISMATCH;
            const CComBSTR b(t.c_str());
            return InvalidateControl(b);
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT Invalidate() override {
        if (m_host) m_host->Refresh(u"");
        return S_OK;
    }
    HRESULT InvalidateControl(BSTR id) override {
        if (m_host) m_host->Refresh(FromBstr(id));
        return S_OK;
    }
    void Drop() { m_host = nullptr; }

private:
    AddInHost* m_host;
};

}  // namespace

namespace {

class CtpFactory : public HostObject<ICTPFactory> {
public:
    explicit CtpFactory(AddInHost* host) : HostObject(IID_ICTPFactory, {{L"CreateCTP", 1}}), m_host(host) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id != 1 || !params || params->cArgs < 2) return DISP_E_MEMBERNOTFOUND;
        std::wstring ax, title;
        com::ArgText(params->rgvarg[params->cArgs - 1], &ax);
        com::ArgText(params->rgvarg[params->cArgs - 2], &title);
        CComPtr<IDispatch> pane;
        HRESULT hr = m_host ? m_host->CreatePane(ToU16(ax), ToU16(title), &pane) : E_FAIL;
        if (result) {
            VariantInit(result);
            result->vt = VT_DISPATCH;
            result->pdispVal = pane.Detach();
        }
        return hr;
    }
    HRESULT CreateCTP(BSTR ax, BSTR title, VARIANT, _CustomTaskPane** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        IDispatch* pane = nullptr;
        HRESULT hr = m_host ? m_host->CreatePane(FromBstr(ax), FromBstr(title), &pane) : E_FAIL;
        *out = static_cast<_CustomTaskPane*>(pane);
        return hr;
    }
    void Drop() { m_host = nullptr; }

private:
    AddInHost* m_host;
};

}  // namespace

AddInHost::~AddInHost() { UnloadAll(); }

HRESULT AddInHost::CreatePane(const std::u16string& progId, const std::u16string& title, IDispatch** out) {
    *out = nullptr;
    const CComPtr<TaskPane> pane = Adopt(new TaskPane(this, progId, title));
    if (window) {
        AtlAxWinInit();
        RECT c;
        GetClientRect(window, &c);
        pane->window = CreateWindowExW(0, L"AtlAxWin140", ToWide(progId).c_str(), WS_CHILD | WS_CLIPSIBLINGS,
                                       c.right - pane->width, 0, pane->width, c.bottom, window, nullptr, nullptr, nullptr);
        CComPtr<IUnknown> control;
        if (!pane->window || FAILED(AtlAxGetControl(pane->window, &control)) || !control) {
            if (pane->window) DestroyWindow(pane->window);
            pane->window = nullptr;
            pane->m_host = nullptr;
            Log("the task pane control " + Narrow(progId) + " cannot be made");
            return E_FAIL;
        }
    }
    m_panes.push_back(pane);
    *out = static_cast<_CustomTaskPane*>(CComPtr<TaskPane>(pane).Detach());
    if (changed) changed();
    return S_OK;
}

HRESULT AddInHost::Callback(int addIn, const std::string& name, std::vector<VARIANT> args, VARIANT* result) {
    if (addIn < 0 || addIn >= static_cast<int>(m_addIns.size()) || !m_addIns[addIn].spDispatch || name.empty())
        return E_FAIL;
    std::wstring n(name.begin(), name.end());
    LPOLESTR names[1] = {n.data()};
    DISPID id = DISPID_UNKNOWN;
    IDispatch* d = m_addIns[addIn].spDispatch;
    HRESULT hr = d->GetIDsOfNames(IID_IUnknown, names, 1, 0, &id);
    if (FAILED(hr)) {
        Log("the add-in " + Narrow(m_addIns[addIn].progId) + " has no callback " + name);
        return hr;
    }
    std::reverse(args.begin(), args.end());
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    CComVariant local;
    EXCEPINFO excep{};
    hr = d->Invoke(id, IID_IUnknown, 0, DISPATCH_METHOD, &params, result ? result : &local, &excep, nullptr);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    return hr;
}

void AddInHost::SetPicture(RibbonItem& item, VARIANT& picture) {
    if (picture.vt != VT_DISPATCH && picture.vt != VT_UNKNOWN) return;
    if (!picture.punkVal) return;
    UINT type = 0;
    void* handle = com::PictureHandle(picture.punkVal, &type);
    if (!handle || type != PICTYPE_BITMAP) return;
    item.spPicture = picture.punkVal;
    item.bitmap = static_cast<HBITMAP>(handle);
    BITMAP bm{};
    if (GetObjectW(item.bitmap, sizeof bm, &bm)) {
        item.imageWidth = bm.bmWidth;
        item.imageHeight = std::abs(bm.bmHeight);
    }
}

void AddInHost::BuildRibbon(int addIn, const std::string& xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto)) {
        Log("the ribbon of " + Narrow(m_addIns[addIn].progId) + " does not parse");
        return;
    }
    pugi::xml_node ui = doc.document_element();
    std::string loadImage = ui.attribute("loadImage").value();
    std::string onLoad = ui.attribute("onLoad").value();
    std::size_t first = m_ribbon->items.size();
    for (pugi::xpath_node found : ui.select_nodes("//*[local-name()='tab']")) {
        pugi::xml_node tab = found.node();
        RibbonTab t;
        t.id = ToU16(std::string(tab.attribute("id").value()));
        t.label = ToU16(std::string(tab.attribute("label").value()));
        t.addIn = addIn;
        m_ribbon->tabs.push_back(t);
        for (pugi::xml_node group : tab.children()) {
            if (std::strcmp(group.name(), "group") != 0 && std::strstr(group.name(), ":group") == nullptr) continue;
            RibbonGroup g;
            g.tab = t.id;
            g.id = ToU16(std::string(group.attribute("id").value()));
            g.label = ToU16(std::string(group.attribute("label").value()));
            m_ribbon->groups.push_back(g);
            for (pugi::xml_node c : group.children()) {
                std::string kind = c.name();
                if (std::size_t colon = kind.find(':'); colon != std::string::npos) kind = kind.substr(colon + 1);
                if (kind != "button" && kind != "labelControl") continue;
                RibbonItem item;
                item.tab = t.id;
                item.group = g.id;
                item.id = ToU16(std::string(c.attribute("id").value()));
                item.kind = ToU16(kind);
                item.size = ToU16(std::string(c.attribute("size").value()));
                if (item.size.empty()) item.size = u"normal";
                item.label = ToU16(std::string(c.attribute("label").value()));
                item.getLabel = c.attribute("getLabel").value();
                item.onAction = c.attribute("onAction").value();
                item.getImage = c.attribute("getImage").value();
                item.image = c.attribute("image").value();
                item.addIn = addIn;
                m_ribbon->items.push_back(item);
            }
        }
    }
    // onLoad with the ribbon, loadImage per image, getLabel/getImage per control.
    if (!onLoad.empty()) {
        auto* ui = new RibbonUi(this);
        m_addIns[addIn].spRibbonUi.Attach(ui);
        Callback(addIn, onLoad, {com::LentObjectVariant(ui)}, nullptr);
    }
    std::map<std::string, std::size_t> loaded;
    for (std::size_t i = first; i < m_ribbon->items.size(); ++i) {
        RibbonItem& item = m_ribbon->items[i];
        if (item.image.empty() || loadImage.empty()) continue;
        CComVariant v;
        VARIANT name = com::TextVariant(ToWide(ToU16(item.image)));
        if (SUCCEEDED(Callback(addIn, loadImage, {name}, &v))) SetPicture(item, v);
        VariantClear(&name);
    }
    for (std::size_t i = first; i < m_ribbon->items.size(); ++i) Refresh(m_ribbon->items[i].id);
}

void AddInHost::Refresh(const std::u16string& id) {
    for (RibbonItem& item : m_ribbon->items) {
        if (item.addIn < 0 || (!id.empty() && item.id != id)) continue;
        const CComPtr<RibbonControl> control = Adopt(new RibbonControl(item.id));
        if (!item.getLabel.empty()) {
            CComVariant v;
            if (SUCCEEDED(Callback(item.addIn, item.getLabel, {com::LentObjectVariant(control)}, &v))) {
                std::wstring t;
                if (com::ArgText(v, &t)) item.label = ToU16(t);
            }
        }
        if (!item.getImage.empty()) {
            CComVariant v;
            if (SUCCEEDED(Callback(item.addIn, item.getImage, {com::LentObjectVariant(control)}, &v))) SetPicture(item, v);
        }
    }
    if (changed) changed();
}

bool AddInHost::Press(const std::u16string& id, std::string* why) {
    for (RibbonItem& item : m_ribbon->items) {
        if (item.id != id || item.kind != u"button") continue;
        if (item.addIn < 0) {
            *why = "host";
            return true;
        }
        HRESULT hr = Callback(item.addIn, item.onAction, {com::LentObjectVariant(Adopt(new RibbonControl(item.id)))}, nullptr);
        if (FAILED(hr)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "onAction of %s failed (0x%08X)", Narrow(id).c_str(), static_cast<unsigned>(hr));
            *why = buf;
            return false;
        }
        return true;
    }
    *why = "no ribbon button " + Narrow(id);
    return false;
}

bool AddInHost::Load(const std::u16string& progId, const HostOptions& options, std::string* why) {
    std::wstring wprog = ToWide(progId), clsidText, path;
    if (!ReadString(HKEY_CLASSES_ROOT, wprog + L"\\CLSID", nullptr, &clsidText)) {
        *why = "its ProgID is not registered";
        return false;
    }
    CLSID clsid{};
    if (FAILED(CLSIDFromString(clsidText.c_str(), &clsid))) {
        *why = "its CLSID is not valid";
        return false;
    }
    if (!ReadString(HKEY_CLASSES_ROOT, L"CLSID\\" + clsidText + L"\\InprocServer32", nullptr, &path)) {
        *why = "it has no InprocServer32";
        return false;
    }
    // A module built for the other processor architecture is not loaded.
    std::string arch = ManifestArchitecture(path);
    if (!arch.empty() && arch != "*" && arch != options.arch) {
        *why = "its module is built for " + arch + ", the host is " + options.arch;
        return false;
    }
    AddIn a;
    a.progId = progId;
    a.path = path;
    a.module = LoadLibraryW(path.c_str());
    if (!a.module) {
        *why = "its module " + Narrow(path) + " cannot be loaded";
        return false;
    }
    auto getClass = reinterpret_cast<GetClassObjectFn>(GetProcAddress(a.module, "DllGetClassObject"));
    CComPtr<ClassFactory> factory;
    HRESULT hr = getClass ? getClass(clsid, kIID_IClassFactory, reinterpret_cast<void**>(&factory)) : E_FAIL;
    if (FAILED(hr) || !factory) {
        factory.Release();
        FreeLibrary(a.module);
        *why = "DllGetClassObject gives no class factory";
        return false;
    }
    hr = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&a.spObject));
    factory.Release();
    if (FAILED(hr) || !a.spObject) {
        a.spObject.Release();
        FreeLibrary(a.module);
        *why = "its class factory makes no object";
        return false;
    }
    a.spObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&a.spDispatch));
    a.spObject->QueryInterface(IID__IDTExtensibility2, reinterpret_cast<void**>(&a.spExtensibility));
    if (!a.spExtensibility) {
        a.spDispatch.Release();
        a.spObject.Release();
        FreeLibrary(a.module);
        *why = "the object is no add-in (_IDTExtensibility2)";
        return false;
    }
    std::size_t entry = 0;
    for (std::size_t i = 0; i < m_app->addIns().size(); ++i)
        if (m_app->addIns()[i].progId == progId) entry = i;
    m_addIns.push_back(std::move(a));
    int index = static_cast<int>(m_addIns.size() - 1);
    AddIn& added = m_addIns.back();
    hr = added.spExtensibility->OnConnection(static_cast<IDispatch*>(m_app), options.connectMode,
                                             Adopt(NewAddInObject(m_app, entry)), nullptr);
    added.connected = SUCCEEDED(hr);
    if (!added.connected) Log("OnConnection of " + Narrow(progId) + " failed");
    if (CComPtr<IRibbonExtensibility> ribbon;
        SUCCEEDED(added.spObject->QueryInterface(IID_IRibbonExtensibility, reinterpret_cast<void**>(&ribbon))) && ribbon) {
        const CComBSTR id(L"Microsoft.Word.Document");
        CComBSTR xml;
        if (SUCCEEDED(ribbon->GetCustomUI(id, &xml)) && xml) BuildRibbon(index, Narrow(std::wstring(xml, xml.Length())));
    }
    if (CComPtr<ICustomTaskPaneConsumer> consumer;
        SUCCEEDED(added.spObject->QueryInterface(IID_ICustomTaskPaneConsumer, reinterpret_cast<void**>(&consumer))) && consumer) {
        if (!m_spFactory) m_spFactory.Attach(new CtpFactory(this));
        consumer->CTPFactoryAvailable(static_cast<ICTPFactory*>(m_spFactory.p));
    }
    m_addIns[index].spExtensibility->OnStartupComplete(nullptr);
    return true;
}

void AddInHost::LoadAll(const HostOptions& options) {
    HKEY key = nullptr;
    std::vector<std::pair<std::u16string, DWORD>> found;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAddInsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            wchar_t name[512];
            DWORD size = 512;
            if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            std::wstring sub = std::wstring(kAddInsKey) + L"\\" + name;
            DWORD behavior = 0;
            ReadDword(HKEY_CURRENT_USER, sub, L"LoadBehavior", &behavior);
            std::wstring description;
            if (!ReadString(HKEY_CURRENT_USER, sub, L"Description", &description))
                ReadString(HKEY_CURRENT_USER, sub, L"FriendlyName", &description);
            AddInEntry e;
            e.progId = ToU16(std::wstring(name));
            e.description = ToU16(description);
            m_app->addIns().push_back(e);
            found.push_back({e.progId, behavior});
        }
        RegCloseKey(key);
    }
    if (options.noAddIns) return;
    for (auto& [progId, behavior] : found) {
        bool wanted = options.onlyAddIn.empty() ? behavior == 3 : progId == options.onlyAddIn;
        if (!wanted) continue;
        std::string why;
        if (!Load(progId, options, &why)) Log("the add-in " + Narrow(progId) + " is not loaded: " + why);
    }
    if (!options.onlyAddIn.empty()) {
        bool known = false;
        for (auto& f : found) known = known || f.first == options.onlyAddIn;
        if (!known) {
            AddInEntry e;
            e.progId = options.onlyAddIn;
            m_app->addIns().push_back(e);
            std::string why;
            if (!Load(options.onlyAddIn, options, &why))
                Log("the add-in " + Narrow(options.onlyAddIn) + " is not loaded: " + why);
        }
    }
}

void AddInHost::UnloadAll() {
    for (AddIn& a : m_addIns)
        if (a.spExtensibility) a.spExtensibility->OnBeginShutdown(nullptr);
    for (AddIn& a : m_addIns) {
        if (a.spExtensibility) {
            a.spExtensibility->OnDisconnection(0, nullptr);
            a.spExtensibility.Release();
        }
        if (a.spRibbonUi) {
            static_cast<RibbonUi*>(a.spRibbonUi.p)->Drop();
            a.spRibbonUi.Release();
        }
    }
    // Panes the add-ins left are the host's to close.
    for (TaskPane* p : std::vector<TaskPane*>(m_panes.begin(), m_panes.end())) p->Delete();
    for (RibbonItem& item : m_ribbon->items)
        if (item.spPicture) {
            item.spPicture.Release();
            item.bitmap = nullptr;
        }
    for (AddInEntry& e : m_app->addIns()) e.spObject.Release();
    if (m_spFactory) {
        static_cast<CtpFactory*>(m_spFactory.p)->Drop();
        m_spFactory.Release();
    }
    for (AddIn& a : m_addIns) {
        a.spDispatch.Release();
        a.spObject.Release();
        if (a.module) {
            auto canUnload = reinterpret_cast<CanUnloadNowFn>(GetProcAddress(a.module, "DllCanUnloadNow"));
            if (!canUnload || canUnload() == S_OK) FreeLibrary(a.module);
            else Log("the add-in " + Narrow(a.progId) + " stays loaded (DllCanUnloadNow)");
            a.module = nullptr;
        }
    }
    m_addIns.clear();
}

void AddHostTab(Ribbon* ribbon) {
    struct Button {
        const char16_t *tab, *group, *id, *label;
    };
    ribbon->tabs.push_back(RibbonTab{u"TabFile", u"文件", -1, {}});
    ribbon->groups.push_back(RibbonGroup{u"TabFile", u"GroupFile", u"文件", {}});
    ribbon->tabs.push_back(RibbonTab{u"TabHome", u"开始", -1, {}});
    ribbon->groups.push_back(RibbonGroup{u"TabHome", u"GroupClipboard", u"剪贴板", {}});
    for (const Button& b : {Button{u"TabFile", u"GroupFile", u"FileSave", u"保存"},
                            Button{u"TabFile", u"GroupFile", u"FileSaveAs", u"另存为"},
                            Button{u"TabFile", u"GroupFile", u"FileClose", u"关闭"},
                            Button{u"TabFile", u"GroupFile", u"FileExit", u"退出"},
                            Button{u"TabHome", u"GroupClipboard", u"Cut", u"剪切"},
                            Button{u"TabHome", u"GroupClipboard", u"Paste", u"粘贴"}}) {
        RibbonItem item;
        item.tab = b.tab;
        item.group = b.group;
        item.id = b.id;
        item.kind = u"button";
        item.size = u"large";
        item.label = b.label;
        ribbon->items.push_back(item);
    }
}

}  // namespace vemo::platform::word::host
