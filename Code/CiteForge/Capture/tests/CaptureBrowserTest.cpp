// The hidden browser: a page asked for from a worker thread completes once the window's
// thread serves its messages, the captured HTML is the top-level document's, a frame's
// completion does not count, and a wait that nobody answers ends at its bound.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Code/CiteForge/Capture/WebWnd.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

namespace {

using citeforge::CWebWnd;

const std::wstring kFrames = vemo::text::Utf8ToWide(std::string(CAPTURE_TEST_DATA) + "/browser/frames.html");

// Serves this thread's messages until `done`.
void Pump(const std::atomic<bool>& done) {
    MSG msg;
    while (!done.load()) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
}

TEST(CaptureBrowser, WorkerAsksWindowThreadServes) {
    CWebWnd web;
    ASSERT_TRUE(web.CreateHidden());
    EXPECT_FALSE(IsWindowVisible(web.m_hWnd));
    wchar_t cls[64] = {};
    GetClassNameW(web.m_hWnd, cls, 64);
    EXPECT_STREQ(cls, L"CWebWnd");

    // Nobody serves the window's thread: the wait ends at its bound.
    bool completed = true;
    int ticks = 0;
    std::thread unanswered([&] {
        web.ShowNewUrl(kFrames);
        completed = web.WaitComplete(std::chrono::milliseconds(300), std::chrono::milliseconds(50), [&] { ++ticks; });
    });
    unanswered.join();
    EXPECT_FALSE(completed);
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(web.GetHtml().empty());

    // Now it does: the page asked for last completes with its document's markup.
    std::atomic<bool> done{false};
    std::wstring html;
    std::thread worker([&] {
        web.ShowNewUrl(kFrames);
        completed = web.WaitComplete(std::chrono::seconds(60), std::chrono::milliseconds(200), {});
        html = web.GetHtml();
        done = true;
    });
    Pump(done);
    worker.join();
    EXPECT_TRUE(completed);
    EXPECT_EQ(html.rfind(L"<html>", 0), 0u) << vemo::text::WideToUtf8(html);
    EXPECT_NE(html.find(L"<p>top page</p>"), std::wstring::npos);

    // Shown for once, a right click in the page opens no menu: the document is refused it.
    SetWindowPos(web.m_hWnd, nullptr, 100, 100, 320, 240, SWP_NOZORDER | SWP_SHOWWINDOW);
    const POINT at{260, 220};
    vemo::platform::window::InjectMouseButton(at, vemo::platform::window::MouseButton::Right, true);
    vemo::platform::window::InjectMouseButton(at, vemo::platform::window::MouseButton::Right, false);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(web.ContextMenusRefused(), 1);
    ShowWindow(web.m_hWnd, SW_HIDE);

    // A frame's completion is not the page's; a new address clears what was captured.
    web.ShowNewUrl(L"");
    EXPECT_TRUE(web.Complete());  // on the window's own thread the load is made at once
    EXPECT_EQ(web.GetHtml().find(L"top page"), std::wstring::npos);
    IDispatch* frame = reinterpret_cast<IDispatch*>(&web);
    web.m_bComplete = 0;
    web.OnDocumentComplete(frame);
    EXPECT_FALSE(web.Complete());
}

}  // namespace
