#pragma once
// The two side panes that host another library's window filling them (one pixel in from
// either side once at least 100 pixels wide):
//
// CViewLiteratureCatalog (kind 1, "目录"): the catalogue tree of IViewerPlus. Its window is
// refused when IViewerPlus gives no object or no tree window; SetCatalog then answers 0 and
// Clear does nothing. A tree entry chosen (code 1) reaches the owner as (page, 2); other codes
// and a pane without owner callback do nothing. Every tree report answers 1. An entry the user
// chose that says where on its page it leads then reaches the place callback as (page, left,
// top) in 1/7200 inch (-1 for one not given).
//
// CViewLiteratureNote (kind 2, "文献笔记"): the literature-note window of ILiteratureNote.
// The pane window exists also when the library gives no object (then it has no note window,
// Clear does nothing and GetNote is empty). The owner callback is kept for the pane's life
// and never called by the pane itself.

#include <functional>
#include <memory>

#include "Code/VemoLumio/Panes/PaneWindow.h"
#include "Header/Marginalia/ILiteratureNote.h"
#include "Header/ViewerPlus/IViewerPlus.h"

class CViewLiteratureCatalog : public View::CPaneWindow {
public:
    ~CViewLiteratureCatalog() override;
    HWND Create(HWND parent) override { return CreatePaneWindow(parent); }
    void Clear() override;
    virtual HWND CreatePaneWindow(HWND parent);
    // The catalogue object (the reader's catalogue source) handed to the tree: 1, or 0 without
    // a tree.
    virtual int SetCatalog(IUnknown* catalog);
    virtual void SetNotifyCallback(std::function<int(int page, int code)> callback) { m_fnNotify = std::move(callback); }
    void SetPlaceCallback(std::function<int(int page, int left, int top)> callback) { m_fnPlace = std::move(callback); }
    int OnCatalogNotify(unsigned page, ECatalogTreeCtrlNotify code);
    HWND TreeWindow() const { return m_hTree; }

protected:
    LRESULT OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void OnPaneSize(int width, int height) override { FitChild(m_hTree, width, height, 1); }

private:
    std::shared_ptr<IViewerPlus> m_spViewer;
    HWND m_hTree = nullptr;
    std::function<int(int, int)> m_fnNotify;
    std::function<int(int, int, int)> m_fnPlace;
};

class CViewLiteratureNote : public View::CPaneWindow {
public:
    ~CViewLiteratureNote() override;
    HWND Create(HWND parent) override {
        std::shared_ptr<ILiteratureNote> holder;
        return CreatePaneWindow(parent, holder);
    }
    void Clear() override {
        if (m_spNote) m_spNote->ClearNotes();
    }
    virtual HWND CreatePaneWindow(HWND parent, std::shared_ptr<ILiteratureNote>& note);
    virtual void SetNotifyCallback(std::function<int()> callback) { m_fnNotify = std::move(callback); }
    std::shared_ptr<ILiteratureNote> GetNote() const { return m_spNote; }
    HWND NoteWindow() const { return m_hNote; }

protected:
    void OnPaneSize(int width, int height) override { FitChild(m_hNote, width, height, 1); }

private:
    std::shared_ptr<ILiteratureNote> m_spNote;
    HWND m_hNote = nullptr;
    std::function<int()> m_fnNotify;
};
