// CZipHelper against the real zip tools: archives written here are read by unzip and by
// Python's zipfile; archives written by zip and Python are extracted here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "Header/Toolbox/ZipHelper.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ReadFile;
using vemo::test::RunProgram;
using vemo::test::WriteFile;

namespace {

// Runs a shell command with its standard output going to `out` (when given).
int Sh(const std::string& cmd, std::string* out = nullptr) {
    const fs::path capture = vemo::test::Root() / "sh-output.txt";
    int rc = RunProgram("/bin/sh", {"-c", cmd + " > '" + capture.string() + "' 2>&1"});
    if (out) *out = ReadFile(capture);
    return rc;
}

// Runs a Python script with arguments; its output goes to `out`.
int Python(const std::string& script, const std::vector<std::string>& args, std::string* out = nullptr) {
    const fs::path file = vemo::test::Root() / "script.py";
    WriteFile(file, script);
    // The system's interpreter (the packaged one) when there is one: it starts fastest.
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    std::string cmd = python + " '" + file.string() + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    return Sh(cmd, out);
}

// Short texts as they are, long ones as their size and hash (readable failure messages).
std::string Digest(const std::string& bytes) {
    if (bytes.size() <= 64) return bytes;
    return "<" + std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes)) + ">";
}

// Every regular file below `dir`, as relative "/" path -> digest of its bytes.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).generic_string()] = Digest(ReadFile(e.path()));
    }
    return files;
}

// A Windows-style text of a path: every "/" written as "\".
std::string Backslashed(const fs::path& p) {
    std::string s = p.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

// Incompressible bytes.
std::string Bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

class ZipHelperTest : public ::testing::Test {
protected:
    // A folder of the test's own, so that the cases also run together in one process.
    fs::path root = vemo::test::Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    void SetUp() override { fs::create_directories(root); }
};

const char* kListScript = R"(import hashlib, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for i in z.infolist():
        data = z.read(i)
        print(i.filename + "|" + (data.hex() if len(data) <= 64 else "sha1:" + hashlib.sha1(data).hexdigest()))
)";

TEST_F(ZipHelperTest, ArchiveReadByUnzipAndPythonWithNamesRelativeToBase) {
    const fs::path data = root / "data";
    WriteFile(data / "sub" / "a.txt", "alpha\r\n");
    WriteFile(data / "b.bin", Bytes(300000, 1));
    WriteFile(data / "\xE4\xB8\xAD\xE6\x96\x87.txt", "\xE4\xB8\xAD");  // 中文.txt

    CZipHelper zip;
    // Base folder written with "\" while the queued paths use "/", and the other way round.
    zip.SetZipFilePath((root / "out.zip").string(), Backslashed(data) + "\\");
    zip.AddZipFile((data / "sub" / "a.txt").string());
    zip.AddZipFile(Backslashed(data / "b.bin"));
    zip.AddZipFile((data / "\xE4\xB8\xAD\xE6\x96\x87.txt").string());
    ASSERT_TRUE(zip.ZipFile());

    std::string listing;
    ASSERT_EQ(Sh("unzip -l '" + (root / "out.zip").string() + "'", &listing), 0) << listing;
    EXPECT_NE(listing.find(" sub/a.txt\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" b.bin\n"), std::string::npos) << listing;
    ASSERT_EQ(Sh("unzip -tq '" + (root / "out.zip").string() + "'", &listing), 0) << listing;

    std::string py;
    ASSERT_EQ(Python(kListScript, {(root / "out.zip").string()}, &py), 0) << py;
    const std::string expected = "sub/a.txt|616c7068610d0a\n";
    EXPECT_EQ(py.substr(0, expected.size()), expected);
    EXPECT_NE(py.find("\nb.bin|"), std::string::npos);
    EXPECT_NE(py.find("\n\xE4\xB8\xAD\xE6\x96\x87.txt|e4b8ad\n"), std::string::npos) << py;

    // unzip extracts the same bytes.
    ASSERT_EQ(Sh("unzip -q '" + (root / "out.zip").string() + "' -d '" + (root / "by-unzip").string() + "'"), 0);
    EXPECT_EQ(Tree(root / "by-unzip"), Tree(data));

    // The queue is kept: a second archive holds the same items.
    zip.SetZipFilePath((root / "again.zip").string(), data.string() + "/");
    ASSERT_TRUE(zip.ZipFile());
    std::string py2;
    ASSERT_EQ(Python(kListScript, {(root / "again.zip").string()}, &py2), 0);
    EXPECT_EQ(py2, py);
}

TEST_F(ZipHelperTest, ArchivesOfZipAndPythonExtractToTheSameBytes) {
    const fs::path src = root / "src";
    WriteFile(src / "top.txt", "top");
    WriteFile(src / "deep" / "er" / "x.bin", Bytes(200000, 2));
    WriteFile(src / "empty.txt", "");
    fs::create_directories(src / "emptydir");
    ASSERT_EQ(Sh("cd '" + src.string() + "' && zip -qr '" + (root / "byzip.zip").string() + "' ."), 0);

    const char* make = R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("stored.txt", b"plain", compress_type=zipfile.ZIP_STORED)
    z.writestr("d/deflated.bin", bytes(range(256)) * 1000, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("dir/", b"")
    z.writestr("\u8bba\u6587/n.txt", "\u8bba".encode())
)";
    ASSERT_EQ(Python(make, {(root / "bypy.zip").string()}), 0);

    CZipHelper zip;
    EXPECT_TRUE(zip.CheckZipFileValidate((root / "byzip.zip").string()));
    zip.SetZipFilePath((root / "byzip.zip").string(), (root / "out1").string() + "\\");
    ASSERT_TRUE(zip.UnZip());
    EXPECT_EQ(Tree(root / "out1"), Tree(src));
    EXPECT_TRUE(fs::is_directory(root / "out1" / "emptydir"));

    EXPECT_TRUE(zip.CheckZipFileValidate((root / "bypy.zip").string()));
    zip.SetZipFilePath((root / "bypy.zip").string(), (root / "out2").string());  // no separator at the end
    ASSERT_TRUE(zip.UnZip());
    std::string block;
    for (int i = 0; i < 256; ++i) block += static_cast<char>(i);
    std::string deflated;
    for (int i = 0; i < 1000; ++i) deflated += block;
    std::map<std::string, std::string> want = {{"stored.txt", "plain"},
                                               {"d/deflated.bin", Digest(deflated)},
                                               {"\xE8\xAE\xBA\xE6\x96\x87/n.txt", "\xE8\xAE\xBA"}};
    EXPECT_EQ(Tree(root / "out2"), want);
    EXPECT_TRUE(fs::is_directory(root / "out2" / "dir"));

    // Extracting again replaces the files.
    WriteFile(root / "out2" / "stored.txt", "changed by hand");
    ASSERT_TRUE(zip.UnZip());
    EXPECT_EQ(ReadFile(root / "out2" / "stored.txt"), "plain");
}

TEST_F(ZipHelperTest, ItemsLeavingTheBaseFolderAreRefused) {
    const char* make = R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for n in ["../evil1.txt", "/tmp/evil2.txt", "C:/evil3.txt", "ok/../../evil4.txt",
              "a\\..\\..\\evil5.txt", "\\evil6.txt", "c:evil7.txt", "..", "good/one.txt"]:
        z.writestr(zipfile.ZipInfo(n), b"x")
)";
    const fs::path archive = root / "slip.zip";
    ASSERT_EQ(Python(make, {archive.string()}), 0);
    const fs::path target = root / "jail" / "inside";
    fs::create_directories(target);

    CZipHelper zip;
    zip.SetZipFilePath(archive.string(), target.string() + "\\");
    EXPECT_FALSE(zip.UnZip());  // the refused items make the result false ...
    std::map<std::string, std::string> onlyGood = {{"good/one.txt", "x"}};
    EXPECT_EQ(Tree(target), onlyGood);  // ... while the good one is still extracted
    std::map<std::string, std::string> jail = {{"inside/good/one.txt", "x"}};
    EXPECT_EQ(Tree(root / "jail"), jail);
    for (const char* n : {"evil1.txt", "evil3.txt", "evil4.txt", "evil5.txt", "evil6.txt", "evil7.txt"}) {
        EXPECT_FALSE(fs::exists(root / n)) << n;
        EXPECT_FALSE(fs::exists(root / "jail" / n)) << n;
    }
    EXPECT_FALSE(fs::exists("/tmp/evil2.txt"));

    EXPECT_FALSE(zip.UnZip(0));
    EXPECT_TRUE(zip.UnZip(8));
}

TEST_F(ZipHelperTest, DamagedArchivesAreReportedAsFailures) {
    const fs::path data = root / "data";
    WriteFile(data / "a.txt", "first item");
    WriteFile(data / "big.bin", Bytes(400000, 3));
    CZipHelper maker;
    maker.SetZipFilePath((root / "good.zip").string(), data.string() + "/");
    maker.AddFolder(data.string());
    ASSERT_TRUE(maker.ZipFile());
    const std::string good = ReadFile(root / "good.zip");

    // Truncated (no central directory), garbage, empty, missing.
    WriteFile(root / "truncated.zip", good.substr(0, good.size() / 2));
    WriteFile(root / "garbage.zip", Bytes(5000, 4));
    WriteFile(root / "empty.zip", "");
    // Central directory intact, one byte of the deflated data of big.bin flipped.
    std::string flipped = good;
    const size_t at = good.find("big.bin") + 7 + 5000;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x55);
    WriteFile(root / "flipped.zip", flipped);

    CZipHelper zip;
    EXPECT_TRUE(zip.CheckZipFileValidate((root / "good.zip").string()));
    for (const char* name : {"truncated.zip", "garbage.zip", "empty.zip", "missing.zip", "flipped.zip"}) {
        const fs::path out = root / (std::string("out-") + name);
        EXPECT_FALSE(zip.CheckZipFileValidate((root / name).string())) << name;
        zip.SetZipFilePath((root / name).string(), out.string() + "/");
        EXPECT_FALSE(zip.UnZip()) << name;
        if (std::string(name) != "flipped.zip") {
            EXPECT_FALSE(zip.UnZip(0)) << name;
        }
    }
    // The intact item of the flipped archive is extracted; the damaged one leaves an existing
    // file as it was and no partial file behind.
    const fs::path out = root / "out-flipped.zip";
    EXPECT_EQ(ReadFile(out / "a.txt"), "first item");
    EXPECT_FALSE(fs::exists(out / "big.bin"));
    WriteFile(out / "big.bin", "previous");
    zip.SetZipFilePath((root / "flipped.zip").string(), out.string());
    EXPECT_FALSE(zip.UnZip(1));
    EXPECT_EQ(ReadFile(out / "big.bin"), "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
}

TEST_F(ZipHelperTest, QueueingAndIndexEdgeCases) {
    const fs::path data = root / "data";
    WriteFile(data / "one.txt", "1");
    WriteFile(data / "two.txt", "22");
    WriteFile(data / "sub" / "three.txt", "333");

    CZipHelper zip;
    zip.SetZipFilePath((root / "folder.zip").string(), Backslashed(data));
    zip.AddFolder(Backslashed(data));  // no trailing separator: supplied
    zip.AddFolder("");
    zip.AddZipFile((data / "absent.txt").string());
    ASSERT_TRUE(zip.ZipFile());
    std::string py;
    ASSERT_EQ(Python(kListScript, {(root / "folder.zip").string()}, &py), 0) << py;
    EXPECT_EQ(py, "one.txt|31\ntwo.txt|3232\n");

    // A queued file that vanished before ZipFile is left out; the result tells.
    WriteFile(data / "gone.txt", "soon gone");
    zip.AddZipFile((data / "gone.txt").string());
    fs::remove(data / "gone.txt");
    EXPECT_FALSE(zip.ZipFile());
    ASSERT_EQ(Python(kListScript, {(root / "folder.zip").string()}, &py), 0) << py;
    EXPECT_EQ(py, "one.txt|31\ntwo.txt|3232\n");

    // An archive that cannot be created leaves nothing.
    CZipHelper nowhere;
    nowhere.SetZipFilePath((root / "no-such-folder" / "x.zip").string(), "");
    nowhere.AddZipFile((data / "one.txt").string());
    EXPECT_FALSE(nowhere.ZipFile());
    EXPECT_FALSE(fs::exists(root / "no-such-folder"));

    // Drive paths as the platform writes them: C:\data\sub\a.txt with the base C:\data\ gives
    // the item sub/a.txt.
    WriteFile(vemo::test::Root() / "drive_c" / "data" / "sub" / "a.txt", "drive");
    CZipHelper drive;
    drive.SetZipFilePath("C:\\data.zip", "C:\\data\\");
    drive.AddZipFile("C:\\data\\sub\\a.txt");
    ASSERT_TRUE(drive.ZipFile());
    ASSERT_EQ(Python(kListScript, {(vemo::test::Root() / "drive_c" / "data.zip").string()}, &py), 0) << py;
    EXPECT_EQ(py, "sub/a.txt|6472697665\n");

    // x//y/z.txt lands in D:\out\x\y\z.txt; index == count and -1 extract nothing.
    const char* make = R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr(zipfile.ZipInfo("x//y/z.txt"), b"zed")
    z.writestr(zipfile.ZipInfo("w\\v.txt"), b"vee")
)";
    ASSERT_EQ(Python(make, {(root / "norm.zip").string()}), 0);
    const fs::path out = vemo::test::Root() / "drive_d" / "out";
    CZipHelper unz;
    unz.SetZipFilePath(Backslashed(root / "norm.zip"), "D:\\out\\");
    EXPECT_FALSE(unz.UnZip(2));
    EXPECT_FALSE(unz.UnZip(-1));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(unz.UnZip(0));
    std::map<std::string, std::string> z = {{"x/y/z.txt", "zed"}};
    EXPECT_EQ(Tree(out), z);

    // The set form extracts the items it names (by item name or by target path).
    fs::remove_all(out);
    EXPECT_TRUE(unz.UnZip(std::set<std::string>{"w/v.txt"}));
    std::map<std::string, std::string> v = {{"w/v.txt", "vee"}};
    EXPECT_EQ(Tree(out), v);
    EXPECT_TRUE(unz.UnZip(std::set<std::string>{"D:\\out\\x\\y\\z.txt"}));
    EXPECT_EQ(Tree(out).size(), 2u);
}

}  // namespace
