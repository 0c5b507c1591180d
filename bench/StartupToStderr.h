#pragma once
// What the programs print while a benchmark sets them up (the settings file they read, the
// servers they start) goes to standard error while an instance lives, so that standard output
// holds the results alone.

#include <unistd.h>

#include <cstdio>
#include <iostream>

class StartupToStderr {
public:
    StartupToStderr() {
        std::cout.flush();
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        if (m_saved >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~StartupToStderr() { End(); }
    // Standard output is the results' again.
    void End() {
        if (m_saved < 0) return;
        std::cout.flush();
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    StartupToStderr(const StartupToStderr&) = delete;
    StartupToStderr& operator=(const StartupToStderr&) = delete;

private:
    int m_saved = -1;
};
