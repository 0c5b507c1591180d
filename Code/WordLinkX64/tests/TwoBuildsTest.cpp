// The add-in's second build, WordLink, beside WordLinkX64: both registered in one registry
// without a key in common, the 32-bit host loading only WordLink, which then behaves as the
// other build does (its tab, an insertion against the real data server, its object reached by
// its ProgID from another process, its task-pane control).

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "Code/WordLinkX64/tests/CitationFixture.h"
#include "Platform/Gdi/AtlImage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"

namespace {

using namespace wordlink_test;

using Keys = std::map<std::string, std::string>;  // key → its values as vemo-reg lists them

// Every key under the roots the add-ins register into, with its values.
Keys Registry() {
    Keys keys;
    const std::string reg = (vemo::test::BinDir() / "vemo-reg").string();
    for (const char* root : {"HKCR", "HKCU\\Software\\Microsoft\\Office\\Word\\Addins"}) {
        std::string key;
        for (const std::string& line : Lines(ProgramOutput(reg, {"query", root, "/s"}))) {
            if (line.rfind("  ", 0) == 0) keys[key] += line + "\n";
            else keys[key = line];
        }
    }
    return keys;
}

// The keys of `after` that `before` lacks or holds with other values.
Keys Added(const Keys& before, const Keys& after) {
    Keys out;
    for (const auto& [key, values] : after) {
        auto it = before.find(key);
        if (it == before.end() || it->second != values) out[key] = values;
    }
    return out;
}

bool HasKey(const Keys& keys, const std::string& part) {
    for (const auto& [key, values] : keys)
        if (key.find(part) != std::string::npos) return true;
    return false;
}

// Registering each build writes only keys of its own: none of the other's is written or
// changed, and unregistering one leaves the other's registration whole.
TEST(WordLinkTwoBuilds, RegisteredSideBySideWithoutAKeyInCommon) {
    const Keys none = Registry();
    ASSERT_EQ(Register(AddInModule()), "DllRegisterServer 0x00000000\n");
    const Keys x64 = Registry();
    ASSERT_EQ(Register(AddInModuleX86()), "DllRegisterServer 0x00000000\n");
    const Keys both = Registry();
    const Keys own64 = Added(none, x64), own86 = Added(x64, both);
    // Nothing of the first build's is changed by the second.
    for (const auto& [key, values] : x64) {
        ASSERT_TRUE(both.count(key)) << key;
        EXPECT_EQ(both.at(key), values) << key;
    }
    for (const char* id : {"VemoReferenceAddin.Connect", "{54DB7618-CAD2-4873-99BF-27942391F9FA}", "{45FFB118-A50C-40B6-98BA-74F25F98C072}",
                           "TaskpaneControlID", "{C1856E43-A27D-4F23-8883-1CF869D805E9}",
                           "Addins\\VemoReferenceAddin.Connect"}) {
        EXPECT_TRUE(HasKey(own86, id)) << id;
        EXPECT_FALSE(HasKey(own64, id)) << id;
    }
    for (const char* id : {"VemoReferenceAddinX64.Connect", "{DCCF9437-21DF-4207-A467-8D8C1B5ADD83}", "{8DAE9B2A-33A6-416A-9521-2001B53812A2}",
                           "WqTaskpaneControlX64", "{EC25720A-C74B-41C7-AB8D-BCD21B5E6C7F}"}) {
        EXPECT_TRUE(HasKey(own64, id)) << id;
        EXPECT_FALSE(HasKey(own86, id)) << id;
    }
    // The interfaces (where the registration names them at all) are each build's own.
    EXPECT_FALSE(HasKey(own86, "{5977E388-042F-4CC1-A8CE-073CBF03AE45}"));
    EXPECT_FALSE(HasKey(own86, "{7737E56E-6934-4F39-A468-F2CEA9E4349F}"));
    EXPECT_FALSE(HasKey(own64, "{ABDC7385-B654-4916-BC79-7F2EE534DDCF}"));
    EXPECT_FALSE(HasKey(own64, "{74B09A23-FD82-4482-8C9A-AC9D2323A03F}"));
    // The type library of each describes its own build.
    EXPECT_NE(own86.at("HKCR\\TypeLib\\{45FFB118-A50C-40B6-98BA-74F25F98C072}\\1.0").find("VemoReferenceAddin 1.0 Type Library"),
              std::string::npos);

    // Either unregistered: the other's keys stay as they were.
    ASSERT_EQ(Register(AddInModuleX86(), true), "DllUnregisterServer 0x00000000\n");
    EXPECT_EQ(Registry(), x64);
    ASSERT_EQ(Register(AddInModuleX86()), "DllRegisterServer 0x00000000\n");
    ASSERT_EQ(Register(AddInModule(), true), "DllUnregisterServer 0x00000000\n");
    const Keys only86 = Registry();
    for (const auto& [key, values] : own86) {
        ASSERT_TRUE(only86.count(key)) << key;
        EXPECT_EQ(only86.at(key), values) << key;
    }
    // What is left beyond WordLink's own keys are the parents both builds share (kept).
    for (const auto& [key, values] : Added(none, only86)) {
        if (own86.count(key)) continue;
        bool parent = false;
        for (const auto& own : own86) parent = parent || own.first.rfind(key + "\\", 0) == 0;
        EXPECT_TRUE(parent) << key;
    }
}

// Each build's task-pane control in the word processor's pane draws its own name centred.
TEST(WordLinkTwoBuilds, EachTaskPaneControlDrawsItsName) {
    ASSERT_EQ(Register(AddInModule()), "DllRegisterServer 0x00000000\n");
    ASSERT_EQ(Register(AddInModuleX86()), "DllRegisterServer 0x00000000\n");
    std::map<std::string, int> widths;
    for (const char* progId : {"WqTaskpaneControlX64", "TaskpaneControlID"}) {
        SCOPED_TRACE(progId);
        const fs::path png = vemo::test::Root() / (std::string(progId) + ".png");
        HostRun r = Host({"--no-addins", "--task-pane", progId, "测试", "--snap", png.string(), "--quit"});
        ASSERT_EQ(r.status, 0) << r.err;
        CImage image;
        ASSERT_EQ(image.Load(png.wstring().c_str()), S_OK);
        const int w = image.GetWidth(), h = image.GetHeight();
        const std::vector<uint32_t> rgb = vemo::test::displayed::Rgb(png, w - 240, 0, 240, h);
        ASSERT_EQ(rgb.size(), 240u * h);
        int left = 240, right = -1;
        for (int y = h / 4; y < h; ++y)  // below the ribbon
            for (int x = 0; x < 240; ++x) {
                const uint32_t c = rgb[static_cast<size_t>(y) * 240 + x];
                if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 3 * 110) continue;
                left = std::min(left, x), right = std::max(right, x);
            }
        ASSERT_GE(right, 0) << "nothing drawn";
        EXPECT_NEAR((left + right) / 2.0, 120, 3);
        widths[progId] = right - left;
    }
    // "TaskpaneControl" is three letters shorter than "TaskpaneControlX64".
    EXPECT_GT(widths["WqTaskpaneControlX64"] - widths["TaskpaneControlID"], 12);
}

class TwoBuilds : public CitationsWithFixture {
protected:
    void SetUp() override {
        CitationsWithFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Register(AddInModuleX86()), "DllRegisterServer 0x00000000\n");
    }
};

// The 32-bit host loads WordLink only (its trace under its own prefix), shows the same tab
// and inserts as the other build does; the 64-bit host loads WordLinkX64 only.
TEST_F(TwoBuilds, TheThirtyTwoBitHostLoadsOnlyWordLinkWhichInsertsAsTheOtherBuild) {
    const Fixture f = Make("x86.docx", {{0, 1}, {2}, {1}});
    const fs::path out = vemo::test::Root() / "x86-out.docx";
    Choose({3});
    HostRun r = Host({f.file.string(), "--arch", "x86", "--ribbon", "--select", std::to_string(f.ends[2] + 1), "--press", "InsertRef",
                      "--save", out.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("WordLink::开始加载。"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("WordLink::加载版本16.0。"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("WordLink::加载完毕。"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("WordLinkX64::"), std::string::npos) << r.err;
    const auto tab = TabLines(r.out);
    ASSERT_EQ(tab.size(), 14u) << r.out;
    EXPECT_EQ(Count(tab, "\tSearch\t"), 0u);
    EXPECT_EQ(LabelOf(r.out), "国标7714-2005");
    const Dump d = DumpOf(out);
    EXPECT_EQ(Marks(d), (std::vector<std::string>{"[1-2]", "[3]", "[2,4]"}));
    EXPECT_NE(ListOf(d).find("[4] POE E. Delta"), std::string::npos) << ListOf(d);
    EXPECT_EQ(d.bookmarks.size(), 4u);

    r = Host({f.file.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("WordLinkX64::加载完毕。"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("WordLink::"), std::string::npos) << r.err;
}

// Another program reaches WordLink's connection object as the add-in collection's entry
// "VemoReferenceAddin.Connect"; the other build's name finds nothing in the 32-bit host.
TEST_F(TwoBuilds, OtherProgramsReachWordLinkByItsProgId) {
    const Fixture f = Make("x86-auto.docx", {{0}});
    const std::string wordctl = (vemo::test::TestBinDir() / "host-wordctl").string();
    const std::string apa = vemo::text::WideToUtf8(citeforge::DefaultStylePath(L"APA.els"));
    vemo::test::ChildProcess host("wordhost", {f.file.string(), "--arch", "x86", "--automation"});
    int status = -1;
    std::string out;
    for (int i = 0; i < 1500; ++i) {  // until the word processor serves the add-in's object
        out = ProgramOutput(wordctl, {"call", "VemoReferenceAddin.Connect", "UpdateStyle", apa}, &status);
        if (status == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(out, "call UpdateStyle 0x00000000 true\n");
    EXPECT_EQ(ProgramOutput(wordctl, {"call", "VemoReferenceAddin.Connect", "InsertReferences", "<VunUuids/>"}),
              "call InsertReferences 0x00000000 true\n");
    ProgramOutput(wordctl, {"call", "VemoReferenceAddinX64.Connect", "UpdateStyle", apa}, &status);
    EXPECT_NE(status, 0);
    host.Kill();
}

}  // namespace
