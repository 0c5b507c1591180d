#pragma once
// The document reader as the page-note pane reaches it: the calls by dispatch id on the
// reader's automation object, the operations of its object collection, of its reader objects
// and of their shape interfaces, and the wrapper the pane makes them through. A reader control
// that hosts the pane offers every call below with these meanings (Code/DocReader checks its
// ids against this list when it is built).
//
// Arguments are positional (automation passes them last first); "out" arguments are VT_BYREF
// integers. Coordinates: page rectangles in the reader's document pixels (the vertical scroll
// position in the same unit), object boxes in screen pixels, item geometry in 1/7200 inch.
// Colours are reader colour values 0xRRGGBB.
//
// PaneReader makes each call and answers false (or null, or an empty text) when the reader
// refuses it, after logging the refusal once per call kind for the life of the wrapper
// (Common/Log, level 0, with the call's name and the status as "%s" arguments). It keeps a
// reference on the reader; objects it answers carry a reference the caller owns.

#include <initializer_list>
#include <set>
#include <string>

#include "Header/Marginalia/MarginaliaExport.h"
#include "Platform/Base/Geometry.h"
#include "Platform/Com/ComPtr.h"
#include "Platform/Com/Dispatch.h"

namespace pane_reader {

// {A4AE5C7B-CB98-4B19-81E9-2FA172A72F5A}: the reader's automation interface.
inline constexpr IID kReaderIid = {0xA4AE5C7B, 0xCB98, 0x4B19, {0x81, 0xE9, 0x2F, 0xA1, 0x72, 0xA7, 0x2F, 0x5A}};
// {4D9ED452-F7AE-4762-A915-0CAC1C2E3E2A}: the object collection.
inline constexpr IID kCollectionIid = {0x4D9ED452, 0xF7AE, 0x4762, {0xA9, 0x15, 0x0C, 0xAC, 0x1C, 0x2E, 0x3E, 0x2A}};
// {4DD175C4-81BB-49CC-B669-41854C43FE68}: a reader object.
inline constexpr IID kObjectIid = {0x4DD175C4, 0x81BB, 0x49CC, {0xB6, 0x69, 0x41, 0x85, 0x4C, 0x43, 0xFE, 0x68}};
// The three shape interfaces of reader objects, in the order the pane asks for them:
// {F5397024-A00B-4D10-A624-645359327691} text marks, {02E61AF7-7776-4D4F-B80F-F3BCE4DC7690}
// areas, {B517D499-649F-4730-BF07-1362F7EEE2D1} lines and curves.
inline constexpr IID kShapeIids[3] = {
    {0xF5397024, 0xA00B, 0x4D10, {0xA6, 0x24, 0x64, 0x53, 0x59, 0x32, 0x76, 0x91}},
    {0x02E61AF7, 0x7776, 0x4D4F, {0xB8, 0x0F, 0xF3, 0xBC, 0xE4, 0xDC, 0x76, 0x90}},
    {0xB517D499, 0x649F, 0x4730, {0xBF, 0x07, 0x13, 0x62, 0xF7, 0xEE, 0x2D, 0x1D}},
};

// Calls on the reader.
enum EReaderCall : DISPID {
    kCurrentPage = 8,        // -> int: the page shown now
    kShownPages = 12,        // out first, out last: the pages visible now
    kScrollPos = 20,         // 1 -> int: the vertical scroll position
    kObjects = 28,           // -> the object collection
    kScrollToObject = 32,    // object: scrolls it into view
    kRedraw = 35,            //          redraws the view
    kPackageTemplate = 39,   // null, "0", "", 19 -> text: the objects as a note package
    kItemXml = 45,           // object -> text: its `Item` element (RC/PT children in 1/7200 inch)
    kRemoveObject = 47,      // id, page -> bool: removes the object of the id from that page
    kPageMode = 49,          // -> int: 1 several pages are shown, 4 one page; others: neither
    kSelectObject = 69,      // object, true, false: the object becomes the selected one
    kPageRect = 221,         // page, out left, out right, out top, out bottom (document pixels)
    kObjectFromXml = 246,    // item XML -> the object it describes, made (again) when missing
};

// Operations of the collection and of the objects (property gets; put for the colour).
enum EObjectCall : DISPID {
    kCollectionCount = 1,  // -> int
    kCollectionItem = 2,   // index from 0 -> object
    kObjectPage = 1,       // -> int
    kObjectKind = 2,       // -> int: 19 a note object
    kObjectId = 3,         // -> text: the position id of the note the object belongs to
    kObjectColor = 4,      // -> 0xRRGGBB; put sets it
    kObjectText = 5,       // -> text: the text the object marks (empty for areas and drawings)
    kShapeBounds = 11,     // out left, out right, out top, out bottom: screen pixels (empty: not shown)
};

inline constexpr int kNoteObjectKind = 19;
// Kinds of the objects the reader reports as it makes them: a piece of a selection made for a
// note (one on each page the selection covers) is a note object (19), or a commented highlight
// (1) when the highlight command made the note; a knowledge point is 9.
inline constexpr int kKnowledgePointKind = 9;
inline constexpr int kHighlightKind = 1;

}  // namespace pane_reader

class MARGINALIA_API PaneReader {
public:
    PaneReader() = default;
    ~PaneReader();
    PaneReader(const PaneReader&) = delete;
    PaneReader& operator=(const PaneReader&) = delete;

    // Takes the object's reader interface; false (no reader kept) when it offers none.
    bool Attach(IDispatch* object);
    void Reset();
    explicit operator bool() const { return m_spReader.p != nullptr; }
    IDispatch* Get() const { return m_spReader; }

    bool CurrentPage(int* page);
    bool ShownPages(int* first, int* last);
    bool ScrollPos(int* y);
    bool PageRect(int page, RECT* rc);
    // The collection, with a reference the caller owns.
    IDispatch* Objects();
    bool ScrollTo(IDispatch* object);
    void Redraw();
    bool PackageTemplate(std::wstring* xml);
    bool ItemXml(IDispatch* object, std::wstring* xml);
    bool Remove(const std::wstring& id, int page);
    int PageMode();
    bool Select(IDispatch* object);
    IDispatch* ObjectFromXml(const std::wstring& xml);

    // The collection's count and items.
    bool Count(IDispatch* collection, int* count);
    IDispatch* Item(IDispatch* collection, int index);
    // An object's own interface (reference owned by the caller), null when it offers none.
    static IDispatch* AsObject(IDispatch* object);
    bool ObjectPage(IDispatch* object, int* page);
    bool ObjectKind(IDispatch* object, int* kind);
    bool ObjectId(IDispatch* object, std::wstring* id);
    bool ObjectColor(IDispatch* object, unsigned* color);
    bool SetObjectColor(IDispatch* object, unsigned color);
    bool ObjectText(IDispatch* object, std::wstring* text);
    // Whether the object is an area (it offers the second shape interface).
    static bool IsArea(IDispatch* object);
    // The box through the first shape interface the object offers; false when it offers none.
    bool ScreenBounds(IDispatch* object, RECT* rc);

    // Any other call on the reader, for its host (a refusal logged once as "host call N").
    bool CallReader(DISPID id, WORD flags, std::initializer_list<VARIANT> args, VARIANT* result = nullptr);

    // Calls that were refused, by kind (for tests and the benchmark).
    const std::set<std::string>& Refused() const { return m_refused; }

private:
    bool Call(IDispatch* target, DISPID id, WORD flags, std::initializer_list<VARIANT> args, VARIANT* result,
              const char* name);
    CComPtr<IDispatch> m_spReader;
    std::set<std::string> m_refused;
};
