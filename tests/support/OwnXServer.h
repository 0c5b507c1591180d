#pragma once
// Programs on an X server of a test's own: Xvfb started for one shell command and ended after
// it, however many tests start one at the same moment.

#include <string>

namespace vemo::test::displayed {

// A shell command that runs the shell command `command` on an X server of its own (Xvfb, one
// screen `screen`, no TCP, no reset when its last client leaves: a server resetting refuses the
// next connection, the window manager's or a tool's, for a moment; its process id in
// VEMO_TEST_XVFB_PID, the file that holds its screen
// as an XWD image, kept up to date by the server, in VEMO_TEST_XVFB_SCREEN; no pointer is
// drawn on it, as none is on a screenshot) and ends that
// server after it, with the command's exit status (1 when the server does not start, its
// messages on standard error). The server picks a free
// display number itself and names it once it takes connections (-displayfd), so any number of
// these start at the same time; xvfb-run -a looks for a free number from the lock files in
// /tmp, and its runs started together take the same numbers until its tries run out, after
// which it runs the command on a display that no server serves.
inline std::string OnOwnXServer(const std::string& command, const std::string& screen = "1920x1080x24") {
    return "d=$(mktemp -d) && mkfifo \"$d/display\" || exit 1\n"
           "Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 " + screen + " -fbdir \"$d\" -nocursor 3>\"$d/display\" >\"$d/log\" 2>&1 </dev/null & x=$!\n"
           "read n <\"$d/display\"\n"
           "if [ -z \"$n\" ]; then cat \"$d/log\" >&2; wait $x; rm -rf \"$d\"; exit 1; fi\n"
           "export DISPLAY=:$n VEMO_TEST_XVFB_PID=$x VEMO_TEST_XVFB_SCREEN=\"$d/Xvfb_screen0\"; unset XAUTHORITY\n"
           "( " + command + "\n); rc=$?\n"
           "kill $x 2>/dev/null; wait $x 2>/dev/null; rm -rf \"$d\"\n"
           "exit $rc\n";
}

}  // namespace vemo::test::displayed
