// Record lines (JSON, one record a line) formatted by the shipped numeric style, as
// `citeforge-cite format` does: every line gives one entry line or none, never a crash.
#include <cstdlib>
#include <string>

#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/tools/RecordLines.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

const literalstyle::Style& Style() {
    static literalstyle::Style style = [] {
        literalstyle::Style s;
        std::string error;
        if (!citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), s, &error)) std::abort();
        return s;
    }();
    return style;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const citeforge::RecordLinesResult r = citeforge::FormatRecordLines(Style(), input, 1, size % 2 == 1);
    size_t lines = 0;
    for (char c : r.entries) lines += c == '\n';
    size_t records = 0;
    for (size_t at = 0; at < input.size();) {  // non-blank lines of the input
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        records += line.find_first_not_of(" \t") != std::string::npos;
        at = end + 1;
    }
    if (lines != records) std::abort();  // one entry a line, always
    return 0;
}
