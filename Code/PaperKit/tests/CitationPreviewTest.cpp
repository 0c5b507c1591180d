// The citation preview over the real data server: the entries of existing records in GUID
// order as the formatter tool writes them, the grey right-aligned closing line read back from
// the control, a title changed by another process shown after its notice, notices of records
// not shown answered without a request, and a damaged style file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "Code/PaperKit/CitationPreview.h"
#include "Code/PaperKit/tests/PaneFixture.h"
#include "Header/CiteForge/StyleFields.h"
#include "Header/CiteForge/StyleFile.h"
#include "Header/PaperKit/PaperKit.h"
#include "Platform/System/Path.h"
#include "tests/support/DisplayedRun.h"

using namespace paperkit_test;

namespace {

const char kClosing[] = "——符合《文后参考文献著录规则》国家标准（GB/T 7714-2005）";
const char kMissing[] = "0123456789ABCDEF0123456789ABCDEF";

class CitationPreviewVault : public PaneVault {
protected:
    void SetUp() override {
        Seed(1, 1, 3);
        if (HasFatalFailure()) return;
        for (int r = 0; r < 3; ++r) guids.push_back(Record(0, 0, r));
        dir = vemo::test::Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
    }
    // The entries citeforge-cite formats for the records (numbered from 1 in this order).
    std::vector<std::string> ToolEntries(const std::vector<std::string>& keys) {
        std::string lines;
        for (const auto& key : keys) {
            std::shared_ptr<SLiteratureInfo> record;
            EXPECT_EQ(sb().GetLiteratureInfo(record, W(Unit()), W(kUser), W(key), -1, -1), 0);
            citeforge::LiteralFieldMap fields;
            citeforge::LiteratureToStyleFields(*record, fields);
            Json::Value object(Json::objectValue);
            for (const auto& [k, v] : fields) object[U(k)] = U(v);
            Json::StreamWriterBuilder w;
            w["indentation"] = "";
            lines += Json::writeString(w, object) + "\n";
        }
        vemo::test::WriteFile(dir / "fields.jsonl", lines);
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("citeforge-cite", {"format", "--fields", (dir / "fields.jsonl").string()}, &status);
        EXPECT_EQ(status, 0);
        std::vector<std::string> entries;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) entries.push_back(l);
        return entries;
    }
    std::vector<std::string> guids;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(CitationPreviewVault, ExistingRecordsInGuidOrderThenAnEmptyLineAndTheGreyRightAlignedClosingLine) {
    // Two records and one that does not exist, given out of order.
    std::vector<std::string> shown{guids[2], kMissing, guids[0]};
    std::string list;
    for (const auto& g : shown) list += (list.empty() ? "" : ",") + g;
    int status = -1;
    const std::string out = RunHost({"preview", "--user", kUser, "--unit", Unit(), "--literature", list, "--dump",
                                     "--snap", (dir / "preview.png").string()},
                                    &status);
    ASSERT_EQ(status, 0) << out;
    std::vector<std::string> sorted{guids[0], guids[2]};
    std::sort(sorted.begin(), sorted.end());
    const auto expected = ToolEntries(sorted);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[0].rfind("[1]", 0), 0u);
    const auto lines = Items(out, "line");
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0][2], expected[0]);
    EXPECT_EQ(lines[1][2], expected[1]);
    EXPECT_EQ(lines[2][2], "");
    EXPECT_EQ(lines[3][2], kClosing);
    // The entries black and left-aligned, the closing line grey and right-aligned.
    const auto runs = Items(out, "run");
    ASSERT_FALSE(runs.empty());
    const auto& last = runs.back();
    EXPECT_EQ(last[3], "808080");
    EXPECT_EQ(last[4], "right");
    EXPECT_EQ(std::stoi(last[2]), static_cast<int>(W(kClosing).size()));
    EXPECT_EQ(runs.front()[1], "0");
    EXPECT_EQ(runs.front()[3], "000000");
    EXPECT_EQ(runs.front()[4], "left");
    // Drawn: dark text at the entries' top left, grey text at the right of the closing line.
    const auto px = vemo::test::displayed::Rgb(dir / "preview.png", 0, 0, 600, 400);
    ASSERT_EQ(px.size(), 600u * 400u);
    int dark = 0, grey = 0;
    for (int y = 16; y < 60; ++y)
        for (int x = 16; x < 300; ++x) dark += GetRValue(px[static_cast<size_t>(y) * 600 + x]) < 80;
    for (int y = 16; y < 384; ++y)
        for (int x = 300; x < 584; ++x) {
            const uint32_t c = px[static_cast<size_t>(y) * 600 + x];
            grey += GetRValue(c) > 100 && GetRValue(c) < 200 && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
        }
    EXPECT_GT(dark, 30);
    EXPECT_GT(grey, 30);
}

TEST_F(CitationPreviewVault, AnEmptySelectionShowsTheEmptyLineAndTheClosingLine) {
    HWND host = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    auto pane = ICitationPreview::NewObj();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->Create(host), 1);
    pane->ShowCitation(W(Unit()), {W(kMissing)});
    auto* preview = static_cast<paperkit::CitationPreview*>(pane.get());
    EXPECT_EQ(preview->Text(), L"\r\n" + W(kClosing));
    pane->ShowCitation(W(Unit()), {});
    EXPECT_EQ(preview->Text(), L"\r\n" + W(kClosing));
    pane.reset();
    DestroyWindow(host);
}

TEST_F(CitationPreviewVault, AnotherProcessesTitleChangeIsShownAndOtherRecordsNoticesCostNoRequest) {
    HWND host = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    auto pane = ICitationPreview::NewObj();
    pane->Create(host);
    auto* preview = static_cast<paperkit::CitationPreview*>(pane.get());
    pane->ShowCitation(W(Unit()), {W(guids[0]), W(guids[1])});
    EXPECT_EQ(preview->Passes(), 1);
    EXPECT_EQ(preview->Preparations(), 1);  // once per pass, not per entry
    int status = -1;
    Seeder({"--retitle", Unit(), guids[1], "改过的标题"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(PumpUntil([&] { return preview->Text().find(L"改过的标题") != std::wstring::npos; }, 5000))
        << U(preview->Text());
    // The third record, not shown, changes: its notice arrives and nothing is asked for.
    const int passes = preview->Passes();
    Seeder({"--retitle", Unit(), guids[2], "别的标题"}, &status);
    ASSERT_EQ(status, 0);
    // A record of the shown ones changes after it, so the other's notice has surely come.
    Seeder({"--retitle", Unit(), guids[0], "第三个标题"}, &status);
    EXPECT_TRUE(PumpUntil([&] { return preview->Text().find(L"第三个标题") != std::wstring::npos; }, 5000));
    EXPECT_EQ(preview->Passes(), passes + 1);
    const uint64_t before = ISwitchboard::RequestsSent();
    for (int i = 0; i < 100; ++i) {
        auto stranger = std::make_shared<SLiteratureInfo>();
        stranger->sLiterGuid = W(kMissing);
        preview->OnUpdateLiteratureInfoNotice(stranger);
    }
    EXPECT_EQ(ISwitchboard::RequestsSent(), before);
    EXPECT_EQ(preview->Passes(), passes + 1);
    // A notice naming a shown record in other letter case rebuilds.
    auto shownOne = std::make_shared<SLiteratureInfo>();
    std::string lower = guids[0];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    shownOne->sLiterGuid = W(lower);
    preview->OnUpdateLiteratureInfoNotice(shownOne);
    EXPECT_EQ(preview->Passes(), passes + 2);
    pane.reset();
    DestroyWindow(host);
}

TEST_F(CitationPreviewVault, ADamagedStyleFileShowsOnlyTheClosingLine) {
    const std::filesystem::path folder = vemo::platform::NativePath(citeforge::ProductStyleFolder());
    std::filesystem::create_directories(folder);
    vemo::test::WriteFile(folder / "国标7714-2005.els", std::string("\xff\xff\xff\x07not a style", 15));
    int status = -1;
    const std::string out =
        RunHost({"preview", "--user", kUser, "--unit", Unit(), "--literature", guids[0] + "," + guids[1], "--dump"}, &status);
    ASSERT_EQ(status, 0);
    const auto lines = Items(out, "line");
    ASSERT_EQ(lines.size(), 2u) << out;
    EXPECT_EQ(lines[0][2], "");
    EXPECT_EQ(lines[1][2], kClosing);
}
