// The literature clipboard against the real data server: its XML as the host writes it, copy
// and cut of records and folders within a unit and into another, folder trees kept, the
// name-clash choices (and their window, drawn and clicked), folders pasted into themselves,
// foreign clipboard data and sources gone meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Code/VemoLumio/Views/PasteOperations.h"
#include "Code/VemoLumio/Views/TreeClipboard.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace fs = std::filesystem;
namespace shown = vemo::test::displayed;

namespace {

class Clipboard : public ViewsVault {
protected:
    SBatchContext Ctx() { return SBatchContext{sb(), kUser, {}, nullptr}; }
    static std::shared_ptr<SClipBrdData> Entry(const std::wstring& id, const std::wstring& from, int type,
                                               const std::wstring& vun, int cut) {
        auto e = std::make_shared<SClipBrdData>();
        e->sLiterGuid = id;
        e->sFolderGuid = from;
        e->nType = type;
        e->sVunGuid = vun;
        e->bCut = cut;
        return e;
    }
    std::vector<std::wstring> Titles(const std::wstring& vun, const std::wstring& folder) {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(sb().GetLiteratureOfCategory(records, vun, kUser, folder, -1, -1), 0);
        std::vector<std::wstring> out;
        for (const auto& r : records) out.push_back(r->sTitle);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The live sub-folders by name.
    std::map<std::wstring, std::wstring> Children(const std::wstring& vun, const std::wstring& folder) {
        RecordList<SLiteratureFolder> folders;
        EXPECT_EQ(sb().GetLiteratureFolder(folders, vun, kUser, folder, -1), 0);
        std::map<std::wstring, std::wstring> out;
        for (const auto& f : folders)
            if (f->nIsRecycled == 0) out[f->sCategoryName] = f->sCategoryGuid;
        return out;
    }
    std::string Workspace(const std::vector<std::string>& args, int* status) {
        std::vector<std::string> all{"--user", U(kUser)};
        all.insert(all.end(), args.begin(), args.end());
        return vemo::test::ProgramOutput("host-vemolumio-workspace", all, status);
    }
};

}  // namespace

TEST_F(Clipboard, CopiedEntriesAreTheXmlOfTheFormatAndPasteIntoAnotherFolder) {
    const std::wstring r1 = Seed(folderA, L"一"), r2 = Seed(folderA, L"二");
    int status = -1;
    const std::string out = Workspace({"copy", "--unit", U(unit), "--folder", U(folderA), "record:" + U(r1),
                                       "record:" + U(r2), "+", "clipboard", "+", "paste", "--unit", U(unit), "--folder",
                                       U(folderB), "+", "clipboard"},
                                      &status);
    EXPECT_EQ(status, 0) << out;
    const std::string item1 = "<CopyItem id=\"" + U(r1) + "\" foderid=\"" + U(folderA) + "\" type=\"4\" vunuuid=\"" +
                              U(unit) + "\" bCut=\"0\"/>";
    const std::string item2 = "<CopyItem id=\"" + U(r2) + "\" foderid=\"" + U(folderA) + "\" type=\"4\" vunuuid=\"" +
                              U(unit) + "\" bCut=\"0\"/>";
    const std::string xml = "<ClipBoardData>" + item1 + item2 + "</ClipBoardData>";
    // Written before and kept after a paste of copies.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 10) << out;
    size_t first = out.find(xml);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(xml, first + 1), std::string::npos) << out;
    EXPECT_NE(out.find("ok record:" + U(r1) + "\nok record:" + U(r2) + "\ndone 2 failed 0"), std::string::npos);
    EXPECT_EQ(Titles(unit, folderB), (std::vector<std::wstring>{L"一", L"二"}));
    EXPECT_EQ(Titles(unit, folderA), (std::vector<std::wstring>{L"一", L"二"}));
}

TEST_F(Clipboard, CutRecordsMoveAcrossUnitsAndLeaveTheClipboardAnAlreadyFiledOneCounts) {
    const std::wstring r1 = Seed(folderA, L"搬走"), r2 = Seed(folderA, L"已在乙");
    ASSERT_EQ(sb().CopyLiterature(kUser, r2, folderA, folderB, unit, unit, 1, 1), 0);
    const std::wstring other = rv::SeedUnit(sb(), kUser, L"单元乙");
    const std::wstring otherFolder = rv::SeedFolder(sb(), kUser, other, other, L"乙文献夹");
    // Into the other unit.
    auto moved = PasteItems(Ctx(), {Entry(r1, folderA, 4, unit, 1)}, other, otherFolder, {});
    EXPECT_EQ(moved.done, 1);
    EXPECT_TRUE(moved.left.empty());
    EXPECT_EQ(Titles(other, otherFolder), std::vector<std::wstring>{L"搬走"});
    EXPECT_EQ(Titles(unit, folderA), std::vector<std::wstring>{L"已在乙"});
    // A cut record pasted where it already is counts as pasted and leaves the clipboard.
    auto existing = PasteLiterature(Ctx(), {Entry(r2, folderA, 4, unit, 1)}, unit, folderB);
    EXPECT_EQ(existing.done, 1);
    EXPECT_EQ(existing.existing, std::set<std::wstring>{r2});
    EXPECT_TRUE(existing.left.empty());
    EXPECT_TRUE(existing.outcome.failures.empty());
    // Folder entries go nowhere in the list, and stay.
    auto folderInList = PasteLiterature(Ctx(), {Entry(folderA, unit, 3, unit, 0)}, unit, folderB);
    EXPECT_EQ(folderInList.done, 0);
    EXPECT_EQ(folderInList.left.size(), 1u);
}

TEST_F(Clipboard, AFolderTreeIsCopiedWholeAndMovedOnlyWhenComplete) {
    const std::wstring sub = rv::SeedFolder(sb(), kUser, unit, folderA, L"子");
    const std::wstring deep = rv::SeedFolder(sb(), kUser, unit, sub, L"孙");
    Seed(folderA, L"甲的");
    Seed(deep, L"孙的");
    const std::wstring other = rv::SeedUnit(sb(), kUser, L"单元丙");
    auto copied = PasteItems(Ctx(), {Entry(folderA, unit, 3, unit, 0)}, other, other, {});
    EXPECT_EQ(copied.done, 1);
    EXPECT_TRUE(copied.firstIsFolder);
    const auto top = Children(other, other);
    ASSERT_EQ(top.count(L"文献夹一"), 1u);
    EXPECT_EQ(Titles(other, top.at(L"文献夹一")), std::vector<std::wstring>{L"甲的"});
    const auto level1 = Children(other, top.at(L"文献夹一"));
    ASSERT_EQ(level1.count(L"子"), 1u);
    const auto level2 = Children(other, level1.at(L"子"));
    ASSERT_EQ(level2.count(L"孙"), 1u);
    EXPECT_EQ(Titles(other, level2.at(L"孙")), std::vector<std::wstring>{L"孙的"});
    EXPECT_EQ(copied.left.size(), 1u);  // copies stay on the clipboard

    // A cut folder moves: the copy is whole and the source goes to the bin, not for good.
    auto cut = PasteItems(Ctx(), {Entry(sub, folderA, 3, unit, 1)}, unit, folderB, {});
    EXPECT_EQ(cut.done, 1);
    EXPECT_TRUE(cut.left.empty());
    EXPECT_EQ(Children(unit, folderA).count(L"子"), 0u);
    ASSERT_EQ(Children(unit, folderB).count(L"子"), 1u);
    RecordList<STrash> bin;
    ASSERT_EQ(sb().GetMultiRecycleInfo(bin, unit, kUser, -1), 0);
    EXPECT_TRUE(std::any_of(bin.begin(), bin.end(), [&](const auto& t) { return t->sCategoryGuid == sub && t->nType == 0; }));
}

TEST_F(Clipboard, NameClashChoicesAndFoldersPastedIntoThemselves) {
    Seed(folderA, L"甲的");
    struct {
        int answer;
        int cut;
        size_t foldersAtTop;  // the unit's top folders afterwards (文献夹一, 文献夹二, maybe a copy)
        size_t left;
    } cases[] = {
        {kClashMerge, 0, 2, 1},   // merging into itself does nothing, successfully
        {kClashMerge, 1, 2, 0},   // a cut one merged into its own parent still exists
        {0, 0, 2, 1},             // cancelled: skipped, it stays on the clipboard
        {kClashRename, 0, 3, 1},  // a copy under a free name
    };
    for (const auto& c : cases) {
        int asked = 0;
        auto out = PasteItems(Ctx(), {Entry(folderA, unit, 3, unit, c.cut)}, unit, unit, [&](const std::wstring& name) {
            ++asked;
            EXPECT_EQ(name, L"文献夹一");
            return c.answer;
        });
        EXPECT_EQ(asked, 1) << c.answer;
        const auto top = Children(unit, unit);
        EXPECT_EQ(top.size(), c.foldersAtTop) << c.answer << " " << c.cut;
        EXPECT_EQ(top.count(L"文献夹一"), 1u);
        EXPECT_EQ(Titles(unit, folderA), std::vector<std::wstring>{L"甲的"});
        EXPECT_EQ(out.left.size(), c.left) << c.answer << " " << c.cut;
        EXPECT_TRUE(out.outcome.failures.empty());
    }
    // The renamed copy holds the records too.
    for (const auto& [name, guid] : Children(unit, unit))
        if (name != L"文献夹一" && name != L"文献夹二") EXPECT_EQ(Titles(unit, guid), std::vector<std::wstring>{L"甲的"});
    // Onto itself and onto its own sub-folder: refused with the reason.
    const std::wstring sub = rv::SeedFolder(sb(), kUser, unit, folderA, L"子");
    for (const std::wstring& target : {folderA, sub}) {
        auto out = PasteItems(Ctx(), {Entry(folderA, unit, 3, unit, 1)}, unit, target, {});
        EXPECT_EQ(out.done, 0);
        ASSERT_EQ(out.outcome.failures.size(), 1u);
        EXPECT_EQ(out.outcome.failures[0].code, SWB_ERR_TARGET_INSIDE_SOURCE);
        EXPECT_EQ(out.outcome.failures[0].name, L"文献夹一");
        EXPECT_EQ(out.left.size(), 1u);
    }
    EXPECT_EQ(Children(unit, unit).count(L"文献夹一"), 1u);
}

TEST_F(Clipboard, ForeignDataAndSourcesGoneMeanwhileDoNothingAndSayWhy) {
    // Foreign or malformed XML: nothing, or only the entries with ids of this system's form.
    ClipBrdItems parsed;
    EXPECT_FALSE(ParseClipboardXml(L"<ClipBoardData><CopyItem", parsed));
    EXPECT_TRUE(ParseClipboardXml(L"<html><body>text</body></html>", parsed));
    EXPECT_TRUE(parsed.empty());
    EXPECT_TRUE(ParseClipboardXml(L"<!DOCTYPE d [<!ENTITY x \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">]>"
                                  L"<ClipBoardData><CopyItem id=\"&x;\" foderid=\"TempRead\" type=\"4\" "
                                  L"vunuuid=\"TempRead\" bCut=\"0\"/><CopyItem id=\"../../etc\" foderid=\"x\"/>"
                                  L"</ClipBoardData>",
                                  parsed));
    EXPECT_TRUE(parsed.empty());  // no entity is expanded into an id, no path passes as one
    // A record deleted meanwhile, and one of another user's unit.
    const std::wstring gone = Seed(folderA, L"已删"), foreign = Seed(folderA, L"别人的");
    ASSERT_EQ(sb().DeleteLiterature(gone, unit, kUser, folderA, 1), 0);
    auto out = PasteItems(Ctx(), {Entry(gone, folderA, 4, unit, 1), Entry(foreign, folderA, 4, L"00000000000000000000000000000001", 0)},
                          unit, folderB, {});
    EXPECT_EQ(out.done, 0);
    ASSERT_EQ(out.outcome.failures.size(), 2u);
    EXPECT_EQ(out.outcome.failures[0].text, L"源文献已被删除");
    EXPECT_EQ(out.outcome.failures[0].name, L"已删");
    EXPECT_EQ(out.outcome.failures[1].text, L"源文献已被删除");
    EXPECT_TRUE(Titles(unit, folderB).empty());
    EXPECT_EQ(out.left.size(), 2u);
}

TEST_F(Clipboard, TheNameClashWindowIsDrawnAndItsButtonsChoose) {
    Seed(folderA, L"甲的");
    const auto dir = vemo::test::Root();
    // 合并, 重命名 and 取消 at x 108, 184 and 260 of the window, y 86 to 112.
    struct {
        const char* click;
        const char* result;
        size_t foldersAtTop;
    } cases[] = {{"click 140 99", "done 1 failed 0", 2}, {"click 292 99", "done 0 failed 0", 2},
                 {"click 216 99", "done 1 failed 0", 3}};
    for (const auto& c : cases) {
        const auto png = dir / "clash.png";
        vemo::test::WriteFile(dir / "clash.txt", "snap " + png.string() + "\n" + c.click + "\n");
        setenv("VEMO_UI_SCRIPT", (dir / "clash.txt").c_str(), 1);
        int status = -1;
        const std::string out = Workspace({"copy", "--unit", U(unit), "folder:" + U(folderA), "+", "paste", "--unit",
                                           U(unit), "--folder", U(unit)},
                                          &status);
        unsetenv("VEMO_UI_SCRIPT");
        EXPECT_NE(out.find(c.result), std::string::npos) << c.click << "\n" << out;
        EXPECT_EQ(Children(unit, unit).size(), c.foldersAtTop) << c.click;
        const auto px = shown::Rgb(png, 0, 0, 340, 120);
        ASSERT_EQ(px.size(), 340u * 120u) << c.click;
        auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 340 + x]; };
        EXPECT_EQ(at(170, 70), RGB(255, 255, 255));
        for (int x : {112, 188, 264}) EXPECT_EQ(at(x, 90), RGB(236, 240, 246)) << x;
        int dark = 0;
        for (int y = 14; y < 62; ++y)
            for (int x = 16; x < 324; ++x) {
                const uint32_t p = at(x, y);
                dark += GetRValue(p) < 110 && GetGValue(p) < 110 && GetBValue(p) < 110;
            }
        EXPECT_GT(dark, 200);
    }
    if (!shown::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto on = dir / "shown";
    fs::create_directories(on);
    // The same window on a display: the copy is put on the display's clipboard and pasted in one run.
    ASSERT_EQ(shown::RunDisplayed(on, vemo::test::TestBinDir() / "host-vemolumio-workspace",
                                  {"--user", U(kUser), "copy", "--unit", U(unit), "folder:" + U(folderA), "+", "paste",
                                   "--unit", U(unit), "--folder", U(unit)},
                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(shown::DifferingPixels(dir / "clash.png", on / "done.png", 340, 120), 0);
    EXPECT_NE(shown::FindPicture(on / "root.png", dir / "clash.png", 120).first, -1);
}

TEST_F(Clipboard, TheTreeCommandsCopyAFolderNodeAndPasteItInTheProgressWindow) {
    Seed(folderA, L"甲的");
    SItemData node;
    node.nType = eItemFolder;
    node.sVunGuid = unit;
    node.sObjGuid = folderA;
    ASSERT_TRUE(RunTreeClipboardCommand(kTreeCmdCut, node, nullptr));
    ClipBrdItems items;
    ASSERT_TRUE(ReadClipboardItems(nullptr, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->nType, 3);
    EXPECT_EQ(items[0]->sFolderGuid, unit);
    EXPECT_EQ(items[0]->bCut, 1);
    SItemData target = node;
    target.sObjGuid = folderB;
    ASSERT_TRUE(RunTreeClipboardCommand(kTreeCmdPaste, target, nullptr));
    const auto moved = Children(unit, folderB);
    ASSERT_EQ(moved.count(L"文献夹一"), 1u);
    EXPECT_EQ(Titles(unit, moved.at(L"文献夹一")), std::vector<std::wstring>{L"甲的"});
    EXPECT_EQ(Children(unit, unit).count(L"文献夹一"), 0u);
    // Moved: the clipboard holds the root element only.
    items.clear();
    ASSERT_TRUE(ReadClipboardItems(nullptr, items));
    EXPECT_TRUE(items.empty());
    // A record node is no target.
    target.nType = eItemLiterature;
    EXPECT_FALSE(RunTreeClipboardCommand(kTreeCmdPaste, target, nullptr));
}
