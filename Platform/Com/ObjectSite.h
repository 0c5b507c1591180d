#pragma once
// The site and safety interfaces of objects that browsers and other containers host:
// IObjectWithSite (the container hands the object its site) with its standard implementation,
// and IObjectSafety (the container asks which callers an interface is safe for).
//
// IObjectWithSiteImpl<T>: SetSite keeps a reference to the new site (null lets go) and releases
// the one held before; GetSite asks the held site for the interface, E_FAIL (and null) when it
// holds none. The site is released when the object goes.

#include "Platform/Com/Dispatch.h"

// {FC4801A3-2BA9-11CF-A229-00AA003D7352}
inline const IID IID_IObjectWithSite = {0xFC4801A3, 0x2BA9, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};
// {CB5BDC81-93C1-11CF-8F20-00805F2CD064}
inline const IID IID_IObjectSafety = {0xCB5BDC81, 0x93C1, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};

#define INTERFACESAFE_FOR_UNTRUSTED_CALLER 0x00000001
#define INTERFACESAFE_FOR_UNTRUSTED_DATA 0x00000002
#define INTERFACE_USES_DISPEX 0x00000004
#define INTERFACE_USES_SECURITY_MANAGER 0x00000008

struct IObjectWithSite : IUnknown {
    virtual HRESULT SetSite(IUnknown* pUnkSite) = 0;
    virtual HRESULT GetSite(REFIID riid, void** ppvSite) = 0;
};

struct IObjectSafety : IUnknown {
    virtual HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions, DWORD* pdwEnabledOptions) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask, DWORD dwEnabledOptions) = 0;
};

template <class T>
class IObjectWithSiteImpl : public IObjectWithSite {
public:
    virtual ~IObjectWithSiteImpl() {
        if (m_spUnkSite) m_spUnkSite->Release();
    }
    HRESULT SetSite(IUnknown* pUnkSite) override {
        if (pUnkSite) pUnkSite->AddRef();
        if (m_spUnkSite) m_spUnkSite->Release();
        m_spUnkSite = pUnkSite;
        return S_OK;
    }
    HRESULT GetSite(REFIID riid, void** ppvSite) override {
        if (!ppvSite) return E_POINTER;
        *ppvSite = nullptr;
        if (!m_spUnkSite) return E_FAIL;
        return m_spUnkSite->QueryInterface(riid, ppvSite);
    }

protected:
    IUnknown* m_spUnkSite = nullptr;
};
