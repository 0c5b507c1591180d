#include "Platform/Word/Editing.h"

#include "Platform/Controls/Clipboard.h"

#include <algorithm>
#include <cwctype>
#include <map>

namespace vemo::platform::word {

std::vector<Atom>& WordClipboard() {
    static std::vector<Atom> clip;
    return clip;
}

namespace {

// The innermost field whose code holds [a, b].
const FieldSpan* CodeFieldOf(const std::vector<FieldSpan>& fields, int a, int b) {
    const FieldSpan* best = nullptr;
    for (const FieldSpan& f : fields) {
        int codeEnd = f.sep >= 0 ? f.sep : f.end;
        if (f.begin < a && b <= codeEnd && (!best || f.depth > best->depth)) best = &f;
    }
    return best;
}

const FieldSpan* ResultFieldOf(const std::vector<FieldSpan>& fields, int a, int b) {
    const FieldSpan* best = nullptr;
    for (const FieldSpan& f : fields)
        if (f.sep >= 0 && f.sep < a && b <= f.end && (!best || f.depth > best->depth)) best = &f;
    return best;
}

// The first atom starting at or after pos.
std::size_t IndexAt(const Story& story, int pos) { return story.atoms().LowerBound(pos); }

// The inline chain new content at pos goes into (that of the content before it in its
// paragraph, leaving a simple field or a hyperlink that ends at pos).
std::shared_ptr<const Chain> ChainAt(const Story& story, int pos) { return story.PlaceAt(pos).chain; }

// A copy of a run format (an empty one for a run without w:rPr).
Piece FormatCopy(pugi::xml_node rPr) { return rPr ? CopyPiece(rPr) : NewPiece("w:rPr"); }

Piece RunWith(pugi::xml_node rPr) {
    Piece run = NewPiece("w:r");
    if (rPr && rPr.first_child()) {
        pugi::xml_node c = run->node().append_copy(rPr);
        c.set_name("w:rPr");
    }
    return run;
}

Atom Mark(AtomKind kind, const char* type, pugi::xml_node rPr, const std::shared_ptr<const Chain>& chain) {
    Atom a;
    a.kind = kind;
    a.run = RunWith(rPr);
    a.chain = chain;
    a.xml = NewPiece("w:fldChar");
    a.xml->node().append_attribute("w:fldCharType") = type;
    return a;
}

}  // namespace

Atom* FieldBeginAtom(Story& story, std::uint64_t id) {
    FieldSpan f;
    if (!story.FindField(id, &f)) return nullptr;
    return &story.atoms()[static_cast<std::size_t>(f.beginIndex)];
}

std::u16string FieldCode(const Story& story, const FieldSpan& f) {
    return story.Text(f.begin + 1, f.sep >= 0 ? f.sep : f.end);
}

long FieldTypeOfCode(const std::u16string& code) {
    std::size_t i = 0;
    while (i < code.size() && (code[i] == u' ' || code[i] == u'\t' || code[i] == u'\x13')) ++i;
    std::string word;
    while (i < code.size() && code[i] != u' ' && code[i] != u'\t' && code[i] < 0x80) {
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(code[i])));
        ++i;
    }
    static const std::map<std::string, long> types = {{"ADDIN", 81}, {"ADDRESSBLOCK", 93}, {"PAGE", 33}, {"TOC", 13}};
    auto it = types.find(word);
    return it == types.end() ? -1 : it->second;
}

int PutText(Story& story, int a, int b, const std::u16string& text, pugi::xml_node pending) {
    int length = story.Length();
    a = std::clamp(a, 0, length);
    b = std::clamp(b, a, length);
    std::vector<FieldSpan> fields = story.Fields();
    if (const FieldSpan* f = CodeFieldOf(fields, a, b)) {
        // Text put into a field code is code.
        const Atom begin = story.atoms()[f->beginIndex];
        Piece rPr;
        for (int k = f->beginIndex + 1; k < (f->sepIndex >= 0 ? f->sepIndex : f->endIndex); ++k) {
            const Atom& at = story.atoms()[k];
            if (at.kind == AtomKind::Instr && at.run) {
                if (pugi::xml_node r = at.run->node().child("w:rPr")) rPr = CopyPiece(r);
                break;
            }
        }
        if (!rPr && begin.run && begin.run->node().child("w:rPr")) rPr = CopyPiece(begin.run->node().child("w:rPr"));
        story.Delete(a, b);
        if (text.empty()) return 0;
        Atom code;
        code.kind = AtomKind::Instr;
        code.text = text;
        code.fromSimple = begin.fromSimple;
        code.chain = begin.chain;
        if (!begin.fromSimple) {
            code.run = RunWith(rPr ? rPr->node() : pugi::xml_node());
            code.xml = NewPiece("w:instrText");
            code.xml->node().append_attribute("xml:space") = "preserve";
        }
        return story.InsertAtoms(a, {code});
    }
    Piece format;
    if (pending) {
        format = CopyPiece(pending);
    } else if (const FieldSpan* f = ResultFieldOf(fields, a, b)) {
        // A result takes the format of its first run, else that of the separator's run.
        for (int k = f->sepIndex + 1; k < f->endIndex && !format; ++k) {
            const Atom& at = story.atoms()[k];
            if (at.kind == AtomKind::Text && at.run) format = FormatCopy(at.run->node().child("w:rPr"));
        }
        const Atom& sep = story.atoms()[f->sepIndex];
        if (!format && sep.run) format = FormatCopy(sep.run->node().child("w:rPr"));
        if (!format) format = NewPiece("w:rPr");
    } else if (a < b) {
        for (std::size_t k = IndexAt(story, a); k < story.atoms().size() && story.StartOf(k) < b; ++k) {
            const Atom& at = story.atoms()[k];
            if (at.kind == AtomKind::Text && at.run && at.Length() > 0) {
                format = FormatCopy(at.run->node().child("w:rPr"));
                break;
            }
        }
    }
    story.Delete(a, b);
    return story.InsertText(a, text, format ? format->node() : pugi::xml_node());
}

bool AddField(Story& story, int a, int b, const std::u16string& code, std::uint64_t* id, std::string* why) {
    int length = story.Length();
    a = std::clamp(a, 0, std::max(0, length - 1));
    b = std::clamp(b, a, std::max(0, length - 1));
    for (const FieldSpan& f : story.Fields()) {
        int codeEnd = f.sep >= 0 ? f.sep : f.end;
        if (f.begin < a && a <= codeEnd) {
            *why = "a field cannot be put inside another field's code";
            return false;
        }
        for (int m : {f.begin, f.sep, f.end})
            if (m >= 0 && a <= m && m < b) {
                *why = "the range holds a field mark";
                return false;
            }
    }
    if (a < b) story.Delete(a, b);
    Piece rPr = FormatCopy(story.RunFormatAt(a));
    pugi::xml_node r = rPr->node();
    auto chain = ChainAt(story, a);
    std::vector<Atom> atoms;
    atoms.push_back(Mark(AtomKind::FieldBegin, "begin", r, chain));
    atoms.back().id = story.NewId();
    *id = atoms.back().id;
    Atom instr;
    instr.kind = AtomKind::Instr;
    instr.text = code;
    instr.run = RunWith(r);
    instr.chain = chain;
    instr.xml = NewPiece("w:instrText");
    instr.xml->node().append_attribute("xml:space") = "preserve";
    atoms.push_back(std::move(instr));
    atoms.push_back(Mark(AtomKind::FieldSep, "separate", r, chain));
    atoms.push_back(Mark(AtomKind::FieldEnd, "end", r, chain));
    story.InsertAtoms(a, std::move(atoms));
    return true;
}

void DeleteField(Story& story, std::uint64_t id) {
    FieldSpan f;
    if (!story.FindField(id, &f)) return;
    std::vector<std::uint64_t> inside;
    for (const BookmarkSpan& bm : story.Bookmarks())
        if (bm.start >= f.begin && bm.end <= f.end + 1) inside.push_back(bm.id);
    story.Delete(f.begin, f.end + 1);
    for (std::uint64_t b : inside) DeleteBookmark(story, b);
}

void UnlinkField(Story& story, std::uint64_t id) {
    FieldSpan f;
    if (!story.FindField(id, &f)) return;
    auto& atoms = story.atoms();
    std::vector<char> remove(atoms.size(), 0);
    int codeEnd = f.sepIndex >= 0 ? f.sepIndex : f.endIndex;
    for (int k = f.beginIndex; k <= codeEnd; ++k)
        if (atoms[k].kind != AtomKind::ParaMark) remove[k] = 1;
    remove[f.endIndex] = 1;
    Atom& begin = atoms[f.beginIndex];
    if (begin.fromSimple && begin.chain && !begin.chain->empty()) {
        Piece simple = begin.chain->back();
        for (int k = codeEnd + 1; k < f.endIndex; ++k) {
            Atom& at = atoms[k];
            if (!at.chain || at.kind == AtomKind::ParaMark) continue;
            auto c = std::make_shared<Chain>();
            for (const Piece& p : *at.chain)
                if (p != simple) c->push_back(p);
            at.chain = c;
        }
    }
    story.RemoveMarked(remove);
}

namespace {

bool HasRun(const Atom& a) {
    return a.run && a.Length() > 0 && a.kind != AtomKind::ParaMark;
}

}  // namespace

void ApplyFont(Story& story, int a, int b, const std::string& property, const FormatValue& value) {
    if (a >= b) return;
    story.SplitAt(b);
    const std::size_t i = story.SplitAt(a);  // the first atom at a, as IndexAt gives it
    auto& atoms = story.atoms();
    const std::size_t j = IndexAt(story, b);
    std::map<const XmlPiece*, std::vector<std::size_t>> byRun;
    for (std::size_t k = i; k < j; ++k)
        if (HasRun(atoms[k])) byRun[atoms[k].run.get()].push_back(k);
    for (auto& [raw, list] : byRun) {
        Piece run = atoms[list.front()].run;
        if (static_cast<std::size_t>(run.use_count()) - 1 > list.size()) {
            Piece clone = CopyPiece(run->node());
            for (std::size_t k : list) atoms[k].run = clone;
            run = clone;
        }
        pugi::xml_node rPr = EnsureFirstChild(run->node(), "w:rPr");
        SetFontProperty(rPr, property, value);
    }
    story.SetModified(true);
}

FormatValue ReadFont(const Story& story, int a, int b, const std::string& property) {
    if (a >= b) return GetFontProperty(story.RunFormatAt(a), property);
    const auto& atoms = story.atoms();
    bool have = false;
    FormatValue common;
    for (std::size_t k = IndexAt(story, a); k < atoms.size() && story.StartOf(k) < b; ++k) {
        const Atom& at = atoms[k];
        if (at.kind != AtomKind::Text || at.Length() == 0) continue;
        if (story.StartOf(k) + at.Length() <= a) continue;
        FormatValue v = GetFontProperty(at.run ? at.run->node().child("w:rPr") : pugi::xml_node(), property);
        if (!have) {
            common = v;
            have = true;
        } else if (v.isText != common.isText || v.number != common.number || v.text != common.text) {
            FormatValue mixed;
            mixed.isText = common.isText;
            mixed.number = kUndefined;
            return mixed;
        }
    }
    return have ? common : GetFontProperty(story.RunFormatAt(a), property);
}

namespace {

std::vector<std::size_t> ParagraphsOf(const Story& story, int a, int b) {
    std::vector<std::size_t> out;
    std::size_t first = story.ParaMarkIndexAt(a);
    std::size_t last = story.ParaMarkIndexAt(std::max(a, b - 1));
    const auto& atoms = story.atoms();
    for (std::size_t k = first; k <= last && k < atoms.size(); ++k)
        if (atoms[k].kind == AtomKind::ParaMark) out.push_back(k);
    return out;
}

}  // namespace

void ApplyParagraph(Story& story, int a, int b, const std::string& property, const FormatValue& value) {
    for (std::size_t k : ParagraphsOf(story, a, b)) {
        Atom& mark = story.atoms()[k];
        if (!mark.para) mark.para = NewPiece("w:p");
        SetParagraphProperty(EnsureFirstChild(mark.para->node(), "w:pPr"), property, value);
    }
    story.SetModified(true);
}

FormatValue ReadParagraph(const Story& story, int a, int b, const std::string& property) {
    auto marks = ParagraphsOf(story, a, b);
    if (marks.empty()) return GetParagraphProperty(pugi::xml_node(), property);
    const Atom& mark = story.atoms()[marks.front()];
    return GetParagraphProperty(mark.para ? mark.para->node().child("w:pPr") : pugi::xml_node(), property);
}

void RemoveNumbers(Story& story, int a, int b) {
    for (std::size_t k : ParagraphsOf(story, a, b)) {
        Atom& mark = story.atoms()[k];
        if (mark.para) mark.para->node().child("w:pPr").remove_child("w:numPr");
    }
    story.SetModified(true);
}

bool ValidBookmarkName(const std::u16string& name) {
    if (name.empty() || name.size() > 40) return false;
    if (name[0] >= u'0' && name[0] <= u'9') return false;
    for (char16_t c : name) {
        bool ok = c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                  (c >= 0x80 && std::iswalnum(static_cast<wint_t>(c)));
        if (c >= 0x4E00 && c <= 0x9FFF) ok = true;
        if (!ok) return false;
    }
    return true;
}

std::uint64_t AddBookmark(Story& story, const std::u16string& name, int a, int b) {
    std::vector<std::uint64_t> same;
    for (const BookmarkSpan& bm : story.BookmarkList())
        if (bm.name == name) same.push_back(bm.id);
    for (std::uint64_t old : same) DeleteBookmark(story, old);
    // Marks of a start without end keep their name out of the way too.
    std::uint64_t id = story.NewId();
    Atom start;
    start.kind = AtomKind::BookmarkStart;
    start.id = id;
    start.name = name;
    start.xml = NewPiece("w:bookmarkStart");
    start.xml->node().append_attribute("w:id") = "0";
    start.xml->node().append_attribute("w:name") = ToUtf8(name).c_str();
    start.chain = std::make_shared<Chain>();
    Atom end;
    end.kind = AtomKind::BookmarkEnd;
    end.id = id;
    end.xml = NewPiece("w:bookmarkEnd");
    end.xml->node().append_attribute("w:id") = "0";
    end.chain = start.chain;
    if (a >= b) {
        story.InsertAtoms(a, {start, end});
    } else {
        story.InsertAtoms(b, {end});
        story.InsertAtoms(a, {start});
    }
    return id;
}

void DeleteBookmark(Story& story, std::uint64_t id) {
    // Every mark of the bookmark (of no length: no position moves).
    std::vector<std::size_t> marks;
    story.atoms().ForEachMark([&](std::size_t i, int, const Atom& a) {
        if ((a.kind == AtomKind::BookmarkStart || a.kind == AtomKind::BookmarkEnd) && a.id == id) marks.push_back(i);
    });
    story.RemoveAtoms(marks);
    story.SetModified(true);
}

std::u16string VisibleText(const Story& story, int a, int b) {
    std::u16string text = story.Text(a, b), out;
    std::vector<FieldSpan> fields = story.Fields();
    for (std::size_t i = 0; i < text.size(); ++i) {
        int pos = a + static_cast<int>(i);
        bool hidden = false;
        for (const FieldSpan& f : fields) {
            int codeEnd = f.sep >= 0 ? f.sep : f.end;
            if (pos >= f.begin && pos <= codeEnd) hidden = true;  // begin mark, code, separator
            if (pos == f.end) hidden = true;
        }
        if (hidden) continue;
        if (text[i] == u'\r') out += u"\r\n";
        else if (text[i] != u'\a') out += text[i];
    }
    return out;
}

void CopyToClipboard(const Story& story, int a, int b) {
    if (a >= b) return;
    WordClipboard() = story.Copy(a, b);
    // Other programs get the plain text.
    controls::SetClipboardText(ToWide(VisibleText(story, a, b)));
}

void CutToClipboard(Story& story, int a, int b) {
    if (a >= b) return;
    CopyToClipboard(story, a, b);
    story.Delete(a, b);
}

int PasteAtoms(Story& story, int a, int b, const std::vector<Atom>& atoms) {
    if (a < b) story.Delete(a, b);
    std::vector<Atom> adopted = story.Adopt(atoms, a);
    return story.InsertAtoms(a, std::move(adopted));
}

}  // namespace vemo::platform::word
