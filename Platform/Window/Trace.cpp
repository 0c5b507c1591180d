// Trace files: messagebox.log and VEMO_UI_TRACE share the line writer.

#include "Platform/Window/Trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Platform/System/ShellText.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/UiScript.h"

namespace vemo::platform::window::detail {

// Turns raw trace text into single-line records: this escapes one field, AppendTraceLine writes a
// whole record, and the Trace functions below build records from window state or message box data.
// Escaping happens here and nowhere later, so text from outside must pass through it before it is
// joined.
std::string TraceField(const std::wstring& text) { return vemo::platform::EscapedField(text); }

bool AppendTraceLine(const std::string& path, const std::vector<std::string>& fields) {
    return vemo::platform::AppendFieldLine(path, fields);
}

namespace {

// An unset and an empty variable both give null, so callers test one pointer. The environment is
// read afresh on each call.
const char* UiTracePath() {
    const char* p = std::getenv("VEMO_UI_TRACE");
    return p && *p ? p : nullptr;
}

std::string RectText(const RECT& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%ld,%ld,%ld,%ld", static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
    return buf;
}

}  // namespace

std::string HwndText(HWND hwnd) {
    char buf[32];
    // Upper-case hexadecimal without leading zeros: handle 0x10010 gives "#10010".
    std::snprintf(buf, sizeof buf, "#%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
    return buf;
}

void TraceTopLevel(const char* event, HWND hwnd, const std::wstring& cls, const std::wstring& title,
                   const RECT& rect) {
    const char* path = UiTracePath();
    if (!path) return;
    AppendTraceLine(path, {event, HwndText(hwnd), TraceField(cls), TraceField(title), RectText(rect)});
}

void TraceWindow(const char* event, const Window& w) {
    if (!UiTracePath() || w.messageOnly || !w.TopLevel()) return;
    std::wstring cls, title;
    RECT rect{};
    {
        // Name, title and rectangle are copied under the lock and the file is written after its
        // release. The lock is not recursive, so the caller must not hold it.
        std::shared_lock<std::shared_mutex> g(S().lock);
        cls = w.cls ? w.cls->name : std::wstring();
        title = w.text;
        rect = w.rect;
    }
    TraceTopLevel(event, w.hwnd, cls, title, rect);
}

void TraceFirstFrameShown(HWND top) {
    // The shared pointer keeps the object alive during the trace; a handle already gone writes
    // nothing.
    if (auto w = FindWindowObject(top)) TraceWindow("painted", *w);
}

void TraceMessageBox(const std::wstring& caption, const std::wstring& text, UINT type, int answer,
                     const RECT& rect) {
    const char* path = UiTracePath();
    if (!path) return;
    char kind[16];
    // Padded to eight digits: type 0x24 gives "0x00000024".
    std::snprintf(kind, sizeof kind, "0x%08X", type);
    AppendTraceLine(path, {"messagebox", TraceField(caption), TraceField(text), kind, std::to_string(answer),
                           RectText(rect)});
}

}  // namespace vemo::platform::window::detail

namespace vemo::platform::window {

void TraceUiLine(const std::vector<std::wstring>& fields) {
    const char* path = std::getenv("VEMO_UI_TRACE");
    if (!path || !*path) return;
    std::vector<std::string> out;
    out.reserve(fields.size());
    for (const auto& f : fields) out.push_back(detail::TraceField(f));
    detail::AppendTraceLine(path, out);
}

}  // namespace vemo::platform::window
