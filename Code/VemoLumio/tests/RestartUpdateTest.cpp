// The updater's hand-over on a private root: staged files land where their save paths say
// (the program folder, a shell folder by its CSIDL_ name, an unknown name taken as a folder),
// a repeated file name counts once, entries that leave their folder or lack their md5 are
// refused and keep the list, a garbled list is kept; and the push program started once.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <filesystem>
#include <string>

#include "Code/VemoLumio/Startup/Companions.h"
#include "Code/VemoLumio/Startup/RestartUpdate.h"
#include "Code/VemoLumio/tests/StartSleeper.h"
#include "Platform/Windows.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Md5(const std::string& bytes) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) hex += "0123456789ABCDEF"[d[i] >> 4], hex += "0123456789ABCDEF"[d[i] & 15];
    return hex;
}

std::string Entry(const std::string& name, const std::string& savePath, const std::string& md5, bool srcPath = false) {
    return "<File><FileName>" + name + "</FileName><FileDes>d</FileDes><FileVersion>1.0</FileVersion><SavePath>" +
           savePath + "</SavePath><md5>" + md5 + "</md5><URL>http://example.invalid/" + name + "</URL>" +
           (srcPath ? "<FileSrcPath>s</FileSrcPath>" : "") + "<MustUpdate>1</MustUpdate><Compress>0</Compress></File>";
}

std::wstring W(const fs::path& p) { return vemo::text::Utf8ToWide(p.string()) + L"/"; }

class RestartUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = vemo::test::Root();
        product = root / "Documents/Ostar/Vemo Lumio";
        program = root / "Program";
        fs::remove_all(product);
        fs::remove_all(program);
        fs::create_directories(product);
        fs::create_directories(program);
    }
    void Stage(const std::string& name, const std::string& bytes) { vemo::test::WriteFile(product / name, bytes); }
    void List(const std::string& children) {
        vemo::test::WriteFile(product / "RestartUpdate.xml",
                              "<?xml version=\"1.0\"?><Patch><UpdateFiles>" + children + "</UpdateFiles></Patch>");
    }
    void Run() { RestartUpdate(W(product), W(program)); }
    fs::path root, product, program;
};

TEST_F(RestartUpdateTest, EachFileLandsWhereItsSavePathSaysAndTheListGoesAfterACleanRun) {
    Stage("a.dll", "A");
    Stage("b.dll", "B");
    Stage("c.dll", "C2");
    Stage("d.dll", "D");
    List(Entry("a.dll", "plugins", Md5("A"), true) + Entry("b.dll", "|CSIDL_APPDATA|Ostar/sub", Md5("B")) +
         Entry("c.dll", "first", Md5("C1")) + Entry("c.dll", "x|second", Md5("C2")) +
         Entry("d.dll", "x|CSIDL_NOSUCH|odd", Md5("D")) +
         "<File><FileName>e.dll</FileName><SavePath>e</SavePath></File>");  // incomplete: skipped
    Run();
    EXPECT_EQ(vemo::test::ReadFile(program / "plugins/a.dll"), "A");
    EXPECT_EQ(vemo::test::ReadFile(root / "User/AppData/Roaming/Ostar/sub/b.dll"), "B");
    EXPECT_EQ(vemo::test::ReadFile(program / "second/c.dll"), "C2");  // the later entry of that name
    EXPECT_FALSE(fs::exists(program / "first"));
    EXPECT_EQ(vemo::test::ReadFile(program / "CSIDL_NOSUCH|odd/d.dll"), "D");
    for (const char* gone : {"a.dll", "b.dll", "c.dll", "d.dll", "RestartUpdate.xml"})
        EXPECT_FALSE(fs::exists(product / gone)) << gone;
    // Nothing staged: nothing happens.
    Run();
}

TEST_F(RestartUpdateTest, EntriesThatLeaveTheirFolderOrDoNotMatchTheirMd5AreRefusedAndTheListKept) {
    Stage("ok.dll", "OK");
    Stage("evil.dll", "E");
    Stage("bad.dll", "tampered");
    List(Entry("ok.dll", "lib", Md5("OK")) + Entry("evil.dll", "|CSIDL_APPDATA|../../../etc", Md5("E")) +
         Entry("bad.dll", "lib", Md5("original")));
    Run();
    EXPECT_EQ(vemo::test::ReadFile(program / "lib/ok.dll"), "OK");
    EXPECT_FALSE(fs::exists(program / "lib/bad.dll"));
    EXPECT_FALSE(fs::exists(root / "User/etc/evil.dll"));
    EXPECT_TRUE(fs::exists(product / "evil.dll"));
    EXPECT_TRUE(fs::exists(product / "bad.dll"));
    EXPECT_TRUE(fs::exists(product / "RestartUpdate.xml"));

    // Staged files that another account could have written are not installed.
    fs::remove(product / "RestartUpdate.xml");
    Stage("ok.dll", "OK2");
    List(Entry("ok.dll", "lib", Md5("OK2")));
    fs::permissions(product / "ok.dll", fs::perms::others_write, fs::perm_options::add);
    Run();
    EXPECT_EQ(vemo::test::ReadFile(program / "lib/ok.dll"), "OK");
    EXPECT_TRUE(fs::exists(product / "RestartUpdate.xml"));

    // A garbled list: nothing copied, nothing deleted.
    vemo::test::WriteFile(product / "RestartUpdate.xml", "<UpdateFiles><File>");
    fs::permissions(product / "ok.dll", fs::perms::others_write, fs::perm_options::remove);
    Run();
    EXPECT_TRUE(fs::exists(product / "RestartUpdate.xml"));
    EXPECT_TRUE(fs::exists(product / "ok.dll"));
}

bool MutexExists(const wchar_t* name) {
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name);
    if (h) CloseHandle(h);
    return h != nullptr;
}

// Ends the sleeper whose record this is.
void EndSleeper(const fs::path& record) {
    const std::string file = record.filename().string();
    const DWORD pid = static_cast<DWORD>(std::stoul(file.substr(file.find('.') + 1)));
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(h, 0);
        WaitForSingleObject(h, 10000);
        CloseHandle(h);
    }
}

// Bulletin from a folder of the test's own where its stand-in plays it.
TEST(CompanionLaunchers, BulletinStartsOnceWithTheProgramsPath) {
    const fs::path present = vemo::test::Root() / "present";
    fs::create_directories(present);
    fs::create_hard_link(vemo::test::BinDir() / "vemo_standin_Bulletin", present / "Bulletin");  // named so: it holds the mutex
    const std::wstring folder = vemo::text::Utf8ToWide(present.string()) + L"\\";
    EXPECT_EQ(StartBulletin(folder), 1);
    ASSERT_TRUE(recordvault_test::WaitUntil(10s, [] { return MutexExists(L"Bulletin"); }));
    EXPECT_EQ(StartBulletin(folder), 1);  // runs: not started again
    const auto started = SleeperRecords("Bulletin");
    ASSERT_EQ(started.size(), 1u);
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    EXPECT_NE(vemo::test::ReadFile(started[0]).find("line " + vemo::text::WideToUtf8(self) + "\n"), std::string::npos)
        << vemo::test::ReadFile(started[0]);
    EndSleeper(started[0]);
}

// Veerlift is started from the folder given for the program's (each test its own): not when
// it is missing there, once without command line when it is there, and not again while it
// runs or its mutex exists, no handle to which is kept.
TEST(CompanionLaunchers, VeerliftStartsOnceAndOnlyWhenItIsInTheProgramFolder) {
    constexpr wchar_t kMutex[] = L"Global\\MutexToProtect QRVVeerlift";
    const fs::path absent = vemo::test::Root() / "absent", present = vemo::test::Root() / "present";
    fs::create_directories(absent);
    fs::create_directories(present);
    fs::create_symlink(vemo::test::BinDir() / "vemo_standin_Veerlift", present / "Veerlift");
    auto folder = [](const fs::path& p) { return vemo::text::Utf8ToWide(p.string()) + L"\\"; };

    EXPECT_EQ(StartVeerlift(folder(absent)), 0);
    // Its mutex held: not started though it is there, and no handle kept.
    HANDLE held = CreateMutexW(nullptr, FALSE, kMutex);
    EXPECT_EQ(StartVeerlift(folder(present)), 0);
    CloseHandle(held);
    EXPECT_FALSE(MutexExists(kMutex));
    EXPECT_TRUE(SleeperRecords("Veerlift").empty());

    EXPECT_EQ(StartVeerlift(folder(present)), 1);
    ASSERT_TRUE(recordvault_test::WaitUntil(10s, [&] { return MutexExists(kMutex); }));
    EXPECT_EQ(StartVeerlift(folder(present)), 0);  // runs: not started again
    const auto started = SleeperRecords("Veerlift");
    ASSERT_EQ(started.size(), 1u);
    const std::string record = vemo::test::ReadFile(started[0]);
    const size_t first = record.find("argv ");
    EXPECT_NE(first, std::string::npos) << record;
    EXPECT_EQ(record.find("argv ", first + 1), std::string::npos) << record;  // no arguments
    EndSleeper(started[0]);
    EXPECT_FALSE(MutexExists(kMutex));
}

}  // namespace
