// The folder chooser answered by the UI script, as the option pages use it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Header/SystemOptions/ChooseFolder.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "tests/support/TestSupport.h"

// Drives ChooseFolder twice against one script whose answers are used up in order: first the path
// of an existing folder, then IDCANCEL. The first call must return that path as it was given, the
// second an empty string. The script and trace variables are set before the page window exists and
// unset after it is destroyed, and the trace is then read to show that the prompt and the
// cancelled answer were both recorded.
TEST(ChooseFolder, TheScriptsAnswerOrNothingWhenCancelled) {
    namespace fs = std::filesystem;
    const fs::path start = vemo::test::Root() / "起点", chosen = vemo::test::Root() / "下载目录";
    fs::create_directories(start);
    fs::create_directories(chosen);
    const fs::path script = vemo::test::Root() / "script.txt", trace = vemo::test::Root() / "trace.txt";
    vemo::test::WriteFile(script, "answer " + chosen.string() + "\nanswer IDCANCEL\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    // The page that asks: a window of this thread.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"ChooseFolderTestPage";
    RegisterClassExW(&wc);
    HWND page = CreateWindowExW(0, L"ChooseFolderTestPage", L"page", WS_POPUP, 10, 10, 200, 150, nullptr, nullptr,
                                nullptr, nullptr);
    ShowWindow(page, SW_SHOW);
    EXPECT_EQ(ChooseFolder(page, vemo::text::Utf8ToWide(start.string())), vemo::text::Utf8ToWide(chosen.string()));
    // An empty start folder is accepted too; the empty result here comes from the script's
    // IDCANCEL.
    EXPECT_EQ(ChooseFolder(page, L""), L"");
    DestroyWindow(page);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    const std::string traced = vemo::test::ReadFile(trace);
    EXPECT_NE(traced.find("请选择保存路径"), std::string::npos) << traced;
    EXPECT_NE(traced.find("IDCANCEL"), std::string::npos) << traced;
}
