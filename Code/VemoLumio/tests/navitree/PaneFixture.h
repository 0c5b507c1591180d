#pragma once
// A frame window holding one navigation pane over the real data server, for the tests of the
// pane's menus, edits and notices: the frame records what it is asked to show (and has the
// pane select it, as the main frame does), routes WM_COMMAND to the pane's command map, and
// message boxes are answered by a queue of answers and recorded.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace navitree_test {

struct SBox {
    std::wstring text, caption;
    UINT type;
};

struct SPaneFrame {
    HWND top = nullptr;
    std::unique_ptr<CWndNaviTreePan> pane;
    std::vector<SItemData> shown;      // what the frame was asked to show
    std::vector<UINT> unrouted;        // commands the pane's map did not take
    std::vector<SBox> boxes;           // message boxes, in order
    std::deque<int> answers;           // their answers (the default button when empty)

    SPaneFrame(ISwitchboard* sb, const std::wstring& user) {
        Self() = this;
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &SPaneFrame::Proc;
        wc.lpszClassName = L"NaviPaneFixtureFrame";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 260, 700, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        CGlobalRes::Instance().SetMainWnd(top);
        vemo::platform::window::SetMessageBoxResponder(
            [this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
                boxes.push_back({text, caption, type});
                if (answers.empty()) return vemo::platform::window::DefaultMessageBoxAnswer(type);
                const int a = answers.front();
                answers.pop_front();
                return a;
            });
        pane = std::make_unique<CWndNaviTreePan>(sb);
        pane->SetUser(user);
        pane->Create(top, RECT{0, 0, 260, 700});
        RecordList<SVunInfo> units;
        std::vector<std::wstring> guids;
        if (sb && sb->GetAllVun(units, user, -1) == 0)
            for (const auto& u : units) guids.push_back(u->sVunGuid);
        pane->SetVunList(guids);
        pane->InitTree(false);
        Drain();
    }
    ~SPaneFrame() {
        vemo::platform::window::SetMessageBoxResponder({});
        pane.reset();
        DestroyWindow(top);
        Self() = nullptr;
    }
    SPaneFrame(const SPaneFrame&) = delete;
    SPaneFrame& operator=(const SPaneFrame&) = delete;

    OwerDrawControl::CCtrlNaviTree& tree() { return pane->Tree(); }
    SItemData* Data(HTREEITEM item) { return tree().GetItemData(item); }

    // Until every queued request has ended and what it posted is handled.
    void Drain() {
        MSG m;
        while (pane->PendingRequests() > 0 && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    // Serves messages (notices among them) until `done` holds with nothing queued; false when
    // it does not within the deadline.
    bool Until(const std::function<bool()>& done, DWORD deadlineMs = 20000) {
        const ULONGLONG end = GetTickCount64() + deadlineMs;
        for (;;) {
            Drain();
            if (done()) return true;
            if (GetTickCount64() >= end) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }

    // The first node (tree order) that matches.
    HTREEITEM Find(const std::function<bool(const SItemData&)>& match) {
        HTREEITEM found = nullptr;
        Walk(tree().GetRootItem(), 0, [&](HTREEITEM i, int) {
            SItemData* d = Data(i);
            if (!found && d && match(*d)) found = i;
        });
        return found;
    }
    HTREEITEM Node(int kind, const std::wstring& caption) {
        return Find([&](const SItemData& d) { return d.nType == kind && d.sText == caption; });
    }
    HTREEITEM NodeOf(int kind, const std::wstring& obj) {
        return Find([&](const SItemData& d) { return d.nType == kind && d.sObjGuid == CWndNaviTreePan::NormGuid(obj); });
    }
    // "depth kind count caption" of every node below `under` (all nodes with null).
    std::vector<std::string> Lines(HTREEITEM under = nullptr) {
        std::vector<std::string> out;
        Walk(under ? tree().GetChildItem(under) : tree().GetRootItem(), 0, [&](HTREEITEM i, int depth) {
            SItemData* d = Data(i);
            std::wstring text;
            tree().GetItemText(i, text);
            out.push_back(std::to_string(depth) + " " + std::to_string(d ? d->nType : -1) + " " +
                          std::to_string(d ? d->nCount : -1) + " " + vemo::text::WideToUtf8(text));
        });
        return out;
    }
    void Select(HTREEITEM item) {
        if (HTREEITEM parent = tree().GetParentItem(item)) tree().Expand(parent);
        SendMessageW(tree().GetHWND(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
    // The menu command on the node, as a right click and a choice make it.
    void Command(HTREEITEM item, UINT id) {
        Select(item);
        pane->DispatchMenuCommand(id);
        Drain();
    }
    // An in-place edit of the node's caption, ended with `typed`.
    void Edit(HTREEITEM item, const std::wstring& typed) {
        HWND t = tree().GetHWND();
        HWND edit = reinterpret_cast<HWND>(SendMessageW(t, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)));
        ASSERT_NE(edit, nullptr);
        SetWindowTextW(edit, typed.c_str());
        SendMessageW(t, TVM_ENDEDITLABELNOW, FALSE, 0);
        Drain();
    }
    bool Editing() { return SendMessageW(tree().GetHWND(), TVM_GETEDITCONTROL, 0, 0) != 0; }

private:
    static SPaneFrame*& Self() {
        static SPaneFrame* self = nullptr;
        return self;
    }
    void Walk(HTREEITEM first, int depth, const std::function<void(HTREEITEM, int)>& visit) {
        for (HTREEITEM i = first; i; i = tree().GetNextSiblingItem(i)) {
            visit(i, depth);
            Walk(tree().GetChildItem(i), depth + 1, visit);
        }
    }
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        SPaneFrame* f = Self();
        if (f && m == WM_USER_SHOW_ITEM) {
            if (auto* d = reinterpret_cast<SItemData*>(w)) {
                f->shown.push_back(*d);
                if (f->pane) f->pane->SelectItemOf(d);
            }
            return 0;
        }
        if (f && m == WM_COMMAND && f->pane) {
            LRESULT r = 0;
            if (!f->pane->ProcessCommand(LOWORD(w), r)) f->unrouted.push_back(LOWORD(w));
            return r;
        }
        return DefWindowProcW(h, m, w, l);
    }
};

// A data server of its own under the test's root, with a Switchboard client.
class VaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    }
    ISwitchboard& sb() { return vault.sb(); }
    recordvault_test::VaultWithSwitchboard vault;
};

}  // namespace navitree_test
