#pragma once
// Inside the controls: the display's clipboard (the CLIPBOARD selection of the X server),
// which the clipboard of the process mirrors while windows are shown on a display. Not a
// public header. Called on the display's thread only.

#include <string>
#include <utility>
#include <vector>

namespace vemo::platform::controls::detail {

// What the clipboard holds, in the display's terms.
struct ClipContents {
    bool hasText = false;
    std::string text;                                        // UTF-8
    std::vector<std::string> files;                          // Linux paths (UTF-8)
    std::vector<std::pair<std::string, std::string>> named;  // a registered format's name, its bytes
};

// The most bytes taken of one target of another program (more is not taken).
constexpr size_t kMaxForeignBytes = 256u << 20;

class DisplayClipboard {
public:
    virtual ~DisplayClipboard() = default;
    // Offers these contents to the display's programs (ours until another program takes it).
    virtual void Publish(const ClipContents& contents) = 0;
    // True while what we published is still the display's clipboard.
    virtual bool Owned() = 0;
    // The display's clipboard of another program (waits for its answers).
    virtual ClipContents Fetch() = 0;
};

// The display's clipboard when the calling thread runs a display, else null.
DisplayClipboard* TheDisplayClipboard();

// The paths of a text/uri-list: file: URIs only (no host or "localhost"), percent escapes
// decoded strictly (a URI with a broken escape or an escaped NUL is left out), "#" lines and
// other schemes skipped.
std::vector<std::string> PathsOfUriList(const std::string& list);
// A file: URI of a Linux path (bytes outside the unreserved set and "/" escaped).
std::string FileUriOf(const std::string& path);

// Which of another program's text targets is read: the lower the rank the better (UTF8_STRING,
// text/plain with the charset utf-8, with another charset, text/plain alone, STRING, TEXT,
// COMPOUND_TEXT); -1 for a target that holds no text.
int TextTargetRank(const std::string& target);
// The UTF-8 text of a text target's bytes, decoded by what the target says they are:
// UTF8_STRING and a utf-8 charset as they stand, STRING as Latin-1, text/plain with another
// charset by that charset, text/plain alone and TEXT as UTF-8 when the bytes are UTF-8, else
// as Latin-1 (text/plain names no charset of its own). False for COMPOUND_TEXT, whose encoding
// the display's own conversion reads, and for a charset that is not known.
bool TextOfTarget(const std::string& target, const std::string& bytes, std::string* utf8);

}  // namespace vemo::platform::controls::detail
