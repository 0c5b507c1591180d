// The reading view's in-text search and the reports of its side panes.
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Reading/NotePackage.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Header/DocReader/DocReaderIds.h"

namespace View {

namespace com = vemo::platform::com;

namespace {

constexpr UINT kCmdSearchResults = 32970;
// Pane kinds count from 1, and kind k owns bit k - 1 of m_nPaneMask, so kind 3 has the mask 1 << 2
// = 4. The same kind picks entry 2 of the command table in OnSidePaneClosed, 32970, which must
// stay equal to kCmdSearchResults.
constexpr int kSearchPaneKind = 3, kSearchPaneBit = 1 << (kSearchPaneKind - 1);
constexpr wchar_t kNoDocument[] = L"当前全文没有打开，无法进行文内搜索。";
constexpr wchar_t kNoKeyword[] = L"请输入检索词再进行文内搜索。";
constexpr wchar_t kNothingFound[] = L"已完成对文献的搜索。未找到搜索项。";

// The result object's value of hit i by dispatch id; false when it cannot be read.
bool HitValue(IDispatch* result, DISPID id, int index, VARIANT* value) {
    VARIANT arg = com::IntVariant(index);
    DISPPARAMS p{&arg, nullptr, 1, 0};
    VariantInit(value);
    // Both flags are passed so that the id is answered whether the object offers it as a method or
    // as a property with an index.
    return SUCCEEDED(result->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &p, value, nullptr, nullptr));
}

void RemoveMarks(std::wstring& text) {
    for (const wchar_t* mark : {L"<H>", L"</H>"}) {
        const size_t n = std::char_traits<wchar_t>::length(mark);
        // The search restarts at the beginning after each erase, so a mark that forms when its
        // neighbours close up goes too: "<<H>H>" becomes "<H>" and then "".
        for (size_t at; (at = text.find(mark)) != std::wstring::npos;) text.erase(at, n);
    }
}

}  // namespace

// Returns 0 only when no document is open; an empty keyword and a search without hits both return
// 1.
int CViewLiterature::SearchInText(const std::wstring& keyword) {
    if (!m_bOpened) {
        MessageBoxW(m_hWnd, kNoDocument, L"提示", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (keyword.empty()) {
        MessageBoxW(m_hWnd, kNoKeyword, L"提示", MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    // The former result is dropped before its pointer is passed out to be filled. Otherwise its
    // reference would be lost, or a search that sets nothing would list the old hits under the new
    // keyword.
    if (m_spSearchResult) {
        m_spSearchResult->Release();
        m_spSearchResult = nullptr;
    }
    m_sSearchKeyword = keyword;
    CollectOperation(82, keyword);
    {
        // The block ends the dialog's life before a message box or the results pane comes up.
        CProgressDlg progress;
        progress.SearchInDocument(&m_spSearchResult, eProgressSearch, m_spReader, keyword,
                                  m_spLiterature ? m_spLiterature->sPath : L"", m_hWnd);
    }
    std::vector<std::shared_ptr<SSearchHit>> hits;
    // A second reference, for reading the hits only, released below; m_spSearchResult keeps its
    // own until the next search.
    IDispatch* result = nullptr;
    if (!m_spSearchResult ||
        FAILED(m_spSearchResult->QueryInterface(IID_IDocSearchResult, reinterpret_cast<void**>(&result))) || !result) {
        // The hits stay empty here, and the pane is still given that empty list with the new
        // keyword.
        MessageBoxW(m_hWnd, kNothingFound, nullptr, MB_OK | MB_ICONINFORMATION);
    } else {
        VARIANT v;
        VariantInit(&v);
        LONG count = 0;
        if (com::GetProperty(result, kSearchHitCount, &v)) com::ArgInt(v, &count);
        VariantClear(&v);
        // A negative count becomes 0 before the cast to size_t, where -1 would ask reserve for an
        // enormous size; kMaxSearchHits bounds the other end.
        const int n = std::min<int>(std::max<LONG>(count, 0), kMaxSearchHits);
        hits.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            VARIANT page, text;
            LONG p = 0;
            auto hit = std::make_shared<SSearchHit>();
            // A hit whose page or text cannot be read is left out; the others keep their
            // index in the result, which picking them hands back.
            const bool ok = HitValue(result, kSearchHitPage, i, &page) && com::ArgInt(page, &p) &&
                            HitValue(result, kSearchHitText, i, &text) && com::ArgText(text, &hit->text);
            VariantClear(&page);
            VariantClear(&text);
            if (!ok) continue;
            RemoveMarks(hit->text);
            hit->page = static_cast<int>(p);
            // If hit 1 of three cannot be read, the list holds the indexes 0 and 2, so a place in
            // the list is not an index in the result.
            hit->index = i;
            hits.push_back(std::move(hit));
        }
        result->Release();
    }
    if (m_spSidePanes) m_spSidePanes->ShowSearchResults(keyword, hits);
    // The pane is opened only when its bit is not set yet and the side panes have a window; a pane
    // already showing just gets the new list.
    if (!(m_nPaneMask & kSearchPaneBit) && m_spSidePanes && m_spSidePanes->GetHwnd()) {
        ShowSidePane(kCmdSearchResults, true);
        SetCommandChecked(kCmdSearchResults, true);
    }
    return 1;
}

// Event 1 is a picked hit, with its index in the result as the value; event 0 is the closed pane,
// whose value is not used.
int CViewLiterature::OnSearchResultNotify(int event, int value) {
    if (event == 1 && m_spReader) {
        Call(kReaderShowSearchHit, {com::IntVariant(value)});
        // The page is asked of the reader after the jump, since the value names a hit and not a
        // page; anything below 1 counts as page 1.
        OnPageChanged(std::max(1, IntCall(kReaderCurrentPage)));
        SyncScrollPos();
    } else if (event == 0) {
        OnSidePaneClosed(kSearchPaneKind);
    }
    return 1;
}

// The kind must be 1 to 4, as kind - 1 indexes the command table; the callers here pass 3 and 4.
void CViewLiterature::OnSidePaneClosed(int kind) {
    if (!m_spSidePanes || !m_spSidePanes->GetHwnd() || !m_bOpened) return;
    // The tab is gone already: the pane command's state, check mark and the owner follow.
    static constexpr UINT kCommands[4] = {32836, 32845, 32970, 32838};
    ShowSidePane(kCommands[kind - 1], false);
    SetCommandChecked(kCommands[kind - 1], false);
    RECT rc{};
    if (m_hWnd && GetClientRect(m_hWnd, &rc)) Relayout(rc.right, rc.bottom);
}

// The annotation comes back with a reference the caller must release, or null when no id matches.
// The search stops at the first match.
IDispatch* CViewLiterature::FindAnnotation(const std::wstring& id) {
    VARIANT r;
    VariantInit(&r);
    Call(kReaderAnnotations, {}, &r);
    IDispatch* list = com::ArgObject(r);
    IDispatch* found = nullptr;
    const int n = ReaderListCount(list);
    for (int i = 0; i < n && !found; ++i) {
        IDispatch* a = ReaderListItem(list, i);
        if (a && AnnotationId(a) == id) found = a;
        else if (a) a->Release();
    }
    // Cleared only after the loop, because the list being walked comes from this variant.
    VariantClear(&r);
    return found;
}

int CViewLiterature::OnNoteSetsNotify(const std::wstring& id, int comment, int event) {
    // Kept for every event, even one that is then ignored: id "a1", comment 0 and event 2 give
    // "a1,0,2".
    m_lastNoteSetsNotify = id + L"," + std::to_wstring(comment) + L"," + std::to_wstring(event);
    if (event == 1) {
        OnSidePaneClosed(4);
        return 1;
    }
    if (!m_bOpened || !m_spReader) return 1;
    IDispatch* annotation = FindAnnotation(id);
    if (!annotation) return 1;
    // Made current before the event is looked at, because the delete command below works on the
    // current annotation. An event other than 1, 2 or 3 does no more than this.
    TakeCurrentAnnotation(annotation);
    if (event == 2) {
        Call(kReaderScrollToAnnotation, {com::LentObjectVariant(annotation)});
        OnPageChanged(std::max(1, IntCall(kReaderCurrentPage)));
        SyncScrollPos();
    } else if (event == 3) {
        OnCopyCmd(32900);  // the reading view's delete of the current annotation
        // The row goes once the reader no longer holds the annotation.
        if (IDispatch* still = FindAnnotation(id)) still->Release();
        else if (m_spSidePanes) m_spSidePanes->OnNoteSetChanged(m_spReader, 1, annotation);
    }
    // Released last: after a delete the pointer is still passed to the side panes, when the reader
    // may no longer hold the annotation.
    annotation->Release();
    return 1;
}

}  // namespace View
