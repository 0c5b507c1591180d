// The RTF reader of the text services: plain formatted text (fonts, colours, effects, sizes,
// paragraph spacing and tabs, Unicode and code-page bytes), everything else skipped.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "Platform/Controls/TextModel.h"
#include "Platform/Text/CodePage.h"

namespace vemo::platform::controls {

// Turns RTF bytes into text plus runs of character formats and one set of paragraph settings. Run
// walks the input once: braces push and pop a stack of groups, control words change the state on
// top of it, and plain or escaped bytes go to TextByte, which routes them by the group's
// destination. Text bytes gather in a pending buffer and are converted together, so whatever
// changes the format or emits a character first calls Flush. Append then adds the text under the
// format that Format builds from the top group and the font and colour tables. The free functions
// before the reader merge overrides, map charsets to code pages and recognise RTF.
void CharOverride::Merge(const CharOverride& o) {
    const DWORD effectBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
    // Effects outside o.mask survive. With bold and italic set, merging a mask of bold with bold
    // off clears bold and leaves italic alone.
    effects = (effects & ~(o.mask & effectBits)) | (o.effects & o.mask & effectBits);
    // The automatic-colour flag travels with the colour; without it an explicit colour merged over
    // an automatic one would still count as automatic.
    if (o.mask & CFM_COLOR) effects = (effects & ~CFE_AUTOCOLOR) | (o.effects & CFE_AUTOCOLOR), color = o.color;
    if (o.mask & CFM_BACKCOLOR) effects = (effects & ~CFE_AUTOBACKCOLOR) | (o.effects & CFE_AUTOBACKCOLOR), backColor = o.backColor;
    if (o.mask & CFM_SIZE) heightTwips = o.heightTwips;
    if (o.mask & CFM_OFFSET) offsetTwips = o.offsetTwips;
    if (o.mask & CFM_CHARSET) charset = o.charset;
    if (o.mask & CFM_FACE) face = o.face;
    // Added last as a union: an attribute once set here stays set, whatever later overrides leave
    // out.
    mask |= o.mask;
}

// Tells whether b starts a two-byte character. For example 0x83 is a lead byte in 932, while 0xB1
// stands alone there but leads in 936, 949 and 950. Code pages not listed count as single-byte.
bool IsLeadByteOf(UINT codePage, unsigned char b) {
    switch (codePage) {
        case 936:
        case 949:
        case 950:
            return b >= 0x81 && b <= 0xFE;
        case 932:
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        default:
            return false;
    }
}

// Zero means that the charset names no code page, which covers the -1 of a font without a charset.
// Callers then fall back to the document's code page.
UINT CodePageOfCharset(int charset) {
    switch (charset) {
        case 0: return 1252;
        case 128: return 932;
        case 129: return 949;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        default: return 0;
    }
}

bool LooksLikeRtf(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
    // When the input is blank, i equals the size; substr accepts that and gives an empty view, so
    // the answer is false.
    return bytes.substr(i, 5) == "{\\rtf";
}

namespace {

// UTF-16 units (one a wchar_t) with their surrogate pairs joined into one character.
std::wstring JoinUnits(const std::wstring& units) {
    std::wstring out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t hi = static_cast<uint32_t>(units[i]);
        // The zero after the last unit is no low surrogate, so a high surrogate at the end is
        // copied as it stands.
        const uint32_t lo = i + 1 < units.size() ? static_cast<uint32_t>(units[i + 1]) : 0;
        if (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The result needs a wchar_t
            // wider than 16 bits.
            out += static_cast<wchar_t>(0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00));
            ++i;
        } else {
            out += units[i];
        }
    }
    return out;
}

constexpr LONG kMaxFontTwips = 1638 * 20;  // the largest size a format can hold

// FontTable is the table's own group and FontEntry a font inside it. The two are apart so that
// closing an entry's group can finish the font while closing the table does not.
enum class Dest { Text, Skip, FontTable, FontEntry, ColorTable };

// The formatting in force in a group. Negative numbers mean that the document has not chosen a
// value, so Format can leave the attribute out of its mask.
struct CharState {
    bool bold = false, italic = false, underline = false, strike = false;
    int halfPoints = -1;  // -1: not set by the document
    int font = -1;
    int color = -1;  // -1 not set, 0 automatic
    int highlight = -1;
    int uc = 1;
};

// A new group starts as a copy of its parent and is dropped at '}', which restores the parent's
// formatting and destination with no undo step.
struct Group {
    CharState chr;
    Dest dest = Dest::Text;
};

struct Font {
    std::wstring face;
    int charset = -1;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    RtfDocument Run() {
        // A base group under the document's own, so that Where and Chr have a top entry even for
        // input outside braces.
        stack_.push_back(Group{});
        while (pos_ < in_.size()) {
            const unsigned char c = static_cast<unsigned char>(in_[pos_]);
            // In code page 932 the bytes 0x83 0x5C are one character. Without this test 0x5C would
            // be taken as a backslash and swallow the text after it as a control word.
            if (expectTrail_ && Where() != Dest::Skip) {
                // The second byte of a double-byte character is a byte, even '\', '{' or '}'
                // (unless it is written as an escape: "\\", "\{", "\}" or "\'xx").
                const bool escaped = c == '\\' && pos_ + 1 < in_.size() &&
                                     std::strchr("\\{}'", in_[pos_ + 1]) != nullptr;
                if (!escaped) {
                    ++pos_;
                    TextByte(c);
                    continue;
                }
            }
            if (c == '{') {
                ++pos_;
                OpenGroup();
            } else if (c == '}') {
                ++pos_;
                CloseGroup();
                // The outermost group has closed, so bytes after it are not read. A stray '}'
                // before the first '{' does not stop the loop, because sawDocument_ is still
                // false.
                if (depth_ == 0 && skippedDepth_ == 0 && stack_.size() == 1 && sawDocument_) break;
            } else if (c == '\\') {
                ++pos_;
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                ++pos_;
            } else {
                ++pos_;
                // CR and LF were dropped above since RTF uses them just to wrap its source; real
                // breaks come from control words or an escaped newline.
                if (skippedDepth_ == 0) TextByte(c);
            }
        }
        // Input cut off before its last '}' still hands over the text gathered so far.
        Flush();
        return std::move(doc_);
    }

private:
    enum Dest Where() const { return stack_.back().dest; }
    CharState& Chr() { return stack_.back().chr; }

    void OpenGroup() {
        ++depth_;
        // Groups that are too deep are counted and not stacked, which bounds the memory that
        // nested braces can take. The count lets CloseGroup match their closing braces.
        if (skippedDepth_ > 0 || static_cast<int>(stack_.size()) >= kMaxGroupDepth) {
            ++skippedDepth_;
            return;
        }
        // Pending bytes belong to the outer group and must be appended before the new group
        // becomes the top that Format reads.
        Flush();
        sawDocument_ = true;
        Group g = stack_.back();
        if (g.dest == Dest::FontTable) g.dest = Dest::FontEntry;
        stack_.push_back(g);
        // Fallback skipping does not cross a group boundary; a leftover count would eat the first
        // letters of the group's text.
        skip_ = 0;
    }

    void CloseGroup() {
        if (depth_ > 0) --depth_;
        if (skippedDepth_ > 0) {
            --skippedDepth_;
            return;
        }
        if (stack_.size() <= 1) return;  // an unbalanced '}'
        Flush();
        // Finishes a font whose name lacks the closing ';'. If the ';' was there, fontIndex_ is
        // already INT_MIN and the call does nothing.
        if (Where() == Dest::FontEntry) EndFontEntry();
        stack_.pop_back();
        skip_ = 0;
    }

    // A control word or symbol after '\'.
    void ControlWord() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            Symbol(c);
            return;
        }
        std::string word;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) {
            // Overlong words are cut at 32 letters but still consumed whole, so their tail does
            // not turn up as text.
            if (word.size() < 32) word += in_[pos_];
            ++pos_;
        }
        bool hasParam = false, negative = false;
        long long param = 0;
        // The '-' belongs to the number when a digit follows; otherwise it is left in the input
        // and becomes text.
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            hasParam = true;
            // Growth stops once the value reaches 10^11, so the multiplication cannot overflow.
            // Further digits are consumed without effect.
            if (param < 100000000000LL) param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        // One space ends the control word and is part of it; a second space is text. "\b  x"
        // therefore shows " x".
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        if (negative) param = -param;
        // Half the int range leaves room for the later p + 65536.
        const int p = static_cast<int>(std::clamp<long long>(param, INT_MIN / 2, INT_MAX / 2));
        if (word == "bin" && param > 0) {  // raw bytes follow (picture data): never read as RTF
            // Done before the skippedDepth_ test, because braces inside raw bytes would upset the
            // group count in skipped groups too. A length beyond the input stops at its end.
            pos_ += static_cast<size_t>(std::min<long long>(param, static_cast<long long>(in_.size() - pos_)));
            return;
        }
        if (skippedDepth_ > 0) return;
        Word(word, hasParam, p);
    }

    void Symbol(char c) {
        if (skippedDepth_ > 0) return;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                TextByte(static_cast<unsigned char>(c));
                break;
            case '\'': {
                // "\'e9" gives 14 * 16 + 9 = 233. Fewer than two hex digits produce no byte. The
                // byte goes through TextByte, so the two halves of a double-byte character may
                // come as two escapes.
                int value = 0, digits = 0;
                while (digits < 2 && pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
                    const char h = in_[pos_++];
                    value = value * 16 + (IsDigit(h) ? h - '0' : (std::tolower(static_cast<unsigned char>(h)) - 'a' + 10));
                    ++digits;
                }
                if (digits == 2) TextByte(static_cast<unsigned char>(value));
                break;
            }
            case '*':
                stack_.back().dest = Dest::Skip;  // "{\*\word": a destination this reader skips
                break;
            case '~':
                Char(0x00A0);
                break;
            case '_':
                Char(0x2011);
                break;
            case '\r':
            case '\n':
                Paragraph();
                break;
            case '\t':
                Char('\t');
                break;
            default:  // "\-" (optional hyphen) and other symbols show nothing
                break;
        }
    }

    void Word(const std::string& w, bool hasParam, int p) {
        // A bare \b switches bold on and \b0 switches it off; the other toggles below follow the
        // same rule.
        const bool on = !hasParam || p != 0;
        // Destinations.
        static const char* const kSkipped[] = {
            "stylesheet", "info",     "pict",       "object",   "fldinst",   "header",    "headerl",   "headerr",
            "headerf",    "footer",   "footerl",    "footerr",  "footerf",   "footnote",  "themedata", "colorschememapping",
            "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator",
            "filetbl",    "revtbl",   "nonshppict", "shp",      "shpinst",   "bkmkstart", "bkmkend",   "template",
            "userprops",  "xe",       "tc",         "private",  "pgdsctbl",  "mmathPr",   "wgrffmtfilter"};
        for (const char* s : kSkipped) {
            if (w == s) {
                Flush();
                // Groups opened inside copy this destination, so the whole subtree is dropped
                // until the matching '}' pops it.
                stack_.back().dest = Dest::Skip;
                return;
            }
        }
        // Formats and settings inside a skipped destination must not leak into the document,
        // paragraph settings above all, since no group restores those.
        if (Where() == Dest::Skip) return;
        if (w == "fonttbl") {
            Flush();
            stack_.back().dest = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            Flush();
            stack_.back().dest = Dest::ColorTable;
            // A second colour table replaces the first and does not extend it.
            colors_.clear();
            color_ = Color{};
            return;
        }
        // Components gather in color_ until TextByte meets ';'. In
        // "{\colortbl;\red255\green0\blue0;}" the first ';' stores an unset entry 0 and the second
        // stores red as entry 1, which \cf1 then selects.
        if (Where() == Dest::ColorTable) {
            if (w == "red") color_.r = std::clamp(p, 0, 255), color_.set = true;
            else if (w == "green") color_.g = std::clamp(p, 0, 255), color_.set = true;
            else if (w == "blue") color_.b = std::clamp(p, 0, 255), color_.set = true;
            return;
        }
        if (Where() == Dest::FontTable || Where() == Dest::FontEntry) {
            if (w == "f") {
                // Handles a table whose fonts are not wrapped in groups of their own: the table's
                // group itself becomes the entry.
                if (Where() == Dest::FontTable) stack_.back().dest = Dest::FontEntry;
                fontIndex_ = p;
                fontBytes_.clear();
                fontFace_.clear();
                fontSkip_ = 0;
            } else if (w == "fcharset") {
                fonts_[fontIndex_].charset = p;
            } else if (w == "u" && hasParam && fontIndex_ != INT_MIN) {
                // A character of the face name; its fallback bytes follow and are skipped.
                FlushFontBytes();
                // The parameter is a signed 16-bit number: -3913 becomes 61623, or 0xF0B7.
                // Surrogate halves are stored singly here and joined in EndFontEntry.
                fontFace_ += static_cast<wchar_t>((p < 0 ? p + 65536 : p) & 0xFFFF);
                fontSkip_ = Chr().uc;
            }
            return;
        }
        // Document settings.
        if (w == "rtf") {
            return;
        }
        if (w == "ansicpg") {
            // An unknown code page is ignored and the earlier one stays in force.
            if (p > 0 && IsValidCodePage(static_cast<UINT>(p))) codePage_ = static_cast<UINT>(p);
            return;
        }
        if (w == "ansi") return;
        if (w == "deff") {
            // Kept as a number and looked up when text is formatted, since the font table may come
            // later.
            defaultFont_ = p;
            return;
        }
        if (w == "uc") {
            Chr().uc = std::clamp(p, 0, 10);
            return;
        }
        if (w == "u") {
            if (!hasParam) return;
            Flush();
            int unit = p < 0 ? p + 65536 : p;
            Unit(static_cast<uint32_t>(unit & 0xFFFF));
            skip_ = Chr().uc;
            return;
        }
        // Text.
        if (w == "par" || w == "sect" || w == "page" || w == "row") return Paragraph();
        if (w == "line") return Paragraph();
        // Cells become tabs and a row's end a paragraph break, so a table reads as tab-separated
        // lines.
        if (w == "tab" || w == "cell") return Char('\t');
        if (w == "emdash") return Char(0x2014);
        if (w == "endash") return Char(0x2013);
        if (w == "bullet") return Char(0x2022);
        if (w == "lquote") return Char(0x2018);
        if (w == "rquote") return Char(0x2019);
        if (w == "ldblquote") return Char(0x201C);
        if (w == "rdblquote") return Char(0x201D);
        // Character formats.
        CharState& c = Chr();
        // Flushing before the assignment gives the bytes already read the old format; the other
        // way round "a\b b" would make both letters bold.
        auto set = [&](auto& field, auto value) {
            Flush();
            field = value;
        };
        if (w == "b") return set(c.bold, on);
        if (w == "i") return set(c.italic, on);
        if (w == "ul") return set(c.underline, on);
        if (w == "ulnone") return set(c.underline, false);
        if (w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulwave" || w == "ulth") return set(c.underline, on);
        if (w == "strike") return set(c.strike, on);
        // Half-points: \fs24 is 12 points and becomes 240 twips in Format. The upper bound makes
        // the later multiplication by 10 end at kMaxFontTwips.
        if (w == "fs") return set(c.halfPoints, hasParam ? std::clamp(p, 1, kMaxFontTwips / 10) : -1);
        if (w == "f") return set(c.font, p);
        if (w == "cf") return set(c.color, std::max(p, 0));
        if (w == "highlight" || w == "cb") return set(c.highlight, std::max(p, 0));
        if (w == "plain") {
            Flush();
            const int uc = c.uc;
            c = CharState{};
            c.uc = uc;
            return;
        }
        // Paragraph formats (one set for the whole document: the last given).
        ParaSettings& para = doc_.para;
        if (w == "pard") {
            para = ParaSettings{};
            // \pard sets the alignment bit so that the default alignment counts as given, while
            // the other attributes go back to unset.
            para.mask = PFM_ALIGNMENT;
            return;
        }
        if (w == "ql") para.alignment = PFA_LEFT, para.mask |= PFM_ALIGNMENT;
        else if (w == "qr") para.alignment = PFA_RIGHT, para.mask |= PFM_ALIGNMENT;
        else if (w == "qc") para.alignment = PFA_CENTER, para.mask |= PFM_ALIGNMENT;
        else if (w == "qj") para.alignment = PFA_JUSTIFY, para.mask |= PFM_ALIGNMENT;
        else if (w == "li") para.startIndent = p, para.mask |= PFM_STARTINDENT;
        else if (w == "ri") para.rightIndent = p, para.mask |= PFM_RIGHTINDENT;
        else if (w == "fi") para.offset = p, para.mask |= PFM_OFFSET;
        else if (w == "sb") para.spaceBefore = std::clamp(p, 0, 31680), para.mask |= PFM_SPACEBEFORE;
        else if (w == "sa") para.spaceAfter = std::clamp(p, 0, 31680), para.mask |= PFM_SPACEAFTER;
        else if (w == "sl") {
            // The raw value is kept because a following \slmult computes the spacing anew from it.
            lastSl_ = std::clamp(p, -31680, 31680);
            ApplyLineSpacing(1);
        } else if (w == "slmult") {
            ApplyLineSpacing(p);
        } else if (w == "tx") {
            if (para.tabs.size() < MAX_TAB_STOPS && p > 0) para.tabs.push_back(p);
            para.mask |= PFM_TABSTOPS;
        }
        // Everything else (\lang, \viewkind, \deflang...) is ignored.
    }

    // \slN with \slmult1: N/240 lines (rule 5 in twentieths); \slmult0: N twips, at least
    // (positive) or exactly (negative); \sl0 single.
    void ApplyLineSpacing(int mult) {
        ParaSettings& para = doc_.para;
        para.mask |= PFM_LINESPACING;
        if (lastSl_ == 0) {
            para.lineSpacingRule = 0;
            para.lineSpacing = 0;
        } else if (mult) {
            para.lineSpacingRule = 5;
            // \sl360\slmult1 gives 360 / 12 = 30, which is one and a half lines. The lower bound
            // keeps tiny values from becoming 0.
            para.lineSpacing = std::max(1, std::abs(lastSl_) / 12);
        } else {
            // \sl-240\slmult0 gives rule 4 with 240 twips; the sign picks the rule and is then
            // dropped.
            para.lineSpacingRule = lastSl_ > 0 ? 3 : 4;
            para.lineSpacing = std::abs(lastSl_);
        }
    }

    void Paragraph() {
        if (Where() != Dest::Text || skippedDepth_ > 0) return;
        Char('\r');
    }

    // A byte of text in the current code page (joined with the bytes around it).
    void TextByte(unsigned char b) {
        if (Where() == Dest::Skip) return;
        if (Where() == Dest::ColorTable) {
            if (b == ';') {
                colors_.push_back(color_);
                color_ = Color{};
            }
            return;
        }
        if (Where() == Dest::FontTable || Where() == Dest::FontEntry) {
            if (b == ';') {
                EndFontEntry();
            } else if (fontSkip_ > 0) {
                --fontSkip_;
            } else {
                fontBytes_ += static_cast<char>(b);
            }
            return;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        // A byte that completes a pair is not itself tested as a lead byte, since the two ranges
        // overlap.
        if (expectTrail_) {
            expectTrail_ = false;
        } else if (IsLeadByteOf(CurrentCodePage(), b)) {
            expectTrail_ = true;
        }
        // The code page is fixed at the first byte of a batch, so a later \ansicpg does not change
        // how bytes already gathered are read.
        if (pending_.empty()) pendingCodePage_ = CurrentCodePage();
        pending_ += static_cast<char>(b);
    }

    // The face name's bytes so far, converted in its font's code page.
    void FlushFontBytes() {
        if (fontBytes_.empty() || fontIndex_ == INT_MIN) return;
        UINT cp = CodePageOfCharset(fonts_[fontIndex_].charset);
        if (!cp) cp = codePage_;
        fontFace_ += vemo::text::ConvertCodePage(fontBytes_, cp);
        fontBytes_.clear();
    }

    void EndFontEntry() {
        fontSkip_ = 0;
        if (fontIndex_ == INT_MIN) return;
        // The reference stays valid while FlushFontBytes uses fonts_, because std::map does not
        // move its elements.
        Font& f = fonts_[fontIndex_];
        FlushFontBytes();
        std::wstring face = JoinUnits(fontFace_);
        fontFace_.clear();
        while (!face.empty() && face.back() == L' ') face.pop_back();
        while (!face.empty() && face.front() == L' ') face.erase(face.begin());
        // LF_FACESIZE counts the terminating null, so one place stays free for it.
        if (face.size() >= LF_FACESIZE) face.resize(LF_FACESIZE - 1);
        f.face = face;
        fontBytes_.clear();
        // Marks that no entry is open. Without it the '}' after "Arial;" would finish the font
        // again and overwrite its face with an empty name.
        fontIndex_ = INT_MIN;
    }

    // One character of text (not a byte).
    void Char(uint32_t ch) {
        if (Where() != Dest::Text) return;
        Flush();
        // A character given by a control word ends any fallback still being skipped.
        skip_ = 0;
        Append(std::wstring(1, static_cast<wchar_t>(ch)));
    }

    // A UTF-16 code unit of \u: surrogate pairs become one character.
    void Unit(uint32_t unit) {
        if (Where() != Dest::Text) return;
        if (unit >= 0xDC00 && unit <= 0xDFFF && !doc_.text.empty()) {
            const uint32_t hi = static_cast<uint32_t>(doc_.text.back());
            if (hi >= 0xD800 && hi <= 0xDBFF && lastWasHighSurrogate_) {
                // Replaced in place: the first half already counts as one in its run, so the run
                // lengths still add up to the text's length.
                doc_.text.back() = static_cast<wchar_t>(0x10000 + ((hi - 0xD800) << 10) + (unit - 0xDC00));
                lastWasHighSurrogate_ = false;
                return;
            }
        }
        Append(std::wstring(1, static_cast<wchar_t>(unit)));
        lastWasHighSurrogate_ = unit >= 0xD800 && unit <= 0xDBFF;
    }

    void Flush() {
        // A lead byte whose partner has not come is converted alone; the next byte then starts
        // afresh.
        expectTrail_ = false;
        if (pending_.empty()) return;
        std::wstring text = vemo::text::ConvertCodePage(pending_, pendingCodePage_ ? pendingCodePage_ : 1252);
        pending_.clear();
        Append(text);
    }

    // All text enters the document here. Text with the same format as the last run extends it, so
    // neighbouring runs differ and their lengths sum to the size of doc_.text.
    void Append(const std::wstring& text) {
        if (text.empty()) return;
        lastWasHighSurrogate_ = false;
        const CharOverride f = Format();
        if (!doc_.runs.empty() && doc_.runs.back().format == f) {
            doc_.runs.back().length += text.size();
        } else {
            doc_.runs.push_back(RtfRun{text.size(), f});
        }
        doc_.text += text;
    }

    CharOverride Format() {
        const CharState& c = Chr();
        CharOverride f;
        // The four effects are masked even when off, so the run states "not bold" and does not
        // leave it open.
        f.mask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
        f.effects = (c.bold ? CFE_BOLD : 0) | (c.italic ? CFE_ITALIC : 0) | (c.underline ? CFE_UNDERLINE : 0) |
                    (c.strike ? CFE_STRIKEOUT : 0);
        if (c.halfPoints > 0) {
            f.mask |= CFM_SIZE;
            f.heightTwips = std::min<LONG>(c.halfPoints * 10, kMaxFontTwips);
        }
        const int font = c.font >= 0 ? c.font : defaultFont_;
        auto it = fonts_.find(font);
        // A font number that the table lacks, or one without a name, leaves face and charset out
        // of the mask.
        if (it != fonts_.end() && !it->second.face.empty()) {
            f.mask |= CFM_FACE | CFM_CHARSET;
            f.face = it->second.face;
            f.charset = static_cast<BYTE>(it->second.charset < 0 ? DEFAULT_CHARSET : it->second.charset);
        }
        if (c.color >= 0) {
            f.mask |= CFM_COLOR;
            const size_t i = static_cast<size_t>(c.color);
            if (i > 0 && i < colors_.size() && colors_[i].set) {
                f.color = RGB(colors_[i].r, colors_[i].g, colors_[i].b);
            } else {
                f.effects |= CFE_AUTOCOLOR;  // \cf0, or an index the table does not have
            }
        }
        // Index 0 or an unknown index sets no background at all, unlike the text colour, which
        // turns automatic.
        if (c.highlight > 0 && static_cast<size_t>(c.highlight) < colors_.size() && colors_[c.highlight].set) {
            f.mask |= CFM_BACKCOLOR;
            const Color& h = colors_[c.highlight];
            f.backColor = RGB(h.r, h.g, h.b);
        }
        return f;
    }

    // The font's charset wins over the document's code page. With a font of charset 204 the byte
    // 0xCF is read in 1251 as U+041F, although the document may declare 1252.
    UINT CurrentCodePage() const {
        const CharState& c = stack_.back().chr;
        const int font = c.font >= 0 ? c.font : defaultFont_;
        auto it = fonts_.find(font);
        if (it != fonts_.end()) {
            if (UINT cp = CodePageOfCharset(it->second.charset)) return cp;
        }
        return codePage_;
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    struct Color {
        int r = 0, g = 0, b = 0;
        // Tells a given black from an empty entry, as both have zero components.
        bool set = false;
    };

    // A view, not a copy: the caller's bytes must outlive Run.
    std::string_view in_;
    size_t pos_ = 0;
    // Holds at least the base group from the start of Run on, since CloseGroup does not pop the
    // last entry.
    std::vector<Group> stack_;
    int depth_ = 0;         // open groups, skipped ones included
    int skippedDepth_ = 0;  // open groups beyond kMaxGroupDepth
    bool sawDocument_ = false;
    UINT codePage_ = 1252;
    int defaultFont_ = -1;
    std::map<int, Font> fonts_;
    // INT_MIN means no open entry; a parsed font number cannot equal it because parameters are
    // clamped to half the range.
    int fontIndex_ = INT_MIN;
    std::string fontBytes_;
    std::wstring fontFace_;  // the face name read so far (bytes not yet in it: fontBytes_)
    int fontSkip_ = 0;       // fallback bytes of a face name's \u still to skip
    std::vector<Color> colors_;
    Color color_;
    std::string pending_;
    UINT pendingCodePage_ = 0;
    bool expectTrail_ = false;
    bool lastWasHighSurrogate_ = false;
    int skip_ = 0;  // fallback bytes of \u still to skip
    int lastSl_ = 0;
    RtfDocument doc_;
};

}  // namespace

// Reports no error: broken input yields whatever was read. It does not check the signature itself,
// so plain text comes back as text; LooksLikeRtf is the test for that.
RtfDocument ReadRtf(std::string_view bytes) { return Reader(bytes).Run(); }

}  // namespace vemo::platform::controls
