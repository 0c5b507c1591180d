// The in-process server of the style editor: its module and registration exports, and the
// object StyleEditObj that opens one style file, runs the editor on it and saves it back or
// under a new name after the connected sinks accepted the name.
//
// Writes go to a temporary file beside the target that is renamed into place, so a failed
// write leaves the old file as it was; the saved path and name of a save under a new name are
// taken only once the file is in place.

#include <google/protobuf/stubs/common.h>

#include <cwctype>
#include <filesystem>

#include "Code/ShapeCraft/StyleEditFrame.h"
#include "Header/CiteForge/StyleFile.h"
#include "Header/ShapeCraft/IStyleEditObj.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Com/Registrar.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Files.h"

namespace {

constexpr wchar_t kCaption[] = L"样式编辑器";
constexpr wchar_t kNoFile[] = L"文件不存在";
constexpr wchar_t kNotAStyle[] = L"不是正确的样式文件!";
constexpr wchar_t kForbidden[] = L"<>/\\\":*?|";
constexpr wchar_t kForbiddenMessage[] = L"名称不能包含 <>/\\\":*?| ！";

class CShapeCraftApp : public CWinApp {};
CShapeCraftApp theApp;
AFX_LIBRARY_APP(theApp)

class CShapeCraftModule : public CAtlDllModuleT<CShapeCraftModule> {
public:
    HRESULT AddCommonRGSReplacements(IRegistrarBase* registrar) override {
        return registrar->AddReplacement(L"APPID", L"{D3D39F08-15E3-4498-B672-E21302BB0515}");
    }
};
CShapeCraftModule _AtlModule;

std::wstring FromBstr(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// Writes the style to a temporary file beside the target and renames it into place.
bool WriteInPlace(const literalstyle::Style& style, const std::wstring& target, std::wstring* why) {
    const std::wstring temporary = target + L".saving~";
    std::string error;
    if (!citeforge::WriteStyleFile(temporary, style, &error)) {
        DeleteFileW(temporary.c_str());
        if (why) *why = shapecraft::Wide(error);
        return false;
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary.c_str());
        if (why) *why = L"无法替换文件 " + target;
        return false;
    }
    return true;
}

class CStyleEditObj : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CStyleEditObj, &CLSID_StyleEditObj>,
                      public ISupportErrorInfo,
                      public IConnectionPointContainer,
                      public IDispatchImpl<IStyleEditObj, &IID_IStyleEditObj, &LIBID_ShapeCraftLib, 1, 0> {
public:
    CStyleEditObj() : m_events(static_cast<IStyleEditObj*>(this), this, DIID__IStyleEditObjEvents) {
        GOOGLE_PROTOBUF_VERIFY_VERSION;
    }

    DECLARE_REGISTRY_RESOURCEID(103)

    BEGIN_COM_MAP(CStyleEditObj)
    COM_INTERFACE_ENTRY(IStyleEditObj)
    COM_INTERFACE_ENTRY2(IDispatch, IStyleEditObj)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    void FinalRelease() { m_events.DropAll(); }

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
        return IsEqualIID(riid, IID_IStyleEditObj) ? S_OK : S_FALSE;
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!IsEqualIID(riid, DIID__IStyleEditObjEvents)) return CONNECT_E_NOCONNECTION;
        m_events.AddRef();
        *pp = &m_events;
        return S_OK;
    }

    HRESULT ShowEditDlg(BSTR* pbstrRet, BSTR bstrPath, LONG lShowParam) override {
        return Show(pbstrRet, bstrPath, nullptr, lShowParam);
    }
    HRESULT ShowEditDlgEx(BSTR* pbstrRet, BSTR bstrPath, LONG lParentHwnd, LONG lShowParam) override {
        HWND owner = reinterpret_cast<HWND>(static_cast<intptr_t>(lParentHwnd));
        return Show(pbstrRet, bstrPath, IsWindow(owner) ? owner : nullptr, lShowParam);
    }

    // The editor's save: mode 0 as a new file the user names (after the sinks accepted the
    // style's name), mode 1 to the path.
    bool SaveStyle(literalstyle::Style& style, const std::wstring& path, int mode, std::wstring* why) {
        if (mode == 1) return WriteInPlace(style, path, why);
        const std::wstring name = shapecraft::Wide(style.common_info().name());
        if (!FireIsNewFileNameValid(name)) return false;
        if (name.find_first_of(kForbidden) != std::wstring::npos) {
            MessageBoxW(GetActiveWindow(), kForbiddenMessage, L"提示", MB_OK | MB_TASKMODAL);
            return false;
        }
        std::vector<wchar_t> file(4096, L'\0');
        name.copy(file.data(), std::min<size_t>(name.size(), file.size() - 1));
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = GetActiveWindow();
        ofn.lpstrFilter = L"样式文件 (*.els)\0*.els\0All Files (*.*)\0*.*\0\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<DWORD>(file.size());
        ofn.lpstrDefExt = L"els";
        ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
        if (!GetSaveFileNameW(&ofn)) return false;
        const std::wstring target = file.data();
        if (!WriteInPlace(style, target, why)) return false;
        m_savedPath = target;
        m_savedName = name;
        return true;
    }

private:
    // The sinks in order, each seeing the flag as the one before left it; whether the name
    // stands.
    bool FireIsNewFileNameValid(const std::wstring& name) {
        VARIANT_BOOL flag = VARIANT_TRUE;
        VARIANT text = vemo::platform::com::TextVariant(name);
        VARIANT ref;
        VariantInit(&ref);
        ref.vt = VT_BYREF | VT_BOOL;
        ref.pboolVal = &flag;
        m_events.Fire(DISPID_IsNewFileNameValid, {text, ref});
        VariantClear(&text);
        return flag != VARIANT_FALSE;
    }

    HRESULT Show(BSTR* pbstrRet, BSTR bstrPath, HWND owner, LONG showParam) {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        m_savedPath.clear();
        m_savedName.clear();
        if (!pbstrRet) return E_POINTER;
        const std::wstring path = FromBstr(bstrPath);
        const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Error(kNoFile, GUID_NULL, DISP_E_EXCEPTION);
        literalstyle::Style style;
        if (!citeforge::ReadStyleFile(path, style)) return Error(kNotAStyle, GUID_NULL, DISP_E_EXCEPTION);

        CWinApp* app = AfxGetApp();
        const LPCWSTR hostCaption = app ? app->m_pszAppName : nullptr;
        if (app) app->m_pszAppName = kCaption;
        {
            CWnd* ownerWnd = owner ? CWnd::FromHandle(owner) : nullptr;
            shapecraft::CStytleEditFrame frame(ownerWnd);
            frame.SetStyle(&style);
            frame.SetSaveOperation([this](literalstyle::Style& s, const std::wstring& p, int mode, std::wstring* why) {
                return SaveStyle(s, p, mode, why);
            });
            frame.SetShowParam(showParam);
            frame.SetPath(path);
            frame.DoModal();
        }
        if (app) app->m_pszAppName = hostCaption;

        const std::wstring result = m_savedName.empty() ? std::wstring() : m_savedPath + L"|" + m_savedName;
        *pbstrRet = SysAllocStringLen(result.data(), static_cast<UINT>(result.size()));
        return S_OK;
    }

    vemo::platform::com::ConnectionPoint m_events;
    std::wstring m_savedPath;
    std::wstring m_savedName;
};

OBJECT_ENTRY_AUTO(CLSID_StyleEditObj, CStyleEditObj)

// The application identifier's script (101) beside the class's own (103).
HRESULT AppIdRegistry(bool doRegister) { return _AtlModule.UpdateRegistryFromResource(101, doRegister ? TRUE : FALSE); }

HRESULT Register() {
    HRESULT hr = AppIdRegistry(true);
    return SUCCEEDED(hr) ? _AtlModule.DllRegisterServer() : hr;
}
HRESULT Unregister() {
    const HRESULT hr = _AtlModule.DllUnregisterServer();
    const HRESULT app = AppIdRegistry(false);
    return FAILED(hr) ? hr : app;
}

}  // namespace

STDAPI_(BOOL) DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved) {
    _AtlModule.m_hInstance = hInstance;
    return _AtlModule.DllMain(dwReason, lpReserved);
}
STDAPI DllCanUnloadNow() { return _AtlModule.DllCanUnloadNow(); }
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _AtlModule.DllGetClassObject(rclsid, riid, ppv); }
STDAPI DllRegisterServer() { return Register(); }
STDAPI DllUnregisterServer() { return Unregister(); }
// "user" (any case) registers below the current user's classes instead of the machine's.
STDAPI DllInstall(BOOL bInstall, LPCWSTR pszCmdLine) {
    std::wstring command = pszCmdLine ? pszCmdLine : L"";
    for (auto& c : command) c = static_cast<wchar_t>(std::towlower(c));
    const bool user = command == L"user";
    bool before = false;
    AtlGetPerUserRegistration(&before);
    if (user) AtlSetPerUserRegistration(true);
    HRESULT hr;
    if (bInstall) {
        hr = Register();
        if (FAILED(hr)) Unregister();
    } else {
        hr = Unregister();
    }
    if (user) AtlSetPerUserRegistration(before);
    return hr;
}
