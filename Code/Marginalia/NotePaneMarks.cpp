// The page-note pane and the reader's objects: which objects are note objects, the marking of
// all objects of the current note in the mark colour and giving them their colours back,
// picking an object, removing a note to the note bin and restoring it, the zoom, labels and
// notes stored from note XML (Code/Marginalia/NotePane.h).
//
// The mark colour is 0x81c3ff; a colour saved while an object still had it is saved as
// 0xffff00. Ids from documents are compared in code, never pasted into an XPath text.

#include <algorithm>
#include <cwchar>
#include <map>

#include "Code/Marginalia/NotePane.h"
#include "Code/Marginalia/NotePaneLayout.h"
#include "Code/Marginalia/NoteMessages.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Window/Window.h"

namespace {

// Keeps object colours, page entries and stored notes in step with what is picked, removed or
// restored. A pick enters at OnReaderObjectSelected: MarkObject lets ResetObjColor restore the
// previous note's objects, saves the new object's colour and lets SetObjColor mark the whole note.
// m_spMarked, m_savedColour and m_linkedColours carry that state from one pick to the next and
// belong together. RemoveNote and RestoreNoteEntry change the reader's objects and the page
// entries, then have LayoutNotes rebuild the pane. The XML methods at the end fill a note record
// and store it without touching the layout.
constexpr unsigned kMarkColour = 0x81c3ff;
// Replaces the mark colour wherever an object's own colour is noted down. Were the mark colour
// itself kept, a later reset would paint the object with it and it would still look marked.
constexpr unsigned kMarkedAgainColour = 0xffff00;
// Last argument of GetNoteInfo in ResetObjColor, which reads nothing but sComments from the
// result; the other calls here pass -1.
constexpr int kCommentsBit = 0x80;

// The id of every Item element of `xml`, in document order (none when it does not parse).
std::vector<std::wstring> ItemIds(const std::wstring& xml) {
    std::vector<std::wstring> ids;
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (xml.empty() || doc->loadXML(xml) != VARIANT_TRUE) return ids;
    IXMLDOMNodeListPtr items = doc->getElementsByTagName(L"Item");
    for (long i = 0; items && i < items->length(); ++i) ids.push_back(items->item(i)->getAttribute(L"id"));
    return ids;
}

// The colour (0xRRGGBB) each Item element of `xml` gives its object: "00" and the hexadecimal
// blue, green and red; items without a readable one are left out.
std::map<std::wstring, unsigned> ItemColours(const std::wstring& xml) {
    std::map<std::wstring, unsigned> colours;
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (xml.empty() || doc->loadXML(xml) != VARIANT_TRUE) return colours;
    IXMLDOMNodeListPtr items = doc->getElementsByTagName(L"Item");
    for (long i = 0; items && i < items->length(); ++i) {
        const std::wstring text = items->item(i)->getAttribute(L"Color");
        // Demands exactly eight hexadecimal digits, because wcstoul alone would also take a sign,
        // a 0x prefix or just the leading part of a broken value.
        if (text.size() != 8 || text.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) continue;
        const unsigned bgr = static_cast<unsigned>(std::wcstoul(text.c_str(), nullptr, 16)) & 0xFFFFFF;
        // Swaps the outer bytes: 000000FF becomes 0xFF0000. 00FFC381 becomes 0x81C3FF, the mark
        // colour itself, and is then replaced by 0xFFFF00.
        unsigned rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
        if (rgb == kMarkColour) rgb = kMarkedAgainColour;
        colours.emplace(items->item(i)->getAttribute(L"id"), rgb);
    }
    return colours;
}

// The first Item element of `doc` whose id is `id`.
IXMLDOMNodePtr ItemOf(const IXMLDOMDocumentPtr& doc, const std::wstring& id) {
    IXMLDOMNodeListPtr items = doc->getElementsByTagName(L"Item");
    for (long i = 0; items && i < items->length(); ++i)
        if (items->item(i)->getAttribute(L"id") == id) return items->item(i);
    return {};
}

// A missing child and an empty one both read as empty text, so callers cannot tell them apart.
std::wstring ChildText(const IXMLDOMNodePtr& note, const wchar_t* path) {
    IXMLDOMNodePtr n = note->selectSingleNode(path);
    return n ? n->text() : L"";
}

}  // namespace

int CNotePane::IsCommentObject(IDispatch* object) {
    if (!m_reader || !object) return 0;
    std::wstring xml;
    if (!m_reader.ItemXml(object, &xml)) return 0;
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (xml.empty() || doc->loadXML(xml) != VARIANT_TRUE) return 0;
    IXMLDOMNodePtr item = doc->documentElement();
    if (!item || item->nodeName() != L"Item") return 0;
    const std::wstring flag = item->getAttribute(L"IsComment");
    wchar_t* end = nullptr;
    const long v = std::wcstol(flag.c_str(), &end, 10);
    // The check of end makes the whole value count: 1 and 01 pass, while 1a and an empty flag do
    // not.
    return !flag.empty() && end && *end == 0 && v == 1 ? 1 : 0;
}

bool CNotePane::IsNoteObject(IDispatch* object) {
    int kind = 0;
    // A matching kind settles it without parsing; the object's XML is read only when the kind does
    // not answer the question.
    if (object && m_reader.ObjectKind(object, &kind) && kind == pane_reader::kNoteObjectKind) return true;
    return IsCommentObject(object) == 1;
}

void CNotePane::SetColour(IDispatch* object, unsigned colour, const std::wstring& id) {
    if (m_reader.SetObjectColor(object, colour)) m_coloursSet[id] = colour;
}

void CNotePane::SetObjColor(IDispatch* object) {
    if (!object || !IsNoteObject(object)) return;
    std::wstring posId;
    m_reader.ObjectId(object, &posId);
    ISwitchboard& sb = ISwitchboard::Instance();
    std::shared_ptr<SNoteInfo> note;
    // Cleared before the lookup, so that a failed one cannot leave the former note's colours for
    // the next ResetObjColor.
    m_linkedColours.clear();
    const int rc = sb.GetNoteInfo(note, m_unit, User(), posId, 1, -1);
    if (rc != 0 || !note) {
        LogErrorText(L"NotePane", L"CNotePane::SetObjColor", 1798, sb.GetLastErrorText() + L" " + std::to_wstring(rc));
        SetColour(object, kMarkColour, posId);
        m_reader.Redraw();
        return;
    }
    // The further objects of the note get back the colour their item gives them.
    m_linkedColours = ItemColours(note->sComments);
    for (const std::wstring& id : ItemIds(note->sComments))
        if (!id.empty() && id != posId)
            if (IDispatch* other = FindReaderObject(id)) SetColour(other, kMarkColour, id);
    SetColour(object, kMarkColour, posId);
    m_reader.Redraw();
}

// Undoes SetObjColor. It fetches the marked note again for its list of ids, gives each further
// object its colour from m_linkedColours, or m_savedColour when its item had no readable one, and
// gives the marked object m_savedColour. It neither redraws nor releases m_spMarked; both are left
// to the callers.
void CNotePane::ResetObjColor() {
    if (!m_spMarked) return;
    CComPtr<IDispatch> marked;
    marked.Attach(PaneReader::AsObject(m_spMarked));
    if (!marked) return;
    if (IsNoteObject(marked)) {
        std::wstring posId;
        m_reader.ObjectId(marked, &posId);
        std::shared_ptr<SNoteInfo> note;
        if (ISwitchboard::Instance().GetNoteInfo(note, m_unit, User(), posId, 1, kCommentsBit) == 0 && note) {
            for (const std::wstring& id : ItemIds(note->sComments))
                if (!id.empty() && id != posId)
                    if (IDispatch* other = FindReaderObject(id)) {
                        auto own = m_linkedColours.find(id);
                        SetColour(other, own == m_linkedColours.end() ? m_savedColour : own->second, id);
                    }
            SetColour(marked, m_savedColour, posId);
        }
    }
}

// Resetting has to come first. It needs the old m_spMarked and m_savedColour, and when the same
// note is picked again it puts the object's own colour back before ObjectColor reads it. Read
// while still marked, the colour would be saved as 0xFFFF00.
void CNotePane::MarkObject(IDispatch* object) {
    ResetObjColor();
    m_spMarked = object;
    unsigned colour = 0;
    m_reader.ObjectColor(object, &colour);
    m_savedColour = colour == kMarkColour ? kMarkedAgainColour : colour;
    SetObjColor(object);
}

void CNotePane::OnReaderObjectSelected(IDispatch* picked) {
    SetLastObject(picked);
    CComPtr<IDispatch> object;
    object.Attach(PaneReader::AsObject(picked));
    if (!object) return;
    std::wstring id;
    m_reader.ObjectId(object, &id);
    if (IsNoteObject(object)) {
        MarkObject(object);
        if (m_notify) m_notify(id, eNoteNotifySelected, 1, 0);
        auto it = m_byId.find(id);
        // m_byId holds the notes of the last layout. A note on a page that was not laid out has no
        // item, and then nothing is selected in the pane.
        m_selected = it == m_byId.end() ? nullptr : it->second;
        m_selectedPos = m_selected ? id : L"";
        if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
    } else {
        if (m_notify) m_notify(id, eNoteNotifySelected, 0, 0);
        ResetObjColor();
        // Released after the reset, which still needs it; the redraw is explicit because
        // ResetObjColor does none.
        m_spMarked.Release();
        m_reader.Redraw();
        m_selected = nullptr;
        m_selectedPos.clear();
        if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

// Drops the pane's own references to an object taken out of the reader. The last two ids are
// passed in because the caller reads them before the removal, while the objects can still be
// asked.
void CNotePane::ReleaseIf(const std::wstring& id, const std::wstring& lastId, const std::wstring& markedId) {
    if (id == lastId) m_spLast.Release();
    if (id == markedId) m_spMarked.Release();
    if (auto it = m_objects.find(id); it != m_objects.end()) m_objects.erase(it);
}

int CNotePane::RemoveNote(const std::wstring& posIdGiven, int erase, int deleteStored) {
    if (!m_reader) return 0;
    std::wstring posId = posIdGiven;
    if (posId.empty()) {
        if (!m_selected) return 0;
        posId = m_selected->note.sPosID;
    }
    IDispatch* object = FindReaderObject(posId);
    const bool isNote = object && IsNoteObject(object);
    // The stored note goes first: if that fails, the reader and the page entries are still
    // untouched.
    if (deleteStored && isNote && ISwitchboard::Instance().DelNote(posId, m_unit, User(), 1) != 0) return 0;
    int page = 0;
    // Without an object there is no page to ask for, so the page noted when the note was binned is
    // used; an id not found there either ends the call.
    if (!object || !m_reader.ObjectPage(object, &page)) {
        auto it = m_entries.deleted.find(posId);
        if (it == m_entries.deleted.end()) return 0;
        page = it->second;
    }
    std::wstring lastId, markedId;
    if (m_spLast) m_reader.ObjectId(m_spLast, &lastId);
    if (m_spMarked) m_reader.ObjectId(m_spMarked, &markedId);
    if (!isNote) {
        m_reader.Remove(posId, page);
        ReleaseIf(posId, lastId, markedId);
        return 1;
    }
    auto set = m_entries.pages.find(page);
    if (set == m_entries.pages.end()) return 0;
    auto entry = std::find_if(set->second.begin(), set->second.end(), [&](const NoteStruct& e) { return e.sPosID == posId; });
    if (entry == set->second.end()) return 0;
    m_reader.Remove(posId, page);
    ReleaseIf(posId, lastId, markedId);
    const std::vector<std::wstring> linked = entry->vecLinkedIds;
    for (const std::wstring& id : linked)
        for (const LinkedNoteObject& record : m_entries.linked)
            if (record.id == id) {
                m_reader.Remove(record.id, record.page);
                ReleaseIf(record.id, lastId, markedId);
            }
    // Erasing forgets the entry and its linked records. Otherwise both stay, the entry is flagged
    // so that LayoutNotes passes over it, and its page is noted for a later call.
    if (erase) {
        auto& records = m_entries.linked;
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [&](const LinkedNoteObject& r) {
                                         return std::find(linked.begin(), linked.end(), r.id) != linked.end();
                                     }),
                      records.end());
        set->second.erase(entry);
        m_entries.deleted.erase(posId);
    } else {
        // The flag is no part of an entry's order.
        const_cast<NoteStruct&>(*entry).bRecycled = 1;
        m_entries.deleted[posId] = page;
    }
    // Must happen before LayoutNotes, which copies the id of m_selected back into m_selectedPos
    // and would revive the selection.
    if (m_selectedPos == posId) m_selectedPos.clear();
    if (auto it = m_byId.find(posId); it != m_byId.end() && it->second == m_selected) m_selected = nullptr;
    m_reader.Redraw();
    LayoutNotes();
    return 1;
}

int CNotePane::RestoreNoteEntry(const std::wstring& posId) {
    if (!m_reader || posId.empty()) return 0;
    std::shared_ptr<SNoteInfo> note;
    if (ISwitchboard::Instance().GetNoteInfo(note, m_unit, User(), posId, 1, -1) != 0 || !note) return 0;
    NoteStruct fresh;
    SNoteInfoToNoteStruct(note, fresh, ScreenDpi());
    std::vector<std::wstring> linked;
    for (const std::wstring& id : ItemIds(note->sComments))
        if (!id.empty() && id != posId && std::find(linked.begin(), linked.end(), id) == linked.end()) linked.push_back(id);
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (note->sComments.empty() || doc->loadXML(note->sComments) != VARIANT_TRUE) return 0;
    for (const std::wstring& id : linked)
        if (IXMLDOMNodePtr item = ItemOf(doc, id)) {
            CComPtr<IDispatch> made;
            made.Attach(m_reader.ObjectFromXml(item->xml()));
            if (made) {
                made.Release();
                bool known = false;
                for (const LinkedNoteObject& r : m_entries.linked) known = known || r.id == id;
                if (!known) {
                    NoteStruct geometry;
                    ReadItemGeometry(item->xml(), id, geometry, ScreenDpi());
                    m_entries.linked.push_back(LinkedNoteObject{geometry.rcNote, id, geometry.nPage});
                }
            }
            m_reader.Redraw();
        }
    IXMLDOMNodePtr own = ItemOf(doc, posId);
    if (!own) return 0;
    CComPtr<IDispatch> object;
    object.Attach(m_reader.ObjectFromXml(own->xml()));
    if (!object) return 0;
    m_reader.Redraw();
    int page = fresh.nPage;
    m_reader.ObjectPage(object, &page);
    fresh.sPosID = posId;
    fresh.nPage = page;
    fresh.vecLinkedIds = linked;
    fresh.bRecycled = 0;
    NoteEntrySet& set = m_entries.pages[page];
    // An entry still in the page's set keeps its other fields and takes over just the rectangle,
    // page, flag and links. It is copied, erased and inserted again because a set's elements
    // cannot be freely altered in place, and the loop has to stop there since the erase
    // invalidates the iterator.
    for (auto it = set.begin(); it != set.end(); ++it)
        if (it->sPosID == posId) {
            NoteStruct kept = *it;
            set.erase(it);
            kept.rcNote = fresh.rcNote;
            kept.nPage = page;
            kept.bRecycled = 0;
            kept.vecLinkedIds = linked;
            fresh = kept;
            break;
        }
    if (!InsertNoteEntry(m_entries.pages, fresh)) return 0;
    // Detach passes the reference on to m_objects, so the object outlives the local pointer
    // without a further count.
    m_objects[posId].Attach(object.Detach());
    m_entries.deleted.erase(posId);
    if (page >= m_firstPage && page <= m_lastPage) LayoutNotes();
    return 1;
}

// Sets the zoom on spare items too, because LayoutNotes may hand them out again and sets no zoom
// itself. Only the left and right sides follow the new insets here; top and height stay until
// LayoutNotes works them out at the new scale. Items without a window or a page body are passed
// over.
void CNotePane::ApplyZoom() {
    if (!m_hWnd) return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const note_pane::Insets in = note_pane::InsetsFor(m_zoom);
    const int left = client.left + in.left, right = client.right - in.right;
    std::vector<CNoteItem*> all = m_inUse;
    all.insert(all.end(), m_spare.begin(), m_spare.end());
    for (CNoteItem* item : all) {
        HWND w = item->Window();
        vemo::platform::html::PageView* view = item->View();
        if (!w || !view || !view->Body()) continue;
        RECT rc{};
        GetWindowRect(w, &rc);
        POINT a{rc.left, rc.top}, z{rc.right, rc.bottom};
        ScreenToClient(m_hWnd, &a);
        ScreenToClient(m_hWnd, &z);
        item->SetZoom(note_pane::UsableZoom(m_zoom));
        MoveWindow(w, left, a.y, right - left, z.y - a.y, TRUE);
    }
    LayoutNotes();
}

int CNotePane::AddLabels(const std::wstring& posId, const std::vector<std::wstring>* labels) {
    if (!labels) return 0;
    for (const std::wstring& label : *labels)
        if (!label.empty()) ISwitchboard::Instance().AddLabelByPosID(label, posId, m_unit, User());
    return 1;
}

int CNotePane::SaveNoteXml(const std::wstring& noteXml) {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (noteXml.empty() || doc->loadXML(noteXml) != VARIANT_TRUE) return 0;
    IXMLDOMNodeListPtr notes = doc->getElementsByTagName(L"Note");
    if (!notes || notes->length() == 0) return 0;
    std::shared_ptr<SNoteInfo> note;
    // The null note makes ParseNoteXml create the record, and that method also stores it, so this
    // call does the saving.
    return ParseNoteXml(note, noteXml) ? 1 : 0;
}

// Reads the first Note element and, despite the name, also stores the result. A record passed in
// is reused: fields with an optional source, such as the content when m_storeContent is off or the
// position when there is no LinkedLiteral, keep what the caller put there.
int CNotePane::ParseNoteXml(std::shared_ptr<SNoteInfo>& note, const std::wstring& noteXml) {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (noteXml.empty() || doc->loadXML(noteXml) != VARIANT_TRUE) return 0;
    IXMLDOMNodeListPtr notes = doc->getElementsByTagName(L"Note");
    if (!notes || notes->length() == 0) return 0;
    const IXMLDOMNodePtr e = notes->item(0);
    if (!note) note = std::make_shared<SNoteInfo>();
    const int type = NoteTypeFromName(e->getAttribute(L"type"));
    note->nTypeId = type ? type : -1;
    note->sCreateTime = e->getAttribute(L"CreatedTime");
    note->sModifyTime = e->getAttribute(L"LastModifiedTime");
    note->nIsRecycled = e->getAttribute(L"status") == L"deleted" ? 1 : 0;
    note->sTitle = ChildText(e, L"Title");
    if (m_storeContent) note->sHtmlContent = ChildText(e, L"Content");
    if (IXMLDOMNodePtr link = e->selectSingleNode(L"LinkedLiterals/LinkedLiteral")) {
        note->sLiterGuid = link->getAttribute(L"DOI");
        note->sPosID = link->getAttribute(L"Position");
    }
    IXMLDOMNodePtr comments = e->selectSingleNode(L"LinkedLiterals/Comments");
    // Kept as markup and not as text, since ItemIds and ItemColours parse it again later.
    note->sComments = comments ? comments->xml() : L"";
    note->sNotePath = ChildText(e, L"Path");
    note->sNoteSource = ChildText(e, L"Source");
    // A missing or non-numeric importance reads as 0.
    note->nImportance = static_cast<int>(std::wcstol(ChildText(e, L"Importance").c_str(), nullptr, 10));
    if (m_storeText) note->sTxtContent = ChildText(e, L"TextContent");
    note->sLocation = NextLocationNumber();
    note->nIsCompiled = 0;
    note->sKnowledgeId = m_literature ? m_literature->sKnowledgeID : L"";
    note->nIsPublic = 3;
    note->sVunGuid = m_unit;
    note->nMask = -1;
    // A note the data server did not store is not shown (its notice never comes).
    return ISwitchboard::Instance().AddNote(note, {}, m_unit, User(), 1) == 0 ? 1 : 0;
}
