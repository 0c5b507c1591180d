/*
 * Scans JSON text once with a depth counter, without parsing or recursion, and stops at the first
 * bracket past the limit.
 */
#include "Platform/Text/Nesting.h"

namespace vemo::text {

bool JsonNestingWithin(std::string_view json, int limit) {
    int depth = 0;
    const size_t n = json.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = json[i];
        if (c == '"') {
            // A string: up to the next quote that no backslash escapes.
            for (++i; i < n && json[i] != '"'; ++i)
                if (json[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < n && json[i + 1] == '/') {
            while (i < n && json[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && json[i + 1] == '*') {
            size_t end = json.find("*/", i + 2);
            // An unclosed comment swallows the rest of the text, so no deeper bracket can follow.
            if (end == std::string_view::npos) return true;
            i = end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            // A stray closer must not push the depth below zero and hide later levels: "]][["
            // still reaches depth 2.
            if (depth > 0) --depth;
        }
    }
    return true;
}

}  // namespace vemo::text
