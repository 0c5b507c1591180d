// The dump lines of a document (fields, bookmarks, paragraphs) and the file helpers of host-wordctl.

#include <cstdio>

#include "Platform/Word/Editing.h"
#include "Platform/Word/Objects.h"

namespace vemo::platform::word {

namespace {

std::string Json(const std::u16string& text) {
    std::string utf8 = ToUtf8(text);
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The text of [a, b) up to `most` units; a longer one cut there and ended with "…", so that a
// dump of fields nested in one another stays as long as the document.
std::u16string Cut(const Story& story, int a, int b, int most) {
    if (b - a <= most) return story.Text(a, b);
    return story.Text(a, a + most) + u"\u2026";
}

// A code, and a result that holds other fields, are shown up to kCodeShown units; a result
// without fields in it up to kResultShown. So fields nested in one another's codes or results
// dump in time and size linear in the document (each character lies in at most one result
// shown in full).
constexpr int kCodeShown = 1024;
constexpr int kResultShown = 65536;

// Of each field (in begin-mark order), the index of the field around it (fields.size() for
// none).
std::vector<std::size_t> OuterFields(const std::vector<FieldSpan>& fields) {
    std::vector<std::size_t> outer(fields.size(), fields.size());
    // The fields around the one at hand, innermost last (fields nest: each ends before the one
    // around it does).
    std::vector<std::size_t> around;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldSpan& f = fields[i];
        while (!around.empty() && !(fields[around.back()].begin < f.begin && fields[around.back()].end > f.end))
            around.pop_back();
        if (!around.empty()) outer[i] = around.back();
        around.push_back(i);
    }
    return outer;
}

void DumpStory(const Story& story, bool withText, std::vector<std::string>* lines) {
    const std::vector<FieldSpan>& fields = story.FieldList();
    const std::vector<std::size_t> outerOf = OuterFields(fields);
    // Whether a field's result holds another field: one of the fields right inside it begins
    // there (a field deeper inside lies in the result or code of one of those).
    std::vector<char> fieldInResult(fields.size(), 0);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t o = outerOf[i];
        if (o < fields.size() && fields[o].sep >= 0 && fields[i].begin > fields[o].sep) fieldInResult[o] = 1;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldSpan& f = fields[i];
        std::u16string code = Cut(story, f.begin + 1, f.sep >= 0 ? f.sep : f.end, kCodeShown);
        int resultStart = f.sep >= 0 ? f.sep + 1 : f.end;
        const long outer = outerOf[i] < fields.size() ? static_cast<long>(outerOf[i] + 1) : 0;
        const Atom& begin = story.atoms()[f.beginIndex];
        lines->push_back("{\"n\":" + std::to_string(i + 1) + ",\"type\":" + std::to_string(FieldTypeOfCode(code)) +
                         ",\"code\":" + Json(code) + ",\"result\":" +
                         Json(Cut(story, resultStart, f.end, fieldInResult[i] ? kCodeShown : kResultShown)) +
                         ",\"data\":" + Json(begin.data) + ",\"begin\":" + std::to_string(f.begin) +
                         ",\"codeStart\":" + std::to_string(f.begin + 1) + ",\"resultEnd\":" + std::to_string(f.end) +
                         ",\"end\":" + std::to_string(f.end) + ",\"nested\":" + std::to_string(outer) + "}");
    }
    for (const BookmarkSpan& b : story.Bookmarks())
        lines->push_back("{\"bookmark\":" + Json(b.name) + ",\"start\":" + std::to_string(b.start) +
                         ",\"end\":" + std::to_string(b.end) +
                         ",\"hidden\":" + (!b.name.empty() && b.name[0] == u'_' ? "true" : "false") + "}");
    if (!withText) return;
    int start = 0;
    long n = 0;
    const auto& atoms = story.atoms();
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (atoms[i].kind == AtomKind::RowEnd) start = story.StartOf(i) + 1;
        if (atoms[i].kind != AtomKind::ParaMark) continue;
        int end = story.StartOf(i);
        pugi::xml_node rPr;
        bool found = false;
        for (std::size_t k = i; k > 0 && !found; --k) {
            // the first text run of the paragraph
            const Atom& a = atoms[k - 1];
            if (a.kind == AtomKind::ParaMark) break;
            if (a.kind == AtomKind::Text && a.Length() > 0 && a.run) rPr = a.run->node().child("w:rPr");
        }
        if (!rPr && atoms[i].para) rPr = atoms[i].para->node().child("w:pPr").child("w:rPr");
        FormatValue name = GetFontProperty(rPr, "Name"), east = GetFontProperty(rPr, "NameFarEast"),
                    size = GetFontProperty(rPr, "Size"), sup = GetFontProperty(rPr, "Superscript");
        lines->push_back("{\"p\":" + std::to_string(++n) + ",\"text\":" + Json(story.Text(start, end)) +
                         ",\"style\":{\"font\":" + Json(name.text) + ",\"eastAsia\":" + Json(east.text) +
                         ",\"size\":" + Num(size.number) + ",\"superscript\":" + (sup.number ? "true" : "false") + "}}");
        start = end + 1;
    }
}

std::string Narrow(const std::wstring& w) { return ToUtf8(ToU16(w)); }

}  // namespace

bool DumpFile(const std::wstring& path, bool withText, std::vector<std::string>* lines, std::string* error) {
    DocxFile file;
    if (!file.Load(Narrow(path), error)) return false;
    DumpStory(file.story(), withText, lines);
    return true;
}

bool DumpDocument(IDispatch* document, bool withText, std::vector<std::string>* lines) {
    VARIANT v;
    VariantInit(&v);
    // The document's own object: take its story through a range of it.
    if (FAILED(InvokeByName(document, L"Content", DISPATCH_PROPERTYGET, {}, &v))) return false;
    DocumentObj* doc = nullptr;
    int a = 0, b = 0;
    bool ok = RangeOf(v.pdispVal, &doc, &a, &b);
    if (ok) DumpStory(doc->story(), withText, lines);
    VariantClear(&v);
    return ok;
}

bool WriteNewFile(const std::wstring& path, const std::wstring& text, std::string* error) {
    DocxFile file;
    file.New();
    if (!text.empty()) file.story().InsertText(0, ToU16(text));
    return file.Save(Narrow(path), error);
}

bool RoundTripFile(const std::wstring& in, const std::wstring& out, std::string* error) {
    DocxFile file;
    if (!file.Load(Narrow(in), error)) return false;
    return file.Save(Narrow(out), error);
}

}  // namespace vemo::platform::word
