// The literature list's full-text commands across processes: the views host runs export,
// attach and download on a selection of records of the real data server, its dialogs answered
// by a UI script; the outcome is read back from the disk, the message-box log, a second data
// client, the download service's port and the retrieval browser's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Platform/System/Path.h"
#include "tests/support/DownloadServiceStandIn.h"
#include "tests/support/MessageBoxLog.h"

using namespace views_test;
namespace fs = std::filesystem;

namespace {

// Run() changes things from the host's process, while PathOf() asks the server through the test's
// own client. What a test reads back has therefore reached the server and is not just the host's
// own state.
class FullTextCommands : public ViewsVault {
protected:
    // The script file is rewritten for each call, and the variable is removed afterwards so that a
    // later host run without a script is not driven by this one. An empty script answers no
    // dialog.
    std::string Run(const std::vector<std::string>& args, const std::string& script) {
        const fs::path file = vemo::test::Root() / "script.txt";
        vemo::test::WriteFile(file, script);
        setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        int status = -1;
        const std::string out = Host(args, &status);
        unsetenv("VEMO_UI_SCRIPT");
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // Empty when the record has no full text, and also when no record came back.
    std::wstring PathOf(const std::wstring& guid) {
        std::shared_ptr<SLiteratureInfo> r;
        EXPECT_EQ(sb().GetLiteratureInfo(r, unit, kUser, guid, 512, 0), 0);
        return r ? r->sPath : L"";
    }
    // Stored paths must pass through here before std::filesystem gets them.
    static fs::path Native(const std::wstring& path) { return vemo::platform::NativePath(path); }
};

}  // namespace

TEST_F(FullTextCommands, ExportCopiesTheFilesIntoTheChosenFolderAndNeverOverwrites) {
    const std::wstring a = Seed(folderA, L"甲", true), b = Seed(folderA, L"乙", true), none = Seed(folderA, L"丙");
    const std::wstring gone = Seed(folderA, L"丁", true);
    // The record keeps its path while the file is gone, which is a different case from a record
    // that never had one.
    fs::remove(Native(PathOf(gone)));
    const fs::path root = vemo::test::Root();
    const fs::path clash = root / "clash", fresh = root / "fresh", several = root / "several", other = root / "other";
    for (const fs::path& d : {clash, fresh, several, other}) fs::create_directories(d);
    // The server chooses the stored names, so the clashing files below are named after what it
    // chose.
    const std::string nameA = Native(PathOf(a)).filename().string(), nameB = Native(PathOf(b)).filename().string();
    vemo::test::WriteFile(clash / nameA, "mine, not the record's");
    vemo::test::WriteFile(several / nameB, "already here");
    // A remote drive cannot be confirmed: the picker takes the next answer.
    setenv("VEMO_DRIVE_SPACE", "E=remote", 1);
    // An empty box expects no message, "0x0002" checks the beginning and the error code, and any
    // other text must match the whole message.
    struct Case {
        const char* name;
        std::string select, script;
        std::string box;
    };
    // The log escapes the folder's closing backslash.
    auto folderText = [](const fs::path& d) { return d.string() + "\\\\"; };
    // With one record selected, a failure is reported with its reason. In the case of several, 乙
    // clashes and 丙 has no file, so the message gives the count of 1 for 甲 and does not mention
    // the other two.
    const std::vector<Case> cases = {
        {"a file of that name is there", U(a), "answer " + clash.string() + "\n",
         "导出全文|导出全文失败：“" + folderText(clash) + "”该路径下已经存在同名文件。\\r\\n错误码：0x0050"},
        {"into an empty folder", U(a), "answer E:\\\nanswer " + fresh.string() + "\n",
         "导出全文|成功导出 1 篇文献全文到\\r\\n " + folderText(fresh) + " "},
        {"several, some there or without file", U(a) + "," + U(b) + "," + U(none), "answer " + several.string() + "\n",
         "导出全文|成功导出 1 篇文献全文到\\r\\n " + folderText(several) + " "},
        {"a record without full text", U(none), "answer " + other.string() + "\n", "导出全文|导出全文失败：该题录不存在全文"},
        {"a record whose file is gone", U(gone), "answer " + other.string() + "\n", "0x0002"},
        {"the picker cancelled", U(a), "answer IDCANCEL\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run({"--folder", U(folderA), "--select", c.select, "--command", "32920"}, c.script);
        // The boxes are taken after each run, so the count of one below belongs to this case
        // alone.
        const auto boxes = vemo::test::TakeMessageBoxes();
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else if (c.box == "0x0002") {
            ASSERT_EQ(boxes.size(), 1u);
            // rfind with position 0 tests whether the text starts this way.
            EXPECT_EQ(boxes[0].rfind("导出全文|导出全文失败", 0), 0u) << boxes[0];
            EXPECT_NE(boxes[0].find("错误码：0x0002"), std::string::npos) << boxes[0];
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.box);
        }
    }
    unsetenv("VEMO_DRIVE_SPACE");
    // The disk is checked after all the cases have run, so a later export that touched an earlier
    // folder would show as well.
    EXPECT_EQ(vemo::test::ReadFile(clash / nameA), "mine, not the record's");
    EXPECT_EQ(vemo::test::ReadFile(fresh / nameA), vemo::test::ReadFile(Native(PathOf(a))));
    EXPECT_EQ(vemo::test::ReadFile(several / nameB), "already here");
    EXPECT_TRUE(fs::exists(several / nameA));
    // Both failing cases pointed here, and neither may leave an empty or partial file.
    EXPECT_TRUE(fs::is_empty(other));
}

TEST_F(FullTextCommands, AttachCopiesTheFileIntoTheUnitFolderAndLinksTheRecord) {
    const std::wstring first = Seed(folderA, L"无全文一"), second = Seed(folderA, L"无全文二");
    const fs::path mine = vemo::test::Root() / "mine", theirs = vemo::test::Root() / "theirs";
    fs::create_directories(mine);
    fs::create_directories(theirs);
    // Same name but different text, so the copies can be told apart once both are in the unit's
    // folder.
    vemo::test::WriteFile(mine / "paper.pdf", "%PDF-1.4 first\n%%EOF\n");
    vemo::test::WriteFile(theirs / "paper.pdf", "%PDF-1.4 second, another text\n%%EOF\n");

    // Cancelled: nothing changes.
    Run({"--folder", U(folderA), "--select", U(first), "--command", "32921"}, "answer IDCANCEL\n");
    EXPECT_EQ(PathOf(first), L"");

    // The order of these two runs decides the names: the first copy gets paper.pdf, and the second
    // finds it taken and becomes paper_1.pdf.
    Run({"--folder", U(folderA), "--select", U(first), "--command", "32921"}, "answer " + (mine / "paper.pdf").string() + "\n");
    Run({"--folder", U(folderA), "--select", U(second), "--command", "32921"},
        "answer " + (theirs / "paper.pdf").string() + "\n");
    // Covers all three runs: neither cancelling nor a successful attach shows a message.
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    std::wstring unitFolder;
    ASSERT_EQ(sb().GetLiteratureFileFolder(unitFolder, unit, kUser), 0);
    const fs::path folder = Native(unitFolder);
    // Read back through this process's own client: the paths are the copies.
    EXPECT_EQ(Native(PathOf(first)), folder / "paper.pdf");
    EXPECT_EQ(Native(PathOf(second)), folder / "paper_1.pdf");
    // The contents are compared too, since a second copy that overwrote the first would leave the
    // wrong text behind a correct path.
    EXPECT_EQ(vemo::test::ReadFile(folder / "paper.pdf"), vemo::test::ReadFile(mine / "paper.pdf"));
    EXPECT_EQ(vemo::test::ReadFile(folder / "paper_1.pdf"), vemo::test::ReadFile(theirs / "paper.pdf"));
}

// These rules are static functions, so no server or host is needed.
TEST(FullTextCommandRules, TheAttachFilterListsTheReaderTypesAndTheLinkTestIgnoresCase) {
    const std::wstring filter = View::CViewLiteratureList::AttachFilter();
    std::vector<std::wstring> parts;
    // The filter is a run of strings, each closed by a null character, with labels and patterns
    // taking turns. The pointer constructor reads up to the next null, and at then skips the text
    // and its null: "*.pdf" moves it on by 5 + 1 = 6. An empty string or the end of the buffer
    // stops the loop.
    for (size_t at = 0; at < filter.size() && filter[at];) {
        parts.emplace_back(filter.c_str() + at);
        at += parts.back().size() + 1;
    }
    const std::vector<std::wstring> expected = {
        L"所有支持文件 (*.dovx;*.pdf;*.dovp;*.dov;*.dove)", L"*.dovx;*.pdf;*.dovp;*.dov;*.dove",
        L"DOVX 文件(*.dovx)", L"*.dovx", L"PDF 文件(*.pdf)", L"*.pdf", L"DOVP 文件(*.dovp)", L"*.dovp",
        L"DOV 文件(*.dov)", L"*.dov", L"DOVE 文件(*.dove)", L"*.dove"};
    EXPECT_EQ(parts, expected);

    // The hosts are passed in, so the expected results depend on this list alone.
    const std::vector<std::wstring> hosts = {L"search.vemolumio.example", L"elib.vemolumio.example"};
    struct Case {
        const wchar_t* link;
        bool service;
    };
    // No link at all means the service. Otherwise the host must be in the list whatever its case,
    // and it must be followed by a path: the elib address counts with "/x" and not without it.
    for (const Case& c : std::vector<Case>{{L"", true},
                                           {L"HTTPS://Search.VemoLumio.Example/detail?id=1", true},
                                           {L"http://elib.vemolumio.example/x", true},
                                           {L"http://elib.vemolumio.example", false},
                                           {L"https://example.org/paper", false}})
        EXPECT_EQ(View::CViewLiteratureList::GoesToDownloadService(c.link, hosts), c.service) << U(c.link);
    for (UINT type : {1u, 2u, 3u}) EXPECT_TRUE(View::CViewLiteratureList::IsExportDriveType(type));
    for (UINT type : {0u, 4u, 5u, 6u}) EXPECT_FALSE(View::CViewLiteratureList::IsExportDriveType(type));
}

TEST_F(FullTextCommands, DownloadsGoToTheServiceInTasksOfThirtyAndTheOthersToTheBrowserInRowOrder) {
    // Has to be listening before the host runs, or there would be nothing to receive the tasks.
    CDownloadServiceStandIn service;
    ASSERT_TRUE(service.ok());
    std::set<std::string> toService;
    // 35 records without a link and one on a listed host make 36 for the service, so two tasks are
    // needed with at most 30 in each.
    for (int i = 0; i < 35; ++i) toService.insert(U(Seed(folderA, L"无链接" + std::to_wstring(i))));
    // The mixed-case address shows that the test for the host ignores case in the whole command as
    // well.
    toService.insert(U(Seed(folderA, L"站内", false, L"HTTPS://Search.VemoLumio.Example/detail/1")));
    std::set<std::string> toBrowser;
    for (int i = 0; i < 3; ++i) toBrowser.insert(U(Seed(folderA, L"外链" + std::to_wstring(i), false, L"https://example.org/" + std::to_wstring(i))));

    Run({"--folder", U(folderA), "--select", "all", "--command", "32870"}, "");
    // The tasks arrive over a port from another process, so the test waits for two texts.
    const auto texts = service.WaitTexts(2);
    ASSERT_EQ(texts.size(), 2u);
    std::set<std::string> got;
    static const std::regex element("<LiterGuid>([^<]*)</LiterGuid>");
    for (const std::string& t : texts) {
        // Each task must stand on its own, so the second one has to begin with the user and the
        // unit just like the first.
        EXPECT_EQ(t.rfind("<UserName sUserName=\"" + U(kUser) + "\"><VunGuid sVunGuid=\"" + U(unit) + "\">", 0), 0u) << t;
        size_t n = 0;
        for (auto it = std::sregex_iterator(t.begin(), t.end(), element); it != std::sregex_iterator(); ++it, ++n)
            got.insert((*it)[1]);
        EXPECT_LE(n, 30u);
    }
    // Comparing sets leaves the order open and shows that no id was lost in the split and that
    // none of the outside links reached the service.
    EXPECT_EQ(got, toService);

    // The others went to the retrieval browser in one call, in the rows' order.
    std::vector<std::string> rowOrder;
    int status = -1;
    // The list decides its own row order, so it is read from a dump. The first 32 characters of a
    // row are the record's id.
    for (const std::string& row : RowLines(Host({"--folder", U(folderA), "--dump-rows"}, &status)))
        if (toBrowser.count(row.substr(0, 32))) rowOrder.push_back(row.substr(0, 32));
    const auto calls = Lines(vemo::test::ReadFile(vemo::test::Root() / "webpane.log"));
    // One line in the log is one call, so three separate calls for the three records would fail
    // here.
    ASSERT_EQ(calls.size(), 1u);
    std::vector<std::string> sent;
    static const std::regex guid("\"sLiterGuid\":\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(calls[0].begin(), calls[0].end(), guid); it != std::sregex_iterator(); ++it)
        sent.push_back((*it)[1]);
    // Vectors this time, because the order counts.
    EXPECT_EQ(sent, rowOrder);
    EXPECT_EQ(calls[0].rfind("addDownloadTask([{", 0), 0u);
    EXPECT_NE(calls[0].find("\"sLink\":\"https://example.org/0\""), std::string::npos);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
}
