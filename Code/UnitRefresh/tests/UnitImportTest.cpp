// Importing a unit into a user's data across processes: the data server runs under the test's
// root, host-unitrefresh-probe prepares and imports a unit file in a process of its own, another
// process listens to the data notices, and the test reads what was stored as a second client.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Code/UnitRefresh/tests/UnitFiles.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace unitfiles;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace {

// Checks the import of a unit file from end to end, with the updater running in a probe process.
// Unit writes an old unit file and its contents folder, Import runs the probe on it and returns
// the output, and the other helpers read the stored data back through the vault client. They share
// a map of folder GUIDs that Folders fills and Literature reads, so Folders has to run first. The
// tests cover a complete import and its repetition, cancelling midway, and paths that lead out of
// the contents folder.
const std::wstring kUser = L"alice";

class UnitImport : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    }

    // A unit file of version 12 named `name` with its contents folder: the first literature's
    // file (stored at a path of another machine) and a saved web page.
    fs::path Unit(const std::string& name) {
        // The contents folder lies beside the unit and is named after its stem: 外部.vun goes with
        // 外部_contents.
        const fs::path unit = dir.path() / name;
        int status = 0;
        Probe({"make-old", unit.string(), "--version", "12"}, &status);
        EXPECT_EQ(status, 0);
        const fs::path contents = dir.path() / (unit.stem().string() + "_contents");
        fs::create_directories(contents / "webpage");
        vemo::test::WriteFile(contents / "a.pdf", "%PDF-1.4 the attachment\n");
        vemo::test::WriteFile(contents / "webpage" / "1.htm", "<html>page</html>");
        return unit;
    }
    // The extra arguments follow the fixed ones, for example --no-import, or --cancel-at with a
    // progress text. The tests read the result code from the last line of the returned output.
    static std::string Import(const fs::path& unit, std::vector<std::string> more = {}, int* status = nullptr) {
        std::vector<std::string> args = {"prepare", unit.string(), "--user", "alice", "--pace-ms", "0"};
        args.insert(args.end(), more.begin(), more.end());
        return Probe(args, status);
    }
    // Returns an empty pointer when no unit has the name, which the cancel test relies on.
    std::shared_ptr<SVunInfo> FindUnit(const std::wstring& name) {
        RecordList<SVunInfo> units;
        EXPECT_EQ(vault.sb().GetAllVun(units, kUser, -1), 0);
        for (const auto& u : units)
            if (u->sVunName == name) return u;
        return {};
    }
    // Every folder of the unit by name, with its parent's name ("" at the top).
    std::map<std::wstring, std::wstring> Folders(const std::wstring& vun, const std::wstring& parent,
                                                 const std::wstring& parentName = L"") {
        // Calls itself for each folder until one has no children; for the top level the caller
        // passes the unit's own GUID as parent. Both maps are keyed by name alone, so folders that
        // must be told apart need different names.
        std::map<std::wstring, std::wstring> all;
        RecordList<SLiteratureFolder> folders;
        EXPECT_EQ(vault.sb().GetLiteratureFolder(folders, vun, kUser, parent, -1), 0);
        for (const auto& f : folders) {
            all[f->sCategoryName] = parentName;
            guids[f->sCategoryName] = f->sCategoryGuid;
            auto below = Folders(vun, f->sCategoryGuid, f->sCategoryName);
            all.insert(below.begin(), below.end());
        }
        return all;
    }
    // A name that Folders has not met gives an empty GUID, because operator[] inserts one.
    RecordList<SLiteratureInfo> Literature(const std::wstring& vun, const std::wstring& folder) {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(vault.sb().GetLiteratureOfCategory(records, vun, kUser, guids[folder], -1, -1), 0);
        return records;
    }

    vemo::test::TempDir dir{"unitimport"};
    recordvault_test::VaultWithSwitchboard vault;
    std::map<std::wstring, std::wstring> guids;  // folder name -> GUID
};

TEST_F(UnitImport, AUnitArrivesWholeInTheUsersDataWithItsNotices) {
    const fs::path unit = Unit("物理.vun");
    // Upgraded first; then a note refers to an annotation of the marks by a comment id, and a
    // top-level folder has a name of 61 characters.
    EXPECT_EQ(LastLine(Import(unit, {"--no-import"})), "result 0x00000000");
    std::wstring name61;
    for (int i = 0; i < 61; ++i) name61 += static_cast<wchar_t>(L'一' + i);
    // These edits follow the upgrade, so no conversion step changes them before the import reads
    // them.
    Sql(unit, "update NoteContent set Comments = '<Comments><Note-Package><NoteItems><Comment id=\"b\"/></NoteItems>"
              "</Note-Package></Comments>' where PosID = 'b';"
              "update LiteraRelate set MarkPos = '<NoteSet><Note-Package ver=\"1\"><NoteItems page=\"1\"><Item acp=\"1\" "
              "id=\"b\">乙</Item><Item acp=\"1\" id=\"c\">丙</Item></NoteItems></Note-Package></NoteSet>' where pkid = 1;"
              "insert into Category (Name, ParentID, Recycled) values ('" + WideToUtf8(name61) + "', 0, 0);");

    const fs::path heard = dir.path() / "notices.txt";
    recordvault_test::ChildProcess listener;
    ASSERT_TRUE(listener.Start(recordvault_test::Program("host-unitrefresh-probe"),
                               {"notices", "--user", "alice", "--for-ms", "60000"}, heard.string()));
    // The listener has to be ready before the import starts, or it could miss the first notices.
    // The wait lasts at most 3000 rounds of 10 ms, about 30 seconds.
    for (int i = 0; i < 3000 && vemo::test::ReadFile(heard).find("listening yes") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(vemo::test::ReadFile(heard).find("listening yes"), std::string::npos);

    int status = 0;
    const std::string out = Import(unit, {}, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(LastLine(out), "result 0x00000000");
    EXPECT_NE(out.find("更新学习单元完成\nresult"), std::string::npos) << out;
    EXPECT_NE(out.find("导入学习单元《物理》"), std::string::npos);

    // The notices, in the walk's order: the unit, folders before their literature, the unit change.
    std::vector<std::string> notices;
    // The listener writes in its own time, so its file is read from the start in each round until
    // 10156 comes last or about 30 seconds pass. Clearing the list keeps a notice from being
    // counted twice.
    for (int i = 0; i < 3000; ++i) {
        notices.clear();
        for (const std::string& line : Lines(vemo::test::ReadFile(heard)))
            if (line.rfind("notice ", 0) == 0) notices.push_back(line.substr(7));
        if (!notices.empty() && notices.back() == "10156") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stopped before the assertions, which may leave the test early.
    listener.Kill();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(), "10147");
    EXPECT_EQ(notices.back(), "10156");
    // Gives the position of a code's first notice, or the size of the list if it never came. A
    // missing 10157 or 10166 therefore fails one of the two comparisons; a missing 10175 could
    // pass them and is caught by the count.
    auto first = [&](const char* code) { return std::find(notices.begin(), notices.end(), code) - notices.begin(); };
    EXPECT_LT(first("10157"), first("10166"));
    EXPECT_LT(first("10166"), first("10175"));
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "10175"), 3);

    const auto stored = FindUnit(L"物理");
    ASSERT_TRUE(stored);
    const std::wstring vun = stored->sVunGuid;
    // This call also collects the GUIDs that Literature needs below.
    const auto tree = Folders(vun, vun);
    // 物理 is a folder here, not the unit, since top-level folders have an empty parent name. A
    // missing folder makes at() throw, which fails the test.
    EXPECT_EQ(tree.at(L"力学"), L"物理");
    EXPECT_EQ(tree.at(L"牛顿"), L"力学");
    EXPECT_EQ(tree.at(L"化学"), L"");
    EXPECT_EQ(tree.at(L"要学习的文献"), L"");
    EXPECT_EQ(tree.at(L"网页资料"), L"");
    // The 61 characters are cut to the first 55 behind a prefix of 4, which makes 59.
    EXPECT_EQ(tree.count(L"重命名：" + name61.substr(0, 55)), 1u);

    // The literature in two folders is one record in both; its file was found in the contents
    // folder and copied into the user's tree.
    const auto newton = Literature(vun, L"牛顿"), chemistry = Literature(vun, L"化学");
    ASSERT_EQ(newton.size(), 1u);
    ASSERT_EQ(chemistry.size(), 2u);
    const auto& one = newton[0];
    EXPECT_EQ(one->sTitle, L"文献1");
    EXPECT_TRUE(chemistry[0]->sLiterGuid == one->sLiterGuid || chemistry[1]->sLiterGuid == one->sLiterGuid);
    const fs::path copied = vemo::platform::NativePath(one->sPath);
    EXPECT_EQ(vemo::test::ReadFile(copied), "%PDF-1.4 the attachment\n") << WideToUtf8(one->sPath);
    EXPECT_NE(copied.string().find("alice"), std::string::npos);
    std::shared_ptr<SLiteratureRelate> state;
    ASSERT_EQ(vault.sb().GetLiteratureAppendix(state, vun, kUser, one->sLiterGuid, -1), 0);
    EXPECT_EQ(state->sRemark, L"备注一");
    EXPECT_EQ(Literature(vun, L"要学习的文献").size(), 1u);
    EXPECT_EQ(Literature(vun, L"网页资料").size(), 1u);

    // Notes: with their literature and labels; b's comments rebuilt from its mark.
    std::shared_ptr<SNoteInfo> a, b;
    ASSERT_EQ(vault.sb().GetNoteInfo(a, vun, kUser, L"a", 1, -1), 0);
    ASSERT_EQ(vault.sb().GetNoteInfo(b, vun, kUser, L"b", 1, -1), 0);
    EXPECT_EQ(a->sLiterGuid, one->sLiterGuid);
    // Only the item with id b comes over from the mark, with the ver and page of the elements
    // around it; c stays out because the comments do not refer to it.
    EXPECT_EQ(b->sComments,
              L"<Comments><Note-Package ver=\"1\"><NoteItems page=\"1\"><Item acp=\"1\" id=\"b\">乙</Item>"
              L"</NoteItems></Note-Package></Comments>");
    RecordList<SLabelInfo> labels;
    ASSERT_EQ(vault.sb().GetLabelInfoByNote(labels, vun, kUser, a->sNoteGuid, -1), 0);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->sLabelText, L"重点");

    // The same unit again: its name is taken, nothing more is stored.
    const std::string again = Import(unit, {}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(again.find("导入学习单元失败，学习单元创建失败：学习单元名称已经存在"), std::string::npos) << again;
    EXPECT_NE(again.find("更新学习单元失败\nresult 0x20001F46"), std::string::npos) << again;
    RecordList<SVunInfo> units;
    ASSERT_EQ(vault.sb().GetAllVun(units, kUser, -1), 0);
    EXPECT_EQ(std::count_if(units.begin(), units.end(), [](const auto& u) { return u->sVunName == L"物理"; }), 1);
}

// Cancels once at a folder and once at a note and expects the unit to be gone again. A cancel is
// not an error: the result code stays 0, and the line before it tells the difference.
TEST_F(UnitImport, ACancelAfterTheUnitWasMadeLeavesNoUnit) {
    int n = 0;
    for (const char* at : {"导入文献夹《力学》", "导入笔记PosID：b"}) {
        SCOPED_TRACE(at);
        // Both rounds use the same server, so each needs a unit name of its own.
        const std::string name = "取消" + std::to_string(++n);
        const fs::path unit = Unit(name + ".vun");
        const std::string out = Import(unit, {"--cancel-at", at});
        EXPECT_EQ(LastLine(out), "result 0x00000000");
        auto lines = Lines(out);
        // With fewer than two lines the index below would wrap around, as size() is unsigned.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_NE(lines[lines.size() - 2].find("导入学习单元取消"), std::string::npos) << out;
        EXPECT_EQ(out.find("更新学习单元完成"), std::string::npos);
        EXPECT_FALSE(FindUnit(Utf8ToWide(name))) << "the cancelled unit stayed";
    }
}

// Tries two ways out of the contents folder: a FilePath that names the outside file directly, and
// one from another machine whose last part matches a link inside the folder. The import itself
// must still succeed.
TEST_F(UnitImport, OnlyFilesOfTheUnitsOwnFolderAreCopied) {
    const fs::path unit = Unit("外部.vun");
    const fs::path secret = dir.path() / "secret.txt";
    vemo::test::WriteFile(secret, "not for the unit");
    fs::create_symlink(secret, dir.path() / "外部_contents" / "link.txt");
    EXPECT_EQ(LastLine(Import(unit, {"--no-import"})), "result 0x00000000");
    // Four backslashes in the source are two in the SQL text, and SQLite stores both, as its
    // strings have no backslash escapes.
    Sql(unit, "update LiteraInfo set FilePath = '" + secret.string() + "' where pkid = 2;"
              "update LiteraInfo set FilePath = 'D:\\\\elsewhere\\\\link.txt' where pkid = 3;");
    EXPECT_EQ(LastLine(Import(unit)), "result 0x00000000");
    const auto stored = FindUnit(L"外部");
    ASSERT_TRUE(stored);
    // Called for the GUIDs it collects; the returned tree is not used.
    Folders(stored->sVunGuid, stored->sVunGuid);
    const auto mechanics = Literature(stored->sVunGuid, L"力学");
    ASSERT_EQ(mechanics.size(), 1u);
    EXPECT_FALSE(fs::exists(vemo::platform::NativePath(mechanics[0]->sPath)));
    // Compares contents throughout the test root, so a copy is found under any name.
    // is_regular_file follows links, hence the separate test for them, and the outside file itself
    // is left out.
    for (const auto& e : fs::recursive_directory_iterator(vemo::test::Root()))
        if (e.is_regular_file() && !e.is_symlink() && e.path() != secret)
            EXPECT_NE(vemo::test::ReadFile(e.path()), "not for the unit") << e.path();
}

}  // namespace
