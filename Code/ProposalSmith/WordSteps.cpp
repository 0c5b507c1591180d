/*
 * Finds or starts a word processor, does small steps on it, and vets paths. ReachWord and
 * RunningOrNewWord both try a running instance before StartNewWord, but only ReachWord shows boxes
 * and writes progress. Either one leaves its result in the caller's CDispatchDriver and tells
 * through *started whether the instance is new, so a caller can quit only what it started. No
 * state is kept here between calls.
 */
#include "Code/ProposalSmith/WordSteps.h"

#include <cwctype>

#include "Code/ProposalSmith/Tracer.h"
#include "Code/ProposalSmith/WordAutomation.h"
#include "Code/ProposalSmith/WorkerLog.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Windows.h"

namespace proposalsmith {

namespace {

void Progress(CTracer& tracer, const char* text) {
    if (text) tracer.Trace("%s", text);
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Looks only at the name's part before its first dot, because Windows reserves a device name with
// an extension too. "C:\x\LPT1.docx" becomes "lpt1" and matches, while "com10" has five characters
// and does not.
bool IsDeviceName(const std::wstring& path) {
    std::size_t slash = path.find_last_of(L"\\/");
    std::wstring base = Lower(slash == std::wstring::npos ? path : path.substr(slash + 1));
    const std::size_t dot = base.find(L'.');
    if (dot != std::wstring::npos) base.resize(dot);
    while (!base.empty() && (base.back() == L' ' || base.back() == L':')) base.pop_back();
    for (const wchar_t* name : {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$"})
        if (base == name) return true;
    return base.size() == 4 && (base.rfind(L"com", 0) == 0 || base.rfind(L"lpt", 0) == 0) && base[3] >= L'0' &&
           base[3] <= L'9';
}

}  // namespace

bool ReachWord(CTracer& tracer, const ReachOptions& options, std::wstring& message, CDispatchDriver* application,
               bool* started) {
    const wchar_t* fn = L"CProposalSmithApp::ReachWord";
    *started = false;
    // Emptied first, so a failing return leaves no earlier object in the driver.
    application->Release();
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(kWordProgId, &clsid))) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"Word.Application不存在");
        message = WorkerString(104);
        ShowWorkerMessage(message, options.caption);
        return false;
    }
    VEMO_DETAIL(L"ProposalSmith", fn, L"Word.Application存在");
    Progress(tracer, options.afterClass);
    IUnknown* running = nullptr;
    const bool found = SUCCEEDED(FindRunningWord(clsid, &running));
    Progress(tracer, options.afterRunning);
    if (found) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"Word存在");
        const bool attached = application->Attach(running);
        // The reference from FindRunningWord is given back whether or not Attach worked; after a
        // failed attach the code goes on as if none were running.
        running->Release();
        if (attached) return true;
    }
    VEMO_DETAIL(L"ProposalSmith", fn, L"Word不存在");
    if (!options.mayStart) {
        message = WorkerString(105);
        ShowWorkerMessage(message, options.caption);
        return false;
    }
    const HRESULT hr = StartNewWord(application);
    if (FAILED(hr)) {
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"CreateDispatch(Word.Application) FALSE");
        message = WorkerString(106);
        if (options.failureFirst) ShowWorkerMessage(HResultMessage(hr), options.caption);
        ShowWorkerMessage(message, options.caption);
        if (!options.failureFirst) ShowWorkerMessage(HResultMessage(hr), options.caption);
        return false;
    }
    *started = true;
    Progress(tracer, options.afterStart);
    return true;
}

HRESULT RunningOrNewWord(REFCLSID clsid, bool mayStart, CDispatchDriver* application, bool* started) {
    *started = false;
    application->Release();
    IUnknown* running = nullptr;
    if (SUCCEEDED(FindRunningWord(clsid, &running))) {
        const bool attached = application->Attach(running);
        running->Release();
        if (attached) return S_OK;
    }
    if (!mayStart) return MK_E_UNAVAILABLE;
    const HRESULT hr = StartNewWord(application);
    *started = SUCCEEDED(hr);
    return hr;
}

void BringWordToFront() {
    HWND main = FindWindowW(kWordWindowClass, nullptr);
    if (!main) return;
    HWND popup = GetLastActivePopup(main);
    if (!popup) popup = main;
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the structure's length set beforehand.
    placement.length = sizeof placement;
    if (GetWindowPlacement(popup, &placement)) {
        placement.showCmd = SW_SHOW;
        SetWindowPlacement(popup, &placement);
    }
    SetForegroundWindow(popup);
    BringWindowToTop(main);
    const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;
    // Going through topmost lifts the window over other programs' windows; the second call takes
    // that state away again, so it does not stay pinned there.
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, flags);
    SetWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, flags);
}

HRESULT ShowApplication(CDispatchDriver& application) {
    return application.Put(dispid::kVisible, _variant_t(true));
}

long DocumentCount(CDispatchDriver& documents) {
    _variant_t count;
    if (FAILED(documents.Invoke(dispid::kCount, DISPATCH_PROPERTYGET, {}, &count))) return -1;
    if (count.vt == VT_I4) return count.lVal;
    if (count.vt == VT_I2) return count.iVal;
    return -1;
}

HRESULT AddDocument(CDispatchDriver& documents, _variant_t templatePath, _variant_t newTemplate, _variant_t type,
                    _variant_t visible, CDispatchDriver* document) {
    _variant_t result;
    HRESULT hr = documents.Invoke(dispid::kAdd, DISPATCH_METHOD, {&templatePath, &newTemplate, &type, &visible},
                                  &result);
    // The driver is emptied even when the call failed, and a successful HRESULT without an object
    // in the result leaves it empty too, so S_OK alone does not prove there is a document.
    document->Release();
    if (SUCCEEDED(hr) && result.vt == VT_DISPATCH && result.pdispVal) document->Attach(result.pdispVal);
    return hr;
}

// With 1 of 2000 and a floor of 10, the share 0.05 truncates to 0 and 10 is returned; 1 of 4 gives
// 25.
int NotePercent(long done, long total, int floor) {
    const float share = static_cast<float>(done) / static_cast<float>(total) * 100.0f;
    const int percent = static_cast<int>(share);
    return percent < floor ? floor : percent;
}

bool LocalDocumentPath(const std::wstring& path) {
    // An embedded null would end c_str() early, so the file looked up below would not be the one
    // the whole string names.
    if (path.empty() || path.find(L'\0') != std::wstring::npos) return false;
    // "\\server\share", "\\.\device", "\\?\..." and "//host/...".
    if (path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/'))
        return false;
    // A URL or any "scheme:" form other than a drive letter.
    const std::size_t colon = path.find(L':');
    // "C:\a.docx" has its first colon at index 1 and passes; "http:" has it at 4 and is refused.
    if (colon != std::wstring::npos && colon != 1) return false;
    if (path.find(L"://") != std::wstring::npos) return false;
    if (IsDeviceName(path) || path.rfind(L"/dev/", 0) == 0) return false;
    // Comes last, so the file system is not asked about a path already refused for its form.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace proposalsmith
