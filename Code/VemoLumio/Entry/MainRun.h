#pragma once
// Run: the main window's run, from the command line to the end of its message loop.
//
// 1. The download service is started hidden from the program's folder when its mutex
//    "Global\FetchHub.exe" cannot be opened.
// 2. A message loop is registered for the thread; the frame is made (InstalledStartupSteps
//    ().makeFrame) and given the signed-in and login-checked flags.
// 3. The window's rectangle (FrameRect), its styles (FrameStyles), its creation; a frame to
//    be maximised is centred and sent SC_MAXIMIZE.
// 4. The start mode (ChooseStartMode): a missing "-o" file shows "要打开的文件：" + path +
//    " 不存在。" (caption "打开文件") and the run ends with 0.
// 5. The loop runs until WM_QUIT; its wParam is the answer. 0 when no frame can be made or
//    its window cannot be created.

#include <string>

#include "Code/VemoLumio/Settings/CmdLineOptions.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

// The application module of the program (one message loop per thread).
extern CAppModule _Module;

// The frame's rectangle from MainSetting\MainWindowRect (the 44-byte window placement; null:
// missing). Default (100, 100, 1052, 750); a missing placement, or one maximised, keeps the
// default and sets *maximize; a normal rectangle is taken when its right edge is above 0 and
// it has a width and a height.
RECT FrameRect(const WINDOWPLACEMENT* placement, bool* maximize);

// MainSetting\UIFrameSet read as a decimal number ("abc" is 0): non-zero gives the system's
// title bar; 0 a popup frame without caption that draws its own. *removeCaption says that
// WS_CAPTION is taken off after creation.
DWORD FrameStyles(const std::wstring& uiFrameSet, bool* removeCaption);

struct StartChoice {
    int mode = 0;         // 0 normal, 1 "-c", 2 "-o" file, 3 an <OpenLiterInfo> record
    std::wstring file;    // mode 2
    bool missingFile = false;  // "-o" names a file that is not there: the run ends
    std::wstring vunGuid, literGuid, userName;  // mode 3
};
// The options of the split command line and the whole command line of the process.
StartChoice ChooseStartMode(const CmdLineOptions& options, const std::wstring& wholeCommandLine);

int Run(const wchar_t* commandLine, int show, bool signedIn, bool loginChecked);
