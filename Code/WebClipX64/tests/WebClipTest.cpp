// The browser clipper across its real boundaries: registered with vemo-regsvr into the test
// root's registry and read back with vemo-reg; loaded by the browser host host-webclip (another
// process) from its page menu, with a page served over loopback HTTP; the main program played
// by this process (a window "CSimpleFrame" with the property "Vemo Lumio" and a listener on
// the notify port), or absent, when JotPad (a recording double beside a copy of the module)
// is started with the hand-over.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Code/WebClipX64/HandOver.h"
#include "Header/WebClipX64/IGatherNote.h"
#include "Platform/Base/Root.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/DispatchObject.h"
#include "Platform/Com/ObjectSite.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "Platform/Xml/Markup.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextListener.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;

namespace {

constexpr char kNote[] = "保存选中内容为笔记";
constexpr char kPage[] = "保存网页到Vemo Lumio";
const std::string kClsid64 = "{4B2BF075-CB27-4243-98F2-26EC622AE73C}";
const std::string kClsid32 = "{B17C95EC-463D-4D2B-A70E-4B0885B686E0}";

std::string Reg(const std::string& key, bool sub = true) {
    std::vector<std::string> args{"query", key};
    if (sub) args.push_back("/s");
    return ProgramOutput("vemo-reg", args);
}

void Register(const fs::path& module, std::vector<std::string> args = {}) {
    int status = -1;
    args.push_back(module.string());
    ProgramOutput("vemo-regsvr", args, &status);
    ASSERT_EQ(status, 0) << module;
}

// The text without the whitespace the writer puts between elements.
std::string Compact(const std::string& xml) {
    return std::regex_replace(std::regex_replace(xml, std::regex(">\\s+<"), "><"), std::regex("\\s+$"), "");
}

std::string Page(const std::string& titleMarkup, const std::string& body) {
    return "<html><head><title>" + titleMarkup + "</title></head><body>" + body + "</body></html>";
}

// The main program's stand-in: a top-level window of the frame's class, with or without the
// property, and the notify port's listener.
struct FakeMain {
    explicit FakeMain(bool property = true) : listener(vemo::platform::LoopbackPort(9526)) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = L"CSimpleFrame";
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, L"CSimpleFrame", L"Vemo Lumio", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        if (property) SetPropW(window, L"Vemo Lumio", reinterpret_cast<HANDLE>(1));
    }
    ~FakeMain() { DestroyWindow(window); }
    HWND window = nullptr;
    TextListener listener;
};

struct HostRun {
    std::string out;
    int status = -1;
    std::string trace;
};

HostRun RunHost(const std::string& url, const std::vector<std::string>& more) {
    static int n = 0;
    const fs::path trace = vemo::test::Root() / ("trace" + std::to_string(++n) + ".txt");
    setenv("VEMO_HEADLESS", "1", 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    std::vector<std::string> args{"--url", url};
    args.insert(args.end(), more.begin(), more.end());
    HostRun r;
    r.out = ProgramOutput("host-webclip", args, &r.status);
    r.trace = vemo::test::ReadFile(trace);
    unsetenv("VEMO_UI_TRACE");
    return r;
}

// A copy of the module with the JotPad double beside it, registered from there.
fs::path ModuleWithJotPad(const std::string& module = "libWebClipX64.so") {
    const fs::path dir = vemo::test::Root() / "clipper";
    fs::create_directories(dir);
    fs::copy_file(vemo::test::BinDir() / module, dir / module, fs::copy_options::overwrite_existing);
    fs::copy_file(vemo::test::TestBinDir() / "host-webclip-jotpad-double", dir / "JotPad", fs::copy_options::overwrite_existing);
    return dir;
}

// The JotPad double's starts, a line each. The double runs on after the host that started it
// has ended: with `count` given, its lines once that many whole ones are there (or what is
// there after 20 s).
std::vector<std::string> JotPadStarts(size_t count = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        std::vector<std::string> out;
        const std::string text = vemo::test::ReadFile(vemo::test::Root() / "jotpad-double.txt");
        size_t at = 0;
        for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            out.push_back(text.substr(at, end - at));
        if (count == 0 && at < text.size()) out.push_back(text.substr(at));
        if (out.size() >= count || std::chrono::steady_clock::now() >= deadline) return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ClipperLog() {
    std::string all;
    const fs::path dir = vemo::test::Root() / "User/AppData/Roaming/Ostar/Vemo Lumio/Log";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) all += vemo::test::ReadFile(e.path());
    return all;
}

TEST(WebClip, RegistrationWritesTheClassesKeysAndTheMenuEntries) {
    Register(vemo::test::BinDir() / "libWebClipX64.so");
    const std::string lib = (vemo::test::BinDir() / "libWebClipX64.so").string();
    const std::string k = "HKCR\\CLSID\\" + kClsid64;
    EXPECT_EQ(Reg(k), k + "\n  (default)\tREG_SZ\tGatherNoteX64 Class\n" + k + "\\InprocServer32\n  (default)\tREG_SZ\t" +
                          lib + "\n  ThreadingModel\tREG_SZ\tApartment\n" + k +
                          "\\ProgID\n  (default)\tREG_SZ\tWebClipX64.GatherNoteX64.1\n" + k + "\\Programmable\n" + k +
                          "\\TypeLib\n  (default)\tREG_SZ\t{96239B63-9B47-47FE-9AA6-1CB40EE49CE9}\n" + k +
                          "\\VersionIndependentProgID\n  (default)\tREG_SZ\tWebClipX64.GatherNoteX64\n");
    EXPECT_EQ(Reg("HKCR\\WebClipX64.GatherNoteX64"),
              "HKCR\\WebClipX64.GatherNoteX64\n  (default)\tREG_SZ\tGatherNoteX64 Class\nHKCR\\WebClipX64.GatherNoteX64\\CLSID\n"
              "  (default)\tREG_SZ\t" + kClsid64 + "\nHKCR\\WebClipX64.GatherNoteX64\\CurVer\n  (default)\tREG_SZ\t"
              "WebClipX64.GatherNoteX64.1\n");
    EXPECT_NE(Reg("HKCR\\WebClipX64.GatherNoteX64.1").find(kClsid64), std::string::npos);
    EXPECT_EQ(Reg("HKCR\\AppID\\WebClipX64.DLL"),
              "HKCR\\AppID\\WebClipX64.DLL\n  AppID\tREG_SZ\t{CE766608-5944-4B79-B646-CBE20DC67D42}\n");
    EXPECT_EQ(Reg("HKCR\\AppID\\{CE766608-5944-4B79-B646-CBE20DC67D42}"),
              "HKCR\\AppID\\{CE766608-5944-4B79-B646-CBE20DC67D42}\n  (default)\tREG_SZ\tWebClipX64\n");
    EXPECT_NE(Reg("HKCR\\TypeLib\\{96239B63-9B47-47FE-9AA6-1CB40EE49CE9}").find("1.0"), std::string::npos);
    const std::string menu = "HKCU\\Software\\Ostar\\Vemo Lumio\\BrowserMenuExt";
    EXPECT_EQ(Reg(menu), menu + "\n" + menu + "\\" + kPage + "\n  ProgID\tREG_SZ\tWebClipX64.GatherNoteX64\n" +
                             "  Method\tREG_SZ\tSaveWebPageFromIE\n  Contexts\tREG_DWORD\t0x11\n" + menu + "\\" + kNote +
                             "\n  ProgID\tREG_SZ\tWebClipX64.GatherNoteX64\n  Method\tREG_SZ\tCreateNoteFromIE\n"
                             "  Contexts\tREG_DWORD\t0x11\n");
    // None of the other build's identities.
    EXPECT_EQ(Reg("HKCR\\CLSID\\" + kClsid32), "");
    EXPECT_EQ(Reg("HKCR\\WebClip.GatherNote"), "");

    // The other build: its own identities beside the first's.
    Register(vemo::test::BinDir() / "libWebClip.so");
    const std::string k32 = Reg("HKCR\\CLSID\\" + kClsid32);
    EXPECT_NE(k32.find("GatherNote Class"), std::string::npos) << k32;
    EXPECT_NE(k32.find("libWebClip.so"), std::string::npos) << k32;
    EXPECT_NE(k32.find("{2FDAA111-9442-4826-9A27-BDF63A12FB18}"), std::string::npos) << k32;
    EXPECT_NE(Reg("HKCR\\WebClip.GatherNote").find("CurVer\n  (default)\tREG_SZ\tWebClip.GatherNote.1"), std::string::npos);
    EXPECT_NE(Reg("HKCR\\AppID\\WebClip.DLL").find("{A1339DB5-0E01-458E-B0F8-CFEE65E99E62}"), std::string::npos);
    EXPECT_EQ(k32.find("libWebClipX64.so"), std::string::npos);

    // Unregistration takes everything but the AppID and CLSID keys themselves.
    Register(vemo::test::BinDir() / "libWebClip.so", {"/u"});
    Register(vemo::test::BinDir() / "libWebClipX64.so", {"/u"});
    EXPECT_EQ(Reg("HKCR\\CLSID\\" + kClsid64), "");
    EXPECT_EQ(Reg("HKCR\\CLSID\\" + kClsid32), "");
    EXPECT_EQ(Reg("HKCR\\WebClipX64.GatherNoteX64"), "");
    EXPECT_EQ(Reg("HKCR\\WebClipX64.GatherNoteX64.1"), "");
    EXPECT_EQ(Reg("HKCR\\AppID\\WebClipX64.DLL"), "");
    EXPECT_EQ(Reg("HKCR\\AppID\\{CE766608-5944-4B79-B646-CBE20DC67D42}"), "");
    EXPECT_EQ(Reg(menu + "\\" + kNote), "");
    EXPECT_NE(Reg("HKCR\\AppID", false), "");
    EXPECT_NE(Reg("HKCR\\CLSID", false), "");
}

TEST(WebClip, PerUserRegistrationWritesBelowTheUsersClasses) {
    Register(vemo::test::BinDir() / "libWebClipX64.so", {"/i:user"});
    EXPECT_NE(Reg("HKCU\\Software\\Classes\\CLSID\\" + kClsid64).find("InprocServer32"), std::string::npos);
    EXPECT_EQ(Reg("HKLM\\Software\\Classes\\CLSID\\" + kClsid64), "");
    EXPECT_NE(Reg("HKCR\\WebClipX64.GatherNoteX64").find("CurVer"), std::string::npos);
    Register(vemo::test::BinDir() / "libWebClipX64.so", {"/u", "/i:user"});
}

// The titles' table: how each arrives on the notify port (UTF-8, the ANSI code page here).
TEST(WebClip, NoteWithASelectionCopiesItAndSendsTheParamToTheMainProgram) {
    Register(vemo::test::BinDir() / "libWebClipX64.so");
    struct Case {
        std::string titleMarkup, expectedTitle;
    } cases[] = {
        {"A&amp;B&lt;c", "<Title>A&amp;B&lt;c</Title>"},
        {"", "<Title/>"},
        {"中文 “引号” 😀 ]]&gt;", "<Title>中文 “引号” 😀 ]]&gt;</Title>"},
    };
    FakeMain main;
    ASSERT_TRUE(main.listener.ok());
    vemo::test::LoopbackHttpServer web;
    size_t sent = 0;
    for (const Case& c : cases) {
        web.Route("/p.html", vemo::test::HttpResponse::Answer(
                                 200, Page(c.titleMarkup, "<p>before</p><div id=\"x\"><b>Bold</b> 文字</div>"),
                                 "text/html; charset=utf-8"));
        const HostRun r = RunHost(web.Url("/p.html"), {"--select-id", "x", "--menu", kNote, "--dump-clipboard"});
        EXPECT_EQ(r.status, 0) << r.out;
        const auto texts = main.listener.WaitTexts(++sent);
        ASSERT_EQ(texts.size(), sent);
        EXPECT_EQ(Compact(texts.back()), "<Param>" + c.expectedTitle + "<Type>0</Type><Url/></Param>");
        EXPECT_NE(r.out.find("menu " + std::string(kNote) + " done 0x00000000\n"), std::string::npos) << r.out;

        // The clipboard: both formats, and the fragment where the header's offsets say.
        EXPECT_NE(r.out.find("format HTML Format\nformat 13\n"), std::string::npos) << r.out;
        const size_t h = r.out.find("\nhtml ");
        ASSERT_NE(h, std::string::npos);
        std::string html = r.out.substr(h + 6, r.out.find('\n', h + 6) - h - 6);
        html = std::regex_replace(html, std::regex("\\\\r"), "\r");
        html = std::regex_replace(html, std::regex("\\\\n"), "\n");
        auto offset = [&](const std::string& key) {
            const size_t at = html.find(key + ":");
            return at == std::string::npos ? std::string::npos : std::stoul(html.substr(at + key.size() + 1, 10));
        };
        const size_t sf = offset("StartFragment"), ef = offset("EndFragment"), sh = offset("StartHTML"),
                     eh = offset("EndHTML");
        ASSERT_LT(ef, html.size() + 1);
        EXPECT_EQ(html.substr(sf, ef - sf), "<b>Bold</b> 文字");
        EXPECT_EQ(html.substr(sh, 6), "<html>");
        EXPECT_EQ(eh, html.size());
        EXPECT_NE(html.find("SourceURL:" + web.Url("/p.html") + "\r\n"), std::string::npos);

        // The focus window got the copy as an accelerator sends it.
        EXPECT_NE(r.trace.find("focus-message\tWM_KEYDOWN\t0x11\t0x1D0001\n"
                               "focus-message\tWM_KEYDOWN\t0x43\t0x2E0001\n"
                               "focus-message\tWM_COMMAND\t0x1000F\t0x0\n"
                               "focus-message\tWM_KEYUP\t0x11\t0xC01D0001\n"
                               "focus-message\tWM_KEYUP\t0x43\t0xC02E0001\n"),
                  std::string::npos)
            << r.trace;
    }
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
}

TEST(WebClip, PageModeSendsTypeOneAndTheUrlWithoutAskingForASelection) {
    Register(vemo::test::BinDir() / "libWebClipX64.so");
    FakeMain main;
    vemo::test::LoopbackHttpServer web;
    web.Route("/p.html", vemo::test::HttpResponse::Answer(200, Page("Page &lt;1&gt;", "<p>text</p>"), "text/html"));
    const HostRun r = RunHost(web.Url("/p.html"), {"--menu", kPage});
    EXPECT_EQ(r.status, 0) << r.out;
    const auto texts = main.listener.WaitTexts(1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Compact(texts[0]), "<Param><Title>Page &lt;1&gt;</Title><Type>1</Type><Url>" + web.Url("/p.html") +
                                     "</Url></Param>");
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    EXPECT_EQ(r.trace.find("focus-message"), std::string::npos) << r.trace;
}

TEST(WebClip, NoteWithoutASelectionOnlyAsksForOne) {
    ModuleWithJotPad();
    Register(vemo::test::Root() / "clipper" / "libWebClipX64.so");
    vemo::test::LoopbackHttpServer web;
    web.Route("/p.html", vemo::test::HttpResponse::Answer(200, Page("t", "<p id=\"x\">text</p>"), "text/html"));
    {
        FakeMain main;
        const HostRun r = RunHost(web.Url("/p.html"), {"--menu", kNote});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("done 0x00000000"), std::string::npos) << r.out;
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"提示|保存笔记前请先选择网页内容。"});
        // The host has ended: a text would have been written by now.
        EXPECT_TRUE(main.listener.Texts().empty());
    }
    // Without a main program nothing is started either.
    RunHost(web.Url("/p.html"), {"--menu", kNote});
    EXPECT_EQ(vemo::test::TakeMessageBoxes().size(), 1u);
    EXPECT_TRUE(JotPadStarts().empty());
}

// Without a main window JotPad starts from the module's folder with the Param text as its
// whole command line, unchanged; a frame without the property counts as absent.
TEST(WebClip, WithoutAMainWindowJotPadGetsTheParamAsItsRawCommandLine) {
    const fs::path dir = ModuleWithJotPad();
    Register(dir / "libWebClipX64.so");
    FakeMain frameWithoutProperty(false);
    vemo::test::LoopbackHttpServer web;
    const std::string title = "say \"hi\" 😀 \\\"", titleMarkup = "say &quot;hi&quot; 😀 \\&quot;";
    web.Route("/p.html", vemo::test::HttpResponse::Answer(200, Page(titleMarkup, "<div id=\"x\">sel</div>"), "text/html"));
    RunHost(web.Url("/p.html"), {"--menu", kPage});
    RunHost(web.Url("/p.html"), {"--select-id", "x", "--menu", kNote});
    const auto starts = JotPadStarts(2);
    ASSERT_EQ(starts.size(), 2u);
    const std::string program = vemo::text::WideToUtf8(vemo::platform::QuoteArgument((dir / "JotPad").wstring())) + " ";
    auto escaped = [](const std::wstring& w) {
        std::string out;
        for (char c : vemo::text::WideToUtf8(w)) {
            if (c == '\\') out += "\\\\";
            else if (c == '\r') out += "\\r";
            else if (c == '\n') out += "\\n";
            else out += c;
        }
        return out;
    };
    const std::wstring wideTitle = vemo::text::Utf8ToWide(title);
    EXPECT_EQ(starts[0], "raw " + program + escaped(webclip::ParamText(wideTitle, 1, vemo::text::Utf8ToWide(web.Url("/p.html")))));
    EXPECT_EQ(starts[1], "raw " + program + escaped(webclip::ParamText(wideTitle, 0, L"")));
    EXPECT_TRUE(frameWithoutProperty.listener.Texts().empty());
    EXPECT_NE(ClipperLog().find("JotPad路径:" + dir.string() + "\\JotPad.exe"), std::string::npos) << ClipperLog();
}

// The build with the other browser's identities behaves the same: its own entries' class,
// the main program's port, or JotPad from its own folder (found by its own module name).
TEST(WebClip, TheOtherBrowsersBuildHandsOverTheSame) {
    const fs::path dir = ModuleWithJotPad("libWebClip.so");
    Register(dir / "libWebClip.so");
    EXPECT_NE(Reg("HKCU\\Software\\Ostar\\Vemo Lumio\\BrowserMenuExt").find("ProgID\tREG_SZ\tWebClip.GatherNote\n"),
              std::string::npos);
    vemo::test::LoopbackHttpServer web;
    web.Route("/p.html", vemo::test::HttpResponse::Answer(200, Page("t&amp;", "<div id=\"x\">s</div>"), "text/html"));
    {
        FakeMain main;
        RunHost(web.Url("/p.html"), {"--select-id", "x", "--menu", kNote});
        const auto texts = main.listener.WaitTexts(1);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(Compact(texts[0]), "<Param><Title>t&amp;</Title><Type>0</Type><Url/></Param>");
    }
    RunHost(web.Url("/p.html"), {"--menu", kPage});
    const auto starts = JotPadStarts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find((dir / "JotPad").string()), std::string::npos) << starts[0];
    EXPECT_NE(starts[0].find("<Type>1</Type>"), std::string::npos) << starts[0];
    EXPECT_NE(ClipperLog().find("JotPad路径:" + dir.string() + "\\JotPad.exe"), std::string::npos) << ClipperLog();
}

// A port that refuses, and one that accepts and never reads: the call still ends with S_OK,
// nothing is started and no box shows.
TEST(WebClip, AMainProgramThatDoesNotListenOrReadLeavesTheCallQuiet) {
    const fs::path dir = ModuleWithJotPad();
    Register(dir / "libWebClipX64.so");
    vemo::test::LoopbackHttpServer web;
    web.Route("/p.html", vemo::test::HttpResponse::Answer(200, Page("t", "<p>x</p>"), "text/html"));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = L"CSimpleFrame";
    RegisterClassExW(&wc);
    HWND frame = CreateWindowExW(0, L"CSimpleFrame", L"Vemo Lumio", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    SetPropW(frame, L"Vemo Lumio", reinterpret_cast<HANDLE>(1));
    // Nobody listens.
    HostRun r = RunHost(web.Url("/p.html"), {"--menu", kPage});
    EXPECT_NE(r.out.find("done 0x00000000"), std::string::npos) << r.out;
    // A listener that accepts and never reads nor closes.
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        SOCKET listen = socket(AF_INET, SOCK_STREAM, 0);
        SOCKADDR_IN a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<WORD>(vemo::platform::LoopbackPort(9526)));
        a.sin_addr.S_un.S_addr = htonl(0x7f000001);
        ASSERT_EQ(bind(listen, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)), 0);
        ASSERT_EQ(::listen(listen, 4), 0);
        SOCKET held = INVALID_SOCKET;
        std::thread accepting([&] { held = accept(listen, nullptr, nullptr); });
        r = RunHost(web.Url("/p.html"), {"--menu", kPage});
        EXPECT_NE(r.out.find("done 0x00000000"), std::string::npos) << r.out;
        accepting.join();
        closesocket(held);
        closesocket(listen);
        WSACleanup();
    }
    DestroyWindow(frame);
    EXPECT_TRUE(JotPadStarts().empty());
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
}

// A title of 1 MB: whole on the port; cut to fit JotPad's command line, which still starts.
TEST(WebClip, AHugeTitleGoesWholeToThePortAndCutToJotPad) {
    const fs::path dir = ModuleWithJotPad();
    Register(dir / "libWebClipX64.so");
    vemo::test::LoopbackHttpServer web;
    web.Route("/p.html", vemo::test::HttpResponse::Answer(200, Page(std::string(1 << 20, 'T'), "<p>x</p>"), "text/html"));
    {
        FakeMain main;
        RunHost(web.Url("/p.html"), {"--menu", kPage});
        const auto texts = main.listener.WaitTexts(1);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("<Title>" + std::string(1 << 20, 'T') + "</Title>"), std::string::npos);
    }
    RunHost(web.Url("/p.html"), {"--menu", kPage});
    const auto starts = JotPadStarts(1);
    ASSERT_EQ(starts.size(), 1u);
    const std::string program = vemo::text::WideToUtf8(vemo::platform::QuoteArgument((dir / "JotPad").wstring())) + " ";
    const size_t at = starts[0].find(program);
    ASSERT_NE(at, std::string::npos);
    std::string param = starts[0].substr(at + program.size());
    param = std::regex_replace(param, std::regex("\\\\r\\\\n"), "\r\n");
    EXPECT_LE(vemo::text::Utf8ToWide(param).size(), webclip::kMaxParamChars);
    EXPECT_GT(vemo::text::Utf8ToWide(param).size(), webclip::kMaxParamChars - 100);
    EXPECT_NE(param.find("<Type>1</Type>"), std::string::npos);
    EXPECT_NE(param.find("<Url>" + web.Url("/p.html") + "</Url>"), std::string::npos);
}

// The text the class writes, for untrusted titles and URLs: escaped, without what XML cannot
// hold, and cut to the cap for JotPad's command line.
TEST(WebClip, ParamTextEscapesCleansAndCapsUntrustedTexts) {
    struct Case {
        std::wstring title, url;
        int type;
        std::wstring expected;
    } cases[] = {
        {L"A&B<c>", L"", 0, L"<Param><Title>A&amp;B&lt;c&gt;</Title><Type>0</Type><Url/></Param>"},
        {std::wstring(L"a\0b\x01", 4) + L"]]>", L"javascript:alert(1)", 1,
         L"<Param><Title>ab]]&gt;</Title><Type>1</Type><Url>javascript:alert(1)</Url></Param>"},
        {L"x\xD800y\xDC00z\xD83D\xDE00", L"", 0, L"<Param><Title>x\xFFFDy\xFFFDz\xD83D\xDE00</Title><Type>0</Type><Url/></Param>"},
    };
    for (const Case& c : cases) {
        const std::wstring text = webclip::ParamText(c.title, c.type, c.url);
        EXPECT_EQ(vemo::text::Utf8ToWide(Compact(vemo::text::WideToUtf8(text))), c.expected);
        CMarkup back;
        ASSERT_TRUE(back.SetDoc(text));
    }
    // A title of 1 MB: the whole of it on the port; cut to the cap on the command line, where
    // the written text still reads back with the Type and URL.
    const std::wstring big(1 << 20, L'&');
    EXPECT_GT(webclip::ParamText(big, 0, L"").size(), size_t{1} << 20);
    for (const std::wstring& url : {std::wstring(L"http://h/"), std::wstring(100 * 1024, L'u')}) {
        const std::wstring capped = webclip::CappedParamText(big + L"\xD83D\xDE00", 1, url);
        EXPECT_LE(capped.size(), webclip::kMaxParamChars);
        EXPECT_GT(capped.size(), webclip::kMaxParamChars - 10);
        CMarkup back;
        ASSERT_TRUE(back.SetDoc(capped));
        ASSERT_TRUE(back.FindElem(L"Param"));
        ASSERT_TRUE(back.FindChildElem(L"Type"));
        EXPECT_EQ(back.GetChildData(), L"1");
    }
    EXPECT_EQ(webclip::CappedParamText(L"short", 0, L""), webclip::ParamText(L"short", 0, L""));
}

// The page menu as a user opens it: a right click lists the registered entries of the
// context (both entries over the page), the keys choose one, and the chosen entry runs.
TEST(WebClip, TheViewsContextMenuListsTheEntriesAndRunsTheChosenOne) {
    Register(vemo::test::BinDir() / "libWebClipX64.so");
    FakeMain main;
    vemo::test::LoopbackHttpServer web;
    web.Route("/p.html", vemo::test::HttpResponse::Answer(200, Page("Menu page", "<p>text</p>"), "text/html"));
    const fs::path script = vemo::test::Root() / "menu.txt";
    vemo::test::WriteFile(script, "click 200 150 right\nkey Down\nkey Return\nclose\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    const HostRun r = RunHost(web.Url("/p.html"), {});
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(r.status, 0) << r.out;
    const auto texts = main.listener.WaitTexts(1);
    ASSERT_EQ(texts.size(), 1u) << r.trace;
    EXPECT_EQ(Compact(texts[0]), "<Param><Title>Menu page</Title><Type>1</Type><Url>" + web.Url("/p.html") + "</Url></Param>");
}

// On a display the page menu is the web view's own, with the entries after the engine's
// items: chosen with the keys, the last one (the note entry) hands the selection over.
TEST(WebClip, TheWebViewsContextMenuOffersTheEntries) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or import missing";
    Register(vemo::test::BinDir() / "libWebClipX64.so");
    FakeMain main;
    vemo::test::LoopbackHttpServer web;
    web.Route("/p.html", vemo::test::HttpResponse::Answer(200, Page("Shown page", "<div id=\"x\">selected words</div>"),
                                                          "text/html"));
    const fs::path dir = vemo::test::Root() / "shown";
    fs::create_directories(dir);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-webclip",
                                                   {"--url", web.Url("/p.html"), "--select-id", "x"},
                                                   "click 60 20 right\nkey Up\nkey Return\nsnap done.png\nwait 600000\n"),
              0);
    const auto texts = main.listener.WaitTexts(1);
    ASSERT_EQ(texts.size(), 1u) << vemo::test::ReadFile(dir / "trace.txt") << vemo::test::ReadFile(dir / "stderr");
    EXPECT_EQ(Compact(texts[0]), "<Param><Title>Shown page</Title><Type>0</Type><Url/></Param>");
}

// A document object without IHTMLDocument2, and none: S_FALSE, nothing handed over.
TEST(WebClip, CallsWithoutADocumentAnswerSFalse) {
    Register(vemo::test::BinDir() / "libWebClipX64.so");
    FakeMain main;
    IDispatch* clipper = nullptr;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"WebClipX64.GatherNoteX64", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IGatherNoteX64,
                               reinterpret_cast<void**>(&clipper)),
              S_OK);
    auto* other = new vemo::platform::com::DispatchObject<IDispatch>(IID_IDispatch);
    auto* note = static_cast<IGatherNoteX64*>(clipper);
    EXPECT_EQ(note->CreateNoteFromIE(nullptr), S_FALSE);
    EXPECT_EQ(note->SaveWebPageFromIE(nullptr), S_FALSE);
    EXPECT_EQ(note->CreateNoteFromIE(other), S_FALSE);
    EXPECT_EQ(note->SaveWebPageFromIE(other), S_FALSE);
    // Through IDispatch by DISPID as a script calls it.
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_DISPATCH;
    arg.pdispVal = other;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(clipper->Invoke(DISPID_SAVEWEBPAGEFROMIE, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              S_FALSE);
    // IObjectWithSite in its standard form.
    IObjectWithSite* site = nullptr;
    ASSERT_EQ(clipper->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&site)), S_OK);
    void* got = nullptr;
    EXPECT_EQ(site->GetSite(IID_IDispatch, &got), E_FAIL);
    EXPECT_EQ(site->SetSite(other), S_OK);
    EXPECT_EQ(site->GetSite(IID_IDispatch, &got), S_OK);
    EXPECT_EQ(got, static_cast<void*>(other));
    static_cast<IUnknown*>(got)->Release();
    EXPECT_EQ(site->SetSite(nullptr), S_OK);
    site->Release();
    other->Release();
    clipper->Release();
    EXPECT_TRUE(main.listener.Texts().empty());
}

}  // namespace
