// "清空资料回收站" and "清空回收站内所有学习单元" from the main window: the question before the
// bin is emptied opens centred over the main window, as the other questions open over their
// owners (it opened at the screen's corner).
#include <gtest/gtest.h>

#include <sstream>

#include "Code/VemoLumio/tests/frame/FrameFixture.h"

using namespace frame_test;

namespace {

// The rectangle of the first "shown" line of a window of this class and title in a trace.
RECT ShownRect(const std::string& trace, const std::string& cls, const std::string& title) {
    for (const std::string& line : Lines(trace)) {
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
        int l = 0, t = 0, r = 0, b = 0;
        if (f.size() >= 5 && f[0] == "shown" && f[2] == cls && f[3] == title &&
            std::sscanf(f[4].c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) == 4)
            return RECT{l, t, r, b};
    }
    return RECT{};
}

}  // namespace

TEST_F(FrameVault, TheQuestionBeforeABinIsEmptiedOpensOverTheMainWindow) {
    for (const char* command : {"32940", "32994"}) {
        SCOPED_TRACE(command);
        const auto trace = vemo::test::Root() / (std::string("trace") + command + ".txt");
        const auto script = vemo::test::Root() / "close.txt";
        vemo::test::WriteFile(script, "wait 500\nclose\n");  // the question closed unanswered
        setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
        setenv("VEMO_UI_TRACE", trace.c_str(), 1);
        int status = -1;
        const std::string out = Host({"--frame-command", command}, &status);
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_UI_TRACE");
        ASSERT_EQ(status, 0) << out;
        const std::string text = vemo::test::ReadFile(trace);
        const RECT frame = ShownRect(text, "CSimpleFrame", "Vemo Lumio"), tip = ShownRect(text, "CUIWindow", "删除提示");
        ASSERT_GT(tip.right, tip.left) << text;
        EXPECT_NEAR((tip.left + tip.right) / 2, (frame.left + frame.right) / 2, 2) << text;
        EXPECT_NEAR((tip.top + tip.bottom) / 2, (frame.top + frame.bottom) / 2, 20) << text;
    }
}
