#pragma once
// Catalogue objects for the test host and the benchmark: a catalogue, its entry list and its
// entries over a vector of lines (level, page, title), answering the three interfaces the
// catalogue tree reads, and a line with a place also ICatalogEntryPlace. The list may claim
// more entries than it has (asking for those fails with E_INVALIDARG).

#include <string>
#include <vector>

#include "Header/ViewerPlus/IViewerPlus.h"
#include "Platform/Com/DispatchObject.h"

namespace viewerplus_testing {

struct Line {
    LONG level = 0, page = 0;
    std::wstring title;
    bool placed = false;  // the entry answers ICatalogEntryPlace with these
    LONG left = -1, top = -1;
};

// A dispatch object answering one interface besides IUnknown and IDispatch.
template <class I>
using Object = vemo::platform::com::DispatchObject<I>;

class EntryObject final : public Object<ICatalogEntryPlace> {
public:
    explicit EntryObject(Line line) : DispatchObject(IID_ICatalogEntry), m_line(std::move(line)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (ppv && m_line.placed && IsEqualIID(riid, IID_ICatalogEntryPlace)) {
            *ppv = static_cast<ICatalogEntryPlace*>(this);
            AddRef();
            return S_OK;
        }
        return DispatchObject::QueryInterface(riid, ppv);
    }
    HRESULT get_Left(LONG* left) override { return *left = m_line.left, S_OK; }
    HRESULT get_Top(LONG* top) override { return *top = m_line.top, S_OK; }
    HRESULT get_Page(LONG* page) override { return *page = m_line.page, S_OK; }
    HRESULT get_Level(LONG* level) override { return *level = m_line.level, S_OK; }
    HRESULT get_Title(BSTR* title) override {
        *title = SysAllocStringLen(m_line.title.data(), static_cast<UINT>(m_line.title.size()));
        return S_OK;
    }

private:
    Line m_line;
};

class ListObject final : public Object<ICatalogEntryList> {
public:
    ListObject(const std::vector<Line>* lines, LONG lie) : DispatchObject(IID_ICatalogEntryList), m_lines(lines), m_lie(lie) {}
    HRESULT get_Count(LONG* count) override { return *count = static_cast<LONG>(m_lines->size()) + m_lie, S_OK; }
    HRESULT get_Item(LONG index, IUnknown** entry) override {
        *entry = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= m_lines->size()) return E_INVALIDARG;
        *entry = static_cast<ICatalogEntry*>(new EntryObject((*m_lines)[static_cast<size_t>(index)]));
        return S_OK;
    }

private:
    const std::vector<Line>* m_lines;
    LONG m_lie;
};

class CatalogObject final : public Object<IDispatch> {
public:
    CatalogObject(const std::vector<Line>* lines, LONG lie) : DispatchObject(IID_ICatalogSource), m_lines(lines), m_lie(lie) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id != DISPID_CATALOG_ENTRIES || !result) return DISP_E_MEMBERNOTFOUND;
        VariantInit(result);
        result->vt = VT_UNKNOWN;
        result->punkVal = static_cast<ICatalogEntryList*>(new ListObject(m_lines, m_lie));
        return S_OK;
    }

private:
    const std::vector<Line>* m_lines;
    LONG m_lie;
};

}  // namespace viewerplus_testing
