#pragma once
// What the reader view's tests share: a view of 900 × 1200 pixels in a top-level window of the
// test's thread, the files of the test in a folder of its own, and the view's limits put back
// after each test.

#include <gtest/gtest.h>

#include <string>

#include "Code/DocReader/ReaderView.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

namespace docreader::testing {

class ViewInWindow : public ::testing::Test {
protected:
    explicit ViewInWindow(const char* name) : dir(name) {}
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ReaderViewTestFrame";
        RegisterClassExW(&wc);
        frame = CreateWindowExW(0, wc.lpszClassName, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 900, 1200, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_TRUE(view.Create(frame, RECT{0, 0, 900, 1200}));
    }
    void TearDown() override {
        view.Close();
        view.Destroy();
        DestroyWindow(frame);
        ReaderView::SetDrawLimitsForTests(ReaderView::kDrawSeconds, PageDrawer::Limits{}.addressSpace);
    }
    std::string File(const char* name) const { return (dir.path() / name).string(); }
    bool Open(const std::string& path) { return view.Open(vemo::text::Utf8ToWide(path)); }

    vemo::test::TempDir dir;
    HWND frame = nullptr;
    ReaderView view;
};

}  // namespace docreader::testing
