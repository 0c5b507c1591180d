#pragma once
// A command-line tool's standard output is its result: the lines its reference documents and
// nothing else, so that a script reading it reads only those.
//
// The libraries a tool starts (the data middle layer, the storage layer, the start-up code)
// write their own start and error lines to the process's standard output, as they do in the
// programs. A tool calls ResultOutput() once, before it starts any of them: from then on the
// process's standard output (descriptor 1, printf, std::cout) is its standard error, and the
// stream returned, line buffered, is the original standard output, where the tool writes its
// own lines. Later calls return the same stream. Should the descriptor not be duplicated, the
// stream is stdout itself and nothing is redirected.

#include <cstdio>
#include <iostream>

#include "Platform/System/LowIo.h"
#include "Platform/System/LowIoStream.h"

namespace vemo::platform {

inline FILE* ResultOutput() {
    static FILE* const out = [] {
        std::cout.flush();
        std::fflush(stdout);
        const int saved = _dup(_fileno(stdout));
        FILE* stream = saved >= 0 ? _fdopen(saved, "w") : nullptr;
        if (!stream) {
            if (saved >= 0) _close(saved);
            return stdout;
        }
        std::setvbuf(stream, nullptr, _IOLBF, 0);
        _dup2(_fileno(stderr), _fileno(stdout));
        return stream;
    }();
    return out;
}

// One line of the result: the text and a line feed.
inline void ResultLine(const char* text) {
    std::fputs(text, ResultOutput());
    std::fputc('\n', ResultOutput());
}

}  // namespace vemo::platform
