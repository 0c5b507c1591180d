// The sortable list over the real data server under the test's root: a folder's rows as the
// seeding program made them, changes made by another process followed within a second, rows
// added for keys the list lacks, and edits in place stored where the data server keeps them.
#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/SortListCtrl.h"
#include "Code/GridView/tests/ListFixture.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

using GridView::CSortListCtrl;

namespace {

const std::string kUser = "lister";

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

using gridview_test::Lines;

// Serves this thread's messages until `done` holds or `ms` have passed; whether it holds.
bool PumpUntil(const std::function<bool()>& done, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    bool ok = false;
    while (!(ok = done()) && std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if ((ok = done())) break;
        WaitMessage();
    }
    KillTimer(nullptr, timer);
    return ok;
}

class GridViewVault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        SetSyncroName(W(kUser));
        ZySysUser::Instance().SetUser(W(kUser));
        // Two folders of six and three records, as the seeding program makes them.
        int status = -1;
        const std::string out =
            vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", kUser, "--folders", "2", "--records", "6"}, &status);
        ASSERT_EQ(status, 0);
        Json::Value seed;
        std::istringstream in(out);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) << out;
        const Json::Value& u = seed["units"][0];
        unit = u["guid"].asString();
        for (const Json::Value& f : u["folders"]) {
            folders.push_back(f["guid"].asString());
            std::map<std::string, std::string> records;
            for (const Json::Value& r : f["records"]) records[r["guid"].asString()] = r["title"].asString();
            seeded.push_back(records);
        }
        ASSERT_EQ(folders.size(), 2u);
        ASSERT_EQ(seeded[0].size(), 6u);
    }
    std::string Host(std::vector<std::string> args, int* status, const std::string& script = "") {
        std::vector<std::string> all{"--user", kUser, "--unit", unit, "--folder", folders[0]};
        all.insert(all.end(), args.begin(), args.end());
        return gridview_test::RunListHost(all, status, script);
    }
    static std::vector<std::vector<std::string>> Rows(const std::string& out) { return gridview_test::RowLines(out); }
    std::shared_ptr<SLiteratureRelate> Relate(const std::string& key) {
        std::shared_ptr<SLiteratureRelate> relate;
        EXPECT_EQ(vault.sb().GetLiteratureAppendix(relate, W(unit), W(kUser), W(key), -1), 0);
        return relate;
    }

    recordvault_test::VaultWithSwitchboard vault;
    std::string unit;
    std::vector<std::string> folders;
    std::vector<std::map<std::string, std::string>> seeded;
};

}  // namespace

TEST_F(GridViewVault, TheRowsAreTheFoldersRecordsAndMissingKeysAreReadFromTheServer) {
    int status = -1;
    std::string out = Host({"--dump-rows"}, &status);
    ASSERT_EQ(status, 0);
    auto rows = Rows(out);
    std::map<std::string, std::string> shown;
    for (const auto& r : rows) shown[r[0]] = r[3];  // key, selected, number, title
    EXPECT_EQ(shown, seeded[0]);
    // A key of the other folder is read from the data server and appended, selected; a key the
    // server has not is skipped.
    const std::string other = seeded[1].begin()->first;
    out = Host({"--select", other + ",0123456789ABCDEF0123456789ABCDEF", "--dump-rows"}, &status);
    ASSERT_EQ(status, 0);
    rows = Rows(out);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows.back()[0], other);
    EXPECT_EQ(rows.back()[1], "1");
    EXPECT_EQ(rows.back()[3], seeded[1].begin()->second);
    for (size_t i = 0; i + 1 < rows.size(); ++i) EXPECT_EQ(rows[i][1], "0");
}

TEST_F(GridViewVault, ChangesMadeByOtherProcessesReachTheRowsWithinASecond) {
    HWND host = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 900, 400, nullptr, nullptr, nullptr, nullptr);
    auto list = std::make_shared<CSortListCtrl>();
    ASSERT_NE(list->Create(host, L"LiteratureList"), nullptr);
    MoveWindow(list->GetHWND(), 0, 0, 900, 400, FALSE);
    ASSERT_EQ(list->SetLiteratureList(W(unit), W(folders[0])), 1);
    ASSERT_EQ(list->GetItemCount(), 6);
    const int row = 2;
    const std::string key = U(list->Row(row).key);
    const auto& ids = list->ShownColumnIds();
    const int titleAt = static_cast<int>(std::find(ids.begin(), ids.end(), 5) - ids.begin());
    const int readAt = static_cast<int>(std::find(ids.begin(), ids.end(), 11) - ids.begin());
    // The title, changed by the seeding program.
    int status = -1;
    vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", kUser, "--retitle", unit, key, "新的标题"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(PumpUntil([&] { return list->CellText(row, titleAt) == L"新的标题"; }, 1000));
    // The read state, changed by a click in another list's process (which stores it).
    ASSERT_EQ(list->CellText(row, readAt), L"未读");
    // In the program's list the read mark of row 2 lies at x 640 to 672.
    const std::string out = Host({"--events"}, &status, "click 650 " + std::to_string(30 + 2 * 26 + 13) + "\nwait 50\n");
    ASSERT_EQ(status, 0);
    const auto lines = Lines(out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "3\t" + key + "\t0\t0");
    EXPECT_EQ(lines[1], "usage\t85\t新的标题");
    EXPECT_TRUE(PumpUntil([&] { return list->CellText(row, readAt) == L"已读"; }, 1000));
    ASSERT_TRUE(Relate(key));
    EXPECT_EQ(Relate(key)->nIsRead, 1);
    // A notice for a key the list has not changes nothing.
    auto stranger = std::make_shared<SLiteratureInfo>();
    stranger->sLiterGuid = L"0123456789ABCDEF0123456789ABCDEF";
    stranger->sTitle = L"x";
    list->OnUpdateLiteratureInfoNotice(stranger);
    EXPECT_EQ(list->GetItemCount(), 6);
    list.reset();
    DestroyWindow(host);
}

TEST_F(GridViewVault, TheImportanceChooserStoresTheLevelOnEnterAndNothingOnEscape) {
    int status = -1;
    std::string out = Host({"--dump-rows"}, &status);
    const auto rows = Rows(out);
    ASSERT_EQ(rows.size(), 6u);
    const std::string key0 = rows[0][0], key1 = rows[1][0];
    // The importance cell of row 0 (x 740 to 820 in the program's list): the chooser opens
    // on the row's level (an empty cell reads 0); two Downs choose level 2; Enter commits.
    const int y0 = 30 + 13, y1 = 30 + 26 + 13;
    out = Host({"--events"}, &status,
               "click 760 " + std::to_string(y0) + "\nkey Down\nkey Down\nkey Return\nwait 50\n" + "click 760 " +
                   std::to_string(y1) + "\nkey Down\nkey Down\nkey Down\nkey Escape\nwait 50\n");
    ASSERT_EQ(status, 0);
    std::vector<std::string> edits;
    for (const auto& l : Lines(out))
        if (l[0] == '3' || l.rfind("usage", 0) == 0) edits.push_back(l);
    EXPECT_EQ(edits, (std::vector<std::string>{"3\t" + key0 + "\t0\t0", "usage\t79\t" + rows[0][3]}));
    std::shared_ptr<SLiteratureInfo> info;
    ASSERT_EQ(vault.sb().GetLiteratureInfo(info, W(unit), W(kUser), W(key0), -1, -1), 0);
    EXPECT_EQ(info->sImportant, L"2");
    ASSERT_EQ(vault.sb().GetLiteratureInfo(info, W(unit), W(kUser), W(key1), -1, -1), 0);
    EXPECT_TRUE(info->sImportant.empty() || info->sImportant == L"0") << U(info->sImportant);
}
