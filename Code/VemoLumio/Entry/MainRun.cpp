/*
 * Brings up the main window and stays in its message loop until the program quits. Stored settings
 * are turned into a rectangle and styles, and the command line into a start mode, by functions
 * that touch no window; Run then applies their answers to the frame made by the installed step.
 * The login flags go in before the window is created, the start mode after it and just before the
 * loop runs.
 */
#include "Code/VemoLumio/Entry/MainRun.h"

#include <cwchar>
#include <memory>

#include "Code/VemoLumio/Entry/StartupSteps.h"
#include "Code/VemoLumio/Startup/Companions.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Window/UiScript.h"
#include "Common/Log/DetailLog.h"

CAppModule _Module;

namespace {

// False for a folder as well as for a missing path, so "-o" with a folder's name counts as a
// missing file.
bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

RECT FrameRect(const WINDOWPLACEMENT* placement, bool* maximize) {
    RECT rect{100, 100, 1052, 750};
    *maximize = false;
    if (!placement || placement->showCmd == SW_SHOWMAXIMIZED) {
        *maximize = true;
        return rect;
    }
    const RECT& normal = placement->rcNormalPosition;
    // A stored (200, 150, 1000, 700) is taken; (0, 0, 0, 0) fails the first test and the default
    // stays. A negative left edge is accepted as long as the right edge is above 0.
    if (normal.right > 0 && normal.right > normal.left && normal.bottom > normal.top)
        rect = normal;
    else
        CXLOG_WARN(L"MainWindowRect holds an unusable rectangle (%d,%d,%d,%d): the default one is taken", normal.left,
                   normal.top, normal.right, normal.bottom);
    return rect;
}

DWORD FrameStyles(const std::wstring& uiFrameSet, bool* removeCaption) {
    const DWORD common = WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME |
                         WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    wchar_t* end = nullptr;
    // wcstol gives 0 when it finds no digits, so an empty text and "abc" lead to the frame without
    // a caption, just as "0" does.
    const long value = std::wcstol(uiFrameSet.c_str(), &end, 10);
    if (uiFrameSet.empty() || end == uiFrameSet.c_str() || *end != L'\0')
        CXLOG_WARN(L"UIFrameSet \"%s\" is not a number: the frame is drawn without a caption", uiFrameSet.c_str());
    *removeCaption = value == 0;
    return *removeCaption ? (WS_POPUP | WS_BORDER | common) : common;
}

StartChoice ChooseStartMode(const CmdLineOptions& options, const std::wstring& wholeCommandLine) {
    StartChoice choice;
    std::wstring file = options.Get(L"-o", 0);
    // A "-o" file rules out the other modes even when it is missing; its name is kept either way
    // because Run shows it in the message.
    if (!file.empty()) {
        choice.file = file;
        if (FileExists(file))
            choice.mode = kStartModeOpenFile;
        else
            choice.missingFile = true;
    } else if (options.Has(L"-c")) {
        choice.mode = kStartModeCreate;
    } else if (CGlobalRes::ParseOpenLiterInfo(wholeCommandLine, choice.vunGuid, choice.userName, choice.literGuid)) {
        choice.mode = kStartModeOpenLiterature;
    }
    return choice;
}

int Run(const wchar_t* commandLine, int, bool signedIn, bool loginChecked) {
    // Only the existence of the mutex counts, so the handle is closed at once; left open, it would
    // keep the name alive after the service has ended.
    if (HANDLE service = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"Global\\FetchHub.exe"))
        CloseHandle(service);
    else
        StartCompanionProcess(0, L"FetchHub.exe");  // hidden: the service lives in the tray
    VEMO_DETAIL(L"Sorvan", L"Run", L"Run 1");

    CMessageLoop loop;
    // The loop lives on this function's stack and the module is given its address, so every return
    // below removes it first.
    _Module.AddMessageLoop(&loop);
    const StartupSteps& steps = InstalledStartupSteps();
    std::unique_ptr<IMainFrame> frame = steps.makeFrame ? steps.makeFrame() : nullptr;
    if (!frame) {
        CXLOG_MSG(L"no main frame is installed: no main window");
        _Module.RemoveMessageLoop();
        return 0;
    }
    frame->SetLoginFlags(signedIn, loginChecked);

    CmdLineOptions options;
    options.ParseCommandLine(commandLine ? commandLine : L"");
    VEMO_DETAIL(L"Sorvan", L"Run", L"Run 2");
    StartChoice choice = ChooseStartMode(options, GetCommandLineW());
    VEMO_DETAIL(L"Sorvan", L"Run", L"Run 3");

    WINDOWPLACEMENT placement{};
    bool read = RegReadAppBinary(L"MainSetting", L"MainWindowRect", &placement, sizeof(placement));
    bool maximize = false;
    RECT rect = FrameRect(read ? &placement : nullptr, &maximize);
    bool removeCaption = false;
    DWORD style = FrameStyles(RegReadAppString(L"MainSetting", L"UIFrameSet", L"1"), &removeCaption);
    HWND wnd = frame->Create(rect, L"Vemo Lumio", style, 0);
    if (!wnd) {
        _Module.RemoveMessageLoop();
        return 0;
    }
    // The start's end for those who time it: the window's first frame painted ("painted").
    vemo::platform::window::TraceFirstFrame(wnd);
    if (removeCaption) SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) & ~WS_CAPTION);
    if (maximize) {
        RECT r;
        GetWindowRect(wnd, &r);
        int w = r.right - r.left, h = r.bottom - r.top;
        // A window of 952 x 650 on a screen of 1920 x 1080 goes to (484, 215).
        SetWindowPos(wnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                     0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Posted rather than sent: it waits in the queue until messages are pumped, normally by
        // loop.Run below.
        PostMessageW(wnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    }
    if (choice.missingFile) {
        std::wstring text = L"要打开的文件：" + choice.file + L" 不存在。";
        CGlobalRes::Instance().MessageBox(nullptr, text.c_str(), L"打开文件", MB_TASKMODAL);
        DestroyWindow(wnd);
        _Module.RemoveMessageLoop();
        return 0;
    }
    frame->SetStartMode(choice.mode, choice.file, choice.vunGuid, choice.literGuid, choice.userName);
    int code = loop.Run();
    _Module.RemoveMessageLoop();
    return code;
}
