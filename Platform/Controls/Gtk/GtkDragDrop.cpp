// Drag and drop with the display under GTK.
//
// Drops: every top-level GtkWindow is a drag destination that takes any drag. When a drag
// first comes over one of our windows its data is fetched (files from text/uri-list as
// CF_HDROP, text as CF_UNICODETEXT, a target named like a registered format as that format's
// bytes) into a data object of ours; from then on the drag's moves and its drop run the
// target calls of the drag loop (DragOverTargets), and their answers go back to the dragging
// program as the drag's status and its end. A drag of ours over our own windows brings its
// data object itself.
//
// Drags: DoDragDrop on the display's thread starts GTK's drag from the source's top-level
// window with a target for each format GTK's programs know (files as text/uri-list, text as
// the text targets, registered formats by name), answers their requests from the data object
// and shows the drag image as the drag's icon; the drop source is asked QueryContinueDrag as
// the drag goes on (it may cancel it), GiveFeedback when the action changes; the effect is
// that of our target, or the action the other program took.
#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/DisplayClipboard.h"
#include "Platform/Controls/DisplayDragDrop.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/Window.h"

// After our headers: X11's macros (None, Bool, Status...) would change them.
#include <gdk/gdkx.h>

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
    bool own = false;   // a drag of ours: the effect goes straight back to DoDragDrop
    guint leaving = 0;  // the idle source that ends the drag unless it comes back
};
Incoming g_in;

// Our own drag (DoDragDrop) under way, and what our targets make of it.
struct Outgoing;
Outgoing* g_out = nullptr;
IDataObject* OwnDragData(GdkDragContext* context, DWORD* okEffects);
void OwnDragDropped(DWORD effect);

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
    if (g_in.own) OwnDragDropped(effect);
    gtk_drag_finish(g_in.context, effect != DROPEFFECT_NONE, effect == DROPEFFECT_MOVE, g_in.time);
    Reset();
}

void ShowStatus() {
    const DWORD effect = g_in.over->Move(g_in.at, KeysNow(g_in.widget));
    gdk_drag_status(g_in.context, ActionOf(effect & ~DROPEFFECT_SCROLL, g_in.context), g_in.time);
}

// A drag came over a window of ours: the one it is, or a new one whose data is asked for (one
// of ours brings its data object).
void Track(GtkWidget* widget, GdkDragContext* context, HWND top, gint x, gint y, guint time) {
    DWORD ownEffects = 0;
    if (g_in.context != context && OwnDragData(context, &ownEffects)) {
        Reset();
        g_in.context = static_cast<GdkDragContext*>(g_object_ref(context));
        g_in.data = OwnDragData(context, &ownEffects);
        g_in.data->AddRef();
        g_in.own = true;
        g_in.over = std::make_unique<DragOverTargets>(g_in.data, ownEffects);
    } else if (g_in.context != context) {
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
    g_object_set_data(G_OBJECT(widget), "vemo-drop-site", top);
    gtk_drag_dest_set(widget, static_cast<GtkDestDefaults>(0), nullptr, 0,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    g_signal_connect(widget, "drag-motion", G_CALLBACK(OnMotion), top);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(OnLeave), top);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDrop), top);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnData), top);
}

// ---- Drags of ours ---------------------------------------------------------------------------

// Target infos: the text targets, text/uri-list, and a registered format (its number added).
enum : guint { kOutText = 1, kOutUris = 2, kOutFormat = 0x10000 };

// How long the script's release waits for the answer of another program under the pointer.
constexpr gint64 kAnswerWait = 10 * G_USEC_PER_SEC;

struct Outgoing {
    IDataObject* data = nullptr;
    IDropSource* source = nullptr;
    DWORD ok = 0;
    GtkWidget* widget = nullptr;
    GdkDragContext* context = nullptr;
    DWORD thread = 0;
    bool ended = false;
    bool cancelled = false;      // by the user (Escape) or the source
    bool refused = false;        // released over nothing that takes it, or the drop failed
    bool ownDrop = false;        // one of our targets took the drop
    DWORD ownEffect = DROPEFFECT_NONE;
    guint poll = 0;
    gulong actionChanged = 0;
    // The script's gate: the other program's window the drag is over and since when.
    ::Window answeredBy = 0;
    ::Window waitingFor = 0;
    gint64 waitingSince = 0;
};

GdkDragAction ActionsOf(DWORD effects) {
    int a = 0;
    if (effects & DROPEFFECT_COPY) a |= GDK_ACTION_COPY;
    if (effects & DROPEFFECT_MOVE) a |= GDK_ACTION_MOVE;
    if (effects & DROPEFFECT_LINK) a |= GDK_ACTION_LINK;
    return static_cast<GdkDragAction>(a);
}

DWORD EffectOfAction(GdkDragAction a) {
    if (a & GDK_ACTION_MOVE) return DROPEFFECT_MOVE;
    if (a & GDK_ACTION_COPY) return DROPEFFECT_COPY;
    if (a & GDK_ACTION_LINK) return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
}

IDataObject* OwnDragData(GdkDragContext* context, DWORD* okEffects) {
    if (!g_out || g_out->ended || !gtk_drag_get_source_widget(context) ||
        gtk_drag_get_source_widget(context) != g_out->widget)
        return nullptr;
    *okEffects = g_out->ok;
    return g_out->data;
}

void OwnDragDropped(DWORD effect) {
    if (!g_out) return;
    g_out->ownDrop = true;
    g_out->ownEffect = effect;
}

GtkWidget* WidgetOf(HWND top) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        if (g_object_get_data(G_OBJECT(l->data), "vemo-drop-site") == top) found = GTK_WIDGET(l->data);
    }
    g_list_free(all);
    return found;
}

bool Offers(IDataObject* data, UINT format) {
    FORMATETC f{static_cast<CLIPFORMAT>(format), nullptr, 1, -1, TYMED_HGLOBAL};
    return data->QueryGetData(&f) == S_OK;
}

// The bytes of a format of the data object; false when it has none.
bool BytesOf(IDataObject* data, UINT format, std::string* out) {
    FORMATETC f{static_cast<CLIPFORMAT>(format), nullptr, 1, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    if (data->GetData(&f, &m) != S_OK) return false;
    const SIZE_T n = GlobalSize(m.hGlobal);
    if (const void* p = GlobalLock(m.hGlobal)) {
        out->assign(static_cast<const char*>(p), n);
        GlobalUnlock(m.hGlobal);
    }
    ReleaseStgMedium(&m);
    return true;
}

// The drag's text in UTF-8: CF_UNICODETEXT, else CF_TEXT in the ANSI code page (each up to
// its first NUL).
bool TextOf(IDataObject* data, std::string* utf8) {
    std::string bytes;
    if (BytesOf(data, CF_UNICODETEXT, &bytes)) {
        std::wstring w(bytes.size() / sizeof(wchar_t), L'\0');
        std::memcpy(w.data(), bytes.data(), w.size() * sizeof(wchar_t));
        w.resize(std::wcslen(w.c_str()));
        *utf8 = vemo::text::WideToUtf8(w);
        return true;
    }
    if (BytesOf(data, CF_TEXT, &bytes)) {
        bytes.resize(std::strlen(bytes.c_str()));
        *utf8 = vemo::text::WideToUtf8(vemo::text::AnsiToWide(bytes));
        return true;
    }
    return false;
}

GtkTargetList* TargetsOf(IDataObject* data) {
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    if (Offers(data, CF_HDROP)) gtk_target_list_add(list, gdk_atom_intern_static_string("text/uri-list"), 0, kOutUris);
    if (Offers(data, CF_UNICODETEXT) || Offers(data, CF_TEXT)) gtk_target_list_add_text_targets(list, kOutText);
    IEnumFORMATETC* formats = nullptr;
    if (data->EnumFormatEtc(DATADIR_GET, &formats) == S_OK) {
        FORMATETC f;
        while (formats->Next(1, &f, nullptr) == S_OK) {
            WCHAR name[256] = {};
            if (f.cfFormat < 0xC000 || !GetClipboardFormatNameW(f.cfFormat, name, 256)) continue;
            gtk_target_list_add(list, gdk_atom_intern(vemo::text::WideToUtf8(name).c_str(), FALSE), 0,
                                kOutFormat + f.cfFormat);
        }
        formats->Release();
    }
    return list;
}

void OnDataGet(GtkWidget*, GdkDragContext* context, GtkSelectionData* sd, guint info, guint, gpointer) {
    if (!g_out || context != g_out->context) return;
    IDataObject* data = g_out->data;
    if (info == kOutText) {
        std::string text;
        if (TextOf(data, &text)) gtk_selection_data_set_text(sd, text.c_str(), static_cast<gint>(text.size()));
    } else if (info == kOutUris) {
        std::string bytes;
        if (!BytesOf(data, CF_HDROP, &bytes)) return;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
        if (!block) return;
        if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        std::string list;
        for (const auto& path : ReadDropFiles(static_cast<HDROP>(block)))
            list += FileUriOf(vemo::text::WideToUtf8(path)) + "\r\n";
        GlobalFree(block);
        gtk_selection_data_set(sd, gtk_selection_data_get_target(sd), 8, reinterpret_cast<const guchar*>(list.data()),
                               static_cast<gint>(list.size()));
    } else if (info >= kOutFormat) {
        std::string bytes;
        if (!BytesOf(data, info - kOutFormat, &bytes)) return;
        gtk_selection_data_set(sd, gtk_selection_data_get_target(sd), 8, reinterpret_cast<const guchar*>(bytes.data()),
                               static_cast<gint>(bytes.size()));
    }
}

void Wake() {
    if (g_out) PostThreadMessageW(g_out->thread, WM_NULL, 0, 0);
}

gboolean OnDragFailed(GtkWidget*, GdkDragContext* context, GtkDragResult why, gpointer) {
    if (!g_out || context != g_out->context) return FALSE;
    if (why == GTK_DRAG_RESULT_USER_CANCELLED) g_out->cancelled = true;
    else g_out->refused = true;
    return TRUE;  // no animation back to the start
}

void OnDragEnd(GtkWidget*, GdkDragContext* context, gpointer) {
    if (!g_out || context != g_out->context) return;
    g_out->ended = true;
    Wake();
}

// The buttons and modifiers held now, as MK_* flags.
DWORD PointerKeys() {
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkModifierType m = static_cast<GdkModifierType>(0);
    gdk_device_get_state(pointer, gdk_get_default_root_window(), nullptr, &m);
    DWORD keys = 0;
    if (m & GDK_BUTTON1_MASK) keys |= MK_LBUTTON;
    if (m & GDK_BUTTON2_MASK) keys |= MK_MBUTTON;
    if (m & GDK_BUTTON3_MASK) keys |= MK_RBUTTON;
    if (m & GDK_SHIFT_MASK) keys |= MK_SHIFT;
    if (m & GDK_CONTROL_MASK) keys |= MK_CONTROL;
    if (m & GDK_MOD1_MASK) keys |= MK_ALT;
    return keys;
}

// The source is asked as the drag goes on; a cancel of its own ends the drag.
gboolean PollSource(gpointer) {
    if (!g_out || g_out->ended) return G_SOURCE_CONTINUE;
    const DWORD keys = PointerKeys();
    // GTK drops when the button comes up and cancels on Escape: only the source's own end is
    // taken from its answer here.
    if ((keys & MK_LBUTTON) && g_out->source->QueryContinueDrag(FALSE, keys) == DRAGDROP_S_CANCEL) {
        g_out->cancelled = true;
        gtk_drag_cancel(g_out->context);
    }
    return G_SOURCE_CONTINUE;
}

// A status of the window the drag is over changed the action: that window has answered.
void OnActionChanged(GdkDragContext* context, GdkDragAction action, gpointer) {
    if (!g_out || context != g_out->context) return;
    if (GdkWindow* dest = gdk_drag_context_get_dest_window(context)) g_out->answeredBy = gdk_x11_window_get_xid(dest);
    g_out->source->GiveFeedback(EffectOfAction(action));
}

// The drag image of the helper as the drag's icon, the pointer at its offset.
void ShowImage(GdkDragContext* context, IDataObject* data) {
    SHDRAGIMAGE image{};
    if (!vemo::platform::ole::DragImageOf(data, &image) || !image.hbmpDragImage) return;
    const int w = image.sizeDragImage.cx, h = image.sizeDragImage.cy;
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, image.hbmpDragImage, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (rows != h) return;
    // Pictures drawn by GDI leave alpha at 0: those are opaque; the colour key is transparent.
    bool anyAlpha = false;
    for (uint32_t p : px) anyAlpha |= (p >> 24) != 0;
    const COLORREF c = image.crColorKey;
    const uint32_t key = c == CLR_NONE ? 0xFFFFFFFFu : ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    for (uint32_t& p : px) {
        if ((p & 0xFFFFFF) == key) {
            p = 0;
        } else if (!anyAlpha) {
            p |= 0xFF000000u;
        } else {  // straight to premultiplied
            const uint32_t a = p >> 24;
            const uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
            p = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * stride, &px[static_cast<size_t>(y) * w], static_cast<size_t>(w) * 4);
    cairo_surface_mark_dirty(s);
    cairo_surface_set_device_offset(s, -image.ptOffset.x, -image.ptOffset.y);
    gtk_drag_set_icon_surface(context, s);
    cairo_surface_destroy(s);
}

// The script waits while the drag is over another program's window that has not answered it
// yet, and, once the button is up, until the drop has its answer (each a while at most), as
// a user's hand and eye would.
bool DragAnswered() {
    if (!g_out || g_out->ended || !g_out->context) return true;
    const gint64 now = g_get_monotonic_time();
    ::Window waitFor = 0;
    if (!(PointerKeys() & MK_LBUTTON)) {
        waitFor = ~static_cast<::Window>(0);  // the drop
    } else {
        GdkWindow* dest = gdk_drag_context_get_dest_window(g_out->context);
        if (!dest || gdk_window_get_window_type(dest) != GDK_WINDOW_FOREIGN) return true;  // ours answer in process
        waitFor = gdk_x11_window_get_xid(dest);
        if (g_out->answeredBy == waitFor) return true;
    }
    if (g_out->waitingFor != waitFor) {
        g_out->waitingFor = waitFor;
        g_out->waitingSince = now;
    }
    if (now - g_out->waitingSince > kAnswerWait) return true;
    // Look again soon: an answer wakes the thread too, a program that never answers does not.
    g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    return false;
}

void Connect(GtkWidget* widget) {
    if (g_object_get_data(G_OBJECT(widget), "vemo-drag-source")) return;
    g_object_set_data(G_OBJECT(widget), "vemo-drag-source", GINT_TO_POINTER(1));
    g_signal_connect(widget, "drag-data-get", G_CALLBACK(OnDataGet), nullptr);
    g_signal_connect(widget, "drag-failed", G_CALLBACK(OnDragFailed), nullptr);
    g_signal_connect(widget, "drag-end", G_CALLBACK(OnDragEnd), nullptr);
}

}  // namespace

extern "C" void vemo_gtk_watch_drops() { vemo::platform::window::WatchDisplayWindows(&OnWindow); }

extern "C" bool vemo_gtk_run_drag(IDataObject* data, IDropSource* source, DWORD okEffects, HWND from, HRESULT* result,
                                  DWORD* effect, POINT* end) {
    if (g_out || !from || !vemo::platform::window::IsDisplayThread()) return false;
    vemo_gtk_watch_drops();  // our windows are drop sites (and known by their widgets)
    HWND top = from;
    while ((GetWindowLongW(top, GWL_STYLE) & WS_CHILD) && GetParent(top)) top = GetParent(top);
    GtkWidget* widget = WidgetOf(top);
    if (!widget || !gtk_widget_get_realized(widget)) return false;
    static bool once = [] {
        vemo::platform::window::SetScriptStepGate(&DragAnswered);
        return true;
    }();
    (void)once;
    Connect(widget);
    Outgoing out;
    out.data = data;
    out.source = source;
    out.ok = okEffects;
    out.widget = widget;
    out.thread = GetCurrentThreadId();
    GtkTargetList* targets = TargetsOf(data);
    g_out = &out;
    out.context = gtk_drag_begin_with_coordinates(widget, targets, ActionsOf(okEffects), 1, nullptr, -1, -1);
    gtk_target_list_unref(targets);
    if (!out.context) {
        g_out = nullptr;
        return false;
    }
    g_object_ref(out.context);
    ShowImage(out.context, data);
    out.actionChanged = g_signal_connect(out.context, "action-changed", G_CALLBACK(OnActionChanged), nullptr);
    out.poll = g_timeout_add(50, &PollSource, nullptr);
    source->GiveFeedback(DROPEFFECT_NONE);
    bool quit = false;
    int quitCode = 0;
    while (!out.ended) {
        MSG m;
        const BOOL got = GetMessageW(&m, nullptr, 0, 0);
        if (got < 0) {
            out.cancelled = true;
            gtk_drag_cancel(out.context);
            break;
        }
        if (got == 0) {  // WM_QUIT: end the drag and leave the quit for the loop outside
            if (!quit) {
                quit = true;
                quitCode = static_cast<int>(m.wParam);
            }
            if (!out.ended) {
                out.cancelled = true;
                gtk_drag_cancel(out.context);
            }
            continue;
        }
        // The drag has the mouse and the keys; what our windows get of them is not passed on.
        const bool input = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                           (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST);
        if (input) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    g_source_remove(out.poll);
    g_signal_handler_disconnect(out.context, out.actionChanged);
    const GdkDragAction taken = gdk_drag_context_get_selected_action(out.context);
    g_object_unref(out.context);
    g_out = nullptr;

    const DWORD keys = PointerKeys();
    gint x = 0, y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())), nullptr, &x, &y);
    *end = POINT{x, y};
    if (out.cancelled) {
        source->QueryContinueDrag(TRUE, keys);
        *result = DRAGDROP_S_CANCEL;
        *effect = DROPEFFECT_NONE;
    } else {
        // The button came up: the source's answer now, and the effect of the drop.
        const HRESULT go = source->QueryContinueDrag(FALSE, keys & ~MK_LBUTTON);
        *result = go == S_OK ? DRAGDROP_S_DROP : go;
        *effect = out.ownDrop ? out.ownEffect : out.refused ? DROPEFFECT_NONE : EffectOfAction(taken) & okEffects;
    }
    if (quit) PostQuitMessage(quitCode);
    return true;
}

}  // namespace vemo::platform::controls::detail
