// The desktop's file types as the desktop's own tools read them: what CarryFileType carries of
// the classes keys is read back by xdg-mime (the freedesktop scripts), gio (GLib) and
// desktop-file-validate, a file opened through gio starts the named program with the file, and
// an association taken back gives the desktop its earlier choice again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "Platform/System/DesktopTypes.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/NeededTools.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;
using vemo::test::WriteFile;

// A tool of the machine by its path (ProgramOutput takes a bare name for a built program).
std::string Tool(const std::string& name) {
    std::string path = ProgramOutput("/bin/sh", {"-c", "command -v " + name});
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return path.empty() ? "/usr/bin/" + name : path;
}

// The desktop's tools the tests read back with: a failure naming the missing ones where the
// tools are required.
bool DesktopTools() {
    std::string missing;
    for (const char* tool : {"xdg-mime", "gio", "desktop-file-validate", "update-mime-database", "mimetype"})
        if (vemo::test::RunProgram("/bin/sh", {"-c", std::string("command -v ") + tool + " >/dev/null"}) != 0)
            missing += std::string(" ") + tool;
    return vemo::test::Needs(missing.empty(), "missing:" + missing);
}

void SetDefault(const std::wstring& key, const std::wstring& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

// The classes keys a program writes for an extension: ProgID, its open command, the extension.
void Associate(const std::wstring& extension, const std::wstring& progId, const fs::path& program) {
    SetDefault(progId, progId);
    SetDefault(progId + L"\\shell\\open\\command", L"\"" + vemo::text::Utf8ToWide(program.string()) + L"\" -o \"%1\"");
    SetDefault(extension, progId);
}

// A program that writes its arguments, one a line, beside itself.
fs::path Opener(const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path program = dir / "opener";
    WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

std::string DefaultFor(const std::string& type) { return Trimmed(ProgramOutput(Tool("xdg-mime"), {"query", "default", type})); }

fs::path Root() { return vemo::test::Root(); }

TEST(DesktopTypes, APdfAssociationIsTheDesktopsDefaultUntilTakenBackAndThenTheEarlierOneIs) {
    if (!DesktopTools()) GTEST_SKIP() << "the desktop's tools are missing";
    // The user had chosen another reader before.
    fs::create_directories(Root() / "applications");
    WriteFile(Root() / "applications" / "other-reader.desktop",
              "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\nMimeType=application/pdf;\n");
    WriteFile(Root() / ".config" / "mimeapps.list",
              "[Default Applications]\napplication/pdf=other-reader.desktop;\ntext/plain=other-reader.desktop;\n");

    const fs::path program = Opener(Root() / "bin");
    Associate(L".pdf", L"Lumio.pdf", program);
    ASSERT_TRUE(vemo::platform::desktop::CarryFileType(L".pdf", L"Lumio.pdf"));
    EXPECT_EQ(DefaultFor("application/pdf"), "opener.desktop");
    const std::string gio = ProgramOutput(Tool("gio"), {"mime", "application/pdf"});
    EXPECT_NE(gio.find("Default application for “application/pdf”: opener.desktop"), std::string::npos) << gio;
    int status = -1;
    const fs::path entry = Root() / "applications" / "opener.desktop";
    const std::string report = ProgramOutput(Tool("desktop-file-validate"), {entry.string()}, &status);
    EXPECT_EQ(status, 0) << report << ReadFile(entry);
    // Carried twice, the places say the same.
    const std::string list = ReadFile(Root() / ".config" / "mimeapps.list");
    ASSERT_TRUE(vemo::platform::desktop::CarryFileType(L".pdf", L"Lumio.pdf"));
    EXPECT_EQ(ReadFile(Root() / ".config" / "mimeapps.list"), list);
    EXPECT_NE(list.find("application/pdf=opener.desktop;other-reader.desktop;"), std::string::npos) << list;

    // The extension names the ProgID no longer: the earlier choice is back, the entry gone, the
    // rest of the list untouched.
    SetDefault(L".pdf", L"");
    ASSERT_TRUE(vemo::platform::desktop::CarryFileType(L".pdf", L"Lumio.pdf"));
    EXPECT_EQ(DefaultFor("application/pdf"), "other-reader.desktop");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(ReadFile(Root() / ".config" / "mimeapps.list"),
              "[Default Applications]\napplication/pdf=other-reader.desktop;\ntext/plain=other-reader.desktop;\n");
}

TEST(DesktopTypes, AUnitFileGetsATypeOfItsOwnThatOpensTheProgramWithTheFile) {
    if (!DesktopTools()) GTEST_SKIP() << "the desktop's tools are missing";
    // Blanks and a dollar in the program's folder and in the file's name, a quote in the folder.
    const fs::path program = Opener(Root() / "my 'programs' $HOME");
    Associate(L".vun", L"Lumio.vun", program);
    Associate(L".pdf", L"Lumio.pdf", program);
    ASSERT_TRUE(vemo::platform::desktop::CarryFileType(L".vun", L"Lumio.vun"));
    ASSERT_TRUE(vemo::platform::desktop::CarryFileType(L".pdf", L"Lumio.pdf"));
    const fs::path unit = Root() / "学习 单元 $1.vun";
    WriteFile(unit, std::string("\x8f\x13\x02\x77 keyed", 10));
    EXPECT_EQ(Trimmed(ProgramOutput(Tool("xdg-mime"), {"query", "filetype", unit.string()})), "application/x-lumio-vun");
    const std::string gio = ProgramOutput(Tool("gio"), {"mime", "application/x-lumio-vun"});
    EXPECT_NE(gio.find(": opener.desktop"), std::string::npos) << gio;
    // GLib reads the quoted Exec and hands the program "-o" and the file.
    int status = -1;
    ProgramOutput(Tool("gio"), {"open", unit.string()}, &status);
    EXPECT_EQ(status, 0);
    const fs::path args = program.parent_path() / "args.txt";
    for (int i = 0; i < 500 && ReadFile(args).empty(); ++i) usleep(10000);
    EXPECT_EQ(ReadFile(args), "-o\n" + unit.string() + "\n");
    const std::string entry = ReadFile(Root() / "applications" / "opener.desktop");
    EXPECT_NE(entry.find("MimeType=application/x-lumio-vun;application/pdf;\n"), std::string::npos) << entry;

    // Taken back, the unit file has no type of its own and the program keeps the PDF files.
    SetDefault(L".vun", L"Other.vun");
    ASSERT_TRUE(vemo::platform::desktop::CarryFileType(L".vun", L"Lumio.vun"));
    EXPECT_NE(Trimmed(ProgramOutput(Tool("xdg-mime"), {"query", "filetype", unit.string()})), "application/x-lumio-vun");
    EXPECT_FALSE(fs::exists(Root() / "mime" / "packages" / "vemo-x-lumio-vun.xml"));
    EXPECT_EQ(DefaultFor("application/x-lumio-vun"), "");
    EXPECT_EQ(DefaultFor("application/pdf"), "opener.desktop");
}

TEST(DesktopTypes, NothingIsCarriedForAMissingProgramOrAnExtensionNoPlaceCanName) {
    SetDefault(L"Lumio.pdf\\shell\\open\\command", L"\"" + vemo::text::Utf8ToWide((Root() / "gone").string()) + L"\" \"%1\"");
    SetDefault(L".pdf", L"Lumio.pdf");
    EXPECT_TRUE(vemo::platform::desktop::CarryFileType(L".pdf", L"Lumio.pdf"));
    EXPECT_FALSE(fs::exists(Root() / "applications"));
    EXPECT_FALSE(fs::exists(Root() / ".config" / "mimeapps.list"));
    for (const wchar_t* extension : {L"pdf", L".p/df", L".p df", L"."}) {
        EXPECT_FALSE(vemo::platform::desktop::CarryFileType(extension, L"Lumio.pdf")) << extension;
    }
    EXPECT_FALSE(vemo::platform::desktop::CarryFileType(L".pdf", L""));
}

}  // namespace
