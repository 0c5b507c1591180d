#pragma once
// Reading what the dialog host (manuscriptpost-dialog) prints: its lines, the elements of its
// last --dump by id and the order of the table rows in it.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Base/Geometry.h"

namespace vemo::test {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// One element of a --dump: its fields by name.
struct DumpedElement {
    std::string cls, text, checked, value;
    RECT box{0, 0, 0, 0};
};

// The last dump of a run (lines up to "end" after the last "dialog"/click), by id.
inline std::map<std::string, DumpedElement> LastHostDump(const std::vector<std::string>& lines) {
    std::map<std::string, DumpedElement> out, current;
    for (const std::string& l : lines) {
        if (l == "end") {
            out = current;
            current.clear();
            continue;
        }
        const size_t cls = l.find(" class="), text = l.find(" text="), checked = l.rfind(" checked="),
                     box = l.rfind(" box=");
        if (cls == std::string::npos || text == std::string::npos || checked == std::string::npos || box == std::string::npos)
            continue;
        DumpedElement e;
        e.cls = l.substr(cls + 7, text - cls - 7);
        e.text = l.substr(text + 6, checked - text - 6);
        e.checked = l.substr(checked + 9, box - checked - 9);
        std::sscanf(l.c_str() + box + 5, "%ld,%ld,%ld,%ld", &e.box.left, &e.box.top, &e.box.right, &e.box.bottom);
        const size_t value = l.find(" value=", box);
        if (value != std::string::npos) e.value = l.substr(value + 7);
        current.emplace(l.substr(0, cls), e);
    }
    return out;
}

// The keys of the rows ("row:KEY") in the order the last dump lists them.
inline std::vector<std::string> LastRowOrder(const std::vector<std::string>& lines) {
    std::vector<std::string> order, current;
    for (const std::string& l : lines) {
        if (l == "end") {
            order = current;
            current.clear();
        } else if (l.rfind("row:", 0) == 0) {
            current.push_back(l.substr(4, l.find(' ') - 4));
        }
    }
    return order;
}

}  // namespace vemo::test
