// The feedback form: sent through the real web-access program (CloudGate of build/bin) to the
// feedback service's double from the frame's test host, with the service's answers, its
// silence and a reply that is not its verdict; the page's checks and events in-process; the
// form drawn headless and on a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Code/VemoLumio/Frame/FeedbackDlg.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/Controls/Clipboard.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/webservice/CloudGateWebDouble.h"

using namespace frame_test;

namespace {

const char kFilled[] =
    "TBName=张三,TBEmail=zs@example.com,TBUnitName=实验室,TBHandPHone=13912345678,TBTitle=主题,TBContent=内容 a&b";

class FeedbackForm : public ::testing::Test {
protected:
    // The web-access program first: the data server's harness holds its mutexes only while
    // none runs.
    void SetUp() override {
        web.Install();
        program = std::make_unique<cloudgate::test::CloudGateProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitReady());
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    }
    void TearDown() override {
        vault.Stop();
        program.reset();
    }
    std::string Host(const std::vector<std::string>& args, int* status) {
        return vemo::test::ProgramOutput("host-vemolumio-frame", args, status);
    }
    std::vector<std::string> Send(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--feedback"};
        args.insert(args.end(), extra.begin(), extra.end());
        int status = -1;
        const std::string out = Host(args, &status);
        EXPECT_EQ(status, 0) << out;
        std::vector<std::string> lines;
        for (const std::string& l : Lines(out))
            if (l.rfind("message ", 0) == 0 || l.rfind("closed=", 0) == 0) lines.push_back(l);
        return lines;
    }
    vemo::test::CloudGateWebDouble web;
    std::unique_ptr<cloudgate::test::CloudGateProgram> program;
    rv::VaultWithSwitchboard vault;
};

}  // namespace

// The service's answers: accepted (0) thanks and closes; refused with its message keeps the
// form; refused without one, or a reply that is not the service's verdict, gives the default
// text. The fields arrive in the record's order, as typed.
TEST_F(FeedbackForm, TheServicesAnswerDecidesWhatTheFormSaysAndWhetherItCloses) {
    const struct {
        const char* reply;
        std::vector<std::string> lines;
    } cases[] = {
        {"<result v=\"0\" msg=\"\"/>", {"message 感谢您对我们提出的宝贵建议，谢谢！", "closed=1"}},
        {"<result v=\"3\" msg=\"提交太频繁\"/>", {"message 提交太频繁", "closed=0"}},
        {"<result v=\"2\"/>", {"message 您的建议发送失败，请确保您的网络正常后重试，谢谢！", "closed=0"}},
        {"<html>502 Bad Gateway</html>", {"message 您的建议发送失败，请确保您的网络正常后重试，谢谢！", "closed=0"}},
    };
    size_t posted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        web.SetFeedbackAnswer(c.reply);
        EXPECT_EQ(Send({"--feedback-fill", kFilled, "--feedback-send"}), c.lines);
        const auto posts = web.RequestsTo("/FeedBack");
        ASSERT_EQ(posts.size(), ++posted);
        EXPECT_EQ(posts.back().body,
                  "<?xml version=\"1.0\"?>\r\n<FeedBack><Name>张三</Name><UnitName>实验室</UnitName>"
                  "<Email>zs@example.com</Email><MobilePhone>13912345678</MobilePhone><Title>主题</Title>"
                  "<Content>内容 a&amp;amp;b</Content><Version>3.3.0.0</Version></FeedBack>");
    }
}

// No answer within the form's reply time-out: the default text, the form stays; the input
// faults stop before anything is sent.
TEST_F(FeedbackForm, SilenceAndInputFaultsKeepTheForm) {
    web.Server().Route("/FeedBack", vemo::test::HttpResponse::Hang());
    EXPECT_EQ(Send({"--feedback-fill", kFilled, "--feedback-send", "--feedback-timeout", "1500"}),
              std::vector<std::string>({"message 您的建议发送失败，请确保您的网络正常后重试，谢谢！", "closed=0"}));
    const size_t afterSilence = web.RequestsTo("/FeedBack").size();
    const struct {
        const char* fill;
        const char* message;
    } faults[] = {
        {"", "邮箱不能为空。"},
        {"TBName=张三", "邮箱不能为空。"},
        {"TBEmail=zs@example", "请输入正确的邮箱地址。"},
        {"TBEmail=zs@example.com,TBHandPHone=150123456789", "请输入正确的联系方式。"},
        {"TBEmail=zs@example.com,TBHandPHone=13912345678", "留言主题不能为空。"},
        {"TBEmail=zs@example.com,TBTitle=主题", "留言内容不能为空。"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.fill);
        EXPECT_EQ(Send({"--feedback-fill", f.fill, "--feedback-send"}),
                  std::vector<std::string>({std::string("message ") + f.message, "closed=0"}));
    }
    EXPECT_EQ(web.RequestsTo("/FeedBack").size(), afterSilence);
}

// The form's picture: the ground picture, the intro in white on its band, the send picture;
// on a display the same.
TEST_F(FeedbackForm, TheFormIsDrawnWithItsPicturesHeadlessAndOnADisplay) {
    const auto dir = vemo::test::Root();
    const auto png = dir / "feedback.png";
    EXPECT_EQ(Send({"--snap", png.string()}), std::vector<std::string>({"closed=0"}));
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 590, 485);
    ASSERT_EQ(px.size(), 590u * 485u);
    auto at = [&](int x, int y) { return px[size_t(y) * 590 + x]; };
    EXPECT_EQ(at(20, 20), RGB(0x3F, 0x7F, 0xC8));    // the band of the ground picture
    EXPECT_EQ(at(20, 300), RGB(0xF4, 0xF8, 0xFD));   // its body
    EXPECT_EQ(at(270, 420), RGB(0x3F, 0x96, 0xE6));  // the send picture
    EXPECT_EQ(at(300, 150), RGB(255, 255, 255));     // the e-mail field
    int white = 0;
    for (int x = 138; x < 500; ++x)
        for (int y = 30; y < 70; ++y) white += at(x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 30);  // the intro's text

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto shown = dir / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-frame", {"--feedback"},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(png, shown / "done.png", 590, 485), 0)
        << vemo::test::ReadFile(shown / "stderr");
}

// The page's own checks, as the page writes them: e-mail (anchored at the start only) and
// telephone numbers; leaving a field checks it; a right click is refused.
TEST(FeedbackPage, ChecksFollowThePagesPatternsAndNoMenuShows) {
    SOwnerWindow window(L"VemoFeedbackTestOwner", 600, 500);
    const HWND owner = window.wnd;
    ASSERT_TRUE(owner);
    {
        FeedBackWnd page;
        ASSERT_TRUE(page.Create(owner, RECT{0, 0, 590, 485}));
        ASSERT_TRUE(page.View());
        EXPECT_EQ(page.View()->Title(), L"联系我们");
        const struct {
            const wchar_t* email;
            bool ok;
        } emails[] = {{L"zs@example.com", true},   {L"z.s-1_x@mail.ex.cn", true}, {L"zs@example", false},
                      {L"@example.com", false},     {L"zs@example.com 其他", true}, {L"zs example.com", false},
                      {L"x zs@example.com", false}};
        for (const auto& e : emails) {
            page.SetValue(L"TBEmail", e.email);
            EXPECT_EQ(page.CheckEmail(e.email), e.ok) << page.Value(L"TBEmail").size();
            EXPECT_EQ(page.View()->ById(L"EmailFalse")->InnerText(), e.ok ? L"" : L"请输入正确的邮箱地址");
        }
        const struct {
            const wchar_t* phone;
            bool ok;
        } phones[] = {{L"13912345678", true},  {L"013912345678", true},  {L"010-12345678", true},
                      {L"0755-1234567-123", true}, {L"15012345678", false}, {L"12345", false},
                      {L"010 12345678", false}, {L"", true},             {L"15712345678", true},
                      {L"0755-1234567-12", false}, {L"18612345678", false}, {L"1391234567", false}};
        for (const auto& p : phones) {
            EXPECT_EQ(page.CheckPhone(p.phone), p.ok) << vemo::text::WideToUtf8(p.phone);
            EXPECT_EQ(page.View()->ById(L"PhoneFalse")->InnerText().empty(), p.ok);
        }
        // Leaving the e-mail field checks it.
        auto* view = page.View();
        page.SetValue(L"TBEmail", L"wrong");
        view->Focus(view->ById(L"TBEmail"));
        view->Focus(view->ById(L"TBTitle"));
        EXPECT_EQ(view->ById(L"EmailFalse")->InnerText(), L"请输入正确的邮箱地址");
        // A right click anywhere is refused; the blank subject counts as given.
        vemo::platform::html::PageEvent menu;
        menu.type = L"contextmenu";
        menu.src = view->ById(L"TBTitle");
        EXPECT_FALSE(view->Raise(menu));
        page.SetValue(L"TBTitle", L"   ");
        EXPECT_EQ(page.Value(L"TBTitle"), L"   ");

        // The editing keys act on the focused field only: copy, cut, paste.
        using vemo::platform::controls::ClipboardText;
        using vemo::platform::controls::SetClipboardText;
        ASSERT_TRUE(SetClipboardText(L"剪贴板"));
        view->Focus(nullptr);
        page.Copy();
        page.Cut();
        EXPECT_EQ(ClipboardText(), L"剪贴板");
        page.SetValue(L"TBTitle", L"主题");
        view->Focus(view->ById(L"TBTitle"));
        page.Copy();
        EXPECT_EQ(ClipboardText(), L"主题");
        page.SetValue(L"TBUnitName", L"实验室");
        view->Focus(view->ById(L"TBUnitName"));
        page.Cut();
        EXPECT_EQ(ClipboardText(), L"实验室");
        EXPECT_EQ(page.Value(L"TBUnitName"), L"");
        view->Focus(view->ById(L"TBName"));
        page.Paste();
        EXPECT_EQ(page.Value(L"TBName"), L"实验室");
    }
}
