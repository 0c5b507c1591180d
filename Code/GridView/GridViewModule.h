#pragma once
// The list library's module: its own file holds its resources (the literature list's dialog
// template 2009, the importance pictures "PNG" 2000 to 2005 and the no-drop cursor 0x7906).
//
// Every exported operation that makes windows or loads resources runs inside a
// CGridViewModuleState: for its duration the library's module is the current resource module
// of the thread (ResourceModule()) and of the window classes' dialog templates
// (AfxGetResourceHandle), and the previous ones are current again afterwards, also when
// scopes nest or an operation calls back into its host.

#include <memory>
#include <string>

#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Windows.h"

namespace GridView {

// The program's folder, with a trailing separator.
std::wstring ProgramFolder();

// The library's own module (the file this code is in).
HINSTANCE GridViewModule();

// The resource module of the calling thread: the library's inside a CGridViewModuleState,
// else the program's (null).
HINSTANCE ResourceModule();

class CGridViewModuleState {
public:
    CGridViewModuleState();
    ~CGridViewModuleState();
    CGridViewModuleState(const CGridViewModuleState&) = delete;
    CGridViewModuleState& operator=(const CGridViewModuleState&) = delete;

private:
    HINSTANCE m_previous;
    HINSTANCE m_previousTemplates;
};

// A "PNG" resource of the current resource module as a GDI+ picture; null when it is missing
// or unreadable (GDI+ must be started).
std::unique_ptr<Gdiplus::Image> LoadPngResource(int id);

}  // namespace GridView
