#pragma once
// The real unit updater as the program under test starts it, watched from outside: Arm() sets,
// for the next start only, the window trace and a UI script that writes the dialog's path box
// (control 1000) to a file of the watch's folder; the started updater inherits both, shows its
// dialog headless and stays until it is ended (by name, as the program ends its companions).

#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

class UnitRefreshWatch {
public:
    explicit UnitRefreshWatch(std::filesystem::path dir) : m_dir(std::move(dir)) {
        std::filesystem::create_directories(m_dir);
    }
    ~UnitRefreshWatch() { Disarm(); }

    // The next updater started writes its path box to `name` (in the watch's folder).
    void Arm(const std::string& name) {
        vemo::test::WriteFile(m_dir / (name + ".script"), "dump 1000 " + (m_dir / name).string() + "\n");
        setenv("VEMO_UI_SCRIPT", (m_dir / (name + ".script")).c_str(), 1);
        setenv("VEMO_UI_TRACE", (m_dir / "trace.txt").c_str(), 1);
        setenv("VEMO_HEADLESS", "1", 1);
    }
    // Called right after the start: later programs and this process see neither.
    void Disarm() {
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_UI_TRACE");
    }
    std::filesystem::path File(const std::string& name) const { return m_dir / name; }
    // How many updater dialogs were shown.
    int Shown() const {
        int n = 0;
        std::istringstream in(vemo::test::ReadFile(m_dir / "trace.txt"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("shown\t", 0) == 0 && line.find("\t学习单元导入\t") != std::string::npos) ++n;
        return n;
    }

private:
    std::filesystem::path m_dir;
};
