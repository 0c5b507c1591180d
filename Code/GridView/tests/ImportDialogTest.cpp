// The reference import dialog as a user drives it in host-gridview-page over the real data server
// under the test's root: the encoding and format a chosen file gets, the preview, the import
// of files of every format (the records found in the folder afterwards) and the messages that
// keep the dialog open; its layout from --dump and its pixels from --snap.
#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/tests/ListFixture.h"
#include "Header/CiteForge/CodePageMenu.h"
#include "Header/CiteForge/ReferenceFile.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Windows.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

using gridview_test::Fields;
using gridview_test::Lines;

namespace {

const std::string kUser = "importer";
const std::filesystem::path kData = EXCHANGE_TEST_DATA;

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

std::string CodePageName(unsigned cp) {
    uint32_t found = 0;
    std::wstring name;
    return citeforge::CodePageMenu().Lookup(cp, found, name) ? U(name) : "";
}

const char kRis[] =
    "TY  - JOUR\r\nTI  - First paper\r\nAU  - Smith, John\r\nPY  - 2001\r\nER  - \r\n\r\n"
    "TY  - BOOK\r\nTI  - Second book\r\nAU  - Doe, Jane\r\nPY  - 2002\r\nER  - \r\n";

struct SRun {
    int status = -1;
    std::string out;
    std::map<int, std::vector<std::string>> controls;  // id: class, l, t, r, b, text
    std::vector<std::vector<std::string>> rows;
    std::string result, closing;
};

class ImportDialog : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        ZySysUser::Instance().SetUser(W(kUser));
        int status = -1;
        const std::string out =
            vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", kUser, "--folders", "2", "--records", "1"}, &status);
        ASSERT_EQ(status, 0);
        Json::Value seed;
        std::istringstream in(out);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) << out;
        unit = seed["units"][0]["guid"].asString();
        for (const Json::Value& f : seed["units"][0]["folders"]) folders.push_back(f["guid"].asString());
        ASSERT_GE(folders.size(), 2u);
    }

    SRun Run(const std::string& file, const std::string& script, std::vector<std::string> more = {}) {
        const auto scriptFile = vemo::test::Root() / "import-script.txt";
        vemo::test::WriteFile(scriptFile, script);
        setenv("VEMO_UI_SCRIPT", scriptFile.c_str(), 1);
        std::vector<std::string> args{"import", "--user", kUser, "--unit", unit, "--folder", folders[1]};
        if (!file.empty()) args.insert(args.end(), {"--file", file});
        args.insert(args.end(), more.begin(), more.end());
        SRun run;
        run.out = vemo::test::ProgramOutput("host-gridview-page", args, &run.status);
        unsetenv("VEMO_UI_SCRIPT");
        for (const auto& line : Lines(run.out)) {
            const auto f = Fields(line);
            if (f[0] == "control" && f.size() == 9) run.controls[std::atoi(f[1].c_str())] = {f.begin() + 2, f.end()};
            else if (f[0] == "row") run.rows.push_back(f);
            else if (line.rfind("result ", 0) == 0) run.result = line.substr(7);
            else if (f[0] == "closing") run.closing = f.size() > 1 ? f[1] : "";
        }
        return run;
    }
    // The centre of a control as a click in the dialog's client coordinates.
    static std::string At(const SRun& layout, int id) {
        const auto& c = layout.controls.at(id);
        return std::to_string((std::atoi(c[1].c_str()) + std::atoi(c[3].c_str())) / 2) + " " +
               std::to_string((std::atoi(c[2].c_str()) + std::atoi(c[4].c_str())) / 2);
    }
    size_t RecordsInFolder() {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(vault.sb().GetLiteratureOfCategory(records, W(unit), W(kUser), W(folders[1]), -1, -1), 0);
        return records.size();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const auto p = vemo::test::Root() / name;
        vemo::test::WriteFile(p, bytes);
        return p.string();
    }

    recordvault_test::VaultWithSwitchboard vault;
    std::string unit;
    std::vector<std::string> folders;
};

TEST_F(ImportDialog, AChosenFileGetsItsEncodingAndFormat) {
    const std::string ris = kRis;
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (unsigned char c : ris) {
        le += static_cast<char>(c);
        le += '\0';
        be += '\0';
        be += static_cast<char>(c);
    }
    const unsigned ansi = GetACP();
    struct {
        const char* name;
        std::string bytes;
        unsigned codePage;
        const char* format;
    } cases[] = {
        {"bom8.ris", "\xEF\xBB\xBF" + ris, 65001, "RIS"},
        {"le.ris", le, 1200, "RIS"},
        {"be.ris", be, 1201, "RIS"},
        {"ascii.ris", ris, ansi, "RIS"},
        {"utf8.txt", "%0 Journal Article\r\n%T Caf\xC3\xA9\r\n%A Doe, J.\r\n", 65001, "EndNote"},
        {"lone.txt", "nothing known here \xC3", ansi, "Vemo"},
        {"empty.txt", "", ansi, "Vemo"},
    };
    for (const auto& c : cases) {
        const auto run = Run(Write(c.name, c.bytes), "wait 10\n", {"--dump"});
        ASSERT_EQ(run.status, 0) << run.out;
        ASSERT_TRUE(run.controls.count(210) && run.controls.count(203)) << run.out;
        EXPECT_EQ(run.controls.at(210)[5], CodePageName(c.codePage)) << c.name;
        EXPECT_EQ(run.controls.at(203)[5], c.format) << c.name;
        EXPECT_EQ(run.result, "2") << c.name;  // cancelled once the script ended
    }
}

TEST_F(ImportDialog, FilesOfEveryFormatAreImportedIntoTheFolder) {
    std::wstring gbkTitle = L"中文题录的标题";
    std::string gbk(64, '\0');
    std::string risText = std::string("TY  - JOUR\r\nTI  - ") + U(gbkTitle) + "\r\nPY  - 2020\r\nER  - \r\n";
    const std::wstring wide = W(risText);
    gbk.resize(static_cast<size_t>(WideCharToMultiByte(936, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                                                       nullptr, nullptr)));
    WideCharToMultiByte(936, 0, wide.c_str(), static_cast<int>(wide.size()), gbk.data(), static_cast<int>(gbk.size()),
                        nullptr, nullptr);
    const std::string gbkFile = Write("gbk.ris", gbk);
    const auto layout = Run(gbkFile, "wait 10\n", {"--dump"});
    ASSERT_TRUE(layout.controls.count(200) && layout.controls.count(206)) << layout.out;
    const std::string import = "answer IDOK\nclick " + At(layout, 200) + "\n";
    // Code page 936 from the menu: "更多", "东亚", "简体中文 (GBK)".
    const std::string gbkChoice = "click " + At(layout, 206) +
                                  "\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Right\nkey Down\nkey Down\n"
                                  "key Right\nkey Down\nkey Return\n";
    struct {
        std::string path;
        std::string before;
        unsigned codePage;
        int format;
    } cases[] = {
        {Write("plain.ris", kRis), "", GetACP(), 3},
        {(kData / "zotero-zh.ris").string(), "", 65001, 3},
        {(kData / "scholar.bib").string(), "", 65001, 4},
        {(kData / "endnote-refer.enw").string(), "", 65001, 1},
        {(kData / "cnki-noteexpress-gbk.net").string(), gbkChoice, 936, 2},
        {(kData / "vemonote.xml").string(), "", 65001, 0},
        {gbkFile, gbkChoice, 936, 3},
        // Larger than is loaded whole: read a piece at a time.
        {Write("big.bib", "@string{j = {Big Journal}}\n@article{big1, title = {Big one}, journal = j}\n" +
                              std::string(10485760, '\n') + "@article{big2, title = {Big two}, journal = j}\n"),
         "", 65001, 4},
    };
    size_t total = RecordsInFolder();  // the seeded record
    for (const auto& c : cases) {
        SReferenceReadResult expected;
        ReadReferenceFile(W(c.path), c.codePage, c.format, expected);
        ASSERT_FALSE(expected.vecLiterature.empty()) << c.path;
        const auto run = Run(c.path, c.before + import);
        EXPECT_EQ(run.result, "1") << c.path << run.out;
        // Every record read is added or merged into one the folder already holds (the NoteExpress
        // file's first record is the paper of the Zotero file's; the data server leaves out the
        // XML file's record without a title), and the closing text tells how many were of each.
        const size_t now = RecordsInFolder(), added = now - total;
        total = now;
        const size_t present = c.format == 2 ? 1 : 0;
        if (c.format != 0) EXPECT_EQ(added + present, expected.vecLiterature.size()) << c.path;
        EXPECT_GT(added, 0u) << c.path;
        EXPECT_NE(run.closing.find("成功导入" + std::to_string(added) + "条"), std::string::npos)
            << c.path << ": " << run.closing;
        if (present) EXPECT_NE(run.closing.find("已存在1条"), std::string::npos) << c.path << ": " << run.closing;
    }
    // The GBK title arrived as written.
    RecordList<SLiteratureInfo> records;
    ASSERT_EQ(vault.sb().GetLiteratureOfCategory(records, W(unit), W(kUser), W(folders[1]), -1, -1), 0);
    bool found = false;
    for (const auto& r : records) found = found || (r && r->sTitle == gbkTitle);
    EXPECT_TRUE(found);
}

TEST_F(ImportDialog, PreviewAndMissingChoicesKeepTheDialogOpen) {
    const size_t seeded = RecordsInFolder();
    const auto layout = Run("", "wait 10\n", {"--dump"});
    ASSERT_TRUE(layout.controls.count(207)) << layout.out;
    // "预览" before a file: both counts 0, no rows.
    auto run = Run("", "click " + At(layout, 207) + "\n", {"--dump"});
    ASSERT_TRUE(run.controls.count(209)) << run.out;
    EXPECT_NE(run.controls.at(209)[5].find("成功0条，失败0条"), std::string::npos) << run.out;
    EXPECT_TRUE(run.rows.empty());
    // "导入" without a file: the message, and the dialog stays (cancelled when the script ends).
    std::filesystem::remove(vemo::test::Root() / "messagebox.log");
    run = Run("", "answer IDOK\nclick " + At(layout, 200) + "\n");
    EXPECT_EQ(run.result, "2");
    EXPECT_NE(vemo::test::ReadFile(vemo::test::Root() / "messagebox.log").find("请选择有效文件！"), std::string::npos);
    EXPECT_EQ(RecordsInFolder(), seeded);
    // The preview of a file lists its records with the counts.
    run = Run(Write("two.ris", kRis), "click " + At(layout, 207) + "\n", {"--dump"});
    ASSERT_EQ(run.rows.size(), 2u) << run.out;
    EXPECT_EQ(run.rows[0][2], "First paper");
    EXPECT_EQ(run.rows[1][4], "2002");
    EXPECT_NE(run.controls.at(209)[5].find("成功2条，失败0条"), std::string::npos);
    // A file that cannot be opened: the message when it is chosen.
    std::filesystem::remove(vemo::test::Root() / "messagebox.log");
    run = Run((vemo::test::Root() / "missing.ris").string(), "answer IDOK\nwait 10\n");
    EXPECT_EQ(run.result, "2");
    EXPECT_NE(vemo::test::ReadFile(vemo::test::Root() / "messagebox.log").find("请选择有效文件！"), std::string::npos);
}

TEST_F(ImportDialog, TheDialogIsDrawnWithItsPreview) {
    const auto png = (vemo::test::Root() / "import.png").string();
    const auto layout = Run(Write("two.ris", kRis), "wait 10\n", {"--dump"});
    ASSERT_TRUE(layout.controls.count(207)) << layout.out;
    const auto run = Run(Write("two.ris", kRis), "click " + At(layout, 207) + "\n", {"--dump", "--snap", png});
    ASSERT_EQ(run.status, 0) << run.out;
    // The template's layout: the preview list below the options, the buttons in one row at the
    // bottom right, "导入" before "取消".
    const auto top = [&](int id) { return std::atoi(run.controls.at(id)[2].c_str()); };
    const auto left = [&](int id) { return std::atoi(run.controls.at(id)[1].c_str()); };
    EXPECT_LT(top(203), top(206));
    EXPECT_LT(top(206), top(208));
    EXPECT_LT(top(208), top(209));
    EXPECT_EQ(top(207), top(200));
    EXPECT_EQ(top(200), top(2));
    EXPECT_LT(left(207), left(200));
    EXPECT_LT(left(200), left(2));
    EXPECT_EQ(run.controls.at(210)[5], CodePageName(GetACP()));
    // Pixels: the preview's rows are drawn (dark text inside the list's rectangle).
    const auto& l = run.controls.at(208);
    const int x0 = std::atoi(l[1].c_str()) + 2, y0 = std::atoi(l[2].c_str()) + 20;
    const int w = std::atoi(l[3].c_str()) - 2 - x0, h = std::atoi(l[4].c_str()) - 2 - y0;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    int dark = 0;
    for (const uint32_t c : vemo::test::displayed::Rgb(png, x0, y0, w, h))
        if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) ++dark;
    EXPECT_GT(dark, 30);
}

}  // namespace

namespace {

TEST_F(ImportDialog, OnADisplayTheDialogShowsAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::string file = Write("two.ris", kRis);
    const std::vector<std::string> args{"import", "--user", kUser, "--unit", unit, "--folder", folders[1], "--file", file};
    const auto shown = vemo::test::Root() / "shown-import";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-gridview-page", args,
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 30);  // above the caret
    EXPECT_NE(at.first, -1) << vemo::test::ReadFile(shown / "stderr");
    // The same dialog headless: the same pixels but for a few (the caret, the focus frame).
    const auto headless = (vemo::test::Root() / "headless-import.png").string();
    const auto run = Run(file, "wait 300\n", {"--snap", headless});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_LT(vemo::test::displayed::DifferingPixels(shown / "done.png", headless, 440, 500), 440 * 500 / 50);
}

}  // namespace
