// Skins that ask for more than a skin may: huge or out-of-range "repeat" counts, repeats and
// template clones that multiply, loads that run out of memory and texts that are not XML.
// Each skin is made here by a few lines; none is stored.

#include <gtest/gtest.h>

#include <string>

#include "Code/PaneWorks/CtrlContainer.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"

using namespace Oru;
using namespace pwtest;

namespace {

std::string Repeated(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string WindowSkin(const std::string& body, const std::string& widgets = "") {
    return "<Root><Widgets>" + widgets + "</Widgets><Windows><Window id=\"1\" pos=\"0,0,100,100\">" + body +
           "</Window></Windows></Root>";
}

// The window's controls, the window itself not counted.
size_t ControlsOfWindow(const CUIResMgr& mgr) {
    auto it = mgr.Windows().find(1);
    if (it == mgr.Windows().end()) return 0;
    return CUIResMgr::TreeSize(dynamic_cast<const ICtrlUnit*>(it->second.get())) - 1;
}

struct BlockProbe : CUIObjPoolSupport<BlockProbe> {
    char payload[64] = {};
};

bool Logged(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// Past a few thousand objects a pool grows by blocks of kMaxPoolBlock: it never makes much
// more than it handed out (tripling would have made 58,320 for 20,000).
TEST(PaneWorksSkinLimits, PoolsGrowByBoundedBlocks) {
    using Pool = CUIObjPool<BlockProbe>;
    std::vector<std::shared_ptr<BlockProbe>> held;
    for (int i = 0; i < 20000; ++i) held.push_back(Pool::Create());
    EXPECT_LT(Pool::TotalMade(), 20000 + kMaxPoolBlock);
    EXPECT_GE(Pool::TotalMade(), 20000);
}

TEST(PaneWorksSkinLimits, RepeatCountsBeyondTheLimitOrTheirRangeLeaveTheElementOut) {
    const struct {
        const char* repeat;
        size_t controls;
        bool logged;
    } cases[] = {
        {"3", 3, false},
        {" 7 ", 7, false},
        {"-1", 0, false},
        {"10000", 10000, false},
        {"10001", 0, true},
        {"10000000", 0, true},
        {"2147483647", 0, true},
        {"18446744073709551616", 0, true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        CUIResMgr mgr;
        const std::string skin =
            WindowSkin("<CtrlUnit id=\"5\" repeat=\"" + std::string(c.repeat) + "\"/><CtrlUnit id=\"6\"/>");
        ASSERT_TRUE(mgr.InitFromDOC(W(skin), nullptr)) << c.repeat;
        // The element after the refused one is still read.
        EXPECT_EQ(ControlsOfWindow(mgr), c.controls + 1) << c.repeat;
        EXPECT_EQ(Logged(log.Take(), std::string("repeat ") + c.repeat + " out of range"), c.logged) << c.repeat;
    }
}

TEST(PaneWorksSkinLimits, RepeatsAndClonesThatMultiplyStopAtTheLoadsAllowance) {
    const size_t allowance = CUIResMgr::kMaxLoadControls;
    const std::string templ = "<CtrlContainer id=\"50\">" + Repeated("<CtrlUnit/>", 999) + "</CtrlContainer>";
    const struct {
        const char* name;
        std::string skin;
        size_t atLeast;  // what fits the allowance is still built
    } cases[] = {
        // 100 x 100 x 100 controls from 150 bytes: the outer element is left out whole.
        {"nested repeats",
         WindowSkin("<CtrlUnit id=\"2\"/><CtrlContainer repeat=\"100\"><CtrlContainer repeat=\"100\"><CtrlUnit "
                    "repeat=\"100\"/></CtrlContainer></CtrlContainer>"),
         1},
        // A template of 1,000 controls cloned 1,000 times.
        {"template clones", WindowSkin(Repeated("<CtrlContainer id=\"@50\"/>", 1000), templ), 98 * 1000},
        // Many small elements, each within the limit.
        {"many elements", WindowSkin(Repeated("<CtrlUnit repeat=\"10\"/>", 20000)), allowance - 20000},
    };
    for (const auto& c : cases) {
        LogCapture log;
        CUIResMgr mgr;
        ASSERT_TRUE(mgr.InitFromDOC(W(c.skin), nullptr)) << c.name;
        const size_t built = ControlsOfWindow(mgr);
        EXPECT_LE(built, allowance) << c.name;
        EXPECT_GE(built, c.atLeast) << c.name;
        const std::vector<std::string> lines = log.Take();
        size_t refusals = 0;
        for (const std::string& l : lines) refusals += l.find("controls, the rest is left out") != std::string::npos;
        EXPECT_EQ(refusals, 1u) << c.name;
    }
    // The allowance is one load's: the next load has all of it again.
    CUIResMgr again;
    ASSERT_TRUE(again.InitFromDOC(W(WindowSkin("<CtrlUnit repeat=\"10000\"/>")), nullptr));
    EXPECT_EQ(ControlsOfWindow(again), 10000u);
}

// host-paneworks-skindump as a host runs it, under a limit on its data: a hostile skin is read
// within it or refused with exit 1, never ended by a signal.
TEST(PaneWorksSkinLimits, SkinDumpReadsHostileSkinsWithinItsMemoryOrRefusesThem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own mappings do not fit a data limit";
#endif
    vemo::test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        int dataLimitKb;
        int rc;
        const char* expected;
    } cases[] = {
        {"repeat.xml", WindowSkin("<CtrlUnit id=\"5\" repeat=\"10000000\"/>"), 200000, 0, "window 1"},
        {"range.xml", WindowSkin("<CtrlUnit id=\"5\" repeat=\"18446744073709551616\"/>"), 200000, 0,
         "repeat 18446744073709551616 out of range"},
        // Within the allowance but not within 30 MB: the load fails and says why.
        {"memory.xml", WindowSkin(Repeated("<CtrlUnit repeat=\"5000\"/>", 19)), 30000, 1, "out of memory loading"},
        {"text.xml", "just some words\n", 200000, 1, "load  failed"},
        {"cut.xml", "<Root><Windows><Window id=\"1\"><CtrlUnit", 200000, 1, "load  failed"},
        {"binary.xml", std::string("\x00\xff\xfe<\x01", 5), 200000, 1, "load  failed"},
        {"empty.xml", "", 200000, 1, "load  failed"},
    };
    for (const auto& c : cases) {
        const auto path = dir.path() / c.name;
        vemo::test::WriteFile(path, c.bytes);
        int rc = -1;
        const std::string out = RunTool("host-paneworks-skindump", {path.string(), "--log"}, &rc,
                                        "ulimit -d " + std::to_string(c.dataLimitKb) + "; ");
        EXPECT_EQ(rc, c.rc) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.name << "\n" << out;
    }
}
