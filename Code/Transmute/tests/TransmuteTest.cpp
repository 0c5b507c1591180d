// The Transmute program as the main program starts it (no arguments), headless, driven by
// VEMO_UI_SCRIPT (the file dialog and the folder browser answered by "answer") and watched
// through VEMO_UI_TRACE, the dumps of its controls and its snapshots; the converter component
// registered in the test root, converting through the word processor stand-in it starts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "Code/Transmute/TransmuteDlg.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ReadFile;

namespace {

// Dialog units of the template (281 x 77, 9-point "MS Shell Dlg") to pixels of the surface.
constexpr double kX = 492.0 / 281.0, kY = 144.0 / 77.0;
int Px(double du) { return static_cast<int>(du * kX + 0.5); }
int Py(double du) { return static_cast<int>(du * kY + 0.5); }
// The buttons' centres.
std::string Click(int left) { return "click " + std::to_string(Px(left + 25)) + " " + std::to_string(Py(63)) + "\n"; }
const std::string kSelect = Click(110), kConvertTo = Click(167);

std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The program from a folder of this test's own: the main program's tests end the converters
// started from build/bin by name, which must not reach these.
fs::path Program() {
    const fs::path dir = vemo::test::Root() / "bin";
    fs::create_directories(dir);
    if (!fs::exists(dir / "Transmute")) fs::create_hard_link(vemo::test::BinDir() / "Transmute", dir / "Transmute");
    return dir / "Transmute";
}

class TransmuteDialog : public ::testing::Test {
protected:
    vemo::test::TempDir work{"transmute"};
    fs::path Work(const std::string& name) { return work.path() / name; }

    void SetUp() override {
        ASSERT_EQ(vemo::test::ProgramOutput("vemo-regsvr", {(vemo::test::BinDir() / "libFolio.so").string()}),
                  "DllRegisterServer 0x00000000\n");
        ASSERT_EQ(vemo::test::RunProgram("wordhost", {"-RegServer"}), 0);
    }
    // Runs the program with the script; its exit status.
    int Run(const std::string& script) {
        vemo::test::WriteFile(Work("script.txt"), script);
        fs::remove(Work("trace.txt"));
        const std::string command = "cd " + Quoted(work.str()) +
                                    " && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt timeout 120 " +
                                    Quoted(Program().string()) + " 2>stderr";
        return vemo::test::RunProgram("/bin/sh", {"-c", command});
    }
    std::string Trace() { return ReadFile(Work("trace.txt")); }
    std::string Dumped(const std::string& name) { return ReadFile(Work(name)); }
    // A document chosen, then a folder, then converted; the texts of 1001 and 1005 dumped.
    std::string Convert(const fs::path& document, const fs::path& folder, const std::string& tag) {
        return "answer " + document.string() + "\n" + kSelect + "answer " + folder.string() + "\n" + kConvertTo +
               "dump 1001 " + tag + "-text.txt\ndump 1005 " + tag + "-reasons.txt\nsnap " + tag + ".png\n";
    }
    bool Drawn(const fs::path& png, int x, int y, int w, int h) {
        const auto face = vemo::test::displayed::Rgb(png, 0, 0, 1, 1);
        const auto px = vemo::test::displayed::Rgb(png, x, y, w, h);
        if (face.empty()) return false;
        for (uint32_t c : px)
            if (c != face[0]) return true;
        return false;
    }
    fs::path Docx(const std::string& name, const std::string& text) {
        const fs::path p = Work(name);
        EXPECT_EQ(vemo::test::RunProgram("host-wordctl", {"new", p.string(), "--text", text}), 0);
        return p;
    }
};

TEST_F(TransmuteDialog, OpensWithItsButtonsAndTheReasonsHidden) {
    ASSERT_EQ(Run("snap d.png\ndump 1001 text.txt\nclose\n"), 0);
    EXPECT_NE(Trace().find("\t#32770\t格式转换\t"), std::string::npos) << Trace();
    EXPECT_EQ(Dumped("text.txt"), "");
    const fs::path png = Work("d.png");
    struct Part {
        const char* what;
        int x, y, w, h;
    } parts[] = {{"选择文档", 110, 56, 50, 14}, {"转换至...", 167, 56, 50, 14}, {"取消", 224, 56, 50, 14}};
    for (const Part& p : parts) EXPECT_TRUE(Drawn(png, Px(p.x), Py(p.y), Px(p.w), Py(p.h))) << p.what;
    // The hidden reasons and the space left of the buttons are the dialog's face.
    EXPECT_FALSE(Drawn(png, Px(7), Py(26), Px(267), Py(26))) << "错误提示 is hidden";
    EXPECT_FALSE(Drawn(png, Px(7), Py(56), Px(95), Py(14)));
}

TEST_F(TransmuteDialog, ConvertsAndNamesEachNewTargetAfterTheLast) {
    const fs::path doc = Docx("a.docx", "Converted by the front end\n前端转换");
    const fs::path out = Work("out");
    fs::create_directories(out);
    ASSERT_EQ(Run(Convert(doc, out, "one") + Convert(doc, out, "two") + Convert(doc, out, "three") + "close\n"), 0)
        << ReadFile(Work("stderr"));
    EXPECT_EQ(Dumped("one-text.txt"), "文件转换成功,请选择下一个文件进行转换");
    EXPECT_EQ(Dumped("three-text.txt"), "文件转换成功,请选择下一个文件进行转换");
    for (const char* name : {"a.docx.pdf", "a.docx.pdf-转换.pdf", "a.docx.pdf-转换-转换.pdf"})
        EXPECT_TRUE(fs::exists(out / name)) << name;
    // The buttons are enabled again and the success text is shown.
    EXPECT_TRUE(Drawn(Work("three.png"), Px(7), Py(7), Px(200), Py(14)));
    EXPECT_NE(Trace().find("filedialog\tfolder\t请选择输出目录：\t"), std::string::npos) << Trace();
    EXPECT_NE(Trace().find("filedialog\topen\t选择要转换格式的文档\t"), std::string::npos) << Trace();
}

// While the conversion runs (a word processor the user runs holds it with a prompt that closes
// by itself), the box says so and the three buttons are greyed, as this test reads them from
// its own process; the success text follows with the buttons enabled again (read by the
// script's "state" lines).
TEST_F(TransmuteDialog, TellsThatItConvertsWhileTheConversionRunsWithItsButtonsGreyed) {
    const fs::path doc = Docx("slow.docx", "Slow");
    const fs::path out = Work("out");
    fs::create_directories(out);
    vemo::test::ChildProcess user((vemo::test::BinDir() / "WINWORD.EXE").string(), {"--automation"},
                                  {{{"VEMO_WORD_PROMPT", "请稍候"}, {"VEMO_WORD_PROMPT_MS", "3000"}}});
    const fs::path classObject = vemo::test::Root() / "com" / "classes" / "{000209FF-0000-0000-C000-000000000046}.sock";
    auto until = [](std::chrono::seconds limit, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };
    ASSERT_TRUE(until(std::chrono::seconds(30), [&] { return fs::exists(classObject); }));
    vemo::test::WriteFile(Work("script.txt"), "answer " + doc.string() + "\n" + kSelect + "answer " + out.string() + "\n" +
                                                  kConvertTo + "dump 1001 " + Work("done.txt").string() + "\n" +
                                                  "state 1003 " + Work("select.txt").string() + "\nstate 1002 " +
                                                  Work("convert.txt").string() + "\nstate 1004 " +
                                                  Work("cancel.txt").string() + "\nclose\n");
    vemo::test::ChildProcess dialog(Program().string(), {},
                                    {{{"VEMO_HEADLESS", "1"}, {"VEMO_UI_SCRIPT", Work("script.txt").string()}}});
    HWND shown = nullptr;
    EXPECT_TRUE(until(std::chrono::seconds(30), [&shown] {
        shown = FindWindowW(nullptr, L"格式转换");
        return shown && vemo::platform::window::DescendantHasText(shown, L"文件转换中...");
    }));
    for (const wchar_t* button : {L"选择文档", L"转换至...", L"取消"})
        EXPECT_EQ(vemo::platform::window::DescendantEnabled(shown, button), 0) << "greyed while converting";
    EXPECT_EQ(vemo::platform::window::DescendantEnabled(shown, L"没有这个按钮"), -1);
    EXPECT_EQ(dialog.Wait(), 0);
    EXPECT_EQ(Dumped("done.txt"), "文件转换成功,请选择下一个文件进行转换");
    for (const char* state : {"select.txt", "convert.txt", "cancel.txt"}) EXPECT_EQ(Dumped(state), "enabled\n") << state;
    user.Kill();
}

// What the dialog tells for each refusal and failure.
TEST_F(TransmuteDialog, RefusalsAndFailuresAreTold) {
    const fs::path out = Work("out");
    fs::create_directories(out);
    vemo::test::WriteFile(Work("a.zip"), "zip");
    vemo::test::WriteFile(Work("s.xlsx"), "not converted: no spreadsheet application is registered");
    vemo::test::WriteFile(Work("old.doc"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, '\0'));
    // A drive root first, then a folder before any document was chosen.
    const std::string script = "answer C:\\\n" + kConvertTo + "answer " + out.string() + "\n" + kConvertTo +
                               Convert(Work("a.zip"), out, "zip") + Convert(Work("s.xlsx"), out, "xlsx") +
                               Convert(Work("old.doc"), out, "doc") + "close\n";
    ASSERT_EQ(Run(script), 0) << ReadFile(Work("stderr"));
    const std::string trace = Trace();
    const auto root = trace.find("提示\t选中的是磁盘根目录。"), missing = trace.find("格式转换\t源文件不存在。"),
               unsupported = trace.find("格式转换\t文件格式无法转换，仅支持word、ppt、excel、txt和html类型的文件转换。");
    EXPECT_NE(root, std::string::npos) << trace;
    EXPECT_NE(missing, std::string::npos) << trace;
    EXPECT_NE(unsupported, std::string::npos) << trace;
    EXPECT_LT(root, missing);
    EXPECT_LT(missing, unsupported);
    EXPECT_EQ(Dumped("xlsx-text.txt"), "文件转换失败");
    EXPECT_EQ(Dumped("xlsx-reasons.txt"), "1、Excel版本低于2007");
    EXPECT_EQ(Dumped("doc-text.txt"), "文件转换失败");
    EXPECT_EQ(Dumped("doc-reasons.txt"), "未知错误，具体原因请查看“工具>>环境检测报告”。");
    EXPECT_TRUE(Drawn(Work("doc.png"), Px(7), Py(26), Px(267), Py(26))) << "the reasons are shown";
    EXPECT_FALSE(fs::exists(out / "old.doc.pdf"));
}

// Without the component the dialog tells so when it opens and again for a conversion, and
// stays usable.
TEST_F(TransmuteDialog, WithoutTheComponentNothingIsQueued) {
    ASSERT_EQ(vemo::test::RunProgram("vemo-regsvr", {"/u", (vemo::test::BinDir() / "libFolio.so").string()}), 0);
    const fs::path doc = Docx("a.docx", "Never converted");
    const fs::path out = Work("out");
    fs::create_directories(out);
    ASSERT_EQ(Run(Convert(doc, out, "none") + "close\n"), 0);
    const std::string trace = Trace();
    const auto first = trace.find("提示\t转换文件组件创建失败，请修复后重试。");
    ASSERT_NE(first, std::string::npos) << trace;
    EXPECT_NE(trace.find("提示\t转换文件组件创建失败，请修复后重试。", first + 1), std::string::npos) << trace;
    EXPECT_EQ(Dumped("none-text.txt"), doc.string());
    EXPECT_TRUE(fs::is_empty(out));
}

TEST(TransmuteTexts, ReasonsInTheirOrderAndTheTargetNames) {
    using vemo::transmute::ReasonsOf;
    const ULONG flags[] = {0x30, 0x00, 0xFF, 0x08, 0x80};
    EXPECT_EQ(ReasonsOf(&flags[0]), L"1、Excel版本低于20072、Word版本低于2007");
    EXPECT_EQ(ReasonsOf(&flags[1]), L"未知错误，具体原因请查看“工具>>环境检测报告”。");
    EXPECT_EQ(ReasonsOf(nullptr), L"未知错误，具体原因请查看“工具>>环境检测报告”。");
    EXPECT_EQ(ReasonsOf(&flags[2]),
              L"1、Excel版本低于20072、PowerPoint版本低于20073、Word版本低于20074、没有安装转换插件5、没有安装PowerPoint"
              L"6、没有安装Excel7、没有安装Word8、安装了NoteExpress的插件");
    EXPECT_EQ(ReasonsOf(&flags[3]), L"1、没有安装转换插件");
    EXPECT_EQ(ReasonsOf(&flags[4]), L"1、安装了NoteExpress的插件");
    using vemo::transmute::IsSupportedDocument;
    for (const wchar_t* yes : {L"/a/b.DOCX", L"x.mhtml", L"x.Txt", L"x.pptx", L"x.xls", L"x.htm"})
        EXPECT_TRUE(IsSupportedDocument(yes));
    for (const wchar_t* no : {L"x.zip", L"x", L"x.pdf", L"x.docx.bak"}) EXPECT_FALSE(IsSupportedDocument(no));
}

TEST(TransmuteDisplayed, TheDialogShowsOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "no xvfb-run or import here";
    vemo::test::TempDir dir{"transdisp"};
    vemo::test::ProgramOutput("vemo-regsvr", {(vemo::test::BinDir() / "libFolio.so").string()});
    vemo::test::displayed::RunDisplayed(dir.path(), Program(), {}, "snap done.png\nwait 600000\n");
    EXPECT_NE(ReadFile(dir.path() / "trace.txt").find("格式转换"), std::string::npos) << ReadFile(dir.path() / "stderr");
    const auto [x, y] = vemo::test::displayed::FindPicture(dir.path() / "root.png", dir.path() / "done.png", 60);
    EXPECT_GE(x, 0) << "the dialog's picture is not on the screen";
}

}  // namespace
