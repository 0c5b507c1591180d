// The split reading view over the real data server: records with real, damaged, missing and
// unsupported full texts opened through the views host, their state texts and buttons, the
// pages drawn headless and on a display, paging and the reading progress the server keeps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Code/VemoLumio/tests/RecordingMarginalia.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

// The reading view makes the recording stand-in of the page-note pane in this process.
const bool g_recordingPane = (vemolumio_test::UseRecordingMarginalia(), true);


class ReadingView : public ViewsVault {
protected:
    enum class File { None, Pdf, Damaged, Doc, NotOnDisk, Empty, Bytes, Folder, MixedWidths };

    // A record of folder A whose full text is filed by the server as `name`, written as
    // asked where the server keeps it.
    std::wstring Record(const std::wstring& title, File file, int pages = 7, const std::string& name = "full.pdf",
                        const std::string& bytes = "", const std::wstring& user = kUser, std::wstring vun = L"",
                        std::wstring folder = L"") {
        if (vun.empty()) vun = unit, folder = folderA;
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sAuthors = L"作者";
        r->sYear = L"2021";
        const auto source = vemo::test::Root() / ("src" + std::to_string(++m_records) + "-" + name);
        if (file != File::None) {
            vemo::test::WriteFile(source, "x");
            r->sPath = source.wstring();
        }
        const std::wstring guid = rv::SeedRecord(sb(), user, vun, folder, r);
        if (file == File::None || file == File::NotOnDisk) return guid;
        std::shared_ptr<SLiteratureInfo> stored;
        EXPECT_EQ(sb().GetLiteratureInfo(stored, vun, user, guid, 512, 0), 0);
        std::string path = U(stored->sPath);
        std::replace(path.begin(), path.end(), '\\', '/');
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (file == File::Pdf) EXPECT_TRUE(pdf::WriteTextPdf(path, pages, pdf::kA4Width, pdf::kA4Height));
        else if (file == File::Damaged) vemo::test::WriteFile(path, "%PDF-1.4\n1 0 obj garbage\n");
        else if (file == File::Doc) vemo::test::WriteFile(path, "\xD0\xCF\x11\xE0 a word file");
        else if (file == File::Empty) vemo::test::WriteFile(path, "");
        else if (file == File::Bytes) vemo::test::WriteFile(path, bytes);
        else if (file == File::Folder) std::filesystem::create_directories(path);
        else if (file == File::MixedWidths) {  // an A4 page, then a landscape one
            EXPECT_TRUE(pdf::WritePdfObjects(path, {"<< /Type /Catalog /Pages 2 0 R >>",
                                                    "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
                                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] >>"}));
        }
        m_filed = path;
        return guid;
    }
    std::map<std::string, std::string> State(const std::wstring& guid, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--open", U(guid), "--state"};
        args.insert(args.end(), more.begin(), more.end());
        int status = -1;
        const std::string out = Host(args, &status);
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> kv;
        for (const std::string& l : Lines(out))
            if (const size_t eq = l.find('='); eq != std::string::npos) kv[l.substr(0, eq)] = l.substr(eq + 1);
        return kv;
    }
    // The record's stored reading position set back to page 1.
    bool BackToPageOne(const std::wstring& guid) {
        auto r = std::make_shared<SLiteratureRelate>();
        r->sLiterGuid = guid;
        r->nLastReadPos = 1;
        r->nMask = 1 << 9;
        return sb().UpdateLiteratureAppendix(r, unit, kUser, L"", 1) == 0;
    }
    int m_records = 0;
    std::string m_filed;  // where the last record's file went
};

// A bottom-up 24-bit BMP of one colour.
std::string SolidBmp(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    const int row = (w * 3 + 3) / 4 * 4;
    const int size = 54 + row * h;
    std::string out(static_cast<size_t>(size), '\0');
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out[static_cast<size_t>(at + i)] = static_cast<char>(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put(2, static_cast<uint32_t>(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(54 + y * row + x * 3);
            out[at] = static_cast<char>(b), out[at + 1] = static_cast<char>(g), out[at + 2] = static_cast<char>(r);
        }
    return out;
}

TEST_F(ReadingView, ARealPdfOpensAtPageOneInItsLayout) {
    const auto g = Record(L"七页", File::Pdf, 7);
    auto s = State(g);
    EXPECT_EQ(s["open_state"], "0");
    EXPECT_EQ(s["pages"], "7");
    EXPECT_EQ(s["page"], "1");
    EXPECT_EQ(s["layout"], "1");
    EXPECT_EQ(s["buttons"], "");
    // Fit width by default, by the reader, beside the view's scroll bar: (900 - 17 - 2 x 10) / (A4
    // at 96 dpi, 793.7 pixels) = 109 %.
    EXPECT_EQ(s["zoom"], "109");
    EXPECT_EQ(s["vscroll"].substr(0, 2), "0,");
    EXPECT_EQ(s["hscroll"], "hidden");
    // Pages of different widths: the view fits the current page, (883 - 20) / (793 + 4); the
    // reader would have fitted the landscape page (77 %).
    s = State(Record(L"两种页宽", File::MixedWidths));
    EXPECT_EQ(s["open_state"], "0");
    EXPECT_EQ(s["pages"], "2");
    EXPECT_EQ(s["zoom"], "108");
}

TEST_F(ReadingView, FitPageDrawsPageOneCentredAboveTheToolbar) {
    const auto g = Record(L"七页", File::Pdf, 7);
    const auto png = vemo::test::Root() / "fit.png";
    auto s = State(g, {"--zoom-mode", "3", "--snap", png.string()});
    // (570 - 3 x 10) / 1123 pixels of an A4 page: 48 %; the reader 20 + 798 x 0.48 wide.
    EXPECT_EQ(s["zoom"], "48");
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 900 + x]; };
    EXPECT_EQ(at(100, 300), RGB(0xFB, 0xFB, 0xFB));  // the view's ground left and right of the reader
    EXPECT_EQ(at(800, 300), RGB(0xFB, 0xFB, 0xFB));
    EXPECT_NE(at(244, 300), RGB(0xFB, 0xFB, 0xFB));  // the reader, centred left of the scroll bar: 240 to 643
    EXPECT_NE(at(639, 300), RGB(0xFB, 0xFB, 0xFB));
    EXPECT_EQ(at(891, 300), RGB(240, 240, 240));     // the scroll bar's track, its thumb at the top
    EXPECT_EQ(at(891, 25), RGB(192, 192, 192));
    EXPECT_EQ(at(450, 300), RGB(255, 255, 255));     // the page
    int ink = 0;                                      // "Page 1" near its top left
    for (int y = 55; y < 80; ++y)
        for (int x = 300; x < 380; ++x) ink += at(x, y) == RGB(0, 0, 0);
    EXPECT_GT(ink, 50);
    // A one-page document: margin 0, so the page fills the height.
    const auto one = Record(L"一页", File::Pdf, 1);
    s = State(one, {"--zoom-mode", "3"});
    EXPECT_EQ(s["zoom"], "51");  // 570 / 1123
    EXPECT_EQ(s["layout"], "4");
}

TEST_F(ReadingView, StateTable) {
    struct Case {
        const wchar_t* title;
        File file;
        const char* name;
        const char* state;
        const char* buttons;
        std::string text;
    };
    const std::string missing = "的全文不存在或不能正常访问，请从本地计算机上添加全文或从Vemo上下载全文。";
    const Case cases[] = {
        {L"无全文", File::None, "full.pdf", "1", "17,18", "文献“无全文”" + missing},
        // The data server takes the download (10108) but reaches no file service here.
        {L"未同步", File::NotOnDisk, "full.pdf", "1", "", "通讯失败，文献“未同步”同步失败"},
        {L"文档", File::Doc, "full.doc", "3", "16",
         "Vemo Lumio不支持文献“文档”的全文类型，请点击“打开文献”以默认应用程序打开。"},
        {L"损坏", File::Damaged, "full.pdf", "4", "18",
         "文献“损坏”打开失败，该全文可能是加密文件或文件已经损坏，请从本地计算机重新添加全文。"},
        {L"空文件", File::Empty, "full.pdf", "4", "18",
         "文献“空文件”打开失败，该全文可能是加密文件或文件已经损坏，请从本地计算机重新添加全文。"},
        {L"文件夹", File::Folder, "full.pdf", "1", "17,18", "文献“文件夹”" + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U(c.title));
        const std::wstring g = Record(c.title, c.file, 1, c.name);
        if (c.file == File::NotOnDisk) {
            // The server holds the file as an attachment of the record.
            auto a = std::make_shared<SAdjunctInfo>();
            a->sUserId = kUser;
            a->sLiteratureGuid = g;
            a->sFileName = L"full.pdf";
            ASSERT_EQ(sb().AddAdjunctInfo(a, L""), 0);
            // The data server downloads only for the signed-in account.
            ASSERT_EQ(sb().RegistUser(kUser, L"2026-12-17 08:00:00"), 0);
        }
        auto s = State(g);
        EXPECT_EQ(s["open_state"], c.state);
        EXPECT_EQ(s["buttons"], c.buttons);
        EXPECT_EQ(s["state_text"], c.text);
    }
}

// Pictures and saved web pages go to the web window, text files to the text box; a missing
// file shows its state text instead of an empty window.
TEST_F(ReadingView, AttachmentsShownOutsideTheReader) {
    const auto dir = vemo::test::Root();
    const std::string page = "<html><head><title>页题</title></head><body><p>网页正文</p></body></html>";
    struct Case {
        const wchar_t* title;
        File file;
        const char* name;
        std::string bytes;
        bool webPage;
        const char* shown;
    } cases[] = {
        {L"图片", File::Bytes, "scan.BMP", SolidBmp(60, 40, 200, 30, 30), false, "web"},
        {L"文本", File::Bytes, "notes.txt", std::string("\xFE\xFF\x7B\x2C\x4E\x00\x88\x4C", 8), false, "text"},
        {L"网页", File::Bytes, "webpage.html", page, true, "web"},
        {L"缺图", File::NotOnDisk, "gone.png", "", false, "state"},
        {L"缺网页", File::NotOnDisk, "webpage.html", "", true, "state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring g = Record(c.title, c.file, 1, c.name, c.bytes);
        if (c.webPage) {
            auto r = std::make_shared<SLiteratureRelate>();
            r->sLiterGuid = g;
            r->nFileType = 1;
            r->nMask = 0x800;
            ASSERT_EQ(sb().UpdateLiteratureAppendix(r, unit, kUser, L"", 1), 0);
        }
        const auto png = dir / (std::string(c.name) + ".png");
        auto s = State(g, {"--snap", png.string()});
        EXPECT_EQ(s["shown"], c.shown);
        EXPECT_EQ(s["pages"], "0");
        const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
        ASSERT_EQ(px.size(), 900u * 600u);
        auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 900 + x]; };
        if (std::string(c.name) == "scan.BMP") {
            // The picture at its size at the page's top left below the strip with its file,
            // white around it.
            EXPECT_EQ(at(10, 60), RGB(200, 30, 30));
            EXPECT_EQ(at(66, 96), RGB(200, 30, 30));
            EXPECT_EQ(at(100, 150), RGB(255, 255, 255));
            EXPECT_EQ(at(5, 5), RGB(0xFB, 0xFB, 0xFB));
        } else if (std::string(c.name) == "notes.txt") {
            EXPECT_EQ(s["text_box"], "第一行");  // UTF-16BE with its mark
            EXPECT_EQ(s["save_button"], "0");
        } else if (c.webPage && c.file == File::Bytes) {
            int ink = 0;  // the page's title and text near the top left, on white
            for (int y = 50; y < 110; ++y)
                for (int x = 0; x < 200; ++x) ink += at(x, y) != RGB(255, 255, 255);
            EXPECT_GT(ink, 100);
            EXPECT_EQ(at(450, 300), RGB(255, 255, 255));
        } else {
            EXPECT_NE(s["state_text"], "");
            EXPECT_EQ(at(450, 500), RGB(242, 245, 250));  // the skin's ground of the empty view, no blank window
        }
    }
}

// The local account edits a text attachment in the box and saves it: the file gets the mark
// FF FE and the box's characters as UTF-16LE.
TEST_F(ReadingView, TheLocalAccountEditsAndSavesATextFile) {
    const std::wstring local = L"vemolumio";
    const std::wstring vun = rv::SeedUnit(sb(), local, L"本地单元");
    const std::wstring folder = rv::SeedFolder(sb(), local, vun, vun, L"本地文献夹");
    const std::wstring g = Record(L"笔记", File::Bytes, 1, "mine.txt", "old", local, vun, folder);
    const std::string file = m_filed;
    const auto dir = vemo::test::Root();
    // Select the text, type over it and press " 保 存 " at the bottom right of the view.
    vemo::test::WriteFile(dir / "save.txt", "click 40 70\nkey ctrl+a\ntype 新的\nclick 840 25\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "save.txt").c_str(), 1);
    auto s = State(g, {"--user", U(local), "--unit", U(vun)});
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(s["shown"], "text");
    EXPECT_EQ(s["save_button"], "1");
    EXPECT_EQ(s["text_box"], "新的");
    EXPECT_EQ(vemo::test::ReadFile(file), std::string("\xFF\xFE\xB0\x65\x84\x76", 6));
    // A text file not written yet: the box invites the local account to write it.
    const std::wstring none = Record(L"无文", File::NotOnDisk, 1, "later.txt", "", local, vun, folder);
    s = State(none, {"--user", U(local), "--unit", U(vun)});
    EXPECT_EQ(s["shown"], "text");
    EXPECT_EQ(s["text_box"], "本地不存在该文档，您可以直接在此进行编辑并保存生成新文档");
}

// The same text written in each encoding reads back whole; what cannot be read whole says so.
TEST(ReadingViewFiles, TextAttachmentsByTheirMark) {
    vemo::test::TempDir dir("text-attachments");
    const auto f = (dir.path() / "t.txt").string();
    const std::wstring longText(100000, L'文');
    auto utf16 = [](const std::wstring& t, bool big) {
        std::string b = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t u : vemo::text::WideToUtf16(t)) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            b += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return b;
    };
    const std::wstring sample = L"A丁 \U00020000\r\n第二行";
    struct Case {
        std::string bytes;
        std::wstring text;
        bool whole;
        bool problem;
        const char* codePage = nullptr;
    } cases[] = {
        {utf16(sample, false), sample, true, false},
        {utf16(sample, true), sample, true, false},  // big-endian after FE FF
        {"plain \xE6\x96\x87", L"plain 文", true, false},
        {"GBK \xCE\xC4", L"GBK 文", true, false, "936"},  // the ANSI code page of the setting
        {utf16(longText, false), longText, true, false},  // no limit on the length
        {std::string(70000, 'x'), std::wstring(70000, L'x'), true, false},
        {std::string("ab\0cd", 5), L"ab", false, true},
        {utf16(L"ab", false) + "c", L"ab", false, true},  // an odd byte left over
        {"", L"", true, true},
        {"\xFF\xFE", L"", true, true},  // only the mark
    };
    for (const Case& c : cases) {
        vemo::test::WriteFile(f, c.bytes);
        if (c.codePage) setenv("VEMO_ANSI_CODEPAGE", c.codePage, 1);
        View::STextAttachment read;
        const bool ok = View::ReadTextAttachment(W(f), &read);
        unsetenv("VEMO_ANSI_CODEPAGE");
        ASSERT_TRUE(ok);
        EXPECT_EQ(read.text, c.text) << c.bytes.size();
        EXPECT_EQ(read.whole, c.whole) << c.bytes.size();
        EXPECT_EQ(!read.problem.empty(), c.problem) << c.bytes.size();
    }
    View::STextAttachment untouched;
    untouched.text = L"unchanged";
    EXPECT_FALSE(View::ReadTextAttachment(W((dir.path() / "missing.txt").string()), &untouched));
    EXPECT_EQ(untouched.text, L"unchanged");
    // Written as FF FE and UTF-16LE, the characters exactly, no temporary file left beside.
    ASSERT_TRUE(View::WriteTextAttachment(W(f), L"A丁\U00020000"));
    EXPECT_EQ(vemo::test::ReadFile(f), std::string("\xFF\xFE\x41\x00\x01\x4E\x40\xD8\x00\xDC", 10));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    // A folder that cannot be written keeps the old file as it was.
    const auto locked = dir.path() / "locked";
    std::filesystem::create_directories(locked);
    vemo::test::WriteFile((locked / "t.txt").string(), "old");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_FALSE(View::WriteTextAttachment(W((locked / "t.txt").string()), L"new"));
        EXPECT_EQ(vemo::test::ReadFile((locked / "t.txt").string()), "old");
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(ReadingView, LongTitlesWrapEveryFiftyCharacters) {
    std::wstring title;
    for (int i = 0; i < 120; ++i) title += static_cast<wchar_t>(L'a' + i % 26);
    const std::wstring fifty = title.substr(0, 50), astral = L"\U00020000";  // two UTF-16 units
    struct Case {
        std::wstring text;
        int width;
        std::wstring wrapped;
    } cases[] = {
        {title, 50, title.substr(0, 50) + L"\r\n" + title.substr(50, 50) + L"\r\n" + title.substr(100)},
        {fifty, 50, fifty},
        {fifty + fifty, 50, fifty + L"\r\n" + fifty},
        {L"", 50, L""},
        {L"abc", 0, L"a\r\nb\r\nc"},
        {L"ab" + astral, 2, L"ab\r\n" + astral},
    };
    for (const Case& c : cases) EXPECT_EQ(View::WrapText(c.text, c.width), c.wrapped) << U(c.text) << " " << c.width;
    auto s = State(Record(title, File::None));
    EXPECT_EQ(s["state_text"], "文献“" + U(title.substr(0, 50)) + "\\r\\n" + U(title.substr(50, 50)) + "\\r\\n" +
                                   U(title.substr(100)) + "”的全文不存在或不能正常访问，请从本地计算机上添加全文或从Vemo上下载全文。");
}

TEST(ReadingViewFiles, KindsFollowTheLowerCaseExtension) {
    EXPECT_TRUE(View::IsPictureFile(L"C:\\x\\SCAN.JPG"));
    EXPECT_TRUE(View::IsPictureFile(L"a.jpeg"));
    EXPECT_FALSE(View::IsPictureFile(L"jpgnotes.pdf"));
    EXPECT_FALSE(View::IsPictureFile(L"dir.png/file"));
    EXPECT_TRUE(View::IsTextFile(L"Notes.TXT"));
    EXPECT_FALSE(View::IsTextFile(L"txt.pdf"));
    // Progress in integers: page x 100 / count.
    EXPECT_EQ(View::ReadingProgress(3, 7), 42);
    EXPECT_EQ(View::ReadingProgress(1, 1), 100);
    EXPECT_EQ(View::ReadingProgress(7, 7), 100);
    EXPECT_EQ(View::ReadingProgress(1, 0), 0);
}

TEST_F(ReadingView, PagingMovesReaderAndToolbarAndTheServerKeepsTheProgress) {
    const auto g = Record(L"七页", File::Pdf, 7);
    const auto dir = vemo::test::Root();
    // The toolbar's "下一页" twice, then Page Down in the reader, which in the continuous
    // layout scrolls by the view's height, within page 3 at this zoom.
    vemo::test::WriteFile(dir / "page.txt", "click 524 585\nclick 524 585\nclick 450 300\nkey next\nsnap " +
                                                (dir / "p3.png").string() + "\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "page.txt").c_str(), 1);
    auto s = State(g);
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(s["page"], "3");
    std::shared_ptr<SLiteratureRelate> relate;
    ASSERT_EQ(sb().GetLiteratureAppendix(relate, unit, kUser, g, -1), 0);
    EXPECT_EQ(relate->nReadingProgress, 42);
    EXPECT_EQ(relate->nMaxReadProcess, 42);
    EXPECT_EQ(relate->nLastReadPos, 3);
    // Shown again, it opens at the page last read; Home goes back to page 1, which lowers the
    // progress but not the highest.
    vemo::test::WriteFile(dir / "home.txt", "click 450 300\nkey home\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "home.txt").c_str(), 1);
    s = State(g);
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(s["page"], "1");
    ASSERT_EQ(sb().GetLiteratureAppendix(relate, unit, kUser, g, -1), 0);
    EXPECT_EQ(relate->nReadingProgress, 14);
    EXPECT_EQ(relate->nMaxReadProcess, 42);
    // A one-page document stores 100 as soon as it opens.
    const auto one = Record(L"一页", File::Pdf, 1);
    State(one);
    ASSERT_EQ(sb().GetLiteratureAppendix(relate, unit, kUser, one, -1), 0);
    EXPECT_EQ(relate->nReadingProgress, 100);
}

// The page background of the reading settings ("BkClr") is the paper of an opened document.
TEST_F(ReadingView, PagesWearTheBackgroundOfTheSettings) {
    const auto g = Record(L"七页", File::Pdf, 7);
    RegWriteAppString(L"BkClr", L"BkColor", std::to_wstring(RGB(200, 230, 200)).c_str());
    RegWriteAppString(L"BkClr", L"ForceBkColor", L"1");
    const auto png = vemo::test::Root() / "paper.png";
    auto s = State(g, {"--zoom-mode", "3", "--snap", png.string()});
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    EXPECT_EQ(px[300 * 900 + 450], RGB(200, 230, 200));  // the page's middle, as in the fit-page test
}

// Enter in the toolbar's page and zoom boxes, and the zoom keys in the document.
TEST_F(ReadingView, ToolbarBoxesAndZoomKeys) {
    const auto g = Record(L"七页", File::Pdf, 7);
    const auto dir = vemo::test::Root();
    struct Case {
        const char* script;
        const char* page;
        const char* zoom;
    } cases[] = {
        {"click 319 585\nkey ctrl+a\ntype 5\nkey return\n", "5", "109"},
        {"click 674 585\nkey ctrl+a\ntype 150\nkey return\n", "1", "150"},
        {"click 674 585\nkey ctrl+a\ntype 150\nkey return\nclick 450 300\nkey ctrl+-\n", "1", "130"},
        {"click 450 300\nkey ctrl+=\nkey ctrl+0\n", "1", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Each run starts on page 1: the progress stored by the one before is taken back.
        ASSERT_TRUE(BackToPageOne(g));
        vemo::test::WriteFile(dir / "keys.txt", std::string(c.script) + "close\n");
        setenv("VEMO_UI_SCRIPT", (dir / "keys.txt").c_str(), 1);
        auto s = State(g);
        unsetenv("VEMO_UI_SCRIPT");
        EXPECT_EQ(s["page"], c.page);
        EXPECT_EQ(s["zoom"], c.zoom);
    }
}

// Dragging with the hand tool ("拖拽", 32820) scrolls the document against the pointer, from
// the second move with the button down on; with the text tool a drag selects and scrolls nothing.
TEST_F(ReadingView, DraggingWithTheHandScrollsTheDocument) {
    const auto g = Record(L"七页", File::Pdf, 7);
    const auto dir = vemo::test::Root();
    vemo::test::WriteFile(dir / "drag.txt", "drag 450 300 430 200\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "drag.txt").c_str(), 1);
    auto text = State(g);
    auto hand = State(g, {"--command", "32820"});
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(text["scroll"], "0");
    EXPECT_EQ(hand["scroll"], "50");  // the move from the middle point (440, 250) to the end
}

// The page-note toggle sits 50 pixels in from the document's right edge and 20 down, with
// its lit button while the column is shown, and toggles the column; a text selected with the
// text tool brings the floating note bar 45 pixels above the release point, whose opacity
// falls with the pointer's distance; the facing layouts have neither.
TEST_F(ReadingView, PageNoteToggleAndFloatingNoteBar) {
    const auto g = Record(L"七页", File::Pdf, 7);
    const auto dir = vemo::test::Root();
    auto s = State(g);
    EXPECT_EQ(s["note_toggle"], "833,20,900081");  // left of the view's scroll bar
    EXPECT_EQ(s["float_bar"], "hidden");
    EXPECT_EQ(s["loading"], "0");
    const auto png = dir / "bars.png";
    s = State(g, {"--command", "32848", "--snap", png.string()});
    EXPECT_EQ(s["note_toggle"], "612,20,900080");  // the reader is 883 x 0.75 wide
    auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    EXPECT_EQ(px[25 * 900 + 615], RGB(63, 150, 230));  // the lit toggle

    struct Case {
        const char* script;
        const char* bar;
    } cases[] = {
        // "Page 1" selected from its left to its right; released at (420, 170).
        {"drag 100 110 420 170\n", "420,125,255"},
        {"drag 100 110 420 170\nmove 420 200\n", "420,125,169"},  // 51 pixels below: 255 - 51 x 255 / 150
        {"drag 100 110 420 170\nmove 420 500\n", "420,125,0"},    // 150 pixels or more away
        {"drag 100 110 420 170\nwheel 420 300 -120\n", "hidden"},  // scrolling hides it
        {"click 450 300\n", "hidden"},                             // no selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        vemo::test::WriteFile(dir / "bar.txt", std::string(c.script) + "close\n");
        setenv("VEMO_UI_SCRIPT", (dir / "bar.txt").c_str(), 1);
        s = State(g, {"--snap", png.string()});
        unsetenv("VEMO_UI_SCRIPT");
        EXPECT_EQ(s["float_bar"], c.bar);
    }
    // The last drawn bar: its ground, the highlight button's yellow mark.
    vemo::test::WriteFile(dir / "bar.txt", "drag 100 110 420 170\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "bar.txt").c_str(), 1);
    State(g, {"--snap", png.string()});
    unsetenv("VEMO_UI_SCRIPT");
    px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    EXPECT_EQ(px[127 * 900 + 425], RGB(255, 255, 255));
    EXPECT_EQ(px[142 * 900 + 548], RGB(250, 220, 60));

    // A click on the toggle hides the column again.
    vemo::test::WriteFile(dir / "bar.txt", "click 622 30\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir / "bar.txt").c_str(), 1);
    s = State(g, {"--command", "32848"});
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(s["note_toggle"], "833,20,900081");
    EXPECT_EQ(State(g, {"--layout", "2"})["note_toggle"], "hidden");
}

// The view's vertical scroll bar spans the document right of the reader and follows the
// reader's scrolling; its arrows, its track and its thumb scroll the reader. A long text file
// gets its text box's bar, which scrolls the text.
TEST_F(ReadingView, TheScrollBarsFollowAndScrollTheirContent) {
    const auto g = Record(L"七页", File::Pdf, 7);
    const auto dir = vemo::test::Root();
    auto bar = [](const std::string& v) {
        std::vector<int> out;
        std::stringstream in(v);
        for (std::string part; std::getline(in, part, ',');) out.push_back(std::stoi(part));
        return out;
    };
    auto s = State(g);
    auto v = bar(s["vscroll"]);
    ASSERT_EQ(v.size(), 4u) << s["vscroll"];
    EXPECT_EQ(v[2], 570);  // the reader's height
    EXPECT_EQ(v[3], 0);
    EXPECT_GT(v[1], 7 * 1000);  // seven pages of about 1,220 pixels
    const int span = v[1] + 1 - v[2];
    struct Case {
        const char* script;
        int scroll;  // -1: the end
    } cases[] = {
        {"click 891 561\n", 32},             // the down arrow: a line
        {"click 891 561\nclick 891 8\n", 0},  // and the up arrow back
        {"click 891 300\n", 570},            // the track below the thumb: a page
        {"key End\n", -1},                   // the reader's own scrolling moves the bar
        {"drag 891 30 891 130\n", -2},       // the thumb, 100 pixels down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Each run starts on page 1: the progress stored by the one before is taken back.
        ASSERT_TRUE(BackToPageOne(g));
        vemo::test::WriteFile(dir / "scroll.txt", std::string("click 450 300\n") + c.script + "close\n");
        setenv("VEMO_UI_SCRIPT", (dir / "scroll.txt").c_str(), 1);
        s = State(g);
        unsetenv("VEMO_UI_SCRIPT");
        v = bar(s["vscroll"]);
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(std::to_string(v[3]), s["scroll"]);
        if (c.scroll >= 0) EXPECT_EQ(v[3], c.scroll);
        if (c.scroll == -1) EXPECT_EQ(s["page"], "7");
        if (c.scroll == -2) EXPECT_NEAR(v[3], 100.0 * span / (570 - 2 * 17 - 570 * 570 / (span + 570)), 40);
    }

    // A text of 200 lines in the text box, and its bar's down arrow.
    std::string lines;
    for (int i = 1; i <= 200; ++i) lines += "第" + std::to_string(i) + "行\r\n";
    const auto t = Record(L"长文本", File::Bytes, 1, "long.txt", lines);
    // (the box 10 pixels in from either side, below the strip with its file's name)
    vemo::test::WriteFile(dir / "scroll.txt", "click 881 561\nclose\n");
    auto before = bar(State(t)["text_vscroll"]);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[3], 0);
    EXPECT_GT(before[1], before[2]);
    setenv("VEMO_UI_SCRIPT", (dir / "scroll.txt").c_str(), 1);
    auto after = bar(State(t)["text_vscroll"]);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(after.size(), 4u);
    EXPECT_GT(after[3], 0);
}

TEST_F(ReadingView, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    // A document in the reader, and a text file in the text box.
    const std::wstring records[] = {Record(L"七页", File::Pdf, 7),
                                    Record(L"文本", File::Bytes, 1, "notes.txt", "第一行\r\n第二行\r\n"),
                                    Record(L"图片", File::Bytes, 1, "scan.bmp", SolidBmp(300, 200, 200, 30, 30))};
    for (const std::wstring& g : records) {
        vemo::test::TempDir dir("reading-xvfb");
        const auto headless = dir.path() / "headless.png";
        State(g, {"--snap", headless.string()});
        const auto shown = dir.path() / "shown";
        std::filesystem::create_directories(shown);
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-views",
                                                      {"--user", U(kUser), "--unit", U(unit), "--open", U(g)},
                                                      "wait 300\nsnap done.png\nwait 600000\n"),
                  0);
        EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "done.png", 900, 600), 0);
        // The screen shows the page, the text or the picture's page: white over most of the view.
        const auto screen = vemo::test::displayed::Rgb(shown / "root.png", 0, 0, 1920, 1080);
        ASSERT_EQ(screen.size(), 1920u * 1080u);
        int white = 0;
        for (uint32_t c : screen) white += c == RGB(255, 255, 255);
        EXPECT_GT(white, 600 * 400);
    }
}

// Records what the notify bus says.
struct BusLog : IZyMoudleNotify {
    BusLog() { IZyMoudle::Instance().AttachNotice(this); }
    ~BusLog() { IZyMoudle::Instance().DetachNotice(this); }
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
        if (auto* t = dynamic_cast<SNotifyTreeLiteraData*>(data.get()))
            lines.push_back(std::to_string(type) + " " + U(t->sVunGuid) + " " + U(t->sUserId) + " [" + U(t->sObjGuid) +
                            "] " + U(t->sLiterGuid));
    }
    std::vector<std::string> lines;
};

bool Has(const std::vector<std::string>& calls, const std::string& line) {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

// The page-note pane follows the reader's page and zoom, takes a quarter of the view as a
// column right of the reader, and is made anew when the document closes; the bus hears which
// record is shown.
TEST_F(ReadingView, ThePageNotePaneFollowsTheReader) {
    const auto g = Record(L"七页", File::Pdf, 7);
    InProcess p;
    BusLog bus;
    {
        CWndContainer host;
        host.Create(p.top, RECT{0, 0, 900, 600});
        host.ShowView(p.Item(eItemLiterature, unit, g).get(), nullptr);
        auto* split = dynamic_cast<View::CViewSplitLiterature*>(host.CurrentView().get());
        ASSERT_NE(split, nullptr);
        View::CViewLiterature& v = split->Reading();
        ASSERT_TRUE(v.IsOpened());
        EXPECT_TRUE(Has(bus.lines, "1 " + U(unit) + " " + U(kUser) + " [] " + U(g))) << bus.lines.size();
        IMarginalia* pane = v.Marginalia();
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(Has(vemolumio_test::RecordedCalls(pane), "AttachReader reader"));
        EXPECT_TRUE(Has(vemolumio_test::RecordedCalls(pane), "SetZoom 109"));
        v.OnPageRequest(3, CLiteratureToolBar::kJumpToPage);
        EXPECT_TRUE(Has(vemolumio_test::RecordedCalls(pane), "SetCurrentPage 3"));

        // The column: fit width over three quarters of the 883 pixels left of the scroll bar, the
        // pane in the last quarter.
        v.ShowNoteColumn(true);
        RECT reader{}, column{};
        GetWindowRect(v.ReaderHost(), &reader);
        GetWindowRect(v.MarginaliaWindow(), &column);
        EXPECT_EQ(reader.right - reader.left, 662);
        EXPECT_EQ(column.left, reader.right);
        EXPECT_EQ(column.right - column.left, 220);
        auto shown = [](HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0; };
        EXPECT_TRUE(shown(v.MarginaliaWindow()));
        EXPECT_TRUE(Has(vemolumio_test::RecordedCalls(pane), "SetZoom 81"));  // (662 - 20) / 793.7
        v.ModifySystemSet(10);
        EXPECT_TRUE(Has(vemolumio_test::RecordedCalls(pane), "ReloadSettings"));
        v.ShowNoteColumn(false);
        EXPECT_FALSE(shown(v.MarginaliaWindow()));

        v.CloseDocument();
        EXPECT_NE(v.Marginalia(), nullptr);
        EXPECT_EQ(vemolumio_test::RecordedCalls(v.Marginalia()), (std::vector<std::string>{"NewObject", "CreateMarginalia",
                                                                        "AttachReader reader", "SetNotifyCallback"}));
    }
}

// The loading animation (the skin's GIF) plays centred above the state text on the view's
// ground, and the next check of the record stops it.
TEST_F(ReadingView, TheLoadingAnimationPlaysAboveTheStateText) {
    const auto g = Record(L"无全文", File::None);
    InProcess p;
    ShowWindow(p.top, SW_SHOWNA);
    {
        CWndContainer host;
        const auto book = p.Item(eItemLiterature, unit, g);
        auto* split = p.Show(host, book);
        ASSERT_NE(split, nullptr);
        View::CViewLiterature& v = split->Reading();
        ASSERT_FALSE(v.IsOpened());
        const HWND anim = v.LoadingWindow();
        ASSERT_NE(anim, nullptr);
        auto shown = [](HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0; };
        EXPECT_FALSE(shown(anim));
        v.ShowLoading(true);
        EXPECT_TRUE(shown(anim));
        RECT rc{};
        GetWindowRect(anim, &rc);
        MapWindowPoints(nullptr, v.GetHwnd(), reinterpret_cast<POINT*>(&rc), 2);
        EXPECT_EQ(rc.left, 380);  // (900 - 140) / 2
        EXPECT_EQ(rc.right - rc.left, 140);
        EXPECT_EQ(rc.bottom - rc.top, 40);
        EXPECT_LT(rc.bottom, 570 / 2 + 30);  // above the text's last line
        RedrawWindow(v.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HDC dc = GetDC(anim);
        // Five dots in a row on the ground, whichever is lit.
        for (int x : {22, 46, 70, 94, 118}) EXPECT_NE(GetPixel(dc, x, 20) & 0xFFFFFF, RGB(0xFB, 0xFB, 0xFB)) << x;
        EXPECT_EQ(GetPixel(dc, 3, 3) & 0xFFFFFF, RGB(0xFB, 0xFB, 0xFB));
        EXPECT_EQ(GetPixel(dc, 34, 20) & 0xFFFFFF, RGB(0xFB, 0xFB, 0xFB));
        ReleaseDC(anim, dc);
        host.ShowView(book.get(), nullptr);  // checked again: stopped
        EXPECT_FALSE(shown(anim));
    }
}

// The catalogue pane shown by its command takes the split view's left side; its entries turn
// the page, closing it gives the side back; the reading state keeps it over leaving the view.
TEST_F(ReadingView, SidePanesAndTheCatalogue) {
    const auto g = Record(L"七页", File::Pdf, 7);
    InProcess p;
    {
        CWndContainer host;
        const auto book = p.Item(eItemLiterature, unit, g);
        auto* split = p.Show(host, book);
        ASSERT_NE(split, nullptr);
        View::CViewLiterature& v = split->Reading();
        ASSERT_TRUE(v.IsOpened());
        auto left = [&] {
            RECT rc{};
            GetWindowRect(v.GetHwnd(), &rc);
            POINT pt{rc.left, rc.top};
            ScreenToClient(split->GetHwnd(), &pt);
            return pt.x;
        };
        EXPECT_EQ(left(), 0);
        SendMessageW(v.GetHwnd(), WM_COMMAND, 32836, 0);  // "文献目录"
        EXPECT_TRUE(v.AnyPaneShown());
        EXPECT_TRUE(v.SidePanes()->IsPaneShown(1));
        EXPECT_EQ(left(), 204);
        v.SidePanes()->NotifyCatalog(4, 2);  // an entry of page 4
        EXPECT_EQ(v.CurrentPage(), 4);

        const auto folder = p.Item(eItemFolder, unit, folderA);
        host.ShowView(folder.get(), nullptr);
        host.ShowView(book.get(), nullptr);
        EXPECT_TRUE(v.SidePanes()->IsPaneShown(1));
        EXPECT_EQ(left(), 204);
        v.SidePanes()->NotifyCatalog(0, 1);  // the pane closed
        EXPECT_FALSE(v.AnyPaneShown());
        EXPECT_EQ(left(), 0);
        EXPECT_EQ(View::g_mapReadState[View::ReadStateKey(g, unit)].bCatalog, 0);
    }
}

// The side pane's bar dragged with the mouse: a ghost bar follows it, the panes move where it
// is let go, within the view, and the width stays through hiding and showing the pane.
TEST_F(ReadingView, TheSidePanesBarIsDraggedWithItsGhost) {
    const auto g = Record(L"七页", File::Pdf, 7);
    InProcess p;
    CWndContainer host;
    auto* split = p.Show(host, p.Item(eItemLiterature, unit, g));
    ASSERT_NE(split, nullptr);
    View::CViewLiterature& v = split->Reading();
    ASSERT_TRUE(v.IsOpened());
    SendMessageW(v.GetHwnd(), WM_COMMAND, 32836, 0);  // "文献目录"
    ASSERT_TRUE(v.SidePanes()->IsPaneShown(1));
    HWND w = split->GetHwnd();
    auto left = [&](HWND child) {
        RECT rc{};
        GetWindowRect(child, &rc);
        POINT pt{rc.left, rc.top};
        ScreenToClient(w, &pt);
        return pt.x;
    };
    auto width = [](HWND child) {
        RECT rc{};
        GetWindowRect(child, &rc);
        return static_cast<int>(rc.right - rc.left);
    };
    EXPECT_EQ(left(v.GetHwnd()), 204);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(201, 300));  // a pixel into the bar
    ASSERT_NE(split->GhostBar(), nullptr);
    EXPECT_TRUE(IsWindowVisible(split->GhostBar()) || !IsWindowVisible(w));
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(321, 300));
    EXPECT_EQ(left(split->GhostBar()), 320);
    EXPECT_EQ(left(v.GetHwnd()), 204);  // the panes stay until the bar is let go
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(321, 300));
    EXPECT_FALSE(IsWindowVisible(split->GhostBar()));
    EXPECT_EQ(split->SidePaneWidth(), 320);
    EXPECT_EQ(width(split->SidePaneWindow()), 320);
    EXPECT_EQ(left(v.GetHwnd()), 324);
    // Hidden and shown again, the pane keeps its width.
    SendMessageW(v.GetHwnd(), WM_COMMAND, 32836, 0);
    EXPECT_EQ(left(v.GetHwnd()), 0);
    SendMessageW(v.GetHwnd(), WM_COMMAND, 32836, 0);
    EXPECT_EQ(left(v.GetHwnd()), 324);
    // Another record's reading view, made now, starts with the width dragged to; the first
    // keeps its own when shown again.
    const auto other = Record(L"另一本", File::Pdf, 3);
    host.ShowView(p.Item(eItemLiterature, unit, other).get(), nullptr);
    auto* second = dynamic_cast<View::CViewSplitLiterature*>(host.CurrentView().get());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, split);
    EXPECT_EQ(second->SidePaneWidth(), 320);
    host.ShowView(p.Item(eItemLiterature, unit, g).get(), nullptr);
    ASSERT_EQ(dynamic_cast<View::CViewSplitLiterature*>(host.CurrentView().get()), split);
    EXPECT_EQ(left(v.GetHwnd()), 324);
    // Dragged past the view's right edge it stops a bar's width short of it; a click beside
    // the bar drags nothing.
    RECT client{};
    GetClientRect(w, &client);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(322, 300));
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5000, 300));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(5000, 300));
    EXPECT_EQ(split->SidePaneWidth(), client.right - 4);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 300));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(100, 300));
    EXPECT_EQ(split->SidePaneWidth(), client.right - 4);
}

// In this process: the view host over the data server, a record shown, left for its folder
// and shown again.
TEST_F(ReadingView, LeavingTheReadingViewKeepsItsStateAndComingBackRestoresIt) {
    const auto g = Record(L"七页", File::Pdf, 7);
    InProcess p;
    HWND top = p.top;
    {
        CWndContainer host;
        host.Create(top, RECT{0, 0, 900, 600});
        auto book = std::make_shared<SItemData>();
        book->nType = eItemLiterature;
        book->sVunGuid = unit;
        book->sObjGuid = g;
        auto folder = std::make_shared<SItemData>();
        folder->nType = eItemFolder;
        folder->sVunGuid = unit;
        folder->sObjGuid = folderA;
        host.ShowView(book.get(), nullptr);
        auto* split = dynamic_cast<View::CViewSplitLiterature*>(host.CurrentView().get());
        ASSERT_NE(split, nullptr);
        View::CViewLiterature& v = split->Reading();
        ASSERT_TRUE(v.IsOpened());
        v.SetZoomMode(3);
        v.Relayout(900, 570);
        v.OnPageRequest(5, CLiteratureToolBar::kJumpToPage);
        EXPECT_EQ(v.CurrentPage(), 5);
        const std::wstring key = View::ReadStateKey(g, unit);
        EXPECT_EQ(View::g_mapReadState.count(key), 0u);

        host.ShowView(folder.get(), nullptr);  // leaving: kept and closed
        EXPECT_FALSE(v.IsOpened());
        ASSERT_EQ(View::g_mapReadState.count(key), 1u);
        EXPECT_EQ(View::g_mapReadState[key].nZoomMode, 3);
        EXPECT_EQ(View::g_mapReadState[key].nZoom, 48);
        EXPECT_EQ(View::g_mapReadState[key].nLayoutMode, 1);
        EXPECT_EQ(View::g_mapReadState[key].nPage, 5);
        std::shared_ptr<SLiteratureRelate> relate;
        ASSERT_EQ(sb().GetLiteratureAppendix(relate, unit, kUser, g, -1), 0);
        EXPECT_EQ(relate->nReadingProgress, 71);  // 5 x 100 / 7, stored on close

        host.ShowView(book.get(), nullptr);  // back: restored
        EXPECT_TRUE(v.IsOpened());
        EXPECT_EQ(v.ZoomMode(), 3);
        EXPECT_EQ(v.ZoomPercent(), 48);
        EXPECT_EQ(v.CurrentPage(), 5);
        // A later zoom change updates the entry; a second close keeps it.
        v.SetZoomMode(1);
        EXPECT_EQ(View::g_mapReadState[key].nZoomMode, 1);
        host.ShowView(folder.get(), nullptr);
        EXPECT_EQ(View::g_mapReadState[key].nZoomMode, 1);
        EXPECT_EQ(View::g_mapReadState[key].nLayoutMode, 1);

        // Another client of the data server gives the record a new file: the server's notice
        // closes the document and shows the record anew with the new file.
        host.ShowView(book.get(), nullptr);
        ASSERT_EQ(v.PageCount(), 7);
        const auto other = vemo::test::Root() / "other.pdf";
        ASSERT_TRUE(pdf::WriteTextPdf(other.string(), 3, pdf::kA4Width, pdf::kA4Height));
        int status = -1;
        const std::string out = vemo::test::ProgramOutput(
            "host-vemolumio-seed",
            {"--user", U(kUser), "--unit", U(unit), "--literature", U(g), "--full-text", other.string()}, &status);
        ASSERT_EQ(status, 0) << out;
        // The server files the path under the unit's folder: the file goes there (before the
        // notice is handled below).
        const size_t at = out.find("\"path\":\"");
        ASSERT_NE(at, std::string::npos) << out;
        std::string filed = out.substr(at + 8, out.find('"', at + 8) - at - 8);
        size_t esc = 0;
        while ((esc = filed.find("\\\\", esc)) != std::string::npos) filed.replace(esc, 2, "/"), ++esc;
        std::replace(filed.begin(), filed.end(), '\\', '/');
        if (filed != other.string()) {
            std::filesystem::create_directories(std::filesystem::path(filed).parent_path());
            ASSERT_TRUE(pdf::WriteTextPdf(filed, 3, pdf::kA4Width, pdf::kA4Height));
        }
        MSG msg;
        const DWORD deadline = GetTickCount() + 20000;
        while (v.PageCount() != 3 && GetTickCount() < deadline) {
            if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT) != WAIT_OBJECT_0) continue;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        EXPECT_EQ(v.PageCount(), 3) << U(v.StateText());
        EXPECT_TRUE(v.IsOpened());
    }
}

// A full text whose first page the library takes seconds to draw (a grey image declared 60000
// pixels square, its data cut short) and whose second page is a blue square.
bool WriteSlowFirstPagePdf(const std::string& path) {
    const std::string slow = "q 500 0 0 700 50 50 cm /Im1 Do Q", square = "0 0 1 rg 100 100 200 200 re f";
    return pdf::WritePdfObjects(
        path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /XObject << /Im1 5 0 R >> >> "
               "/Contents 4 0 R >>",
               "<< /Length " + std::to_string(slow.size()) + " >>\nstream\n" + slow + "\nendstream",
               "<< /Type /XObject /Subtype /Image /Width 60000 /Height 60000 /ColorSpace /DeviceGray /BitsPerComponent 8 "
               "/Length 0 >>\nstream\n\nendstream",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 7 0 R >>",
               "<< /Length " + std::to_string(square.size()) + " >>\nstream\n" + square + "\nendstream"});
}

// In this process: the reading view paints while the reader's worker still draws the slow
// first page, answers its commands meanwhile (the single-page layout, the next page) on its
// window's thread, and the page turned to is drawn without waiting for the slow one.
TEST_F(ReadingView, TheViewAnswersItsCommandsWhileASlowPageIsDrawn) {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"慢页";
    const auto g = SeedFullText(unit, folderA, r, WriteSlowFirstPagePdf);
    InProcess p;
    CWndContainer host;
    auto* split = p.Show(host, p.Item(eItemLiterature, unit, g));
    ASSERT_NE(split, nullptr);
    View::CViewLiterature& v = split->Reading();
    ASSERT_TRUE(v.IsOpened());
    ASSERT_EQ(v.PageCount(), 2);
    ShowWindow(p.top, SW_SHOWNOACTIVATE);
    RedrawWindow(p.top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Painted, and the first page still owed by the worker.
    EXPECT_FALSE(vemo::platform::window::WaitForPendingPaints(0));
    SendMessageW(v.GetHwnd(), WM_COMMAND, 32830, 0);  // "单页"
    SendMessageW(v.GetHwnd(), WM_COMMAND, 32827, 0);  // "下一页"
    EXPECT_EQ(v.CurrentPage(), 2);
    // The second page comes from the worker; the slow one, no longer shown, is dropped.
    RedrawWindow(p.top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(vemo::platform::window::WaitForPendingPaints(20000));
}

}  // namespace

