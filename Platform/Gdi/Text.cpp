// Fonts and text over Pango and fontconfig: one font map with the project's fontconfig file,
// one layout path with a cache keyed by font, text, width and flags, and DrawTextW's line
// breaking, ellipses, prefixes and alignment on top of it, its lines kept by font, text, width
// and format. Every Pango call holds one lock.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <unordered_map>

#include "Platform/Gdi/Internal.h"
#include "Platform/Gdi/Masks.h"
#include "Platform/Gdi/TextStops.h"
#include "Platform/System/Error.h"

namespace vemo::platform::gdi::detail {

// What Pango knows of a font: its description and metrics in pixels.
struct FontData {
    // Owned by this struct and freed by its destructor. Keep the struct behind a shared pointer as
    // DataOf does: a plain copy would free the description twice.
    PangoFontDescription* desc = nullptr;
    // Whole pixels, filled by Measure and DataOf. A line of text is ascent + descent high, and em
    // is the character height without the internal leading.
    int ascent = 0, descent = 0, em = 0, aveWidth = 0, maxWidth = 0;
    uint64_t id = 0;  // the layout cache's name for it
    ~FontData() {
        if (desc) pango_font_description_free(desc);
    }
};

// Puts a new font object in the handle table; the caller holds the table lock, as
// CreateFontIndirectW does. Only the LOGFONTW is copied here. The Pango description and metrics
// wait for DataOf, so creating a font needs no engine lock.
HFONT CreateFontLocked(const LOGFONTW& lf, bool stock) {
    auto f = std::make_shared<Font>();
    f->lf = lf;
    // Ends the name even when the caller filled the whole array; GetTextFaceW reads it as a
    // NUL-terminated string.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    f->stock = stock;
    return static_cast<HFONT>(InsertLocked(std::move(f)));
}

namespace {

// ---- Text as UTF-8 ----

// UTF-32 (or UTF-16 pairs kept in wchar_t) to UTF-8; lone surrogates and NULs become U+FFFD.
// offsets[i] is the byte offset of character i (and offsets[n] the end).
std::string ToUtf8(const wchar_t* s, size_t n, std::vector<int>* offsets = nullptr) {
    // Written into room for the longest form, then cut to what was written.
    std::string out(n * 4, '\0');
    char* o = out.data();
    // One entry more than there are characters, so the end of the text can be looked up like any
    // other position.
    if (offsets) offsets->assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        if (offsets) (*offsets)[i] = static_cast<int>(o - out.data());
        uint32_t c = static_cast<uint32_t>(s[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && static_cast<uint32_t>(s[i + 1]) >= 0xDC00 &&
            static_cast<uint32_t>(s[i + 1]) <= 0xDFFF) {
            // Joins a surrogate pair into one code point. D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600, written below as four bytes.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(s[i + 1]) - 0xDC00);
            ++i;
            // Nothing of the pair has been written yet, so its second half gets the same offset as
            // the first. TextStops relies on two equal neighbouring offsets to recognise a pair.
            if (offsets) (*offsets)[i] = static_cast<int>(o - out.data());
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0 || c > 0x10FFFF) {
            // The replacement takes three bytes, so the output is valid UTF-8 with no NUL in it,
            // and Pango sees the text at its full length.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    if (offsets) (*offsets)[n] = static_cast<int>(out.size());
    return out;
}

// Decodes a NUL-terminated UTF-8 string into one wchar_t per code point, without pairs. A sequence
// cut short ends at the first byte that is not a continuation byte; the closing NUL is such a
// byte, so the loop does not run past the end.
std::wstring FromUtf8(const char* s) {
    std::wstring out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p;) {
        uint32_t c = *p++;
        // The lead byte tells how many bytes follow and how many of its own bits count. For E4 B8
        // AD, more is 2, the mask 0x0F leaves 4, and the two following bytes bring it to 0x4E2D.
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more) c &= (0x3F >> more);
        while (more-- > 0 && (*p & 0xC0) == 0x80) c = (c << 6) | (*p++ & 0x3F);
        out += static_cast<wchar_t>(c);
    }
    return out;
}

// ---- Pango, fontconfig and the cache ----

constexpr size_t kCacheSize = 8192;
// DrawTextW lays out at most this many characters of a line.
constexpr size_t kLongestLine = 65536;

// What makes two layouts interchangeable. The font is named by its FontData id and not by address,
// so an entry left by a font that is gone cannot be taken for a newer font that happens to get the
// same memory.
struct LayoutKey {
    uint64_t font;
    std::string text;
    int width;     // -1: no wrapping
    int flags;     // kUnderlineFont... below
    int underline;  // byte offset of the prefix character, -1 none
    // The numbers are compared first, so the text is looked at only when everything else agrees.
    bool operator==(const LayoutKey& o) const {
        return font == o.font && width == o.width && flags == o.flags && underline == o.underline && text == o.text;
    }
};
struct LayoutKeyHash {
    size_t operator()(const LayoutKey& k) const {
        // Adding 1 turns "no underline" (-1) into 0, which leaves the other bits of the hash as
        // they are.
        return std::hash<std::string>()(k.text) ^ (k.font * 0x9E3779B97F4A7C15ull) ^ (static_cast<size_t>(k.width) << 20) ^
               (static_cast<size_t>(k.flags) << 8) ^ static_cast<size_t>(k.underline + 1);
    }
};

constexpr int kWrap = 1;
// Makes NewLayout set tab stops. Without this flag BreakText has already turned the tabs into
// spaces.
constexpr int kTabs = 2;

// One line DrawTextW shows.
struct Line {
    // As it is drawn: prefix marks are gone, an ellipsis is part of the text, and a wrapped line
    // has lost its trailing spaces.
    std::string text;   // UTF-8
    int underline = -1;  // byte offset of the prefix character
    int width = 0;
};

// The lines DrawTextW shows of a text: broken, cut with an ellipsis and with prefixes taken
// out as the format asks, each with its width. Kept for the same font, text, width and format.
struct TextBlock {
    // Holds at least one line, even for an empty text, because BreakText adds an empty one if
    // nothing else did.
    std::vector<Line> lines;
    std::wstring shown;  // what DT_MODIFYSTRING writes back
    bool cut = false;    // an ellipsis was put in (or, measuring, would be)
};

constexpr size_t kBlockCacheSize = 4096;

// What a TextBlock depends on. The whole format word is part of the key, so the same text drawn
// centred and drawn to the left takes two entries. A new input to BreakText must be added here, in
// the comparison too, or stale lines would be shown.
struct BlockKey {
    uint64_t font;
    std::wstring text;
    int width;
    UINT format;
    int tabWidth;
    bool operator==(const BlockKey& o) const {
        return font == o.font && width == o.width && format == o.format && tabWidth == o.tabWidth && text == o.text;
    }
};
struct BlockKeyHash {
    size_t operator()(const BlockKey& k) const {
        return std::hash<std::wstring>()(k.text) ^ (k.font * 0x9E3779B97F4A7C15ull) ^ (static_cast<size_t>(k.width) << 24) ^
               (static_cast<size_t>(k.format) << 1) ^ (static_cast<size_t>(k.tabWidth) << 40);
    }
};

// The state shared by all text calls, guarded by its lock. The functions taking an Engine& expect
// the lock to be held already, and since a std::mutex is not recursive they must not take it
// again.
struct Engine {
    std::mutex lock;
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    FcConfig* config = nullptr;
    uint64_t nextFont = 1;
    // The list holds the entries and the map finds them by key. List iterators stay valid when
    // entries are moved or others are erased, so the map can store them. Each entry holds one
    // reference to its layout, which must be dropped when the entry goes.
    std::list<std::pair<LayoutKey, PangoLayout*>> order;  // most recent first
    std::unordered_map<LayoutKey, decltype(order)::iterator, LayoutKeyHash> layouts;
    std::list<std::pair<BlockKey, TextBlock>> blockOrder;  // most recent first
    std::unordered_map<BlockKey, decltype(blockOrder)::iterator, BlockKeyHash> blocks;
};

std::string ProgramDir() {
    char buf[4096];
    // readlink writes no terminator, so one byte of the buffer is kept free for the one added
    // below.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().string();
}

// The project's fontconfig file: beside the programs (../share/fonts), else in the source tree.
std::string ProjectFontsFile() {
    // The environment variable is taken as given, without looking whether the file exists; E()
    // checks that and prints a message if it does not.
    if (const char* e = std::getenv("VEMO_FONTS_CONF")) return e;
    const std::filesystem::path dir = ProgramDir();
    const std::filesystem::path shared = dir / "../share/fonts/fonts.conf";
    for (const std::filesystem::path& candidate :
         {shared, dir / "fonts.conf", std::filesystem::path(VEMO_SOURCE_FONTS) / "fonts.conf"}) {
        if (std::filesystem::exists(candidate)) return candidate.string();
    }
    // None of the candidates exists. The installed location is returned all the same, so the
    // message printed by E() names a path that can be filled in.
    return shared.string();
}

Engine& E() {
    // Built by the first caller while other threads wait, as C++ guarantees for a local static.
    // The engine is never deleted, so text calls made while static objects are being destroyed
    // still find it.
    static Engine* e = [] {
        auto* en = new Engine;
        // The system's configuration and the project's file first, then the fonts once (building
        // them before the file is read would scan the font folders twice).
        en->config = FcInitLoadConfig();
        const std::string file = ProjectFontsFile();
        if (!std::filesystem::exists(file) ||
            !FcConfigParseAndLoad(en->config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue)) {
            std::fprintf(stderr, "gdi: the fontconfig file %s cannot be read; fontconfig's own choice of fonts is used\n",
                         file.c_str());
        }
        // Runs even when the project's file could not be read, so that the fonts of the system's
        // configuration are still available.
        FcConfigBuildFonts(en->config);
        // It is the process's configuration too: a font map of Pango starts a thread that
        // initialises fontconfig's own, which would read the system's configuration and build
        // its fonts a second time (and GTK's widgets on a display match their fonts as the
        // windows do).
        FcConfigSetCurrent(en->config);
        en->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(en->map), en->config);
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(en->map), 96);
        en->context = pango_font_map_create_context(en->map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(en->context, options);
        cairo_font_options_destroy(options);
        // Glyphs land on whole pixels, so the same word looks the same wherever it stands in a
        // line and measured widths agree with what is drawn.
        pango_context_set_round_glyph_positions(en->context, TRUE);
        return en;
    }();
    return *e;
}

// Pango units to the nearest pixel, with halves going away from zero: at 1024 units a pixel, 1536
// becomes 2 and -1536 becomes -2.
int Px(int pangoUnits) { return static_cast<int>(std::lround(pangoUnits / static_cast<double>(PANGO_SCALE))); }

// Builds a description that the caller must free. The size is in pixels and set as an absolute
// size, so it is not scaled by the map's resolution as a point size would be.
PangoFontDescription* Describe(const LOGFONTW& lf, double pixels) {
    PangoFontDescription* d = pango_font_description_new();
    // The length is bounded by the array, so a name without a terminator is not read past its end.
    std::wstring face(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE - 1));
    const std::string family = face.empty() ? std::string("sans-serif") : ToUtf8(face.data(), face.size());
    pango_font_description_set_family(d, family.c_str());
    pango_font_description_set_absolute_size(d, pixels * PANGO_SCALE);
    // Zero or less means no preference and becomes 400, the normal weight. Other values are held
    // in 100 to 1000: 50 becomes 100 and 1200 becomes 1000.
    const int weight = lf.lfWeight <= 0 ? 400 : std::clamp<int>(lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// Reads the metrics of f.desc into f. It must run again whenever the description is replaced, as
// DataOf does for a cell height.
void Measure(Engine& e, FontData& f) {
    // Pango's approximate widths depend on the language asked for, and the average width feeds the
    // tab stops of DrawTextCore. Changing the language here would therefore move text as well as
    // the reported metrics.
    PangoFontMetrics* m = pango_context_get_metrics(e.context, f.desc, pango_language_from_string("zh-cn"));
    f.ascent = Px(pango_font_metrics_get_ascent(m));
    f.descent = Px(pango_font_metrics_get_descent(m));
    f.aveWidth = std::max(1, Px(pango_font_metrics_get_approximate_char_width(m)));
    // An estimate, not a maximum over the font's glyphs: twice the width of a digit, and at least
    // the average width.
    f.maxWidth = std::max(f.aveWidth, Px(pango_font_metrics_get_approximate_digit_width(m)) * 2);
    pango_font_metrics_unref(m);
}

// The Pango font of the LOGFONTW, made on first use (engine lock held).
FontData& DataOf(Engine& e, Font& font) {
    if (font.data) return *font.data;
    auto f = std::make_shared<FontData>();
    const LOGFONTW& lf = font.lf;
    // Zero height means 12 pixels. The sign is dropped here and looked at below, and the
    // conversion to double comes first so that negating the smallest LONG cannot overflow. Heights
    // above 2000 are cut to 2000.
    const double height = lf.lfHeight == 0 ? 12.0 : std::min(std::fabs(static_cast<double>(lf.lfHeight)), 2000.0);
    f->desc = Describe(lf, height);
    Measure(e, *f);
    if (lf.lfHeight > 0 && f->ascent + f->descent > 0) {
        // A cell height: the character height is what leaves that cell.
        const double em = height * height / (f->ascent + f->descent);
        pango_font_description_free(f->desc);
        f->desc = Describe(lf, em);
        Measure(e, *f);
        f->em = static_cast<int>(std::lround(em));
    } else {
        f->em = static_cast<int>(height);
    }
    // Ids only count up and are not reused, so cache entries of different fonts cannot meet. The
    // id and metrics then stay with the font, and a changed LOGFONTW would not be noticed.
    f->id = e.nextFont++;
    font.data = f;
    return *f;
}

// A new layout of the text (engine lock held); the caller owns it.
PangoLayout* NewLayout(Engine& e, const Font& font, FontData& f, const std::string& text, int width, int flags,
                       int underlineAt, int tabWidth) {
    PangoLayout* layout = pango_layout_new(e.context);
    pango_layout_set_font_description(layout, f.desc);
    // Line breaks inside the text do not start a new line. Measuring and CharacterStarts count on
    // a text without wrapping being one line.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    if (width >= 0) {
        // DrawTextCore turns an empty or inverted rectangle into width 0. Laying out at one pixel
        // still breaks the text, whereas a negative width would mean no wrapping to Pango.
        pango_layout_set_width(layout, std::max(1, width) * PANGO_SCALE);
        // Breaks between words, and inside a word only when the word alone is wider than the line.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    if (flags & kTabs) {
        // Stops every tabWidth (Pango units): the array's own interval, repeated past its end.
        PangoTabArray* tabs = pango_tab_array_new(2, FALSE);
        // Stops are given in Pango units because the array was made with positions not in pixels.
        // The two stops differ by one tab width, which is the interval Pango goes on with.
        pango_tab_array_set_tab(tabs, 0, PANGO_TAB_LEFT, std::max(1, tabWidth));
        pango_tab_array_set_tab(tabs, 1, PANGO_TAB_LEFT, 2 * std::max(1, tabWidth));
        pango_layout_set_tabs(layout, tabs);
        pango_tab_array_free(tabs);
    }
    // An attribute covers the whole text unless it is given a range, so the font's own underline
    // and strikeout need none, while the prefix underline below does.
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.lf.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.lf.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (underlineAt >= 0 && underlineAt < static_cast<int>(text.size())) {
        PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        u->start_index = static_cast<guint>(underlineAt);
        // The range has to cover whole characters. A three-byte character at byte 5 has its
        // continuation bytes at 6 and 7, so end becomes 8.
        size_t end = static_cast<size_t>(underlineAt) + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        u->end_index = static_cast<guint>(end);
        pango_attr_list_insert(attrs, u);
    }
    pango_layout_set_attributes(layout, attrs);
    // The layout keeps its own reference to the list; this drops the one from creation.
    pango_attr_list_unref(attrs);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

// A cached layout of the text (engine lock held); the cache owns it.
PangoLayout* LayoutOf(Engine& e, const Font& font, FontData& f, const std::string& text, int width, int flags,
                      int underlineAt, int tabWidth) {
    // The tab width sits above the flag bits, so the same text with different tab stops does not
    // share a layout.
    LayoutKey key{f.id, text, width, flags | (tabWidth << 8), underlineAt};
    auto it = e.layouts.find(key);
    if (it != e.layouts.end()) {
        // Moves the hit to the front without copying it, and the iterator stored in the map stays
        // valid.
        e.order.splice(e.order.begin(), e.order, it->second);
        return it->second->second;
    }
    PangoLayout* layout = NewLayout(e, font, f, text, width, flags, underlineAt, tabWidth);
    e.order.emplace_front(std::move(key), layout);
    // The key was moved into the list on the line above, so the map takes its copy from there; the
    // local key no longer holds the text.
    e.layouts[e.order.front().first] = e.order.begin();
    if (e.order.size() > kCacheSize) {
        // The least recently used layout goes. The map entry must be erased first, while the list
        // node still holds the key to find it by. The new layout is at the front, so it is not the
        // one dropped. A layout returned earlier may be, so callers use theirs before asking for
        // many more.
        e.layouts.erase(e.order.back().first);
        g_object_unref(e.order.back().second);
        e.order.pop_back();
    }
    return layout;
}

int WidthOf(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // The edges are rounded, not the width, so the result fits the pixel positions of the edges.
    // With x = 600 and width = 600 both edges round to pixel 1 and the result is 0, where rounding
    // the width alone would give 1.
    return Px(logical.x + logical.width) - Px(logical.x);
}

// The font of the context, or the default font when it has none.
bool FontOfDc(HDC hdc, Snapshot* s) {
    // Held only while the snapshot is taken and let go on return, before callers take the engine
    // lock. ExtTextOutW takes the table lock inside the engine lock, so the opposite nesting here
    // could deadlock.
    std::lock_guard<std::mutex> g(TableLock());
    if (!TakeSnapshotLocked(hdc, s)) return false;
    if (!s->font) s->font = FindAsLocked<Font>(StockLocked(SYSTEM_FONT), OBJ_FONT);
    return s->font != nullptr;
}

// Whether the latest DrawText call on this thread put in an ellipsis or, measuring, would have. It
// is cleared at the start of each call, so a call that fails leaves it false.
thread_local bool t_lastCut = false;

// Draws one layout line-set on the locked surface with its top left at (x, y) (surface
// coordinates), inside clip (and within box when clipped).
void ShowLayout(Canvas& c, PangoLayout* layout, double x, double y, COLORREF color, const RECT* box) {
    cairo_t* cr = cairo_create(c.surface->image);
    for (const RECT& r : c.clip->rects) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The rectangles together form one path, so text shows in their union. An empty clip list
    // gives an empty path, and nothing is drawn.
    cairo_clip(cr);
    if (box) {
        cairo_rectangle(cr, box->left, box->top, box->right - box->left, box->bottom - box->top);
        // A second clip narrows the first, so text must be inside both the context's clip and the
        // box.
        cairo_clip(cr);
    }
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
}

void FillBackground(Canvas& c, const RECT& r, COLORREF color) {
    const uint32_t px = Pixel(color);
    c.Runs(r, [&](int y, int x0, int x1) { std::fill(c.Row(y) + x0, c.Row(y) + x1, px); });
}

// ---- DrawTextW ----

// Takes the prefix marks out of the text: "&&" is "&", "&x" marks x (the last such mark wins).
std::wstring StripPrefixes(const std::wstring& in, int* marked) {
    // "a&&b&c" becomes "a&bc" with marked = 3, the position of c in the result and not in the
    // input.
    std::wstring out;
    *marked = -1;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == L'&' && i + 1 < in.size()) {
            ++i;
            if (in[i] != L'&') *marked = static_cast<int>(out.size());
        } else if (in[i] == L'&') {
            // A single "&" at the very end has nothing to mark and is dropped.
            continue;
        }
        out += in[i];
    }
    return out;
}

// Measures without an underline and without wrapping. DrawTextCore asks for the same key when it
// draws a line without a prefix mark, so that line is drawn from the layout already made here.
int MeasureLine(Engine& e, const Font& font, FontData& f, const std::string& s, int tabFlags, int tabWidth) {
    return WidthOf(LayoutOf(e, font, f, s, -1, tabFlags, -1, tabWidth));
}

// The longest start of text (whole characters) such that start + "..." + tail fits width.
std::wstring Ellipsize(Engine& e, const Font& font, FontData& f, const std::wstring& text, const std::wstring& tail,
                       int width, bool wordsOnly, int tabFlags, int tabWidth) {
    // Measures the whole candidate, dots and tail included, because shaping may make the joined
    // text differ in width from the sum of its parts.
    auto fits = [&](size_t n) {
        const std::wstring candidate = text.substr(0, n) + L"..." + tail;
        const std::string u = ToUtf8(candidate.data(), candidate.size());
        return MeasureLine(e, font, f, u, tabFlags, tabWidth) <= width;
    };
    // No character is narrower than a pixel: a longer start never fits.
    size_t lo = 0, hi = std::min(text.size(), static_cast<size_t>(std::max(width, 0)) + 1);
    while (lo < hi) {
        // Rounded up so that the search moves on: with lo = 3 and hi = 4, mid is 4, and either lo
        // becomes 4 or hi becomes 3. A start of 0 is never tested, so "..." and the tail come back
        // even when they alone are too wide.
        const size_t mid = (lo + hi + 1) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid - 1;
    }
    if (wordsOnly) {
        // Goes back to a word boundary. If 8 characters of "hello world" fit, n goes back to 6,
        // the start of "world", and the space before it is dropped, giving "hello...". When there
        // is no boundary, n reaches 0 and the cut inside the word is kept.
        size_t n = lo;
        while (n > 0 && n < text.size() && text[n] != L' ' && text[n - 1] != L' ') --n;
        if (n > 0) lo = n;
        while (lo > 0 && text[lo - 1] == L' ') --lo;
    }
    return text.substr(0, lo) + L"..." + tail;
}

// Pango shapes the rest of a run again for every line it breaks off it, so one layout of a long
// paragraph costs the square of its length. A long paragraph is laid out in windows instead, each
// starting where the previous one's last trusted line ended: Pango breaks a line by what fits from
// its start, so the lines well before a window's end are the lines of the whole paragraph.
constexpr size_t kWindowedParagraph = 8192;  // bytes; shorter paragraphs are laid out whole
constexpr size_t kFirstWindow = 4096;

// Characters of right-to-left scripts: a paragraph with any is laid out whole.
bool RightToLeft(uint32_t c) {
    // Besides the letters this takes in the invisible direction marks and controls (from U+200E,
    // U+202A and U+2066). The direction of text can depend on characters far away in the
    // paragraph, which a window would not see.
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || (c >= 0x200E && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A window may start at a character of a script of its own: its run is then the one the whole
// paragraph has there (a common character, such as a digit or a mark, takes its run from the
// text around it).
bool OwnScriptAt(const std::string& u, size_t at) {
    // A digit or a space answers no and a Han character answers yes. The offset must be at the
    // start of a character, since the bytes there are decoded as one.
    if (at >= u.size()) return false;
    const GUnicodeScript script = g_unichar_get_script(g_utf8_get_char(u.data() + at));
    return script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED && script != G_UNICODE_SCRIPT_UNKNOWN;
}

// Where Pango breaks the paragraph at the width: each line's byte offset and length.
std::vector<std::pair<int, int>> WrapPoints(Engine& e, const Font& font, FontData& f, const std::string& u, int width,
                                            int tabFlags, int tabWidth) {
    std::vector<std::pair<int, int>> out;
    // Line offsets count from the start of the layout's own text, so the window's place in the
    // paragraph is added. The numbers are copied because the lines belong to the layout and go
    // with it.
    auto linesOf = [&](PangoLayout* layout, size_t offset, std::vector<std::pair<int, int>>* lines) {
        for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
            auto* pl = static_cast<PangoLayoutLine*>(l->data);
            lines->emplace_back(static_cast<int>(offset) + pl->start_index, pl->length);
        }
    };
    bool whole = u.size() <= kWindowedParagraph || (tabFlags && u.find('\t') != std::string::npos);
    // Looks at one character at a time and stops at the first one that forces a whole layout.
    for (size_t i = 0; !whole && i < u.size();) {
        whole = RightToLeft(g_utf8_get_char(u.data() + i));
        i = static_cast<size_t>(g_utf8_next_char(u.data() + i) - u.data());
    }
    if (whole) {
        // A whole layout goes through the cache, which owns it, so it is not released here.
        linesOf(LayoutOf(e, font, f, u, width, kWrap | tabFlags, -1, tabWidth), 0, &out);
        return out;
    }
    size_t start = 0, window = kFirstWindow;
    std::vector<std::pair<int, int>> lines;
    while (start < u.size()) {
        size_t end = start + window;
        const bool last = end >= u.size();
        // At the end of the text the loop below reads the string's terminating zero, which is no
        // continuation byte, so end stays. Elsewhere it moves back until no character is split.
        if (last) end = u.size();
        while (end > start && (static_cast<unsigned char>(u[end]) & 0xC0) == 0x80) --end;
        // Made outside the cache, so it belongs to this loop and is released as soon as its lines
        // have been copied.
        PangoLayout* layout = NewLayout(e, font, f, u.substr(start, end - start), width, kWrap | tabFlags, -1, tabWidth);
        lines.clear();
        linesOf(layout, start, &lines);
        g_object_unref(layout);
        size_t take = lines.size();
        int longest = 0;
        for (const auto& [s, n] : lines) longest = std::max(longest, n);
        if (!last) {
            // Lines near the window's end may be cut or shaped otherwise than in the paragraph:
            // the last two, and any ending within twice the longest line of the end, are left.
            const size_t guard = std::max<size_t>(512, 2 * static_cast<size_t>(longest));
            // Counts the trusted lines from the front. Afterwards lines[take] is the first line
            // not taken, which exists because two lines are held back, and its start is where the
            // next window begins. The second loop gives lines back until that start has a script
            // of its own.
            take = 0;
            while (take + 2 < lines.size() &&
                   static_cast<size_t>(lines[take].first + lines[take].second) + guard <= end)
                ++take;
            while (take > 0 && !OwnScriptAt(u, static_cast<size_t>(lines[take].first))) --take;
            if (take == 0 || static_cast<size_t>(lines[take].first) <= start) {
                // No line could be trusted, so the same start is tried with twice the room. This
                // ends at the latest when the window reaches the end of the paragraph, where all
                // lines are taken.
                window *= 2;
                continue;
            }
        }
        out.insert(out.end(), lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(take));
        if (last) break;
        start = static_cast<size_t>(lines[take].first);
        // Sized from the lines just seen, to hold about sixteen of the longest: 400 bytes give 16
        // * 400 + 1024 = 7424. It does not go below the first window's size.
        window = std::max(kFirstWindow, 16 * static_cast<size_t>(longest) + 1024);
    }
    return out;
}

// Works out the lines for BlockOf in a fixed order: split into paragraphs, cut overlong ones, take
// out prefixes, put in the ellipsis, then wrap or measure. Prefixes go before measuring so that an
// "&" which is not shown takes no width. It uses the layout cache but leaves the block cache
// alone, as BlockOf is adding to that one.
TextBlock BreakText(Engine& e, const Font& font, FontData& f, std::wstring source, UINT format, int width, int tabFlags,
                    int tabWidth) {
    TextBlock out;
    const bool calc = format & DT_CALCRECT;
    const bool single = format & DT_SINGLELINE;
    const bool wrap = (format & DT_WORDBREAK) && !single;
    if (!tabFlags) std::replace(source.begin(), source.end(), L'\t', L' ');

    // Paragraphs: lines of the text, or one line in single-line mode.
    std::vector<std::wstring> paragraphs;
    if (single) {
        std::wstring one = source;
        for (wchar_t& ch : one) {
            // Each character becomes a space of its own, so a CR LF pair leaves two.
            if (ch == L'\r' || ch == L'\n') ch = L' ';
        }
        paragraphs.push_back(std::move(one));
    } else {
        std::wstring cur;
        for (size_t i = 0; i < source.size(); ++i) {
            if (source[i] == L'\r' || source[i] == L'\n') {
                paragraphs.push_back(cur);
                cur.clear();
                // CR LF counts as one break, while a lone CR or LF counts as one too. "a\r\nb"
                // gives two paragraphs, and so does "a\n", the second being empty.
                if (source[i] == L'\r' && i + 1 < source.size() && source[i + 1] == L'\n') ++i;
            } else {
                cur += source[i];
            }
        }
        paragraphs.push_back(cur);
    }

    for (std::wstring& para : paragraphs) {
        // Applied to each paragraph before the prefixes are taken out, so the marks count towards
        // the limit.
        if (para.size() > kLongestLine) para.resize(kLongestLine);
    }

    const bool prefixes = !(format & DT_NOPREFIX);
    const bool showUnderline = prefixes && !(format & DT_HIDEPREFIX);
    const UINT ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        int marked = -1;
        std::wstring para = prefixes ? StripPrefixes(paragraphs[p], &marked) : paragraphs[p];
        // Wrapped text gets no ellipsis, and measuring leaves the text whole; the next branch only
        // records whether it would have been cut.
        if (ellipsis && !wrap && !calc) {
            const std::string u = ToUtf8(para.data(), para.size());
            if (MeasureLine(e, font, f, u, tabFlags, tabWidth) > width) {
                std::wstring head = para, tail;
                if (format & DT_PATH_ELLIPSIS) {
                    // The last separator goes with the tail, so the file name is kept and the
                    // folders are shortened: "C:\\dir\\name.txt" splits into "C:\\dir" and
                    // "\\name.txt". Without a separator the tail stays empty and the end of the
                    // text is cut.
                    const size_t sep = para.find_last_of(L"\\/");
                    if (sep != std::wstring::npos) {
                        head = para.substr(0, sep);
                        tail = para.substr(sep);
                    }
                }
                para = Ellipsize(e, font, f, head, tail, width, (format & DT_WORD_ELLIPSIS) != 0, tabFlags, tabWidth);
                if (marked >= static_cast<int>(para.size()) - 3) marked = -1;
                out.cut = true;
            }
        } else if (ellipsis && !wrap && calc) {
            const std::string u = ToUtf8(para.data(), para.size());
            out.cut = MeasureLine(e, font, f, u, tabFlags, tabWidth) > width;
        }
        if (p) out.shown += L"\r\n";
        out.shown += para;
        std::vector<int> offsets;
        std::string u = ToUtf8(para.data(), para.size(), &offsets);
        // marked counts characters, but Pango's attributes count bytes, so the position goes
        // through the offsets.
        const int underline = showUnderline && marked >= 0 ? offsets[static_cast<size_t>(marked)] : -1;
        if (!wrap) {
            out.lines.push_back(Line{u, underline, MeasureLine(e, font, f, u, tabFlags, tabWidth)});
            continue;
        }
        // Broken where Pango breaks lines: between words, and between Han characters.
        for (const auto& [start, length] : WrapPoints(e, font, f, u, width, tabFlags, tabWidth)) {
            // The spaces where a line was broken are dropped, so centred and right-aligned lines
            // are placed by what is visible.
            std::string part = u.substr(static_cast<size_t>(start), static_cast<size_t>(length));
            while (!part.empty() && part.back() == ' ') part.pop_back();
            const int partUnderline =
                underline >= start && underline < start + static_cast<int>(part.size()) ? underline - start : -1;
            // The underline is now counted from the start of this line: byte 12 of the paragraph
            // is byte 2 of a line starting at 10. A mark outside the line gives -1.
            out.lines.push_back(Line{part, partUnderline, MeasureLine(e, font, f, part, tabFlags, tabWidth)});
        }
    }
    if (out.lines.empty()) out.lines.push_back(Line{});
    return out;
}

// Finds the lines of a text or works them out. The reference points into the cache and holds only
// until a later call drops the entry or ForgetDrawingCaches runs, so the caller keeps the engine
// lock while using it.
const TextBlock& BlockOf(Engine& e, const Font& font, FontData& f, const std::wstring& source, UINT format, int width,
                         int tabFlags, int tabWidth) {
    BlockKey key{f.id, source, width, format, tabWidth};
    auto it = e.blocks.find(key);
    if (it != e.blocks.end()) {
        e.blockOrder.splice(e.blockOrder.begin(), e.blockOrder, it->second);
        return it->second->second;
    }
    // The key is copied here and moved into the map on the next line, as both the list and the map
    // need their own.
    e.blockOrder.emplace_front(key, BreakText(e, font, f, source, format, width, tabFlags, tabWidth));
    e.blocks[std::move(key)] = e.blockOrder.begin();
    if (e.blockOrder.size() > kBlockCacheSize) {
        e.blocks.erase(e.blockOrder.back().first);
        e.blockOrder.pop_back();
    }
    return e.blockOrder.front().second;
}

int DrawTextCore(HDC hdc, wchar_t* writable, const wchar_t* text, int cch, LPRECT rc, UINT format,
                 LPDRAWTEXTPARAMS params) {
    t_lastCut = false;
    // A null text is accepted only with a count of 0, and is then an empty text. Past this point a
    // negative count comes with a text that wcslen can measure.
    if (!rc || (!text && cch != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = cch < 0 ? (text ? wcslen(text) : 0) : static_cast<size_t>(cch);
    std::wstring source(text ? text : L"", n);
    Snapshot s;
    if (!FontOfDc(hdc, &s)) return 0;
    const bool calc = format & DT_CALCRECT;
    const bool single = format & DT_SINGLELINE;
    const bool wrap = (format & DT_WORDBREAK) && !single;
    // The margins narrow the box for wrapping and horizontal placing. Vertical placing and the
    // clip below use the caller's rectangle unchanged.
    RECT box = *rc;
    if (params) {
        box.left += params->iLeftMargin;
        box.right -= params->iRightMargin;
    }
    const int width = std::max<LONG>(0, box.right - box.left);

    Engine& e = E();
    std::lock_guard<std::mutex> tg(e.lock);
    FontData& f = DataOf(e, *s.font);
    const int lineHeight = f.ascent + f.descent;
    int tabFlags = 0, tabWidth = 0;
    if (format & DT_EXPANDTABS) {
        int chars = 8;
        // With DT_TABSTOP bits 8 to 15 of the format hold the tab length in characters. A positive
        // iTabLength in the parameters takes precedence, and without either it is 8.
        if (format & DT_TABSTOP) chars = static_cast<int>((format >> 8) & 0xFF);
        if (params && params->iTabLength > 0) chars = params->iTabLength;
        tabFlags = kTabs;
        // A tab is counted in average characters: 8 characters of 7 pixels are 56 pixels, or 57344
        // Pango units. The length is at least 1, so a stop is never at zero distance.
        tabWidth = std::max(1, chars) * f.aveWidth * PANGO_SCALE;
    }
    const TextBlock& block = BlockOf(e, *s.font, f, source, format, width, tabFlags, tabWidth);
    t_lastCut = block.cut;
    const std::vector<Line>& lines = block.lines;
    const std::wstring& shown = block.shown;

    const int textHeight = lineHeight * static_cast<int>(lines.size());
    int maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
    int top = rc->top;
    if (single && (format & DT_VCENTER)) top = rc->top + (rc->bottom - rc->top - textHeight) / 2;
    else if (single && (format & DT_BOTTOM)) top = rc->bottom - textHeight;
    // Measured from the top of the rectangle to the bottom of the text, not the text height alone:
    // in the example above it is 12 + 16 = 28.
    const int result = (top - rc->top) + textHeight;

    const UINT ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
    if ((format & DT_MODIFYSTRING) && writable && ellipsis && t_lastCut && cch != 0) {
        // The text may grow by the dots, so the caller's buffer must hold n + 4 characters. At
        // most n + 3 are copied, which leaves the last one for the terminator.
        const size_t room = n + 4;
        const size_t copy = std::min(shown.size(), room - 1);
        std::copy(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(copy), writable);
        writable[copy] = 0;
    }
    if (params) params->uiLengthDrawn = static_cast<UINT>(n);
    if (calc) {
        // A wrapped text keeps the rectangle's width unless a line is wider than it, such as one
        // unbreakable character. The margins taken off earlier are added again, so the result can
        // be passed back for drawing.
        if (!wrap || maxWidth > width) rc->right = rc->left + maxWidth + (params ? params->iLeftMargin + params->iRightMargin : 0);
        rc->bottom = rc->top + textHeight;
        return result;
    }
    // Drawn through the context: logical to surface coordinates.
    RECT clipBox = *rc;
    // Made from the full rectangle, so text running over into a margin still shows.
    OffsetRect(&clipBox, s.offset.x, s.offset.y);
    const bool prefixOnly = format & DT_PREFIXONLY;
    Draw(s, [&](Canvas& c) {
        int y = top;
        for (const Line& l : lines) {
            int x = box.left;
            if (format & DT_CENTER) x = box.left + (width - l.width) / 2;
            else if (format & DT_RIGHT) x = box.right - l.width;
            const int sx = x + s.offset.x, sy = y + s.offset.y;
            RECT lineBox{sx, sy, sx + l.width, sy + lineHeight};
            // Fills only behind each line's own width, not the whole rectangle, and without
            // DT_NOCLIP not beyond it.
            if (s.state.bkMode == OPAQUE && !prefixOnly) {
                RECT fill = lineBox;
                if (!(format & DT_NOCLIP)) IntersectRect(&fill, &fill, &clipBox);
                FillBackground(c, fill, s.state.bkColor);
            }
            if (prefixOnly) {
                if (l.underline >= 0) {
                    // Only the mark is drawn, so the layout serves just to find the character.
                    // Asked for without an underline, it has the same key as the one used for
                    // measuring.
                    PangoLayout* layout = LayoutOf(e, *s.font, f, l.text, -1, tabFlags, -1, tabWidth);
                    PangoRectangle pos;
                    pango_layout_index_to_pos(layout, l.underline, &pos);
                    // A bar one pixel high. With an ascent of 12 it covers the row at 13, counted
                    // from the top of the line.
                    const RECT bar{sx + Px(pos.x), sy + f.ascent + 1, sx + Px(pos.x + pos.width), sy + f.ascent + 2};
                    FillBackground(c, bar, s.state.textColor);
                }
            } else if (!l.text.empty()) {
                PangoLayout* layout = LayoutOf(e, *s.font, f, l.text, -1, tabFlags, l.underline, tabWidth);
                // Fallback fonts can give a layout a higher ascent than the font itself. Moving it
                // by the difference keeps the baselines of the lines even: with an ascent of 12
                // and a layout baseline at 15, drawing starts 3 pixels above the line's top.
                const int baseline = Px(pango_layout_get_baseline(layout));
                ShowLayout(c, layout, sx, sy + f.ascent - baseline, s.state.textColor, (format & DT_NOCLIP) ? nullptr : &clipBox);
            }
            y += lineHeight;
        }
    });
    return result;
}

}  // namespace

}  // namespace vemo::platform::gdi::detail

using namespace vemo::platform::gdi::detail;

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> g(TableLock());
    return CreateFontLocked(*lplf, false);
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic, DWORD bUnderline,
                  DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                  DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
    // Starts zeroed, and wcsncpy below copies at most LF_FACESIZE - 1 characters, so a long face
    // name is cut and still terminated.
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = bItalic ? 1 : 0;
    lf.lfUnderline = bUnderline ? 1 : 0;
    lf.lfStrikeOut = bStrikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName) wcsncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
    if (!tm) return FALSE;
    Snapshot s;
    if (!FontOfDc(hdc, &s)) return FALSE;
    // The engine lock is taken only after the snapshot is done, and is held while f is read,
    // because DataOf may be filling it in on first use.
    Engine& e = E();
    std::lock_guard<std::mutex> tg(e.lock);
    FontData& f = DataOf(e, *s.font);
    *tm = TEXTMETRICW{};
    tm->tmAscent = f.ascent;
    tm->tmDescent = f.descent;
    tm->tmHeight = f.ascent + f.descent;
    // What the cell has beyond the character height: a cell of 20 with an em of 16 gives 4. It
    // stays at 0 when the em is the larger.
    tm->tmInternalLeading = std::max(0, tm->tmHeight - f.em);
    tm->tmAveCharWidth = f.aveWidth;
    tm->tmMaxCharWidth = f.maxWidth;
    // Reports the weight as it was asked for, with 0 as normal; the range limit in Describe does
    // not show here.
    tm->tmWeight = s.font->lf.lfWeight ? s.font->lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = s.font->lf.lfItalic;
    tm->tmUnderlined = s.font->lf.lfUnderline;
    tm->tmStruckOut = s.font->lf.lfStrikeOut;
    tm->tmPitchAndFamily = VARIABLE_PITCH | 0x06;  // TMPF_VECTOR | TMPF_TRUETYPE
    tm->tmCharSet = s.font->lf.lfCharSet;
    return TRUE;
}

namespace {

// Stands for "no character starts at this byte". Zero would not do, since the first character
// starts there.
constexpr int kNoStart = INT_MIN;

// Where each character of a one-line layout starts (Pango units, by the byte offset of the
// character in text; kNoStart for bytes inside a character), in one pass over the line's
// runs: asking pango_layout_index_to_pos character by character walks the run every time.
std::vector<int> CharacterStarts(PangoLayout* layout, const std::string& text) {
    // The text must be the very string the layout was made from, because the runs' offsets index
    // into it. The entry for the end of the text is left at kNoStart, so callers handle the end
    // themselves.
    std::vector<int> starts(text.size() + 1, kNoStart);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line) return starts;
    int x = 0;
    std::vector<int> widths;
    for (GSList* r = line->runs; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        const PangoItem* item = run->item;
        // Pango writes one width per character of the run, so the array must have that size. The
        // vector is reused from run to run.
        widths.assign(static_cast<size_t>(std::max(item->num_chars, 0)), 0);
        pango_glyph_string_get_logical_widths(run->glyphs, text.data() + item->offset, item->length,
                                              item->analysis.level, widths.data());
        int runWidth = 0;
        for (int w : widths) runWidth += w;
        const bool rtl = (item->analysis.level & 1) != 0;
        int advanced = 0;
        const char* p = text.data() + item->offset;
        for (int k = 0; k < item->num_chars; ++k) {
            const size_t at = static_cast<size_t>(p - text.data());
            // Right to left, a character starts at its right edge, as index_to_pos gives it.
            starts[at] = rtl ? x + runWidth - advanced : x + advanced;
            advanced += widths[static_cast<size_t>(k)];
            p = g_utf8_next_char(p);
        }
        // Runs come in the order they appear on screen, so adding up their widths gives the left
        // edge of the next run, whatever the direction of each.
        x += runWidth;
    }
    return starts;
}

}  // namespace

// Measures the text as one line with no tab stops. fit and dx are optional; when both are null,
// the pass over the characters is skipped and only the size is filled in.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR str, int cch, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
    if ((!str && cch > 0) || cch < 0 || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Snapshot s;
    if (!FontOfDc(hdc, &s)) return FALSE;
    Engine& e = E();
    std::lock_guard<std::mutex> tg(e.lock);
    FontData& f = DataOf(e, *s.font);
    std::vector<int> offsets;
    const std::string u = ToUtf8(str, static_cast<size_t>(cch), &offsets);
    PangoLayout* layout = LayoutOf(e, *s.font, f, u, -1, 0, -1, 0);
    *size = SIZE{WidthOf(layout), f.ascent + f.descent};
    if (fit || dx) {
        const std::vector<int> starts = CharacterStarts(layout, u);
        int fitted = 0;
        for (int i = 0; i < cch; ++i) {
            // The end of the last character is the full width, as no next character exists to take
            // a start from.
            int after = size->cx;
            // The extent up to and including character i is where character i + 1 starts, looked
            // up by that character's byte offset.
            if (i + 1 < cch && offsets[i + 1] < static_cast<int>(u.size())) {
                const int at = starts[static_cast<size_t>(offsets[static_cast<size_t>(i) + 1])];
                if (at != kNoStart) {
                    after = Px(at);
                } else {
                    PangoRectangle pos;
                    pango_layout_index_to_pos(layout, offsets[static_cast<size_t>(i) + 1], &pos);
                    after = Px(pos.x);
                }
            }
            if (dx) dx[i] = after;
            // Counts only an unbroken run from the start. With extents 8, 17 and 26 and a limit of
            // 20 the result is 2, and no later character can count once one did not fit.
            if (after <= maxExtent && fitted == i) fitted = i + 1;
        }
        if (fit) *fit = fitted;
    }
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR str, int c, LPSIZE size) {
    return GetTextExtentExPointW(hdc, str, c, 0, nullptr, nullptr, size);
}

BOOL GetCharWidth32W(HDC hdc, UINT first, UINT last, LPINT buffer) {
    if (!buffer || last < first || last - first > 0x10FFFF) return FALSE;
    for (UINT ch = first; ch <= last; ++ch) {
        // Each character is measured alone, so kerning and joining with neighbours do not show in
        // the widths. No lock is held here, since the call below takes the engine lock itself.
        const wchar_t one = static_cast<wchar_t>(ch);
        SIZE sz;
        if (!GetTextExtentPoint32W(hdc, &one, 1, &sz)) return FALSE;
        buffer[ch - first] = sz.cx;
    }
    return TRUE;
}

int GetTextFaceW(HDC hdc, int c, LPWSTR name) {
    Snapshot s;
    if (!FontOfDc(hdc, &s)) return 0;
    // The name that was asked for, not the family fontconfig chose for it; ResolvedFamily looks
    // that one up.
    const std::wstring face(s.font->lf.lfFaceName);
    // Without a buffer the result is the size needed, terminator included. With one, it is the
    // number of characters copied, without the terminator.
    if (!name) return static_cast<int>(face.size()) + 1;
    if (c <= 0) return 0;
    const size_t copy = std::min(face.size(), static_cast<size_t>(c - 1));
    std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(copy), name);
    name[copy] = 0;
    return static_cast<int>(copy);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR str, UINT c, const INT*) {
    if (!str && c > 0) return FALSE;
    Snapshot s;
    if (!FontOfDc(hdc, &s)) return FALSE;
    const bool updateCp = s.state.textAlign & TA_UPDATECP;
    // With TA_UPDATECP the text starts at the context's current position, and the x and y passed
    // in are ignored.
    if (updateCp) {
        x = s.state.position.x;
        y = s.state.position.y;
    }
    RECT opaque{}, clip{};
    if (rect) {
        opaque = *rect;
        OffsetRect(&opaque, s.offset.x, s.offset.y);
        clip = opaque;
    }
    if (c == 0) {
        // An empty text can still fill its rectangle, and that needs neither a font layout nor the
        // engine lock.
        if ((options & ETO_OPAQUE) && rect) Draw(s, [&](Canvas& cv) { FillBackground(cv, opaque, s.state.bkColor); });
        return TRUE;
    }
    Engine& e = E();
    std::lock_guard<std::mutex> tg(e.lock);
    FontData& f = DataOf(e, *s.font);
    const std::string u = ToUtf8(str, c);
    PangoLayout* layout = LayoutOf(e, *s.font, f, u, -1, 0, -1, 0);
    const int w = WidthOf(layout), h = f.ascent + f.descent;
    const UINT align = s.state.textAlign;
    int left = x;
    // TA_CENTER contains the bit of TA_RIGHT, so it must be compared in full and tested first, or
    // centred text would be taken for right-aligned. The same holds for TA_BASELINE and TA_BOTTOM
    // below.
    if ((align & TA_CENTER) == TA_CENTER) left = x - w / 2;
    else if (align & TA_RIGHT) left = x - w;
    int topY = y;
    if ((align & TA_BASELINE) == TA_BASELINE) topY = y - f.ascent;
    else if (align & TA_BOTTOM) topY = y - h;
    if (updateCp) {
        // The table lock is taken inside the engine lock. Code holding the table lock must
        // therefore not wait for the engine lock, or two threads could block each other.
        std::lock_guard<std::mutex> g(TableLock());
        // The context is looked up again because the snapshot is a copy, and the handle may have
        // been deleted since it was taken.
        if (auto dc = FindDcLocked(hdc)) {
            // Moves on by the width in the direction the text ran: right for left-aligned, left
            // for right-aligned, and not at all for centred text.
            const int nx = (align & TA_CENTER) == TA_CENTER ? x : (align & TA_RIGHT) ? x - w : x + w;
            dc->state.position = POINT{nx, y};
        }
    }
    const int sx = left + s.offset.x, sy = topY + s.offset.y;
    Draw(s, [&](Canvas& cv) {
        // The order matters: first the whole rectangle, then the box behind the text, then the
        // text, each over the one before.
        if ((options & ETO_OPAQUE) && rect) FillBackground(cv, opaque, s.state.bkColor);
        if (s.state.bkMode == OPAQUE) {
            RECT bg{sx, sy, sx + w, sy + h};
            if (options & ETO_CLIPPED && rect) IntersectRect(&bg, &bg, &clip);
            FillBackground(cv, bg, s.state.bkColor);
        }
        const int baseline = Px(pango_layout_get_baseline(layout));
        ShowLayout(cv, layout, sx, sy + f.ascent - baseline, s.state.textColor, (options & ETO_CLIPPED) && rect ? &clip : nullptr);
    });
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR str, int c) {
    // Must come before the cast, which would turn -1 into a count of over four billion.
    if (c < 0) return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, str, static_cast<UINT>(c), nullptr);
}

int DrawTextW(HDC hdc, LPCWSTR text, int cch, LPRECT rc, UINT format) {
    // The cast gives DrawTextCore something to write to, but it writes only when DT_MODIFYSTRING
    // and an ellipsis format are given and the text was cut.
    return DrawTextCore(hdc, const_cast<wchar_t*>(text), text, cch, rc, format, nullptr);
}

int DrawTextExW(HDC hdc, LPWSTR text, int cch, LPRECT rc, UINT format, LPDRAWTEXTPARAMS params) {
    return DrawTextCore(hdc, text, text, cch, rc, format, params);
}

namespace vemo::platform::gdi {

bool LastDrawTextWasCut() { return detail::t_lastCut; }

void ForgetDrawingCaches() {
    {
        Engine& e = E();
        std::lock_guard<std::mutex> tg(e.lock);
        // The maps are emptied before the lists their iterators point into. Fonts keep their
        // descriptions and ids, so later calls simply fill the caches again.
        e.blocks.clear();
        e.blockOrder.clear();
        e.layouts.clear();
        // The list holds plain pointers, so clearing it alone would leave the layouts allocated.
        for (auto& [key, layout] : e.order) g_object_unref(layout);
        e.order.clear();
    }
    // Called after the inner scope has ended, so the engine lock is no longer held here.
    detail::ForgetRoundMasks();
}

// Asks fontconfig which family it would really use for a name, with the same configuration the
// text is drawn with. The result is empty when nothing matches.
std::wstring ResolvedFamily(const std::wstring& face) {
    Engine& e = E();
    std::lock_guard<std::mutex> tg(e.lock);
    const std::string u = ToUtf8(face.data(), face.size());
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(u.c_str()));
    // Both substitutions have to be done before matching: the first applies the configuration's
    // rules, such as aliases, and the second fills in what is still unset.
    FcConfigSubstitute(e.config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* match = FcFontMatch(e.config, p, &result);
    std::wstring family;
    FcChar8* name = nullptr;
    // The name belongs to the matched pattern, so it is converted before that pattern is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) family = FromUtf8(reinterpret_cast<const char*>(name));
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(p);
    return family;
}

// Counts the characters no available font has a glyph for, fallback fonts included. -1 means that
// the context could not be used, which is different from 0.
int UnknownGlyphCount(HDC hdc, const std::wstring& text) {
    Snapshot s;
    if (!FontOfDc(hdc, &s)) return -1;
    Engine& e = E();
    std::lock_guard<std::mutex> tg(e.lock);
    FontData& f = DataOf(e, *s.font);
    const std::string u = ToUtf8(text.data(), text.size());
    return pango_layout_get_unknown_glyphs_count(LayoutOf(e, *s.font, f, u, -1, 0, -1, 0));
}

std::vector<unsigned char> TextStops(const std::wstring& text) {
    // One entry for each position between characters and one for the end, so a text of n has n +
    // 1.
    std::vector<unsigned char> stops(text.size() + 1, 0);
    if (text.empty()) {
        stops[0] = kCaretStop;
        return stops;
    }
    std::vector<int> offsets;
    const std::string u = ToUtf8(text.data(), text.size(), &offsets);
    // Pango's attributes are per character of the UTF-8 text: a surrogate pair is one.
    std::vector<size_t> charOf;  // position in `text` of each UTF-8 character start
    charOf.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i)
        if (i == 0 || offsets[i] != offsets[i - 1]) charOf.push_back(i);
    // Pango gives one attribute more than there are characters, for the end of the text. For "a",
    // a surrogate pair and "b", the offsets are 0, 1, 1, 5 and charOf becomes 0, 1, 3, 4.
    charOf.push_back(text.size());
    std::vector<PangoLogAttr> attrs(charOf.size());
    {
        Engine& e = E();
        std::lock_guard<std::mutex> tg(e.lock);
        pango_get_log_attrs(u.data(), static_cast<int>(u.size()), -1, pango_language_from_string("zh-cn"), attrs.data(),
                            static_cast<int>(attrs.size()));
    }
    for (size_t k = 0; k < charOf.size(); ++k) {
        unsigned char f = 0;
        if (attrs[k].is_cursor_position) f |= kCaretStop;
        if (attrs[k].is_word_start) f |= kWordStart;
        if (attrs[k].is_word_end) f |= kWordEnd;
        // Positions not in charOf stay 0, so the caret cannot stop between the halves of a pair.
        stops[charOf[k]] = f;
    }
    // Both ends are caret stops whatever Pango says about them.
    stops[0] |= kCaretStop;
    stops[text.size()] |= kCaretStop;
    return stops;
}

}  // namespace vemo::platform::gdi

namespace vemo::platform::gdi::detail {

// Runs fn with the engine's own configuration while the engine lock is held. fn must not call the
// measuring or drawing functions of this module, as they would wait for the same lock. The pointer
// stays owned by the engine.
void WithFontConfig(const std::function<void(void* config, const std::string& projectFile)>& fn) {
    Engine& e = E();
    std::lock_guard<std::mutex> tg(e.lock);
    fn(e.config, ProjectFontsFile());
}

}  // namespace vemo::platform::gdi::detail
