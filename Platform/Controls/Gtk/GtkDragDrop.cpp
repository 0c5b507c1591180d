// Drops from the display under GTK: every top-level GtkWindow is a drag destination that
// takes any drag. When a drag first comes over one of our windows its data is fetched (files
// from text/uri-list as CF_HDROP, text as CF_UNICODETEXT, a target named like a registered
// format as that format's bytes) into a data object of ours; from then on the drag's moves
// and its drop run the target calls of the drag loop (DragOverTargets), and their answers go
// back to the dragging program as the drag's status and its end.
#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/DisplayClipboard.h"
#include "Platform/Controls/DisplayDragDrop.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::controls::detail {
namespace {

// The most targets of registered formats taken from one drag.
constexpr size_t kMaxNamedTargets = 16;

bool IsProtocolTarget(const std::string& name) {
    for (const char* p : {"TARGETS", "MULTIPLE", "TIMESTAMP", "DELETE", "INCR", "ATOM_PAIR", "SAVE_TARGETS", "STRING",
                          "TEXT", "COMPOUND_TEXT", "UTF8_STRING"})
        if (name == p) return true;
    return false;
}

bool IsTextTarget(const std::string& name) {
    return name == "UTF8_STRING" || name == "text/plain;charset=utf-8" || name == "text/plain";
}

HGLOBAL BlockOf(const void* bytes, size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!h) return nullptr;
    if (size) std::memcpy(GlobalLock(h), bytes, size);
    GlobalUnlock(h);
    return h;
}

void Put(IDataObject* data, UINT format, HGLOBAL block) {
    if (!block) return;
    FORMATETC f{static_cast<CLIPFORMAT>(format), nullptr, 1, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = block;
    if (data->SetData(&f, &m, TRUE) != S_OK) GlobalFree(block);
}

DWORD EffectsOf(GdkDragAction actions) {
    DWORD e = 0;
    if (actions & GDK_ACTION_COPY) e |= DROPEFFECT_COPY;
    if (actions & GDK_ACTION_MOVE) e |= DROPEFFECT_MOVE;
    if (actions & GDK_ACTION_LINK) e |= DROPEFFECT_LINK;
    return e ? e : DROPEFFECT_COPY;
}

// The action shown for a target's effect: the one the dragging program suggests when the
// target allows it, else copy, move, link in that order.
GdkDragAction ActionOf(DWORD effect, GdkDragContext* context) {
    const GdkDragAction suggested = gdk_drag_context_get_suggested_action(context);
    if (EffectsOf(suggested) & effect && suggested) return suggested;
    if (effect & DROPEFFECT_COPY) return GDK_ACTION_COPY;
    if (effect & DROPEFFECT_MOVE) return GDK_ACTION_MOVE;
    if (effect & DROPEFFECT_LINK) return GDK_ACTION_LINK;
    return static_cast<GdkDragAction>(0);
}

DWORD KeysNow(GtkWidget* widget) {
    DWORD keys = MK_LBUTTON;
    const guint state = gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(gtk_widget_get_display(widget)));
    if (state & GDK_SHIFT_MASK) keys |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK) keys |= MK_CONTROL;
    if (state & GDK_MOD1_MASK) keys |= MK_ALT;
    return keys;
}

// The one drag from the display now over our windows.
struct Incoming {
    GdkDragContext* context = nullptr;  // held
    GtkWidget* widget = nullptr;        // the window it is over now
    std::vector<GdkAtom> wanted;
    bool asked = false;
    size_t answered = 0;
    IDataObject* data = nullptr;
    std::unique_ptr<DragOverTargets> over;  // once the data is in
    POINT at{};
    guint time = 0;
    bool dropped = false;
    guint leaving = 0;  // the idle source that ends the drag unless it comes back
};
Incoming g_in;

void Reset() {
    if (g_in.leaving) g_source_remove(g_in.leaving);
    g_in.over.reset();
    if (g_in.data) g_in.data->Release();
    if (g_in.context) g_object_unref(g_in.context);
    g_in = Incoming{};
}

POINT ScreenPoint(HWND top, gint x, gint y) {
    POINT p{x, y};
    ClientToScreen(top, &p);
    return p;
}

void Finish() {
    const DWORD effect = g_in.over->Drop(g_in.at, KeysNow(g_in.widget) & ~MK_LBUTTON);
    gtk_drag_finish(g_in.context, effect != DROPEFFECT_NONE, effect == DROPEFFECT_MOVE, g_in.time);
    Reset();
}

void ShowStatus() {
    const DWORD effect = g_in.over->Move(g_in.at, KeysNow(g_in.widget));
    gdk_drag_status(g_in.context, ActionOf(effect & ~DROPEFFECT_SCROLL, g_in.context), g_in.time);
}

// A drag came over a window of ours: the one it is, or a new one whose data is asked for.
void Track(GtkWidget* widget, GdkDragContext* context, HWND top, gint x, gint y, guint time) {
    if (g_in.context != context) {
        Reset();
        g_in.context = static_cast<GdkDragContext*>(g_object_ref(context));
        g_in.data = vemo::platform::ole::CreateDataObject();
        bool text = false;
        size_t named = 0;
        for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next) {
            const GdkAtom atom = GDK_POINTER_TO_ATOM(l->data);
            gchar* raw = gdk_atom_name(atom);
            const std::string name = raw ? raw : "";
            g_free(raw);
            if (name == "text/uri-list") {
                g_in.wanted.push_back(atom);
            } else if (IsTextTarget(name)) {
                if (!text) g_in.wanted.push_back(atom);
                text = true;
            } else if (!name.empty() && name.find('/') == std::string::npos && !IsProtocolTarget(name) &&
                       named < kMaxNamedTargets) {
                g_in.wanted.push_back(atom);
                ++named;
            }
        }
    }
    if (g_in.leaving) {
        g_source_remove(g_in.leaving);
        g_in.leaving = 0;
    }
    g_in.widget = widget;
    g_in.at = ScreenPoint(top, x, y);
    g_in.time = time;
    if (g_in.over) return;
    if (g_in.wanted.empty()) {
        g_in.over = std::make_unique<DragOverTargets>(g_in.data, EffectsOf(gdk_drag_context_get_actions(context)));
    } else if (!g_in.asked) {
        g_in.asked = true;
        for (GdkAtom a : g_in.wanted) gtk_drag_get_data(widget, context, a, time);
    }
}

gboolean OnMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer top) {
    Track(widget, context, static_cast<HWND>(top), x, y, time);
    if (g_in.over) ShowStatus();
    return TRUE;
}

void OnLeave(GtkWidget*, GdkDragContext* context, guint, gpointer) {
    // GTK says leave before a drop as well: the drag ends only when nothing follows.
    if (context != g_in.context || g_in.leaving || g_in.dropped) return;
    g_in.leaving = g_idle_add([](gpointer) -> gboolean {
        g_in.leaving = 0;
        if (!g_in.dropped) Reset();
        return G_SOURCE_REMOVE;
    }, nullptr);
}

gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer top) {
    Track(widget, context, static_cast<HWND>(top), x, y, time);
    g_in.dropped = true;
    if (g_in.over) Finish();
    return TRUE;
}

void OnData(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* sd, guint, guint time, gpointer) {
    if (context != g_in.context || g_in.over) return;
    const gint length = gtk_selection_data_get_length(sd);
    const guchar* bytes = gtk_selection_data_get_data(sd);
    if (length >= 0 && static_cast<size_t>(length) <= kMaxForeignBytes && (bytes || length == 0)) {
        gchar* raw = gdk_atom_name(gtk_selection_data_get_target(sd));
        const std::string name = raw ? raw : "";
        g_free(raw);
        const std::string value(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
        if (name == "text/uri-list") {
            std::vector<std::wstring> paths;
            for (const auto& p : PathsOfUriList(value)) paths.push_back(vemo::text::Utf8ToWide(p));
            if (!paths.empty()) Put(g_in.data, CF_HDROP, MakeDropFiles(paths, POINT{0, 0}, FALSE));
        } else if (IsTextTarget(name)) {
            if (gchar* t = reinterpret_cast<gchar*>(gtk_selection_data_get_text(sd))) {
                const std::wstring w = vemo::text::Utf8ToWide(t);
                g_free(t);
                Put(g_in.data, CF_UNICODETEXT, BlockOf(w.c_str(), (w.size() + 1) * sizeof(wchar_t)));
            }
        } else if (const UINT format = RegisterClipboardFormatW(vemo::text::Utf8ToWide(name).c_str())) {
            Put(g_in.data, format, BlockOf(value.data(), value.size()));
        }
    }
    g_in.time = time;
    if (++g_in.answered < g_in.wanted.size()) return;
    g_in.over = std::make_unique<DragOverTargets>(g_in.data, EffectsOf(gdk_drag_context_get_actions(context)));
    if (g_in.dropped) Finish();
    else ShowStatus();
}

void OnWindow(HWND top, void* handle) {
    auto* widget = static_cast<GtkWidget*>(handle);
    if (g_object_get_data(G_OBJECT(widget), "vemo-drop-site")) return;
    g_object_set_data(G_OBJECT(widget), "vemo-drop-site", GINT_TO_POINTER(1));
    gtk_drag_dest_set(widget, static_cast<GtkDestDefaults>(0), nullptr, 0,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    g_signal_connect(widget, "drag-motion", G_CALLBACK(OnMotion), top);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(OnLeave), top);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDrop), top);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnData), top);
}

}  // namespace

void WatchDisplayDrops() { vemo::platform::window::WatchDisplayWindows(&OnWindow); }

}  // namespace vemo::platform::controls::detail
