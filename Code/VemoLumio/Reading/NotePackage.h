#pragma once
// The annotation XML of notes and the note package that carries a record's stored marks to
// the reader.
//
// An annotation item is an element `Item` (attributes id, Type, Color, IsComment, and what
// the reader adds). A note's annotation XML (SNoteInfo::sComments; its annotation id is
// sPosID) is read as the levels Comments / Note-Package / NoteItems / Comment / Item, each
// level optional; a comment record (type 10) holds one `Item` as its root.
//
// The package: a root `Note-Package` with the attributes of the first parsable note's
// `Note-Package` in their order (else FileID = the record's DOI), one `NoteItems` with the
// attributes of that note's `NoteItems` in their order (else the seven defaults of
// kDefaultNoteItems), and every item of every note, in list order and document order, copied
// whole after NormalizeAnnotationXml; an item of Type "NotationText" (any case) becomes a
// "Highlight" with IsComment "1". No parsable note gives an empty document (""), which the
// reader refuses.
//
// Annotation XML comes from web sync: it is parsed by the platform's DOM (no DTD, no entity
// beyond the five predefined ones), and a note that does not parse contributes nothing.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Header/Records/SharedRecords.h"
#include "Platform/Windows.h"

struct IDispatch;

namespace View {

// The NoteItems attributes of a package whose first note has none, in this order.
extern const std::pair<const wchar_t*, const wchar_t*> kDefaultNoteItems[7];

// Every `Item` (document order): a Type equal, letter case ignored, to "UnderLine",
// "HighLight", "Line", "Rectangle", "Curve" or "Ellipse" takes that spelling ("Underline",
// "Highlight", ...), any other is kept; a Color of exactly eight hexadecimal digits that does
// not begin with "00" (alpha, red, green, blue) becomes "00" + blue + green + red; other
// values are kept. The text becomes the document's XML. False (text untouched) for an empty
// text or one that does not parse.
bool NormalizeAnnotationXml(std::wstring& xml);

struct SNotePackage {
    std::wstring xml;                     // the package document, "" when no note parsed
    std::set<std::wstring> noteIds;       // annotation ids (sPosID) of the notes of the first list
    size_t items = 0;                     // items in the package
};

// Merges the notes of the lists, in order (the notes, the note items, the comments of a
// record); only the first list's annotation ids are gathered.
SNotePackage MergeNotePackage(const std::vector<const std::vector<std::shared_ptr<SNoteInfo>>*>& lists,
                              const std::wstring& doi);

// The text in a new file of the user's temporary folder, made for this call alone (never an
// existing file or a link), readable and writable by its owner only; "" when it cannot be
// made. The caller deletes it.
std::wstring WritePrivateTempFile(const std::string& bytes);

// Whether the reader's XML of the annotation (call 45) has a root `Item` whose IsComment
// reads as the number 1.
bool IsCommentAnnotation(IDispatch* reader, IDispatch* annotation);
// The two steps of it: the item XML (call 45; "" when the reader gives none) and the test of
// a text (false for one that does not parse).
std::wstring AnnotationItemXml(IDispatch* reader, IDispatch* annotation);
bool ItemXmlIsComment(const std::wstring& xml);

// The annotation's id and kind as the reader's annotation object gives them.
std::wstring AnnotationId(IDispatch* annotation);
int AnnotationKind(IDispatch* annotation);
int AnnotationInteger(IDispatch* annotation);
// A list object of the reader: its count, and its item from 0 (a reference the caller
// releases; null outside the list).
int ReaderListCount(IDispatch* list);
IDispatch* ReaderListItem(IDispatch* list, int index);

}  // namespace View
