// host-viewerplus-knowledge [--selection TEXT] [--dump]: runs IKnowledgeList::ChooseSubjects with the
// selection text (UTF-8; empty by default) as the style editor does and prints
// "result TEXT" with what it answered. The chooser is driven by the window layer's test
// interface (VEMO_UI_SCRIPT, VEMO_UI_TRACE). With --dump, when the script has ended, the
// chooser's pages are printed in its client coordinates: "box ID X Y CHECKED NAME" for every
// check box (the list's and the chosen copies, X Y the box's middle), "row ID SHOWN" for every
// row of the table, "button ID X Y" for the two buttons' middles, then the chooser is closed
// (cancelled). Exit 0; 2 on bad arguments.

#include <cstdio>
#include <cstring>
#include <string>

#include "Header/ViewerPlus/IKnowledgeList.h"
#include "Platform/Html/PageView.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

using vemo::platform::html::PageNode;
using vemo::platform::html::PageView;
using vemo::text::WideToUtf8;

// The middle of a node's box in the dialog's client coordinates.
POINT Middle(PageView& view, HWND dialog, PageNode* node, bool leftSquare) {
    const RECT box = view.BoxOf(node);
    POINT p{leftSquare ? box.left + 6 : (box.left + box.right) / 2, (box.top + box.bottom) / 2 - view.ScrollY()};
    MapWindowPoints(view.Window(), dialog, &p, 1);
    return p;
}

void Dump(HWND dialog) {
    PageView* page = PageView::Of(GetDlgItem(dialog, 1));
    PageView* list = PageView::Of(GetDlgItem(dialog, 2));
    if (list && list->Body()) {
        for (PageNode* n : list->Body()->All()) {
            if (n->Tag() == L"input" && n->Attr(L"type") == L"checkbox") {
                const POINT p = Middle(*list, dialog, n, true);
                std::printf("box %s %ld %ld %d %s\n", WideToUtf8(n->Id()).c_str(), static_cast<long>(p.x),
                            static_cast<long>(p.y), n->HasAttr(L"checked") ? 1 : 0, WideToUtf8(n->Attr(L"name")).c_str());
            } else if (n->Tag() == L"tr") {
                std::printf("row %s %d\n", WideToUtf8(n->Id()).c_str(), n->StyleProp(L"display") == L"none" ? 0 : 1);
            }
        }
    }
    if (page)
        for (const wchar_t* id : {L"ButtonOK", L"ButtonCancel"})
            if (PageNode* b = page->ById(id)) {
                const POINT p = Middle(*page, dialog, b, false);
                std::printf("button %s %ld %ld\n", WideToUtf8(id).c_str(), static_cast<long>(p.x), static_cast<long>(p.y));
            }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::wstring selection;
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--selection") == 0 && i + 1 < argc) {
            selection = vemo::text::Utf8ToWide(argv[++i]);
        } else if (std::strcmp(argv[i], "--dump") == 0) {
            dump = true;
        } else {
            std::fputs("usage: host-viewerplus-knowledge [--selection TEXT] [--dump]\n", stderr);
            return 2;
        }
    }
    if (dump)
        vemo::platform::window::SetUiScriptEndHandler([](bool) {
            HWND dialog = GetActiveWindow();
            if (!dialog) return;
            Dump(dialog);
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    const std::wstring result = IKnowledgeList::NewObj()->ChooseSubjects(selection);
    std::printf("result %s\n", WideToUtf8(result).c_str());
    return 0;
}
