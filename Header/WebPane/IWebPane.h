#pragma once
// webpane_dll::IWebPane: the retrieval browser's process-wide object (library WebPane).
//
// The embedded browser engine is not in this build yet: this object stands in for it
// and records what it is asked. CefInit and Free only log that they were called (and keep
// count, for the program's shut-down order); ReloadBrowser knows no browser windows and
// answers 0. AddDownloadTask turns the records into the JSON array the retrieval page's
// "addDownloadTask(...)" script takes and, instead of running it, logs the script and
// appends it as one line to VEMO_ROOT/webpane.log (nothing for an empty list).
//
// The host's callback object (ICallback) is one per process: SetCallback stores it (the last
// call wins), DetachCallback hands it back and clears it. CreateBrowser makes a plain child
// window that shows the start address as its text, in place of the page. RunPageCommand is
// the page's side of the bridge: it reads one page request (JSON, see there) and calls the
// stored callback as the page's request would, on the caller's thread.

#include <memory>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"
#include "Platform/Base/WinTypes.h"
#include "Platform/Window/WindowTypes.h"

#define WEBPANE_API __attribute__((visibility("default")))

namespace webpane_dll {

// The creation record of a browser window: parent, rectangle and the start address (narrow).
struct tagBROWSER_CREATE_INFO {
    HWND hParent = nullptr;
    RECT rect{};
    std::string sUrl;
};

// The host's answers to the page's requests; every operation does nothing unless overridden.
class WEBPANE_API ICallback {
public:
    // "import": the records of the page's array "literatures"; result tells whether the browser
    // is to fetch their full texts itself.
    virtual void OnLiteratureImport(std::vector<std::shared_ptr<SLiteratureInfo>>& records, int bCefDownload,
                                    int& result) {
        (void)records, (void)bCefDownload, (void)result;
    }
    // "onLiteratureJumpCategory" and "onLiteratureJumpFulltext": the page's "literatureInfo".
    virtual void OnLiteratureJumpCategory(std::wstring sVunGuid, std::wstring sCategoryGuid, std::wstring sLiterGuid,
                                          std::wstring sTitle) {
        (void)sVunGuid, (void)sCategoryGuid, (void)sLiterGuid, (void)sTitle;
    }
    virtual void OnLiteratureJumpFulltext(std::wstring sVunGuid, std::wstring sCategoryGuid, std::wstring sLiterGuid,
                                          std::wstring sTitle) {
        (void)sVunGuid, (void)sCategoryGuid, (void)sLiterGuid, (void)sTitle;
    }
    // "onNoteJumpFulltext": the page's "noteInfo".
    virtual void OnNoteJumpFulltext(std::wstring sVunGuid, std::wstring sLiterGuid, std::wstring sNoteGuid,
                                    std::wstring sTitle) {
        (void)sVunGuid, (void)sLiterGuid, (void)sNoteGuid, (void)sTitle;
    }

protected:
    ~ICallback() = default;
};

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

    void SetCallback(ICallback* callback);
    ICallback* DetachCallback();
    // A child window of the parent over the rectangle, showing the address; null without a
    // parent window.
    HWND CreateBrowser(tagBROWSER_CREATE_INFO info);

    // One page request: an object with "command" ("import", "onLiteratureJumpCategory",
    // "onLiteratureJumpFulltext", "onNoteJumpFulltext") and its fields: "literatures" (an array
    // of records keyed by their field names, sTitle, sAuthors, ...) and "bCefDownload" for the
    // import, "literatureInfo" or "noteInfo" (sVunGuid, sCategoryGuid or sNoteGuid, sLiterGuid,
    // sTitle) for the jumps. Missing texts are empty; a text longer than kMaxPageText, more than
    // kMaxPageRecords records or a request over kMaxPageRequest bytes is refused. Answers 0 when
    // the callback was called (the import's result in *importResult), -1 for a request that
    // cannot be read, -2 for an unknown command, -3 without a callback.
    int RunPageCommand(const std::string& json, int* importResult = nullptr);
    static constexpr size_t kMaxPageRequest = 4 << 20, kMaxPageRecords = 1000, kMaxPageText = 65536;

    bool Started() const { return m_started; }

private:
    bool m_started = false;
    ICallback* m_callback = nullptr;
};

}  // namespace webpane_dll
