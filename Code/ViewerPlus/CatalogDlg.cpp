// The catalogue tree dialog: a child dialog (template 105) filled by a tree control that maps
// each item to its entry's page, level and place on the page, and a set of the entries' pages
// for finding the entry nearest to a page.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Header/ViewerPlus/IViewerPlus.h"
#include "Platform/Controls/Afx.h"
#include "Platform/Controls/CommCtrl.h"

namespace {

// Turns a catalogue object read through COM interfaces into a tree, and links the tree's selection
// with the page being read. The dialog only hosts the tree and hands its calls on to it. Create
// has to come before SetCatalog, because the entries are inserted as items of the tree's window. A
// selection in the tree runs through OnSelChanged to the callbacks; SelectPage goes the other way,
// yet raises the same notification, so a flag tells the two apart.
constexpr UINT kCatalogTemplate = 105;
constexpr UINT kTreeId = 1;
constexpr DWORD kTreeStyle = 0x50110027;  // child, visible, tab stop, h-scroll, show-sel-always, lines at root, lines, buttons
constexpr size_t kTitleLimit = 4096;
constexpr wchar_t kEmptyCatalog[] = L"空目录";

struct Entry {
    int page = 0;
    int level = 0;
    // -1 stands for not given; each of the two can be missing on its own.
    int left = -1, top = -1;  // where on the page, when the catalogue says (ICatalogEntryPlace)
};

// A failing call on the catalogue: its code (with the thread's error object) as _com_error.
void Check(HRESULT hr, IUnknown* object, REFIID iid) {
    if (FAILED(hr)) _com_issue_errorex(hr, object, iid);
}

// An interface of an object: null for E_NOINTERFACE, _com_error for another failure.
template <class I>
I* Query(IUnknown* object, REFIID iid) {
    I* face = nullptr;
    const HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&face));
    // Tested before Check so that callers can treat a missing interface as an answer. A face that
    // is returned carries a reference the caller must release.
    if (hr == E_NOINTERFACE) return nullptr;
    Check(hr, object, iid);
    return face;
}

class CTreeCtrlEx : public CTreeCtrl {
public:
    ~CTreeCtrlEx() override { ReleaseCatalog(); }

    // Works without a window and when repeated: the message needs m_hWnd, and ReleaseCatalog
    // clears its pointer.
    void Reset() {
        if (m_hWnd) SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        m_items.clear();
        m_pages.clear();
        ReleaseCatalog();
    }

    // The old entries go first, so even a null catalogue empties the tree before it throws. A
    // failure later on leaves the items inserted so far in place until the next Reset.
    void Fill(IUnknown* catalog) {
        Reset();
        if (!catalog) _com_issue_error(E_POINTER);
        IDispatch* source = Query<IDispatch>(catalog, IID_ICatalogSource);
        if (!source) _com_issue_error(E_POINTER);
        // Takes over the reference from Query without another AddRef. Stored before the calls that
        // can throw, so ReleaseCatalog gives it back in any case.
        m_catalog = source;
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        Check(source->Invoke(DISPID_CATALOG_ENTRIES, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result,
                             nullptr, nullptr),
              source, IID_ICatalogSource);
        // Borrowed from the variant: VariantClear drops that reference, so the list interface has
        // to be queried before the variant is cleared, on the throwing path too.
        IUnknown* listUnknown = (result.vt == VT_UNKNOWN || result.vt == VT_DISPATCH) ? result.punkVal : nullptr;
        if (!listUnknown) {
            VariantClear(&result);
            _com_issue_errorex(E_POINTER, source, IID_ICatalogSource);
        }
        ICatalogEntryList* list = nullptr;
        try {
            list = Query<ICatalogEntryList>(listUnknown, IID_ICatalogEntryList);
        } catch (...) {
            VariantClear(&result);
            throw;
        }
        VariantClear(&result);
        if (!list) _com_issue_errorex(E_POINTER, source, IID_ICatalogEntryList);
        struct Holder {
            IUnknown* p;
            ~Holder() { p->Release(); }
        } holdList{list};

        LONG count = 0;
        Check(list->get_Count(&count), list, IID_ICatalogEntryList);
        if (count <= 0) {
            // This item is not entered in m_items, so selecting it reports page 0.
            HTREEITEM item = Insert(kEmptyCatalog, TVI_ROOT, TVI_LAST);
            SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
            return;
        }
        SendMessage(WM_SETREDRAW, FALSE, 0);
        struct Redraw {
            CTreeCtrlEx* tree;
            ~Redraw() {
                ::SetScrollPos(tree->m_hWnd, SB_HORZ, 0, TRUE);
                tree->SendMessage(WM_SETREDRAW, TRUE, 0);
                tree->Invalidate();
            }
        } redraw{this};
        // The items to show (the first and those of the first two levels), made visible in
        // their order once inserted, so that the tree lays its rows out once per expansion
        // and not once per item.
        std::vector<HTREEITEM> shown;
        // Declared after Redraw and therefore destroyed before it: the branches open while drawing
        // is still off, then the scroll position is reset and the tree painted once. Both also run
        // when an entry throws.
        struct Show {
            CTreeCtrlEx* tree;
            std::vector<HTREEITEM>* items;
            ~Show() {
                for (HTREEITEM item : *items) tree->SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
            }
        } show{this, &shown};
        HTREEITEM reference = nullptr;
        for (LONG i = 0; i < count; ++i) {
            IUnknown* entryUnknown = nullptr;
            Check(list->get_Item(i, &entryUnknown), list, IID_ICatalogEntryList);
            if (!entryUnknown) _com_issue_errorex(E_POINTER, list, IID_ICatalogEntryList);
            Holder holdEntry{entryUnknown};
            ICatalogEntry* entry = Query<ICatalogEntry>(entryUnknown, IID_ICatalogEntry);
            if (!entry) _com_issue_errorex(E_POINTER, entryUnknown, IID_ICatalogEntry);
            Holder holdFace{entry};
            LONG level = 0, page = 0;
            BSTR title = nullptr;
            Check(entry->get_Level(&level), entry, IID_ICatalogEntry);
            Check(entry->get_Title(&title), entry, IID_ICatalogEntry);
            // A null title has length 0 and gives an empty text; a longer one is cut at
            // kTitleLimit characters.
            std::wstring text(title ? title : L"", std::min<size_t>(SysStringLen(title), kTitleLimit));
            SysFreeString(title);
            Check(entry->get_Page(&page), entry, IID_ICatalogEntry);
            LONG left = -1, top = -1;
            if (ICatalogEntryPlace* place = Query<ICatalogEntryPlace>(entryUnknown, IID_ICatalogEntryPlace)) {
                Holder holdPlace{place};
                Check(place->get_Left(&left), place, IID_ICatalogEntryPlace);
                Check(place->get_Top(&top), place, IID_ICatalogEntryPlace);
            }

            HTREEITEM item = nullptr;
            // Entries come in reading order, and only their level places them. Levels 1, 2, 3, 2:
            // the fourth climbs from the 3 to the earlier 2 and becomes its next sibling under the
            // 1. Levels 1, 3: the 3 becomes a direct child of the 1, with no item made for the
            // gap.
            if (!reference) {
                item = Insert(text, TVI_ROOT, TVI_LAST);
            } else {
                // Up from the item before to the nearest one whose level is not above the new
                // one; none such: the new entry goes to the root.
                HTREEITEM at = reference;
                while (at && m_items[at].level > level) at = Parent(at);
                if (!at) item = Insert(text, TVI_ROOT, TVI_LAST);
                else if (m_items[at].level == level) item = Insert(text, Parent(at) ? Parent(at) : TVI_ROOT, at);
                else item = Insert(text, at, TVI_LAST);
            }
            if (!item) _com_issue_error(E_OUTOFMEMORY);
            m_items[item] = Entry{page, level, left < 0 ? -1 : static_cast<int>(left), top < 0 ? -1 : static_cast<int>(top)};
            // Entries sharing a page leave one element here, while m_items keeps them all.
            m_pages.insert(page);
            if (!reference || level < 3) shown.push_back(item);
            reference = item;
        }
    }

    // Takes an entry on the page itself or else on the nearest page, the lower one on a tie. With
    // entries on 4 and 10, page 7 gives 4 (3 away from both), 8 gives 10 and 50 gives 10; page 2
    // lies before the first entry, so the tree only scrolls to its top and the selection stays.
    LRESULT Select(int page) {
        // The selection made here follows the page read: its entry's place is not gone to.
        m_following = true;
        struct Following {
            bool& flag;
            ~Following() { flag = false; }
        } following{m_following};
        int target = page;
        if (!m_pages.empty() && !m_pages.count(page)) {
            auto upper = m_pages.upper_bound(page);
            if (upper == m_pages.begin()) return ShowFirst();
            const int lower = *std::prev(upper);
            target = lower;
            // Widened to long long because the difference of two ints can overflow.
            if (upper != m_pages.end() && static_cast<long long>(*upper) - page < static_cast<long long>(page) - lower)
                target = *upper;
        }
        // The map is ordered by item handle, so among entries on the same page the lowest handle
        // wins, which need not be the topmost row.
        for (const auto& [item, entry] : m_items)
            if (entry.page == target) {
                // The control sends TVN_SELCHANGED before this call returns, so OnSelChanged runs
                // while m_following is set: the page callback is still called, the place callback
                // is not.
                SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
                return SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
            }
        // Reached only when no pages are held; otherwise target is a page from the set and has an
        // item.
        return ShowFirst();
    }

    ECatalogTreeCtrlNotify Reason() const { return eCatalogTreeSelectPage; }
    IViewerPlus::PageCallback m_callback;
    IViewerPlus::PlaceCallback m_placeCallback;

protected:
    DECLARE_MESSAGE_MAP()
    void OnClick(NMHDR*, LRESULT* result) { *result = 0; }
    void OnSelChanged(NMHDR* header, LRESULT* result) {
        *result = 0;
        // Without a catalogue, as after Reset, selection changes are not reported.
        if (!m_catalog) return;
        const auto* tv = reinterpret_cast<const NMTREEVIEWW*>(header);
        const auto it = m_items.find(tv->itemNew.hItem);
        // A copy, so the values outlive a callback that refills or clears the tree. An item not in
        // the map counts as page 0.
        const Entry entry = it == m_items.end() ? Entry{} : it->second;
        if (m_callback) m_callback(static_cast<unsigned int>(entry.page), eCatalogTreeSelectPage);
        // One known coordinate is enough; the other is passed as -1.
        if (m_placeCallback && !m_following && entry.page > 0 && (entry.left >= 0 || entry.top >= 0))
            m_placeCallback(static_cast<unsigned int>(entry.page), entry.left, entry.top);
    }

private:
    HTREEITEM Insert(const std::wstring& text, HTREEITEM parent, HTREEITEM after) {
        TVINSERTSTRUCTW ins{};
        ins.hParent = parent;
        ins.hInsertAfter = after;
        ins.item.mask = TVIF_TEXT;
        // The structure wants a non-const pointer, but inserting only reads the text.
        ins.item.pszText = const_cast<LPWSTR>(text.c_str());
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    }
    // Null for an item at the root, which ends the climb in Fill and makes it insert under
    // TVI_ROOT.
    HTREEITEM Parent(HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
    }
    // Scrolls only; the selection does not change and no callback follows from it.
    LRESULT ShowFirst() {
        HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0));
        return SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(root));
    }
    void ReleaseCatalog() {
        if (m_catalog) m_catalog->Release();
        m_catalog = nullptr;
    }

    std::map<HTREEITEM, Entry> m_items;
    // An owned reference, held from Fill to the next Reset or the destructor.
    IDispatch* m_catalog = nullptr;
    std::set<int> m_pages;
    bool m_following = false;  // inside Select
};

// The control notifies its parent window; the reflected entries bring those messages back to the
// tree's own class.
BEGIN_MESSAGE_MAP(CTreeCtrlEx, CTreeCtrl)
ON_NOTIFY_REFLECT(NM_CLICK, &CTreeCtrlEx::OnClick)
ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, &CTreeCtrlEx::OnSelChanged)
END_MESSAGE_MAP()

class CCatalogDlg : public CDialog, public IViewerPlus {
public:
    CCatalogDlg() : CDialog(kCatalogTemplate) {}
    // The tree's window goes before the dialog that is its parent, while both objects are still
    // whole. The handle checks cover a dialog that was never created.
    ~CCatalogDlg() override {
        m_tree.Reset();
        if (m_tree.m_hWnd) m_tree.DestroyWindow();
        if (m_hWnd) DestroyWindow();
    }

    INT_PTR Create(HWND parent) override {
        // Switches to this module's state, so that the dialog template is looked up in its
        // resources and not in the caller's.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (!CDialog::Create(kCatalogTemplate, CWnd::FromHandle(parent))) return 0;
        const RECT empty{0, 0, 0, 0};
        // Made with an empty rectangle and sized to the client area just below, since a WM_SIZE
        // sent while the dialog was being created found no tree to size.
        if (!m_tree.CreateEx(0, WC_TREEVIEWW, L"", kTreeStyle, empty, this, kTreeId)) return 0;
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        m_tree.MoveWindow(&client, TRUE);
        ShowWindow(SW_SHOW);
        return reinterpret_cast<INT_PTR>(m_hWnd);
    }
    // Errors raised in Fill pass through to the caller as _com_error.
    void SetCatalog(IUnknown* catalog) override { m_tree.Fill(catalog); }
    void SetPageCallback(PageCallback callback) override { m_tree.m_callback = std::move(callback); }
    LRESULT SelectPage(int page) override { return m_tree.Select(page); }
    void Clear() override { m_tree.Reset(); }
    void SetPlaceCallback(PlaceCallback callback) override { m_tree.m_placeCallback = std::move(callback); }

protected:
    DECLARE_MESSAGE_MAP()
    void OnSize(UINT, int cx, int cy) {
        if (!m_tree.m_hWnd) return;
        m_tree.MoveWindow(0, 0, cx, cy, TRUE);
        m_tree.ShowWindow(SW_SHOW);
    }

private:
    CTreeCtrlEx m_tree;
};

BEGIN_MESSAGE_MAP(CCatalogDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

}  // namespace

// No window exists yet: the caller has to call Create. Dropping the last pointer destroys the
// windows too.
std::shared_ptr<IViewerPlus> IViewerPlus::NewObj() { return std::make_shared<CCatalogDlg>(); }
