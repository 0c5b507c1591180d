// The file association page as a user drives it (host-inspector-options page 40205), with the keys it
// writes read back by another process (vemo-reg) as the shell would read them: the ProgID, its
// icon and open command, the extension and the shell's per-user choice; removing a row leaves
// nothing that names its ProgID, and leaves another program's claim alone. The desktop's own
// tool (xdg-mime) reads the same choice from the root's freedesktop folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Code/SystemOptions/tests/OptionsHost.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"

namespace {

using namespace inspector_test;
namespace fs = std::filesystem;

const char kFileExts[] = "HKCU\\software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

// What another process reads of a key ("" when it does not exist).
std::string Key(const std::string& key) {
    int status = -1;
    const std::string out = vemo::test::ProgramOutput("vemo-reg", {"query", key, "/s"}, &status);
    return status == 0 ? out : "";
}

// The value line "  NAME<TAB>REG_SZ<TAB>DATA" of a key, or "" when the key or value is missing.
std::string Value(const std::string& key, const std::string& name = "(default)") {
    const std::string out = Key(key), mark = "  " + name + "\tREG_SZ\t";
    const size_t at = out.find(mark);
    if (at == std::string::npos) return "";
    const size_t end = out.find('\n', at);
    return out.substr(at + mark.size(), end - at - mark.size());
}

void SetDefault(const std::wstring& key, const std::wstring& name, const std::wstring& value, HKEY root = HKEY_CLASSES_ROOT) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExW(k, name.empty() ? nullptr : name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

// The page with the clicks on the given controls, then Apply.
SRun Clicks(const SRun& layout, std::initializer_list<int> ids, bool apply = true) {
    std::string script;
    for (int id : ids) script += layout.Click(layout.page.at(id));
    if (apply) script += layout.Click(layout.dialog.at(1003));
    return RunHost({"page", "40205"}, script);
}

// The default application the desktop names for a MIME type.
std::string DesktopDefault(const std::string& type) {
    return vemo::test::ProgramOutput("/usr/bin/xdg-mime", {"query", "default", type});
}

bool Reported(const SRun& run) { return std::find(run.notifies.begin(), run.notifies.end(), 5) != run.notifies.end(); }

TEST(AssociationPage, APdfAssociationIsWhatTheShellReadsAndItsRemovalLeavesNothingNamingIt) {
    const std::string program = fs::canonical(vemo::test::TestBinDir() / "host-inspector-options").string();
    const SRun layout = RunHost({"page", "40205"}, "");
    ASSERT_TRUE(layout.page.count(1015)) << layout.out;
    EXPECT_FALSE(layout.page.at(1015).checked);

    const SRun ticked = Clicks(layout, {1015});
    EXPECT_TRUE(Reported(ticked)) << ticked.out;
    EXPECT_EQ(Value("HKCR\\Lumio.pdf"), "Lumio.pdf");
    // The program holds three icons: the PDF row (position 1) names the second.
    EXPECT_EQ(Value("HKCR\\Lumio.pdf\\DefaultIcon"), program + ",2");
    EXPECT_EQ(Value("HKCR\\Lumio.pdf\\shell\\open\\command"), "\"" + program + "\" -o \"%1\"");
    EXPECT_EQ(Value("HKCR\\.pdf"), "Lumio.pdf");
    EXPECT_EQ(Value(std::string(kFileExts) + ".pdf", "Progid"), "Lumio.pdf");
    const bool desktop = vemo::test::displayed::OnPath("xdg-mime");
    if (desktop) EXPECT_EQ(DesktopDefault("application/pdf"), "host-inspector-options.desktop\n");
    // The rows not ticked were not written (".vun" was not associated when the page opened).
    EXPECT_EQ(Key("HKCR\\Lumio.vun"), "");
    EXPECT_EQ(Key("HKCR\\Lumio.dov"), "");

    // Opened again, the page finds the association; unticked and applied, nothing names it.
    const SRun again = RunHost({"page", "40205"}, "");
    EXPECT_TRUE(again.page.at(1015).checked);
    const SRun removed = Clicks(layout, {1015});
    EXPECT_TRUE(Reported(removed));
    EXPECT_EQ(Key("HKCR\\Lumio.pdf"), "");
    EXPECT_EQ(Value("HKCR\\.pdf"), "");
    EXPECT_EQ(Value(std::string(kFileExts) + ".pdf", "Progid"), "");
    EXPECT_EQ(Key("HKCR\\.pdf").find("Lumio"), std::string::npos);
    EXPECT_EQ(Key(std::string(kFileExts) + ".pdf").find("Lumio"), std::string::npos);
    if (desktop) EXPECT_EQ(DesktopDefault("application/pdf").find("host-inspector-options"), std::string::npos);
}

TEST(AssociationPage, AnExtensionAnotherProgramTookIsLeftToIt) {
    const SRun layout = RunHost({"page", "40205"}, "");
    Clicks(layout, {1020});
    ASSERT_EQ(Value("HKCR\\.dovx"), "Lumio.dovx");
    // Another program takes ".dovx" afterwards; the page no longer counts it as associated.
    SetDefault(L".dovx", L"", L"Other.dovx");
    SetDefault(L"Other.dovx", L"", L"Other");
    SetDefault(L"software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.dovx", L"Progid", L"Other.dovx",
               HKEY_CURRENT_USER);
    const SRun seen = RunHost({"page", "40205"}, "");
    EXPECT_FALSE(seen.page.at(1017).checked);
    EXPECT_TRUE(seen.page.at(1016).checked);
    EXPECT_FALSE(seen.page.at(1020).checked);
    // Any change applies every row: the stale Lumio.dovx goes, the other program's claim stays.
    Clicks(layout, {1015, 1015});
    EXPECT_EQ(Key("HKCR\\Lumio.dovx"), "");
    EXPECT_EQ(Value("HKCR\\.dovx"), "Other.dovx");
    EXPECT_EQ(Value(std::string(kFileExts) + ".dovx", "Progid"), "Other.dovx");
    EXPECT_EQ(Value("HKCR\\.dov"), "Lumio.dov");
}

TEST(AssociationPage, TheFamilyBoxAndTheButtonsMoveTheRowsTogether) {
    const SRun layout = RunHost({"page", "40205"}, "");
    struct SCase {
        const char* name;
        std::initializer_list<int> clicks;
        bool pdf, dov, dovx, dovp, dove, family;
    };
    const SCase cases[] = {
        {"family on", {1020}, false, true, true, true, true, true},
        {"family on, one off", {1020, 1018}, false, true, true, false, true, false},
        {"four one by one", {1016, 1017, 1018, 1019}, false, true, true, true, true, true},
        {"select all", {1021}, true, true, true, true, true, true},
        {"default", {1023}, true, true, true, true, true, true},
        {"none", {1021, 1022}, false, false, false, false, false, false},
        {"family off", {1021, 1020}, true, false, false, false, false, false},
    };
    for (const SCase& c : cases) {
        const SRun run = Clicks(layout, c.clicks, false);
        EXPECT_EQ(run.page.at(1015).checked, c.pdf) << c.name;
        EXPECT_EQ(run.page.at(1016).checked, c.dov) << c.name;
        EXPECT_EQ(run.page.at(1017).checked, c.dovx) << c.name;
        EXPECT_EQ(run.page.at(1018).checked, c.dovp) << c.name;
        EXPECT_EQ(run.page.at(1019).checked, c.dove) << c.name;
        EXPECT_EQ(run.page.at(1020).checked, c.family) << c.name;
        EXPECT_TRUE(run.modified) << c.name;
    }
    // Apply of an unchanged page writes and reports nothing.
    const SRun unchanged = Clicks(layout, {});
    EXPECT_FALSE(Reported(unchanged)) << unchanged.out;
    EXPECT_EQ(Key("HKCR\\Lumio.pdf"), "");
}

TEST(AssociationPage, AnAssociatedUnitFileIsWrittenAgainWithThisProgramAndItsFirstIcon) {
    const std::string program = fs::canonical(vemo::test::TestBinDir() / "host-inspector-options").string();
    // Registered by an older install, in other letters.
    SetDefault(L".vun", L"", L"LUMIO.VUN");
    SetDefault(L"Lumio.vun\\shell\\open\\command", L"", L"\"C:\\old\\VemoLumio.exe\" -o \"%1\"");
    const SRun layout = RunHost({"page", "40205"}, "");
    Clicks(layout, {1015});
    EXPECT_EQ(Value("HKCR\\Lumio.vun\\DefaultIcon"), program + ",1");
    EXPECT_EQ(Value("HKCR\\Lumio.vun\\shell\\open\\command"), "\"" + program + "\" -o \"%1\"");
    EXPECT_EQ(Value("HKCR\\.vun"), "Lumio.vun");
    // The fourth row's position holds no icon: ",0".
    Clicks(layout, {1020});
    EXPECT_EQ(Value("HKCR\\Lumio.dovx\\DefaultIcon"), program + ",0");
    EXPECT_EQ(Value("HKCR\\Lumio.dov\\DefaultIcon"), program + ",3");
}

TEST(AssociationPage, ThePictureShowsTheBoxesAndButtonsAtTheTemplatesPlaces) {
    const fs::path png = vemo::test::Root() / "association.png";
    const SRun shown = RunHost({"page", "40205", "--png", png.string()}, "");
    ASSERT_TRUE(shown.page.count(1023)) << shown.out;
    EXPECT_EQ(shown.page.at(1020).text, "Dov文件");
    EXPECT_EQ(shown.page.at(1017).text, "*.dovx");
    EXPECT_EQ(shown.page.at(1015).text, "PDF文件(*.pdf)");
    EXPECT_EQ(shown.page.at(1021).text, "全  选");
    // The four family boxes in one row, right of each other, below the family box.
    for (int id = 1017; id <= 1019; ++id) {
        EXPECT_EQ(shown.page.at(id).top, shown.page.at(1016).top) << id;
        EXPECT_GT(shown.page.at(id).left, shown.page.at(id - 1).right - 1) << id;
    }
    EXPECT_GT(shown.page.at(1016).top, shown.page.at(1020).bottom - 1);
    EXPECT_GT(shown.page.at(1015).top, shown.page.at(1016).bottom - 1);
    EXPECT_GT(shown.page.at(1021).top, shown.page.at(1015).bottom - 1);
    for (int id : {1020, 1015, 1021, 1022, 1023}) EXPECT_GT(DarkPixels(png, shown.page.at(id)), 15) << id;
}

}  // namespace
