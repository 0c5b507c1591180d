#pragma once
// CNoteItem: the note item window, one note of the page-note pane shown as the library's note
// item page (NoteItemPageUrl) in a page view. The pane (its parent) assigns `note` and the
// folder callback, creates the window, measures it (GetContentHeight: measured again only
// after the page changed, through an event or a call below, or the width did), tells it its height
// and whether the body is clipped (clipped, AdjustContent) and gives it changes made elsewhere
// (ChangeItem). The window reports what the user does to its parent with SendMessage, `this`
// in wParam unless said otherwise:
//   WM_NOTEITEM_LOADED    the page has loaded and holds the note
//   WM_NOTEITEM_RESIZED   the body's height changed while it is not clipped
//   WM_NOTEITEM_SELECTED  a click or focus in the title, body or marker (then "NOTESELECT";
//                         "NOTEOMIT" first when it is the marker itself)
//   WM_NOTEITEM_JUMP      a double click there
//   WM_NOTE_SAVE_TITLE    wParam the title's text, lParam the position id (every key release
//                         in the title, and 10 ms after a paste into it)
//   WM_NOTE_SAVE_CONTENT  wParam the body's HTML in its storage form (ImagePathsForStorage),
//                         lParam the position id (likewise for the body)
//   "NoteContextMenu"     a right click there, then WM_CONTEXTMENU (this window, the screen
//                         point) to the top-level ancestor; the page shows no menu
// Texts are valid during the call. The object frees itself when its window is destroyed.
// Everything runs on the parent's thread.

#include <functional>
#include <string>

#include "Header/Marginalia/MarginaliaExport.h"
#include "Code/Marginalia/NoteRecord.h"
#include "Platform/Html/PageView.h"
#include "Platform/Window/Window.h"

inline constexpr UINT WM_NOTEITEM_JUMP = 0x040F;
inline constexpr UINT WM_NOTEITEM_SELECTED = 0x8000 + 1;
inline constexpr UINT WM_NOTEITEM_RESIZED = 0x8000 + 2;
inline constexpr UINT WM_NOTEITEM_LOADED = 0x8000 + 3;
inline constexpr UINT WM_NOTE_SAVE_TITLE = 0x8000 + 7;
inline constexpr UINT WM_NOTE_SAVE_CONTENT = 0x8000 + 8;

class MARGINALIA_API CNoteItem final : public vemo::platform::html::PageEventHandler {
public:
    CNoteItem() = default;
    CNoteItem(const CNoteItem&) = delete;
    CNoteItem& operator=(const CNoteItem&) = delete;

    // The window as a child of `parent` (null when it cannot be made).
    HWND Create(HWND parent, const RECT& rect);
    HWND Window() const { return m_hwnd; }
    vemo::platform::html::PageView* View() const;

    void LoadNote();
    void ChangeItem(int isTitle, const std::wstring& text);
    // The body's natural height plus its top, in page pixels (0 before the page has loaded).
    int GetContentHeight();
    void AdjustContent(int height);
    // The page's zoom in percent ("zoom" on the body, which scales its fonts).
    void SetZoom(int percent);

    NoteStruct note;
    int pageReady = 0;
    int clipped = 0;
    // Set by the page-note pane's layout: the page the note stands by and its anchor point in
    // the pane's client coordinates.
    int page = 0;
    POINT anchor{0, 0};
    std::function<void(std::wstring&)> folderCallback;

    bool OnPageEvent(vemo::platform::html::PageView& view, vemo::platform::html::PageEvent& event) override;

private:
    ~CNoteItem() = default;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void OnDocumentComplete();
    std::wstring PrepareContent(std::wstring content, bool toDisplay);
    void ApplyNoteFont();
    void SaveTitle();
    void SaveContent();
    void ReportSize();
    LRESULT ToParent(UINT msg, WPARAM wp, LPARAM lp);

    HWND m_hwnd = nullptr;
    HWND m_view = nullptr;
    int m_lastHeight = -1;
    // The last measure (-1: none since the page changed) and the window width it was made at.
    int m_measuredHeight = -1, m_measuredWidth = -1;
    int m_toldHeight = -1, m_toldClipped = -1;
};
