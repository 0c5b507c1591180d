// The literature selection list: the record-type table and the title column's rule, the merge
// of a candidate by its one table of fields, the candidates drawn with their type icons and
// the chosen row's marker, and a confirmed candidate stored into the local record on the data
// server (the local DOI kept); a confirm without a candidate stores nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/PaperKit/LiteratureMerge.h"
#include "Code/PaperKit/SelectLiteratureWnd.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Platform/Controls/ListControls.h"
#include "Code/PaperKit/tests/PaneFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace paperkit_test;

TEST(RecordTypes, TheDrawItemOfEachTypeAndTheJournalsForAnyOther) {
    const struct {
        const wchar_t* type;
        const wchar_t* item;
        const wchar_t* letter;
    } cases[] = {{L"1", L"@50050", L"M"},  {L"2", L"@50046", L"C"},  {L"3", L"@50047", L"D"},  {L"5", L"@50049", L"J"},
                 {L"6", L"@50048", L"EB"}, {L"8", L"@50054", L"S"},  {L"9", L"@50051", L"N"},  {L"10", L"@50053", L"R"},
                 {L"11", L"@50052", L"P"}, {L"13", L"@50055", L"RL"}, {L"15", L"@50055", L"Z"},
                 // unknown, missing, not a number: the journal's
                 {L"99", L"@50049", L"J"}, {L"0", L"@50049", L"J"}, {L"", L"@50049", L"J"}, {L"abc", L"@50049", L"J"}};
    for (const auto& c : cases) {
        EXPECT_EQ(paperkit::FindRecordType(std::wstring(c.type)).drawItem, c.item) << U(c.type);
        EXPECT_EQ(paperkit::FindRecordType(std::wstring(c.type)).letter, c.letter) << U(c.type);
    }
    EXPECT_EQ(paperkit::GetRecordTypeTable().size(), 15u);
    EXPECT_EQ(paperkit::TitleColumnWidth(750), 250);
    EXPECT_EQ(paperkit::TitleColumnWidth(751), 251);
    EXPECT_EQ(paperkit::TitleColumnWidth(400), 250);
}

TEST(LiteratureMerge, EmptyFieldsFilledTheTypeAlwaysCountsAbove0AndTheMasksOnlyForWhatWasTaken) {
    auto local = std::make_shared<SLiteratureInfo>();
    local->sLiterGuid = L"L";
    local->sTitle = L"本地标题";
    local->sStyle = L"5";
    local->sReferenceNum = L"3";
    local->nDownloadNum = 7;
    local->sUserId = L"me";
    auto candidate = std::make_shared<SLiteratureInfo>();
    candidate->sLiterGuid = L"C";
    candidate->sTitle = L"平台标题";
    candidate->sAuthors = L"作者";
    candidate->sStyle = L"3";
    candidate->sReferenceNum = L"0";
    candidate->nDownloadNum = 0;
    candidate->sSchool = L"学校";
    candidate->sKnowledgeID = L"K";
    candidate->nIsModify = 1;
    candidate->sUserId = L"other";
    candidate->sSummary = std::wstring(paperkit::kMaxMergedText + 10, L'x');
    paperkit::MergeLiteratureRecord(candidate, local);
    EXPECT_EQ(local->sTitle, L"本地标题");   // kept
    EXPECT_EQ(local->sAuthors, L"作者");     // filled
    EXPECT_EQ(local->sStyle, L"3");          // always taken
    EXPECT_EQ(local->sReferenceNum, L"3");   // 0 is not taken
    EXPECT_EQ(local->nDownloadNum, 7);
    EXPECT_EQ(local->sSchool, L"学校");
    EXPECT_EQ(local->nIsModify, 0);          // never
    EXPECT_EQ(local->sUserId, L"me");        // never
    EXPECT_EQ(local->sLiterGuid, L"L");
    EXPECT_EQ(local->sSummary.size(), paperkit::kMaxMergedText);  // bounded
    // Mask 1: authors (2), type (4), summary (8) and every other empty field; not the title.
    EXPECT_TRUE(local->nMask & (1 << 2));
    EXPECT_TRUE(local->nMask & (1 << 4));
    EXPECT_FALSE(local->nMask & (1 << 1));
    EXPECT_FALSE(local->nMask & (1 << 15));
    EXPECT_FALSE(local->nMask & (1 << 29));
    EXPECT_TRUE(local->nMask2 & (1 << 23));
    EXPECT_TRUE(local->nMask2 & (1 << 21));
    EXPECT_FALSE(local->nMask2 & (1 << 22));
    EXPECT_FALSE(local->nMask2 & (1 << 24));
    EXPECT_FALSE(local->nMask2 & (1 << 16));
    // Counts above 0 are taken.
    candidate->sReferenceNum = L"12";
    candidate->nDownloadNum = 4;
    paperkit::MergeLiteratureRecord(candidate, local);
    EXPECT_EQ(local->sReferenceNum, L"12");
    EXPECT_EQ(local->nDownloadNum, 4);
    EXPECT_TRUE(local->nMask & (1 << 29));
    paperkit::MergeLiteratureRecord(nullptr, local);  // nothing without a candidate
    EXPECT_EQ(local->nDownloadNum, 4);
}

namespace {

class SelectVault : public PaneVault {
protected:
    void SetUp() override {
        Seed(1, 1, 2);
        if (HasFatalFailure()) return;
        dir = vemo::test::Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
        key = Record(0, 0, 0);
        vemo::test::WriteFile(
            dir / "candidates.jsonl",
            "{\"sTitle\":\"候选一\",\"sAuthors\":\"甲\",\"sPubTime\":\"2001\",\"sSource\":\"刊一\",\"sStyle\":\"3\"}\n"
            "{\"sTitle\":\"候选二 [x]\",\"sAuthors\":\"乙;丙\",\"sPubTime\":\"2002\",\"sSource\":\"刊二\",\"sStyle\":\"11\","
            "\"sDOI\":\"10.1/two\",\"sKeyWord\":\"关键词\",\"sReferenceNum\":\"9\",\"nDownloadNum\":5}\n"
            "{\"sTitle\":\"候选三\",\"sStyle\":\"abc\"}\n");
    }
    std::string Select(std::vector<std::string> more, int* status, const std::string& script = "",
                       const std::string& file = "candidates.jsonl") {
        std::vector<std::string> args{"select", "--user", kUser, "--unit", Unit(), "--literature", key,
                                      "--candidates", (dir / file).string()};
        args.insert(args.end(), more.begin(), more.end());
        return RunHost(args, status, script);
    }
    std::shared_ptr<SLiteratureInfo> Stored() {
        std::shared_ptr<SLiteratureInfo> record;
        EXPECT_EQ(sb().GetLiteratureInfo(record, W(Unit()), W(kUser), W(key), -1, -1), 0);
        return record;
    }
    std::filesystem::path dir;
    std::string key;
};

}  // namespace

TEST_F(SelectVault, TheCandidatesRowsWithTheirTypeIconsAndTheChosenRowsMarker) {
    int status = -1;
    const std::string out = Select({"--size", "900x400", "--dump", "--snap", (dir / "list.png").string()}, &status);
    ASSERT_EQ(status, 0) << out;
    const auto rows = Items(out, "row");
    ASSERT_EQ(rows.size(), 3u) << out;
    EXPECT_EQ(rows[1], (std::vector<std::string>{"row", "1", "", "候选二 [x]", "乙;丙", "2002", "刊二", "11", ""}));
    EXPECT_EQ(Items(out, "marked")[0][1], "0");
    const auto px = vemo::test::displayed::Rgb(dir / "list.png", 0, 0, 900, 400);
    ASSERT_EQ(px.size(), 900u * 400u);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 900 + x]; };
    // Down the type column (x 800 to 860): the icons of rows 0, 1 and 2 in order, a thesis, a
    // patent and (for "abc") a journal.
    std::vector<COLORREF> icons;
    for (int y = 0; y < 400; ++y) {
        const COLORREF c = at(830, y);
        if (c == RGB(40, 140, 120) || c == RGB(200, 50, 120) || c == RGB(220, 90, 50))
            if (icons.empty() || icons.back() != c) icons.push_back(c);
    }
    EXPECT_EQ(icons, (std::vector<COLORREF>{RGB(40, 140, 120), RGB(200, 50, 120), RGB(220, 90, 50)}));
    // The chosen row's marker at the left of the first row only; the selected row's ground.
    int marker = 0, selectedGround = 0;
    for (int y = 0; y < 400; ++y) {
        marker += at(15, y) == RGB(63, 150, 230);
        selectedGround += at(450, y) == RGB(255, 240, 201);
    }
    EXPECT_GT(marker, 5);
    EXPECT_LT(marker, 25);
    EXPECT_GT(selectedGround, 10);
}

TEST_F(SelectVault, ConfirmingTheSecondCandidateMergesItIntoTheLocalRecord) {
    // A local record of a title only, as another client files it: no keywords (its DOI is the
    // one the data server gives every record).
    int made = -1;
    const std::string out0 = Seeder({"--unit", Unit(), "--folder", Folder(0, 0), "--add-title", "只有标题"}, &made);
    ASSERT_EQ(made, 0);
    Json::Value record;
    std::istringstream in(out0);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &record, nullptr)) << out0;
    key = record["record"].asString();
    auto before = Stored();
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->sKeyWord.empty());
    int status = -1;
    // The second row (rows 25 high below the header), then the confirm button.
    const std::string out = Select({"--dump"}, &status, "click 200 50\nwait 50\nclick 550 374\nwait 50\n");
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(Items(out, "marked")[0][1], "1");
    auto after = Stored();
    EXPECT_EQ(after->sTitle, before->sTitle);  // not empty: kept
    EXPECT_EQ(after->sStyle, L"11");           // the type is always taken
    EXPECT_EQ(after->sKeyWord, L"关键词");     // empty: filled
    EXPECT_EQ(after->sReferenceNum, L"9");
    EXPECT_EQ(after->nDownloadNum, 5);
    EXPECT_EQ(after->sDOI, before->sDOI);  // the local DOI stays, whatever the candidate's
    EXPECT_EQ(after->sLiterGuid, before->sLiterGuid);
}

TEST_F(SelectVault, WithoutACandidateConfirmDoesNothingAndAFileThatDoesNotParseNamesItsLine) {
    vemo::test::WriteFile(dir / "none.jsonl", "");
    auto before = Stored();
    int status = -1;
    Select({"--dump"}, &status, "click 550 374\nwait 50\n", "none.jsonl");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(*Stored(), *before);
    vemo::test::WriteFile(dir / "bad.jsonl", "{\"sTitle\":\"a\"}\n{\"sTitle\":\n");
    Select({}, &status, "", "bad.jsonl");
    EXPECT_EQ(status, 3);
    vemo::test::WriteFile(dir / "unknown.jsonl", "{\"sNoSuchField\":\"a\"}\n");
    Select({}, &status, "", "unknown.jsonl");
    EXPECT_EQ(status, 3);
}

TEST(SelectLiteratureLayout, ThreeRowsInALowWindowFitTheirRowsAfterFillingAndEndAboveTheButtonsAfterAResize) {
    ISwitchboard::Initialize(-1);
    HWND host = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 150, nullptr, nullptr, nullptr, nullptr);
    {
        paperkit::SelectLiteratureWnd select;
        ASSERT_TRUE(select.Create(host, RECT{0, 0, 600, 150}, WS_CHILD | WS_VISIBLE));
        std::vector<std::shared_ptr<SLiteratureInfo>> three;
        for (int i = 0; i < 3; ++i) three.push_back(std::make_shared<SLiteratureInfo>());
        select.SetCandidates(L"U", L"L", three);
        auto listRect = [&] {
            RECT r{};
            GetWindowRect(select.List(), &r);
            MapWindowPoints(nullptr, select.GetHWND(), reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        // (3 + 1) x 25 = 100 is more than 150 - 52, yet up to four rows the list fits its rows.
        RECT r = listRect();
        EXPECT_EQ(r.bottom - r.top, 102);
        EXPECT_NE(r.bottom, 150 - 35);
        // A resize takes it to 35 pixels above the bottom.
        MoveWindow(select.GetHWND(), 0, 0, 600, 151, TRUE);
        MoveWindow(select.GetHWND(), 0, 0, 600, 150, TRUE);
        r = listRect();
        EXPECT_EQ(r.bottom, 150 - 35);
        // The title column follows the width from 751 pixels on.
        MoveWindow(select.GetHWND(), 0, 0, 800, 150, TRUE);
        EXPECT_EQ(SendMessageW(select.List(), LVM_GETCOLUMNWIDTH, 1, 0), 300);
        MoveWindow(select.GetHWND(), 0, 0, 750, 150, TRUE);
        EXPECT_EQ(SendMessageW(select.List(), LVM_GETCOLUMNWIDTH, 1, 0), 250);
    }
    DestroyWindow(host);
    if (auto factory = paperkit::CUIFactoryHolder::Instance().GetUIFactory()) factory->UnloadSkins();
    ISwitchboard::Uninitialize();
}
