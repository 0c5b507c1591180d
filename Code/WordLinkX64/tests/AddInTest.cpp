// The add-in library across its real boundaries: registered by vemo-regsvr into the test's
// registry, loaded by wordhost against a running data server, its ribbon listed and drawn,
// its style field written into and read from documents that another process opens, and its
// automation object called from another process.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sstream>
#include <thread>

#include "Header/CiteForge/StyleFile.h"
#include "Header/CiteForge/StyleText.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Platform/Com/Remoting.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/System/Base64.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Word.h"
#include "Common/Settings/SettingsStore.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TestSupport.h"
#include "Code/WordLinkX64/tests/HostSupport.h"

namespace {

using namespace wordlink_test;

// Registration writes exactly the keys and values of the two scripts and the type library;
// unregistration takes the add-in's own away and leaves the shared keys above them.
TEST(WordLinkRegistration, RegistersTheClassesTheTypeLibraryAndTheWordAddInKey) {
    const fs::path module = AddInModule();
    ASSERT_EQ(Register(module), "DllRegisterServer 0x00000000\n");
    const std::string m = module.string();
    const std::string reg = (vemo::test::BinDir() / "vemo-reg").string();
    const std::string connect = "{DCCF9437-21DF-4207-A467-8D8C1B5ADD83}", pane = "{EC25720A-C74B-41C7-AB8D-BCD21B5E6C7F}",
                      lib = "{8DAE9B2A-33A6-416A-9521-2001B53812A2}";
    struct Case {
        std::string key, expected;
    } cases[] = {
        {"HKCR\\VemoReferenceAddinX64.Connect",
         "HKCR\\VemoReferenceAddinX64.Connect\n  (default)\tREG_SZ\tConnect Class\nHKCR\\VemoReferenceAddinX64.Connect\\CLSID\n"
         "  (default)\tREG_SZ\t" + connect + "\nHKCR\\VemoReferenceAddinX64.Connect\\CurVer\n"
         "  (default)\tREG_SZ\tVemoReferenceAddinX64.Connect.1\n"},
        {"HKCR\\VemoReferenceAddinX64.Connect.1",
         "HKCR\\VemoReferenceAddinX64.Connect.1\n  (default)\tREG_SZ\tConnect Class\n"
         "HKCR\\VemoReferenceAddinX64.Connect.1\\CLSID\n  (default)\tREG_SZ\t" + connect + "\n"},
        {"HKCR\\CLSID\\" + connect,
         "HKCR\\CLSID\\" + connect + "\n  (default)\tREG_SZ\tConnect Class\n"
         "HKCR\\CLSID\\" + connect + "\\InprocServer32\n  (default)\tREG_SZ\t" + m + "\n  ThreadingModel\tREG_SZ\tApartment\n"
         "HKCR\\CLSID\\" + connect + "\\ProgID\n  (default)\tREG_SZ\tVemoReferenceAddinX64.Connect.1\n"
         "HKCR\\CLSID\\" + connect + "\\Programmable\n"
         "HKCR\\CLSID\\" + connect + "\\TypeLib\n  (default)\tREG_SZ\t" + lib + "\n"
         "HKCR\\CLSID\\" + connect + "\\VersionIndependentProgID\n  (default)\tREG_SZ\tVemoReferenceAddinX64.Connect\n"},
        // The control's version-independent ProgID has CurVer and no CLSID.
        {"HKCR\\WqTaskpaneControlX64",
         "HKCR\\WqTaskpaneControlX64\n  (default)\tREG_SZ\tTaskpaneControlX64 Class\nHKCR\\WqTaskpaneControlX64\\CurVer\n"
         "  (default)\tREG_SZ\tWqTaskpaneControlX64.1\n"},
        {"HKCR\\WqTaskpaneControlX64.1",
         "HKCR\\WqTaskpaneControlX64.1\n  (default)\tREG_SZ\tTaskpaneControlX64 Class\nHKCR\\WqTaskpaneControlX64.1\\CLSID\n"
         "  (default)\tREG_SZ\t" + pane + "\n"},
        {"HKCR\\CLSID\\" + pane,
         "HKCR\\CLSID\\" + pane + "\n  (default)\tREG_SZ\tTaskpaneControlX64 Class\nHKCR\\CLSID\\" + pane + "\\Control\n"
         "HKCR\\CLSID\\" + pane + "\\InprocServer32\n  (default)\tREG_SZ\t" + m + "\n  ThreadingModel\tREG_SZ\tApartment\n"
         "HKCR\\CLSID\\" + pane + "\\MiscStatus\n  (default)\tREG_SZ\t0\nHKCR\\CLSID\\" + pane + "\\MiscStatus\\1\n"
         "  (default)\tREG_SZ\t131473\nHKCR\\CLSID\\" + pane + "\\ProgID\n  (default)\tREG_SZ\tWqTaskpaneControlX64.1\n"
         "HKCR\\CLSID\\" + pane + "\\Programmable\nHKCR\\CLSID\\" + pane + "\\ToolboxBitmap32\n  (default)\tREG_SZ\t" + m +
         ", 179\nHKCR\\CLSID\\" + pane + "\\TypeLib\n  (default)\tREG_SZ\t" + lib + "\nHKCR\\CLSID\\" + pane +
         "\\Version\n  (default)\tREG_SZ\t1.0\nHKCR\\CLSID\\" + pane +
         "\\VersionIndependentProgID\n  (default)\tREG_SZ\tWqTaskpaneControlX64\n"},
        {"HKCR\\TypeLib\\" + lib,
         "HKCR\\TypeLib\\" + lib + "\nHKCR\\TypeLib\\" + lib + "\\1.0\n  (default)\tREG_SZ\tVemoReferenceAddinX64 1.0 Type Library\n"
         "HKCR\\TypeLib\\" + lib + "\\1.0\\409\nHKCR\\TypeLib\\" + lib + "\\1.0\\409\\win64\n  (default)\tREG_SZ\t" + m +
         "\nHKCR\\TypeLib\\" + lib + "\\1.0\\FLAGS\n  (default)\tREG_SZ\t0\nHKCR\\TypeLib\\" + lib + "\\1.0\\HELPDIR\n"
         "  (default)\tREG_SZ\t" + AddInFolder().string() + "\n"},
        {"HKCU\\Software\\Microsoft\\Office\\Word\\Addins\\VemoReferenceAddinX64.Connect",
         "HKCU\\Software\\Microsoft\\Office\\Word\\Addins\\VemoReferenceAddinX64.Connect\n  Description\tREG_SZ\tVemo Lumio Addin\n"
         "  FriendlyName\tREG_SZ\tVemo Lumio插件\n  LoadBehavior\tREG_DWORD\t0x3\n"},
    };
    for (const Case& c : cases) {
        int status = -1;
        EXPECT_EQ(ProgramOutput(reg, {"query", c.key, "/s"}, &status), c.expected) << c.key;
        EXPECT_EQ(status, 0) << c.key;
    }

    ASSERT_EQ(Register(module, true), "DllUnregisterServer 0x00000000\n");
    for (const Case& c : cases) {
        int status = -1;
        EXPECT_EQ(ProgramOutput(reg, {"query", c.key}, &status), "") << c.key;
        EXPECT_EQ(status, 1) << c.key;
    }
    for (const char* shared : {"HKCR\\CLSID", "HKCU\\Software\\Microsoft\\Office\\Word\\Addins"}) {
        int status = -1;
        ProgramOutput(reg, {"query", shared}, &status);
        EXPECT_EQ(status, 0) << shared;
    }
}

// The task-pane control, made by its ProgID in an ActiveX host of another process, shows its
// name centred on the middle of its bounds with the baseline there; the display shows the
// same picture.
TEST(WordLinkTaskpane, HostedByItsProgIdItShowsItsNameCentred) {
    ASSERT_EQ(Register(AddInModule()), "DllRegisterServer 0x00000000\n");
    const fs::path dir = vemo::test::Root() / "pane";
    fs::create_directories(dir);
    const fs::path host = vemo::test::TestBinDir() / "host-wordlink-taskpane";
    WriteFile(dir / "script.txt", "snap headless.png\n");
    int status = -1;
    ProgramOutput("/bin/sh", {"-c", "cd '" + dir.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt '" +
                                        host.string() + "'"},
                  &status);
    ASSERT_EQ(status, 0);
    const fs::path headless = dir / "headless.png";
    const std::vector<uint32_t> rgb = vemo::test::displayed::Rgb(headless, 0, 0, 300, 120);
    ASSERT_EQ(rgb.size(), 300u * 120u);
    int left = 300, right = -1, top = 120, bottom = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x) {
            const uint32_t c = rgb[static_cast<size_t>(y * 300 + x)];
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 3 * 110) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0) << "nothing drawn";
    EXPECT_NEAR((left + right) / 2.0, 150, 3);
    // Capitals stand on the middle line; "p" hangs below it.
    EXPECT_LT(top, 60);
    EXPECT_GT(top, 40);
    EXPECT_GT(bottom, 60);
    EXPECT_LT(bottom, 66);
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "no xvfb-run";
    const fs::path shown = dir / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, host, {}, "snap snap.png\nsnap done.png\nwait 600000\n"), 0);
    EXPECT_GE(vemo::test::displayed::FindPicture(shown / "root.png", shown / "snap.png", 60).first, 0)
        << ReadFile(shown / "stderr");
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "snap.png", 300, 120), 0);
}


// The word processor's task pane on the right hosts the control by its ProgID: its name is
// centred across the pane with its baseline at the pane's vertical middle, and nothing of it
// is drawn outside the pane; the display shows the same window.
TEST(WordLinkTaskpane, TheWordProcessorsPaneShowsTheControlCentred) {
    ASSERT_EQ(Register(AddInModule()), "DllRegisterServer 0x00000000\n");
    const fs::path withPane = vemo::test::Root() / "with-pane.png", without = vemo::test::Root() / "without.png";
    HostRun r = Host({"--no-addins", "--task-pane", "WqTaskpaneControlX64", "测试", "--snap", withPane.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Host({"--no-addins", "--snap", without.string(), "--quit"}).status, 0);
    CImage image;
    ASSERT_EQ(image.Load(withPane.wstring().c_str()), S_OK);
    const int w = image.GetWidth(), h = image.GetHeight();
    const std::vector<uint32_t> a = vemo::test::displayed::Rgb(withPane, 0, 0, w, h), b = vemo::test::displayed::Rgb(without, 0, 0, w, h);
    ASSERT_EQ(a.size(), static_cast<size_t>(w) * h);
    ASSERT_EQ(b.size(), a.size());
    // The pane: the host's 240 columns on the right, from the first row where the two pictures
    // differ there (below the ribbon, which both show alike) to the bottom.
    const int left = w - 240, right = w - 1, bottom = h - 1;
    int top = h;
    for (int y = 0; y < h && top == h; ++y)
        for (int x = left; x <= right; ++x)
            if (a[static_cast<size_t>(y) * w + x] != b[static_cast<size_t>(y) * w + x]) top = y;
    ASSERT_LT(top, h / 2) << "no pane drawn";
    // The text: the dark pixels of the pane.
    int tl = w, tr = -1, tt = h, tb = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const uint32_t c = a[static_cast<size_t>(y) * w + x];
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 3 * 110) continue;
            tl = std::min(tl, x), tr = std::max(tr, x), tt = std::min(tt, y), tb = std::max(tb, y);
        }
    ASSERT_GE(tr, 0) << "no text in the pane";
    EXPECT_GT(tr - tl, 60);
    EXPECT_NEAR((tl + tr) / 2.0, (left + right) / 2.0, 3);
    const int middle = (top + bottom + 1) / 2;
    EXPECT_LT(tt, middle - 6);  // capitals stand on the middle line
    EXPECT_GT(tb, middle);      // "p" hangs below it
    EXPECT_LT(tb, middle + 6);
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "no xvfb-run";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::BinDir() / "wordhost",
                                                  {"--no-addins", "--task-pane", "WqTaskpaneControlX64", "测试"},
                                                  "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_GE(vemo::test::displayed::FindPicture(shown / "root.png", shown / "snap.png", 60).first, 0) << ReadFile(shown / "stderr");
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(withPane, shown / "snap.png", w, h), 0);
}

const char* const kTab[] = {
    "Vemo Lumio\tTAB_Vemo\t引文操作与管理\treference_group\tStyle\tlabelControl\tnormal\t当前样式:\t-",
    "Vemo Lumio\tTAB_Vemo\t引文操作与管理\treference_group\tCurrentStyle\tlabelControl\tnormal\t国标7714-2005\t-",
    "Vemo Lumio\tTAB_Vemo\t引文操作与管理\treference_group\tInsertRef\tbutton\tlarge\t插入引文\t32x32",
    "Vemo Lumio\tTAB_Vemo\t引文操作与管理\treference_group\tEditRef\tbutton\tnormal\t编辑引文\t16x16",
    "Vemo Lumio\tTAB_Vemo\t引文操作与管理\treference_group\tUpdateRef\tbutton\tnormal\t更新引文\t16x16",
    "Vemo Lumio\tTAB_Vemo\t引文操作与管理\treference_group\tLocateRef\tbutton\tnormal\t定位引文\t16x16",
    "Vemo Lumio\tTAB_Vemo\t引文操作与管理\treference_group\tEditStyle\tbutton\tlarge\t编辑样式\t32x32",
    "Vemo Lumio\tTAB_Vemo\t引文操作与管理\treference_group\tChangeStyle\tbutton\tlarge\t更换引文样式\t32x32",
    "Vemo Lumio\tTAB_Vemo\t引文操作与管理\treference_group\tEditCommonFormat\tbutton\tlarge\t编辑著录格式及布局格式\t32x32",
    "Vemo Lumio\tTAB_Vemo\t引文操作与管理\treference_group\tRemoveFormat\tbutton\tlarge\t去除格式化\t32x32",
    "Vemo Lumio\tTAB_Vemo\t投稿\tcontribute_group\tContribute\tbutton\tlarge\t投稿\t32x32",
    "Vemo Lumio\tTAB_Vemo\t投稿\tcontribute_group\tWrite\tbutton\tnormal\t选择出版物撰写论文\t16x16",
    "Vemo Lumio\tTAB_Vemo\t投稿\tcontribute_group\tContributionPlatform\tbutton\tnormal\tVemo投稿中心\t16x16",
    "Vemo Lumio\tTAB_Vemo\t投稿\tcontribute_group\tManageMyLib\tbutton\tnormal\t管理我的投稿库\t16x16",
};

// Start-up against the running data server: the ribbon of the tab, the default style written
// into the opened document at position 0, the log in the user's log folder (nothing written
// into the programs' folder), only the host's own lines on standard output, and every button
// reaching its command.
TEST_F(WordLinkHost, LoadsAgainstTheDataServerWithItsTabAndTheDocumentsStyle) {
    const fs::path doc = NewDocument("plain.docx");
    const auto started = fs::file_time_type::clock::now();
    std::vector<std::string> args = {doc.string(), "--ribbon", "--dump"};
    for (const char* id : {"InsertRef", "EditRef", "UpdateRef", "LocateRef", "EditStyle", "ChangeStyle", "RemoveFormat",
                           "EditCommonFormat", "Contribute", "Write", "ManageMyLib", "ContributionPlatform"}) {
        args.push_back("--press");
        args.push_back(id);
    }
    args.push_back("--quit");
    // The change-style dialog, the plain copy's question and the format dialog of
    // "编辑著录格式及布局格式" are cancelled.
    HostRun r = Host(args, "key Escape\nanswer IDNO\nkey Escape\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TabLines(r.out), std::vector<std::string>(std::begin(kTab), std::end(kTab)));
    // Standard output: the ribbon's lines and the dump's fields only.
    for (const std::string& line : Lines(r.out))
        EXPECT_TRUE(line.find('\t') != std::string::npos || line.rfind("{", 0) == 0) << line;
    std::vector<std::string> written;
    for (const fs::path& folder : {vemo::test::BinDir(), vemo::test::TestBinDir()}) {
        for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
            if (it.depth() > 1) it.disable_recursion_pending();
            std::error_code ec;
            if (!it->is_directory(ec) && it->last_write_time(ec) > started) written.push_back(it->path().string());
        }
    }
    EXPECT_TRUE(written.empty()) << written.front();
    const auto fields = FieldLines(r.out);
    ASSERT_EQ(fields.size(), 1u) << r.out;
    EXPECT_EQ(Value(fields[0], "type"), "81");
    EXPECT_EQ(Value(fields[0], "code"), "ADDIN VemoSM.UserStyle");
    EXPECT_EQ(Value(fields[0], "result"), "");
    EXPECT_EQ(Value(fields[0], "begin"), "0");
    EXPECT_EQ(StyleNameOf(Value(fields[0], "data")), "国标7714-2005");

    const std::string log = AddInLog();
    EXPECT_NE(log.find("Connect(CConnect::FinalConstruct, "), std::string::npos) << log;
    EXPECT_NE(log.find("): FinalConstruct"), std::string::npos) << log;
    EXPECT_NE(log.find("): FinalRelease"), std::string::npos) << log;
    // Nothing of the add-in is held at the end: the host could let its library go.
    EXPECT_EQ(r.err.find("stays loaded"), std::string::npos) << r.err;
    // The table's commands in the order pressed, each reached once.
    std::string commands;
    for (const std::string& line : Lines(log))
        if (line.find("CConnect::RunCommand") != std::string::npos) commands += line.substr(line.find("): ") + 3) + "\n";
    EXPECT_EQ(commands,
              "command 1 InsertRef\ncommand 2 EditRef\ncommand 3 UpdateRef\ncommand 4 LocateRef\ncommand 5 EditStyle\n"
              "command 6 ChangeStyle\ncommand 7 RemoveFormat\ncommand 8 EditCommonFormat\ncommand 9 Contribute\n"
              "command 10 Write\ncommand 11 ManageMyLib\ncommand 12 ContributionPlatform\n");
    // Without a field at the cursor, editing and locating say so.
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              (std::vector<std::string>{"编辑引文|请先选中要编辑的文中引文域", "定位引文|请先选中要定位的文中引文域或文后参考文献域",
                                        "提示|此操作将建立一份新的Word文档，并除去所有参考文献格式。\\n原始文件将保持原样。是否继续操作？"}));
}

// Without an open document every button shows the guard's box and runs nothing.
TEST_F(WordLinkHost, WithoutADocumentTheGuardStopsEveryCommand) {
    HostRun r = Host({"--close", "--press", "InsertRef", "--press", "ManageMyLib", "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              std::vector<std::string>(2, "提示|没有可以操作的文档，请先打开文档再进行操作"));
    EXPECT_EQ(AddInLog().find("RunCommand"), std::string::npos);
}

// The style field as other programs leave it: found in other letter case or padded with
// blanks, the first of two used; data that is empty or damaged reads as no style (the label
// keeps the default name, the field stays as it was).
TEST_F(WordLinkHost, TheStyleFieldIsReadAsOtherProgramsLeaveIt) {
    literalstyle::Style apa;
    std::string apaData, defaultData;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"APA.els"), apa));
    ASSERT_TRUE(citeforge::EncodeStyleForDocument(apa, apaData));
    literalstyle::Style gb;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), gb));
    ASSERT_TRUE(citeforge::EncodeStyleForDocument(gb, defaultData));
    const std::string apaName = vemo::text::WideToUtf8(citeforge::StyleText(apa.common_info().name()));
    const std::string notZlib = vemo::platform::Base64Encode(std::string_view("not a zlib stream"));
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> fields;  // code, data
        std::string label;
        bool logText;
        std::string log;
    } cases[] = {
        {"other letter case", {{"addin vemosm.userstyle", apaData}}, apaName, false, ""},
        {"padded by another program", {{" ADDIN VemoSM.UserStyle ", apaData}}, apaName, false, ""},
        {"the first of two", {{"ADDIN VemoSM.UserStyle", apaData}, {"ADDIN VemoSM.UserStyle", defaultData}}, apaName, false, ""},
        {"more words", {{"ADDIN VemoSM.UserStyle x", apaData}}, "国标7714-2005", false, ""},
        {"not base64", {{"ADDIN VemoSM.UserStyle", "@@@@"}}, "国标7714-2005", true, "uncompress false"},
        {"base64 of no zlib stream", {{"ADDIN VemoSM.UserStyle", notZlib}}, "国标7714-2005", true, "uncompress false"},
    };
    for (const Case& c : cases) {
        const fs::path doc = vemo::test::Root() / "case.docx";
        // The document is made by wordhost without add-ins, as another program would.
        std::vector<std::string> make = {"--no-addins", "--type", "正文"};
        // Each field goes in at the start, so the last given comes first.
        for (auto f = c.fields.rbegin(); f != c.fields.rend(); ++f)
            make.insert(make.end(), {"--select", "0:0", "--add-field", f->first, "", f->second});
        make.insert(make.end(), {"--save", doc.string(), "--quit"});
        HostRun made = Host(make);
        ASSERT_EQ(made.status, 0) << made.err;
        fs::remove(AddInLogFile());
        HostRun r = Host({doc.string(), "--ribbon", "--dump", "--quit"});
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(LabelOf(r.out), c.label) << c.what;
        if (c.logText) {
            EXPECT_NE(AddInLog().find(c.log), std::string::npos) << c.what;
        }
    }
}

// The label follows the active document: a second document carrying APA's style shows APA
// while it is active, the first one's style again once it is closed or activated again.
TEST_F(WordLinkHost, TheStyleLabelFollowsTheActiveDocument) {
    literalstyle::Style apa;
    std::string apaData;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"APA.els"), apa));
    ASSERT_TRUE(citeforge::EncodeStyleForDocument(apa, apaData));
    const std::string apaName = vemo::text::WideToUtf8(citeforge::StyleText(apa.common_info().name()));
    ASSERT_NE(apaName, "国标7714-2005");
    const fs::path apaDoc = vemo::test::Root() / "apa.docx";
    HostRun made = Host({"--no-addins", "--type", "正文", "--select", "0:0", "--add-field", "ADDIN VemoSM.UserStyle", "",
                         apaData, "--save", apaDoc.string(), "--quit"});
    ASSERT_EQ(made.status, 0) << made.err;
    const fs::path plain = NewDocument("plain.docx");
    HostRun r = Host({plain.string(), "--ribbon", "--open", apaDoc.string(), "--ribbon", "--open", plain.string(), "--ribbon",
                      "--open", apaDoc.string(), "--ribbon", "--close", "--ribbon", "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> labels;
    for (const std::string& line : TabLines(r.out))
        if (line.find("\tCurrentStyle\t") != std::string::npos) labels.push_back(LabelOf(line + "\n"));
    EXPECT_EQ(labels, (std::vector<std::string>{"国标7714-2005", apaName, "国标7714-2005", apaName, "国标7714-2005"}));
}

// Commands send their usage reports to Restyler without waiting, and at the end the
// submission windows are closed through HandIn; both are the test double beside the module.
TEST_F(WordLinkHost, CommandsReportTheirUseAndTheSubmissionWindowsCloseAtTheEnd) {
    for (const char* tool : {"Restyler", "HandIn"})
        fs::create_symlink(vemo::test::TestBinDir() / "host-wordlink-tooldouble", AddInFolder() / tool);
    const fs::path doc = NewDocument("reported.docx");
    HostRun r = Host({doc.string(), "--press", "UpdateRef", "--press", "ManageMyLib", "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path log = vemo::test::Root() / "tooldouble.log";
    // The tools run on their own; their lines come once all four have started.
    for (int i = 0; i < 500 && Lines(ReadFile(log)).size() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::string> lines = Lines(ReadFile(log));
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 4u) << ReadFile(log);
    EXPECT_EQ(lines[2], "closeAll|111");
    EXPECT_EQ(lines[3], "show|我的投稿库@111");
    std::string window;
    for (int i = 0; i < 2; ++i) {
        const std::string& line = lines[i];
        ASSERT_EQ(line.rfind("SubmitOperation@", 0), 0u) << line;
        const std::string w = line.substr(16, line.find('#') - 16);
        EXPECT_GT(std::stoul(w), 0u);
        if (i == 1) EXPECT_EQ(w, window);  // the one hidden window of the reports
        window = w;
        EXPECT_EQ(line.substr(line.find('#')), i == 0 ? "#WordAddin|102" : "#WordAddin|110");
    }
}

// Below version "12.0" the add-in keeps a command bar of its own: made at the first start,
// found at the next (only its temporary buttons are added again); a click runs the command of
// the button's position.
TEST_F(WordLinkHost, OldVersionsGetTheCommandBar) {
    const fs::path doc = NewDocument("old.docx");
    // (The change-style dialog is cancelled.)
    HostRun first =
        Host({doc.string(), "--version", "11.0", "--press", "更换引文样式", "--press", "Vemo投稿中心", "--quit"}, "key Escape\n");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("WordLinkX64::工具条不存在新创建。"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("WordLinkX64::新添加按钮[插入引文]。"), std::string::npos) << first.err;
    HostRun second = Host({doc.string(), "--version", "11.0", "--quit"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err.find("工具条不存在新创建"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("WordLinkX64::新添加按钮[Vemo投稿中心]。"), std::string::npos) << second.err;
    std::string commands;
    for (const std::string& line : Lines(AddInLog()))
        if (line.find("CConnect::RunCommand") != std::string::npos) commands += line.substr(line.find("): ") + 3) + "\n";
    EXPECT_EQ(commands, "command 6 ChangeStyle\ncommand 12 ContributionPlatform\n");
    // Version texts compare as text: "16.0" and "9.0" take the ribbon only.
    for (const char* version : {"16.0", "9.0"}) {
        HostRun r = Host({doc.string(), "--version", version, "--quit"});
        EXPECT_EQ(r.err.find("工具条"), std::string::npos) << version;
    }
}

// The command bar is drawn in the ribbon's place: twelve buttons, each its 16 x 16 picture
// through its mask over the caption below it, a group line before RemoveFormat; a click on a
// button's place runs the command of its position. The same bar on a display.
TEST_F(WordLinkHost, OldVersionsShowTheCommandBarDrawn) {
    const fs::path doc = NewDocument("bar.docx");
    const fs::path png = vemo::test::Root() / "bar.png";
    HostRun r = Host({doc.string(), "--version", "11.0", "--snap", png.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The bar's one row: 44 pixels of strip above the page's grey.
    CImage image;
    ASSERT_EQ(image.Load(png.wstring().c_str()), S_OK);
    const int width = image.GetWidth();
    const auto row = vemo::test::displayed::Rgb(png, 0, 0, width, 50);
    ASSERT_EQ(row.size(), static_cast<std::size_t>(width) * 50);
    auto at = [&](int x, int y) { return row[static_cast<std::size_t>(y) * width + x]; };
    EXPECT_EQ(at(2, 20), RGB(243, 243, 243));
    EXPECT_EQ(at(2, 46), RGB(210, 210, 210));
    // Runs of picture colour along the pictures' middle line, left to right: the masks keep
    // each 14-pixel square and leave its one-pixel frame to the strip.
    std::vector<std::pair<int, int>> runs;  // first x, length
    for (int x = 0; x < width; ++x) {
        const uint32_t c = at(x, 11);
        const bool ground = c == RGB(243, 243, 243);
        if (!ground && (runs.empty() || runs.back().first + runs.back().second != x)) runs.push_back({x, 0});
        if (!ground) ++runs.back().second;
    }
    // The pictures and the group line before the seventh button.
    std::vector<int> squares;
    for (const auto& [x, n] : runs)
        if (n == 14) squares.push_back(x);
    ASSERT_EQ(squares.size(), 12u) << r.err;
    EXPECT_EQ(at(squares[0] + 7, 11), RGB(200, 60, 40));   // 插入引文
    EXPECT_EQ(at(squares[5] + 7, 11), RGB(30, 140, 160));  // 更换引文样式
    EXPECT_EQ(at(squares[11] + 7, 11), RGB(60, 60, 160));  // Vemo投稿中心
    bool groupLine = false;
    for (int x = squares[5] + 15; x < squares[6]; ++x) groupLine |= at(x, 11) == RGB(198, 198, 198);
    EXPECT_TRUE(groupLine);
    // Dark caption text below each picture.
    int dark = 0;
    for (int x = squares[0] - 10; x < squares[0] + 24; ++x)
        for (int y = 22; y < 40; ++y) dark += GetRValue(at(x, y)) < 90 && GetGValue(at(x, y)) < 90;
    EXPECT_GT(dark, 20);

    // A click on the sixth picture runs ChangeStyle (cancelled at its dialog).
    fs::remove(AddInLogFile());
    const std::string script = "click " + std::to_string(squares[5] + 7) + " 11\nkey Escape\nanswer IDNO\nclose\n";
    HostRun clicked = Host({doc.string(), "--version", "11.0"}, script);
    EXPECT_NE(AddInLog().find("command 6 ChangeStyle"), std::string::npos) << clicked.err;

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::BinDir() / "wordhost", {doc.string(), "--version", "11.0"},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", png, 300).first, -1) << ReadFile(shown / "stderr");
}

// The snap shows the tab's images, labels and the style name; the same window on a display.
TEST_F(WordLinkHost, TheTabIsDrawnWithItsImagesAndTheStyleName) {
    const fs::path doc = NewDocument("drawn.docx");
    const fs::path png = vemo::test::Root() / "snap.png";
    HostRun r = Host({doc.string(), "--snap", png.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    CImage image;
    ASSERT_EQ(image.Load(png.wstring().c_str()), S_OK);
    // The insert button's image (its colour) in the strip, and the open tab's dark text.
    auto count = [&](int x0, int y0, int w, int h, auto pred) {
        int n = 0;
        for (uint32_t c : vemo::test::displayed::Rgb(png, x0, y0, w, h)) n += pred(c);
        return n;
    };
    const int insert = count(0, 26, 300, 90, [](uint32_t c) { return c == RGB(200, 60, 40); });
    EXPECT_GT(insert, 200);  // most of a 32x32 picture
    const int teal = count(0, 26, 900, 90, [](uint32_t c) { return c == RGB(30, 140, 160); });
    EXPECT_GT(teal, 200);    // the change-style button's
    const int dark = count(0, 50, 110, 25, [](uint32_t c) { return GetRValue(c) < 90 && GetGValue(c) < 90; });
    EXPECT_GT(dark, 20);     // "国标7714-2005" under "当前样式:"
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::BinDir() / "wordhost", {doc.string()},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", png, 300);
    EXPECT_NE(at.first, -1) << ReadFile(shown / "stderr");
}

// While the word processor runs, the data server knows the add-in as a client of kind 2
// (its registration, 10131), and forgets it when the word processor ends.
TEST_F(WordLinkHost, TheDataServerKnowsTheAddInAsAWordProcessorClient) {
    const fs::path doc = NewDocument("client.docx");
    WriteFile(vemo::test::Root() / "wait.txt", "wait 600000\n");
    auto wordClients = [&] {
        RecordList<SClientInfo> clients;
        EXPECT_EQ(m_vault.sb().GetRegistClients(clients, 2), 0);
        std::vector<int> sockets;
        for (const auto& c : clients)
            if (c->nClientKind == 2) sockets.push_back(c->nSocket);
        return sockets;
    };
    ASSERT_TRUE(wordClients().empty());
    {
        vemo::test::ChildProcess host("wordhost", {doc.string()},
                                      {{{"VEMO_UI_SCRIPT", (vemo::test::Root() / "wait.txt").string()}}});
        std::vector<int> seen;
        for (int i = 0; i < 1500 && seen.empty(); ++i) {
            seen = wordClients();
            if (seen.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until the add-in has loaded
        }
        ASSERT_EQ(seen.size(), 1u) << host.ErrorText();
        host.Kill();
    }
    std::vector<int> after = wordClients();
    for (int i = 0; i < 1500 && !after.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until the server saw the connection go
        after = wordClients();
    }
    EXPECT_TRUE(after.empty());
}

// Another process calls the published object by name; without add-ins there is none.
TEST_F(WordLinkHost, OtherProgramsCallThePublishedObjectByName) {
    const std::string wordctl = (vemo::test::TestBinDir() / "host-wordctl").string();
    {
        vemo::test::ChildProcess host("wordhost", {"--automation"});
        std::string out;
        int status = -1;
        for (int i = 0; i < 1500; ++i) {
            out = ProgramOutput(wordctl, {"call", "VemoReferenceAddinX64.Connect", "OnGetImage", "CRYW"}, &status);
            if (status == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until the host has published itself
        }
        EXPECT_EQ(status, 0) << host.ErrorText();
        EXPECT_EQ(out.rfind("call OnGetImage 0x00000000 ", 0), 0u) << out;
        host.Kill();
    }
    {
        vemo::test::ChildProcess host("wordhost", {"--automation", "--no-addins"});
        int status = -1;
        std::string out;
        for (int i = 0; i < 1500; ++i) {
            out = ProgramOutput(wordctl, {"get", "Documents.Count"}, &status);
            if (status == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(status, 0);
        ProgramOutput(wordctl, {"call", "VemoReferenceAddinX64.Connect", "OnGetImage", "CRYW"}, &status);
        EXPECT_EQ(status, 1);
        host.Kill();
    }
}

// No sync folder: the box, "Vemo Lumio.exe" opened beside the module on OK, and the add-in
// loads all the same.
TEST_F(WordLinkHost, WithoutASyncFolderTheUserIsToldAndTheAddInStillLoads) {
    const fs::path blocker = vemo::test::Root() / "not-a-folder";
    WriteFile(blocker, "a file where the sync folder should be");
    SetSyncPath(blocker / "Sync");
    // The main program beside the module: a script that notes its start.
    const fs::path started = vemo::test::Root() / "main-program.txt";
    WriteFile(AddInFolder() / "Vemo Lumio", "#!/bin/sh\necho \"$0\" >> '" + started.string() + "'\n");
    fs::permissions(AddInFolder() / "Vemo Lumio", fs::perms::owner_all);
    // The box comes while the add-in loads, before the host plays a UI script: it takes OK.
    HostRun r = Host({"--ribbon", "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TabLines(r.out).size(), 14u);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              std::vector<std::string>{"提示|数据同步路径不存在，请启动Vemo Lumio，设置同步路径，并同步数据!"});
    // The program runs on its own: its note comes once it has started.
    for (int i = 0; i < 500 && ReadFile(started).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile(started), (AddInFolder() / "Vemo Lumio").string() + "\n");
    const std::string log = AddInLog();
    EXPECT_NE(log.find("打开路径:" + (AddInFolder() / "Vemo Lumio.exe").string() + "，返回结果："), std::string::npos) << log;

    // With Cancel nothing is opened; the add-in loads all the same.
    fs::remove(AddInLogFile());
    HostRun cancelled = Host({"--ribbon", "--quit"}, "answer IDCANCEL\n");
    ASSERT_EQ(cancelled.status, 0) << cancelled.err;
    EXPECT_EQ(TabLines(cancelled.out).size(), 14u);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              std::vector<std::string>{"提示|数据同步路径不存在，请启动Vemo Lumio，设置同步路径，并同步数据!"});
    EXPECT_EQ(AddInLog().find("打开路径:"), std::string::npos) << AddInLog();
}

// Loaded by automation (connect mode 2 or 3) the add-in stays inactive: nothing published.
TEST_F(WordLinkHost, LoadedByAutomationItStaysInactive) {
    for (const char* mode : {"2", "3"}) {
        HostRun r = Host({"--connect-mode", mode, "--call", "OnGetLabel", "--quit"});
        EXPECT_EQ(r.status, 3) << mode << r.out;
    }
}

}  // namespace
