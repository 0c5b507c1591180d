#pragma once
// The document reader control as its hosts reach it: its class (hosted in a window of class
// "AtlAxWin140" whose text is the CLSID), its dispatch interface called by dispatch id, and
// its events (a dispinterface whose sinks are advised through AtlAdvise).
//
// The control draws PDF pages (through the reader engine's image codec, with its background
// settings), keeps zoom (1.0 = 100 %, 96 pixels an inch), layout, current page, tool and
// selection, and raises the events below. Arguments are positional; "out" arguments are
// VT_BYREF variants. Page numbers count from 1; every call refuses a page outside the
// document.

#include "Platform/Com/Dispatch.h"

// {78e87acb-656e-4257-961d-3fadbe77a626}
inline constexpr CLSID CLSID_DocReader = {0x78e87acb, 0x656e, 0x4257, {0x96, 0x1d, 0x3f, 0xad, 0xbe, 0x77, 0xa6, 0x26}};
inline constexpr wchar_t kDocReaderClsidText[] = L"{78e87acb-656e-4257-961d-3fadbe77a626}";
// {A4AE5C7B-CB98-4B19-81E9-2FA172A72F5A}
inline constexpr IID IID_IDocReader = {0xA4AE5C7B, 0xCB98, 0x4B19, {0x81, 0xE9, 0x2F, 0xA1, 0x72, 0xA7, 0x2F, 0x5A}};
// {D5486D14-87AC-4733-A092-791779920655}
inline constexpr IID DIID_IDocReaderEvents = {0xD5486D14, 0x87AC, 0x4733, {0xA0, 0x92, 0x79, 0x17, 0x79, 0x92, 0x06, 0x55}};
// {0F293662-B5FB-4482-8F9D-D99BF4F0235E}, version 1.0
inline constexpr GUID LIBID_DocReader = {0x0F293662, 0xB5FB, 0x4482, {0x8F, 0x9D, 0xD9, 0x9B, 0xF4, 0xF0, 0x23, 0x5E}};
// {4DD175C4-81BB-49CC-B669-41854C43FE68}: annotation objects
inline constexpr IID IID_IDocAnnotation = {0x4DD175C4, 0x81BB, 0x49CC, {0xB6, 0x69, 0x41, 0x85, 0x4C, 0x43, 0xFE, 0x68}};
// {4D9ED452-F7AE-4762-A915-0CAC1C2E3E2A}: the list of every annotation (kReaderAnnotations)
inline constexpr IID IID_IDocAnnotationList = {0x4D9ED452, 0xF7AE, 0x4762, {0xA9, 0x15, 0x0C, 0xAC, 0x1C, 0x2E, 0x3E, 0x2A}};
// {E705C69B-AFC3-48F5-BABD-BCB836C24A04}: the result of kReaderSearchText
inline constexpr IID IID_IDocSearchResult = {0xE705C69B, 0xAFC3, 0x48F5, {0xBA, 0xBD, 0xBC, 0xB8, 0x36, 0xC2, 0x4A, 0x04}};
// The shapes of annotations, each offering kAnnotationScreenBounds: text marks (highlight,
// underline) {F5397024-A00B-4D10-A624-645359327691}, areas (rectangle, ellipse)
// {02E61AF7-7776-4D4F-B80F-F3BCE4DC7690}, lines and curves {B517D499-649F-4730-BF07-1362F7EEE2D1}.
inline constexpr IID IID_IDocTextShape = {0xF5397024, 0xA00B, 0x4D10, {0xA6, 0x24, 0x64, 0x53, 0x59, 0x32, 0x76, 0x91}};
inline constexpr IID IID_IDocAreaShape = {0x02E61AF7, 0x7776, 0x4D4F, {0xB8, 0x0F, 0xF3, 0xBC, 0xE4, 0xDC, 0x76, 0x90}};
inline constexpr IID IID_IDocLineShape = {0xB517D499, 0x649F, 0x4730, {0xBF, 0x07, 0x13, 0x62, 0xF7, 0xEE, 0x2D, 0x1D}};

// Calls and properties.
enum EDocReaderDispId : DISPID {
    kReaderOpen = 1,            // path -> bool
    kReaderClose = 2,
    kReaderPageCount = 3,       // -> int
    kReaderPageSize = 4,        // page, out w, out h (1/7200 inch) -> bool
    kReaderGoToPage = 5,        // page, 0 -> bool
    kReaderSetZoom = 6,         // mode, float: the factor (mode kReaderZoomFitWidth: the widest page, or
                                //    spread, fits across; kReaderZoomFitPage: and the tallest page fits down)
    kReaderSetLayout = 7,       // layout (1 continuous, 2 facing, 3 continuous facing, 4 single); others refused
    kReaderCurrentPage = 8,     // -> int
    kReaderOutline = 10,        // -> the outline's entry list (IUnknown answering IID_ICatalogEntryList of
                                //    Header/ViewerPlus/IViewerPlus.h; an entry's page is where it leads, 0 for none), empty without a document
    kReaderObjectAt = 11,       // x, y (the control's pixels), out page under the point (0 none) -> the annotation there or null
    kReaderShownPages = 12,     // out first, out last: the pages the window shows now
    kReaderTool = 13,           // property int
    kReaderPageWindow = 14,     // -> int: the layout (1 continuous, 2 facing, 3 continuous facing, 4 single); put sets it
    kReaderOpened = 17,         // property int
    kReaderViewExtents = 18,    // out left, top, right, bottom of the view in document pixels
    kReaderScrollTo = 19,       // 1 (vertical) or 0 (horizontal), position: scrolls there, kept in range
    kReaderScrollPos = 20,      // 1 (vertical) or 0 (horizontal) -> int; put (which, position) scrolls there, kept in range
    kReaderPageRect = 21,       // page, out left, top, right, bottom in the control's pixels -> bool
    kReaderZoom = 22,           // property float
    kReaderBookmark = 23,       // page (0 the current one), out bookmark object -> bool
    kReaderCopy = 24,           // copies the selected text, or the selected picture (CF_DIB); fails without a selection
    kReaderPageText = 25,       // -> the text recognised in the selected picture, else in the current page
    kReaderAnnotations = 28,    // -> list of every annotation, by page
    kReaderSearchText = 30,     // keyword[, VT_BYREF|VT_I4 running flag] -> the search's result object
                                //    (IID_IDocSearchResult; no hits without a document). Any thread: it reads
                                //    the file on its own and stops at the next page once the flag reads 0.
    kReaderShowSearchHit = 31,  // index (from 0) of the last search's hits -> bool: turns to its page and marks it there
    kReaderScrollToAnnotation = 32,  // annotation: turns to its page and scrolls it into the window
    kReaderOption = 34,         // name, value -> bool
    kReaderRedraw = 35,
    kReaderNoteLists = 37,      // -> list of the note lists (objects of kNoteList*)
    kReaderLastNoteList = 38,   // note list object (or its index): new annotations go into it -> bool
    kReaderNotePackage = 39,    // (null, "0", "", 19) -> the annotations as a note package: Note-Package with
                                //    the attributes read, each note list a NoteItems with its attributes and items
    kReaderLoadNotes = 44,      // package path, 1, null, 1, 1 -> bool (Code/DocReader/Annotations.h)
    kReaderAnnotationXml = 45,  // annotation -> its Item element (with RC or PT children in 1/7200 inch), or null
                                //    for one the document lacks
    kReaderMarkSelection = 46,  // 1 highlight or 2 underline, colour (COLORREF, -1 the default) -> the new annotation
                                //    (the first page's) or null; one annotation on each page of the selection.
                                //    kReaderMarkNotePieces: the note pieces of the selection (kind 19), or
                                //    kReaderMarkKnowledgePoint: knowledge points (kind 9), or
                                //    kReaderMarkHighlightNote: highlights that carry a note (commented,
                                //    kind 1), one on each page, -> the last page's
    kReaderRemoveAnnotation = 47,  // id, integer -> bool
    kReaderLayoutNow = 49,      // -> int: the layout in force (as kReaderPageWindow gives it)
    kReaderFocusFlag = 56,      // false
    kReaderSelectedAnnotation = 60,  // -> the selected annotation or null
    kReaderSelection = 62,      // -> the text selection (kSelection* properties) or null without one
    kReaderPrint = 63,          // [path] -> bool: prints the document: into the PDF file at the path given, else
                                //    on the printer, pages and copies the print dialog gives (false when cancelled);
                                //    the pages as vectors, at their own size when the engine's "EnableStrictScale"
                                //    is set, else fitted to the paper
    kReaderMarkCurrent = 69,    // annotation, -1, 0 -> bool: it becomes the selected one
    kReaderOwnMenu = 110,       // property bool
    kReaderPen = 134,           // property bool: a rectangle drawn while it is on is a comment rectangle
    kReaderCache = 159,         // sizes, count, folder, ...
    kReaderPageDocRect = 221,   // page, out left, right, top, bottom in document pixels (kReaderScrollPos's unit)
    kReaderAnnotationFromXml = 246,  // Item element -> its annotation, added unless its id is there; null when it
                                     //    describes none on a page of the document
    kReaderSelectWords = 247,   // first page, first word, last page, last word -> bool: selects as a drag with
                                //    the text tool from the first word's start to the last word's end would (the
                                //    first place of each word on its page), raising the selection event and,
                                //    when the last page is laid out, the button release at the word's end
    kReaderGoToPlace = 248,     // page, left, top (1/7200 inch from the page's top-left corner; -1 leaves that
                                //    direction as kReaderGoToPage has it) -> bool: turns to the page with the point
                                //    at the window's top-left, as far as the scroll range allows
};

// The marks of kReaderMarkSelection made for notes.
inline constexpr int kReaderMarkNotePieces = 3, kReaderMarkKnowledgePoint = 4, kReaderMarkHighlightNote = 5;

// The zoom modes of kReaderSetZoom in which the control computes the zoom itself.
inline constexpr int kReaderZoomFitWidth = 2, kReaderZoomFitPage = 3;

// Properties of the objects the calls give (property gets; the list item takes an index from 0).
// An annotation object answers for the mark of its id as the control holds it now (colour,
// box); page, kind and id are those it had when the object was made.
enum EDocReaderObjectDispId : DISPID {
    kAnnotationInteger = 1,  // int: the annotation's page
    kAnnotationKind = 2,     // int: 1 highlight, 2 underline, 3 line, 4 rectangle, 5 curve, 6 ellipse, 19 note
                             //    (any with a comment but a comment rectangle, 4, and a knowledge point, 9)
    kAnnotationId = 3,       // text
    kAnnotationColor = 4,    // 0xRRGGBB; put sets it (the view repaints)
    kAnnotationText = 5,     // text: the marked text (highlight, underline), else empty
    kAnnotationScreenBounds = 11,  // out left, right, top, bottom: the box on the screen (empty off the laid-out pages)
    kListCount = 1,          // int
    kListItem = 2,           // index -> object
    kNoteListGuid = 3,       // text: a note list's Guid (with kListCount and kListItem over its annotations)
    kBookmarkPage = 1,       // int
    kBookmarkTitle = 2,      // text: the page's first line of text
    kSearchHitCount = 1,     // int: the hits of a search result
    kSearchHitPage = 2,      // index -> int: the hit's page
    kSearchHitText = 3,      // index -> text: the hit's surroundings, the word between "<H>" and "</H>"
    kSelectionText = 1,      // text: the selected text, lines and pages joined by "\r\n"
    kSelectionFirstPage = 2, // int: the selection's first page
    kSelectionLastPage = 3,  // int: its last page
};

// Events.
enum EDocReaderEventId : DISPID {
    kReaderEventMouseMove = 1,       // x, y
    kReaderEventClick = 2,           // x, y, button (1 left, 2 right)
    kReaderEventMouseUp = 3,         // x, y
    kReaderEventScrolled = 4,        // vertical position
    kReaderEventAnnotation = 5,      // kind (0 made), annotation
    kReaderEventSelection = 6,       // kind (0 none, 1 text, 2 picture, 3 annotation)
    kReaderEventZoomChanged = 7,     // flag: 0 the user zoomed in the reader (its zoom tools 12 and 13)
    kReaderEventPageChanged = 8,     // page
    kReaderEventWheel = 9,           // wheel delta (120 a notch, positive away from the user): raised
                                     //    before the reader scrolls; a page turned meanwhile takes the scroll's place
    kReaderEventAnnotationChosen = 12,  // annotation (clicked)
    kReaderEventZoomPercent = 15,    // percent: the zoom after any change, integer part of zoom x 100
    kReaderEventDisplayChanged = 18,
};

namespace docreader {

// Registers the control's class in the process (done when the library loads; hosts call it
// so that the library is linked and loaded). True.
__attribute__((visibility("default"))) bool RegisterReaderControl();

}  // namespace docreader
