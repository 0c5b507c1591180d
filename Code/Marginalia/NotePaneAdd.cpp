// The page-note pane and what the user does in the reader: notes made from the pending
// selection (AddNoteFromSelection, AddEditedNote), and the reader's reports of objects it
// added, deleted or changed (OnReaderObjectChanged): comment records of plain objects, pieces
// of a selection, comment objects (area objects with a picture of their area) and knowledge
// points made into notes at once (Code/Marginalia/NotePane.h).
//
// A note is shown only once the data server stored it; a refused or failed add removes the
// selection's objects from the reader and leaves no entry behind; a successful one ends the
// pending selection (its objects belong to the note). Ids from documents are
// compared in code and become a folder name only when they are plain (IsPlainObjectId).

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "Code/Marginalia/NotePane.h"
#include "Code/Marginalia/NoteMessages.h"
#include "Header/Marginalia/PageSnapshot.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Shell.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace {

const wchar_t kSamePosition[] = L"选中的位置已经添加了笔记。";
const wchar_t kSameInBin[] = L"笔记回收站中已存在相同位置的笔记。";
const wchar_t kSameEither[] = L"选中的位置已经添加了笔记或者笔记回收站中已存在相同位置的笔记。";
const wchar_t kNotInUnit[] = L"请先将该文献添加到学习单元后，再进行相应操作。";
const wchar_t kPictureTitle[] = L"图片笔记";
constexpr size_t kTitleLength = 14;

void Log(const wchar_t* function, const std::wstring& text) { LogErrorText(L"NotePaneAdd", function, 0, text); }

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The first element of that name in the document (or below the node).
IXMLDOMNodePtr First(const IXMLDOMNodePtr& node, const wchar_t* name) {
    IXMLDOMNodeListPtr list = node ? node->getElementsByTagName(name) : IXMLDOMNodeListPtr();
    return list && list->length() > 0 ? list->item(0) : IXMLDOMNodePtr();
}
IXMLDOMNodePtr First(const IXMLDOMDocumentPtr& doc, const wchar_t* name) {
    IXMLDOMNodeListPtr list = doc ? doc->getElementsByTagName(name) : IXMLDOMNodeListPtr();
    return list && list->length() > 0 ? list->item(0) : IXMLDOMNodePtr();
}

IXMLDOMDocumentPtr Parse(const std::wstring& xml) {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (!doc || xml.empty() || doc->loadXML(xml) != VARIANT_TRUE) return {};
    return doc;
}

// A 32-bit decimal number, else the fallback.
long Number(const std::wstring& text, long fallback) {
    if (text.empty()) return fallback;
    wchar_t* end = nullptr;
    errno = 0;
    const long long v = std::wcstoll(text.c_str(), &end, 10);
    if (!end || *end || errno || v < INT32_MIN || v > INT32_MAX) return fallback;
    return static_cast<long>(v);
}

// The rectangle of the first two PT children of `item`, in pixels; false unless it has exactly two.
bool RectFromPoints(const IXMLDOMNodePtr& item, int dpi, RECT* rc) {
    IXMLDOMNodeListPtr points = item->getElementsByTagName(L"PT");
    if (!points || points->length() != 2) return false;
    const auto px = [&](const IXMLDOMNodePtr& p, const wchar_t* name, bool* ok) {
        const long v = Number(p->getAttribute(name), LONG_MIN);
        if (v == LONG_MIN) *ok = false;
        return static_cast<LONG>(static_cast<long long>(v) * dpi / 7200);
    };
    bool ok = true;
    RECT r{px(points->item(0), L"x", &ok), px(points->item(0), L"y", &ok), px(points->item(1), L"x", &ok),
           px(points->item(1), L"y", &ok)};
    if (ok) *rc = r;
    return ok;
}

// The rectangle of the item's RC children (part of the note record's geometry), empty when none.
RECT RectFromItems(const std::wstring& xml, const std::wstring& id) {
    NoteStruct geometry;
    ReadItemGeometry(xml, id, geometry, ScreenDpi());
    return geometry.rcNote;
}

bool SameNoCaseText(const std::wstring& a, const wchar_t* b) { return note_pane::SameNoCase(a, b); }

}  // namespace

namespace note_pane {

void ConvertItemColours(std::wstring& xml) {
    if (xml.empty()) return;
    IXMLDOMDocumentPtr doc = Parse(xml);
    if (!doc) return;
    IXMLDOMNodeListPtr items = doc->getElementsByTagName(L"Item");
    for (long i = 0; items && i < items->length(); ++i) {
        IXMLDOMNodePtr item = items->item(i);
        const std::wstring c = item->getAttribute(L"Color");
        // Only the reader's own form: eight hexadecimal digits, "00" first.
        if (c.size() != 8 || c.compare(0, 2, L"00") != 0 ||
            c.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos)
            continue;
        item->setAttribute(L"Color", L"FF" + c.substr(6, 2) + c.substr(4, 2) + c.substr(2, 2));
    }
    if (IXMLDOMNodePtr root = doc->documentElement()) xml = root->xml();
}

bool IsPlainObjectId(const std::wstring& id) {
    if (id.empty() || id.size() > 128) return false;
    for (wchar_t c : id)
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'-' ||
              c == L'_' || c == L'{' || c == L'}'))
            return false;
    return true;
}

std::wstring NoteTitleOf(const std::wstring& text) {
    constexpr size_t kLongest = 32;
    if (text.size() <= kTitleLength) return text;
    // Letters and digits of the Latin script (and its accented letters) make words; Han text
    // and punctuation do not.
    const auto wordChar = [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
    };
    if (!wordChar(text[kTitleLength - 1]) || !wordChar(text[kTitleLength])) return text.substr(0, kTitleLength);
    size_t end = kTitleLength;
    while (end < text.size() && end < kLongest && wordChar(text[end])) ++end;
    if (end == text.size() || !wordChar(text[end])) return text.substr(0, end);
    size_t start = kTitleLength - 1;
    while (start > 0 && wordChar(text[start - 1])) --start;
    size_t before = start;
    while (before > 0 && text[before - 1] == L' ') --before;
    return before > 0 ? text.substr(0, before) : text.substr(0, kTitleLength);
}

}  // namespace note_pane

void CNotePane::ShowNotice(const wchar_t* text) { MessageBoxW(m_hWnd, text, L"提示", MB_OK | MB_ICONINFORMATION); }

void CNotePane::DiscardPending(const std::wstring& lastId, const std::wstring& markedId) {
    for (const auto& [id, piece] : m_pieces) {
        if (m_reader) m_reader.Remove(piece.id, piece.page);
        ReleaseIf(piece.id, lastId, markedId);
    }
    m_pieces.clear();
}

int CNotePane::AddNoteFromSelection(IDispatch* object, const std::wstring& kind, const std::vector<std::wstring>* labels) {
    std::wstring posId;
    if (!AddNoteSteps(object, kind, nullptr, &posId)) return 0;
    return labels ? AddLabels(posId, labels) : 1;
}

int CNotePane::AddEditedNote(std::shared_ptr<SNoteInfo> note, IDispatch* object, const std::wstring& kind,
                             const std::vector<std::wstring>* labels) {
    std::wstring posId;
    SNoteInfo empty;
    if (!AddNoteSteps(object, kind, note ? note.get() : &empty, &posId)) return 0;
    return labels ? AddLabels(posId, labels) : 1;
}

int CNotePane::AddNoteSteps(IDispatch* given, const std::wstring& kind, const SNoteInfo* prepared, std::wstring* posOut) {
    std::wstring lastId, markedId;
    if (m_spLast && m_reader) m_reader.ObjectId(m_spLast, &lastId);
    if (m_spMarked && m_reader) m_reader.ObjectId(m_spMarked, &markedId);
    const int pending = m_pendingSelection;
    m_pendingSelection = 0;
    CComPtr<IDispatch> anchor;  // ours until the object cache takes it
    const auto fail = [&](const wchar_t* why) {
        anchor.Release();
        DiscardPending(lastId, markedId);
        if (why) Log(L"CNotePane::AddNoteSteps", why);
        return 0;
    };

    if (!given || !m_reader) return fail(nullptr);
    anchor.Attach(PaneReader::AsObject(given));
    if (!anchor) return fail(L"the selection is no reader object");
    std::wstring posId;
    if (!m_reader.ObjectId(anchor, &posId) || posId.empty()) return fail(L"the selection has no id");

    if (pending) {
        if (!m_pieces.count(posId)) return fail(nullptr);
        // The anchor: the piece on the greatest page, the first in id order there.
        const note_pane::PendingPiece* best = nullptr;
        for (const auto& [id, piece] : m_pieces)
            if (!best || piece.page > best->page) best = &piece;
        if (best->id != posId) {
            IDispatch* found = FindReaderObject(best->id);
            if (!found) return fail(L"the anchor object is not in the reader");
            anchor = found;
            posId = best->id;
        }
        bool repeated = false;
        for (const auto& [id, piece] : m_pieces) {
            for (const LinkedNoteObject& record : m_entries.linked)
                repeated = repeated || (record.page == piece.page && SameRect(record.rc, piece.rc));
            if (id == posId) continue;
            if (auto set = m_entries.pages.find(piece.page); set != m_entries.pages.end())
                for (const NoteStruct& e : set->second) repeated = repeated || SameRect(e.rcNote, piece.rc);
        }
        if (repeated) {
            fail(nullptr);
            ShowNotice(kSameEither);
            return 0;
        }
    }

    int page = 0;
    m_reader.ObjectPage(anchor, &page);
    RECT bounds{0, 0, 0, 0};
    if (m_reader.ScreenBounds(anchor, &bounds) && !IsRectEmpty(&bounds) && m_hWnd) {
        POINT a{bounds.left, bounds.top}, z{bounds.right, bounds.bottom};
        ScreenToClient(m_hWnd, &a);
        ScreenToClient(m_hWnd, &z);
        bounds = RECT{a.x, a.y, z.x, z.y};
    }

    const auto own = m_pieceItems.find(posId);
    const std::wstring anchorXml = own == m_pieceItems.end() ? L"" : own->second;
    IXMLDOMDocumentPtr anchorDoc = Parse(anchorXml);
    if (!anchorDoc) return fail(anchorXml.empty() ? nullptr : L"the anchor's item does not parse");
    IXMLDOMNodePtr anchorItem = First(anchorDoc, L"Item");
    if (!anchorItem) return fail(L"the anchor's item XML has no Item");
    const std::wstring time = anchorItem->getAttribute(L"Time");

    NoteStruct entry;
    if (auto piece = m_pieces.find(posId); piece != m_pieces.end()) entry.rcNote = piece->second.rc;
    entry.ptAnchor = POINT{bounds.right, bounds.bottom};
    entry.nPage = page;
    entry.sPosID = posId;
    entry.nType = NoteTypeFromName(kind);
    entry.sLiterGuid = m_literature ? m_literature->sLiterGuid : L"";
    entry.sUserName = User();
    for (const auto& [id, piece] : m_pieces)
        if (id != posId) entry.vecLinkedIds.push_back(id);

    NoteEntrySet& set = m_entries.pages[page];
    for (const NoteStruct& e : set)
        if (SameRect(e.rcNote, entry.rcNote)) {
            const bool inBin = m_entries.deleted.count(e.sPosID) > 0;
            fail(nullptr);
            ShowNotice(inBin ? kSameInBin : kSamePosition);
            return 0;
        }
    set.insert(entry);
    const size_t linkedBefore = m_entries.linked.size();
    // Takes back the entry and the linked records of this add.
    const auto undo = [&](const wchar_t* why) {
        auto& s = m_entries.pages[page];
        for (auto it = s.begin(); it != s.end(); ++it)
            if (it->sPosID == posId) {
                s.erase(it);
                break;
            }
        if (s.empty()) m_entries.pages.erase(page);
        m_entries.linked.resize(std::min(m_entries.linked.size(), linkedBefore));
        return fail(why);
    };

    std::wstring packageTemplate;
    m_reader.PackageTemplate(&packageTemplate);
    std::wstring noteXml;
    BuildNoteXml(noteXml, kind, time, time, entry.sLiterGuid, posId);
    IXMLDOMDocumentPtr doc = Parse(noteXml);
    if (!doc) return undo(L"the note XML does not parse");
    IXMLDOMNodePtr note = doc->documentElement();

    for (const auto& [id, piece] : m_pieces)
        if (id != posId) m_entries.linked.push_back(LinkedNoteObject{piece.rc, id, piece.page});

    std::wstring title, content;
    IXMLDOMNodePtr contentNode = First(note, L"Content");
    if ((SameNoCaseText(kind, L"note") || SameNoCaseText(kind, L"knowledgepoint")) && contentNode) {
        IXMLDOMNodePtr textNode = First(note, L"TextContent");
        std::wstring plain;
        if (!prepared) {
            // The text of the last piece of each page, page by page.
            std::map<int, std::wstring> byPage;
            for (const auto& [id, piece] : m_pieces) byPage[piece.page] = id;
            for (const auto& [p, id] : byPage)
                if (auto t = m_pieceTexts.find(id); t != m_pieceTexts.end()) content += t->second;
            for (size_t at; (at = content.find(L"\r\n")) != std::wstring::npos;) content.erase(at, 2);
            title = content.rfind(L"<IMG src=", 0) == 0 ? kPictureTitle : note_pane::NoteTitleOf(content);
            plain = content;
        } else {
            content = prepared->sHtmlContent;
            plain = prepared->sTxtContent;
            title = prepared->sTitle;
        }
        contentNode->appendChild(doc->createCDATASection(content));
        if (textNode) textNode->appendChild(doc->createCDATASection(plain));
        if (IXMLDOMNodePtr titleNode = First(note, L"Title"); titleNode && !title.empty()) titleNode->put_text(title);
    }

    IXMLDOMNodePtr comments = First(note, L"Comments");
    if (!comments) return undo(L"the note XML has no Comments");
    IXMLDOMNodePtr noteItems;
    for (const auto& [id, piece] : m_pieces) {
        auto item = m_pieceItems.find(id);
        IXMLDOMDocumentPtr pieceDoc = item == m_pieceItems.end() ? IXMLDOMDocumentPtr() : Parse(item->second);
        if (!pieceDoc) continue;
        if (!noteItems) {
            IXMLDOMDocumentPtr templ = Parse(packageTemplate);
            IXMLDOMNodePtr package = templ ? First(templ, L"Note-Package") : IXMLDOMNodePtr();
            IXMLDOMNodePtr items = package ? First(package, L"NoteItems") : IXMLDOMNodePtr();
            IXMLDOMNodePtr newPackage = package ? package->cloneNode(false) : doc->createElement(L"Note-Package");
            IXMLDOMNodePtr newItems = items ? items->cloneNode(false) : doc->createElement(L"NoteItems");
            if (!items)
                for (const auto& [name, value] : kDefaultNoteItemsAttributes) newItems->setAttribute(name, value);
            newPackage = comments->appendChild(newPackage);
            noteItems = newPackage ? newPackage->appendChild(newItems) : IXMLDOMNodePtr();
            if (!noteItems) return undo(L"the note package cannot be made");
        }
        IXMLDOMNodeListPtr pieceItems = pieceDoc->getElementsByTagName(L"Item");
        for (long i = 0; pieceItems && i < pieceItems->length(); ++i) noteItems->appendChild(pieceItems->item(i)->cloneNode(true));
    }

    IXMLDOMDocumentPtr outDoc = CreateDOMDocument();
    IXMLDOMNodePtr wrapper = outDoc->createElement(L"New");
    outDoc->appendChild(wrapper);
    wrapper->appendChild(note);
    for (const auto& [id, xml] : m_pieceItems)
        if (IXMLDOMDocumentPtr itemDoc = Parse(xml))
            if (IXMLDOMNodePtr root = itemDoc->documentElement(); root && root->nodeName() == L"Item")
                wrapper->appendChild(root->cloneNode(true));
    *posOut = posId;
    // Only a note the data server stored is shown, once its add notice comes (it may come while
    // the server is still being asked): a replay waits for it.
    if (m_awaitedAdds.insert(posId).second) vemo::platform::window::HoldUiScript();
    if (!SaveNoteXml(wrapper->xml())) {
        if (m_awaitedAdds.erase(posId)) vemo::platform::window::ReleaseUiScript();
        return undo(L"the data server did not store the note");
    }

    for (const NoteStruct& e : m_entries.pages[page])
        if (e.sPosID == posId) {
            // Titles and bodies are no part of an entry's order.
            auto& stored = const_cast<NoteStruct&>(e);
            stored.sTitle = title;
            stored.sContent = content;
        }
    m_objects[posId] = anchor;  // the cache holds it too
    // The pieces are the note's objects now: a later add that fails must not remove them.
    m_pieces.clear();
    m_pieceTexts.clear();
    m_pieceItems.clear();
    m_selected = nullptr;
    m_selectedPos = posId;
    LayoutNotes();
    if (auto it = m_byId.find(posId); it != m_byId.end()) m_selected = it->second;
    if (m_selected) MarkObject(anchor);
    return 1;
}

long CNotePane::KeepCommentRecords(const IXMLDOMDocumentPtr& doc) {
    ISwitchboard& sb = ISwitchboard::Instance();
    IXMLDOMNodeListPtr items = doc->getElementsByTagName(L"Item");
    for (long i = 0; items && i < items->length(); ++i) {
        IXMLDOMNodePtr item = items->item(i);
        const std::wstring id = item->getAttribute(L"id");
        if (id.empty()) continue;
        std::shared_ptr<SNoteInfo> existing;
        if (sb.GetLiteraCommentInfo(existing, m_unit, User(), id, 1, -1) == 0 && existing) continue;
        auto record = std::make_shared<SNoteInfo>();
        record->nTypeId = kNoteTypeCommentRecord;
        record->sComments = item->xml();
        record->sVunGuid = m_unit;
        record->sUserId = User();
        record->sLiterGuid = m_literature ? m_literature->sLiterGuid : L"";
        record->sPosID = id;
        record->nMask = -1;
        if (const int rc = sb.AddNote(record, {}, m_unit, User(), 0); rc != 0) {
            Log(L"CNotePane::KeepCommentRecords", sb.GetLastErrorText() + L" " + std::to_wstring(rc));
            return rc;
        }
    }
    return 0;
}

std::wstring CNotePane::CapturePicture(const std::wstring& posId, int page, const RECT& area) {
    if (!note_pane::IsPlainObjectId(posId)) {
        Log(L"CNotePane::CapturePicture", L"no picture for an object id that is no plain name");
        return L"";
    }
    std::wstring root;
    GetNoteRootPath(root);
    if (root.empty() || !m_literature) return L"";
    const std::wstring guid = NewGuidText();
    if (guid.empty()) return L"";
    const std::wstring folder = root + L"Notes\\" + posId + L"\\Note";
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + guid + L".bmp";
    const int x = std::min(area.left, area.right), y = std::min(area.top, area.bottom);
    const int w = std::abs(area.right - area.left), h = std::abs(area.bottom - area.top);
    if (!RenderPageAreaToBmp(m_literature->sPath, path, page, x, y, w, h))
        Log(L"CNotePane::CapturePicture", L"the picture of the area was not made: " + path);
    return guid;
}

long CNotePane::OnReaderObjectChanged(short action, IDispatch* given) {
    if (!given) return 1;
    if (m_unit == L"TempRead" || m_unit == L"BroswerImport") {
        if (action != 1) ShowNotice(kNotInUnit);
        return 2;
    }
    CComPtr<IDispatch> object;
    object.Attach(PaneReader::AsObject(given));
    if (!object || !m_reader) {
        object.Release();
        Log(L"CNotePane::OnReaderObjectChanged", L"the report names no reader object");
        return 0;
    }
    ISwitchboard& sb = ISwitchboard::Instance();

    int kind = 0;
    m_reader.ObjectKind(object, &kind);
    // A highlight made with its note is a piece of the pending selection as a note object is.
    const bool highlightPiece = kind == pane_reader::kHighlightKind && m_pendingSelection && IsCommentObject(object);
    if (kind == pane_reader::kNoteObjectKind || highlightPiece) {
        if (!m_pendingSelection) return 7;
        note_pane::PendingPiece piece;
        std::wstring text, xml;
        m_reader.ObjectPage(object, &piece.page);
        m_reader.ObjectId(object, &piece.id);
        m_reader.ObjectText(object, &text);
        m_reader.ItemXml(object, &xml);
        note_pane::ConvertItemColours(xml);
        piece.rc = RectFromItems(xml, piece.id);
        m_pieceTexts[piece.id] = text;
        m_pieceItems[piece.id] = xml;
        m_pieces[piece.id] = piece;
        return 0;
    }

    if (action == 1) {
        std::wstring id;
        m_reader.ObjectId(object, &id);
        return sb.DeleteCommentCompletely(m_unit, User(), id);
    }

    std::wstring xml;
    m_reader.ItemXml(object, &xml);
    note_pane::ConvertItemColours(xml);
    IXMLDOMDocumentPtr doc = Parse(xml);
    if (!doc) return 4;
    IXMLDOMNodePtr item = First(doc, L"Item");
    if (!item) return 4;
    const bool isComment = Number(item->getAttribute(L"IsComment"), 0) == 1;
    RECT rc{0, 0, 0, 0};
    const std::wstring itemId = item->getAttribute(L"id");
    if (itemId.empty()) return 5;
    if (isComment && !RectFromPoints(item, ScreenDpi(), &rc)) rc = RectFromItems(xml, itemId);

    if (action == 2) {
        std::shared_ptr<SNoteInfo> record;
        int result = sb.GetLiteraCommentInfo(record, m_unit, User(), itemId, 1, -1);
        if (result == 0 && record) {
            record->sComments = xml;
            result = sb.UpdateNote(record, m_unit, User(), 0);
        }
        return result;
    }
    if (!isComment) return action == 0 ? KeepCommentRecords(doc) : 0;

    int page = 0;
    std::wstring posId, text;
    m_reader.ObjectPage(object, &page);
    m_reader.ObjectId(object, &posId);
    m_reader.ObjectText(object, &text);
    if (PaneReader::IsArea(object)) {
        const std::wstring guid = CapturePicture(posId, page, rc);
        text = guid.empty() ? L"" : L"<IMG src=\"./Note/" + guid + L".bmp\">";
        m_storeText = 0;
    }
    BeginNoteSelection(1);
    m_pieceTexts[posId] = text;
    m_pieceItems[posId] = xml;
    m_pieces[posId] = note_pane::PendingPiece{rc, posId, page};
    if (kind == pane_reader::kKnowledgePointKind) {
        const std::vector<std::wstring> labels{L""};
        if (!AddNoteFromSelection(object, L"KnowledgePoint", &labels)) return 6;
    }
    return 0;
}
