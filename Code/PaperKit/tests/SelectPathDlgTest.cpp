// The import location chooser over the real data server: the user's units and folders with
// the preselections, new units and folders that appear through the data server's notices
// (and another client's folder that does not), the name rules of renames, and the two import
// buttons.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/PaperKit/SelectPathDlg.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Platform/Controls/ListControls.h"
#include "Code/PaperKit/tests/PaneFixture.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"

using namespace paperkit_test;

namespace {

class ChooserVault : public PaneVault {
protected:
    void SetUp() override {
        // Two units of three folders each (folder 2 below folder 1).
        std::string why;
        Seed(2, 3, 0);
        if (HasFatalFailure()) return;
        dir = vemo::test::Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
    }
    std::string Chooser(std::vector<std::string> more, int* status, const std::string& script = "") {
        std::vector<std::string> args{"chooser", "--user", kUser};
        args.insert(args.end(), more.begin(), more.end());
        return RunHost(args, status, script);
    }
    std::filesystem::path dir;
};

}  // namespace

// Where the dialog's parts are (client coordinates of the 509 x 399 dialog).
const char kNewUnit[] = "click 73 323\n", kNewFolder[] = "click 433 323\n", kImportOnly[] = "click 141 376\n",
           kImportDownload[] = "click 256 376\n";

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct SNode {
    int depth;
    bool selected;
    std::string caption;
};
std::vector<SNode> Nodes(const std::string& out) {
    std::vector<SNode> nodes;
    for (const auto& f : Items(out, "node")) nodes.push_back({std::stoi(f[1]), f[2] == "1", f.size() > 3 ? f[3] : ""});
    return nodes;
}
std::map<int, bool> Buttons(const std::string& out) {
    std::map<int, bool> enabled;
    for (const auto& f : Items(out, "button")) enabled[std::stoi(f[1])] = f[2] == "1";
    return enabled;
}
std::string SelectedCaption(const std::string& out) {
    for (const auto& n : Nodes(out))
        if (n.selected) return n.caption;
    return "";
}

TEST_F(ChooserVault, TheTreeOfEveryUnitAndThePreselectionByUnitByFolderInAnyCaseOrNone) {
    int status = -1;
    const std::string folderName = seed["units"][1]["folders"][2]["name"].asString();
    struct {
        std::vector<std::string> args;
        std::string selected;
        bool importOnly, importDownload;
    } cases[] = {
        {{"--unit", Unit(1)}, seed["units"][1]["name"].asString(), false, false},
        {{"--unit", Unit(1), "--folder", Lower(Folder(1, 2))}, folderName, true, true},
        {{}, "", false, true},
        {{"--unit", Unit(0), "--folder", Folder(1, 2)}, "", false, true},  // the folder is not the unit's
    };
    for (auto& c : cases) {
        auto args = c.args;
        args.push_back("--dump");
        const std::string out = Chooser(args, &status);
        ASSERT_EQ(status, 0) << out;
        const auto nodes = Nodes(out);
        ASSERT_EQ(nodes.size(), 8u) << out;  // two units of three folders
        int units = 0;
        for (const auto& n : nodes) units += n.depth == 0;
        EXPECT_EQ(units, 2);
        EXPECT_EQ(SelectedCaption(out), c.selected) << out;
        auto buttons = Buttons(out);
        EXPECT_EQ(buttons[228], c.importOnly) << out;
        EXPECT_EQ(buttons[1032], c.importDownload) << out;
        EXPECT_TRUE(buttons[230]);
        EXPECT_EQ(Items(out, "cancel").size(), 1u);
    }
}

TEST_F(ChooserVault, AFolderTwoLevelsDownIsPreselectedWithItsAncestorsOpened) {
    int status = -1;
    std::string middle = Seeder({"--add-folder", Unit(0), Folder(0, 1), "中间"}, &status);
    while (!middle.empty() && middle.back() == '\n') middle.pop_back();
    std::string deep = Seeder({"--add-folder", Unit(0), middle, "最深"}, &status);
    while (!deep.empty() && deep.back() == '\n') deep.pop_back();
    ASSERT_EQ(status, 0);
    const std::string out = Chooser({"--unit", Unit(0), "--folder", Lower(deep), "--dump"}, &status);
    const auto nodes = Nodes(out);
    EXPECT_EQ(SelectedCaption(out), "最深") << out;
    bool found = false;
    for (const auto& n : nodes)
        if (n.caption == "最深") found = n.depth == 3 && n.selected;
    EXPECT_TRUE(found) << out;
    EXPECT_TRUE(Buttons(out)[228]);
    // Not preselected, the other unit's folders' sub-folders are not read until opened: the
    // tree shows the two levels below the units only.
    const std::string closed = Chooser({"--dump"}, &status);
    EXPECT_EQ(Nodes(closed).size(), 8u) << closed;
}

TEST_F(ChooserVault, TheImportButtonsLeaveWithTheFolderAndTheirDownloadFlagAndWarnWithoutOne) {
    int status = -1;
    const std::vector<std::string> onFolder{"--unit", Unit(0), "--folder", Folder(0, 1)};
    std::string out = Chooser(onFolder, &status, kImportDownload);
    EXPECT_EQ(Items(out, "chosen").size(), 1u) << out;
    EXPECT_EQ(out, "chosen\t" + Unit(0) + "\t" + Folder(0, 1) + "\t1\n");
    out = Chooser(onFolder, &status, kImportOnly);
    EXPECT_EQ(out, "chosen\t" + Unit(0) + "\t" + Folder(0, 1) + "\t0\n");
    // Enter in the tree does not leave; Enter goes to the default button only by its focus.
    out = Chooser(onFolder, &status, "key Return\nwait 50\nclose\n");
    EXPECT_EQ(out, "cancel\n");
    // Nothing chosen: "导入并下载" warns and the dialog stays (the dump sees it).
    vemo::test::TakeMessageBoxes();
    out = Chooser({"--dump"}, &status, std::string(kImportDownload) + "wait 50\n");
    EXPECT_EQ(Nodes(out).size(), 8u);
    EXPECT_EQ(Items(out, "cancel").size(), 1u);
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "导入题录|请选择一个有效的文献夹");
}

TEST_F(ChooserVault, ANewUnitAndANewFolderAppearThroughTheirNoticesSelected) {
    int status = -1;
    // A new unit: first in the tree and selected.
    std::string out = Chooser({"--dump"}, &status, std::string(kNewUnit) + "wait 100\n");
    auto nodes = Nodes(out);
    ASSERT_EQ(nodes.size(), 9u) << out;
    EXPECT_EQ(nodes[0].depth, 0);
    EXPECT_TRUE(nodes[0].selected);
    EXPECT_EQ(nodes[0].caption.rfind("新建学习单元", 0), 0u) << nodes[0].caption;
    RecordList<SVunInfo> units;
    ASSERT_EQ(sb().GetAllVun(units, W(kUser), -1), 0);
    EXPECT_EQ(units.size(), 3u);
    // A new folder under the preselected unit, its label open: named at once.
    out = Chooser({"--unit", Unit(0), "--dump"}, &status, std::string(kNewFolder) + "wait 100\ntype 新的文献夹\nkey Return\nwait 50\n");
    nodes = Nodes(out);
    ASSERT_EQ(nodes.size(), 10u) << out;
    EXPECT_EQ(SelectedCaption(out), "新的文献夹") << out;
    RecordList<SLiteratureFolder> folders;
    ASSERT_EQ(sb().GetLiteratureFolder(folders, W(Unit(0)), W(kUser), W(Unit(0)), -1), 0);
    bool stored = false;
    for (const auto& f : folders) stored = stored || U(f->sCategoryName) == "新的文献夹";
    EXPECT_TRUE(stored);
    auto buttons = Buttons(out);
    EXPECT_TRUE(buttons[228]);
}

TEST_F(ChooserVault, RenamesFollowTheNameRulesBeforeAnyRequest) {
    int status = -1;
    const std::string fifty(50, 'a'), fiftyOne(51, 'b');
    vemo::test::TakeMessageBoxes();
    // On a folder: 51 characters, blanks, "&" and a curly quote refused, 50 accepted.
    // A refused name opens the label again with the old text selected: the next name replaces it.
    std::string script = "key F2\n";
    for (const std::string& name : {fiftyOne, std::string("   "), std::string("a&b"), std::string("a“b"), fifty})
        script += (name == "   " ? std::string("key Space\nkey Space\nkey Space") : "type " + name) + "\nkey Return\nwait 50\n";
    std::string out = Chooser({"--unit", Unit(0), "--folder", Folder(0, 0), "--dump"}, &status, script);
    EXPECT_EQ(SelectedCaption(out), fifty) << out;
    const std::string refused = "提示|名称不能包含: / ? * \"\" : \\\\ | # < > 等字符也不能为空。\\r请输入合乎要求的名称。";
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              (std::vector<std::string>{"提示|文献夹名称不能超过50个字符", "提示|文献夹名称不能为空", refused, refused}));
    std::shared_ptr<SLiteratureFolder> folder;
    ASSERT_EQ(sb().GetCategoryInfo(folder, W(Unit(0)), W(kUser), W(Folder(0, 0)), -1), 0);
    EXPECT_EQ(U(folder->sCategoryName), fifty);
    // A unit renamed to its own name is refused.
    out = Chooser({"--unit", Unit(1), "--dump"}, &status, "key F2\nkey Return\nwait 50\n");
    EXPECT_EQ(SelectedCaption(out), seed["units"][1]["name"].asString());
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              (std::vector<std::string>{"提示|学习单元重命名失败：已经存在同名文件。"}));
}

TEST_F(ChooserVault, TheTreeAndTheButtonsAreDrawn) {
    int status = -1;
    const std::string out = Chooser({"--unit", Unit(0), "--folder", Folder(0, 0), "--snap", (dir / "c.png").string(), "--dump"}, &status);
    ASSERT_EQ(status, 0);
    const auto px = vemo::test::displayed::Rgb(dir / "c.png", 0, 0, 509, 399);
    ASSERT_EQ(px.size(), 509u * 399u);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 509 + x]; };
    // The tree's white ground, the unit's icon in the first row, the folder icons below it.
    EXPECT_EQ(at(300, 200), RGB(255, 255, 255));
    // (Units at the first level, folders one step in; which unit comes first is the server's.)
    int blue = 0, yellow = 0;
    for (int y = 45; y < 160; ++y)
        for (int x = 40; x < 60; ++x) blue += GetBValue(at(x, y)) > 150 && GetRValue(at(x, y)) < 100;
    for (int y = 45; y < 160; ++y)
        for (int x = 60; x < 80; ++x) yellow += GetRValue(at(x, y)) > 180 && GetBValue(at(x, y)) < 120;
    EXPECT_GT(blue, 20);
    EXPECT_GT(yellow, 20);
    // The skin buttons' and the dialog buttons' texts.
    for (const auto& [x0, y0] : {std::pair{21, 311}, std::pair{386, 311}, std::pair{95, 364}, std::pair{322, 364}}) {
        int dark = 0;
        for (int y = y0 + 4; y < y0 + 22; ++y)
            for (int x = x0 + 10; x < x0 + 80; ++x) dark += GetRValue(at(x, y)) < 110;
        EXPECT_GT(dark, 15) << x0 << "," << y0;
    }
}

// Without a title the group box is named after the dialog's caption (never the template's
// "Static").
TEST_F(ChooserVault, WithoutATitleTheGroupBoxIsNamedAfterTheCaption) {
    int status = -1;
    const std::string out = Chooser({"--unit", Unit(0), "--dump"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Items(out, "caption").at(0).at(1), "导入题录");
    EXPECT_EQ(Items(out, "group").at(0).at(1), "请选择导入题录的位置");
}

namespace {

std::function<void(UINT)> g_step;

LRESULT CALLBACK StepProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= WM_APP && g_step) {
        g_step(m);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

void Captions(HWND tree, HTREEITEM node, std::vector<std::string>& out) {
    for (; node; node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node)))) {
        wchar_t buf[256] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = node;
        item.pszText = buf;
        item.cchTextMax = 256;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        out.push_back(U(buf));
        Captions(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(node))), out);
    }
}

struct SFolderWatch : IZyDataNotice {
    std::wstring seen;
    void OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) override {
        if (folder) seen = folder->sCategoryGuid;
    }
};

}  // namespace

TEST_F(ChooserVault, AFolderAnotherClientMadeStaysOutOfTheTreeWhileTheDialogIsOpen) {
    SFolderWatch watch;
    sb().AttachDataNotice(&watch);
    paperkit::CSelectPathDlg dialog;
    dialog.m_vunGuid = W(Unit(0));  // the unit selected, as when a new folder would go under it
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = StepProc;
    wc.lpszClassName = L"ChooserTestSteps";
    RegisterClassExW(&wc);
    HWND steps = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    std::string made;
    std::vector<std::string> shown;
    g_step = [&](UINT m) {
        if (m == WM_APP) {
            // Another client files a folder below the unit's second folder.
            int status = -1;
            made = Seeder({"--add-folder", Unit(0), Folder(0, 1), "别处的文献夹"}, &status);
            while (!made.empty() && (made.back() == '\n' || made.back() == '\r')) made.pop_back();
            EXPECT_EQ(status, 0);
            PostMessageW(steps, WM_APP + 1, 0, 0);
        } else if (watch.seen.empty()) {
            PostMessageW(steps, WM_APP + 1, 0, 0);  // until its notice has come here too
        } else {
            HWND tree = dialog.Tree();
            Captions(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), shown);
            PostMessageW(dialog.GetHWND(), WM_COMMAND, IDCANCEL, 0);
        }
    };
    PostMessageW(steps, WM_APP, 0, 0);
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    g_step = nullptr;
    DestroyWindow(steps);
    sb().DetachDataNotice(&watch);
    EXPECT_EQ(U(watch.seen), made);
    EXPECT_EQ(shown.size(), 8u);
    for (const auto& caption : shown) EXPECT_NE(caption, "别处的文献夹");
    if (auto factory = paperkit::CUIFactoryHolder::Instance().GetUIFactory()) factory->UnloadSkins();
}
