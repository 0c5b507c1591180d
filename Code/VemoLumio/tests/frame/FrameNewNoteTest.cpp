// "新建笔记素材" on a unit of the main window's tree, as a user runs it: the note editor window
// comes up over the frame, and the note saved there (Ctrl+S in its body, then the window
// closed) is stored in the unit on the real data server and shown as the unit's notes.
#include <gtest/gtest.h>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/WindowFunctions.h"

using namespace frame_test;

namespace {

// What the timer saw and did while the editor's modal loop ran.
struct SEditorRun {
    HWND frame = nullptr;
    HWND editor = nullptr;  // the editor's top-level window
    HWND owner = nullptr;   // its owner
    HWND body = nullptr;    // the body's editing window
    int step = 0;           // 0 look for it, 1 saved, 2 closed
};
SEditorRun* g_run = nullptr;

BOOL CALLBACK FindBody(HWND w, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    if (std::wstring(name) == L"VemoHtmlEditWnd") {
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindEditor(HWND w, LPARAM) {
    if (w == g_run->frame || !IsWindowVisible(w)) return TRUE;
    HWND body = nullptr;
    EnumChildWindows(w, &FindBody, reinterpret_cast<LPARAM>(&body));
    if (!body) return TRUE;
    g_run->editor = w;
    g_run->owner = GetWindow(w, GW_OWNER);
    g_run->body = body;
    return FALSE;
}

void CALLBACK Step(HWND, UINT, UINT_PTR id, DWORD) {
    using vemo::platform::window::InjectKey;
    if (!g_run) return;
    if (g_run->step == 0) {
        EnumThreadWindows(GetCurrentThreadId(), &FindEditor, 0);
        if (!g_run->editor) return;
        // Ctrl+S in the body saves the note (the window stays).
        SetFocus(g_run->body);
        InjectKey(VK_CONTROL, true);
        InjectKey('S', true);
        InjectKey('S', false);
        InjectKey(VK_CONTROL, false);
        g_run->step = 1;
    } else if (g_run->step == 1) {
        PostMessageW(g_run->editor, WM_CLOSE, 0, 0);
        g_run->step = 2;
        KillTimer(nullptr, id);
    }
}

class FrameNewNote : public MainWindow {
protected:
    void TearDown() override {
        g_run = nullptr;
        MainWindow::TearDown();
    }
};

TEST_F(FrameNewNote, TheNoteEditorOpensOverTheFrameAndTheNoteSavedThereIsStoredAndShown) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"笔记单元");
    Open();
    HTREEITEM node = tree().FindVunItem(CWndNaviTreePan::NormGuid(unit), TVI_ROOT);
    ASSERT_NE(node, nullptr);
    Choose(node);
    ASSERT_TRUE(Serve([&] { return Idle(); }));

    SEditorRun run;
    run.frame = frame->m_hWnd;
    g_run = &run;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, &Step);
    // The command returns when the editor's modal loop has ended.
    SendMessageW(frame->m_hWnd, WM_COMMAND, 32890, 0);
    if (run.step < 2) KillTimer(nullptr, timer);
    g_run = nullptr;
    ASSERT_NE(run.editor, nullptr) << "no note editor came up";
    EXPECT_EQ(run.owner, frame->m_hWnd);
    EXPECT_EQ(run.step, 2);
    EXPECT_FALSE(IsWindow(run.editor) && IsWindowVisible(run.editor));

    // Stored in the unit, as a note of no literature, under a position id of its own.
    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, L"", -1), 0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front()->sPosID.size(), 32u);
    // The frame shows the unit's notes with the new one.
    const SUndoItem* entry = CGlobalRes::Instance().Current();
    ASSERT_TRUE(entry && entry->item);
    EXPECT_EQ(entry->item->nType, eItemNoteRoot);
    EXPECT_EQ(CWndNaviTreePan::NormGuid(entry->item->sObjGuid), CWndNaviTreePan::NormGuid(notes.front()->sNoteGuid));
}

}  // namespace
