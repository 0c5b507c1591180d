// The note record, its geometry and its XML (Code/Marginalia/NoteRecord.h).

#include "Code/Marginalia/NoteRecord.h"

#include <climits>
#include <cwctype>
#include <tuple>
#include <unordered_map>

#include "Code/Marginalia/NoteHtml.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

using std::wstring;

const wchar_t* const kTypeNames[] = {L"KnowledgePoint", L"Note", L"Question", L"Impression"};

// An integer attribute as the reader writes it: optional blanks and sign, then digits, then
// optional blanks. A missing or empty attribute reads as 0; anything else (letters, a value
// beyond 32 bits) is no coordinate.
bool ReadCoordinate(const IXMLDOMNodePtr& element, const wchar_t* name, long long& value) {
    const wstring text = element->getAttribute(name);
    value = 0;
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    if (i == text.size()) return true;
    bool negative = false;
    if (text[i] == L'+' || text[i] == L'-') negative = text[i++] == L'-';
    const size_t digits = i;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        value = value * 10 + (text[i] - L'0');
        if (value > 2147483648LL) return false;
        ++i;
    }
    if (i == digits) return false;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    if (i != text.size()) return false;
    if (negative) value = -value;
    return value >= INT_MIN && value <= INT_MAX;
}

LONG Pixels(long long v, int dpi) {
    long long p = v * dpi / 7200;
    if (p > INT_MAX) p = INT_MAX;
    if (p < INT_MIN) p = INT_MIN;
    return static_cast<LONG>(p);
}

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The leading decimal number of a text as the usual conversion reads it (blanks, a sign,
// digits up to the first other character; 0 without digits), clamped to int.
int LeadingNumber(const wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long v = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        v = v * 10 + (text[i++] - L'0');
        if (v > 2147483648LL) v = 2147483648LL;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

std::vector<IXMLDOMNodePtr> ChildElements(const IXMLDOMNodePtr& parent, const wchar_t* name) {
    std::vector<IXMLDOMNodePtr> out;
    for (IXMLDOMNodePtr c = parent->firstChild(); c; c = c->nextSibling())
        if (c->nodeType() == NODE_ELEMENT && c->nodeName() == name) out.push_back(c);
    return out;
}

}  // namespace

// ---- the entry and its order ----------------------------------------------------------------

bool NoteStruct::operator<(const NoteStruct& o) const {
    return std::tie(rcNote.bottom, rcNote.top, rcNote.left, rcNote.right, sPosID) <
           std::tie(o.rcNote.bottom, o.rcNote.top, o.rcNote.left, o.rcNote.right, o.sPosID);
}

wstring NoteTypeName(int type) { return type >= 1 && type <= 4 ? kTypeNames[type - 1] : L""; }

int NoteTypeFromName(const wstring& name) {
    for (int i = 0; i < 4; ++i) {
        const wstring known = kTypeNames[i];
        if (known.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < known.size() && same; ++k) same = std::towlower(known[k]) == std::towlower(name[k]);
        if (same) return i + 1;
    }
    return 0;
}

// ---- times ------------------------------------------------------------------------------------

wstring FormatTimeText(const COleDateTime& time) { return time.Format(L"%Y-%m-%d %H:%M:%S"); }

void ParseTimeText(const wstring& text, COleDateTime& out) {
    int fields[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    size_t i = 0;
    auto separator = [](wchar_t c) { return c == L'-' || c == L' ' || c == L':'; };
    while (count < 6) {
        while (i < text.size() && separator(text[i])) ++i;
        if (i >= text.size()) break;
        size_t end = i;
        while (end < text.size() && !separator(text[end])) ++end;
        fields[count++] = LeadingNumber(text.substr(i, end - i));
        i = end;
    }
    out.SetDateTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

// ---- geometry ---------------------------------------------------------------------------------

int ScreenDpi() {
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        if (!screen) return 96;
        const int value = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        return value > 0 ? value : 96;
    }();
    return dpi;
}

struct NoteItemIndex::Impl {
    // What the items of one id hold, in document order.
    struct Corner {
        bool valid = true;
        long long a = 0, b = 0;
    };
    struct Geometry {
        int rcCount = 0;
        Corner firstRc;   // l, t of the first RC
        Corner lastRc;    // r, b of the last RC
        int ptCount = 0;
        Corner pt[2];     // x, y of the first two PT
        bool hasPage = false;
        int page = 0;
    };
    bool loaded = false;
    std::unordered_map<wstring, Geometry> items;
    std::set<wstring> ids;
};

NoteItemIndex::NoteItemIndex() : m_impl(std::make_unique<Impl>()) {}
NoteItemIndex::~NoteItemIndex() = default;
NoteItemIndex::NoteItemIndex(NoteItemIndex&&) noexcept = default;
NoteItemIndex& NoteItemIndex::operator=(NoteItemIndex&&) noexcept = default;

bool NoteItemIndex::Load(const wstring& xml) {
    m_impl = std::make_unique<Impl>();
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (xml.empty() || doc->loadXML(xml) != VARIANT_TRUE) return false;
    m_impl->loaded = true;
    if (IXMLDOMNodeListPtr items = doc->getElementsByTagName(L"Item")) {
        for (long i = 0; i < items->length(); ++i) {
            const IXMLDOMNodePtr item = items->item(i);
            const wstring id = item->getAttribute(L"id");
            m_impl->ids.insert(id);
            Impl::Geometry& g = m_impl->items[id];
            for (const IXMLDOMNodePtr& rc : ChildElements(item, L"RC")) {
                Impl::Corner lt, rb;
                lt.valid = ReadCoordinate(rc, L"l", lt.a) && ReadCoordinate(rc, L"t", lt.b);
                rb.valid = ReadCoordinate(rc, L"r", rb.a) && ReadCoordinate(rc, L"b", rb.b);
                if (g.rcCount++ == 0) g.firstRc = lt;
                g.lastRc = rb;
            }
            for (const IXMLDOMNodePtr& pt : ChildElements(item, L"PT")) {
                Impl::Corner p;
                p.valid = ReadCoordinate(pt, L"x", p.a) && ReadCoordinate(pt, L"y", p.b);
                if (g.ptCount < 2) g.pt[g.ptCount] = p;
                ++g.ptCount;
            }
            if (!g.hasPage) {
                if (IXMLDOMAttributePtr page = item->getAttributeNode(L"Page")) {
                    g.hasPage = true;
                    g.page = LeadingNumber(page->nodeValue());
                }
            }
        }
    }
    if (IXMLDOMNodeListPtr comments = doc->getElementsByTagName(L"Comment"))
        for (long i = 0; i < comments->length(); ++i) m_impl->ids.insert(comments->item(i)->getAttribute(L"id"));
    return true;
}

bool NoteItemIndex::Loaded() const { return m_impl->loaded; }

const std::set<wstring>& NoteItemIndex::Ids() const { return m_impl->ids; }

void NoteItemIndex::ReadGeometry(const wstring& posId, NoteStruct& out, int dpi) const {
    if (!m_impl->loaded) return;
    out.rcNote = RECT{0, 0, 0, 0};
    const auto it = m_impl->items.find(posId);
    if (it != m_impl->items.end()) {
        const Impl::Geometry& g = it->second;
        if (g.rcCount > 0 && g.firstRc.valid && g.lastRc.valid)
            out.rcNote = RECT{Pixels(g.firstRc.a, dpi), Pixels(g.firstRc.b, dpi), Pixels(g.lastRc.a, dpi),
                              Pixels(g.lastRc.b, dpi)};
        if (IsEmptyRect(out.rcNote) && g.ptCount == 2 && g.pt[0].valid && g.pt[1].valid)
            out.rcNote = RECT{Pixels(g.pt[0].a, dpi), Pixels(g.pt[0].b, dpi), Pixels(g.pt[1].a, dpi),
                              Pixels(g.pt[1].b, dpi)};
        if (g.hasPage) out.nPage = g.page;
    }
    out.sPosID = posId;
}

void ReadItemGeometry(const wstring& xml, const wstring& posId, NoteStruct& out, int dpi) {
    NoteItemIndex index;
    if (index.Load(xml)) index.ReadGeometry(posId, out, dpi);
}

void ReadItemGeometry(const wstring& xml, const wstring& posId, NoteStruct& out) {
    ReadItemGeometry(xml, posId, out, ScreenDpi());
}

void CollectItemIds(std::set<wstring>& ids, const wstring& xml) {
    NoteItemIndex index;
    if (index.Load(xml)) ids.insert(index.Ids().begin(), index.Ids().end());
}

// ---- conversions ------------------------------------------------------------------------------

namespace {

void ConvertFields(const SNoteInfo& n, NoteStruct& out) {
    out.bRecycled = n.nIsRecycled != 0 ? 1 : 0;
    out.nType = n.nTypeId;
    out.sPosID = n.sPosID;
    out.sLiterGuid = n.sLiterGuid;
    out.sUserName = n.sUserId;
    out.sTitle = n.sTitle;
    // The titles are note text: only the markers go to the debug output.
    OutputDebugStringW(L"SNoteInfoToNoteStruct");
    OutputDebugStringW(L"++++++++SNoteInfoToNoteStruct");
    out.sContent = NormaliseParagraphs(n.sHtmlContent);
    if (out.sContent.empty()) out.sContent = n.sTxtContent;
    ParseTimeText(n.sCreateTime, out.tmCreated);
    if (n.sModifyTime.empty())
        out.tmModified = out.tmCreated;
    else
        ParseTimeText(n.sModifyTime, out.tmModified);
}

}  // namespace

void SNoteInfoToNoteStruct(const std::shared_ptr<SNoteInfo>& note, NoteStruct& out, int dpi) {
    if (!note) return;
    ConvertFields(*note, out);
    ReadItemGeometry(note->sComments, note->sPosID, out, dpi);
}

void SNoteInfoToNoteStruct(const std::shared_ptr<SNoteInfo>& note, NoteStruct& out) {
    SNoteInfoToNoteStruct(note, out, ScreenDpi());
}

void SNoteInfoToNoteStructLite(const std::shared_ptr<SNoteInfo>& note, NoteStruct& out) {
    if (!note) return;
    out.bRecycled = note->nIsRecycled == 1 ? 1 : 0;
    out.nType = note->nTypeId;
    out.sPosID = note->sPosID;
    out.sTitle = note->sTitle;
    out.sLiterGuid = note->sLiterGuid;
    out.sContent = note->sHtmlContent;
    ParseTimeText(note->sCreateTime, out.tmCreated);
    if (note->sModifyTime.empty())
        out.tmModified = out.tmCreated;
    else
        ParseTimeText(note->sModifyTime, out.tmModified);
    out.nPage = LeadingNumber(note->sLocation);
}

bool InsertNoteEntry(NotePageSets& pages, NoteStruct entry) {
    NoteEntrySet& set = pages[entry.nPage];
    auto rectangleTaken = [&set](const NoteStruct& e) {
        NoteStruct probe;
        probe.rcNote = e.rcNote;
        const auto it = set.lower_bound(probe);
        return it != set.end() && EqualRect(&it->rcNote, &e.rcNote);
    };
    const int step = entry.rcNote.left == 0 ? 1 : -1;
    for (int tries = 0; tries < 10 && rectangleTaken(entry); ++tries) entry.rcNote.left += step;
    return set.insert(std::move(entry)).second;
}

void ConvertNoteRecords(const std::vector<std::shared_ptr<SNoteInfo>>& notes, NoteEntries& out, int dpi) {
    for (const std::shared_ptr<SNoteInfo>& note : notes) {
        if (!note) continue;
        NoteStruct entry;
        ConvertFields(*note, entry);
        NoteItemIndex index;
        if (index.Load(note->sComments)) {
            index.ReadGeometry(note->sPosID, entry, dpi);
            for (const wstring& id : index.Ids()) {
                if (id.empty() || id == note->sPosID) continue;
                NoteStruct linked;
                index.ReadGeometry(id, linked, dpi);
                out.linked.push_back(LinkedNoteObject{linked.rcNote, id, linked.nPage});
                entry.vecLinkedIds.push_back(id);
            }
        }
        const bool recycled = entry.bRecycled != 0;
        const wstring posId = entry.sPosID;
        const int page = entry.nPage;
        InsertNoteEntry(out.pages, std::move(entry));
        if (recycled) out.deleted[posId] = page;
    }
}

// ---- the Note template --------------------------------------------------------------------

void BuildNoteXml(wstring& out, const wstring& type, const wstring& created, const wstring& modified,
                  const wstring& literature, const wstring& position) {
    out.clear();
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (!doc) return;
    IXMLDOMElementPtr note = doc->createElement(L"Note");
    if (!note) return;
    note->setAttribute(L"type", type);
    note->setAttribute(L"CreatedTime", created);
    note->setAttribute(L"LastModifiedTime", modified);
    note->setAttribute(L"ReorganizedTime", L"");
    doc->appendChild(note);
    auto child = [&](const IXMLDOMNodePtr& parent, const wchar_t* name) {
        IXMLDOMElementPtr e = doc->createElement(name);
        if (e) parent->appendChild(e);
        return e;
    };
    child(note, L"Title");
    if (IXMLDOMElementPtr linked = child(note, L"LinkedLiterals")) {
        if (IXMLDOMElementPtr literal = child(linked, L"LinkedLiteral")) {
            literal->setAttribute(L"DOI", literature);
            literal->setAttribute(L"Position", position);
        }
        child(linked, L"Comments");
    }
    for (const wchar_t* name : {L"Content", L"Path", L"Source", L"Importance", L"TextContent"}) child(note, name);
    out = doc->xml();
}
