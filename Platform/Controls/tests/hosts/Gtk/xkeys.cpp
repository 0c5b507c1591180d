// host-xkeys TITLE STEP...
//
// Another program on the display for the displayed dialog tests: it waits (up to 15 s) for a
// shown window whose _NET_WM_NAME contains TITLE, puts the pointer over its middle and the
// keyboard focus on it, then plays the steps through XTest, as a user at the keyboard would:
//   type:TEXT   each character of the ASCII text as its key (with Shift where the key needs it)
//   key:NAME    one key by its keysym name (Return, Escape, Tab, BackSpace, ...)
//   sleep:MS    a pause
// Prints "typed" when every step was played (exit 0); "no window" (exit 1) when none came;
// 2 for bad arguments or no display.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

Display* g_x = nullptr;

std::string NameOf(Window w) {
    const Atom utf8 = XInternAtom(g_x, "UTF8_STRING", False), name = XInternAtom(g_x, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(g_x, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
        out.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return out;
}

Window Find(Window w, const std::string& title) {
    XWindowAttributes a{};
    if (NameOf(w).find(title) != std::string::npos && XGetWindowAttributes(g_x, w, &a) && a.map_state == IsViewable)
        return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(g_x, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = Find(children[i], title);
    if (children) XFree(children);
    return found;
}

void Key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(g_x, sym);
    if (!code) return;
    const bool shift = XkbKeycodeToKeysym(g_x, code, 0, 0) != sym && XkbKeycodeToKeysym(g_x, code, 0, 1) == sym;
    const KeyCode shiftCode = XKeysymToKeycode(g_x, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(g_x, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(g_x, code, True, CurrentTime);
    XTestFakeKeyEvent(g_x, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(g_x, shiftCode, False, CurrentTime);
    XFlush(g_x);
    usleep(30000);
}

// The keysym of an ASCII character (Latin-1 keysyms equal their characters).
KeySym SymOf(char c) {
    switch (c) {
        case ' ': return XK_space;
        case '\n': return XK_Return;
        default: return static_cast<KeySym>(static_cast<unsigned char>(c));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: host-xkeys TITLE [type:TEXT|key:NAME|sleep:MS]...\n");
        return 2;
    }
    g_x = XOpenDisplay(nullptr);
    if (!g_x) return 2;
    Window w = 0;
    for (int i = 0; i < 300 && !w; ++i) {
        w = Find(DefaultRootWindow(g_x), argv[1]);
        if (!w) usleep(50000);
    }
    if (!w) {
        std::puts("no window");
        return 1;
    }
    XWindowAttributes a{};
    XGetWindowAttributes(g_x, w, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(g_x, w, DefaultRootWindow(g_x), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(g_x, -1, x + a.width / 2, y + a.height / 2, CurrentTime);
    XSetInputFocus(g_x, w, RevertToParent, CurrentTime);
    XFlush(g_x);
    usleep(300000);
    for (int i = 2; i < argc; ++i) {
        const std::string step = argv[i];
        if (step.rfind("type:", 0) == 0) {
            for (char c : step.substr(5)) Key(SymOf(c));
        } else if (step.rfind("key:", 0) == 0) {
            const KeySym sym = XStringToKeysym(step.substr(4).c_str());
            if (sym == NoSymbol) return 2;
            Key(sym);
        } else if (step.rfind("sleep:", 0) == 0) {
            usleep(static_cast<useconds_t>(std::stoi(step.substr(6))) * 1000);
        } else {
            return 2;
        }
    }
    std::puts("typed");
    XCloseDisplay(g_x);
    return 0;
}
