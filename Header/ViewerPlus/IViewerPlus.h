#pragma once
// The catalogue tree of the ViewerPlus library: a child dialog showing a document's catalogue
// (its table of contents) as a tree that follows the page being read and reports the page of
// the entry the user chooses.
//
// The catalogue object is reached only through the three interfaces below (the document
// reader's catalogue offers them). Every failing call on them throws _com_error with its code
// out of SetCatalog; the entries inserted before the failure stay in the tree. All calls run
// on the thread of the windows.

#include <functional>
#include <memory>

#include "Platform/Com/ComSupport.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Window/WindowTypes.h"

#if defined(VIEWERPLUS_BUILDING)
#define VIEWERPLUS_API __attribute__((visibility("default")))
#else
#define VIEWERPLUS_API
#endif

// {A4AE5C7B-CB98-4B19-81E9-2FA172A72F5A}: the catalogue; its dispatch id 10 (a method without
// arguments) gives the entry list as an IUnknown.
inline constexpr IID IID_ICatalogSource = {0xA4AE5C7B, 0xCB98, 0x4B19, {0x81, 0xE9, 0x2F, 0xA1, 0x72, 0xA7, 0x2F, 0x5A}};
inline constexpr DISPID DISPID_CATALOG_ENTRIES = 10;
// {397AB28C-5618-4BAD-A6E5-87ACB2A4ACC0}
inline constexpr IID IID_ICatalogEntryList = {0x397AB28C, 0x5618, 0x4BAD, {0xA6, 0xE5, 0x87, 0xAC, 0xB2, 0xA4, 0xAC, 0xC0}};
// {3C0F32FE-723D-4007-8BFB-25F7D339A029}
inline constexpr IID IID_ICatalogEntry = {0x3C0F32FE, 0x723D, 0x4007, {0x8B, 0xFB, 0x25, 0xF7, 0xD3, 0x39, 0xA0, 0x29}};

struct ICatalogEntryList : IDispatch {
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IUnknown** entry) = 0;  // from 0
};
struct ICatalogEntry : IDispatch {
    virtual HRESULT get_Page(LONG* page) = 0;
    virtual HRESULT get_Level(LONG* level) = 0;
    virtual HRESULT get_Title(BSTR* title) = 0;
};
// {6F3B8E2A-94C1-4D57-A0E3-51B7C2D9F846}: an entry that also says where on its page it leads
// (an entry may lack it: it leads to the page alone). Left and top in 1/7200 inch from the
// page's top-left corner as shown, -1 for one the entry does not give.
inline constexpr IID IID_ICatalogEntryPlace = {0x6F3B8E2A, 0x94C1, 0x4D57, {0xA0, 0xE3, 0x51, 0xB7, 0xC2, 0xD9, 0xF8, 0x46}};
struct ICatalogEntryPlace : ICatalogEntry {
    virtual HRESULT get_Left(LONG* left) = 0;
    virtual HRESULT get_Top(LONG* top) = 0;
};

// Why the tree calls the page callback: an entry was chosen in the catalogue tree.
enum ECatalogTreeCtrlNotify { eCatalogTreeSelectPage = 1 };

class VIEWERPLUS_API IViewerPlus {
public:
    using PageCallback = std::function<int(unsigned int page, ECatalogTreeCtrlNotify reason)>;
    // The page and the place on it (ICatalogEntryPlace's units, -1 for none given) of an entry
    // the user chose.
    using PlaceCallback = std::function<int(unsigned int page, int left, int top)>;

    // A new catalogue dialog, not yet made (no parent).
    static std::shared_ptr<IViewerPlus> NewObj();

    IViewerPlus() = default;
    IViewerPlus(const IViewerPlus&) = default;
    IViewerPlus& operator=(const IViewerPlus&) = default;
    virtual ~IViewerPlus() = default;

    // Makes the dialog as a child of `parent` with its tree (control id 1) and shows it; the
    // dialog's window handle, 0 when it cannot be made.
    virtual INT_PTR Create(HWND parent) = 0;
    // Fills the tree from the catalogue (cleared first); "空目录" for an empty catalogue.
    virtual void SetCatalog(IUnknown* catalog) = 0;
    virtual void SetPageCallback(PageCallback callback) = 0;
    // Selects and shows the entry for the page (the nearest entry's, the lower one of two
    // equally near; nothing for a page before every entry): the last tree message's result.
    virtual LRESULT SelectPage(int page) = 0;
    // Empties the tree and lets the catalogue go; the callbacks stay.
    virtual void Clear() = 0;
    // Called after the page callback when the user chose an entry that says where on its page
    // it leads (not for a selection SelectPage makes: the page read stays where it is).
    virtual void SetPlaceCallback(PlaceCallback callback) = 0;
};
