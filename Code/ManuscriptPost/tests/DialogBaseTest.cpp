// The dialog base: a copy finished on a pool thread reaches the dialog's own thread through
// its message loop.
#include <gtest/gtest.h>

#include <thread>

#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Window/WindowFunctions.h"

namespace vemo::test {
namespace {

class PlainDialog : public CDlgHtmlOper {
public:
    PlainDialog() : CDlgHtmlOper(L"page.html", "first") {}
    int finished = 0;
    std::thread::id finishedOn;

protected:
    void OnCopyFinished() override {
        ++finished;
        finishedOn = std::this_thread::get_id();
        PostQuitMessage(0);
    }
};

TEST(DialogBase, CopyFinishArrivesOnTheDialogsThread) {
    PlainDialog dialog;
    RECT r = {0, 0, 100, 100};
    ASSERT_NE(dialog.Create(nullptr, &r, L"plain", WS_POPUP), nullptr);
    auto manager = CreateDataManager();
    dialog.SetDataManager(manager);
    EXPECT_EQ(dialog.m_nMode, -1);
    EXPECT_EQ(dialog.HandOnText(), "");
    WriteFile(Root() / "a.txt", "abc");
    manager->AddCopyTask((Root() / "a.txt").string(), (Root() / "b.txt").string(), "a", 0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    EXPECT_EQ(dialog.finished, 1);
    EXPECT_EQ(dialog.finishedOn, std::this_thread::get_id());
    EXPECT_EQ(ReadFile(Root() / "b.txt"), "abc");
}

// A command's usage report in a process whose web-service client was never started (a host of
// the dialogs other than the service) is dropped; it dereferenced the missing client.
TEST(DialogBase, AUsageReportWithoutAWebServiceClientIsDropped) {
    ASSERT_EQ(INetCourier::Running(), nullptr);
    ReportSubmissionUsage(202);
    EXPECT_EQ(INetCourier::Running(), nullptr);
}

}  // namespace
}  // namespace vemo::test
