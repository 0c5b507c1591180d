// The label pop-ups in this process, their loops driven from a timer: a refused change leaves
// the window as it was and is told, a change that went through shows at once.

#include <functional>

#include "Code/VemoLumio/Panes/WndAddLabel.h"
#include "Code/VemoLumio/Panes/WndLabelList.h"
#include "Code/VemoLumio/tests/noteedit/NoteEditFixture.h"
#include "Header/NetCourier/INetCourier.h"

namespace noteedit_test {
namespace {

// Steps run one per timer tick inside a pop-up's own loop.
std::vector<std::function<void()>>* g_steps = nullptr;
size_t g_next = 0;

// The index advances before the step is called, so a step that runs a message loop of its own is
// not entered again by the next tick. Ticks after the last step do nothing.
void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD) {
    if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++]();
}

// The timer has no window, so its ticks arrive through whatever message loop show runs. That makes
// show block until a step, or the window itself, ends the loop. The closing check catches a window
// that ended before all steps ran. Clearing g_steps makes a tick still in the queue harmless to
// the next user.
void Drive(std::vector<std::function<void()>>& steps, const std::function<void()>& show) {
    g_steps = &steps;
    g_next = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &RunStep);
    show();
    KillTimer(nullptr, timer);
    g_steps = nullptr;
    EXPECT_EQ(g_next, steps.size());
}

class LabelWindows : public NoteEditVault {
protected:
    void SetUp() override {
        NoteEditVault::SetUp();
        INetCourier::Initialize();
    }
    void TearDown() override { INetCourier::Uninitialize(); }
    std::string Boxes() { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }
};

TEST_F(LabelWindows, TheListRemovesARowOnlyWhenTheLabelWent) {
    CWndLabelList list;
    std::vector<std::wstring> asked;
    // Answers 1 for the label that may go and 0 for the other, recording each request so that the
    // refused one can be seen to have been asked.
    list.SetDeleteCallback([&](const std::wstring& label) {
        asked.push_back(label);
        return label == L"可删" ? 1 : 0;
    });
    // Copied inside the loop, each on the tick after its deletion, so they show the rows while the
    // window is still open.
    std::map<std::wstring, int> afterRefusal, afterDelete;
    std::vector<std::function<void()>> steps = {
        [&] { list.OnNotifyEvent(Oru::UIEVENT_COMMAND, list.DeleteControlOf(L"不可删"), CWndLabelList::kDelete, 0); },
        [&] { afterRefusal = list.Rows(); },
        [&] { list.OnNotifyEvent(Oru::UIEVENT_COMMAND, list.DeleteControlOf(L"可删"), CWndLabelList::kDelete, 0); },
        [&] { afterDelete = list.Rows(); },
        [&] { PostMessageW(list.Window()->GetHWND(), WM_CLOSE, 0, 0); },
    };
    Drive(steps, [&] { EXPECT_EQ(list.ShowLabels(nullptr, 100, 100, L"", unit, {L"可删", L"不可删"}), 1); });
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"不可删", L"可删"}));
    EXPECT_EQ(afterRefusal.size(), 2u);
    // An ASSERT, because the next line dereferences begin().
    ASSERT_EQ(afterDelete.size(), 1u);
    EXPECT_EQ(afterDelete.begin()->first, L"不可删");
    EXPECT_NE(Boxes().find("删除标签失败"), std::string::npos) << Boxes();
}

// No delete callback is set, so the label must vanish from the stored note as well. No step posts
// WM_CLOSE: if the list did not close by itself, Drive would not return.
TEST_F(LabelWindows, TheLastRowDeletedClosesTheList) {
    const std::wstring note = SeedNote(L"一个", L"<p>x</p>", L"x", {L"唯一"});
    CWndLabelList list;
    std::vector<std::function<void()>> steps = {
        [&] { list.OnNotifyEvent(Oru::UIEVENT_COMMAND, list.DeleteControlOf(L"唯一"), CWndLabelList::kDelete, 0); },
    };
    // The pop-up ends by itself once its last row went (through the data server).
    Drive(steps, [&] { EXPECT_EQ(list.ShowLabels(nullptr, 100, 100, note, unit, {L"唯一"}), 1); });
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_TRUE(LabelsOf(note).empty());
}

TEST_F(LabelWindows, AddLabelUndoesWhatWasRefused) {
    CWndAddLabel add;
    // The first callback answers additions and refuses one label; the second answers removals and
    // refuses them all.
    add.SetLabelCallbacks([](const std::wstring& label) { return label == L"拒绝" ? 0 : 1; },
                          [](const std::wstring&) { return 0; });
    // Gives -1 when the label has no row, otherwise the row's check state, so a missing row
    // differs from an unticked one.
    auto checked = [&](const std::wstring& label) {
        auto found = add.Items().find(label);
        if (found == add.Items().end()) return -1;
        return std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(found->second)->GetCheck();
    };
    auto type = [&](const std::wstring& text) {
        std::shared_ptr<Oru::ICtrlUnit> edit;
        add.Window()->FindCtrl(edit, CWndAddLabel::kEdit);
        edit->SetText(text.c_str());
        add.ConfirmTyped();
    };
    // A value that checked cannot give for a missing row, so -2 points to a step that never ran.
    int refusedCheck = -2, acceptedCheck = -2, keptCheck = -2;
    std::set<std::wstring> attached;
    std::vector<std::function<void()>> steps = {
        [&] { type(L"拒绝"); },
        [&] { refusedCheck = checked(L"拒绝"); },
        [&] { type(L"接受"); },
        [&] { acceptedCheck = checked(L"接受"); },
        [&] { add.ToggleItem(L"接受"); },  // unticked, and the removal refused
        [&] {
            keptCheck = checked(L"接受");
            attached = add.Attached();
        },
        [&] { PostMessageW(add.Window()->GetHWND(), WM_CLOSE, 0, 0); },
    };
    Drive(steps, [&] { EXPECT_EQ(add.Show(nullptr, 100, 100, L"", unit, {}), 1); });
    // The refused label keeps its row but is unticked: 0, not -1.
    EXPECT_EQ(refusedCheck, 0);
    EXPECT_EQ(acceptedCheck, 1);
    EXPECT_EQ(keptCheck, 1);
    // Attached follows the answers: the refused addition is absent, and the label whose removal
    // was refused is still there.
    EXPECT_EQ(attached, (std::set<std::wstring>{L"接受"}));
    EXPECT_NE(Boxes().find("添加标签失败"), std::string::npos) << Boxes();
    EXPECT_NE(Boxes().find("删除标签失败"), std::string::npos) << Boxes();
}

// Labels are trimmed at both ends and limited to ten characters: 14 letters become 10. In the case
// with a space inside, the first ten characters end in that space, so the second trim leaves nine.
// Blank input gives an empty label.
TEST(AddLabelText, TrimmedAndCut) {
    struct Case {
        const wchar_t* typed;
        const wchar_t* label;
    } cases[] = {
        {L"  abc  ", L"abc"},
        {L"\t\r\nabc\r\n", L"abc"},
        {L"abcdefghijklmn", L"abcdefghij"},
        {L"一二三四五六七八九十十一", L"一二三四五六七八九十"},
        {L"abcdefghi jklmn", L"abcdefghi"},  // cut, then trimmed again
        {L"   ", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(CWndAddLabel::TypedLabel(c.typed), c.label) << U(c.typed);
}

}  // namespace
}  // namespace noteedit_test
