// The display's clipboard under GTK: what the process's clipboard holds is offered as
// UTF8_STRING and the other text targets, text/uri-list and x-special/gnome-copied-files for
// files, and a target of its own name for each registered format.
#include <gtk/gtk.h>

#include <cstring>
#include <memory>

#include "Platform/Controls/DisplayClipboard.h"
#include "Platform/Window/DisplayServices.h"

namespace vemo::platform::controls::detail {
namespace {

// GTK hands this number back to Get to say which target is wanted. Named formats take kNamed plus
// their index, so named[2] is offered as 102; a fixed id has to stay below kNamed or Get would
// take it for an index.
enum : guint { kText = 1, kUris = 2, kGnome = 3, kNamed = 100 };

// The separator follows the last entry too, so two files joined with "\n" give two lines that both
// end in "\n", and no files give an empty string.
std::string UriList(const std::vector<std::string>& files, const char* separator) {
    std::string out;
    for (const auto& f : files) out += FileUriOf(f) + separator;
    return out;
}

// Publishing is lazy: GTK keeps a pointer to a heap copy of the contents and calls Get when a
// reader asks, then Clear when the copy is no longer needed. Reading goes through Fetch, which
// asks the current clipboard owner, whoever that is.
class GtkDisplayClipboard final : public DisplayClipboard {
public:
    void Publish(const ClipContents& contents) override {
        GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        GtkTargetList* list = gtk_target_list_new(nullptr, 0);
        if (contents.hasText) gtk_target_list_add_text_targets(list, kText);
        if (!contents.files.empty()) {
            gtk_target_list_add(list, gdk_atom_intern_static_string("text/uri-list"), 0, kUris);
            gtk_target_list_add(list, gdk_atom_intern_static_string("x-special/gnome-copied-files"), 0, kGnome);
        }
        for (size_t i = 0; i < contents.named.size(); ++i)
            gtk_target_list_add(list, gdk_atom_intern(contents.named[i].first.c_str(), FALSE), 0,
                                static_cast<guint>(kNamed + i));
        // The text targets expand to several entries, so n can exceed the number of formats held;
        // it is 0 when there is nothing to offer.
        gint n = 0;
        GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &n);
        // GTK asks for the data after this method has returned, so it needs a copy that outlives
        // the caller's contents.
        auto* held = new ClipContents(contents);
        // Taking over the clipboard makes GTK run Clear for the previous copy. As current_ already
        // names the new one, Clear frees the old copy and leaves current_ alone.
        current_ = held;
        if (!n || !gtk_clipboard_set_with_data(cb, targets, static_cast<guint>(n), &Get, &Clear, held)) {
            current_ = nullptr;
            // GTK ignores the callbacks when setting fails, so Clear will not free this copy.
            delete held;
            if (!n) gtk_clipboard_clear(cb);
        } else {
            // Kept for clipboard managers when the process ends.
            gtk_clipboard_set_can_store(cb, nullptr, 0);
        }
        gtk_target_table_free(targets, n);
        gtk_target_list_unref(list);
    }

    // True from a successful Publish until GTK calls Clear for that copy, for example because
    // another program took the clipboard.
    bool Owned() override { return current_ != nullptr; }

    // The gtk_clipboard_wait_ calls run the main loop while they wait, so other handlers can run
    // before this returns. A format that cannot be read is left out, and without targets the
    // result is empty.
    ClipContents Fetch() override {
        ClipContents out;
        GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        GdkAtom* atoms = nullptr;
        gint n = 0;
        if (!gtk_clipboard_wait_for_targets(cb, &atoms, &n)) return out;
        const GdkAtom uris = gdk_atom_intern_static_string("text/uri-list");
        const GdkAtom html = gdk_atom_intern_static_string("text/html");
        bool hasUris = false, hasHtml = false;
        std::vector<std::string> names;
        // The text target read: the best one the owner offers (TextTargetRank).
        std::string textTarget;
        int textRank = -1;
        for (gint i = 0; i < n; ++i) {
            if (atoms[i] == uris) hasUris = true;
            if (atoms[i] == html) hasHtml = true;
            gchar* name = gdk_atom_name(atoms[i]);
            // Names with a slash are MIME types; of these only the URI list and HTML are read,
            // through their own flags.
            if (name && !std::strchr(name, '/') && !IsProtocolTarget(name)) names.push_back(name);
            if (name) {
                const int rank = TextTargetRank(name);
                // The lowest rank wins and a negative one means not text. With ranks 2, 0, 0 the
                // second target is kept, since an equal rank does not replace it.
                if (rank >= 0 && (textRank < 0 || rank < textRank)) {
                    textRank = rank;
                    textTarget = name;
                }
            }
            g_free(name);
        }
        g_free(atoms);
        if (textRank >= 0) ReadText(cb, textTarget, &out);
        if (hasUris) {
            std::string bytes;
            if (Contents(cb, uris, &bytes)) out.files = PathsOfUriList(bytes);
        }
        for (const auto& name : names) {
            std::string bytes;
            if (Contents(cb, gdk_atom_intern(name.c_str(), FALSE), &bytes)) out.named.emplace_back(name, bytes);
        }
        if (hasHtml) {
            std::string bytes;
            if (Contents(cb, html, &bytes)) out.named.emplace_back("text/html", bytes);
        }
        return out;
    }

private:
    // The text targets are listed as well, because ReadText handles them and they would otherwise
    // come back a second time as named formats.
    static bool IsProtocolTarget(const char* name) {
        for (const char* p : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "UTF8_STRING", "STRING", "TEXT",
                              "COMPOUND_TEXT", "DELETE", "INCR", "ATOM_PAIR"})
            if (std::strcmp(name, p) == 0) return true;
        return false;
    }

    // The text of a text target, decoded by what its answer says it holds (an owner may answer
    // TEXT as STRING or UTF8_STRING); what this cannot decode (compound text) by GTK's own
    // conversion.
    static void ReadText(GtkClipboard* cb, const std::string& target, ClipContents* out) {
        GtkSelectionData* sd = gtk_clipboard_wait_for_contents(cb, gdk_atom_intern(target.c_str(), FALSE));
        if (!sd) return;
        const gint length = gtk_selection_data_get_length(sd);
        const guchar* data = gtk_selection_data_get_data(sd);
        // GTK reports a failed retrieval as a negative length, so the sign is tested before the
        // cast to size_t, which would turn it into a huge number.
        if (length >= 0 && static_cast<size_t>(length) <= kMaxForeignBytes && (data || length == 0)) {
            gchar* type = gdk_atom_name(gtk_selection_data_get_data_type(sd));
            // Only a request for TEXT lets the answer's type choose the decoding; for other
            // targets the requested name decides.
            const std::string answered = type && TextTargetRank(type) >= 0 && target == "TEXT" ? type : target;
            g_free(type);
            const std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
            std::string text;
            if (TextOfTarget(answered, bytes, &text)) {
                out->hasText = true;
                // Text ends at the first NUL, so "ab\0c" becomes "ab"; without one, find gives
                // npos and the whole text is kept.
                out->text = text.substr(0, text.find('\0'));
            } else if (guchar* converted = gtk_selection_data_get_text(sd)) {
                out->hasText = true;
                out->text = reinterpret_cast<const char*>(converted);
                g_free(converted);
            }
        }
        gtk_selection_data_free(sd);
    }

    // Writes bytes only on success. An empty answer counts as success, so an empty format is still
    // reported by Fetch.
    static bool Contents(GtkClipboard* cb, GdkAtom target, std::string* bytes) {
        GtkSelectionData* sd = gtk_clipboard_wait_for_contents(cb, target);
        if (!sd) return false;
        const gint length = gtk_selection_data_get_length(sd);
        const guchar* data = gtk_selection_data_get_data(sd);
        const bool ok = length >= 0 && static_cast<size_t>(length) <= kMaxForeignBytes && (data || length == 0);
        if (ok) bytes->assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        gtk_selection_data_free(sd);
        return ok;
    }

    // Runs once per request with the copy made in Publish as data. An info of 101 selects
    // named[1]; an index past the end sets nothing, which the reader sees as a failed request.
    static void Get(GtkClipboard*, GtkSelectionData* sd, guint info, gpointer data) {
        const auto* c = static_cast<const ClipContents*>(data);
        const GdkAtom target = gtk_selection_data_get_target(sd);
        auto set = [&](const std::string& bytes) {
            // GTK copies the bytes, so passing a temporary string is fine; 8 is the unit size in
            // bits.
            gtk_selection_data_set(sd, target, 8, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
        };
        if (info == kText) {
            gtk_selection_data_set_text(sd, c->text.c_str(), static_cast<gint>(c->text.size()));
        } else if (info == kUris) {
            set(UriList(c->files, "\r\n"));
        } else if (info == kGnome) {
            set("copy\n" + UriList(c->files, "\n"));
        } else if (info >= kNamed && info - kNamed < c->named.size()) {
            set(c->named[info - kNamed].second);
        }
    }

    static void Clear(GtkClipboard*, gpointer data) {
        auto* held = static_cast<ClipContents*>(data);
        // When a newer Publish has already replaced this copy, current_ names the newer one and
        // must stay.
        if (Instance().current_ == held) Instance().current_ = nullptr;
        delete held;
    }

public:
    // Allocated once and not destroyed, so the static callbacks can still reach it during process
    // exit.
    static GtkDisplayClipboard& Instance() {
        static auto* c = new GtkDisplayClipboard;
        return *c;
    }

private:
    // The copy GTK currently holds, or null. Clear deletes it, so it must not be freed through
    // this pointer.
    ClipContents* current_ = nullptr;
};

}  // namespace

// Callers on another thread get null: GTK calls belong on the display thread, and current_ has no
// lock.
extern "C" DisplayClipboard* vemo_gtk_clipboard() {
    if (!vemo::platform::window::IsDisplayThread()) return nullptr;
    return &GtkDisplayClipboard::Instance();
}

}  // namespace vemo::platform::controls::detail
