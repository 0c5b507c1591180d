// Moving a unit's full texts into its own folder: each file once, taken names numbered.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"

using namespace storage_test;
namespace fs = std::filesystem;

namespace {

// The parent folders are created first because ofstream does not make them. The stream is a
// temporary, closed at the end of its statement, so the text is in the file on return.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty text, which differs from each text expected
// below.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(StorageTest, UnitFullTextsMoveIntoTheUnitFolderWithoutCollisions) {
    const std::wstring user = TestUser();
    auto v = std::make_shared<SVunInfo>();
    v->sVunName = L"Move";
    std::wstring vun, empty;
    ASSERT_EQ(db()->AddVun(v, user, vun), 0);
    auto v2 = std::make_shared<SVunInfo>();
    v2->sVunName = L"Empty";
    ASSERT_EQ(db()->AddVun(v2, user, empty), 0);
    // Naming the unit's own GUID as the parent makes these folders of its top level.
    auto folder = [&](const std::wstring& name) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = name;
        f->sParentGuid = vun;
        EXPECT_EQ(db()->AddCategory(f, vun, user), 0);
        return f->sCategoryGuid;
    };
    std::wstring f1 = folder(L"F1"), f2 = folder(L"F2");
    // The rows are inserted directly so that file_path holds exactly the given text, even "..".
    auto literature = [&](const std::wstring& file) {
        std::wstring id = CreateGuidString();
        Exec(L"insert into litera_info (literature_id, user_id, title, file_path) values ('" + id + L"', '" + user +
             L"', 't', '" + file + L"')");
        return id;
    };
    // One record per case: linked from two folders, name already taken in the target, no file on
    // disk, and a path that names a directory.
    std::wstring twice = literature(L"a.pdf"), taken = literature(L"b.pdf"), missing = literature(L"gone.pdf"),
                 climbing = literature(L"..");
    std::wstring link;
    // Record "twice" is linked through f1 and f2, so walking the links meets a.pdf two times
    // although it can be moved only once.
    for (auto [lit, f] : {std::pair{twice, f1}, {twice, f2}, {taken, f1}, {missing, f2}, {climbing, f1}})
        ASSERT_EQ(db()->AddCategoryLitera(link, vun, f, user, lit), 0);

    const fs::path source = NativeFilePath(GetSyncPathIni() + user + L"\\Literature\\");
    const std::wstring targetW = GetSyncPathIni() + user + L"\\Literature\\Move_" + vun + L"\\";
    const fs::path target = NativeFilePath(targetW);
    Write(source / "a.pdf", "A");
    Write(source / "b.pdf", "B");
    // This file occupies the name before the move and must keep its content.
    Write(target / "b.pdf", "already there");

    // The empty unit is tried first, while the source files are still in place to be checked.
    EXPECT_EQ(db()->UpdateLiteraturesPathOfVun(empty, user, targetW), 0);  // no folders: nothing moves
    EXPECT_TRUE(fs::exists(source / "a.pdf"));

    ASSERT_EQ(db()->UpdateLiteraturesPathOfVun(vun, user, targetW), 0);
    EXPECT_EQ(Read(target / "a.pdf"), "A");
    EXPECT_FALSE(fs::exists(source / "a.pdf"));
    EXPECT_EQ(Read(target / "b.pdf"), "already there");
    // The name b.pdf is taken, so the number goes before the extension, and the record below
    // follows the new name. A missing gone.pdf does not make the whole move fail.
    EXPECT_EQ(Read(target / "b (1).pdf"), "B");
    EXPECT_EQ(Cell(L"select file_path from litera_info where literature_id = '" + taken + L"'"), "b (1).pdf");
    EXPECT_EQ(Cell(L"select file_path from litera_info where literature_id = '" + twice + L"'"), "a.pdf");
    EXPECT_TRUE(fs::exists(source));  // ".." named no file
}
