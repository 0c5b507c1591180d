// The recycle-bin views over the real data server: the literature bin over several units (order,
// positions, kinds), rows kept current by the notices of another client, the closed-unit
// question before a restore, the unit bin, the menus and the frame's command states; the bin
// root page's buttons; the pages drawn headless and shown alike under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Code/VemoLumio/Panes/DelFileTip.h"
#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Code/VemoLumio/Views/ViewRecycle.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Header/GridView/GridViewRows.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Controls/Menus.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace fs = std::filesystem;

namespace {

struct FrameMessage {
    UINT msg;
    std::wstring a, b;
    bool operator==(const FrameMessage&) const = default;
};
std::vector<FrameMessage>* g_frame = nullptr;

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER_LOAD_VUN_TEXT) {
        BSTR text = reinterpret_cast<BSTR>(w);
        if (g_frame) g_frame->push_back({m, text ? text : L"", std::to_wstring(l)});
        SysFreeString(text);
        return 0;
    }
    if (m >= WM_USER && m < WM_USER + 2000) {
        if (g_frame) g_frame->push_back({m, std::to_wstring(w), std::to_wstring(l)});
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

struct SRun {
    int operation;
    GridKeyMap selection;
    int count;
};

class RecycleViews : public ViewsVault {
protected:
    void SetUp() override {
        ViewsVault::SetUp();
        INetCourier::Initialize();
        g_frame = &frameMessages;
        WNDCLASSEXW fc{};
        fc.cbSize = sizeof fc;
        fc.lpfnWndProc = FrameProc;
        fc.lpszClassName = L"RecycleBinTestFrame";
        RegisterClassExW(&fc);
        frame = CreateWindowExW(0, fc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        CGlobalRes::Instance().SetMainWnd(frame);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"RecycleBinTestTop";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr,
                              nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        container = std::make_unique<CWndContainer>();
        container->Create(top, RECT{0, 0, 900, 600});
        vemo::platform::window::SetMessageBoxResponder(
            [this](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
                boxes.push_back(caption + L"|" + text);
                const int answer = answers.empty() ? IDOK : answers.front();
                if (!answers.empty()) answers.erase(answers.begin());
                return answer;
            });
        View::SetBinOperationRunner([this](int op, const GridKeyMap& sel, int count, HWND) {
            runs.push_back({op, sel, count});
            return 0;
        });
    }
    void TearDown() override {
        View::SetBinOperationRunner(nullptr);
        vemo::platform::window::SetMessageBoxResponder(nullptr);
        container.reset();
        DestroyWindow(top);
        CGlobalRes::Instance().SetMainWnd(nullptr);
        DestroyWindow(frame);
        g_frame = nullptr;
        INetCourier::Uninitialize();
    }
    template <class T>
    T* Show(int kind) {
        auto item = std::make_shared<SItemData>();
        item->nType = kind;
        items.push_back(item);
        container->ShowView(item.get(), nullptr);
        return dynamic_cast<T*>(container->CurrentView().get());
    }
    // Rows as key, then the stored texts of the shown columns.
    static std::vector<std::vector<std::wstring>> Rows(View::CViewRecycleList* v) {
        std::vector<std::vector<std::wstring>> out;
        for (int r = 0; r < v->GridView()->GetItemCount(); ++r) out.push_back(GridViewRowStoredTexts(v->GridView(), r));
        return out;
    }
    static std::vector<std::wstring> Keys(View::CViewRecycleList* v) {
        std::vector<std::wstring> out;
        for (const auto& r : Rows(v)) out.push_back(r.at(0));
        return out;
    }
    static std::vector<UINT> MenuIds(View::CViewRecycleList* v) {
        std::vector<UINT> out;
        HMENU menu = v->BuildContextMenu();
        if (!menu) return out;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) out.push_back(GetMenuItemID(menu, i));
        DestroyMenu(menu);
        return out;
    }
    std::wstring Bin(const std::wstring& vun, const std::wstring& folder, const std::wstring& title) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sDOI = L"10.2000/" + std::to_wstring(++m_seeded);
        const std::wstring guid = rv::SeedRecord(sb(), kUser, vun, folder, r);
        EXPECT_EQ(sb().DeleteLiterature(guid, vun, kUser, folder, 1), 0);
        return guid;
    }
    std::string SecondClient(const std::vector<std::string>& change) {
        std::vector<std::string> args{"--user", U(kUser)};
        args.insert(args.end(), change.begin(), change.end());
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-seed", args, &status);
        EXPECT_EQ(status, 0);
        return out;
    }
    void Close(const std::wstring& vun) {
        auto v = std::make_shared<SVunInfo>();
        v->sVunGuid = vun;
        v->nIsClosed = 1;
        v->nMask = 512;
        ASSERT_EQ(sb().UpdateVun(v, kUser), 0);
    }
    // A click on the row, as the user selects it (the list tells its owner).
    static void ClickRow(View::CViewRecycleList* v, int row, bool ctrl = false) {
        HWND list = GetWindow(v->GetHwnd(), GW_CHILD);
        const LPARAM at = MAKELPARAM(100, 30 + 26 * row + 13);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | (ctrl ? MK_CONTROL : 0), at);
        SendMessageW(list, WM_LBUTTONUP, ctrl ? MK_CONTROL : 0, at);
    }
    bool Posted(UINT msg, const std::wstring& a, const std::wstring& b) {
        return std::find(frameMessages.begin(), frameMessages.end(), FrameMessage{msg, a, b}) != frameMessages.end();
    }

    HWND frame = nullptr, top = nullptr;
    std::unique_ptr<CWndContainer> container;
    std::vector<std::shared_ptr<SItemData>> items;
    std::vector<FrameMessage> frameMessages;
    std::vector<std::wstring> boxes;
    std::vector<int> answers;
    std::vector<SRun> runs;
};

}  // namespace

TEST_F(RecycleViews, TheLiteratureBinListsEveryUnitsItemsLaterUnitsFirstWithPositionsPerUnit) {
    const std::wstring second = rv::SeedUnit(sb(), kUser, L"单元乙");
    const std::wstring secondFolder = rv::SeedFolder(sb(), kUser, second, second, L"乙文献夹");
    Bin(unit, folderA, L"甲一");
    Bin(unit, folderA, L"甲二");
    Bin(second, secondFolder, L"乙一");
    ASSERT_EQ(sb().DeleteCategoryByGuid(folderB, unit, kUser, 1), 0);

    auto* view = Show<View::CViewRecycleLiterature>(eItemRecycleLiterature);
    ASSERT_NE(view, nullptr);
    // What the data server holds, unit by unit, in its own order.
    RecordList<SVunInfo> vuns;
    ASSERT_EQ(sb().GetAllVun(vuns, kUser, -1), 0);
    std::vector<std::vector<std::wstring>> expected;
    for (const auto& v : vuns) {
        RecordList<STrash> bin;
        ASSERT_EQ(sb().GetMultiRecycleInfo(bin, v->sVunGuid, kUser, -1), 0);
        std::vector<std::vector<std::wstring>> own;
        int position = 0;
        for (const auto& t : bin) {
            std::wstring name = t->nType == 0 ? L"文献夹二" : L"";
            if (t->nType == 1) {
                std::shared_ptr<SLiteratureInfo> r;
                ASSERT_EQ(sb().GetLiteratureInfo(r, v->sVunGuid, kUser, t->sLiterGuid, -1, 0), 0);
                name = r->sTitle;
            }
            own.push_back({t->nType == 1 ? t->sCategoryLiteraGuid : t->sCategoryGuid, std::to_wstring(position++), name,
                           t->sPath, t->nType == 1 ? L"文献" : L"文献夹", t->sModifyTime});
        }
        // A later unit's items go before an earlier one's.
        expected.insert(expected.begin(), own.begin(), own.end());
    }
    // Then the list is sorted by the deletion time (equal times keep their order).
    std::stable_sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) { return x[5] < y[5]; });
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(Rows(view), expected);
    EXPECT_EQ(view->LiteratureMap().size(), 3u);
}

TEST_F(RecycleViews, RowsFollowTheNoticesOfAnotherClient) {
    const std::wstring kept = Bin(unit, folderA, L"旧标题");
    auto* view = Show<View::CViewRecycleLiterature>(eItemRecycleLiterature);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GridView()->GetItemCount(), 1);
    const std::wstring link = Keys(view)[0];

    // A folder deleted by another client appears; its restore removes it again.
    SecondClient({"--delete-folder", U(unit), U(folderB)});
    ASSERT_TRUE(PumpUntil([&] { return view->GridView()->GetItemCount() == 2; }));
    EXPECT_EQ(Rows(view)[1][0], folderB);
    EXPECT_EQ(Rows(view)[1][4], L"文献夹");
    // The same notice once more (late, or a second time) keeps the one row.
    view->OnNotice10193(folderB, unit, kUser);
    EXPECT_EQ(view->GridView()->GetItemCount(), 2);
    SecondClient({"--restore-item", U(unit), U(folderB)});
    ASSERT_TRUE(PumpUntil([&] { return view->GridView()->GetItemCount() == 1; }));

    // A new title of the binned record reaches its row.
    SecondClient({"--retitle", U(unit), U(kept), "新标题"});
    ASSERT_TRUE(PumpUntil([&] { return Rows(view)[0][2] == L"新标题"; }));

    // Deleted for good elsewhere: the row and its map entry go.
    SecondClient({"--purge-item", U(unit), U(link)});
    ASSERT_TRUE(PumpUntil([&] { return view->GridView()->GetItemCount() == 0; }));
    EXPECT_TRUE(view->LiteratureMap().empty());
}

TEST_F(RecycleViews, RestoringItemsOfAClosedUnitAsksFirstAndOpensOnlyTheUnitsAnsweredYes) {
    const std::wstring second = rv::SeedUnit(sb(), kUser, L"单元乙");
    const std::wstring secondFolder = rv::SeedFolder(sb(), kUser, second, second, L"乙文献夹");
    Bin(unit, folderA, L"甲一");
    Bin(second, secondFolder, L"乙一");
    const std::wstring untitled = Bin(second, secondFolder, L"");
    Close(unit);
    Close(second);
    for (const std::wstring& v : {unit, second}) {
        std::shared_ptr<SVunInfo> closed;
        ASSERT_EQ(sb().GetVun(closed, v, kUser, -1, 0), 0);
        ASSERT_EQ(closed->nIsClosed, 1);
    }
    auto* view = Show<View::CViewRecycleLiterature>(eItemRecycleLiterature);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GridView()->GetItemCount(), 3);

    // No to both: nothing runs, nothing opens.
    view->GridView()->SelectAll();
    answers = {IDNO, IDNO};
    view->OnCommand(View::kCmdRestoreLiterature);
    EXPECT_TRUE(runs.empty());
    EXPECT_FALSE(Posted(WM_USER_LOAD_VUN_TEXT, unit, L"1"));
    ASSERT_EQ(boxes.size(), 2u) << U(boxes.empty() ? L"" : boxes[0]);

    // Yes to one unit: its items alone are restored, then that unit is opened.
    boxes.clear();
    answers = {IDYES, IDNO};
    view->OnCommand(View::kCmdRestoreLiterature);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].operation, 4);
    ASSERT_EQ(boxes.size(), 2u);
    const std::wstring firstAsked = unit < second ? unit : second;
    EXPECT_EQ(runs[0].selection.size(), 1u);
    EXPECT_EQ(runs[0].selection.begin()->first, firstAsked);
    EXPECT_EQ(runs[0].count, firstAsked == unit ? 1 : 2);
    EXPECT_TRUE(Posted(WM_USER_LOAD_VUN_TEXT, firstAsked, L"1"));
    EXPECT_FALSE(Posted(WM_USER_LOAD_VUN_TEXT, firstAsked == unit ? second : unit, L"1"));

    // The question names the first item of the unit, or says "部分资料" when it has no name.
    const std::wstring askUnit = L"还原状态提示|文献<甲一>所属学习单元<单元甲>为关闭状态，是否激活并还原？";
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), askUnit), boxes.end());
    // The first (smallest) key of the second unit decides which text it gets.
    GridKeyMap keys;
    view->GridView()->GetSelectedKeys(keys);
    std::shared_ptr<STrash> first;
    ASSERT_EQ(sb().GetRecycleInfo(first, second, kUser, *keys[second].begin(), -1), 0);
    const std::wstring askSecond = first->sLiterGuid == untitled
                                       ? L"还原状态提示|部分资料所在学习单元<单元乙>为关闭状态，是否激活并还原？"
                                       : L"还原状态提示|文献<乙一>所属学习单元<单元乙>为关闭状态，是否激活并还原？";
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), askSecond), boxes.end());
}

TEST_F(RecycleViews, MenusAndFrameCommandStatesFollowTheSelection) {
    auto* view = Show<View::CViewRecycleLiterature>(eItemRecycleLiterature);
    ASSERT_NE(view, nullptr);
    // An empty bin shows no menu at all.
    EXPECT_TRUE(MenuIds(view).empty());
    Bin(unit, folderA, L"一");
    Bin(unit, folderA, L"二");
    view = Show<View::CViewRecycleLiterature>(eItemRecycleLiterature);
    EXPECT_EQ(MenuIds(view), (std::vector<UINT>{32937, 32938}));
    ClickRow(view, 0);
    ClickRow(view, 1, true);
    ASSERT_TRUE(PumpUntil([&] { return Posted(WM_USER_FRAME_COMMAND, L"32794", L"1"); }));
    EXPECT_TRUE(Posted(WM_USER_FRAME_COMMAND, L"32793", L"1"));
    EXPECT_TRUE(view->HasSelection());
    EXPECT_EQ(MenuIds(view), (std::vector<UINT>{32793, 32794, 32937, 32938}));

    // Delete for good asks (here: yes), then hands the selection to operation 2; the whole-bin
    // entries run 3 and 0 without a selection.
    int asked = 0;
    View::SetDeleteQuestion([&](HWND, int count) {
        asked = count;
        return true;
    });
    view->OnCommand(View::kCmdDeleteLiterature);
    view->OnCommand(View::kCmdRestoreAllLiterature);
    view->OnCommand(View::kCmdEmptyLiterature);
    View::SetDeleteQuestion(nullptr);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].operation, 2);
    EXPECT_EQ(runs[0].count, 2);
    EXPECT_EQ(runs[0].selection.at(unit).size(), 2u);
    EXPECT_EQ(runs[1].operation, 3);
    EXPECT_EQ(runs[2].operation, 0);
}

TEST_F(RecycleViews, TheUnitBinListsRestoresAndFollowsUnitsMovedToTheBin) {
    const std::wstring a = rv::SeedUnit(sb(), kUser, L"待删一"), b = rv::SeedUnit(sb(), kUser, L"待删二");
    ASSERT_EQ(sb().DeleteOpenedVun(a, kUser), 0);
    auto* view = Show<View::CViewRecycleVun>(eItemRecycleVun);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GridView()->GetItemCount(), 1);
    const std::vector<std::wstring> row = Rows(view)[0];
    EXPECT_EQ(row[0], a);
    EXPECT_EQ(row[1], L"0");
    EXPECT_EQ(row[2], L"待删一");
    EXPECT_FALSE(row[3].empty());

    // Another client moves a unit to the bin: its row is appended.
    SecondClient({"--delete-unit", U(b)});
    ASSERT_TRUE(PumpUntil([&] { return view->GridView()->GetItemCount() == 2; }));
    EXPECT_EQ(Keys(view)[1], b);

    // Restore the selected unit: the data server gets it back and the notice removes the row.
    ClickRow(view, 0);
    ASSERT_TRUE(PumpUntil([&] { return Posted(WM_USER_FRAME_COMMAND, L"32995", L"1"); }));
    EXPECT_TRUE(Posted(WM_USER_FRAME_COMMAND, L"32996", L"1"));
    view->OnCommand(View::kCmdRestoreVun);
    ASSERT_TRUE(PumpUntil([&] { return view->GridView()->GetItemCount() == 1; }));
    std::shared_ptr<SVunInfo> back;
    EXPECT_EQ(sb().GetVun(back, a, kUser, -1, 0), 0);
    EXPECT_TRUE(runs.empty());
    // The last selected row went: the states say so.
    ASSERT_TRUE(PumpUntil([&] { return Posted(WM_USER_FRAME_COMMAND, L"32995", L"0"); }));

    // Delete for good (the question switched off) and the whole-bin commands run 12, 10 and 11.
    SetDeleteFileTip(1);
    view->GridView()->SelectRows({0});
    view->OnCommand(View::kCmdDeleteVun);
    view->OnCommand(View::kCmdRestoreAllVun);
    view->OnCommand(View::kCmdEmptyVun);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].operation, 12);
    EXPECT_EQ(runs[0].selection.begin()->second, (std::set<std::wstring>{b}));
    EXPECT_EQ(runs[1].operation, 10);
    EXPECT_EQ(runs[2].operation, 11);
}

// The bin root page and a bin list as the views host shows them: pixels headless, the root's
// buttons showing their bins through the frame, and the same pictures under Xvfb.
TEST_F(RecycleViews, TheRootPageAndABinListAreDrawnAndTheRootsButtonsShowTheirBins) {
    Bin(unit, folderA, L"删除的文献");
    int status = -1;
    const fs::path root = vemo::test::Root() / "root.png", list = vemo::test::Root() / "bin.png";
    Host({"--kind", "19", "--snap", root.string()}, &status);
    ASSERT_EQ(status, 0);
    const auto px = vemo::test::displayed::Rgb(root, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    EXPECT_EQ(px[300 * 900 + 400], RGB(246, 248, 251));  // the page's ground
    EXPECT_EQ(px[100 * 900 + 60], RGB(230, 236, 245));   // inside the unit bin's button
    EXPECT_EQ(px[100 * 900 + 290], RGB(230, 236, 245));  // the literature bin's
    EXPECT_EQ(px[100 * 900 + 520], RGB(230, 236, 245));  // the note bin's
    EXPECT_EQ(px[100 * 900 + 245], RGB(246, 248, 251));  // between two buttons
    EXPECT_EQ(px[100 * 900 + 850], RGB(246, 248, 251));  // right of 800 pixels: the page fills the view
    EXPECT_EQ(px[590 * 900 + 850], RGB(246, 248, 251));  // and below 700

    Host({"--kind", "22", "--select", "0", "--snap", list.string()}, &status);
    ASSERT_EQ(status, 0);
    const auto lp = vemo::test::displayed::Rgb(list, 0, 0, 900, 600);
    ASSERT_EQ(lp.size(), 900u * 600u);
    EXPECT_EQ(lp[5 * 900 + 300], RGB(245, 245, 245));         // the header's ground
    EXPECT_EQ(lp[(30 + 13) * 900 + 870], RGB(191, 219, 255));  // the selected row
    EXPECT_EQ(lp[(56 + 13) * 900 + 870], RGB(251, 251, 251));  // no second row
    EXPECT_EQ(lp[28 * 900 + 750], RGB(63, 150, 230));          // the sort mark under the deletion time

    // Each button shows its bin through the frame (kind, empty unit and object).
    const fs::path log = vemo::test::Root() / "frame.log";
    vemo::test::WriteFile(vemo::test::Root() / "clicks.txt", "click 130 130\nclick 360 130\nclick 590 130\nclose\n");
    setenv("VEMO_UI_SCRIPT", (vemo::test::Root() / "clicks.txt").c_str(), 1);
    Host({"--kind", "19", "--frame-log", log.string()}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    std::vector<std::string> shown;
    for (const std::string& l : Lines(vemo::test::ReadFile(log)))
        if (l.rfind("2026\t", 0) == 0) shown.push_back(l);
    EXPECT_EQ(shown, (std::vector<std::string>{"2026\t21\t\t", "2026\t22\t\t", "2026\t20\t\t"}));

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    for (const auto& [kind, picture] : {std::pair<std::string, fs::path>{"19", root}, {"22", list}}) {
        const fs::path shownDir = vemo::test::Root() / ("shown" + kind);
        fs::create_directories(shownDir);
        std::vector<std::string> args{"--user", U(kUser), "--unit", U(unit), "--kind", kind};
        if (kind == "22") args.insert(args.end(), {"--select", "0"});
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shownDir, vemo::test::TestBinDir() / "host-vemolumio-views", args,
                                                      "wait 300\nsnap done.png\nwait 600000\n"),
                  0);
        EXPECT_EQ(vemo::test::displayed::DifferingPixels(picture, shownDir / "done.png", 900, 600), 0) << kind;
    }
}

// The commands of both bins in the real progress window over the data server: delete for good,
// restore of a closed unit's item (the unit opened afterwards), a unit deleted for good.
TEST_F(RecycleViews, TheBinsRunTheirOperationsInTheProgressWindow) {
    View::SetBinOperationRunner(nullptr);
    SetDeleteFileTip(1);  // no question before deleting for good
    const std::wstring gone = Bin(unit, folderA, L"彻底删除的"), back = Bin(unit, folderA, L"还原的");
    auto* view = Show<View::CViewRecycleLiterature>(eItemRecycleLiterature);
    ASSERT_NE(view, nullptr);
    auto rowOf = [&](const std::wstring& title) {
        const auto rows = Rows(view);
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r][2] == title) return static_cast<int>(r);
        return -1;
    };
    ASSERT_GE(rowOf(L"彻底删除的"), 0);
    ClickRow(view, rowOf(L"彻底删除的"));
    view->OnCommand(View::kCmdDeleteLiterature);
    ASSERT_TRUE(PumpUntil([&] { return view->GridView()->GetItemCount() == 1; }));
    RecordList<STrash> bin;
    ASSERT_EQ(sb().GetMultiRecycleInfo(bin, unit, kUser, -1), 0);
    ASSERT_EQ(bin.size(), 1u);
    EXPECT_EQ(bin[0]->sLiterGuid, back);

    // The unit is closed: asked, answered yes, restored, then opened through the frame.
    Close(unit);
    ClickRow(view, 0);
    answers = {IDYES};
    view->OnCommand(View::kCmdRestoreLiterature);
    ASSERT_TRUE(PumpUntil([&] { return view->GridView()->GetItemCount() == 0; }));
    RecordList<SLiteratureListInfo> filed;
    ASSERT_EQ(sb().GetLiteratureListInfo(filed, unit, kUser, folderA), 0);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0]->sLiterGuid, back);
    EXPECT_TRUE(Posted(WM_USER_LOAD_VUN_TEXT, unit, L"1"));
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        L"还原状态提示|文献<还原的>所属学习单元<单元甲>为关闭状态，是否激活并还原？"),
              boxes.end());

    // A unit of the unit bin deleted for good.
    const std::wstring doomed = rv::SeedUnit(sb(), kUser, L"待彻底删除");
    ASSERT_EQ(sb().DeleteOpenedVun(doomed, kUser), 0);
    auto* units = Show<View::CViewRecycleVun>(eItemRecycleVun);
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->GridView()->GetItemCount(), 1);
    ClickRow(units, 0);
    units->OnCommand(View::kCmdDeleteVun);
    ASSERT_TRUE(PumpUntil([&] { return units->GridView()->GetItemCount() == 0; }));
    RecordList<SVunInfo> left;
    ASSERT_EQ(sb().GetAllRecycleVun(left, kUser, -1), 0);
    EXPECT_TRUE(left.empty());
}

TEST_F(RecycleViews, TheNoteBinStubHasNoWindow) {
    std::shared_ptr<View::IViewCommon> view;
    CreateView(view, top, View::eViewRecycleNotes);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetHwnd(), nullptr);
    EXPECT_EQ(view->Create(top), nullptr);
    EXPECT_EQ(view->ShowItem(std::make_shared<SItemData>(), 0), 0);
}
