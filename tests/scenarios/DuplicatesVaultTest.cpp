// citeforge-exchange duplicates against the real data server: records added through the data
// middle layer into two learning units are searched across all units and inside one, by
// title and by title and authors, and in folder mode; records without a title form no group.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/harness/VaultSeed.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;

namespace {

const std::wstring kUser = L"dupes";

std::string T(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

class DuplicatesVaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        sb = vault.get();
    }

    void TearDown() override {
        sb = nullptr;
        vault.Stop();
        if (HasFailure()) std::cerr << vemo::test::ReadFile(vault.OutputFile());
    }

    std::wstring AddUnit(const std::wstring& name) { return recordvault_test::SeedUnit(*sb, kUser, name); }
    std::wstring AddFolder(const std::wstring& vun, const std::wstring& name) {
        return recordvault_test::SeedFolder(*sb, kUser, vun, vun, name);
    }
    // A record of its own (its own DOI, so that the server does not take it for a stored one).
    std::string AddRecord(const std::wstring& vun, const std::wstring& folder, const std::wstring& title,
                          const std::wstring& authors) {
        auto l = std::make_shared<SLiteratureInfo>();
        l->sTitle = title;
        l->sAuthors = authors;
        l->sYear = L"2001";
        l->sStyle = L"5";
        l->sDOI = L"10.1000/" + std::to_wstring(++m_doi);
        SCOPED_TRACE(T(title));
        return T(recordvault_test::SeedRecord(*sb, kUser, vun, folder, l));
    }

    std::string Duplicates(const std::vector<std::string>& options, int* status = nullptr) {
        std::vector<std::string> args{"duplicates"};
        args.insert(args.end(), options.begin(), options.end());
        int rc = -1;
        std::string out = vemo::test::ProgramOutput("citeforge-exchange", args, &rc);
        if (status) *status = rc;
        return out;
    }

    rv::VaultWithSwitchboard vault;
    ISwitchboard* sb = nullptr;
    int m_doi = 0;
};

TEST_F(DuplicatesVaultTest, RecordsAddedThroughTheMiddleLayerAreGrouped) {
    const std::wstring unitA = AddUnit(L"甲"), unitB = AddUnit(L"乙");
    const std::wstring folderA = AddFolder(unitA, L"A1"), folderA2 = AddFolder(unitA, L"A2");
    const std::wstring folderB = AddFolder(unitB, L"B1");
    AddUnit(L"空");  // a unit without records
    const std::string a1 = AddRecord(unitA, folderA, L"Deep Learning", L"Smith, John");
    const std::string a2 = AddRecord(unitA, folderA, L"Graph Theory", L"Doe, Jane");
    AddRecord(unitA, folderA, L"", L"Smith, John");
    AddRecord(unitA, folderA, L"", L"Roe, R");
    const std::string a5 = AddRecord(unitA, folderA, L"deep LEARNING", L"Roe, R");
    const std::string b1 = AddRecord(unitB, folderB, L"DEEP learning", L"John Smith");
    const std::string b2 = AddRecord(unitB, folderB, L"graph theory", L"Roe, R");
    // The second record is filed in a second folder of its unit too.
    auto again = std::make_shared<SLiteratureInfo>();
    ASSERT_EQ(sb->GetLiteratureInfo(again, unitA, kUser, vemo::text::Utf8ToWide(a2), -1, -1), 0);
    ASSERT_EQ(sb->AddLiterature(again, unitA, kUser, folderA2, 0, 1), 0);

    // Units are searched in the order of their GUIDs, each unit's records in the order the
    // server lists them: a group is its members in that order, groups by their first member.
    std::map<std::string, size_t> position;
    for (const auto& vun : std::set<std::wstring>{unitA, unitB}) {
        RecordList<SLiteratureInfo> listed;
        ASSERT_EQ(sb->GetLiteratureOfCategory(listed, vun, kUser, L"", -1, -1), 0);
        for (const auto& r : listed) position.emplace(T(r->sLiterGuid), position.size());
    }
    auto expect = [&](std::vector<std::vector<std::string>> groups) {
        auto before = [&](const std::string& a, const std::string& b) { return position.at(a) < position.at(b); };
        for (auto& g : groups) std::sort(g.begin(), g.end(), before);
        std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) { return before(a[0], b[0]); });
        std::string out;
        size_t records = 0;
        for (const auto& g : groups) {
            for (size_t i = 0; i < g.size(); ++i) out += (i ? " " : "") + g[i];
            out += "\n";
            records += g.size();
        }
        return out + "groups " + std::to_string(groups.size()) + " records " + std::to_string(records) + "\n";
    };
    int status = -1;
    EXPECT_EQ(Duplicates({"--conditions", "title", "--user", T(kUser)}, &status), expect({{a1, a5, b1}, {a2, b2}}));
    EXPECT_EQ(status, 0);

    // One shared author suffices: a1 and b1 share "Smith, John", a5 has only "Roe, R".
    EXPECT_EQ(Duplicates({"--conditions", "title,authors", "--user", T(kUser)}), expect({{a1, b1}}));

    // One unit.
    EXPECT_EQ(Duplicates({"--conditions", "title", "--user", T(kUser), "--unit", T(unitA)}), expect({{a1, a5}}));
    EXPECT_EQ(Duplicates({"--conditions", "authors", "--user", T(kUser), "--unit", T(unitB)}),
              "groups 0 records 0\n");

    // Folder mode: the record filed twice starts a group of its own; alone, it is all there is.
    EXPECT_EQ(Duplicates({"--folders", "--conditions", "", "--user", T(kUser)}), expect({{a2}}));
    EXPECT_EQ(Duplicates({"--conditions", "title", "--folders", "--user", T(kUser), "--unit", T(unitA)}),
              expect({{a1, a5}, {a2}}));

    // A user without units has no duplicates.
    EXPECT_EQ(Duplicates({"--conditions", "title", "--user", "nobody"}, &status), "groups 0 records 0\n");
    EXPECT_EQ(status, 0);
}

}  // namespace
