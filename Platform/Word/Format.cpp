/*
 * Translates between the object model's named format values and the WordprocessingML elements that
 * hold them, w:rPr for characters and w:pPr for paragraphs. A getter reads one property from the
 * XML and falls back to a fixed default when the element is missing; the matching setter writes it
 * back in the XML's own units. Setters create elements through OrderedChild, which places each new
 * child by the order tables, so properties can be set in whatever sequence. Nothing is cached: the
 * XML nodes are the only state, and styles are not consulted here.
 */
#include "Platform/Word/Format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Platform/Word/Story.h"

namespace vemo::platform::word {

namespace {

// Sibling order for the children of w:rPr. A position in the table is the rank OrderOf returns, so
// a new name must go in at its right place; the nullptr ends the search.
const char* const kRunOrder[] = {
    "w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps", "w:smallCaps", "w:strike", "w:dstrike",
    "w:outline", "w:shadow", "w:emboss", "w:imprint", "w:noProof", "w:snapToGrid", "w:vanish", "w:webHidden",
    "w:color", "w:spacing", "w:w", "w:kern", "w:position", "w:sz", "w:szCs", "w:highlight", "w:u", "w:effect",
    "w:bdr", "w:shd", "w:fitText", "w:vertAlign", "w:rtl", "w:cs", "w:em", "w:lang", "w:eastAsianLayout",
    "w:specVanish", "w:oMath", "w:rPrChange", nullptr};

// The same for the children of w:pPr. w:rPr, w:sectPr and w:pPrChange come last, so properties
// added later are put in front of them.
const char* const kParagraphOrder[] = {
    "w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr", "w:widowControl", "w:numPr",
    "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs", "w:suppressAutoHyphens", "w:kinsoku", "w:wordWrap",
    "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN", "w:bidi", "w:adjustRightInd",
    "w:snapToGrid", "w:spacing", "w:ind", "w:contextualSpacing", "w:mirrorIndents", "w:suppressOverlap", "w:jc",
    "w:textDirection", "w:textAlignment", "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr",
    "w:sectPr", "w:pPrChange", nullptr};

int OrderOf(const char* const* order, const char* name) {
    for (int i = 0; order[i]; ++i)
        if (std::strcmp(order[i], name) == 0) return i;
    // Larger than every real rank: an unlisted existing element counts as last, and known ones are
    // inserted before it.
    return 1000;
}

// Returns the existing child, or inserts a new one before the first element of higher rank. With
// w:b and w:sz present, a new w:color lands between them. It relies on the existing children being
// in order already and does not sort them.
pugi::xml_node OrderedChild(pugi::xml_node parent, const char* name, const char* const* order) {
    if (pugi::xml_node c = parent.child(name)) return c;
    int rank = OrderOf(order, name);
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && OrderOf(order, c.name()) > rank) return parent.insert_child_before(name, c);
    return parent.append_child(name);
}

// A toggle element without w:val counts as on, so "<w:b/>" is bold; only a missing element or "0",
// "false" and "off" mean off.
bool OnOff(pugi::xml_node n) {
    if (!n) return false;
    std::string v = n.attribute("w:val").value();
    return !(v == "0" || v == "false" || v == "off");
}

void SetAttr(pugi::xml_node n, const char* name, const std::string& value) {
    if (!n.attribute(name)) n.append_attribute(name);
    n.attribute(name).set_value(value.c_str());
}

std::string Int(double v) { return std::to_string(static_cast<long>(std::lround(v))); }

FormatValue Num(double v) {
    FormatValue f;
    f.number = v;
    return f;
}

FormatValue Txt(const std::string& t) {
    FormatValue f;
    f.isText = true;
    f.text = ToU16(t);
    return f;
}

long ColorFromHex(const char* hex) {
    // Missing, "auto" and unreadable colours all give this one negative number, which HexFromColor
    // turns back into "auto".
    if (!hex || !*hex || std::strcmp(hex, "auto") == 0) return -16777216;  // automatic
    unsigned v = 0;
    if (std::sscanf(hex, "%6x", &v) != 1) return -16777216;
    unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    // The hex text has red first, while the number keeps red in the lowest byte: "FF8000" gives
    // 255 + 128 * 256 = 33023. HexFromColor reverses this.
    return static_cast<long>(r | (g << 8) | (b << 16));
}

std::string HexFromColor(double value) {
    long c = static_cast<long>(value);
    if (c < 0) return "auto";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", static_cast<unsigned>(c & 0xFF), static_cast<unsigned>((c >> 8) & 0xFF),
                  static_cast<unsigned>((c >> 16) & 0xFF));
    return buf;
}

// Removes an element that carries neither attributes nor children; an empty handle is ignored.
void DropIfEmpty(pugi::xml_node n) {
    if (n && !n.first_attribute() && !n.first_child()) n.parent().remove_child(n);
}

}  // namespace

pugi::xml_node RunChild(pugi::xml_node rPr, const char* name) { return OrderedChild(rPr, name, kRunOrder); }
pugi::xml_node ParagraphChild(pugi::xml_node pPr, const char* name) { return OrderedChild(pPr, name, kParagraphOrder); }

// An existing child is returned where it stands; only a newly created one is put first.
pugi::xml_node EnsureFirstChild(pugi::xml_node parent, const char* name) {
    if (pugi::xml_node c = parent.child(name)) return c;
    return parent.prepend_child(name);
}

// Lists the names GetFontProperty and SetFontProperty handle. A property added there needs its
// name here too, and the reverse.
bool IsFontProperty(const std::string& n) {
    for (const char* k : {"Name", "NameFarEast", "Size", "Bold", "Italic", "Underline", "Color", "UnderlineColor",
                          "Superscript"})
        if (n == k) return true;
    return false;
}

// Must be kept in step in the same way with GetParagraphProperty and SetParagraphProperty.
bool IsParagraphProperty(const std::string& n) {
    for (const char* k : {"Alignment", "LeftIndent", "RightIndent", "FirstLineIndent", "CharacterUnitLeftIndent",
                          "CharacterUnitRightIndent", "CharacterUnitFirstLineIndent", "SpaceBefore", "SpaceAfter",
                          "LineUnitBefore", "LineUnitAfter", "LineSpacingRule", "LineSpacing"})
        if (n == k) return true;
    return false;
}

// Works on an empty rPr as well: pugixml answers lookups on a null node with null nodes and empty
// values, so each property ends at its default.
FormatValue GetFontProperty(pugi::xml_node rPr, const std::string& n) {
    pugi::xml_node fonts = rPr.child("w:rFonts");
    if (n == "Name") {
        const char* v = fonts.attribute("w:ascii").value();
        return Txt(*v ? v : "Times New Roman");
    }
    if (n == "NameFarEast") {
        const char* v = fonts.attribute("w:eastAsia").value();
        return Txt(*v ? v : "宋体");
    }
    if (n == "Size") {
        pugi::xml_node sz = rPr.child("w:sz");
        // w:sz counts half points: "21" is 10.5 points. A missing element and a missing w:val both
        // come out as 10.
        return Num(sz ? sz.attribute("w:val").as_double(20) / 2 : 10);
    }
    // True is -1 and false 0, the object model's way of giving a Boolean as a number; the setters
    // take any nonzero number as true.
    if (n == "Bold") return Num(OnOff(rPr.child("w:b")) ? -1 : 0);
    if (n == "Italic") return Num(OnOff(rPr.child("w:i")) ? -1 : 0);
    if (n == "Underline") {
        std::string v = rPr.child("w:u").attribute("w:val").value();
        if (v == "thick") return Num(6);
        if (v == "single") return Num(1);
        if (v == "double") return Num(3);
        if (v == "words") return Num(2);
        if (v == "dotted") return Num(4);
        return Num(0);
    }
    if (n == "Color") return Num(ColorFromHex(rPr.child("w:color").attribute("w:val").value()));
    if (n == "UnderlineColor") return Num(ColorFromHex(rPr.child("w:u").attribute("w:color").value()));
    if (n == "Superscript")
        return Num(std::string(rPr.child("w:vertAlign").attribute("w:val").value()) == "superscript" ? -1 : 0);
    return Num(0);
}

void SetFontProperty(pugi::xml_node rPr, const std::string& n, const FormatValue& v) {
    if (n == "Name" || n == "NameFarEast") {
        pugi::xml_node fonts = RunChild(rPr, "w:rFonts");
        std::string name = ToUtf8(v.text);
        // The Latin name goes to both w:ascii and w:hAnsi so the two ranges keep the same font;
        // the getter reads only w:ascii. The East Asian font is independent of them.
        if (n == "Name") {
            SetAttr(fonts, "w:ascii", name);
            SetAttr(fonts, "w:hAnsi", name);
        } else {
            SetAttr(fonts, "w:eastAsia", name);
        }
    } else if (n == "Size") {
        SetAttr(RunChild(rPr, "w:sz"), "w:val", Int(v.number * 2));
        // w:szCs, the size for complex scripts, is written along with w:sz so that both stay
        // equal.
        SetAttr(RunChild(rPr, "w:szCs"), "w:val", Int(v.number * 2));
    } else if (n == "Bold" || n == "Italic") {
        const char* tag = n == "Bold" ? "w:b" : "w:i";
        if (v.number != 0) {
            pugi::xml_node b = RunChild(rPr, tag);
            // Dropping w:val turns an existing "<w:b w:val="0"/>" on, since the bare element means
            // on.
            b.remove_attribute("w:val");
        } else {
            rPr.remove_child(tag);
        }
    } else if (n == "Underline") {
        long u = static_cast<long>(v.number);
        if (u == 0) {
            // The underline colour is an attribute of the same element, so switching the underline
            // off discards it too.
            rPr.remove_child("w:u");
        } else {
            // The inverse of the getter's codes; a number outside 0, 2, 3, 4 and 6 is written as
            // "single".
            const char* val = u == 6 ? "thick" : u == 3 ? "double" : u == 2 ? "words" : u == 4 ? "dotted" : "single";
            SetAttr(RunChild(rPr, "w:u"), "w:val", val);
        }
    } else if (n == "Color") {
        SetAttr(RunChild(rPr, "w:color"), "w:val", HexFromColor(v.number));
    } else if (n == "UnderlineColor") {
        pugi::xml_node u = RunChild(rPr, "w:u");
        // Setting a colour alone must not make an underline appear, so a new w:u starts as "none",
        // which the getter reads as 0.
        if (!u.attribute("w:val")) SetAttr(u, "w:val", "none");
        SetAttr(u, "w:color", HexFromColor(v.number));
    } else if (n == "Superscript") {
        if (v.number != 0)
            SetAttr(RunChild(rPr, "w:vertAlign"), "w:val", "superscript");
        else if (std::string(rPr.child("w:vertAlign").attribute("w:val").value()) == "superscript")
            rPr.remove_child("w:vertAlign");
    }
}

FormatValue GetParagraphProperty(pugi::xml_node pPr, const std::string& n) {
    pugi::xml_node ind = pPr.child("w:ind");
    pugi::xml_node sp = pPr.child("w:spacing");
    // Reads a length in twentieths of a point and answers points, so "720" gives 36. The second
    // name is an alternative spelling, tried only when the first attribute is absent.
    auto twips = [](pugi::xml_node node, const char* a, const char* b) {
        pugi::xml_attribute at = node.attribute(a);
        if (!at && b) at = node.attribute(b);
        return at.as_double(0) / 20;
    };
    if (n == "Alignment") {
        std::string j = pPr.child("w:jc").attribute("w:val").value();
        if (j == "center") return Num(1);
        if (j == "right" || j == "end") return Num(2);
        if (j == "both") return Num(3);
        if (j == "distribute") return Num(4);
        return Num(0);
    }
    if (n == "LeftIndent") return Num(twips(ind, "w:left", "w:start"));
    if (n == "RightIndent") return Num(twips(ind, "w:right", "w:end"));
    if (n == "FirstLineIndent")
        return Num(ind.attribute("w:hanging") ? -ind.attribute("w:hanging").as_double() / 20 : twips(ind, "w:firstLine", nullptr));
    // Character units are stored in hundredths: w:leftChars="200" is 2 characters.
    if (n == "CharacterUnitLeftIndent")
        return Num((ind.attribute("w:leftChars") ? ind.attribute("w:leftChars") : ind.attribute("w:startChars")).as_double() / 100);
    if (n == "CharacterUnitRightIndent")
        return Num((ind.attribute("w:rightChars") ? ind.attribute("w:rightChars") : ind.attribute("w:endChars")).as_double() / 100);
    if (n == "CharacterUnitFirstLineIndent")
        return Num(ind.attribute("w:hangingChars") ? -ind.attribute("w:hangingChars").as_double() / 100
                                                    : ind.attribute("w:firstLineChars").as_double() / 100);
    if (n == "SpaceBefore") return Num(twips(sp, "w:before", nullptr));
    if (n == "SpaceAfter") return Num(twips(sp, "w:after", nullptr));
    if (n == "LineUnitBefore") return Num(sp.attribute("w:beforeLines").as_double() / 100);
    if (n == "LineUnitAfter") return Num(sp.attribute("w:afterLines").as_double() / 100);
    std::string rule = sp.attribute("w:lineRule").value();
    // Without w:line the spacing counts as 240, which is single: LineSpacingRule gives 0 and
    // LineSpacing 12.
    double line = sp.attribute("w:line").as_double(240);
    if (n == "LineSpacingRule") {
        // These two rules are decided before the line value is looked at, so an exact 240 gives 4
        // and not 0. Otherwise 240, 360 and 480 are the named spacings and any other value is 5, a
        // multiple.
        if (rule == "atLeast") return Num(3);
        if (rule == "exact") return Num(4);
        if (line == 240) return Num(0);
        if (line == 360) return Num(1);
        if (line == 480) return Num(2);
        return Num(5);
    }
    if (n == "LineSpacing") return Num(line / 20);
    return Num(0);
}

void SetParagraphProperty(pugi::xml_node pPr, const std::string& n, const FormatValue& v) {
    double x = v.number;
    if (n == "Alignment") {
        static const char* names[] = {"left", "center", "right", "both", "distribute"};
        long a = static_cast<long>(x);
        // Numbers without a name in the table fall back to left, which also keeps the index within
        // its bounds.
        if (a < 0 || a > 4) a = 0;
        SetAttr(ParagraphChild(pPr, "w:jc"), "w:val", names[a]);
        return;
    }
    if (n == "LeftIndent" || n == "RightIndent" || n == "FirstLineIndent" || n == "CharacterUnitLeftIndent" ||
        n == "CharacterUnitRightIndent" || n == "CharacterUnitFirstLineIndent") {
        pugi::xml_node ind = ParagraphChild(pPr, "w:ind");
        if (n == "LeftIndent") {
            // The getter takes w:start only when w:left is missing; removing it leaves one value
            // instead of two that could disagree.
            ind.remove_attribute("w:start");
            SetAttr(ind, "w:left", Int(x * 20));
        } else if (n == "RightIndent") {
            ind.remove_attribute("w:end");
            SetAttr(ind, "w:right", Int(x * 20));
        } else if (n == "FirstLineIndent") {
            // First-line and hanging indents exclude each other, so the opposite attribute goes
            // first. An x of -21 removes w:firstLine and writes w:hanging="420"; a left-over
            // w:hanging would hide a new positive value from the getter.
            ind.remove_attribute(x < 0 ? "w:firstLine" : "w:hanging");
            SetAttr(ind, x < 0 ? "w:hanging" : "w:firstLine", Int(std::fabs(x) * 20));
        } else if (n == "CharacterUnitLeftIndent") {
            SetAttr(ind, "w:leftChars", Int(x * 100));
        } else if (n == "CharacterUnitRightIndent") {
            SetAttr(ind, "w:rightChars", Int(x * 100));
        } else {
            ind.remove_attribute(x < 0 ? "w:firstLineChars" : "w:hangingChars");
            SetAttr(ind, x < 0 ? "w:hangingChars" : "w:firstLineChars", Int(std::fabs(x) * 100));
        }
        DropIfEmpty(ind);
        return;
    }
    pugi::xml_node sp = ParagraphChild(pPr, "w:spacing");
    if (n == "SpaceBefore") SetAttr(sp, "w:before", Int(x * 20));
    else if (n == "SpaceAfter") SetAttr(sp, "w:after", Int(x * 20));
    else if (n == "LineUnitBefore") SetAttr(sp, "w:beforeLines", Int(x * 100));
    else if (n == "LineUnitAfter") SetAttr(sp, "w:afterLines", Int(x * 100));
    else if (n == "LineSpacingRule") {
        long r = static_cast<long>(x);
        // Taken before anything is written, because the rules other than 0, 1 and 2 keep the
        // current line value. Changing a 360 line to rule 4 gives exactly 18 points; with no
        // w:line, 240 is written out as 12 points.
        double line = sp.attribute("w:line").as_double(240);
        if (r == 0 || r == 1 || r == 2) {
            SetAttr(sp, "w:line", r == 0 ? "240" : r == 1 ? "360" : "480");
            SetAttr(sp, "w:lineRule", "auto");
        } else if (r == 3 || r == 4) {
            SetAttr(sp, "w:line", Int(line));
            SetAttr(sp, "w:lineRule", r == 3 ? "atLeast" : "exact");
        } else {
            SetAttr(sp, "w:line", Int(line));
            SetAttr(sp, "w:lineRule", "auto");
        }
    } else if (n == "LineSpacing") {
        SetAttr(sp, "w:line", Int(x * 20));
        // An existing rule is kept, so under "exact" the new number is a fixed height. Without
        // one, 18 points are stored as 360 with "auto", which LineSpacingRule then reads as 1.
        if (!sp.attribute("w:lineRule")) SetAttr(sp, "w:lineRule", "auto");
    }
    // An unhandled name changes nothing above, yet ParagraphChild has already created w:spacing
    // for it; this takes the empty element out again.
    DropIfEmpty(sp);
}

}  // namespace vemo::platform::word
