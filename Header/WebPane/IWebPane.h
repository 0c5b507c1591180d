#pragma once
// webpane_dll::IWebPane: the retrieval browser's process-wide object (library WebPane).
//
// The embedded browser engine is not in this build yet: this object stands in for it
// and records what it is asked. CefInit and Free only log that they were called (and keep
// count, for the program's shut-down order); ReloadBrowser knows no browser windows and
// answers 0. AddDownloadTask turns the records into the JSON array the retrieval page's
// "addDownloadTask(...)" script takes and, instead of running it, logs the script and
// appends it as one line to VEMO_ROOT/webpane.log (nothing for an empty list).

#include <memory>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"
#include "Platform/Base/WinTypes.h"
#include "Platform/Window/WindowTypes.h"

#define WEBPANE_API __attribute__((visibility("default")))

namespace webpane_dll {

class WEBPANE_API IWebPane {
public:
    // The process-wide object, made on the first call (again after Free); every caller gets
    // the same object.
    static std::shared_ptr<IWebPane> Instance();
    // Drops the process-wide object.
    static void Free();

    // Starts the embedded browser engine in this process.
    void CefInit(HINSTANCE instance, int show, int reserved);
    // Reloads the pages of a browser window (0: all of them): 1, or 0 for a handle that is no
    // browser window of this object.
    int ReloadBrowser(HWND browser);
    // Hands the records to the retrieval page, which looks for their full texts.
    void AddDownloadTask(std::vector<std::shared_ptr<SLiteratureInfo>> records);

    // The JSON array of the records: one object per record in order (unit and literature
    // GUIDs, title, authors, year, source, DOI and web link); "" for no records.
    static std::string DownloadTaskJson(const std::vector<std::shared_ptr<SLiteratureInfo>>& records);

    bool Started() const { return m_started; }

private:
    bool m_started = false;
};

}  // namespace webpane_dll
