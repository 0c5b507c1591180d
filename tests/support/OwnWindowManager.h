#pragma once
// A window manager on a test's own X server: openbox, as a user's desktop has one, for the
// displayed tests of what only a window manager does (owned windows kept above their owners,
// the focus handed back when a window closes, moving, sizing, maximising and minimising by
// the frame, size hints honoured).

#include <string>

#include "tests/support/NeededTools.h"
#include "tests/support/OwnXServer.h"
#include "tests/support/TestSupport.h"

namespace vemo::test::displayed {

// Whether the window manager and the tools that watch and drive it from outside are there
// (openbox, wmctrl, xdotool, xprop); where the tools are required their absence fails the test.
inline bool WindowManagerAvailable() {
    bool all = true;
    for (const char* program : {"openbox", "wmctrl", "xdotool", "xprop", "Xvfb", "import"})
        all = Needs(RunProgram("/bin/sh", {"-c", std::string("command -v ") + program + " >/dev/null"}) == 0,
                    std::string(program) + " is missing") &&
              all;
    return all;
}

// The manager's configuration: the stock mouse actions of the frame (the title bar moves and,
// double-clicked, maximises and restores; the edges and corners size; the buttons minimise,
// maximise and close; a press in a window focuses and raises it), new windows focused, no
// animation, one desktop. Fixed here so that no user's or distribution's settings change what
// the tests see.
inline const char* WindowManagerConfig() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify></theme>
  <desktops><number>1</number><popupTime>0</popupTime></desktops>
  <resize><drawContents>yes</drawContents><popupShow>Never</popupShow></resize>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="A-Tab"><action name="NextWindow"><dialog>none</dialog></action></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold><doubleClickTime>500</doubleClickTime>
    <context name="Frame">
      <mousebind button="A-Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
      <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
    </context>
    <context name="Titlebar Top Right Bottom Left TLCorner TRCorner BRCorner BLCorner">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Top"><mousebind button="Left" action="Drag"><action name="Resize"><edge>top</edge></action></mousebind></context>
    <context name="Left"><mousebind button="Left" action="Drag"><action name="Resize"><edge>left</edge></action></mousebind></context>
    <context name="Right"><mousebind button="Left" action="Drag"><action name="Resize"><edge>right</edge></action></mousebind></context>
    <context name="Bottom"><mousebind button="Left" action="Drag"><action name="Resize"><edge>bottom</edge></action></mousebind></context>
    <context name="TRCorner BRCorner TLCorner BLCorner"><mousebind button="Left" action="Drag"><action name="Resize"/></mousebind></context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
    <context name="Maximize"><mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind></context>
    <context name="Iconify"><mousebind button="Left" action="Click"><action name="Iconify"/></mousebind></context>
  </mouse>
</openbox_config>
)";
}

// A shell command that runs the shell command `command` with openbox managing the X server of
// DISPLAY: the manager is started first (its configuration above, its messages in the file
// $VEMO_TEST_WM_LOG) and the command runs once the manager has taken the screen (wmctrl names
// it); the manager is ended after the command, with the command's exit status (1 when the
// manager does not come up within 60 s, its messages on standard error).
inline std::string UnderWindowManager(const std::string& command) {
    return std::string("w=$(mktemp -d) || exit 1\n"
                       "cat > \"$w/rc.xml\" <<'VEMO_OPENBOX_RC'\n") +
           WindowManagerConfig() +
           "VEMO_OPENBOX_RC\n"
           "export VEMO_TEST_WM_LOG=\"$w/log\"\n"
           "openbox --sm-disable --config-file \"$w/rc.xml\" </dev/null >\"$w/log\" 2>&1 & o=$!\n"
           "n=0; until wmctrl -m >/dev/null 2>&1; do\n"
           "  if [ $n -ge 1200 ] || ! kill -0 $o 2>/dev/null; then cat \"$w/log\" >&2; kill $o 2>/dev/null; wait $o 2>/dev/null; "
           "rm -rf \"$w\"; exit 1; fi\n"
           "  sleep 0.05; n=$((n+1))\n"
           "done\n"
           "( " + command + "\n); rc=$?\n"
           "kill $o 2>/dev/null; wait $o 2>/dev/null; rm -rf \"$w\"\n"
           "exit $rc\n";
}

// `command` on an X server of its own (OnOwnXServer) that openbox manages.
inline std::string OnOwnXServerUnderWindowManager(const std::string& command, const std::string& screen = "1600x1000x24") {
    return OnOwnXServer(UnderWindowManager(command), screen);
}

}  // namespace vemo::test::displayed
