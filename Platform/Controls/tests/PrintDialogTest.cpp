// The print dialog headless: answered by the UI script (cancel, a range of pages, copies,
// answers it cannot take), or by the platform's settings without one, and traced.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Controls/PrintDialog.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> TraceLines(const fs::path& trace, const std::string& first) {
    std::vector<std::string> out;
    std::istringstream in(vemo::test::ReadFile(trace));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(first, 0) == 0) out.push_back(line);
    return out;
}

PRINTDLGW Asking(HWND owner, WORD pages) {
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION;
    pd.nMinPage = pd.nFromPage = 1;
    pd.nMaxPage = pd.nToPage = pages;
    pd.nCopies = 1;
    return pd;
}

HWND ShownWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"PrintDialogTestWindow";
    RegisterClassExW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"test", WS_POPUP, 10, 10, 200, 150, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(w, SW_SHOW);
    return w;
}

// Each answer of the script in turn: what PrintDlgW gives back for it.
TEST(PrintDialog, TheScriptsAnswersChooseTheRangeAndTheCopiesOrCancel) {
    const fs::path script = vemo::test::Root() / "script.txt", trace = vemo::test::Root() / "trace.txt";
    vemo::test::WriteFile(script,
                          "answer IDCANCEL\n"
                          "answer pages=2-3,copies=2\n"
                          "answer pages=0-9\n"  // outside 1..5: refused, the next one taken
                          "answer print\n"
                          "answer pages=4\n"
                          "wait 20\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    HWND owner = ShownWindow();

    PRINTDLGW pd = Asking(owner, 5);
    EXPECT_FALSE(PrintDlgW(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDC, nullptr);

    pd = Asking(owner, 5);
    ASSERT_TRUE(PrintDlgW(&pd));
    EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 3);
    EXPECT_EQ(pd.nCopies, 2);
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_TRUE(DeleteDC(pd.hDC));

    // The refused range is skipped; "print" keeps the range the dialog was opened with.
    pd = Asking(owner, 5);
    pd.Flags |= PD_PAGENUMS;
    pd.nFromPage = 2;
    pd.nToPage = 4;
    ASSERT_TRUE(PrintDlgW(&pd));
    EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 4);
    EXPECT_EQ(pd.nCopies, 1);
    DeleteDC(pd.hDC);

    // Without PD_RETURNDC no context is handed out.
    pd = Asking(owner, 5);
    pd.Flags &= ~static_cast<DWORD>(PD_RETURNDC);
    ASSERT_TRUE(PrintDlgW(&pd));
    EXPECT_EQ(pd.hDC, nullptr);
    EXPECT_EQ(pd.nFromPage, 4);
    EXPECT_EQ(pd.nToPage, 4);

    EXPECT_EQ(TraceLines(trace, "printdialog"),
              (std::vector<std::string>{"printdialog\tIDCANCEL", "printdialog\tPrint to File\t2-3\t2",
                                        "printdialog\tPrint to File\t2-4\t1", "printdialog\tPrint to File\t4-4\t1"}));
    DestroyWindow(owner);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
}

// Without a script the platform's settings answer: the file printer, every page, one copy;
// PD_RETURNDEFAULT takes them without a dialog (and no trace), and what the dialog cannot be
// asked for is refused.
TEST(PrintDialog, WithoutAScriptThePlatformsSettingsAnswer) {
    const fs::path trace = vemo::test::Root() / "trace.txt";
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    PRINTDLGW pd = Asking(nullptr, 3);
    ASSERT_TRUE(PrintDlgW(&pd));
    EXPECT_FALSE(pd.Flags & PD_PAGENUMS);
    EXPECT_EQ(pd.nCopies, 1);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), 600);
    DeleteDC(pd.hDC);

    pd = Asking(nullptr, 3);
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlgW(&pd));
    EXPECT_NE(pd.hDC, nullptr);
    DeleteDC(pd.hDC);
    EXPECT_EQ(TraceLines(trace, "printdialog"), (std::vector<std::string>{"printdialog\tPrint to File\tall\t1"}));

    struct Refused {
        DWORD size, flags, error;
    };
    for (const Refused& r : {Refused{sizeof(PRINTDLGW) - 4, PD_RETURNDC, CDERR_STRUCTSIZE},
                             Refused{sizeof(PRINTDLGW), PD_PRINTSETUP, CDERR_INITIALIZATION},
                             Refused{sizeof(PRINTDLGW), PD_ENABLEPRINTHOOK, CDERR_INITIALIZATION}}) {
        pd = Asking(nullptr, 3);
        pd.lStructSize = r.size;
        pd.Flags |= r.flags;
        EXPECT_FALSE(PrintDlgW(&pd)) << r.flags;
        EXPECT_EQ(CommDlgExtendedError(), r.error) << r.flags;
    }
    unsetenv("VEMO_UI_TRACE");
}

}  // namespace
