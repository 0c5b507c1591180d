#pragma once
// The host's add-ins: found under HKEY_CURRENT_USER\Software\Microsoft\Office\Word\Addins,
// loaded through their class factories, connected, asked for their ribbon and task panes,
// and let go again at exit (the order the add-ins expect of the word processor).

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Com/ComPtr.h"
#include "Platform/Com/Picture.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Word/Host/HostObject.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Resource.h"
#include "Platform/Window/Window.h"
#include "Platform/Word/Objects.h"

namespace vemo::platform::word::host {

struct HostOptions {
    bool noAddIns = false;
    std::u16string onlyAddIn;  // --addin PROGID
    int connectMode = 1;
    std::string arch = "amd64";
};

struct RibbonItem {
    std::u16string tab, group, id, kind, size, label;
    std::string getLabel, onAction, getImage, image;
    int addIn = -1;  // -1: the host's own
    CComPtr<IUnknown> spPicture;
    HBITMAP bitmap = nullptr;
    int imageWidth = 0, imageHeight = 0;
    RECT rect{};
};

struct RibbonGroup {
    std::u16string tab, id, label;
    RECT rect{};
};

struct RibbonTab {
    std::u16string id, label;
    int addIn = -1;
    RECT rect{};
};

struct Ribbon {
    std::vector<RibbonTab> tabs;
    std::vector<RibbonGroup> groups;
    std::vector<RibbonItem> items;
    std::size_t activeTab = 0;
};

struct AddIn {
    std::u16string progId;
    std::wstring path;
    HMODULE module = nullptr;
    CComPtr<IUnknown> spObject;
    CComPtr<IDispatch> spDispatch;
    CComPtr<_IDTExtensibility2> spExtensibility;
    CComPtr<IDispatch> spRibbonUi;
    bool connected = false;
};

struct TaskPane;

class AddInHost {
public:
    AddInHost(ApplicationObj* app, Ribbon* ribbon) : m_app(app), m_ribbon(ribbon) {}
    ~AddInHost();

    // Registers every add-in of the key in COMAddIns and loads those to load; a failing one is
    // reported on stderr and skipped.
    void LoadAll(const HostOptions& options);
    // OnBeginShutdown, OnDisconnection, the last Release and the library let go when it agrees.
    void UnloadAll();

    std::vector<AddIn>& addIns() { return m_addIns; }
    // Calls a ribbon callback of an add-in by name through its IDispatch.
    HRESULT Callback(int addIn, const std::string& name, std::vector<VARIANT> args, VARIANT* result);
    // The button's onAction, as a click.
    bool Press(const std::u16string& id, std::string* why);
    // getLabel (and getImage) of a control again.
    void Refresh(const std::u16string& id);
    // A task pane hosting the control of that ProgID.
    HRESULT CreatePane(const std::u16string& progId, const std::u16string& title, IDispatch** pane);
    std::vector<CComPtr<TaskPane>>& panes() { return m_panes; }
    HWND window = nullptr;                 // the host's top-level window
    std::function<void()> changed;         // the ribbon or the panes changed

private:
    bool Load(const std::u16string& progId, const HostOptions& options, std::string* why);
    void BuildRibbon(int addIn, const std::string& xml);
    void SetPicture(RibbonItem& item, VARIANT& picture);

    ApplicationObj* m_app;
    Ribbon* m_ribbon;
    std::vector<AddIn> m_addIns;
    std::vector<CComPtr<TaskPane>> m_panes;  // the host's references
    CComPtr<IDispatch> m_spFactory;
};

// A task pane: an "AtlAxWin140" child of the host window on its right side, hosting the
// control of its ProgID.
struct TaskPane : HostObject<_CustomTaskPane> {
    TaskPane(AddInHost* host, std::u16string progId, std::u16string title)
        : HostObject(IID__CustomTaskPane, {{L"Visible", 1}, {L"Delete", 2}, {L"Title", 3}}),
          m_host(host),
          progId(std::move(progId)),
          title(std::move(title)) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id == 2) return Delete();
        if (id == 3) {
            if (result) {
                VariantInit(result);
                result->vt = VT_BSTR;
                result->bstrVal = MakeBstr(title);
            }
            return S_OK;
        }
        if (id != 1) return DISP_E_MEMBERNOTFOUND;
        if (flags & DISPATCH_PROPERTYPUT) {
            LONG v = 0;
            if (!params || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
            if (params->rgvarg[0].vt == VT_BOOL) v = params->rgvarg[0].boolVal ? 1 : 0;
            else com::ArgInt(params->rgvarg[0], &v);
            return put_Visible(v ? VARIANT_TRUE : VARIANT_FALSE);
        }
        if (result) {
            VariantInit(result);
            result->vt = VT_BOOL;
            result->boolVal = visible ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }
    HRESULT get_Title(BSTR* t) override {
        *t = MakeBstr(title);
        return S_OK;
    }
    HRESULT get_Application(IDispatch** a) override {
        *a = nullptr;
        return E_NOTIMPL;
    }
    HRESULT get_Window(IDispatch** w) override {
        *w = nullptr;
        return E_NOTIMPL;
    }
    HRESULT get_Visible(VARIANT_BOOL* v) override {
        *v = visible ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_Visible(VARIANT_BOOL v) override {
        visible = v != VARIANT_FALSE;
        if (window) ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
        if (m_host && m_host->changed) m_host->changed();
        return S_OK;
    }
    HRESULT get_ContentControl(IDispatch** c) override {
        *c = nullptr;
        if (!window) return E_FAIL;
        CComPtr<IUnknown> control;
        if (FAILED(AtlAxGetControl(window, &control)) || !control) return E_FAIL;
        return control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(c));
    }
    HRESULT get_Height(int* h) override {
        *h = height;
        return S_OK;
    }
    HRESULT put_Height(int h) override {
        height = h;
        return S_OK;
    }
    HRESULT get_Width(int* w) override {
        *w = width;
        return S_OK;
    }
    HRESULT put_Width(int w) override {
        width = w;
        if (m_host && m_host->changed) m_host->changed();
        return S_OK;
    }
    HRESULT get_DockPosition(int* p) override {
        *p = 2;  // right
        return S_OK;
    }
    HRESULT put_DockPosition(int) override { return S_OK; }
    HRESULT get_DockPositionRestrict(int* r) override {
        *r = 0;
        return S_OK;
    }
    HRESULT put_DockPositionRestrict(int) override { return S_OK; }
    HRESULT Delete() override {
        if (window) DestroyWindow(window);
        window = nullptr;
        deleted = true;
        if (m_host) {
            CComPtr<TaskPane> hostsReference;  // let go once the host is told
            auto& list = m_host->panes();
            auto it = std::find(list.begin(), list.end(), this);
            if (it != list.end()) {
                hostsReference = std::move(*it);
                list.erase(it);
            }
            if (m_host->changed) m_host->changed();
            m_host = nullptr;
        }
        return S_OK;
    }

    AddInHost* m_host;
    std::u16string progId, title;
    HWND window = nullptr;
    bool visible = false;
    bool deleted = false;
    int width = 240, height = 0;
};


// The ribbon strip and its host tab.
void AddHostTab(Ribbon* ribbon);

}  // namespace vemo::platform::word::host
