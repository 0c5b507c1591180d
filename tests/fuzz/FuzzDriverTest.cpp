// The fuzz driver as ctest runs it: a case that crashes, hangs, takes too much memory or ends
// the process fails the run, names the case and leaves its input; the mutations are the same
// on every run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/Mutator.h"
#include "tests/support/TestSupport.h"

namespace {

using vemo::test::TempDir;

// What one run of the probe left behind, for the tests below to check.
struct Ran {
    // Stays -1 when popen fails, and is -1 too when the shell was ended by a signal, so neither is
    // mistaken for an exit code.
    int status = -1;
    std::string output;  // standard output and error
};

// The arguments go through the shell unquoted, so a space splits them. Joining standard error to
// standard output lets one search of the output cover both.
Ran RunProbe(const std::string& args) {
    std::string cmd = (vemo::test::TestBinDir() / "host-fuzz-driver-probe").string() + " " + args + " 2>&1";
    Ran r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    // The pipe is read to its end before this wait, so a probe with much to say is not left
    // blocked on a full pipe.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// MakeCase returns the seed unchanged for index 0, so the seed's own text is the input expected to
// fail, under the name of case 0.
TEST(FuzzDriver, EachWayOfFailingFailsTheRunAndKeepsTheInput) {
    // A spinning case fails by processor time, however loaded the machine (a long clock limit),
    // and a waiting one by the clock.
    struct Case {
        // Written to the seed file, and compared with the kept input afterwards.
        const char* input;
        const char* limits;
        const char* says;
    } cases[] = {
        {"crash", "--case-ms 300", "ended by signal 11"},
        {"hang", "--case-ms 300 --wait-ms 600000", "used more than 300 ms of processor time"},
        {"wait", "--case-ms 600000 --wait-ms 300", "did not end within 300 ms"},
        {"memory", "", "asked for memory past the limit of 1024 MB"},
        {"exit", "", "ended the process with exit status 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // A fresh directory for each row, so a file kept by an earlier row cannot satisfy the
        // check of a later one.
        TempDir dir;
        vemo::test::WriteFile(dir.path() / "seed", c.input);
        Ran r = RunProbe("--cases 5 " + std::string(c.limits) + " --crash-dir " + dir.str() + "/failed " + dir.str() +
                         "/seed");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("case 0 "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(vemo::test::ReadFile(dir.path() / "failed" / "host-fuzz-driver-probe-case-0"), c.input);
    }
}

TEST(FuzzDriver, AHarmlessSeedPassesAndAMutationThatFailsIsFoundAgainByItsFile) {
    TempDir dir;
    vemo::test::WriteFile(dir.path() / "fine", "fine");
    Ran fine = RunProbe("--cases 300 " + dir.str() + "/fine");
    EXPECT_EQ(fine.status, 0) << fine.output;
    EXPECT_NE(fine.output.find("300 cases from 1 seeds"), std::string::npos) << fine.output;

    // Only a mutation (the first byte cut) makes this seed crash the probe.
    vemo::test::WriteFile(dir.path() / "near", "xcrash");
    // The crash has to turn up by chance among the mutations, hence the many cases. As the
    // mutations are deterministic, it turns up at the same case on each run.
    Ran found = RunProbe("--cases 5000 --crash-dir " + dir.str() + "/failed " + dir.str() + "/near");
    ASSERT_EQ(found.status, 1) << found.output;
    EXPECT_NE(found.output.find("ended by signal 11"), std::string::npos) << found.output;
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "failed")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // rfind with position 0 tests only the start of the text: a kept input may have other bytes
    // after "crash".
    EXPECT_EQ(vemo::test::ReadFile(files[0]).rfind("crash", 0), 0u);
    Ran again = RunProbe("--run " + files[0]);
    // Without the driver's report, the signal shows in one of two ways: a shell that waited for
    // the probe exits with 128 + 11 = 139, and a shell that replaced itself with the probe dies of
    // the signal, which RunProbe gives as -1.
    EXPECT_TRUE(again.status == -1 || again.status == 128 + 11) << again.output;  // crashes again, in the driver itself
}

TEST(FuzzDriver, MutationsAreTheSameOnEveryRunAndStayWithinTheLength) {
    // The empty seed makes the mutations cope with a text that has no byte to change.
    std::vector<std::string> seeds = {"{\"a\": [1, 2, 3]}", "<x y=\"12\"/>", ""};
    std::vector<std::string> tokens = {"<!DOCTYPE", "\\u0000"};
    vemo::fuzz::MutatorInput in{&seeds, &tokens, 4096};
    for (size_t i = 0; i < seeds.size(); ++i) EXPECT_EQ(vemo::fuzz::MakeCase(in, 7, i, nullptr), seeds[i]);
    size_t differentFromSeed = 0;
    for (uint64_t i = seeds.size(); i < 3000; ++i) {
        // Lies outside the three seeds, so the range check below fails if MakeCase leaves it
        // unset.
        size_t from = 99;
        std::string a = vemo::fuzz::MakeCase(in, 7, i, &from);
        EXPECT_EQ(a, vemo::fuzz::MakeCase(in, 7, i, nullptr));
        EXPECT_LE(a.size(), 4096u);
        EXPECT_LT(from, seeds.size());
        differentFromSeed += a != seeds[from];
    }
    // Of the 2997 mutated cases up to 496 may equal their seed, as when a bit flip meets the empty
    // seed or two equal bytes are swapped.
    EXPECT_GT(differentFromSeed, 2500u);
    // Index 100 starts from seed 100 % 3 = 1 under both run seeds, so the difference can come only
    // from the random numbers.
    EXPECT_NE(vemo::fuzz::MakeCase(in, 7, 100, nullptr), vemo::fuzz::MakeCase(in, 8, 100, nullptr));
}

TEST(FuzzDriver, DictionaryLinesInLibFuzzerForm) {
    TempDir dir;
    vemo::test::WriteFile(dir.path() / "good.dict",
                          "# tokens\n\nkw1=\"<Ctrl\"\n\"a\\\"b\"\n\"\\x00\\xff\"\n\"back\\\\slash\"\n");
    std::vector<std::string> tokens;
    std::string error;
    ASSERT_TRUE(vemo::fuzz::ReadDictionary((dir.path() / "good.dict").string(), tokens, error)) << error;
    // The length is given because a string built from the literal alone would stop at its zero
    // byte.
    EXPECT_EQ(tokens, (std::vector<std::string>{"<Ctrl", "a\"b", std::string("\0\xff", 2), "back\\slash"}));
    vemo::test::WriteFile(dir.path() / "bad.dict", "\"ok\"\nno quotes\n");
    EXPECT_FALSE(vemo::fuzz::ReadDictionary((dir.path() / "bad.dict").string(), tokens, error));
    // The first line is good, so the error has to carry the number of the second.
    EXPECT_NE(error.find(":2:"), std::string::npos) << error;
}

}  // namespace
