#include <functional>

#include "Code/VemoLumio/Views/ViewCitationSearch.h"
#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Code/VemoLumio/Views/ViewGlobalSearch.h"
#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Views/ViewNoteList.h"
#include "Code/VemoLumio/Views/ViewRecycle.h"
#include "Code/VemoLumio/Views/ViewThesisProposalList.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Code/VemoLumio/Views/ViewVunPages.h"

namespace View {

namespace {

struct SViewRow {
    int type;
    const wchar_t* className;
    std::function<std::shared_ptr<IViewCommon>()> make;
};

template <class T>
std::shared_ptr<IViewCommon> Make() {
    return std::make_shared<T>();
}

// One row per type of the table.
const SViewRow kViews[] = {
    {eViewSplitLiterature, L"View::CViewSplitLiterature", &Make<CViewSplitLiterature>},
    {eViewLiteratureList, L"View::CViewLiteratureList", &Make<CViewLiteratureList>},
    {eViewRecycleLiterature, L"View::CViewRecycleLiterature", &Make<CViewRecycleLiterature>},
    {eViewNoteList, L"View::CViewNoteList", &Make<CViewNoteList>},
    {eViewThesisProposalList, L"View::CViewThesisProposalList", &Make<CViewThesisProposalList>},
    {eViewRecycleNotes, L"View::CViewRecycleNotes", &Make<CViewRecycleNotes>},
    {eViewRecycleVun, L"View::CViewRecycleVun", &Make<CViewRecycleVun>},
    {eViewVunRoot, L"View::CViewVunRoot", &Make<CViewVunRoot>},
    {eViewCitationSearch, L"View::CViewCitationSearch", &Make<CViewCitationSearch>},
    {eViewRecycleRoot, L"View::CViewRecycleRoot", &Make<CViewRecycleRoot>},
    {eViewNoteList2, L"View::CViewNoteList", &Make<CViewNoteList>},
    {eViewVunClosed, L"View::CViewVunClosed", &Make<CViewVunClosed>},
    {eViewGlobalSearch, L"View::CViewGlobalSearch", &Make<CViewGlobalSearch>},
    {eViewMindMap, L"View::CViewGlobalSearch", &Make<CViewGlobalSearch>},
};

const SViewRow* RowOf(int type) {
    for (const SViewRow& r : kViews)
        if (r.type == type) return &r;
    return nullptr;
}

}  // namespace

const wchar_t* ViewClassName(int type) {
    const SViewRow* r = RowOf(type);
    return r ? r->className : nullptr;
}

int ViewTypeOfItemKind(int kind) {
    const SItemKind* k = ItemKindOf(kind);
    return k ? k->view : -1;
}

}  // namespace View

void CreateView(std::shared_ptr<View::IViewCommon>& view, HWND parent, int type) {
    view.reset();
    const View::SViewRow* r = View::RowOf(type);
    if (!r) return;
    view = r->make();
    if (view) view->Create(parent);
}
