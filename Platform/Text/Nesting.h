#pragma once
// How deep a JSON or XML document that comes from outside (a request, a web answer, a notify
// text, a file) may nest. Every parse of such text refuses a deeper document as malformed, so
// that neither the parser nor any walk over the parsed tree recurses without bound: one request
// must not exhaust a thread's stack.

#include <string_view>

namespace vemo::text {

// Arrays and objects (JSON) or elements (XML) inside one another, the outermost counting 1.
inline constexpr int kMaxNesting = 512;

// True when no array or object of the JSON text lies deeper than `limit`. Brackets inside
// strings and comments ("//" to the line end, "/* */") do not count. Whether the text is valid
// JSON is left to the parser; this only looks at the depth.
bool JsonNestingWithin(std::string_view json, int limit = kMaxNesting);

// True when no node of a parsed tree lies deeper than `limit` below `top` (its children at
// depth 1). Walks the tree without recursion. Node is a tree handle with first_child(),
// next_sibling() and parent(), false when empty (pugixml's xml_node).
template <class Node>
bool TreeNestingWithin(const Node& top, int limit = kMaxNesting) {
    int depth = 1;
    Node n = top.first_child();
    while (n) {
        if (depth > limit) return false;
        if (Node child = n.first_child()) {
            n = child;
            ++depth;
            continue;
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
            if (n == top) n = Node();
        }
        if (n) n = n.next_sibling();
    }
    return true;
}

}  // namespace vemo::text
