// The reading view's link searches: the search bar (its text box, the in-text search, the
// default search, the drop-down of engines and the close button) and the searches of a text
// selected in the document. The address is the configured template followed by the text's
// UTF-8 bytes percent-encoded (Workspace/SearchLinks.h); the usage record carries the text as
// it was typed or selected; the shell gets the address as its one argument.

#include "Code/VemoLumio/Settings/Browser.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/SearchLinks.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Controls/Menus.h"

namespace View {

namespace {

namespace com = vemo::platform::com;

constexpr int kSearchText = 32959, kSearchInDocument = 32960, kSearchDefault = 32961, kSearchEngines = 32962,
              kSearchClose = 32963;
constexpr UINT kDefaultEngine = 32800;
constexpr int kDropDownLeft = 197, kDropDownLift = 2;

std::wstring HostBookValue(const std::wstring& key) { return CGlobalRes::Instance().GetHostBookValue(key); }

}  // namespace

std::wstring CViewLiterature::SearchBarText() const {
    std::shared_ptr<Oru::ICtrlUnit> box;
    if (m_spSearchBar) m_spSearchBar->FindCtrl(box, kSearchText);
    return box ? box->GetText() : std::wstring();
}

void CViewLiterature::ShowSearchBar(const std::wstring& text) {
    if (!m_spSearchBar || !m_hSearchBar) return;
    std::shared_ptr<Oru::ICtrlUnit> box;
    m_spSearchBar->FindCtrl(box, kSearchText);
    if (box) box->SetText(text.c_str());
    PlaceNoteFloatBar();
    SetWindowPos(m_hSearchBar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(m_hSearchBar, nullptr, FALSE);
}

// The address goes to the shell's default handler with `verb` (none: the default action), and
// to "iexplore.exe" when the shell cannot find or may not run that handler. Only web
// addresses are opened: a template changed into a path or a program opens nothing.
void CViewLiterature::OpenSearchAddress(const std::wstring& url, const wchar_t* verb) {
    if (url.empty()) return;
    OpenUrlInBrowser(url, [&](const wchar_t* v, const wchar_t* file, const wchar_t* parameters, int show) {
        const bool first = v == nullptr;
        return reinterpret_cast<INT_PTR>(ShellExecuteW(m_hWnd, first ? verb : v, file, first ? nullptr : parameters,
                                                       nullptr, first ? SW_SHOWDEFAULT : show));
    });
}

int CViewLiterature::OnSearchLink(UINT id) {
    const search_links::SLinkSearch* search = search_links::FindReadingLinkSearch(id);
    if (!search) return 0;
    const std::wstring text = SearchBarText();
    const std::wstring url = search_links::LinkSearchAddress(*search, text, HostBookValue);
    CollectOperation(search->usageCode, text);
    OpenSearchAddress(url, nullptr);
    return 0;
}

CViewLiterature::SReaderSelection CViewLiterature::ReaderSelection() {
    SReaderSelection out;
    if (!m_spReader) return out;
    VARIANT r;
    VariantInit(&r);
    Call(kReaderSelection, {}, &r);
    if (IDispatch* selection = com::ArgObject(r)) {
        out.present = true;
        VARIANT v;
        if (com::GetProperty(selection, kSelectionText, &v)) com::ArgText(v, &out.text);
        VariantClear(&v);
        LONG page = 0;
        if (com::GetProperty(selection, kSelectionFirstPage, &v) && com::ArgInt(v, &page)) out.firstPage = page;
        VariantClear(&v);
        if (com::GetProperty(selection, kSelectionLastPage, &v) && com::ArgInt(v, &page)) out.lastPage = page;
        VariantClear(&v);
    }
    VariantClear(&r);
    return out;
}

int CViewLiterature::OnSearchSelection(UINT id) {
    const search_links::SSelectionSearch* search = search_links::FindSelectionSearch(id);
    if (!search || !m_spReader) return 0;
    const SReaderSelection selection = ReaderSelection();
    if (!selection.present) return 0;
    const std::wstring url = search_links::SelectionSearchAddress(*search, selection.text, HostBookValue);
    CollectOperation(search->usageCode, selection.text);
    OpenSearchAddress(url, L"open");
    return 0;
}

int CViewLiterature::OnSearchBarEvent(int event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (event != Oru::UIEVENT_COMMAND || !ctrl) return 1;
    switch (ctrl->GetID()) {
        case kSearchInDocument:
            SearchInText(SearchBarText());
            break;
        case kSearchDefault:
            OnSearchLink(kDefaultEngine);
            break;
        case kSearchEngines: {
            HMENU menu = CreatePopupMenu();
            for (UINT id : search_links::kReadingDropDownOrder) {
                if (id == 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                else AppendMenuW(menu, MF_STRING, id, search_links::FindReadingLinkSearch(id)->menuText);
            }
            RECT bar{};
            GetWindowRect(m_hSearchBar, &bar);
            const int x = static_cast<int>(bar.left) + kDropDownLeft, y = static_cast<int>(bar.bottom) - kDropDownLift;
            const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD, CGlobalRes::MenuPointX(x, y), y, 0, m_hWnd, nullptr);
            OnSearchLink(static_cast<UINT>(chosen));
            DestroyMenu(menu);
            break;
        }
        case kSearchClose:
            ShowWindow(m_hSearchBar, SW_HIDE);
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace View
