// The shell services: the clipboard's formats, dropped files and drag and drop, file and
// folder dialogs answered by a UI script, tray icons shared by the processes of a root and
// the shell's opener, in process and through host-shellprobe.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/DisplayClipboard.h"
#include "Platform/Controls/DragDrop.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Controls/Tray.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ReadFile;
using vemo::test::WriteFile;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// host-shellprobe headless with a UI script (none when empty); its standard output.
std::string Probe(const std::vector<std::string>& args, const std::string& script = "", int* status = nullptr) {
    const fs::path file = vemo::test::Root() / ("script-" + std::to_string(std::rand()) + ".txt");
    if (!script.empty()) {
        WriteFile(file, script);
        setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
    }
    setenv("VEMO_HEADLESS", "1", 1);
    std::string out = vemo::test::ProgramOutput("host-shellprobe", args, status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_HEADLESS");
    return out;
}

HGLOBAL Block(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty()) std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

std::string DropBlock(DWORD offset, BOOL wide, const std::string& names) {
    DROPFILES head{offset, POINT{3, 4}, FALSE, wide};
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    return bytes + names;
}

std::string WideBytes(const std::wstring& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(wchar_t));
}

// A drop target that records what it was told.
class RecordingTarget final : public IDropTarget {
public:
    explicit RecordingTarget(DWORD answer) : answer_(answer) {}
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT DragEnter(IDataObject*, DWORD keys, POINTL pt, DWORD* effect) override {
        calls.push_back("enter " + std::to_string(keys) + " " + std::to_string(pt.x) + "," + std::to_string(pt.y));
        *effect &= answer_;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
        calls.push_back("over");
        *effect &= answer_;
        return S_OK;
    }
    HRESULT DragLeave() override {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC f{CF_HDROP, nullptr, 1, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        std::string names;
        if (data->GetData(&f, &m) == S_OK) {
            auto drop = static_cast<HDROP>(m.hGlobal);
            const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < n; ++i) {
                WCHAR name[MAX_PATH];
                DragQueryFileW(drop, i, name, MAX_PATH);
                names += " " + vemo::text::WideToUtf8(name);
            }
            ReleaseStgMedium(&m);
        }
        calls.push_back("drop" + names);
        *effect &= answer_;
        return S_OK;
    }
    std::vector<std::string> calls;
    ULONG refs = 1;

private:
    DWORD answer_;
};

HWND MakeWindow(DWORD exStyle = 0) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ShellServicesTestWindow";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowExW(exStyle, L"ShellServicesTestWindow", L"test", WS_POPUP, 10, 10, 200, 150, nullptr, nullptr,
                           nullptr, nullptr);
}

}  // namespace

TEST(Clipboard, TextFilesAndRegisteredFormatsRoundTrip) {
    using namespace vemo::platform::controls;
    const DWORD seq = GetClipboardSequenceNumber();
    ASSERT_TRUE(SetClipboardText(L"中文 text"));
    EXPECT_GT(GetClipboardSequenceNumber(), seq);
    EXPECT_EQ(ClipboardText(), L"中文 text");
    // The other text formats are made from it, in the ANSI code page (UTF-8 here).
    ASSERT_TRUE(OpenClipboard(nullptr));
    const char* ansi = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
    ASSERT_NE(ansi, nullptr);
    EXPECT_STREQ(ansi, "中文 text");
    GlobalUnlock(GetClipboardData(CF_TEXT));
    EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_UNICODETEXT));
    EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(CountClipboardFormats(), 3);
    EXPECT_TRUE(CloseClipboard());

    // Files as CF_HDROP.
    ASSERT_TRUE(SetClipboardFiles({L"/a/x.ris", L"/a/文献.bib"}));
    EXPECT_EQ(ClipboardFiles(), (std::vector<std::wstring>{L"/a/x.ris", L"/a/文献.bib"}));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));

    // The registered format: one id with the window messages' table, its name, its bytes.
    const UINT f = RegisterClipboardFormatW(L"VemoClipbrdData");
    EXPECT_GE(f, 0xC000u);
    EXPECT_EQ(f, RegisterWindowMessageW(L"vemoclipbrddata"));
    WCHAR name[8];
    EXPECT_EQ(GetClipboardFormatNameW(f, name, 8), 7);
    EXPECT_STREQ(name, L"VemoCli");
    EXPECT_EQ(GetClipboardFormatNameW(CF_TEXT, name, 8), 0);
    const std::wstring xml = L"<CopyItem/>";
    ASSERT_TRUE(SetClipboardBytes(f, std::string(reinterpret_cast<const char*>(xml.c_str()), (xml.size() + 1) * sizeof(wchar_t))));
    std::string bytes;
    ASSERT_TRUE(ClipboardBytes(f, &bytes));
    EXPECT_EQ(bytes.size(), (xml.size() + 1) * sizeof(wchar_t));
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(bytes.data()), xml.c_str());
    // A format of no bytes stays one of no bytes.
    ASSERT_TRUE(SetClipboardBytes(f, ""));
    ASSERT_TRUE(ClipboardBytes(f, &bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(Clipboard, OneOpenerAtATime) {
    HWND owner = MakeWindow();
    ASSERT_TRUE(OpenClipboard(owner));
    bool other = true;
    DWORD error = 0;
    std::thread([&] {
        other = OpenClipboard(nullptr);
        error = GetLastError();
    }).join();
    EXPECT_FALSE(other);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetOpenClipboardWindow(), owner);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), owner);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);  // no delayed rendering
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // not open
    std::thread([&] { other = OpenClipboard(nullptr) && CloseClipboard(); }).join();
    EXPECT_TRUE(other);
    DestroyWindow(owner);
}

// A GDI bitmap is the clipboard's once set: handed out as it is, deleted when replaced or
// emptied (and never offered as text).
TEST(Clipboard, ABitmapBelongsToTheClipboard) {
    HBITMAP first = CreateBitmap(64, 48, 1, 32, nullptr), second = CreateBitmap(8, 8, 1, 32, nullptr);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(CF_BITMAP, first), first);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), first);
    BITMAP info{};
    ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BITMAP));
    GetObjectW(first, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 64);
    EXPECT_EQ(info.bmHeight, 48);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, second), second);
    EXPECT_EQ(GetObjectType(first), 0u);  // the replaced one is gone
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_EQ(GetObjectType(second), 0u);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
}

// On a display, probes of their own processes hand text, a registered format and files to
// each other through the display's clipboard; a setter keeps its data until another takes it.
TEST(Clipboard, DisplayedProcessesExchangeTextFormatsAndFiles) {
    if (!vemo::test::displayed::OnPath("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const fs::path dir = vemo::test::Root() / "displayed";
    fs::create_directories(dir);
    const std::string probe = (vemo::test::TestBinDir() / "host-shellprobe").string();
    // Each setter runs until it has said "owner"; the next setter takes the clipboard from it.
    WriteFile(dir / "run.sh",
              "cd '" + dir.string() + "'\n"
              "unset VEMO_HEADLESS VEMO_UI_SCRIPT\n"
              "P='" + probe + "'\n"
              "owned() { for i in $(seq 1 300); do grep -q owner \"$1\" && return 0; sleep 0.05; done; return 1; }\n"
              "\"$P\" clip-set-text '中文 text' > set1 & A=$!; owned set1\n"
              "\"$P\" clip-get-text > text; echo $? >> text\n"
              "\"$P\" clip-set-format VemoClipbrdData 3c00410000 > set2 & B=$!; owned set2\n"
              "wait $A; echo $? >> set1\n"
              "\"$P\" clip-get-format VemoClipbrdData > format; echo $? >> format\n"
              "\"$P\" clip-set-files /a/x.ris '/a/文 献.bib' > set3 & C=$!; owned set3\n"
              "wait $B\n"
              "\"$P\" clip-get-files > files; echo $? >> files\n"
              "\"$P\" clip-get-text > none; echo $? >> none\n"
              "kill $C; wait $C; exit 0\n");
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/timeout", {"120", "/bin/sh", "-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir / "run.sh").string() + "'", "1280x1024x24")}), 0);
    EXPECT_EQ(ReadFile(dir / "text"), "中文 text\n0\n");
    EXPECT_EQ(ReadFile(dir / "set1"), "owner\n0\n");  // ended when the next setter took over
    EXPECT_EQ(ReadFile(dir / "format"), "3c00410000\n0\n");
    EXPECT_EQ(ReadFile(dir / "files"), "/a/x.ris\n/a/文 献.bib\n0\n");
    EXPECT_EQ(ReadFile(dir / "none"), "1\n");  // files only: no text
}

// Another program on the display (xclip) reads the text our process set, and we read its.
TEST(Clipboard, AnotherProgramExchangesTextThroughTheDisplay) {
    if (!vemo::test::displayed::OnPath("xvfb-run") || !vemo::test::displayed::OnPath("xclip"))
        GTEST_SKIP() << "no xvfb-run or xclip";
    vemo::test::TempDir dir;
    const std::string probe = (vemo::test::TestBinDir() / "host-shellprobe").string();
    WriteFile(dir.path() / "run.sh",
              "cd '" + dir.path().string() + "'\n"
              "unset VEMO_HEADLESS VEMO_UI_SCRIPT\n"
              "'" + probe + "' clip-set-text '中文 text' > set & A=$!\n"
              "n=0; until grep -q owner set || [ $n -ge 600 ]; do sleep 0.05; n=$((n+1)); done\n"
              "xclip -selection clipboard -o > ours\n"
              "printf 'from xclip 文' | xclip -selection clipboard -i >/dev/null 2>&1\n"
              "wait $A\n"
              "'" + probe + "' clip-get-text > theirs; echo $? >> theirs\n");
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/timeout", {"60", "/bin/sh", "-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir.path() / "run.sh").string() + "'", "1280x1024x24")}), 0);
    EXPECT_EQ(ReadFile(dir.path() / "ours"), "中文 text");
    EXPECT_EQ(ReadFile(dir.path() / "theirs"), "from xclip 文\n0\n");
}

// Every text target another program may offer alone is read by what it says its bytes are:
// UTF8_STRING and utf-8 as they stand, a charset of text/plain by that charset, text/plain
// alone (no charset of its own) as UTF-8 when it is UTF-8 and else as Latin-1, STRING as
// Latin-1, TEXT as its owner answers it, COMPOUND_TEXT by the display's conversion.
TEST(Clipboard, AnotherProgramsTextTargetsAreReadByTheirCharsets) {
    if (!vemo::test::displayed::OnPath("Xvfb") || !vemo::test::displayed::OnPath("xclip"))
        GTEST_SKIP() << "no Xvfb or xclip";
    vemo::test::TempDir dir;
    const std::string probe = (vemo::test::TestBinDir() / "host-shellprobe").string();
    struct Case {
        const char* target;
        std::string bytes;
        std::string read;  // UTF-8
    } cases[] = {
        {"UTF8_STRING", "粘贴 UTF8", "粘贴 UTF8"},
        {"text/plain;charset=utf-8", "粘贴 plain", "粘贴 plain"},
        {"text/plain", "PLAIN粘贴", "PLAIN粘贴"},
        {"text/plain", "caf\xE9", "café"},
        {"text/plain;charset=GBK", "\xB9\xFA\xBC\xD2 gbk", "国家 gbk"},
        {"text/plain;charset=\"gb18030\"", "\xB9\xFA 18030", "国 18030"},
        {"STRING", "caf\xE9 string", "café string"},
        {"TEXT", "ascii text", "ascii text"},
        {"COMPOUND_TEXT", "compound", "compound"},
    };
    std::string run = "cd '" + dir.path().string() + "'\nunset VEMO_HEADLESS VEMO_UI_SCRIPT\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i);
        WriteFile(dir.path() / ("in" + n), cases[i].bytes);
        // The probe reads once xclip offers the target (it serves the clipboard from a child).
        run += "xclip -selection clipboard -t '" + std::string(cases[i].target) + "' -i in" + n + " >/dev/null 2>&1\n"
               "k=0; until xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -qxF '" + cases[i].target +
               "' || [ $k -ge 200 ]; do sleep 0.05; k=$((k+1)); done\n'" + probe + "' clip-get-text > out" + n + "\n";
    }
    WriteFile(dir.path() / "run.sh", run);
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/timeout", {"60", "/bin/sh", "-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir.path() / "run.sh").string() + "'", "640x480x24")}), 0);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ReadFile(dir.path() / ("out" + std::to_string(i))), cases[i].read + "\n") << cases[i].target << " " << i;
}

TEST(Clipboard, TextTargetsRankAndDecodeWithoutADisplay) {
    using vemo::platform::controls::detail::TextOfTarget;
    using vemo::platform::controls::detail::TextTargetRank;
    std::vector<int> ranks;
    for (const char* t : {"UTF8_STRING", "text/plain;charset=UTF-8", "text/plain; charset=gbk", "text/plain", "STRING", "TEXT",
                          "COMPOUND_TEXT", "text/html", "TARGETS", "text/plainx"})
        ranks.push_back(TextTargetRank(t));
    EXPECT_EQ(ranks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, -1, -1, -1}));
    std::string out = "kept";
    EXPECT_FALSE(TextOfTarget("text/plain;charset=no-such-set", "abc", &out));
    EXPECT_FALSE(TextOfTarget("COMPOUND_TEXT", "abc", &out));
    EXPECT_EQ(out, "kept");
    // Broken UTF-8 where UTF-8 is promised becomes replacement characters, never raw bytes.
    ASSERT_TRUE(TextOfTarget("UTF8_STRING", "a\xFF", &out));
    EXPECT_EQ(out, "a\xEF\xBF\xBD");
    ASSERT_TRUE(TextOfTarget("TEXT", "\xE5\x9B\xBD", &out));
    EXPECT_EQ(out, "国");
}

// "HTML Format" reaches the display's other programs as text/html (its fragment), and their
// text/html comes back as "HTML Format" in the CF_HTML layout.
TEST(Clipboard, HtmlFormatTravelsAsTextHtml) {
    if (!vemo::test::displayed::OnPath("xvfb-run") || !vemo::test::displayed::OnPath("xclip"))
        GTEST_SKIP() << "no xvfb-run or xclip";
    vemo::test::TempDir dir;
    const std::string probe = (vemo::test::TestBinDir() / "host-shellprobe").string();
    const std::string data = vemo::platform::controls::ClipboardHtmlOf("<b>粗</b> text", "http://h/p");
    std::string hex;
    for (unsigned char c : data) {
        static const char* digits = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    WriteFile(dir.path() / "theirs.html", "<i>斜</i> from xclip");
    WriteFile(dir.path() / "run.sh",
              "cd '" + dir.path().string() + "'\n"
              "unset VEMO_HEADLESS VEMO_UI_SCRIPT\n"
              "'" + probe + "' clip-set-format 'HTML Format' " + hex + " > set & A=$!\n"
              "n=0; until grep -q owner set || [ $n -ge 600 ]; do sleep 0.05; n=$((n+1)); done\n"
              "xclip -selection clipboard -t text/html -o > ours\n"
              "xclip -selection clipboard -t text/html -i theirs.html >/dev/null 2>&1\n"
              "wait $A\n"
              "'" + probe + "' clip-get-format 'HTML Format' > theirs; echo $? >> theirs\n");
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/timeout", {"60", "/bin/sh", "-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir.path() / "run.sh").string() + "'", "1280x1024x24")}), 0);
    EXPECT_EQ(ReadFile(dir.path() / "ours"), "<b>粗</b> text");
    const std::string theirs = ReadFile(dir.path() / "theirs");
    ASSERT_GT(theirs.size(), 3u) << theirs;
    std::string bytes;
    for (size_t i = 0; i + 1 < theirs.size() && theirs[i] != '\n'; i += 2)
        bytes += static_cast<char>(std::stoi(theirs.substr(i, 2), nullptr, 16));
    std::string fragment;
    ASSERT_TRUE(vemo::platform::controls::ClipboardHtmlFragment(bytes, &fragment)) << bytes;
    EXPECT_EQ(fragment, "<i>斜</i> from xclip");
    EXPECT_EQ(theirs.substr(theirs.size() - 2), "0\n");
}

TEST(Clipboard, UriListsGiveOnlyFilePaths) {
    using vemo::platform::controls::detail::FileUriOf;
    using vemo::platform::controls::detail::PathsOfUriList;
    EXPECT_EQ(PathsOfUriList("# comment\r\nfile:///a/x%20y.ris\r\nhttp://example.org/a\r\nfile://localhost/b\n"
                             "file://host/c\nfile:///bad%2\nfile:///nul%00x\nfile:///%E6%96%87\nfile:///d%zz\n"),
              (std::vector<std::string>{"/a/x y.ris", "/b", "/文"}));
    EXPECT_EQ(FileUriOf("/a/文 b&c.ris"), "file:///a/%E6%96%87%20b%26c.ris");
    EXPECT_EQ(PathsOfUriList(FileUriOf("/a/文 b&c.ris")), (std::vector<std::string>{"/a/文 b&c.ris"}));
}

TEST(DroppedFiles, BlocksAreReadWithinTheirBytes) {
    const std::wstring two = std::wstring(L"/a/x.ris") + L'\0' + L"/a/y.bib" + L'\0' + L'\0';
    struct Case {
        const char* what;
        std::string block;
        std::vector<std::wstring> names;
    } cases[] = {
        {"two wide names", DropBlock(sizeof(DROPFILES), TRUE, WideBytes(two)), {L"/a/x.ris", L"/a/y.bib"}},
        {"ANSI names", DropBlock(sizeof(DROPFILES), FALSE, std::string("/a/x\0/b/中\0\0", 13)), {L"/a/x", L"/b/中"}},
        {"offset past the end", DropBlock(4000, TRUE, WideBytes(two)), {}},
        {"offset inside the header", DropBlock(4, TRUE, WideBytes(two)), {}},
        {"last name without its end", DropBlock(sizeof(DROPFILES), TRUE, WideBytes(std::wstring(L"/a/x") + L'\0' + L"/a/y")), {L"/a/x"}},
        {"a cut character", DropBlock(sizeof(DROPFILES), TRUE, WideBytes(L"/a") + "\x41\x00"), {}},
        {"no names", DropBlock(sizeof(DROPFILES), TRUE, WideBytes(std::wstring(1, L'\0'))), {}},
        {"shorter than the header", std::string(8, '\0'), {}},
    };
    for (const auto& c : cases) {
        auto drop = static_cast<HDROP>(Block(c.block));
        EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), c.names.size()) << c.what;
        for (UINT i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(DragQueryFileW(drop, i, nullptr, 0), c.names[i].size()) << c.what;
            WCHAR name[4];
            EXPECT_EQ(DragQueryFileW(drop, i, name, 4), std::min<UINT>(3, c.names[i].size())) << c.what;
            EXPECT_EQ(std::wstring(name), c.names[i].substr(0, 3)) << c.what;
        }
        EXPECT_EQ(DragQueryFileW(drop, static_cast<UINT>(c.names.size()), nullptr, 0), 0u) << c.what;
        DragFinish(drop);
    }
    POINT pt{};
    auto drop = vemo::platform::controls::MakeDropFiles({L"/a"}, POINT{5, 6}, FALSE);
    EXPECT_TRUE(DragQueryPoint(drop, &pt));
    EXPECT_EQ(pt.x, 5);
    EXPECT_EQ(pt.y, 6);
    DragFinish(drop);
}

TEST(DragDrop, InjectedFileDropsReachTargetsOrWindowsThatAcceptFiles) {
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    HWND window = MakeWindow();
    ShowWindow(window, SW_SHOW);
    RecordingTarget target(DROPEFFECT_COPY);
    ASSERT_EQ(RegisterDragDrop(window, &target), S_OK);
    EXPECT_EQ(RegisterDragDrop(window, &target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(vemo::platform::ole::DropTargetOf(window), &target);
    IDataObject* files = vemo::platform::ole::CreateFileDataObject({L"/a/x.ris", L"/a/文献.bib"});
    POINT screen{20, 30};
    ClientToScreen(window, &screen);
    EXPECT_EQ(vemo::platform::ole::InjectDrop(window, POINT{20, 30}, files, MK_LBUTTON), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter 1 " + std::to_string(screen.x) + "," + std::to_string(screen.y),
                                                      "over", "drop /a/x.ris /a/文献.bib"}));

    // A target that takes nothing is left, not dropped on.
    RecordingTarget refusing(DROPEFFECT_NONE);
    EXPECT_EQ(RevokeDragDrop(window), S_OK);
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(target.refs, 1u);
    ASSERT_EQ(RegisterDragDrop(window, &refusing), S_OK);
    EXPECT_EQ(vemo::platform::ole::InjectDrop(window, POINT{1, 1}, files, MK_LBUTTON), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(refusing.calls.back(), "leave");
    RevokeDragDrop(window);

    // Without a target, a window that accepts files gets WM_DROPFILES with its own block.
    DragAcceptFiles(window, TRUE);
    EXPECT_EQ(vemo::platform::ole::InjectDrop(window, POINT{7, 8}, files, MK_LBUTTON), static_cast<DWORD>(DROPEFFECT_COPY));
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, window, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    auto drop = reinterpret_cast<HDROP>(m.wParam);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    POINT pt{};
    EXPECT_TRUE(DragQueryPoint(drop, &pt));
    EXPECT_EQ(pt.x, 7);
    EXPECT_EQ(pt.y, 8);
    DragFinish(drop);
    files->Release();
    DestroyWindow(window);
    OleUninitialize();
}

// A window that draws its drag image: the helper's bitmap filled with 30,120,200, the pointer
// at 4,6 in it.
LRESULT CALLBACK DragImageWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    static const UINT kGetDragImage = RegisterWindowMessageW(L"ShellGetDragImage");
    if (m != kGetDragImage) return DefWindowProcW(h, m, w, l);
    auto* image = reinterpret_cast<SHDRAGIMAGE*>(l);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, image->hbmpDragImage);
    RECT r{0, 0, image->sizeDragImage.cx, image->sizeDragImage.cy};
    HBRUSH b = CreateSolidBrush(RGB(30, 120, 200));
    FillRect(dc, &r, b);
    DeleteObject(b);
    SelectObject(dc, old);
    DeleteDC(dc);
    image->ptOffset = POINT{4, 6};
    return 1;
}

// The colour of a bitmap's pixel.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

TEST(DragDrop, DragImageHelperKeepsTheImagesOfItsDataObjects) {
    IDragSourceHelper* source = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                               reinterpret_cast<void**>(&source)),
              S_OK);
    IDataObject* data = vemo::platform::ole::CreateFileDataObject({L"/a/x.ris"});
    SHDRAGIMAGE kept{};
    EXPECT_FALSE(vemo::platform::ole::DragImageOf(data, &kept));

    // A window draws the image in the bitmap it is given; the window's width (at most 256)
    // by 20.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DragImageWindowProc;
    wc.lpszClassName = L"ShellServicesDragImageWindow";
    RegisterClassExW(&wc);
    HWND drawing = CreateWindowExW(0, wc.lpszClassName, L"image", WS_POPUP, 0, 0, 90, 40, nullptr, nullptr, nullptr, nullptr);
    POINT at{5, 5};
    ASSERT_EQ(source->InitializeFromWindow(drawing, &at, data), S_OK);
    ASSERT_TRUE(vemo::platform::ole::DragImageOf(data, &kept));
    EXPECT_EQ(kept.sizeDragImage.cx, 90);
    EXPECT_EQ(kept.sizeDragImage.cy, 20);
    EXPECT_EQ(kept.ptOffset.x, 4);
    EXPECT_EQ(kept.ptOffset.y, 6);
    EXPECT_EQ(kept.crColorKey, static_cast<COLORREF>(CLR_NONE));
    EXPECT_EQ(PixelOf(kept.hbmpDragImage, 0, 0), RGB(30, 120, 200));
    EXPECT_EQ(PixelOf(kept.hbmpDragImage, 89, 19), RGB(30, 120, 200));

    // A window that does not answer gives no image (the one kept stays); a caller's bitmap
    // becomes the helper's and replaces it.
    HWND silent = MakeWindow();
    EXPECT_EQ(source->InitializeFromWindow(silent, &at, data), E_FAIL);
    EXPECT_EQ(source->InitializeFromWindow(nullptr, &at, data), E_FAIL);
    EXPECT_EQ(source->InitializeFromWindow(drawing, &at, nullptr), E_INVALIDARG);
    HDC screen = GetDC(nullptr);
    SHDRAGIMAGE image{{16, 12}, {2, 3}, CreateCompatibleBitmap(screen, 16, 12), RGB(255, 0, 255)};
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(source->InitializeFromBitmap(&image, data), S_OK);
    EXPECT_EQ(image.hbmpDragImage, nullptr);  // the helper's now
    ASSERT_TRUE(vemo::platform::ole::DragImageOf(data, &kept));
    EXPECT_EQ(kept.sizeDragImage.cx, 16);
    EXPECT_EQ(kept.ptOffset.y, 3);
    EXPECT_EQ(kept.crColorKey, RGB(255, 0, 255));
    EXPECT_EQ(source->InitializeFromBitmap(&image, data), E_INVALIDARG);  // no bitmap

    // The target side's calls are taken.
    IDropTargetHelper* target = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_IDropTargetHelper, reinterpret_cast<void**>(&target)), S_OK);
    POINT pt{5, 5};
    EXPECT_EQ(target->DragEnter(nullptr, data, &pt, DROPEFFECT_COPY), S_OK);
    EXPECT_EQ(target->DragOver(&pt, DROPEFFECT_COPY), S_OK);
    EXPECT_EQ(target->Drop(data, &pt, DROPEFFECT_COPY), S_OK);
    EXPECT_EQ(target->DragOver(nullptr, DROPEFFECT_COPY), E_INVALIDARG);
    target->Release();

    // The image goes with the helper; the data object lives on until its holders let it go.
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_FALSE(vemo::platform::ole::DragImageOf(data, &kept));
    EXPECT_EQ(data->Release(), 0u);
    DestroyWindow(drawing);
    DestroyWindow(silent);
}

TEST(DragDrop, ScriptedDragFromTheListToTheTree) {
    // The list pane lies at 10..140, the tree pane at 160..290 of the probe's client area.
    const std::string out = Probe({"drag"}, "drag 60 100 220 100\n");
    EXPECT_EQ(Lines(out), (std::vector<std::string>{"DragEnter VemoClipbrdData", "DragOver", "Drop <CopyItem sLiterGuid=\"1\"/>",
                                                    "effect 2"}));
}

// Under Xvfb the probe's list drags out of our window: to another program (a GTK window of
// the tests that takes drops), which gets the files, the text and "VemoClipbrdData" and
// answers with its action, the drag image under the pointer while the drag is over it; and
// to the probe's own tree through the display, with the data object itself. The script's
// release waits for the other program's answer.
TEST(DragDrop, DragsLeaveOurWindowsThroughTheDisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "no xvfb-run or import";
    const fs::path target = vemo::test::TestBinDir() / "host-xdnd-target";
    if (!vemo::test::Needs(fs::exists(target), "built without GTK")) GTEST_SKIP() << "built without GTK";
    const std::string probe = (vemo::test::TestBinDir() / "host-shellprobe").string();
    std::wstring xml = L"<CopyItem sLiterGuid=\"1\"/>";
    std::string hex;
    for (size_t i = 0; i < (xml.size() + 1) * sizeof(wchar_t); ++i) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", reinterpret_cast<const unsigned char*>(xml.c_str())[i]);
        hex += byte;
    }
    struct Case {
        const char* what;
        const char* targetArgs;  // "" for no other program: the drag goes to the probe's tree
        const char* script;
        std::vector<std::string> dragged, taken;
    };
    // The probe's window lies at 200,200 .. 500,400, the other program's at 700,200 .. 1000,400.
    const Case kCases[] = {
        {"copy to another program", "--format VemoClipbrdData --hold hold", "drag 60 100 650 100\n",
         {"image 130x20", "effect 1"},
         {"file /a/x.ris", "file /a/文 献.bib", "text 中文 text", "VemoClipbrdData " + hex, "dropped copy"}},
        {"move to another program", "--action move", "drag 60 100 650 100\n", {"image 130x20", "effect 2"},
         {"file /a/x.ris", "file /a/文 献.bib", "text 中文 text", "dropped move"}},
        {"to our own tree", "", "drag 60 100 220 100\n",
         {"image 130x20", "DragEnter VemoClipbrdData CF_HDROP CF_UNICODETEXT", "DragOver", "Drop <CopyItem sLiterGuid=\"1\"/>", "effect 2"},
         {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        vemo::test::TempDir dir;
        const bool other = *c.targetArgs != 0;
        WriteFile(dir.path() / "script.txt", c.script);
        std::string run = "cd '" + dir.path().string() + "'\nunset VEMO_HEADLESS VEMO_FAKE_CLOCK\n";
        if (other)
            run += "'" + target.string() + "' 700 200 300 200 --ready ready " + c.targetArgs + " > taken.txt 2> target.err & T=$!\n"
                   "n=0; while [ ! -e ready ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n";
        run += "VEMO_UI_SCRIPT=script.txt '" + probe + "' drag --image --file /a/x.ris --file '/a/文 献.bib' --text '中文 text'"
               " > dragged.txt 2> drag.err & P=$!\n";
        const bool held = std::string(c.targetArgs).find("--hold") != std::string::npos;
        if (held)
            // The other program holds its answer while the screen is taken.
            run += "n=0; while [ ! -e hold ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                   "import -window root shot.png\ntouch hold.go\n";
        run += "wait $P; echo $? >> dragged.txt\n";
        if (other) run += "wait $T; echo $? >> taken.txt\n";
        WriteFile(dir.path() / "run.sh", run);
        ASSERT_EQ(vemo::test::RunProgram("/usr/bin/timeout",
                                         {"90", "/bin/sh", "-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir.path() / "run.sh").string() + "'", "1280x800x24")}),
                  0);
        auto dragged = c.dragged;
        dragged.push_back("0");
        EXPECT_EQ(Lines(ReadFile(dir.path() / "dragged.txt")), dragged) << ReadFile(dir.path() / "drag.err");
        if (!other) continue;
        auto taken = c.taken;
        taken.push_back("0");
        EXPECT_EQ(Lines(ReadFile(dir.path() / "taken.txt")), taken) << ReadFile(dir.path() / "target.err");
        if (!held) continue;
        ASSERT_TRUE(fs::exists(dir.path() / "shot.png"));
        // The pointer is at 850,300 over the other program; the image (130x20, the pointer 10,10
        // into it) lies at 840,290 .. 970,310 over the other program's window.
        const auto inside = vemo::test::displayed::Rgb(dir.path() / "shot.png", 841, 291, 128, 18);
        ASSERT_EQ(inside.size(), 128u * 18u);
        EXPECT_EQ(std::count(inside.begin(), inside.end(), RGB(200, 40, 40)), static_cast<long>(inside.size()));
        const auto around = vemo::test::displayed::Rgb(dir.path() / "shot.png", 835, 312, 140, 4);
        EXPECT_EQ(std::count(around.begin(), around.end(), RGB(200, 40, 40)), 0);
    }
}

// Under Xvfb another program (a GTK drag source of the tests) drags onto the probe's window
// through the display: files arrive as CF_HDROP at a drop target or as WM_DROPFILES at a
// window that accepts files, text as CF_UNICODETEXT, and the dragging program hears that the
// drop was taken.
TEST(DragDrop, DropsFromAnotherProgramOnTheDisplay) {
    if (!vemo::test::displayed::OnPath("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const fs::path source = vemo::test::TestBinDir() / "host-xdnd-source";
    if (!vemo::test::Needs(fs::exists(source), "built without GTK")) GTEST_SKIP() << "built without GTK";
    struct Case {
        const char* probe;
        const char* drag;
        std::vector<std::string> got;
    };
    const Case kCases[] = {
        {"drop", "files /a/x.ris '/a/文 献.bib'", {"DragEnter CF_HDROP", "Drop", "/a/x.ris", "/a/文 献.bib"}},
        {"drop --accept-files", "files /a/x.ris", {"WM_DROPFILES", "/a/x.ris"}},
        {"drop", "text '中文 text'", {"DragEnter CF_UNICODETEXT", "Drop", "text 中文 text"}},
    };
    const std::string probe = (vemo::test::TestBinDir() / "host-shellprobe").string();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.probe) + " " + c.drag);
        vemo::test::TempDir dir;
        // The drag starts once the probe's window is on the screen (its script's snapshot);
        // the probe's window lies at 200,200 .. 500,400.
        WriteFile(dir.path() / "script.txt", "snap ready.png\nwait 600000\n");
        WriteFile(dir.path() / "run.sh",
                  "cd '" + dir.path().string() + "'\n"
                  "unset VEMO_HEADLESS\n"
                  "VEMO_UI_SCRIPT=script.txt '" + probe + "' " + c.probe + " > drop.txt 2>drop.err & P=$!\n"
                  "n=0; while [ ! -e ready.png ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                  "'" + source.string() + "' 350 300 " + c.drag + " > source.txt\n"
                  "wait $P; echo $? >> drop.txt\n");
        ASSERT_EQ(vemo::test::RunProgram("/usr/bin/timeout", {"60", "/bin/sh", "-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir.path() / "run.sh").string() + "'", "1280x1024x24")}), 0);
        auto expected = c.got;
        expected.push_back("0");
        EXPECT_EQ(Lines(ReadFile(dir.path() / "drop.txt")), expected) << ReadFile(dir.path() / "drop.err");
        EXPECT_EQ(ReadFile(dir.path() / "source.txt"), "finished copy\n");
    }
}

// The folder chooser on a display takes a folder its user types, as one picked: a name below
// the folder it starts in (the user's home when the caller names none) and Enter goes into
// it, a second Enter takes it; a whole path and Enter takes it at once.
TEST(FileDialogs, ADisplayedFolderChooserTakesATypedFolder) {
    if (!vemo::test::displayed::OnPath("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const fs::path keys = vemo::test::TestBinDir() / "host-xkeys";
    if (!vemo::test::Needs(fs::exists(keys), "built without GTK")) GTEST_SKIP() << "built without GTK";
    vemo::test::TempDir dir;
    const fs::path home = dir.path() / "home";
    fs::create_directories(home / "typed");
    fs::create_directories(home / "typedmore");
    fs::create_directories(dir.path() / "whole" / "path");
    const std::string whole = (dir.path() / "whole" / "path").string();
    const struct {
        const char* steps;
        std::string chosen;
    } cases[] = {
        {"type:typed sleep:600 key:Return sleep:800 key:Return", (home / "typed").string()},
        {"", whole},
    };
    const std::string probe = (vemo::test::TestBinDir() / "host-shellprobe").string();
    for (const auto& c : cases) {
        const std::string steps = *c.steps ? std::string(c.steps) : "type:" + whole + " sleep:600 key:Return";
        SCOPED_TRACE(steps);
        // The probe ends once the chooser answered; one still open 30 s after the keys (the
        // chooser reads the typed folder on its own, which a loaded machine slows) is ended.
        WriteFile(dir.path() / "run.sh",
                  "cd '" + dir.path().string() + "'\n"
                  "unset VEMO_HEADLESS VEMO_UI_SCRIPT\n"
                  "HOME='" + home.string() + "' '" + probe + "' folder --title 输出目录 > chosen.txt 2>probe.err & P=$!\n"
                  "'" + keys.string() + "' 输出目录 " + steps + " > keys.txt\n"
                  "n=0; while kill -0 $P 2>/dev/null && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                  "kill $P 2>/dev/null; wait $P\n");
        vemo::test::RunProgram("/usr/bin/timeout", {"120", "/bin/sh", "-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir.path() / "run.sh").string() + "'", "1280x1024x24")});
        EXPECT_EQ(ReadFile(dir.path() / "keys.txt"), "typed\n");
        EXPECT_EQ(ReadFile(dir.path() / "chosen.txt"), c.chosen + "\n");
    }
}

TEST(FileDialogs, ScriptAnswersPathsSelectionsAndCancel) {
    int status = -1;
    EXPECT_EQ(Probe({"open", "--multi"}, "answer /a/x.ris|/a/y.bib\n", &status), "/a/x.ris\n/a/y.bib\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Probe({"open"}, "answer /a/文献.ris\n"), "/a/文献.ris\n");
    EXPECT_EQ(Probe({"save", "--ext", "ris", "--name", "refs"}, "answer /a/out\n"), "/a/out.ris\n");
    EXPECT_EQ(Probe({"save", "--ext", "ris"}, "answer /a/out.txt\n"), "/a/out.txt\n");
    EXPECT_EQ(Probe({"open"}, "answer IDCANCEL\n"), "cancel\n");
    EXPECT_EQ(Probe({"open"}), "cancel\n");  // no script, no answer
    // An answer given later in the script is waited for.
    EXPECT_EQ(Probe({"open"}, "wait 50\nanswer /late\n"), "/late\n");

    // The overwrite question: IDNO keeps the dialog open for the next answer.
    const fs::path existing = vemo::test::Root() / "old.ris";
    WriteFile(existing, "x");
    EXPECT_EQ(Probe({"save", "--ext", "ris"}, "answer " + existing.string() + "\nanswer IDNO\nanswer /a/new\n"), "/a/new.ris\n");
    EXPECT_EQ(Probe({"save"}, "answer " + existing.string() + "\nanswer IDYES\n"), existing.string() + "\n");

    // Folders: an existing one is taken, a missing one is refused.
    const fs::path folder = vemo::test::Root() / "exports";
    fs::create_directories(folder);
    EXPECT_EQ(Probe({"folder"}, "answer /no/such/folder\nanswer " + folder.string() + "/\n"), folder.string() + "\n");
}

// On a display the dialogs are GTK's choosers: they appear in the trace and the script's
// answers are chosen through them.
TEST(FileDialogs, DisplayedChoosersTakeTheScriptedAnswers) {
    if (!vemo::test::displayed::OnPath("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const fs::path dir = vemo::test::Root() / "displayed";
    fs::create_directories(dir / "docs");
    WriteFile(dir / "docs" / "x.ris", "x");
    WriteFile(dir / "docs" / "文y.bib", "y");
    const std::string docs = (dir / "docs").string();
    const std::string probe = (vemo::test::TestBinDir() / "host-shellprobe").string();
    struct Case {
        std::string args, answer, out;
    } cases[] = {
        {"open --multi", docs + "/x.ris|" + docs + "/文y.bib", docs + "/x.ris\n" + docs + "/文y.bib\n"},
        {"save --ext ris --name refs", docs + "/out", docs + "/out.ris\n"},
        {"open", "IDCANCEL", "cancel\n"},
        {"folder", docs, docs + "\n"},
    };
    std::string run = "cd '" + dir.string() + "'\nunset VEMO_HEADLESS\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i);
        WriteFile(dir / ("script" + n), "answer " + cases[i].answer + "\n");
        run += "VEMO_UI_SCRIPT=script" + n + " VEMO_UI_TRACE=trace '" + probe + "' " + cases[i].args + " > out" + n + "\n";
    }
    WriteFile(dir / "run.sh", run);
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/timeout", {"120", "/bin/sh", "-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir / "run.sh").string() + "'", "1280x1024x24")}), 0);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ReadFile(dir / ("out" + std::to_string(i))), cases[i].out) << cases[i].args;
    std::vector<std::string> choosers;
    for (const auto& l : Lines(ReadFile(dir / "trace")))
        if (l.rfind("filechooser", 0) == 0) choosers.push_back(l);
    EXPECT_EQ(choosers, (std::vector<std::string>{"filechooser\tgtk\t打开", "filechooser\tgtk\t另存为",
                                                  "filechooser\tgtk\t打开", "filechooser\tgtk\t请选择保存路径："}));
}

TEST(FileDialogs, ResultsInTheCallersBufferAndTheTrace) {
    // In process: the script of this test's window answers.
    const fs::path script = vemo::test::Root() / "script.txt";
    const fs::path trace = vemo::test::Root() / "trace.txt";
    WriteFile(script, "answer /a/b/x.ris|/a/c/y.ris\nanswer /a/long-name.ris\nanswer /a/long-name.ris\nwait 20\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    HWND owner = MakeWindow();
    ShowWindow(owner, SW_SHOW);

    WCHAR buffer[64] = {};
    const wchar_t filter[] = L"所有文件(*.*)\0*.*\0";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 64;
    ofn.lpstrTitle = L"选择文件";
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    // Paths of two folders: the folder they share, then their names below it.
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::wstring(buffer), L"/a");
    EXPECT_EQ(ofn.nFileOffset, 3);
    EXPECT_EQ(std::wstring(buffer + 3), L"b/x.ris");
    EXPECT_EQ(std::wstring(buffer + 11), L"c/y.ris");
    EXPECT_EQ(buffer[19], 0);

    // One path: the offsets of its name and extension.
    ofn.Flags = OFN_EXPLORER;
    WCHAR title[8];
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 8;
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::wstring(buffer), L"/a/long-name.ris");
    EXPECT_EQ(ofn.nFileOffset, 3);
    EXPECT_EQ(ofn.nFileExtension, 13);
    EXPECT_STREQ(title, L"long-na");

    // A buffer of one character: the size needed in it.
    ofn.nMaxFile = 1;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_EQ(buffer[0], 17u);
    ofn.nMaxFile = 0;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));

    std::vector<std::string> lines;
    for (const auto& l : Lines(ReadFile(trace)))
        if (l.rfind("filedialog", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"filedialog\topen\t选择文件\t/a/b/x.ris|/a/c/y.ris",
                                               "filedialog\topen\t选择文件\t/a/long-name.ris",
                                               "filedialog\topen\t选择文件\t/a/long-name.ris"}));
    DestroyWindow(owner);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
}

TEST(FileDialogs, ItemDialogsCreatedByClassId) {
    const fs::path script = vemo::test::Root() / "script.txt";
    const fs::path trace = vemo::test::Root() / "trace.txt";
    // The save dialog's folder must exist (FOS_PATHMUSTEXIST by default): /a/out is refused.
    const std::string out = (vemo::test::Root() / "out").string();
    WriteFile(script, "answer /a/x.ris|/a/y.bib\nanswer IDCANCEL\nanswer /a/out\nanswer " + out + "\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    HWND owner = MakeWindow();
    ShowWindow(owner, SW_SHOW);

    IFileOpenDialog* open = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                               reinterpret_cast<void**>(&open)),
              S_OK);
    IFileSaveDialog* wrong = nullptr;
    EXPECT_EQ(open->QueryInterface(IID_IFileSaveDialog, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
    const COMDLG_FILTERSPEC types[] = {{L"RIS 文件(*.ris)", L"*.ris"}, {L"所有文件(*.*)", L"*.*"}};
    EXPECT_EQ(open->SetFileTypes(2, types), S_OK);
    EXPECT_EQ(open->SetFileTypeIndex(1), S_OK);
    DWORD options = 0;
    open->GetOptions(&options);
    EXPECT_EQ(open->SetOptions((options | FOS_ALLOWMULTISELECT) & ~(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST)), S_OK);
    EXPECT_EQ(open->SetTitle(L"导入题录"), S_OK);
    IShellItem* none = nullptr;
    EXPECT_EQ(open->GetResult(&none), E_UNEXPECTED);
    ASSERT_EQ(open->Show(owner), S_OK);
    IShellItemArray* items = nullptr;
    ASSERT_EQ(open->GetResults(&items), S_OK);
    DWORD n = 0;
    items->GetCount(&n);
    ASSERT_EQ(n, 2u);
    std::vector<std::wstring> paths;
    for (DWORD i = 0; i < n; ++i) {
        IShellItem* item = nullptr;
        ASSERT_EQ(items->GetItemAt(i, &item), S_OK);
        LPWSTR path = nullptr;
        ASSERT_EQ(item->GetDisplayName(SIGDN_FILESYSPATH, &path), S_OK);
        paths.push_back(path);
        CoTaskMemFree(path);
        item->Release();
    }
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"/a/x.ris", L"/a/y.bib"}));
    items->Release();
    EXPECT_EQ(open->Show(owner), VEMO_HRESULT_CANCELLED);
    open->Release();

    IFileSaveDialog* save = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_ALL, IID_IFileSaveDialog, reinterpret_cast<void**>(&save)),
              S_OK);
    save->SetDefaultExtension(L"vun");
    save->SetFileName(L"单元");
    ASSERT_EQ(save->Show(owner), S_OK);
    IShellItem* result = nullptr;
    ASSERT_EQ(save->GetResult(&result), S_OK);
    LPWSTR name = nullptr;
    ASSERT_EQ(result->GetDisplayName(SIGDN_NORMALDISPLAY, &name), S_OK);
    EXPECT_STREQ(name, L"out.vun");
    CoTaskMemFree(name);
    result->Release();
    save->Release();

    // Shell items of paths that exist only; classes nobody registered.
    IShellItem* item = nullptr;
    EXPECT_EQ(SHCreateItemFromParsingName(L"/no/such/file", nullptr, IID_IShellItem, reinterpret_cast<void**>(&item)),
              static_cast<HRESULT>(0x80070002L));
    ASSERT_EQ(SHCreateItemFromParsingName(vemo::test::Root().wstring().c_str(), nullptr, IID_IShellItem,
                                          reinterpret_cast<void**>(&item)),
              S_OK);
    item->Release();
    IUnknown* unknown = nullptr;
    EXPECT_EQ(CoCreateInstance(IID_IShellItem, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown)),
              REGDB_E_CLASSNOTREG);
    std::vector<std::string> lines;
    for (const auto& l : Lines(ReadFile(trace)))
        if (l.rfind("filedialog", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"filedialog\topen\t导入题录\t/a/x.ris|/a/y.bib",
                                               "filedialog\topen\t导入题录\tIDCANCEL",
                                               "filedialog\tsave\t另存为\t" + out + ".vun"}));
    DestroyWindow(owner);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
}

TEST(FileDialogs, FolderBrowserTalksToItsCallback) {
    const fs::path a = vemo::test::Root() / "a", b = vemo::test::Root() / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    const fs::path script = vemo::test::Root() / "script.txt";
    WriteFile(script, "answer " + a.string() + "\nanswer " + b.string() + "\\\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    HWND owner = MakeWindow();
    ShowWindow(owner, SW_SHOW);
    struct Seen {
        std::vector<std::wstring> changes;
        bool initialized = false;
        std::wstring refuse;
    } seen;
    seen.refuse = a.wstring();
    BROWSEINFOW bi{};
    WCHAR display[MAX_PATH];
    bi.hwndOwner = owner;
    bi.lpszTitle = L"请选择导出路径";
    bi.pszDisplayName = display;
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bi.lParam = reinterpret_cast<LPARAM>(&seen);
    bi.lpfn = [](HWND dialog, UINT msg, LPARAM l, LPARAM data) -> int {
        auto* s = reinterpret_cast<Seen*>(data);
        if (msg == BFFM_INITIALIZED) s->initialized = IsWindow(dialog) != FALSE;
        if (msg == BFFM_SELCHANGED) {
            WCHAR path[MAX_PATH];
            SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(l), path);
            s->changes.push_back(path);
            SendMessageW(dialog, BFFM_ENABLEOK, 0, s->refuse != path);
        }
        return 0;
    };
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
    ASSERT_NE(pidl, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(pidl, path));
    EXPECT_EQ(std::wstring(path), b.wstring());
    EXPECT_STREQ(display, L"b");
    EXPECT_TRUE(seen.initialized);
    EXPECT_EQ(seen.changes.size(), 2u);
    ILFree(pidl);
    DestroyWindow(owner);
    unsetenv("VEMO_UI_SCRIPT");
}

TEST(Tray, AnotherProcessDeletesAnIconItDidNotAdd) {
    const fs::path trace = vemo::test::Root() / "trace.txt";
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    HWND window = MakeWindow();
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = window;
    nid.uID = 0;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = 2034;
    std::wcscpy(nid.szTip, L"下载");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &nid));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &nid));
    auto icons = vemo::platform::shell::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, L"下载");
    EXPECT_EQ(icons[0].callbackMessage, 2034u);
    // A click arrives as the callback message.
    ASSERT_TRUE(vemo::platform::shell::ClickTrayIcon(window, 0, WM_LBUTTONDBLCLK));
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, window, 2034, 2034, PM_REMOVE));
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(m.lParam, WM_LBUTTONDBLCLK);
    // A tip of 200 characters is cut at 127.
    std::wstring tip(200, L'x');
    std::wcsncpy(nid.szTip, tip.c_str(), 127);
    nid.uFlags = NIF_TIP;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &nid));
    EXPECT_EQ(vemo::platform::shell::TrayIcons()[0].tip.size(), 127u);

    char hwnd[32];
    std::snprintf(hwnd, sizeof hwnd, "#%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    int status = -1;
    Probe({"tray", "delete", "0", "--hwnd", hwnd}, "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(vemo::platform::shell::TrayIcons().empty());
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &nid));  // gone for its owner too
    std::vector<std::string> lines;
    for (const auto& l : Lines(ReadFile(trace)))
        if (l.rfind("tray", 0) == 0) lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string("tray\tadd\t") + hwnd + "\t0\t下载");
    EXPECT_EQ(lines[2], std::string("tray\tdelete\t") + hwnd + "\t0\t" + std::string(127, 'x'));
    DestroyWindow(window);
    unsetenv("VEMO_UI_TRACE");
}

TEST(Tray, IconsOfEndedProcessesVanish) {
    // The probe adds an icon and ends (--once): its entry is gone for every reader.
    int status = -1;
    Probe({"tray", "add", "3", "tip", "--once"}, "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(vemo::platform::shell::TrayIcons().empty());
    EXPECT_TRUE(fs::is_empty(vemo::test::Root() / "shell" / "tray"));
}

// On a display with a system tray (one of the tests' own) the icon is docked there, a click
// on it arrives at its window as the callback message, and a delete from another process
// takes it away.
TEST(Tray, ShownInTheDisplaysTrayAndClickedThere) {
    if (!vemo::test::displayed::OnPath("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const fs::path tray = vemo::test::TestBinDir() / "host-tray-manager";
    if (!vemo::test::Needs(fs::exists(tray), "built without GTK")) GTEST_SKIP() << "built without GTK";
    vemo::test::TempDir dir;
    const std::string probe = (vemo::test::TestBinDir() / "host-shellprobe").string();
    auto until = [](const std::string& what, const std::string& file) {
        return "n=0; until grep -q '" + what + "' " + file + " || [ $n -ge 600 ]; do sleep 0.05; n=$((n+1)); done\n";
    };
    WriteFile(dir.path() / "run.sh",
              "cd '" + dir.path().string() + "'\n"
              "unset VEMO_HEADLESS VEMO_UI_SCRIPT\n"
              "'" + tray.string() + "' click > tray.txt & T=$!\n" + until("tray", "tray.txt") +
                  "'" + probe + "' tray add 0 下载 > icon.txt & A=$!\n" + until("callback 0 514", "icon.txt") +
                  "'" + probe + "' tray delete 0 --hwnd $(head -1 icon.txt)\n"
                  "wait $A; echo $? >> icon.txt\n"
                  "kill $T; wait $T 2>/dev/null; exit 0\n");
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/timeout", {"60", "/bin/sh", "-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir.path() / "run.sh").string() + "'", "1280x1024x24")}), 0);
    EXPECT_EQ(ReadFile(dir.path() / "tray.txt"), "tray\ndocked 1\n");
    const auto lines = Lines(ReadFile(dir.path() / "icon.txt"));
    ASSERT_EQ(lines.size(), 4u) << ReadFile(dir.path() / "icon.txt");
    EXPECT_EQ(lines[0][0], '#');
    EXPECT_EQ(lines[1], "callback 0 " + std::to_string(WM_LBUTTONDOWN));
    EXPECT_EQ(lines[2], "callback 0 " + std::to_string(WM_LBUTTONUP));
    EXPECT_EQ(lines[3], "0");
}

// FindWindowW finds a task bar: a hidden "Shell_TrayWnd" window on the strip of the primary
// screen below its work area, the same window each time.
TEST(Tray, TheTaskBarStandInLiesBelowTheWorkArea) {
    HWND bar = FindWindowW(L"Shell_TrayWnd", nullptr);
    ASSERT_TRUE(bar);
    EXPECT_EQ(FindWindowW(L"shell_traywnd", nullptr), bar);
    WCHAR cls[32] = {};
    GetClassNameW(bar, cls, 32);
    EXPECT_STREQ(cls, L"Shell_TrayWnd");
    EXPECT_FALSE(IsWindowVisible(bar));
    RECT work{}, r{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    ASSERT_TRUE(GetWindowRect(bar, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, work.bottom);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GT(r.bottom, r.top);
}

TEST(ShellProbe, NestedMenuGivesTheChosenId) {
    // The menu opens at the window's centre; keys walk into "更多", then its first submenu.
    EXPECT_EQ(Probe({"menu"}, "key Down\nkey Down\nkey Return\n"), "65001\n");
    EXPECT_EQ(Probe({"menu"}, "key Up\nkey Right\nkey Right\nkey Down\nkey Return\n"), "54936\n");
    EXPECT_EQ(Probe({"menu"}, "key Escape\n"), "0\n");
}

TEST(ShellOpen, HeadlessOpensAreRecordedExactly) {
    EXPECT_EQ(Probe({"shell-open", "https://example.org/a?b=c&d"}), "33\n");
    EXPECT_EQ(Probe({"shell-open", (vemo::test::Root() / "missing.pdf").string()}), "2\n");
    const auto lines = Lines(ReadFile(vemo::test::Root() / "shell.log"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\topen\thttps://example.org/a?b=c&d\t\t\t"), std::string::npos) << lines[0];
}
