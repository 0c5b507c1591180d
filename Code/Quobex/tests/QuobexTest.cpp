// The note-saving control through its real boundaries: registered with vemo-regsvr and read
// back with vemo-reg; called from other processes (host-comcall, and host-quobex, which hosts
// it, gives it a page's site and has its question answered by a UI script) and in this process
// for the table of inputs, the files it writes read back byte by byte; its drawing read from
// the host's picture, and shown once under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Header/Quobex/IZyNCtrl.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/ObjectSite.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;

namespace {

const std::string kClsid = "{9B6ED85B-9B53-4ED0-A27A-A970782CFEBD}";
const std::string kQuestion = "提示|本机 要把 ";

void Register(const std::vector<std::string>& flags = {}) {
    std::vector<std::string> args = flags;
    args.push_back((vemo::test::BinDir() / "libQuobex.so").string());
    int status = -1;
    ProgramOutput("vemo-regsvr", args, &status);
    ASSERT_EQ(status, 0);
}

fs::path NotesFolder() { return vemo::test::Root() / "User/AppData/Roaming/Ostar"; }

std::vector<fs::path> NotesFiles() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(NotesFolder(), ec))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

void ClearNotes() {
    for (const auto& p : NotesFiles()) fs::remove(p);
    vemo::test::TakeMessageBoxes();
    fs::remove(vemo::test::Root() / "shell.log");
}

void SetOpenCommand(const std::wstring* command) {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Pelago.vun");
    if (!command) return;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Pelago.vun\\shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command->c_str()),
                   static_cast<DWORD>((command->size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// The control made in this process.
struct Control {
    Control() {
        CLSID clsid{};
        CLSIDFromString(vemo::text::Utf8ToWide(kClsid).c_str(), &clsid);
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IZyNCtrl, reinterpret_cast<void**>(&p));
    }
    ~Control() {
        if (p) p->Release();
    }
    bool Batch(const std::wstring& xml) {
        BSTR text = SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size()));
        VARIANT_BOOL done = VARIANT_TRUE;
        EXPECT_EQ(p->BatchDownload(text, &done), S_OK);
        SysFreeString(text);
        return done == VARIANT_TRUE;
    }
    IZyNCtrl* p = nullptr;
};

TEST(Quobex, RegistrationWritesTheControlsClassKeyAlone) {
    Register();
    const std::string lib = (vemo::test::BinDir() / "libQuobex.so").string();
    const std::string k = "HKCR\\CLSID\\" + kClsid;
    EXPECT_EQ(ProgramOutput("vemo-reg", {"query", k, "/s"}),
              k + "\n  (default)\tREG_SZ\tZyNCtrl Class\n" + k + "\\Control\n" + k + "\\InprocServer32\n  (default)\tREG_SZ\t" +
                  lib + "\n  ThreadingModel\tREG_SZ\tApartment\n" + k + "\\MiscStatus\n  (default)\tREG_SZ\t0\n" + k +
                  "\\MiscStatus\\1\n  (default)\tREG_SZ\t131473\n" + k + "\\Programmable\n" + k +
                  "\\ToolboxBitmap32\n  (default)\tREG_SZ\t" + lib + ", 106\n" + k +
                  "\\TypeLib\n  (default)\tREG_SZ\t{41FA987A-AFDA-40B4-BD7E-14FFEA287E1A}\n" + k +
                  "\\Version\n  (default)\tREG_SZ\t1.0\n");
    // No ProgID and nothing for the AppID; the toolbox bitmap is in the module.
    EXPECT_EQ(ProgramOutput("vemo-reg", {"query", "HKCR\\AppID\\{FC9B49A3-F44D-4666-A3E6-1767C707DD42}"}), "");
    const std::string root = ProgramOutput("vemo-reg", {"query", "HKCR"});
    EXPECT_EQ(root.find("ZyNCtrl"), std::string::npos) << root;
    EXPECT_NE(ProgramOutput("host-rsrc", {"list", lib}).find("106"), std::string::npos);
    Register({"/u"});
    EXPECT_EQ(ProgramOutput("vemo-reg", {"query", k}), "");
    EXPECT_NE(ProgramOutput("vemo-reg", {"query", "HKCR\\CLSID"}), "");
    Register({"/i:user"});
    EXPECT_NE(ProgramOutput("vemo-reg", {"query", "HKCU\\Software\\Classes\\CLSID\\" + kClsid, "/s"}).find("131473"),
              std::string::npos);
}

// The former generation's open command, as another process's control reads it.
TEST(Quobex, IsInstallPelagoTestsTheOpenCommandsProgramPath) {
    Register();
    fs::create_directories(vemo::test::Root() / "drive_c/P");
    vemo::test::WriteFile(vemo::test::Root() / "drive_c/P/pelago.exe", "x");
    struct Case {
        const wchar_t* command;  // null: no key
        bool installed;
    } cases[] = {
        {L"C:\\P\\pelago.exe \"%1\"", true},        // the text before the placeholder ends in a blank
        {L"\"C:\\P\\pelago.exe\" \"%1\"", false},   // quoted: the cut text begins with a quote
        {L"C:\\P\\missing.exe \"%1\"", false},
        {L"C:\\P\\pelago.exe", true},               // no placeholder: the whole command
        {L"\"%1\"", false},                          // the placeholder first: kept whole
        {nullptr, false},
    };
    for (const Case& c : cases) {
        const std::wstring command = c.command ? c.command : L"";
        SetOpenCommand(c.command ? &command : nullptr);
        const std::string out =
            ProgramOutput("host-comcall", {"--context", "inproc", kClsid, "IsInstallPelago()"});
        EXPECT_EQ(out, std::string("IsInstallPelago hr=0x00000000 ret=") + (c.installed ? "1" : "0") + " out=\n")
            << vemo::text::WideToUtf8(command);
    }
}

// The table of texts a page may hand over: what is written (bytes read back) and answered.
TEST(Quobex, BatchDownloadWritesWellFormedTextInItsDeclaredEncoding) {
    Register();
    fs::create_directories(NotesFolder());
    Control control;
    ASSERT_NE(control.p, nullptr);
    const std::wstring gb = L"<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Records><Record>中文题录</Record></Records>";
    const std::wstring plain = L"<Records>\n  <Record a=\"1\">题录 &amp; 😀</Record>\n  <Record/>\n</Records>";
    const std::wstring doctype = L"<!DOCTYPE R [<!ENTITY e \"expanded\">]><R><Record>&e;</Record></R>";
    struct Case {
        std::wstring xml;
        bool ok;
        std::string bytes;  // expected file content when ok
    } cases[] = {
        {gb, true, vemo::text::ConvertToCodePage(gb, 936)},
        {plain, true, vemo::text::WideToUtf8(plain)},
        {L"<?xml version=\"1.0\" encoding=\"utf-16\"?><R/>", true, ""},
        {L"", false, ""},
        {L"not xml at all", false, ""},
        {L"<Records><Record>open", false, ""},
        {L"<Records></Record></Records>", false, ""},
        {L"<A/><B/>", false, ""},
        {L"<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?><R/>", false, ""},
        {doctype, true, vemo::text::WideToUtf8(doctype)},
    };
    for (const Case& c : cases) {
        ClearNotes();
        EXPECT_EQ(control.Batch(c.xml), c.ok) << vemo::text::WideToUtf8(c.xml);
        const auto files = NotesFiles();
        if (!c.ok) {
            EXPECT_TRUE(files.empty()) << vemo::text::WideToUtf8(c.xml);
            EXPECT_TRUE(vemo::test::ReadFile(vemo::test::Root() / "shell.log").empty());
            continue;
        }
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex("SaveNotes_[0-9]{14}\\.zyn")))
            << files[0];
        const std::string written = vemo::test::ReadFile(files[0]);
        if (!c.bytes.empty()) EXPECT_EQ(written, c.bytes);
        else EXPECT_EQ(written.substr(0, 4), std::string("<\0?\0", 4));  // UTF-16LE without a mark
        // Opened with the shell ("Open", the file, no parameters).
        const std::string shell = vemo::test::ReadFile(vemo::test::Root() / "shell.log");
        EXPECT_NE(shell.find("\tOpen\t"), std::string::npos) << shell;
        EXPECT_NE(shell.find(files[0].filename().string()), std::string::npos) << shell;
        EXPECT_EQ(vemo::test::TakeMessageBoxes().size(), 1u);
    }
}

// Batches within one second get names of their own, each file whole; a missing folder is
// not made.
TEST(Quobex, BatchesOfOneSecondKeepTheirOwnFilesAndAMissingFolderFails) {
    Register();
    Control control;
    ASSERT_NE(control.p, nullptr);
    EXPECT_FALSE(control.Batch(L"<R><Record/></R>"));
    EXPECT_FALSE(fs::exists(NotesFolder()));
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().size() <= 1u);
    fs::create_directories(NotesFolder());
    std::vector<std::wstring> texts;
    for (int i = 0; i < 4; ++i) texts.push_back(L"<R><Record>" + std::to_wstring(i) + L"</Record></R>");
    for (const auto& t : texts) EXPECT_TRUE(control.Batch(t));
    const auto files = NotesFiles();
    ASSERT_EQ(files.size(), 4u);
    std::set<std::string> contents;
    for (const auto& f : files) {
        EXPECT_TRUE(std::regex_match(f.filename().string(), std::regex("SaveNotes_[0-9]{14}(_[1-9][0-9]*)?\\.zyn"))) << f;
        contents.insert(vemo::test::ReadFile(f));
    }
    EXPECT_EQ(contents.size(), 4u);
    // A name already taken (this second's and the next one's): the batch takes the next free one,
    // and the file that had it is left as it was.
    ClearNotes();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME ft{};
    SystemTimeToFileTime(&now, &ft);
    std::vector<std::string> taken;
    for (int second = 0; second < 2; ++second) {
        const uint64_t ticks = ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) +
                               static_cast<uint64_t>(second) * 10000000ull;
        FILETIME f{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
        SYSTEMTIME t{};
        FileTimeToSystemTime(&f, &t);
        char name[64];
        std::snprintf(name, sizeof name, "SaveNotes_%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                      t.wMinute, t.wSecond);
        vemo::test::WriteFile(NotesFolder() / (std::string(name) + ".zyn"), "earlier");
        taken.push_back(name);
    }
    EXPECT_TRUE(control.Batch(L"<R><Record>later</Record></R>"));
    const auto after = NotesFiles();
    ASSERT_EQ(after.size(), 3u);
    size_t suffixed = 0;
    for (const auto& f : after) {
        const std::string name = f.filename().string();
        if (name == taken[0] + ".zyn" || name == taken[1] + ".zyn") {
            EXPECT_EQ(vemo::test::ReadFile(f), "earlier");
        } else {
            EXPECT_TRUE(name == taken[0] + "_1.zyn" || name == taken[1] + "_1.zyn") << name;
            EXPECT_EQ(vemo::test::ReadFile(f), "<R><Record>later</Record></R>");
            ++suffixed;
        }
    }
    EXPECT_EQ(suffixed, 1u);
    // 50 MB of text in one batch.
    ClearNotes();
    std::wstring big = L"<R>";
    const std::wstring record = L"<Record>" + std::wstring(1000, L'x') + L"</Record>";
    while (big.size() < (size_t{50} << 20)) big += record;
    big += L"</R>";
    EXPECT_TRUE(control.Batch(big));
    ASSERT_EQ(NotesFiles().size(), 1u);
    EXPECT_EQ(fs::file_size(NotesFiles()[0]), big.size());
}

// The drive-by import mended: only a local page or an https page of a host HostBook names may
// hand records over, and only after the user agreed in a box naming the site; another site gets
// false without a question; "否" writes nothing.
TEST(Quobex, OnlyTrustedSitesAndOnlyAfterTheUserAgreed) {
    Register();
    fs::create_directories(NotesFolder());
    const fs::path xml = vemo::test::Root() / "batch.xml";
    vemo::test::WriteFile(xml, "<Records><Record>a</Record><Record>b</Record><Record>c</Record></Records>");
    setenv("VEMO_HEADLESS", "1", 1);
    struct Case {
        std::string page;  // empty: the program's own container
        std::string script;
        std::string out, box;
        size_t files;
    } cases[] = {
        {"", "", "BatchDownload 1\n", "提示|本机 要把 3 条题录交给 Vemo Lumio 导入，是否继续？", 1},
        {"", "answer IDNO\n", "BatchDownload 0\n", "提示|本机 要把 3 条题录交给 Vemo Lumio 导入，是否继续？", 0},
        {"file:///tmp/page.html", "", "BatchDownload 1\n", "提示|本机 要把 3 条题录交给 Vemo Lumio 导入，是否继续？", 1},
        {"https://www.vemolumio.example/list.aspx", "answer IDYES\n", "BatchDownload 1\n",
         "提示|www.vemolumio.example 要把 3 条题录交给 Vemo Lumio 导入，是否继续？", 1},
        {"http://www.vemolumio.example/list.aspx", "", "BatchDownload 0\n", "", 0},
        {"https://evil.example/www.vemolumio.example/", "", "BatchDownload 0\n", "", 0},
        {"https://www.vemolumio.example.evil.example/", "", "BatchDownload 0\n", "", 0},
    };
    for (const Case& c : cases) {
        ClearNotes();
        std::vector<std::string> args{"--batch", xml.string()};
        if (!c.page.empty()) args.insert(args.end(), {"--page", c.page});
        const fs::path script = vemo::test::Root() / "answer.txt";
        vemo::test::WriteFile(script, c.script);
        if (!c.script.empty()) setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
        int status = -1;
        EXPECT_EQ(ProgramOutput("host-quobex", args, &status), c.out) << c.page << " " << c.script;
        unsetenv("VEMO_UI_SCRIPT");
        EXPECT_EQ(status, 0);
        const auto boxes = vemo::test::TakeMessageBoxes();
        if (c.box.empty()) EXPECT_TRUE(boxes.empty()) << c.page;
        else EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.page;
        EXPECT_EQ(NotesFiles().size(), c.files) << c.page;
    }
}

// IObjectSafety as hosts rely on it.
TEST(Quobex, ObjectSafetyAnswersForUntrustedCallersOnTheControlsInterfaces) {
    Register();
    Control control;
    ASSERT_NE(control.p, nullptr);
    IObjectSafety* safety = nullptr;
    ASSERT_EQ(control.p->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety)), S_OK);
    const IID missing = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    DWORD supported = 9, enabled = 9;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IZyNCtrl, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 1u);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(missing, &supported, &enabled), E_NOINTERFACE);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(missing, 1, 1), E_NOINTERFACE);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, 3), E_FAIL);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 1, 1), S_OK);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IZyNCtrl, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 0, 0), S_OK);  // nothing in the mask
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IZyNCtrl, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 1, 0), S_OK);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IZyNCtrl, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, 0u);
    safety->Release();
    VARIANT_BOOL b = VARIANT_FALSE;
    EXPECT_EQ(control.p->IsInstallPelago(nullptr), E_POINTER);
    EXPECT_EQ(control.p->BatchDownload(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(control.p->BatchDownload(nullptr, &b), S_OK);
    EXPECT_EQ(b, VARIANT_FALSE);
}

// The control's face: its bounds framed, "ZyNCtrl" centred (headless picture), and the same
// host on a display.
TEST(Quobex, TheControlDrawsItsFrameAndNameCentred) {
    Register();
    const fs::path png = vemo::test::Root() / "face.png";
    const fs::path script = vemo::test::Root() / "snap.txt";
    vemo::test::WriteFile(script, "snap " + png.string() + "\n");
    setenv("VEMO_HEADLESS", "1", 1);
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    int status = -1;
    ProgramOutput("host-quobex", {}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);
    using vemo::test::displayed::DarkPixels;
    // The frame: the control's edges at 20..219 x 20..119 of the window.
    EXPECT_GE(DarkPixels(png, 20, 20, 220, 21), 190);
    EXPECT_GE(DarkPixels(png, 20, 119, 220, 120), 190);
    EXPECT_GE(DarkPixels(png, 20, 20, 21, 120), 90);
    EXPECT_GE(DarkPixels(png, 219, 20, 220, 120), 90);
    EXPECT_EQ(DarkPixels(png, 0, 0, 240, 19), 0);
    // The name: ink above the middle line (its baseline at y 70), centred on x 120.
    const int left = DarkPixels(png, 80, 55, 120, 70), right = DarkPixels(png, 120, 55, 160, 70);
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
    EXPECT_LT(std::abs(left - right), (left + right) / 3);
    EXPECT_EQ(DarkPixels(png, 22, 22, 218, 50), 0);
    EXPECT_EQ(DarkPixels(png, 22, 74, 218, 118), 0);

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or import missing";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-quobex", {},
                                                   "snap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(png, shown / "done.png", 240, 140), 0);
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 140);
    EXPECT_GE(at.first, 0) << "the window is not on the screen";
}

}  // namespace
