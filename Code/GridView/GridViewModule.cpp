#include "Code/GridView/GridViewModule.h"


#include "Platform/Controls/Afx.h"
#include "Platform/Gdi/ImageResource.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"

namespace GridView {

namespace {

thread_local HINSTANCE t_resourceModule = nullptr;

}  // namespace

HINSTANCE GridViewModule() {
    static const HINSTANCE module = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&GridViewModule));
    return module;
}

std::wstring ProgramFolder() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder = exe;
    const size_t cut = folder.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut + 1);
}

HINSTANCE ResourceModule() { return t_resourceModule; }

// The pages' dialog templates are in the library's file: a host program that does not carry
// them itself finds them there while the library makes its windows.
CGridViewModuleState::CGridViewModuleState() : m_previous(t_resourceModule), m_previousTemplates(AfxGetResourceHandle()) {
    t_resourceModule = GridViewModule();
    AfxSetResourceHandle(GridViewModule());
}

CGridViewModuleState::~CGridViewModuleState() {
    t_resourceModule = m_previous;
    AfxSetResourceHandle(m_previousTemplates);
}

std::unique_ptr<Gdiplus::Image> LoadPngResource(int id) {
    const HMODULE module = ResourceModule() ? ResourceModule() : GridViewModule();
    return vemo::platform::gdi::LoadImageResource(module, static_cast<UINT>(id), L"PNG");
}

}  // namespace GridView
