#pragma once
// The submission dialogs' tests through the dialog host (host-manuscriptpost-dialog): the shipped
// configuration and pages put into the product folder, journal tables seeded through the
// probe, one host run read until its dialogs have ended, and its --dump lines read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Platform/Base/Geometry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"

namespace vemo::test {

// One element of a --dump line: "ID class=… text=… checked=0|1 box=L,T,R,B [value=…]".
struct DumpedElement {
    std::string cls, text, checked, value;
    RECT box{0, 0, 0, 0};
};
using PageDump = std::map<std::string, DumpedElement>;

// Every dump of a run in order (each ends with "end"), by element id.
inline std::vector<PageDump> PageDumps(const std::vector<std::string>& lines) {
    std::vector<PageDump> out;
    PageDump current;
    for (const std::string& l : lines) {
        if (l == "end") {
            out.push_back(current);
            current.clear();
            continue;
        }
        const size_t cls = l.find(" class="), text = l.find(" text="), checked = l.rfind(" checked="),
                     box = l.rfind(" box=");
        if (cls == std::string::npos || text == std::string::npos || checked == std::string::npos || box == std::string::npos)
            continue;
        DumpedElement e;
        e.cls = l.substr(cls + 7, text - cls - 7);
        e.text = l.substr(text + 6, checked - text - 6);
        e.checked = l.substr(checked + 9, box - checked - 9);
        const size_t value = l.find(" value=", box);
        if (value != std::string::npos) e.value = l.substr(value + 7);
        std::sscanf(l.c_str() + box + 5, "%d,%d,%d,%d", &e.box.left, &e.box.top, &e.box.right, &e.box.bottom);
        current.emplace(l.substr(0, cls), e);
    }
    return out;
}

// The last dump of a run, by element id (empty when the run dumped nothing).
inline PageDump LastDump(const std::vector<std::string>& lines) {
    const std::vector<PageDump> dumps = PageDumps(lines);
    return dumps.empty() ? PageDump() : dumps.back();
}

// The keys of the table rows ("row:KEY") in the order the last dump lists them.
inline std::vector<std::string> RowOrder(const std::vector<std::string>& lines) {
    std::vector<std::string> order, current;
    for (const std::string& l : lines) {
        if (l == "end") {
            order = current;
            current.clear();
        } else if (l.rfind("row:", 0) == 0) {
            current.push_back(l.substr(4, l.find(' ') - 4));
        }
    }
    return order;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The pixels of a rectangle of a picture that are not white.
inline int InkPixels(const std::filesystem::path& png, const RECT& r) {
    int n = 0;
    for (uint32_t px : displayed::Rgb(png, r.left, r.top, r.right - r.left, r.bottom - r.top)) n += px != 0xFFFFFFu;
    return n;
}

// Where the host's trace shows the window of that caption (all 0 when it shows none).
inline RECT TracedWindowRect(const std::string& caption) {
    const std::string trace = ReadFile(Root() / "host-trace.txt");
    const size_t shown = trace.find("\t" + caption + "\t");
    RECT r{0, 0, 0, 0};
    if (shown != std::string::npos)
        std::sscanf(trace.c_str() + shown + caption.size() + 2, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

// The shipped "config.xml" and the named pages of "投稿" in the product folder.
inline void InstallShippedSubmissionFiles(const std::vector<std::string>& pages) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(VEMO_SOURCE_DIR) / "resources" / "manuscriptpost";
    fs::create_directories(ProductDir() / "投稿");
    fs::copy_file(source / "config.xml", ProductDir() / "config.xml", fs::copy_options::overwrite_existing);
    for (const std::string& page : pages)
        fs::copy_file(source / "投稿" / page, ProductDir() / "投稿" / page, fs::copy_options::overwrite_existing);
}

// Runs an "edit" script of the probe on a journal table of the configuration.
inline void EditJournalTable(const std::string& table, const std::string& script) {
    WriteFile(Root() / "edit.txt", script);
    int status = -1;
    ProgramOutput("host-manuscriptpost-probe", {"edit", table, (Root() / "edit.txt").string()}, &status);
    ASSERT_EQ(status, 0) << table;
}

// A run of the dialog host showing ENTRY with the UI script: its lines until the dialogs it
// showed have ended (a dialog opened over another ends first). A web-access process it started
// for its usage reports may hold its output open after it ended; only the host itself is
// waited for. A dialog the script left open fails the run (the host would wait for the user).
inline std::vector<std::string> RunDialogHost(const std::string& entry, std::vector<std::string> args,
                                              const std::string& script) {
    WriteFile(Root() / "host-script.txt", script);
    args.insert(args.begin(), {"show", entry});
    ChildProcess host("host-manuscriptpost-dialog", args,
                      {{{"VEMO_UI_SCRIPT", (Root() / "host-script.txt").string()},
                        {"VEMO_UI_TRACE", (Root() / "host-trace.txt").string()}}});
    std::vector<std::string> lines;
    int open = 0;
    bool closed = false;
    for (std::string line; !closed && host.ReadLine(&line, std::chrono::seconds(60));) {
        if (line.rfind("call ", 0) == 0) continue;  // the web-access process's own
        lines.push_back(line);
        if (line.rfind("dialog ", 0) == 0) ++open;
        if (line.rfind("closed ", 0) == 0) closed = --open <= 0;
    }
    if (!closed) {
        ADD_FAILURE() << "the dialog did not end: " << (lines.empty() ? std::string() : lines.back());
        host.Kill();
        return lines;
    }
    EXPECT_EQ(host.Wait(), 0) << lines.back();
    return lines;
}

}  // namespace vemo::test
