#pragma once
// The note record as the note windows hold it, and the XML a note carries.
//
// NoteStruct is the working copy of one note (built from the shared SNoteInfo). Entries
// order by the annotation rectangle's bottom, top, left and right edges, then by position
// id, so that two notes with one rectangle, or several notes without geometry, are distinct
// entries of a page's set.
//
// Item XML: the reader's annotation `Item` (attributes id, Page, IsComment, further ones kept),
// with child elements `RC` (l, t, r, b) and/or `PT` (x, y) in 1/7200 inch. A coordinate is
// v * DPI / 7200 pixels, truncated toward zero, DPI being the screen's LOGPIXELSX (read once,
// 96 without a screen). A coordinate that is no 32-bit decimal number leaves the rectangle
// empty. Ids are compared in code, never pasted into an XPath.
//
// Note package (a note's comments): Comments / Note-Package / NoteItems / Item..., the
// Note-Package and NoteItems attributes copied from the literature's package, else FileID and
// the seven defaults of kDefaultNoteItemsAttributes. The old form held `Comment` elements
// naming items kept in the reading record's mark_pos; SplitLiteratureMarks moves them.
//
// Everything runs on the calling thread; the data calls block it.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Header/Marginalia/MarginaliaExport.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Base/Geometry.h"
#include "Platform/Base/WinTypes.h"
#include "Platform/System/OleDateTime.h"
#include "Platform/Xml/XmlDom.h"

class ISwitchboard;

struct MARGINALIA_API NoteStruct {
    RECT rcNote{0, 0, 0, 0};      // the annotation area on its page, in screen pixels
    POINT ptAnchor{0, 0};         // set by the pane's layout
    int nPage = 0;
    IXMLDOMNodePtr spNoteNode;    // the note's `Note` element in a note-set document (shared)
    int bRecycled = 0;            // 1: the note lies in the note bin
    std::wstring sPosID;          // the anchoring item's id: the note's key in the windows
    std::wstring sTitle;
    std::wstring sContent;        // HTML
    std::wstring sLiterGuid;
    std::wstring sUserName;
    int nType = 0;
    COleDateTime tmModified;
    COleDateTime tmCreated;
    std::vector<std::wstring> vecLinkedIds;  // the note's further item ids

    bool operator<(const NoteStruct& other) const;
};

// One page's notes in NoteStruct order.
using NoteEntrySet = std::set<NoteStruct>;
using NotePageSets = std::map<int, NoteEntrySet>;

// A further reader object of a note (not its anchor).
struct LinkedNoteObject {
    RECT rc{0, 0, 0, 0};
    std::wstring id;
    int page = 0;
};

// Note types: 1 "KnowledgePoint", 2 "Note", 3 "Question", 4 "Impression"; 10 comment records.
inline constexpr int kNoteTypeCommentRecord = 10;
// The name of 1 to 4, "" for any other number.
MARGINALIA_API std::wstring NoteTypeName(int type);
// 1 to 4 for the four names in any letter case, else 0.
MARGINALIA_API int NoteTypeFromName(const std::wstring& name);

// "%Y-%m-%d %H:%M:%S"; "Invalid DateTime" for an invalid value, "" for a null one.
MARGINALIA_API std::wstring FormatTimeText(const COleDateTime& time);
// Up to six numbers (year, month, day, hour, minute, second) separated by runs of '-', ' ' and
// ':'; missing ones are 0, each read up to its first non-digit. Fields that form no date and
// time (years 100-9999) make `out` invalid.
MARGINALIA_API void ParseTimeText(const std::wstring& text, COleDateTime& out);

// The screen's horizontal DPI, read once per process (96 without a screen).
MARGINALIA_API int ScreenDpi();

// The package (or item) XML of `xml`, parsed once, with the geometry of each item id.
class MARGINALIA_API NoteItemIndex {
public:
    NoteItemIndex();
    ~NoteItemIndex();
    NoteItemIndex(NoteItemIndex&&) noexcept;
    NoteItemIndex& operator=(NoteItemIndex&&) noexcept;

    // False (index empty) when the text does not parse.
    bool Load(const std::wstring& xml);
    bool Loaded() const;
    // ReadItemGeometry of one id: sets rcNote (from the RC elements, else exactly two PT),
    // sPosID and, when an item of the id has a Page, nPage. Nothing when not loaded.
    void ReadGeometry(const std::wstring& posId, NoteStruct& out, int dpi) const;
    // The ids of every Item, then of every Comment (an element without id gives "").
    const std::set<std::wstring>& Ids() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The geometry of item `posId` in `xml` (package or item XML) at the screen's DPI; `out`
// untouched when the text does not parse.
MARGINALIA_API void ReadItemGeometry(const std::wstring& xml, const std::wstring& posId, NoteStruct& out);
MARGINALIA_API void ReadItemGeometry(const std::wstring& xml, const std::wstring& posId, NoteStruct& out, int dpi);
// Adds the ids of every Item and every Comment of `xml`; nothing when it does not parse.
MARGINALIA_API void CollectItemIds(std::set<std::wstring>& ids, const std::wstring& xml);

// The full conversion: type, recycled flag (non-zero), keys, title, content (NormaliseParagraphs
// of the HTML, else the plain text), times (an empty modification time is the creation time)
// and the geometry of the note's own item. An empty pointer leaves `out` as it is.
MARGINALIA_API void SNoteInfoToNoteStruct(const std::shared_ptr<SNoteInfo>& note, NoteStruct& out);
MARGINALIA_API void SNoteInfoToNoteStruct(const std::shared_ptr<SNoteInfo>& note, NoteStruct& out, int dpi);
// The light one: recycled only for flag 1, content unchanged, page from the location text;
// the rectangle and user untouched.
MARGINALIA_API void SNoteInfoToNoteStructLite(const std::shared_ptr<SNoteInfo>& note, NoteStruct& out);

// Puts `entry` into its page's set. An entry whose rectangle another one already has moves
// its left edge by one (up when it was 0, else down) and tries again, up to ten times; after
// that it goes in as it then stands (its position id tells it apart). False only when an
// entry with the same rectangle and position id is already there.
MARGINALIA_API bool InsertNoteEntry(NotePageSets& pages, NoteStruct entry);

// What the note windows hold after loading a literature's notes.
struct MARGINALIA_API NoteEntries {
    NotePageSets pages;
    std::vector<LinkedNoteObject> linked;       // further objects of the notes, in load order
    std::map<std::wstring, int> deleted;        // position id -> page of entries in the note bin
};

// Converts the records in order: each comments text is parsed once for the note's own item,
// its further items (LinkedNoteObject, vecLinkedIds) and the entry's page; then InsertNoteEntry.
MARGINALIA_API void ConvertNoteRecords(const std::vector<std::shared_ptr<SNoteInfo>>& notes, NoteEntries& out,
                                       int dpi);

// The seven NoteItems attributes of a new package, in order.
MARGINALIA_API extern const std::pair<const wchar_t*, const wchar_t*> kDefaultNoteItemsAttributes[7];

// Moves the annotations of every old-form note among `notes` (all of one literature in one
// unit) into the note: each note's package gets the mark_pos items its Comment elements name
// (the Note-Package and NoteItems attributes of mark_pos, else FileID = fileId and the
// defaults), and only the items no note names (old-form ids, new-form item ids, position ids)
// become comment records (type 10) unless one exists. mark_pos is emptied only once every
// note update and every comment-record add succeeded; any failure leaves it as it was, so the
// next load migrates what is left. An empty `reading` is read for the first old-form note.
// Returns 0, or the code of the first failed request. New-form notes cause no request.
MARGINALIA_API int SplitLiteratureMarks(ISwitchboard& sb, const std::vector<std::shared_ptr<SNoteInfo>>& notes,
                                        std::shared_ptr<SLiteratureRelate>& reading, const std::wstring& fileId,
                                        const std::wstring& user);

// The loading of the page-note pane: the literature, its reading record, its notes and note
// items, the migration above (the literature's DOI as file id), then ConvertNoteRecords.
// Returns 0, or the code of the failed request (what was converted before stays in `out`).
MARGINALIA_API int LoadLiteratureNotes(ISwitchboard& sb, const std::wstring& unit, const std::wstring& literature,
                                       const std::wstring& user, NoteEntries& out, int dpi);

// The `Note` template: <Note type CreatedTime LastModifiedTime ReorganizedTime=""> with Title,
// LinkedLiterals (LinkedLiteral DOI Position, Comments), Content, Path, Source, Importance and
// TextContent, without an XML declaration.
MARGINALIA_API void BuildNoteXml(std::wstring& out, const std::wstring& type, const std::wstring& created,
                                 const std::wstring& modified, const std::wstring& literature,
                                 const std::wstring& position);
