#pragma once
// What the web views of the display share (inside Gtk/): serving the display's events until an
// answer came or the time is up, and the answer of a script evaluated in a view.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace vemo::platform::html::detail {

// Serves the display's events until `done` or the time is up.
template <class Done>
bool Serve(Done done, int ms) {
    bool late = false;
    const guint guard = g_timeout_add(ms, [](gpointer f) -> gboolean {
        *static_cast<bool*>(f) = true;
        return G_SOURCE_REMOVE;
    }, &late);
    while (!done() && !late) g_main_context_iteration(nullptr, TRUE);
    if (!late) g_source_remove(guard);
    return done();
}

// One evaluation's answer, shared with its callback, which may come after the wait gave up.
struct Answer {
    bool done = false;
    bool ok = false;
    std::string text;
};

// Evaluates the script in the view (in `world`, null: the page's own) and waits at most `ms`:
// its value as text; false when it failed, gave null or undefined, or took longer.
inline bool EvaluateIn(WebKitWebView* view, const std::string& code, const char* world, int ms, std::string* value) {
    auto* answer = new std::shared_ptr<Answer>(std::make_shared<Answer>());
    std::shared_ptr<Answer> mine = *answer;
    webkit_web_view_evaluate_javascript(
        view, code.c_str(), static_cast<gssize>(code.size()), world, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Answer>> held(static_cast<std::shared_ptr<Answer>*>(data));
            Answer& a = **held;
            GError* error = nullptr;
            JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            a.done = true;
            if (!v) {
                if (error) g_error_free(error);
                return;
            }
            if (!jsc_value_is_null(v) && !jsc_value_is_undefined(v)) {
                gchar* text = jsc_value_to_string(v);
                a.text = text ? text : "";
                g_free(text);
                a.ok = true;
            }
            g_object_unref(v);
        },
        answer);
    if (!Serve([&] { return mine->done; }, ms) || !mine->ok) return false;
    if (value) *value = mine->text;
    return true;
}

}  // namespace vemo::platform::html::detail
