// Loading a literature's notes, and moving the annotations of the earlier form (all items in
// the reading record's mark_pos, each note naming its own with `Comment` elements) into the
// notes (Code/Marginalia/NoteRecord.h).

#include <map>
#include <set>

#include "Code/Marginalia/NoteRecord.h"
#include "Header/Switchboard/ISwitchboard.h"

const std::pair<const wchar_t*, const wchar_t*> kDefaultNoteItemsAttributes[7] = {
    {L"Author", L"Default"},  {L"Guid", L"70C27FCA-B64F-4076-B3D4-FF893F048B06"},
    {L"TextEncode1", L"Unicode"}, {L"ReadOnly", L"False"}, {L"IsImport", L"True"}, {L"Version", L"1.0"},
    {L"Unit", L"PointsM"}};

namespace {

using std::wstring;

constexpr int kCommentsBit = 0x80;
constexpr int kMarkPosBit = 0x20;

// A note still in the earlier form: the ids its Comment elements name.
struct OldFormNote {
    std::shared_ptr<SNoteInfo> note;
    std::set<wstring> ids;
};

// The ids of the note's Comment elements, when it has any.
bool OldFormIds(const SNoteInfo& note, std::set<wstring>& ids) {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (note.sComments.empty() || doc->loadXML(note.sComments) != VARIANT_TRUE) return false;
    IXMLDOMNodeListPtr comments = doc->getElementsByTagName(L"Comment");
    if (!comments || comments->length() == 0) return false;
    for (long i = 0; i < comments->length(); ++i) ids.insert(comments->item(i)->getAttribute(L"id"));
    return true;
}

IXMLDOMNodePtr FirstElement(const IXMLDOMDocumentPtr& doc, const wchar_t* name) {
    IXMLDOMNodeListPtr list = doc->getElementsByTagName(name);
    return list && list->length() > 0 ? list->item(0) : IXMLDOMNodePtr();
}

bool CopyAttributes(const IXMLDOMNodePtr& from, const IXMLDOMNodePtr& to) {
    IXMLDOMNamedNodeMapPtr attributes = from ? from->attributes() : IXMLDOMNamedNodeMapPtr();
    if (!attributes || attributes->length() == 0) return false;
    for (long i = 0; i < attributes->length(); ++i) {
        const IXMLDOMNodePtr a = attributes->item(i);
        to->setAttribute(a->nodeName(), a->nodeValue());
    }
    return true;
}

// The new package of one note: its items of `marks` (copies, in id order) under the
// Note-Package and NoteItems of `marks`. Empty when an element could not be made.
wstring BuildPackage(const IXMLDOMDocumentPtr& marks, const std::map<wstring, IXMLDOMNodePtr>& itemsById,
                     const std::set<wstring>& ids, const wstring& fileId) {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    IXMLDOMElementPtr comments = doc->createElement(L"Comments");
    IXMLDOMElementPtr package = doc->createElement(L"Note-Package");
    IXMLDOMElementPtr noteItems = doc->createElement(L"NoteItems");
    if (!comments || !package || !noteItems) return wstring();
    doc->appendChild(comments);
    comments->appendChild(package);
    if (!CopyAttributes(FirstElement(marks, L"Note-Package"), package)) package->setAttribute(L"FileID", fileId);
    package->appendChild(noteItems);
    if (!CopyAttributes(FirstElement(marks, L"NoteItems"), noteItems))
        for (const auto& [name, value] : kDefaultNoteItemsAttributes) noteItems->setAttribute(name, value);
    for (const wstring& id : ids) {
        const auto it = itemsById.find(id);
        if (it == itemsById.end()) continue;
        IXMLDOMNodePtr copy = it->second->cloneNode(true);
        if (!copy || !noteItems->appendChild(copy)) return wstring();
    }
    return doc->xml();
}

// Migrates the old-form notes of one literature (all of `group`).
int MigrateLiterature(ISwitchboard& sb, const std::vector<OldFormNote>& group,
                      const std::vector<std::shared_ptr<SNoteInfo>>& all, std::shared_ptr<SLiteratureRelate>& reading,
                      const wstring& fileId, const wstring& user) {
    const SNoteInfo& first = *group.front().note;
    const wstring unit = first.sVunGuid;
    if (!reading || (!reading->sLiterGuid.empty() && reading->sLiterGuid != first.sLiterGuid)) {
        std::shared_ptr<SLiteratureRelate> read;
        if (const int rc = sb.GetLiteratureAppendix(read, unit, user, first.sLiterGuid, -1); rc != 0 || !read)
            return rc != 0 ? rc : SWB_ERR_CLIENT_UNKNOWN;
        reading = read;
    }
    IXMLDOMDocumentPtr marks = CreateDOMDocument();
    if (reading->sMarkPos.empty() || marks->loadXML(reading->sMarkPos) != VARIANT_TRUE) return 0;

    // The first item of each id, and every item in document order.
    std::map<wstring, IXMLDOMNodePtr> itemsById;
    std::vector<IXMLDOMNodePtr> items;
    if (IXMLDOMNodeListPtr list = marks->getElementsByTagName(L"Item"))
        for (long i = 0; i < list->length(); ++i) {
            items.push_back(list->item(i));
            itemsById.emplace(items.back()->getAttribute(L"id"), items.back());
        }

    // Every package is built before anything is written.
    std::vector<wstring> packages;
    for (const OldFormNote& old : group) {
        packages.push_back(BuildPackage(marks, itemsById, old.ids, fileId));
        if (packages.back().empty()) return SWB_ERR_CLIENT_UNKNOWN;
    }

    // What some note of the literature names: old-form ids, new-form item ids, anchors.
    std::set<wstring> named;
    for (const OldFormNote& old : group) named.insert(old.ids.begin(), old.ids.end());
    for (const std::shared_ptr<SNoteInfo>& note : all) {
        if (!note || note->sLiterGuid != first.sLiterGuid || note->sVunGuid != unit) continue;
        named.insert(note->sPosID);
        CollectItemIds(named, note->sComments);
    }

    for (size_t i = 0; i < group.size(); ++i) {
        auto update = std::make_shared<SNoteInfo>(*group[i].note);
        update->sComments = packages[i];
        update->nMask = kCommentsBit;
        if (const int rc = sb.UpdateNote(update, unit, user, 0); rc != 0) return rc;
        group[i].note->sComments = packages[i];
    }

    for (const IXMLDOMNodePtr& item : items) {
        const wstring id = item->getAttribute(L"id");
        // An item without id can be found by no note or reader call: it is not kept.
        if (id.empty() || named.count(id)) continue;
        std::shared_ptr<SNoteInfo> existing;
        if (sb.GetLiteraCommentInfo(existing, unit, user, id, 1, -1) == 0) continue;
        auto comment = std::make_shared<SNoteInfo>();
        comment->nTypeId = kNoteTypeCommentRecord;
        comment->sComments = item->xml();
        comment->sVunGuid = unit;
        comment->sUserId = user;
        comment->sLiterGuid = first.sLiterGuid;
        comment->sPosID = id;
        comment->nMask = -1;
        if (const int rc = sb.AddNote(comment, {}, unit, user, 0); rc != 0) return rc;
        named.insert(id);
    }

    auto cleared = std::make_shared<SLiteratureRelate>(*reading);
    cleared->sMarkPos.clear();
    cleared->nMask = kMarkPosBit;
    if (const int rc = sb.UpdateLiteratureAppendix(cleared, unit, user, L"", 1); rc != 0) return rc;
    reading->sMarkPos.clear();
    return 0;
}

}  // namespace

int SplitLiteratureMarks(ISwitchboard& sb, const std::vector<std::shared_ptr<SNoteInfo>>& notes,
                         std::shared_ptr<SLiteratureRelate>& reading, const wstring& fileId, const wstring& user) {
    // Old-form notes by unit and literature, in list order.
    std::map<std::pair<wstring, wstring>, std::vector<OldFormNote>> groups;
    std::vector<std::pair<wstring, wstring>> order;
    for (const std::shared_ptr<SNoteInfo>& note : notes) {
        if (!note || note->sLiterGuid.empty()) continue;
        OldFormNote old{note, {}};
        if (!OldFormIds(*note, old.ids)) continue;
        const auto key = std::make_pair(note->sVunGuid, note->sLiterGuid);
        if (!groups.count(key)) order.push_back(key);
        groups[key].push_back(std::move(old));
    }
    int result = 0;
    for (const auto& key : order) {
        const int rc = MigrateLiterature(sb, groups[key], notes, reading, fileId, user);
        if (rc != 0 && result == 0) result = rc;
    }
    return result;
}

int LoadLiteratureNotes(ISwitchboard& sb, const wstring& unit, const wstring& literature, const wstring& user,
                        NoteEntries& out, int dpi) {
    std::shared_ptr<SLiteratureInfo> record;
    if (const int rc = sb.GetLiteratureInfo(record, unit, user, literature, -1, -1); rc != 0 || !record)
        return rc != 0 ? rc : SWB_ERR_CLIENT_UNKNOWN;
    std::shared_ptr<SLiteratureRelate> reading;
    if (const int rc = sb.GetLiteratureAppendix(reading, unit, user, record->sLiterGuid, -1); rc != 0 || !reading)
        return rc != 0 ? rc : SWB_ERR_CLIENT_UNKNOWN;
    RecordList<SNoteInfo> notes;
    if (const int rc = sb.GetNoteInfoByLiterGuid(notes, unit, user, literature, -1); rc != 0) return rc;
    RecordList<SNoteInfo> items;
    sb.GetNoteItemsOfLiterature(items, unit, user, literature, -1);
    notes.insert(notes.end(), items.begin(), items.end());
    // A failed migration leaves mark_pos for the next load; the notes are shown all the same.
    SplitLiteratureMarks(sb, notes, reading, record->sDOI, user);
    ConvertNoteRecords(notes, out, dpi);
    return 0;
}
