/*
 * Keeps one shared set of drawing settings, a background colour and named integer options, behind
 * a single mutex that each accessor holds for its own call only.
 */
#include "Header/Leafscan/Pixmill.h"

#include <map>
#include <mutex>

namespace pixmill {

namespace {

struct Settings {
    std::mutex lock;
    COLORREF background = RGB(255, 255, 255);
    std::map<std::string, int> options;
};

// Never deleted, so the settings stay usable while other static objects are destroyed at exit.
Settings& S() {
    static Settings* s = new Settings;
    return *s;
}

}  // namespace

void SetBackground(COLORREF colour) {
    std::lock_guard<std::mutex> g(S().lock);
    S().background = colour & 0xFFFFFF;
}

COLORREF Background() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().background;
}

void SetOption(const std::string& name, int value) {
    std::lock_guard<std::mutex> g(S().lock);
    S().options[name] = value;
}

int Option(const std::string& name, int fallback) {
    std::lock_guard<std::mutex> g(S().lock);
    auto it = S().options.find(name);
    return it == S().options.end() ? fallback : it->second;
}

// Takes the lock twice in turn, never nested, since std::mutex is not recursive.
COLORREF Paper() { return Option("ForceBackground") ? Background() : RGB(255, 255, 255); }

}  // namespace pixmill
