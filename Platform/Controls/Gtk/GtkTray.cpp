// Tray icons on a display under GTK: one GtkStatusIcon per icon of this process, embedded in
// the display's system tray when one runs (a bare X server has none: then nothing shows).
// Clicks on it arrive at the icon's window as its callback message, as ClickTrayIcon posts
// them; an icon that another process deleted goes from the tray at the next check.
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Platform/Controls/DisplayTray.h"
#include "Platform/Controls/Tray.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"

// GtkStatusIcon is GTK 3's only way into the XEmbed system tray.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace vemo::platform::controls::detail {
namespace {

using Key = std::pair<HWND, UINT>;

GdkPixbuf* PixbufOf(HICON icon) {
    std::vector<uint8_t> bgra;
    SIZE size{};
    POINT hot{};
    if (!icon || !vemo::platform::gdi::IconPicture(icon, bgra, size, hot) || size.cx <= 0 || size.cy <= 0) return nullptr;
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size.cx, size.cy);
    if (!p) return nullptr;
    guchar* px = gdk_pixbuf_get_pixels(p);
    const int stride = gdk_pixbuf_get_rowstride(p);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const uint8_t* s = bgra.data() + (static_cast<size_t>(y) * size.cx + x) * 4;
            guchar* d = px + y * stride + x * 4;
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    return p;
}

class GtkTray final : public DisplayTray {
public:
    void Show(HWND hwnd, UINT id, HICON icon, const std::wstring& tip) override {
        GtkStatusIcon*& s = icons_[Key{hwnd, id}];
        if (!s) {
            s = gtk_status_icon_new();
            auto* key = new Key{hwnd, id};
            g_object_set_data_full(G_OBJECT(s), "vemo-tray-key", key, [](gpointer k) { delete static_cast<Key*>(k); });
            g_signal_connect(s, "button-press-event", G_CALLBACK(OnButton), key);
            g_signal_connect(s, "button-release-event", G_CALLBACK(OnButton), key);
            if (!check_) check_ = g_timeout_add(500, &Check, this);
        }
        if (GdkPixbuf* p = PixbufOf(icon)) {
            gtk_status_icon_set_from_pixbuf(s, p);
            g_object_unref(p);
        } else if (icon || gtk_status_icon_get_storage_type(s) == GTK_IMAGE_EMPTY) {
            gtk_status_icon_set_from_icon_name(s, "application-x-executable");
        }
        gtk_status_icon_set_tooltip_text(s, vemo::text::WideToUtf8(tip).c_str());
        gtk_status_icon_set_visible(s, TRUE);
    }

    void Remove(HWND hwnd, UINT id) override {
        auto it = icons_.find(Key{hwnd, id});
        if (it == icons_.end()) return;
        gtk_status_icon_set_visible(it->second, FALSE);
        g_object_unref(it->second);
        icons_.erase(it);
    }

private:
    static gboolean OnButton(GtkStatusIcon*, GdkEventButton* e, gpointer k) {
        const Key key = *static_cast<Key*>(k);
        UINT message = 0;
        if (e->type == GDK_2BUTTON_PRESS && e->button == 1) message = WM_LBUTTONDBLCLK;
        else if (e->type == GDK_BUTTON_PRESS) message = e->button == 1 ? WM_LBUTTONDOWN : e->button == 3 ? WM_RBUTTONDOWN : 0;
        else if (e->type == GDK_BUTTON_RELEASE) message = e->button == 1 ? WM_LBUTTONUP : e->button == 3 ? WM_RBUTTONUP : 0;
        if (message) vemo::platform::shell::ClickTrayIcon(key.first, key.second, message);
        return TRUE;
    }

    // Icons deleted by another process (their entries gone) leave the tray.
    static gboolean Check(gpointer self) {
        auto* t = static_cast<GtkTray*>(self);
        std::vector<Key> live;
        for (const auto& icon : vemo::platform::shell::TrayIcons()) live.emplace_back(icon.hwnd, icon.id);
        std::vector<Key> gone;
        for (const auto& [key, s] : t->icons_)
            if (std::find(live.begin(), live.end(), key) == live.end()) gone.push_back(key);
        for (const Key& k : gone) t->Remove(k.first, k.second);
        if (!t->icons_.empty()) return G_SOURCE_CONTINUE;
        t->check_ = 0;
        return G_SOURCE_REMOVE;
    }

    std::map<Key, GtkStatusIcon*> icons_;
    guint check_ = 0;
};

}  // namespace

extern "C" DisplayTray* vemo_gtk_tray() {
    if (!vemo::platform::window::IsDisplayThread()) return nullptr;
    static auto* t = new GtkTray;
    return t;
}

}  // namespace vemo::platform::controls::detail

G_GNUC_END_IGNORE_DEPRECATIONS
