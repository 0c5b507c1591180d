#pragma once
// What the field grid's host tests share: host-wordlink-dialog run headless (or under Xvfb) in a
// folder of the test's root with a rows file and a UI script, its dump parsed, its events
// read back, and pixels of its pictures.
//
// The host's window: a client area of --width x --height holding the view, whose header (the
// line height tall) lies at the top and the grid right below it; column 0 is 100 wide.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace grid_test {

namespace fs = std::filesystem;

struct HostRun {
    int status = -1;
    std::string out;
    std::vector<std::vector<std::string>> rows;  // the dump's lines, split at tabs
    std::vector<std::string> events;
    fs::path dir;
};

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

inline std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = line.find('\t', start);
        out.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// Runs `host-wordlink-dialog <command> args` headless in Root()/name with `script` (none when
// empty); the rows file, when given, is written there as rows.json and passed with --rows.
inline HostRun RunHost(const std::string& name, const std::string& command, const std::string& rowsJson,
                   std::vector<std::string> args, const std::string& script = "") {
    HostRun run;
    run.dir = vemo::test::Root() / name;
    fs::create_directories(run.dir);
    std::vector<std::string> all{command};
    if (!rowsJson.empty()) {
        vemo::test::WriteFile(run.dir / "rows.json", rowsJson);
        all.push_back(command == "listview" ? "--items" : "--rows");
        all.push_back((run.dir / "rows.json").string());
    }
    all.insert(all.end(), args.begin(), args.end());
    setenv("VEMO_HEADLESS", "1", 1);
    if (!script.empty()) {
        vemo::test::WriteFile(run.dir / "script.txt", script);
        setenv("VEMO_UI_SCRIPT", (run.dir / "script.txt").c_str(), 1);
    }
    run.out = vemo::test::ProgramOutput("host-wordlink-dialog", all, &run.status);
    unsetenv("VEMO_UI_SCRIPT");
    for (const std::string& line : SplitLines(run.out)) run.rows.push_back(SplitTabs(line));
    if (fs::exists(run.dir / "events.txt")) run.events = SplitLines(vemo::test::ReadFile(run.dir / "events.txt"));
    return run;
}

struct Rgb {
    int r = -1, g = -1, b = -1;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "RGB(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline Rgb ToRgb(uint32_t c) {
    return Rgb{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}
inline Rgb At(const fs::path& png, int x, int y) {
    const auto p = vemo::test::displayed::Rgb(png, x, y, 1, 1);
    return p.size() == 1 ? ToRgb(p[0]) : Rgb{};
}
// How many pixels of a part pass a test.
template <class Test>
int Count(const fs::path& png, int x, int y, int w, int h, Test test) {
    int n = 0;
    for (const uint32_t c : vemo::test::displayed::Rgb(png, x, y, w, h)) n += test(ToRgb(c)) ? 1 : 0;
    return n;
}

inline const Rgb kBackground{251, 251, 251}, kGridLine{198, 198, 198}, kSelected{191, 219, 255}, kWhite{255, 255, 255};

}  // namespace grid_test
