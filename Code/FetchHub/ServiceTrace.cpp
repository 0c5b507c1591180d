#include "Code/FetchHub/ServiceTrace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Platform/Text/Unicode.h"

namespace fetchhub {

namespace {
const char* TracePath() {
    static const char* path = std::getenv("VEMO_FETCHHUB_TRACE");
    return path && *path ? path : nullptr;
}
}  // namespace

bool TraceOn() { return TracePath() != nullptr; }

void Trace(std::initializer_list<std::wstring> fields) { TraceFields(std::vector<std::wstring>(fields)); }

void TraceFields(const std::vector<std::wstring>& fields) {
    const char* path = TracePath();
    if (!path) return;
    std::string line;
    for (const auto& f : fields) {
        if (!line.empty()) line += '\t';
        line += vemo::text::WideToUtf8(f);
    }
    line += '\n';
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    if (FILE* out = std::fopen(path, "ab")) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fflush(out);
        std::fclose(out);
    }
}

}  // namespace fetchhub
