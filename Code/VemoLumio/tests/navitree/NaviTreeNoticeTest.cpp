// The navigation pane follows the data notices of changes another client makes (the seed tool
// in a process of its own, through the real data server): units, folders, labels, notes; a
// notice about another user's unit or an unknown unit changes nothing, a GUID in another letter
// case is recognised, repeated and out-of-order notices make no second node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/navitree/PaneFixture.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;
using navitree_test::SPaneFrame;
using navitree_test::VaultTest;

namespace {

const std::wstring kUser = L"notice";

std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// The seed tool as the second client: the first line it printed (a new GUID), "" otherwise.
std::wstring Change(const std::vector<std::string>& args, const std::string& user = "notice") {
    std::vector<std::string> all{"--user", user};
    all.insert(all.end(), args.begin(), args.end());
    int status = -1;
    const std::string out = vemo::test::ProgramOutput("host-vemolumio-seed", all, &status);
    EXPECT_EQ(status, 0) << out;
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    return W(line);
}

class NaviTreeNotice : public VaultTest {};

}  // namespace

TEST_F(NaviTreeNotice, ChangesOfASecondClientReachTheTree) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring f1 = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹一");
    rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹二");
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"记录";
    const std::wstring lit = rv::SeedRecord(sb(), kUser, unit, f1, record);
    SPaneFrame f(&sb(), kUser);
    const HTREEITEM unitNode = f.NodeOf(eItemVunOpened, unit);
    ASSERT_NE(unitNode, nullptr);
    auto has = [&](const std::string& line) {
        const auto lines = f.Lines(f.NodeOf(eItemVunOpened, unit));
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    auto missing = [&](int kind, const std::wstring& caption) { return f.Node(kind, caption) == nullptr; };
    auto thesisNodes = [&] {
        const auto lines = f.Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find(" 背景及意义") != std::string::npos; });
    };
    const std::string u = U(unit);
    std::wstring added, labelled, thesis;

    struct SStep {
        const char* what;
        std::function<void()> change;
        std::function<bool()> seen;
    };
    const std::vector<SStep> steps = {
        // Units.
        {"unit renamed", [&] { Change({"--rename-unit", u, "改名单元"}); },
         [&] { return f.Node(eItemVunOpened, L"改名单元") != nullptr; }},
        // Folders: added after the leading folders, renamed, added below a folder, deleted.
        {"folder added", [&] { added = Change({"--add-folder", u, "", "新文献夹"}); },
         [&] { return has("0 3 1 文献夹一") && has("0 3 0 新文献夹") && has("0 5 0 笔记") &&
                      f.Data(f.tree().GetNextSiblingItem(f.Node(eItemFolder, L"新文献夹")))->nType == eItemNoteRoot; }},
        {"folder renamed", [&] { Change({"--rename-folder", u, U(added), "改名文献夹"}); },
         [&] { return has("0 3 0 改名文献夹") && missing(eItemFolder, L"新文献夹"); }},
        {"folder added below a folder", [&] { Change({"--add-folder", u, U(f1), "子夹"}); },
         [&] { return has("1 3 0 子夹"); }},
        {"folder deleted", [&] { Change({"--delete-folder", u, U(added)}); },
         [&] { return missing(eItemFolder, L"改名文献夹"); }},
        // Labels and notes: a new label gets its node, the note's deletion takes it again; a
        // thesis label's node stays with 0.
        {"label added", [&] { labelled = Change({"--add-label", u, "标签甲"}); },
         [&] { return has("2 11 1 标签甲"); }},
        {"its note deleted", [&] { Change({"--delete-note", u, U(labelled)}); },
         [&] { return missing(eItemNoteLabel, L"标签甲"); }},
        {"thesis label added", [&] { thesis = Change({"--add-label", u, "背景及意义"}); },
         [&] { return has("0 5 1 笔记") && thesisNodes() == 1; }},
        {"thesis note deleted", [&] { Change({"--delete-note", u, U(thesis)}); },
         [&] { return has("0 5 0 笔记") && has("2 11 0 背景及意义") && thesisNodes() == 1; }},
        {"note on the record", [&] { Change({"--add-note", u, U(lit), "读书笔记"}); },
         [&] { return has("0 5 1 笔记"); }},
        // Another user's unit changes nothing: the next step's notice comes after its notice.
        {"another user's unit", [&] { Change({"--add-unit", "别人的"}, "other"); }, [&] { return true; }},
        // GUIDs in another letter case name the same unit and folder.
        {"lower-case GUIDs", [&] { Change({"--rename-folder", U(Lower(unit)), U(Lower(f1)), "小写改名"}); },
         [&] { return has("0 3 1 小写改名") && missing(eItemVunOpened, L"别人的"); }},
        {"unit added", [&] { Change({"--add-unit", "新单元"}); },
         [&] { return f.Node(eItemVunOpened, L"新单元") != nullptr; }},
    };
    for (const SStep& s : steps) {
        s.change();
        EXPECT_TRUE(f.Until(s.seen)) << s.what << "\n" << ::testing::PrintToString(f.Lines());
    }
    EXPECT_TRUE(missing(eItemVunOpened, L"别人的"));
}

TEST_F(NaviTreeNotice, BadNoticesChangeNothingOrOneNodeOnce) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring f1 = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹一");
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"记录";
    const std::wstring lit = rv::SeedRecord(sb(), kUser, unit, f1, record);
    SPaneFrame f(&sb(), kUser);
    sb().DetachDataNotice(f.pane.get());  // only the notices given here
    const std::vector<std::string> before = f.Lines();

    // Unknown units, empty and malformed GUIDs, other users.
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sVunGuid = L"0123456789ABCDEF0123456789ABCDEF";
    folder->sParentGuid = folder->sVunGuid;
    folder->sCategoryGuid = L"11111111111111111111111111111111";
    folder->sCategoryName = L"陌生";
    f.pane->OnAddCategoryNotice(folder);
    f.pane->OnAddCategoryNotice(nullptr);
    folder->sVunGuid = unit;
    folder->sParentGuid = L"22222222222222222222222222222222";  // a parent that has no node (yet)
    f.pane->OnAddCategoryNotice(folder);
    f.pane->OnDeleteCategoryNotice(L"", L"", unit, kUser);
    f.pane->OnDeleteCategoryNotice(L"{not a guid", L"", unit, kUser);
    f.pane->OnDeleteCategoryNotice(f1, unit, unit, L"other");
    f.pane->OnUpdateVunNotice(nullptr, kUser);
    auto stranger = std::make_shared<SVunInfo>();
    stranger->sVunGuid = L"0123456789ABCDEF0123456789ABCDEF";
    stranger->sVunName = L"陌生单元";
    f.pane->OnUpdateVunNotice(stranger, kUser);
    stranger->sUserId = L"other";
    f.pane->OnAddVunNotice(stranger, 0);
    f.pane->OnUpdateVunPosNotice(L"", L"", 1, 1);
    f.pane->OnDeleteLiteratureNotice(lit, L"0123456789ABCDEF0123456789ABCDEF", kUser, f1);
    f.pane->OnAddLabelNotice(L"标签", L"", L"0123456789ABCDEF0123456789ABCDEF", kUser);
    f.pane->OnDownloadDeleteLabelNotice(L"", L"", unit, kUser);
    f.Drain();
    EXPECT_EQ(f.Lines(), before);

    // The same folder told twice (also while the first is on its way): one node.
    folder->sParentGuid = unit;
    folder->sCategoryGuid = rv::SeedFolder(sb(), kUser, unit, unit, L"一次");
    folder->sCategoryName = L"一次";
    f.pane->OnAddCategoryNotice(folder);
    f.pane->OnAddCategoryNotice(folder);
    f.Drain();
    f.pane->OnAddCategoryNotice(folder);
    f.Drain();
    const auto lines = f.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "2 3 0 一次"), 1) << ::testing::PrintToString(lines);

    // A removed record takes one from its folder's count, never below 0.
    f.pane->OnDeleteLiteratureNotice(lit, Lower(unit), kUser, Lower(f1));
    f.pane->OnDeleteLiteratureNotice(lit, unit, kUser, f1);
    EXPECT_EQ(f.Data(f.NodeOf(eItemFolder, f1))->nCount, 0);

    // A record added to TempRead is opened at once; BroswerImport shows its list.
    f.shown.clear();
    f.pane->OnAddLiteratureNotice(record, kTempReadGuid, kTempReadGuid);
    f.pane->OnAddLiteratureNotice(record, kBrowserImportGuid, kBrowserImportGuid);
    ASSERT_EQ(f.shown.size(), 2u);
    EXPECT_EQ(f.shown[0].nType, eItemLiterature);
    EXPECT_EQ(f.shown[0].sVunGuid, kTempReadGuid);
    EXPECT_EQ(f.shown[0].sObjGuid, lit);
    EXPECT_EQ(f.shown[1].nType, eItemBrowserImport);
}
