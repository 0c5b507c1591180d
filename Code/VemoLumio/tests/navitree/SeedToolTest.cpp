// host-vemolumio-seed against the real data server: what it prints is what the data server then
// holds (units in order, closed flags, folder chains, records with their copied full texts,
// labels, notes, recycled records), and the navigation tree shows that fixture.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

Json::Value Seed(const std::vector<std::string>& args, int* status) {
    const std::string out = vemo::test::ProgramOutput("host-vemolumio-seed", args, status);
    Json::Value v;
    std::istringstream in(out.substr(0, out.find('\n')));
    std::string errors;
    Json::CharReaderBuilder b;
    if (!Json::parseFromStream(b, in, &v, &errors)) ADD_FAILURE() << errors << "\n" << out;
    return v;
}

class SeedTool : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    }
    rv::VaultWithSwitchboard vault;
};

}  // namespace

TEST_F(SeedTool, WritesWhatItPrints) {
    const auto texts = vemo::test::Root() / "texts";
    std::filesystem::create_directories(texts);
    vemo::test::WriteFile(texts / "b.txt", "second");
    vemo::test::WriteFile(texts / "a.pdf", "%PDF-first");
    int status = -1;
    const Json::Value seed = Seed({"--user", "seeder", "--units", "3", "--closed", "1", "--folders", "3", "--depth",
                                   "2", "--records", "2", "--labels", "2", "--notes", "3", "--files", texts.string(),
                                   "--bin", "1"},
                                  &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(seed["user"].asString(), "seeder");
    ASSERT_EQ(seed["units"].size(), 3u);
    ISwitchboard& sb = vault.sb();
    const std::wstring user = L"seeder";

    RecordList<SVunInfo> units;
    ASSERT_EQ(sb.GetAllVun(units, user, -1), 0);
    ASSERT_EQ(units.size(), 3u);
    int closed = 0;
    int fileIndex = 0;
    for (const Json::Value& u : seed["units"]) {
        const std::wstring v = W(u["guid"].asString());
        std::shared_ptr<SVunInfo> stored;
        ASSERT_EQ(sb.GetVun(stored, v, user, -1, 0), 0);
        EXPECT_EQ(stored->sVunName, W(u["name"].asString()));
        EXPECT_EQ(stored->nIsClosed == 1, u["closed"].asBool());
        closed += u["closed"].asBool();

        // Folders 1 and 3 at the top, 2 below 1.
        const Json::Value& f = u["folders"];
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(f[0]["parent"].asString(), "");
        EXPECT_EQ(f[1]["parent"].asString(), f[0]["guid"].asString());
        EXPECT_EQ(f[2]["parent"].asString(), "");
        RecordList<SLiteratureFolder> top, below;
        ASSERT_EQ(sb.GetLiteratureFolder(top, v, user, v, -1), 0);
        ASSERT_EQ(top.size(), 2u);
        ASSERT_EQ(sb.GetLiteratureFolder(below, v, user, W(f[0]["guid"].asString()), -1), 0);
        ASSERT_EQ(below.size(), 1u);
        EXPECT_EQ(below[0]->sCategoryGuid, W(f[1]["guid"].asString()));

        // Two records a folder, the first one of the unit in the bin; full texts in turn,
        // a.pdf then b.txt, copied into the sync tree.
        ASSERT_EQ(u["bin"].size(), 1u);
        EXPECT_EQ(f[0]["records"].size(), 1u);
        for (const Json::Value& folder : f) {
            RecordList<SLiteratureInfo> records;
            ASSERT_EQ(sb.GetLiteratureOfCategory(records, v, user, W(folder["guid"].asString()), -1, -1), 0);
            EXPECT_EQ(records.size(), folder["records"].size());
        }
        fileIndex += 1;  // the binned record had its file too
        for (const Json::Value& folder : f)
            for (const Json::Value& r : folder["records"]) {
                std::string path = r["file"].asString();  // as stored: the sync tree's separators
                std::replace(path.begin(), path.end(), '\\', '/');
                ASSERT_FALSE(path.empty());
                EXPECT_NE(path.find("Literature"), std::string::npos) << path;
                EXPECT_EQ(vemo::test::ReadFile(path), fileIndex % 2 == 0 ? "%PDF-first" : "second") << path;
                ++fileIndex;
            }
        int trash = -1;
        ASSERT_EQ(sb.GetTrashNum(trash, v, user), 0);
        EXPECT_EQ(trash, 1);

        // Three notes, labels 1 and 2 on the first two.
        int notes = -1;
        ASSERT_EQ(sb.GetNoteNumByLiterGuid(notes, v, user, L""), 0);
        EXPECT_EQ(notes, 3);
        for (const wchar_t* label : {L"标签1", L"标签2"}) {
            int n = -1;
            ASSERT_EQ(sb.GetNoteNumByLabel(n, v, user, label), 0);
            EXPECT_EQ(n, 1) << vemo::text::WideToUtf8(label);
        }
    }
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(seed["units"][2]["closed"].asBool());
}

TEST_F(SeedTool, BadArgumentsWriteNothing) {
    int status = -1;
    vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", "seeder", "--units", "1", "--closed", "2"}, &status);
    EXPECT_EQ(status, 1);
    vemo::test::ProgramOutput("host-vemolumio-seed", {"--units", "-3"}, &status);
    EXPECT_EQ(status, 1);
    RecordList<SVunInfo> units;
    ASSERT_EQ(vault.sb().GetAllVun(units, L"seeder", -1), 0);
    EXPECT_TRUE(units.empty());
}

// Three open units and a closed one as the seed writes them, shown by the tree host: open
// units in the stored order with their two folder levels and counts, the label under the user
// labels, the closed unit last and without children.
TEST_F(SeedTool, TheTreeShowsTheSeededUnits) {
    int status = -1;
    const Json::Value seed = Seed({"--user", "navi", "--units", "4", "--closed", "1", "--folders", "2", "--depth", "2",
                                   "--records", "2", "--labels", "1", "--notes", "1"},
                                  &status);
    ASSERT_EQ(status, 0);
    const std::string out = vemo::test::ProgramOutput("host-vemolumio-navitree", {"--user", "navi", "--dump"}, &status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> units;
    std::istringstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("1\t1\t", 0) == 0 || line.rfind("1\t2\t", 0) == 0) units.push_back(line);
        else lines.push_back(line);
    RecordList<SVunInfo> stored;
    ASSERT_EQ(vault.sb().GetAllVun(stored, L"navi", -1), 0);
    std::vector<std::string> expected;
    for (const auto& u : stored)
        if (!u->nIsClosed) expected.push_back("1\t1\t-1\t" + vemo::text::WideToUtf8(u->sVunName));
    expected.push_back("1\t2\t-1\t单元4");
    EXPECT_EQ(units, expected);
    auto count = [&](const std::string& l) { return std::count(lines.begin(), lines.end(), l); };
    EXPECT_EQ(count("2\t3\t2\t文献夹1"), 3);
    EXPECT_EQ(count("3\t3\t2\t文献夹2"), 3);
    EXPECT_EQ(count("4\t11\t1\t标签1"), 3);
    const size_t closedAt = out.find("1\t2\t-1\t单元4\n");
    ASSERT_NE(closedAt, std::string::npos);
    EXPECT_EQ(out.compare(closedAt + std::string("1\t2\t-1\t单元4\n").size(), 8, "0\t23\t-1\t"), 0) << out;
}
