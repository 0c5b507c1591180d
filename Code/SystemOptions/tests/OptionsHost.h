#pragma once
// Runs the options dialog's test host (build/test-bin/host-inspector-options) headless with a UI script
// and reads its lines back: the tree, the group box, the Apply button, the controls of the
// dialog and of the page shown, the notify values and the result.

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace inspector_test {

struct SControl {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool visible = false, enabled = false, checked = false, readOnly = false;
    std::string text;
    int cx() const { return (left + right) / 2; }
    int cy() const { return (top + bottom) / 2; }
};

struct SRow {
    bool checked = false, selected = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string text;
};

struct SRun {
    std::string out;
    int status = -1;
    std::vector<std::string> items;   // tree items in order ("TEXT" or "TEXT selected")
    std::string group;
    int apply = -1;
    int focus = -1;                   // the control with the focus (0: none)
    std::map<int, SControl> dialog;   // the dialog's own controls
    std::map<int, SControl> page;     // the controls of the page shown
    std::vector<SRow> rows;
    std::vector<int> notifies;
    std::vector<std::string> codes;   // colour button notices: "0x8001 #CCE8CF"
    std::map<int, SControl> cells;    // the open colour pop-up's cells (pop-up coordinates)
    int popupCell = -100, popupX = 0, popupY = 0;
    std::string colour;               // the colour button's colour when it closed
    int reader = -1;                  // what the reader engine was told ("ForceBackground")
    int result = -100;
    bool modified = false;            // a page host's page reported a change

    std::string Click(const SControl& c) const {
        return "click " + std::to_string(c.cx()) + " " + std::to_string(c.cy()) + "\n";
    }
};

inline void Rect(const std::string& text, int& l, int& t, int& r, int& b) {
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b);
}

inline SRun ParseRun(std::string out, int status) {
    SRun run;
    run.out = std::move(out);
    run.status = status;
    std::istringstream lines(run.out);
    std::string line;
    bool inPage = false;
    while (std::getline(lines, line)) {
        std::istringstream w(line);
        std::string kind;
        w >> kind;
        auto rest = [&] {
            std::string r;
            std::getline(w, r);
            return r.empty() ? r : r.substr(1);
        };
        if (kind == "modified") {
            run.modified = true;
        } else if (kind == "item") {
            run.items.push_back(rest());
        } else if (kind == "group") {
            run.group = rest();
        } else if (kind == "apply") {
            w >> run.apply;
        } else if (kind == "focus") {
            w >> run.focus;
        } else if (kind == "notify") {
            int v = 0;
            w >> v;
            run.notifies.push_back(v);
        } else if (kind == "code") {
            run.codes.push_back(rest());
        } else if (kind == "result") {
            w >> run.result;
        } else if (kind == "colour") {
            w >> run.colour;
        } else if (kind == "reader") {
            std::string name;
            w >> name >> run.reader;
        } else if (kind == "popup") {
            std::string at;
            w >> run.popupCell >> at;
            int r = 0, b = 0;
            std::sscanf(at.c_str(), "%d,%d", &run.popupX, &run.popupY);
            (void)r;
            (void)b;
        } else if (kind == "cell") {
            int id = 0;
            std::string rect;
            w >> id >> rect;
            SControl c;
            Rect(rect, c.left, c.top, c.right, c.bottom);
            run.cells[id] = c;
        } else if (kind == "row") {
            int index = 0, checked = 0, selected = 0;
            std::string rect;
            w >> index >> checked >> selected >> rect;
            SRow r;
            r.checked = checked != 0;
            r.selected = selected != 0;
            Rect(rect, r.left, r.top, r.right, r.bottom);
            r.text = rest();
            run.rows.push_back(r);
        } else if (kind == "control") {
            int id = 0, visible = 0, enabled = 0, checked = 0, readOnly = 0;
            std::string cls, rect;
            w >> id >> cls >> rect >> visible >> enabled >> checked >> readOnly;
            SControl c;
            Rect(rect, c.left, c.top, c.right, c.bottom);
            c.visible = visible != 0;
            c.enabled = enabled != 0;
            c.checked = checked != 0;
            c.readOnly = readOnly != 0;
            c.text = rest();
            if (cls == "#32770") {
                inPage = true;
                continue;
            }
            (inPage ? run.page : run.dialog)[id] = c;
        }
    }
    return run;
}

// Runs host-inspector-options headless with the script (its last line a short wait, so that the
// dump comes when the steps before have been served); with --dump always, so that a dialog the
// script leaves open is closed when it has ended.
inline SRun RunHost(std::vector<std::string> args, const std::string& script, const std::string& name = "script") {
    if (std::find(args.begin(), args.end(), "--dump") == args.end()) args.push_back("--dump");
    const std::filesystem::path file = vemo::test::Root() / (name + ".txt");
    vemo::test::WriteFile(file, script + "wait 20\n");
    std::string command = "VEMO_HEADLESS=1 VEMO_UI_SCRIPT='" + file.string() + "' '" +
                          (vemo::test::TestBinDir() / "host-inspector-options").string() + "'";
    for (const auto& a : args) command += " '" + a + "'";
    int status = -1;
    std::string out = vemo::test::ProgramOutput("/bin/sh", {"-c", command}, &status);
    return ParseRun(std::move(out), status);
}

// The dark pixels (text, lines) of a control's place in a picture of the dialog.
inline int DarkPixels(const std::filesystem::path& png, const SControl& c) {
    return vemo::test::displayed::DarkPixels(png, c.left, c.top, c.right, c.bottom);
}

// host-inspector-options with `args` drawn headless and shown on a display (Xvfb): the screen holds
// exactly what the headless run drew. False with the reason when they differ or the shown run
// failed; the caller skips when displayed runs cannot be made here.
inline bool ShownAsDrawn(const std::vector<std::string>& args, const std::string& name, std::string* why) {
    namespace displayed = vemo::test::displayed;
    const std::filesystem::path headless = vemo::test::Root() / (name + "-headless.png");
    std::vector<std::string> drawn = args;
    drawn.insert(drawn.end(), {"--png", headless.string()});
    RunHost(drawn, "", name);
    const std::filesystem::path shown = vemo::test::Root() / (name + "-shown");
    std::filesystem::create_directories(shown);
    if (displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-inspector-options", args,
                                "wait 500\nsnap done.png\nwait 600000\n") != 0) {
        *why = "the shown run failed: " + vemo::test::ReadFile(shown / "stderr");
        return false;
    }
    const auto size = displayed::Rgb(headless, 0, 0, 1, 1);
    CImage picture;
    if (size.empty() || FAILED(picture.Load(headless.wstring().c_str()))) {
        *why = "no headless picture";
        return false;
    }
    const int differing = displayed::DifferingPixels(shown / "done.png", headless, picture.GetWidth(), picture.GetHeight());
    if (differing != 0) {
        *why = std::to_string(differing) + " pixels differ";
        return false;
    }
    if (displayed::FindPicture(shown / "root.png", shown / "done.png", 60).first == -1) {
        *why = "the window is not on the screen";
        return false;
    }
    return true;
}

// One stored value as another process reads it (empty with "missing" when it is not there).
inline std::string Stored(const std::string& section, const std::string& value) {
    int status = -1;
    std::string out = vemo::test::ProgramOutput("host-inspector-settings", {"raw", section, value}, &status);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return status == 0 ? out : "missing";
}

}  // namespace inspector_test
