// The installer's helper library called as the installer calls it: host-setupaid-call loads
// libSetupAid.so in a process of its own, under this test's root (or a fresh one where drives
// must differ), with the drives given by VEMO_DRIVE_SPACE and the reader's files written here as
// PE files with version resources.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/System/Ini.h"
#include "Platform/System/Path.h"
#include "Platform/System/Registry.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;
using vemo::test::WriteFile;

namespace {

std::string Call(const std::vector<std::string>& args) { return ProgramOutput("host-setupaid-call", args); }

std::wstring Folder(int csidl) {
    wchar_t path[MAX_PATH + 1] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

std::wstring Ini() { return Folder(CSIDL_COMMON_DOCUMENTS) + L"\\Ostar\\Vemo Lumio\\SyncroSet.ini"; }

std::wstring IniSyncPath() {
    wchar_t text[520] = {};
    GetPrivateProfileStringW(L"SyncroSet", L"SyncPath", L"", text, 520, Ini().c_str());
    return text;
}

fs::path Native(const std::wstring& path) { return vemo::platform::NativePath(path); }

// ---- a PE file with a version resource ----
void Put16(std::string& b, uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void Pad4(std::string& b) {
    while (b.size() % 4) b.push_back('\0');
}

// One VS_VERSIONINFO node: key, value (text for type 1, bytes for type 0), children.
std::string Node(const std::u16string& key, const std::string& value, uint16_t type, uint16_t valueLength,
                 const std::vector<std::string>& children) {
    std::string b(6, '\0');
    for (char16_t c : key) Put16(b, c);
    Put16(b, 0);
    Pad4(b);
    b += value;
    Pad4(b);
    for (const std::string& c : children) {
        b += c;
        Pad4(b);
    }
    const uint16_t length = static_cast<uint16_t>(b.size());
    std::memcpy(b.data(), &length, 2);
    std::memcpy(b.data() + 2, &valueLength, 2);
    std::memcpy(b.data() + 4, &type, 2);
    return b;
}

std::string Text16(const std::u16string& s) {
    std::string b;
    for (char16_t c : s) Put16(b, c);
    Put16(b, 0);
    return b;
}

std::string VersionInfo(const std::u16string& fileVersion) {
    std::string fixed;
    Put32(fixed, 0xFEEF04BD);
    for (int i = 0; i < 12; ++i) Put32(fixed, i == 0 ? 0x00010000 : 0);
    std::vector<std::string> strings;
    if (!fileVersion.empty())
        strings.push_back(Node(u"FileVersion", Text16(fileVersion), 1, static_cast<uint16_t>(fileVersion.size() + 1), {}));
    const std::string table = Node(u"040904b0", "", 1, 0, strings);
    std::string pair;
    Put16(pair, 0x0409);
    Put16(pair, 0x04b0);
    return Node(u"VS_VERSION_INFO", fixed, 0, 52,
                {Node(u"StringFileInfo", "", 1, 0, {table}),
                 Node(u"VarFileInfo", "", 1, 0, {Node(u"Translation", pair, 0, 4, {})})});
}

std::string PeWithVersion(const std::u16string& fileVersion) {
    const std::string version = VersionInfo(fileVersion);
    std::string rsrc;
    auto directory = [&](uint32_t id, uint32_t offset) {
        for (int i = 0; i < 3; ++i) Put32(rsrc, 0);
        Put16(rsrc, 0);
        Put16(rsrc, 1);
        Put32(rsrc, id);
        Put32(rsrc, offset);
    };
    directory(16, 0x80000000u | 0x18);
    directory(1, 0x80000000u | 0x30);
    directory(0x409, 0x48);
    Put32(rsrc, 0x1000 + 0x58);
    Put32(rsrc, static_cast<uint32_t>(version.size()));
    Put32(rsrc, 0);
    Put32(rsrc, 0);
    rsrc += version;
    std::string pe(0x40, '\0');
    pe[0] = 'M', pe[1] = 'Z';
    const uint32_t lfanew = 0x40;
    std::memcpy(pe.data() + 0x3C, &lfanew, 4);
    pe += std::string("PE\0\0", 4);
    Put16(pe, 0x14C);
    Put16(pe, 1);
    Put32(pe, 0), Put32(pe, 0), Put32(pe, 0);
    Put16(pe, 224);
    Put16(pe, 0x2102);
    std::string optional(224, '\0');
    const uint16_t magic = 0x10B;
    std::memcpy(optional.data(), &magic, 2);
    const uint32_t rva = 0x1000, size = static_cast<uint32_t>(rsrc.size());
    std::memcpy(optional.data() + 96 + 16, &rva, 4);
    std::memcpy(optional.data() + 96 + 20, &size, 4);
    pe += optional;
    std::string section(40, '\0');
    std::memcpy(section.data(), ".rsrc", 5);
    const uint32_t raw = 0x200;
    std::memcpy(section.data() + 8, &size, 4);
    std::memcpy(section.data() + 12, &rva, 4);
    std::memcpy(section.data() + 16, &size, 4);
    std::memcpy(section.data() + 20, &raw, 4);
    pe += section;
    pe.resize(raw, '\0');
    return pe + rsrc;
}

// The reader's install record naming `folder`.
void RecordReader(const fs::path& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pravo\\DovViewer", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring dir = vemo::text::Utf8ToWide(folder.string()) + L"\\";
    RegSetValueExW(key, L"TargetDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                   static_cast<DWORD>((dir.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

TEST(SetupAid, TheDataDriveIsTheFixedOneWithTheMostFreeSpace) {
    struct Case {
        const char* drives;  // nullptr: no override
        std::string output;
    } cases[] = {
        {nullptr, "result 0\nout \n"},
        {"D=10737418240;E=21474836480", "result 1\nout E:\n"},
        {"D=10737418240;E=removable", "result 1\nout D:\n"},
        {"D=5368709120;E=5368709120", "result 1\nout D:\n"},
        {"D=0", "result 0\nout \n"},
    };
    const std::string own = vemo::test::Root().string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drives ? c.drives : "C: alone");
        vemo::test::TempDir machine{"setupaid"};
        setenv("VEMO_ROOT", machine.str().c_str(), 1);
        if (c.drives) setenv("VEMO_DRIVE_SPACE", c.drives, 1);
        EXPECT_EQ(Call({"GetMaxDriver"}), c.output);
        if (!c.drives) {
            // No data drive: the default sync folder is below the user's documents, not stored.
            const std::string out = Call({"GetSyncroPath", "260"});
            EXPECT_NE(out.find("\\Vemo Lumio\\\n"), std::string::npos) << out;
            EXPECT_NE(out.find("User/Documents"), std::string::npos) << out;
        }
        unsetenv("VEMO_DRIVE_SPACE");
        setenv("VEMO_ROOT", own.c_str(), 1);
    }
}

TEST(SetupAid, TheSyncPathFromTheIniTheRegistryOrTheDefault) {
    // The registry's earlier home: read, completed with a backslash, then kept in the ini.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Ostar\\Vemo Lumio\\SyncroSet", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring old = L"D:\\旧数据";
    RegSetValueExW(key, L"SyncPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(old.c_str()),
                   static_cast<DWORD>((old.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    EXPECT_EQ(Call({"GetSyncroPath", "260"}), "result 1\nout D:\\旧数据\\\n");
    EXPECT_EQ(IniSyncPath(), L"D:\\旧数据\\");
    // The ini wins once it holds a path; buffers too small are cut and never overrun.
    WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", L"E:\\Lib", Ini().c_str());
    EXPECT_EQ(Call({"GetSyncroPath", "260"}), "result 1\nout E:\\Lib\\\n");
    EXPECT_EQ(Call({"GetSyncroPath", "4"}), "result 1\nout E:\\\n");
    EXPECT_EQ(Call({"GetSyncroPath", "1"}), "result 1\nout \n");
    EXPECT_EQ(Call({"GetSyncroPath", "0"}), "result 1\nout \n");
}

TEST(SetupAid, ChangingTheSyncPathCopiesTheLibraryAndItsFoldersButNoFiles) {
    const fs::path root = vemo::test::Root();
    const fs::path oldPath = root / "old", newPath = root / "new";
    WriteFile(oldPath / "vunlibrary" / "data" / "ibdata1", "the data");
    WriteFile(oldPath / "Notes" / "n.html", "a note");
    WriteFile(oldPath / "top.txt", "a file at the top");
    fs::create_directories(Native(Folder(CSIDL_COMMON_DOCUMENTS) + L"\\Ostar\\Vemo Lumio"));
    WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", vemo::text::Utf8ToWide(oldPath.string() + "/").c_str(),
                               Ini().c_str());
    EXPECT_EQ(Call({"SetSyncroPath", newPath.string()}), "result 1\n") << ReadFile(root / "messagebox.log");
    EXPECT_EQ(ReadFile(newPath / "vunlibrary" / "data" / "ibdata1"), "the data");
    EXPECT_EQ(ReadFile(newPath / "Notes" / "n.html"), "a note");
    EXPECT_FALSE(fs::exists(newPath / "top.txt"));
    EXPECT_TRUE(fs::exists(oldPath / "vunlibrary"));  // the old folders stay
    EXPECT_EQ(IniSyncPath(), vemo::text::Utf8ToWide(newPath.string()) + L"\\");

    // The same path in other letters: the ini only.
    const std::wstring upper = vemo::text::Utf8ToWide(newPath.string()) + L"\\";
    std::wstring other = upper;
    for (wchar_t& c : other) c = static_cast<wchar_t>(std::towupper(c));
    fs::remove_all(newPath / "Notes");
    EXPECT_EQ(Call({"SetSyncroPath", vemo::text::WideToUtf8(upper)}), "result 1\n");
    EXPECT_FALSE(fs::exists(newPath / "Notes"));

    // A path that already holds a library: switched to, nothing merged, the user told of both.
    const fs::path third = root / "third";
    WriteFile(third / "vunlibrary" / "data" / "ibdata1", "other data");
    EXPECT_EQ(Call({"SetSyncroPath", third.string() + "\\"}), "result 1\n");
    EXPECT_EQ(ReadFile(third / "vunlibrary" / "data" / "ibdata1"), "other data");
    EXPECT_EQ(IniSyncPath(), vemo::text::Utf8ToWide(third.string()) + L"\\");
    const std::string boxes = ReadFile(root / "messagebox.log");
    EXPECT_NE(boxes.find(third.string()), std::string::npos) << boxes;
    EXPECT_NE(boxes.find(newPath.string()), std::string::npos) << boxes;

    // A copy that fails: the box names the old path, which stays.
    WriteFile(root / "blocked", "a file where a folder would go");
    EXPECT_EQ(Call({"SetSyncroPath", (root / "blocked" / "sub").string()}), "result 0\n");
    EXPECT_EQ(IniSyncPath(), vemo::text::Utf8ToWide(third.string()) + L"\\");
    EXPECT_NE(ReadFile(root / "messagebox.log").find("更换数据同步路径失败。错误码 = 0x"), std::string::npos);
}

TEST(SetupAid, RunningProgramsTheDownloadPageAndTheFormerProductsFile) {
    const pid_t child = fork();
    if (child == 0) {
        execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_EQ(Call({"IsAppRunning", "SLEEP"}), "result 1\n");
    EXPECT_EQ(Call({"IsAppRunning", "sleep.exe"}), "result 1\n");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(Call({"IsAppRunning", ""}), "result 0\n");
    EXPECT_EQ(Call({"IsAppRunning", "NoSuchProgram.exe"}), "result 0\n");

    EXPECT_EQ(Call({"GotoDownloadPage"}), "result 0\n");
    EXPECT_NE(ReadFile(vemo::test::Root() / "shell.log").find("\topen\thttp://"), std::string::npos);
    EXPECT_NE(ReadFile(vemo::test::Root() / "shell.log").find("/software/xzydq.htm"), std::string::npos);

    const fs::path documents = Native(Folder(CSIDL_PERSONAL));
    WriteFile(documents / "Pelago" / "VunInfo.db", "former");
    WriteFile(documents / "Pelago" / "TempRead.Vun", "temporary");
    EXPECT_EQ(Call({"Update2Lumio"}), "result 0\n");
    EXPECT_EQ(ReadFile(documents / "Lumio" / "VunInfo.db"), "former");
    EXPECT_FALSE(fs::exists(documents / "Pelago" / "TempRead.Vun"));
    WriteFile(documents / "Pelago" / "VunInfo.db", "former, changed");
    EXPECT_EQ(Call({"Update2Lumio"}), "result 0\n");
    EXPECT_EQ(ReadFile(documents / "Lumio" / "VunInfo.db"), "former") << "the current file was replaced";
}

TEST(SetupAid, TheReadersVersionDecides) {
    EXPECT_EQ(Call({"SupportPelago"}), "result 1\n");  // no install record
    const fs::path reader = vemo::test::Root() / "reader";
    fs::create_directories(reader);
    RecordReader(reader);
    EXPECT_EQ(Call({"SupportPelago"}), "result 1\n");  // no program
    struct Case {
        std::u16string version;
        const char* result;
    } cases[] = {
        {u"7, 0, 492, 0", "result 0\n"}, {u"7, 1, 854, 0", "result 0\n"}, {u"7, 0, 491, 0", "result 1\n"},
        {u"7, 1, 855, 0", "result 1\n"}, {u"7, 2, 0, 111", "result 1\n"}, {u"7.1.854.0", "result 1\n"},
        {u"", "result 1\n"},             {u"7", "result 1\n"},            {u"a.b.c.d", "result 1\n"},
        {u"7, 1, 12345678901234567890123, 0", "result 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vemo::text::WideToUtf8(std::wstring(c.version.begin(), c.version.end())));
        WriteFile(reader / "DovViewer.exe", PeWithVersion(c.version));
        EXPECT_EQ(Call({"SupportPelago"}), c.result);
    }
    // The second name is taken when the first is missing.
    fs::remove(reader / "DovViewer.exe");
    WriteFile(reader / "DovVieweru.exe", PeWithVersion(u"7, 0, 500, 0"));
    EXPECT_EQ(Call({"SupportPelago"}), "result 0\n");
    // A file whose version cannot be read: the box, and 1.
    for (const std::string& bad : {std::string("not a program at all"), PeWithVersion(u"7, 0, 500, 0").substr(0, 0x230)}) {
        WriteFile(reader / "DovVieweru.exe", bad);
        EXPECT_EQ(Call({"SupportPelago"}), "result 1\n");
    }
    EXPECT_NE(ReadFile(vemo::test::Root() / "messagebox.log").find("failed to GetFileVersionInfo"), std::string::npos);
}

}  // namespace
