// JotPad against the real data server: started as the clipper starts it (its whole command
// line handed over raw), its dialogs driven headless by UI scripts (their texts dumped, their
// pixels read from snapshots), the record it saved read back by this process, a second client
// of the data server; and shown once under Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace fs = std::filesystem;
namespace rv = recordvault_test;

namespace {

const std::wstring kUser = L"clipper";

class JotPadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        sb = vault.get();
        SetSyncroName(kUser);
        unit = rv::SeedUnit(*sb, kUser, L"剪藏单元");
        folder = rv::SeedFolder(*sb, kUser, unit, unit, L"网页");
    }
    void TearDown() override {
        sb = nullptr;
        vault.Stop();
        if (HasFailure()) std::cerr << vemo::test::ReadFile(vault.OutputFile());
    }

    // Starts JotPad with `parameters` after its quoted path as the whole command line (as the
    // shell start of the clipper hands it over) and a UI script; its exit code.
    int Run(const std::wstring& parameters, const std::string& script) {
        const fs::path dir = vemo::test::Root() / ("run" + std::to_string(++m_runs));
        fs::create_directories(dir);
        vemo::test::WriteFile(dir / "script.txt", script);
        setenv("VEMO_HEADLESS", "1", 1);
        setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
        const std::wstring program = (vemo::test::BinDir() / "JotPad").wstring();
        std::wstring line = vemo::platform::QuoteArgument(program) + L" " + parameters;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                            dir.wstring().c_str(), &si, &pi);
        unsetenv("VEMO_UI_SCRIPT");
        if (!started) return -1;
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        m_dir = dir;
        return static_cast<int>(code);
    }
    std::string Dumped(const std::string& name) { return vemo::test::ReadFile(m_dir / name); }

    rv::VaultWithSwitchboard vault;
    ISwitchboard* sb = nullptr;
    std::wstring unit, folder;
    fs::path m_dir;
    int m_runs = 0;
};

// A point of the save-page dialog (template 229, 311 x 234 dialog units, drawn at 7/4 pixels a
// unit headless) in its client area.
std::string Click(int dluX, int dluY) {
    return "click " + std::to_string(dluX * 7 / 4) + " " + std::to_string(dluY * 7 / 4) + "\n";
}

// Type 1: the dialog preset with the title and URL (their texts and pixels), then the address
// saved into the chosen folder and read back by this client.
TEST_F(JotPadTest, PageRequestShowsTheSavePageDialogPresetAndSavesTheAddress) {
    const std::wstring param = L"<Param>\r\n<Title>A&amp;B &lt;网页&gt;</Title>\r\n<Type>1</Type>\r\n"
                               L"<Url>http://example.org/a?b=1&amp;c=2</Url>\r\n</Param>\r\n";
    EXPECT_EQ(Run(param, "snap page.png\ndump 1003 title.txt\ndump 1004 url.txt\nclose\n"), 0);
    EXPECT_EQ(Dumped("title.txt"), "A&B <网页>");
    EXPECT_EQ(Dumped("url.txt"), "http://example.org/a?b=1&c=2");
    // Drawn: the URL's ink on the "来源" line and the title's in its edit box (template units
    // 46,18 251x9 and 46,33 251x14), nothing of either below the options group.
    const fs::path png = m_dir / "page.png";
    auto ink = [&](int x, int y, int w, int h) {
        int n = 0;
        for (uint32_t c : vemo::test::displayed::Rgb(png, x * 7 / 4, y * 7 / 4, w * 7 / 4, h * 7 / 4))
            if ((c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && ((c >> 16) & 0xFF) < 100) ++n;
        return n;
    };
    EXPECT_GT(ink(46, 18, 120, 9), 60);
    EXPECT_GT(ink(46, 35, 60, 10), 40);
    EXPECT_EQ(ink(180, 18, 110, 9), 0);  // the URL is short: the rest of its line is empty

    // "仅保存网址", the unit opened, its folder chosen, "确定": the record is the data server's.
    const std::string save = Click(142, 59) + Click(22, 114) + Click(60, 125) + "answer IDOK\n" + Click(225, 221);
    EXPECT_EQ(Run(param, save), 0);
    RecordList<SLiteratureInfo> filed;
    ASSERT_EQ(sb->GetLiteratureOfCategory(filed, unit, kUser, folder, -1, -1), 0);
    ASSERT_EQ(filed.size(), 1u) << vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_EQ(filed[0]->sTitle, L"A&B <网页>");
    EXPECT_EQ(filed[0]->sLink, L"http://example.org/a?b=1&c=2");
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"提示|保存网页资料成功"});
}

// The same dialog on a display, as the headless picture shows it.
TEST_F(JotPadTest, PageRequestDialogShownOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or import missing";
    const std::wstring param = L"<Param><Title>显示的网页</Title><Type>1</Type><Url>http://example.org/shown</Url></Param>";
    EXPECT_EQ(Run(param, "snap page.png\nclose\n"), 0);
    const fs::path headless = m_dir / "page.png";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  shown, vemo::test::BinDir() / "JotPad",
                  {"<Param><Title>显示的网页</Title><Type>1</Type><Url>http://example.org/shown</Url></Param>"},
                  "snap done.png\nwait 600000\n"),
              0);
    // The dialog's options group (title, source and choice lines) is drawn as headless.
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "done.png", 544, 130), 0);
    // On the screen (its rows above the title's edit box, where the display's caret blinks).
    EXPECT_GE(vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 50).first, 0);
}

// Every command line that is no page request of the clipper's runs the note path: without a
// selection on this process's clipboard the capture asks for one, and JotPad ends with 0; a
// page request needs Type exactly "1".
TEST_F(JotPadTest, CommandLinesThatAreNoPageRequestRunTheNotePath) {
    const std::wstring cases[] = {
        L"",
        L"not xml at all",
        L"<Param><Title>t</Title><Type>0</Type><Url/></Param>",
        L"<Param><Title>t</Title><Type>1 </Type><Url>http://h/</Url></Param>",
        L"<Param><Title>t</Title><Type>01</Type><Url>http://h/</Url></Param>",
        L"<Outer><Param><Type>1</Type></Param></Outer>",
        L"<Param><Type>1</Type></Param><Param><Type>1</Type></Param>",
        L"<Param><Type>1</Type>",
        L"<!DOCTYPE Param [<!ENTITY one \"1\">]><Param><Type>&one;</Type></Param>",
    };
    for (const std::wstring& line : cases) {
        EXPECT_EQ(Run(line, "answer IDOK\n"), 0) << vemo::text::WideToUtf8(line);
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"提示|请先选择需要添加的笔记内容"})
            << vemo::text::WideToUtf8(line);
    }
    RecordList<SLiteratureInfo> filed;
    ASSERT_EQ(sb->GetLiteratureOfCategory(filed, unit, kUser, folder, -1, -1), 0);
    EXPECT_TRUE(filed.empty());
}

// On the display: the clipper in the browser host, without a main program, starts JotPad,
// whose note window takes the selection from the display's clipboard (served by the host's
// process); saved, the note holds the selected markup.
TEST_F(JotPadTest, NoteRequestOnTheDisplayTakesTheSelectionTheClipperCopied) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or import missing";
    int status = -1;
    vemo::test::ProgramOutput("vemo-regsvr", {(vemo::test::BinDir() / "libWebClipX64.so").string()}, &status);
    ASSERT_EQ(status, 0);
    vemo::test::LoopbackHttpServer web;
    web.Route("/p.html", vemo::test::HttpResponse::Answer(
                             200, "<html><head><title>剪藏</title></head><body><p>before</p><div id=\"x\"><b>Bold</b> 选中的文字</div></body></html>",
                             "text/html; charset=utf-8"));
    const fs::path dir = vemo::test::Root() / "displayed";
    fs::create_directories(dir);
    // The note window as it opens, then "确定" (the success box answered) once the screen is taken.
    vemo::test::WriteFile(dir / "jotpad.txt", "snap note.png\nsnap done.png\nwait 1000\nanswer IDOK\nclick 328 202\n");
    const std::string saved =
        "n=0; while ! grep -q 添加笔记到学习单元成功 \"$VEMO_ROOT/messagebox.log\" 2>/dev/null && [ $n -lt 600 ]; do "
        "sleep 0.05; n=$((n+1)); done";
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-webclip",
                                                   {"--url", web.Url("/p.html"), "--select-id", "x", "--menu",
                                                    "保存选中内容为笔记", "--stay", "--child-script",
                                                    (dir / "jotpad.txt").string()},
                                                   "", saved),
              0);
    const std::string trace = vemo::test::ReadFile(dir / "trace.txt");
    EXPECT_NE(trace.find("\tCUIWindow\t保存笔记\t"), std::string::npos) << trace << vemo::test::ReadFile(dir / "stderr");
    // Drawn: the title line holds the selection's first characters, the source line the page.
    EXPECT_GT(vemo::test::displayed::DarkPixels(dir / "note.png", 90, 12, 250, 34), 60);
    EXPECT_GT(vemo::test::displayed::DarkPixels(dir / "note.png", 80, 52, 260, 70), 60);
    EXPECT_GT(vemo::test::displayed::DarkPixels(dir / "root.png"), 500);

    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb->GetNoteInfoByTime(notes, unit, kUser, L"0000-01-01 00:00:00", L"9999-12-31 23:59:59", -1), 0);
    ASSERT_EQ(notes.size(), 1u) << vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_NE(notes[0]->sHtmlContent.find(L"<b>Bold</b> 选中的文字"), std::wstring::npos)
        << vemo::text::WideToUtf8(notes[0]->sHtmlContent);
    EXPECT_EQ(notes[0]->sTitle, L"Bold 选中的文字");
    EXPECT_EQ(notes[0]->sNoteSource, vemo::text::Utf8ToWide(web.Url("/p.html")));
}

}  // namespace
