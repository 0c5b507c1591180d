#pragma once
// The dump lines of host-paperkit-pane: what a pane shows, one item a line, tab-separated UTF-8.

#include <cstdio>
#include <memory>
#include <string>

#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"

namespace paperkit::host {

FILE* Out();
std::wstring W(const std::string& s);
std::string U(const std::wstring& s);
// Line breaks and tabs of a text written as "\r", "\n", "\t".
std::string OneLine(const std::wstring& text);

// "line N TEXT" per paragraph, then "run START LENGTH RRGGBB left|right|center" per run.
void DumpRichEdit(HWND edit);
// "ctrl ID TEXT" for each of the ids whose control has a text.
template <size_t N>
void DumpSkinControls(const std::shared_ptr<Oru::IUIWindow>& window, const int (&ids)[N]) {
    if (!window) return;
    for (int id : ids) {
        std::shared_ptr<Oru::ICtrlUnit> ctrl;
        window->FindCtrl(ctrl, id);
        if (ctrl && *ctrl->GetText()) std::fprintf(Out(), "ctrl\t%d\t%s\n", id, OneLine(ctrl->GetText()).c_str());
    }
}
// "row N" and the row's cells.
void DumpListRows(HWND list);
// "node DEPTH 0|1 CAPTION" per node in tree order.
void DumpTree(HWND tree);

}  // namespace paperkit::host
