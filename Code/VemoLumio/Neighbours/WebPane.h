#pragma once
// The retrieval browser's process-wide object as the main program uses it at start and end.
//
// The embedded browser engine is not part of this program yet: this object stands in for it.
// CefInit and Free only log that they were called (and keep count, for the program's
// shut-down order); ReloadBrowser knows no browser windows and answers 0.

#include <memory>

#include "Platform/Windows.h"

namespace webpane_dll {

class IWebPane {
public:
    // The process-wide object, made on the first call (again after Free).
    static std::shared_ptr<IWebPane> Instance();
    // Drops the process-wide object.
    static void Free();

    // Starts the embedded browser engine in this process.
    void CefInit(HINSTANCE instance, int show, int reserved);
    // Reloads the pages of a browser window (0: all of them): 1, or 0 for a handle that is no
    // browser window of this object.
    int ReloadBrowser(HWND browser);

    bool Started() const { return m_started; }

private:
    bool m_started = false;
};

}  // namespace webpane_dll
