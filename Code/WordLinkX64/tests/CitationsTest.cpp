// Inserting citations through wordhost against the real data server: the records chosen in
// the record chooser (the tool double's answer file) become a citation field with their data,
// every mark is renumbered and the reference list at the end rebuilt with one bookmark per
// entry; the saved document is read back from its file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "Code/WordLinkX64/CitationData.h"
#include "Code/WordLinkX64/tests/HostSupport.h"
#include "Common/Settings/SettingsStore.h"
#include "tests/harness/VaultSeed.h"
#include "Platform/System/Path.h"
#include "tests/support/MessageBoxLog.h"

namespace {

using namespace wordlink_test;
namespace rv = recordvault_test;

const std::wstring kUser = L"引文用户";

struct Dump {
    std::vector<std::string> fields, bookmarks, paragraphs;
};

Dump DumpOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(vemo::platform::word::DumpFile(file.wstring(), true, &lines, &error)) << error;
    Dump d;
    for (const auto& l : lines) {
        if (l.rfind("{\"n\":", 0) == 0) d.fields.push_back(l);
        else if (l.rfind("{\"bookmark\":", 0) == 0) d.bookmarks.push_back(l);
        else if (l.rfind("{\"p\":", 0) == 0) d.paragraphs.push_back(l);
    }
    return d;
}

class Citations : public WordLinkHost {
protected:
    void SetUp() override {
        WordLinkHost::SetUp();
        if (HasFatalFailure()) return;
        SetSyncroName(kUser);
        ISwitchboard& sb = *m_vault.get();
        unit = rv::SeedUnit(sb, kUser, L"单元");
        folder = rv::SeedFolder(sb, kUser, unit, unit, L"文献夹");
        const wchar_t* rows[][5] = {
            {L"Alpha study", L"Smith, John", L"2001", L"Journal A", L"10.1000/182"},
            {L"Beta study", L"Doe, Jane", L"2002", L"Journal B", L"10.1000/183"},
            {L"Gamma study", L"Roe, Rich", L"2003", L"Journal C", L"10.1000/184"},
            {L"Delta study", L"Poe, Edgar", L"2004", L"Journal D", L"10.1000/185"},
        };
        for (const auto& row : rows) {
            auto r = std::make_shared<SLiteratureInfo>();
            r->sTitle = row[0];
            r->sAuthors = row[1];
            r->sYear = row[2];
            r->sMedia = row[3];
            r->sDOI = row[4];
            r->sStyle = L"5";
            r->sLCID = L"1033";
            r->sVolume = L"3";
            r->sPeriod = L"2";
            r->sPage = L"10-20";
            records.push_back(rv::SeedRecord(sb, kUser, unit, folder, r));
        }
        for (const char* tool : {"Restyler", "HandIn"})
            fs::create_symlink(vemo::test::BinDir() / "wordlink-tooldouble", AddInFolder() / tool);
    }
    void TearDown() override { unsetenv("VEMO_TEST_CHOICE"); }

    // Chooses the records (by index) in the next chooser runs.
    void Choose(std::initializer_list<int> which) {
        std::string choice;
        for (int i : which) {
            if (!choice.empty()) choice += ",";
            choice += vemo::text::WideToUtf8(unit) + ":" + vemo::text::WideToUtf8(records[i]);
        }
        setenv("VEMO_TEST_CHOICE", choice.c_str(), 1);
    }

    std::wstring unit, folder;
    std::vector<std::wstring> records;
};

std::vector<std::string> ToolLines() { return Lines(ReadFile(vemo::test::Root() / "tooldouble.log")); }

TEST_F(Citations, FirstInsertionWritesTheFieldItsMarkAndTheReferenceList) {
    const fs::path doc = NewDocument("first.docx", "");
    const fs::path out = vemo::test::Root() / "first-out.docx";
    Choose({0, 1});
    HostRun r = Host({doc.string(), "--press", "InsertRef", "--save", out.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());

    const Dump d = DumpOf(out);
    ASSERT_EQ(d.fields.size(), 3u) << r.out << r.err << AddInLog() << ReadFile(vemo::test::Root() / "tooldouble.log");
    EXPECT_EQ(Value(d.fields[0], "code"), "ADDIN VemoSM.UserStyle");
    EXPECT_EQ(Value(d.fields[0], "begin"), "0");
    const std::string code = Value(d.fields[1], "code");
    EXPECT_TRUE(std::regex_match(code, std::regex("ADDIN VemoSM\\.Ref\\.\\{[0-9A-F]{8}[0-9A-F]{4}[0-9a-f]{4}[0-9A-F]{16}\\}")))
        << code;
    EXPECT_EQ(Value(d.fields[1], "result"), "[1-2]");
    const std::wstring data = vemo::text::Utf8ToWide(Value(d.fields[1], "data"));
    wordlink::CitationKeys keys;
    wordlink::CitationEntries entries;
    ASSERT_TRUE(wordlink::ParseCitationXml(data, keys, entries).ok) << vemo::text::WideToUtf8(data);
    EXPECT_EQ(keys, (wordlink::CitationKeys{records[0], records[1]}));
    EXPECT_EQ(entries[records[0]].record->sTitle, L"Alpha study");
    EXPECT_EQ(entries[records[0]].record->sVunGuid, unit);
    EXPECT_EQ(entries[records[1]].record->sDOI, L"10.1000/183");

    EXPECT_EQ(Value(d.fields[2], "code"), "ADDIN VemoSM.Bib");
    const std::string list = Value(d.fields[2], "result");
    EXPECT_NE(list.find("[1] "), std::string::npos) << list;
    EXPECT_NE(list.find("[2] "), std::string::npos) << list;
    EXPECT_LT(list.find("Alpha study"), list.find("Beta study")) << list;
    ASSERT_EQ(d.bookmarks.size(), 2u);
    std::vector<std::string> names;
    for (const auto& b : d.bookmarks) names.push_back(Value(b, "bookmark"));
    std::sort(names.begin(), names.end());
    std::vector<std::string> want{vemo::text::WideToUtf8(wordlink::BookmarkNameOf(records[0])),
                                  vemo::text::WideToUtf8(wordlink::BookmarkNameOf(records[1]))};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);

    // The chooser was asked for 20 records, the use reported, the answer file is gone.
    const auto tools = ToolLines();
    ASSERT_GE(tools.size(), 1u);
    std::string chooser;
    for (const auto& l : tools)
        if (l.rfind("插入引文@", 0) == 0) chooser = l;
    ASSERT_FALSE(chooser.empty()) << ReadFile(vemo::test::Root() / "tooldouble.log");
    EXPECT_EQ(chooser.substr(chooser.size() - 3), "|20");
    const std::string answer = chooser.substr(chooser.find('#') + 1, chooser.rfind('|') - chooser.find('#') - 1);
    EXPECT_FALSE(fs::exists(vemo::platform::NativePath(vemo::text::Utf8ToWide(answer))));
}

}  // namespace
