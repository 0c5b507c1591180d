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

TEST(CompanionLaunchers, BulletinStartsOnceWithTheProgramsPathAndVeerliftOnlyWhenThere) {
    const fs::path sleepers = vemo::test::Root() / "sleepers";
    auto records = [&] {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(sleepers, ec))
            if (e.path().filename().string().rfind("Bulletin.", 0) == 0 && e.path().extension() != ".ready" &&
                e.path().filename().string().find('.', 9) == std::string::npos)
                found.push_back(e.path());
        return found;
    };
    EXPECT_EQ(StartBulletin(), 1);
    ASSERT_TRUE(recordvault_test::WaitUntil(10s, [] {
        HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"Bulletin");
        if (h) CloseHandle(h);
        return h != nullptr;
    }));
    EXPECT_EQ(StartBulletin(), 1);  // runs: not started again
    const auto started = records();
    ASSERT_EQ(started.size(), 1u);
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    EXPECT_NE(vemo::test::ReadFile(started[0]).find("line " + vemo::text::WideToUtf8(self) + "\n"), std::string::npos)
        << vemo::test::ReadFile(started[0]);
    const DWORD pid = static_cast<DWORD>(std::stoul(started[0].filename().string().substr(9)));
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(h, 0);
        WaitForSingleObject(h, 10000);
        CloseHandle(h);
    }

    // No Veerlift beside the program; its mutex held: not started, and no handle kept.
    EXPECT_EQ(StartVeerlift(), 0);
    HANDLE held = CreateMutexW(nullptr, FALSE, L"Global\\MutexToProtect QRVVeerlift");
    EXPECT_EQ(StartVeerlift(), 0);
    CloseHandle(held);
    HANDLE probe = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"Global\\MutexToProtect QRVVeerlift");
    EXPECT_EQ(probe, nullptr);
    if (probe) CloseHandle(probe);
}

}  // namespace
