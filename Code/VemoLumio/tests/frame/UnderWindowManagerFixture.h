#pragma once
// The frame's test host on a test's own X server that openbox manages (tests/support/
// OwnWindowManager.h), driven from outside by shell steps with xdotool, wmctrl and xprop as a
// user's mouse and keys are, and what the steps noted read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/Windows.h"
#include "tests/support/OwnWindowManager.h"

namespace frame_test {

// Shell functions for the steps: `win TITLE` the id of the shown window of that exact title
// (xdotool's search walks the window tree and gives up, naming nothing, when a window goes
// away during the walk, as a menu or tooltip being closed does: such a search is made
// again), `waitfor CMD...` waits until CMD succeeds, 30 s at most by the clock (counted in tries, a
// wait whose checks each start a few programs lasted minutes on a loaded machine), `shown
// TITLE` and `gone TITLE` wait for a window, `active` the title of the active window, `geom ID` its client area "X Y W H" on the
// screen (nothing, and a note, for no ID: xwininfo without one waits for a click to choose a
// window), `note TEXT` a line of the run's record (record.txt), `openmenu X` clicks the main
// window's menu bar X pixels in and waits until the trace has a menu window shown (keys sent
// before it opened went to the main window), `ownactive` succeeds while the main window or a
// window it owns is active (a start with a command opens its dialog at once).
inline constexpr char kShellSteps[] = R"SH(
win() { _n=0; while _ids=$(xdotool search --onlyvisible --name "$1" 2>xdotool.err); grep -q 'X Error' xdotool.err; do _n=$((_n+1)); [ $_n -ge 50 ] && return 1; done; for _w in $_ids; do [ "$(xdotool getwindowname "$_w" 2>/dev/null)" = "$1" ] && echo "$_w" && return 0; done; return 1; }
waitfor() { _end=$(($(date +%s) + 30)); while ! "$@" >/dev/null 2>&1; do [ "$(date +%s)" -ge $_end ] && return 1; sleep 0.05; done; return 0; }
shown() { waitfor win "$1"; }
nowin() { ! win "$1"; }
gone() { waitfor nowin "$1"; }
active() { xdotool getwindowname "$(xdotool getactivewindow)" 2>/dev/null; }
isactive() { [ "$(active)" = "$1" ]; }
geom() { [ -n "$1" ] || { note "geom: no window"; return 1; }; xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF}/Absolute upper-left Y/{y=$NF}/Width/{w=$NF}/Height/{h=$NF}END{print x, y, w, h}'; }
note() { echo "$*" >> record.txt; }
settle() { sleep 0.6; }
menus() { awk -F '\t' '$1 == "shown" && $3 == "#32768"' trace.txt | wc -l; }
menuopen() { [ "$(menus)" -gt "$1" ]; }
ownactive() { _a=$(xdotool getactivewindow 2>/dev/null) && _w=$(win 'Vemo Lumio') && { [ "$_a" = "$_w" ] || [ "$(xprop -id "$_a" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf 0x%x "$_w")" ]; }; }
openmenu() { _m=$(menus); _x=$1; set -- $(geom $main); xdotool mousemove $(($1 + _x)) $(($2 + 12)) click 1; waitfor menuopen $_m || note "no menu at $_x"; }
)SH";

class UnderWindowManager : public FrameVault {
protected:
    void SetUp() override {
        FrameVault::SetUp();
        if (HasFatalFailure()) return;
        dir = vemo::test::Root() / "managed";
        std::filesystem::create_directories(dir);
        unit = rv::SeedUnit(sb(), kUser, L"单元甲");
        folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹一");
    }

    // The frame host with `args` on a 1600x1000 screen that openbox manages: once its main
    // window is shown and active, the shell `steps` run (kShellSteps defined, $main the main
    // window's id), then the window manager's close button closes the main window (a host that
    // has not ended a minute later is ended, killed if it outlives that by 5 s); the whole run
    // is ended after `seconds`. The record the steps wrote.
    std::string Run(const std::vector<std::string>& args, const std::string& steps, int seconds = 300) {
        std::string host = "'" + (vemo::test::TestBinDir() / "host-vemolumio-frame").string() + "'";
        for (const std::string& a : args) host += " '" + a + "'";
        vemo::test::WriteFile(dir / "run.sh", "cd '" + dir.string() + "'\n"
                                              "unset VEMO_HEADLESS VEMO_FAKE_CLOCK VEMO_UI_SCRIPT\n" +
                                                  std::string(kShellSteps) +
                                                  "VEMO_UI_TRACE=trace.txt " + host + " >host.out 2>host.err &\n"
                                                  "p=$!\n"
                                                  "shown 'Vemo Lumio' && waitfor ownactive || note 'no main window'\n"
                                                  "main=$(win 'Vemo Lumio')\n"
                                                  "sleep 1\n" +
                                                  steps +
                                                  "\nwmctrl -i -c \"$main\"\n"
                                                  "n=0; while kill -0 $p 2>/dev/null && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n"
                                                  "kill -0 $p 2>/dev/null && note 'the host did not end' && kill $p && sleep 5 && kill -9 $p 2>/dev/null\n"
                                                  "wait $p; note \"host ended $?\"\n"
                                                  "exit 0\n");
        const int rc = vemo::test::RunProgram(
            "/usr/bin/timeout", {std::to_string(seconds), "/bin/sh", "-c",
                                 vemo::test::displayed::OnOwnXServerUnderWindowManager("sh '" + (dir / "run.sh").string() + "'")});
        EXPECT_EQ(rc, 0) << vemo::test::ReadFile(dir / "host.err");
        return vemo::test::ReadFile(dir / "record.txt");
    }

    // The lines of the record that begin with `key`, the key taken off.
    static std::vector<std::string> Noted(const std::string& record, const std::string& key) {
        std::vector<std::string> out;
        for (const std::string& line : Lines(record))
            if (line.rfind(key + " ", 0) == 0) out.push_back(line.substr(key.size() + 1));
        return out;
    }
    // The steps noted, without the properties noted beside them.
    static std::vector<std::string> Steps(const std::string& record) {
        std::vector<std::string> out;
        for (const std::string& line : Lines(record))
            if (line.find(" transient ") == std::string::npos && line.find(" state ") == std::string::npos &&
                line.find(" type ") == std::string::npos && line.find(" actions ") == std::string::npos &&
                line.rfind("after ", 0) != 0 && line.rfind("at ", 0) != 0)
                out.push_back(line);
        return out;
    }
    static std::string First(const std::string& record, const std::string& key) {
        const auto all = Noted(record, key);
        return all.empty() ? std::string() : all.front();
    }

    // The units of the user by name.
    std::vector<std::wstring> UnitNames() {
        RecordList<SVunInfo> units;
        std::vector<std::wstring> names;
        if (sb().GetAllVun(units, kUser, -1) == 0)
            for (const auto& u : units) names.push_back(u->sVunName);
        return names;
    }

    // The rectangle the frame stored when it closed (MainSetting/MainWindowRect) and its show command.
    bool StoredPlacement(WINDOWPLACEMENT* placement) {
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        *placement = WINDOWPLACEMENT{};
        return RegReadAppBinary(L"MainSetting", L"MainWindowRect", placement, sizeof *placement);
    }

    std::filesystem::path dir;
    std::wstring unit, folder;
};

}  // namespace frame_test
