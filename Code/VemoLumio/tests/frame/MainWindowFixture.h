#pragma once
// The main window in the test's own process over the real data server: a frame created for the
// local-use user, served until its tree has loaded, with helpers to find and choose nodes.

#include <functional>
#include <memory>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZySysUser.h"

namespace frame_test {

class MainWindow : public FrameVault {
protected:
    void SetUp() override {
        FrameVault::SetUp();
        if (HasFatalFailure()) return;
        static bool init = (_Module.Init(nullptr, nullptr), true);
        (void)init;
        _Module.AddMessageLoop(&loop);
        INetCourier::Initialize();
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        ZySysUser::Instance().SetUser(kUser);
        RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
        CSimpleFrame::SetStartClosePrograms(false);
    }
    void TearDown() override {
        frame.reset();
        INetCourier::Uninitialize();
        _Module.RemoveMessageLoop();
        FrameVault::TearDown();
    }
    // A new frame, created and given start mode 0 (or what `start` sets), served until its
    // tree has loaded.
    void Open(const std::function<void(CSimpleFrame&)>& start = {}) {
        frame = std::make_unique<CSimpleFrame>();
        bool removeCaption = false;
        const DWORD style = FrameStyles(RegReadAppString(L"MainSetting", L"UIFrameSet", L"1"), &removeCaption);
        ASSERT_TRUE(frame->Create(RECT{40, 40, 1240, 840}, L"Vemo Lumio", style, 0));
        if (start) start(*frame);
        else frame->SetStartMode(0, L"", L"", L"", L"");
        ASSERT_TRUE(Serve([&] { return frame->WorkspaceReady() && Idle(); }));
    }
    bool Idle() {
        CSimpleTabView& v = view();
        return v.TreePane().PendingRequests() == 0 && !v.RestorePending();
    }
    // Serves messages and idle passes until the condition holds (at most 20 s).
    bool Serve(const std::function<bool()>& done) { return demohost::ServeUntil(loop, done, 20000); }
    CSimpleTabView& view() { return frame->Tabs().View(); }
    OwerDrawControl::CCtrlNaviTree& tree() { return view().TreePane().Tree(); }
    HTREEITEM Folder(const std::wstring& unit, const std::wstring& folder) {
        return tree().FindFolderItem(CWndNaviTreePan::NormGuid(folder), CWndNaviTreePan::NormGuid(unit), TVI_ROOT);
    }
    void Choose(HTREEITEM node) {
        tree().SelectItemQuiet(node);
        view().TreePane().OnSelChanged(node);
    }
    static bool Shown(HWND w) { return w && IsWindowVisible(w); }

    CMessageLoop loop;
    std::unique_ptr<CSimpleFrame> frame;
};

}  // namespace frame_test
