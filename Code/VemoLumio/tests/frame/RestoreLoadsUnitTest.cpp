// Closed learning units and the main window over the real data server: restoring the whole
// literature bin from the frame's command brings a closed unit's items back after its question
// and loads the unit into the tree; the frame's "load this unit" message (WM_USER+1031) opens a
// closed unit by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Platform/Com/Bstr.h"

using namespace frame_test;

namespace {

class ClosedUnits : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        if (HasFatalFailure()) return;
        vemo::platform::window::SetMessageBoxResponder(
            [this](HWND, const std::wstring& text, const std::wstring&, UINT type) {
                boxes.push_back(U(text));
                return (type & MB_YESNO) == MB_YESNO ? IDYES : vemo::platform::window::DefaultMessageBoxAnswer(type);
            });
    }
    void TearDown() override {
        vemo::platform::window::SetMessageBoxResponder({});
        MainWindow::TearDown();
    }
    // A unit with one folder holding one record in the bin; closed when asked.
    std::wstring UnitWithBinItem(const std::wstring& name, const std::wstring& title, bool closed,
                                 std::wstring* record = nullptr) {
        const std::wstring unit = rv::SeedUnit(sb(), kUser, name);
        const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, name + L"文献夹");
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        const std::wstring guid = rv::SeedRecord(sb(), kUser, unit, folder, r);
        EXPECT_EQ(sb().DeleteLiterature(guid, unit, kUser, folder, 1), 0);
        if (closed) Close(unit);
        if (record) *record = guid;
        return unit;
    }
    void Close(const std::wstring& unit) { rv::SetUnitClosed(sb(), kUser, unit, 1); }
    int IsClosed(const std::wstring& unit) {
        std::shared_ptr<SVunInfo> v;
        EXPECT_EQ(sb().GetVun(v, unit, kUser, -1, 0), 0);
        return v ? v->nIsClosed : -1;
    }
    HTREEITEM Node(const std::wstring& unit, int kind) { return view().TreePane().FindItem(unit, kind, L""); }

    std::vector<std::string> boxes;
};

}  // namespace

TEST_F(ClosedUnits, RestoringTheWholeBinAsksForTheClosedUnitAndLoadsItIntoTheTree) {
    std::wstring closedRecord;
    const std::wstring open = UnitWithBinItem(L"开着", L"开着的记录", false);
    const std::wstring closed = UnitWithBinItem(L"关着", L"关着的记录", true, &closedRecord);
    Open();
    ASSERT_TRUE(Serve([&] { return Node(open, eItemVunOpened) && Node(closed, eItemVunClosed) && Idle(); }));

    SendMessageW(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(32939, 0), 0);
    ASSERT_TRUE(Serve([&] { return Node(closed, eItemVunOpened) && Idle(); }));
    EXPECT_EQ(IsClosed(closed), 0);
    std::vector<std::wstring> folders;
    ASSERT_EQ(sb().GetVunAllContainedCategory(folders, closed, kUser, closedRecord, 0), 0);
    EXPECT_EQ(folders.size(), 1u);
    EXPECT_EQ(boxes, (std::vector<std::string>{"文献<关着的记录>所属学习单元<关着>为关闭状态，是否激活并还原？",
                                               "已还原2项资料。"}));
}

TEST_F(ClosedUnits, TheFramesLoadMessageOpensAClosedUnitInTheTree) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"待加载");
    Close(unit);
    Open();
    ASSERT_TRUE(Serve([&] { return Node(unit, eItemVunClosed) && Idle(); }));
    SendMessageW(frame->m_hWnd, WM_USER_LOAD_VUN_TEXT, reinterpret_cast<WPARAM>(SysAllocString(unit.c_str())), 1);
    ASSERT_TRUE(Serve([&] { return Node(unit, eItemVunOpened) && Idle(); }));
    EXPECT_EQ(IsClosed(unit), 0);
    EXPECT_TRUE(boxes.empty());  // a unit named by the message is opened without asking
}
