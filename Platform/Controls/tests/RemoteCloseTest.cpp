// A modal dialog of another process ended by a WM_CLOSE posted to it by its handle written in
// decimal, as a command-line tool is given it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Platform/Window/Window.h"
#include "tests/support/ChildProcess.h"

TEST(RemoteClose, WmClosePostedByDecimalHandleEndsTheModalLoopOfAnotherProcess) {
    vemo::test::ChildProcess dialog("host-modal-dialog", {});
    std::string line;
    ASSERT_TRUE(dialog.ReadLine(&line));
    ASSERT_EQ(line.rfind("hwnd ", 0), 0u) << line;
    const std::string decimal = line.substr(5);
    HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(decimal.c_str(), nullptr, 10)));
    EXPECT_TRUE(IsWindow(target));
    EXPECT_TRUE(PostMessageW(target, WM_CLOSE, 0, 0));
    ASSERT_TRUE(dialog.ReadLine(&line));
    EXPECT_EQ(line, "ended " + std::to_string(IDCANCEL));
    EXPECT_EQ(dialog.Wait(), 0);
    EXPECT_FALSE(PostMessageW(target, WM_CLOSE, 0, 0)) << "the dialog's process is gone";
}
